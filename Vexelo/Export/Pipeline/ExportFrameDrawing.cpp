/*
 * Turns a project and a time into a finished picture in three stages. prepareFrameDrawing fills an
 * ExportRun with readers, stills and images once; readCameraPicture, readScreenFrame and
 * gatherFrameInputs then collect one frame's pictures in frame order; drawFrame composes them. The
 * run is shared by the frames and is const while drawing, whereas FrameInputs belongs to one frame
 * and FrameDrawingTools to one drawer. Within drawFrame the order is privacy, blur, composition,
 * watermark, subtitles, each working on the result of those before it.
 */
#include "Vexelo/Export/Pipeline/ExportFrameDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"
#include "Vexelo/Rendering/Composition/BlurTransitionCanvas.h"
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"
#include "Vexelo/Rendering/Composition/FrameCompositorSetup.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Webcam/Preview/SharedTimelinePreviewCache.h"

namespace vexelo::TimelineExporter {

// Normalised by text alone, without touching the disk: "a/./b.mov" and "a/b.mov" share a key, but
// a link and its target do not.
std::string sourceReaderFileKey(const std::filesystem::path& file) {
    return file.lexically_normal().string();
}

std::unique_ptr<AssetFrameProvider> openSourceReader(const std::filesystem::path& file,
                                                     int frameRate, CanvasSize size,
                                                     int decoderThreads) {
    // Both sides must come out as even pixel counts; otherwise there is no reader, and
    // openSourceReaders leaves the file out instead of failing.
    const std::optional<int> width = evenPixelCount(size.width);
    const std::optional<int> height = evenPixelCount(size.height);
    if (!width || !height) return nullptr;
    return std::make_unique<AssetFrameProvider>(file, frameRate, MovieTime::invalid(), true,
                                                FrameRenderSize{*width, *height},
                                                std::max(1, decoderThreads));
}

SourceFrameProviders openSourceReaders(const TimelineProject& project, int frameRate,
                                       std::optional<CanvasSize> recordingSize,
                                       SourceFrameProviders opened, int decoderThreads) {
    // Keyed by file, so several clips cut from one file end up with a single reader between them.
    std::map<std::string, std::filesystem::path> files;
    // The recording is entered without a check that it exists; the clips' files below are checked.
    files.emplace(sourceReaderFileKey(project.mediaURL), project.mediaURL);
    std::vector<std::string> screenTracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.push_back(track.id);
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (std::find(screenTracks.begin(), screenTracks.end(), clip.trackID) == screenTracks.end())
            continue;
        const std::optional<std::filesystem::path> file = clipMediaURL(clip, project);
        const std::optional<std::string> key = sourceReaderKey(clip, project);
        std::error_code ignored;
        // The error code overload makes a path that cannot be examined count as absent instead of
        // throwing.
        if (file && key && std::filesystem::exists(*file, ignored)) files[*key] = *file;
    }
    SourceFrameProviders readers;
    for (const auto& [key, file] : files) {
        // An entry holding a null reader is opened afresh. Readers in opened that match no file
        // here are closed when the parameter is destroyed.
        if (const auto ahead = opened.find(key); ahead != opened.end() && ahead->second) {
            readers.emplace(key, std::move(ahead->second));
            continue;
        }
        // The paths are compared as keys, so the known size is used for the recording however its
        // path is spelled. Other files, and the recording when no size was given, are probed.
        const std::optional<CanvasSize> size =
            recordingSize && sourceReaderFileKey(file) == sourceReaderFileKey(project.mediaURL)
                ? recordingSize
                : orientedNaturalSize(file);
        if (!size) continue;
        if (std::unique_ptr<AssetFrameProvider> reader =
                openSourceReader(file, frameRate, *size, decoderThreads))
            readers.emplace(key, std::move(reader));
    }
    return readers;
}

void prepareFrameDrawing(ExportRun& run) {
    const TimelineProject& project = run.project;
    // With the background disabled the picture stays as the run had it, and drawFrame tells the
    // compositor whether there is one.
    if (!run.kept.backgroundImage && project.backgroundSettings.isEnabled)
        run.backgroundImage = makeBackgroundPixelBuffer(project, run.width, run.height);
    // Only the first overlays track decides; a project without one draws no overlays.
    const auto overlays = std::find_if(
        project.tracks.begin(), project.tracks.end(),
        [](const TimelineTrack& track) { return track.kind == TimelineTrackKind::overlays; });
    run.overlaysVisible = overlays != project.tracks.end() && overlays->isVisible;
    std::optional<CanvasSize> recordingSize;
    // A side of 0 means the recording's size is not known, and openSourceReaders then probes the
    // file.
    if (run.sourceWidth > 0 && run.sourceHeight > 0)
        recordingSize = CanvasSize{run.sourceWidth, run.sourceHeight};
    // The run's own readers are moved in and the result replaces them, so those that fit survive
    // and the rest are closed.
    run.sourceReaders = openSourceReaders(project, run.frameRate, recordingSize,
                                          std::move(run.sourceReaders), run.decoderThreads);
    run.webcamReaders =
        loadWebcamFrameProviders(project, project.packageURL / "webcam.mov", run.frameRate,
                                 run.decoderThreads, std::move(run.webcamReaders));
    if (!run.stillsOnDemand) run.stills = loadTransitionStills(project, run.frameRate);
    // Left empty when the project needs no processing; readCameraPicture then returns the picture
    // as it was read.
    if (!run.kept.webcamProcessor && exportNeedsWebcamProcessor(project))
        run.webcamProcessor =
            std::make_unique<WebcamSegmentationProcessor>(WebcamSegmentationQuality::export_);
    if (!run.kept.assetImages)
        run.assetImages = loadVisualAssetImages(project, run.width, run.height);
    if (!run.kept.watermark) run.watermark = loadWatermarkImage(project, run.width, run.height);
}

PixelBuffer readCameraPicture(const ExportRun& run, double t0) {
    const TimelineProject& project = run.project;
    const WebcamCompositeState camera = WebcamCompositeState::evaluate(
        project, activeClip(TimelineTrackKind::webcam, project, t0), t0);
    std::optional<PixelBuffer> picture = webcamFrame(project, run.webcamReaders, camera, t0);
    if (run.webcamProcessor) {
        // Kept as a function because the cache branch hands it on uncalled, while the other branch
        // calls it at once. It dereferences picture, so both branches check for one first.
        const auto process = [&] {
            return run.webcamProcessor->process(
                *picture, project.webcamBackgroundMode, project.webcamMatteMethod,
                project.greenScreenSettings, project.webcamColorCorrectionSettings);
        };
        if (picture && run.cameraFrameCache) {
            const std::optional<TimelineTrackClip> clip =
                activeClip(TimelineTrackKind::webcam, project, t0);
            // The four settings given to process all go into the key, with the source and the
            // picture's size. A further setting given to process needs a place here too, or
            // pictures made with different values would share a key.
            WebcamPreviewFrameCacheKeyInputs inputs;
            if (clip) inputs.sourceID = webcamSourcePath(*clip, project);
            inputs.mode = project.webcamBackgroundMode;
            inputs.matteMethod = project.webcamMatteMethod;
            inputs.greenScreenSettings = project.greenScreenSettings;
            inputs.colorCorrectionSettings = project.webcamColorCorrectionSettings;
            inputs.targetPixelWidth = picture->width();
            inputs.targetPixelHeight = picture->height();
            inputs.frameDuration = 1.0 / run.frameRate;
            // The key follows the time within the clip's own media, so moving a clip along the
            // timeline does not by itself change it. Without a clip the timeline time stands in.
            const double sourceTime = clip ? clipSourceTime(*clip, project, t0) : t0;
            picture =
                run.cameraFrameCache->processed(makeWebcamPreviewFrameCacheKey(inputs, sourceTime),
                                                t0, inputs.frameDuration, process);
        } else if (picture) {
            picture = process();
        }
        run.webcamProcessor->clearCaches();
    }
    // An empty buffer stands for no picture; gatherFrameInputs turns it back into an unset
    // optional.
    return picture ? std::move(*picture) : PixelBuffer();
}

SourceFrame readScreenFrame(const ExportRun& run, double t0) {
    return deferredSourceFrame(run.project, run.sourceReaders, t0);
}

FrameInputs gatherFrameInputs(ExportRun& run, ExportFrameTimes times, PixelBuffer cameraPicture) {
    // Decoded here in order; converted on the worker that draws the frame.
    SourceFrame screen = readScreenFrame(run, times.t0);
    return gatherFrameInputs(run, times, std::move(cameraPicture), std::move(screen));
}

FrameInputs gatherFrameInputs(ExportRun& run, ExportFrameTimes times, PixelBuffer cameraPicture,
                              SourceFrame screen) {
    const TimelineProject& project = run.project;
    FrameInputs in;
    in.times = times;
    const double t0 = in.times.t0;
    in.camera = WebcamCompositeState::evaluate(
        project, activeClip(TimelineTrackKind::webcam, project, t0), t0);
    // Left unset for an empty buffer, since drawFrame takes the mere presence of a value as a
    // camera frame.
    if (!cameraPicture.isEmpty()) in.cameraPicture = std::move(cameraPicture);

    // Without a pool in the run, the buffer is made with none.
    std::optional<PixelBuffer> output =
        makeOutputPixelBuffer(run.outputPool ? &*run.outputPool : nullptr, run.width, run.height);
    if (!output) throw TimelineExportError::failedToAllocatePixelBuffer();
    in.output = std::move(*output);

    // The transition and its still are taken at tMid, the camera and screen at t0; drawFrame
    // passes both times on to the compositor's setup.
    in.transition = ClipTransitionState::evaluate(project, in.times.tMid);
    in.screen = std::move(screen);
    in.stillFrame = transitionStill(in.transition, run.stills, in.times.tMid);
    return in;
}

namespace {

// The rows a drawing after the compositor may have changed, written into the encoder's picture
// again.
void followLateDrawing(FrameCompositor& compositor, const PixelBuffer& output,
                       const EncoderPicture* encoded, const CanvasRect& drawn) {
    // Written as !(x > 0) so that a NaN size is turned away along with zero and negative ones.
    if (!encoded || !(drawn.width > 0) || !(drawn.height > 0)) return;
    // Rounded outwards to cover partly touched rows and held to the picture: y = 10.4 with height
    // 20.2 gives 10 and 31, and y = -5 starts at 0.
    const double top = std::floor(std::max(drawn.y, 0.0));
    const double bottom = std::ceil(std::min(drawn.y + drawn.height, double(output.height())));
    // A drawing wholly above or below the picture leaves no rows after the clamping.
    if (!(top < bottom)) return;
    compositor.writeEncoderRows(output, *encoded, int(top), int(bottom));
}

}  // namespace

// Uses up its inputs: the screen frame is converted and perhaps redacted in place, and the output
// buffer is moved out. The same FrameInputs must not be drawn a second time.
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
        &overlayDrawn, &tools.overlayCanvas, run.keyboardOverlayVisible);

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
    inputs.movieShorterSide = run.movieShorterSide;
    FrameCompositorSetup setup = frameCompositorConfig(project, inputs);
    // The radius depends on the magnification, so the setup has to be made first; it then decides
    // how the screen frame is converted.
    const float blurRadius = transitionBlurRadius(in.transition, setup.geometry.magnification);
    const bool fullFrameTransition =
        in.transition && isFullFrameTransitionKind(in.transition->transition.kind);

    // The frame's timeline time finds its privacy items: the renderers look up which recorded
    // frame it shows for the redactions bound to their movie.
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
        // Burned in before the blur and the composition, so the blurred canvas and the transition
        // sides made from screen.buffer already carry the redactions.
        TimelineRedactionRenderer::applyRedactions(screen.buffer, project, tools.redactionContext,
                                                   t0);
        TimelineTextReplacementRenderer::applyReplacements(screen.buffer, project, t0);
    }

    std::optional<PixelBuffer> blurred;
    // Must match the threshold given to resolveSourceFrame: the blur reads screen.buffer and needs
    // the whole picture asked for there.
    if (blurRadius > 0.01f)
        blurred = makeBlurTransitionCanvas(screen.buffer, W, H, setup.geometry.contentRect,
                                           setup.geometry.sourceCornerRadius, blurRadius);
    // The compositor takes one second source, and the blurred canvas wins over the still. The
    // enabling flag below has to agree with this pointer.
    const PixelBuffer* sourceB = blurred ? &*blurred : still;
    setup.config.transitionSourceBEnabled = sourceB ? 1 : 0;
    if (overlay) setup.config.overlayDrawnRect = overlayDrawn;

    // Where nothing is drawn over the composed frame, the encoder's picture alone holds it.
    const std::optional<TimelineSubtitleSegment> cue =
        run.settings.burnsInSubtitles ? activeSubtitle(project.subtitleSegments, t0) : std::nullopt;
    std::optional<EncoderPicture> pictureAlone;
    // A watermark or a cue is drawn into the output buffer later, so the buffer must then hold the
    // frame. Otherwise a copy of the picture's description is changed, leaving the caller's alone;
    // it is declared outside this block because encoded points at it until the end.
    if (encoded && !run.watermark.image && !cue) {
        pictureAlone = *encoded;
        pictureAlone->keepsFrame = false;
        encoded = &*pictureAlone;
    }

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
        // If one of the three buffers could not be made, rendered stays false and the frame is
        // composed the ordinary way below.
        if (plate && sideA && sideB) {
            const PixelBuffer* first = &screen.buffer;
            const PixelBuffer* second = &screen.buffer;
            const TimelineClipTransitionKind kind = in.transition->transition.kind;
            if (kind == TimelineClipTransitionKind::flip ||
                kind == TimelineClipTransitionKind::whipPan) {
                // The live screen frame is on one side of the seam and the still fills in the
                // other. With the seam at 5 s, tMid = 4.9 shows the still as the second side, and
                // 5.0 or 5.1 shows it as the first. Other kinds use the live frame for both.
                if (in.times.tMid < in.transition->seamTime) {
                    if (still) second = still;
                } else if (still) {
                    first = still;
                }
            }
            // The plate holds just the screen and background; camera and overlay belong to the two
            // sides. None of these three renders gets encoded, which is written once, by the
            // transition itself.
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
        // A frame still in its decoded planes is passed on as such, and the compositor converts
        // what it reads; otherwise the converted buffer is used.
        if (screen.planar)
            compositor.render(output, *screen.planar, sourceB, background, cameraInput,
                              overlayInput, setup.config, encoded);
        else
            compositor.render(output, screen.buffer, sourceB, background, cameraInput, overlayInput,
                              setup.config, encoded);
    }

    // The watermark comes before the subtitles, so a cue that overlaps it lies on top. After each
    // drawing the rows it touched are copied into the encoder's picture, which was written before
    // them.
    if (run.watermark.image)
        followLateDrawing(compositor, output, encoded,
                          drawWatermark(output, project.watermarkSettings, *run.watermark.image, W,
                                        H, run.watermark.aspectRatio));
    if (cue)
        followLateDrawing(compositor, output, encoded,
                          tools.subtitles.draw(output, *cue, project.subtitleSettings, W, H));
    // output is a reference, so a plain return would copy the buffer instead of moving it.
    return std::move(output);
}

}  // namespace vexelo::TimelineExporter
