/*
 * Pins how text splits into characters as a reader counts them, how many single-character edits
 * separate two such splits, and how that becomes a similarity score from 0 to 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo::text_similarity_tests {

TEST(TextSimilarityTests, CharactersAreWhatAReaderSees) {
    // Seven code points make four characters: the combining accent joins its e, the skin tone
    // joins the thumb, and CR LF stays one unit.
    EXPECT_EQ(userPerceivedCharacters("ae\u0301\U0001F44D\U0001F3FD\r\n"),
              (std::vector<std::string>{"a", "e\u0301", "\U0001F44D\U0001F3FD", "\r\n"}));
    // The two regional indicators form one flag, so with the x the count is 2, not 3.
    EXPECT_EQ(userPerceivedCharacterCount("\U0001F1EB\U0001F1F7x"), 2u);
}

TEST(TextSimilarityTests, EditDistance) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        std::int64_t distance;
    };
    const Case cases[] = {
        {"one substitution", "kitten", "kiiten", 1},
        {"empty and five", "", "abcde", 5},
        {"five and empty", "abcde", "", 5},
        {"classic", "kitten", "sitting", 3},
        {"canonically equivalent characters are equal", "caf\u00e9", "cafe\u0301", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editDistance(userPerceivedCharacters(c.a), userPerceivedCharacters(c.b)),
                  c.distance)
            << c.name;
}

TEST(TextSimilarityTests, SimilarityIgnoresCaseAndRunsFromZeroToOne) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        double similarity;
    };
    // The expected scores fit 1 minus distance over the longer length: 3 edits in 20 characters
    // give 0.85. Two empty strings would divide by zero and must score 1.
    const Case cases[] = {
        {"upper-case form", "sk-AbC123", "SK-ABC123", 1.0},
        {"one empty", "abc", "", 0.0},
        {"both empty", "", "", 1.0},
        {"three of twenty differ", "abcdefghijklmnopqrst", "abcdefghijklmnopqXYZ", 0.85},
        {"four of twenty differ", "abcdefghijklmnopqrst", "abcdefghijklmnopWXYZ", 0.8},
        {"nothing in common", "abc", "xyz", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(textSimilarity(c.a, c.b), c.similarity, 1e-12) << c.name;
}

}  // namespace vexelo::text_similarity_tests
