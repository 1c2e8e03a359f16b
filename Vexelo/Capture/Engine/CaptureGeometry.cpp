#include "Vexelo/Capture/Engine/CaptureGeometry.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

double rectWidth(const CanvasRect& rect) { return std::fabs(rect.width); }
double rectHeight(const CanvasRect& rect) { return std::fabs(rect.height); }

bool isEmptyRect(const CanvasRect& rect) {
    return rect.width == 0 || rect.height == 0 || std::isnan(rect.width) ||
           std::isnan(rect.height);
}

CanvasRect canvasRect(const RectPayload& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

namespace {

double geometryMinX(const CanvasRect& rect) { return std::min(rect.x, rect.x + rect.width); }
double geometryMaxY(const CanvasRect& rect) { return std::max(rect.y, rect.y + rect.height); }

}  // namespace

CanvasRect flippedScreenRect(const CanvasRect& rect, std::optional<double> firstScreenHeight) {
    if (!firstScreenHeight) return rect;
    return {rect.x, *firstScreenHeight - rect.y - rectHeight(rect), rectWidth(rect),
            rectHeight(rect)};
}

std::optional<double> currentFirstScreenHeight() {
    // Opened once: a window recording asks at every frame. The pointer tracker flips with the
    // same root screen.
    static std::unique_ptr<X11Connection> connection;
    if (!connection || connection->hasError()) connection = X11Connection::open();
    if (!connection) return std::nullopt;
    return static_cast<double>(connection->screen().height_in_pixels);
}

CanvasRect flippedScreenRect(const CanvasRect& rect) {
    return flippedScreenRect(rect, currentFirstScreenHeight());
}

CaptureFrames captureFrames(const CaptureGeometryInput& input) {
    const CanvasRect& content = input.contentRect;
    CaptureFrames frames;
    frames.initialFilterContentRect = content;
    frames.latestFrameContentRect = content;
    frames.selectedSourceFrame = input.listedFrame;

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
    const CanvasRect region = canvasRect(*input.captureRegion);
    frames.canonicalCaptureScreenFrame = {content.x + region.x, content.y + region.y,
                                          rectWidth(region), rectHeight(region)};
    // The area is flipped with the first screen's height, not within its own display: on a
    // display that is not the first one the two differ.
    if (input.firstScreenHeight) {
        frames.sourceScreenFrame =
            flippedScreenRect(frames.canonicalCaptureScreenFrame, input.firstScreenHeight);
    } else {
        frames.sourceScreenFrame = {content.x + region.x,
                                    geometryMaxY(content) - geometryMaxY(region),
                                    rectWidth(region), rectHeight(region)};
    }
    return frames;
}

}  // namespace vexelo
