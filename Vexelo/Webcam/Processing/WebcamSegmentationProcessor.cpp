#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Rendering/ImageOperations/ColorCube.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"

namespace vexelo {

namespace {

constexpr double kBackgroundBlurRadius = 18;
constexpr std::int64_t kChromaCubeDimension = 64;

const Logger& renderPerformanceLog() {
    static const Logger log("RenderPerformance");
    return log;
}

bool mentionsCancellation(std::string_view description) {
    constexpr std::string_view word = "cancelled";
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    return std::search(description.begin(), description.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != description.end();
}

struct MatteRefinement {
    double dilationRadius;
    double blurRadius;
    float gain;
    float bias;
};

MatteRefinement matteRefinement(WebcamSegmentationQuality quality,
                                TimelineWebcamBackgroundMode backgroundMode) {
    if (quality == WebcamSegmentationQuality::preview) return {1.0, 3.0, 1.18f, -0.08f};
    if (backgroundMode == TimelineWebcamBackgroundMode::removed) return {0.4, 0.75, 1.45f, -0.2f};
    return {0.8, 1.5, 1.25f, -0.1f};
}

// The frame through colour controls and, for a warmth that is not negligible, a shift of red
// against blue; a neutral correction returns the frame itself.
PixelBuffer colorCorrected(const PixelBuffer& frame,
                           const TimelineWebcamColorCorrectionSettings& settings) {
    if (isNeutralColorCorrection(settings)) return frame;
    ColorMatrix matrix =
        ColorMatrix::colorControls(settings.brightness, settings.contrast, settings.saturation);
    if (std::abs(settings.temperature) > 0.0001) {
        const float k = static_cast<float>(0.08 * settings.temperature);
        ColorMatrix warmth;
        warmth.biasVector = {k, 0, -k, 0};
        matrix = warmth.after(matrix);
    }
    PixelBuffer result = frame.clone();
    applyColorMatrix(result, matrix);
    return result;
}

PixelBuffer background(const PixelBuffer& source, TimelineWebcamBackgroundMode backgroundMode) {
    if (backgroundMode == TimelineWebcamBackgroundMode::removed) return {};
    return gaussianBlurred(source, kBackgroundBlurRadius);
}

// A new buffer that is never the caller's own (the frame may come back unchanged from a step).
PixelBuffer ownedBuffer(PixelBuffer picture, const PixelBuffer& input) {
    return picture.sharesPixelsWith(input) ? picture.clone() : picture;
}

}  // namespace

bool isNeutralColorCorrection(const TimelineWebcamColorCorrectionSettings& settings) {
    return settings.brightness == 0 && settings.contrast == 1 && settings.saturation == 1 &&
           settings.temperature == 0;
}

bool WebcamSegmentationProcessor::ChromaCubeCacheKey::operator==(
    const ChromaCubeCacheKey& other) const {
    return settings == other.settings && dimension == other.dimension && kind == other.kind;
}

WebcamSegmentationProcessor::WebcamSegmentationProcessor(WebcamSegmentationQuality quality)
    : WebcamSegmentationProcessor(
          quality, makePersonSegmentationRequest(quality == WebcamSegmentationQuality::export_
                                                     ? PersonSegmentationQualityLevel::accurate
                                                     : PersonSegmentationQualityLevel::balanced)) {}

WebcamSegmentationProcessor::WebcamSegmentationProcessor(
    WebcamSegmentationQuality quality, std::unique_ptr<PersonSegmentationRequest> request)
    : m_quality(quality), m_request(std::move(request)) {}

WebcamSegmentationProcessor::~WebcamSegmentationProcessor() = default;

std::optional<PixelBuffer> WebcamSegmentationProcessor::process(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    TimelineWebcamMatteMethod matteMethod, const TimelineGreenScreenSettings& greenScreenSettings,
    const TimelineWebcamColorCorrectionSettings& colorCorrection, std::stop_token stopToken) {
    try {
        if (backgroundMode == TimelineWebcamBackgroundMode::normal) {
            if (isNeutralColorCorrection(colorCorrection)) return frame;
            if (frame.isEmpty()) return std::nullopt;
            return ownedBuffer(colorCorrected(frame, colorCorrection), frame);
        }
        if (frame.isEmpty()) return std::nullopt;
        if (matteMethod == TimelineWebcamMatteMethod::personSegmentation)
            return processPersonSegmentation(frame, backgroundMode, colorCorrection,
                                             std::move(stopToken));
        return processGreenScreen(frame, backgroundMode, greenScreenSettings, colorCorrection);
    } catch (const std::exception&) {
        // Only allocation can fail here: the output buffer could not be made.
        return std::nullopt;
    }
}

std::optional<PixelBuffer> WebcamSegmentationProcessor::processPersonSegmentation(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    const TimelineWebcamColorCorrectionSettings& colorCorrection, std::stop_token stopToken) {
    ImagePlane mask;
    try {
        if (!m_request) throw PersonSegmentationError("No person segmentation is available");
        std::lock_guard guard(m_requestLock);
        mask = m_request->perform(frame);
    } catch (const std::exception& error) {
        if (stopToken.stop_requested() || mentionsCancellation(error.what())) return std::nullopt;
        renderPerformanceLog().debug("Webcam segmentation failed: {}", error.what());
        return frame;
    }
    const PixelBuffer foreground = colorCorrected(frame, colorCorrection);
    const ImagePlane matte = refineMatte(mask, backgroundMode, frame.width(), frame.height());
    return blendedWithMask(foreground, background(foreground, backgroundMode), matte);
}

PixelBuffer WebcamSegmentationProcessor::processGreenScreen(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    const TimelineGreenScreenSettings& settings,
    const TimelineWebcamColorCorrectionSettings& colorCorrection) {
    const auto maskCube = chromaCube(settings, ChromaCubeCacheKey::Kind::mask);
    const auto despillCube = chromaCube(settings, ChromaCubeCacheKey::Kind::despill);

    ImagePlane matte = colorCubeChannel(frame, *maskCube, 0);
    const double strength = std::isfinite(settings.strength) ? settings.strength : 0;
    const double edgeSoftness = std::isfinite(settings.edgeSoftness) ? settings.edgeSoftness : 0;
    matte = gaussianBlurred(matte, std::max(0.25, 10 * edgeSoftness));
    applyGainBias(matte, static_cast<float>(0.18 * strength + 1.12),
                  static_cast<float>(-0.08 * strength - 0.06));

    const PixelBuffer foreground =
        colorCorrected(appliedColorCube(frame, *despillCube), colorCorrection);
    // The background is blurred from the source as recorded, neither despilled nor corrected.
    return blendedWithMask(foreground, background(frame, backgroundMode), matte);
}

ImagePlane WebcamSegmentationProcessor::refineMatte(const ImagePlane& mask,
                                                    TimelineWebcamBackgroundMode backgroundMode,
                                                    int width, int height) const {
    // An empty mask makes everything background.
    if (mask.isEmpty()) return ImagePlane(width, height, 0);
    const MatteRefinement refinement = matteRefinement(m_quality, backgroundMode);
    ImagePlane matte = lanczosScaled(mask, width, height);
    matte = morphologyMaximum(matte, refinement.dilationRadius);
    matte = gaussianBlurred(matte, refinement.blurRadius);
    applyGainBias(matte, refinement.gain, refinement.bias);
    return matte;
}

std::shared_ptr<const ColorCube> WebcamSegmentationProcessor::chromaCube(
    const TimelineGreenScreenSettings& settings, ChromaCubeCacheKey::Kind kind) {
    const ChromaCubeCacheKey key{settings, kChromaCubeDimension, kind};
    std::lock_guard guard(m_cubeLock);
    const auto found = std::find_if(m_chromaCubeDataCache.begin(), m_chromaCubeDataCache.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    if (found != m_chromaCubeDataCache.end()) {
        m_chromaCubeDataCache.splice(m_chromaCubeDataCache.begin(), m_chromaCubeDataCache, found);
        return found->second;
    }
    auto cube =
        std::make_shared<const ColorCube>(static_cast<int>(kChromaCubeDimension),
                                          makeChromaCubeData(settings, kChromaCubeDimension, kind));
    ++m_chromaCubeBuildCount;
    m_chromaCubeDataCache.emplace_front(key, cube);
    if (m_chromaCubeDataCache.size() > chromaCubeCacheCapacity) m_chromaCubeDataCache.pop_back();
    return cube;
}

void WebcamSegmentationProcessor::clearCaches() {
    // The image operations keep no pictures between frames, so nothing is held here to drop;
    // the colour cubes and the segmentation's memory of the previous frame stay by design.
}

std::size_t WebcamSegmentationProcessor::chromaCubeCacheCount() const {
    std::lock_guard guard(m_cubeLock);
    return m_chromaCubeDataCache.size();
}

std::size_t WebcamSegmentationProcessor::chromaCubeBuildCount() const {
    std::lock_guard guard(m_cubeLock);
    return m_chromaCubeBuildCount;
}

}  // namespace vexelo
