/*
 * Region chooser dialog sized by the screen's twip scale and placed against an anchor from
 * AppState. Load builds the whole tree from the region lookups. Expanding a node may rebuild its
 * children. Clicking a node sets Text1, and OK or a double click stores Text1's first six
 * characters as the region code.
 */
#include "shell/views/RegionPicker.h"

#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/DictionaryRegionLookups.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;

}  // namespace

RegionPicker::RegionPicker(AppState& state, core::Prompter& prompter, QWidget* parent, RegionLookups lookups)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_state(state), m_prompter(prompter),
      m_regions(lookups.counties || lookups.fullName ? std::move(lookups) : DictionaryRegionLookups(state)),
      m_text(new QLineEdit(this)), m_tree(new QTreeWidget(this)), m_ok(new QPushButton(QStringLiteral("确 认"), this))
{
    setObjectName(QStringLiteral("XZQ_SELECT"));
    setWindowTitle(QStringLiteral("所在行政区选择"));
    setModal(true);
    // The same twips as the form page that gave the anchor: the screen's DPI.
    const TwipScale s = TwipScale::of(this);
    setFixedSize(s.px(4335), s.px(4335));

    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setEnabled(false);
    m_text->setGeometry(s.px(150), s.px(120), s.px(3975), s.px(285) + 2);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setGeometry(s.px(150), s.px(450), s.px(3975), s.px(3375));
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(s.px(1680), s.px(3900), s.px(885), s.px(315) + 2);
    m_ok->setAutoDefault(false);

    // Load: placed at the anchor, Text1 empty, the tree built.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The anchor gives the window's top and right edge in twips.
    setGeometry(placement(size(), state.PickerAnchorTop, state.PickerAnchorRight, area, s));
    m_text->clear();
    // The wait cursor covers loading and building the full tree.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_regions.Init(state.RegionCodes);
    fillChildren(nullptr, QString());
    QGuiApplication::restoreOverrideCursor();

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { Expand(i); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { NodeClick(i); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*) { Command1_Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

QRect RegionPicker::placement(const QSize& windowSize, int anchorTopTwips, int anchorRightTwips,
                              const QRect& screenArea, const TwipScale& scale)
{
    // Example: a 1024×768 area, a 289×289 window, and anchor right at 1200 px and top at 600 px:
    // left 911, right 1199 > 1023, moved to left 735; bottom 888 > 767, moved to top 479.
    QRect r(QPoint(scale.px(anchorRightTwips) - windowSize.width(), scale.px(anchorTopTwips)), windowSize);
    if (r.right() > screenArea.right())
        r.moveRight(screenArea.right());
    if (r.bottom() > screenArea.bottom())
        r.moveBottom(screenArea.bottom());
    // Left and top are clamped last, so a window larger than the area stays pinned to its
    // top-left.
    if (r.left() < screenArea.left())
        r.moveLeft(screenArea.left());
    if (r.top() < screenArea.top())
        r.moveTop(screenArea.top());
    return r;
}

// Recurses through every level the lookups return, storing each node's key in KeyRole.
void RegionPicker::fillChildren(QTreeWidgetItem* parent, const QString& key)
{
    for (const RegionNode& node : m_regions.children(key)) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, node.text);
        item->setData(0, KeyRole, node.key);
        fillChildren(item, node.key);
    }
}

QTreeWidgetItem* RegionPicker::item(const QString& key) const
{
    // Returns the first item with the key in tree order, or nullptr.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

void RegionPicker::Expand(QTreeWidgetItem* item)
{
    const QString key = item->data(0, KeyRole).toString();
    if (!m_regions.expand(key))
        return;
    // Old children are taken out and deleted before the rebuild, so they are not shown twice.
    qDeleteAll(item->takeChildren());
    fillChildren(item, key);
}

void RegionPicker::NodeClick(QTreeWidgetItem* item)
{
    const QString text = m_regions.nodeClickText(item->data(0, KeyRole).toString());
    // A node with no text leaves Text1 as it was.
    if (!text.isEmpty())
        m_text->setText(text);
}

void RegionPicker::Command1_Click()
{
    if (m_text->text().isEmpty()) {
        m_prompter.message(QStringLiteral("请选择所在行政区信息或退出..."), QStringLiteral("提示"), core::MsgIcon::Critical);
        return;
    }
    // Only the first six characters of the shown text are stored as the code.
    m_state.PickedRegionCode = m_text->text().left(6);
    m_state.PickerResult = 1;
    accept();
}
