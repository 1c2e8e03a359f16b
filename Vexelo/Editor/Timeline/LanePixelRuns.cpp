/*
 * Widens a mark to whole pixel columns and merges it with the last run, the only one compared.
 */
#include "Vexelo/Editor/Timeline/LanePixelRuns.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

void LanePixelRuns::add(double left, double right) {
    const int first = int(std::floor(left));
    const int end = std::max(first + 1, int(std::ceil(right)));
    if (!m_runs.empty()) {
        LanePixelRun& last = m_runs.back();
        // Touching is enough: 3…4, then 4.2…4.6 (columns 4…5), become one run 3…5.
        if (first <= last.right && end >= last.left) {
            last.left = std::min(last.left, first);
            last.right = std::max(last.right, end);
            return;
        }
    }
    m_runs.push_back({first, end});
}

}  // namespace vexelo
