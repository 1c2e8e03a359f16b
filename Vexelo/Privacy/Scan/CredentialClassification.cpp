// Which recognised lines look like credentials, and the matches and log line of one frame.

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Scan/SecretWords.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/SensitiveTextPattern.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace {

using namespace secret_words;

bool hasWhiteSpace(const icu::UnicodeString& text) {
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if (u_isUWhiteSpace(text.char32At(i))) return true;
    return false;
}

TimelineNormalizedRect unitedBoxes(const TimelineNormalizedRect& a,
                                   const TimelineNormalizedRect& b) {
    const double left = std::min(a.x, b.x);
    const double bottom = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double top = std::max(a.y + a.height, b.y + b.height);
    return {left, bottom, right - left, top - bottom};
}

// Lower-case letters, upper-case letters, numbers and the six token symbols; a character counts
// in the first class it belongs to.
int characterClassCount(const std::vector<std::string>& characters) {
    bool present[4] = {false, false, false, false};
    for (const std::string& character : characters) {
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(character);
        if (unicode.isEmpty()) continue;
        const UChar32 c = unicode.char32At(0);
        if (u_isULowercase(c)) {
            present[0] = true;
        } else if (u_isUUppercase(c)) {
            present[1] = true;
        } else if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
            present[2] = true;
        } else if (character.size() == 1 &&
                   std::string_view("_-./+=").find(character[0]) != std::string_view::npos) {
            present[3] = true;
        }
    }
    return static_cast<int>(std::count(std::begin(present), std::end(present), true));
}

// A recognised box (origin at the bottom left) with its origin at the top left.
TimelineNormalizedRect recognizedLineRegion(const TimelineNormalizedRect& box) {
    const double y = std::clamp(1 - box.y - box.height, 0.0, 1.0);
    return {std::clamp(box.x, 0.0, 1.0), y,
            std::clamp(box.width, 0.0, 1.0 - std::clamp(box.x, 0.0, 1.0)),
            std::clamp(box.height, 0.0, 1.0 - y)};
}

// The box of bytes [begin, end) of the words (white space left out) in a reading's boxes: the
// characters' own where the recogniser gave them, else the words' cut in proportion (a terminal's
// characters are all as wide).
std::optional<TimelineNormalizedRect> boxOfBytes(
    const TimelineApiKeyAnalyzer::RecognizedTextCandidate& candidate,
    const std::vector<std::string>& words, const JoinedWords& joined, std::size_t begin,
    std::size_t end) {
    if (end <= begin) return std::nullopt;
    if (candidate.characterBoxes.size() == joined.size()) {
        TimelineNormalizedRect box = candidate.characterBoxes[begin];
        for (std::size_t k = begin + 1; k < end; ++k)
            box = unitedBoxes(box, candidate.characterBoxes[k]);
        // Top and bottom from the row's type, not from each box: most characters stand on the
        // baseline and a quarter reach the height of capitals; ascenders rise a sixth of that
        // higher and descenders go a third below, whether the characters read so far have them
        // or not. The recogniser now and then gives a character a box over two rows (beside a
        // cursor's block) or a few pixels too high.
        std::vector<double> heights;
        for (std::size_t k = begin; k < end; ++k)
            heights.push_back(candidate.characterBoxes[k].height);
        std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                         heights.end());
        const double usual = heights[heights.size() / 2];
        std::vector<double> bottoms;
        std::vector<double> tops;
        for (std::size_t k = begin; k < end; ++k)
            if (candidate.characterBoxes[k].height <= 1.6 * usual) {
                bottoms.push_back(candidate.characterBoxes[k].y);
                tops.push_back(candidate.characterBoxes[k].y + candidate.characterBoxes[k].height);
            }
        if (bottoms.size() >= 4) {
            const auto middle = bottoms.begin() + static_cast<long>(bottoms.size() / 2);
            std::nth_element(bottoms.begin(), middle, bottoms.end());
            const double baseline = *middle;
            const auto quarter = tops.begin() + static_cast<long>(tops.size() / 4);
            std::nth_element(tops.begin(), quarter, tops.end(), std::greater<>());
            const double size = std::max(0.0, *quarter - baseline);
            box.y = baseline - 0.35 * size;
            box.height = 1.52 * size;
        }
        return box;
    }
    if (candidate.wordBoxes.size() != words.size()) return std::nullopt;
    std::optional<TimelineNormalizedRect> box;
    for (std::size_t w = joined.wordAt(begin); w <= joined.wordAt(end - 1); ++w) {
        TimelineNormalizedRect part = candidate.wordBoxes[w];
        const double size = static_cast<double>(words[w].size());
        const double from = static_cast<double>(std::max(begin, joined.start(w)) - joined.start(w));
        const double to = static_cast<double>(std::min(end, joined.start(w + 1)) - joined.start(w));
        part.x += part.width * from / size;
        part.width *= (to - from) / size;
        box = box ? unitedBoxes(*box, part) : part;
    }
    return box;
}

bool continuesWrappedKey(std::string_view word);

// Where each word of a reading stands across the line, from its characters' boxes or the word
// boxes, and the width of a character cell; none without boxes.
struct WordPlaces {
    std::vector<double> left;
    std::vector<double> right;
    // The furthest right any word before each reaches: the recogniser now and then boxes a word
    // inside the one before it.
    std::vector<double> reach;
    // Words that are a window's edge or a scroll bar read as a bar or two ("|", "||", "[").
    std::vector<bool> edge;
    // Words that read as pieces of a key.
    std::vector<bool> keyLike;
    // Where columns of text start on the frame: a word that starts at one starts a column.
    const std::vector<double>* columnStarts = nullptr;
    double cell = 0;
};

std::optional<WordPlaces> wordPlaces(const TimelineApiKeyAnalyzer::RecognizedTextCandidate& reading,
                                     const std::vector<std::string>& words,
                                     const JoinedWords& joined,
                                     const std::vector<double>* columnStarts = nullptr) {
    WordPlaces places;
    places.columnStarts = columnStarts;
    double inked = 0;
    std::size_t characters = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::optional<TimelineNormalizedRect> box =
            boxOfBytes(reading, words, joined, joined.start(w), joined.start(w + 1));
        if (!box) return std::nullopt;
        places.reach.push_back(
            places.right.empty() ? box->x : std::max(places.reach.back(), places.right.back()));
        places.edge.push_back(words[w].size() <= 2 &&
                              words[w].find_first_not_of("|[]!") == std::string::npos);
        // Of a word with a label, the value after its "=" or ":".
        const std::string_view value = std::string_view(words[w]).substr(
            words[w].find_last_of("=:") == std::string::npos ? 0 : words[w].find_last_of("=:") + 1);
        places.keyLike.push_back(value.size() >= 3 && continuesWrappedKey(value));
        places.left.push_back(box->x);
        places.right.push_back(box->x + box->width);
        inked += box->width;
        for (const char c : words[w]) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }
    if (characters == 0 || inked <= 0) return std::nullopt;
    places.cell = inked / static_cast<double>(characters);
    return places;
}

// Blank between two words, in character cells, from which they stand in two columns of text: a
// window beside the terminal, a comment after a value, a table's next column. The recogniser
// puts narrower ones inside a word (at a symbol, or for an underscore it missed: a cell).
constexpr double columnGap = 1.8;
// A quoted value holds its spaces; only a wider blank ends it.
constexpr double quotedColumnGap = 2.5;

bool columnBreakBefore(const WordPlaces& places, std::size_t word, double cells = columnGap) {
    if (word == 0 || word >= places.left.size()) return false;
    // A window's edge read as a bar stands in the blank between two columns: the blank runs
    // from the text before it to the text after it, and the column breaks before the edge.
    if (places.edge[word - 1]) return false;
    std::size_t next = word;
    while (next < places.left.size() && places.edge[next]) ++next;
    if (next == places.left.size()) next = word;
    if (places.left[next] - places.reach[word] < cells * places.cell) return false;
    // Between two pieces of a key the blank is more likely characters the recogniser did not
    // read, unless the next piece starts where other columns of the frame start.
    if (!places.keyLike[word - 1] || !places.keyLike[next]) return true;
    return places.columnStarts &&
           std::any_of(places.columnStarts->begin(), places.columnStarts->end(),
                       [&](double x) { return std::abs(x - places.left[next]) <= places.cell; });
}

// Where columns of text start on a frame: where three lines or more start, or words after a
// column's blank.
std::vector<double> columnStartsOf(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& lines) {
    std::vector<double> lefts;
    double cells = 0;
    std::size_t counted = 0;
    for (const TimelineApiKeyAnalyzer::RecognizedTextLine& line : lines) {
        if (line.candidates.empty()) continue;
        const std::vector<std::string> words =
            whiteSpaceSeparatedWords(trimmedWhitespaceAndNewlines(line.candidates.front().string));
        if (words.empty()) continue;
        lefts.push_back(line.boundingBox.x);
        const std::optional<WordPlaces> places =
            wordPlaces(line.candidates.front(), words, JoinedWords(words));
        if (!places) continue;
        cells += places->cell;
        ++counted;
        for (std::size_t w = 1; w < words.size(); ++w)
            if (places->left[w] - places->reach[w] >= columnGap * places->cell)
                lefts.push_back(places->left[w]);
    }
    std::vector<double> starts;
    if (counted == 0) return starts;
    const double cell = cells / static_cast<double>(counted);
    std::sort(lefts.begin(), lefts.end());
    for (std::size_t k = 0; k < lefts.size();) {
        std::size_t end = k;
        while (end < lefts.size() && lefts[end] - lefts[k] <= cell) ++end;
        if (end - k >= 3) starts.push_back(lefts[k + (end - k) / 2]);
        k = end;
    }
    return starts;
}

bool isQuoteByte(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const char c = text[at];
    if (c == '"' || c == '\'' || c == '`') return true;
    // The last byte of a curly quote (U+2018, U+2019, U+201C, U+201D).
    return at >= 2 && static_cast<unsigned char>(text[at - 2]) == 0xe2 &&
           static_cast<unsigned char>(text[at - 1]) == 0x80 &&
           std::string_view("\x98\x99\x9c\x9d").find(c) != std::string_view::npos;
}

// Whether a word at the start of the line below a key that filled its line reads as more of it:
// a key's characters (one misread, or one in sixteen of a long piece), no word, no label, no
// prompt. (A random piece often reads like words in camel case; what follows a wrapped key on its
// last row is a prompt, a command's words or the next line.)
bool continuesWrappedKey(std::string_view word) {
    std::size_t characters = 0;
    std::size_t misread = 0;
    for (const char c : word) {
        if ((static_cast<unsigned char>(c) & 0xc0) == 0x80) continue;
        ++characters;
        if (!isASCIIAlphanumeric(c) &&
            std::string_view("-_./+=~").find(c) == std::string_view::npos)
            ++misread;
    }
    if (characters == 0 || word.front() == '$' || word.front() == '#') return false;
    // An address is the command's next argument, never a key's rest, also where the recogniser
    // cut it after its scheme ("https: //api…").
    if (word.find("://") != std::string_view::npos || word.starts_with("//") ||
        ((word.starts_with("http") || word.starts_with("ftp")) &&
         word.find(':') != std::string_view::npos))
        return false;
    if (misread > std::max<std::size_t>(1, characters / 16)) return false;
    const std::size_t equals = word.find('=');
    if (equals != std::string_view::npos &&
        word.find_first_not_of('=', equals) != std::string_view::npos)
        return false;
    // A word of letters in one case, or a capital and lower-case letters, with vowels as a
    // language has them ("expires", "Next", "SESSION"): no key's piece. A key's run of letters
    // in one case has few ("IWFPFCGXI", "ybqwy"); hexadecimal digits are a key's.
    std::size_t upper = 0;
    std::size_t lower = 0;
    std::size_t other = 0;
    std::size_t vowels = 0;
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z')
            ++upper;
        else if (c >= 'a' && c <= 'z')
            ++lower;
        else
            ++other;
        vowels += std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
    }
    const bool capitalised = upper == 1 && word.front() >= 'A' && word.front() <= 'Z';
    const bool hexadecimal =
        upper == 0 && std::none_of(word.begin(), word.end(), [](char c) { return c > 'f'; });
    return !(other == 0 && word.size() >= 3 && (upper == 0 || lower == 0 || capitalised) &&
             !hexadecimal && 4 * vowels >= word.size());
}

// How many words at the start of a line read as more of a key that wrapped at the end of the
// line above: the leading key pieces, before the first word of another kind.
// Whether the pieces at the start of the row below a key could be more of it: eight characters
// or more, with a digit or letter cases that change as in a key.
bool startsLikeAKey(std::string_view word) {
    std::string letters;
    bool digit = false;
    for (const char c : word) {
        digit = digit || (c >= '0' && c <= '9');
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += c;
    }
    std::size_t changes = 0;
    for (std::size_t k = 1; k < letters.size(); ++k)
        changes += (letters[k - 1] >= 'a') != (letters[k] >= 'a');
    return word.size() >= 8 && (digit || (letters.size() > 1 && 4 * changes >= letters.size() - 1));
}

std::size_t leadingKeyPieces(const std::vector<std::string>& words) {
    std::size_t k = 0;
    // A short piece, even a misread one ("hoy"), where more of the key follows.
    const auto shortBeforeMore = [&](std::size_t at) {
        return words[at].size() <= 4 && at + 1 < words.size() && words[at + 1].size() > 4 &&
               continuesWrappedKey(words[at + 1]);
    };
    while (k < words.size() && (continuesWrappedKey(words[k]) || shortBeforeMore(k))) {
        ++k;
        // A closing quote ends the value: what follows is the command's next argument.
        if (isQuoteByte(words[k - 1], words[k - 1].size() - 1)) return k;
    }
    // The key filled the row up to a short piece at its end ("…hU3rnf lot").
    if (k > 0 && k + 1 == words.size() && words[k].size() <= 4) ++k;
    return k;
}

// Whether a short piece alone on the row below a key that filled its row reads as the key's rest
// ("aO3PXt"): a digit, letters of both cases or a key's symbol in it, as no word has them.
bool restLooksLikeAKey(std::string_view piece) {
    bool digit = false;
    bool upper = false;
    bool lower = false;
    bool symbol = false;
    for (const char c : piece) {
        digit = digit || (c >= '0' && c <= '9');
        upper = upper || (c >= 'A' && c <= 'Z');
        lower = lower || (c >= 'a' && c <= 'z');
        symbol = symbol || std::string_view("_-/+=").find(c) != std::string_view::npos;
    }
    return piece.size() >= 2 && (digit || (upper && lower) || symbol);
}

// One secret of one reading of a line.
struct FoundSecret {
    TimelineApiKeyAnalyzer::CredentialCandidate candidate;
    std::size_t length = 0;
};

constexpr std::string_view secretSummary = "High-entropy secret value detected";

// Every secret one reading holds, each with its box; a sign-in address is the whole line's.
std::vector<FoundSecret> secretsOfReading(
    const TimelineApiKeyAnalyzer::RecognizedTextCandidate& reading,
    const std::vector<double>* columnStarts = nullptr) {
    std::vector<FoundSecret> found;
    const std::string text = trimmedWhitespaceAndNewlines(reading.string);
    if (text.empty()) return found;
    const std::vector<std::string> words = whiteSpaceSeparatedWords(text);
    const JoinedWords joined(words);
    std::vector<TimelineApiKeyAnalyzer::SecretWords> secrets =
        TimelineApiKeyAnalyzer::secretWords(words);
    // A sign-in step's address hides the line where it carries values the words above do not
    // place ("?client_id=…&state=…"); the bare address of a sign-in page hides nothing.
    if (secrets.empty() && looksLikeAuthenticationURL(text) &&
        text.find('=', std::min(text.find('?'), text.find('#'))) != std::string::npos) {
        TimelineApiKeyAnalyzer::CredentialCandidate c{
            text,
            reading.confidence,
            {TimelineRedactionKind::token, "Sensitive authentication URL detected", 0.9},
            std::nullopt,
            text,
            0,
            std::nullopt,
            true};
        found.push_back({std::move(c), userPerceivedCharacterCount(text)});
        return found;
    }
    // Where each word starts in the reading.
    std::vector<std::size_t> wordStarts;
    for (std::size_t at = 0, w = 0; w < words.size(); ++w) {
        at = text.find(words[w], at);
        wordStarts.push_back(at);
        at += words[w].size();
    }
    // A token alone on its line that the recogniser cut into pieces with less than a cell between
    // them ("Hj 4hmzvHh MO: pEucq…"); a space of the screen leaves a cell and the glyphs' sides.
    if (secrets.empty() && words.size() >= 2 && words.size() <= 6 &&
        reading.wordBoxes.size() == words.size() &&
        std::none_of(words.begin(), words.end(), [](const std::string& w) {
            return (isPlainLowerCaseWord(w) && w.size() >= 3) ||
                   w.find_first_not_of('=', w.find('=')) != std::string::npos;
        })) {
        const TimelineNormalizedRect& first = reading.wordBoxes.front();
        const TimelineNormalizedRect& last = reading.wordBoxes.back();
        // A terminal's cell: the line's width over its characters, its spaces among them.
        const double character = (last.x + last.width - first.x) / static_cast<double>(text.size());
        bool close = true;
        for (std::size_t k = 1; k < words.size(); ++k) {
            const TimelineNormalizedRect& a = reading.wordBoxes[k - 1];
            close = close && reading.wordBoxes[k].x - (a.x + a.width) < character;
        }
        if (close)
            if (const std::optional<std::string> token = tokenWithoutMisreadings(joined.text()))
                if (const std::optional<TimelineApiKeyAnalyzer::SecretWords> cleaned =
                        wholeWordSecret(*token);
                    cleaned && cleaned->firstOffset == 0)
                    secrets.push_back({0, words.size() - 1, 0, words.back().size(), *token});
    }
    const std::optional<WordPlaces> places = wordPlaces(reading, words, joined, columnStarts);
    for (TimelineApiKeyAnalyzer::SecretWords secret : secrets) {
        const std::size_t start = wordStarts[secret.first] + secret.firstOffset;
        // A value ends at the column's blank: what the recogniser read beyond it is another
        // window's text or the rest of the command, never more of the value.
        if (places) {
            const bool quoted = start > 0 && isQuoteByte(text, start - 1);
            std::size_t cut = secret.first + 1;
            while (cut <= secret.last &&
                   !columnBreakBefore(*places, cut, quoted ? quotedColumnGap : columnGap))
                ++cut;
            if (cut <= secret.last) {
                const std::vector<std::string> before(words.begin(),
                                                      words.begin() + static_cast<long>(cut));
                bool found = false;
                for (const TimelineApiKeyAnalyzer::SecretWords& shorter :
                     TimelineApiKeyAnalyzer::secretWords(before))
                    if (shorter.first == secret.first &&
                        shorter.firstOffset == secret.firstOffset) {
                        secret = shorter;
                        found = true;
                        break;
                    }
                if (!found) continue;
            }
        }
        const std::size_t begin = joined.start(secret.first) + secret.firstOffset;
        const std::size_t end = joined.start(secret.last) + secret.lastEnd;
        // The column that holds it: the words between the blanks around it.
        std::size_t columnFirst = secret.first;
        std::size_t columnLast = secret.last;
        if (places) {
            while (columnFirst > 0 && !columnBreakBefore(*places, columnFirst)) --columnFirst;
            while (columnLast + 1 < words.size() && !columnBreakBefore(*places, columnLast + 1))
                ++columnLast;
        } else {
            columnFirst = 0;
            columnLast = words.size() - 1;
        }
        const std::size_t columnStart = wordStarts[columnFirst];
        const std::size_t columnEnd = wordStarts[columnLast] + words[columnLast].size();
        TimelineApiKeyAnalyzer::CredentialCandidate c;
        c.text = secret.text;
        c.confidence = reading.confidence;
        c.classification = {TimelineRedactionKind::credential, std::string(secretSummary), 0.8};
        c.box = boxOfBytes(reading, words, joined, begin, end);
        c.line = text.substr(columnStart, columnEnd - columnStart);
        c.secretStart = start - columnStart;
        if (places && (columnFirst > 0 || columnLast + 1 < words.size()))
            c.column = boxOfBytes(reading, words, joined, joined.start(columnFirst),
                                  joined.start(columnLast) + words[columnLast].size());
        const std::string_view rest =
            std::string_view(text).substr(wordStarts[secret.last] + secret.lastEnd,
                                          columnEnd - (wordStarts[secret.last] + secret.lastEnd));
        c.reachesLineEnd = rest.find_first_not_of("\"'`;, \t") == std::string_view::npos;
        found.push_back({std::move(c), userPerceivedCharacterCount(secret.text)});
    }
    return found;
}

// The secrets of a line's longest reading that holds any (then of the more confident one).
std::vector<FoundSecret> secretsOfLine(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextCandidate>& candidates,
    const std::vector<double>* columnStarts = nullptr) {
    std::vector<FoundSecret> chosen;
    std::size_t chosenLength = 0;
    float chosenConfidence = 0;
    for (const TimelineApiKeyAnalyzer::RecognizedTextCandidate& candidate : candidates) {
        std::vector<FoundSecret> found = secretsOfReading(candidate, columnStarts);
        if (found.empty()) continue;
        std::size_t length = 0;
        for (const FoundSecret& f : found) length += f.length;
        if (chosen.empty() || length > chosenLength ||
            (length == chosenLength && candidate.confidence > chosenConfidence)) {
            chosen = std::move(found);
            chosenLength = length;
            chosenConfidence = candidate.confidence;
        }
    }
    return chosen;
}

// A recognised box (origin at the bottom left) as the region a secret's match covers (origin at
// the top left): as tall as its characters' row (of one row, where the recogniser read a line
// over two), never further than a tenth of the line's height beyond the line; a quarter of a
// character wider on each side; kept on the frame.
TimelineNormalizedRect secretRegion(const TimelineNormalizedRect& box,
                                    const TimelineNormalizedRect& lineBox, std::size_t characters) {
    // A box from the characters' own row has room for ascenders and descenders; one as tall as
    // the line's ink gets a tenth of it on each side. Never further than that beyond the line.
    const bool lineHigh =
        std::abs(box.y - lineBox.y) < 1e-12 && std::abs(box.height - lineBox.height) < 1e-12;
    const double padY = lineHigh ? 0.1 * box.height : 0.0;
    const double reach = 0.1 * lineBox.height;
    const double bottom = std::max(box.y - padY, lineBox.y - reach);
    const double top =
        std::max(bottom, std::min(box.y + box.height + padY, lineBox.y + lineBox.height + reach));
    const double padX =
        0.25 * box.width / static_cast<double>(std::max<std::size_t>(1, characters));
    TimelineNormalizedRect region;
    region.x = std::clamp(box.x - padX, 0.0, 1.0);
    const double right = std::clamp(box.x + box.width + padX, region.x, 1.0);
    region.width = right - region.x;
    region.y = std::clamp(1 - top, 0.0, 1.0);
    const double lower = std::clamp(1 - bottom, region.y, 1.0);
    region.height = lower - region.y;
    return region;
}

// A line's reading with its spaces left out.
std::string unspacedText(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') kept += c;
    return kept;
}

using RecognizedLine = TimelineApiKeyAnalyzer::RecognizedTextLine;
using RecognizedCandidate = TimelineApiKeyAnalyzer::RecognizedTextCandidate;

bool sameRow(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double shared = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return shared >= 0.5 * std::min(a.height, b.height);
}

// The lines of a frame with the pieces of one row that the recogniser read as several lines (it
// cuts a row where it sees a wider gap or a column: "DB_PASSWD:" | "sk-proj-…") put back into
// one, left to right, when at most four characters and a half lie between them (a label, its
// " = " and a quote). A label and its value are judged together then.
std::vector<RecognizedLine> rowsOf(const std::vector<RecognizedLine>& lines) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lines[a].boundingBox.x < lines[b].boundingBox.x;
    });
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(lines.size());
    for (const std::size_t k : order) {
        const RecognizedLine& line = lines[k];
        // A reading of nothing (a lone "=" the recogniser dropped) stands between no pieces.
        if (line.candidates.empty() ||
            trimmedWhitespaceAndNewlines(line.candidates.front().string).empty()) {
            groupOf[k] = groups.size();
            groups.push_back({k});
            continue;
        }
        bool joined = false;
        for (std::size_t g = 0; g < groups.size() && !joined && !line.candidates.empty(); ++g) {
            const RecognizedLine& last = lines[groups[g].back()];
            if (last.candidates.empty() ||
                trimmedWhitespaceAndNewlines(last.candidates.front().string).empty() ||
                !sameRow(last.boundingBox, line.boundingBox))
                continue;
            const std::size_t characters =
                userPerceivedCharacterCount(unspacedText(last.candidates.front().string));
            if (characters == 0) continue;
            const double character = last.boundingBox.width / static_cast<double>(characters);
            const double gap = line.boundingBox.x - (last.boundingBox.x + last.boundingBox.width);
            if (gap < -2 * character || gap > 4.5 * character) continue;
            // A window's edge between them: two windows' text.
            if (line.boundingBox.x >= last.windowRight ||
                last.boundingBox.x + last.boundingBox.width <= line.windowLeft)
                continue;
            // Across a column's blank only a label and its value go together: the other side
            // of a wider blank is another window's text, or the next column of a table.
            if (gap >= columnGap * character) {
                const std::string left =
                    trimmedWhitespaceAndNewlines(last.candidates.front().string);
                const std::string right =
                    trimmedWhitespaceAndNewlines(line.candidates.front().string);
                const bool separated =
                    std::string_view("=:").find(left.back()) != std::string_view::npos ||
                    isQuoteByte(left, left.size() - 1) ||
                    std::string_view("=:").find(right.front()) != std::string_view::npos ||
                    isQuoteByte(right, 0) || (right.size() >= 3 && isQuoteByte(right, 2));
                if (!separated) continue;
            }
            groups[g].push_back(k);
            groupOf[k] = g;
            joined = true;
        }
        if (!joined) {
            groupOf[k] = groups.size();
            groups.push_back({k});
        }
    }
    std::vector<RecognizedLine> rows;
    std::vector<bool> done(groups.size(), false);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t g = groupOf[k];
        if (done[g]) continue;
        done[g] = true;
        if (groups[g].size() == 1) {
            rows.push_back(lines[groups[g].front()]);
            continue;
        }
        RecognizedLine row;
        row.boundingBox = lines[groups[g].front()].boundingBox;
        row.windowLeft = lines[groups[g].front()].windowLeft;
        row.windowRight = lines[groups[g].front()].windowRight;
        // Two readings: each piece's first, and each piece's last (its reading joined at
        // symbols, when it has one).
        for (int variant = 0; variant < 2; ++variant) {
            RecognizedCandidate candidate;
            candidate.confidence = 1;
            bool wordBoxes = true;
            bool characterBoxes = true;
            for (const std::size_t member : groups[g]) {
                const RecognizedLine& piece = lines[member];
                row.boundingBox = unitedBoxes(row.boundingBox, piece.boundingBox);
                const RecognizedCandidate& c =
                    variant == 0 ? piece.candidates.front() : piece.candidates.back();
                const std::string text = trimmedWhitespaceAndNewlines(c.string);
                if (!candidate.string.empty()) candidate.string += ' ';
                candidate.string += text;
                candidate.confidence = std::min(candidate.confidence, c.confidence);
                wordBoxes = wordBoxes && !c.wordBoxes.empty();
                characterBoxes = characterBoxes && !c.characterBoxes.empty();
                candidate.wordBoxes.insert(candidate.wordBoxes.end(), c.wordBoxes.begin(),
                                           c.wordBoxes.end());
                candidate.characterBoxes.insert(candidate.characterBoxes.end(),
                                                c.characterBoxes.begin(), c.characterBoxes.end());
            }
            if (!wordBoxes) candidate.wordBoxes.clear();
            if (!characterBoxes) candidate.characterBoxes.clear();
            if (variant == 1 && !row.candidates.empty() &&
                candidate.string == row.candidates.front().string)
                continue;
            row.candidates.push_back(std::move(candidate));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::optional<TimelineApiKeyAnalyzer::CredentialClassification>
TimelineApiKeyAnalyzer::classifyCandidate(std::string_view text) {
    static const SensitiveTextPattern upperCaseName("^[A-Z][A-Z0-9]*(?:_[A-Z0-9]+){1,}$");
    if (looksLikeAuthenticationURL(text))
        return CredentialClassification{TimelineRedactionKind::token,
                                        "Sensitive authentication URL detected", 0.9};
    const std::vector<std::string> characters = userPerceivedCharacters(text);
    if (characters.size() < 20) return std::nullopt;
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int>(text.size())));
    if (hasWhiteSpace(unicode)) return std::nullopt;
    if (looksLikeDateOrTime(text)) return std::nullopt;
    if (looksLikeURL(text) || looksLikeFilePath(text)) return std::nullopt;
    if (upperCaseName.foundIn(text)) return std::nullopt;
    if (containsPlaceholderMarker(lowercasedText(text))) return std::nullopt;
    if (characterClassCount(characters) < 2) return std::nullopt;
    if (shannonEntropy(text) < 3.0) return std::nullopt;
    return CredentialClassification{TimelineRedactionKind::credential, std::string(secretSummary),
                                    0.8};
}

std::optional<TimelineApiKeyAnalyzer::CredentialCandidate> TimelineApiKeyAnalyzer::bestCandidate(
    const std::vector<RecognizedTextCandidate>& candidates) {
    std::vector<FoundSecret> found = secretsOfLine(candidates);
    if (found.empty()) return std::nullopt;
    CredentialCandidate chosen = std::move(found.front().candidate);
    for (std::size_t k = 1; k < found.size(); ++k) {
        const CredentialCandidate& next = found[k].candidate;
        chosen.text += ' ' + next.text;
        if (chosen.box && next.box)
            chosen.box = unitedBoxes(*chosen.box, *next.box);
        else
            chosen.box.reset();
        chosen.reachesLineEnd = next.reachesLineEnd;
    }
    return chosen;
}

TimelineApiKeyAnalyzer::FrameRecognition TimelineApiKeyAnalyzer::observeLines(
    const std::vector<RecognizedTextLine>& lines, double time) {
    static const SensitiveTextPattern whiteSpaceRun("\\s+");
    FrameRecognition recognition;
    // How tall most lines of the frame read: in a line read far taller (over two rows) no box is
    // taller than that and a tenth more on each side.
    std::vector<double> heights;
    for (const RecognizedTextLine& line : lines)
        if (!line.candidates.empty() && unspacedText(line.candidates.front().string).size() >= 4)
            heights.push_back(line.boundingBox.height);
    std::optional<double> usualHeight;
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                         heights.end());
        usualHeight = heights[heights.size() / 2];
    }
    const auto observe = [&](const CredentialCandidate& candidate, const RecognizedTextLine& line) {
        DetectedMatch match;
        match.kind = candidate.classification.kind;
        match.summary = candidate.classification.summary;
        match.start = match.end = match.sampleTime = time;
        match.region = secretRegion(
            candidate.box.value_or(line.boundingBox), line.boundingBox,
            userPerceivedCharacterCount(candidate.box ? candidate.text : candidate.line));
        if (usualHeight && line.boundingBox.height > 1.5 * *usualHeight &&
            match.region.height > 1.2 * *usualHeight) {
            match.region.y += (match.region.height - 1.2 * *usualHeight) / 2;
            match.region.height = 1.2 * *usualHeight;
        }
        match.preview = maskedRedactionPreview(candidate.text, match.kind);
        match.canonicalText = whiteSpaceRun.removedFrom(candidate.text);
        match.confidence = std::clamp(
            static_cast<double>(candidate.confidence) * candidate.classification.confidenceBoost,
            0.0, 1.0);
        recognition.observations.push_back(
            {time, std::move(match), candidate.line, candidate.secretStart,
             recognizedLineRegion(candidate.column.value_or(line.boundingBox)), std::nullopt});
    };

    const std::vector<RecognizedTextLine> rows = rowsOf(lines);
    const std::vector<double> columnStarts = columnStartsOf(rows);
    // Each row's words as its first reading has them, where they stand, and the columns the wide
    // blanks part them into (one column without boxes).
    struct Column {
        std::size_t first = 0;
        std::size_t last = 0;
        double left = 0;
        double right = 0;
    };
    struct PlacedRow {
        std::vector<std::string> words;
        std::optional<WordPlaces> places;
        std::vector<Column> columns;
    };
    std::vector<PlacedRow> placed;
    for (const RecognizedTextLine& row : rows) {
        PlacedRow p;
        if (!row.candidates.empty())
            p.words = whiteSpaceSeparatedWords(
                trimmedWhitespaceAndNewlines(row.candidates.front().string));
        if (!p.words.empty())
            p.places =
                wordPlaces(row.candidates.front(), p.words, JoinedWords(p.words), &columnStarts);
        const TimelineNormalizedRect& box = row.boundingBox;
        if (!p.places) {
            if (!p.words.empty())
                p.columns.push_back({0, p.words.size() - 1, box.x, box.x + box.width});
        } else {
            for (std::size_t w = 0; w < p.words.size(); ++w) {
                if (w == 0 || columnBreakBefore(*p.places, w))
                    p.columns.push_back({w, w, p.places->left[w], p.places->right[w]});
                p.columns.back().last = w;
                p.columns.back().right = std::max(p.columns.back().right, p.places->right[w]);
            }
        }
        placed.push_back(std::move(p));
    }
    const auto rowHeight = [&](std::size_t r) { return rows[r].boundingBox.height; };
    // The left margin of the text about a column (a dozen rows up and down), and the right edge
    // that at least two of its rows reach, if any: the recogniser may have left the start of a
    // row unread (a prompt).
    struct Edges {
        double margin = 0;
        std::optional<double> right;
        // The right end of the widest row about it.
        double widest = 0;
    };
    const auto edgesAbout = [&](std::size_t r, const Column& column, double cell) {
        Edges edges{column.left, std::nullopt, column.right};
        std::vector<double> rights;
        for (std::size_t o = 0; o < rows.size(); ++o) {
            if (std::abs(rows[o].boundingBox.y - rows[r].boundingBox.y) > 12 * rowHeight(r))
                continue;
            for (const Column& other : placed[o].columns)
                if (other.left < column.right && other.right > column.left) {
                    edges.margin = std::min(edges.margin, other.left);
                    rights.push_back(other.right);
                }
        }
        const double widest =
            rights.empty() ? column.right : *std::max_element(rights.begin(), rights.end());
        edges.widest = widest;
        if (std::count_if(rights.begin(), rights.end(),
                          [&](double x) { return x >= widest - 0.6 * cell; }) >= 2)
            edges.right = widest;
        return edges;
    };
    // The row just below row `r` with a column starting at `margin`, and that column.
    const auto rowBelow = [&](std::size_t r, double margin,
                              double cell) -> std::optional<std::pair<std::size_t, std::size_t>> {
        const TimelineNormalizedRect& box = rows[r].boundingBox;
        std::optional<std::pair<std::size_t, std::size_t>> below;
        for (std::size_t o = 0; o < rows.size(); ++o) {
            const TimelineNormalizedRect& b = rows[o].boundingBox;
            // Bottom-left origin: the row below has the lower y.
            const double gap = box.y - (b.y + b.height);
            if (o == r || gap < -0.5 * box.height || gap > 0.8 * box.height) continue;
            for (std::size_t c = 0; c < placed[o].columns.size(); ++c)
                if (std::abs(placed[o].columns[c].left - margin) <= 1.5 * cell &&
                    (!below || b.y > rows[below->first].boundingBox.y))
                    below = std::pair{o, c};
        }
        return below;
    };

    std::vector<std::vector<FoundSecret>> found;
    for (const RecognizedTextLine& row : rows)
        found.push_back(secretsOfLine(row.candidates, &columnStarts));

    // A row that goes on from a full row above it (a line that wrapped) whose last word holds no
    // secret: its first word is the rest of that word, and is not judged as a token alone.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (found[r].empty() || !placed[r].places || placed[r].columns.empty()) continue;
        const Column& first = placed[r].columns.front();
        const double cell = placed[r].places->cell;
        for (std::size_t p = 0; p < rows.size(); ++p) {
            if (p == r || !placed[p].places) continue;
            const auto below = rowBelow(p, first.left, cell);
            if (!below || below->first != r || below->second != 0) continue;
            const Column* wrapped = nullptr;
            for (const Column& column : placed[p].columns)
                if (column.left < first.right && column.right > first.left) wrapped = &column;
            if (!wrapped || first.left > edgesAbout(p, *wrapped, cell).margin + 0.6 * cell)
                continue;
            const Edges edges = edgesAbout(p, *wrapped, cell);
            const std::string& lastWord = placed[p].words[wrapped->last];
            const char end = lastWord.back();
            if (!edges.right || wrapped->right < *edges.right - 0.6 * cell ||
                !(isASCIIAlphanumeric(end) ||
                  std::string_view("/+-_.").find(end) != std::string_view::npos) ||
                std::any_of(found[p].begin(), found[p].end(),
                            [](const FoundSecret& f) { return f.candidate.reachesLineEnd; }))
                continue;
            std::erase_if(found[r], [&](const FoundSecret& f) {
                const double left =
                    f.candidate.column ? f.candidate.column->x : rows[r].boundingBox.x;
                return f.candidate.secretStart == 0 && std::abs(left - first.left) <= 0.6 * cell;
            });
            break;
        }
    }

    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const FoundSecret& secret : found[r]) {
            observe(secret.candidate, rows[r]);
            if (!secret.candidate.reachesLineEnd) continue;
            const std::size_t headIndex = recognition.observations.size() - 1;
            const CredentialObservation& head = recognition.observations.back();
            const CredentialObservation::KeyRow keyRow{head.line, head.secretStart,
                                                       head.lineRegion};
            // Where a key that runs to the end of its column goes on: in the row below, in the
            // column that starts at the text's left margin, as far as that reads as more of a key
            // (it wrapped). Each piece is hidden on its own row; a row the key filled may go on
            // below it again. The row below a key's own row starts with a piece as random as a
            // key's, or is the key's short rest alone on its row.
            const CredentialCandidate& key = secret.candidate;
            std::size_t row = r;
            std::optional<Column> column;
            if (placed[r].places) {
                const double x = key.column ? key.column->x : rows[r].boundingBox.x;
                for (const Column& c : placed[r].columns)
                    if (std::abs(c.left - x) <= 0.5 * placed[r].places->cell) column = c;
            }
            if (!column) {
                const TimelineNormalizedRect& box = rows[r].boundingBox;
                column = Column{0, 0, box.x, box.x + box.width};
            }
            std::size_t characters = userPerceivedCharacterCount(unspacedText(key.line));
            double cell = placed[r].places
                              ? placed[r].places->cell
                              : rows[r].boundingBox.width / static_cast<double>(characters);
            for (int pieces = 0; pieces < 8; ++pieces) {
                const Edges edges = edgesAbout(row, *column, cell);
                const double margin = edges.margin;
                // The row reaches the right edge other rows of its column share: it is full.
                const bool full = edges.right && column->right >= *edges.right - 0.6 * cell;
                // Only a row the key filled goes on below: one that reaches that edge, or a long
                // one where no other row shows the edge. A row shorter than another of its column
                // did not fill it.
                if (!full && (characters < 60 || edges.widest > column->right + 0.6 * cell)) break;
                const auto below = rowBelow(row, margin, cell);
                if (!below) break;
                const RecognizedTextLine& next = rows[below->first];
                const PlacedRow& at = placed[below->first];
                const Column& into = at.columns[below->second];
                const std::vector<std::string> words(
                    at.words.begin() + static_cast<long>(into.first),
                    at.words.begin() + static_cast<long>(into.last) + 1);
                std::size_t taken = leadingKeyPieces(words);
                // What follows the key's words alone on the row: the cursor's block read as a
                // symbol or two.
                std::size_t text = words.size();
                while (text > 0 && words[text - 1].size() <= 2 &&
                       std::none_of(words[text - 1].begin(), words[text - 1].end(),
                                    isASCIIAlphanumeric))
                    --text;
                // A short rest alone below a full row is the key's, however the recogniser cut it
                // ("vedz UF").
                std::size_t restLength = 0;
                std::string rest;
                for (std::size_t k = 0; k < text; ++k) rest += words[k];
                restLength = rest.size();
                if (pieces == 0 && full && taken < text && restLength <= 16 &&
                    restLooksLikeAKey(rest))
                    taken = text;
                if (taken == 0) break;
                const bool alone = taken >= text;
                const RecognizedTextCandidate& reading = next.candidates.front();
                CredentialCandidate more;
                more.confidence = std::max(reading.confidence, key.confidence);
                more.classification = key.classification;
                for (std::size_t k = 0; k < taken; ++k) more.text += words[k];
                // A closing quote ends the value there.
                more.reachesLineEnd = taken == words.size() &&
                                      !isQuoteByte(words[taken - 1], words[taken - 1].size() - 1);
                if (pieces == 0 && !startsLikeAKey(more.text) &&
                    !(alone && full && restLooksLikeAKey(more.text)))
                    break;
                std::string columnText;
                for (const std::string& w : words)
                    columnText += (columnText.empty() ? "" : " ") + w;
                more.line = columnText;
                if (at.places) {
                    const JoinedWords joined(at.words);
                    more.box = boxOfBytes(reading, at.words, joined, joined.start(into.first),
                                          joined.start(into.first + taken));
                    more.column = boxOfBytes(reading, at.words, joined, joined.start(into.first),
                                             joined.start(into.last) + at.words[into.last].size());
                    if (!more.box) break;
                } else if (taken < words.size()) {
                    const JoinedWords joined(words);
                    more.box = boxOfBytes(reading, words, joined, 0, joined.start(taken));
                    if (!more.box) break;
                }
                // A piece the recogniser read together with the row below it is a line as tall as
                // two; its box starts below the row above, which holds the key's label.
                const TimelineNormalizedRect above = recognition.observations.back().match.region;
                observe(more, next);
                recognition.observations.back().wrappedFrom = keyRow;
                TimelineNormalizedRect& region = recognition.observations.back().match.region;
                const double aboveBottom = above.y + above.height;
                if (region.y < aboveBottom && region.y + region.height > aboveBottom) {
                    region.height -= aboveBottom - region.y;
                    region.y = aboveBottom;
                }
                if (!more.reachesLineEnd) break;
                // A key's row that wrapped ends where the full row below it does: what the
                // recogniser read beyond that edge belongs to the window beside it.
                if (pieces == 0) {
                    // Where the row below is full itself, or what the key's row holds past its
                    // edge reads as words, not as more of the key.
                    const Edges edgesBelow = edgesAbout(below->first, into, cell);
                    TimelineNormalizedRect& key = recognition.observations[headIndex].match.region;
                    const double edge = region.x + region.width + 0.3 * cell;
                    bool wordsPast = false;
                    bool keyPast = false;
                    if (placed[r].places)
                        for (std::size_t w = 0; w < placed[r].words.size(); ++w)
                            if (placed[r].places->left[w] > edge &&
                                placed[r].places->left[w] < key.x + key.width) {
                                if (placed[r].words[w].size() >= 3)
                                    (continuesWrappedKey(placed[r].words[w]) ? keyPast
                                                                             : wordsPast) = true;
                            }
                    const bool fullBelow =
                        edgesBelow.right && into.right >= *edgesBelow.right - 0.6 * cell;
                    if ((fullBelow || (wordsPast && !keyPast)) && key.x < edge &&
                        key.x + key.width > edge)
                        key.width = edge - key.x;
                }
                characters = userPerceivedCharacterCount(unspacedText(more.line));
                row = below->first;
                column = into;
                if (at.places) cell = at.places->cell;
            }
        }
    }

    const std::size_t rawObservations = lines.size();
    if (recognition.observations.empty()) {
        recognition.logLine =
            fmt::format("frame miss t={:.3f} rawObs={} credMatches=0", time, rawObservations);
        return recognition;
    }
    const DetectedMatch* longest = nullptr;
    std::size_t longestLength = 0;
    for (const CredentialObservation& observation : recognition.observations) {
        const std::size_t length = userPerceivedCharacterCount(observation.match.canonicalText);
        if (!longest || length > longestLength) {
            longest = &observation.match;
            longestLength = length;
        }
    }
    recognition.logLine = fmt::format(
        "frame hit t={:.3f} rawObs={} credMatches={} len={} conf={:.2f} y={:.3f} "
        "canon={}",
        time, rawObservations, recognition.observations.size(), longestLength, longest->confidence,
        longest->region.y, longest->preview);
    return recognition;
}

TimelineApiKeyAnalyzer::FrameText TimelineApiKeyAnalyzer::frameText(
    const std::vector<RecognizedTextLine>& lines, double time, std::size_t movie) {
    FrameText text{time, movie, {}};
    for (const RecognizedTextLine& line : lines) {
        if (line.candidates.empty()) continue;
        const RecognizedTextCandidate& reading = line.candidates.front();
        std::string read = trimmedWhitespaceAndNewlines(reading.string);
        // On the row its characters stand on: the recogniser now and then reads a line over two
        // rows, and a row followed through the frames would take the other's text for its own.
        TimelineNormalizedRect box = line.boundingBox;
        const std::vector<std::string> words = whiteSpaceSeparatedWords(read);
        const JoinedWords joined(words);
        if (reading.characterBoxes.size() == joined.size() && joined.size() > 0)
            if (const std::optional<TimelineNormalizedRect> row =
                    boxOfBytes(reading, words, joined, 0, joined.size())) {
                const double bottom = std::max(row->y, box.y);
                const double top = std::min(row->y + row->height, box.y + box.height);
                if (top > bottom) {
                    box.y = bottom;
                    box.height = top - bottom;
                }
            }
        text.lines.push_back({recognizedLineRegion(box), std::move(read)});
    }
    return text;
}

}  // namespace vexelo
