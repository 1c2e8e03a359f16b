#pragma once

// Draws one live pixel buffer into the preview's drawable with the frame compositor's kernel
// set up as a pass-through: the whole frame fills the whole drawable, every effect off. The
// kernel here runs on the processor; the parameter block keeps the compositor's layout.

#include <QImage>
#include <array>
#include <cstddef>
#include <memory>

namespace vexelo {

class CapturePixelBuffer;

// The compositor's parameter block: 720 bytes of 32-bit floats addressed by byte offset.
using FrameCompositorConfig = std::array<float, 720 / sizeof(float)>;

// The block the preview hands the kernel for an output of `width` x `height` pixels.
FrameCompositorConfig previewCompositorConfig(int width, int height);

// The pass-through part of the compositor's kernel: every pixel of `output` inside the block's
// output size takes the colour of `source` (BGRA) at the same normalised position within the
// block's zoom region and source content rectangle. False when the source is not BGRA.
bool zoomComposite(const CapturePixelBuffer& source, const FrameCompositorConfig& config,
                   QImage& output);

class MetalPreviewRenderer {
public:
    MetalPreviewRenderer();
    ~MetalPreviewRenderer();

    // The buffer the next draw shows; held until replaced.
    std::shared_ptr<const CapturePixelBuffer> currentPixelBuffer;

    // Draws `currentPixelBuffer` into `drawable`. Draws nothing (and keeps what the drawable
    // showed) without a buffer, with a zero size or a buffer that is not BGRA.
    bool draw(QImage& drawable) const;
};

}  // namespace vexelo
