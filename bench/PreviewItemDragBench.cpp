// Drags on the editor preview, step by step: a visual asset, the webcam picture and the
// watermark. Each step shows the item at its live place through the picture: the preview copies
// the project with the step's edit (on the GUI thread) and has the frame composed again for that
// copy (on its worker, with a composer made for the new project). Measured against a step of
// playback on the same movies: the next frame composed on warm readers. On a 1080p30 screen movie
// and a 720p30 camera movie made with the ffmpeg command line, at the size the preview has in a
// 1920 x 1080 window, alternated step by step on two frame sources; and the GUI thread's copy per
// step on an edited hour (an hour's recorded lanes and 3000 placed pictures).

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
#include "PreviewFrameWait.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewDragGestures.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

using namespace vexelo;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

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
    const auto makeMovie = [](const std::filesystem::path& file, const char* size) {
        const std::string make = std::string(
                                     "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                     "testsrc2=size=") +
                                 size +
                                 ":rate=30 -t 20 -c:v libx264 -preset veryfast -g 60 "
                                 "-pix_fmt yuv420p '" +
                                 file.string() + "'";
        return std::system(make.c_str()) == 0;
    };
    if (!makeMovie(movie, "1920x1080")) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }
    const std::filesystem::path package =
        ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    if (!makeMovie(package / "webcam.mov", "1280x720")) {
        std::fprintf(stderr, "ffmpeg could not make the camera movie\n");
        return 1;
    }
    std::filesystem::create_directories(package / "assets");
    QImage picture(400, 400, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 160));
    picture.save(QString::fromStdString((package / "assets/picture.png").string()));
    QImage logo(320, 120, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 200));
    logo.save(QString::fromStdString((package / "assets/logo.png").string()));
    project.watermarkSettings.isEnabled = true;
    project.watermarkSettings.imageAssetPath = "assets/logo.png";
    TimelineVisualAssetLibraryItem item;
    item.id = Uuid::random();
    item.relativePath = "assets/picture.png";
    item.contentTypeIdentifier = "public.png";
    project.visualAssetLibrary = CowVector<TimelineVisualAssetLibraryItem>(std::vector{item});
    const TimelineVisualAsset dragged = placedAsset(item.id, 0, 20);
    project.visualAssets = TimelineVisualAssetLane(std::vector{dragged});
    TimelineTrack overlays;
    overlays.id = "overlays";
    overlays.kind = TimelineTrackKind::overlays;
    overlays.isVisible = true;
    std::vector<TimelineTrack> tracks;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind != TimelineTrackKind::webcam) tracks.push_back(track);
    tracks.push_back(overlays);
    TimelineTrack camera;
    camera.id = "camera";
    camera.kind = TimelineTrackKind::webcam;
    camera.isVisible = true;
    tracks.push_back(camera);
    project.tracks = tracks;
    std::vector<TimelineTrackClip> clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID != camera.id) clips.push_back(clip);
    TimelineTrackClip cameraClip;
    cameraClip.id = Uuid::random();
    cameraClip.trackID = camera.id;
    cameraClip.end = cameraClip.sourceEnd = 20;
    clips.push_back(cameraClip);
    project.trackClips = clips;

    // The drag holds the time still; playback moves on a frame a step. The three kinds of drag
    // take turns, each step followed by a playback step.
    const double dragTime = 5.0;
    ComposedPreviewFrameSource dragSource;
    ComposedPreviewFrameSource playSource;
    bench::PreviewFrameWait drag(dragSource);
    bench::PreviewFrameWait play(playSource);
    drag.ask(project, {1, dragTime, 1280, 720, false, 30});
    play.ask(project, {1, 2.0, 1280, 720, false, 30});
    const char* const kinds[] = {"visual asset", "webcam picture", "watermark"};
    std::vector<double> dragMs[3], allDragMs, playMs;
    for (int i = 0; i < steps; ++i) {
        const double shift = 0.002 * (i + 1);
        const int kind = i % 3;
        const TimelineEditOperation edit = [&]() -> TimelineEditOperation {
            if (kind == 0) {
                TimelineVisualAsset moved = dragged;
                moved.frame.x = 0.1 + shift;
                return TimelineEditOperation::UpdateVisualAsset{std::move(moved)};
            }
            if (kind == 1) return webcamPipMoveOperation(project, dragTime, {0.7 - shift, 0.7});
            TimelineNormalizedRect frame = project.watermarkSettings.frame;
            frame.x -= shift;
            return TimelineEditOperation::SetWatermarkFrame{frame};
        }();
        const TimelineProject live = projectWithPendingEdit(project, edit);
        const double ms = drag.ask(live, {std::uint64_t(i + 2), dragTime, 1280, 720, false, 30});
        dragMs[kind].push_back(ms);
        allDragMs.push_back(ms);
        playMs.push_back(play.ask(project, {1, 2.0 + (i + 1) / 30.0, 1280, 720, false, 30}));
    }

    // The GUI thread's part of a step on the edited hour: the project copied with the edit.
    TimelineProject hour = makeNewRecordingProject(bench::recordingOfHours(1));
    std::vector<TimelineVisualAsset> placed;
    for (int i = 0; i < 3000; ++i) placed.push_back(placedAsset(item.id, i * 1.2, i * 1.2 + 1));
    hour.visualAssets = TimelineVisualAssetLane(placed);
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

    const double p50 = bench::percentile(playMs, 0.5), p95 = bench::percentile(playMs, 0.95);
    const double c50 = bench::percentile(copyMs, 0.5), c95 = bench::percentile(copyMs, 0.95);
    std::printf("%d steps, 1080p30 movie and 720p30 camera, preview 1280 x 720\n", steps);
    for (int kind = 0; kind < 3; ++kind) {
        if (dragMs[kind].empty()) continue;
        std::printf("drag step, %-14s recomposed with the edit: p50 %.1f ms  p95 %.1f ms\n",
                    kinds[kind], bench::percentile(dragMs[kind], 0.5),
                    bench::percentile(dragMs[kind], 0.95));
    }
    const double d50 = bench::percentile(allDragMs, 0.5), d95 = bench::percentile(allDragMs, 0.95);
    std::printf("drag step, every kind:                          p50 %.1f ms  p95 %.1f ms\n", d50,
                d95);
    std::printf("playback step, next frame on warm readers:      p50 %.1f ms  p95 %.1f ms\n", p50,
                p95);
    std::printf("ratio drag step / playback step: p50 %.2f  p95 %.2f\n", d50 / p50, d95 / p95);
    std::printf("edited hour, project copied with the edit:   p50 %.2f ms  p95 %.2f ms\n", c50,
                c95);
    std::printf("p95 ratio copy / playback step: %.3f\n", c95 / p95);
    return 0;
}
