#pragma once
// Block calculation: counts the 1' x 1' basic blocks, 30" x 30" quarter blocks and 15" x 15" small
// blocks that an area covers.
//
// The area is laid on 15" cells aligned to whole multiples of 15" of arc. Every cell that a region
// closed by "0" touches is inside; cells lying wholly inside a region closed by "-1" are taken out
// again. When no region is closed by "0", the region of largest area counts and every other one is
// excluded (so a lone region counts whatever its marker). The inside cells are then grouped
// greedily: minute-aligned 4 x 4 cell blocks first, then half-minute-aligned 2 x 2 blocks, and the
// rest are small blocks.
//
// CalculateBlocks sweeps each region with its active edges (BlockSweep.h) and keeps every cell row
// as a list of inside column runs, shared by rows that repeat (BlockRowStore.h); blocks are taken
// from the runs, never cell by cell. CalculateBlocksReference (CalaBlockReference.h) is the plain
// cell-by-cell form of the same rules, kept to check this one. Neither lets an exception out.
#include "shell/AppState.h"

#include <QString>
#include <QVector>

#include <optional>

class AreaGrid;

struct BlockPoint {
    qint32 X = 0;
    qint32 Y = 0;
};

struct BlockPolygon {
    qint32 PointCount = 0;  // a region may have any number of corners (the grid has no row limit)
    QVector<BlockPoint> Points;
};

// The working state of one calculation: coordinates in seconds of arc from the origin.
struct BlockWork {
    qint64 OriginX = 0;  // absolute seconds: a text may hold any coordinate
    qint64 OriginY = 0;
    qint32 AreaWidth = 0;
    qint32 AreaHeight = 0;
    QVector<BlockPolygon> OutlinePolygons;  // regions that belong to the area
    QVector<BlockPolygon> HolePolygons;     // excluded regions
    int regionCount() const { return int(OutlinePolygons.size() + HolePolygons.size()); }
};

enum class BlockStatus {
    Ok,
    Unreadable,      // the region text could not be read: counts (0, 0, 0)
    Empty,           // no width or no height: counts (0, 0, 0)
    TooHigh,         // more than 32,775 seconds from south to north
    TooWide,         // more columns than the calculation holds, or coordinates below zero
    TooLarge,        // a region whose doubled area exceeds the 32-bit range
    TooManyRegions,  // more than 256 regions
};

struct BlockResult {
    BlockStatus status = BlockStatus::Unreadable;
    BlockCounts counts;
    qint64 insideCells = 0;  // cells inside before grouping: 16 * Basic + 4 * Quarter + Small
    bool refused() const { return status != BlockStatus::Ok && status != BlockStatus::Unreadable
                                  && status != BlockStatus::Empty; }
};

// Limits of the calculation.
constexpr int MaxBlockRows = 2185;     // cell row y = 15 * index stays within 16 bits
constexpr int MaxBlockCols = 32767;
constexpr int MaxBlockRegions = 256;
constexpr int MaxBlockHeight = 32775;  // seconds: the most that rounds to MaxBlockRows rows
constexpr int MaxBlockWidth = 491505;  // seconds: the most that rounds to MaxBlockCols columns

// The grid as region text: "<regions>," then per region "<n>," n point pairs, and the marker row's
// longitude, latitude and "0", every item followed by ",". Empty for a grid without data rows.
QString BuildRegionText(const AreaGrid& grid);

// Seconds of arc of one DDD.MMSS text; nullopt when the text is no coordinate (CoordinateText.h).
// Values far beyond the earth are held at a bound, so differences of them never overflow.
std::optional<qint64> DmsToSeconds(const QString& text);

// Reads the region text into `work` (origin, sizes, outline and excluded regions): Ok, Unreadable,
// or a refusal when the extent or the number of regions lies beyond the limits below. The extent is
// checked in 64 bits before any coordinate is narrowed to 32; a region's corner count is believed
// only as far as the text holds that many items, so nothing is allocated from a size it merely claims.
BlockStatus ParseRegionText(const QString& text, BlockWork& work);

// Area of a polygon in square seconds (the shoelace sum, halved and rounded); 64-bit so no area can
// overflow it.
qint64 PolygonArea(const BlockPolygon& polygon);
// The doubled area before halving, which the calculation bounds to the 32-bit range.
qint64 PolygonDoubleArea(const BlockPolygon& polygon);

// Column of a crossing. mode 1 (area): the start takes the column entered, the end the last column
// reached more than 0.01 column into. mode 0 (excluded region): only columns wholly inside.
int RoundCrossing(float x, bool end, int mode);

// The counts of a region text; (0, 0, 0) when it cannot be read, has no extent or is refused.
BlockCounts CalculateBlocks(const QString& text);
// The same with the reason.
BlockResult CalculateBlocksChecked(const QString& text);

// The message for a refused area ("" for the statuses that are not refusals).
QString BlockRefusalMessage(BlockStatus status);

namespace blockdetail {

// The sample lines of one polygon: offsets in seconds above a cell row's lower edge.
struct SampleLines {
    int count = 0;
    float offsets[15] = {};
};
SampleLines ChooseSampleLines(const BlockPolygon& polygon);

// Corner count after dropping a repeated closing point.
int EffectivePointCount(const BlockPolygon& polygon);

// Crossing of the edge (x0, y0)-(x1, y1) with the line sy, in column units.
inline float CrossingColumn(qint32 x0, qint32 y0, qint32 x1, qint32 y1, float sy)
{
    double x;
    if (x0 == x1)
        x = x0;
    else
        x = double(x0) + double(x1 - x0) / double(y1 - y0) * (double(sy) - double(y0));
    return float(x / 15.0);
}

// Runs a calculation so that no exception leaves it: memory running out, the only one it can meet,
// refuses the area as too large.
BlockResult RefuseOnException(BlockResult (*calculation)(const QString&), const QString& text);

// Parses and checks the limits; on Ok fills cols and rows.
BlockStatus PrepareBlockWork(const QString& text, BlockWork& work, int& cols, int& rows);

}  // namespace blockdetail
