#pragma once

// Shared by the privacy renderer tests: the offscreen GUI application text needs, frames with
// known content, and privacy items built from a few numbers.

#include <QRect>
#include <vector>

#include "../../Support/BGRAPixels.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::privacy_rendering_test_support {

void ensurePrivacyRenderingTestApplication();

using test_pixels::Bgra;
using test_pixels::boundsOf;
using test_pixels::fill;
using test_pixels::pixelAt;

// An opaque frame whose every pixel differs from its neighbours: a blur or pixelation of any of
// its areas changes pixels, and a byte comparison shows any pixel that was written.
PixelBuffer texturedFrame(int width, int height);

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
