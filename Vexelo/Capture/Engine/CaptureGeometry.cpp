/*
 * Works out where the recorded picture lies on the screen and how the capture stream is to be set
 * up. Two vertical directions meet here: listed displays and X11 windows count y downwards from
 * the top, screen space counts it upwards from the bottom of the first screen, and
 * flippedScreenRect converts either way. captureFrames and captureStreamSetup work only from their
 * arguments, while the functions that take a display name ask the X server through one shared
 * connection.
 */
#include "Vexelo/Capture/Engine/CaptureGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo {

// A rectangle may have a negative width or height and then extends the other way from its origin;
// sizes are therefore taken without the sign, and edges through geometryMinX and geometryMaxY.
double rectWidth(const CanvasRect& rect) {
    return std::fabs(rect.width);
}
double rectHeight(const CanvasRect& rect) {
    return std::fabs(rect.height);
}

// A NaN equals nothing, not even 0, so it needs its own tests.
bool isEmptyRect(const CanvasRect& rect) {
    return rect.width == 0 || rect.height == 0 || std::isnan(rect.width) || std::isnan(rect.height);
}

CanvasRect canvasRect(const RectPayload& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

CanvasRect canvasRect(const CaptureSourceRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

CaptureSourceRect captureSourceRect(const CanvasRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

namespace {

// With x = 500 and a width of -200, the left edge is 300.
double geometryMinX(const CanvasRect& rect) {
    return std::min(rect.x, rect.x + rect.width);
}
double geometryMaxY(const CanvasRect& rect) {
    return std::max(rect.y, rect.y + rect.height);
}

}  // namespace

// With a first screen 1080 high, y = 100 and a height of 200 become y = 780, and flipping once
// more gives 100 again. Without a height the rectangle comes back as it was, signs included.
CanvasRect flippedScreenRect(const CanvasRect& rect, std::optional<double> firstScreenHeight) {
    if (!firstScreenHeight) return rect;
    return {rect.x, *firstScreenHeight - rect.y - rectHeight(rect), rectWidth(rect),
            rectHeight(rect)};
}

namespace {

// Opened once per display: a window recording asks at every frame.
X11Connection* captureGeometryConnection(const std::string& displayName) {
    static std::string openedName;
    static std::unique_ptr<X11Connection> connection;
    // Opens anew after a connection error, for another display name, or when the last attempt gave
    // nothing. The function keeps ownership: the pointer it returns lasts until a later call
    // replaces the connection, so callers should not store it.
    if (!connection || connection->hasError() || openedName != displayName) {
        connection = X11Connection::open(displayName);
        openedName = displayName;
    }
    return connection.get();
}

}  // namespace

std::optional<double> currentFirstScreenHeight(const std::string& displayName) {
    // The pointer tracker flips with the same root screen.
    X11Connection* x = captureGeometryConnection(displayName);
    if (!x) return std::nullopt;
    return static_cast<double>(x->screen().height_in_pixels);
}

// If the display cannot be reached there is no height, and the rectangle comes back unflipped.
CanvasRect flippedScreenRect(const CanvasRect& rect, const std::string& displayName) {
    return flippedScreenRect(rect, currentFirstScreenHeight(displayName));
}

std::optional<CanvasRect> currentWindowScreenFrame(std::uint32_t windowID,
                                                   const std::string& displayName) {
    X11Connection* x = captureGeometryConnection(displayName);
    if (!x) return std::nullopt;
    const auto window = x11ClientWindow(*x, windowID);
    // A window that is gone or has no area gives no frame, which lets the caller keep the last one
    // it knew.
    if (!window || window->width <= 0 || window->height <= 0) return std::nullopt;
    const CanvasRect listed{static_cast<double>(window->x), static_cast<double>(window->y),
                            static_cast<double>(window->width),
                            static_cast<double>(window->height)};
    return flippedScreenRect(listed, static_cast<double>(x->screen().height_in_pixels));
}

CaptureFrames captureFrames(const CaptureGeometryInput& input) {
    const CanvasRect& content = input.contentRect;
    CaptureFrames frames;
    frames.initialFilterContentRect = content;
    frames.latestFrameContentRect = content;
    frames.selectedSourceFrame = input.listedFrame;

    // The content is pinned to the listed frame's top left corner, so any difference in height
    // comes off the bottom. A display-space frame {100, 50, 800, 600} on a 1080 high screen flips
    // to y = 430 with its top at 1030; content 800 × 572 then gives {100, 458, 800, 572}.
    const CanvasRect listedInScreenSpace =
        input.listedFrameSpace == CaptureListedFrameSpace::display
            ? flippedScreenRect(input.listedFrame, input.firstScreenHeight)
            : input.listedFrame;
    // Flipping keeps the size, and only the content's size is used.
    frames.baseSourceFrame = {geometryMinX(listedInScreenSpace),
                              geometryMaxY(listedInScreenSpace) - rectHeight(content),
                              rectWidth(content), rectHeight(content)};

    if (!input.captureRegion) {
        frames.canonicalCaptureScreenFrame = content;
        frames.sourceScreenFrame = frames.baseSourceFrame;
        return frames;
    }
    // The region counts from the content's origin, not from the screen's: content at x = 1920 and
    // a region at x = 100 give 2020.
    const CanvasRect region = canvasRect(*input.captureRegion);
    frames.canonicalCaptureScreenFrame = {content.x + region.x, content.y + region.y,
                                          rectWidth(region), rectHeight(region)};
    // The area is flipped with the first screen's height, not within its own display: on a
    // display that is not the first one the two differ.
    if (input.firstScreenHeight) {
        frames.sourceScreenFrame =
            flippedScreenRect(frames.canonicalCaptureScreenFrame, input.firstScreenHeight);
    } else {
        // Without that height the area is turned over within the content. For content {1920, 0,
        // 1920, 1200} and a region {100, 50, 640, 360} this gives y = 1200 - 410 = 790, where a
        // first screen 1080 high would give 670.
        frames.sourceScreenFrame = {content.x + region.x,
                                    geometryMaxY(content) - geometryMaxY(region), rectWidth(region),
                                    rectHeight(region)};
    }
    return frames;
}

namespace {

// Toward zero; a product that is not a number or out of any screen's range gives 0, which the
// even rounding then lifts to 2.
std::int64_t truncatedPixels(double value) {
    // The negated comparison also catches NaN. The range has to be tested before the cast, because
    // converting a double that does not fit the integer is undefined.
    if (!(value >= 0) || value > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int64_t>(value);
}

// Rounds down to an even number, as 4:2:0 chroma covers two pixels each way: 1081 becomes 1080,
// while 0 and 1 become 2.
std::int64_t evenStreamSide(std::int64_t side) {
    const std::int64_t even = side - side % 2;
    return even < 3 ? 2 : even;
}

}  // namespace

CaptureStreamSetup captureStreamSetup(const CanvasRect& contentRect, float pointPixelScale,
                                      const RecordingConfig& config) {
    // Refused before anything is built; the upper limit also keeps the cast to 32 bits for the
    // frame interval exact.
    if (config.frameRate < 1 || config.frameRate > std::numeric_limits<std::int32_t>::max())
        throw CaptureStreamError(
            "The recording frame rate must be at least 1 frame per second, "
            "not " +
            std::to_string(config.frameRate) + ".");
    CaptureStreamSetup setup;
    CaptureStreamConfiguration& stream = setup.configuration;
    const double scale = static_cast<double>(pointPixelScale);
    // Sizes arrive in points. With captureRetina and a scale of 2, a width of 1440.5 gives 2881
    // pixels and ends as 2880; without it the scale is ignored and one point is one pixel.
    const double pixelScale = config.captureRetina ? scale : 1.0;
    stream.width = truncatedPixels(rectWidth(contentRect) * pixelScale);
    stream.height = truncatedPixels(rectHeight(contentRect) * pixelScale);
    // A region replaces the size computed above. The source rectangle keeps the region's own
    // units, and only the output size is multiplied by the scale.
    if (const auto& region = config.captureRegion) {
        stream.sourceRect = CaptureFrameRect{region->x, region->y, region->width, region->height};
        const CanvasRect area = canvasRect(*region);
        stream.width = std::max<std::int64_t>(truncatedPixels(rectWidth(area) * pixelScale), 1);
        stream.height = std::max<std::int64_t>(truncatedPixels(rectHeight(area) * pixelScale), 1);
    }
    stream.minimumFrameInterval = MediaTime{1, static_cast<std::int32_t>(config.frameRate)};
    stream.queueDepth = recordingStreamQueueDepth;
    // Whatever chroma the movie is asked for, the stream delivers 4:2:0.
    stream.pixelFormat = CapturePixelFormat::yuv420vBiPlanar;
    stream.colorSpaceName = std::string(recordingStreamColorSpaceName);
    // Rounded after the region has had its say and before the size is copied to
    // activeStreamOutputSize, so that both hold the same even numbers.
    stream.width = evenStreamSide(stream.width);
    stream.height = evenStreamSide(stream.height);
    stream.scalesToFit = true;
    stream.preservesAspectRatio = true;
    setup.activeStreamOutputSize = {static_cast<double>(stream.width),
                                    static_cast<double>(stream.height)};
    // The editor draws its own pointer.
    stream.showsCursor = false;

    using Mode = RecordingAudioInputMode;
    const Mode mode = config.audioMode;
    // Audio capture is switched on for every mode but off, microphone alone included;
    // capturesSystemAudio below tells whether the system's sound was asked for.
    if (mode != Mode::off) {
        stream.capturesAudio = true;
        stream.sampleRate = 48000;
        stream.channelCount = 2;
    }
    stream.captureMicrophone = mode == Mode::microphone || mode == Mode::both;
    setup.capturesSystemAudio = mode == Mode::system || mode == Mode::both;
    setup.capturesMicrophone = stream.captureMicrophone;
    // An empty identifier counts as none and leaves the stream's device unset. The audio mode is
    // not looked at here.
    if (config.microphoneDeviceID && !config.microphoneDeviceID->empty())
        stream.microphoneCaptureDeviceID = config.microphoneDeviceID;
    return setup;
}

}  // namespace vexelo
