#pragma once
// The new-grant example application loaded into a NewTab model, ready to print.
#include "../submission/FormFixtures.h"
#include "../submission/SubmissionTestSupport.h"
#include "ScriptedPrompter.h"
#include "forms/FormModel.h"
#include "forms/NewTabDesign.h"
#include "shell/AppState.h"
#include "submission/FieldTables.h"
#include "submission/SubmissionLoader.h"

#include <QRectF>

#include <memory>

namespace printfixture {

// Where a control's box lands on paper, in points (twips / 20), through the page-to-paper transform
// at the scales 1.2 and 1.5; `moveTop` moves its top edge first, as a margin code does.
inline QRectF paperBox(const FormModel& m, const QString& array, int index, int moveTop = 0)
{
    const ControlDesign& c = m.controlDesign(m.slot(array, index));
    return QRectF(QPointF((c.left * 1.2 + 800) / 20, ((c.top + moveTop) * 1.5 + 1200) / 20),
                  QPointF(((c.left + c.width) * 1.2 + 800) / 20, ((c.top + c.height) * 1.5 + 1200) / 20));
}

// A word's box lies inside a box, give or take half a point.
inline bool inside(const QRectF& word, const QRectF& box) { return box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word); }

inline void preparePrinting(AppState& state)
{
    state.PrinterCount = 1;
    state.PrintScaleX = 1.2f;
    state.PrintScaleY = 1.5f;
    state.ShowPointLabels = true;
    state.CurrentKind = KindNew;
    state.PrintMode = 1;
}

// The example text file loaded as the program loads it.
inline std::unique_ptr<FormModel> loadExample(AppState& state, const QString& folder)
{
    fixtures::initState(state, folder, KindNew);
    state.MineralCodes = {{1, 10100, QStringLiteral("铁")}, {2, 40100, QStringLiteral("铜")}};
    auto model = std::make_unique<FormModel>(NewTabDesign());
    fixtures::fillCodeLists(*model);
    testing::ScriptedPrompter prompter;
    if (!LoadSubmissionFile(state, *model, KindNew, QStringLiteral(VELMORA_SOURCE_DIR "/tests/submission/data/newtab_example.txt"),
                            prompter))
        return nullptr;
    preparePrinting(state);
    return model;
}

}  // namespace printfixture
