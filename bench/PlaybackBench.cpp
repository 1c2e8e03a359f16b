// Playing an edited 1080p30 project (background, zooms, camera circle, synthetic pointer, title
// annotations, burnt-in subtitles) for a minute in the editor view, against the export's own
// frame drawing of the same frames in the same run.
//
// - Playback: the editor view in a 1920 × 1080 window plays from 1 s; every picture the preview
//   shows is matched to the frame of the 30 fps grid it belongs to and to the playback clock at
//   that moment. A frame counts as dropped when no picture of it was shown before the next
//   frame's presentation time; the first frame's picture, on screen when the clock starts,
//   counts as shown. The process's CPU (all threads, user + system) over the minute,
//   divided by the frames shown, is the cost per shown frame. The window's paint cycles per
//   picture shown tell what else paints on its own besides the pictures.
// - The same with the editor's playback session and its preview alone, at the size the editor
//   gives the preview: the video's own cost, without the timeline and lanes that follow the
//   playhead.
// - The baseline of each: the export's frame drawing (decode and compose, no encode) of the frames
//   due over the same span at the preview's picture size, in order, with the process's CPU per
//   frame.
//
// The sound is mixed and fed to the device only where one plays (a PulseAudio server, null sink
// or not): each round says whether it did.
//
// Rounds alternate the cases and their baselines; VEXELO_PLAYBACK_BENCH_ALONE set plays the
// preview alone only. VEXELO_PLAYBACK_BENCH_PACED set also draws the preview's frames at the
// grid's pace, beside the same drawn back to back: how much dearer this machine makes work done
// in short bursts with idle time between, whoever does it. Run it under an X server of its own
// (DISPLAY set, QT_QPA_PLATFORM xcb) to include the window system's share; offscreen otherwise.
//
//     PlaybackBench [seconds played] [rounds] [work folder]
//     (defaults: 60, 1, $TMPDIR/vexelo-playback-bench; the movies are kept between runs)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

constexpr double gridFPS = 30;
constexpr double playFrom = 1.0;

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds (user + system) of each of the process's threads now, by thread id, with its name.
struct ThreadCPU {
    std::string name;
    double seconds = 0;
};

std::map<long, ThreadCPU> threadCPUSeconds() {
    std::map<long, ThreadCPU> threads;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        ThreadCPU thread;
        thread.seconds = bench::statCPUSeconds((entry.path() / "stat").string(), &thread.name);
        if (thread.seconds >= 0)
            threads[std::atol(entry.path().filename().c_str())] = std::move(thread);
    }
    return threads;
}

// Where the playback's CPU went: the GUI thread (ticks, paints, the picture's copy to the
// window), the sound's feeding (the sink's thread and the sound server client's), and the rest
// (the composer, its decoders, the sound's readers).
struct CPUShares {
    double gui = 0;
    double soundFeed = 0;
};

CPUShares cpuSharesSince(const std::map<long, ThreadCPU>& before) {
    CPUShares shares;
    for (const auto& [tid, now] : threadCPUSeconds()) {
        const auto was = before.find(tid);
        const double used = now.seconds - (was != before.end() ? was->second.seconds : 0);
        if (tid == long(getpid()))
            shares.gui += used;
        else if (now.name == "PreviewAudio" || now.name == "threaded-ml")
            shares.soundFeed += used;
    }
    return shares;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A 1080p30 screen movie of moving test patterns with sound, a 4:2:0 camera movie and a sidecar
// with a wandering pointer and clicks.
fs::path makePackage(const fs::path& work, int seconds) {
    const fs::path package = work / ("playback-1080-" + std::to_string(seconds) + ".vexelo");
    if (fs::exists(package / "session.vexelo.json")) return package;
    fs::create_directories(package);
    const std::string d = std::to_string(seconds);
    if (!run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=" + d +
             " -f lavfi -i sine=frequency=330:sample_rate=48000:d=" + d +
             " -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest '" +
             (package / "recording.mov").string() + "'") ||
        !run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=s=640x480:r=30:d=" + d +
             " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
             (package / "webcam.mov").string() + "'"))
        throw std::runtime_error("ffmpeg could not make the bench movies");

    RecordingTelemetrySidecar sidecar;
    sidecar.createdAt = "2026-12-19T10:00:00Z";
    sidecar.appVersion = "1.0";
    sidecar.sessionID = Uuid::random();
    sidecar.recordingFileName = "recording.mov";
    sidecar.recordingRelativePath = "recording.mov";
    sidecar.frameRate = 30;
    sidecar.captureSize = {1920, 1080};
    sidecar.captureSourceType = "display";
    sidecar.captureSourceTitle = "Screen";
    for (int i = 0; i <= seconds * 30; ++i) {
        const double t = i / 30.0;
        sidecar.cursorSamples.push_back(
            {t, {0.3 + 0.2 * std::sin(t * 0.7), 0.5 + 0.2 * std::cos(t * 0.5)}, 1.0, std::nullopt});
        if (i % 90 == 0) sidecar.clickEvents.push_back({t, {0.4, 0.5}});
    }
    sidecar.webcamPresentationEvents = {{0.0, true, false}};
    sidecar.webcamStyle =
        WebcamStylePayload{"circle", "bottomRight", std::nullopt, std::nullopt, 0.2, 1.0f, 12};
    RecordingTrackFacts facts;
    facts.audioMode = RecordingAudioInputMode::microphone;
    facts.microphoneAudioReachedRecording = true;
    facts.cameraRecorded = true;
    facts.cameraFramesReachedRecording = true;
    sidecar.tracks = recordingTimelineTracks(sidecar, facts);
    sidecar.write(package / "session.vexelo.json");
    return package;
}

TimelineProject editedProject(const fs::path& package, int seconds) {
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    project.backgroundSettings.gradientStart = {0.1, 0.2, 0.5, 1};
    project.backgroundSettings.gradientEnd = {0.6, 0.2, 0.4, 1};
    project.backgroundSettings.padding = 0.06;
    project.backgroundSettings.cornerRadius = 0.02;
    project.backgroundSettings.shadow = 0.5;
    project.backgroundSettings.shadowBlur = 0.4;
    project.sourceVideoHasBakedCursor = false;
    // A four-second zoom every twelve seconds, beside those the import derived from the clicks.
    for (int start = 5; start + 4 <= seconds; start += 12) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = start;
        zoom.end = start + 4;
        zoom.region = {0.2, 0.2, 0.5, 0.5};
        project.zoomSegments.push_back(zoom);
    }
    for (int start = 0; start + 3 <= seconds; start += 6) {
        TitleCardStyle style;
        style.text = "Step " + std::to_string(start / 6 + 1);
        style.fontSize = 42;
        style.textColor = {1, 1, 1, 1};
        style.backgroundColor = {0.1, 0.1, 0.1, 1};
        style.backgroundOpacity = 0.8;
        style.paddingH = 24;
        style.paddingV = 12;
        TimelineAnnotation annotation;
        annotation.id = Uuid::random();
        annotation.kind = {style};
        annotation.position = {0.5, 0.15, TimelineAnnotationAnchor::center};
        annotation.startTime = start;
        annotation.endTime = start + 3;
        project.annotations.push_back(annotation);

        TimelineSubtitleSegment cue;
        cue.id = Uuid::random();
        cue.start = start;
        cue.end = start + 5;
        cue.text = "The preview plays every overlay of step " + std::to_string(start / 6 + 1);
        project.subtitleSegments.push_back(cue);
    }
    for (TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::overlays) track.isVisible = true;
    project.playhead = playFrom;
    return project;
}

struct PlaybackFigures {
    double cpuSeconds = 0;
    long pictures = 0;
    // The window's paint cycles, each flushed to the window system on its own.
    long windowPaints = 0;
    long framesDue = 0;
    long framesShown = 0;
    // Each dropped frame: its grid time and how late its picture came (negative: never).
    std::vector<std::pair<double, double>> dropped;
    int width = 0;
    int height = 0;
    // Whether a sound device played the mix (its feeding and the sound server's are then counted).
    bool soundDevice = false;
    CPUShares shares;
    // The grid times of the frames due while the clock ran, in order.
    std::vector<double> dueTimes;
};

// Counts the paint cycles of one window: each update request paints what is dirty and flushes it.
class WindowPaintCount : public QObject {
public:
    explicit WindowPaintCount(QWidget* window) : m_window(window) {
        qApp->installEventFilter(this);
    }
    ~WindowPaintCount() override { qApp->removeEventFilter(this); }
    long paints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest &&
            (object == m_window || object == m_window->windowHandle()))
            ++paints;
        return false;
    }

private:
    QWidget* m_window;
};

long frameIndex(double t) {
    return long(std::floor(t * gridFPS + 1e-6));
}

// Plays the minute from `playFrom` with `controller` while `preview` shows it.
PlaybackFigures play(EditorPlaybackController& controller, PreviewCanvasView* preview,
                     double seconds) {
    // The first picture at the playhead, before the clock starts.
    {
        QEventLoop loop;
        QObject::connect(preview, &PreviewCanvasView::pictureShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    PlaybackFigures f;
    f.width = preview->picture().width();
    f.height = preview->picture().height();
    const long first = frameIndex(playFrom);
    const long last = frameIndex(playFrom + seconds);
    std::vector<bool> shown(std::size_t(last - first + 1), false);
    // The clock when each frame's picture first came; negative before it did.
    std::vector<double> cameAt(shown.size(), -1);

    QEventLoop loop;
    const QMetaObject::Connection counting =
        QObject::connect(preview, &PreviewCanvasView::pictureShown, &loop, [&] {
            if (!controller.playbackStartedAt()) return;
            // Playback starts on the sound device's clock, which the players follow.
            const double clock = controller.playbackStartPlayhead() +
                                 PreviewAudioOutput::shared().clock() -
                                 *controller.playbackStartedAt();
            const long k = frameIndex(preview->pictureTime());
            ++f.pictures;
            if (k < first || k > last) return;
            if (cameAt[std::size_t(k - first)] < 0) cameAt[std::size_t(k - first)] = clock;
            // In time while its successor is not yet due.
            if (clock < double(k + 1) / gridFPS) shown[std::size_t(k - first)] = true;
            if (clock >= playFrom + seconds) loop.quit();
        });
    // The picture shown at the playhead when the clock starts is the first frame's, on screen
    // from its start: it is shown in time, whenever playback's own picture of it comes.
    if (frameIndex(preview->pictureTime()) == first) shown[0] = true;
    WindowPaintCount paints(preview->window());
    const std::map<long, ThreadCPU> threadsBefore = threadCPUSeconds();
    const double cpu = processCPUSeconds();
    controller.togglePlayback();
    QTimer::singleShot(int((seconds + 5) * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    f.cpuSeconds = processCPUSeconds() - cpu;
    f.shares = cpuSharesSince(threadsBefore);
    f.soundDevice = PreviewAudioOutput::shared().isRunning();
    f.windowPaints = paints.paints;
    QObject::disconnect(counting);
    controller.pausePlayback();
    // Frames due while the clock ran: the first frame to the one the minute ends in.
    f.framesDue = last - first;
    for (long k = first; k < last; ++k) {
        f.dueTimes.push_back(double(k) / gridFPS);
        const std::size_t i = std::size_t(k - first);
        if (shown[i])
            ++f.framesShown;
        else
            f.dropped.emplace_back(double(k) / gridFPS,
                                   cameAt[i] < 0 ? -1.0 : cameAt[i] - double(k + 1) / gridFPS);
    }
    return f;
}

// The whole editor view: preview, sidebar, timeline and lanes follow the playhead.
PlaybackFigures playInEditor(const TimelineProject& project, double seconds) {
    TimelineEditorStore store(project);
    TimelineEditorView view(store);
    view.resize(1920, 1080);
    view.show();
    auto* preview = view.findChild<PreviewCanvasView*>();
    if (!preview) throw std::runtime_error("the editor has no preview");
    return play(view.playback().controller(), preview, seconds);
}

// The editor's playback session and its preview alone at the size the editor gives it: the
// video's own cost, without the timeline's repaints.
PlaybackFigures playPreviewAlone(const TimelineProject& project, double seconds, int width,
                                 int height) {
    TimelineEditorStore store(project);
    TimelineEditorState state;
    EditorPlaybackSession* sessionSeen = nullptr;
    EditorPlaybackSession session(store, state,
                                  [&] {
                                      if (!sessionSeen) return;
                                      EditorPlaybackController& c = sessionSeen->controller();
                                      if (state.isPlaying && !c.isPlaybackLoopRunning())
                                          c.startPlaybackLoop();
                                      if (!state.isPlaying) c.cancelPlaybackLoop();
                                  },
                                  {});
    sessionSeen = &session;
    PreviewCanvasOptions options;
    options.state = [&]() -> const TimelineEditorState& { return state; };
    options.time = [&] { return session.previewTime(); };
    PreviewCanvasView preview(store, std::move(options));
    session.setPreviewChanged([&] { preview.refresh(); });
    preview.resize(width, height);
    preview.show();
    session.appear();
    PlaybackFigures f = play(session.controller(), &preview, seconds);
    session.disappear();
    return f;
}

// The export's frame drawing of the frames due over the same span at the same size, in order:
// the frames playback shows when it drops none. Paced, each frame waits for its time on the grid
// as playback's do: what drawing at the pace of playback costs by itself on this machine.
double composeCPUSeconds(const TimelineProject& project, const PlaybackFigures& played,
                         bool paced = false) {
    const std::map<long, ThreadCPU> threadsBefore = threadCPUSeconds();
    const double cpu = processCPUSeconds();
    TimelineFrameComposer composer(project, played.width, played.height, int(gridFPS));
    const auto start = std::chrono::steady_clock::now();
    for (double t : played.dueTimes) {
        if (paced)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(t - played.dueTimes.front())));
        const PixelBuffer frame = composer.compose(t);
        if (frame.isEmpty()) throw std::runtime_error("the composer made no frame");
    }
    // Before the composer's readers end, so that their threads are still counted.
    const double calling = cpuSharesSince(threadsBefore).gui;
    const double used = processCPUSeconds() - cpu;
    const double frames = double(std::max<std::size_t>(1, played.dueTimes.size()));
    std::printf(
        "    export drawing%s per frame: %.2f ms, calling thread %.2f ms, its readers %.2f ms\n",
        paced ? " paced at the grid's rate" : "", used / frames * 1e3, calling / frames * 1e3,
        (used - calling) / frames * 1e3);
    return used;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const fs::path work =
        argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "vexelo-playback-bench";
    fs::create_directories(work);
    const int movieSeconds = int(std::ceil(playFrom + seconds)) + 4;
    const TimelineProject project = editedProject(makePackage(work, movieSeconds), movieSeconds);
    std::printf(
        "platform %s, mode %s, preview tick %.1f ms\n", qPrintable(QApplication::platformName()),
        std::string(displayName(PerformancePolicyStore::shared().resolvedMode())).c_str(),
        double(policy(PerformancePolicyStore::shared().resolvedMode()).playbackTickNanoseconds) /
            1e6);

    std::vector<double> editorRatios;
    std::vector<double> aloneRatios;
    const auto report = [&](const char* name, int round, const PlaybackFigures& played,
                            double baseline) {
        // Frames shown in time; pictures shown at all when none was.
        const double perShown =
            played.cpuSeconds /
            double(std::max(1L, played.framesShown ? played.framesShown : played.pictures));
        const double perDrawn = baseline / double(played.dueTimes.size());
        std::printf(
            "round %d, %s: %.0f s at %dx%d, sound device %s: %ld of %ld frames shown in time (%ld "
            "dropped), %ld pictures, %.2f window paints per picture, %.2f cores; playback CPU "
            "%.2f ms per shown %s, export drawing %.2f ms per frame, ratio %.2f (goal at most 1.2, "
            "no dropped frame)\n",
            round + 1, name, seconds, played.width, played.height,
            played.soundDevice ? "playing" : "none", played.framesShown, played.framesDue,
            played.framesDue - played.framesShown, played.pictures,
            double(played.windowPaints) / double(std::max(1L, played.pictures)),
            played.cpuSeconds / seconds, perShown * 1e3, played.framesShown ? "frame" : "picture",
            perDrawn * 1e3, perShown / perDrawn);
        // Where the dropped frames fell, the first few: a start-up stall or a hitch in the run.
        for (std::size_t i = 0; i < std::min<std::size_t>(played.dropped.size(), 5); ++i) {
            const auto& [due, late] = played.dropped[i];
            if (late < 0)
                std::printf("    dropped: the frame at %.3f s was never shown\n", due);
            else
                std::printf(
                    "    dropped: the frame at %.3f s came %.1f ms after its successor "
                    "was due\n",
                    due, late * 1e3);
        }
        const double frames = double(std::max(1L, played.framesShown));
        std::printf(
            "    of which per shown frame: GUI thread %.2f ms, sound feeding %.2f ms, composer, "
            "decoders and sound readers %.2f ms\n",
            played.shares.gui / frames * 1e3, played.shares.soundFeed / frames * 1e3,
            (played.cpuSeconds - played.shares.gui - played.shares.soundFeed) / frames * 1e3);
        std::fflush(stdout);
        return perShown / perDrawn;
    };
    const bool aloneOnly = !qEnvironmentVariableIsEmpty("VEXELO_PLAYBACK_BENCH_ALONE");
    const bool paced = !qEnvironmentVariableIsEmpty("VEXELO_PLAYBACK_BENCH_PACED");
    std::vector<double> pacedRatios;
    for (int round = 0; round < rounds; ++round) {
        if (!aloneOnly) {
            const PlaybackFigures editor = playInEditor(project, seconds);
            editorRatios.push_back(
                report("editor view", round, editor, composeCPUSeconds(project, editor)));
        }
        // The size the editor view gives its preview in a 1920 × 1080 window.
        const PlaybackFigures alone = playPreviewAlone(project, seconds, 1314, 756);
        aloneRatios.push_back(
            report("preview alone", round, alone, composeCPUSeconds(project, alone)));
        if (paced) {
            const double back = composeCPUSeconds(project, alone);
            pacedRatios.push_back(composeCPUSeconds(project, alone, true) / back);
            std::printf("    export drawing paced / back to back: %.2f\n", pacedRatios.back());
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[(v.size() - 1) / 2];
    };
    if (!editorRatios.empty())
        std::printf("median ratio playback / export drawing per frame, editor view: %.2f\n",
                    median(editorRatios));
    std::printf("median ratio playback / export drawing per frame, preview alone: %.2f\n",
                median(aloneRatios));
    if (!pacedRatios.empty())
        std::printf("median ratio export drawing paced / back to back: %.2f\n",
                    median(pacedRatios));
    return 0;
}
