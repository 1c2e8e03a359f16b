/*
 * Runs a table of texts through parsePlainJSONText and holds the results against nlohmann's
 * parser. Each row says whether the tokenizer should give a value or nullopt. Where it gives one,
 * JSON::parse reads the same text and sameTree walks both trees together, comparing kinds as well
 * as values. A mismatch is recorded under the row's name and the later rows still run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Vexelo/Foundation/JSONArrayStreaming.h"

namespace vexelo {
namespace json_array_streaming_tests {

// Same shape, same number kinds (unsigned, signed, double) and same values, all the way down:
// nlohmann's == would take 1 and 1.0 for one another.
bool sameTree(const JSON& a, const JSON& b) {
    // Must come before any comparison of values: nlohmann reads 0 as unsigned and -0 as signed, so
    // a tokenizer giving both the same kind fails here although the numbers are equal.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // The sizes are equal by now, so j needs no end check of its own. Members are paired by
        // iteration order, and a differing key at one step ends the walk.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i])) return false;
        return true;
    }
    // Doubles compare by value, so zeros of opposite sign pass as equal.
    if (a.is_number_float()) return a.get<double>() == b.get<double>() || (a != a && b != b);
    return a == b;
}

// Where the fast tokenizer reads a text, it reads it as nlohmann's parser does; where that parser
// refuses a text, the tokenizer leaves it alone.
TEST(JSONArrayStreaming, PlainTokenizerReadsAsNlohmannDoes) {
    struct Case {
        const char* name;
        std::string text;
        bool read;  // by the tokenizer itself
    };
    const Case cases[] = {
        {"the writer's kind of document",
         "{\n  \"a\": [\n    1,\n    -2,\n    0.5\n  ],\n  \"b\": {\"c\": null, \"d\": true, "
         "\"e\": "
         "false}\n}",
         true},
        {"whole numbers: unsigned unless negative",
         "[0, -0, 7, -7, 18446744073709551615, "
         "-9223372036854775808]",
         true},
        {"whole numbers beyond 64 bits are doubles", "[18446744073709551616, -9223372036854775809]",
         true},
        {"fractions and exponents", "[0.1, 1e5, 1E-5, -2.5e+3, 123456789.123456789e-3, 5e-324]",
         true},
        {"simple escapes", R"(["a\"b\\c\/d\b\f\n\r\t"])", true},
        {"UTF-8", "[\"caf\xC3\xA9 \xE2\x8C\x98 \xF0\x9F\x98\x80\"]", true},
        {"a key given twice keeps the last", R"({"a": 1, "a": [2]})", true},
        {"empty containers", " { \"a\" : [ ] , \"b\" : { } } ", true},
        {"code point escape", R"(["\u00e9\ud83d\ude00"])", false},
        {"lone surrogate escape", R"(["\ud800"])", false},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", false},
        {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", false},
        {"truncated UTF-8", "[\"\xE2\x8C\"]", false},
        {"stray byte", "[\"\xFF\"]", false},
        {"control character in text", "[\"a\x01\"]", false},
        {"unknown escape", R"(["\x"])", false},
        {"leading zero", "[01]", false},
        {"bare fraction", "[.5]", false},
        {"dot without digits", "[1.]", false},
        {"exponent without digits", "[1e]", false},
        {"plus sign", "[+1]", false},
        {"beyond a double", "[1e400]", false},
        {"below the least double", "[1e-400]", false},
        {"trailing comma in a list", "[1,]", false},
        {"trailing comma in an object", R"({"a": 1,})", false},
        {"key without quotes", "{a: 1}", false},
        {"misspelt literal", "[tru]", false},
        {"text after the root", "{} {}", false},
        {"unterminated", R"({"a": [1, 2)", false},
        {"byte order mark", "\xEF\xBB\xBF{}", false},
        {"empty", "", false},
        {"single quotes", "['a']", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JSON> plain = parsePlainJSONText(c.text);
        EXPECT_EQ(plain.has_value(), c.read);
        // Has to stand before the reference parse, which throws on malformed rows such as "[01]"
        // and would end the whole test.
        if (!plain) continue;
        const JSON reference = JSON::parse(c.text);
        EXPECT_TRUE(sameTree(*plain, reference)) << plain->dump() << " vs " << reference.dump();
    }
}

}  // namespace json_array_streaming_tests
}  // namespace vexelo
