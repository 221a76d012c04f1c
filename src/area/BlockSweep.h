#pragma once
// One region of the block calculation swept from south to north, cell row after cell row, along the
// sample lines of each row.
//
// The edges that a sample line meets (the active edges) change only where a corner lies between two
// lines. Between such places the active edges keep their order from west to east (unless the region
// crosses itself), so their crossings are sorted once when the set changes and afterwards only
// checked; where every active edge runs north-south, the crossings of the next line are those of
// the last, and nothing is computed at all. The cost therefore grows with the edges and the
// crossings, not with rows times edges, and a row that repeats the row below it is reported as such
// so that the caller can share it.
//
// Within a row whose active edges stay the same, each crossing moves one way only from the first
// sample line to the last (every step of its computation is monotonic), and so does its column.
// Where the edges also keep their order throughout, the row follows from its first and last lines
// alone: for a region of the area, each pair of crossings whose columns at both ends share a column
// covers from its westmost to its eastmost column; for an excluded region, whose pairs never reach
// into one another's columns, each pair keeps the columns it covers at both ends. Rows that do not
// qualify are swept line by line.
#include "area/BlockRowStore.h"
#include "area/CalaBlock.h"

namespace blockdetail {

class BlockSweep {
public:
    // mode 1: a region of the area (every column a sample line passes through); mode 0: an excluded
    // region (only the columns that every sample line covers wholly).
    BlockSweep(const BlockPolygon& polygon, int mode, int cols);

    bool empty() const { return m_lines.count == 0; }

    // Sweeps the cell row whose lower edge is y (rows in increasing order). True when the row's runs
    // differ from those of the previous row.
    bool advance(qint32 y);
    // The runs of the last row swept: sorted, disjoint, within the columns.
    const ColumnRuns& rowRuns() const { return m_row; }

private:
    struct Edge {
        qint32 x0, y0, x1, y1, ymin, ymax;
        double slope;      // (x1 - x0) / (y1 - y0), the factor of CrossingColumn
        float vertical;    // the crossing of a north-south edge, the same on every line
    };
    struct Crossing {
        float x;
        int edge;
    };
    // Moves to the sample line sy; true when its spans differ from the previous line's.
    bool line(float sy);
    void updateActive(float sy, bool& setChanged);
    // The crossings of the active edges with the line sy, in the order of m_active.
    void crossingsAt(float sy, std::vector<Crossing>& out) const;
    // Takes m_cross (sorted) as the current line; true when its spans differ from the last line's.
    bool takeLine();
    void mergeLine();  // combines the current line into m_acc
    // After the first line of the row: when the row follows from its first and last lines (see
    // above), puts the row into m_acc, moves to the last line and returns true; sets uniform when
    // every pair keeps its columns from the first line to the last, so every line has the same spans
    // (lines whose pairs move yet merge into the same runs leave it false, which is only slower).
    // False otherwise, the sweep still on the first line.
    bool rowFromEnds(float lastSy, bool& uniform);

    int m_mode;
    int m_cols;
    SampleLines m_lines;
    std::vector<Edge> m_edges;   // by ymin
    size_t m_next = 0;           // first edge not yet active
    std::vector<int> m_active;   // west to east along the last line computed
    float m_minYmax = 0;         // smallest ymax of the active edges
    int m_sloped = 0;            // active edges that are not north-south
    bool m_haveLine = false;
    std::vector<Crossing> m_cross;
    std::vector<Crossing> m_crossEnd;  // the last line of a row, taken by rowFromEnds

    ColumnRuns m_spans, m_prevSpans;  // of the current and the previous line
    bool m_skipped = false, m_prevSkipped = false;  // odd number of crossings

    ColumnRuns m_acc, m_scratch;  // the row being combined
    bool m_accKilled = false;     // mode 0: a line of the row was skipped
    ColumnRuns m_row;
    bool m_rowUniform = false;    // every line of the last row had the same spans
};

}  // namespace blockdetail
