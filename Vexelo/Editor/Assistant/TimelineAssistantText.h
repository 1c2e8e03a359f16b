#pragma once

// The text rules the assistant's commands share: trimming white space and line breaks, Unicode
// lower case independent of the locale, splitting at white space, and reading a whole text as
// a decimal number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

std::string_view assistantTrimmed(std::string_view text);
std::string assistantLowercased(std::string_view text);
// The pieces between runs of white space, none empty.
std::vector<std::string_view> assistantWhitespacePieces(std::string_view text);
// The text after its first white-space-separated piece (leading white space included).
std::string_view assistantTextAfterFirstPiece(std::string_view text);
// The whole text as a double: an optional sign, digits with an optional fraction and exponent,
// or "inf", "infinity" and "nan" in any case; nothing when any character is left over. A value
// too large for a double reads as an infinity.
std::optional<double> readAssistantDecimal(std::string_view text);
std::string assistantReplacingAll(std::string_view text, std::string_view from,
                                  std::string_view to);
bool assistantContains(std::string_view text, std::string_view part);
// The text with its first letter in upper case when that is an ASCII letter: "bottom" → "Bottom".
std::string assistantCapitalized(std::string_view text);

}  // namespace vexelo
