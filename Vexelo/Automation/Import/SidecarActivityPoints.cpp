/*
 * Turns a telemetry sidecar into one time-ordered list of weighted screen points. Cursor samples,
 * context events and typing regions are sorted first, because the lookups by time are binary
 * searches. Clicks and cursor samples bring their own position, typing prefers the screen region
 * that changed, and scrolls, context changes and editor events borrow the pointer sample nearest
 * in time. Each kind is appended in turn, and a last sort merges them.
 */
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Vexelo/Automation/Import/SidecarBrowserTargets.h"
#include "Vexelo/Automation/Import/SidecarIDEActivity.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/TerminalContext.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo::SidecarResolver {

namespace {

// Both gap limits are compared with a strict "greater than", so a pause of exactly this length
// still keeps the run together.
constexpr double typingBurstMaxGap = 0.75;
constexpr std::size_t typingBurstMinKeys = 3;
constexpr double scrollGestureMaxGap = 0.35;
// The platform's scroll phase bits for "ended" and "cancelled".
constexpr std::int64_t scrollPhaseEndedOrCancelled = 0x18;
// A sample's activity also becomes its point's weight, so this is the lowest weight a pointer
// movement can have.
constexpr double pointerActivityFloor = 0.4;

// Takes its vector by value, so the sidecar's own order stays untouched.
template <class T>
std::vector<T> sortedByTime(std::vector<T> values) {
    stableSortByOrder(values.begin(), values.end(),
                      [](const T& a, const T& b) { return a.t < b.t; });
    return values;
}

// Among samples sorted by time, the nearest to `t`; the earlier one on a tie.
const CursorSamplePayload* nearestPointerSample(const std::vector<CursorSamplePayload>& sorted,
                                                double t) {
    if (sorted.empty()) return nullptr;
    auto after =
        std::lower_bound(sorted.begin(), sorted.end(), t,
                         [](const CursorSamplePayload& s, double value) { return s.t < value; });
    if (after == sorted.end()) return &sorted.back();
    if (after == sorted.begin()) return &*after;
    // Of several samples at one time the first in sorted order wins, so the nearest one below
    // `t` is the first of its group.
    auto before =
        std::lower_bound(sorted.begin(), after, std::prev(after)->t,
                         [](const CursorSamplePayload& s, double value) { return s.t < value; });
    // With samples at 1.0, 1.0 and 1.5 and t = 1.25, `after` is the one at 1.5 and `before` the
    // first at 1.0. Both are 0.25 away, and "<=" picks `before`.
    return std::fabs(before->t - t) <= std::fabs(after->t - t) ? &*before : &*after;
}

TimelineActivityPoint makeActivityPoint(double t, double x, double y, double weight,
                                        std::string_view source) {
    TimelineActivityPoint point;
    point.id = Uuid::random();
    point.t = t;
    point.x = x;
    point.y = y;
    point.weight = weight;
    point.source = std::string(source);
    return point;
}

// How long after its last key a burst's typing may still be showing up on screen.
constexpr double typingEchoSeconds = 0.5;

CanvasPoint regionCentre(const RectPayload& r) {
    return CanvasPoint{r.x + r.width / 2, r.y + r.height / 2};
}

// The first region change at or after `t`, or the end. The list must be sorted by time. The search
// for a burst's nearest region and the walk over the changes inside a burst both begin here.
std::vector<TypingFocusEventPayload>::const_iterator firstFocusFrom(
    const std::vector<TypingFocusEventPayload>& sorted, double t) {
    return std::lower_bound(
        sorted.begin(), sorted.end(), t,
        [](const TypingFocusEventPayload& focus, double value) { return focus.t < value; });
}

// Where the burst's typing showed on screen nearest to `t` (the earlier on a tie): the centre
// of the region that changed while its keys were pressed. None when the recording saw none.
std::optional<CanvasPoint> typingFocusNear(const std::vector<TypingFocusEventPayload>& sorted,
                                           const TimedAttentionEpisode& burst, double t) {
    const TypingFocusEventPayload* nearest = nullptr;
    for (auto it = firstFocusFrom(sorted, burst.start); it != sorted.end(); ++it) {
        const TypingFocusEventPayload& focus = *it;
        // The list is sorted, so the first change past the window ends the search. A burst from
        // 2.0 to 4.0 accepts changes from 2.0 up to and including 4.5.
        if (focus.t > burst.end + typingEchoSeconds) break;
        // The strict "<" keeps the earlier change when two are equally near.
        if (!nearest || std::fabs(focus.t - t) < std::fabs(nearest->t - t)) nearest = &focus;
    }
    if (!nearest) return std::nullopt;
    return regionCentre(nearest->region);
}

bool isTerminal(const ContextEventPayload& context) {
    return isTerminalContext(context.appBundleID, context.appName, context.appCategory,
                             context.windowTitle);
}

// Points of the episode's start and end at the pointer, or nothing without pointer samples.
void appendEpisodePoints(std::vector<TimelineActivityPoint>& points, double t,
                         const std::vector<CursorSamplePayload>& sortedSamples, double weight,
                         std::string_view source) {
    // Only the position comes from the sample; the point keeps the episode's own time `t`, however
    // far away the sample is.
    if (const auto* sample = nearestPointerSample(sortedSamples, t))
        points.push_back(
            makeActivityPoint(t, sample->position.x, sample->position.y, weight, source));
}

}  // namespace

const ContextEventPayload* contextEvent(
    double t, const std::vector<ContextEventPayload>& sortedContextEvents) {
    // The last event at or before `t`: of equal times the last in sorted order.
    const auto after =
        std::upper_bound(sortedContextEvents.begin(), sortedContextEvents.end(), t,
                         [](double value, const ContextEventPayload& c) { return value < c.t; });
    if (after != sortedContextEvents.begin()) return &*std::prev(after);
    // Reached only when every event lies after `t`. With the first event at 1.5, t = 1.0 still
    // gets it (0.5 s early), while t = 0.25 gets null (1.25 s early).
    if (!sortedContextEvents.empty() && std::fabs(sortedContextEvents.front().t - t) <= 1.0)
        return &sortedContextEvents.front();
    return nullptr;
}

std::string_view browserVariantOfSource(std::string_view source,
                                        const ContextEventPayload* context) {
    // The returned view refers either to a literal or to the caller's own text, so `source` must
    // outlive the result.
    if (!context || context->appCategory != "browser") return source;
    if (source == "click") return "browserClick";
    if (source == "cursor") return "browserCursor";
    if (source == "context") return "browserContext";
    return source;
}

std::vector<TimedAttentionEpisode> typingBursts(const std::vector<KeyEventPayload>& keyEvents) {
    std::vector<double> times;
    // Early keys are dropped before grouping, so they neither count towards the minimum nor set a
    // burst's start: keys at 0.5, 0.8, 1.2 and 1.6 give a burst from 0.8 to 1.6. A NaN time fails
    // the test too and never reaches the sort.
    for (const auto& key : keyEvents)
        if (key.t >= activityStartGuard) times.push_back(key.t);
    std::stable_sort(times.begin(), times.end());
    std::vector<TimedAttentionEpisode> bursts;
    // Two keys are needed for a gap. The return also keeps `times.size() - 1` below from wrapping
    // round on an empty list.
    if (times.size() < 2) return bursts;
    std::size_t first = 0;
    // Ends the run from `first` to `last`, both included, and drops it when it has too few keys.
    // Keys at 1.0, 1.5, 2.0 and 3.0 give one burst, 1.0 to 2.0; the key at 3.0 is a run of its own
    // and is dropped.
    auto close = [&](std::size_t last) {
        if (last - first + 1 >= typingBurstMinKeys) bursts.push_back({times[first], times[last]});
    };
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] - times[i - 1] > typingBurstMaxGap) {
            close(i - 1);
            first = i;
        }
    }
    // The last run has no gap after it, so the loop cannot close it.
    close(times.size() - 1);
    return bursts;
}

std::vector<TimedAttentionEpisode> scrollGestures(
    const std::vector<ScrollEventPayload>& scrollEvents) {
    // Pointers into `scrollEvents`, so sorting moves no events; they are used only during this
    // call.
    std::vector<const ScrollEventPayload*> kept;
    for (const auto& event : scrollEvents)
        if (event.t >= activityStartGuard) kept.push_back(&event);
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const ScrollEventPayload* a, const ScrollEventPayload* b) { return a->t < b->t; });
    std::vector<TimedAttentionEpisode> gestures;
    if (kept.empty()) return gestures;
    double start = kept.front()->t;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const ScrollEventPayload& previous = *kept[i - 1];
        // The bits may sit in either phase field. The event that carries them still belongs to the
        // gesture it ends; the next event starts a new one, however soon it follows.
        const bool previousEnded =
            ((previous.phaseRaw | previous.momentumPhaseRaw) & scrollPhaseEndedOrCancelled) != 0;
        // Events at 1.0, 1.25 and 2.0 without end bits give the gestures 1.0 to 1.25 and 2.0 to
        // 2.0, as only the second pause is longer than 0.35 s.
        if (previousEnded || kept[i]->t - previous.t > scrollGestureMaxGap) {
            gestures.push_back({start, previous.t});
            start = kept[i]->t;
        }
    }
    gestures.push_back({start, kept.back()->t});
    return gestures;
}

std::vector<TimelineActivityPoint> activityPoints(const RecordingTelemetrySidecar& sidecar) {
    const auto samples = sortedByTime(sidecar.cursorSamples);
    const auto contexts = sortedByTime(sidecar.contextEvents);
    std::vector<TimelineActivityPoint> points;

    for (const auto& click : sidecar.clickEvents) {
        // Written as a negated ">=" so that a NaN time is skipped as well; it would break the
        // ordering the final sort relies on.
        if (!(click.t >= activityStartGuard)) continue;
        points.push_back(
            makeActivityPoint(click.t, click.position.x, click.position.y, 1.0,
                              browserVariantOfSource("click", contextEvent(click.t, contexts))));
    }

    const auto typingFocus =
        sortedByTime(sidecar.typingFocusEvents.value_or(std::vector<TypingFocusEventPayload>{}));
    for (const auto& burst : typingBursts(sidecar.keyEvents)) {
        // Typing is where the screen changed as it went on: the pointer rests wherever it was
        // left, and a terminal's input line is wherever its prompt has got to. What the screen
        // showed between the burst's ends is typing as well, so a long burst is one dwell.
        std::vector<std::pair<double, std::optional<CanvasPoint>>> moments;
        // The burst's two ends get a moment even when no region change was recorded there. For a
        // burst from 2.0 to 4.0 with changes at 2.0, 3.0 and 4.3, the start uses the change at
        // 2.0, the one at 3.0 adds its own moment, and the end uses the one at 4.3, which is
        // nearer than 3.0.
        moments.emplace_back(burst.start, typingFocusNear(typingFocus, burst, burst.start));
        // Changes exactly at the start or end are left out here, because the moments added for the
        // two ends already cover them.
        for (auto it = firstFocusFrom(typingFocus, burst.start);
             it != typingFocus.end() && it->t < burst.end; ++it)
            if (burst.start < it->t) moments.emplace_back(it->t, regionCentre(it->region));
        moments.emplace_back(burst.end, typingFocusNear(typingFocus, burst, burst.end));
        for (const auto& [t, focus] : moments) {
            // Looked up for each moment, so a burst that runs across a change of application can
            // yield both terminal and ordinary typing points.
            const auto* context = contextEvent(t, contexts);
            // A terminal moment yields a point in every case: without a region it takes the fixed
            // position (0.08, 0.82), not the pointer's. Ordinary typing falls back to the pointer,
            // and yields nothing when there are no samples.
            if (context && isTerminal(*context))
                points.push_back(makeActivityPoint(
                    t, focus ? focus->x : 0.08, focus ? focus->y : 0.82, 0.92, "terminalTyping"));
            else if (focus)
                points.push_back(makeActivityPoint(t, focus->x, focus->y, 0.82, "typing"));
            else
                appendEpisodePoints(points, t, samples, 0.82, "typing");
        }
    }

    if (sidecar.scrollEvents) {
        for (const auto& gesture : scrollGestures(*sidecar.scrollEvents)) {
            // A gesture of zero length gives two points of equal time and position, each with its
            // own id.
            appendEpisodePoints(points, gesture.start, samples, 0.2, "scroll");
            appendEpisodePoints(points, gesture.end, samples, 0.2, "scroll");
        }
    }

    for (const auto& sample : sidecar.cursorSamples) {
        if (!(sample.t >= activityStartGuard) || !(sample.activity >= pointerActivityFloor))
            continue;
        // Moving outside the recorded source is nothing to zoom to: its edge is not where it was.
        if (sample.outsideCapture.value_or(false)) continue;
        points.push_back(
            makeActivityPoint(sample.t, sample.position.x, sample.position.y, sample.activity,
                              browserVariantOfSource("cursor", contextEvent(sample.t, contexts))));
    }

    for (const auto& context : contexts) {
        if (!(context.t >= activityStartGuard)) continue;
        // Looking up an event's own time finds that event, or the last one sharing its time, so
        // the browser variant follows whichever context is in force from then on.
        appendEpisodePoints(points, context.t, samples, 0.5,
                            browserVariantOfSource("context", contextEvent(context.t, contexts)));
    }

    if (sidecar.ideEvents) {
        for (const auto& event : *sidecar.ideEvents) {
            if (!(event.t >= activityStartGuard)) continue;
            // An editor event without an activity adds nothing; otherwise weight and source come
            // from the activity and the position from the pointer.
            if (const auto activity = ideActivity(event))
                appendEpisodePoints(points, event.t, samples, activity->weight, activity->source);
        }
    }

    if (sidecar.browserEvents) {
        // These events supply a whole point, so no pointer lookup is needed; the capture frame is
        // passed along for it.
        for (const auto& event : *sidecar.browserEvents)
            if (auto point = browserActivityPoint(event, sidecar.captureScreenFrame))
                points.push_back(std::move(*point));
    }

    stableSortByOrder(
        points.begin(), points.end(),
        [](const TimelineActivityPoint& a, const TimelineActivityPoint& b) { return a.t < b.t; });
    return points;
}

}  // namespace vexelo::SidecarResolver
