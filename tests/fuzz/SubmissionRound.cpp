#include "SubmissionRound.h"

#include "FuzzSupport.h"
#include "SubmissionTestSupport.h"

#include "forms/FormCatalog.h"
#include "submission/SubmissionServiceImpl.h"

#include <memory>

namespace fuzz {

namespace {

const testing::TempProgramFolder& programFolder()
{
    static testing::TempProgramFolder folder;
    static const bool seeded = fixtures::seedTemplates(folder);
    require(seeded, "cannot lay out the exchange templates");
    return folder;
}

struct Session {
    AppState state;
    testing::ScriptedPrompter prompter;  // answers every question with its first button (是, 确定)
    std::unique_ptr<FormModel> form;
    SubmissionServiceImpl service;

    Session()
        : service(state, prompter, [this](int) { return form.get(); }, [](const QString&) { return QString(); })
    {
        fixtures::initState(state, programFolder().path(), 0);
        state.MineralCodes = {{1, 10100, QStringLiteral("铁")}, {2, 40100, QStringLiteral("铜")}};
    }

    // The kind the file is of, and its form loaded; 0 when the file was refused.
    int open(const QString& path, bool exchange)
    {
        const int kind = exchange ? service.GetXmlFileKind(path) : service.GetTextFileKind(path);
        if (kind < 1 || kind > 7)
            return 0;
        state.CurrentKind = kind;
        // The program's own form where it is built, else the small table of the tests.
        const FormDesign* design = FormDesignOfKind(kind);
        form = std::make_unique<FormModel>(design ? *design : fixtures::designForKind(kind));
        fixtures::fillCodeLists(*form);
        const QStringList before = fixtures::snapshot(*form);
        if (!service.LoadSubmission(*form, kind, path)) {
            require(fixtures::snapshot(*form) == before, "a refused file changed the form");
            return 0;
        }
        return kind;
    }
};

}  // namespace

void runSubmissionRound(const QByteArray& fileBytes, const QString& extension)
{
    ensureApplication();
    const bool exchange = extension == QLatin1String("xml");
    const QString path = writeScratchFile(QStringLiteral("input.") + extension, fileBytes);

    Session first;
    const int kind = first.open(path, exchange);
    if (kind == 0)
        return;
    if (AreaGrid* grid = first.form->grid())
        exerciseArea(*grid, first.state, first.prompter);
    first.service.CheckCurrentInput(kind);
    first.service.WriteErrorReport(kind);
    const QString savedXml = scratchFolder() + QStringLiteral("/saved.xml");
    first.service.SaveExchangeXml(kind, savedXml);
    const QString savedText = scratchFolder() + QStringLiteral("/saved.txt");
    if (!first.service.SaveSubmissionFile(kind, savedText))
        return;

    // What the program wrote, it reads back and writes again; after that one pass (a field the file
    // leaves out may come back as the form's preset) loading and saving change nothing.
    QByteArray previous;
    for (int pass = 0; pass < 2; ++pass) {
        Session next;
        require(next.open(savedText, false) == kind, "a saved text file does not load as its kind");
        previous = testing::readFile(savedText);
        require(next.service.SaveSubmissionFile(kind, savedText), "a loaded saved file does not save again");
    }
    require(testing::readFile(savedText) == previous, "loading and saving a saved file changes it");
}

}  // namespace fuzz
