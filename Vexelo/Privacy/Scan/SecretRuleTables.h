#pragma once

// The tables the secret scan's word rules walk: the names that label a secret, the words that
// only tell one secret from another or make a name an identifier's, the keys that services issue
// with a published prefix, the shapes of identifiers that hide nothing, the programs that take a
// password after an option, and where cookies and web addresses carry one. Every row says why it
// is there; a new service's key, program or cookie is one more row.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vexelo::secret_rules {

// What a label names: a key of any kind, or a password, whose value may be short, a word, or a
// passphrase in quotes.
enum class SecretKind { key, password };

// How a label's word meets a part of a name (the name cut at "_", "-", ".", digits and case
// changes): the whole part, or the part's end ("PGPASSWORD" ends with "password").
enum class WordMatch { wholePart, partEnding };

// Whether the word names a secret alone, or only after another part ("MYSQL_PWD", "DB_PASS"):
// alone it means something else ("PWD" is the working folder, "PASS" a test's result).
enum class WordPlace { anywhere, afterAnotherPart };

struct LabelWord {
    std::string_view word;
    WordMatch match = WordMatch::wholePart;
    WordPlace place = WordPlace::anywhere;
    SecretKind kind = SecretKind::key;
    std::string_view why;
};
extern const std::span<const LabelWord> labelWords;

// A word a table lists with its reason.
struct ListedWord {
    std::string_view word;
    std::string_view why;
};
// Parts after a label's word that only tell one such secret from another ("SECRET_KEY_BASE").
extern const std::span<const ListedWord> labelQualifiers;
// Endings of names (their last parts, joined by "_") that name a secret although their last
// part alone would not.
extern const std::span<const ListedWord> secretNameEndings;
// Last parts of names whose value identifies something and hides nothing ("GPG_KEY_ID",
// "GIT_COMMIT").
extern const std::span<const ListedWord> identifierNameParts;
// Values in a password's place that are no password: types, references, words of a form.
extern const std::span<const ListedWord> notPasswords;
// Words a message has and a passphrase seldom does: a quoted text with one is a message.
extern const std::span<const ListedWord> messageWords;

// The characters a known key's body is made of.
enum class KeyAlphabet {
    // Letters of both cases and digits, and the shape's symbols.
    lettersAndDigits,
    // Upper-case letters and digits only (a cloud key's id).
    upperCaseAndDigits,
    // Lower-case letters and digits only.
    lowerCaseAndDigits,
    // Hexadecimal digits; read with a misread digit now and then ("o" for "0").
    hexadecimal,
};

struct KeyShape {
    std::string_view prefix;
    KeyAlphabet alphabet = KeyAlphabet::lettersAndDigits;
    // Symbols the body may hold besides its alphabet.
    std::string_view symbols;
    std::size_t shortest = 0;
    std::size_t longest = std::string::npos;
    // The whole body's shape (ICU syntax) where its parts have lengths of their own.
    std::string_view bodyPattern;
    std::string_view why;
};
// Longer prefixes before shorter ones that start them ("sk-proj-" before "sk-").
extern const std::span<const KeyShape> keyShapes;

// What an identifier's value is made of after its prefix.
enum class IdentifierBody {
    // Hexadecimal digits, in groups or not ("-", ":" or a space between them), one in eight
    // misread at most.
    hexadecimal,
    // Letters, digits and "+/=_-" of base 64.
    base64,
};

// A value alone on its line, or after a name that is no secret's, that identifies something and
// hides nothing. The prefix is matched in either letter case, its last character ("-" or ":")
// optional, as the recogniser drops or spaces it.
struct IdentifierShape {
    std::string_view prefix;
    IdentifierBody body = IdentifierBody::hexadecimal;
    std::size_t shortest = 0;
    std::string_view why;
};
extern const std::span<const IdentifierShape> identifierShapes;

// How a program takes its password after an option.
enum class OptionValue {
    // Only written together ("-phunter2"); apart, the next word is something else.
    attached,
    // Together or as the next word.
    attachedOrNext,
};

struct PasswordOption {
    // The program's name without its folder.
    std::string_view program;
    // A word that must come between the program and the option ("docker login"), or none.
    std::string_view subcommand;
    std::string_view option;
    OptionValue value = OptionValue::attachedOrNext;
    std::string_view why;
};
extern const std::span<const PasswordOption> passwordOptions;

// Header names and options after which come a cookie's "name=value" pairs.
extern const std::span<const ListedWord> cookieLabels;
extern const std::span<const ListedWord> cookieOptions;
// Words of a "Set-Cookie" line that are the cookie's attributes, not cookies.
extern const std::span<const ListedWord> cookieAttributes;
// Cookies that carry a session: their value is its key, whatever it looks like.
extern const std::span<const ListedWord> sessionCookieNames;

// Parameters of a web address's query (or fragment) whose value is a credential.
extern const std::span<const ListedWord> addressCredentialParameters;

// Web addresses whose path carries a token: after `marker`, `segmentsBefore` segments of the path
// (ids), then the token.
struct TokenPath {
    std::string_view marker;
    std::size_t segmentsBefore = 0;
    std::string_view why;
};
extern const std::span<const TokenPath> tokenPaths;

}  // namespace vexelo::secret_rules
