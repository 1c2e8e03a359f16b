#pragma once

// The rows that edit the selected 3D punch segment, as a card table over the inspector's kit:
// the style and interpolation pickers, the Tilt, Depth, Horizontal Shift, Entry and Exit sliders
// (Entry and Exit only for tilt styles) and the Duplicate and Delete buttons. Getters read the
// selected segment from the store when called; setters read it again and return the one edit.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"

namespace vexelo {

class TimelineEditorStore;

// Depth is the inspector's 0…1 view of the perspective distance: 400 or less reads 1, 4000 or
// more reads 0. The two directions agree inside those bands.
double punch3DDepthForPerspective(double perspective);
double punch3DPerspectiveForDepth(double depth);

std::string_view punch3DStyleTitle(TimelinePunch3DStyle style);
// The case name as written ("easeInOut").
// Words of the interpolation as the picker and menu show them: "easeInOut" reads "Ease In Out".
std::string punch3DInterpolationTitle(TimelineInterpolation interpolation);
inline constexpr std::array<TimelinePunch3DStyle, 5> punch3DStyles{
    TimelinePunch3DStyle::tiltLeft, TimelinePunch3DStyle::tiltRight, TimelinePunch3DStyle::tiltTop,
    TimelinePunch3DStyle::tiltBottom, TimelinePunch3DStyle::parallax};
inline constexpr std::array<TimelineInterpolation, 3> punch3DInterpolations{
    TimelineInterpolation::hold, TimelineInterpolation::linear, TimelineInterpolation::easeInOut};

// "+12%" for offsets of 0 or more, "-25%" below.
std::string punch3DLateralOffsetText(double offset);

namespace punch_row {
inline constexpr std::string_view style = "punch3DStylePicker";
inline constexpr std::string_view interpolation = "Interpolation";
inline constexpr std::string_view tilt = "Tilt";
inline constexpr std::string_view depth = "Depth";
inline constexpr std::string_view horizontalShift = "Horizontal Shift";
inline constexpr std::string_view entry = "Entry";
inline constexpr std::string_view exit = "Exit";
inline constexpr std::string_view actions = "punch3DSegmentActions";
}  // namespace punch_row

// The "3D Punch Segment" card of the store's selected punch segment; its actions row's Duplicate
// and Delete act on the selected segment, and on nothing without one.
InspectorCard punch3DSegmentCard(TimelineEditorStore& store);

}  // namespace vexelo
