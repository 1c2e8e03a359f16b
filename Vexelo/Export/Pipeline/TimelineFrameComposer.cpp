#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Export/Pipeline/ExportFrameDrawing.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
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

struct TimelineFrameComposer::Impl {
    TimelineProject project;
    // Subtitles are drawn: the picture shows what an export with them shows.
    TimelineExportSettings settings;
    TimelineExporter::ExportRun run;
    TimelineExporter::FrameDrawingTools tools;

    Impl(const TimelineProject& p, int width, int height, int frameRate,
         TimelineFrameReaders* opened)
        : project(p), run(project, settings), tools(1) {
        settings.burnsInSubtitles = true;
        run.width = composerSide(width);
        run.height = composerSide(height);
        run.frameRate = std::clamp(frameRate, 1, 240);
        run.outputPool.emplace(run.width, run.height, pooledFrames);
        std::optional<CanvasSize> source;
        // Readers opened ahead fit when they read this recording on this grid.
        if (opened && opened->m_impl->frameRate == run.frameRate &&
            TimelineExporter::sourceReaderFileKey(opened->m_impl->movie) ==
                TimelineExporter::sourceReaderFileKey(project.mediaURL)) {
            source = opened->m_impl->recordingSize;
            run.sourceReaders = std::move(opened->m_impl->readers);
        } else {
            source = TimelineExporter::orientedNaturalSize(project.mediaURL);
        }
        if (source) {
            run.sourceWidth = source->width;
            run.sourceHeight = source->height;
        }
        run.stillsOnDemand = true;
        TimelineExporter::prepareFrameDrawing(run);
    }
};

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate, nullptr)) {}

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate, TimelineFrameReaders& opened)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate, &opened)) {}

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

PixelBuffer TimelineFrameComposer::compose(double t) {
    TimelineExporter::ExportRun& run = m_impl->run;
    const double time = composerTime(t);
    // The export evaluates a frame's transition at the middle of its duration.
    const ExportFrameTimes times{time, time + 0.5 / run.frameRate};
    TimelineExporter::loadTransitionStillsNear(m_impl->project, run.frameRate, time, run.stills);
    PixelBuffer camera = TimelineExporter::readCameraPicture(run, time);
    TimelineExporter::FrameInputs inputs =
        TimelineExporter::gatherFrameInputs(run, times, std::move(camera));
    return TimelineExporter::drawFrame(run, m_impl->tools, inputs, nullptr);
}

}  // namespace vexelo
