#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Preview/Views/ZoomCameraFocusMarker.h"

namespace vexelo {
namespace zoom_camera_focus_marker_tests {

class ZoomCameraFocusMarkerTests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureOffscreenApplication<QApplication>("EditorPreviewTests");
    }
};

// The alpha the marker leaves at a point `dx` to the right of its centre.
int markerAlphaAt(double dx, bool dragging) {
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawZoomCameraFocusMarker(painter, QPointF(40, 40), QColor(255, 255, 255), QColor(0, 0, 0),
                              dragging);
    painter.end();
    return qAlpha(image.pixel(int(40 + dx), 40));
}

TEST_F(ZoomCameraFocusMarkerTests, DrawsARingWithTicksAndADotThatGrowWhileDragging) {
    // The dot, the ring at 11 and the tick from 14 to 19 are drawn; between them is clear.
    EXPECT_GT(markerAlphaAt(0, false), 200);
    EXPECT_GT(markerAlphaAt(11, false), 200);
    EXPECT_GT(markerAlphaAt(16, false), 200);
    EXPECT_LT(markerAlphaAt(7, false), 60);
    // The tick's dark outline ends 21 out (19 and half its width); 1.08 times larger while a
    // pan runs it reaches past 22, where at rest only the faint shadow lies.
    EXPECT_LT(markerAlphaAt(21.8, false), 150);
    EXPECT_GT(markerAlphaAt(21.8, true), 200);
    EXPECT_EQ(zoomCameraFocusMarkerLook(true).shadowRadius, 5);
    EXPECT_EQ(zoomCameraFocusMarkerLook(false).shadowRadius, 2);
}

}  // namespace zoom_camera_focus_marker_tests
}  // namespace vexelo
