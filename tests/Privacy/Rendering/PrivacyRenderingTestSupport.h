#pragma once

// Shared by the privacy renderer tests: the offscreen GUI application text needs, frames with
// known content, and privacy items built from a few numbers.

#include <QRect>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::privacy_rendering_test_support {

void ensurePrivacyRenderingTestApplication();

struct Bgra {
    int b = 0;
    int g = 0;
    int r = 0;
    int a = 0;

    bool operator==(const Bgra&) const = default;
};

Bgra pixelAt(const PixelBuffer& buffer, int x, int y);
void fill(PixelBuffer& buffer, Bgra colour);

// An opaque frame whose every pixel differs from its neighbours: a blur or pixelation of any of
// its areas changes pixels, and a byte comparison shows any pixel that was written.
PixelBuffer texturedFrame(int width, int height);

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

// Whether every pixel outside `keep` is the same in both buffers.
bool sameOutside(const PixelBuffer& a, const PixelBuffer& b, const QRect& keep);

TimelineRedactionSample sampleAt(
    double t, TimelineNormalizedRect region,
    TimelineRedactionSampleSource source = TimelineRedactionSampleSource::tracked);

TimelineRedactionDetection redaction(double start, double end,
                                     std::vector<TimelineRedactionSample> samples,
                                     TimelineRedactionOrigin origin = TimelineRedactionOrigin::ocr);

// A project with redaction switched on (bleed 0 unless given) and these detections.
TimelineProject projectWithRedactions(std::vector<TimelineRedactionDetection> detections,
                                      TimelineRedactionStyle style = TimelineRedactionStyle::blur,
                                      double intensity = 0.72, double bleed = 0);

TimelineTextReplacementOverlay replacement(double start, double end,
                                           std::vector<TimelineRedactionSample> samples,
                                           std::string text = "REPLACED");

TimelineProject projectWithReplacements(std::vector<TimelineTextReplacementOverlay> overlays);

}  // namespace vexelo::privacy_rendering_test_support
