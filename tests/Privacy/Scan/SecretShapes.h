#pragma once

// Lines that show a secret, in the shapes keys take on a developer's screen (a variable's
// export, a credentials file, a header, a command's password option, a known service's key in a
// sentence, a key alone), with keys made up here from a fixed seed; none is real. Each line says
// which characters are the secret, which must stay hidden, and which are its label, which must
// stay readable.

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo::scan_test_support {

struct SecretLine {
    std::string family;
    std::string line;
    // Characters [valueBegin, valueEnd) of `line` are the secret; [labelBegin, labelEnd) the
    // name before it (empty when there is none).
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::size_t labelBegin = 0;
    std::size_t labelEnd = 0;
};

class KeyMaker {
public:
    explicit KeyMaker(unsigned seed = 20261231) : m_random(seed) {}
    std::string of(std::string_view alphabet, int length);
    std::string base62(int length);
    std::string upperDigits(int length);
    std::string hex(int length);
    std::string base64(int length);
    std::string base64url(int length);
    std::string password();
    std::string jwt();
    std::size_t below(std::size_t n);

private:
    std::mt19937 m_random;
};

// `line` with the secret `value` at its first place after the label `label` (or anywhere, for an
// empty label).
SecretLine secretLine(std::string family, std::string line, const std::string& value,
                      const std::string& label = {});

// The shapes a coding demo shows: an exported key, a bearer header, a cloud key pair, a password
// option, a key that wraps over three rows of a terminal, a credentials file, `.env` and
// `printenv` lines, a `.netrc`, a registry login, and known services' keys in sentences.
std::vector<SecretLine> demoSecretLines(KeyMaker& keys);
// Many more of the same families, with random keys of every common alphabet: labelled (16 names in
// six forms), known shapes in sentences, keys alone on a line.
std::vector<SecretLine> madeSecretLines(KeyMaker& keys);

// Secrets in the shapes that a scan of words after a label and of a few known prefixes leaves
// readable: a value with more of its command after it, short or plain passwords and
// passphrases, session cookies, tokens carried in web addresses, and keys of services with
// published prefixes, alone on their line or in a sentence.
std::vector<SecretLine> plainSightSecretLines(KeyMaker& keys);

// Identifiers that look random and hide nothing, alone on their line or after a name that is
// no secret's: a commit, a UUID, a boot id, an image digest, a key's id or fingerprint, and the
// argument of a "-p" that is no password.
extern const std::vector<std::string> identifierLines;

// Innocent lines a terminal shows around a key.
extern const std::vector<std::string> secretNeighbours;

}  // namespace vexelo::scan_test_support
