#include "Vexelo/Export/Pipeline/TimelineExporter.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Export/Pipeline/ExportAudioPassThread.h"
#include "Vexelo/Export/Pipeline/ExportFinish.h"
#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"
#include "Vexelo/Export/Pipeline/OrderedFrameWorkers.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Setup/ExportBackgroundImage.h"
#include "Vexelo/Export/Setup/ExportCodecProbe.h"
#include "Vexelo/Export/Setup/ExportFrameBuffers.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Export/Setup/ExportWebcamReaders.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"
#include "Vexelo/Rendering/Composition/BlurTransitionCanvas.h"
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Compositor/FrameCompositor.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo::TimelineExporter {

namespace {

// Frames the writer queues for its encoder: the frames drawn ahead already keep it fed, and every
// frame more is a frame-sized buffer touched for the first time, which is costly.
constexpr int writerQueuedFrames = 3;
// Output buffers beyond the frames being drawn: the writer's queue, the frame its encoder is
// converting and the one being handed over.
constexpr int writerQueueAllowance = writerQueuedFrames + 2;
// Decoding threads of each screen reader: enough to stay ahead of the encoder; each
// thread more keeps pictures of its own.
constexpr int readerDecoderThreads = 2;

int hardwareThreads() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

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
        readers.emplace(key, std::make_unique<AssetFrameProvider>(
                                 file, frameRate, MovieTime::invalid(), true,
                                 FrameRenderSize{*width, *height}, readerDecoderThreads));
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

// What one frame takes from the sequential readers, gathered in frame order on the loop's
// thread; the drawing then runs on a worker.
struct FrameInputs {
    ExportFrameTimes times;
    WebcamCompositeState camera;
    std::optional<PixelBuffer> cameraPicture;
    std::optional<ClipTransitionState> transition;
    SourceFrame screen;
    std::optional<PixelBuffer> stillFrame;
    PixelBuffer output;
};

// A worker's own drawing state: neither the compositor nor the redaction context serves two
// frames at once.
struct FrameDrawingTools {
    FrameCompositor compositor;
    TimelineRedactionRenderer::RenderingContext redactionContext;
    ExportOverlayCanvas overlayCanvas;
    SubtitleBurnIn subtitles;

    explicit FrameDrawingTools(int threads) : compositor(threads), redactionContext(threads) {}
};

// The camera picture of a frame, or an empty buffer for none. The camera's reader and its
// processor, which keeps a memory of the previous frame, see the frames in order on a thread of
// their own.
PixelBuffer readCameraPicture(const ExportRun& run, std::int64_t frameIndex) {
    const TimelineProject& project = run.project;
    const double t0 =
        exportFrameTimes(frameIndex, run.frameRate, run.rangeStart, run.rangeDuration).t0;
    const WebcamCompositeState camera = WebcamCompositeState::evaluate(
        project, activeClip(TimelineTrackKind::webcam, project, t0), t0);
    std::optional<PixelBuffer> picture = webcamFrame(project, run.webcamReaders, camera, t0);
    if (run.webcamProcessor) {
        if (picture)
            picture = run.webcamProcessor->process(
                *picture, project.webcamBackgroundMode, project.webcamMatteMethod,
                project.greenScreenSettings, project.webcamColorCorrectionSettings);
        run.webcamProcessor->clearCaches();
    }
    return picture ? std::move(*picture) : PixelBuffer();
}

// The screen readers decode the frames in order here, on the loop's thread.
FrameInputs gatherFrameInputs(ExportRun& run, std::int64_t frameIndex, PixelBuffer cameraPicture) {
    const TimelineProject& project = run.project;
    FrameInputs in;
    in.times = exportFrameTimes(frameIndex, run.frameRate, run.rangeStart, run.rangeDuration);
    const double t0 = in.times.t0;
    in.camera = WebcamCompositeState::evaluate(
        project, activeClip(TimelineTrackKind::webcam, project, t0), t0);
    if (!cameraPicture.isEmpty()) in.cameraPicture = std::move(cameraPicture);

    std::optional<PixelBuffer> output =
        makeOutputPixelBuffer(run.outputPool ? &*run.outputPool : nullptr, run.width, run.height);
    if (!output) throw TimelineExportError::failedToAllocatePixelBuffer();
    in.output = std::move(*output);

    in.transition = ClipTransitionState::evaluate(project, in.times.tMid);
    // Decoded here in order; converted on the worker that draws the frame.
    in.screen = deferredSourceFrame(project, run.sourceReaders, t0);
    in.stillFrame = transitionStill(in.transition, run.stills, in.times.tMid);
    return in;
}

// The rows a drawing after the compositor may have changed, written into the encoder's picture
// again.
void followLateDrawing(FrameCompositor& compositor, const PixelBuffer& output,
                       const EncoderPicture* encoded, const CanvasRect& drawn) {
    if (!encoded || !(drawn.width > 0) || !(drawn.height > 0)) return;
    const double top = std::floor(std::max(drawn.y, 0.0));
    const double bottom = std::ceil(std::min(drawn.y + drawn.height, double(output.height())));
    if (!(top < bottom)) return;
    compositor.writeEncoderRows(output, *encoded, int(top), int(bottom));
}

// Composes one frame into its own output buffer: nothing of an earlier frame carries over, and a
// frame that cannot be composed throws instead of being appended half made. Where `encoded` is
// given, the frame is written into it too, in the encoder's format.
PixelBuffer drawFrame(const ExportRun& run, FrameDrawingTools& tools, FrameInputs& in,
                      const EncoderPicture* encoded) {
    const TimelineProject& project = run.project;
    const int W = run.width;
    const int H = run.height;
    const double t0 = in.times.t0;
    SourceFrame& screen = in.screen;
    const PixelBuffer* still = in.stillFrame ? &*in.stillFrame : nullptr;

    CanvasRect overlayDrawn;
    const std::optional<PixelBuffer> overlay = renderOverlayBuffer(
        project, run.assetImages, run.overlaysVisible, run.settings.burnsInSubtitles, W, H, t0,
        &overlayDrawn, &tools.overlayCanvas);

    FrameCompositorInputs inputs;
    inputs.width = W;
    inputs.height = H;
    inputs.t0 = t0;
    inputs.tMid = in.times.tMid;
    inputs.transition = in.transition;
    inputs.webcam = in.camera;
    inputs.hasWebcamFrame = in.cameraPicture.has_value();
    inputs.hasOverlayFrame = overlay.has_value();
    inputs.hasBackgroundImage = run.backgroundImage.has_value();
    inputs.sourceWidth = run.sourceWidth;
    inputs.sourceHeight = run.sourceHeight;
    FrameCompositorSetup setup = frameCompositorConfig(project, inputs);
    const float blurRadius = transitionBlurRadius(in.transition, setup.geometry.magnification);
    const bool fullFrameTransition =
        in.transition && isFullFrameTransitionKind(in.transition->transition.kind);

    // Privacy items are kept in timeline seconds: the frame's timeline time finds them, whatever
    // part of its movie the clip shows.
    const bool burnsInPrivacy =
        screen.sourceTime &&
        (!TimelineRedactionRenderer::activeRedactionRegions(project, t0).empty() ||
         !TimelineTextReplacementRenderer::activeReplacements(project, t0).empty());
    // A frame drawn into, blurred or drawn more than once is made as a whole picture; else the
    // compositor converts the rows it reads of the decoded picture.
    resolveSourceFrame(screen, W, H,
                       burnsInPrivacy || blurRadius > 0.01f || fullFrameTransition
                           ? SourcePixels::wholePicture
                           : SourcePixels::decodedWherePossible);
    // A frame that could not be converted is blank, with nothing to hide.
    if (burnsInPrivacy && screen.sourceTime) {
        // The reader keeps its last frame for the next request: burn into a copy, so a frame
        // asked for twice is never redacted twice.
        screen.buffer = screen.buffer.clone();
        TimelineRedactionRenderer::applyRedactions(screen.buffer, project, tools.redactionContext,
                                                   t0);
        TimelineTextReplacementRenderer::applyReplacements(screen.buffer, project, t0);
    }

    std::optional<PixelBuffer> blurred;
    if (blurRadius > 0.01f)
        blurred = makeBlurTransitionCanvas(screen.buffer, W, H, setup.geometry.contentRect,
                                           setup.geometry.sourceCornerRadius, blurRadius);
    const PixelBuffer* sourceB = blurred ? &*blurred : still;
    setup.config.transitionSourceBEnabled = sourceB ? 1 : 0;
    if (overlay) setup.config.overlayDrawnRect = overlayDrawn;

    const PixelBuffer* background = run.backgroundImage ? &*run.backgroundImage : nullptr;
    const PixelBuffer* cameraInput = in.cameraPicture ? &*in.cameraPicture : nullptr;
    const PixelBuffer* overlayInput = overlay ? &*overlay : nullptr;
    PixelBuffer& output = in.output;
    FrameCompositor& compositor = tools.compositor;

    bool rendered = false;
    if (fullFrameTransition) {
        std::optional<PixelBuffer> plate = makeOutputPixelBuffer(nullptr, W, H);
        std::optional<PixelBuffer> sideA = makeOutputPixelBuffer(nullptr, W, H);
        std::optional<PixelBuffer> sideB = makeOutputPixelBuffer(nullptr, W, H);
        if (plate && sideA && sideB) {
            const PixelBuffer* first = &screen.buffer;
            const PixelBuffer* second = &screen.buffer;
            const TimelineClipTransitionKind kind = in.transition->transition.kind;
            if (kind == TimelineClipTransitionKind::flip ||
                kind == TimelineClipTransitionKind::whipPan) {
                if (in.times.tMid < in.transition->seamTime) {
                    if (still) second = still;
                } else if (still) {
                    first = still;
                }
            }
            compositor.render(*plate, screen.buffer, nullptr, background, nullptr, nullptr,
                              plainTransitionFrameConfig(setup.config));
            const FrameCompositorConfig side = transitionSidesFrameConfig(setup.config);
            compositor.render(*sideA, *first, nullptr, background, cameraInput, overlayInput, side);
            compositor.render(*sideB, *second, nullptr, background, cameraInput, overlayInput,
                              side);
            compositor.renderFullFrameTransition(output, *sideA, *sideB, *plate, setup.config,
                                                 encoded);
            rendered = true;
        }
    }
    if (!rendered) {
        if (screen.planar)
            compositor.render(output, *screen.planar, sourceB, background, cameraInput,
                              overlayInput, setup.config, encoded);
        else
            compositor.render(output, screen.buffer, sourceB, background, cameraInput, overlayInput,
                              setup.config, encoded);
    }

    if (run.watermark.image)
        followLateDrawing(compositor, output, encoded,
                          drawWatermark(output, project.watermarkSettings, *run.watermark.image, W,
                                        H, run.watermark.aspectRatio));
    if (run.settings.burnsInSubtitles)
        if (const std::optional<TimelineSubtitleSegment> cue =
                activeSubtitle(project.subtitleSegments, t0))
            followLateDrawing(compositor, output, encoded,
                              tools.subtitles.draw(output, *cue, project.subtitleSettings, W, H));
    return std::move(output);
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

    // The movie file and its encoder are opened while the readers and pictures are: both take a
    // good part of the time before the first frame.
    const bool codecSupported = isCodecSupported(settings.container, settings.codec);
    ExportVideoSettings video;
    video.codec = settings.codec;
    video.width = run.width;
    video.height = run.height;
    video.averageBitRate =
        exportBitRate(settings.codec, settings.quality, run.frameRate, run.width, run.height);
    video.frameRate = run.frameRate;
    video.maxKeyFrameIntervalSeconds = 2;
    video.preset = environment.encoderPreset;
    video.queuedFrames = writerQueuedFrames;
    const bool needsAudio = needsAudioTrack(project, recording.audioStreamCount);
    // The movie is written hidden beside the target and moved into place when complete; what a
    // killed export left there goes first.
    const std::filesystem::path outputFolder =
        outputURL.parent_path().empty() ? std::filesystem::path(".") : outputURL.parent_path();
    removeStaleExportFiles(outputFolder, partialMoviePrefix);
    std::optional<ExportTemporaryLock> movieLock;
    try {
        movieLock.emplace(outputFolder, partialMoviePrefix);
    } catch (const FileError&) {
        throw TimelineExportError::failedToCreateWriter();
    }
    TemporaryMovie movie{movieLock->file(outputURL.extension().string()), nullptr};
    // Declared after the movie: an export that fails before taking its writer waits here for
    // the writer to be made and let go before its file is removed.
    std::future<std::unique_ptr<ExportMovieWriter>> startingWriter;
    if (codecSupported)
        startingWriter = std::async(std::launch::async, [&] {
            std::unique_ptr<ExportMovieWriter> made;
            try {
                made = environment.makeWriter(movie.path, settings.container, video);
            } catch (const std::exception&) {
                throw TimelineExportError::failedToCreateWriter();
            }
            if (!made) throw TimelineExportError::failedToCreateWriter();
            // Its progress is reported on this export's thread below.
            startExportWriting(*made, needsAudio, {});
            return made;
        });

    run.sourceReaders = openSourceReaders(project, run.frameRate);
    run.webcamReaders =
        loadWebcamFrameProviders(project, project.packageURL / "webcam.mov", run.frameRate);
    run.stills = loadTransitionStills(project, run.frameRate);
    if (exportNeedsWebcamProcessor(project))
        run.webcamProcessor =
            std::make_unique<WebcamSegmentationProcessor>(WebcamSegmentationQuality::export_);
    run.assetImages = loadVisualAssetImages(project, run.width, run.height);
    run.watermark = loadWatermarkImage(project, run.width, run.height);
    const ExportDrawingPlan plan = exportDrawingPlan(run.width, run.height, hardwareThreads());
    run.outputPool.emplace(run.width, run.height, plan.framesInFlight + writerQueueAllowance);
    std::vector<std::unique_ptr<FrameDrawingTools>> tools;
    for (int worker = 0; worker < plan.workers; ++worker)
        tools.push_back(std::make_unique<FrameDrawingTools>(plan.threadsPerWorker));

    if (!codecSupported)
        throw TimelineExportError::writerFailed(
            "Selected codec is not supported for this file format on this Mac.");
    movie.writer = startingWriter.get();
    ExportMovieWriter& writer = *movie.writer;
    if (onProgress) onProgress(0);
    const std::filesystem::path temporaryFolder = environment.temporaryFolder.empty()
                                                      ? std::filesystem::temp_directory_path()
                                                      : environment.temporaryFolder;
    // The sound needs no frame: it is mixed and appended while the frames are drawn. Declared
    // after the writer, so an export that ends early stops it before the writer goes.
    std::optional<ExportAudioPassThread> audioPass;
    if (writer.hasAudioInput())
        audioPass.emplace(
            [&](const ExportCancellationToken* audioToken, const ExportProgress& audioProgress) {
                writeAudioTrack(project, project.mediaURL, writer, audioToken, audioProgress,
                                temporaryFolder, environment.mixdown, clock);
            });
    ExportFramePacer pacer(writer, movie.path, token, onProgress, run.frameCount, clock);
    // Declared after everything its work reads, so an error unwinding the loop waits for the
    // frames still being drawn before their inputs go.
    OrderedFrameWorkers workers(plan.workers, plan.framesInFlight);
    // The camera is read a few frames ahead of the screen, beside it.
    OrderedFrameWorkers cameraReads(1, plan.framesInFlight + 1);
    std::int64_t cameraQueued = 0;
    std::int64_t gathered = 0;
    bool gatheringFailed = false;
    for (std::int64_t i = 0; i < run.frameCount; ++i) {
        while (gathered < run.frameCount && !gatheringFailed && !workers.isFull()) {
            for (; cameraQueued < run.frameCount && !cameraReads.isFull(); ++cameraQueued)
                cameraReads.submit([&run, index = cameraQueued](int) {
                    return WorkedFrame{readCameraPicture(run, index), {}};
                });
            try {
                auto inputs = std::make_shared<FrameInputs>(
                    gatherFrameInputs(run, gathered, cameraReads.takeOldest().pixels));
                workers.submit([&run, &tools, &writer, inputs](int worker) {
                    // The compositor writes the encoder's own picture as it draws, where the
                    // writer hands one out: no conversion of the finished frame.
                    ExportPreparedFrame target = writer.encoderPicture();
                    PixelBuffer frame = drawFrame(run, *tools[std::size_t(worker)], *inputs,
                                                  target.isEmpty() ? nullptr : &target.encoded);
                    if (!target.isEmpty()) return WorkedFrame{{}, std::move(target)};
                    // Else converted here, beside the other frames being drawn, rather than one
                    // by one ahead of the encoder; the composed pixels go back to the pool at
                    // once.
                    ExportPreparedFrame prepared = writer.prepareVideo(frame);
                    if (prepared.isEmpty()) return WorkedFrame{std::move(frame), {}};
                    return WorkedFrame{{}, std::move(prepared)};
                });
            } catch (...) {
                // Its turn comes after the frames before it, as if drawn one by one.
                workers.submitFailure(std::current_exception());
                gatheringFailed = true;
            }
            ++gathered;
        }
        if (audioPass) {
            audioPass->forwardCancel(token);
            audioPass->throwIfFailed();
        }
        pacer.waitForFrame(i);
        WorkedFrame frame = workers.takeOldest();
        if (frame.prepared.isEmpty())
            pacer.appendFrame(frame.pixels, i);
        else
            pacer.appendPreparedFrame(std::move(frame.prepared), i);
    }

    ExportFinishing finishing;
    finishing.writer = &writer;
    finishing.movieFile = movie.path;
    finishing.token = token;
    finishing.progress = onProgress;
    finishing.frameCount = run.frameCount;
    finishing.timing = pacer.timing();
    finishing.startTime = startTime;
    if (audioPass)
        finishing.audioPass = [&] {
            audioPass->finish(token, onProgress);
            // The sound may have been complete before a cancel came: it is still a cancel.
            if (token && token->isCancelled()) throw TimelineExportError::cancelled();
        };
    finishing.completeMovie = [&] {
        // The previous movie is replaced only by a complete one.
        std::filesystem::rename(movie.path, outputURL);
        movie.movedIntoPlace = true;
    };
    finishExport(finishing, clock);
}

}  // namespace vexelo::TimelineExporter
