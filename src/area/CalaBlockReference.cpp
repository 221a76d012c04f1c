/*
 * Computes the same block counts cell by cell, keeping one byte per 15" cell. Each row is set by
 * every outline polygon and then cleared by every excluded one, so exclusion wins within a row.
 * Basic blocks are counted and their cells cleared before quarter blocks are sought, and every
 * cell left over is a small block.
 */
#include "area/CalaBlockReference.h"

#include <algorithm>
#include <vector>

namespace {

class CellGrid {
public:
    CellGrid(int cols, int rows) : m_cols(cols), m_rows(rows), m_cells(size_t(cols) * size_t(rows), 0) {}
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    quint8& at(int c, int r) { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }

private:
    int m_cols;
    int m_rows;
    std::vector<quint8> m_cells;
};

// One cell row: the outline (mode 1) marks every cell a sample line passes through, an excluded
// region (mode 0) clears the cells that every sample line covers wholly.
void RasterizeRow(CellGrid& cells, qint32 y, const BlockPolygon& polygon, int mode)
{
    if (polygon.Points.isEmpty())
        return;
    std::vector<quint8> counter(size_t(cells.cols()), 0);
    const int n = blockdetail::EffectivePointCount(polygon);
    const blockdetail::SampleLines lines = blockdetail::ChooseSampleLines(polygon);
    const int row = y / 15;
    std::vector<float> cross;
    for (int s = 0; s < lines.count; ++s) {
        const float sy = float(y) + lines.offsets[s];
        cross.clear();
        for (int i = 0; i < n; ++i) {
            const BlockPoint& p = polygon.Points[i];
            const BlockPoint& q = polygon.Points[(i + 1) % n];
            // Horizontal edges are skipped. Because a sample line never falls on a whole second,
            // the inclusive bounds never count a shared corner twice.
            if (float(std::min(p.Y, q.Y)) <= sy && sy <= float(std::max(p.Y, q.Y)) && p.Y != q.Y)
                cross.push_back(blockdetail::CrossingColumn(p.X, p.Y, q.X, q.Y, sy));
        }
        // A line with an odd number of crossings is left out. In mode 0 this keeps every counter
        // below lines.count, so the region clears nothing in this row.
        if (cross.size() % 2 != 0)
            continue;
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            // Sorted crossings pair up west to east. The clamps keep a pair that reaches past the
            // grid to the columns within it.
            const int first = std::max(RoundCrossing(cross[k], false, mode), 0);
            const int last = std::min(RoundCrossing(cross[k + 1], true, mode), cells.cols() - 1);
            for (int c = first; c <= last; ++c) {
                if (mode == 1)
                    cells.at(c, row) = 1;
                else
                    ++counter[size_t(c)];
            }
        }
    }
    if (mode == 0)
        for (int c = 0; c < cells.cols(); ++c)
            if (counter[size_t(c)] == lines.count)
                cells.at(c, row) = 0;
}

// Blocks lie on a lattice of size x size cells from column co and row ro. A block is taken only
// when all its cells are 1, and its cells are then cleared so the later, smaller pass cannot use
// them. A grid too small for one block from the offset gives 0.
int countBlocks(CellGrid& cells, int size, int co, int ro)
{
    const int cols = cells.cols(), rows = cells.rows();
    if (ro + size > rows || co + size > cols)
        return 0;
    int count = 0;
    for (int r = ro; r <= rows - 1; r += size) {
        for (int c = co; c <= cols - 1; c += size) {
            bool all = r + size - 1 <= rows - 1 && c + size - 1 <= cols - 1;
            for (int i = 0; all && i < size; ++i)
                for (int j = 0; all && j < size; ++j)
                    all = cells.at(c + i, r + j) == 1;
            if (!all)
                continue;
            ++count;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j)
                    cells.at(c + i, r + j) = 0;
        }
    }
    return count;
}

int mod(qint64 a, int m)
{
    const qint64 r = a % m;
    return int(r < 0 ? r + m : r);
}

BlockResult calculate(const QString& text)
{
    BlockResult result;
    BlockWork work;
    int cols = 0, rows = 0;
    result.status = blockdetail::PrepareBlockWork(text, work, cols, rows);
    if (result.status != BlockStatus::Ok)
        return result;
    CellGrid cells(cols, rows);
    for (int r = 0; r < rows; ++r) {
        const qint32 y = 15 * r;
        for (const BlockPolygon& p : work.OutlinePolygons)
            RasterizeRow(cells, y, p, 1);
        for (const BlockPolygon& p : work.HolePolygons)
            RasterizeRow(cells, y, p, 0);
    }
    // Counted before grouping, while every inside cell is still 1.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            result.insideCells += cells.at(c, r);
    result.counts.Basic = countBlocks(cells, 4, (4 - mod(work.OriginX, 60) / 15) % 4, (4 - mod(work.OriginY, 60) / 15) % 4);
    result.counts.Quarter = countBlocks(cells, 2, (2 - mod(work.OriginX, 30) / 15) % 2, (2 - mod(work.OriginY, 30) / 15) % 2);
    // Basic and quarter blocks have cleared their cells, so the cells still set are the small
    // blocks.
    int small = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            small += cells.at(c, r);
    result.counts.Small = small;
    return result;
}

}  // namespace

BlockResult CalculateBlocksReference(const QString& text) { return blockdetail::RefuseOnException(calculate, text); }
