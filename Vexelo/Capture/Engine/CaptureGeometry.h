#pragma once

// Where a recording's picture lies on the user's screens, worked out once when it starts from
// the content filter's rectangle and scale, the source's listed frame and the settings.
//
// Two global spaces, both in points: display space (origin top-left of the first screen, y
// downwards: filter rectangles, window frames) and screen space (origin bottom-left of the
// first screen, y upwards: pointer positions, `sourceScreenFrame`). Here the X root screen
// stands for the first screen, as it does for the pointer tracker.

#include <cstdint>
#include <optional>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"  // RectPayload
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// Between display space and screen space with the first screen's height; without a screen the
// rectangle comes back unchanged. Its own inverse for rectangles of non-negative size.
CanvasRect flippedScreenRect(const CanvasRect& rect, std::optional<double> firstScreenHeight);
// The same with the height of the first screen as the X server reports it now.
CanvasRect flippedScreenRect(const CanvasRect& rect);
// The X root screen's height in points; nothing when the display cannot be reached.
std::optional<double> currentFirstScreenHeight();

// In which space a source's listed frame is given. The source list of this platform gives
// displays and windows alike in root coordinates, that is display space.
enum class CaptureListedFrameSpace { display, screen };

struct CaptureGeometryInput {
    // The filter's content rectangle, display space.
    CanvasRect contentRect;
    float pointPixelScale = 1;
    // The source's listed frame as the recording window passed it.
    CanvasRect listedFrame;
    CaptureListedFrameSpace listedFrameSpace = CaptureListedFrameSpace::display;
    CaptureSourceKind sourceKind = CaptureSourceKind::display;
    // An area recording's region, relative to the content's top-left corner.
    std::optional<RectPayload> captureRegion;
    std::optional<double> firstScreenHeight;
};

struct CaptureFrames {
    CanvasRect initialFilterContentRect;
    CanvasRect latestFrameContentRect;
    CanvasRect selectedSourceFrame;
    // Screen space, the content's size with its top edge on the source's top edge.
    CanvasRect baseSourceFrame;
    // Screen space: what pointer positions are normalised against.
    CanvasRect sourceScreenFrame;
    // Display space.
    CanvasRect canonicalCaptureScreenFrame;

    bool operator==(const CaptureFrames&) const = default;
};

CaptureFrames captureFrames(const CaptureGeometryInput& input);

// The width and height of a rectangle as magnitudes, whichever way it is stored.
double rectWidth(const CanvasRect& rect);
double rectHeight(const CanvasRect& rect);
bool isEmptyRect(const CanvasRect& rect);
CanvasRect canvasRect(const RectPayload& rect);

}  // namespace vexelo
