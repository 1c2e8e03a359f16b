#pragma once

// Shared by the export overlay tests: the offscreen GUI application fonts need, pixel probes of
// frame buffers, and keystrokes and projects built from a few values.

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::export_overlays_test_support {

void ensureExportOverlaysTestApplication();

struct Bgra {
    int b = 0;
    int g = 0;
    int r = 0;
    int a = 0;

    bool operator==(const Bgra&) const = default;
};

Bgra pixelAt(const PixelBuffer& buffer, int x, int y);
void fill(PixelBuffer& buffer, Bgra colour);
bool isAllZero(const PixelBuffer& buffer);
bool sameBytes(const PixelBuffer& a, const PixelBuffer& b);

// The pixel bounds of every pixel `matches` accepts; null when none does.
template <class Matches>
QRect boundsOf(const PixelBuffer& buffer, Matches matches) {
    int left = buffer.width(), top = buffer.height(), right = -1, bottom = -1;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            if (!matches(pixelAt(buffer, x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

TimelineKeystrokeEvent keystroke(double t, std::string combo, std::uint16_t keyCode = 0,
                                 bool hasModifiers = false);

// A project with the keystroke overlay on in `mode` for `duration` seconds and these keys.
TimelineProject projectWithKeystrokes(std::vector<TimelineKeystrokeEvent> events,
                                      TimelineKeyboardOverlayDisplayMode mode,
                                      double duration = 1.5);

}  // namespace vexelo::export_overlays_test_support
