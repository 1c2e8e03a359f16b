#pragma once

// A frame hold waiting for its length: the typed duration's rule, the preset buttons' labels
// and the Apply and Cancel steps.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

class TimelineEditorStore;
struct FrameHoldRequest;
struct TimelineEditorState;
struct TimelineProject;
struct TimelineTrackClip;

inline constexpr std::array<double, 4> frameHoldPresets = {0.5, 1, 2, 3};
inline constexpr double minimumFrameHoldDuration = 0.08;
// A hold longer than an hour is a typing slip, not an edit; it is cut to an hour.
inline constexpr double maximumFrameHoldDuration = 3600;

// A decimal comma is accepted and blanks around the number are ignored; the whole text must be
// a positive finite number. Returns it within [0.08, 3600] s, or nothing.
std::optional<double> parsedFrameHoldDuration(std::string_view text);
// "0.5", "1", "2", "3".
std::string frameHoldPresetLabel(double duration);

// Applies the pending hold with the typed duration, clears the request and shows the Info tab.
// False, and nothing changed, without a request or with a duration that does not parse.
// The request the clip's "Add Frame Hold…" item makes at `time` (kept inside the clip): none
// for a clip that is itself a hold or that is not on a screencast track.
std::optional<FrameHoldRequest> frameHoldRequestForClip(const TimelineProject& project,
                                                        const TimelineTrackClip& clip, double time);
// Records the request and resets the typed duration to "1.0".
void requestFrameHold(TimelineEditorState& state, const FrameHoldRequest& request);

bool applyFrameHold(TimelineEditorStore& store, TimelineEditorState& state);
void cancelFrameHold(TimelineEditorState& state);

}  // namespace vexelo
