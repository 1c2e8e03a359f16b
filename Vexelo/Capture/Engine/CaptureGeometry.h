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
#include <string>
#include <string_view>

#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"  // RectPayload
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// Between display space and screen space with the first screen's height; without a screen the
// rectangle comes back unchanged. Its own inverse for rectangles of non-negative size.
CanvasRect flippedScreenRect(const CanvasRect& rect, std::optional<double> firstScreenHeight);
// The same with the height of the first screen as the X server reports it now.
CanvasRect flippedScreenRect(const CanvasRect& rect, const std::string& displayName = {});
// The X root screen's height in points; nothing when the display cannot be reached. An empty
// name means $DISPLAY.
std::optional<double> currentFirstScreenHeight(const std::string& displayName = {});
// Where a window is on screen now, in screen space; nothing when it is gone or has no area.
std::optional<CanvasRect> currentWindowScreenFrame(std::uint32_t windowID,
                                                   const std::string& displayName = {});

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

// The screen stream's settings for a recording and which audio outputs it gets.
struct CaptureStreamSetup {
    CaptureStreamConfiguration configuration;
    // Pixels the stream delivers.
    CanvasSize activeStreamOutputSize;
    bool capturesSystemAudio = false;
    bool capturesMicrophone = false;
};

inline constexpr int recordingStreamQueueDepth = 5;
inline constexpr std::string_view recordingStreamColorSpaceName = "kCGColorSpaceSRGB";

// From the whole content (or the area) at point or pixel scale, even sizes of at least 2, one
// frame per 1/`frameRate` s, '420v' frames without the pointer, audio by the configuration's
// mode. Throws CaptureStreamError for a frame rate below 1 or beyond a 32-bit timescale.
CaptureStreamSetup captureStreamSetup(const CanvasRect& contentRect, float pointPixelScale,
                                      const RecordingConfig& config);

// The width and height of a rectangle as magnitudes, whichever way it is stored.
double rectWidth(const CanvasRect& rect);
double rectHeight(const CanvasRect& rect);
bool isEmptyRect(const CanvasRect& rect);
CanvasRect canvasRect(const RectPayload& rect);
CanvasRect canvasRect(const CaptureSourceRect& rect);
CaptureSourceRect captureSourceRect(const CanvasRect& rect);

}  // namespace vexelo
