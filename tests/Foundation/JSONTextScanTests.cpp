/*
 * Tests the helpers that work on JSON as text, before or without a full parse. One measures
 * nesting against a limit, and parseJSONText is checked to refuse text past its own bound. Another
 * rewrites lone surrogate escapes so that the result parses. The last reads one member from the
 * start of an object that may be cut off.
 */
#include <gtest/gtest.h>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/JSONTextScan.h"

namespace vexelo {
namespace {

// The inner text sits inside all the brackets and adds no level itself: nested(3) is "[[[0]]]".
std::string nested(std::size_t levels, const std::string& inner = "0") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(JSONTextScan, MeasuresNestingOutsideStrings) {
    struct Case {
        const char* name;
        std::string text;
        bool exceeds;  // a limit of 3
    };
    const Case cases[] = {
        {"three levels", nested(3), false},
        {"four levels", nested(4), true},
        {"objects count as arrays do", R"({"a":{"b":{"c":{}}}})", true},
        {"siblings do not add up", "[[[]],[[]],[[]]]", false},
        {"brackets inside strings", R"([["[[[[{{{{"]])", false},
        {"an escaped quote keeps the string open", R"([["\"[[[["]])", false},
        {"an escaped backslash ends before the quote", R"([["\\"]]])", false},
        {"an unclosed text that opens deep", "[[[[", true},
        {"closers before openers", "]]]][[[", false},
    };
    // The limit itself is allowed: three levels do not exceed 3, four do. Surplus closers must not
    // disturb the count, so "]]]][[[" stays within it.
    for (const Case& c : cases) EXPECT_EQ(jsonNestingExceeds(c.text, 3), c.exceeds) << c.name;
}

TEST(JSONTextScan, ParsingRefusesTextDeeperThanTheBoundBeforeBuildingIt) {
    EXPECT_NO_THROW(parseJSONText(nested(maximumJSONNestingDepth)));
    EXPECT_THROW(parseJSONText(nested(maximumJSONNestingDepth + 1)), DecodingError);
    // Deep enough to end the thread if anything walked it level by level.
    EXPECT_THROW(parseJSONText(nested(200000)), DecodingError);
}

TEST(JSONTextScan, WritesLoneSurrogateEscapesAsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> replaced;
    };
    const Case cases[] = {
        {"a pair stays", R"(["\uD83D\uDE00"])", std::nullopt},
        {"a high one cut at the end", R"({"title":"Demo \uD83D"})", R"({"title":"Demo \uFFFD"})"},
        {"a high one before another escape", R"(["\uD83D\n"])", R"(["\uFFFD\n"])"},
        {"two high ones", R"(["\uD83D\uD83D\uDE00"])", R"(["\uFFFD\uD83D\uDE00"])"},
        {"a low one alone", R"(["a\udc00b"])", R"(["a\uFFFDb"])"},
        {"an escaped backslash before u", R"(["\\uD83D"])", std::nullopt},
        {"outside strings nothing changes", R"(\uD83D)", std::nullopt},
        {"other escapes", R"(["\u00e9\t"])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto replaced = withLoneSurrogateEscapesReplaced(c.text);
        EXPECT_EQ(replaced, c.replaced);
        if (replaced) {
            EXPECT_NO_THROW(parseJSONText(*replaced));
        }
    }
}

TEST(JSONTextScan, ReadsAMemberFromTheHeadOfAnObject) {
    struct Case {
        const char* name;
        std::string text;
        bool present;
        // The value's raw JSON text, so a string keeps its quotes. It is nullopt while present is
        // true when the text ends inside the value: the 12 in {"id":12 might go on with more
        // digits.
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"first", R"({"id":7,"method":"x")", true, "7"},
        {"after nested values", R"( { "params" : {"a":[1,{"id":2}],"s":"}"} , "id" : "q" })", true,
         R"("q")"},
        {"an escaped key", R"({"\u0069d":3})", true, "3"},
        {"cut inside the value before it", R"({"params":{"a":[1,2)", false, std::nullopt},
        {"cut inside its own value", R"({"id":12)", true, std::nullopt},
        {"not an object", R"([{"id":1}])", false, std::nullopt},
        {"absent", R"({"method":"x"})", false, std::nullopt},
        {"a malformed member before it", R"({"a" 1,"id":2})", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JSONLeadingMember member = jsonLeadingObjectMember(c.text, "id");
        EXPECT_EQ(member.present, c.present);
        EXPECT_EQ(member.value ? std::optional<std::string>(*member.value) : std::nullopt, c.id);
    }
}

}  // namespace
}  // namespace vexelo
