#pragma once

// Comparing texts read off the screen from frame to frame, character by character, where a
// character is what a reader sees as one (a letter with its accents, an emoji sequence).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

// The user-perceived characters of UTF-8 text, each as its own UTF-8 string. Malformed bytes
// become U+FFFD.
std::vector<std::string> userPerceivedCharacters(std::string_view text);
std::size_t userPerceivedCharacterCount(std::string_view text);
// Full Unicode lower case.
std::string lowercasedText(std::string_view text);

// Levenshtein distance between two character sequences (insert, delete and substitute cost 1);
// canonically equivalent characters are equal.
std::int64_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b);

// 1 − distance / longer length of the two texts lower-cased, in 0…1; two equal texts give 1,
// one empty text beside another gives 0.
double textSimilarity(std::string_view a, std::string_view b);

}  // namespace vexelo
