/*
 * Masks sensitive values for display, grows and flips recognised boxes, and classifies text as web
 * addresses, sign-in addresses or file paths. The masks clean the value first where the kind calls
 * for it, split it with userPerceivedCharacters, and join a few leading and trailing characters
 * around a separator, so a cut never lands inside a multi-byte character. The address tests
 * lower-case their text before matching, because their patterns list small letters only. No call
 * depends on an earlier one; the shared state is function-local patterns, compiled on first use
 * and only searched afterwards.
 */
#include "Vexelo/Privacy/Text/SensitiveText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Text/SensitiveTextPattern.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace {

icu::UnicodeString unicodeOf(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < characters.size(); ++i) out += characters[i];
    return out;
}

// The first `head` and last `tail` characters around `separator`; the two may overlap.
std::string maskedAround(const std::vector<std::string>& characters, std::size_t head,
                         std::string_view separator, std::size_t tail) {
    const std::size_t n = characters.size();
    return joined(characters, 0, std::min(head, n)) + std::string(separator) +
           joined(characters, n - std::min(tail, n), n);
}

// Splits once at the first "@" that has text before it, dropping empty parts.
std::vector<std::string> emailParts(const std::vector<std::string>& characters) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    std::size_t i = 0;
    for (; i < characters.size(); ++i) {
        if (characters[i] != "@") continue;
        const bool appended = i > start;
        if (appended) parts.push_back(joined(characters, start, i));
        start = i + 1;
        if (appended && parts.size() == 1) break;
    }
    if (start < characters.size()) parts.push_back(joined(characters, start, characters.size()));
    return parts;
}

}  // namespace

std::string maskedRedactionPreview(std::string_view value, TimelineRedactionKind kind) {
    static const SensitiveTextPattern nonDigit("[^0-9]");
    static const SensitiveTextPattern whiteSpaceRun("\\s+");
    static const SensitiveTextPattern nonAlphanumeric("[^0-9A-Za-z]");
    const std::string bullets(redactionBulletMask);
    switch (kind) {
        case TimelineRedactionKind::email: {
            const std::vector<std::string> characters = userPerceivedCharacters(value);
            const std::vector<std::string> parts = emailParts(characters);
            if (parts.size() == 2)
                return joined(userPerceivedCharacters(parts[0]), 0, 2) + "...@" + parts[1];
            return joined(characters, 0, 2) + "...";
        }
        // Only ASCII digits count, so punctuation and spaces neither show nor help reach the
        // minimum of five: "+1 555 010 9999" reduces to 15550109999 and shows as "15 ... 99".
        case TimelineRedactionKind::phoneNumber: {
            const auto digits = userPerceivedCharacters(nonDigit.removedFrom(value));
            return digits.size() >= 5 ? maskedAround(digits, 2, " ... ", 2) : bullets;
        }
        case TimelineRedactionKind::apiKey:
        case TimelineRedactionKind::token:
        case TimelineRedactionKind::credential: {
            // Below 16 characters the first and last four would show more than half the value.
            const auto characters = userPerceivedCharacters(value);
            return characters.size() >= 16 ? maskedAround(characters, 4, "...", 4) : bullets;
        }
        case TimelineRedactionKind::businessIdentifier: {
            const auto characters = userPerceivedCharacters(whiteSpaceRun.removedFrom(value));
            return characters.size() >= 5 ? maskedAround(characters, 3, " ... ", 3) : bullets;
        }
        // Separators go before the length test: "AB-12 34" is judged as the six characters AB1234
        // and shows as "AB ... 34".
        case TimelineRedactionKind::personalIdentifier: {
            const auto characters = userPerceivedCharacters(nonAlphanumeric.removedFrom(value));
            return characters.size() >= 5 ? maskedAround(characters, 2, " ... ", 2) : bullets;
        }
        // Surrounding white space is trimmed before counting. Seven to 24 characters show three at
        // each end, so "abcdefg" gives "abc...efg"; from 25 on, six at each end.
        case TimelineRedactionKind::custom: {
            const auto characters = userPerceivedCharacters(trimmedWhitespaceAndNewlines(value));
            if (characters.size() < 7) return bullets;
            return characters.size() > 24 ? maskedAround(characters, 6, "...", 6)
                                          : maskedAround(characters, 3, "...", 3);
        }
    }
    // Reached for a kind value that matches no case, so the fallback shows nothing of the value.
    return bullets;
}

TimelineNormalizedRect recognizedTextRegion(const TimelineNormalizedRect& box) {
    const double x = box.x - 0.01;
    const double y = box.y - 0.008;
    const double w = box.width + 0.02;
    const double h = box.height + 0.016;
    // With the origin at the bottom, the box's upper edge is y + h, so its distance from the top
    // is 1 - y - h. A box with y 0.2 and height 0.05 grows to y 0.192 and h 0.066, giving a top of
    // 0.742.
    const double top = 1 - y - h;
    TimelineNormalizedRect region;
    region.x = std::min(1.0, std::max(0.0, x));
    // Height has to be settled before y, and x before width, since each later limit is computed
    // from the earlier result.
    region.height = std::min(1.0, std::max(0.02, h));
    region.y = std::min(std::max(0.0, top), 1 - region.height);
    region.width = std::min(std::max(0.02, w), 1 - region.x);
    return region;
}

bool looksLikeURL(std::string_view text) {
    static const SensitiveTextPattern scheme("^[a-z][a-z0-9+\\-.]*://");
    static const SensitiveTextPattern domainWord("\\b[a-z0-9\\-]+\\.[a-z]{2,}\\b");
    const std::string lower = lowercasedText(text);
    if (scheme.foundIn(lower)) return true;
    if (!domainWord.foundIn(lower)) return false;
    if (!lower.empty() && lower.back() == '.') return false;
    if (contains(lower, "/") || contains(lower, "://")) return true;
    return contains(lower, "www.");
}

bool looksLikeAuthenticationURL(std::string_view text) {
    // The parameter name must directly follow "?" or "&" and have a value: "?code=ab" matches,
    // "?zipcode=ab" and "?code=" do not.
    static const SensitiveTextPattern credentialQuery(
        "[?&](?:access_token|auth_token|code|credential|key|secret|signature|sig|ticket|token)="
        "[^&#\\s]+");
    if (!looksLikeURL(text)) return false;
    const std::string lower = lowercasedText(text);
    // Steps are sought as substrings of the whole address, so "/login/step2" counts as well as
    // "/login".
    for (std::string_view step :
         {"/oauth", "/authorize", "/login", "/signin", "/sign-in", "/sso", "/callback", "/device"})
        if (contains(lower, step)) return true;
    return credentialQuery.foundIn(lower);
}

// Not exclusive with looksLikeURL: "example.com/a/b" passes both, so a caller that needs a single
// class must choose the order of the tests.
bool looksLikeFilePath(std::string_view text) {
    static const SensitiveTextPattern backslashName("\\\\[A-Za-z0-9_\\-]+");
    static const SensitiveTextPattern slashedSegments(
        "^[A-Za-z0-9_.\\-]+(?:/[A-Za-z0-9_.\\-]+){2,}$");
    for (std::string_view prefix : {"/", "./", "../", "~/"})
        if (startsWith(text, prefix)) return true;
    // Tested before spaces are refused, so that "C:\My Files" still counts as a path.
    if (contains(text, "\\") && backslashName.foundIn(text)) return true;
    if (contains(text, " ")) return false;
    // A relative path needs at least two slashes with a name after each: "src/app/main.cpp"
    // passes, "and/or" does not.
    if (contains(text, "/")) return slashedSegments.foundIn(text);
    return false;
}

double shannonEntropy(std::string_view text) {
    if (text.empty()) return 0;
    // Canonically equivalent characters count as one.
    UErrorCode status = U_ZERO_ERROR;
    // Composing first gives an accented letter the same map key whether it was written as one code
    // point or as a base letter plus a combining mark. If ICU reports an error, the raw text is
    // counted instead.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string composed(text);
    if (U_SUCCESS(status)) {
        const icu::UnicodeString normalized = nfc->normalize(unicodeOf(text), status);
        if (U_SUCCESS(status)) {
            composed.clear();
            normalized.toUTF8String(composed);
        }
    }
    std::map<std::string, std::size_t> counts;
    std::size_t n = 0;
    for (std::string& character : userPerceivedCharacters(composed)) {
        ++counts[std::move(character)];
        ++n;
    }
    if (n == 0) return 0;
    double entropy = 0;
    for (const auto& [character, count] : counts) {
        // Shannon's sum of -p log2 p over the distinct characters: "aabb" has two at p = 0.5 and
        // gives 1 bit, "abcd" gives 2, and a single repeated character gives 0. Every count is at
        // least 1, so log2 never sees zero.
        const double p = static_cast<double>(count) / static_cast<double>(n);
        entropy -= p * std::log2(p);
    }
    return entropy;
}

}  // namespace vexelo
