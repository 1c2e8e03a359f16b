#include "Vexelo/Export/Pipeline/TimelineExporter.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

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
#include "Vexelo/Export/Pipeline/ExportFrameDrawing.h"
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
#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/ProcessMemory.h"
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

// Output buffers beyond the frames being drawn and those the writer queues: the frame its encoder
// is converting and the one being handed over. How many frames the writer queues, and how many
// screen frames are decoded ahead, is set by the frames' size (exportHeldFrames).
constexpr int writerQueueSlack = 2;
// How often the heaps' free pages go back to the kernel, in seconds of the movie: memory comes
// and goes on many threads, each heap keeps what was freed in it, and without this they creep up
// through a long export. Rare enough that paging the memory in again costs nothing.
constexpr int heapReturnSeconds = 60;
int hardwareThreads() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

bool needsAudioTrack(const TimelineProject& project, std::size_t recordingAudioTracks) {
    const bool recorded = recordingAudioTracks > 0;
    const bool music = hasAudibleBackgroundMusic(project);
    const bool cues = !SoundCuePlanner::plan(project).empty();
    if (recorded || music || cues) return true;
    return std::any_of(project.trackClips.begin(), project.trackClips.end(),
                       [&](const TimelineTrackClip& clip) { return isAudioClip(clip, project); });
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

// Free bytes of the folder's file system and the file system's number; none when it cannot be
// told, and then nothing is refused for it: the writes say why they fail.
struct FolderSpace {
    std::uint64_t available = 0;
    dev_t device = 0;
};
std::optional<FolderSpace> folderSpace(const std::filesystem::path& folder) {
    struct statvfs space {};
    struct stat info {};
    if (::statvfs(folder.c_str(), &space) != 0 || ::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderSpace{std::uint64_t(space.f_bavail) * space.f_frsize, info.st_dev};
}

// An export that cannot finish for want of space is refused before it writes a byte, rather than
// filling the disk first.
void refuseWithoutSpace(const ExportDiskUse& use, const std::filesystem::path& temporaryFolder,
                        const std::filesystem::path& movieFolder) {
    const std::optional<FolderSpace> temporary = folderSpace(temporaryFolder);
    const std::optional<FolderSpace> movie = folderSpace(movieFolder);
    const auto refuse = [](std::uint64_t needed, const std::optional<FolderSpace>& space,
                           const std::filesystem::path& folder) {
        if (!space) return;
        if (const auto refusal = exportFreeSpaceRefusal(needed, space->available, folder))
            throw TimelineExportError::writerFailed(*refusal);
    };
    if (temporary && movie && temporary->device == movie->device)
        return refuse(use.temporaryBytes + use.movieBytes, movie, movieFolder);
    refuse(use.temporaryBytes, temporary, temporaryFolder);
    refuse(use.movieBytes, movie, movieFolder);
}

}  // namespace

void exportMovie(const TimelineProject& project, const TimelineExportSettings& settings,
                 const std::filesystem::path& outputURL, const ExportCancellationToken* token,
                 const ExportProgress& onProgress, const ExportEnvironment& environment) {
    const ExportClock& clock = environment.clock;
    const double startTime = clock.now();
    ExportRun run(project, settings);

    const MediaFileInfo recording = probeMediaFile(project.mediaURL);
    if (recording.videoStreams.empty()) throw TimelineExportError::videoTrackMissing();
    // Refused before anything is opened, as every other reader of the frames refuses it.
    if (const auto refusal = frameDecodeRefusal(project.mediaURL.filename().string(),
                                                recording.videoStreams.front().width,
                                                recording.videoStreams.front().height))
        throw TimelineExportError::readerFailed(*refusal);
    run.rangeStart = std::isfinite(project.inPoint) ? project.inPoint : 0;
    run.rangeDuration = exportRangeDuration(project.inPoint, project.outPoint);
    const CanvasSize source = orientedNaturalSize(recording.videoStreams.front());
    run.sourceWidth = source.width;
    run.sourceHeight = source.height;
    run.frameRate = rawValue(settings.fps);
    run.frameCount = exportFrameCount(run.rangeDuration, run.frameRate);
    const std::optional<ExportMovieSize> size =
        exportMovieSize(project, settings, source.width, source.height);
    if (const std::optional<std::string> refusal =
            exportFrameSizeRefusal(settings.codec, source.width, source.height, size))
        throw TimelineExportError::writerFailed(*refusal);
    run.width = size->width;
    run.height = size->height;
    const ExportHeldFrames held =
        exportHeldFrames(run.width, run.height, source.width, source.height, hardwareThreads());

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
    video.queuedFrames = held.writerQueuedFrames;
    video.encoderThreads = held.encoderThreads;
    video.encoderLookahead = held.encoderLookahead;
    const bool needsAudio = needsAudioTrack(project, recording.audioStreamCount);
    // The movie is written hidden beside the target and moved into place when complete; what a
    // killed export left there goes first.
    const std::filesystem::path outputFolder =
        outputURL.parent_path().empty() ? std::filesystem::path(".") : outputURL.parent_path();
    const std::filesystem::path temporaryFolder = environment.temporaryFolder.empty()
                                                      ? std::filesystem::temp_directory_path()
                                                      : environment.temporaryFolder;
    refuseWithoutSpace(exportDiskUse(run.rangeDuration, needsAudio, video.averageBitRate),
                       temporaryFolder, outputFolder);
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

    // Frames are read in order on threads of their own, ahead of the drawing: one decoding thread
    // each keeps ahead, where a second one only added the waits of the two on each other.
    run.decoderThreads = 1;
    prepareFrameDrawing(run);
    const ExportDrawingPlan plan = exportDrawingPlan(run.width, run.height, hardwareThreads());
    run.outputPool.emplace(run.width, run.height,
                           plan.framesInFlight + held.writerQueuedFrames + writerQueueSlack);
    std::vector<std::unique_ptr<FrameDrawingTools>> tools;
    for (int worker = 0; worker < plan.workers; ++worker)
        tools.push_back(std::make_unique<FrameDrawingTools>(plan.threadsPerWorker));
    // The probe's and the readers' opening freed the sample indexes they built on the way.
    returnFreeHeapMemory();

    if (!codecSupported)
        throw TimelineExportError::writerFailed(
            "Selected codec is not supported for this file format on this computer.");
    movie.writer = startingWriter.get();
    ExportMovieWriter& writer = *movie.writer;
    if (onProgress) onProgress(0);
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
    // The camera is read a few frames ahead of the screen, beside it; the screen a few frames
    // ahead of the frames gathered, each decoded picture held until its frame is drawn.
    OrderedFrameWorkers cameraReads(1, plan.framesInFlight + 1);
    OrderedFrameWorkers screenReads(1, held.screenFramesAhead);
    std::int64_t cameraQueued = 0;
    std::int64_t screenQueued = 0;
    std::int64_t gathered = 0;
    bool gatheringFailed = false;
    for (std::int64_t i = 0; i < run.frameCount; ++i) {
        while (gathered < run.frameCount && !gatheringFailed && !workers.isFull()) {
            for (; cameraQueued < run.frameCount && !cameraReads.isFull(); ++cameraQueued)
                cameraReads.submit([&run, index = cameraQueued](int) {
                    const double t0 =
                        exportFrameTimes(index, run.frameRate, run.rangeStart, run.rangeDuration)
                            .t0;
                    return WorkedFrame{readCameraPicture(run, t0), {}, {}};
                });
            for (; screenQueued < run.frameCount && !screenReads.isFull(); ++screenQueued)
                screenReads.submit([&run, index = screenQueued](int) {
                    const double t0 =
                        exportFrameTimes(index, run.frameRate, run.rangeStart, run.rangeDuration)
                            .t0;
                    return WorkedFrame{{}, {}, readScreenFrame(run, t0)};
                });
            try {
                PixelBuffer camera = cameraReads.takeOldest().pixels;
                auto inputs = std::make_shared<FrameInputs>(gatherFrameInputs(
                    run,
                    exportFrameTimes(gathered, run.frameRate, run.rangeStart, run.rangeDuration),
                    std::move(camera), screenReads.takeOldest().screen));
                workers.submit([&run, &tools, &writer, inputs](int worker) {
                    // The compositor writes the encoder's own picture as it draws, where the
                    // writer hands one out: no conversion of the finished frame.
                    ExportPreparedFrame target = writer.encoderPicture();
                    PixelBuffer frame = drawFrame(run, *tools[std::size_t(worker)], *inputs,
                                                  target.isEmpty() ? nullptr : &target.encoded);
                    if (!target.isEmpty()) return WorkedFrame{{}, std::move(target), {}};
                    // Else converted here, beside the other frames being drawn, rather than one
                    // by one ahead of the encoder; the composed pixels go back to the pool at
                    // once.
                    ExportPreparedFrame prepared = writer.prepareVideo(frame);
                    if (prepared.isEmpty()) return WorkedFrame{std::move(frame), {}, {}};
                    return WorkedFrame{{}, std::move(prepared), {}};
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
        if (i > 0 && i % (std::int64_t(heapReturnSeconds) * run.frameRate) == 0)
            returnFreeHeapMemory();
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
