#pragma once

// Draws finished output frames: one "zoomComposite" pass per frame from the source, the
// optional frames and a FrameCompositorConfig, and a "fullFrameTransition" pass that blends three
// finished frames. One compositor serves one thread at a time (an export's frame loop, or one
// preview request); its pointer images are made once per kind and size and kept as long as it.

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "Vexelo/Rendering/Compositor/FrameCompositorConfig.h"
#include "Vexelo/Rendering/Compositor/FrameCompositorUniforms.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class FrameCompositorKernels;
struct EncoderPicture;
struct HeldPlanarPicture;

// A frame that could not be composed; what() is the user-facing description.
class FrameCompositorError : public std::runtime_error {
public:
    explicit FrameCompositorError(const std::string& message) : std::runtime_error(message) {}
};

class FrameCompositor {
public:
    // The CPU kernels on a pool of threadCount threads (0: the machine's cores).
    explicit FrameCompositor(int threadCount = 0);
    // Another back end.
    explicit FrameCompositor(std::unique_ptr<FrameCompositorKernels> kernels);
    ~FrameCompositor();
    FrameCompositor(const FrameCompositor&) = delete;
    FrameCompositor& operator=(const FrameCompositor&) = delete;

    // Composes one frame into output. Optional frames may be null or empty, and then count as
    // not given. Throws FrameCompositorError when the output or the source is missing or empty;
    // the output is then left as it was, never passed on as a composed frame. Where `encoded`
    // fits the output (EncoderPicture::fits), the frame is written into it too, in the
    // encoder's format, as each band of rows is finished; the output keeps its BGRA pixels, unless
    // the picture does not keep the frame (EncoderPicture::keepsFrame): it is then left as it was.
    void render(PixelBuffer& output, const PixelBuffer& source,
                const PixelBuffer* transitionSourceB, const PixelBuffer* backgroundImage,
                const PixelBuffer* webcamFrame, const PixelBuffer* overlayFrame,
                const FrameCompositorConfig& config, const EncoderPicture* encoded = nullptr);
    // The same from a decoded picture (one that planarConversionFits, on a machine where
    // planarConversionAvailable): the output is the one `render` gives for the picture converted
    // to BGRA, without converting more of it than the frame reads. Throws FrameCompositorError
    // when the output or the picture is missing or empty.
    void render(PixelBuffer& output, const HeldPlanarPicture& source,
                const PixelBuffer* transitionSourceB, const PixelBuffer* backgroundImage,
                const PixelBuffer* webcamFrame, const PixelBuffer* overlayFrame,
                const FrameCompositorConfig& config, const EncoderPicture* encoded = nullptr);

    // Blends three finished output frames (flip, whip pan, zoom whoosh, warp), into `encoded`
    // too as `render` does. Throws FrameCompositorError when any of the four buffers is missing
    // or empty.
    void renderFullFrameTransition(PixelBuffer& output, const PixelBuffer& outgoing,
                                   const PixelBuffer& incoming, const PixelBuffer& plain,
                                   const FrameCompositorConfig& config,
                                   const EncoderPicture* encoded = nullptr);

    // Writes rows [firstRow, endRow) of a finished frame into the picture again (rounded out to
    // row pairs), for what was drawn into the frame after it was composed; over the
    // compositor's threads. Nothing when the picture does not fit the frame.
    void writeEncoderRows(const PixelBuffer& frame, const EncoderPicture& encoded, int firstRow,
                          int endRow);

    // The pointer image of a kind at a pixel size (each side rounded up, at least 1), as a BGRA
    // buffer; made once and cached. Null when the kind has no picture or the size is not a
    // finite number of a sensible size.
    const PixelBuffer* cursorTexture(SyntheticCursorKind kind, float width, float height);

    // How many pointer images are cached.
    std::size_t cursorTextureCount() const { return m_cursorTextureCache.size(); }

private:
    // One of `source` and `planarSource` is given.
    void renderSource(PixelBuffer& output, const PixelBuffer* source,
                      const HeldPlanarPicture* planarSource, const PixelBuffer* transitionSourceB,
                      const PixelBuffer* backgroundImage, const PixelBuffer* webcamFrame,
                      const PixelBuffer* overlayFrame, const FrameCompositorConfig& config,
                      const EncoderPicture* encoded);

    struct CursorTextureKey {
        SyntheticCursorKind kind;
        int width;
        int height;
        bool operator==(const CursorTextureKey&) const = default;
    };
    struct CursorTextureKeyHash {
        std::size_t operator()(const CursorTextureKey& key) const;
    };

    std::unique_ptr<FrameCompositorKernels> m_kernels;
    std::unordered_map<CursorTextureKey, PixelBuffer, CursorTextureKeyHash> m_cursorTextureCache;
};

}  // namespace vexelo
