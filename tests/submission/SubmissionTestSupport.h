#pragma once
// Shared helpers of the submission tests: an application state with field tables, a program folder
// with the exchange templates; file reading and running outside tools come from the test support.
#include "FormFixtures.h"
#include "ScriptedPrompter.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include "shell/AppState.h"
#include "submission/FieldTables.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace fixtures {

// The texts as lines of a file: each one followed by CR LF.
inline QString crLfLines(const QStringList& texts)
{
    QString out;
    for (const QString& t : texts)
        out += t + QStringLiteral("\r\n");
    return out;
}

// A program folder holding the exchange templates of the source tree.
inline bool seedTemplates(const testing::TempProgramFolder& folder)
{
    const QDir src(QStringLiteral(VELMORA_SOURCE_DIR "/data/xmlmb"));
    QDir(folder.path()).mkpath(QStringLiteral("xmlmb"));
    bool ok = true;
    for (const QString& name : src.entryList({QStringLiteral("TK*.xml")}, QDir::Files))
        ok = QFile::copy(src.filePath(name), folder.file(QStringLiteral("xmlmb/") + name)) && ok;
    return ok;
}

inline void initState(AppState& state, const QString& programFolder, int kind)
{
    InitFieldTables(state);
    state.programFolder = programFolder;
    state.CurrentKind = kind;
}

inline int comboSlot(FormModel& m, const QString& label) { return m.slotByLabel(label); }

}  // namespace fixtures

namespace fixtures {

// Every value of a form model in one list: control texts, selections, option states, grid cells.
inline QStringList snapshot(const FormModel& m)
{
    QStringList out;
    for (int s = 0; s < m.controlCount(); ++s) {
        const ControlDesign& d = m.controlDesign(s);
        out << QStringLiteral("%1(%2)=%3|%4|%5").arg(d.array).arg(d.index).arg(m.text(s)).arg(m.listIndex(s)).arg(m.checked(s));
    }
    if (const AreaGrid* g = m.grid())
        for (int r = 0; r < g->rows(); ++r)
            out << QStringLiteral("grid%1=%2,%3,%4").arg(r).arg(g->cell(r, 0), g->cell(r, 1), g->cell(r, 2));
    return out;
}

}  // namespace fixtures
