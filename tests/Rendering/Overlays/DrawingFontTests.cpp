/*
 * Checks how a weight name and a font family choice become a QFont. Names are matched whatever
 * their letter case, and a missing family falls back to a system font that keeps the requested
 * weight.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo {
namespace drawing_font_tests {

TEST(DrawingFontTest, WeightNamesAreReadWithoutLetterCase) {
    struct Row {
        const char* name;
        QFont::Weight weight;
    };
    // The last two rows show the default: a name that isn't recognised, "light" included, and an
    // empty one both give DemiBold.
    const Row rows[] = {{"regular", QFont::Normal},    {"Medium", QFont::Medium},
                        {"BOLD", QFont::Bold},         {"heavy", QFont::ExtraBold},
                        {"semibold", QFont::DemiBold}, {"light", QFont::DemiBold},
                        {"", QFont::DemiBold}};
    for (const auto& row : rows) EXPECT_EQ(drawingFontWeight(row.name), row.weight) << row.name;
}

TEST(DrawingFontTest, MissingFamiliesFallBackToTheSystemFontAtTheWeight) {
    overlay_test_support::ensureOverlayTestApplication();
    // None of the named families is installed on a bare Debian system; should one be, it is used
    // as it stands, without a weight.
    const QFont font = resolveDrawingFont(TimelineTextReplacementFontFamily::futura, "bold", 20);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 20);
    if (QFontDatabase::hasFamily(QStringLiteral("Futura")))
        EXPECT_EQ(font.family(), QStringLiteral("Futura"));
    else
        EXPECT_EQ(font.weight(), QFont::Bold);

    const QFont mono = resolveDrawingFont(TimelineTextReplacementFontFamily::monospaced, "", 12);
    // QFontInfo describes the font Qt actually matched, whereas QFont would only repeat the
    // request.
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(mono.weight(), QFont::DemiBold);
    // A negative size can't be used, so 12 points is expected in its place.
    EXPECT_DOUBLE_EQ(
        resolveDrawingFont(TimelineTextReplacementFontFamily::system, "regular", -3).pointSizeF(),
        12);
}

}  // namespace drawing_font_tests
}  // namespace vexelo
