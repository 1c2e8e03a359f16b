/*
 * Checks the strip shown for a collapsed lane: how its summary is shortened to fit the width, and
 * how strongly the lane's colour tints it. Both are read from the widget itself, without showing a
 * window.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"

namespace vexelo {

class CollapsedLaneStripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }
};

TEST_F(CollapsedLaneStripTest, ASummaryTooLongForTheStripIsCutToOneLine) {
    CollapsedLaneStrip wide;
    wide.setText(QStringLiteral("3 assets \u00B7 2 annotations"));
    wide.resize(400, 20);
    EXPECT_EQ(wide.shownSummary(), wide.text());

    CollapsedLaneStrip narrow;
    narrow.setText(wide.text());
    narrow.resize(80, 20);
    const QString shown = narrow.shownSummary();
    EXPECT_LT(shown.size(), narrow.text().size());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
}

// The lane's colour lies behind the row at 10 % with items and 5 % without.
TEST_F(CollapsedLaneStripTest, AnEmptyLanesStripIsFainter) {
    CollapsedLaneStrip made;
    made.setLook({QColor(255, 0, 0), QColor(0, 0, 0, 0), QColor(255, 255, 255), {}});
    made.resize(200, 20);
    // Renders onto black without the window background, so the red channel shows the tint's
    // strength alone: 255 × 0.05 is 12.75, read as about 13, and 255 × 0.1 is 25.5, read as about
    // 26. The pixel lies near the left end.
    const auto tintAtEnd = [&made] {
        QImage picture(made.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        made.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return qRed(picture.pixel(3, 10));
    };
    EXPECT_DOUBLE_EQ(made.fillOpacity(), 0.05);
    EXPECT_NEAR(tintAtEnd(), 13, 1);
    made.setHasItems(true);
    EXPECT_DOUBLE_EQ(made.fillOpacity(), 0.1);
    EXPECT_NEAR(tintAtEnd(), 26, 1);
}

}  // namespace vexelo
