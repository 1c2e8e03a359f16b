#pragma once

// The style editor of one text replacement without its widgets: what each control shows and the
// one edit each change sends. Style values shown are the effective style; the nudges show the
// overrides themselves. Every style edit carries the overlay's other overrides unchanged.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

enum class TimelineReplacementStyleSlider {
    fontSize,
    backgroundOpacity,
    padding,
    cornerRadius,
    nudgeX,
    nudgeY,
};

struct TimelineReplacementStyleSliderRow {
    TimelineReplacementStyleSlider slider;
    std::string_view label;
    double minimum;
    double maximum;
    // The value text is round(value × multiplier) followed by the unit.
    double multiplier;
    std::string_view unit;
};

// The six slider rows, top to bottom.
std::span<const TimelineReplacementStyleSliderRow> replacementStyleSliderRows();
const TimelineReplacementStyleSliderRow& replacementStyleSliderRow(
    TimelineReplacementStyleSlider slider);

// The slider's value: the effective style's field, or the nudge override (0 when absent).
double replacementStyleSliderValue(TimelineReplacementStyleSlider slider,
                                   const TimelineTextReplacementOverlay& overlay,
                                   const TimelineTextReplacementStyle& effectiveStyle);
// "32 px", "50%", "-38 px": rounded half away from zero; a value that is not finite shows 0.
std::string replacementStyleValueText(TimelineReplacementStyleSlider slider, double value);

// The weights the weight picker offers, stored as they stand.
inline constexpr std::array<std::string_view, 4> replacementFontWeights = {"regular", "medium",
                                                                           "semibold", "bold"};
// "Semibold" for "semibold".
std::string replacementFontWeightTitle(std::string_view weight);

inline constexpr std::string_view replacementFontPickerHelpText =
    "Choose the font family used for replacement text.";
inline constexpr std::string_view replacementWeightPickerHelpText =
    "Choose how heavy the replacement text is drawn.";

// The edits, each built from the overlay as the editor shows it.
TimelineEditOperation replacementTextEdit(const TimelineTextReplacementOverlay& overlay,
                                          std::string text);
TimelineEditOperation replacementStyleSliderEdit(const TimelineTextReplacementOverlay& overlay,
                                                 TimelineReplacementStyleSlider slider,
                                                 double value);
TimelineEditOperation replacementFontFamilyEdit(const TimelineTextReplacementOverlay& overlay,
                                                TimelineTextReplacementFontFamily family);
TimelineEditOperation replacementFontWeightEdit(const TimelineTextReplacementOverlay& overlay,
                                                std::string_view weight);
TimelineEditOperation replacementTextColorEdit(const TimelineTextReplacementOverlay& overlay,
                                               const TimelineRGBAColor& color);
TimelineEditOperation replacementBackgroundColorEdit(const TimelineTextReplacementOverlay& overlay,
                                                     const TimelineRGBAColor& color);
// Back to the sampled style and no nudge.
TimelineEditOperation replacementStyleResetEdit(const TimelineTextReplacementOverlay& overlay);

}  // namespace vexelo
