#include "area/BlockSweep.h"

#include <algorithm>
#include <limits>

namespace blockdetail {

namespace {

constexpr float NoEdge = std::numeric_limits<float>::infinity();

}  // namespace

BlockSweep::BlockSweep(const BlockPolygon& polygon, int mode, int cols) : m_mode(mode), m_cols(cols), m_minYmax(NoEdge)
{
    m_lines = ChooseSampleLines(polygon);
    const int n = EffectivePointCount(polygon);
    m_edges.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const BlockPoint& p = polygon.Points[i];
        const BlockPoint& q = polygon.Points[(i + 1) % n];
        if (p.Y == q.Y)
            continue;  // a sample line never lies on a whole second
        const double slope = double(q.X - p.X) / double(q.Y - p.Y);
        m_edges.push_back({p.X, p.Y, q.X, q.Y, std::min(p.Y, q.Y), std::max(p.Y, q.Y), slope,
                           CrossingColumn(p.X, p.Y, p.X, q.Y, 0.0f)});
    }
    std::stable_sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.ymin < b.ymin; });
}

// An edge is active on the line sy when ymin <= sy <= ymax.
void BlockSweep::updateActive(float sy, bool& setChanged)
{
    while (m_next < m_edges.size() && float(m_edges[m_next].ymin) <= sy) {
        const Edge& e = m_edges[m_next];
        m_active.push_back(int(m_next));
        m_minYmax = std::min(m_minYmax, float(e.ymax));
        if (e.x0 != e.x1)
            ++m_sloped;
        ++m_next;
        setChanged = true;
    }
    if (m_minYmax < sy) {
        size_t keep = 0;
        float minYmax = NoEdge;
        for (int index : m_active) {
            const Edge& e = m_edges[size_t(index)];
            if (float(e.ymax) < sy) {
                if (e.x0 != e.x1)
                    --m_sloped;
                continue;
            }
            m_active[keep++] = index;
            minYmax = std::min(minYmax, float(e.ymax));
        }
        m_active.resize(keep);
        m_minYmax = minYmax;
        setChanged = true;
    }
}

bool BlockSweep::line(float sy)
{
    bool setChanged = false;
    updateActive(sy, setChanged);
    if (m_haveLine && !setChanged && m_sloped == 0)
        return false;  // north-south edges only, the same ones: the same crossings

    crossingsAt(sy, m_cross);
    auto byX = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
    if (!std::is_sorted(m_cross.begin(), m_cross.end(), byX)) {
        std::sort(m_cross.begin(), m_cross.end(), byX);
        for (size_t i = 0; i < m_cross.size(); ++i)
            m_active[i] = m_cross[i].edge;  // the next line finds them in order
    }
    return takeLine();
}

void BlockSweep::crossingsAt(float sy, std::vector<Crossing>& out) const
{
    out.clear();
    for (int index : m_active) {
        const Edge& e = m_edges[size_t(index)];
        // As CrossingColumn, with the edge's slope computed once.
        const float x = e.x0 == e.x1 ? e.vertical
                                     : float((double(e.x0) + e.slope * (double(sy) - double(e.y0))) / 15.0);
        out.push_back({x, index});
    }
}

bool BlockSweep::takeLine()
{
    // The spans of this line, merged where they touch (the first columns never decrease).
    ColumnRuns& fresh = m_scratch;
    fresh.clear();
    const bool skipped = m_cross.size() % 2 != 0;
    if (!skipped) {
        for (size_t k = 0; k + 1 < m_cross.size(); k += 2) {
            const int first = std::max(RoundCrossing(m_cross[k].x, false, m_mode), 0);
            const int last = std::min(RoundCrossing(m_cross[k + 1].x, true, m_mode), m_cols - 1);
            if (first > last)
                continue;
            if (!fresh.empty() && first <= fresh.back().last + 1)
                fresh.back().last = std::max(fresh.back().last, last);
            else
                fresh.push_back({first, last});
        }
    }
    const bool changed = !m_haveLine || skipped != m_skipped || fresh != m_spans;
    m_haveLine = true;
    if (!changed)
        return false;
    m_prevSpans.swap(m_spans);
    m_spans.swap(fresh);
    m_prevSkipped = m_skipped;
    m_skipped = skipped;
    return true;
}

bool BlockSweep::rowFromEnds(float lastSy, bool& uniform)
{
    // The active edges of the first line must be those of the last.
    if (m_next < m_edges.size() && float(m_edges[m_next].ymin) <= lastSy)
        return false;
    if (m_minYmax < lastSy || m_cross.empty() || m_cross.size() % 2 != 0)
        return false;
    crossingsAt(lastSy, m_crossEnd);
    const size_t n = m_cross.size();
    // Every line between keeps the order of the first when each crossing's range lies wholly west
    // of the next one's.
    for (size_t i = 0; i + 1 < n; ++i)
        if (!(std::max(m_cross[i].x, m_crossEnd[i].x) < std::min(m_cross[i + 1].x, m_crossEnd[i + 1].x)))
            return false;

    auto column = [this](float x, bool end) {
        const int c = RoundCrossing(x, end, m_mode);
        return end ? std::min(c, m_cols - 1) : std::max(c, 0);
    };
    bool same = true;
    m_acc.clear();
    for (size_t k = 0; k + 1 < n; k += 2) {
        const int a0 = column(m_cross[k].x, false), a1 = column(m_crossEnd[k].x, false);
        const int b0 = column(m_cross[k + 1].x, true), b1 = column(m_crossEnd[k + 1].x, true);
        same = same && a0 == a1 && b0 == b1;
        int first, last;
        if (m_mode == 1) {
            // The union of the pair's spans is one run when all of them share a column.
            if (std::max(a0, a1) > std::min(b0, b1))
                return false;
            first = std::min(a0, a1);
            last = std::max(b0, b1);
        } else {
            // Only columns wholly between a pair's crossings count, and the crossings' ranges are
            // ordered, so no two pairs ever reach the same column: a column covered on every line
            // is covered by one and the same pair.
            first = std::max(a0, a1);
            last = std::min(b0, b1);
            if (first > last)
                continue;
        }
        if (!m_acc.empty() && first <= m_acc.back().last + 1)
            m_acc.back().last = std::max(m_acc.back().last, last);
        else
            m_acc.push_back({first, last});
    }
    uniform = same;
    m_accKilled = false;
    m_cross.swap(m_crossEnd);
    takeLine();
    return true;
}

void BlockSweep::mergeLine()
{
    if (m_mode == 1) {
        if (m_skipped)
            return;
        UniteRuns(m_acc.data(), m_acc.size(), m_spans.data(), m_spans.size(), m_scratch);
    } else {
        if (m_skipped)
            m_accKilled = true;
        if (m_accKilled)
            return;
        IntersectRuns(m_acc.data(), m_acc.size(), m_spans.data(), m_spans.size(), m_scratch);
    }
    m_acc.swap(m_scratch);
}

bool BlockSweep::advance(qint32 y)
{
    bool uniform = true;
    const bool firstChanged = line(float(y) + m_lines.offsets[0]);
    const int count = m_lines.count;
    int s = 1;
    if (count > 2 && m_sloped > 0 && rowFromEnds(float(y) + m_lines.offsets[count - 1], uniform))
        s = count;  // the row is known from its first and last lines
    for (; s < count; ++s) {
        const bool changed = line(float(y) + m_lines.offsets[s]);
        if (!changed)
            continue;  // the same spans as the line before, which is counted already
        if (uniform) {
            // The first line that differs: the lines before it all had the previous spans.
            uniform = false;
            m_accKilled = m_mode == 0 && m_prevSkipped;
            if (m_prevSkipped && m_mode == 1)
                m_acc.clear();
            else
                m_acc = m_prevSpans;
        }
        mergeLine();
    }

    const bool repeats = uniform && m_rowUniform && !firstChanged;
    m_rowUniform = uniform;
    if (repeats)
        return false;
    ColumnRuns& result = uniform ? m_spans : m_acc;
    const bool nothing = uniform ? m_skipped : (m_mode == 0 && m_accKilled);
    if (nothing) {
        const bool was = !m_row.empty();
        m_row.clear();
        return was;
    }
    if (result == m_row)
        return false;
    m_row = result;
    return true;
}

}  // namespace blockdetail
