/*
 * Splits text into user-perceived characters with ICU and compares texts by edit distance over
 * them. Input is made well-formed UTF-8 before segmentation, and both the list and the count go
 * through the same range walker, so they agree. textSimilarity chains the rest: lower-case, split,
 * measure the distance, scale by the longer length. The one piece of lasting state is a break
 * iterator per thread, which each walk points at its text and detaches at the end.
 */
#include "Vexelo/Privacy/Text/TextSimilarity.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

// Creating a break iterator loads ICU's rules; each thread keeps its own (they are not shared).
icu::BreakIterator& graphemeIterator() {
    // If loading throws, the variable stays uninitialised and the thread's next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made)
            throw std::runtime_error("The text segmentation rules could not be loaded.");
        return made;
    }();
    return *iterator;
}

// Calls `each(begin, end)` with the byte range of every user-perceived character of well-formed
// UTF-8 text.
template <class Each>
void forEachGraphemeRange(std::string_view text, Each&& each) {
    if (text.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("Text could not be segmented.");
    // This iterator is the thread's only one, so `each` must not segment text itself: a nested
    // call would repoint it in the middle of the walk. The callbacks here only append or count.
    icu::BreakIterator& iterator = graphemeIterator();
    iterator.setText(utext, status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        throw std::runtime_error("Text could not be segmented.");
    }
    // Over a UTF-8 UText the boundaries are byte offsets, so they can index the string directly.
    // An "e" with a combining acute accent followed by "x" gives [0, 3) and [3, 4).
    std::int32_t begin = iterator.first();
    for (std::int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
         begin = end, end = iterator.next())
        each(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    // The iterator keeps its own copy of the UText; detach it from ours before closing.
    iterator.setText(icu::UnicodeString());
    utext_close(utext);
}

// Lets editDistance treat composed and decomposed spellings as equal. An ICU error hands the
// character back unchanged, so a comparison never fails for it.
std::string canonicalComposition(const std::string& character) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return character;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(character);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return character;
    // ICU calls do nothing when handed a failed status, so an error from the check above must be
    // cleared for normalize to run.
    status = U_ZERO_ERROR;
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status)) return character;
    std::string out;
    composed.toUTF8String(out);
    return out;
}

}  // namespace

std::vector<std::string> userPerceivedCharacters(std::string_view text) {
    const std::string valid = isValidUTF8(text) ? std::string(text) : validUTF8(text);
    std::vector<std::string> characters;
    // Each character takes at least one byte, so the byte size is an upper bound on the count.
    characters.reserve(valid.size());
    forEachGraphemeRange(valid, [&](std::size_t begin, std::size_t end) {
        // The ranges refer to `valid`, whose offsets may differ from those of `text` after a
        // repair.
        characters.emplace_back(valid.substr(begin, end - begin));
    });
    return characters;
}

std::size_t userPerceivedCharacterCount(std::string_view text) {
    const std::string valid = isValidUTF8(text) ? std::string(text) : validUTF8(text);
    std::size_t count = 0;
    forEachGraphemeRange(valid, [&](std::size_t, std::size_t) { ++count; });
    return count;
}

std::string lowercasedText(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale keeps the result independent of the machine's language; Turkish rules, for
    // instance, lower-case "I" to a dotless letter.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// Levenshtein distance with unit costs, keeping two rows of the table instead of all of it. Time
// grows with the product of the lengths, memory for the rows with the length of `b`.
std::int64_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty()) return static_cast<std::int64_t>(b.size());
    if (b.empty()) return static_cast<std::int64_t>(a.size());
    std::vector<std::string> left(a.size());
    std::vector<std::string> right(b.size());
    std::transform(a.begin(), a.end(), left.begin(), canonicalComposition);
    std::transform(b.begin(), b.end(), right.begin(), canonicalComposition);

    std::vector<std::int64_t> previous(right.size() + 1);
    std::vector<std::int64_t> current(right.size() + 1);
    // Row zero: building the first j characters of `right` from nothing takes j insertions.
    for (std::size_t j = 0; j <= right.size(); ++j) previous[j] = static_cast<std::int64_t>(j);
    for (std::size_t i = 1; i <= left.size(); ++i) {
        current[0] = static_cast<std::int64_t>(i);
        for (std::size_t j = 1; j <= right.size(); ++j) {
            const std::int64_t substitution =
                previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            // The cheapest of deleting from `left`, inserting from `right`, and substituting,
            // which is free for equal characters. For "cat" and "cart" the last row is 3 2 1 1 1,
            // so the distance is 1.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // The swap after each row leaves the finished one in `previous`; `current` holds the row
    // before it.
    return previous[right.size()];
}

// Ignores case and runs from 0 to 1: "Cat" and "cart" differ by one edit over four characters and
// give 0.75. Two empty texts count as equal and one empty text as wholly different, which also
// keeps the divisor above zero.
double textSimilarity(std::string_view a, std::string_view b) {
    const std::string lowerA = lowercasedText(a);
    const std::string lowerB = lowercasedText(b);
    if (lowerA == lowerB) return 1.0;
    if (lowerA.empty() || lowerB.empty()) return 0.0;
    const std::vector<std::string> left = userPerceivedCharacters(lowerA);
    const std::vector<std::string> right = userPerceivedCharacters(lowerB);
    const double longer = static_cast<double>(std::max(left.size(), right.size()));
    const double similarity = 1.0 - static_cast<double>(editDistance(left, right)) / longer;
    return similarity < 0 ? 0.0 : similarity;
}

}  // namespace vexelo
