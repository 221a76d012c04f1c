/*
 * Combines sorted column runs by union, intersection and difference, and keeps one list of runs
 * per cell row; rows refer to lists by index, with list 0 as the empty row. countBlocks splits the
 * rows into spans of 4, 2 or 1 rows and copies a span's runs into a BlockRowRuns. It strips whole
 * basic blocks and then quarter blocks with takeBlockRow, and counts the cells left as small
 * blocks. A span whose rows refer to the same lists as the span before reuses its counts.
 */
#include "area/BlockRowStore.h"

#include <algorithm>

namespace blockdetail {

void UniteRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (i < na || j < nb) {
        const ColumnRun next = (j >= nb || (i < na && a[i].first <= b[j].first)) ? a[i++] : b[j++];
        // Runs that overlap or touch are joined: {2,5} followed by {6,8} gives {2,8}.
        if (!out.empty() && next.first <= out.back().last + 1)
            out.back().last = std::max(out.back().last, next.last);
        else
            out.push_back(next);
    }
}

void IntersectRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const int lo = std::max(a[i].first, b[j].first);
        const int hi = std::min(a[i].last, b[j].last);
        if (lo <= hi)
            out.push_back({lo, hi});
        // The run that ends first cannot meet any later run of the other input, so it is the one
        // passed. For example, a {0,9} and b {3,4},{7,12} give {3,4},{7,9}.
        if (a[i].last < b[j].last)
            ++i;
        else
            ++j;
    }
}

void SubtractRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out)
{
    out.clear();
    size_t j = 0;
    for (size_t i = 0; i < na; ++i) {
        const ColumnRun r = a[i];
        // j only moves forward because a is sorted; the inner loop starts at j without moving it,
        // since one run of b may also cut the next run of a. For example, {0,9} minus {2,3},{6,6}
        // gives {0,1},{4,5},{7,9}.
        while (j < nb && b[j].last < r.first)
            ++j;
        int lo = r.first;
        for (size_t k = j; k < nb && b[k].first <= r.last; ++k) {
            if (b[k].first > lo)
                out.push_back({lo, b[k].first - 1});
            lo = std::max(lo, b[k].last + 1);
        }
        if (lo <= r.last)
            out.push_back({lo, r.last});
    }
}

BlockRowStore::BlockRowStore(int rows, int cols) : m_cols(cols), m_rowList(size_t(std::max(rows, 0)), 0)
{
    m_lists.push_back({0, 0, 0});  // list 0: no cell inside
}

int BlockRowStore::addList(const ColumnRun* runs, size_t n)
{
    List list{m_store.size(), m_store.size() + n, 0};
    for (size_t i = 0; i < n; ++i)
        list.cells += runs[i].last - runs[i].first + 1;
    m_store.insert(m_store.end(), runs, runs + n);
    m_lists.push_back(list);
    return int(m_lists.size() - 1);
}

void BlockRowStore::setRow(int r, const ColumnRuns& runs)
{
    // An empty row shares list 0; any other row gets a new list even when it equals an earlier
    // one, so lists are shared only through repeatPreviousRow.
    m_rowList[size_t(r)] = runs.empty() ? 0 : addList(runs.data(), runs.size());
}

void BlockRowStore::repeatPreviousRow(int r)
{
    m_rowList[size_t(r)] = r > 0 ? m_rowList[size_t(r) - 1] : 0;
}

std::int64_t BlockRowStore::insideCells() const
{
    std::int64_t cells = 0;
    for (int list : m_rowList)
        cells += m_lists[size_t(list)].cells;
    return cells;
}

namespace {

// The cell rows of one block row while its blocks are taken: copies of their runs, and for each
// row whether it holds the same runs as the row before it.
struct BlockRowRuns {
    ColumnRuns runs[4];
    bool sameAsPrevious[4] = {};
};

// Takes the whole blocks of `size` cell rows (rows first .. first + size - 1 of `group`), columns
// starting at colOffset + size * j and ending within the columns; their cells leave the rows.
int takeBlockRow(BlockRowRuns& group, int first, int size, int colOffset, int cols, ColumnRuns& common,
                 ColumnRuns& taken, ColumnRuns& scratch)
{
    // Builds the columns common to all rows of the block row; a row equal to the one before cannot
    // narrow them and is skipped.
    common = group.runs[first];
    for (int k = 1; k < size && !common.empty(); ++k) {
        if (group.sameAsPrevious[first + k])
            continue;
        const ColumnRuns& row = group.runs[first + k];
        IntersectRuns(common.data(), common.size(), row.data(), row.size(), scratch);
        common.swap(scratch);
    }
    taken.clear();
    int count = 0;
    for (const ColumnRun& run : common) {
        const int a = std::max(run.first, colOffset);
        // c0 rounds a up onto the grid colOffset + size * j, and cmax is the last start column
        // that still fits the run and the columns. For example, colOffset 1, size 4 and run {3,12}
        // give c0 5 and cmax 9: two blocks over columns 5 to 12.
        const int c0 = colOffset + ((a - colOffset + size - 1) / size) * size;
        const int cmax = std::min(run.last, cols - 1) - (size - 1);
        if (c0 > cmax)
            continue;
        const int n = (cmax - c0) / size + 1;
        count += n;
        taken.push_back({c0, c0 + n * size - 1});
    }
    if (taken.empty())
        return 0;
    for (int k = 0; k < size; ++k) {
        ColumnRuns& row = group.runs[first + k];
        // A row equal to the one before takes that row's result, which this loop has already
        // computed.
        if (k > 0 && group.sameAsPrevious[first + k]) {
            row = group.runs[first + k - 1];
            continue;
        }
        SubtractRuns(row.data(), row.size(), taken.data(), taken.size(), scratch);
        row.swap(scratch);
    }
    return count;
}

std::int64_t cellsOf(const ColumnRuns& runs)
{
    std::int64_t cells = 0;
    for (const ColumnRun& run : runs)
        cells += run.last - run.first + 1;
    return cells;
}

}  // namespace

BlockRowStore::Counts BlockRowStore::countBlocks(int col4, int row4, int col2, int row2) const
{
    const int n = rows();
    const bool basic = row4 + 4 <= n && col4 + 4 <= m_cols;
    const bool quarter = row2 + 2 <= n && col2 + 2 <= m_cols;
    // Block rows: [start, start + height) with the block sizes taken in them, in row order. Rows
    // outside every block row hold only small blocks.
    struct Span {
        int start, height;
    };
    std::vector<Span> spans;
    int r = 0;
    while (r < n) {
        // For example, 10 rows with row4 = row2 = 1 give the spans {0,1}, {1,4}, {5,4} and {9,1}.
        if (basic && r >= row4 && r + 4 <= n && (r - row4) % 4 == 0) {
            spans.push_back({r, 4});
            r += 4;
        } else if (quarter && r >= row2 && r + 2 <= n && (r - row2) % 2 == 0) {
            spans.push_back({r, 2});
            r += 2;
        } else {
            spans.push_back({r, 1});
            r += 1;
        }
    }

    Counts total;
    Counts last;
    std::vector<int> lastKey;
    BlockRowRuns group;
    ColumnRuns common, taken, scratch;
    std::vector<int> key;
    for (const Span& span : spans) {
        key.assign(m_rowList.begin() + span.start, m_rowList.begin() + span.start + span.height);
        // Equal list indices mean equal runs and so equal counts; a span of a different height
        // never matches, because the keys differ in length.
        if (key == lastKey) {
            total.basic += last.basic;
            total.quarter += last.quarter;
            total.small += last.small;
            continue;
        }
        Counts counts;
        for (int k = 0; k < span.height; ++k) {
            const List& l = m_lists[size_t(key[size_t(k)])];
            // Runs are copied only for a row unlike the one before; the loop after this copies
            // them into the rows that repeat.
            group.sameAsPrevious[k] = k > 0 && key[size_t(k)] == key[size_t(k) - 1];
            if (!group.sameAsPrevious[k])
                group.runs[k].assign(m_store.begin() + ptrdiff_t(l.begin), m_store.begin() + ptrdiff_t(l.end));
        }
        for (int k = 1; k < span.height; ++k)
            if (group.sameAsPrevious[k])
                group.runs[k] = group.runs[k - 1];
        if (span.height == 4) {
            counts.basic = takeBlockRow(group, 0, 4, col4, m_cols, common, taken, scratch);
            // Quarter blocks come from what the basic blocks left, in span rows 0-1 and 2-3.
            if (quarter)
                for (int first : {0, 2})
                    counts.quarter += takeBlockRow(group, first, 2, col2, m_cols, common, taken, scratch);
        } else if (span.height == 2) {
            counts.quarter = takeBlockRow(group, 0, 2, col2, m_cols, common, taken, scratch);
        }
        for (int k = 0; k < span.height; ++k)
            counts.small += cellsOf(group.runs[k]);
        total.basic += counts.basic;
        total.quarter += counts.quarter;
        total.small += counts.small;
        last = counts;
        lastKey.swap(key);
    }
    return total;
}

}  // namespace blockdetail
