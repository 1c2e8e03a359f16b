/*
 * Finds a picture size by scanning the SVG text for attributes, without parsing it as XML.
 * svgIntrinsicSize asks svgAttributeValue for width and height and turns to the viewBox only when
 * one of them is not usable. Lengths pass through parseSVGLength, the viewBox is split at
 * separators, and both end in wholeNumber. Failure travels as an empty optional, so an unreadable
 * width counts the same as an absent one. Nothing is kept between calls.
 */
#include "Vexelo/Model/SVGIntrinsicSize.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

char foldedASCII(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isRegexSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Folds both sides, so "viewBox" finds "VIEWBOX" as well; only ASCII letters are folded. The
// length check comes first because the loop indexes text without a bound of its own.
bool matchesNameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (at + name.size() > text.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (foldedASCII(text[at + i]) != foldedASCII(name[i])) return false;
    return true;
}

// `name`, blank space, "=", blank space, then a non-empty value in `quote`s.
std::optional<std::string> quotedValueAt(std::string_view text, std::size_t at,
                                         std::string_view name, char quote) {
    if (!matchesNameAt(text, at, name)) return std::nullopt;
    std::size_t i = at + name.size();
    while (i < text.size() && isRegexSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return std::nullopt;
    ++i;
    while (i < text.size() && isRegexSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != quote) return std::nullopt;
    const std::size_t valueStart = ++i;
    const std::size_t close = text.find(quote, valueStart);
    // An empty value fails here, and firstQuotedValue then goes on scanning: width="" followed by
    // width="5" gives "5".
    if (close == std::string_view::npos || close == valueStart) return std::nullopt;
    return std::string(text.substr(valueStart, close - valueStart));
}

std::optional<std::string> firstQuotedValue(std::string_view name, std::string_view text,
                                            char quote) {
    // An empty name would match at every offset and turn any "=" with a quoted value into a hit.
    if (name.empty()) return std::nullopt;
    // Adding on the left instead of subtracting from text.size() keeps the unsigned sum from
    // wrapping when the text is shorter than the name.
    for (std::size_t at = 0; at + name.size() <= text.size(); ++at) {
        if (auto value = quotedValueAt(text, at, name, quote)) return value;
    }
    return std::nullopt;
}

// Reads the whole text as a decimal number (an optional sign, digits, fraction, exponent);
// independent of the process locale.
std::optional<double> wholeNumber(std::string_view text) {
    // std::from_chars takes a leading minus but not a plus.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses leftovers: "1.2.3" is read as 1.2 up to the second dot and so gives
    // none. A value out of double's range sets the error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Digits of other scripts and other characters that denote numbers (superscripts, fractions,
// Roman numerals, circled numbers). They belong to a length's number, which then does not read.
bool isOtherNumberCharacter(char32_t c) {
    // Each entry is the zero of ten consecutive digits, so 0x0660 stands for 0x0660 to 0x0669.
    static constexpr char32_t digitZeros[] = {
        0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66,
        0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
    for (char32_t zero : digitZeros)
        if (c >= zero && c <= zero + 9) return true;
    return c == 0x00B2 || c == 0x00B3 || c == 0x00B9 || (c >= 0x00BC && c <= 0x00BE) ||
           c == 0x2070 || (c >= 0x2074 && c <= 0x2079) || (c >= 0x2080 && c <= 0x2089) ||
           (c >= 0x2150 && c <= 0x2189) || (c >= 0x2460 && c <= 0x249B) ||
           (c >= 0x2776 && c <= 0x2793) || c == 0x3007 || (c >= 0x3021 && c <= 0x3029);
}

// The length in bytes of a UTF-8 sequence starting with `lead` and its code point, or 0.
std::size_t decodeUTF8(std::string_view text, std::size_t at, char32_t& value) {
    const auto scalar = decodeUTF8Scalar(text, at);
    if (!scalar) return 0;
    value = scalar->value;
    return scalar->length;
}

}  // namespace

std::optional<std::string> svgAttributeValue(std::string_view name, std::string_view text) {
    // The whole text is searched for double quotes first, so a later width="7" wins over an
    // earlier width='5'.
    if (auto value = firstQuotedValue(name, text, '"')) return value;
    return firstQuotedValue(name, text, '\'');
}

std::optional<double> parseSVGLength(std::string_view text) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    // The empty test must come first, since back() on an empty string is undefined.
    if (trimmed.empty() || trimmed.back() == '%') return std::nullopt;
    std::size_t run = 0;
    // Measures the leading run that belongs to the number. "120px" stops at the p with a run of 3;
    // "12²" takes in both bytes of the superscript, so wholeNumber refuses it instead of returning
    // 12.
    while (run < trimmed.size()) {
        const char c = trimmed[run];
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+') {
            ++run;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = decodeUTF8(trimmed, run, codePoint);
        if (length > 1 && isOtherNumberCharacter(codePoint)) {
            run += length;
            continue;
        }
        break;
    }
    // The substring is a temporary that lives until the call is done, and the result is a plain
    // number that holds no view into it.
    const std::optional<double> value = wholeNumber(trimmed.substr(0, run));
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

std::optional<SVGSize> svgIntrinsicSize(std::string_view text) {
    const auto lengthOf = [&](std::string_view name) -> std::optional<double> {
        const std::optional<std::string> value = svgAttributeValue(name, text);
        return value ? parseSVGLength(*value) : std::nullopt;
    };
    const std::optional<double> width = lengthOf("width");
    const std::optional<double> height = lengthOf("height");

    std::optional<SVGSize> size;
    if (width && height) {
        size = SVGSize{*width, *height};
    } else if (const std::optional<std::string> viewBox = svgAttributeValue("viewBox", text)) {
        std::vector<double> numbers;
        std::size_t start = 0;
        const std::string_view box = *viewBox;
        // The last piece sets start to size + 1, which ends the loop. Neighbouring separators, as
        // in "0, 0", leave empty pieces that the end > start test skips.
        while (start <= box.size()) {
            std::size_t end = box.find_first_of(" ,\n\t", start);
            if (end == std::string_view::npos) end = box.size();
            if (end > start) {
                if (auto number = wholeNumber(box.substr(start, end - start)))
                    numbers.push_back(*number);
            }
            start = end + 1;
        }
        // Both extents must be above 0 because they serve as divisors below. With viewBox "0 0 200
        // 100", a width of 50 alone gives a height of 100 * 50 / 200 = 25, and a height of 50
        // alone gives a width of 100.
        if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) {
            const double boxWidth = numbers[2], boxHeight = numbers[3];
            if (width)
                size = SVGSize{*width, boxHeight * *width / boxWidth};
            else if (height)
                size = SVGSize{boxWidth * *height / boxHeight, *height};
            else
                size = SVGSize{boxWidth, boxHeight};
        }
    }
    // A size of "1e400" or an infinite viewBox has no use as a picture size.
    if (size && !(std::isfinite(size->width) && std::isfinite(size->height))) return std::nullopt;
    return size;
}

}  // namespace vexelo
