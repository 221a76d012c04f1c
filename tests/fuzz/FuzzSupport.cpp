/*
 * Provides what the fuzz harnesses share: a single QCoreApplication, a per-process scratch folder,
 * a check that aborts with a message, and a pass of a coordinate grid through the outline, the
 * block calculation and a readability check. The application and the folder are function statics,
 * created on the first call and kept until the process ends. writeScratchFile builds on
 * scratchFolder. Every failed check ends in abort, so the fuzz engine treats the input as a crash.
 */
#include "FuzzSupport.h"

#include "area/AreaGrid.h"
#include "area/AreaOutline.h"
#include "area/CalaBlock.h"
#include "area/CalcM.h"
#include "area/CoordinateValues.h"
#include "shell/AppState.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

// Does nothing when an application object already exists; argc and argv are static because
// QCoreApplication keeps references to them for its whole life.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "velmora-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QString scratchFolder()
{
    // The XXXXXX part is replaced with unique characters; the static QTemporaryDir removes the
    // folder and its files when it is destroyed at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    require(dir.isValid(), "cannot create the scratch folder");
    return dir.path();
}

QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    // The file is truncated, so each input replaces the previous file of that name; a short write
    // aborts too.
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "cannot write a scratch file");
    return path;
}

void require(bool condition, const char* what)
{
    if (condition)
        return;
    // stderr is flushed before abort, so the message is out before the process ends.
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void require(bool condition, const QString& what)
{
    // The message is converted to UTF-8 only when the check fails.
    if (!condition)
        require(false, what.toUtf8().constData());
}

void exerciseArea(AreaGrid& grid, AppState& state, core::Prompter& prompter)
{
    // The DMS texts of the extreme longitudes and latitudes are formatted and discarded; only the
    // formatting itself is run.
    if (GridToPolygonArrays(grid, state)) {
        for (float v : {state.MinLon, state.MaxLon, state.MinLat, state.MaxLat})
            FormatDms(double(v));
    }
    // The progress callback does nothing; when no counts come back, the grid gets no further
    // checks.
    const std::optional<BlockCounts> counts = CalcM(grid, state, prompter, [] {});
    if (!counts)
        return;
    require(counts->Basic >= 0 && counts->Quarter >= 0 && counts->Small >= 0, "negative block counts");
    // A grid that passed its check is always read by the calculation: zeros shown as a finished
    // calculation are real ones, never those of an unreadable region text.
    require(CalculateBlocksChecked(BuildRegionText(grid)).status != BlockStatus::Unreadable,
            "a grid that passed its check is unreadable to the block calculation");
}

}  // namespace fuzz
