// Which words of a recognised line are a secret. A line with white space never classifies whole,
// and most words of 20 characters on a screen of code or terminal output are random enough to
// pass the token rules (hashes, ids, long names), so a word stands for a secret only where it
// plainly is one: behind a label, as a password option's argument, in a cookie or a web address's
// credential, or in the shape of a known service's key; a line that is one word is judged by its
// value. The names, prefixes, programs and identifier shapes are rows of SecretRuleTables.

#include "Vexelo/Privacy/Scan/SecretWords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Privacy/Scan/SecretRuleTables.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/SensitiveTextPattern.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace secret_words {

JoinedWords::JoinedWords(const std::vector<std::string>& words) {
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

TimelineApiKeyAnalyzer::SecretWords JoinedWords::secret(std::size_t begin, std::size_t end,
                                                        std::string text) const {
    return {m_word[begin], m_word[end - 1], m_offset[begin], m_offset[end - 1] + 1,
            std::move(text)};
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

bool isASCIIAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isPlainLowerCaseWord(std::string_view word) {
    return word.size() >= 2 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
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
    if (std::any_of(markers.begin(), markers.end(), [&](std::string_view marker) {
            return lower.find(marker) != std::string::npos;
        }))
        return true;
    // A mask of asterisks as the recogniser reads one ("+*#+###+#4+*#4#+").
    std::size_t run = 0;
    for (const char c : lower) {
        run = std::string_view("*#+").find(c) != std::string_view::npos ? run + 1 : 0;
        if (run >= 5) return true;
    }
    return false;
}

std::optional<std::string> tokenWithoutMisreadings(std::string_view text) {
    const auto tokenCharacter = [](char c) {
        return isASCIIAlphanumeric(c) ||
               std::string_view("-_./+=~").find(c) != std::string_view::npos;
    };
    while (!text.empty() && !tokenCharacter(text.front())) text.remove_prefix(1);
    while (!text.empty() && !tokenCharacter(text.back())) text.remove_suffix(1);
    // Colons between its parts make a name ("arn:aws:kms:…", an address and its port), not a
    // token with a misread character.
    if (std::count(text.begin(), text.end(), ':') >= 2) return std::nullopt;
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

}  // namespace secret_words

namespace {

using namespace secret_words;
using namespace secret_rules;
using SecretWords = TimelineApiKeyAnalyzer::SecretWords;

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

bool isQuote(char c) {
    return c == '"' || c == '\'' || c == '`';
}

bool listed(std::span<const ListedWord> table, std::string_view word) {
    return std::any_of(table.begin(), table.end(),
                       [&](const ListedWord& row) { return row.word == word; });
}

// A name's parts in lower case: cut at "_", "-", ".", digits and where a lower-case letter meets
// an upper-case one ("apiKey").
std::vector<std::string> nameParts(std::string_view name) {
    // A name in upper case read with a letter in lower case ("MYSQL_PwD") is still one name.
    const auto count = [&](char from, char to) {
        return std::count_if(name.begin(), name.end(),
                             [&](char c) { return c >= from && c <= to; });
    };
    const bool upperCase = count('A', 'Z') >= 4 * count('a', 'z') && count('a', 'z') <= 1;
    std::vector<std::string> parts(1);
    char before = 0;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter || (!upperCase && upper && before >= 'a' && before <= 'z'))
            parts.emplace_back();
        if (letter) parts.back() += static_cast<char>(upper ? c - 'A' + 'a' : c);
        before = c;
    }
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}

// What secret a name labels: its last part names one ("PGPASSWORD", "oauth"), or only words that
// tell one such secret from another follow that part ("SECRET_KEY_BASE"). A name that speaks of
// a key first and of something else after ("keyColor", "GPG_KEY_ID") labels none.
std::optional<SecretKind> secretNamed(std::string_view name) {
    const std::vector<std::string> parts = nameParts(name);
    if (parts.empty()) return std::nullopt;
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "_") + part;
    for (const ListedWord& ending : secretNameEndings)
        if (joined.size() >= ending.word.size() &&
            std::string_view(joined).substr(joined.size() - ending.word.size()) == ending.word &&
            (joined.size() == ending.word.size() ||
             joined[joined.size() - ending.word.size() - 1] == '_'))
            return SecretKind::key;
    for (std::size_t k = parts.size(); k-- > 0;) {
        const std::string& part = parts[k];
        for (const LabelWord& row : labelWords) {
            const bool matches =
                row.match == WordMatch::wholePart
                    ? part == row.word
                    : part.size() >= row.word.size() &&
                          std::string_view(part).substr(part.size() - row.word.size()) == row.word;
            if (matches && (row.place == WordPlace::anywhere || k > 0)) return row.kind;
        }
        if (!listed(labelQualifiers, part)) return std::nullopt;
    }
    return std::nullopt;
}

// Whether a name's value identifies something and hides nothing ("INVOCATION_ID", "GIT_COMMIT").
bool namesAnIdentifier(std::string_view name) {
    const std::vector<std::string> parts = nameParts(name);
    return !parts.empty() && listed(identifierNameParts, parts.back());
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

// An attribute of a name, also with a misread letter ("os.environ", read "05.environ"): a part
// after a dot that is a word.
bool isAttribute(std::string_view value) {
    static const SensitiveTextPattern attribute(
        "^[A-Za-z0-9_$]+(?:\\.[A-Za-z0-9_]+)*\\.[a-z]{3,}(?:\\.|$)");
    return attribute.foundIn(value);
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
    if (isAttribute(value)) return false;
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

// Characters a password may hold as a shell, a file of settings or a form takes it: no white
// space, no quote, no bracket (that is code), no "," or ";" (the next item); a character of several
// bytes is one of its own or a misread one ("0" read as "®").
bool isPasswordCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0x80) != 0 ||
           (c > ' ' && c < 0x7f &&
            std::string_view("\"'`()[]{}<>,;\\").find(c) == std::string::npos);
}

// What may follow a label that names a password, or a password option: any password a person
// chooses, short, a word, with symbols, or a passphrase of words in quotes, but no reference to
// another value, no path, no type and no word of a form that stands in a password's place.
bool isPasswordValue(const std::vector<std::string_view>& words, bool quoted) {
    if (words.empty()) return false;
    if (words.size() > 1) {
        // A passphrase of a few words, none of them a word of a message ("must be at least").
        if (!quoted || words.size() > 8) return false;
        std::size_t characters = 0;
        for (const std::string_view word : words) {
            characters += word.size();
            if (!std::all_of(word.begin(), word.end(), isPasswordCharacter) ||
                listed(messageWords, lowercasedText(word)))
                return false;
        }
        return characters >= 12;
    }
    const std::string_view value = words.front();
    if (value.size() < 4 || !std::all_of(value.begin(), value.end(), isPasswordCharacter))
        return false;
    if (std::string_view("$%@&/~.").find(value.front()) != std::string_view::npos ||
        value.find("${") != std::string_view::npos || value.find("$(") != std::string_view::npos)
        return false;
    if (isAttribute(value) || looksLikeFilePath(value) || looksLikeURL(value)) return false;
    const std::string lower = lowercasedText(value);
    if (listed(notPasswords, lower) || containsPlaceholderMarker(lower)) return false;
    // A variable's name ("new_password", "dbPassword", "DB_PASSWORD"), not "password1".
    const bool cased =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
        std::any_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if ((value.find('_') != std::string_view::npos || cased) && secretNamed(value)) return false;
    const bool upperCaseName =
        std::none_of(value.begin(), value.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }) &&
        value.find('_') != std::string_view::npos;
    return !upperCaseName;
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

// What a label whose name ends at `end` in `words[index]` (or, when `end` is 0, with the word
// before) names: the name alone, or with one or two words before it where the recogniser cut it
// ("GITHUB_TO KEN", "OPENAI API KEY").
std::optional<SecretKind> labelBefore(const std::vector<std::string>& words, std::size_t index,
                                      std::size_t end) {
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
        if (from == before.size()) return std::nullopt;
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
        if (!isName(fragment) || (!name.empty() && !cutFromOneName(fragment, name)))
            return std::nullopt;
        underscored = name.empty() ? fragment : fragment + "_" + underscored;
        name = fragment + name;
        if (const std::optional<SecretKind> kind = secretNamed(name)) return kind;
        if (const std::optional<SecretKind> kind = secretNamed(underscored)) return kind;
    }
    return std::nullopt;
}

// A value without the characters the recogniser misread into it: those outside a key's
// characters at its end (a quote read as "}" or "|"), and one in sixteen inside a long one ("#"
// read as "¢"); none for a reference to another value (a shell expansion, a template, a call).
std::optional<std::string> valueWithoutMisreadings(std::string_view value) {
    static const SensitiveTextPattern call("[A-Za-z0-9_]\\([^)]*\\)");
    const auto isKeyCharacter = [](char c) {
        return isASCIIAlphanumeric(c) ||
               std::string_view("-_./+=:~!@#%^&*").find(c) != std::string_view::npos;
    };
    if (value.empty() || std::string_view("$%<{([").find(value.front()) != std::string_view::npos ||
        value.find("${") != std::string_view::npos || value.find("$(") != std::string_view::npos ||
        value.find("()") != std::string_view::npos || call.foundIn(value))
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

// A name in upper case with its underscores ("AWS_SECRET_ACCESS_KEY").
bool isUpperCaseName(std::string_view name) {
    return !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

// Whether a word is an option ("-h", "--yes"), a shell's operator or comment, a path, or an
// address: none is more of a value before it.
bool startsArgument(std::string_view word) {
    static constexpr std::array<std::string_view, 10> operators = {"|", "||", "&&", ";", "&",
                                                                   ">", ">>", "2>", "<", "#"};
    if (word.size() >= 2 && word[0] == '-' &&
        ((word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z') ||
         word[1] == '-'))
        return true;
    if (std::find(operators.begin(), operators.end(), word) != operators.end()) return true;
    for (std::string_view prefix : {"./", "../", "~/"})
        if (word.starts_with(prefix)) return true;
    // A path from the root starts with a folder's name in lower case ("/usr", "/tmp"); a piece of
    // a key in base 64 may start with a slash too ("/ydbSEOM…").
    static const SensitiveTextPattern rootedPath("^/[a-z0-9._-]{2,}(?:/|$)");
    return rootedPath.foundIn(word) || word.find("://") != std::string_view::npos;
}

// A program's name as a command line starts with one: a word in lower case, with "-", "." or "_"
// between its parts and a digit at its end ("psql", "redis-cli", "sync.js", "python3").
bool isProgramName(std::string_view word) {
    static const SensitiveTextPattern program("^[a-z]{2,}(?:[-._][a-z0-9]+)*[0-9]?$");
    return program.foundIn(word);
}

// Whether the words from `w` on are more of the command after a value, not more of the value
// that the recogniser cut: an argument (above), or a program's name that ends the line or after
// which the line goes on with an argument or a file ("psql -h db", "node scripts/sync.js").
bool startsCommand(const std::vector<std::string>& words, std::size_t w) {
    static const SensitiveTextPattern file("/|\\.[a-z]{1,4}$");
    if (startsArgument(words[w])) return true;
    if (!isProgramName(words[w])) return false;
    for (std::size_t k = w + 1; k < words.size(); ++k)
        if (startsArgument(words[k]) || file.foundIn(words[k])) return true;
    return w + 1 == words.size();
}

// Which separator a label's value comes after: an assignment's "=" (a shell's, whose command
// goes on after the value) or a setting's or header's ":".
enum class Separator { equals, colon };

// The value of a label, from byte `begin` of the joined words: to the line's end, or to its
// closing quote (a value that opens with a quote ends at the same quote, one that does not at the
// first quote), over every word the recogniser cut it into; a scheme word ("Bearer") before it is
// passed over. An assignment's value ends where its command goes on ("PGPASSWORD=… psql -h db"),
// and words of prose after a label ("key: value pairs in maps") are no value. A password's value
// may be any password a person chooses.
std::optional<SecretWords> assignedValue(const std::vector<std::string>& words,
                                         const JoinedWords& joined, std::size_t begin,
                                         SecretKind kind, Separator separator) {
    if (begin >= joined.size()) return std::nullopt;
    std::size_t end = joined.size();
    const bool quoted = isQuote(joined[begin]);
    if (quoted) {
        // The recogniser reads one quote for another now and then.
        std::size_t closing = joined.text().find(joined[begin], begin + 1);
        if (closing == std::string::npos) closing = joined.text().find_first_of("\"'`", begin + 1);
        ++begin;
        if (closing != std::string::npos) end = closing;
    } else {
        const std::size_t quote = joined.text().find_first_of("\"'`", begin);
        if (quote != std::string::npos) end = quote;
    }
    if (begin >= end) return std::nullopt;
    // Nor does it run into the next assignment ("A_KEY=… B_SECRET=…").
    static const SensitiveTextPattern assignment("^[A-Za-z_][A-Za-z0-9_.-]{2,}[=:]");
    for (std::size_t w = joined.wordAt(begin) + 1; w < words.size() && joined.start(w) < end; ++w)
        if (assignment.foundIn(words[w])) {
            end = joined.start(w);
            break;
        }
    if (!quoted)
        for (std::size_t w = joined.wordAt(begin) + 1; w < words.size() && joined.start(w) < end;
             ++w)
            if (separator == Separator::equals ? startsCommand(words, w)
                                               : words[w].find("://") != std::string::npos) {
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
    const std::string_view raw = std::string_view(joined.text()).substr(begin, end - begin);
    // The value as it was written, its words apart: a passphrase is words.
    std::vector<std::string_view> pieces;
    for (std::size_t w = joined.wordAt(begin); w <= joined.wordAt(end - 1); ++w) {
        const std::size_t from = std::max(begin, joined.start(w));
        const std::size_t to = std::min(end, joined.start(w + 1));
        pieces.push_back(std::string_view(joined.text()).substr(from, to - from));
    }
    // A quoted password may be a passphrase; elsewhere words of prose are no value, and a value
    // the recogniser cut is one word.
    if (kind == SecretKind::password && quoted && isPasswordValue(pieces, true))
        return joined.secret(begin, end, std::string(raw));
    std::size_t proseWords = 0;
    for (std::size_t w = joined.wordAt(begin); w <= joined.wordAt(end - 1); ++w)
        if (isPlainLowerCaseWord(withoutQuotes(words[w]))) ++proseWords;
    if (proseWords >= 2) return std::nullopt;
    if (kind == SecretKind::password && !quoted && isPasswordValue({raw}, false))
        return joined.secret(begin, end, std::string(raw));
    const std::optional<std::string> value = valueWithoutMisreadings(raw);
    if (!value || !isPlainSecretValue(*value)) return std::nullopt;
    return joined.secret(begin, end, *value);
}

// Whether a word after a password option is more of the password the recogniser cut: it reads
// like a key's piece, not like the command's next word (a name, a host, an address).
bool continuesPassword(std::string_view word) {
    if (word.empty() || std::string_view("-./~").find(word.front()) != std::string_view::npos ||
        word.find('@') != std::string_view::npos || isPlainLowerCaseWord(word) ||
        startsArgument(word) || looksLikeURL(word))
        return false;
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
           changesCaseAtRandom(word);
}

// The argument of a password option ("-pS3cret", "-p S3cret", "--password S3cret"): the word
// from byte `begin` on and, for an argument that is a word of its own and shorter than a key,
// the next ones that read as its pieces (the recogniser cut it). A number is no password ("-p
// 2222"), nor is a path.
std::optional<SecretWords> optionValue(const JoinedWords& joined, std::size_t begin, bool ownWord,
                                       SecretKind kind) {
    if (begin >= joined.size()) return std::nullopt;
    std::size_t word = joined.wordAt(begin);
    std::size_t end = joined.start(word + 1);
    const std::string_view own = std::string_view(joined.text()).substr(begin, end - begin);
    const bool number = own.find_first_not_of("0123456789:.") == std::string_view::npos;
    const auto wordAt = [&](std::size_t w) {
        return std::string_view(joined.text())
            .substr(joined.start(w), joined.start(w + 1) - joined.start(w));
    };
    while (ownWord && !number && end - begin < 8 && end < joined.size() &&
           continuesPassword(wordAt(word + 1)))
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
    // Nor is a path, or a setting of its own ("password MIN_LENGTH=12").
    if (raw.empty() || number || raw.find('/') != std::string_view::npos ||
        raw.find_first_not_of('=', raw.find('=')) != std::string_view::npos)
        return std::nullopt;
    // Written together with its option, a password is no word in lower case ("mysql -proxy" is
    // "mysql-proxy" read apart).
    const bool plainWord =
        !ownWord && raw.size() < 6 &&
        std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (kind == SecretKind::password && !startsArgument(raw) && !plainWord &&
        isPasswordValue({raw}, false))
        return joined.secret(begin, end, std::string(raw));
    const std::optional<std::string> value = valueWithoutMisreadings(raw);
    if (!value || !isPlainSecretValue(*value)) return std::nullopt;
    return joined.secret(begin, end, *value);
}

// Whether the option at word `option` belongs to a command of `row.program` (with its
// subcommand between them): a word before it in the same command, behind a prompt, "sudo" or a
// folder. Elsewhere the option means something else.
bool optionOfProgram(const std::vector<std::string>& words, std::size_t option,
                     const PasswordOption& row) {
    bool subcommand = row.subcommand.empty();
    for (std::size_t k = option; k-- > 0;) {
        const std::string_view word = withoutQuotes(words[k]);
        if (word == "|" || word == "||" || word == "&&" || word == ";") return false;
        const std::size_t slash = word.rfind('/');
        const std::string_view program =
            slash == std::string_view::npos ? word : word.substr(slash + 1);
        if (program == row.program) return subcommand;
        if (word == row.subcommand) subcommand = true;
        if (!word.empty() && (word.back() == ';' || word.back() == '|')) return false;
    }
    return false;
}

// ---- Known keys -------------------------------------------------------------------------------

// Characters the recogniser reads one for the other in a terminal's font.
bool readAlike(char a, char b) {
    static constexpr std::array<std::string_view, 15> alike = {"Il1|T", "O0o", "S5s", "Z2z", "B8",
                                                               "Kk",    "Ll",  "Cc",  "Uu",  "Vv",
                                                               "Ww",    "Xx",  "Pp",  "Yy",  "mn"};
    return std::any_of(alike.begin(), alike.end(), [&](std::string_view group) {
        return group.find(a) != std::string_view::npos && group.find(b) != std::string_view::npos;
    });
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool inKeyAlphabet(const KeyShape& shape, char c) {
    if (shape.symbols.find(c) != std::string_view::npos) return true;
    switch (shape.alphabet) {
        case KeyAlphabet::upperCaseAndDigits:
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        case KeyAlphabet::lowerCaseAndDigits:
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        case KeyAlphabet::hexadecimal:
        case KeyAlphabet::lettersAndDigits:
            return isASCIIAlphanumeric(c);
    }
    return false;
}

// The compiled body pattern of each shape that has one, in the table's order.
const SensitiveTextPattern* bodyPatternOf(const KeyShape& shape) {
    static const std::vector<std::unique_ptr<SensitiveTextPattern>> patterns = [] {
        std::vector<std::unique_ptr<SensitiveTextPattern>> made;
        for (const KeyShape& s : keyShapes)
            made.push_back(s.bodyPattern.empty() ? nullptr
                                                 : std::make_unique<SensitiveTextPattern>(
                                                       std::string(s.bodyPattern).c_str()));
        return made;
    }();
    return patterns[static_cast<std::size_t>(&shape - keyShapes.data())].get();
}

// Whether the word from byte `at` on reads like more of a random key (a digit, or both letter
// cases, before its first character that no key holds) rather than the next word of the line
// ("for", "CI").
bool continuesKey(const KeyShape& shape, const JoinedWords& joined, std::size_t at) {
    bool digit = false;
    bool lower = false;
    bool upper = false;
    bool hex = true;
    for (std::size_t k = at; k < joined.size() && (k == at || !joined.startsWord(k)); ++k) {
        const char c = joined[k];
        if (!inKeyAlphabet(shape, c)) break;
        digit = digit || (c >= '0' && c <= '9');
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
        hex = hex && isHexDigit(c) && !(c >= 'A' && c <= 'F');
    }
    // Hexadecimal digits after a run of them ("…dfbd9 ff 1b84…") are more of it.
    const auto hexBefore = [&] {
        if (at < 8) return false;
        for (std::size_t k = at - 8; k < at; ++k)
            if (!isHexDigit(joined[k]) || (joined[k] >= 'A' && joined[k] <= 'F')) return false;
        return true;
    };
    return digit || (lower && upper) || (hex && hexBefore());
}

// A character the recogniser put into a key for one of its own: a symbol no key holds, or one of
// several bytes.
bool misreadInKey(char c) {
    return std::string_view("#@|!*&%$]}[{.").find(c) != std::string_view::npos ||
           (static_cast<unsigned char>(c) & 0x80) != 0;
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
    // The recogniser may read a space beside each of the prefix's symbols ("AGE - SECRET -KEY").
    const int allowedSpaces = std::max(
        2, 1 + static_cast<int>(std::count_if(shape.prefix.begin(), shape.prefix.end(), [](char c) {
               return c == '-' || c == '_' || c == '.';
           })));
    // A prefix of four characters or more may hold one the recogniser confuses with another
    // ("AIza" read "Alza", "sk-proj-" read "Sk-proj-").
    int confusions = shape.prefix.size() >= 4 ? 1 : 0;
    for (const char expected : shape.prefix) {
        bool crossed = false;
        if (at < joined.size() && at > begin && joined.startsWord(at)) {
            if (++spaces > allowedSpaces) return std::nullopt;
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
    // Characters misread into the body, left out of it: one in sixteen, one at least.
    std::size_t misread = 0;
    while (at < joined.size()) {
        if (!inKeyAlphabet(shape, joined[at])) {
            std::size_t next = at;
            while (next < joined.size() && misreadInKey(joined[next]) &&
                   ((static_cast<unsigned char>(joined[next]) & 0x80) != 0 || next == at))
                ++next;
            if (next == at || next >= joined.size() || joined.startsWord(next) ||
                !inKeyAlphabet(shape, joined[next]) ||
                misread + 1 > std::max<std::size_t>(1, (length + 1) / 16) ||
                length >= shape.longest)
                break;
            // It stands for one of the key's characters.
            ++misread;
            ++length;
            at = next;
            continue;
        }
        if (length == shape.longest) {
            // A longer run of its characters than a length the service fixes is another kind of
            // token.
            if (!joined.startsWord(at) && shape.longest - shape.shortest <= 4) return std::nullopt;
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
    // Hexadecimal digits in lower case, as the services issue them, read with one in eight
    // misread at most.
    if (shape.alphabet == KeyAlphabet::hexadecimal &&
        8 * static_cast<std::size_t>(
                std::count_if(body.begin(), body.end(),
                              [&](char c) {
                                  return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) &&
                                         shape.symbols.find(c) == std::string_view::npos;
                              })) >
            std::max<std::size_t>(8, body.size()))
        return std::nullopt;
    if (const SensitiveTextPattern* pattern = bodyPatternOf(shape);
        pattern && !pattern->foundIn(body))
        return std::nullopt;
    // Of a web token's dots, the recogniser may misread the first part and leave one.
    if (shape.prefix == "eyJ" && std::count(body.begin(), body.end(), '.') < 1) return std::nullopt;
    // A key id is sixteen letters and digits in base 32; every other shape carries a digit or
    // both letter cases.
    if (!(shape.alphabet == KeyAlphabet::upperCaseAndDigits || holds('0', '9') ||
          (holds('a', 'z') && holds('A', 'Z'))))
        return std::nullopt;
    if (containsPlaceholderMarker(lowercasedText(key))) return std::nullopt;
    return std::pair{at, std::move(key)};
}

// ---- Web addresses and cookies ----------------------------------------------------------------

// The password in a web address of the line ("postgres://app:S3cret@db"), read without the
// spaces the recogniser put in.
std::optional<SecretWords> addressPassword(const JoinedWords& joined) {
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

// A name compared as the recogniser may read it: lower case, without its "_" and "-" (read as
// spaces, or dropped).
std::string comparableName(std::string_view name) {
    std::string kept;
    for (const char c : lowercasedText(name))
        if (c != '_' && c != '-') kept += c;
    return kept;
}

bool listedAsComparable(std::span<const ListedWord> table, std::string_view name) {
    const std::string wanted = comparableName(name);
    return std::any_of(table.begin(), table.end(),
                       [&](const ListedWord& row) { return comparableName(row.word) == wanted; });
}

// What a credential a web address or a cookie carries looks like: a token of eight characters or
// more with a digit or both letter cases, not a placeholder or a template ("{token}", "<key>").
bool looksLikeCarriedCredential(std::string_view value) {
    // One character in sixteen of a long one misread ("0" read as "@"), a character of several
    // bytes once.
    const std::size_t misread =
        static_cast<std::size_t>(std::count_if(value.begin(), value.end(), [](char c) {
            return !(isASCIIAlphanumeric(c) ||
                     std::string_view("-_.~+/=%:").find(c) != std::string_view::npos) &&
                   (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        }));
    if (value.size() < 8 || (misread > 0 && (value.size() < 12 || misread > value.size() / 16)))
        return false;
    const bool digit =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool lower =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const bool upper =
        std::any_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return (digit || (lower && upper)) && !containsPlaceholderMarker(lowercasedText(value)) &&
           !looksLikeDateOrTime(value);
}

// Where the web address that starts at byte `scheme`'s "://" ends: at a quote, or before a word
// of the line that is an option, an operator or another address.
std::size_t addressEnd(const std::vector<std::string>& words, const JoinedWords& joined,
                       std::size_t scheme) {
    std::size_t end = joined.text().find_first_of("\"'`", scheme);
    if (end == std::string::npos) end = joined.size();
    for (std::size_t w = joined.wordAt(scheme) + 1; w < words.size() && joined.start(w) < end; ++w)
        if (startsArgument(words[w]) && words[w].front() != '/') return joined.start(w);
    return end;
}

// The credentials a web address of the line carries: the values of its query's (or fragment's)
// credential parameters ("?token=", "&X-Amz-Signature="), and the tokens in the paths of
// webhooks and bots.
std::vector<SecretWords> addressCredentials(const std::vector<std::string>& words,
                                            const JoinedWords& joined) {
    std::vector<SecretWords> found;
    const std::string& text = joined.text();
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t scheme = text.find("://"); scheme != std::string::npos;
         scheme = text.find("://", scheme + 3)) {
        const std::size_t end = addressEnd(words, joined, scheme);
        // A parameter's name is the letters before its "=": the "?" or "&" before it may be
        // misread ("r.csv7Expires=1710238078 6Signature=").
        const std::size_t query = scheme + 3;
        for (std::size_t equals = text.find('=', query);
             equals != std::string::npos && equals < end; equals = text.find('=', equals + 1)) {
            std::size_t name = equals;
            while (name > query && (std::isalpha(static_cast<unsigned char>(text[name - 1])) ||
                                    text[name - 1] == '_' || text[name - 1] == '-'))
                --name;
            std::size_t valueEnd = text.find_first_of("&#", equals + 1);
            if (valueEnd == std::string::npos || valueEnd > end) valueEnd = end;
            // Punctuation after an address ("…)", "…,") is the sentence's.
            while (valueEnd > equals + 1 &&
                   std::string_view(").,;:>]").find(text[valueEnd - 1]) != std::string_view::npos)
                --valueEnd;
            const std::string_view value =
                std::string_view(text).substr(equals + 1, valueEnd - equals - 1);
            if (listedAsComparable(addressCredentialParameters,
                                   std::string_view(text).substr(name, equals - name)) &&
                looksLikeCarriedCredential(value))
                found.push_back(joined.secret(equals + 1, valueEnd, std::string(value)));
        }
        for (const TokenPath& path : tokenPaths) {
            std::size_t at = lower.find(path.marker, scheme);
            if (at == std::string::npos || at >= end) continue;
            at += path.marker.size();
            for (std::size_t segment = 0; segment < path.segmentsBefore && at < end; ++segment) {
                const std::size_t slash = text.find('/', at);
                at = slash == std::string::npos || slash >= end ? end : slash + 1;
            }
            std::size_t tokenEnd = text.find_first_of("/?#", at);
            if (tokenEnd == std::string::npos || tokenEnd > end) tokenEnd = end;
            const std::string_view token = std::string_view(text).substr(at, tokenEnd - at);
            if (at < end && looksLikeCarriedCredential(token))
                found.push_back(joined.secret(at, tokenEnd, std::string(token)));
        }
    }
    return found;
}

bool isIdentifier(std::string_view value);

// Where a cookie list from byte `from` ends: at its closing quote (one that opens with a quote),
// at the first quote, or before a word of the line that is an option, an operator, a path or an
// address.
std::size_t cookiesEnd(const std::vector<std::string>& words, const JoinedWords& joined,
                       std::size_t& from) {
    const std::string& text = joined.text();
    std::size_t to = joined.size();
    if (isQuote(text[from])) {
        const std::size_t closing = text.find(text[from], from + 1);
        ++from;
        if (closing != std::string::npos) to = closing;
    } else if (const std::size_t quote = text.find_first_of("\"'`", from);
               quote != std::string::npos) {
        to = quote;
    }
    for (std::size_t w = joined.wordAt(std::min(from, joined.size() - 1)) + 1;
         w < words.size() && joined.start(w) < to; ++w)
        if (startsArgument(words[w])) return joined.start(w);
    return to;
}

// The session keys of the "name=value" pairs of bytes [from, to): a pair's value when its name is
// a session's or a secret's, or the value is random enough to be a key; attributes and plain
// settings ("theme=dark") are none. With `sessionsOnly`, only sessions' values as random as a
// key that are no identifier. A session's "=" may be read as "-" or lost at a space.
void cookiePairs(const JoinedWords& joined, std::size_t from, std::size_t to, bool sessionsOnly,
                 std::vector<SecretWords>& found) {
    const std::string& text = joined.text();
    for (std::size_t pair = from; pair < to;) {
        std::size_t pairEnd = text.find(';', pair);
        if (pairEnd == std::string::npos || pairEnd > to) pairEnd = to;
        std::size_t nameEnd = text.find('=', pair);
        std::size_t valueBegin = nameEnd + 1;
        for (const ListedWord& row : sessionCookieNames) {
            const std::size_t after = pair + row.word.size();
            if ((nameEnd != std::string::npos && nameEnd < pairEnd) || after >= pairEnd ||
                comparableName(std::string_view(text).substr(pair, row.word.size())) !=
                    comparableName(row.word))
                continue;
            if (text[after] == '-') {
                nameEnd = after;
                valueBegin = after + 1;
            } else if (joined.startsWord(after)) {
                nameEnd = valueBegin = after;
            }
        }
        if (nameEnd != std::string::npos && nameEnd < pairEnd) {
            const std::string_view name = std::string_view(text).substr(pair, nameEnd - pair);
            const std::string_view value =
                std::string_view(text).substr(valueBegin, pairEnd - valueBegin);
            const bool sessionName = listedAsComparable(sessionCookieNames, name);
            const bool random = value.size() >= 16 && isPlainSecretValue(value);
            const bool secret = sessionsOnly ? sessionName && random && !isIdentifier(value)
                                             : !listedAsComparable(cookieAttributes, name) &&
                                                   looksLikeCarriedCredential(value) &&
                                                   (sessionName || secretNamed(name) || random);
            if (secret) found.push_back(joined.secret(valueBegin, pairEnd, std::string(value)));
        }
        pair = pairEnd + 1;
    }
}

// The session keys a line's cookies carry: after a "Cookie:" or "Set-Cookie:" header, or a
// cookie option of curl; and a session's cookie whose header the recogniser lost (":
// session=8cwE…").
std::vector<SecretWords> cookieValues(const std::vector<std::string>& words,
                                      const JoinedWords& joined) {
    std::vector<SecretWords> found;
    bool headers = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string lower = lowercasedText(withoutQuotes(words[i]));
        std::size_t from = std::string::npos;
        if (!lower.empty() && lower.back() == ':' &&
            listed(cookieLabels, std::string_view(lower).substr(0, lower.size() - 1)))
            from = joined.start(i + 1);
        else if (listed(cookieOptions, lower))
            from = joined.start(i + 1);
        else if (lower.starts_with("--cookie="))
            from = joined.start(i) + static_cast<std::size_t>(words[i].find('=')) + 1;
        if (from == std::string::npos || from >= joined.size()) continue;
        headers = true;
        const std::size_t to = cookiesEnd(words, joined, from);
        cookiePairs(joined, from, to, false, found);
    }
    if (headers) return found;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = withoutQuotes(words[i]);
        if (!std::any_of(sessionCookieNames.begin(), sessionCookieNames.end(),
                         [&](const ListedWord& row) {
                             return word.size() > row.word.size() &&
                                    comparableName(word.substr(0, row.word.size())) ==
                                        comparableName(row.word) &&
                                    (word[row.word.size()] == '=' || word[row.word.size()] == '-');
                         }))
            continue;
        std::size_t from =
            joined.start(i) + static_cast<std::size_t>(word.data() - words[i].data());
        const std::size_t to = cookiesEnd(words, joined, from);
        cookiePairs(joined, from, to, true, found);
    }
    return found;
}

// ---- A line that is one word ------------------------------------------------------------------

// A name made of words: words and short numbers between "-", "_" and "."
// ("acme-staging-uploads-eu-west-1", "x86_64-Linux-gnu-gcc-12"), which a bucket, a host, a
// package or a program has and a key has not. A word is in lower case or capitalised, and may end
// in a few digits ("perl5"); a short piece is anything of four characters ("x86").
bool isNameOfWords(std::string_view value) {
    std::size_t parts = 0;
    std::string part;
    // Runs of letters (two at least, the first may be a capital) and of digits (four at most):
    // "Linux", "perl5", "addr2line".
    const auto plain = [](const std::string& p) {
        if (p.size() <= 4) return true;
        for (std::size_t k = 0; k < p.size();) {
            std::size_t run = k;
            if (p[run] >= '0' && p[run] <= '9') {
                while (run < p.size() && p[run] >= '0' && p[run] <= '9') ++run;
                if (run - k > 4) return false;
            } else {
                if (p[run] >= 'A' && p[run] <= 'Z' && run == 0) ++run;
                while (run < p.size() && p[run] >= 'a' && p[run] <= 'z') ++run;
                if (run - k < 2) return false;
            }
            k = run;
        }
        return true;
    };
    // At least one part is a word of three letters or more.
    bool word = false;
    const auto take = [&] {
        if (!plain(part)) return false;
        std::size_t letters = 0;
        for (const char c : part) {
            letters = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? letters + 1 : 0;
            word = word || letters >= 3;
        }
        part.clear();
        return true;
    };
    for (const char c : value) {
        if (c == '-' || c == '_' || c == '.') {
            if (!take()) return false;
            ++parts;
        } else {
            part += c;
        }
    }
    return take() && parts >= 1 && word;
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
        return 20 * hex >= 17 * hash.size() && !secretNamed(value.substr(0, cut));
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

// Whether a value has an identifier's shape (a row of the table), as the recogniser read it.
bool isIdentifier(std::string_view value) {
    for (const IdentifierShape& shape : identifierShapes) {
        std::string_view body = value;
        if (!shape.prefix.empty()) {
            // The prefix's last character ("-", ":") may be lost or read apart.
            const std::string_view name = shape.prefix.substr(0, shape.prefix.size() - 1);
            if (body.size() <= name.size() || lowercasedText(body.substr(0, name.size())) != name)
                continue;
            body.remove_prefix(name.size());
            if (body.front() == shape.prefix.back()) body.remove_prefix(1);
        }
        if (body.size() < shape.shortest) continue;
        if (shape.body == IdentifierBody::base64) {
            if (std::all_of(body.begin(), body.end(), [](char c) {
                    return isASCIIAlphanumeric(c) ||
                           std::string_view("+/=_-").find(c) != std::string_view::npos;
                }))
                return true;
            continue;
        }
        // Hexadecimal digits in groups; a group of one or two apart is the recogniser's cut.
        std::size_t digits = 0;
        std::size_t misread = 0;
        for (const char c : body) {
            if (c == '-' || c == ':') continue;
            if (isHexDigit(c))
                ++digits;
            else
                ++misread;
        }
        if (digits >= shape.shortest && 8 * misread <= std::max<std::size_t>(8, digits + misread))
            return true;
    }
    return false;
}

}  // namespace

namespace secret_words {

// A token is made of a key's characters (letters, digits, "-_./+~" and "=" at its end); a path,
// a list of paths, an address or a host name, a short word, a name of words or an identifier is
// no token, nor is the value of a name that identifies something.
std::optional<SecretWords> wholeWordSecret(const std::string& word) {
    // An upper-case name's "=" is often read as "-".
    static const SensitiveTextPattern assignment("^(?:[A-Za-z_][A-Za-z0-9_]*=|[A-Z][A-Z0-9_]*-)");
    static const SensitiveTextPattern hostName("^[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+$");
    std::size_t begin = 0;
    std::size_t end = word.size();
    // A token in base 64 ends in its padding ("…Tv1v=="), which is no assignment.
    const bool padded = word.find('=') != std::string::npos &&
                        word.find_first_not_of('=', word.find('=')) == std::string::npos;
    if (!padded && assignment.foundIn(word)) {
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
        isIdentifier(value) || !looksRandom(value))
        return std::nullopt;
    if (!TimelineApiKeyAnalyzer::classifyCandidate(value)) return std::nullopt;
    return SecretWords{0, 0, begin, end, std::string(value)};
}

}  // namespace secret_words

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
    // A ".netrc" line: "machine … login … password …".
    const bool netrc = std::any_of(words.begin(), words.end(), [](const std::string& w) {
        return w == "machine" || w == "login";
    });
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A value after a label and its "=" or ":".
        for (std::optional<std::pair<std::size_t, std::size_t>> separator =
                 labelSeparator(words[i], 0);
             separator; separator = labelSeparator(words[i], separator->first + 1)) {
            const auto [at, length] = *separator;
            const std::optional<SecretKind> kind = labelBefore(words, i, at);
            if (!kind) continue;
            if (std::optional<SecretWords> value =
                    assignedValue(words, joined, joined.start(i) + at + length, *kind,
                                  words[i][at] == '=' ? Separator::equals : Separator::colon)) {
                add(std::move(*value));
                break;
            }
        }
        // "NAME-value": an upper-case name's "=" as the recogniser often reads it.
        if (const std::size_t dash = words[i].find('-'); dash != std::string::npos &&
                                                         dash + 1 < words[i].size() &&
                                                         isUpperCaseName(words[i].substr(0, dash)))
            if (const std::optional<SecretKind> kind = labelBefore(words, i, dash))
                if (std::optional<SecretWords> value = assignedValue(
                        words, joined, joined.start(i) + dash + 1, *kind, Separator::equals))
                    add(std::move(*value));
        const std::string word(withoutQuotes(words[i]));
        const std::string lower = lowercasedText(word);
        // "--password S3cret"; "password S3cret" in a ".netrc", strictly elsewhere ("password
        // authentication failed").
        if (lower == "--password" || lower == "--passwd") {
            if (std::optional<SecretWords> value =
                    optionValue(joined, joined.start(i + 1), true, SecretKind::password))
                add(std::move(*value));
        } else if (lower == "password" || lower == "passwd") {
            if (std::optional<SecretWords> value = optionValue(
                    joined, joined.start(i + 1), true,
                    netrc && lower == "password" ? SecretKind::password : SecretKind::key))
                add(std::move(*value));
        }
        // A program's password option ("mysql -pS3cret", "docker login -p S3cret").
        for (const PasswordOption& option : passwordOptions) {
            const bool apart = word == option.option && option.value == OptionValue::attachedOrNext;
            const bool attached = word.size() > option.option.size() &&
                                  word.starts_with(option.option) &&
                                  words[i].starts_with(option.option);
            if ((!apart && !attached) || !optionOfProgram(words, i, option)) continue;
            if (std::optional<SecretWords> value =
                    apart ? optionValue(joined, joined.start(i + 1), true, SecretKind::password)
                          : optionValue(joined, joined.start(i) + option.option.size(), false,
                                        SecretKind::password))
                add(std::move(*value));
            break;
        }
        // A label whose separator the recogniser lost ("const PGPASSWORD 1c88…", read without
        // its " = "), or an option's ("--api-key 1c88…"): a long value after it.
        // A key's id or fingerprint after a word of prose ("using RSA key 42B3…") is public.
        if (i + 1 < words.size() && labelSeparator(words[i], 0) == std::nullopt &&
            isName(withoutQuotes(words[i])) &&
            !(isIdentifier(withoutQuotes(words[i + 1])) && isPlainLowerCaseWord(words[i])))
            if (const std::optional<SecretKind> kind = labelBefore(words, i + 1, 0))
                if (std::optional<SecretWords> value = assignedValue(
                        words, joined, joined.start(i + 1), SecretKind::key, Separator::colon);
                    value && value->text.size() >= 12 && looksRandom(value->text) &&
                    !looksLikeFileOrVersion(value->text) &&
                    value->text.find(':') == std::string::npos &&
                    value->text.find_first_not_of('=', value->text.find('=')) == std::string::npos)
                    add(std::move(*value));
        // "Bearer" followed by its token.
        if (lower == "bearer" && i + 1 < words.size())
            if (std::optional<SecretWords> value = assignedValue(words, joined, joined.start(i + 1),
                                                                 SecretKind::key, Separator::colon))
                add(std::move(*value));
    }
    if (std::optional<SecretWords> password = addressPassword(joined)) add(std::move(*password));
    for (SecretWords& credential : addressCredentials(words, joined)) add(std::move(credential));
    for (SecretWords& cookie : cookieValues(words, joined)) add(std::move(cookie));
    // Known keys anywhere a word or a stretch of letters and digits starts.
    const auto webToken = std::find_if(keyShapes.begin(), keyShapes.end(),
                                       [](const KeyShape& s) { return s.prefix == "eyJ"; });
    for (std::size_t begin = 0; begin < joined.size(); ++begin) {
        if (begin > 0 && !joined.startsWord(begin) && isASCIIAlphanumeric(joined[begin - 1]))
            continue;
        for (const KeyShape& shape : keyShapes) {
            if (joined[begin] != shape.prefix.front() &&
                !(shape.prefix.size() >= 4 && readAlike(joined[begin], shape.prefix.front())))
                continue;
            if (std::optional<std::pair<std::size_t, std::string>> key =
                    keyAt(shape, joined, begin)) {
                std::size_t from = begin;
                // A web token's first part, misread so that its own start was missed, before
                // the dot of its second.
                if (&shape == &*webToken && from > 0 && joined[from - 1] == '.') {
                    std::size_t back = from - 1;
                    while (back > 0 && inKeyAlphabet(shape, joined[back - 1])) --back;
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

}  // namespace vexelo
