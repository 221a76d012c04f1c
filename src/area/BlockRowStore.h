#pragma once
// The inside cells of the block calculation, one list of column runs per cell row. Rows that hold
// the same runs share one list, so an area whose rows repeat (the teeth of a comb, the long sides of
// a rectangle) costs one list, not one per row; whole basic and quarter blocks are counted from the
// runs of a block row at once, never cell by cell.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace blockdetail {

struct ColumnRun {
    int first;  // inclusive
    int last;   // inclusive
    bool operator==(const ColumnRun&) const = default;
};
using ColumnRuns = std::vector<ColumnRun>;

// out = a ∪ b, out = a ∩ b, out = a \ b; inputs sorted and disjoint, outputs too (a union also
// merges runs that touch). `out` must not be one of the inputs.
void UniteRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out);
void IntersectRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out);
void SubtractRuns(const ColumnRun* a, size_t na, const ColumnRun* b, size_t nb, ColumnRuns& out);

class BlockRowStore {
public:
    explicit BlockRowStore(int rows, int cols);

    int rows() const { return int(m_rowList.size()); }
    // Row r gets the runs (sorted, disjoint, within the columns) ...
    void setRow(int r, const ColumnRuns& runs);
    // ... or the list of row r - 1.
    void repeatPreviousRow(int r);

    // Inside cells of all rows.
    std::int64_t insideCells() const;

    struct Counts {
        int basic = 0;
        int quarter = 0;
        std::int64_t small = 0;
    };
    // Groups the inside cells greedily: every whole 4 x 4 block whose rows start at row4 + 4k and
    // columns at col4 + 4j is a basic block, then every whole 2 x 2 block of what is left, rows at
    // row2 + 2k and columns at col2 + 2j, a quarter block; the cells left over are small blocks.
    // Quarter rows fall within basic rows (both start on whole half-minutes), so one block row of
    // basic blocks is finished at a time; a block row whose cell rows share the lists of the block
    // row before it gives the same counts without being looked at again.
    Counts countBlocks(int col4, int row4, int col2, int row2) const;

private:
    struct List {
        size_t begin, end;
        std::int64_t cells;
    };
    int addList(const ColumnRun* runs, size_t n);

    int m_cols;
    std::vector<ColumnRun> m_store;  // the runs of every list, list after list
    std::vector<List> m_lists;
    std::vector<int> m_rowList;      // the list of each row
};

}  // namespace blockdetail
