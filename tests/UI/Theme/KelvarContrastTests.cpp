#include <gtest/gtest.h>

#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {
namespace {

TEST(KelvarContrast, RatiosAsTheGuidelinesMeasureThem) {
    EXPECT_NEAR(kelvarContrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(kelvarContrastRatio(Qt::white, Qt::white), 1, 1e-9);
    // #777777 on white is the well-known 4.48:1.
    EXPECT_NEAR(kelvarContrastRatio(QColor("#777777"), Qt::white), 4.48, 0.01);
    const QColor half = kelvarComposited(QColor(255, 0, 0, 128), Qt::black);
    EXPECT_NEAR(half.redF(), 128.0 / 255, 0.01);
    EXPECT_EQ(half.green(), 0);
}

// A label on a bar of any of the themes' lane or chip colours reads at 4.5:1 at least.
TEST(KelvarContrast, ALabelOnAnyBarColourReadsAtFourAndAHalfToOne) {
    const std::vector<QColor> bars = {QColor("#CACFC1"), QColor("#747A68"), QColor("#D23B31"),
                                      QColor("#2E6BE6"), QColor("#F5C542"), QColor("#7A3FE0"),
                                      QColor("#3FBF6F"), QColor("#1A1A1A"), QColor("#FFFFFF")};
    for (const QColor& bar : bars) {
        SCOPED_TRACE(bar.name().toStdString());
        EXPECT_GE(kelvarContrastRatio(kelvarLabelColorOn(bar), bar), 4.5);
    }
    EXPECT_EQ(kelvarLabelColorOn(QColor("#CACFC1")), QColor(Qt::black));
    EXPECT_EQ(kelvarLabelColorOn(QColor("#1A1A1A")), QColor(Qt::white));
}

}  // namespace
}  // namespace vexelo
