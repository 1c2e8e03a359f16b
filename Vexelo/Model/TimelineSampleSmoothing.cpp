/*
 * Smooths one region's samples by sorting them by time, splitting each rectangle into centre and
 * size, treating the two separately and joining them again. One still-or-moving flag per sample,
 * taken from the unsmoothed centres, steers the work on x and y: still runs are flattened, the
 * runs between them may be bridged, and then the samples flagged as moving are filtered, bridged
 * ones included. Sizes ignore the flags. The helpers share parallel arrays indexed by sorted
 * sample, so these must keep equal lengths.
 */
#include "Vexelo/Model/TimelineSampleSmoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Foundation/RecordedLane.h"

namespace vexelo {

namespace {

// Tracking noise on a still region stays below this, in fractions of the frame.
constexpr double stillSpread = 0.005;
// Reaches this far to each side, so one window covers up to 0.6 s.
constexpr double stillWindowSeconds = 0.3;
constexpr double timeEpsilon = 1e-9;

// Needs at least one value, and takes a copy because nth_element reorders it. For {4, 1, 3, 2} the
// upper middle is 3, the largest value before it is 2, and the result is 2.5.
double median(std::vector<double> values) {
    const std::size_t n = values.size();
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (n % 2 == 1) return *middle;
    double upper = *middle;
    double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2;
}

// Both a and b are included, hence the + 1 on the end iterator.
double medianOfRange(const std::vector<double>& v, std::size_t a, std::size_t b) {
    return median(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(a),
                                      v.begin() + static_cast<std::ptrdiff_t>(b) + 1));
}

// A sample is still when its centre moves less than a few thousandths of the frame within
// 0.3 s either side; a majority vote over neighbours removes lone flickers.
std::vector<bool> stationarySampleFlags(const std::vector<double>& t, const std::vector<double>& x,
                                        const std::vector<double>& y) {
    const std::size_t n = t.size();
    std::vector<bool> raw(n);
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (lo < i && t[i] - t[lo] > stillWindowSeconds) ++lo;
        // After a gap longer than the window, hi still points at the previous sample; moving it to
        // i keeps the range non-empty.
        if (hi < i) hi = i;
        while (hi + 1 < n && t[hi + 1] - t[i] <= stillWindowSeconds) ++hi;
        auto [minX, maxX] = std::minmax_element(x.begin() + static_cast<std::ptrdiff_t>(lo),
                                                x.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
        auto [minY, maxY] = std::minmax_element(y.begin() + static_cast<std::ptrdiff_t>(lo),
                                                y.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
        // A spread of 0.003 on both axes gives about 0.0042 and counts as still, while 0.004 on
        // both gives about 0.0057 and does not. A sample alone in its window has zero spread, so
        // it is still.
        raw[i] = std::hypot(*maxX - *minX, *maxY - *minY) < stillSpread;
    }
    // The vote reads raw, so one correction cannot spread to the next sample. The first and last
    // samples keep their raw flag.
    std::vector<bool> flags = raw;
    for (std::size_t i = 1; i + 1 < n; ++i)
        flags[i] = int(raw[i - 1]) + int(raw[i]) + int(raw[i + 1]) >= 2;
    return flags;
}

// Calls f(a, b) for every maximal run a…b of samples whose flag equals `value`.
template <class F>
void forEachRun(const std::vector<bool>& flags, bool value, F&& f) {
    const std::size_t n = flags.size();
    for (std::size_t a = 0; a < n;) {
        if (flags[a] != value) {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b + 1 < n && flags[b + 1] == value) ++b;
        f(a, b);
        a = b + 1;
    }
}

void flattenStationaryRuns(const std::vector<bool>& flags, std::vector<double>& v) {
    forEachRun(flags, true, [&](std::size_t a, std::size_t b) {
        double m = medianOfRange(v, a, b);
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(a),
                  v.begin() + static_cast<std::ptrdiff_t>(b) + 1, m);
    });
}

// A stretch between still runs that barely moves is drift, not motion: ramp straight across.
void bridgeNearlyStillRun(const std::vector<double>& t, std::size_t a, std::size_t b,
                          std::vector<double>& v) {
    auto [lo, hi] = std::minmax_element(v.begin() + static_cast<std::ptrdiff_t>(a),
                                        v.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    // Judged per coordinate: a run can be bridged in x yet left alone in y.
    if (*hi - *lo >= stillSpread) return;
    const std::size_t n = v.size();
    const double runMedian = medianOfRange(v, a, b);
    // The neighbours of a moving run are still, and flattening has already run, so these are the
    // pinned values on either side. At an end of the array the run's own median stands in.
    const double before = a > 0 ? v[a - 1] : runMedian;
    const double after = b + 1 < n ? v[b + 1] : runMedian;
    const double span = t[b] - t[a];
    for (std::size_t k = a; k <= b; ++k) {
        // With before 0.400, after 0.404 and times 1.0, 1.1 and 1.2, the run becomes 0.400, 0.402,
        // 0.404. A run of one sample has no span and takes before.
        double f = span > timeEpsilon ? (t[k] - t[a]) / span : 0;
        v[k] = before + f * (after - before);
    }
}

// Reads only the unfiltered values, so the result does not depend on the visiting order.
void smoothMovingSamples(const std::vector<double>& t, const std::vector<bool>& flags,
                         std::vector<double>& v) {
    const std::vector<double> in = v;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (flags[i]) continue;
        double dp = t[i] - t[i - 1], dn = t[i + 1] - t[i];
        double c = 2 * std::max(dp, dn);
        // If both neighbours share this sample's time, the weights would be 0 / 0.
        if (!(c > timeEpsilon)) continue;
        // The nearer neighbour weighs more; each weight lies in 0.25…0.5.
        double wp = (1 - dp / c) / 2, wn = (1 - dn / c) / 2;
        // For gaps of 0.1 s before and 0.3 s after, c is 0.6, wp about 0.417 and wn 0.25, so the
        // three samples contribute 25%, 60% and 15%.
        v[i] = (wp * in[i - 1] + in[i] + wn * in[i + 1]) / (wp + 1 + wn);
    }
}

std::vector<double> medianFilter5(const std::vector<double>& v) {
    const std::size_t n = v.size();
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The window shrinks at the ends: the first sample uses three values, the second up to
        // four.
        std::size_t a = i >= 2 ? i - 2 : 0, b = std::min(n - 1, i + 2);
        out[i] = medianOfRange(v, a, b);
    }
    return out;
}

}  // namespace

CowArray<TimelineRedactionSample> smoothedRedactionSamples(
    const CowArray<TimelineRedactionSample>& samples) {
    std::vector<TimelineRedactionSample> sorted = samples.elements();
    // The window scan and the neighbour gaps rely on ascending times.
    stableSortByOrder(sorted.begin(), sorted.end(),
                      [](const TimelineRedactionSample& a, const TimelineRedactionSample& b) {
                          return a.t < b.t;
                      });
    const std::size_t n = sorted.size();
    // With two samples or fewer none has a neighbour on both sides, so they come back sorted but
    // otherwise unchanged.
    if (n <= 2) return CowArray<TimelineRedactionSample>(std::move(sorted));

    std::vector<double> t(n), x(n), y(n), w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TimelineNormalizedRect& r = sorted[i].region;
        t[i] = sorted[i].t;
        x[i] = r.x + r.width / 2;
        y[i] = r.y + r.height / 2;
        w[i] = r.width;
        h[i] = r.height;
    }

    // Computed once, before either axis changes, so x and y are split into the same runs.
    const std::vector<bool> stationary = stationarySampleFlags(t, x, y);
    for (std::vector<double>* centre : {&x, &y}) {
        flattenStationaryRuns(stationary, *centre);
        forEachRun(stationary, false,
                   [&](std::size_t a, std::size_t b) { bridgeNearlyStillRun(t, a, b, *centre); });
        smoothMovingSamples(t, stationary, *centre);
    }
    const std::vector<double> widths = medianFilter5(w), heights = medianFilter5(h);

    for (std::size_t i = 0; i < n; ++i)
        sorted[i].region = {x[i] - widths[i] / 2, y[i] - heights[i] / 2, widths[i], heights[i]};
    return CowArray<TimelineRedactionSample>(std::move(sorted));
}

}  // namespace vexelo
