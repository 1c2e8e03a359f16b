// The engine's side of a start's capture geometry: the filter read, the frames stored.

#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

namespace {

// The filter's content in display space. X servers here have no point-to-pixel scale.
CanvasRect filterContentRect(const CaptureContentFilter& filter) {
    // The window wins if a filter carries both. With neither, the rectangle is left at its
    // default.
    if (filter.window) return canvasRect(filter.window->frame);
    if (filter.display) return canvasRect(filter.display->frame);
    return {};
}

// At a scale of 1, expectedStreamOutputSize gives the same result with captureRetina on or off.
constexpr float filterPointPixelScale = 1.0f;

}  // namespace

// Collects what captureFrames needs and stores every rectangle it returns, so all the stored
// frames come from one calculation.
void CaptureEngine::applyCaptureGeometry(const CaptureContentFilter& filter,
                                         const RecordingConfig& config,
                                         const CaptureRect& sourceFrame) {
    CaptureGeometryInput input;
    input.contentRect = filterContentRect(filter);
    input.pointPixelScale = filterPointPixelScale;
    input.listedFrame = canvasRect(sourceFrame);
    // Displays and windows alike are listed in root coordinates here.
    input.listedFrameSpace = CaptureListedFrameSpace::display;
    input.sourceKind = filter.source.kind;
    input.captureRegion = config.captureRegion;
    // Read afresh at each start, since the screen layout can have changed since the last one.
    input.firstScreenHeight = currentFirstScreenHeight(m_environment.displayName);
    const CaptureFrames frames = captureFrames(input);

    initialFilterContentRect.set(captureSourceRect(frames.initialFilterContentRect));
    latestFrameContentRect.set(captureSourceRect(frames.latestFrameContentRect));
    selectedSourceFrame.set(captureSourceRect(frames.selectedSourceFrame));
    // For display captures refreshFrameContentRect measures each frame's content against this
    // rectangle and does nothing while it is empty, so it has to be stored before frames arrive.
    baseSourceFrame.set(captureSourceRect(frames.baseSourceFrame));
    canonicalCaptureScreenFrame.set(captureSourceRect(frames.canonicalCaptureScreenFrame));
    sourceScreenFrame.set(captureSourceRect(frames.sourceScreenFrame));
}

CaptureEngine::RecordingStreamSetup CaptureEngine::recordingStreamSetup(
    const CaptureContentFilter& filter, const RecordingConfig& config) {
    CaptureStreamSetup setup =
        captureStreamSetup(filterContentRect(filter), filterPointPixelScale, config);
    // Kept as the reference for updateCapturedWindow, which refuses a window whose output size
    // differs from it by more than a pixel.
    activeStreamOutputSize.set(setup.activeStreamOutputSize);
    RecordingStreamSetup result;
    result.configuration =
        std::make_shared<CaptureStreamConfiguration>(std::move(setup.configuration));
    result.capturesSystemAudio = setup.capturesSystemAudio;
    result.capturesMicrophone = setup.capturesMicrophone;
    return result;
}

}  // namespace vexelo
