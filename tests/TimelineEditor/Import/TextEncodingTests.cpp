#include <gtest/gtest.h>

#include "Vexelo/TimelineEditor/Import/TextEncoding.h"

namespace vexelo {
namespace {

using namespace std::string_view_literals;

TEST(TextEncodingTests, StrictUTF8) {
    struct Row {
        std::string_view bytes;
        bool valid;
    };
    const Row rows[] = {
        {"plain"sv, true},
        {"gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x8E\xAC"sv,
         true},
        {""sv, true},
        {"\xFF\xFE"sv, false},          // a UTF-16 byte-order mark
        {"\xC3"sv, false},              // cut short
        {"\xC0\xAF"sv, false},          // overlong
        {"\xED\xA0\x80"sv, false},      // a surrogate
        {"\xF4\x90\x80\x80"sv, false},  // above U+10FFFF
        {"\x80"sv, false},              // a lone continuation byte
    };
    for (const Row& row : rows) EXPECT_EQ(isValidUTF8(row.bytes), row.valid) << row.bytes;
}

TEST(TextEncodingTests, UTF16InEitherByteOrder) {
    EXPECT_EQ(utf8FromUTF16("\xFF\xFEH\0i\0"sv), "\xEF\xBB\xBFHi");
    EXPECT_EQ(utf8FromUTF16("\xFE\xFF\0H\0i"sv), "\xEF\xBB\xBFHi");
    EXPECT_EQ(utf8FromUTF16("\0H\0\xFC"sv), "H\xC3\xBC");  // big-endian without a mark
    EXPECT_EQ(utf8FromUTF16("\xFF\xFE\x3D\xD8\x2C\xDF"sv), "\xEF\xBB\xBF\xF0\x9F\x9C\xAC");
    EXPECT_EQ(utf8FromUTF16("\xFF\xFE\x3D\xD8"sv), std::nullopt);        // a lone high surrogate
    EXPECT_EQ(utf8FromUTF16("\xFF\xFE\x2C\xDF\x41\0"sv), std::nullopt);  // a lone low surrogate
    EXPECT_EQ(utf8FromUTF16("\xFF\xFEH"sv), std::nullopt);               // odd length
}

}  // namespace
}  // namespace vexelo
