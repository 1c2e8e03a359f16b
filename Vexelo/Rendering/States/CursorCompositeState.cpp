/*
 * Works out the synthetic pointer for one output time from recorded samples, clicks and visibility
 * segments. Position and image kind are resolved first, then visibility, and the click animation
 * last, because it runs only for a visible pointer. The smoothing flag goes to the position, kind
 * and capture lookups alike, so without smoothing all three favour the same sample. Lanes sorted
 * by time are entered near the wanted time; unsorted ones are scanned.
 */
#include "Vexelo/Rendering/States/CursorCompositeState.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

constexpr double sameInstant = 0.001;
// Steps no longer than this are not divided by when interpolating.
constexpr double shortestSampleStep = 0.0001;
// Closer samples are joined by a curve; a longer step is a gap in the recording.
constexpr double longestCurvedStep = 0.25;
constexpr double shortestKindRun = 0.12;
// Seconds before t after which the search for a steady kind gives up.
constexpr double kindLookBack = 0.5;
constexpr double clickPressLength = 0.16;
constexpr double clickPulseLength = 0.55;
// Lowest sample activity that keeps an idle-hidden pointer on screen.
constexpr double idleActivity = 0.01;

// The last item at or before t; lanes out of time order are scanned from the end.
template <class Lane>
std::optional<std::size_t> cursorLastIndexAtOrBefore(const Lane& lane, double t) {
    if (lane.isSortedByTime()) {
        // The upper bound is the first item after t, so the one before it is wanted. With times 1,
        // 2, 2, 3 and t = 2 it is 3 and the result is index 2, the later of the equal pair.
        const std::size_t upper = lane.upperBoundTime(t);
        if (upper == 0) return std::nullopt;
        return upper - 1;
    }
    // The decrement inside the test lets an unsigned index count down to 0 without wrapping.
    for (std::size_t i = lane.size(); i-- > 0;)
        if (lane.timeAt(i) <= t) return i;
    return std::nullopt;
}

// The first sample less than `sameInstant` from t.
std::optional<std::size_t> cursorSampleAtInstant(const TimelineCursorSampleLane& samples,
                                                 double t) {
    // Skips samples at least `sameInstant` older than t. Without time order, the search has to
    // start at 0 and cannot stop early.
    std::size_t i = samples.isSortedByTime() ? samples.upperBoundTime(t - sameInstant) : 0;
    for (; i < samples.size(); ++i) {
        const double sampleTime = samples.timeAt(i);
        if (std::abs(sampleTime - t) < sameInstant) return i;
        if (samples.isSortedByTime() && sampleTime >= t + sameInstant) break;
    }
    return std::nullopt;
}

CanvasPoint cursorPointOf(const TimelineCursorSample& sample) {
    return {sample.x, sample.y};
}

// Uniform Catmull-Rom through p1 at u = 0 and p2 at u = 1, with p0 and p3 shaping the tangents.
// The curve can overshoot its points: 0.5, 1, 1, 0.5 at u = 0.5 gives 1.0625, which the clamp
// brings back to 1.
double catmullRom(double p0, double p1, double p2, double p3, double u) {
    const double value = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

std::optional<CanvasPoint> smoothedCursorPosition(const TimelineCursorSampleLane& samples,
                                                  std::size_t index, double t,
                                                  double smoothingAmount) {
    if (index >= samples.size()) return std::nullopt;
    // The half-width grows from 0.06 s to 0.75 s; an amount of 0.5 gives 0.405 s. Sigma is half of
    // it, so a sample at the window's edge still weighs exp(-2), about 0.14.
    const double window = smoothingAmount > 0 ? 0.06 + 0.69 * std::min(smoothingAmount, 1.0) : 0.06;
    const double sigma = window / 2;
    double total = 0, x = 0, y = 0;
    auto add = [&](const TimelineCursorSample& sample) {
        const double d = sample.t - t;
        const double weight = std::exp(-(d * d) / (2 * sigma * sigma));
        total += weight;
        x += weight * sample.x;
        y += weight * sample.y;
    };
    // Walks back from `index`, then forward from the next sample, each stopping at the first
    // sample beyond its own side. The inner test matters for lanes out of time order, where a
    // sample may lie beyond the opposite side.
    for (std::size_t i = index + 1; i-- > 0;) {
        const TimelineCursorSample sample = samples[i];
        if (sample.t < t - window) break;
        if (sample.t <= t + window) add(sample);
    }
    for (std::size_t i = index + 1; i < samples.size(); ++i) {
        const TimelineCursorSample sample = samples[i];
        if (sample.t > t + window) break;
        if (sample.t >= t - window) add(sample);
    }
    // No weight means no sample near t, as inside a recording gap; the caller then interpolates
    // instead of dividing by zero.
    if (!(total > 0)) return std::nullopt;
    return CanvasPoint{std::clamp(x / total, 0.0, 1.0), std::clamp(y / total, 0.0, 1.0)};
}

CanvasPoint interpolatedCursorPosition(const TimelineCursorSampleLane& samples, bool smoothing,
                                       double t, double smoothingAmount) {
    if (samples.empty()) return {0.5, 0.5};
    // A sample within a millisecond of t is returned as recorded, with no curve applied.
    if (!smoothing)
        if (std::optional<std::size_t> exact = cursorSampleAtInstant(samples, t))
            return cursorPointOf(samples[*exact]);
    const std::optional<std::size_t> found = cursorLastIndexAtOrBefore(samples, t);
    if (!found) return cursorPointOf(samples.front());
    const std::size_t i = *found;
    // Past the last sample the pointer holds its place, smoothing or not; before the first sample
    // it holds that one.
    if (i + 1 >= samples.size()) return cursorPointOf(samples[i]);
    if (smoothing)
        if (std::optional<CanvasPoint> smoothed =
                smoothedCursorPosition(samples, i, t, smoothingAmount))
            return *smoothed;

    const TimelineCursorSample p1 = samples[i];
    const TimelineCursorSample p2 = samples[i + 1];
    const double dt = p2.t - p1.t;
    // Covers repeated times, and negative steps in a lane out of time order.
    if (dt <= shortestSampleStep) return cursorPointOf(p1);
    const double u = (t - p1.t) / dt;
    if (dt > longestCurvedStep) return {p1.x + u * (p2.x - p1.x), p1.y + u * (p2.y - p1.y)};
    // At either end of the lane the missing outer neighbour is replaced by the nearest inner
    // point.
    const TimelineCursorSample p0 = i > 0 ? samples[i - 1] : p1;
    const TimelineCursorSample p3 = i + 2 < samples.size() ? samples[i + 2] : p2;
    return {catmullRom(p0.x, p1.x, p2.x, p3.x, u), catmullRom(p0.y, p1.y, p2.y, p3.y, u)};
}

SyntheticCursorKind debouncedCursorKind(const TimelineCursorSampleLane& samples, bool smoothing,
                                        double t) {
    if (samples.empty()) return SyntheticCursorKind::arrow;
    const std::optional<std::size_t> current = cursorLastIndexAtOrBefore(samples, t);
    if (!smoothing) {
        if (std::optional<std::size_t> exact = cursorSampleAtInstant(samples, t))
            return samples[*exact].kind;
        return current ? samples[*current].kind : samples.front().kind;
    }
    if (!current) return samples.front().kind;

    // Walk back run by run until one lasted long enough to trust; a run seen for at least
    // `shortestKindRun` before the later run began ends the walk without reaching its start.
    const SyntheticCursorKind kindAtT = samples[*current].kind;
    // A run's length is counted up to t at first, then up to the start of the run after it. If
    // kind A is sampled steadily from 0 and B from 1.00, then at t = 1.05 B has lasted only 0.05 s
    // and A is returned; at t = 1.2 B is.
    double runEnd = t;
    std::size_t index = *current;
    while (true) {
        const SyntheticCursorKind kind = samples[index].kind;
        std::size_t first = index;
        while (true) {
            if (runEnd - samples.timeAt(first) >= shortestKindRun) return kind;
            if (first == 0 || samples[first - 1].kind != kind) break;
            --first;
        }
        const double runStart = samples.timeAt(first);
        // With no earlier run, or after half a second of short runs, the kind at t is used after
        // all. The check on `first` also keeps the index below from wrapping.
        if (first == 0 || runStart <= t - kindLookBack) return kindAtT;
        runEnd = runStart;
        index = first - 1;
    }
}

bool cursorOutsideCaptureAt(const TimelineCursorSampleLane& samples, bool smoothing, double t) {
    if (samples.empty()) return false;
    std::optional<std::size_t> index;
    if (!smoothing) index = cursorSampleAtInstant(samples, t);
    if (!index) index = cursorLastIndexAtOrBefore(samples, t);
    // Before the first sample the first one decides, matching the position; a sample without the
    // flag counts as inside.
    return samples[index.value_or(0)].outsideCapture.value_or(false);
}

bool cursorHiddenBySegment(const TimelineProject& project, double t) {
    // The last segment that holds t decides, as cursorHiddenBySegments does, without copying the
    // lane.
    const TimelineCursorVisibilityLane& lane = project.cursorVisibilitySegments;
    for (auto it = lane.end(); it != lane.begin();) {
        const TimelineCursorVisibilitySegment segment = *--it;
        // Returns the segment's own value, so a later segment that shows the pointer overrides an
        // earlier one that hides it. Both ends are inclusive.
        if (segment.start <= t && t <= segment.end) return segment.hidesCursor;
    }
    return false;
}

CursorCompositeState CursorCompositeState::evaluate(const TimelineProject& project, double t) {
    const TimelineCursorSettings& settings = project.cursorSettings;
    const TimelineCursorSampleLane& samples = project.cursorSamples;
    CursorCompositeState state;
    state.cursorScale = settings.cursorScale;
    state.ringColor = settings.ringColor;
    state.clickPulseColor = settings.clickPulseColor;
    // Without samples the state stays invisible but still carries the scale and colours set above.
    if (samples.empty()) return state;

    const CanvasPoint position = interpolatedCursorPosition(
        samples, settings.cursorSmoothingEnabled, t, settings.cursorSmoothingAmount);
    state.x = position.x;
    state.y = position.y;
    state.kind = debouncedCursorKind(samples, settings.cursorSmoothingEnabled, t);

    bool shown = settings.syntheticCursorEnabled;
    if (shown && settings.hideWhenIdle) {
        const double timeout = settings.idleTimeout;
        double activity = -1;
        bool any = false;
        std::size_t i = samples.isSortedByTime() ? samples.upperBoundTime(t - timeout) : 0;
        for (; i < samples.size(); ++i) {
            const TimelineCursorSample sample = samples[i];
            // Looks both ways in time: with a timeout of 2 and t = 10, activity between 8 and 12
            // counts, so the pointer returns before it moves again. If no sample falls inside, as
            // with a timeout of 0, it is hidden.
            if (std::abs(sample.t - t) < timeout) {
                activity = any ? std::max(activity, sample.activity) : sample.activity;
                any = true;
            } else if (samples.isSortedByTime() && sample.t >= t + timeout) {
                break;
            }
        }
        shown = any && activity >= idleActivity;
    }
    // A pointer outside the recorded source has no place in the picture: its samples hold the
    // nearest edge, where it never was.
    const bool hidden = cursorHiddenBySegment(project, t) ||
                        cursorOutsideCaptureAt(samples, settings.cursorSmoothingEnabled, t);
    state.isVisible = shown && !hidden;

    double pressFactor = 1;
    if (state.isVisible) {
        if (std::optional<std::size_t> click = cursorLastIndexAtOrBefore(project.clickEvents, t)) {
            // Never negative, as the click is at or before t. After 0.04 s the press is 0.75, and
            // a press scale of 0.8 gives a factor of 1 - 0.2 × 0.75 = 0.85.
            const double d = t - project.clickEvents.timeAt(*click);
            const double press = d < clickPressLength ? 1 - d / clickPressLength : 0;
            state.clickProgress =
                d < clickPulseLength && settings.clickPulseEnabled ? 1 - d / clickPulseLength : 0;
            if (settings.clickPressEnabled) {
                state.clickPressProgress = press;
                pressFactor = 1 - (1 - settings.clickPressScale) * press;
            }
        }
    }
    // Replaces the plain scale stored at the start; the factor is 1 when there is no press or the
    // pointer is hidden.
    state.cursorScale = settings.cursorScale * pressFactor;
    state.ringEnabled = settings.ringEnabled;
    state.ringRadius = settings.ringRadius;
    state.ringWidth = settings.ringWidth;
    state.clickPulseEnabled = settings.clickPulseEnabled;
    state.clickPulseMaxRadius = settings.clickPulseMaxRadius;
    return state;
}

}  // namespace vexelo
