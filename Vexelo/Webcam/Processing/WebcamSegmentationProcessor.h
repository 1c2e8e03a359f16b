#pragma once

// Turns one decoded camera frame into the processed frame the compositor places in the
// picture-in-picture: the person separated from the background by person segmentation or a
// chroma key, the background kept, removed or blurred, and the picture colour-corrected.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/ImageOperations/ImagePlane.h"

namespace vexelo {

class ColorCube;
class PersonSegmentationRequest;
struct WebcamFrameScratch;

// `export_` is the export quality (`export` is a C++ keyword).
enum class WebcamSegmentationQuality { preview, export_ };

class WebcamSegmentationProcessor {
public:
    // The key of one built colour cube. Equality compares the eight Doubles of the settings
    // one by one (so NaN never matches), then the dimension and the kind.
    struct ChromaCubeCacheKey {
        enum class Kind { mask, despill };

        TimelineGreenScreenSettings settings;
        std::int64_t dimension = 64;
        Kind kind = Kind::mask;

        bool operator==(const ChromaCubeCacheKey& other) const;
    };

    // How many colour cubes (4 MiB each) a processor keeps: the mask and despill cubes of the
    // two most recent settings, so a slider drag reuses nothing stale but never grows memory.
    static constexpr std::size_t chromaCubeCacheCapacity = 4;

    explicit WebcamSegmentationProcessor(WebcamSegmentationQuality quality);
    // With a person segmentation request of the caller's choosing.
    WebcamSegmentationProcessor(WebcamSegmentationQuality quality,
                                std::unique_ptr<PersonSegmentationRequest> request);
    ~WebcamSegmentationProcessor();
    WebcamSegmentationProcessor(const WebcamSegmentationProcessor&) = delete;
    WebcamSegmentationProcessor& operator=(const WebcamSegmentationProcessor&) = delete;

    WebcamSegmentationQuality quality() const { return m_quality; }

    // The processed frame: the input itself (sharing its pixels) when nothing is to be done or
    // person segmentation failed, a new buffer of the same size otherwise, or nothing when the
    // frame is empty or the segmentation failed because `stopToken` was triggered (or its
    // error says "cancelled"). Never throws. Safe to call from several threads.
    std::optional<PixelBuffer> process(const PixelBuffer& frame,
                                       TimelineWebcamBackgroundMode backgroundMode,
                                       TimelineWebcamMatteMethod matteMethod,
                                       const TimelineGreenScreenSettings& greenScreenSettings,
                                       const TimelineWebcamColorCorrectionSettings& colorCorrection,
                                       std::stop_token stopToken = {});

    // Drops the intermediate pictures kept for reuse between frames beyond the one set the next
    // frame needs; the colour cubes stay.
    void clearCaches();

    // The number of cubes held and the number built so far (for tests and diagnostics).
    std::size_t chromaCubeCacheCount() const;
    std::size_t chromaCubeBuildCount() const;

    // The cube table of a kind for the settings: dimension³ entries of (r, g, b, a) floats,
    // red fastest. A pure function of its arguments; dimension 0 gives an empty table.
    static std::vector<float> makeChromaCubeData(const TimelineGreenScreenSettings& settings,
                                                 std::int64_t dimension,
                                                 ChromaCubeCacheKey::Kind kind);

private:
    std::shared_ptr<const ColorCube> chromaCube(const TimelineGreenScreenSettings& settings,
                                                ChromaCubeCacheKey::Kind kind);
    std::optional<PixelBuffer> processPersonSegmentation(
        const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
        const TimelineWebcamColorCorrectionSettings& colorCorrection, std::stop_token stopToken,
        WebcamFrameScratch& scratch);
    PixelBuffer processGreenScreen(const PixelBuffer& frame,
                                   TimelineWebcamBackgroundMode backgroundMode,
                                   const TimelineGreenScreenSettings& settings,
                                   const TimelineWebcamColorCorrectionSettings& colorCorrection,
                                   WebcamFrameScratch& scratch);
    void refineMatte(const ImagePlane& mask, TimelineWebcamBackgroundMode backgroundMode, int width,
                     int height, ImagePlane& matte) const;
    std::unique_ptr<WebcamFrameScratch> takeScratch();
    void returnScratch(std::unique_ptr<WebcamFrameScratch> scratch);

    WebcamSegmentationQuality m_quality;
    std::unique_ptr<PersonSegmentationRequest> m_request;
    std::mutex m_requestLock;

    // Most recently used first.
    mutable std::mutex m_cubeLock;
    std::list<std::pair<ChromaCubeCacheKey, std::shared_ptr<const ColorCube>>>
        m_chromaCubeDataCache;
    std::size_t m_chromaCubeBuildCount = 0;

    // Intermediate pictures of finished calls, for the next call to reuse (one per concurrent
    // caller at most).
    std::mutex m_scratchLock;
    std::vector<std::unique_ptr<WebcamFrameScratch>> m_spareScratch;
};

// Whether the correction is exactly brightness 0, contrast 1, saturation 1, temperature 0.
bool isNeutralColorCorrection(const TimelineWebcamColorCorrectionSettings& settings);

}  // namespace vexelo
