// A drag of a visual asset on the editor preview, step by step. Each step shows the asset at
// its live frame through the picture: the preview copies the project with the step's edit (on
// the GUI thread) and has the frame composed again for that copy (on its worker, which opens
// its readers anew for a new project). Measured against a step of playback on the same movie:
// the next frame composed on warm readers. Both on one 1080p30 movie made with the ffmpeg
// command line, at the size the preview has in a 1920 x 1080 window, alternated step by step on
// two frame sources; and the GUI thread's copy per step on an edited hour (an hour's recorded
// lanes and 3000 placed pictures).

#include <QImage>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewDragGestures.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

double milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Asks a source for one frame and waits for it.
class FrameWait {
public:
    explicit FrameWait(PreviewFrameSource& source) : m_source(source) {
        m_source.delivered = [this](PreviewFrame frame) {
            if (frame.pixels.isEmpty()) std::fprintf(stderr, "no picture\n");
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_wake.notify_all();
        };
    }
    double ask(const TimelineProject& project, const PreviewFrameRequest& request) {
        const auto start = Clock::now();
        {
            std::lock_guard lock(m_mutex);
            m_done = false;
        }
        m_source.request(project, request);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_done; });
        return milliseconds(start);
    }

private:
    PreviewFrameSource& m_source;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
};

TimelineVisualAsset placedAsset(const Uuid& library, double start, double end) {
    TimelineVisualAsset asset;
    asset.id = Uuid::random();
    asset.assetID = library;
    asset.startTime = start;
    asset.endTime = end;
    asset.frame = {0.1, 0.2, 0.2, 0.2};
    return asset;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-item-drag-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "screen.mp4";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 20 "
        "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p '" +
        movie.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }
    const std::filesystem::path package =
        ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    std::filesystem::create_directories(package / "assets");
    QImage picture(400, 400, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 160));
    picture.save(QString::fromStdString((package / "assets/picture.png").string()));
    TimelineVisualAssetLibraryItem item;
    item.id = Uuid::random();
    item.relativePath = "assets/picture.png";
    item.contentTypeIdentifier = "public.png";
    project.visualAssetLibrary = CowVector<TimelineVisualAssetLibraryItem>(std::vector{item});
    const TimelineVisualAsset dragged = placedAsset(item.id, 0, 20);
    project.visualAssets = CowVector<TimelineVisualAsset>(std::vector{dragged});
    TimelineTrack overlays;
    overlays.id = "overlays";
    overlays.kind = TimelineTrackKind::overlays;
    overlays.isVisible = true;
    std::vector<TimelineTrack> tracks(project.tracks.begin(), project.tracks.end());
    tracks.push_back(overlays);
    project.tracks = tracks;

    // The drag holds the time still; playback moves on a frame a step.
    const double dragTime = 5.0;
    ComposedPreviewFrameSource dragSource;
    ComposedPreviewFrameSource playSource;
    FrameWait drag(dragSource);
    FrameWait play(playSource);
    drag.ask(project, {1, dragTime, 1280, 720, false, 30});
    play.ask(project, {1, 2.0, 1280, 720, false, 30});
    std::vector<double> dragMs, playMs;
    for (int i = 0; i < steps; ++i) {
        TimelineVisualAsset moved = dragged;
        moved.frame.x = 0.1 + 0.002 * (i + 1);
        const TimelineProject live = projectWithPendingEdit(
            project, TimelineEditOperation::UpdateVisualAsset{std::move(moved)});
        dragMs.push_back(drag.ask(live, {std::uint64_t(i + 2), dragTime, 1280, 720, false, 30}));
        playMs.push_back(play.ask(project, {1, 2.0 + (i + 1) / 30.0, 1280, 720, false, 30}));
    }

    // The GUI thread's part of a step on the edited hour: the project copied with the edit.
    TimelineProject hour = makeNewRecordingProject(bench::recordingOfHours(1));
    std::vector<TimelineVisualAsset> placed;
    for (int i = 0; i < 3000; ++i) placed.push_back(placedAsset(item.id, i * 1.2, i * 1.2 + 1));
    hour.visualAssets = CowVector<TimelineVisualAsset>(placed);
    hour.visualAssetLibrary = project.visualAssetLibrary;
    std::vector<double> copyMs;
    for (int i = 0; i < steps; ++i) {
        TimelineVisualAsset moved = placed[1500];
        moved.frame.x = 0.1 + 0.002 * (i + 1);
        const auto start = Clock::now();
        const TimelineProject live = projectWithPendingEdit(
            hour, TimelineEditOperation::UpdateVisualAsset{std::move(moved)});
        bench::keep(live.visualAssets.size());
        copyMs.push_back(milliseconds(start));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const double d50 = percentile(dragMs, 0.5), d95 = percentile(dragMs, 0.95);
    const double p50 = percentile(playMs, 0.5), p95 = percentile(playMs, 0.95);
    const double c50 = percentile(copyMs, 0.5), c95 = percentile(copyMs, 0.95);
    std::printf("%d steps, 1080p30 movie, preview 1280 x 720\n", steps);
    std::printf("drag step, picture recomposed with the edit: p50 %.1f ms  p95 %.1f ms\n", d50,
                d95);
    std::printf("playback step, next frame on warm readers:   p50 %.1f ms  p95 %.1f ms\n", p50,
                p95);
    std::printf("p95 ratio drag step / playback step: %.2f\n", d95 / p95);
    std::printf("edited hour, project copied with the edit:   p50 %.2f ms  p95 %.2f ms\n", c50,
                c95);
    std::printf("p95 ratio copy / playback step: %.3f\n", c95 / p95);
    return 0;
}
