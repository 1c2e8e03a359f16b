// Which recognised lines look like credentials, and the matches and log line of one frame.

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/SensitiveTextPattern.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace {

bool hasWhiteSpace(const icu::UnicodeString& text) {
    for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        if (u_isUWhiteSpace(text.char32At(i))) return true;
    return false;
}

std::vector<std::string> whiteSpaceSeparatedWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool looksLikeDateOrTime(std::string_view text) {
    static const std::array<SensitiveTextPattern, 4> patterns = {
        SensitiveTextPattern(
            "\\b\\d{4}-\\d{2}-\\d{2}(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|["
            "+\\-]\\d{2}:?\\d{2})?)?\\b",
            SensitiveTextPattern::LetterCase::insensitive),
        SensitiveTextPattern("\\b\\d{2}/\\d{2}/\\d{2,4}\\b",
                             SensitiveTextPattern::LetterCase::insensitive),
        SensitiveTextPattern("\\b\\d{2}:\\d{2}(?::\\d{2})?(?:\\.\\d+)?(?:\\s?(?:AM|PM))?\\b",
                             SensitiveTextPattern::LetterCase::insensitive),
        SensitiveTextPattern(
            "\\b\\d{1,2}\\s(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\w*\\s\\d{2,4}\\b",
            SensitiveTextPattern::LetterCase::insensitive),
    };
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const SensitiveTextPattern& p) { return p.foundIn(text); });
}

bool containsPlaceholderMarker(const std::string& lower) {
    static constexpr std::array<std::string_view, 18> markers = {
        "your-",   "your_",   "yourapikey", "yourtoken", "yoursecret", "<your",
        "example", "xxxxxx",  "0000000",    "11111111",  "changeme",   "placeholder",
        "dummy",   "fakekey", "faketoken",  "...",       "\u2014",     "***",
    };
    return std::any_of(markers.begin(), markers.end(), [&](std::string_view marker) {
        return lower.find(marker) != std::string::npos;
    });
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
    return CredentialClassification{TimelineRedactionKind::credential,
                                    "High-entropy secret value detected", 0.8};
}

std::optional<TimelineApiKeyAnalyzer::CredentialCandidate> TimelineApiKeyAnalyzer::bestCandidate(
    const std::vector<RecognizedTextCandidate>& candidates) {
    std::optional<CredentialCandidate> chosen;
    std::size_t chosenLength = 0;
    for (const RecognizedTextCandidate& candidate : candidates) {
        std::string text = trimmedWhitespaceAndNewlines(candidate.string);
        if (text.empty()) continue;
        std::optional<CredentialClassification> verdict = classifyCandidate(text);
        // A key behind a label ("API key: sk-…", "export KEY=…") or read with a space inside it
        // is a line with white space, which never classifies whole: its longest word that does
        // stands for it.
        if (!verdict) {
            std::size_t longestWord = 0;
            for (std::string& word : whiteSpaceSeparatedWords(text)) {
                std::optional<CredentialClassification> wordVerdict = classifyCandidate(word);
                const std::size_t length = userPerceivedCharacterCount(word);
                if (!wordVerdict || length <= longestWord) continue;
                verdict = std::move(wordVerdict);
                longestWord = length;
                text = std::move(word);
            }
        }
        if (!verdict) continue;
        const std::size_t length = userPerceivedCharacterCount(text);
        if (!chosen || length > chosenLength ||
            (length == chosenLength && candidate.confidence > chosen->confidence)) {
            chosen =
                CredentialCandidate{std::move(text), candidate.confidence, std::move(*verdict)};
            chosenLength = length;
        }
    }
    return chosen;
}

TimelineApiKeyAnalyzer::FrameRecognition TimelineApiKeyAnalyzer::observeLines(
    const std::vector<RecognizedTextLine>& lines, double time) {
    static const SensitiveTextPattern whiteSpaceRun("\\s+");
    FrameRecognition recognition;
    for (const RecognizedTextLine& line : lines) {
        const std::optional<CredentialCandidate> candidate = bestCandidate(line.candidates);
        if (!candidate) continue;
        DetectedMatch match;
        match.kind = candidate->classification.kind;
        match.summary = candidate->classification.summary;
        match.start = match.end = match.sampleTime = time;
        match.region = recognizedTextRegion(line.boundingBox);
        match.preview = maskedRedactionPreview(candidate->text, match.kind);
        match.canonicalText = whiteSpaceRun.removedFrom(candidate->text);
        match.confidence = std::clamp(
            static_cast<double>(candidate->confidence) * candidate->classification.confidenceBoost,
            0.0, 1.0);
        if (match.kind == TimelineRedactionKind::apiKey ||
            match.kind == TimelineRedactionKind::token ||
            match.kind == TimelineRedactionKind::credential)
            recognition.observations.push_back({time, std::move(match)});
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

}  // namespace vexelo
