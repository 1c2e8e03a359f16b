/*
 * Checks that isCodeLanguageID compares the whole text with its known identifiers after
 * lower-casing, so "SQL" passes while a longer word, a leading space, empty text and nullopt are
 * refused.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/CodeLanguageID.h"

namespace vexelo {
namespace {

TEST(CodeLanguageID, MatchesTheLowerCasedIdentifierExactly) {
    EXPECT_TRUE(isCodeLanguageID("swift"));
    EXPECT_TRUE(isCodeLanguageID("SQL"));
    EXPECT_TRUE(isCodeLanguageID("TypeScriptReact"));
    EXPECT_TRUE(isCodeLanguageID("objective-cpp"));
    EXPECT_FALSE(isCodeLanguageID("swiftui"));
    EXPECT_FALSE(isCodeLanguageID(" swift"));
    EXPECT_FALSE(isCodeLanguageID("plaintext"));
    EXPECT_FALSE(isCodeLanguageID(""));
    EXPECT_FALSE(isCodeLanguageID(std::nullopt));
}

}  // namespace
}  // namespace vexelo
