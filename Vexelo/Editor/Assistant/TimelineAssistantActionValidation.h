#pragma once

// The check of an action draft against the open project before it is applied and while its card
// shows: blocking issues make the draft unusable, notes say which default the application fills
// in. Nothing here changes the project or the history.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"

namespace vexelo {

class TimelineEditorStore;

struct TimelineAssistantActionIssue {
    // In the order found; empty when the draft may be applied.
    std::vector<std::string> blocking;
    std::vector<std::string> notes;

    bool operator==(const TimelineAssistantActionIssue&) const = default;
};

// Shortest ranges applied safely, in seconds.
inline constexpr double assistantOverlayMinimumDuration = 0.1;
inline constexpr double assistantSubtitleMinimumDuration = 0.08;

TimelineAssistantActionIssue assistantActionIssue(const TimelineAssistantActionDraft& draft,
                                                  const TimelineEditorStore& store);

// The range check of the kinds with a start and an end, against a timeline `duration` seconds
// long: each time present and finite, within 0…duration, and at least `minimumDuration` apart.
void validateAssistantActionTimes(const TimelineAssistantActionDraft& draft,
                                  std::vector<std::string>& blocking, double minimumDuration,
                                  double duration);

// The webcam shape the edit plan engine stores for a shape word ("circle", "square" or
// "roundedRect", trimmed, in any case); none for any other word.
std::optional<std::string_view> assistantWebcamShape(std::string_view word);

}  // namespace vexelo
