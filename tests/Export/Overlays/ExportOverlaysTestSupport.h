#pragma once

// Shared by the export overlay tests: the offscreen GUI application fonts need, pixel probes of
// frame buffers, and keystrokes built from a few values.

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "../../Support/BGRAPixels.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::export_overlays_test_support {

void ensureExportOverlaysTestApplication();

using test_pixels::Bgra;
using test_pixels::boundsOf;
using test_pixels::fill;
using test_pixels::pixelAt;

bool isAllZero(const PixelBuffer& buffer);
bool sameBytes(const PixelBuffer& a, const PixelBuffer& b);

TimelineKeystrokeEvent keystroke(double t, std::string combo, std::uint16_t keyCode = 0,
                                 bool hasModifiers = false);

}  // namespace vexelo::export_overlays_test_support
