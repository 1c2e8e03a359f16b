#pragma once

// The picture behind the recording when the background is an image wallpaper or the user's
// own image, made once per export at the output size.

#include <QImage>
#include <optional>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct TimelineProject;

namespace TimelineExporter {

// The background's picture: the user's image (inside the package) for mode image, the
// application's wallpaper picture for an image wallpaper; nothing for the computed modes, a
// procedural wallpaper, an unknown preset or a file that does not decode.
std::optional<QImage> backgroundImage(const TimelineProject& project);

// The picture scaled to fill width × height (aspect fill, centred, overhang cut off) over
// transparent black, as premultiplied BGRA. Nothing when there is no picture or the buffer
// cannot be made.
std::optional<PixelBuffer> makeBackgroundPixelBuffer(const TimelineProject& project, int width,
                                                     int height);

}  // namespace TimelineExporter

}  // namespace vexelo
