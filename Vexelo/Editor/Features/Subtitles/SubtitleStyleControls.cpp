/*
 * Keeps the style card's rows as constant tables, in which a row pairs a function that reads its
 * value from a style with one that sends the changed value to the store as an edit. The widgets'
 * side asks visibleSubtitleStyleGroups what to show, then finds the slider or colour row for a
 * group by lookup. Nothing is cached here: the current values live in the store's project, so a
 * row shows a change once the style is read again. Preset, font family and position have no table
 * row and use the functions at the end.
 */
#include "Vexelo/Editor/Features/Subtitles/SubtitleStyleControls.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using StyleOp = TimelineEditOperation;
using G = SubtitleStyleGroup;

// Converts toward zero after the multiplication, so 0.29 × 100 = 28.999… reads 28.
long long droppedFraction(double value) {
    // Converting a double that does not fit into a long long is undefined, so NaN, infinities and
    // huge values read as 0. The bound sits just under the largest long long, about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
    return static_cast<long long>(value);
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values, which a plain char can hold, so each byte
    // passes through unsigned char first.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The fraction is dropped toward zero on both sides: a shadow offset of 3.7 reads "3pt" and one of
// -3.7 reads "-3pt".
std::string wholePointsText(double value) {
    return fmt::format("{}pt", droppedFraction(value));
}
// Unlike the whole-number texts, this one rounds, to one decimal: 2.26 reads "2.3pt".
std::string strokeWidthText(double value) {
    return fmt::format("{:.1f}pt", value);
}
// Takes a share of 1 and not a percentage: 0.856 becomes 85.6 and reads "85%".
std::string droppedPercentText(double value) {
    return fmt::format("{}%", droppedFraction(value * 100));
}
std::string wholeNumberText(double value) {
    return fmt::format("{}", droppedFraction(value));
}

// The shadow offset rows call this at the moment of an edit, so the axis that was not moved is
// taken as the store has it then.
const SubtitleStyleSettings& currentStyle(TimelineEditorStore& store) {
    return store.project().subtitleSettings;
}

// Row order is card order, and the values follow the field order of SubtitleStyleSlider. The
// lambdas capture nothing, which lets them convert to the plain function pointers the struct holds
// and keeps the table constant. State a row needs has to come in through its parameters.
constexpr std::array<SubtitleStyleSlider, 9> styleSliders{{
    {G::fontSize, "Font Size", 16, 72, [](const SubtitleStyleSettings& s) { return s.fontSize; },
     wholePointsText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleFontSize{.value = v});
     }},
    {G::strokeWidth, "Stroke Width", 0, 8,
     [](const SubtitleStyleSettings& s) { return s.strokeWidth; }, strokeWidthText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleStrokeWidth{.value = v});
     }},
    {G::shadowRadius, "Shadow Radius", 0, 30,
     [](const SubtitleStyleSettings& s) { return s.shadowRadius; }, wholePointsText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleShadowRadius{.value = v});
     }},
    {G::shadowOpacity, "Shadow Opacity", 0, 1,
     [](const SubtitleStyleSettings& s) { return s.shadowOpacity; }, droppedPercentText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleShadowOpacity{.value = v});
     }},
    {G::shadowX, "Shadow X", -40, 40,
     [](const SubtitleStyleSettings& s) { return s.shadowOffsetX; }, wholePointsText,
     [](TimelineEditorStore& store, double v) {
         // One edit sets both axes, so the stored Y has to be sent along or moving X would
         // overwrite it. With an offset of (4, 6), dragging X to 10 sends (10, 6).
         store.apply(
             StyleOp::SetSubtitleShadowOffset{.x = v, .y = currentStyle(store).shadowOffsetY});
     }},
    {G::shadowY, "Shadow Y", -40, 40,
     [](const SubtitleStyleSettings& s) { return s.shadowOffsetY; }, wholePointsText,
     [](TimelineEditorStore& store, double v) {
         // The counterpart of the row above: the stored X goes along with the new Y, so (4, 6)
         // with Y moved to -2 sends (4, -2).
         store.apply(
             StyleOp::SetSubtitleShadowOffset{.x = currentStyle(store).shadowOffsetX, .y = v});
     }},
    {G::verticalNudge, "Vertical Nudge", -0.25, 0.25,
     [](const SubtitleStyleSettings& s) { return s.verticalOffset; }, subtitleVerticalNudgeText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleVerticalOffset{.value = v});
     }},
    {G::cornerRadius, "Corner Radius", 0, 20,
     [](const SubtitleStyleSettings& s) { return s.cornerRadius; }, wholeNumberText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleCornerRadius{.value = v});
     }},
    {G::maxWidth, "Max Width", 0.4, 1.0, [](const SubtitleStyleSettings& s) { return s.maxWidth; },
     droppedPercentText,
     [](TimelineEditorStore& store, double v) {
         store.apply(StyleOp::SetSubtitleMaxWidth{.value = v});
     }},
}};

// These rows carry no group of their own because all three sit in the card's single toggles group.
// The flags they set are the ones visibleSubtitleStyleGroups tests, so switching one also shows or
// hides the groups that depend on it.
constexpr std::array<SubtitleStyleToggle, 3> styleToggles{{
    {"Background", "Draw a fill behind subtitles to improve contrast.",
     [](const SubtitleStyleSettings& s) { return s.backgroundEnabled; },
     [](TimelineEditorStore& store, bool on) {
         store.apply(StyleOp::SetSubtitleBackgroundEnabled{.value = on});
     }},
    {"Stroke", "Draw an outline around subtitle text.",
     [](const SubtitleStyleSettings& s) { return s.strokeEnabled; },
     [](TimelineEditorStore& store, bool on) {
         store.apply(StyleOp::SetSubtitleStrokeEnabled{.value = on});
     }},
    {"Shadow", "Draw a shadow behind subtitles for separation.",
     [](const SubtitleStyleSettings& s) { return s.shadowEnabled; },
     [](TimelineEditorStore& store, bool on) {
         store.apply(StyleOp::SetSubtitleShadowEnabled{.value = on});
     }},
}};

constexpr std::array<SubtitleStyleColor, 4> styleColors{{
    {G::strokeColor, "Stroke Color", false,
     [](const SubtitleStyleSettings& s) { return s.strokeColor; },
     [](TimelineEditorStore& store, const TimelineRGBAColor& c) {
         store.apply(StyleOp::SetSubtitleStrokeColor{.value = c});
     }},
    {G::shadowColor, "Shadow Color", false,
     [](const SubtitleStyleSettings& s) { return s.shadowColor; },
     [](TimelineEditorStore& store, const TimelineRGBAColor& c) {
         store.apply(StyleOp::SetSubtitleShadowColor{.value = c});
     }},
    {G::textColor, "Text Color", false, [](const SubtitleStyleSettings& s) { return s.textColor; },
     [](TimelineEditorStore& store, const TimelineRGBAColor& c) {
         store.apply(StyleOp::SetSubtitleTextColor{.value = c});
     }},
    // The fill is stored opaque and its opacity apart, so the picker's alpha becomes the opacity.
    {G::backgroundColor, "Background", true,
     [](const SubtitleStyleSettings& s) {
         // Changes a copy, so the stored colour is left as it is. A fill with an opacity of 0.6 is
         // shown with alpha 0.6, whatever alpha its stored colour has.
         TimelineRGBAColor shown = s.backgroundColor;
         shown.a = s.backgroundOpacity;
         return shown;
     },
     [](TimelineEditorStore& store, const TimelineRGBAColor& c) {
         // Picking (0.2, 0.4, 0.8) with alpha 0.5 stores that colour with alpha 1, then 0.5 as the
         // opacity. These are two edits, so between them the store has the new colour with the old
         // opacity.
         store.apply(StyleOp::SetSubtitleBackgroundColor{.value = {c.r, c.g, c.b, 1}});
         store.apply(StyleOp::SetSubtitleBackgroundOpacity{.value = c.a});
     }},
}};

// This order serves the picker and also decides which preset matchingSubtitleStylePreset tries
// first. A preset left out here can be neither offered nor matched.
constexpr std::array<TimelineSubtitleStylePreset, 8> stylePresetOrder{
    TimelineSubtitleStylePreset::clean,     TimelineSubtitleStylePreset::bold,
    TimelineSubtitleStylePreset::karaoke,   TimelineSubtitleStylePreset::flashy,
    TimelineSubtitleStylePreset::pop,       TimelineSubtitleStylePreset::shorts,
    TimelineSubtitleStylePreset::highlight, TimelineSubtitleStylePreset::minimal,
};

constexpr std::array<SubtitlePosition, 3> positionOrder{
    SubtitlePosition::bottom, SubtitlePosition::center, SubtitlePosition::top};

}  // namespace

// Groups are added in card order, so the position of each insert matters. The background's two
// groups are added separately because maximum width and text colour come between them. With all
// three toggles off the result has 8 groups; stroke adds 2, shadow 5 and background 2, which makes
// all 17.
std::vector<SubtitleStyleGroup> visibleSubtitleStyleGroups(const SubtitleStyleSettings& style) {
    std::vector<SubtitleStyleGroup> groups{G::preset, G::font, G::fontSize, G::toggles};
    if (style.strokeEnabled) groups.insert(groups.end(), {G::strokeWidth, G::strokeColor});
    if (style.shadowEnabled) {
        groups.insert(groups.end(),
                      {G::shadowRadius, G::shadowOpacity, G::shadowX, G::shadowY, G::shadowColor});
    }
    groups.insert(groups.end(), {G::position, G::verticalNudge});
    if (style.backgroundEnabled) groups.push_back(G::cornerRadius);
    groups.insert(groups.end(), {G::maxWidth, G::textColor});
    if (style.backgroundEnabled) groups.push_back(G::backgroundColor);
    return groups;
}

// The result clean is ambiguous: it stands for an exact match and also for a style that matches no
// preset, such as one with a single slider moved. Callers cannot use it to tell whether the style
// was customised.
TimelineSubtitleStylePreset matchingSubtitleStylePreset(const SubtitleStyleSettings& style) {
    for (const TimelineSubtitleStylePreset preset : stylePresetOrder) {
        if (styleSettings(preset) == style) return preset;
    }
    return TimelineSubtitleStylePreset::clean;
}

// The span points at a constant that lives as long as the program, so callers may keep it.
std::span<const TimelineSubtitleStylePreset> subtitleStylePresets() {
    return stylePresetOrder;
}

std::string subtitlePresetHelpText(TimelineSubtitleStylePreset preset) {
    return "Apply the " + lowercased(displayName(preset)) + " subtitle appearance.";
}

std::span<const SubtitlePosition> subtitlePositions() {
    return positionOrder;
}

std::string subtitlePositionTitle(SubtitlePosition position) {
    // The enum's number is used as the index into cases, so the two must stay in the same order,
    // counting from 0.
    std::string name(EnumTraits<SubtitlePosition>::cases[static_cast<int>(position)].rawValue);
    // A raw value of "top" becomes "Top". front() needs at least one character, so no position may
    // have an empty raw value.
    name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return name;
}

std::string subtitlePositionHelpText(SubtitlePosition position) {
    return "Place subtitles at the " + lowercased(subtitlePositionTitle(position)) +
           " of the frame.";
}

std::string subtitleVerticalNudgeText(double offset) {
    // The sign is removed before rounding, so equal nudges up and down show the same number. The
    // zero test then runs on the rounded number: an offset of -0.001 reads "Centered" and not
    // "Down 0%".
    const long long n = inspectorRoundedInteger(std::fabs(offset) * 100);
    if (n == 0) return "Centered";
    return fmt::format("{} {}%", offset > 0 ? "Up" : "Down", n);
}

std::span<const SubtitleStyleSlider> subtitleStyleSliders() {
    return styleSliders;
}

// Only groups with a row in the table may be asked for; one such as preset or toggles throws. The
// reference points into the constant table and stays valid.
const SubtitleStyleSlider& subtitleStyleSlider(SubtitleStyleGroup group) {
    for (const SubtitleStyleSlider& slider : styleSliders) {
        if (slider.group == group) return slider;
    }
    throw std::invalid_argument("No subtitle style slider for this group.");
}

std::span<const SubtitleStyleToggle> subtitleStyleToggles() {
    return styleToggles;
}

std::span<const SubtitleStyleColor> subtitleStyleColors() {
    return styleColors;
}

// Follows the slider lookup: a group without a colour row, such as position, throws instead of
// returning some default row.
const SubtitleStyleColor& subtitleStyleColor(SubtitleStyleGroup group) {
    for (const SubtitleStyleColor& color : styleColors) {
        if (color.group == group) return color;
    }
    throw std::invalid_argument("No subtitle style colour for this group.");
}

// The label is placed into the sentence as it is, apart from its case: "Text Color" gives "Set the
// text color used for subtitles."
std::string subtitleColorHelpText(std::string_view label) {
    return "Set the " + lowercased(label) + " used for subtitles.";
}

void applySubtitleStylePreset(TimelineEditorStore& store, TimelineSubtitleStylePreset preset) {
    store.apply(StyleOp::ApplySubtitleStylePreset{.value = preset});
}

void applySubtitleFontFamily(TimelineEditorStore& store, TimelineTextReplacementFontFamily family) {
    store.apply(StyleOp::SetSubtitleFontFamily{.value = family});
}

void applySubtitlePosition(TimelineEditorStore& store, SubtitlePosition position) {
    store.apply(StyleOp::SetSubtitlePosition{.value = position});
}

}  // namespace vexelo
