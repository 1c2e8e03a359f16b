// Which recognised lines look like credentials, and the matches and log line of one frame.

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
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
    while (k < words.size() && (continuesWrappedKey(words[k]) || shortBeforeMore(k))) ++k;
    // The key filled the row up to a short piece at its end ("…hU3rnf lot").
    if (k > 0 && k + 1 == words.size() && words[k].size() <= 4) ++k;
    return k;
}

// One secret of one reading of a line.
struct FoundSecret {
    TimelineApiKeyAnalyzer::CredentialCandidate candidate;
    std::size_t length = 0;
};

constexpr std::string_view secretSummary = "High-entropy secret value detected";

// Every secret one reading holds, each with its box; a sign-in address is the whole line's.
std::vector<FoundSecret> secretsOfReading(
    const TimelineApiKeyAnalyzer::RecognizedTextCandidate& reading) {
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
    for (const TimelineApiKeyAnalyzer::SecretWords& secret : secrets) {
        const std::size_t begin = joined.start(secret.first) + secret.firstOffset;
        const std::size_t end = joined.start(secret.last) + secret.lastEnd;
        TimelineApiKeyAnalyzer::CredentialCandidate c;
        c.text = secret.text;
        c.confidence = reading.confidence;
        c.classification = {TimelineRedactionKind::credential, std::string(secretSummary), 0.8};
        const bool wholeLine = begin == 0 && end == joined.size();
        if (!wholeLine) c.box = boxOfBytes(reading, words, joined, begin, end);
        c.line = text;
        c.secretStart = wordStarts[secret.first] + secret.firstOffset;
        const std::string_view rest =
            std::string_view(text).substr(wordStarts[secret.last] + secret.lastEnd);
        c.reachesLineEnd = rest.find_first_not_of("\"'`;, \t") == std::string_view::npos;
        found.push_back({std::move(c), userPerceivedCharacterCount(secret.text)});
    }
    return found;
}

// The secrets of a line's longest reading that holds any (then of the more confident one).
std::vector<FoundSecret> secretsOfLine(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextCandidate>& candidates) {
    std::vector<FoundSecret> chosen;
    std::size_t chosenLength = 0;
    float chosenConfidence = 0;
    for (const TimelineApiKeyAnalyzer::RecognizedTextCandidate& candidate : candidates) {
        std::vector<FoundSecret> found = secretsOfReading(candidate);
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
// the top left): as tall as its line, a quarter of a character wider on each side, kept on the
// frame.
TimelineNormalizedRect secretRegion(const TimelineNormalizedRect& box,
                                    const TimelineNormalizedRect& lineBox, std::size_t characters) {
    const double bottom = std::min(box.y, lineBox.y);
    const double top = std::max(box.y + box.height, lineBox.y + lineBox.height);
    const double padY = 0.1 * lineBox.height;
    const double padX =
        0.25 * box.width / static_cast<double>(std::max<std::size_t>(1, characters));
    TimelineNormalizedRect region;
    region.x = std::clamp(box.x - padX, 0.0, 1.0);
    const double right = std::clamp(box.x + box.width + padX, region.x, 1.0);
    region.width = right - region.x;
    region.y = std::clamp(1 - top - padY, 0.0, 1.0);
    const double lower = std::clamp(1 - bottom + padY, region.y, 1.0);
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
    const auto observe = [&](const CredentialCandidate& candidate, const RecognizedTextLine& line) {
        DetectedMatch match;
        match.kind = candidate.classification.kind;
        match.summary = candidate.classification.summary;
        match.start = match.end = match.sampleTime = time;
        match.region = secretRegion(
            candidate.box.value_or(line.boundingBox), line.boundingBox,
            userPerceivedCharacterCount(candidate.box ? candidate.text : candidate.line));
        match.preview = maskedRedactionPreview(candidate.text, match.kind);
        match.canonicalText = whiteSpaceRun.removedFrom(candidate.text);
        match.confidence = std::clamp(
            static_cast<double>(candidate.confidence) * candidate.classification.confidenceBoost,
            0.0, 1.0);
        recognition.observations.push_back({time, std::move(match), candidate.line,
                                            candidate.secretStart,
                                            recognizedLineRegion(line.boundingBox)});
    };

    const std::vector<RecognizedTextLine> rows = rowsOf(lines);
    // Where a key that runs to the end of a long line goes on: in the line below that starts at
    // the text's left margin, when that reads as more of a key (it wrapped). The line's right
    // edge is no guide: the recogniser reads another window's text beside a terminal into its
    // rows.
    const auto continuationOf = [&](const RecognizedTextLine& line) -> const RecognizedTextLine* {
        const TimelineNormalizedRect& box = line.boundingBox;
        const std::string text = trimmedWhitespaceAndNewlines(line.candidates.front().string);
        const std::size_t characters = userPerceivedCharacterCount(unspacedText(text));
        if (characters == 0) return nullptr;
        const double character = box.width / static_cast<double>(characters);
        if (characters < 60) return nullptr;
        // The text's left margin about this line (a dozen rows up and down): the recogniser may
        // have left the start of the line itself unread (a prompt).
        const auto near = [&](const TimelineNormalizedRect& o) {
            return std::abs(o.y - box.y) <= 12 * box.height && o.x < box.x + box.width &&
                   o.x + o.width > box.x;
        };
        double margin = box.x;
        for (const RecognizedTextLine& other : rows)
            if (near(other.boundingBox)) margin = std::min(margin, other.boundingBox.x);
        const RecognizedTextLine* below = nullptr;
        for (const RecognizedTextLine& other : rows) {
            const TimelineNormalizedRect& o = other.boundingBox;
            // Bottom-left origin: the line below has the lower y.
            const double gap = box.y - (o.y + o.height);
            if (&other == &line || std::abs(o.x - margin) > 1.5 * character ||
                gap < -0.5 * box.height || gap > 0.8 * box.height || other.candidates.empty())
                continue;
            if (!below || o.y > below->boundingBox.y) below = &other;
        }
        return below;
    };

    for (const RecognizedTextLine& line : rows) {
        const std::vector<FoundSecret> found = secretsOfLine(line.candidates);
        for (const FoundSecret& secret : found) observe(secret.candidate, line);
        if (found.empty() || !found.back().candidate.reachesLineEnd) continue;
        // Each piece is hidden on its own line, and only as far as it reads as more of the key;
        // a line the key filled may go on below it again. The line below a key's own line starts
        // with a piece as random as a key's.
        const RecognizedTextLine* piece = &line;
        for (int pieces = 0; pieces < 8; ++pieces) {
            piece = continuationOf(*piece);
            if (!piece) break;
            const RecognizedTextCandidate& reading = piece->candidates.front();
            const std::string text = trimmedWhitespaceAndNewlines(reading.string);
            const std::vector<std::string> words = whiteSpaceSeparatedWords(text);
            const std::size_t taken = leadingKeyPieces(words);
            if (taken == 0) break;
            CredentialCandidate more{
                {}, reading.confidence,   found.back().candidate.classification, std::nullopt, text,
                0,  taken == words.size()};
            for (std::size_t k = 0; k < taken; ++k) more.text += words[k];
            if (pieces == 0 && !startsLikeAKey(more.text)) break;
            if (taken < words.size()) {
                const JoinedWords joined(words);
                more.box = boxOfBytes(reading, words, joined, 0, joined.start(taken));
                if (!more.box) break;
            }
            // A piece the recogniser read together with the row below it is a line as tall as
            // two; its box starts below the row above, which holds the key's label.
            const TimelineNormalizedRect above = recognition.observations.back().match.region;
            observe(more, *piece);
            TimelineNormalizedRect& region = recognition.observations.back().match.region;
            const double aboveBottom = above.y + above.height;
            if (region.y < aboveBottom && region.y + region.height > aboveBottom) {
                region.height -= aboveBottom - region.y;
                region.y = aboveBottom;
            }
            if (!more.reachesLineEnd) break;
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
    for (const RecognizedTextLine& line : lines)
        if (!line.candidates.empty())
            text.lines.push_back({recognizedLineRegion(line.boundingBox),
                                  trimmedWhitespaceAndNewlines(line.candidates.front().string)});
    return text;
}

}  // namespace vexelo
