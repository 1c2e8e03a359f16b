/*
 * Provides the Qt application, the pixel probes and the annotation builders that the overlay tests
 * share. The probes read four bytes per pixel in blue, green, red, alpha order and go through the
 * buffer's row pointers, so they don't depend on its row length.
 */
#include "OverlayTestSupport.h"

#include <QGuiApplication>

namespace vexelo::overlay_test_support {

void ensureOverlayTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QGuiApplication* application = [] {
        // Needs no display by default, but a platform already set in the environment is kept. It
        // must be set before the application is constructed, which is when Qt reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv, so they have to live as long as it
        // does; locals would dangle.
        static int argc = 1;
        static char name[] = "RenderingOverlaysTests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

Pixel pixelAt(const PixelBuffer& buffer, int x, int y) {
    // The coordinates aren't checked here, so callers must stay inside the buffer.
    const std::uint8_t* p = buffer.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

QRect alphaBounds(const PixelBuffer& buffer, int minimumAlpha) {
    // Right and bottom start at -1 so that a single pixel at (0, 0) still counts as found.
    int left = buffer.width(), top = buffer.height(), right = -1, bottom = -1;
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < buffer.width(); ++x) {
            if (row[4 * x + 3] < minimumAlpha) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are visited from top to bottom, so the latest match is the lowest and needs no
            // comparison.
            bottom = y;
        }
    }
    if (right < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isAllTransparent(const PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* row = buffer.row(y);
        for (int i = 0; i < 4 * buffer.width(); ++i)
            if (row[i] != 0) return false;
    }
    return true;
}

TimelineRGBAColor rgba(double r, double g, double b, double a) {
    return {r, g, b, a};
}

TimelineAnnotation placedAnnotation(TimelineAnnotationKind kind, double x, double y,
                                    TimelineAnnotationAnchor anchor, double start, double end,
                                    std::int64_t zOrder) {
    TimelineAnnotation a;
    a.kind = std::move(kind);
    a.position = {x, y, anchor};
    a.startTime = start;
    a.endTime = end;
    a.zOrder = zOrder;
    return a;
}

TitleCardStyle emptyTitleCard(TimelineRGBAColor colour, double paddingH, double paddingV) {
    TitleCardStyle style;
    style.fontSize = 20;
    style.textColor = rgba(1, 1, 1);
    style.backgroundColor = colour;
    style.backgroundOpacity = 1;
    style.paddingH = paddingH;
    style.paddingV = paddingV;
    return style;
}

}  // namespace vexelo::overlay_test_support
