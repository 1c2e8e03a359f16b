#pragma once

// The compositor a text-clarity video composition names: every frame the player shows is
// sharpened in its luminance before it is displayed. Requests are served one after another on
// the compositor's own render queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Rendering/Frames/LuminanceSharpening.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct VideoCompositionError {
    std::string domain;
    int code = 0;
    bool operator==(const VideoCompositionError&) const = default;
};

// One frame to compose, as the player hands it over.
struct VideoCompositionRequest {
    struct SourceFrame {
        int trackID = 0;
        PixelBuffer frame;
    };
    std::vector<int> sourceTrackIDs;
    std::vector<SourceFrame> sourceFrames;
    // A new buffer of the render size from the render context's pool; none when it has none.
    std::function<std::optional<PixelBuffer>()> newPixelBuffer;
    // Called once, on the render queue, with the composed frame or the error.
    std::function<void(std::variant<PixelBuffer, VideoCompositionError>)> finish;
};

class TextClaritySharpenCompositor {
public:
    static constexpr const char* renderQueueLabel = "com.kelvar.textclarity.compositor";
    static constexpr const char* errorDomain = "com.kelvar.textclarity";
    static constexpr LuminanceSharpening sharpening{0.22, 0.55};

    TextClaritySharpenCompositor();
    // Serves the requests already started, then ends the render queue.
    ~TextClaritySharpenCompositor();
    TextClaritySharpenCompositor(const TextClaritySharpenCompositor&) = delete;
    TextClaritySharpenCompositor& operator=(const TextClaritySharpenCompositor&) = delete;

    void renderContextChanged() {}
    void startVideoCompositionRequest(VideoCompositionRequest request);

private:
    struct RenderQueue;
    std::unique_ptr<RenderQueue> m_renderQueue;
};

}  // namespace vexelo
