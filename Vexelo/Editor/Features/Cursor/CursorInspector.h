#pragma once

// The Cursor tab without Qt: the selected cursor-visibility segment's card and the six settings
// cards as tables of rows. A settings control replaces one field of the project's cursor
// settings and sends the whole value as one edit; the click-sound controls edit the click
// category of the sound effects.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineEditOperation;
class TimelineEditorStore;
struct SoundEffectTrack;
struct TimelineCursorVisibilitySegment;
struct TimelineProject;

namespace cursor_row {
inline constexpr std::string_view clickType = "Click Type";
inline constexpr std::string_view previewClickSound = "Preview click sound";
inline constexpr std::string_view playClickSound = "Play click sound";
inline constexpr std::string_view segmentRange = "cursorSegmentRange";
inline constexpr std::string_view deleteSegment = "Delete Segment";
}  // namespace cursor_row

// What the cards take from the tab's view: the widgets only it draws (the click sound's menu
// beside its caption, the selected segment's range) and the sound preview.
struct CursorRowWidgets {
    std::shared_ptr<const InspectorWidgetMaker> clickType;
    std::shared_ptr<const InspectorWidgetMaker> segmentRange;
    // Plays the project's click sound once.
    std::function<void()> previewClickSound;
    // The last failed sound preview's message.
    std::function<std::optional<std::string>()> soundPreviewError;
};

// "Cursor Segment", "Synthetic Cursor", "Motion", "Click Pulse", "Click Press", "Click Sound",
// "Idle Behavior": the first only while a segment is selected. `store` outlives the cards.
std::vector<InspectorCard> cursorInspectorCards(TimelineEditorStore& store,
                                                CursorRowWidgets widgets = {});

// "0:03.50 - 1:15.25".
std::string cursorSegmentRangeText(const TimelineCursorVisibilitySegment& segment);

// The value × `scale` with its fraction dropped toward zero, then `unit`; a value that is not
// finite shows 0.
std::string cursorTruncatedText(double value, double scale, std::string_view unit);

// "Play click sound" is on while sound effects are on and the click category is (a missing entry
// counts as on); the volume is the click entry's, 0.6 without one.
bool isClickSoundOn(const TimelineProject& project);
double clickSoundVolume(const TimelineProject& project);
// Turning it on switches the sound effects and the click category on together, one step;
// turning it off switches only the click category off.
std::vector<TimelineEditOperation> clickSoundSwitchEdits(bool on);

// The click sounds of the catalogue, in its order.
std::vector<SoundEffectTrack> clickSounds();
// The edit that picks the click sound `id`.
InspectorEdit clickSoundChoiceEdit(const TimelineProject& project, const std::string& id);

}  // namespace vexelo
