#include <gtest/gtest.h>

#include "Vexelo/TimelineEditor/Import/TextTrimming.h"

namespace vexelo {
namespace {

TEST(TextTrimmingTests, WhitespaceButNoLineBreaks) {
    struct Row {
        const char* text;
        const char* trimmed;
    };
    const Row rows[] = {
        {"  a b\t", "a b"},
        {"\xC2\xA0\xE3\x80\x80word\xE2\x80\x89", "word"},  // no-break, ideographic, thin spaces
        {"\nline\n", "\nline\n"},
        {" \xE2\x80\xA8 x", "\xE2\x80\xA8 x"},  // a line separator is a line break
        {"\t\t", ""},
        {"\xC2 ", "\xC2"},  // a broken sequence is never trimmed
    };
    for (const Row& row : rows) EXPECT_EQ(trimmingWhitespace(row.text), row.trimmed) << row.text;
}

}  // namespace
}  // namespace vexelo
