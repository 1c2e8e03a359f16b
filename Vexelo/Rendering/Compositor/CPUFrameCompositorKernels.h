#pragma once

// The compositor passes on the CPU: each frame is split into row bands run on the compositor's own
// thread pool; the per-row loops work on planar float rows so that the compiler vectorises them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "Vexelo/Rendering/Compositor/FrameCompositorKernels.h"

namespace vexelo {

class CompositorThreadPool;
struct CompositorColumnStorage;
struct CompositorBackdropStorage;
namespace compositor_kernels {
struct ZoomCompositeSetup;
}

class CPUFrameCompositorKernels final : public FrameCompositorKernels {
public:
    // threadCount counts the calling thread; 0 takes the machine's cores.
    explicit CPUFrameCompositorKernels(int threadCount = 0);
    ~CPUFrameCompositorKernels() override;

    int threadCount() const;

    // Whether the content's source rows are sampled in 16-bit fixed point (the default, for every
    // compositor of the process) or in floats, the reference the fixed-point rows are held to.
    static void setFixedPointContentRows(bool on);

    void zoomComposite(const ZoomCompositeTextures& textures,
                       const FrameCompositorUniforms& uniforms) override;
    void fullFrameTransition(const FullFrameTransitionTextures& textures,
                             const FrameCompositorUniforms& uniforms) override;
    void encoderRows(const PixelBuffer& frame, const EncoderPicture& picture, int firstRow,
                     int endRow) override;

private:
    // Draws rows [first, end) into `rows` (row `first`, each next row `stride` bytes on).
    using OutputBand =
        std::function<void(int first, int end, std::uint8_t* rows, std::size_t stride)>;
    // Runs band over the output's rows; where the picture fits the output, in whole row pairs,
    // each band's rows then written into it, and drawn into scratch instead of the output where
    // the picture does not keep the frame. With `keptEncoderBytes` (a frame copying its kept
    // backdrop into scratch), the columns each band row lists as kept are copied from its
    // backdrop's encoder bytes.
    void forEachOutputBand(
        PixelBuffer& output, const EncoderPicture* encoded, const OutputBand& band,
        const compositor_kernels::ZoomCompositeSetup* keptEncoderBytes = nullptr);

    std::unique_ptr<CompositorThreadPool> m_pool;
    // The frame's column tables, their storage kept between frames.
    std::unique_ptr<CompositorColumnStorage> m_columns;
    // A decoded source picture converted whole, for the passes that sample it anywhere.
    std::unique_ptr<PixelBuffer> m_wholeSource;
    // The pixels showing only the background and the content's shadow, kept between frames.
    std::unique_ptr<CompositorBackdropStorage> m_backdrop;
};

}  // namespace vexelo
