#pragma once

// The Animation tab without Qt: its four cards (Transitions, Intro / Outro, 3D Punch, Overlay
// Emphasis) as row tables, and what their add buttons do.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Features/Animation/AnimationInspectorPorts.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

class TimelineEditorStore;
struct SoundEffectsCatalog;
struct TimelineProject;

namespace effects_row {
inline constexpr std::string_view addTransition = "Add Transition at Playhead";
inline constexpr std::string_view transitionHint = "clipTransitionHint";
inline constexpr std::string_view clipTransition = "clipTransitionInspector";
inline constexpr std::string_view boundaryButtons = "boundaryTransitionButtons";
inline constexpr std::string_view boundaryHint = "boundaryTransitionHint";
inline constexpr std::string_view boundaryTransition = "boundaryTransitionInspector";
inline constexpr std::string_view addPunch = "Add 3D Punch at Playhead";
inline constexpr std::string_view punchPresets = "punch3DPresetButtons";
inline constexpr std::string_view punchCovers = "punch3DCoversPlayhead";
inline constexpr std::string_view punchHint = "punch3DHint";
inline constexpr std::string_view punchSegment = "punch3DSegmentInspector";
inline constexpr std::string_view addSpotlight = "Add Spotlight at Playhead";
}  // namespace effects_row

// The four cards, top to bottom; the transition sounds are the catalogue's, which outlives them.
std::vector<InspectorCard> effectsInspectorCards(TimelineEditorStore& store,
                                                 const SoundEffectsCatalog& catalog,
                                                 const AnimationInspectorPorts& ports = {});

// Applies a transition at the seam nearest the playhead (the reducer finds it, or nothing).
bool addClipTransitionAtPlayhead(TimelineEditorStore& store);

// Why no transition can be added at the playhead (no cut there, or a seam a plain split left,
// where the picture does not jump); none when one can, or one is there to select.
std::optional<std::string> clipTransitionAtPlayheadBlocker(const TimelineProject& project);
inline constexpr std::string_view addClipTransitionHelp =
    "Creates a transition between the screencast clips on either side of the playhead.";

// "Add Intro" while the project has none, "Intro" once it has.
std::string boundaryTransitionButtonTitle(const TimelineProject& project,
                                          TimelineBoundaryTransitionEdge edge);
std::string_view boundaryTransitionButtonSymbol(TimelineBoundaryTransitionEdge edge);
bool isBoundaryTransitionSelected(const TimelineProject& project,
                                  TimelineBoundaryTransitionEdge edge);
// What a new intro or outro starts as: an opaque-black cross dissolve of 0.45 s.
TimelineBoundaryTransition newBoundaryTransition(TimelineBoundaryTransitionEdge edge);
// Adds the edge's transition, or selects the one it has; never a second one.
void addOrSelectBoundaryTransition(TimelineEditorStore& store, TimelineBoundaryTransitionEdge edge);
TimelineEditOperation addOrSelectBoundaryTransitionEdit(const TimelineProject& project,
                                                        TimelineBoundaryTransitionEdge edge);

struct Punch3DPreset {
    std::string_view title;
    std::string_view systemImage;
    double intensity;
    double depth;
    std::string_view helpText;
};
inline constexpr Punch3DPreset punch3DPresets[] = {
    {"Subtle Punch", "cube", 0.35, 0.28,
     "Adds a light 3D tilt with restrained depth at the playhead."},
    {"Dramatic Punch", "cube.transparent", 0.82, 0.72,
     "Adds a stronger 3D tilt with deeper perspective at the playhead."},
};
// A segment's range holds the playhead, both ends included.
bool punch3DCoversPlayhead(const TimelineProject& project);
bool addPunch3DAtPlayhead(TimelineEditorStore& store);
// The plain add, then the preset's tilt and depth on the segment it selected: three edits.
void addPunch3DPreset(TimelineEditorStore& store, const Punch3DPreset& preset);

// A spotlight from the playhead for 3 s, or to the project's end when that comes first, in the
// project's default spotlight look when it has one. None when no time is left.
std::optional<TimelineAnnotation> spotlightAtPlayhead(const TimelineProject& project);
bool addSpotlightAtPlayhead(TimelineEditorStore& store);

}  // namespace vexelo
