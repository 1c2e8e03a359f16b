#pragma once
// Items narrower than a pixel column, of which an hour zoomed out shows thousands on a lane, are
// painted as one plain bar per range of columns they cover: at that size rounded corners, dashes
// and glows do not show, and a shape for each costs the frame its rate.

#include <vector>

namespace vexelo {

struct LanePixelRun {
    // Whole pixel columns, left inclusive, right exclusive.
    int left = 0;
    int right = 0;
};

class LanePixelRuns {
public:
    // Adds a sub-pixel item whose mark covers `left`…`right` (a mark may be drawn wider than its
    // item). It joins the last run when no whole empty column lies between them, so gaps
    // narrower than a column vanish into the run too.
    void add(double left, double right);
    const std::vector<LanePixelRun>& runs() const { return m_runs; }
    bool empty() const { return m_runs.empty(); }

private:
    std::vector<LanePixelRun> m_runs;
};

}  // namespace vexelo
