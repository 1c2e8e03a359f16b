#pragma once

// What the export draws over the screen recording besides the compositor's own work: the overlay
// buffer of annotations, visual assets and the keystroke overlay, which the compositor blends as
// its overlay input, and the watermark drawn into the rendered frame.

#include <memory>
#include <optional>

#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

class QImage;

namespace vexelo {

struct TimelineProject;
struct TimelineWatermarkSettings;

namespace TimelineExporter {

// One worker's overlay buffer, kept from frame to frame: before a frame only what the last one
// drew is cleared, instead of a new frame-sized buffer being allocated and zeroed every frame,
// and a frame that shows the same overlay as the last one drawn (the same items in the same
// animation state) takes the kept picture as it stands.
class ExportOverlayCanvas {
public:
    // Everything the overlay's pixels follow from; private to the overlay buffer's code.
    struct Picture;

    ExportOverlayCanvas();
    ~ExportOverlayCanvas();
    ExportOverlayCanvas(const ExportOverlayCanvas&) = delete;
    ExportOverlayCanvas& operator=(const ExportOverlayCanvas&) = delete;

    // An all-zero width × height buffer: the kept one, or a new one when the kept one has another
    // size or is still held elsewhere; null when none can be made. Until drawnInside is called,
    // anything may be drawn into it.
    const PixelBuffer* blank(int width, int height);
    // Outside `drawn` (whole pixels, origin at the top-left corner) the buffer is all zero.
    void drawnInside(const CanvasRect& drawn);
    // The same, and the buffer holds exactly `picture`.
    void drawnInside(const CanvasRect& drawn, std::unique_ptr<Picture> picture);
    // The kept buffer when it holds exactly `picture` and nobody else holds it, with the
    // rectangle given for it; null otherwise.
    const PixelBuffer* kept(const Picture& picture, CanvasRect* drawn) const;
    const PixelBuffer& buffer() const { return m_buffer; }

private:
    PixelBuffer m_buffer;
    std::unique_ptr<Picture> m_picture;
    CanvasRect m_drawn;
    bool m_dirtyKnown = true;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

// A transparent width × height buffer holding the annotations and visual assets active at `time`
// (only while the overlays track is visible; assets without a decoded picture are left out) with
// the keystroke overlay over them; nothing when none of them shows. While subtitles are burnt in
// and a cue shows at `time`, a bottom keystroke overlay is lifted above it, as the preview does.
// With `drawnRect`, a buffer comes with the rectangle (whole pixels, origin at the top-left
// corner) outside which it is all zero, for the compositor to skip the rest. With `canvas`, the
// buffer is the canvas's: drop it before the canvas's next frame and draw nothing into it, since
// an unchanged overlay is handed out again as it stands. Without `keysVisible` the keystroke
// overlay is left out (the preview lays its own over the picture).
std::optional<PixelBuffer> renderOverlayBuffer(
    const TimelineProject& project, const VisualAssetImages& images, bool overlaysVisible,
    bool burnsInSubtitles, int width, int height, double time, CanvasRect* drawnRect = nullptr,
    ExportOverlayCanvas* canvas = nullptr, bool keysVisible = true);

// The keystroke overlay's size unit per unit of its scale setting: the shorter output side over
// 720, at least 1.
double keyboardOverlayBaseScale(int width, int height);

// Draws the watermark picture into the rendered width × height output when it is on and not
// fully transparent: fitted into the settings' frame (fractions, y from the top edge) by
// `aspectRatio`, at the settings' opacity. Returns the pixels it may have changed (empty when it
// drew nothing).
CanvasRect drawWatermark(PixelBuffer& output, const TimelineWatermarkSettings& settings,
                         const QImage& image, int width, int height, double aspectRatio);

}  // namespace TimelineExporter

}  // namespace vexelo
