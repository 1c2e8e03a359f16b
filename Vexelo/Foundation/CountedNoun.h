#pragma once

// A count with its noun in the number the count takes: "1 category", "0 categories",
// "3 annotations".

#include <string>
#include <string_view>

namespace vexelo {

inline std::string countedNoun(long long count, std::string_view singular,
                               std::string_view plural) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? singular : plural;
    return text;
}

// The plural is the singular with an "s".
inline std::string countedNoun(long long count, std::string_view singular) {
    return countedNoun(count, singular, std::string(singular) + "s");
}

}  // namespace vexelo
