/*
 * Chooses where a zoom should look, and how closely, from the recorded activity around a moment.
 * region() collects the activity points and editor events near the time, takes their weighted
 * centre, asks zoomFactor() for a zoom, and turns both into a rectangle with the shape of the
 * output. zoomFactor() starts from the strongest source, blends in regions and selections, adjusts
 * for scatter and window length, and applies the browser limits last. The functions keep no state
 * between calls.
 */
#include "Vexelo/Model/TimelineSmartZoomHeuristics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Keeps the weighted means below from dividing by zero when weights are zero or negative.
constexpr double weightFloor = 0.001;
constexpr double windowSlack = 0.35;

double flooredWeight(double weight) {
    // The order of the arguments matters: std::max returns its first argument when the second is
    // NaN, so a NaN weight becomes the floor.
    return std::max(weightFloor, weight);
}

double unit(double value) {
    // NaN becomes 0 here, again because the constant comes first in std::max.
    return std::min(1.0, std::max(0.0, value));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Focused selection events with an ordered line range.
template <class Visit>
void forEachFocusedSelection(const std::vector<IDERecordedEventPayload>& events, Visit visit) {
    // Both line numbers are tested for presence before they are compared, so visitors may
    // dereference them. A selection of a single line passes, since the end may equal the start.
    for (const IDERecordedEventPayload& e : events)
        if (e.isFocused && e.type == "selection" && e.selectedStartLine && e.selectedEndLine &&
            *e.selectedEndLine >= *e.selectedStartLine)
            visit(e);
}

}  // namespace

double TimelineSmartZoomHeuristics::signalWeight(std::string_view source) {
    // These numbers are zoom levels, the starting point in zoomFactor(), and not the weight a
    // signal carries, which serves to average positions. Names must match in full; an unlisted
    // source gets 2.0.
    static constexpr std::pair<std::string_view, double> weights[] = {
        {"ideSelection", 2.65},
        {"ideFileAndFunction", 2.35},
        {"ideSelectionMotion", 2.35},
        {"ideFile", 2.2},
        {"click", 2.35},
        {"browserClick", 1.65},
        {"browserSelection", 2.35},
        {"browserInputFocus", 2.1},
        {"browserElement", 1.95},
        {"browserModal", 1.95},
        {"browserRoute", 1.55},
        {"browserScroll", 1.35},
        {"browserPage", 1.35},
        {"ideVisibleRange", 1.85},
        {"ideFunction", 1.85},
        {"cursor", 1.75},
        {"browserCursor", 1.45},
        {"context", 1.45},
        {"ideFocus", 1.45},
        {"browserContext", 1.35},
        {"agentPrompt", 1.7},
        {"agentDecision", 1.7},
        {"agentFileEdit", 1.6},
        {"agentError", 1.6},
        {"agentToolUse", 1.4},
    };
    for (const auto& [name, weight] : weights)
        if (name == source) return weight;
    return 2.0;
}

double TimelineSmartZoomHeuristics::browserSourceZoomCap(std::string_view source) {
    // Apart from browserClick, 1.75 here against 1.65, the caps equal the levels in
    // signalWeight(). They therefore hold back what regions, selections and bonuses add on top.
    static constexpr std::pair<std::string_view, double> caps[] = {
        {"browserSelection", 2.35}, {"browserInputFocus", 2.1}, {"browserElement", 1.95},
        {"browserModal", 1.95},     {"browserRoute", 1.55},     {"browserScroll", 1.35},
        {"browserPage", 1.35},      {"browserClick", 1.75},     {"browserCursor", 1.45},
        {"browserContext", 1.35},
    };
    for (const auto& [name, cap] : caps)
        if (name == source) return cap;
    return 2.0;
}

std::optional<double> TimelineSmartZoomHeuristics::browserZoomCap(
    const std::vector<ActivitySignal>& signals) {
    if (signals.empty()) return std::nullopt;
    double cap = 0;
    for (const ActivitySignal& s : signals) {
        // One signal from elsewhere lifts the cap altogether. Among browser signals the most
        // generous cap wins: browserScroll with browserElement allows 1.95.
        if (!startsWith(s.source, "browser")) return std::nullopt;
        cap = std::max(cap, browserSourceZoomCap(s.source));
    }
    return cap;
}

CanvasPoint TimelineSmartZoomHeuristics::focusPoint(const std::vector<ActivitySignal>& signals,
                                                    double fallbackX, double fallbackY) {
    if (signals.empty()) return {unit(fallbackX), unit(fallbackY)};
    double sumX = 0, sumY = 0, sumW = 0;
    // Positions are clamped before they are averaged, so a point far off the canvas pulls no
    // harder than one at its edge. With x 0.2 at weight 1 and x 0.8 at weight 3 the result is 2.6
    // / 4 = 0.65.
    for (const ActivitySignal& s : signals) {
        const double w = flooredWeight(s.weight);
        sumX += w * unit(s.x);
        sumY += w * unit(s.y);
        sumW += w;
    }
    const double divisor = std::max(weightFloor, sumW);
    return {sumX / divisor, sumY / divisor};
}

double TimelineSmartZoomHeuristics::spread(const std::vector<ActivitySignal>& signals) {
    if (signals.size() < 2) return 0;
    // The result is the weighted root mean square distance from the focus point. The weights and
    // clamping must match those of focusPoint(), or this would not be the centre of the same
    // points. Two equal signals at x 0.3 and 0.7 on one height give 0.2.
    const CanvasPoint centre = focusPoint(signals, 0.5, 0.5);
    double sum = 0, sumW = 0;
    for (const ActivitySignal& s : signals) {
        const double w = flooredWeight(s.weight);
        const double dx = unit(s.x) - centre.x;
        const double dy = unit(s.y) - centre.y;
        sum += w * (dx * dx + dy * dy);
        sumW += w;
    }
    return std::sqrt(sum / std::max(weightFloor, sumW));
}

std::optional<double> TimelineSmartZoomHeuristics::regionZoom(
    const std::vector<WeightedRegion>& regions) {
    if (regions.empty()) return std::nullopt;
    double sum = 0, sumW = 0;
    for (const WeightedRegion& r : regions) {
        const double w = flooredWeight(r.weight);
        const double width = r.region.width;
        // The zoom that makes the region fill the width, 1 / width. It stops at 12.5, which is 1 /
        // 0.08, so there is no jump at the limit and a width of zero is never divided by. Height
        // plays no part.
        const double zoom = width <= 0.08 ? 12.5 : (width > 1 ? 1 : 1 / width);
        sum += w * zoom;
        sumW += w;
    }
    return sum / std::max(weightFloor, sumW);
}

bool TimelineSmartZoomHeuristics::hasFocusedSelection(
    const std::vector<IDERecordedEventPayload>& editorEvents) {
    bool found = false;
    forEachFocusedSelection(editorEvents, [&](const IDERecordedEventPayload&) { found = true; });
    return found;
}

double TimelineSmartZoomHeuristics::selectionZoom(
    const std::vector<IDERecordedEventPayload>& editorEvents) {
    std::optional<std::int64_t> most;
    forEachFocusedSelection(editorEvents, [&](const IDERecordedEventPayload& e) {
        const std::int64_t lines = *e.selectedEndLine - *e.selectedStartLine + 1;
        most = most ? std::max(*most, lines) : lines;
    });
    if (!most) return 2.0;
    if (*most >= 1 && *most <= 4) return 2.75;
    if (*most >= 5 && *most <= 18) return 2.55;
    if (*most >= 19 && *most <= 40) return 2.15;
    return 2.0;
}

bool TimelineSmartZoomHeuristics::isCodeContext(
    const std::vector<ActivitySignal>& signals,
    const std::vector<IDERecordedEventPayload>& editorEvents) {
    // An editor event counts only when focused and in a code language; a signal counts by the
    // start of its source name alone.
    for (const IDERecordedEventPayload& e : editorEvents)
        if (e.isFocused && isCodeLanguageID(e.language)) return true;
    for (const ActivitySignal& s : signals)
        if (startsWith(s.source, "ide")) return true;
    return false;
}

std::optional<TimelineSmartZoomHeuristics::ActivitySignal>
TimelineSmartZoomHeuristics::nearestSignal(const std::vector<ActivitySignal>& signals, double t) {
    const ActivitySignal* nearest = nullptr;
    for (const ActivitySignal& s : signals)
        if (!nearest || std::abs(s.t - t) < std::abs(nearest->t - t)) nearest = &s;
    if (!nearest) return std::nullopt;
    return *nearest;
}

double TimelineSmartZoomHeuristics::zoomFactor(
    const std::vector<ActivitySignal>& signals, const std::vector<WeightedRegion>& regions,
    const std::vector<IDERecordedEventPayload>& editorEvents, double windowDuration) {
    // Editor events alone do not change the zoom: without signals and regions even a focused
    // selection leaves it at 2.0.
    if (signals.empty() && regions.empty()) return 2.0;
    const std::size_t n = signals.size();

    double z = 2.0;
    if (n > 0) {
        z = signalWeight(signals.front().source);
        for (const ActivitySignal& s : signals) z = std::max(z, signalWeight(s.source));
    }
    // Regions outweigh the source: a click at 2.35 and a region of width 0.25, which asks for 4,
    // give 0.705 + 2.8 = 3.505, before the final clamp to 3.
    if (auto fromRegions = regionZoom(regions)) z = 0.3 * z + 0.7 * *fromRegions;
    // A selection can only bring the view closer, never widen it.
    if (hasFocusedSelection(editorEvents)) z = std::max(z, selectionZoom(editorEvents));

    // Activity bunched on one spot deserves a closer look; scattered activity a wider one.
    const double scatter = spread(signals);
    // spread() is also 0 for a single signal, so the count is tested to keep one signal from
    // passing as a cluster. Between 0.06 and 0.22 nothing changes; a scatter of 0.4 takes off
    // 0.36.
    if (n >= 2 && scatter < 0.06)
        z += 0.18;
    else if (scatter > 0.22)
        z -= std::min(0.7, 2 * (scatter - 0.22));

    // A window of 12 loses 0.24, and the loss stops at 0.45 from 15.5 on. Two bunched signals in a
    // window under 3 get both bonuses, so a click goes from 2.35 to 2.65.
    if (windowDuration > 8)
        z -= std::min(0.45, 0.06 * (windowDuration - 8));
    else if (windowDuration < 3 && n >= 2)
        z += 0.12;

    // all_of is true for an empty list, hence the test for at least one signal.
    const bool onlyLooseBrowserSignals =
        n >= 1 && std::all_of(signals.begin(), signals.end(), [](const ActivitySignal& s) {
            return s.source == "browserClick" || s.source == "browserCursor" ||
                   s.source == "browserContext";
        });
    if (onlyLooseBrowserSignals) {
        // This limit replaces the caps by source, so browserCursor signals alone may reach 1.75
        // and not just 1.45.
        z = std::min(z, 1.75);
    } else if (auto cap = browserZoomCap(signals); cap && z > *cap) {
        z = *cap;
    }
    return clampedNaNTo(z, 1.25, 3.0, 1.25);
}

TimelineSmartZoomHeuristics::Framing TimelineSmartZoomHeuristics::region(
    const TimelineProject& project, double time, double windowLength) {
    const double half = 0.5 * windowLength;
    const double lo = std::max(0.0, time - half);
    // The window is cut at both ends of the project, and the cut length is what zoomFactor() sees:
    // length 4 around time 0.5 runs from 0 to 2.5 and counts as short.
    const double hi = std::min(time + half, project.duration);

    // The slack widens only the search, so a signal just outside the window still counts without
    // making the window longer.
    std::vector<ActivitySignal> signals;
    for (const TimelineActivityPoint& p : project.activityPoints)
        if (lo - windowSlack <= p.t && p.t <= hi + windowSlack)
            signals.push_back({p.t, p.x, p.y, p.weight, p.source});
    std::vector<IDERecordedEventPayload> editorEvents;
    for (const IDERecordedEventPayload& e : project.ideEvents)
        if (lo - windowSlack <= e.t && e.t <= hi + windowSlack) editorEvents.push_back(e);

    CanvasPoint fallback{0.5, 0.5};
    if (auto nearest = nearestSignal(signals, time)) fallback = {nearest->x, nearest->y};
    CanvasPoint centre = focusPoint(signals, fallback.x, fallback.y);

    const double zoom = zoomFactor(signals, {}, editorEvents, std::max(0.0, hi - lo));
    const double clampedZoom = clampedNaNTo(zoom, 1, 4, 1);
    // The share of the picture visible at this zoom, 0.4 at zoom 2.5. The shifts below are
    // multiples of it, so they move the view by the same part of a frame at any zoom.
    const double k = 1 / clampedZoom;
    // Code reads from the left margin: keep the left of the line in view.
    if (isCodeContext(signals, editorEvents)) {
        if (centre.x < 0.45)
            centre.x += 0.18 * k;
        else if (centre.x > 0.78)
            centre.x -= 0.1 * k;
    }

    double side = clampedZoom <= 1 ? 1 : std::max(0.15, k);
    side = std::min(1.0, side);
    // Near an edge the square is pushed back inside: centre 0.9 with side 0.5 would start at 0.65
    // and starts at 0.5 instead.
    const double originX = std::min(1 - side, std::max(0.0, centre.x - side / 2));
    const double originY = std::min(1 - side, std::max(0.0, centre.y - side / 2));

    const double a = clampedNaNTo(project.outputAspectRatio(), 0.1, 10, 0.1);
    const double s = clampedNaNTo(project.sourceAspectRatio, 0.1, 10, 0.1);
    // Width and height are shares of the source, so a square in these units has the source's
    // shape. A 1:1 output from a 16:9 source needs width / height = 0.5625: with side 0.5 that is
    // 0.28125 by 0.5, or 540 by 540 pixels of 1920 by 1080.
    const double r = a / s;
    double x = originX, y = originY, width = side, height = side;
    if (std::isfinite(r) && r > 0) {
        const double fitted = clampedNaNTo(side, 0.08, 4, 0.08);
        const double cx = originX + fitted / 2;
        const double cy = originY + fitted / 2;
        // The longer side keeps the square's length and the other shrinks, so the frame stays
        // within the square and shares its centre.
        if (r < 1) {
            width = fitted * r;
            height = fitted;
        } else {
            width = fitted;
            height = fitted / r;
        }
        x = cx - width / 2;
        y = cy - height / 2;
    }
    const TimelineNormalizedRect framed = clampNormalizedRegion(x, y, width, height, 0.08, 4);
    // The centre is read from the final rectangle because the clamp may have moved it; the zoom is
    // passed on as zoomFactor() gave it.
    return {zoom, {framed.x + framed.width / 2, framed.y + framed.height / 2}, framed};
}

}  // namespace vexelo
