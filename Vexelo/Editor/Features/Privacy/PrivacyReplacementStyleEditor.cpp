/*
 * Maps the controls of the style editor to displayed values and to edit operations, without
 * holding state or applying anything itself. A slider looks up its row by enum value, reads its
 * number from the effective style or the overrides, and formats it with the row's multiplier. On a
 * change, the style functions copy the overlay's overrides, set one field and wrap the whole set
 * in a single operation; replacement text travels in an operation of its own. Since the whole set
 * is sent, each edit should be built from the current overlay: one built from an older copy
 * carries that copy's values for the other fields.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyReplacementStyleEditor.h"

#include <fmt/format.h>

#include <cctype>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"

namespace vexelo {

namespace {

using ReplacementStyleOp = TimelineEditOperation;
using ReplacementSlider = TimelineReplacementStyleSlider;

// Font size, padding and corner radius are fractions of a 1080-line frame; the nudges of a
// 3840 × 2160 one.
constexpr TimelineReplacementStyleSliderRow replacementSliderTable[] = {
    {ReplacementSlider::fontSize, "Font size", 0.008, 0.12, 1080, " px"},
    {ReplacementSlider::backgroundOpacity, "Background opacity", 0, 1, 100, "%"},
    {ReplacementSlider::padding, "Padding", 0, 0.04, 1080, " px"},
    {ReplacementSlider::cornerRadius, "Corner radius", 0, 0.04, 1080, " px"},
    {ReplacementSlider::nudgeX, "Nudge X", -0.05, 0.05, 3840, " px"},
    {ReplacementSlider::nudgeY, "Nudge Y", -0.05, 0.05, 2160, " px"},
};

// Shared last step of the style edits. It takes the overrides by value so callers can move their
// modified copy in.
TimelineEditOperation replacementOverridesEdit(const TimelineTextReplacementOverlay& overlay,
                                               TimelineTextReplacementStyleOverrides overrides) {
    return ReplacementStyleOp::SetTextReplacementStyleOverrides{overlay.id, std::move(overrides)};
}

}  // namespace

// The span views a constant table with static storage, so callers may keep it.
std::span<const TimelineReplacementStyleSliderRow> replacementStyleSliderRows() {
    return replacementSliderTable;
}

// Indexes by the enumerator's number, so the table must list its rows in the enum's declaration
// order, fontSize at 0 to nudgeY at 5. A new slider needs its row at the matching position, or
// every later slider gets the wrong label and limits. The index is not checked.
const TimelineReplacementStyleSliderRow& replacementStyleSliderRow(ReplacementSlider slider) {
    return replacementSliderTable[static_cast<std::size_t>(slider)];
}

// Nudges come from the overlay's overrides, where an absent offset means no shift; the other four
// show the resolved style, so they have a value even when nothing is overridden.
double replacementStyleSliderValue(ReplacementSlider slider,
                                   const TimelineTextReplacementOverlay& overlay,
                                   const TimelineTextReplacementStyle& effectiveStyle) {
    switch (slider) {
        case ReplacementSlider::fontSize:
            return effectiveStyle.fontSize;
        case ReplacementSlider::backgroundOpacity:
            return effectiveStyle.backgroundOpacity;
        case ReplacementSlider::padding:
            return effectiveStyle.padding;
        case ReplacementSlider::cornerRadius:
            return effectiveStyle.cornerRadius;
        case ReplacementSlider::nudgeX:
            return overlay.styleOverrides.offsetX.value_or(0);
        case ReplacementSlider::nudgeY:
            return overlay.styleOverrides.offsetY.value_or(0);
    }
    return 0;
}

// The unit brings its own leading space where one is wanted. A font size of 0.03 gives 0.03 × 1080
// = 32.4 and reads "32 px"; a nudge X of -0.01 gives -38.4 and reads "-38 px".
std::string replacementStyleValueText(ReplacementSlider slider, double value) {
    const TimelineReplacementStyleSliderRow& row = replacementStyleSliderRow(slider);
    return fmt::format("{}{}", inspectorRoundedInteger(value * row.multiplier), row.unit);
}

// Changes the first character only and leaves an empty name empty. The cast to unsigned char is
// needed because std::toupper is undefined for negative values other than EOF.
std::string replacementFontWeightTitle(std::string_view weight) {
    std::string title(weight);
    if (!title.empty())
        title.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(title.front())));
    return title;
}

TimelineEditOperation replacementTextEdit(const TimelineTextReplacementOverlay& overlay,
                                          std::string text) {
    return ReplacementStyleOp::SetTextReplacementReplacementText{overlay.id, std::move(text)};
}

// The value is stored as the fraction the slider works in, not as the displayed pixels or percent,
// and is not clamped to the row's limits here. With an overlay that overrides only the weight,
// setting fontSize to 0.05 yields a set holding both.
TimelineEditOperation replacementStyleSliderEdit(const TimelineTextReplacementOverlay& overlay,
                                                 ReplacementSlider slider, double value) {
    TimelineTextReplacementStyleOverrides overrides = overlay.styleOverrides;
    switch (slider) {
        case ReplacementSlider::fontSize:
            overrides.fontSize = value;
            break;
        case ReplacementSlider::backgroundOpacity:
            overrides.backgroundOpacity = value;
            break;
        case ReplacementSlider::padding:
            overrides.padding = value;
            break;
        case ReplacementSlider::cornerRadius:
            overrides.cornerRadius = value;
            break;
        case ReplacementSlider::nudgeX:
            overrides.offsetX = value;
            break;
        case ReplacementSlider::nudgeY:
            overrides.offsetY = value;
            break;
    }
    return replacementOverridesEdit(overlay, std::move(overrides));
}

TimelineEditOperation replacementFontFamilyEdit(const TimelineTextReplacementOverlay& overlay,
                                                TimelineTextReplacementFontFamily family) {
    TimelineTextReplacementStyleOverrides overrides = overlay.styleOverrides;
    overrides.fontFamily = family;
    return replacementOverridesEdit(overlay, std::move(overrides));
}

// Copies the weight into a string of its own, so the view need not outlive the call. The name is
// not checked against replacementFontWeights.
TimelineEditOperation replacementFontWeightEdit(const TimelineTextReplacementOverlay& overlay,
                                                std::string_view weight) {
    TimelineTextReplacementStyleOverrides overrides = overlay.styleOverrides;
    overrides.fontWeight = std::string(weight);
    return replacementOverridesEdit(overlay, std::move(overrides));
}

TimelineEditOperation replacementTextColorEdit(const TimelineTextReplacementOverlay& overlay,
                                               const TimelineRGBAColor& color) {
    TimelineTextReplacementStyleOverrides overrides = overlay.styleOverrides;
    overrides.textColor = color;
    return replacementOverridesEdit(overlay, std::move(overrides));
}

// Leaves any backgroundOpacity override as it is; that one belongs to its slider.
TimelineEditOperation replacementBackgroundColorEdit(const TimelineTextReplacementOverlay& overlay,
                                                     const TimelineRGBAColor& color) {
    TimelineTextReplacementStyleOverrides overrides = overlay.styleOverrides;
    overrides.backgroundColor = color;
    return replacementOverridesEdit(overlay, std::move(overrides));
}

// An empty set drops the nudges along with the style overrides. The replacement text stays, being
// no part of the set.
TimelineEditOperation replacementStyleResetEdit(const TimelineTextReplacementOverlay& overlay) {
    return replacementOverridesEdit(overlay, TimelineTextReplacementStyleOverrides{});
}

}  // namespace vexelo
