/*
 * Pins how an SVG's natural size is worked out from its markup, from single lengths up to the
 * whole rule. Attribute values are found by searching the text, then read as lengths or as the
 * four numbers of a viewBox. Width and height together decide the size; with one of them the
 * viewBox supplies the proportions, and with neither it supplies the size itself.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/SVGIntrinsicSize.h"

namespace vexelo {
namespace {

TEST(SVGIntrinsicSizeTests, LengthsKeepTheirNumberAndDropTheUnit) {
    struct Row {
        const char* text;
        std::optional<double> length;
    };
    // The number is the leading run of digits and dots, so "1e3" stops at the e and gives 1, while
    // "1.2.3" is taken whole and does not read. Zero, negative and percent lengths count as no
    // length.
    const Row rows[] = {
        {"120", 120},
        {"120px", 120},
        {" 120pt\n", 120},
        {"120mm", 120},
        {"+7.5em", 7.5},
        {"1e3", 1},
        {"0.5", 0.5},
        {"-5", std::nullopt},
        {"0", std::nullopt},
        {"50%", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"px", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12\xC2\xBD"
         "px",
         std::nullopt},  // a fraction sign joins the number, which then fails
    };
    for (const Row& row : rows) EXPECT_EQ(parseSVGLength(row.text), row.length) << row.text;
}

TEST(SVGIntrinsicSizeTests, AttributesAreFoundAnywhereInEitherQuote) {
    EXPECT_EQ(svgAttributeValue("width", R"(<svg WIDTH = "40" height='30'>)"), "40");
    EXPECT_EQ(svgAttributeValue("height", R"(<svg WIDTH = "40" height='30'>)"), "30");
    // Double quotes anywhere win over single quotes earlier on.
    EXPECT_EQ(svgAttributeValue("width", R"(<svg width='10'><rect width="20"/></svg>)"), "20");
    // No word boundary: a stroke-width before the root's width answers.
    EXPECT_EQ(svgAttributeValue("width", R"(<?xml stroke-width="3"?><svg width="90">)"), "3");
    EXPECT_EQ(svgAttributeValue("width", R"(<svg width="">)"), std::nullopt);
    // The closing quote is missing, so the value has no end and none is returned.
    EXPECT_EQ(svgAttributeValue("width", R"(<svg width="40)"), std::nullopt);
    EXPECT_EQ(svgAttributeValue("viewBox", "<svg>"), std::nullopt);
}

TEST(SVGIntrinsicSizeTests, SizeFromWidthHeightAndViewBox) {
    struct Row {
        const char* name;
        const char* svg;
        std::optional<SVGSize> size;
    };
    // Width 200 on a 100 by 50 box gives height 200 * 50 / 100 = 100; height 100 on a 50 by 25 box
    // gives width 100 * 50 / 25 = 200.
    const Row rows[] = {
        {"both lengths", R"(<svg width="640px" height="480px" viewBox="0 0 10 10">)",
         SVGSize{640, 480}},
        {"square viewBox only", R"(<svg viewBox="0 0 100 100">)", SVGSize{100, 100}},
        {"width scales the box", R"(<svg width="200" viewBox="0 0 100 50">)", SVGSize{200, 100}},
        {"height scales the box", R"(<svg height="100" viewBox="0,0,50,25">)", SVGSize{200, 100}},
        {"percent width ignored", R"(<svg width="100%" viewBox="0 0 30 20">)", SVGSize{30, 20}},
        {"box split by tabs and lines", "<svg viewBox=\"0\t0\n64 32\">", SVGSize{64, 32}},
        {"three numbers", R"(<svg viewBox="0 0 100">)", std::nullopt},
        {"five numbers", R"(<svg viewBox="0 0 100 100 5">)", std::nullopt},
        {"pieces that do not read are dropped", R"(<svg viewBox="0 x 0 40 30">)", SVGSize{40, 30}},
        {"zero box height", R"(<svg viewBox="0 0 100 0">)", std::nullopt},
        {"nothing usable", R"(<svg xmlns="http://www.w3.org/2000/svg">)", std::nullopt},
        {"infinite box", R"(<svg viewBox="0 0 inf 10">)", std::nullopt},
        {"exponent is not part of a length", R"(<svg width="1e308" height="2e308">)",
         SVGSize{1, 2}},
    };
    for (const Row& row : rows) EXPECT_EQ(svgIntrinsicSize(row.svg), row.size) << row.name;

    // Four hundred nines exceed the largest double, about 1.8e308, and there is no viewBox to fall
    // back on.
    const std::string huge(400, '9');
    EXPECT_EQ(svgIntrinsicSize("<svg width=\"" + huge + "\" height=\"10\">"), std::nullopt);
}

}  // namespace
}  // namespace vexelo
