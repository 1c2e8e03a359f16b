#include "Vexelo/Export/Pipeline/TimelineExporter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Export/Compositing/TimelineExporterCompositingInputs.h"
#include "Vexelo/Export/Compositing/TimelineExporterCompositorConfig.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Export/Pipeline/ExportFinish.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Setup/ExportBackgroundImage.h"
#include "Vexelo/Export/Setup/ExportCodecProbe.h"
#include "Vexelo/Export/Setup/ExportFrameBuffers.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Export/Setup/ExportWebcamReaders.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/Frames/ExportCancellationToken.h"
#include "Vexelo/Rendering/Frames/TimelineExportError.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo::TimelineExporter {

namespace {

// Output frames in flight at once: the one being composed, the writer's queue and the encoder's
// own; beyond that the pool waits for the writer rather than growing.
constexpr int outputBufferCount = 10;

std::string readerKey(const std::filesystem::path& file) {
    return file.lexically_normal().string();
}

// One reader per distinct screen file: the recording, and every existing file that a clip of a
// screencast track names, at each file's upright size made even.
SourceFrameProviders openSourceReaders(const TimelineProject& project, int frameRate) {
    std::map<std::string, std::filesystem::path> files;
    files.emplace(readerKey(project.mediaURL), project.mediaURL);
    std::vector<std::string> screenTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.push_back(track.id);
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (std::find(screenTracks.begin(), screenTracks.end(), clip.trackID) == screenTracks.end())
            continue;
        const std::optional<std::filesystem::path> file = clipMediaURL(clip, project);
        const std::optional<std::string> key = sourceReaderKey(clip, project);
        std::error_code ignored;
        if (file && key && std::filesystem::exists(*file, ignored)) files[*key] = *file;
    }
    SourceFrameProviders readers;
    for (const auto& [key, file] : files) {
        const std::optional<CanvasSize> size = orientedNaturalSize(file);
        if (!size) continue;
        const std::optional<int> width = evenPixelCount(size->width);
        const std::optional<int> height = evenPixelCount(size->height);
        if (!width || !height) continue;
        readers.emplace(
            key, std::make_unique<AssetFrameProvider>(file, frameRate, MovieTime::invalid(), true,
                                                      FrameRenderSize{*width, *height}));
    }
    return readers;
}

bool needsAudioTrack(const TimelineProject& project, std::size_t recordingAudioTracks) {
    const bool recorded = recordingAudioTracks > 0;
    const bool music = hasAudibleBackgroundMusic(project);
    const bool cues = !SoundCuePlanner::plan(project).empty();
    if (recorded || music || cues) return true;
    return std::any_of(project.trackClips.begin(), project.trackClips.end(),
                       [&](const TimelineTrackClip& clip) { return isAudioClip(clip, project); });
}

// Everything an export fixes before its first frame; private to one call.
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
    std::optional<PixelBuffer> backgroundImage;
    bool overlaysVisible = false;
    FrameCompositor compositor;
    TimelineRedactionRenderer::RenderingContext redactionContext;
    SourceFrameProviders sourceReaders;
    WebcamFrameProviders webcamReaders;
    TransitionStills stills;
    std::unique_ptr<WebcamSegmentationProcessor> webcamProcessor;
    VisualAssetImages assetImages;
    LoadedExportImage watermark;
    std::optional<PixelBufferPool> outputPool;

    ExportRun(const TimelineProject& p, const TimelineExportSettings& s)
        : project(p), settings(s) {}
};

// Composes frame i into a buffer of its own: nothing of an earlier frame carries over, and a
// frame that cannot be composed fails the export instead of being appended half made.
PixelBuffer composeFrame(ExportRun& run, std::int64_t frameIndex) {
    const TimelineProject& project = run.project;
    const int W = run.width;
    const int H = run.height;
    const ExportFrameTimes times =
        exportFrameTimes(frameIndex, run.frameRate, run.rangeStart, run.rangeDuration);

    const std::optional<TimelineTrackClip> cameraClip =
        activeClip(TimelineTrackKind::webcam, project, times.t0);
    const WebcamCompositeState camera =
        WebcamCompositeState::evaluate(project, cameraClip, times.t0);
    std::optional<PixelBuffer> cameraPicture;
    if (run.webcamProcessor) {
        if (std::optional<PixelBuffer> raw =
                webcamFrame(project, run.webcamReaders, camera, times.t0))
            cameraPicture = run.webcamProcessor->process(
                *raw, project.webcamBackgroundMode, project.webcamMatteMethod,
                project.greenScreenSettings, project.webcamColorCorrectionSettings);
    }

    std::optional<PixelBuffer> output =
        makeOutputPixelBuffer(run.outputPool ? &*run.outputPool : nullptr, W, H);
    if (!output) throw TimelineExportError::failedToAllocatePixelBuffer();
    if (!run.webcamProcessor)
        cameraPicture = webcamFrame(project, run.webcamReaders, camera, times.t0);

    const std::optional<ClipTransitionState> transition =
        ClipTransitionState::evaluate(project, times.tMid);
    SourceFrame screen = sourceFrame(project, run.sourceReaders, W, H, times.t0);
    const std::optional<PixelBuffer> stillFrame =
        transitionStill(transition, run.stills, times.tMid);
    const PixelBuffer* still = stillFrame ? &*stillFrame : nullptr;
    // Privacy items are kept in timeline seconds: the frame's timeline time finds them, whatever
    // part of its movie the clip shows.
    if (screen.sourceTime &&
        (!TimelineRedactionRenderer::activeRedactionRegions(project, times.t0).empty() ||
         !TimelineTextReplacementRenderer::activeReplacements(project, times.t0).empty())) {
        // The reader keeps its last frame for the next request: burn into a copy, so a frame
        // asked for twice is never redacted twice.
        screen.buffer = screen.buffer.clone();
        TimelineRedactionRenderer::applyRedactions(screen.buffer, project, run.redactionContext,
                                                   times.t0);
        TimelineTextReplacementRenderer::applyReplacements(screen.buffer, project, times.t0);
    }

    CanvasRect overlayDrawn;
    const std::optional<PixelBuffer> overlay =
        renderOverlayBuffer(project, run.assetImages, run.overlaysVisible,
                            run.settings.burnsInSubtitles, W, H, times.t0, &overlayDrawn);

    FrameCompositorInputs inputs;
    inputs.width = W;
    inputs.height = H;
    inputs.t0 = times.t0;
    inputs.tMid = times.tMid;
    inputs.transition = transition;
    inputs.webcam = camera;
    inputs.hasWebcamFrame = cameraPicture.has_value();
    inputs.hasOverlayFrame = overlay.has_value();
    inputs.hasBackgroundImage = run.backgroundImage.has_value();
    inputs.sourceWidth = run.sourceWidth;
    inputs.sourceHeight = run.sourceHeight;
    FrameCompositorSetup setup = frameCompositorConfig(project, inputs);

    std::optional<PixelBuffer> blurred;
    const float blurRadius = transitionBlurRadius(transition, setup.geometry.magnification);
    if (blurRadius > 0.01f)
        blurred = makeBlurTransitionCanvas(screen.buffer, W, H, setup.geometry.contentRect,
                                           setup.geometry.sourceCornerRadius, blurRadius);
    const PixelBuffer* sourceB = blurred ? &*blurred : still;
    setup.config.transitionSourceBEnabled = sourceB ? 1 : 0;
    if (overlay) setup.config.overlayDrawnRect = overlayDrawn;

    const PixelBuffer* background = run.backgroundImage ? &*run.backgroundImage : nullptr;
    const PixelBuffer* cameraInput = cameraPicture ? &*cameraPicture : nullptr;
    const PixelBuffer* overlayInput = overlay ? &*overlay : nullptr;

    bool rendered = false;
    if (transition && isFullFrameTransitionKind(transition->transition.kind)) {
        std::optional<PixelBuffer> plate = makeOutputPixelBuffer(nullptr, W, H);
        std::optional<PixelBuffer> sideA = makeOutputPixelBuffer(nullptr, W, H);
        std::optional<PixelBuffer> sideB = makeOutputPixelBuffer(nullptr, W, H);
        if (plate && sideA && sideB) {
            const PixelBuffer* first = &screen.buffer;
            const PixelBuffer* second = &screen.buffer;
            const TimelineClipTransitionKind kind = transition->transition.kind;
            if (kind == TimelineClipTransitionKind::flip ||
                kind == TimelineClipTransitionKind::whipPan) {
                if (times.tMid < transition->seamTime) {
                    if (still) second = still;
                } else if (still) {
                    first = still;
                }
            }
            run.compositor.render(*plate, screen.buffer, nullptr, background, nullptr, nullptr,
                                  plateCompositorConfig(setup.config));
            const FrameCompositorConfig side = sideCompositorConfig(setup.config);
            run.compositor.render(*sideA, *first, nullptr, background, cameraInput, overlayInput,
                                  side);
            run.compositor.render(*sideB, *second, nullptr, background, cameraInput, overlayInput,
                                  side);
            run.compositor.renderFullFrameTransition(*output, *sideA, *sideB, *plate, setup.config);
            rendered = true;
        }
    }
    if (!rendered)
        run.compositor.render(*output, screen.buffer, sourceB, background, cameraInput,
                              overlayInput, setup.config);
    if (run.webcamProcessor) run.webcamProcessor->clearCaches();

    if (run.watermark.image)
        drawWatermark(*output, project.watermarkSettings, *run.watermark.image, W, H,
                      run.watermark.aspectRatio);
    if (run.settings.burnsInSubtitles)
        if (const std::optional<TimelineSubtitleSegment> cue =
                activeSubtitle(project.subtitleSegments, times.t0))
            drawSubtitle(*output, *cue, project.subtitleSettings, W, H);
    return std::move(*output);
}

// Removes the temporary movie however the export ends, once its writer has let go of it.
struct TemporaryMovie {
    std::filesystem::path path;
    std::unique_ptr<ExportMovieWriter> writer;
    bool movedIntoPlace = false;
    ~TemporaryMovie() {
        if (writer && !movedIntoPlace) writer->cancelWriting();
        writer.reset();
        if (!movedIntoPlace) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
};

}  // namespace

std::filesystem::path temporaryMovieURL(const std::filesystem::path& outputURL) {
    const std::filesystem::path folder = outputURL.parent_path();
    return folder / ("." + outputURL.stem().string() + "-export-" + Uuid::random().uuidString() +
                     outputURL.extension().string());
}

void exportMovie(const TimelineProject& project, const TimelineExportSettings& settings,
                 const std::filesystem::path& outputURL, const ExportCancellationToken* token,
                 const ExportProgress& onProgress, const ExportEnvironment& environment) {
    const ExportClock& clock = environment.clock;
    const double startTime = clock.now();
    ExportRun run(project, settings);

    const MediaFileInfo recording = probeMediaFile(project.mediaURL);
    if (recording.videoStreams.empty()) throw TimelineExportError::videoTrackMissing();
    run.rangeStart = std::isfinite(project.inPoint) ? project.inPoint : 0;
    run.rangeDuration = exportRangeDuration(project.inPoint, project.outPoint);
    const CanvasSize source = orientedNaturalSize(recording.videoStreams.front());
    run.sourceWidth = source.width;
    run.sourceHeight = source.height;
    const double aspect = exportOutputAspect(project, source.width, source.height);
    const CanvasSize output = outputSize(settings, source.width, source.height, aspect);
    run.frameRate = rawValue(settings.fps);
    run.frameCount = exportFrameCount(run.rangeDuration, run.frameRate);
    const std::optional<int> width = evenPixelCount(output.width);
    const std::optional<int> height = evenPixelCount(output.height);
    if (!width || !height) throw TimelineExportError::failedToCreateWriter();
    run.width = *width;
    run.height = *height;

    if (project.backgroundSettings.isEnabled)
        run.backgroundImage = makeBackgroundPixelBuffer(project, run.width, run.height);
    const auto overlays = std::find_if(
        project.tracks.begin(), project.tracks.end(),
        [](const TimelineTrack& track) { return track.kind == TimelineTrackKind::overlays; });
    run.overlaysVisible = overlays != project.tracks.end() && overlays->isVisible;

    run.sourceReaders = openSourceReaders(project, run.frameRate);
    run.webcamReaders =
        loadWebcamFrameProviders(project, project.packageURL / "webcam.mov", run.frameRate);
    run.stills = loadTransitionStills(project, run.frameRate);
    if (exportNeedsWebcamProcessor(project))
        run.webcamProcessor =
            std::make_unique<WebcamSegmentationProcessor>(WebcamSegmentationQuality::export_);
    run.assetImages = loadVisualAssetImages(project, run.width, run.height);
    run.watermark = loadWatermarkImage(project, run.width, run.height);

    if (!isCodecSupported(settings.container, settings.codec))
        throw TimelineExportError::writerFailed(
            "Selected codec is not supported for this file format on this Mac.");
    ExportVideoSettings video;
    video.codec = settings.codec;
    video.width = run.width;
    video.height = run.height;
    video.averageBitRate =
        exportBitRate(settings.codec, settings.quality, run.frameRate, run.width, run.height);
    video.frameRate = run.frameRate;
    video.maxKeyFrameIntervalSeconds = 2;
    video.preset = environment.encoderPreset;
    TemporaryMovie movie{temporaryMovieURL(outputURL), nullptr};
    try {
        movie.writer = environment.makeWriter(movie.path, settings.container, video);
    } catch (const std::exception&) {
        throw TimelineExportError::failedToCreateWriter();
    }
    if (!movie.writer) throw TimelineExportError::failedToCreateWriter();
    ExportMovieWriter& writer = *movie.writer;
    run.outputPool.emplace(run.width, run.height, outputBufferCount);

    startExportWriting(writer, needsAudioTrack(project, recording.audioStreamCount), onProgress);
    ExportFramePacer pacer(writer, movie.path, token, onProgress, run.frameCount, clock);
    for (std::int64_t i = 0; i < run.frameCount; ++i) {
        pacer.waitForFrame(i);
        const PixelBuffer frame = composeFrame(run, i);
        pacer.appendFrame(frame, i);
    }

    ExportFinishing finishing;
    finishing.writer = &writer;
    finishing.movieFile = movie.path;
    finishing.token = token;
    finishing.progress = onProgress;
    finishing.frameCount = run.frameCount;
    finishing.timing = pacer.timing();
    finishing.startTime = startTime;
    const std::filesystem::path temporaryFolder = environment.temporaryFolder.empty()
                                                      ? std::filesystem::temp_directory_path()
                                                      : environment.temporaryFolder;
    if (writer.hasAudioInput())
        finishing.audioPass = [&] {
            writeAudioTrack(project, project.mediaURL, writer, token, onProgress, temporaryFolder,
                            environment.mixdown, clock);
        };
    finishing.completeMovie = [&] {
        // The previous movie is replaced only by a complete one.
        std::filesystem::rename(movie.path, outputURL);
        movie.movedIntoPlace = true;
    };
    finishExport(finishing, clock);
}

}  // namespace vexelo::TimelineExporter
