/*
 * Wraps ICU regular expressions for UTF-8 callers. The constructor compiles the pattern once, and
 * each search converts its text to UTF-16, makes its own matcher from the shared pattern and
 * converts any result back. Bad patterns throw at construction, whereas errors during a search
 * become the method's neutral answer.
 */
#include "Vexelo/Privacy/Text/SensitiveTextPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <optional>
#include <stdexcept>

namespace vexelo {

namespace {

// The byte count is narrowed to 32 bits, so a text must stay below 2 GiB.
icu::UnicodeString unicodeText(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

// Defined here so that the ICU types stay out of the header.
struct SensitiveTextPattern::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

SensitiveTextPattern::SensitiveTextPattern(const char* pattern, LetterCase letterCase)
    : m_compiled(std::make_unique<Compiled>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const std::uint32_t flags = letterCase == LetterCase::insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    m_compiled->pattern.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern),
                                                         flags, parseError, status));
    if (U_FAILURE(status) || !m_compiled->pattern)
        throw std::logic_error(std::string("Invalid pattern: ") + pattern);
}

// The destructor and moves are defaulted at a point where Compiled is complete, as unique_ptr
// needs for deletion; in the header they would not compile. A moved-from pattern holds no compiled
// state and may only be assigned to or destroyed.
SensitiveTextPattern::~SensitiveTextPattern() = default;
SensitiveTextPattern::SensitiveTextPattern(SensitiveTextPattern&&) noexcept = default;
SensitiveTextPattern& SensitiveTextPattern::operator=(SensitiveTextPattern&&) noexcept = default;

// Searches anywhere in the text unless the pattern itself anchors. A failed search also answers
// false, and the status test comes first so that a matcher that was not created is never used.
bool SensitiveTextPattern::foundIn(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to its input; it must outlive the matcher.
    const icu::UnicodeString input = unicodeText(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

std::optional<std::string> SensitiveTextPattern::firstMatchIn(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicodeText(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    // Without an index, group gives the whole match, not a capture group.
    const icu::UnicodeString found = matcher->group(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    found.toUTF8String(out);
    return out;
}

std::string SensitiveTextPattern::removedFrom(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicodeText(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);
    // An empty replacement deletes every match: "[^0-9]" turns "a1 b2" into "12".
    const icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    replaced.toUTF8String(out);
    return out;
}

}  // namespace vexelo
