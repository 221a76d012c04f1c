/*
 * Test doubles for the shell's service interfaces, each recording in public lists what was asked
 * of it so a test can check the calls afterwards. FakeSubmission answers checks from public flags
 * and really writes small files through core::writeFileAtomically, so a test can also look for the
 * files on disk. FakePrint records the print mode held in the shared AppState at the moment the
 * page selection is shown. StandInFactory builds StandInForm windows inside an MDI area. Each form
 * marks itself loaded and current in the shared AppState when constructed and unloaded when
 * destroyed, so that AppState must outlive every form the factory makes.
 */
#pragma once
// Stand-ins for the main window's tests: a submission service that records its calls, an application
// form window that records what the main window asks of it, and their factory.
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "shell/AppState.h"
#include "shell/AttachmentService.h"
#include "shell/PrintService.h"
#include "shell/SubmissionService.h"
#include "shell/views/ApplicationForm.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>

namespace testing {

class FakeSubmission : public SubmissionService {
public:
    // The error list path is only handed back by errorListPath and used as the target of
    // WriteErrorReport.
    explicit FakeSubmission(QString errorList = QString()) : errorListFile(std::move(errorList)) {}

    // Answer of every CheckCurrentInput call; set it to false to make the input check fail.
    bool checkPasses = true;
    // When false, both writers return false before any file is written, because && stops before
    // the atomic write.
    bool writerSucceeds = true;
    QString errorReport;  // what the full check finds
    QString errorListFile;
    // Returned by GetTextFileKind and GetXmlFileKind whatever path they are given.
    int textKind = 0;
    int xmlKind = 0;
    QStringList calls;  // "check 1", "text 1 /path", "xml 1 /path", "report 1", "kind-txt /p", "kind-xml /p"

    bool CheckCurrentInput(int kind) override
    {
        calls << QStringLiteral("check %1").arg(kind);
        return checkPasses;
    }
    bool SaveSubmissionFile(int kind, const QString& path) override
    {
        calls << QStringLiteral("text %1 %2").arg(kind).arg(path);
        return writerSucceeds && core::writeFileAtomically(path, "text");
    }
    bool SaveExchangeXml(int kind, const QString& path) override
    {
        calls << QStringLiteral("xml %1 %2").arg(kind).arg(path);
        return writerSucceeds && core::writeFileAtomically(path, "<xml/>");
    }
    QString WriteErrorReport(int kind) override
    {
        calls << QStringLiteral("report %1").arg(kind);
        // An empty report writes nothing and leaves the error list file as it was; otherwise the
        // report is stored after conversion by core::toGbk.
        if (!errorReport.isEmpty())
            core::writeFileAtomically(errorListFile, core::toGbk(errorReport));
        return errorReport;
    }
    QString errorListPath() const override { return errorListFile; }
    int GetTextFileKind(const QString& path) override
    {
        calls << QStringLiteral("kind-txt ") + path;
        return textKind;
    }
    int GetXmlFileKind(const QString& path) override
    {
        calls << QStringLiteral("kind-xml ") + path;
        return xmlKind;
    }
};

class FakePrint : public PrintService {
public:
    QList<int> shownModes;
    AppState* state = nullptr;
    // Records the mode at the moment of showing, or -1 when no state is attached, so a test can
    // check the mode was set before the page selection opened.
    void showPageSelection() override { shownModes << (state ? state->PrintMode : -1); }
    void printerSetup() override {}
};

class FakeAttachments : public AttachmentService {
public:
    int managerShown = 0;
    QString storedFile;  // what a stored manifest names
    QStringList taken;   // "kind path" of every stored manifest taken over
    void showManager() override { ++managerShown; }
    // The path is ignored: every query answers storedFile.
    QString storedSubmissionFile(const QString&) override { return storedFile; }
    bool takeStoredManifest(int kind, const QString& path) override
    {
        taken << QString::number(kind) + QLatin1Char(' ') + path;
        // Taking over a manifest always succeeds here.
        return true;
    }
};

// A form window: its load and activation set the shared state as an application form does; its close
// asks `closeAnswer`.
class StandInForm : public QWidget, public ApplicationForm {
public:
    // Construction marks the kind as loaded and makes it the current kind, as loading a real form
    // does.
    StandInForm(int kind, AppState& state) : m_kind(kind), m_state(state)
    {
        setWindowTitle(QStringLiteral("form %1").arg(kind));
        m_state.FormLoaded[kind] = true;
        m_state.CurrentKind = kind;
    }
    // Only the loaded flag is cleared; CurrentKind keeps the last kind constructed.
    ~StandInForm() override { m_state.FormLoaded[m_kind] = false; }

    int kind() const override { return m_kind; }
    QWidget* widget() override { return this; }
    // No model stands behind this form; any caller that asks gets nullptr.
    FormModel* model() override { return nullptr; }
    // Records the askSave argument and answers clearAnswer without clearing anything.
    bool Clear_Tab(bool askSave) override
    {
        calls << QStringLiteral("clear %1").arg(askSave);
        return clearAnswer;
    }
    bool confirmClose() override
    {
        calls << QStringLiteral("confirmClose");
        return closeAnswer;
    }
    void repaintSketch() override { calls << QStringLiteral("repaintSketch"); }
    // GridEditCommand is read at call time, so a test can see whether it was set before the grid
    // got focus.
    void focusAreaGrid() override { calls << QStringLiteral("focusAreaGrid %1").arg(m_state.GridEditCommand); }
    // QStringList::value gives an empty string for an index out of range, so unset cover lines
    // read as empty.
    QString coverText(int index) const override { return cover.value(index); }

    bool closeAnswer = true;
    bool clearAnswer = true;
    QStringList calls;
    QStringList cover;

protected:
    // Every close attempt goes through confirmClose, so it is recorded, and when closeAnswer is
    // false the event is ignored and the sub-window stays open.
    void closeEvent(QCloseEvent* event) override
    {
        if (confirmClose())
            event->accept();
        else
            event->ignore();
    }

private:
    int m_kind;
    AppState& m_state;
};

class StandInFactory : public ApplicationFormFactory {
public:
    explicit StandInFactory(AppState& state) : m_state(state) {}
    // Kinds listed in unavailable give nullptr and are not added to created.
    ApplicationForm* create(int kind, QMdiArea* area) override
    {
        if (unavailable.contains(kind))
            return nullptr;
        auto* form = new StandInForm(kind, m_state);
        // With WA_DeleteOnClose an accepted close deletes the sub-window and the form it owns,
        // whose destructor then clears FormLoaded.
        area->addSubWindow(form)->setAttribute(Qt::WA_DeleteOnClose);
        created << kind;
        return form;
    }
    QList<int> created;
    QList<int> unavailable;  // kinds that have no form

private:
    AppState& m_state;
};

}  // namespace testing
