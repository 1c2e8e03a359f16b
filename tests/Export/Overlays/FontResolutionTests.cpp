/*
 * Checks which font a family and weight name resolve to, for drawing and for the interface. The
 * requested values are read from QFont, while QFontInfo tells what the machine really matched.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "ExportOverlaysTestSupport.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo {
namespace font_resolution_tests {

using namespace export_overlays_test_support;
using Family = TimelineTextReplacementFontFamily;

class FontResolutionTest : public ::testing::Test {
protected:
    void SetUp() override { ensureExportOverlaysTestApplication(); }
};

TEST_F(FontResolutionTest, SystemDesignsTakeTheWeightNamed) {
    const QFont bold = resolveDrawingFont(Family::system, "Bold", 20);
    EXPECT_DOUBLE_EQ(bold.pointSizeF(), 20);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_FALSE(QFontInfo(bold).fixedPitch());

    const QFont mono = resolveDrawingFont(Family::monospaced, "regular", 14);
    // Asks the matched font, since a request for fixed pitch alone would not prove that such a
    // font was found.
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(mono.weight(), QFont::Normal);
    // The serif design turns "light" into DemiBold, not into a light weight.
    EXPECT_EQ(resolveDrawingFont(Family::serif, "light", 14).weight(), QFont::DemiBold);
}

TEST_F(FontResolutionTest, AMissingNamedFamilyDrawsInTheSystemDesign) {
    // With Menlo installed the fallback isn't reached, so there would be nothing to check.
    if (QFontDatabase::hasFamily(QStringLiteral("Menlo")))
        GTEST_SKIP() << "Menlo is installed here";
    const QFont font = resolveDrawingFont(Family::menlo, "heavy", 18);
    const QFont system = resolveDrawingFont(Family::system, "heavy", 18);
    EXPECT_EQ(font, system);
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
}

TEST_F(FontResolutionTest, InterfaceFontsAskForNamedFamiliesWithoutAWeight) {
    const QFont heavy = resolveInterfaceFont(Family::georgia, "heavy", 16);
    const QFont regular = resolveInterfaceFont(Family::georgia, "regular", 16);
    // The weight name is ignored for a named family, so "heavy" and "regular" give equal fonts.
    EXPECT_EQ(heavy, regular);
    EXPECT_EQ(heavy.family(), QStringLiteral("Georgia"));
    EXPECT_DOUBLE_EQ(heavy.pointSizeF(), 16);
    // Whatever fontconfig puts in for a missing family, text can be drawn with it.
    EXPECT_FALSE(QFontInfo(heavy).family().isEmpty());

    // For these design families both resolvers must agree, weight included.
    for (const Family family : {Family::system, Family::rounded, Family::monospaced, Family::serif})
        EXPECT_EQ(resolveInterfaceFont(family, "medium", 13),
                  resolveDrawingFont(family, "medium", 13))
            << static_cast<int>(family);
}

}  // namespace font_resolution_tests
}  // namespace vexelo
