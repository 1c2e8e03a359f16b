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
    // "kev": "KEY" as the recogniser reads it in a terminal's font now and then.
    static constexpr std::array<std::string_view, 17> secretWords = {
        "key",      "keys",           "token",      "tokens",      "secret", "secrets",
        "password", "passwords",      "passwd",     "pwd",         "auth",   "authorization",
        "bearer",   "authentication", "credential", "credentials", "kev",
    };
    // "id" too: a key's id ("AWS_ACCESS_KEY_ID") is shown as rarely as the key.
    static constexpr std::array<std::string_view, 10> qualifiers = {
        "base", "value", "prod", "production", "staging", "dev", "test", "live", "main", "id"};
    std::vector<std::string> parts(1);
    char before = 0;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter || (upper && before >= 'a' && before <= 'z')) parts.emplace_back();
        if (letter) parts.back() += static_cast<char>(upper ? c - 'A' + 'a' : c);
        before = c;
    }
    // Words written together that end in a short one ("apikey", "PGPASSWORD" ends in a long
    // one); a short one ends many other words ("monkey", "xauth"), so it counts alone or in these.
    static constexpr std::array<std::string_view, 12> compounds = {
        "apikey",   "accesskey", "secretkey", "privatekey",  "authkey",   "masterkey",
        "apitoken", "authtoken", "oauth",     "accesstoken", "apisecret", "clientkey"};
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const bool secret = std::any_of(secretWords.begin(), secretWords.end(),
                                        [&](std::string_view word) {
                                            if (word.size() < 6) return *part == word;
                                            return part->size() >= word.size() &&
                                                   std::string_view(*part).substr(
                                                       part->size() - word.size()) == word;
                                        }) ||
                            std::find(compounds.begin(), compounds.end(), *part) != compounds.end();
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
    // An attribute of a name, also with a misread letter ("os.environ", read "05.environ"): a
    // part after a dot that is a word.
    static const SensitiveTextPattern attribute(
        "^[A-Za-z0-9_$]+(?:\\.[A-Za-z0-9_]+)*\\.[a-z]{3,}(?:\\.|$)");
    if (attribute.foundIn(value)) return false;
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

// A label's name ends at `end` in `words[index]` (or, when `end` is 0, with the word before):
// the name alone, or with one or two words before it where the recogniser cut it ("GITHUB_TO
// KEN", "OPENAI API KEY").
bool labelBefore(const std::vector<std::string>& words, std::size_t index, std::size_t end) {
    // Quotes around a name, also as the recogniser reads them (curly, of several bytes).
    const auto quoteLike = [](char c) {
        return c == '"' || c == '\'' || c == '`' || (static_cast<unsigned char>(c) & 0x80) != 0;
    };
    const auto nameCharacter = [](char c) {
        return isASCIIAlphanumeric(c) || c == '_' || c == '-' || c == '.';
    };
    std::vector<std::string> fragments;
    bool joinsWordsBefore = true;
    if (end > 0) {
        // The name that ends where the separator starts, after whatever else the word holds
        // ("//registry.npmjs.org/:_authToken=").
        std::string_view before = std::string_view(words[index]).substr(0, end);
        while (!before.empty() && quoteLike(before.back())) before.remove_suffix(1);
        std::size_t from = before.size();
        while (from > 0 && nameCharacter(before[from - 1])) --from;
        if (from == before.size()) return false;
        fragments.emplace_back(before.substr(from));
        joinsWordsBefore = std::all_of(before.begin(), before.begin() + from, quoteLike);
    }
    for (std::size_t k = index; joinsWordsBefore && fragments.size() < 3 && k > 0;) {
        const std::string_view fragment = withoutQuotes(words[--k]);
        if (!isName(fragment)) break;
        fragments.emplace_back(fragment);
    }
    // The recogniser reads an underscore as a space ("SECRET KEY BASE") or cuts a word
    // ("GITHUB_TO KEN"): the pieces are tried both ways.
    std::string name;
    std::string underscored;
    for (const std::string& fragment : fragments) {
        if (!isName(fragment) || (!name.empty() && !cutFromOneName(fragment, name))) return false;
        underscored = name.empty() ? fragment : fragment + "_" + underscored;
        name = fragment + name;
        if (namesASecret(name) || namesASecret(underscored)) return true;
    }
    return false;
}

// A recognised box (origin at the bottom left) with its origin at the top left.
TimelineNormalizedRect recognizedLineRegion(const TimelineNormalizedRect& box) {
    const double y = std::clamp(1 - box.y - box.height, 0.0, 1.0);
    return {std::clamp(box.x, 0.0, 1.0), y,
            std::clamp(box.width, 0.0, 1.0 - std::clamp(box.x, 0.0, 1.0)),
            std::clamp(box.height, 0.0, 1.0 - y)};
}

// A value without the characters the recogniser misread into it: those outside a key's
// characters at its end (a quote read as "}" or "|"), and one in sixteen inside a long one ("#"
// read as "¢"); none for a reference to another value (a shell expansion, a template, a call).
std::optional<std::string> valueWithoutMisreadings(std::string_view value) {
    const auto isKeyCharacter = [](char c) {
        return isASCIIAlphanumeric(c) ||
               std::string_view("-_./+=:~!@#%^&*").find(c) != std::string_view::npos;
    };
    if (value.empty() || std::string_view("$%<{([").find(value.front()) != std::string_view::npos ||
        value.find("${") != std::string_view::npos || value.find("$(") != std::string_view::npos ||
        value.find("()") != std::string_view::npos)
        return std::nullopt;
    while (!value.empty() && !isKeyCharacter(value.back())) value.remove_suffix(1);
    // A quote read as "*" or as a curly one before the value.
    while (!value.empty() &&
           (value.front() == '*' || (static_cast<unsigned char>(value.front()) & 0x80)))
        value.remove_prefix(1);
    std::string kept;
    std::size_t misread = 0;
    for (const char c : value) {
        if (isKeyCharacter(c)) {
            kept += c;
            continue;
        }
        // A character of several bytes counts once.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++misread;
    }
    if (misread > 0 && (kept.size() < 12 || misread > std::max<std::size_t>(1, kept.size() / 16)))
        return std::nullopt;
    return kept;
}

// The words of a line written together, with where each byte came from: a value the recogniser
// cut at spaces is one stretch of this text.
class JoinedWords {
public:
    explicit JoinedWords(const std::vector<std::string>& words) {
        for (std::size_t w = 0; w < words.size(); ++w) {
            m_starts.push_back(m_text.size());
            for (std::size_t k = 0; k < words[w].size(); ++k) {
                m_text += words[w][k];
                m_word.push_back(w);
                m_offset.push_back(k);
            }
        }
        m_starts.push_back(m_text.size());
    }
    const std::string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    char operator[](std::size_t at) const { return m_text[at]; }
    std::size_t wordAt(std::size_t at) const { return m_word[at]; }
    std::size_t start(std::size_t word) const { return m_starts[word]; }
    // A space of the reading lies before byte `at`.
    bool startsWord(std::size_t at) const {
        return at > 0 && at < m_text.size() && m_offset[at] == 0;
    }
    TimelineApiKeyAnalyzer::SecretWords secret(std::size_t begin, std::size_t end,
                                               std::string text) const {
        return {m_word[begin], m_word[end - 1], m_offset[begin], m_offset[end - 1] + 1,
                std::move(text)};
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_word;
    std::vector<std::size_t> m_offset;
    std::vector<std::size_t> m_starts;
};

// A name in upper case with its underscores ("AWS_SECRET_ACCESS_KEY").
bool isUpperCaseName(std::string_view name) {
    return !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

bool isQuote(char c) {
    return c == '"' || c == '\'' || c == '`';
}

bool isPlainLowerCaseWord(std::string_view word) {
    return word.size() >= 2 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The value of a label, from byte `begin` of the joined words: to the line's end, or to its
// closing quote (a value that opens with a quote ends at the same quote, one that does not at the
// first quote), over every word the recogniser cut it into; a scheme word ("Bearer") before it is
// passed over. Words of prose after a label ("key: value pairs in maps") are no value.
std::optional<TimelineApiKeyAnalyzer::SecretWords> assignedValue(
    const std::vector<std::string>& words, const JoinedWords& joined, std::size_t begin) {
    if (begin >= joined.size()) return std::nullopt;
    std::size_t end = joined.size();
    if (isQuote(joined[begin])) {
        const std::size_t closing = joined.text().find(joined[begin], begin + 1);
        ++begin;
        if (closing != std::string::npos) end = closing;
    } else {
        const std::size_t quote = joined.text().find_first_of("\"'`", begin);
        if (quote != std::string::npos) end = quote;
    }
    // Nor does it run into the next assignment ("A_KEY=… B_SECRET=…").
    static const SensitiveTextPattern assignment("^[A-Za-z_][A-Za-z0-9_.-]{2,}[=:]");
    for (std::size_t w = joined.wordAt(begin) + 1; w < words.size() && joined.start(w) < end; ++w)
        if (assignment.foundIn(words[w])) {
            end = joined.start(w);
            break;
        }
    while (end > begin && std::string_view(";,").find(joined[end - 1]) != std::string_view::npos)
        --end;
    if (end <= begin) return std::nullopt;
    static constexpr std::array<std::string_view, 4> schemes = {"bearer", "basic", "token", "bot"};
    const std::size_t firstWord = joined.wordAt(begin);
    if (joined.start(firstWord) == begin && joined.start(firstWord + 1) < end &&
        std::find(schemes.begin(), schemes.end(), lowercasedText(words[firstWord])) !=
            schemes.end())
        begin = joined.start(firstWord + 1);
    std::size_t proseWords = 0;
    for (std::size_t w = joined.wordAt(begin); w <= joined.wordAt(end - 1); ++w)
        if (isPlainLowerCaseWord(withoutQuotes(words[w]))) ++proseWords;
    if (proseWords >= 2) return std::nullopt;
    const std::optional<std::string> value =
        valueWithoutMisreadings(std::string_view(joined.text()).substr(begin, end - begin));
    if (!value || !isPlainSecretValue(*value)) return std::nullopt;
    return joined.secret(begin, end, *value);
}

// The argument of a password option ("-pS3cret", "-p S3cret", "password S3cret"): the word from
// byte `begin` on and, for an argument that is a word of its own, the next ones while it is
// shorter than a password (the recogniser cut it) and no option follows. A path is not a
// password ("mkdir -p build/x86_64").
std::optional<TimelineApiKeyAnalyzer::SecretWords> optionValue(const JoinedWords& joined,
                                                               std::size_t begin, bool ownWord) {
    if (begin >= joined.size()) return std::nullopt;
    std::size_t word = joined.wordAt(begin);
    std::size_t end = joined.start(word + 1);
    // A number is an argument of its own ("-p 2222", "-p 8080:80"); so is what follows as an
    // option, an address or a path.
    const std::string_view own = std::string_view(joined.text()).substr(begin, end - begin);
    const bool number = own.find_first_not_of("0123456789:.") == std::string_view::npos;
    while (ownWord && !number && end - begin < 8 && end < joined.size() &&
           std::string_view("-./~").find(joined[end]) == std::string_view::npos &&
           std::string_view(joined.text())
                   .substr(end, joined.start(joined.wordAt(end) + 1) - end)
                   .find('@') == std::string_view::npos)
        end = joined.start(++word + 1);
    std::string_view raw = std::string_view(joined.text()).substr(begin, end - begin);
    if (!raw.empty() && isQuote(raw.front())) {
        raw.remove_prefix(1);
        ++begin;
    }
    while (!raw.empty() && (isQuote(raw.back()) || raw.back() == ';' || raw.back() == ',')) {
        raw.remove_suffix(1);
        --end;
    }
    if (raw.empty() || raw.find('/') != std::string_view::npos) return std::nullopt;
    const std::optional<std::string> value = valueWithoutMisreadings(raw);
    if (!value || !isPlainSecretValue(*value)) return std::nullopt;
    return joined.secret(begin, end, *value);
}

// ---- Known keys -------------------------------------------------------------------------------

struct KeyShape {
    std::string_view prefix;
    // Symbols a key may hold besides letters and digits.
    std::string_view symbols;
    bool upperCaseAndDigitsOnly = false;
    std::size_t shortest = 0;
    std::size_t longest = std::string::npos;
};

// The prefixes with which the common services issue keys, and what follows them.
constexpr std::array<KeyShape, 29> keyShapes = {{
    {"sk-proj-", "_-", false, 20},
    {"sk-ant-", "_-", false, 20},
    {"sk-svcacct-", "_-", false, 20},
    {"sk-", "_-", false, 20},
    {"sk_live_", "", false, 16},
    {"sk_test_", "", false, 16},
    {"rk_live_", "", false, 16},
    {"rk_test_", "", false, 16},
    {"github_pat_", "_", false, 40},
    {"ghp_", "", false, 30, 40},
    {"gho_", "", false, 30, 40},
    {"ghu_", "", false, 30, 40},
    {"ghs_", "", false, 30, 40},
    {"ghr_", "", false, 30, 40},
    {"xoxb-", "-", false, 10},
    {"xoxa-", "-", false, 10},
    {"xoxp-", "-", false, 10},
    {"xoxo-", "-", false, 10},
    {"xoxs-", "-", false, 10},
    {"xoxr-", "-", false, 10},
    {"AKIA", "", true, 16, 16},
    {"ASIA", "", true, 16, 16},
    {"AIza", "_-", false, 33, 37},
    {"glpat-", "_-", false, 20},
    {"npm_", "", false, 30, 40},
    {"hf_", "", false, 30},
    {"dckr_pat_", "_-", false, 20},
    {"pypi-", "_-", false, 50},
    // A web token: three parts in base 64 joined by dots.
    {"eyJ", "_-.", false, 30},
}};

// Characters the recogniser reads one for the other in a terminal's font.
bool readAlike(char a, char b) {
    static constexpr std::array<std::string_view, 6> alike = {"Il1|T", "O0o", "S5s",
                                                              "Z2z",   "B8",  "Kk"};
    return std::any_of(alike.begin(), alike.end(), [&](std::string_view group) {
        return group.find(a) != std::string_view::npos && group.find(b) != std::string_view::npos;
    });
}

bool inKeyAlphabet(const KeyShape& shape, char c) {
    if (shape.upperCaseAndDigitsOnly) return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return isASCIIAlphanumeric(c) || shape.symbols.find(c) != std::string_view::npos;
}

// Whether the word from byte `at` on reads like more of a random key (a digit, or both letter
// cases, before its first character that no key holds) rather than the next word of the line
// ("for", "CI").
bool continuesKey(const KeyShape& shape, const JoinedWords& joined, std::size_t at) {
    bool digit = false;
    bool lower = false;
    bool upper = false;
    for (std::size_t k = at; k < joined.size() && (k == at || !joined.startsWord(k)); ++k) {
        const char c = joined[k];
        if (!inKeyAlphabet(shape, c)) break;
        digit = digit || (c >= '0' && c <= '9');
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    return digit || (lower && upper);
}

// A key of `shape` from byte `begin` of the joined words, read as the recogniser reads one: a
// space may cut its prefix ("gh p_"), stand for the prefix's "_" or "-" ("sk live"), and cut the
// rest anywhere. Its end: where its characters stop, its longest length, or a space before a word
// that does not read like more of it.
std::optional<std::pair<std::size_t, std::string>> keyAt(const KeyShape& shape,
                                                         const JoinedWords& joined,
                                                         std::size_t begin) {
    std::size_t at = begin;
    int spaces = 0;
    // A prefix of four characters or more may hold one the recogniser confuses with another
    // ("AIza" read "Alza", "sk-proj-" read "Sk-proj-").
    int confusions = shape.prefix.size() >= 4 ? 1 : 0;
    for (const char expected : shape.prefix) {
        bool crossed = false;
        if (at < joined.size() && at > begin && joined.startsWord(at)) {
            if (++spaces > 2) return std::nullopt;
            crossed = true;
        }
        if (at < joined.size() && joined[at] == expected) {
            ++at;
            continue;
        }
        if (crossed && (expected == '_' || expected == '-')) continue;
        if (at < joined.size() && confusions > 0 && readAlike(expected, joined[at])) {
            --confusions;
            ++at;
            continue;
        }
        return std::nullopt;
    }
    std::string key(shape.prefix);
    const std::size_t bodyStart = at;
    std::size_t length = 0;
    while (at < joined.size() && inKeyAlphabet(shape, joined[at])) {
        if (length == shape.longest) {
            // A longer run of its characters is another kind of token.
            if (!joined.startsWord(at) && shape.shortest == shape.longest) return std::nullopt;
            break;
        }
        if (at > bodyStart && joined.startsWord(at) && length >= shape.shortest &&
            !continuesKey(shape, joined, at))
            break;
        key += joined[at++];
        ++length;
    }
    if (length < shape.shortest) return std::nullopt;
    const std::string_view body = std::string_view(key).substr(shape.prefix.size());
    const auto holds = [&](char from, char to) {
        return std::any_of(body.begin(), body.end(), [&](char c) { return c >= from && c <= to; });
    };
    // Of a web token's dots, the recogniser may misread the first part and leave one.
    if (shape.prefix == "eyJ" && std::count(body.begin(), body.end(), '.') < 1) return std::nullopt;
    // A key id is sixteen letters and digits in base 32; every other shape carries a digit or
    // both letter cases.
    if (!(shape.upperCaseAndDigitsOnly || holds('0', '9') || (holds('a', 'z') && holds('A', 'Z'))))
        return std::nullopt;
    if (containsPlaceholderMarker(lowercasedText(key))) return std::nullopt;
    return std::pair{at, std::move(key)};
}

// The password in a web address of the line ("postgres://app:S3cret@db"), read without the
// spaces the recogniser put in.
std::optional<TimelineApiKeyAnalyzer::SecretWords> addressPassword(const JoinedWords& joined) {
    const std::string& text = joined.text();
    for (std::size_t scheme = text.find("://"); scheme != std::string::npos;
         scheme = text.find("://", scheme + 3)) {
        if (scheme == 0 || !std::isalpha(static_cast<unsigned char>(text[scheme - 1]))) continue;
        const std::size_t authority = scheme + 3;
        const std::size_t at = text.find('@', authority);
        const std::size_t slash = text.find('/', authority);
        if (at == std::string::npos || (slash != std::string::npos && slash < at)) continue;
        const std::size_t colon = text.find(':', authority);
        if (colon == std::string::npos || colon > at || at - colon - 1 < 6) continue;
        const std::optional<std::string> password =
            valueWithoutMisreadings(std::string_view(text).substr(colon + 1, at - colon - 1));
        if (!password || password->size() < 6 ||
            containsPlaceholderMarker(lowercasedText(*password)))
            continue;
        const std::string lower = lowercasedText(*password);
        if (lower == "password" || lower == "passwd" || lower == "secret") continue;
        return joined.secret(colon + 1, at, *password);
    }
    return std::nullopt;
}

// Names whose value identifies something and hides nothing ("INVOCATION_ID", "GIT_COMMIT").
bool namesAnIdentifier(std::string_view name) {
    static constexpr std::array<std::string_view, 12> words = {
        "id",     "ids",    "uuid",     "guid",    "sha",      "hash",
        "digest", "commit", "checksum", "version", "revision", "rev"};
    std::string last;
    for (const char c : name) {
        if (c == '_' || c == '-' || c == '.') {
            last.clear();
            continue;
        }
        last += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::find(words.begin(), words.end(), last) != words.end();
}

// A name made of words: lower-case words and short numbers between "-", "_" and "."
// ("acme-staging-uploads-eu-west-1"), which a bucket, a host or a package has and a key has not.
bool isNameOfWords(std::string_view value) {
    std::size_t parts = 0;
    std::string part;
    const auto plain = [](const std::string& p) {
        if (p.empty()) return true;
        const bool letters =
            std::all_of(p.begin(), p.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        const bool number = p.size() <= 4 && std::all_of(p.begin(), p.end(), [](char c) {
                                return c >= '0' && c <= '9';
                            });
        return letters || number;
    };
    for (const char c : value) {
        if (c == '-' || c == '_' || c == '.') {
            if (!plain(part)) return false;
            ++parts;
            part.clear();
        } else {
            part += c;
        }
    }
    return plain(part) && parts >= 1;
}

// A file's name ("libEGL_mesa.so.0.0.0", "unity_1_cxx.cxx.o", a piece of a path cut off a row),
// a version ("10.0.0~dfsg-11+deb12u9", "1:1.1.2-1") or a hash after its word ("commit_ef66e6b…",
// a space read as an underscore): a key's characters in base 64 or 62, or in hexadecimal, make
// none of these.
bool looksLikeFileOrVersion(std::string_view value) {
    static const SensitiveTextPattern extension("\\.[A-Za-z0-9]{1,4}$");
    static const SensitiveTextPattern version("^[0-9]+[.:~][0-9]");
    static const SensitiveTextPattern labelledHash("^[a-z]{3,}[_-][0-9A-Za-z#]{7,}$");
    // No key in base 64 or 62 holds a dot.
    if (extension.foundIn(value)) return true;
    if (version.foundIn(value)) return true;
    if (labelledHash.foundIn(value)) {
        const std::size_t cut = value.find_first_of("_-");
        const std::string_view hash = value.substr(cut + 1);
        const std::size_t hex =
            static_cast<std::size_t>(std::count_if(hash.begin(), hash.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }));
        return 20 * hex >= 17 * hash.size() && !namesASecret(value.substr(0, cut));
    }
    return false;
}

// Whether a text's letters run in words: three in five of them in words of letters (a capital
// and two lower-case letters or more, or three lower-case letters or more, each with one past
// "f", so no run of hexadecimal digits), as names in camel case and paths have
// ("EditOutcomeWarningsTests") and random keys seldom do.
bool runsInWords(std::string_view text) {
    std::size_t letters = 0;
    std::size_t inWords = 0;
    for (std::size_t k = 0; k < text.size();) {
        const char c = text[k];
        const bool upper = c >= 'A' && c <= 'Z';
        if (!upper && !(c >= 'a' && c <= 'z')) {
            ++k;
            continue;
        }
        std::size_t end = k + (upper ? 1 : 0);
        bool pastHex = false;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z')
            pastHex |= text[end++] > 'f';
        const std::size_t lower = end - k - (upper ? 1 : 0);
        letters += end - k;
        if (pastHex && lower >= (upper ? 2u : 3u)) inWords += end - k;
        k = end;
    }
    return letters > 0 && 5 * inWords >= 3 * letters;
}

// Whether a token's characters are as random as a key's: digits spread among its letters (a
// tenth of it, in three runs or more), or letter cases that change between a quarter of its
// neighbouring letters (half do at random) where its letters do not run in words. A name in
// camel case, read with a misread digit or two ("JImage0perations/Image0perationsInternal"), or a
// path with a count after it ("bench/PackageOpenStallBench.cpp159+444") is neither.
bool looksRandom(std::string_view value) {
    std::size_t digits = 0;
    std::size_t digitRuns = 0;
    std::size_t pairs = 0;
    std::size_t changes = 0;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t k = 0; k < value.size(); ++k) {
        const bool digit = value[k] >= '0' && value[k] <= '9';
        digits += digit;
        digitRuns += digit && (k == 0 || !(value[k - 1] >= '0' && value[k - 1] <= '9'));
        if (k == 0 || !letter(value[k - 1]) || !letter(value[k])) continue;
        ++pairs;
        if ((value[k - 1] >= 'a') != (value[k] >= 'a')) ++changes;
    }
    if (digitRuns >= 3 && 10 * digits >= value.size()) return true;
    return pairs > 0 && 4 * changes >= pairs && !runsInWords(value);
}

// What a line that is one word, `NAME=value` or a token alone, hides: the value, judged alone.
// A token is made of a key's characters (letters, digits, "-_./+~" and "=" at its end); a path,
// a list of paths, an address or a host name, a short word, a name of words or an identifier is
// no token.
std::optional<TimelineApiKeyAnalyzer::SecretWords> wholeWordSecret(const std::string& word) {
    // An upper-case name's "=" is often read as "-".
    static const SensitiveTextPattern assignment("^(?:[A-Za-z_][A-Za-z0-9_]*=|[A-Z][A-Z0-9_]*-)");
    static const SensitiveTextPattern hostName("^[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+$");
    std::size_t begin = 0;
    std::size_t end = word.size();
    if (assignment.foundIn(word)) {
        const std::size_t equals = word.find_first_of("=-");
        if (namesAnIdentifier(std::string_view(word).substr(0, equals))) return std::nullopt;
        begin = equals + 1;
        if (begin < end && isQuote(word[begin])) ++begin;
        while (end > begin && (isQuote(word[end - 1]) || word[end - 1] == ';')) --end;
        if (end <= begin) return std::nullopt;
    }
    const std::string_view value = std::string_view(word).substr(begin, end - begin);
    const bool tokenCharacters =
        std::all_of(value.begin(), value.end(),
                    [](char c) {
                        return isASCIIAlphanumeric(c) ||
                               std::string_view("-_./+=~").find(c) != std::string_view::npos;
                    }) &&
        value.find_first_not_of('=', value.find('=')) == std::string_view::npos;
    if (!tokenCharacters || value.front() == '/' || value.front() == '~' || value.front() == '.' ||
        hostName.foundIn(value) || isNameOfWords(value) || looksLikeFileOrVersion(value) ||
        !looksRandom(value))
        return std::nullopt;
    if (!TimelineApiKeyAnalyzer::classifyCandidate(value)) return std::nullopt;
    return TimelineApiKeyAnalyzer::SecretWords{0, 0, begin, end, std::string(value)};
}

// A token alone on its line as the recogniser may read it: a stray character at either end
// ("(CwO52ANHKb…", "…XDAz8/a:") and one in sixteen inside, left out.
std::optional<std::string> tokenWithoutMisreadings(std::string_view text) {
    const auto tokenCharacter = [](char c) {
        return isASCIIAlphanumeric(c) ||
               std::string_view("-_./+=~").find(c) != std::string_view::npos;
    };
    while (!text.empty() && !tokenCharacter(text.front())) text.remove_prefix(1);
    while (!text.empty() && !tokenCharacter(text.back())) text.remove_suffix(1);
    std::string kept;
    std::size_t misread = 0;
    for (const char c : text) {
        if (tokenCharacter(c))
            kept += c;
        else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++misread;
    }
    if (kept.size() < 20 || misread > kept.size() / 16) return std::nullopt;
    return kept;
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
    if (looksLikeAuthenticationURL(text)) {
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
    const std::vector<std::string> words = whiteSpaceSeparatedWords(text);
    const JoinedWords joined(words);
    // Where each word starts in the reading.
    std::vector<std::size_t> wordStarts;
    for (std::size_t at = 0, w = 0; w < words.size(); ++w) {
        at = text.find(words[w], at);
        wordStarts.push_back(at);
        at += words[w].size();
    }
    std::vector<TimelineApiKeyAnalyzer::SecretWords> secrets =
        TimelineApiKeyAnalyzer::secretWords(words);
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

std::vector<TimelineApiKeyAnalyzer::SecretWords> TimelineApiKeyAnalyzer::secretWords(
    const std::vector<std::string>& words) {
    std::vector<SecretWords> found;
    const JoinedWords joined(words);
    const auto span = [&](const SecretWords& s) {
        return std::pair{joined.start(s.first) + s.firstOffset, joined.start(s.last) + s.lastEnd};
    };
    // A secret found twice, or inside another, is one.
    const auto add = [&](SecretWords secret) {
        const auto [begin, end] = span(secret);
        for (SecretWords& other : found) {
            const auto [b, e] = span(other);
            if (begin < e && b < end) {
                if (end - begin > e - b) other = std::move(secret);
                return;
            }
        }
        found.push_back(std::move(secret));
    };
    if (words.size() == 1) {
        std::optional<SecretWords> whole = wholeWordSecret(words.front());
        // A token alone, with a misread character: the whole word (a `NAME=value` with one is
        // judged by its label's rule).
        if (!whole)
            if (const std::optional<std::string> token = tokenWithoutMisreadings(words.front()))
                if (const std::optional<SecretWords> cleaned = wholeWordSecret(*token);
                    cleaned && cleaned->firstOffset == 0)
                    whole = SecretWords{0, 0, 0, words.front().size(), *token};
        if (whole) add(std::move(*whole));
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A value after a label and its "=" or ":".
        for (std::optional<std::pair<std::size_t, std::size_t>> separator =
                 labelSeparator(words[i], 0);
             separator; separator = labelSeparator(words[i], separator->first + 1)) {
            const auto [at, length] = *separator;
            if (!labelBefore(words, i, at)) continue;
            if (std::optional<SecretWords> value =
                    assignedValue(words, joined, joined.start(i) + at + length)) {
                add(std::move(*value));
                break;
            }
        }
        // "NAME-value": an upper-case name's "=" as the recogniser often reads it.
        if (const std::size_t dash = words[i].find('-');
            dash != std::string::npos && dash + 1 < words[i].size() &&
            isUpperCaseName(words[i].substr(0, dash)) && labelBefore(words, i, dash))
            if (std::optional<SecretWords> value =
                    assignedValue(words, joined, joined.start(i) + dash + 1))
                add(std::move(*value));
        const std::string word(withoutQuotes(words[i]));
        const std::string lower = lowercasedText(word);
        // "password S3cret", "--password S3cret", "-p S3cret", "-pS3cret".
        if (lower == "password" || lower == "passwd" || lower == "--password" ||
            lower == "--passwd" || word == "-p") {
            if (std::optional<SecretWords> value = optionValue(joined, joined.start(i + 1), true))
                add(std::move(*value));
        } else if (word.size() > 2 && word.starts_with("-p") && words[i].starts_with("-p")) {
            if (std::optional<SecretWords> value = optionValue(joined, joined.start(i) + 2, false))
                add(std::move(*value));
        }
        // A label whose separator the recogniser lost ("const PGPASSWORD 1c88…", read without
        // its " = "), or an option's ("--api-key 1c88…"): a long value after it.
        if (i + 1 < words.size() && labelSeparator(words[i], 0) == std::nullopt &&
            isName(withoutQuotes(words[i])) && labelBefore(words, i + 1, 0))
            if (std::optional<SecretWords> value =
                    assignedValue(words, joined, joined.start(i + 1));
                value && value->text.size() >= 12 && looksRandom(value->text) &&
                !looksLikeFileOrVersion(value->text) &&
                value->text.find(':') == std::string::npos &&
                value->text.find_first_not_of('=', value->text.find('=')) == std::string::npos)
                add(std::move(*value));
        // "Bearer" followed by its token.
        if (lower == "bearer" && i + 1 < words.size())
            if (std::optional<SecretWords> value =
                    assignedValue(words, joined, joined.start(i + 1)))
                add(std::move(*value));
    }
    if (std::optional<SecretWords> password = addressPassword(joined)) add(std::move(*password));
    // Known keys anywhere a word or a stretch of letters and digits starts.
    for (std::size_t begin = 0; begin < joined.size(); ++begin) {
        if (begin > 0 && !joined.startsWord(begin) && isASCIIAlphanumeric(joined[begin - 1]))
            continue;
        for (const KeyShape& shape : keyShapes) {
            if (joined[begin] != shape.prefix.front()) continue;
            if (std::optional<std::pair<std::size_t, std::string>> key =
                    keyAt(shape, joined, begin)) {
                std::size_t from = begin;
                // A web token's first part, misread so that its own start was missed, before
                // the dot of its second.
                if (shape.prefix == "eyJ" && from > 0 && joined[from - 1] == '.') {
                    const KeyShape& token = keyShapes.back();
                    std::size_t back = from - 1;
                    while (back > 0 && inKeyAlphabet(token, joined[back - 1])) --back;
                    if (from - 1 - back >= 16) {
                        key->second = joined.text().substr(back, from - back) + key->second;
                        from = back;
                    }
                }
                add(joined.secret(from, key->first, std::move(key->second)));
                begin = key->first - 1;
                break;
            }
        }
    }
    std::sort(found.begin(), found.end(), [&](const SecretWords& a, const SecretWords& b) {
        return span(a).first < span(b).first;
    });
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
    };
    const auto edgesAbout = [&](std::size_t r, const Column& column, double cell) {
        Edges edges{column.left, std::nullopt};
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
                // one where no other row shows the edge.
                if (!full && characters < 60) break;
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
