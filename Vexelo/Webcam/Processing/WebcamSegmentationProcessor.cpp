/*
 * Turns one camera frame into the picture to show: colour corrected, with its background kept,
 * blurred or removed. The process method picks a path by background mode and matte method; both
 * matte paths build a full-size matte, correct the foreground and blend it over the background
 * through that matte. Calls may overlap, because each borrows its own set of working pictures,
 * while the segmentation request and the colour cube cache are shared behind separate locks. A
 * segmentation that fails without being cancelled yields the frame as recorded, whereas
 * cancellation and failed allocation yield nothing.
 */
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Rendering/ImageOperations/ColorCube.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"
#include "Vexelo/Webcam/Processing/PersonSegmentationRequest.h"

namespace vexelo {

// The full-size pictures one call works in. Kept between calls: allocating them fresh for every
// frame costs more than the work itself, as every new page is faulted in and zeroed.
struct WebcamFrameScratch {
    ImagePlane matte;
    PixelBuffer foreground;
    // Used by the green-screen path only. It is separate from the foreground because colour
    // correction reads this picture while writing that one.
    PixelBuffer despilled;
    PixelBuffer background;
};

namespace {

constexpr double backgroundBlurRadius = 18;
// The size is the same for each cube built here, so in practice the settings and the kind tell
// cached cubes apart.
constexpr std::int64_t chromaCubeDimension = 64;

const Logger& renderPerformanceLog() {
    static const Logger log("RenderPerformance");
    return log;
}

bool mentionsCancellation(std::string_view description) {
    // Must stay in lower case, since only the description's characters are lowered before
    // comparing. "Request Cancelled" matches; the spelling "canceled" does not.
    constexpr std::string_view word = "cancelled";
    const auto lower = [](char c) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // bytes of non-ASCII text can be where char is signed.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    return std::search(description.begin(), description.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != description.end();
}

// Applied in field order: dilation widens the person, blur softens the edge, then gain and bias
// steepen it again. The radii are in pixels of the output frame, as the mask is scaled up first.
struct MatteRefinement {
    double dilationRadius;
    double blurRadius;
    float gain;
    float bias;
};

MatteRefinement matteRefinement(WebcamSegmentationQuality quality,
                                TimelineWebcamBackgroundMode backgroundMode) {
    // Preview quality is tested first, so it uses the same values for each background mode. At
    // export quality a removed background gets the smallest radii and the highest gain.
    if (quality == WebcamSegmentationQuality::preview) return {1.0, 3.0, 1.18f, -0.08f};
    if (backgroundMode == TimelineWebcamBackgroundMode::removed) return {0.4, 0.75, 1.45f, -0.2f};
    return {0.8, 1.5, 1.25f, -0.1f};
}

ColorMatrix colorCorrectionMatrix(const TimelineWebcamColorCorrectionSettings& settings) {
    ColorMatrix matrix =
        ColorMatrix::colorControls(settings.brightness, settings.contrast, settings.saturation);
    // A temperature of 1 adds 0.08 to red and takes 0.08 from blue. The shift is composed after
    // the colour controls, so contrast and saturation do not act on it.
    if (std::abs(settings.temperature) > 0.0001) {
        const float k = static_cast<float>(0.08 * settings.temperature);
        ColorMatrix warmth;
        warmth.biasVector = {k, 0, -k, 0};
        matrix = warmth.after(matrix);
    }
    return matrix;
}

// The picture through colour controls and, for a warmth that is not negligible, a shift of red
// against blue, written into `target`; a neutral correction gives the picture itself.
const PixelBuffer& colorCorrected(const PixelBuffer& picture,
                                  const TimelineWebcamColorCorrectionSettings& settings,
                                  PixelBuffer& target) {
    // The result refers either to the input or to the target, so both must outlive its use, and a
    // caller must not expect the target to be filled.
    if (isNeutralColorCorrection(settings)) return picture;
    ensurePixelBuffer(target, picture.width(), picture.height());
    // The matrix works in place, so the pixels are copied first and the input frame stays
    // untouched. Copying by row allows the two buffers to have different row strides.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(target.row(y), picture.row(y), static_cast<std::size_t>(picture.width()) * 4);
    applyColorMatrix(target, colorCorrectionMatrix(settings));
    return target;
}

// The blurred background, or an empty picture (transparent) when the background is removed.
const PixelBuffer& background(const PixelBuffer& source,
                              TimelineWebcamBackgroundMode backgroundMode, PixelBuffer& target) {
    // Static because a reference to it is returned.
    static const PixelBuffer none;
    if (backgroundMode == TimelineWebcamBackgroundMode::removed) return none;
    gaussianBlur(source, target, backgroundBlurRadius);
    return target;
}

}  // namespace

bool isNeutralColorCorrection(const TimelineWebcamColorCorrectionSettings& settings) {
    // The comparisons are exact: a temperature of 0.00005 is not neutral and still takes the copy
    // and the matrix, though without the warmth shift.
    return settings.brightness == 0 && settings.contrast == 1 && settings.saturation == 1 &&
           settings.temperature == 0;
}

bool WebcamSegmentationProcessor::ChromaCubeCacheKey::operator==(
    const ChromaCubeCacheKey& other) const {
    return settings == other.settings && dimension == other.dimension && kind == other.kind;
}

// The request may come back null when no face detector is installed. The processor still works
// then; only person segmentation falls back to the recorded frame.
WebcamSegmentationProcessor::WebcamSegmentationProcessor(WebcamSegmentationQuality quality)
    : WebcamSegmentationProcessor(
          quality, makePersonSegmentationRequest(quality == WebcamSegmentationQuality::export_
                                                     ? PersonSegmentationQualityLevel::accurate
                                                     : PersonSegmentationQualityLevel::balanced)) {}

WebcamSegmentationProcessor::WebcamSegmentationProcessor(
    WebcamSegmentationQuality quality, std::unique_ptr<PersonSegmentationRequest> request)
    : m_quality(quality), m_request(std::move(request)) {}

// Defined here because destroying the spare sets needs the complete WebcamFrameScratch type, which
// only this source file defines.
WebcamSegmentationProcessor::~WebcamSegmentationProcessor() = default;

std::optional<PixelBuffer> WebcamSegmentationProcessor::process(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    TimelineWebcamMatteMethod matteMethod, const TimelineGreenScreenSettings& greenScreenSettings,
    const TimelineWebcamColorCorrectionSettings& colorCorrection, std::stop_token stopToken) {
    try {
        if (backgroundMode == TimelineWebcamBackgroundMode::normal) {
            // This test comes before the correction because colorCorrected would leave the result
            // empty for neutral settings. It also comes before the empty check, so an empty frame
            // is handed back as it is.
            if (isNeutralColorCorrection(colorCorrection)) return frame;
            if (frame.isEmpty()) return std::nullopt;
            PixelBuffer result;
            colorCorrected(frame, colorCorrection, result);
            return result;
        }
        if (frame.isEmpty()) return std::nullopt;
        // The set belongs to this call alone until it is returned. If something throws in between,
        // the set is freed rather than returned, and a later call makes a new one.
        auto scratch = takeScratch();
        std::optional<PixelBuffer> result =
            matteMethod == TimelineWebcamMatteMethod::personSegmentation
                ? processPersonSegmentation(frame, backgroundMode, colorCorrection,
                                            std::move(stopToken), *scratch)
                : processGreenScreen(frame, backgroundMode, greenScreenSettings, colorCorrection,
                                     *scratch);
        returnScratch(std::move(scratch));
        return result;
    } catch (const std::exception&) {
        // Only allocation can fail here: the output buffer could not be made.
        return std::nullopt;
    }
}

std::optional<PixelBuffer> WebcamSegmentationProcessor::processPersonSegmentation(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    const TimelineWebcamColorCorrectionSettings& colorCorrection, std::stop_token stopToken,
    WebcamFrameScratch& scratch) {
    // Without a segmentation (no face detector on this machine) the camera shows as recorded;
    // the reason was told once, not for every frame.
    if (!m_request) return frame;
    ImagePlane mask;
    try {
        // The request carries state from frame to frame and creates its segmenter on first use, so
        // only one call may be inside it at a time. The lock ends with the try block, leaving
        // refinement and blending free to overlap.
        std::lock_guard guard(m_requestLock);
        mask = m_request->perform(frame);
    } catch (const std::exception& error) {
        // The stop token is read only here, after a failure; a segmentation that succeeds is
        // carried through to a picture even if a stop was requested meanwhile.
        if (stopToken.stop_requested() || mentionsCancellation(error.what())) return std::nullopt;
        renderPerformanceLog().debug("Webcam segmentation failed: {}", error.what());
        return frame;
    }
    // Segmentation has seen the uncorrected frame. The blurred background is made from the
    // corrected picture, so both layers share the same colours.
    const PixelBuffer& foreground = colorCorrected(frame, colorCorrection, scratch.foreground);
    refineMatte(mask, backgroundMode, frame.width(), frame.height(), scratch.matte);
    return blendedWithMask(foreground, background(foreground, backgroundMode, scratch.background),
                           scratch.matte);
}

PixelBuffer WebcamSegmentationProcessor::processGreenScreen(
    const PixelBuffer& frame, TimelineWebcamBackgroundMode backgroundMode,
    const TimelineGreenScreenSettings& settings,
    const TimelineWebcamColorCorrectionSettings& colorCorrection, WebcamFrameScratch& scratch) {
    // Holding shared pointers keeps both cubes alive even if another call evicts them from the
    // cache meanwhile.
    const auto maskCube = chromaCube(settings, ChromaCubeCacheKey::Kind::mask);
    const auto despillCube = chromaCube(settings, ChromaCubeCacheKey::Kind::despill);

    ImagePlane& matte = scratch.matte;
    // Channel 0 is enough, as a mask cube holds the same alpha in red, green and blue.
    colorCubeChannel(frame, *maskCube, 0, matte);
    // Non-finite settings count as 0 here. With strength 0.5 and edge softness 0.1 the blur radius
    // is 1, the gain 1.21 and the bias -0.1; below a softness of 0.025 the radius stays at 0.25.
    const double strength = std::isfinite(settings.strength) ? settings.strength : 0;
    const double edgeSoftness = std::isfinite(settings.edgeSoftness) ? settings.edgeSoftness : 0;
    gaussianBlurInPlace(matte, std::max(0.25, 10 * edgeSoftness));
    applyGainBias(matte, static_cast<float>(0.18 * strength + 1.12),
                  static_cast<float>(-0.08 * strength - 0.06));

    applyColorCube(frame, *despillCube, scratch.despilled);
    const PixelBuffer& foreground =
        colorCorrected(scratch.despilled, colorCorrection, scratch.foreground);
    // The background is blurred from the source as recorded, neither despilled nor corrected.
    return blendedWithMask(foreground, background(frame, backgroundMode, scratch.background),
                           matte);
}

void WebcamSegmentationProcessor::refineMatte(const ImagePlane& mask,
                                              TimelineWebcamBackgroundMode backgroundMode,
                                              int width, int height, ImagePlane& matte) const {
    // An empty mask makes everything background.
    if (mask.isEmpty()) {
        matte.resize(width, height);
        // The matte is reused between frames and may still hold the last one's values, so resizing
        // alone would not clear it.
        std::fill(matte.values.begin(), matte.values.end(), 0.0f);
        return;
    }
    const MatteRefinement refinement = matteRefinement(m_quality, backgroundMode);
    lanczosScale(mask, matte, width, height);
    morphologyMaximumInPlace(matte, refinement.dilationRadius);
    gaussianBlurInPlace(matte, refinement.blurRadius);
    applyGainBias(matte, refinement.gain, refinement.bias);
}

// A new set is made only when all existing ones are in use, so the pool grows to the number of
// calls that overlap.
std::unique_ptr<WebcamFrameScratch> WebcamSegmentationProcessor::takeScratch() {
    std::lock_guard guard(m_scratchLock);
    if (m_spareScratch.empty()) return std::make_unique<WebcamFrameScratch>();
    auto scratch = std::move(m_spareScratch.back());
    m_spareScratch.pop_back();
    return scratch;
}

void WebcamSegmentationProcessor::returnScratch(std::unique_ptr<WebcamFrameScratch> scratch) {
    std::lock_guard guard(m_scratchLock);
    m_spareScratch.push_back(std::move(scratch));
}

std::shared_ptr<const ColorCube> WebcamSegmentationProcessor::chromaCube(
    const TimelineGreenScreenSettings& settings, ChromaCubeCacheKey::Kind kind) {
    const ChromaCubeCacheKey key{settings, chromaCubeDimension, kind};
    // The lock is held through the build as well, so two calls wanting the same cube build it
    // once, and other lookups wait for it.
    std::lock_guard guard(m_cubeLock);
    const auto found = std::find_if(m_chromaCubeDataCache.begin(), m_chromaCubeDataCache.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    if (found != m_chromaCubeDataCache.end()) {
        // The list runs from most to least recently used. Splicing moves the node without copying
        // it and leaves the iterator valid for the return.
        m_chromaCubeDataCache.splice(m_chromaCubeDataCache.begin(), m_chromaCubeDataCache, found);
        return found->second;
    }
    auto cube =
        std::make_shared<const ColorCube>(static_cast<int>(chromaCubeDimension),
                                          makeChromaCubeData(settings, chromaCubeDimension, kind));
    ++m_chromaCubeBuildCount;
    m_chromaCubeDataCache.emplace_front(key, cube);
    // Eviction follows the insertion, so the new cube at the front stays and the one unused for
    // longest goes.
    if (m_chromaCubeDataCache.size() > chromaCubeCacheCapacity) m_chromaCubeDataCache.pop_back();
    return cube;
}

void WebcamSegmentationProcessor::clearCaches() {
    // One set of pictures stays for the next frame (the exporter clears after every frame, and
    // fresh pictures cost more than the work); sets left by concurrent calls go. The colour
    // cubes and the segmentation's memory of the previous frame stay too.
    std::lock_guard guard(m_scratchLock);
    // Only idle sets are dropped here; one still in use by a running call comes back to the pool
    // afterwards.
    if (m_spareScratch.size() > 1) m_spareScratch.resize(1);
}

std::size_t WebcamSegmentationProcessor::chromaCubeCacheCount() const {
    std::lock_guard guard(m_cubeLock);
    return m_chromaCubeDataCache.size();
}

// Counts each build, including cubes since evicted, so it can exceed the number in the cache.
std::size_t WebcamSegmentationProcessor::chromaCubeBuildCount() const {
    std::lock_guard guard(m_cubeLock);
    return m_chromaCubeBuildCount;
}

}  // namespace vexelo
