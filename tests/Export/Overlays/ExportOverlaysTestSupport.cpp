/*
 * Starts one Qt application for the whole test process, compares frame buffers byte by byte and
 * builds keystroke events for the overlay tests.
 */
#include "ExportOverlaysTestSupport.h"

#include <QGuiApplication>
#include <cstring>
#include <utility>

namespace vexelo::export_overlays_test_support {

void ensureExportOverlaysTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QGuiApplication* application = [] {
        // Qt reads this variable while the application is constructed, so it has to be set first.
        // A value already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv, so they are static and outlive this
        // lambda.
        static int argc = 1;
        static char name[] = "ExportOverlaysTests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

bool isAllZero(const PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        const std::uint8_t* p = buffer.row(y);
        for (int i = 0; i < buffer.width() * 4; ++i)
            if (p[i] != 0) return false;
    }
    return true;
}

bool sameBytes(const PixelBuffer& a, const PixelBuffer& b) {
    // Checked first, because the row comparison uses one width and height for both buffers.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            return false;
    return true;
}

TimelineKeystrokeEvent keystroke(double t, std::string combo, std::uint16_t keyCode,
                                 bool hasModifiers) {
    return TimelineKeystrokeEvent{Uuid::random(), t, keyCode, std::move(combo), hasModifiers};
}

}  // namespace vexelo::export_overlays_test_support
