#pragma once

// The Info tab without its widgets: the rows of the "Recording" card, the note about a pointer
// baked into the video, which clip part the tab shows for the selection, and the "Clip Speed"
// card's table. Everything reads the store's project when called and keeps no copy of it.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineMediaCaptureMetadata;
struct TimelineMediaItem;
struct TimelineProject;
struct TimelineTrack;
struct TimelineTrackClip;

inline constexpr std::string_view recordingCardTitle = "Recording";
inline constexpr std::string_view legacyCursorNoteTitle = "Legacy Cursor Recording";
inline constexpr std::string_view legacyCursorNoteMessage =
    "Cursor controls are limited because it is baked into the video.";
inline constexpr std::string_view clipSpeedCardTitle = "Clip Speed";
inline constexpr std::string_view frameHoldSpeedMessage =
    "A frame hold freezes one frame, so it has no speed. Drag its edges to change how long it "
    "lasts.";

// The project's own recording: the first library entry without a relative path.
const TimelineMediaItem* primaryMediaItem(const TimelineProject& project);

struct RecordingDetailRow {
    std::string label;
    std::string value;
    bool operator==(const RecordingDetailRow&) const = default;
};

// The "Recording" card's rows in order; rows whose data is missing are left out.
std::vector<RecordingDetailRow> recordingDetailsRows(const TimelineProject& project,
                                                     const TimelineMediaItem* primary,
                                                     const TimelineMediaCaptureMetadata* capture);
// The rate rounded half away from zero, then " fps"; "Unknown" for a rate that is not finite or
// too large to count.
std::string recordingFrameRateText(double frameRate);

enum class ClipInfoPartKind { none, frameHoldNote, speedCard };

// What the tab shows under the card for the selected clip.
struct ClipInfoPart {
    ClipInfoPartKind kind = ClipInfoPartKind::none;
    const TimelineTrackClip* clip = nullptr;
    const TimelineTrack* track = nullptr;
};
ClipInfoPart clipInfoPart(const TimelineProject& project);

struct ClipSpeedCardPreset {
    std::string_view label;
    double speed = 1;
};
inline constexpr std::array<ClipSpeedCardPreset, 7> clipSpeedCardPresets = {
    {{"0.25x", 0.25}, {"0.5x", 0.5}, {"1x", 1}, {"2x", 2}, {"4x", 4}, {"8x", 8}, {"12x", 12}}};

// The slider moves on log10 of the speed, from 0.2x to 12x.
inline constexpr double clipSpeedSliderMinimum = -0.6989700043360187;
inline constexpr double clipSpeedSliderMaximum = 1.0791812460476249;
// log10 of the speed; 0 (1x) for a speed that is not a positive finite number.
double clipSpeedSliderValue(double speed);
double clipSpeedFromSliderValue(double value);

// "1x" for exactly 1, else two significant digits with trailing zeros dropped, then "x"; "–x"
// for a speed that is not finite.
std::string clipSpeedValueText(double speed);
// Highlighted only on exact equality.
bool isClipSpeedPresetSelected(double clipSpeed, const ClipSpeedCardPreset& preset);
// The track's lane title, then " clip".
std::string clipSpeedCaption(const TimelineTrack& track);

inline constexpr std::string_view rippleOnSpeedChangeTitle = "Ripple following clips";
inline constexpr std::string_view rippleOnSpeedChangeDescription =
    "Shift later clips and events when this clip's speed changes.";

namespace clip_speed_row {
// The slider under its header, with the reset button beside it.
inline constexpr std::string_view speed = "Speed";
inline constexpr std::string_view presets = "clipSpeedPresets";
inline constexpr std::string_view ripple = "rippleOnSpeedChange";
inline constexpr std::string_view caption = "clipSpeedCaption";
}  // namespace clip_speed_row

// The widgets of the card's speed row, presets and ripple row, which the card's view draws and
// which read the clip by id when shown.
struct ClipSpeedRowWidgets {
    std::shared_ptr<const InspectorWidgetMaker> speed;
    std::shared_ptr<const InspectorWidgetMaker> presets;
    std::shared_ptr<const InspectorWidgetMaker> ripple;
};

// The card's table for a clip of the track: the speed row, the presets, the ripple row and the
// caption.
InspectorCard clipSpeedCard(const TimelineTrack& track, ClipSpeedRowWidgets widgets = {});

// The stored speed of the clip with this id; none once it is gone.
std::optional<double> clipSpeedOf(const TimelineProject& project, const Uuid& clipID);
// Each applies one edit through the store.
void applyClipSpeed(TimelineEditorStore& store, const Uuid& clipID, double speed);
void applyClipSpeedFromSlider(TimelineEditorStore& store, const Uuid& clipID, double value);
void setRippleOnSpeedChange(TimelineEditorStore& store, bool on);

}  // namespace vexelo
