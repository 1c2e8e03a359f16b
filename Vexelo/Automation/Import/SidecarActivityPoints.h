#pragma once

// The weighted screen positions of a recording (clicks, typing, scrolling, pointer movement,
// front-application changes, editor and browser events), derived from its telemetry sidecar.
// Pure functions of values; they never fail.

#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

struct RecordingTelemetrySidecar;
struct KeyEventPayload;
struct ScrollEventPayload;
struct ContextEventPayload;

namespace SidecarResolver {

// Telemetry before this time belongs to the start of the recording and never becomes activity.
inline constexpr double activityStartGuard = 0.75;

// A stretch of attention: one typing burst or one scroll gesture.
struct TimedAttentionEpisode {
    double start = 0;
    double end = 0;

    bool operator==(const TimedAttentionEpisode&) const = default;
};

// Every activity point of the sidecar, ascending by `t` (points of equal time keep the order
// clicks, typing, scroll, pointer, context, editor, browser). Each point gets a new id.
std::vector<TimelineActivityPoint> activityPoints(const RecordingTelemetrySidecar& sidecar);

// Runs of at least three keystrokes (from 0.75 s on) no more than 0.75 s apart.
std::vector<TimedAttentionEpisode> typingBursts(const std::vector<KeyEventPayload>& keyEvents);

// Scroll events (from 0.75 s on) grouped until a phase ends or cancels or a pause longer than
// 0.35 s; a single event is a gesture of zero length.
std::vector<TimedAttentionEpisode> scrollGestures(
    const std::vector<ScrollEventPayload>& scrollEvents);

// The context in force at `t` among context events sorted by time: the latest at or before it,
// else the first one when it starts at most 1 s later. Null when there is none; the result
// points into `sortedContextEvents`.
const ContextEventPayload* contextEvent(
    double t, const std::vector<ContextEventPayload>& sortedContextEvents);

// "click", "cursor" and "context" in a browser context become "browserClick", "browserCursor"
// and "browserContext"; every other source stays.
std::string_view browserVariantOfSource(std::string_view source,
                                        const ContextEventPayload* context);

}  // namespace SidecarResolver

}  // namespace vexelo
