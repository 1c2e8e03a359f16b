#pragma once

// The value texts and hover help texts of inspector slider rows, and the hex text of colours,
// shared by every card.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// Rounds half away from zero (12.5 → 13, −0.5 → −1). A value that is not finite, or one beyond
// the range of a 64-bit integer, gives 0 so that building a text never fails.
long long inspectorRoundedInteger(double value);

// value × 100, rounded half away from zero, then "%" ("-50%", "13%").
std::string inspectorPercentText(double fraction);
// value × referenceSize, rounded half away from zero, then " px" (referenceSize 1 for a value
// already in pixels).
std::string inspectorPixelText(double value, double referenceSize = 1);
// A duration with one decimal (or `decimals`), then "s" ("0.3s", "2.0s"; "0.25s" with 2).
std::string inspectorSecondsText(double seconds, int decimals = 1);

// The tooltip of an inspector slider by its exact label; labels without an entry of their own
// get "Adjust <label in lower case> for the selected element.".
std::string inspectorSliderHelpText(std::string_view label);
// The tooltip of an inspector switch by its exact label; labels without an entry of their own get
// "Turn <label in lower case> on or off.".
std::string inspectorToggleHelpText(std::string_view label);

// A typed number field's text read as a plain finite decimal (digits, sign, point, exponent);
// none for anything else: blank space, hexadecimal, "inf" or "nan", or a value out of range.
std::optional<double> parsePlainDecimal(std::string_view text);
// A value typed into a small field that clamps what it is given: the whole text must be a
// C-locale number (point decimal, optional sign and exponent, no spaces); an overflowing one
// ("1e999") and the infinities pass, not-a-number does not.
std::optional<double> parseTypedNumber(std::string_view text);

// "#RRGGBB" of the colour's components clamped to 0…1, rounded halves away from zero; alpha is
// not shown.
std::string timelineHexText(const TimelineRGBAColor& color);

// Six hex digits, with or without one leading "#", white space around them ignored; an opaque
// colour, or none for anything else.
std::optional<TimelineRGBAColor> timelineColorFromHex(std::string_view text);

}  // namespace vexelo
