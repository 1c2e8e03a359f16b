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

}  // namespace

struct TimelineFrameComposer::Impl {
    TimelineProject project;
    // Subtitles are drawn: the picture shows what an export with them shows.
    TimelineExportSettings settings;
    TimelineExporter::ExportRun run;
    TimelineExporter::FrameDrawingTools tools;

    Impl(const TimelineProject& p, int width, int height, int frameRate)
        : project(p), run(project, settings), tools(1) {
        settings.burnsInSubtitles = true;
        run.width = composerSide(width);
        run.height = composerSide(height);
        run.frameRate = std::clamp(frameRate, 1, 240);
        run.outputPool.emplace(run.width, run.height, pooledFrames);
        if (const std::optional<CanvasSize> source =
                TimelineExporter::orientedNaturalSize(project.mediaURL)) {
            run.sourceWidth = source->width;
            run.sourceHeight = source->height;
        }
        run.stillsOnDemand = true;
        TimelineExporter::prepareFrameDrawing(run);
    }
};

TimelineFrameComposer::TimelineFrameComposer(const TimelineProject& project, int width, int height,
                                             int frameRate)
    : m_impl(std::make_unique<Impl>(project, width, height, frameRate)) {}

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
    const double time = std::isfinite(t) ? std::max(t, 0.0) : 0.0;
    // The export evaluates a frame's transition at the middle of its duration.
    const ExportFrameTimes times{time, time + 0.5 / run.frameRate};
    TimelineExporter::loadTransitionStillsNear(m_impl->project, run.frameRate, time, run.stills);
    PixelBuffer camera = TimelineExporter::readCameraPicture(run, time);
    TimelineExporter::FrameInputs inputs =
        TimelineExporter::gatherFrameInputs(run, times, std::move(camera));
    return TimelineExporter::drawFrame(run, m_impl->tools, inputs, nullptr);
}

}  // namespace vexelo
