#include "Vexelo/Editor/Timeline/TimelineFrameHold.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Shell/TimelineEditorState.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

std::optional<double> parsedFrameHoldDuration(std::string_view text) {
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
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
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

bool applyFrameHold(TimelineEditorStore& store, TimelineEditorState& state) {
    if (!state.frameHoldRequest) return false;
    const std::optional<double> duration = parsedFrameHoldDuration(state.frameHoldDurationText);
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
