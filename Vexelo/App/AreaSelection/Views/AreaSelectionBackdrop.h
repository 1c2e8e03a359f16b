#pragma once

// What the area overlay shows under its scrim. With a compositing manager the overlay is
// translucent and the display shows through; without one a translucent window is drawn black,
// so the overlay paints a still picture of the display taken before it opens.

#include <QImage>
#include <optional>

#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"

namespace vexelo {

// Whether the X server of $DISPLAY has a compositing manager; false when it cannot be reached.
bool areaSelectionCompositorRunning();

// The display's picture when no compositing manager runs; none with one, or when the grab
// fails. Blocks on the X server: call it off the main thread.
std::optional<QImage> areaSelectionBackdrop(const AreaRect& displayFrame);

}  // namespace vexelo
