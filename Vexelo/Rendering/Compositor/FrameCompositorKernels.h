#pragma once

// The two compositor passes behind one interface, so that another back end can stand beside the
// CPU one. Buffers are 32-bit BGRA with premultiplied alpha; a null pointer is an unbound slot.

#include <array>
#include <limits>

namespace vexelo {

class PixelBuffer;
struct EncoderPicture;
struct FrameCompositorUniforms;
struct HeldPlanarPicture;

// Slots of "zoomComposite".
struct ZoomCompositeTextures {
    const PixelBuffer* source = nullptr;      // 0
    PixelBuffer* output = nullptr;            // 1
    const PixelBuffer* webcam = nullptr;      // 2
    const PixelBuffer* background = nullptr;  // 3
    const PixelBuffer* overlay = nullptr;     // 4
    const PixelBuffer* cursor = nullptr;      // 5
    // 6; the source again when no other side is given (none for a decoded source).
    const PixelBuffer* sourceB = nullptr;
    // The source as a decoded picture, read where `source` is null: its rows are converted as
    // they are sampled, or the whole picture once where the pass cannot go row by row.
    const HeldPlanarPicture* planarSource = nullptr;
    // Left, top, right, bottom (the last two exclusive) in overlay pixels: the overlay is all zero
    // outside, so the pass neither scans nor blends there. Clamped to the overlay.
    std::array<int, 4> overlayDrawnRect{0, 0, std::numeric_limits<int>::max(),
                                        std::numeric_limits<int>::max()};
    // Where given (and of the output's size), each band's rows are written into it too, in the
    // encoder's format, while they are still in the cache; into it alone where it does not keep
    // the frame.
    const EncoderPicture* encoded = nullptr;
};

// Slots of "fullFrameTransition".
struct FullFrameTransitionTextures {
    const PixelBuffer* outgoing = nullptr;  // 0
    PixelBuffer* output = nullptr;          // 1
    const PixelBuffer* incoming = nullptr;  // 2
    const PixelBuffer* plain = nullptr;     // 3
    // As for "zoomComposite".
    const EncoderPicture* encoded = nullptr;
};

class FrameCompositorKernels {
public:
    virtual ~FrameCompositorKernels() = default;
    // Writes every pixel of the output (but where the encoder's picture does not keep the
    // frame). Both return once the pass is complete.
    virtual void zoomComposite(const ZoomCompositeTextures& textures,
                               const FrameCompositorUniforms& uniforms) = 0;
    virtual void fullFrameTransition(const FullFrameTransitionTextures& textures,
                                     const FrameCompositorUniforms& uniforms) = 0;
    // Rows [firstRow, endRow) of a finished frame into the picture (as writeEncoderRows); on
    // the calling thread unless a back end has threads of its own.
    virtual void encoderRows(const PixelBuffer& frame, const EncoderPicture& picture, int firstRow,
                             int endRow);
};

}  // namespace vexelo
