#pragma once
// TabMain: the program's main window. A multiple-document window whose client area holds the
// application forms; its toolbar starts every operation, its status bar shows the activity, the bound
// file and the date, and its edit menu serves the coordinate grids. The commands themselves are the
// logic of ToolbarCommands; this window shows the toolbar and status models and hosts the forms.
#include "shell/CommandHost.h"
#include "shell/ToolbarCommands.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

struct AppState;
class ApplicationForm;
class ApplicationFormFactory;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QLabel;
class QToolButton;
class ToolbarModel;
class StatusPanels;
class ToolTextOverlay;
class HelpWindow;
namespace core {
class Prompter;
}

class TabMain : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    // Load: overlays, KindKey and the working folders under tempZip, the date, the toolbar's start
    // state and the background picture chosen by the screen's width.
    TabMain(AppState& state, core::Prompter& prompter, ApplicationFormFactory* forms, ShellServices services,
            QWidget* parent = nullptr);
    ~TabMain() override;
    // The factory of the application form windows, when it is made after the window (its forms get
    // hooks into this window).
    void setFormFactory(ApplicationFormFactory* forms) { m_forms = forms; }

    // The three click handlers.
    void Toolbar_ButtonClick(const QString& key);
    void ButtonMenuClick(const QString& key);
    void EditMenuClick(int index);

    // The hooks a form window receives (FormServices): each matches its std::function.
    bool runSaveCommand(int kind);
    void setToolButtonState(const QString& key, bool on);
    void setCommandEnabled(const QString& key, bool enabled);
    void setKindButtonPressed(const QString& key, bool pressed);
    void setStatusText(int panel, const QString& text);
    QString pickRegion();
    void deleteKindManifest(int kind);
    void showHelp(int contextId);
    // MoreThanTwoChildForms: true when more than one application form window is open (the closing
    // form counts), i.e. another form stays open after the asking one closes.
    bool MoreThanTwoChildForms() const;

    // SaveText / SaveXml, reporting whether the save completed.
    bool SaveText();
    bool SaveXml();

    QMenu* editMenu() const { return m_editMenu; }
    // The coordinate grid's right click: EDIT_MENU popped up at a screen position.
    void popupEditMenu(const QPoint& globalPos);
    QMdiArea* mdiArea() const { return m_area; }
    ToolbarModel& toolbar() { return *m_toolbar; }
    StatusPanels& status() { return *m_status; }
    ToolbarCommands& commands() { return *m_commands; }
    ApplicationForm* form(int kind) const;
    QToolButton* toolButton(const QString& key) const { return m_buttons.value(key); }
    ToolTextOverlay* overlay(const QString& key) const { return m_overlays.value(key); }
    QLabel* statusPanel(int panel) const;
    int backgroundIndex() const { return m_backgroundIndex; }

    // The region picker, overridable by tests (default: the modal XZQ_SELECT window).
    std::function<QString()> regionPicker;

    // CommandHost
    void openKindForm(int kind) override;
    void focusKindForm(int kind) override;
    void reactivateKindForm(int kind) override;
    bool clearKindForm(int kind) override;
    void repaintKindSketch(int kind) override;
    void focusKindAreaGrid(int kind) override;
    QString kindCoverText(int kind, int index) const override;
    void closeMainWindow() override;
    void showHelpIndex() override;
    void showErrorList(const QString& list, const QString& path) override;

signals:
    // Once, right after the window was first painted: work the first picture does not need (the
    // background picture, the window icon, the printer list) follows, so the window shows sooner.
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void buildToolbar();
    void buildStatusBar();
    void buildEditMenu();
    void updateButtonLook(const QString& key);
    void updatePressed(const QString& key);
    void placeOverlays();
    QMdiSubWindow* subWindowOf(int kind) const;
    int contextIdOfActiveWindow() const;
    void showHelpPage(const QString& path);

    AppState& m_state;
    core::Prompter& m_prompter;
    ApplicationFormFactory* m_forms;
    ShellServices m_services;
    ToolbarModel* m_toolbar;
    StatusPanels* m_status;
    ToolbarCommands* m_commands = nullptr;
    QMdiArea* m_area = nullptr;
    QMenu* m_editMenu = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, ToolTextOverlay*> m_overlays;
    QHash<QString, QAction*> m_menuActions;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QHash<int, ApplicationForm*> m_formOf;
    QPointer<HelpWindow> m_help;
    int m_backgroundIndex = 0;
    bool m_closing = false;
    bool m_painted = false;
};

