// The engine's side of a start's capture geometry: the filter read, the frames stored.

#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

namespace {

// The filter's content in display space. X servers here have no point-to-pixel scale.
CanvasRect filterContentRect(const CaptureContentFilter& filter) {
    if (filter.window) return canvasRect(filter.window->frame);
    if (filter.display) return canvasRect(filter.display->frame);
    return {};
}

constexpr float filterPointPixelScale = 1.0f;

}  // namespace

void CaptureEngine::applyCaptureGeometry(const CaptureContentFilter& filter,
                                         const RecordingConfig& config,
                                         const CaptureSourceRect& sourceFrame) {
    CaptureGeometryInput input;
    input.contentRect = filterContentRect(filter);
    input.pointPixelScale = filterPointPixelScale;
    input.listedFrame = canvasRect(sourceFrame);
    // Displays and windows alike are listed in root coordinates here.
    input.listedFrameSpace = CaptureListedFrameSpace::display;
    input.sourceKind = filter.source.kind;
    input.captureRegion = config.captureRegion;
    input.firstScreenHeight = currentFirstScreenHeight(m_environment.displayName);
    const CaptureFrames frames = captureFrames(input);

    initialFilterContentRect.set(frames.initialFilterContentRect);
    latestFrameContentRect.set(frames.latestFrameContentRect);
    selectedSourceFrame.set(frames.selectedSourceFrame);
    baseSourceFrame.set(frames.baseSourceFrame);
    canonicalCaptureScreenFrame.set(frames.canonicalCaptureScreenFrame);
    sourceScreenFrame.set(frames.sourceScreenFrame);
}

CaptureEngine::RecordingStreamSetup CaptureEngine::recordingStreamSetup(
    const CaptureContentFilter& filter, const RecordingConfig& config) {
    CaptureStreamSetup setup =
        captureStreamSetup(filterContentRect(filter), filterPointPixelScale, config);
    activeStreamOutputSize.set(setup.activeStreamOutputSize);
    RecordingStreamSetup result;
    result.configuration =
        std::make_shared<CaptureStreamConfiguration>(std::move(setup.configuration));
    result.capturesSystemAudio = setup.capturesSystemAudio;
    result.capturesMicrophone = setup.capturesMicrophone;
    return result;
}

}  // namespace vexelo
