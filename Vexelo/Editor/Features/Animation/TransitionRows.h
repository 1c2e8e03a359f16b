#pragma once

// The rows that edit a clip transition and an intro or outro transition, as card tables over the
// inspector's kit, and the rules they share: the kinds' titles, symbols and optional rows, the
// intensity and colour a kind change brings, the easing and direction options and the Duration
// ranges. Getters read the selected transition from the store when called; setters read it
// again and return the one edit.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

class TimelineEditorStore;
struct SoundEffectsCatalog;
struct TimelineProject;

inline constexpr std::array<TimelineClipTransitionKind, 12> transitionKinds{
    TimelineClipTransitionKind::dissolve,   TimelineClipTransitionKind::dipColor,
    TimelineClipTransitionKind::slide,      TimelineClipTransitionKind::zoom,
    TimelineClipTransitionKind::blur,       TimelineClipTransitionKind::flip,
    TimelineClipTransitionKind::pixelate,   TimelineClipTransitionKind::wipe,
    TimelineClipTransitionKind::whipPan,    TimelineClipTransitionKind::filmBurn,
    TimelineClipTransitionKind::zoomWhoosh, TimelineClipTransitionKind::warp};
// Every easing but the custom curve, which no picker offers.
inline constexpr std::array<TimelineAnnotationEasing, 4> transitionEasings{
    TimelineAnnotationEasing::linear, TimelineAnnotationEasing::easeIn,
    TimelineAnnotationEasing::easeOut, TimelineAnnotationEasing::easeInOut};
inline constexpr std::array<TimelineClipTransitionDirection, 4> transitionDirections{
    TimelineClipTransitionDirection::left, TimelineClipTransitionDirection::right,
    TimelineClipTransitionDirection::up, TimelineClipTransitionDirection::down};

std::string_view transitionKindSymbol(TimelineClipTransitionKind kind);
bool transitionKindHasDirection(TimelineClipTransitionKind kind);
bool transitionKindHasIntensity(TimelineClipTransitionKind kind);
// Between two clips only dip-to-colour and film burn have a colour; at a boundary every kind
// that shows a colour over the frame does.
bool clipTransitionKindHasColor(TimelineClipTransitionKind kind);
bool boundaryTransitionKindHasColor(TimelineClipTransitionKind kind);
std::string_view clipTransitionColorLabel(TimelineClipTransitionKind kind);
std::string_view boundaryTransitionColorLabel(TimelineClipTransitionKind kind);

// What the intensity and the colour become when the user switches to `kind`, so that the new
// effect is visible at once.
double transitionIntensityForKind(TimelineClipTransitionKind kind, double intensity);
TimelineRGBAColor transitionColorForKind(TimelineClipTransitionKind kind,
                                         const TimelineRGBAColor& color);
TimelineClipTransition clipTransitionWithKind(TimelineClipTransition transition,
                                              TimelineClipTransitionKind kind);
TimelineBoundaryTransition boundaryTransitionWithKind(TimelineBoundaryTransition transition,
                                                      TimelineClipTransitionKind kind);

std::string_view transitionEasingTitle(TimelineAnnotationEasing easing);
std::string transitionEasingHelpText(TimelineAnnotationEasing easing);
// The option shown selected: a custom curve shows as ease in and out.
int transitionEasingIndex(TimelineAnnotationEasing easing);
std::string_view transitionDirectionTitle(TimelineClipTransitionDirection direction);
std::string transitionDirectionHelpText(TimelineClipTransitionDirection direction);

// The Duration slider's bounds: the shorter neighbour limits a clip transition (0.08…5 when a
// clip is missing); half the project's in-out length, at most 5, limits a boundary one.
std::pair<double, double> clipTransitionDurationRange(const TimelineProject& project,
                                                      const TimelineClipTransition& transition);
std::pair<double, double> boundaryTransitionDurationRange(const TimelineProject& project);
// The limit note under a clip transition's Duration slider; none below the longest duration.
std::optional<std::string> clipTransitionDurationNote(const TimelineProject& project,
                                                      const TimelineClipTransition& transition);
std::string clipTransitionDurationHelpText(const TimelineProject& project,
                                           const TimelineClipTransition& transition);
std::string boundaryTransitionDurationHelpText(TimelineBoundaryTransitionEdge edge);

// The first entry of the sound picker: "Auto (" + the kind's own sound's title + ")".
std::string clipTransitionAutomaticSoundTitle(TimelineClipTransitionKind kind,
                                              const SoundEffectsCatalog& catalog);
// The sound effects and their transition category are both on.
bool areTransitionSoundsOn(const TimelineProject& project);

namespace transition_row {
inline constexpr std::string_view kind = "transitionKindPicker";
inline constexpr std::string_view duration = "Duration";
inline constexpr std::string_view durationNote = "transitionDurationNote";
inline constexpr std::string_view easing = "Easing";
inline constexpr std::string_view direction = "Direction";
inline constexpr std::string_view color = "transitionColor";
inline constexpr std::string_view intensity = "Intensity";
inline constexpr std::string_view playSound = "Play sound";
inline constexpr std::string_view sound = "Sound";
inline constexpr std::string_view soundVolume = "Sound Volume";
inline constexpr std::string_view previewSound = "Preview sound";
inline constexpr std::string_view soundsOffNote = "transitionSoundsOffNote";
inline constexpr std::string_view turnOnSounds = "Turn On Transition Sounds";
inline constexpr std::string_view deleteClip = "Delete Transition";
inline constexpr std::string_view deleteBoundary = "deleteBoundaryTransition";
}  // namespace transition_row

inline constexpr std::string_view transitionSoundsOffText =
    "Transition sounds are off under Audio → Sound Effects, so this sound is not heard.";

// Turns the sound effects and their Transitions category on, as one step.
std::vector<TimelineEditOperation> turnOnTransitionSounds(const TimelineProject& project);

// The rows of the selected clip transition, and of the selected intro or outro transition. The
// rows whose text depends on the kind or the limit are built for the values at the time; the
// page builds them again when those change. The sounds offered are the catalogue's transition
// sounds; it outlives the rows. The preview button plays the selected transition's sound through
// `previewSound` and shows the message `previewError` gives.
std::vector<InspectorRow> clipTransitionRows(
    TimelineEditorStore& store, const SoundEffectsCatalog& catalog,
    std::function<void(const TimelineClipTransition&)> previewSound = {},
    std::function<std::optional<std::string>()> previewError = {});
std::vector<InspectorRow> boundaryTransitionRows(TimelineEditorStore& store);

// The intro or outro transition the card edits: the intro's when both are selected; none when
// the selected edge has none.
std::optional<TimelineBoundaryTransition> selectedBoundaryTransition(
    const TimelineProject& project);

}  // namespace vexelo
