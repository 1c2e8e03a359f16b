/*
 * Checks the UTF-8 helpers on literal byte strings: strict decoding of one scalar, encoding it
 * back, repair of invalid bytes, Latin-1 conversion and counting of user-perceived characters. The
 * tests are table-driven and share no state. Several check one helper against another, so repaired
 * or converted text must also pass isValidUTF8, and a length must agree with the prefix cut to it.
 */
#include <gtest/gtest.h>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {
namespace {

TEST(UTF8, DecodesEachLengthAndRefusesMalformedSequences) {
    struct Case {
        std::string bytes;
        std::optional<char32_t> value;  // none: no scalar starts at byte 0
    };
    const Case cases[] = {
        {"A", U'A'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xE2\x82\xAC", U'\u20AC'},
        {"\xF0\x9F\x98\x80", U'\U0001F600'},
        {"\x80", std::nullopt},              // continuation byte as lead
        {"\xC3", std::nullopt},              // truncated
        {"\xE2\x28\xAC", std::nullopt},      // broken continuation
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},      // overlong '/'
        {"\xED\xA0\x80", std::nullopt},      // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
        {"\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto scalar = decodeUTF8Scalar(c.bytes, 0);
        // A mismatch ends the test here, so the dereferences below run only when both sides hold a
        // value.
        ASSERT_EQ(scalar.has_value(), c.value.has_value()) << testing::PrintToString(c.bytes);
        if (!scalar) continue;
        EXPECT_EQ(scalar->value, *c.value);
        EXPECT_EQ(scalar->length, c.bytes.size());
        // Encoding must give back the exact input bytes, which ties the two directions together:
        // C3 A9 decodes to U+00E9 with length 2 and is written as C3 A9 again.
        std::string encoded;
        appendUTF8(encoded, scalar->value);
        EXPECT_EQ(encoded, c.bytes);
    }
    EXPECT_TRUE(isValidUTF8("plain \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUTF8("ends in half \xE2\x82"));
    EXPECT_TRUE(isValidUTF8(""));
}

TEST(UTF8, ValidUTF8ReplacesEachInvalidByteAndKeepsTheRest) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // Replacement goes byte by byte, not once per broken sequence, so the truncated E2 82 yields
    // two U+FFFD. The literal before "b" is split because b is a hex digit and would otherwise be
    // read as part of the \xAF escape.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9.mov", "caf\xC3\xA9.mov"},  // already valid: unchanged
        {"caf\xE9.mov", "caf" + r + ".mov"},     // Latin-1 name
        {"\xE2\x82", r + r},                     // truncated at the end
        {"a\xC0\xAF"
         "b",
         "a" + r + r + "b"},                               // overlong
        {"\xFF\xF0\x9F\x98\x80", r + "\xF0\x9F\x98\x80"},  // a good sequence after a bad byte
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(validUTF8(bytes), expected) << testing::PrintToString(bytes);
        EXPECT_TRUE(isValidUTF8(validUTF8(bytes)));
    }
}

TEST(UTF8, Latin1BecomesOneScalarPerByte) {
    EXPECT_EQ(latin1ToUTF8("Caf\xE9 \xA9 ok"), "Caf\xC3\xA9 \xC2\xA9 ok");
    // The explicit length 3 keeps the embedded NUL; built from a plain C string, both sides would
    // stop at "a".
    EXPECT_EQ(latin1ToUTF8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_TRUE(isValidUTF8(latin1ToUTF8("\xFF\x80\xC0")));
}

TEST(UTF8, LengthCountsUserPerceivedCharactersAsThePrefixCutsThem) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // man ZWJ woman
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    // A combining accent joins its base letter, a ZWJ sequence counts once, CR LF counts once, and
    // two flags made of four regional indicators count as 2. Invalid bytes count one each, so FF
    // FE z is 3.
    const std::pair<std::string, std::size_t> rows[] = {
        {"", 0},          {"abc", 3},    {"e\xCC\x81x", 2}, {family + "x", 2},
        {flag + flag, 2}, {"a\r\nb", 3}, {"\xFF\xFEz", 3},
    };
    for (const auto& [text, length] : rows) {
        EXPECT_EQ(userPerceivedLength(text), length) << testing::PrintToString(text);
        EXPECT_EQ(userPerceivedPrefix(text, length), text);
        // One character fewer must lose text, which proves the count is the smallest that covers
        // it. The guard matters because length is unsigned and 0 - 1 would wrap to a huge value.
        if (length > 0) EXPECT_NE(userPerceivedPrefix(text, length - 1), text);
    }
}

}  // namespace
}  // namespace vexelo
