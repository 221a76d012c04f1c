/*
 * Builds the toolbar's fixed button table once and keeps its live look. The constructor starts
 * every imaged button on its on image and every named menu entry enabled. SetToolButtonState,
 * setMenuEntryEnabled and setKindButtonPressed then change that state, and each emits a signal
 * only when something actually changed. Lookups by key walk the shared static table. Kind numbers
 * 1..7 map to kind-button keys through a separate table.
 */
#include "shell/ToolbarModel.h"

namespace {

// A separator has an empty key, no image and Separator style, so it is never found by key and
// never gets a live image.
ToolButtonSpec sep(int index)
{
    ToolButtonSpec s;
    s.index = index;
    return s;
}

ToolButtonSpec button(int index, const char* key, const char16_t* caption, const char16_t* tooltip, int image,
                      ToolStyle style, QVector<ToolMenuEntry> menu = {})
{
    ToolButtonSpec s;
    s.index = index;
    s.key = QString::fromLatin1(key);
    s.caption = QString::fromUtf16(caption);
    s.tooltip = QString::fromUtf16(tooltip);
    s.onImage = image;
    s.style = style;
    s.menu = std::move(menu);
    return s;
}

// Positions 1..36 are filled without gaps. Images 1..7 go to the seven Group buttons, which
// therefore have no off look, and images 8..17 go to the rest. Menu separators have an empty key.
QVector<ToolButtonSpec> makeButtons()
{
    using S = ToolStyle;
    QVector<ToolButtonSpec> b;
    b << sep(1) << sep(2);
    b << button(3, "NEW", u"新立", u"探矿权申请登记书", 1, S::Group);
    b << button(4, "CHANGE", u"变更", u"探矿权变更申请登记书", 2, S::Group);
    b << button(5, "CHANGE1", u"延续", u"探矿权延续申请登记书", 3, S::Group);
    b << button(6, "CHANGE2", u"保留", u"探矿权保留申请登记书", 4, S::Group);
    b << button(7, "DEL", u"注销", u"探矿权注销申请书", 6, S::Group);
    b << button(8, "CESSION", u"转让", u"探矿权转让申请登记书", 5, S::Group);
    b << button(9, "DING", u"地调", u"探矿权地质调查申请登记书", 7, S::Group);
    b << sep(10) << sep(11);
    b << button(12, "OPEN", u"打开", u"打开文件", 8, S::Plain);
    b << sep(13);
    b << button(14, "SAVE", u"保存", u"保存文件", 9, S::DropDown,
                {{QStringLiteral("SAVETXT"), QStringLiteral("报盘文本文件(&T)")},
                 {QString(), QStringLiteral("-")},
                 {QStringLiteral("SAVEXML"), QStringLiteral("交换标准文件(&X)")}});
    b << sep(15);
    b << button(16, "TEST", u"检查", u"报盘数据检查", 10, S::Plain);
    b << sep(17);
    b << button(18, "annex", u"附件", u"附件管理", 11, S::Plain);
    b << sep(19) << sep(20);
    b << button(21, "PSET", u"设置", u"打印机设置", 12, S::Plain);
    b << sep(22);
    b << button(23, "PRINT", u"打印", u"打印申请书", 13, S::DropDown,
                {{QStringLiteral("TAB"), QStringLiteral("申请表单(&T)")},
                 {QString(), QStringLiteral("-")},
                 {QStringLiteral("AREA"), QStringLiteral("区块图表(&A)")}});
    b << sep(24) << sep(25);
    b << button(26, "PRO", u"拐点", u"开/关图形拐点号", 14, S::Plain);
    b << sep(27);
    b << button(28, "WIN", u"清除", u"清除当前窗口内容", 15, S::Plain);
    b << sep(29) << sep(30);
    b << button(31, "EXIT", u"退出", u"退出Varnholt", 16, S::Plain);
    b << sep(32);
    // Differs from a separator only in its style.
    ToolButtonSpec placeholder = sep(33);
    placeholder.style = ToolStyle::Placeholder;
    b << placeholder;
    b << button(34, "HELP", u"帮助", u"帮助信息", 17, S::Plain);
    b << sep(35) << sep(36);
    return b;
}

}  // namespace

const QVector<ToolButtonSpec>& toolbarButtons()
{
    // Built on the first call and kept for the program's lifetime, so pointers into it stay valid.
    static const QVector<ToolButtonSpec> buttons = makeButtons();
    return buttons;
}

const ToolButtonSpec* findToolButton(const QString& key)
{
    // Separators and the placeholder have empty keys, so without this an empty key would match
    // position 1.
    if (key.isEmpty())
        return nullptr;
    for (const ToolButtonSpec& b : toolbarButtons())
        if (b.key == key)
            return &b;
    return nullptr;
}

QString kindButtonKey(int kind)
{
    // Index 0 is padding so kind numbers index directly. Kind order is not toolbar order: kind 5
    // is DING, at position 9.
    static const char* keys[] = {"", "NEW", "CHANGE", "CHANGE1", "CHANGE2", "DING", "CESSION", "DEL"};
    if (kind < 1 || kind > 7)
        return QString();
    return QString::fromLatin1(keys[kind]);
}

int kindOfButtonKey(const QString& key)
{
    // An empty or unknown key gives 0, since every key for kinds 1..7 is non-empty.
    for (int kind = 1; kind <= 7; ++kind)
        if (kindButtonKey(kind) == key)
            return kind;
    return 0;
}

ToolTextOverlayBox toolTextOverlayGeometry(const QPoint& toolbarTopLeft, const QRect& buttonRect, bool dropDown,
                                        int captionWidth)
{
    constexpr int designHeight = 210;  // height of the designed overlay element
    ToolTextOverlayBox o;
    // Example: toolbar at (0,0), button at (100,0) and 600×600, not a drop-down, caption 300 wide:
    // left 130, top 600 - 210 - 20 = 370, width 540, textX (540 - 300) * 0.5 = 120.
    const int left = toolbarTopLeft.x() + buttonRect.left() + 30;
    const int top = toolbarTopLeft.y() + buttonRect.top() + buttonRect.height() - designHeight - 20;
    const int width = buttonRect.width() - (dropDown ? 250 : 60);
    o.rect = QRect(left, top, width, 190);
    o.textX = static_cast<int>((width - captionWidth) * 0.5);
    return o;
}

ToolbarModel::ToolbarModel(QObject* parent) : QObject(parent)
{
    // Only imaged buttons get an entry, so the empty separator key never lands in m_image.
    for (const ToolButtonSpec& b : toolbarButtons()) {
        if (b.hasImage())
            m_image.insert(b.key, b.onImage);
        for (const ToolMenuEntry& e : b.menu)
            if (!e.key.isEmpty())
                m_menuEnabled.insert(e.key, true);
    }
}

int ToolbarModel::image(const QString& key) const
{
    return m_image.value(key, 0);
}

bool ToolbarModel::isOff(const QString& key) const
{
    // Off images run from 18 to 27, all above the tag. Unknown keys give 0 and read as on.
    return image(key) > ToolbarTag;
}

void ToolbarModel::SetToolButtonState(const QString& key, bool enabled)
{
    const ToolButtonSpec* spec = findToolButton(key);
    if (!spec || !spec->hasOffImage())
        return;
    // The off image is onImage + 10: SAVE's 9 becomes 19, and HELP's 17 becomes 27.
    const int wanted = enabled ? spec->onImage : spec->onImage + ToolbarTag - 7;
    // No signal when the look is already the wanted one.
    if (m_image.value(key) == wanted)
        return;
    m_image[key] = wanted;
    emit buttonLookChanged(key);
}

bool ToolbarModel::isMenuEntryEnabled(const QString& key) const
{
    return m_menuEnabled.value(key, false);
}

void ToolbarModel::setMenuEntryEnabled(const QString& key, bool enabled)
{
    auto it = m_menuEnabled.find(key);
    // Unknown keys, the empty separator key included, are ignored rather than added.
    if (it == m_menuEnabled.end() || it.value() == enabled)
        return;
    it.value() = enabled;
    emit menuEntryChanged(key);
}

bool ToolbarModel::isPressed(const QString& key) const
{
    return !key.isEmpty() && m_pressed == key;
}

void ToolbarModel::setKindButtonPressed(const QString& key, bool pressed)
{
    // Keys outside the seven kind buttons change nothing.
    if (kindOfButtonKey(key) == 0)
        return;
    if (pressed) {
        if (m_pressed == key)
            return;
        // Both signals come after m_pressed is set, so a listener sees the final state for either
        // key.
        const QString released = m_pressed;
        m_pressed = key;
        if (!released.isEmpty())
            emit pressedChanged(released);
        emit pressedChanged(key);
    } else if (m_pressed == key) {
        m_pressed.clear();
        emit pressedChanged(key);
    }
}

void ToolbarModel::applyStartState()
{
    // PRINT is already on from the constructor, so its call emits nothing.
    SetToolButtonState(QStringLiteral("SAVE"), false);
    setMenuEntryEnabled(QStringLiteral("SAVETXT"), false);
    setMenuEntryEnabled(QStringLiteral("SAVEXML"), false);
    SetToolButtonState(QStringLiteral("PRINT"), true);
    setMenuEntryEnabled(QStringLiteral("TAB"), false);
    setMenuEntryEnabled(QStringLiteral("AREA"), true);
    for (const char* key : {"annex", "PRO", "TEST", "WIN", "PSET"})
        SetToolButtonState(QString::fromLatin1(key), false);
}
