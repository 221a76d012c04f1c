#include "shell/views/TabMain.h"

#include "folderreplacement/FolderReplacement.h"
#include "folderreplacement/SetAsideLeftovers.h"

#include "core/Prompter.h"
#include "shell/AppState.h"
#include "shell/BackgroundPicture.h"
#include "shell/ChildWindows.h"
#include "shell/FolderUtilities.h"
#include "shell/HelpPages.h"
#include "shell/SaveCommands.h"
#include "shell/StatusPanels.h"
#include "shell/SubmissionOpener.h"
#include "shell/ToolbarCommands.h"
#include "shell/ToolbarModel.h"
#include "shell/views/ApplicationForm.h"
#include "shell/views/Artwork.h"
#include "shell/views/ErrorListWindow.h"
#include "shell/views/HelpWindow.h"
#include "shell/views/RegionPicker.h"
#include "shell/views/ToolButtonLook.h"
#include "shell/views/Workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {
const QString kindKeys[] = {QString(),
                            QStringLiteral("VLMRNXL"),
                            QStringLiteral("VLMRNBG"),
                            QStringLiteral("VLMRNYX"),
                            QStringLiteral("VLMRNBL"),
                            QStringLiteral("VLMRNDD"),
                            QStringLiteral("VLMRNZR"),
                            QStringLiteral("VLMRNZX")};
}  // namespace

TabMain::TabMain(AppState& state, core::Prompter& prompter, ApplicationFormFactory* forms, ShellServices services,
                 QWidget* parent)
    : QMainWindow(parent), m_state(state), m_prompter(prompter), m_forms(forms), m_services(services),
      m_toolbar(new ToolbarModel(this)), m_status(new StatusPanels(this))
{
    m_commands = new ToolbarCommands(state, prompter, services, *m_toolbar, *m_status, *this);
    setWindowTitle(QStringLiteral("探矿权登记【Varnholt】-V5.6.3"));
    resize(13740 / 15, 8385 / 15);

    m_area = new Workspace(this);
    setCentralWidget(m_area);
    // The buttons are made in the look Form_Load gives them (setting it again there changes nothing),
    // so no toolbar image is made twice at start.
    m_toolbar->applyStartState();
    buildToolbar();
    buildStatusBar();
    buildEditMenu();
    Form_Load();

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { showHelp(contextIdOfActiveWindow()); });
    regionPicker = [this] {
        RegionPicker picker(m_state, m_prompter, this);
        picker.exec();
        return m_state.PickerResult == 1 ? m_state.PickedRegionCode : QString();
    };
}

TabMain::~TabMain()
{
    core::stopTellingSetAside(this);
    // The forms go with the window's children; they must not report back to a half-destroyed window.
    for (ApplicationForm* f : std::as_const(m_formOf))
        if (QWidget* w = f->widget())
            disconnect(w, nullptr, this, nullptr);
    m_formOf.clear();
    delete m_commands;
    m_commands = nullptr;
}

void TabMain::Form_Load()
{
    // The caption overlays are built with the toolbar; the looks follow the model from here on.
    // Working folders found now were left by a run that did not end (killed, or the machine went
    // down): they belong to no open form. Their manifests would give a new form that run's documents,
    // and the records of a store cut short there may name copies the storage folder never got.
    DeleteFolderTree(m_state.programPath(QStringLiteral("tempZip")));
    // A store such a run did not end left its new storage folder, or the old one, beside the folder:
    // the folder becomes the old one or the new one whole.
    const QString annex = m_state.programPath(QStringLiteral("申报附件"));
    core::putRightReplacements(annex);
    // What could not be put right was set aside under a visible name, and what a store kept out of a
    // storage folder lies beside it: the user is told where, now and at every start while it is there;
    // and of another user's entries that could not be set aside, whose.
    if (const QString aside = core::takeSetAsideMessage(core::leftoversIn(annex), core::othersLeftoversIn(annex));
        !aside.isEmpty())
        m_prompter.message(aside, QStringLiteral("提示"), core::MsgIcon::Exclamation);
    // What the removal of an old storage folder sets aside after a store's message is told when it ends.
    core::tellSetAsideThrough(this, [this] {
        if (const QString aside = core::takeSetAsideMessage(); !aside.isEmpty())
            m_prompter.message(aside, QStringLiteral("提示"), core::MsgIcon::Exclamation);
    });
    for (int kind = 1; kind <= KindCount; ++kind) {
        m_state.KindKey[kind] = kindKeys[kind];
        const QString folder = m_state.programPath(QStringLiteral("tempZip/") + kindKeys[kind] + QLatin1Char('/'));
        MakeDirs(folder);  // ignored: a folder that cannot be made shows up when the attachments need it
        m_state.KindWorkFolder[kind] = folder;
    }
    m_status->setText(3, longDateText(QDate::currentDate()));
    m_toolbar->applyStartState();

    const QScreen* screen = QGuiApplication::primaryScreen();
    m_backgroundIndex = backgroundPictureIndex(screen ? screen->size().width() : 1024);
    // The picture and the icon are painted once the window is on screen (firstPainted).
    connect(this, &TabMain::firstPainted, this, [this] {
        setWindowIcon(programIcon());
        static_cast<Workspace*>(m_area)->setPicture(paintBackgroundPicture(backgroundPictureSize(m_backgroundIndex)));
    });
}

void TabMain::buildToolbar()
{
    auto* bar = new QToolBar(QStringLiteral("Toolbar"), this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, bar);

    for (const ToolButtonSpec& spec : toolbarButtons()) {
        if (spec.style == ToolStyle::Separator) {
            bar->addSeparator();
            continue;
        }
        if (spec.style == ToolStyle::Placeholder) {
            auto* gap = new QWidget(bar);
            gap->setFixedWidth(200 / 15);
            bar->addWidget(gap);
            continue;
        }
        auto* button = new QToolButton(bar);
        button->setObjectName(spec.key);
        button->setText(spec.caption);
        button->setToolTip(spec.tooltip);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setIcon(QIcon(toolbarImage(m_toolbar->image(spec.key))));
        button->setAutoRaise(true);
        if (spec.style == ToolStyle::Group)
            button->setCheckable(true);
        if (spec.style == ToolStyle::DropDown) {
            auto* menu = new QMenu(button);
            for (const ToolMenuEntry& entry : spec.menu) {
                if (entry.key.isEmpty()) {
                    menu->addSeparator();
                    continue;
                }
                QAction* action = menu->addAction(entry.text);
                action->setObjectName(entry.key);
                action->setEnabled(m_toolbar->isMenuEntryEnabled(entry.key));
                m_menuActions.insert(entry.key, action);
                const QString key = entry.key;
                connect(action, &QAction::triggered, this, [this, key] { ButtonMenuClick(key); });
            }
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const QString key = spec.key;
        connect(button, &QToolButton::clicked, this, [this, key, button] {
            // The pressed kind button is the active form's; a click alone does not change it.
            if (button->isCheckable())
                button->setChecked(m_toolbar->isPressed(key));
            Toolbar_ButtonClick(key);
        });
        bar->addWidget(button);
        m_buttons.insert(key, button);
        if (spec.hasOffImage()) {
            auto* overlay = new ToolTextOverlay(spec.caption, spec.style == ToolStyle::DropDown, button);
            overlay->setVisible(m_toolbar->isOff(key));
            m_overlays.insert(key, overlay);
        }
    }

    connect(m_toolbar, &ToolbarModel::buttonLookChanged, this, &TabMain::updateButtonLook);
    connect(m_toolbar, &ToolbarModel::pressedChanged, this, &TabMain::updatePressed);
    connect(m_toolbar, &ToolbarModel::menuEntryChanged, this, [this](const QString& key) {
        if (QAction* a = m_menuActions.value(key))
            a->setEnabled(m_toolbar->isMenuEntryEnabled(key));
    });
}

void TabMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("SBar"));
    bar->setSizeGripEnabled(true);
    for (int panel = 1; panel <= 3; ++panel) {
        auto* label = new QLabel(m_status->text(panel), bar);
        label->setObjectName(QStringLiteral("panel%1").arg(panel));
        label->setToolTip(StatusPanels::tooltip(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(panel == 3 ? 130 : 160);
        if (panel == 3)
            bar->addPermanentWidget(label);
        else
            bar->addWidget(label, panel == 1 ? 1 : 2);
        m_panels[panel - 1] = label;
    }
    connect(m_status, &StatusPanels::textChanged, this, [this](int panel, const QString& text) {
        if (QLabel* label = statusPanel(panel)) {
            label->setText(text);
            label->repaint();
        }
    });
}

void TabMain::buildEditMenu()
{
    m_editMenu = new QMenu(QStringLiteral("编辑"), this);
    m_editMenu->setObjectName(QStringLiteral("EDIT_MENU"));
    const QString items[] = {QStringLiteral("追加(&A)"), QStringLiteral("插入(&I)"), QStringLiteral("删除(&Y)"),
                             QStringLiteral("-"),        QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                             QStringLiteral("粘贴(&P)")};
    for (int i = 0; i < 7; ++i) {
        if (items[i] == QLatin1String("-")) {
            m_editMenu->addSeparator();
            continue;
        }
        QAction* action = m_editMenu->addAction(items[i]);
        action->setObjectName(QStringLiteral("E_MENU%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { EditMenuClick(i); });
    }
}

void TabMain::popupEditMenu(const QPoint& globalPos)
{
    m_editMenu->popup(globalPos);
}

QLabel* TabMain::statusPanel(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : nullptr;
}

void TabMain::updateButtonLook(const QString& key)
{
    QToolButton* button = m_buttons.value(key);
    if (!button)
        return;
    button->setIcon(QIcon(toolbarImage(m_toolbar->image(key))));
    if (ToolTextOverlay* o = m_overlays.value(key)) {
        if (m_toolbar->isOff(key)) {
            o->place();
            o->show();
            o->raise();
        } else {
            o->hide();
        }
    }
}

void TabMain::updatePressed(const QString& key)
{
    if (QToolButton* button = m_buttons.value(key))
        button->setChecked(m_toolbar->isPressed(key));
}

void TabMain::placeOverlays()
{
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
        it.value()->place();
        it.value()->setVisible(m_toolbar->isOff(it.key()));
    }
}

void TabMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeOverlays();
}

// ---- click handlers --------------------------------------------------------------------------------

void TabMain::Toolbar_ButtonClick(const QString& key)
{
    m_commands->Toolbar_ButtonClick(key);
}

void TabMain::ButtonMenuClick(const QString& key)
{
    m_commands->ButtonMenuClick(key);
}

void TabMain::EditMenuClick(int index)
{
    m_commands->EditMenuClick(index);
}

bool TabMain::SaveText()
{
    m_state.PendingPath.clear();
    return m_commands->saveCommands().SaveText();
}

bool TabMain::SaveXml()
{
    m_state.PendingPath.clear();
    return m_commands->saveCommands().SaveXml();
}

// ---- hooks for the forms -----------------------------------------------------------------------------

bool TabMain::runSaveCommand(int kind)
{
    return m_commands->runSaveCommand(kind);
}

void TabMain::setToolButtonState(const QString& key, bool on)
{
    m_toolbar->SetToolButtonState(key, on);
}

void TabMain::setCommandEnabled(const QString& key, bool enabled)
{
    m_toolbar->setMenuEntryEnabled(key, enabled);
}

void TabMain::setKindButtonPressed(const QString& key, bool pressed)
{
    m_toolbar->setKindButtonPressed(key, pressed);
}

void TabMain::setStatusText(int panel, const QString& text)
{
    m_status->setText(panel, text);
}

QString TabMain::pickRegion()
{
    return regionPicker ? regionPicker() : QString();
}

void TabMain::deleteKindManifest(int kind)
{
    DeleteKindManifest(m_state, kind);
}

bool TabMain::MoreThanTwoChildForms() const
{
    int open = 0;
    for (auto it = m_formOf.begin(); it != m_formOf.end(); ++it)
        if (QMdiSubWindow* sub = subWindowOf(it.key()); sub && !sub->isHidden())
            ++open;
    return ::MoreThanTwoChildForms(open + 1);  // the forms and the focus form the original counted
}

// ---- forms -------------------------------------------------------------------------------------------

ApplicationForm* TabMain::form(int kind) const
{
    return m_formOf.value(kind, nullptr);
}

QMdiSubWindow* TabMain::subWindowOf(int kind) const
{
    ApplicationForm* f = form(kind);
    if (!f || !f->widget())
        return nullptr;
    for (QWidget* w = f->widget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

void TabMain::openKindForm(int kind)
{
    if (form(kind) && subWindowOf(kind)) {
        QMdiSubWindow* sub = subWindowOf(kind);
        sub->show();
        sub->widget()->show();
        m_area->setActiveSubWindow(sub);
        return;
    }
    ApplicationForm* created = m_forms ? m_forms->create(kind, m_area) : nullptr;
    if (!created || !created->widget()) {
        // No form of this kind takes a pending file: it must not wait for another form's activation.
        m_state.PendingPath.clear();
        m_state.PendingKind = KindNone;
        m_prompter.info(unavailableFormMessage(kind));
        return;
    }
    m_formOf.insert(kind, created);
    QWidget* widget = created->widget();
    connect(widget, &QObject::destroyed, this, [this, kind, created] {
        if (m_formOf.value(kind) == created)
            m_formOf.remove(kind);
    });
    QMdiSubWindow* sub = subWindowOf(kind);
    if (!sub) {
        sub = m_area->addSubWindow(widget);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->show();
    widget->show();
    m_area->setActiveSubWindow(sub);
}

void TabMain::focusKindForm(int kind)
{
    QMdiSubWindow* sub = subWindowOf(kind);
    if (!sub) {
        openKindForm(kind);
        return;
    }
    sub->showNormal();
    m_area->setActiveSubWindow(sub);
    sub->widget()->setFocus();
}

void TabMain::reactivateKindForm(int kind)
{
    // The form's activation runs when it becomes the active child: leave it and come back.
    QMdiSubWindow* sub = subWindowOf(kind);
    if (!sub) {
        openKindForm(kind);
        return;
    }
    m_area->setActiveSubWindow(nullptr);
    m_area->setActiveSubWindow(sub);
    sub->widget()->setFocus();
}

bool TabMain::clearKindForm(int kind)
{
    ApplicationForm* f = form(kind);
    return f ? f->Clear_Tab(true) : false;
}

void TabMain::repaintKindSketch(int kind)
{
    if (ApplicationForm* f = form(kind))
        f->repaintSketch();
}

void TabMain::focusKindAreaGrid(int kind)
{
    if (ApplicationForm* f = form(kind))
        f->focusAreaGrid();
}

QString TabMain::kindCoverText(int kind, int index) const
{
    ApplicationForm* f = form(kind);
    return f ? f->coverText(index) : QString();
}

void TabMain::closeMainWindow()
{
    close();
}

// ---- help and the error list -------------------------------------------------------------------------

int TabMain::contextIdOfActiveWindow() const
{
    if (QMdiSubWindow* active = m_area->activeSubWindow())
        for (auto it = m_formOf.begin(); it != m_formOf.end(); ++it)
            if (subWindowOf(it.key()) == active)
                return help::contextOfKind(it.key());
    return help::MainWindowContext;
}

void TabMain::showHelpPage(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        m_prompter.message(help::missingMessage(path), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return;
    }
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showPage(path);
}

void TabMain::showHelp(int contextId)
{
    showHelpPage(help::pagePath(m_state.programFolder, contextId));
}

void TabMain::showHelpIndex()
{
    showHelpPage(help::indexPath(m_state.programFolder));
}

void TabMain::showErrorList(const QString& list, const QString& path)
{
    auto* window = findChild<ErrorListWindow*>();
    if (!window)
        window = new ErrorListWindow(this);
    window->showList(list, QFileInfo(path).fileName());
}

// ---- closing -----------------------------------------------------------------------------------------

bool TabMain::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(this, &TabMain::firstPainted, Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void TabMain::closeEvent(QCloseEvent* event)
{
    // Each open form closes with its own save question; one that refuses stops the close, and the
    // forms closed before it stay closed.
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    DeleteFolderTree(m_state.programPath(QStringLiteral("tempZip")));
    m_state.DictConnection.reset();
    event->accept();
}
