/*
 * Turns a clip and a typed length into a freeze inserted on the clip's screencast track. A request
 * is built for a clip, stored in the editor state with a default length text, and then either
 * applied through the store or dropped. The state carries the pending request between those steps,
 * so applying without one does nothing.
 */
#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

std::optional<double> parsedFrameHoldDuration(std::string_view text) {
    // A local copy is needed: the comma is rewritten in place, and the views below point into it.
    // "1,5" reads as 1.5 and "1,500" also as 1.5, since a comma never groups thousands.
    std::string normalized(text);
    std::replace(normalized.begin(), normalized.end(), ',', '.');
    const std::string_view trimmed = trimmedWhitespaceAndNewlinesView(normalized);
    if (trimmed.empty()) return std::nullopt;
    // from_chars takes no leading '+'; a sign is allowed in front of the number.
    std::string_view digits = trimmed;
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::general);
    // Trailing text such as "2s" leaves end short of the text's end and is refused, as is a number
    // too large for a double.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Zero is refused here, before the clamp could raise it to the minimum; 0.01 passes and
    // becomes 0.08.
    if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
    return std::clamp(value, minimumFrameHoldDuration, maximumFrameHoldDuration);
}

std::string frameHoldPresetLabel(double duration) {
    char text[32];
    if (duration == std::round(duration)) {
        std::snprintf(text, sizeof text, "%.0f", duration);
    } else {
        std::snprintf(text, sizeof text, "%.1f", duration);
    }
    return text;
}

std::optional<FrameHoldRequest> frameHoldRequestForClip(const TimelineProject& project,
                                                        const TimelineTrackClip& clip,
                                                        double time) {
    if (clip.isHold) return std::nullopt;
    const bool onScreencast =
        std::any_of(project.tracks.begin(), project.tracks.end(), [&](const TimelineTrack& t) {
            return t.id == clip.trackID && t.kind == TimelineTrackKind::screencast;
        });
    if (!onScreencast) return std::nullopt;
    // std::clamp needs ordered bounds, hence the max for a clip whose end lies before its start. A
    // NaN would pass through the clamp, so non-finite times take the clip's start.
    const double at = std::isfinite(time)
                          ? std::clamp(time, clip.start, std::max(clip.start, clip.end))
                          : clip.start;
    return FrameHoldRequest{Uuid::random(), clip.id, clip.trackID, at};
}

void requestFrameHold(TimelineEditorState& state, const FrameHoldRequest& request) {
    state.frameHoldRequest = request;
    state.frameHoldDurationText = "1.0";
}

bool applyFrameHold(TimelineEditorStore& store, TimelineEditorState& state) {
    if (!state.frameHoldRequest) return false;
    const std::optional<double> duration = parsedFrameHoldDuration(state.frameHoldDurationText);
    // Leaving before any change keeps the request pending, so the text can be corrected and
    // applied again.
    if (!duration) return false;
    const FrameHoldRequest request = *state.frameHoldRequest;
    store.apply(TimelineEditOperation::InsertFrameHold{request.trackID, request.time, *duration});
    state.frameHoldRequest.reset();
    state.selectedInspectorTab = InspectorTab::info;
    return true;
}

void cancelFrameHold(TimelineEditorState& state) {
    state.frameHoldRequest.reset();
}

}  // namespace vexelo
