/*
 * Tests the scanner that finds where JSON values stand in a text without building a tree.
 * scanJSONDocument checks the text and returns the root's span, and jsonObjectMembers lists an
 * object's members from that span and the same text. The tests cover positions, refusals, the
 * nesting limit and the writing of string literals. The last one compares acceptance with
 * nlohmann's on random texts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "Vexelo/Foundation/JSONSpans.h"

namespace vexelo {
namespace {

// Spans are half-open byte offsets, so the length is end less begin. The span must come from this
// same text, or the offsets cut out something else.
std::string spanText(std::string_view text, const JSONValueSpan& span) {
    return std::string(text.substr(span.begin, span.end - span.begin));
}

TEST(JSONSpans, TellWhereEachMemberAndValueStands) {
    const std::string text =
        " {\"a\" : 123456789012345678901234567890, \"b\\u00e9\\ud83d\\ude00\":[1,{\"x\":null}],"
        "\n \"a\": -0.5e-3 , \"\":\"\\\"\"} \n";
    const JSONValueSpan top = scanJSONDocument(text);
    EXPECT_EQ(top.kind, JSONSpanKind::object);
    EXPECT_EQ(top.begin, 1u);
    // One space precedes the root and a space and a newline follow it, so it runs from 1 to two
    // bytes before the end.
    EXPECT_EQ(top.end, text.size() - 2);
    const auto members = jsonObjectMembers(text, top);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name, "a");
    EXPECT_EQ(text.substr(members[0].keyBegin, 3), "\"a\"");
    // The 30 digits are more than a double can hold, but a span keeps them as written.
    EXPECT_EQ(spanText(text, members[0].value), "123456789012345678901234567890");
    EXPECT_EQ(members[1].name, "b\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(members[1].value.kind, JSONSpanKind::array);
    EXPECT_EQ(spanText(text, members[1].value), "[1,{\"x\":null}]");
    // A key given twice is listed twice, in text order.
    EXPECT_EQ(members[2].name, "a");
    EXPECT_EQ(spanText(text, members[2].value), "-0.5e-3");
    EXPECT_EQ(members[3].name, "");
    EXPECT_EQ(spanText(text, members[3].value), "\"\\\"\"");
}

TEST(JSONSpans, RefuseWhatIsNotStrictJSON) {
    const char* refused[] = {
        "",
        "{",
        "{\"a\":1,}",
        "[1,]",
        "{'a':1}",
        "{\"a\" 1}",
        "01",
        "1.",
        ".5",
        "1e",
        "+1",
        "NaN",
        "tru",
        "\"a\nb\"",
        "\"\\x\"",
        "\"\\u12G4\"",
        "{} {}",
        "/*c*/{}",
        "\xEF\xBB\xBF{}",
        "\"\xC0\xAF\"",
    };
    for (const char* text : refused) EXPECT_THROW(scanJSONDocument(text), JSONSyntaxError) << text;
    // A lone surrogate passes the scan as long as its four hex digits are well formed.
    EXPECT_NO_THROW(scanJSONDocument("\"\\ud800\""));
    EXPECT_NO_THROW(scanJSONDocument(" [true, false, null, -0, 1E+2, \"\\/\"] "));
}

TEST(JSONSpans, StopAtTheNestingLimitWithoutRecursingFurther) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    try {
        scanJSONDocument(deep, 256);
        ADD_FAILURE() << "accepted";
    } catch (const JSONSyntaxError& error) {
        EXPECT_EQ(error.line, 1u);
        // Columns count from 1: 256 brackets are allowed, and the error points at the 257th.
        EXPECT_EQ(error.column, 257u);
    }
    EXPECT_NO_THROW(scanJSONDocument(std::string(200, '[') + std::string(200, ']'), 256));
}

TEST(JSONSpans, StringLiteralsEscapeWhatJSONCannotHoldPlainly) {
    EXPECT_EQ(jsonStringLiteral("a\"b\\c/d\n\x01"
                                "é"),
              "\"a\\\"b\\\\c/d\\n\\u0001é\"");
}

// Texts made of fragments that each stress one rule (string text around eight-byte runs, escapes,
// bytes that are not UTF-8, numbers, nesting) are accepted exactly when a strict parser accepts
// them.
TEST(JSONSpans, AcceptExactlyWhatAStrictParserAccepts) {
    const std::string fragments[] = {
        "{",   "}",         "[",           "]",        ":",        ",",    " ",       "\n",
        "\"",  "\"abcdefg", "hijklmnop\"", "\\\"",     "\\\\",     "\\n",  "\\u00e9", "\\u0041",
        "\\q", "\x01",      "\x7f",        "\xc3\xa9", "\xe2\x9c", "\xff", "0",       "-",
        "1.5", "e+3",       "true",        "nul",      "null",     "x"};
    // A fixed seed, with plain remainders in place of a library distribution, gives the same texts
    // on every run and platform.
    std::mt19937 random(62);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) text += fragments[random() % std::size(fragments)];
        bool scanned = true;
        try {
            scanJSONDocument(text);
        } catch (const JSONSyntaxError&) {
            scanned = false;
        }
        accepted += scanned;
        ASSERT_EQ(scanned, nlohmann::json::accept(text)) << text;
    }
    // The fragments make enough valid texts for the comparison to mean something.
    EXPECT_GT(accepted, 200);
}

}  // namespace
}  // namespace vexelo
