#pragma once

// Shared by the overlay tests: a GUI application for fonts, pixel probes of overlay buffers and
// small annotation builders.

#include <QRect>
#include <cstdint>
#include <optional>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::overlay_test_support {

// Creates the offscreen GUI application once; text needs its font database.
void ensureOverlayTestApplication();

struct Pixel {
    int b = 0;
    int g = 0;
    int r = 0;
    int a = 0;
};

Pixel pixelAt(const PixelBuffer& buffer, int x, int y);

// The smallest rectangle holding every pixel with at least `minimumAlpha`; null when none.
QRect alphaBounds(const PixelBuffer& buffer, int minimumAlpha = 128);

// Whether every byte of the buffer is zero.
bool isAllTransparent(const PixelBuffer& buffer);

TimelineRGBAColor rgba(double r, double g, double b, double a = 1);

// An annotation shown from `start` to `end` without animations.
TimelineAnnotation placedAnnotation(TimelineAnnotationKind kind, double x, double y,
                                    TimelineAnnotationAnchor anchor, double start = 0,
                                    double end = 10, std::int64_t zOrder = 0);

// An empty title card of a solid colour: a plain box of 2·paddingH by 2·paddingV reference
// pixels with corner radius 4.
TitleCardStyle emptyTitleCard(TimelineRGBAColor colour, double paddingH, double paddingV);

}  // namespace vexelo::overlay_test_support
