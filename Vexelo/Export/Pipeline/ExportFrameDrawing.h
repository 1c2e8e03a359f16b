#pragma once

// How one output frame is drawn from a project at a time: the readers and pictures opened for
// it once, what is read for each frame in order, and the composition with privacy, overlays,
// watermark and subtitles. The export draws every frame of its range with it; the editor's
// preview draws the frame at its time with it, so both show the same pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Setup/ExportBackgroundImage.h"
#include "Vexelo/Export/Setup/ExportFrameBuffers.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Export/Setup/ExportWebcamReaders.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {

class EncoderPicture;
class SharedTimelinePreviewCache;
struct TimelineProject;
struct TimelineExportSettings;

namespace TimelineExporter {

// Everything the frames of one project at one size share; the project and settings must outlive
// it.
struct ExportRun {
    const TimelineProject& project;
    const TimelineExportSettings& settings;
    double rangeStart = 0;
    double rangeDuration = 0;
    double sourceWidth = 0;
    double sourceHeight = 0;
    int frameRate = 30;
    std::int64_t frameCount = 1;
    int width = 2;
    int height = 2;
    // The shorter side of the movie the frames stand for when they are drawn at another size (the
    // preview's), so that what follows the movie's size covers the same part of them; 0: their own.
    double movieShorterSide = 0;
    std::optional<PixelBuffer> backgroundImage;
    bool overlaysVisible = false;
    // The preview lays the keystroke overlay and the captions over its picture itself (the
    // captions cross-fade there), so its composer leaves them out.
    bool keyboardOverlayVisible = true;
    // Readers opened ahead on the run's grid are taken by prepareFrameDrawing where they fit.
    SourceFrameProviders sourceReaders;
    WebcamFrameProviders webcamReaders;
    TransitionStills stills;
    // A preview loads the stills of the frames it draws instead of every still up front.
    bool stillsOnDemand = false;
    std::unique_ptr<WebcamSegmentationProcessor> webcamProcessor;
    // The editor window's processed camera frames, which the preview's camera pictures go
    // through; none in an export, whose frames are each processed once.
    std::shared_ptr<SharedTimelinePreviewCache> cameraFrameCache;
    VisualAssetImages assetImages;
    LoadedExportImage watermark;
    std::optional<PixelBufferPool> outputPool;
    // Set by a caller that filled these in from an earlier run whose inputs were the same (the
    // preview's composer at a new revision of the project): prepareFrameDrawing keeps them.
    // Camera readers given in webcamReaders are taken where they fit, as the screen's are.
    struct KeptParts {
        bool backgroundImage = false;
        bool webcamProcessor = false;
        bool assetImages = false;
        bool watermark = false;
    } kept;
    // Decoding threads of each reader prepareFrameDrawing opens. A preview seeking about gets its
    // frames sooner with two; an export reading in order spends less with one, as the decoder's
    // threads wait on each other row by row of every frame.
    int decoderThreads = 2;

    ExportRun(const TimelineProject& p, const TimelineExportSettings& s)
        : project(p), settings(s) {}
};

// The key openSourceReaders files the reader of `file` under.
std::string sourceReaderFileKey(const std::filesystem::path& file);

// The screen reader of `file` on the grid of `frameRate`, at its upright `size` made even; none
// for a size without pixels. Throws the reader's errors.
std::unique_ptr<AssetFrameProvider> openSourceReader(const std::filesystem::path& file,
                                                     int frameRate, CanvasSize size,
                                                     int decoderThreads = 2);

// One reader per distinct screen file: the recording, and every existing file that a clip of a
// screencast track names, at each file's upright size made even. The recording's upright size,
// when the caller has probed it already, is not probed again; readers in `opened` (opened ahead
// on the same grid, under the same keys) are taken instead of opening their files again. The
// readers opened here decode on `decoderThreads` threads.
SourceFrameProviders openSourceReaders(const TimelineProject& project, int frameRate,
                                       std::optional<CanvasSize> recordingSize,
                                       SourceFrameProviders opened = {}, int decoderThreads = 2);

// Opens the readers, stills, camera processor and pictures for frames of run.width ×
// run.height at run.frameRate. Throws the readers' errors.
void prepareFrameDrawing(ExportRun& run);

// What one frame takes from the sequential readers, gathered in frame order on one thread; the
// drawing may then run on another.
struct FrameInputs {
    ExportFrameTimes times;
    WebcamCompositeState camera;
    std::optional<PixelBuffer> cameraPicture;
    std::optional<ClipTransitionState> transition;
    SourceFrame screen;
    std::optional<PixelBuffer> stillFrame;
    PixelBuffer output;
};

// A drawer's own state: neither the compositor nor the redaction context serves two frames at
// once.
struct FrameDrawingTools {
    FrameCompositor compositor;
    TimelineRedactionRenderer::RenderingContext redactionContext;
    ExportOverlayCanvas overlayCanvas;
    SubtitleBurnIn subtitles;

    explicit FrameDrawingTools(int threads) : compositor(threads), redactionContext(threads) {}
};

// The camera picture at t0, or an empty buffer for none. The camera's reader and its processor,
// which keeps a memory of the previous frame, must see the frames in order on one thread.
PixelBuffer readCameraPicture(const ExportRun& run, double t0);

// Reads the screen frame, transition and still for the frame at `times`, in order.
FrameInputs gatherFrameInputs(ExportRun& run, ExportFrameTimes times, PixelBuffer cameraPicture);
// The same with the screen frame read ahead by readScreenFrame, in order, on another thread.
FrameInputs gatherFrameInputs(ExportRun& run, ExportFrameTimes times, PixelBuffer cameraPicture,
                              SourceFrame screen);

// The screen frame at t0, decoded and not yet converted. Calls for one run come in frame order,
// from one thread at a time; nothing else reads the run's screen readers meanwhile.
SourceFrame readScreenFrame(const ExportRun& run, double t0);

// Composes one frame into its own output buffer: nothing of an earlier frame carries over, and a
// frame that cannot be composed throws instead of being returned half made. Where `encoded` is
// given, the frame is written into it, in the encoder's format, and the returned buffer need not
// hold the frame: where nothing is drawn after the compositor, only the picture does.
PixelBuffer drawFrame(const ExportRun& run, FrameDrawingTools& tools, FrameInputs& in,
                      const EncoderPicture* encoded);

}  // namespace TimelineExporter

}  // namespace vexelo
