#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>
#include <unordered_map>

#include "Vexelo/Export/Pipeline/ExportFrameDrawing.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Frames a caller may hold at once (the preview keeps those composed ahead and the one shown)
// reuse their buffers; a frame past them gets a buffer of its own.
constexpr int pooledFrames = 6;

int composerSide(int value) {
    const int even = value - value % 2;
    return std::max(2, even);
}

// The time a composer draws for `t`.
double composerTime(double t) {
    return std::isfinite(t) ? std::max(t, 0.0) : 0.0;
}

}  // namespace

bool TimelineFrameReadersAhead::fits(const TimelineProject& shown, double t, int fps) const {
    if (!project || !readers.valid()) return false;
    if (t != time || fps != frameRate) return false;
    // The same recording and clips show the same screen frame at the same time.
    const TimelineProject& p = *project;
    return TimelineExporter::sourceReaderFileKey(p.mediaURL) ==
               TimelineExporter::sourceReaderFileKey(shown.mediaURL) &&
           p.packageURL == shown.packageURL && p.tracks == shown.tracks &&
           p.trackClips == shown.trackClips && p.mediaLibrary == shown.mediaLibrary;
}

struct TimelineFrameReaders::Impl {
    std::filesystem::path movie;
    int frameRate = 30;
    std::optional<CanvasSize> recordingSize;
    TimelineExporter::SourceFrameProviders readers;

    // Opened for `file` on this grid, and nothing else.
    void reopen(const std::filesystem::path& file, int fps) {
        readers.clear();
        movie = file;
        frameRate = std::clamp(fps, 1, 240);
        recordingSize = TimelineExporter::orientedNaturalSize(movie);
    }
};

TimelineFrameReaders::TimelineFrameReaders(const std::filesystem::path& movie, int frameRate)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->reopen(movie, frameRate);
    if (!m_impl->recordingSize) return;
    try {
        if (auto reader = TimelineExporter::openSourceReader(movie, m_impl->frameRate,
                                                             *m_impl->recordingSize))
            m_impl->readers.emplace(TimelineExporter::sourceReaderFileKey(movie),
                                    std::move(reader));
    } catch (const std::exception&) {
        // The composer opens it again and meets the error where it would have.
    }
}

TimelineFrameReaders::~TimelineFrameReaders() = default;

void TimelineFrameReaders::prepare(const TimelineProject& project, int frameRate, double t) {
    if (TimelineExporter::sourceReaderFileKey(project.mediaURL) !=
        TimelineExporter::sourceReaderFileKey(m_impl->movie))
        m_impl->reopen(project.mediaURL, frameRate);
    // Opened before the project named its grid: later requests snap to the project's.
    if (const int fps = std::clamp(frameRate, 1, 240); fps != m_impl->frameRate) {
        for (auto& [key, reader] : m_impl->readers) reader->setFrameGrid(fps);
        m_impl->frameRate = fps;
    }
    m_impl->readers = TimelineExporter::openSourceReaders(
        project, m_impl->frameRate, m_impl->recordingSize, std::move(m_impl->readers));
    TimelineExporter::deferredSourceFrame(project, m_impl->readers, composerTime(t));
}

// Named, not anonymous: the composer's state holds these.
namespace framecomposer {

// What a file was when it was read: one written again since is read again.
struct ComposerFileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const ComposerFileStamp&) const = default;
};

ComposerFileStamp composerFileStamp(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, ec);
    if (ec) return {};
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    return {true, size, written};
}

ComposerFileStamp packageFileStamp(const TimelineProject& project,
                                   const std::optional<std::string>& relativePath) {
    if (!relativePath) return {};
    return composerFileStamp(project.packageURL / *relativePath);
}

// What each picture is made from besides the output size and the package: the settings its
// loader reads and the file it decodes.
struct BackgroundPictureInputs {
    bool enabled = false;
    TimelineBackgroundMode mode = TimelineBackgroundMode::wallpaper;
    std::string wallpaperPresetID;
    std::optional<std::string> imageAssetPath;
    ComposerFileStamp file;
    bool operator==(const BackgroundPictureInputs&) const = default;
};

BackgroundPictureInputs backgroundPictureInputs(const TimelineProject& project) {
    const TimelineBackgroundSettings& background = project.backgroundSettings;
    return {background.isEnabled, background.mode, background.wallpaperPresetID,
            background.imageAssetPath, packageFileStamp(project, background.imageAssetPath)};
}

// A drawing is rasterised at the size of its box; where it lies does not matter.
struct WatermarkPictureInputs {
    bool enabled = false;
    std::optional<std::string> imageAssetPath;
    double boxWidth = 0;
    double boxHeight = 0;
    ComposerFileStamp file;
    bool operator==(const WatermarkPictureInputs&) const = default;
};

WatermarkPictureInputs watermarkPictureInputs(const TimelineProject& project) {
    const TimelineWatermarkSettings& watermark = project.watermarkSettings;
    return {watermark.isEnabled, watermark.imageAssetPath, watermark.frame.width,
            watermark.frame.height, packageFileStamp(project, watermark.imageAssetPath)};
}

struct AssetPictureInputs {
    TimelineVisualAssetLibraryItem item;
    CanvasSize pixelSize;
    ComposerFileStamp file;
    bool operator==(const AssetPictureInputs&) const = default;
};

// Person segmentation learns from the frames it has seen, so only a processor that never
// segments may serve another project's frames as a fresh one would.
bool segmentsPeople(const TimelineProject& project) {
    return project.webcamBackgroundMode != TimelineWebcamBackgroundMode::normal &&
           project.webcamMatteMethod == TimelineWebcamMatteMethod::personSegmentation;
}

// The readers of `readers` whose files are as they were when they were opened.
TimelineExporter::SourceFrameProviders unchangedReaders(
    TimelineExporter::SourceFrameProviders readers,
    const std::map<std::string, ComposerFileStamp>& files) {
    TimelineExporter::SourceFrameProviders kept;
    for (auto& [key, reader] : readers) {
        const auto file = files.find(key);
        if (reader && file != files.end() && file->second == composerFileStamp(key))
            kept.emplace(key, std::move(reader));
    }
    return kept;
}

}  // namespace framecomposer

struct TimelineFrameComposer::Impl {
    TimelineProject project;
    // Subtitles are drawn: the picture shows what an export with them shows.
    TimelineExportSettings settings;
    TimelineExporter::ExportRun run;
    TimelineExporter::FrameDrawingTools tools;
    // What a later project's composer compares its own inputs with before it takes these.
    std::map<std::string, framecomposer::ComposerFileStamp> readerFiles;
    std::optional<CanvasSize> recordingSize;
    framecomposer::ComposerFileStamp recordingFile;
    framecomposer::BackgroundPictureInputs backgroundMadeFrom;
    framecomposer::WatermarkPictureInputs watermarkMadeFrom;
    std::unordered_map<Uuid, framecomposer::AssetPictureInputs> assetsMadeFrom;

    Impl(const TimelineProject& p, int width, int height, int frameRate,
         TimelineFrameReaders* opened, Impl* earlier)
        : project(p), run(project, settings), tools(1) {
        settings.burnsInSubtitles = true;
        run.width = composerSide(width);
        run.height = composerSide(height);
        run.frameRate = std::clamp(frameRate, 1, 240);
        // Readers do not depend on the output size, pictures do.
        const bool sameGrid = earlier && earlier->run.frameRate == run.frameRate;
        const bool sameCanvas = earlier && earlier->run.width == run.width &&
                                earlier->run.height == run.height &&
                                earlier->project.packageURL == project.packageURL;
        if (sameCanvas && earlier->run.outputPool)
            run.outputPool = std::move(earlier->run.outputPool);
        else
            run.outputPool.emplace(run.width, run.height, pooledFrames);

        recordingFile = framecomposer::composerFileStamp(project.mediaURL);
        // Readers opened ahead fit when they read this recording on this grid.
        if (opened && opened->m_impl->frameRate == run.frameRate &&
            TimelineExporter::sourceReaderFileKey(opened->m_impl->movie) ==
                TimelineExporter::sourceReaderFileKey(project.mediaURL)) {
            recordingSize = opened->m_impl->recordingSize;
            run.sourceReaders = std::move(opened->m_impl->readers);
        } else if (earlier &&
                   TimelineExporter::sourceReaderFileKey(earlier->project.mediaURL) ==
                       TimelineExporter::sourceReaderFileKey(project.mediaURL) &&
                   earlier->recordingFile == recordingFile) {
            recordingSize = earlier->recordingSize;
        } else {
            recordingSize = TimelineExporter::orientedNaturalSize(project.mediaURL);
        }
        if (recordingSize) {
            run.sourceWidth = recordingSize->width;
            run.sourceHeight = recordingSize->height;
            // The frames stand for the movie the project's export writes.
            if (const std::optional<ExportMovieSize> movie = exportMovieSize(
                    project, project.exportSettings, run.sourceWidth, run.sourceHeight))
                run.movieShorterSide = std::min(movie->width, movie->height);
        }
        if (sameGrid) {
            run.sourceReaders = framecomposer::unchangedReaders(
                std::move(earlier->run.sourceReaders), earlier->readerFiles);
            run.webcamReaders = framecomposer::unchangedReaders(
                std::move(earlier->run.webcamReaders), earlier->readerFiles);
        }
        if (earlier && earlier->run.webcamProcessor && exportNeedsWebcamProcessor(project) &&
            !framecomposer::segmentsPeople(project)) {
            run.webcamProcessor = std::move(earlier->run.webcamProcessor);
            run.kept.webcamProcessor = true;
        }
        keepPictures(sameCanvas ? earlier : nullptr);
        run.stillsOnDemand = true;
        TimelineExporter::prepareFrameDrawing(run);
        for (const TimelineExporter::SourceFrameProviders* readers :
             {&run.sourceReaders, &run.webcamReaders})
            for (const auto& [key, reader] : *readers)
                readerFiles[key] = framecomposer::composerFileStamp(key);
    }

    // Takes the pictures of `earlier` (at this size, in this package) made from the inputs this
    // project gives, and makes the asset pictures that changed; notes what each is made from.
    void keepPictures(Impl* earlier) {
        backgroundMadeFrom = framecomposer::backgroundPictureInputs(project);
        watermarkMadeFrom = framecomposer::watermarkPictureInputs(project);
        if (earlier && earlier->backgroundMadeFrom == backgroundMadeFrom) {
            run.backgroundImage = std::move(earlier->run.backgroundImage);
            run.kept.backgroundImage = true;
        }
        if (earlier && earlier->watermarkMadeFrom == watermarkMadeFrom) {
            run.watermark = std::move(earlier->run.watermark);
            run.kept.watermark = true;
        }
        // As loadVisualAssetImages loads them: every library item in order, at its render size.
        for (const TimelineVisualAssetLibraryItem& item : project.visualAssetLibrary) {
            framecomposer::AssetPictureInputs inputs{
                item, TimelineExporter::visualAssetRenderSize(item, project, run.width, run.height),
                framecomposer::packageFileStamp(project, item.relativePath)};
            if (earlier) {
                const auto before = earlier->assetsMadeFrom.find(item.id);
                if (before != earlier->assetsMadeFrom.end() && before->second == inputs) {
                    // One that did not decode then does not now.
                    if (const auto image = earlier->run.assetImages.find(item.id);
                        image != earlier->run.assetImages.end())
                        run.assetImages.insert_or_assign(item.id, image->second);
                } else if (TimelineExporter::LoadedExportImage loaded =
                               TimelineExporter::loadVisualAssetImage(item, project,
                                                                      inputs.pixelSize);
                           loaded.image) {
                    run.assetImages.insert_or_assign(
                        item.id, TimelineExporter::CachedVisualAssetImage{std::move(*loaded.image),
                                                                          loaded.aspectRatio});
                }
            }
            assetsMadeFrom.insert_or_assign(item.id, std::move(inputs));
        }
        run.kept.assetImages = earlier != nullptr;
    }
};

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate, nullptr, nullptr)) {}

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate, TimelineFrameReaders& opened)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate, &opened, nullptr)) {}

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate, TimelineFrameComposer&& earlier)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate, nullptr,
                                    earlier.m_impl.get())) {}

TimelineFrameComposer::~TimelineFrameComposer() = default;

int TimelineFrameComposer::width() const {
    return m_impl->run.width;
}

int TimelineFrameComposer::height() const {
    return m_impl->run.height;
}

double TimelineFrameComposer::sourceWidth() const {
    return m_impl->run.sourceWidth;
}

double TimelineFrameComposer::sourceHeight() const {
    return m_impl->run.sourceHeight;
}

void TimelineFrameComposer::leaveOutCaptionsAndKeys() {
    m_impl->settings.burnsInSubtitles = false;
    m_impl->run.keyboardOverlayVisible = false;
}

void TimelineFrameComposer::keepCameraFramesIn(std::shared_ptr<SharedTimelinePreviewCache> cache) {
    m_impl->run.cameraFrameCache = std::move(cache);
}

PixelBuffer TimelineFrameComposer::compose(double t) {
    return compose(t, PixelBuffer());
}

PixelBuffer TimelineFrameComposer::compose(double t, PixelBuffer into) {
    TimelineExporter::ExportRun& run = m_impl->run;
    const double time = composerTime(t);
    // The export evaluates a frame's transition at the middle of its duration.
    const ExportFrameTimes times{time, time + 0.5 / run.frameRate};
    TimelineExporter::loadTransitionStillsNear(m_impl->project, run.frameRate, time, run.stills);
    PixelBuffer camera = TimelineExporter::readCameraPicture(run, time);
    TimelineExporter::FrameInputs inputs =
        TimelineExporter::gatherFrameInputs(run, times, std::move(camera));
    // The pool's buffer goes back unwritten.
    if (!into.isEmpty() && into.width() == run.width && into.height() == run.height)
        inputs.output = std::move(into);
    return TimelineExporter::drawFrame(run, m_impl->tools, inputs, nullptr);
}

}  // namespace vexelo
