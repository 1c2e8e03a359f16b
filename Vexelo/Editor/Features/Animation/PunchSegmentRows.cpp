/*
 * Builds the inspector card for the selected 3D punch segment, along with the titles and unit
 * conversions its rows share with other code. Nothing on the card holds a segment: its callbacks
 * look up the store's current selection whenever they run, so the card stays right as the
 * selection or project changes. Controls return edits for the inspector to use and don't touch the
 * store themselves. The store must outlive the card.
 */
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;

namespace {

// The perspective values at the two ends of the depth scale: 400 is depth 1 and 4000 is depth 0,
// so a smaller perspective means a stronger effect.
constexpr double nearestPerspective = 400;
constexpr double farthestPerspective = 4000;
// Limits in seconds, shared by the entry and exit sliders.
constexpr double shortestRamp = 0.05;
constexpr double longestRamp = 2;
// A fraction, shown as a percentage: the shift slider runs from -25% to +25%.
constexpr double widestShift = 0.25;

// The position of a value in the array that also supplied the picker's options. A value missing
// from the array gives the array's size, one past the last option.
template <class Value, std::size_t n>
int punchOptionIndex(const std::array<Value, n>& options, Value value) {
    return static_cast<int>(std::find(options.begin(), options.end(), value) - options.begin());
}

}  // namespace

// Linear and falling: 400 gives 1, 2200 gives 1 - 1800 / 3600 = 0.5, and 4000 gives 0. The early
// return handles the near side and the min the far side, so the result stays within 0 to 1.
double punch3DDepthForPerspective(double perspective) {
    if (perspective <= nearestPerspective) return 1;
    return 1 - (std::min(perspective, farthestPerspective) - nearestPerspective) /
                   (farthestPerspective - nearestPerspective);
}

// Inverse of punch3DDepthForPerspective between 400 and 4000; a depth of 0.25 gives 0.75 * 3600 +
// 400 = 3100. Depths outside 0 to 1 are pinned to the ends. A stored perspective of 5000 therefore
// reads as depth 0, and writing that depth back stores 4000.
double punch3DPerspectiveForDepth(double depth) {
    if (depth <= 0) return farthestPerspective;
    return (1 - std::min(depth, 1.0)) * (farthestPerspective - nearestPerspective) +
           nearestPerspective;
}

// Also names the styles in the lane's context menu, so a changed title shows in both places.
std::string_view punch3DStyleTitle(TimelinePunch3DStyle style) {
    switch (style) {
        case TimelinePunch3DStyle::tiltLeft:
            return "Tilt Left";
        case TimelinePunch3DStyle::tiltRight:
            return "Tilt Right";
        case TimelinePunch3DStyle::tiltTop:
            return "Tilt Top";
        case TimelinePunch3DStyle::tiltBottom:
            return "Tilt Bottom";
        case TimelinePunch3DStyle::parallax:
            return "Parallax";
    }
    // Reached only by a value outside the listed cases. Leaving out a default label lets the
    // compiler warn when a new style has no title.
    return "Tilt Left";
}

// Derives the title from the case's raw name by splitting before capitals, so a name like
// easeInOut reads "Ease In Out". Each capital starts a new word, which would break an abbreviation
// into single letters.
std::string punch3DInterpolationTitle(TimelineInterpolation interpolation) {
    const std::string_view raw = rawValue(interpolation);
    std::string title;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (i == 0) {
            // The casts to unsigned char are required: toupper and isupper are undefined for
            // negative char values.
            title += char(std::toupper(static_cast<unsigned char>(c)));
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            title += ' ';
            title += c;
        } else {
            title += c;
        }
    }
    return title;
}

// Adds the plus sign itself, while a minus comes with the number: 0.1 gives "+10%", -0.25 gives
// "-25%" and 0 gives "+0%".
std::string punch3DLateralOffsetText(double offset) {
    return fmt::format("{}{}%", offset >= 0 ? "+" : "", inspectorRoundedInteger(offset * 100));
}

// Rows appear in the order they are pushed. The card can be built with nothing selected: the
// sliders then rest at their minimum, the pickers at their first option, and no control produces
// an edit.
InspectorCard punch3DSegmentCard(TimelineEditorStore& store) {
    // Refers to the store itself, so it stays valid after this function returns. The callbacks
    // below must capture this lambda by value, since it is a local.
    const auto selected = [&store] { return selectedPunch3DSegment(store.project()); };
    // A slider of the selected segment: `read` gives what it shows, `edit` the edit for a value.
    const auto slider = [selected](std::string label, std::string helpText, std::string systemImage,
                                   double minimum, double maximum, auto read,
                                   std::function<std::string(double)> text,
                                   auto edit) -> InspectorRow {
        return {.label = std::move(label),
                .helpText = std::move(helpText),
                .control = InspectorSlider{.minimum = minimum,
                                           .maximum = maximum,
                                           .value =
                                               [selected, read, minimum] {
                                                   const auto segment = selected();
                                                   // Falls back to the slider's minimum without a
                                                   // selection, as the text below does, so the two
                                                   // agree; for the horizontal shift that is -0.25,
                                                   // shown as "-25%".
                                                   return segment ? read(*segment) : minimum;
                                               },
                                           .valueText =
                                               [selected, read, text, minimum] {
                                                   const auto segment = selected();
                                                   return text(segment ? read(*segment) : minimum);
                                               },
                                           .edit = [selected, edit](double v) -> InspectorEdit {
                                               // Looked up again at the moment of the edit, so the
                                               // value goes to the segment selected then, not the
                                               // one selected when the card was built.
                                               const auto segment = selected();
                                               if (!segment) return std::nullopt;
                                               return edit(segment->id, v);
                                           },
                                           .systemImage = std::move(systemImage)}};
    };
    const auto seconds = [](double v) { return inspectorSecondsText(v, 2); };
    const auto percent = [](double v) { return inspectorPercentText(v); };

    InspectorCard card{.name = "punch3DSegmentCard", .title = "3D Punch Segment"};
    std::vector<InspectorPickerOption> styles;
    // Options are listed in the order of punch3DStyles, and the picker's index is resolved against
    // the same array in both directions. Reordering that array is harmless; filtering or sorting
    // the options here would select the wrong style.
    for (TimelinePunch3DStyle style : punch3DStyles)
        styles.push_back({std::string(punch3DStyleTitle(style)), {}, {}});
    card.rows.push_back({.label = "Style",
                         .name = std::string(punch_row::style),
                         .helpText = "Choose the 3D punch direction",
                         .control = InspectorPicker{
                             .options = std::move(styles),
                             .selected =
                                 [selected] {
                                     const auto segment = selected();
                                     return segment
                                                ? punchOptionIndex(punch3DStyles, segment->style)
                                                : 0;
                                 },
                             .edit = [selected](int index) -> InspectorEdit {
                                 const auto segment = selected();
                                 if (!segment) return std::nullopt;
                                 // at() throws std::out_of_range for an index outside the array
                                 // rather than reading past it.
                                 return Op::UpdatePunch3DSegmentStyle{
                                     .id = segment->id, .style = punch3DStyles.at(index)};
                             },
                             .menu = true}});
    std::vector<InspectorPickerOption> interpolations;
    // The same index rule holds here, with punch3DInterpolations as the shared array.
    for (TimelineInterpolation interpolation : punch3DInterpolations)
        interpolations.push_back({punch3DInterpolationTitle(interpolation), {}, {}});
    card.rows.push_back(
        {.label = std::string(punch_row::interpolation),
         .helpText = "Choose how the 3D punch accelerates and decelerates.",
         .control = InspectorPicker{
             .options = std::move(interpolations),
             .selected =
                 [selected] {
                     const auto segment = selected();
                     return segment
                                ? punchOptionIndex(punch3DInterpolations, segment->interpolation)
                                : 0;
                 },
             .edit = [selected](int index) -> InspectorEdit {
                 const auto segment = selected();
                 if (!segment) return std::nullopt;
                 return Op::UpdatePunch3DSegmentInterpolation{
                     .id = segment->id, .interpolation = punch3DInterpolations.at(index)};
             },
             .menu = true}});
    // The intensity is stored on the slider's own 0 to 1 scale, so it needs no conversion.
    card.rows.push_back(slider(
        std::string(punch_row::tilt),
        "Controls how far the screencast rotates during the 3D punch.", "rotate.3d", 0, 1,
        [](const TimelinePunch3DSegment& s) { return s.intensity; }, percent,
        [](const Uuid& id, double v) {
            return Op::UpdatePunch3DSegmentIntensity{.id = id, .intensity = v};
        }));
    // The slider works in depth while the segment stores a perspective, so the value is converted
    // on reading and again on writing. Setting the slider to 50% stores a perspective of 2200.
    card.rows.push_back(slider(
        std::string(punch_row::depth),
        "Controls lens depth. Higher values make the same tilt feel more dramatic.", "viewfinder",
        0, 1,
        [](const TimelinePunch3DSegment& s) { return punch3DDepthForPerspective(s.perspective); },
        percent,
        [](const Uuid& id, double v) {
            return Op::UpdatePunch3DSegmentPerspective{
                .id = id, .perspective = punch3DPerspectiveForDepth(v)};
        }));
    // Zero in the middle of the range means no shift; the sign gives the direction.
    card.rows.push_back(slider(
        std::string(punch_row::horizontalShift),
        "Moves the tilted screencast horizontally during the punch.", "arrow.left.and.right",
        -widestShift, widestShift, [](const TimelinePunch3DSegment& s) { return s.lateralOffset; },
        punch3DLateralOffsetText,
        [](const Uuid& id, double v) {
            return Op::UpdatePunch3DSegmentLateralOffset{.id = id, .offset = v};
        }));
    // Hides the entry and exit rows for parallax segments. It is evaluated on demand, so changing
    // the style can show or hide them on an existing card. With nothing selected both rows stay
    // visible.
    const auto isTilt = [selected] {
        const auto segment = selected();
        return !segment || segment->style != TimelinePunch3DStyle::parallax;
    };
    InspectorRow entry = slider(
        std::string(punch_row::entry),
        "Controls how long the 3D punch takes to reach full strength.", "arrow.forward",
        shortestRamp, longestRamp, [](const TimelinePunch3DSegment& s) { return s.entryDuration; },
        seconds,
        [](const Uuid& id, double v) {
            return Op::UpdatePunch3DSegmentEntryDuration{.id = id, .duration = v};
        });
    // The slider helper doesn't set a visibility rule, so the row is held in a local and given one
    // before it is moved into the card.
    entry.shown = isTilt;
    card.rows.push_back(std::move(entry));
    InspectorRow exit = slider(
        std::string(punch_row::exit), "Controls how long the 3D punch takes to fade back out.",
        "arrow.backward", shortestRamp, longestRamp,
        [](const TimelinePunch3DSegment& s) { return s.exitDuration; }, seconds,
        [](const Uuid& id, double v) {
            return Op::UpdatePunch3DSegmentExitDuration{.id = id, .duration = v};
        });
    exit.shown = isTilt;
    card.rows.push_back(std::move(exit));
    // The selected segment's edit; none without one.
    const auto onSelected = [selected](auto edit) {
        return [selected, edit] {
            const auto segment = selected();
            return segment ? std::vector<Op>{edit(segment->id)} : std::vector<Op>{};
        };
    };
    card.rows.push_back(inspectorButtonsRow(
        std::string(punch_row::actions),
        {.buttons = {{.title = "Duplicate", .edits = onSelected([](const Uuid& id) -> Op {
                                                return Op::DuplicatePunch3DSegment{.id = id};
                                            })},
                     {.title = "Delete", .edits = onSelected([](const Uuid& id) -> Op {
                                             return Op::DeletePunch3DSegment{.id = id};
                                         })}},
         .look = InspectorButtonLook::secondary,
         .width = InspectorButtonWidth::natural}));
    return card;
}

}  // namespace vexelo
