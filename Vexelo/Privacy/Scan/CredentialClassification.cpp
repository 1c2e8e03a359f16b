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

TimelineNormalizedRect unitedBoxes(const TimelineNormalizedRect& a,
                                   const TimelineNormalizedRect& b) {
    const double left = std::min(a.x, b.x);
    const double bottom = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double top = std::max(a.y + a.height, b.y + b.height);
    return {left, bottom, right - left, top - bottom};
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

// ---- Secrets inside a line with white space ---------------------------------------------------
//
// A line with white space never classifies whole, and most words of 20 characters on a screen
// of code or terminal output are random enough to pass the token rules (hashes, ids, long
// names), so a word stands for its line only where it is plainly a secret: behind a label, or in
// the shape of a known key.

bool isTokenJoint(char c) {
    return std::string_view("-_./+=:").find(c) != std::string_view::npos;
}

bool isASCIIAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The recogniser reads the blank beside a narrow symbol as a space ("sk- proj -9fQ"): two words
// meeting at one are one token.
bool continuesAtSymbol(const std::string& word, const std::string& next) {
    return isTokenJoint(word.back()) || isTokenJoint(next.front());
}

std::string_view withoutQuotes(std::string_view text) {
    while (!text.empty() && std::string_view("\"'`").find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    while (!text.empty() && std::string_view("\"'`;,").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    return text;
}

bool isName(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return isASCIIAlphanumeric(c) || c == '_' || c == '-' || c == '.';
    });
}

// Whether the name's last part (cut at "_", "-", ".", digits and where a lower-case letter meets
// an upper-case one, "apiKey") ends in a word that names a secret ("PGPASSWORD", "oauth"), or
// only words that tell one such secret from another follow it ("SECRET_KEY_BASE"). A name that
// speaks of a key first and of something else after ("keyColor") does not.
bool namesASecret(std::string_view name) {
    static constexpr std::array<std::string_view, 16> secretWords = {
        "key",      "keys",           "token",      "tokens",      "secret", "secrets",
        "password", "passwords",      "passwd",     "pwd",         "auth",   "authorization",
        "bearer",   "authentication", "credential", "credentials",
    };
    static constexpr std::array<std::string_view, 9> qualifiers = {
        "base", "value", "prod", "production", "staging", "dev", "test", "live", "main"};
    std::vector<std::string> parts(1);
    char before = 0;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter || (upper && before >= 'a' && before <= 'z')) parts.emplace_back();
        if (letter) parts.back() += static_cast<char>(upper ? c - 'A' + 'a' : c);
        before = c;
    }
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const bool secret =
            std::any_of(secretWords.begin(), secretWords.end(), [&](std::string_view word) {
                return part->size() >= word.size() &&
                       std::string_view(*part).substr(part->size() - word.size()) == word;
            });
        if (secret) return true;
        if (std::find(qualifiers.begin(), qualifiers.end(), *part) == qualifiers.end())
            return false;
    }
    return false;
}

// Whether the recogniser cut one name into these two: at an underscore, or between two pieces in
// upper case ("GITHUB_TO KEN"); two words of code ("CodeTokenKind kind") are two names.
bool cutFromOneName(std::string_view before, std::string_view after) {
    const auto upperCase = [](std::string_view text) {
        return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    return before.back() == '_' || after.front() == '_' || (upperCase(before) && upperCase(after));
}

// Letter case changes between neighbouring letters as often as in a random token: a third of the
// time at least ("q8ZrLmXtPwKnVbYz"), where a name in camel case changes once a word.
bool changesCaseAtRandom(std::string_view value) {
    std::size_t pairs = 0;
    std::size_t changes = 0;
    for (std::size_t k = 1; k < value.size(); ++k) {
        const char a = value[k - 1];
        const char b = value[k];
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (!letter(a) || !letter(b)) continue;
        ++pairs;
        if ((a >= 'a') != (b >= 'a')) ++changes;
    }
    return pairs > 0 && 3 * changes >= pairs;
}

// What may follow a label as its value: a token of key or password characters, not a reference
// to another value (a name, a path, a call, a shell expansion, a scope), with a digit among its
// letters or, from 20 characters, letter cases mixed at random.
bool isPlainSecretValue(std::string_view value) {
    static const SensitiveTextPattern upperCaseName("^[A-Z][A-Z0-9]*(?:_[A-Z0-9]+){1,}$");
    static const SensitiveTextPattern fileName("\\.[A-Za-z][A-Za-z0-9]{0,4}$");
    bool digit = false;
    bool lower = false;
    bool upper = false;
    for (const char c : value) {
        if (!isASCIIAlphanumeric(c) &&
            std::string_view("-_./+=:~!@#%^&*").find(c) == std::string_view::npos)
            return false;
        digit = digit || (c >= '0' && c <= '9');
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (value.size() < 8) return false;
    if (!isASCIIAlphanumeric(value.front()) && value.front() != '/' && value.front() != '+')
        return false;
    if (value.find("::") != std::string_view::npos) return false;
    const bool randomCase = value.size() >= 20 && lower && upper &&
                            value.find_first_of(".:") == std::string_view::npos &&
                            changesCaseAtRandom(value);
    if (!((digit && (lower || upper)) || randomCase)) return false;
    if (looksLikeDateOrTime(value) || looksLikeURL(value)) return false;
    // A key in base 64 can hold slashes, and start with one; a path ends in a file name or
    // starts like one, and has no padding or plus sign.
    const bool base64 = value.back() == '=' || value.find('+') != std::string_view::npos;
    if (!base64 && looksLikeFilePath(value) &&
        (fileName.foundIn(value) || value.front() == '/' || value.front() == '.' ||
         value.front() == '~'))
        return false;
    if (upperCaseName.foundIn(value)) return false;
    if (containsPlaceholderMarker(lowercasedText(value))) return false;
    return shannonEntropy(value) >= 2.5;
}

// Tokens of the shapes in which the common services issue keys.
const SensitiveTextPattern& knownKeyShape() {
    static const SensitiveTextPattern shape(
        "(?<![A-Za-z0-9])(?:"
        "sk-[A-Za-z0-9_\\-]{20,}"
        "|[sr]k_(?:live|test)_[A-Za-z0-9]{16,}"
        "|gh[pousr]_[A-Za-z0-9]{30,}"
        "|github_pat_[A-Za-z0-9_]{40,}"
        "|xox[abposr]-[A-Za-z0-9\\-]{10,}"
        "|(?:AKIA|ASIA)[A-Z0-9]{16}(?![A-Za-z0-9])"
        "|AIza[A-Za-z0-9_\\-]{35}"
        "|glpat-[A-Za-z0-9_\\-]{20,}"
        "|npm_[A-Za-z0-9]{36}"
        "|hf_[A-Za-z0-9]{30,}"
        "|eyJ[A-Za-z0-9_\\-]{8,}\\.[A-Za-z0-9_\\-]{8,}\\.[A-Za-z0-9_\\-]{8,}"
        ")");
    return shape;
}

std::optional<std::string> knownKeyIn(std::string_view text) {
    // Most words hold none of the shapes' beginnings; the pattern runs only on those that do.
    static constexpr std::array<std::string_view, 13> beginnings = {
        "sk-",  "k_live_", "k_test_", "gh",   "github_pat_", "xox", "AKIA",
        "ASIA", "AIza",    "glpat-",  "npm_", "hf_",         "eyJ"};
    if (std::none_of(beginnings.begin(), beginnings.end(), [&](std::string_view beginning) {
            return text.find(beginning) != std::string_view::npos;
        }))
        return std::nullopt;
    std::optional<std::string> found = knownKeyShape().firstMatchIn(text);
    if (!found) return std::nullopt;
    // A key id is sixteen letters and digits in base 32; every other shape carries a digit or
    // both letter cases.
    const bool keyID = found->starts_with("AKIA") || found->starts_with("ASIA");
    const auto holds = [&](char from, char to) {
        return std::any_of(found->begin(), found->end(),
                           [&](char c) { return c >= from && c <= to; });
    };
    if (!(keyID || holds('0', '9') || (holds('a', 'z') && holds('A', 'Z'))) ||
        containsPlaceholderMarker(lowercasedText(*found)))
        return std::nullopt;
    return found;
}

// The position and length of a label's "=", ":" or ":=" in `word` from `from` on; none for
// "::", "==", "=>", "!=", "<=", ">=" and "://".
std::optional<std::pair<std::size_t, std::size_t>> labelSeparator(const std::string& word,
                                                                  std::size_t from) {
    for (std::size_t p = from; p < word.size(); ++p) {
        const char c = word[p];
        const char before = p > 0 ? word[p - 1] : 0;
        const char after = p + 1 < word.size() ? word[p + 1] : 0;
        if (c == ':') {
            if (after == ':' || before == ':' || after == '/') continue;
            return std::pair{p, std::size_t(after == '=' ? 2 : 1)};
        }
        if (c == '=') {
            if (std::string_view("=!<>:").find(before) != std::string_view::npos && before != 0)
                continue;
            if (after == '=' || after == '>') continue;
            return std::pair{p, std::size_t(1)};
        }
    }
    return std::nullopt;
}

// The value that starts at `words[first]` (from `offset` in it), joined over the words the
// recogniser cut it into; a scheme word ("Bearer") before it is passed over.
std::optional<TimelineApiKeyAnalyzer::SecretWords> labelledValue(
    const std::vector<std::string>& words, std::size_t first, std::size_t offset) {
    if (first >= words.size() || offset >= words[first].size()) return std::nullopt;
    std::size_t last = first;
    std::string value = words[first].substr(offset);
    while (last + 1 < words.size() && continuesAtSymbol(words[last], words[last + 1]))
        value += words[++last];
    std::string_view unquoted = withoutQuotes(value);
    static constexpr std::array<std::string_view, 4> schemes = {"bearer", "basic", "token", "bot"};
    const std::string lower = lowercasedText(unquoted);
    if (last == first && last + 1 < words.size() &&
        std::find(schemes.begin(), schemes.end(), lower) != schemes.end())
        return labelledValue(words, first + 1, 0);
    if (!isPlainSecretValue(unquoted)) return std::nullopt;
    return TimelineApiKeyAnalyzer::SecretWords{first, last, std::string(unquoted)};
}

// A label's name ends at `end` in `words[index]` (or, when `end` is 0, with the word before):
// the name alone, or with one or two words before it where the recogniser cut it ("GITHUB_TO
// KEN", "OPENAI API KEY").
bool labelBefore(const std::vector<std::string>& words, std::size_t index, std::size_t end) {
    std::vector<std::string> fragments;
    std::size_t k = index;
    if (end > 0) {
        fragments.emplace_back(withoutQuotes(words[index].substr(0, end)));
    }
    while (fragments.size() < 3 && k > 0) {
        const std::string_view fragment = withoutQuotes(words[--k]);
        if (!isName(fragment)) break;
        fragments.emplace_back(fragment);
    }
    std::string name;
    for (const std::string& fragment : fragments) {
        if (!isName(fragment) || (!name.empty() && !cutFromOneName(fragment, name))) return false;
        name = fragment + name;
        if (namesASecret(name)) return true;
    }
    return false;
}

}  // namespace

std::vector<TimelineApiKeyAnalyzer::SecretWords> TimelineApiKeyAnalyzer::secretWords(
    const std::vector<std::string>& words) {
    std::vector<SecretWords> found;
    const auto add = [&](SecretWords secret) {
        for (SecretWords& other : found)
            if (secret.first <= other.last && other.first <= secret.last) {
                other.first = std::min(other.first, secret.first);
                other.last = std::max(other.last, secret.last);
                if (secret.text.size() > other.text.size()) other.text = std::move(secret.text);
                return;
            }
        found.push_back(std::move(secret));
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A value behind a label.
        for (std::optional<std::pair<std::size_t, std::size_t>> separator =
                 labelSeparator(words[i], 0);
             separator; separator = labelSeparator(words[i], separator->first + 1)) {
            const auto [at, length] = *separator;
            if (!labelBefore(words, i, at)) continue;
            const std::size_t offset = at + length;
            std::optional<SecretWords> value = offset < words[i].size()
                                                   ? labelledValue(words, i, offset)
                                                   : labelledValue(words, i + 1, 0);
            if (value) {
                add(std::move(*value));
                break;
            }
        }
        // "Bearer" followed by its token.
        if (lowercasedText(withoutQuotes(words[i])) == "bearer")
            if (std::optional<SecretWords> value = labelledValue(words, i + 1, 0))
                add(std::move(*value));
    }
    // Known shapes anywhere, over the words the recogniser cut at symbols.
    for (std::size_t first = 0; first < words.size();) {
        std::size_t last = first;
        std::string token = words[first];
        while (last + 1 < words.size() && continuesAtSymbol(words[last], words[last + 1]))
            token += words[++last];
        if (std::optional<std::string> key = knownKeyIn(token))
            add(SecretWords{first, last, std::move(*key)});
        first = last + 1;
    }
    std::sort(found.begin(), found.end(),
              [](const SecretWords& a, const SecretWords& b) { return a.first < b.first; });
    return found;
}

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
        std::optional<TimelineNormalizedRect> box;
        // A key behind its label ("export API_KEY=sk-…") or of a known shape inside a line with
        // white space: the line stands for those words, and their boxes alone are hidden.
        if (!verdict) {
            const std::vector<std::string> words = whiteSpaceSeparatedWords(text);
            const std::vector<SecretWords> secrets = secretWords(words);
            if (secrets.empty()) continue;
            verdict = CredentialClassification{TimelineRedactionKind::credential,
                                               "High-entropy secret value detected", 0.8};
            text.clear();
            for (const SecretWords& secret : secrets) {
                if (!text.empty()) text += ' ';
                text += secret.text;
            }
            if (candidate.wordBoxes.size() == words.size())
                for (const SecretWords& secret : secrets)
                    for (std::size_t k = secret.first; k <= secret.last; ++k)
                        box = box ? unitedBoxes(*box, candidate.wordBoxes[k])
                                  : candidate.wordBoxes[k];
        }
        const std::size_t length = userPerceivedCharacterCount(text);
        if (!chosen || length > chosenLength ||
            (length == chosenLength && candidate.confidence > chosen->confidence)) {
            chosen = CredentialCandidate{std::move(text), candidate.confidence, std::move(*verdict),
                                         box};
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
        match.region = recognizedTextRegion(candidate->box.value_or(line.boundingBox));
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
