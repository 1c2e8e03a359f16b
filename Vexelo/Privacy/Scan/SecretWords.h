#pragma once

// What the word rules of the secret scan share with the line rules that place their findings:
// the words of a line written together, and the judgements of a word alone. The rules
// themselves are `TimelineApiKeyAnalyzer::secretWords`, walking the tables of
// SecretRuleTables.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo::secret_words {

// The words of a line written together, with where each byte came from: a value the recogniser
// cut at spaces is one stretch of this text.
class JoinedWords {
public:
    explicit JoinedWords(const std::vector<std::string>& words);
    const std::string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    char operator[](std::size_t at) const { return m_text[at]; }
    std::size_t wordAt(std::size_t at) const { return m_word[at]; }
    std::size_t start(std::size_t word) const { return m_starts[word]; }
    // A space of the reading lies before byte `at`.
    bool startsWord(std::size_t at) const {
        return at > 0 && at < m_text.size() && m_offset[at] == 0;
    }
    // The secret of bytes [begin, end).
    TimelineApiKeyAnalyzer::SecretWords secret(std::size_t begin, std::size_t end,
                                               std::string text) const;

private:
    std::string m_text;
    std::vector<std::size_t> m_word;
    std::vector<std::size_t> m_offset;
    std::vector<std::size_t> m_starts;
};

std::vector<std::string> whiteSpaceSeparatedWords(const std::string& text);

bool isASCIIAlphanumeric(char c);
bool isPlainLowerCaseWord(std::string_view word);
bool looksLikeDateOrTime(std::string_view text);
// `lower` holds a placeholder's or a mask's marker ("your-", "example", "****").
bool containsPlaceholderMarker(const std::string& lower);

// A token alone on its line as the recogniser may read it: a stray character at either end and
// one in sixteen inside left out; none below 20 characters.
std::optional<std::string> tokenWithoutMisreadings(std::string_view text);
// What a line that is one word, `NAME=value` or a token alone, hides: its value, judged alone.
std::optional<TimelineApiKeyAnalyzer::SecretWords> wholeWordSecret(const std::string& word);

}  // namespace vexelo::secret_words
