/*
 * Decodes and encodes UTF-8 and, on top of that, repairs, counts, cuts and trims text. One strict
 * decoder underlies the validity check, the repair and the grouping of code points into
 * user-perceived characters, so these agree on what counts as malformed. Trimming works on raw
 * bytes instead and matches the whitespace sequences directly. No state is kept between calls, and
 * a byte index passed to the decoder or the whitespace test must lie below the text's size.
 */
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

// The lead byte's high bits give the length and its low bits start the value; each continuation
// byte then adds six bits. For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC, with length 3.
std::optional<UTF8Scalar> decodeUTF8Scalar(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return UTF8Scalar{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs the chosen length. C0 80 decodes to 0, below the two-byte
    // minimum of 0x80, so this overlong form is turned down.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Tested before the loop, which then reads the continuation bytes without checking for the end
    // again.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return UTF8Scalar{value, length};
}

// Each branch takes the shortest form that holds the value, as the decoder demands: 0xE9 becomes
// C3 A9. Surrogates and values past U+10FFFF are not tested for, so the caller must pass a real
// scalar.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isValidUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto scalar = decodeUTF8Scalar(text, i);
        if (!scalar) return false;
        i += scalar->length;
    }
    return true;
}

std::string validUTF8(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        if (const auto scalar = decodeUTF8Scalar(text, i)) {
            out.append(text.substr(i, scalar->length));
            i += scalar->length;
        } else {
            appendUTF8(out, U'\uFFFD');
            // Only one byte is skipped, so a good sequence right after a broken one is still
            // found. A truncated E2 82 gives two replacement characters.
            ++i;
        }
    }
    return out;
}

std::string latin1ToUTF8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    // The cast matters where char is signed: 0xE9 would otherwise widen to a huge code point.
    for (const char c : latin1) appendUTF8(out, static_cast<unsigned char>(c));
    return out;
}

namespace {

struct PerceivedScalar {
    char32_t value;
    std::size_t length;
};

// The code point at byte i of UTF-8 text and its length; a malformed byte stands for itself.
PerceivedScalar scalarAt(std::string_view text, std::size_t i) {
    if (const auto scalar = decodeUTF8Scalar(text, i)) return {scalar->value, scalar->length};
    // The resulting 0x80 to 0xFF lies below the combining ranges, so a bad byte begins a character
    // of its own unless a joiner precedes it.
    return {static_cast<unsigned char>(text[i]), 1};
}

bool inRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// Marks that belong to the character before them.
bool extendsCharacter(char32_t c) {
    return inRange(c, 0x0300, 0x036F) || inRange(c, 0x0483, 0x0489) || inRange(c, 0x0591, 0x05BD) ||
           inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || inRange(c, 0x0900, 0x0903) ||
           inRange(c, 0x093A, 0x094F) || inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) ||
           inRange(c, 0x200C, 0x200D) || inRange(c, 0x20D0, 0x20FF) || inRange(c, 0x3099, 0x309A) ||
           inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F) ||
           inRange(c, 0x1F3FB, 0x1F3FF) || inRange(c, 0xE0020, 0xE007F) ||
           inRange(c, 0xE0100, 0xE01EF);
}

bool isRegionalIndicator(char32_t c) {
    return inRange(c, 0x1F1E6, 0x1F1FF);
}

constexpr char32_t zeroWidthJoiner = 0x200D;

}  // namespace

namespace {

// The byte after the user-perceived character that starts at `i`.
std::size_t perceivedCharacterEnd(std::string_view text, std::size_t i) {
    PerceivedScalar first = scalarAt(text, i);
    i += first.length;
    char32_t previous = first.value;
    // Set from the first code point only and cleared by whatever joins it, so indicators group in
    // twos: four in a row make two characters, not one.
    bool flagPairOpen = isRegionalIndicator(first.value);
    while (i < text.size()) {
        const PerceivedScalar next = scalarAt(text, i);
        // CR and LF accept no marks, so a mark after a line break begins a character of its own. A
        // joiner attaches as a mark and then draws in whatever code point follows it.
        const bool joins =
            (previous == U'\r' && next.value == U'\n') ||
            (previous != U'\r' && previous != U'\n' && extendsCharacter(next.value)) ||
            previous == zeroWidthJoiner || (flagPairOpen && isRegionalIndicator(next.value));
        if (!joins) break;
        flagPairOpen = false;
        previous = next.value;
        i += next.length;
    }
    return i;
}

}  // namespace

std::string userPerceivedPrefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t characters = 0; i < text.size() && characters < count; ++characters)
        i = perceivedCharacterEnd(text, i);
    return std::string(text.substr(0, i));
}

std::size_t userPerceivedLength(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) i = perceivedCharacterEnd(text, i);
    return characters;
}

namespace {

// The byte length of a whitespace or newline character at `i`, or 0. The characters are
// those of the Unicode separator categories plus U+0009…U+000D and U+0085.
std::size_t newlineOrSpaceLength(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    std::size_t left = s.size() - i;
    if (c == 0xC2 && left >= 2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;
    // The two-byte forms are tested above this exit, so a no-break space at the very end of the
    // text is still recognised.
    if (left < 3) return 0;
    unsigned char c1 = at(i + 1), c2 = at(i + 2);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) &&
        c2 >= 0x80)
        return 3;                                         // U+2000…U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
    return 0;
}

// The byte length of a whitespace or newline character that ends at `end` (exclusive), or 0.
std::size_t trailingWhitespaceLength(std::string_view s, std::size_t end) {
    // Tries each length back from the end and accepts only a character that fills the gap exactly.
    // For E3 80 80 the first two tries give 0, since 0x80 starts no whitespace, and the third
    // gives 3.
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (end < n) break;
        if (newlineOrSpaceLength(s, end - n) == n) return n;
    }
    return 0;
}

}  // namespace

std::size_t whitespaceOrNewlineLength(std::string_view text, std::size_t at) {
    return newlineOrSpaceLength(text, at);
}

std::string_view trimmedWhitespaceAndNewlinesView(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    // Text made of whitespace alone is used up here; begin then equals end, the second loop is
    // skipped and the result is an empty view.
    while (begin < end) {
        std::size_t n = newlineOrSpaceLength(s.substr(0, end), begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t n = trailingWhitespaceLength(s.substr(0, end), end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    // The view points into the caller's bytes and is valid only as long as they are.
    return s.substr(begin, end - begin);
}

std::string trimmedWhitespaceAndNewlines(std::string_view s) {
    return std::string(trimmedWhitespaceAndNewlinesView(s));
}

}  // namespace vexelo
