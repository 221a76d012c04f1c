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

    m_cross.clear();
    for (int index : m_active) {
        const Edge& e = m_edges[size_t(index)];
        // As CrossingColumn, with the edge's slope computed once.
        const float x = e.x0 == e.x1 ? e.vertical
                                     : float((double(e.x0) + e.slope * (double(sy) - double(e.y0))) / 15.0);
        m_cross.push_back({x, index});
    }
    auto byX = [](const Crossing& a, const Crossing& b) { return a.x < b.x; };
    if (!std::is_sorted(m_cross.begin(), m_cross.end(), byX)) {
        std::sort(m_cross.begin(), m_cross.end(), byX);
        for (size_t i = 0; i < m_cross.size(); ++i)
            m_active[i] = m_cross[i].edge;  // the next line finds them in order
    }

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
    bool firstChanged = false;
    for (int s = 0; s < m_lines.count; ++s) {
        const bool changed = line(float(y) + m_lines.offsets[s]);
        if (s == 0) {
            firstChanged = changed;
            continue;
        }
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
