// Real recordings: a private X server with a window moved by xdotool, a private PulseAudio with a
// sine microphone and a sine playing into the null sink, and the lavfi camera; the files are
// then read back with FFmpeg and the package's own sidecar reader.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "../../Support/ProjectPrinting.h"
#include "../../Support/TestMedia.h"
#include "CaptureEngineTestSupport.h"
#include "CaptureMovieProbe.h"
#include "ServerProcess.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Engine/StreamHandler.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Foundation/FileIdentity.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

// Every stream in file order, with the frames FFmpeg could decode from it.
std::vector<test::ProbedMovieStream> decodedStreams(const std::filesystem::path& file) {
    return test::probeMovieStreams(file, true);
}

double movieDuration(const std::filesystem::path& file) {
    return test::probeMovieDuration(file);
}

// The mean colour of the movie's last frame.
std::array<double, 3> lastFrameColour(const std::filesystem::path& file) {
    const std::string pixels =
        testmedia::commandOutput("ffmpeg -v error -sseof -0.5 -i '" + file.string() +
                                 "' -update 1 -frames:v 1 -vf scale=16:16 -f rawvideo "
                                 "-pix_fmt rgb24 - 2>/dev/null");
    std::array<double, 3> mean{};
    if (pixels.size() < 3) return mean;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        for (int c = 0; c < 3; ++c) mean[c] += static_cast<unsigned char>(pixels[i + c]);
    for (double& c : mean) c /= static_cast<double>(pixels.size() / 3);
    return mean;
}

// Busy loops on one and a half times the cores this process may run on, each a process of its
// own, ended by their pids.
class BusyLoops {
public:
    BusyLoops() {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0
                               ? CPU_COUNT(&cores)
                               : int(std::thread::hardware_concurrency());
        const int loops = std::max(1, usable) * 3 / 2;
        const pid_t parent = ::getpid();
        for (int i = 0; i < loops; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                test::endWithParent(parent);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            if (pid > 0) m_pids.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (pid_t pid : m_pids) test::stopServerProcess(pid);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    std::size_t count() const { return m_pids.size(); }

private:
    std::vector<pid_t> m_pids;
};

// The longest run of samples quieter than -40 dB, in seconds.
bool isSilent(float sample) {
    return std::abs(sample) < 0.01f;
}

// Seconds from the start to the first sound.
double leadingSilence(const test::DecodedMovieAudio& audio) {
    const auto sound = std::find_if_not(audio.samples.begin(), audio.samples.end(), isSilent);
    return audio.sampleRate > 0 ? double(sound - audio.samples.begin()) / audio.sampleRate : 0;
}

// The longest silence after the first sound, in seconds.
double longestSilence(const test::DecodedMovieAudio& audio) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (auto sample = std::find_if_not(audio.samples.begin(), audio.samples.end(), isSilent);
         sample != audio.samples.end(); ++sample) {
        run = isSilent(*sample) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return audio.sampleRate > 0 ? double(longest) / audio.sampleRate : 0;
}

// A plain client window of one colour, moved the way a user's drag would.
class ColouredWindow {
public:
    ColouredWindow(const std::string& display, int x, int y, int width, int height,
                   std::uint32_t rgb)
        : m_x(X11Connection::open(display)), m_display(display) {
        xcb_connection_t* c = m_x->connection();
        m_window = xcb_generate_id(c);
        const std::uint32_t values[] = {rgb};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root(), x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          values);
        const std::string title = "Vexelo test window";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, title.size(), title.data());
        xcb_map_window(c, m_window);
        xcb_flush(c);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~ColouredWindow() {
        xcb_destroy_window(m_x->connection(), m_window);
        xcb_flush(m_x->connection());
    }
    std::uint32_t id() const { return m_window; }

private:
    std::unique_ptr<X11Connection> m_x;
    std::string m_display;
    xcb_window_t m_window = 0;
};

// Items of a lane rebuilt on every open: equal but for their ids, with times equal to 1e-9 s.
template <class Lane>
void expectSameRebuiltLane(const Lane& reopened, const Lane& edited, const char* lane) {
    ASSERT_EQ(reopened.size(), edited.size()) << lane;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        auto a = reopened[i];
        const auto b = edited[i];
        if constexpr (requires { a.id = b.id; }) a.id = b.id;
        EXPECT_NEAR(a.t, b.t, 1e-9) << lane << " item " << i;
        a.t = b.t;
        EXPECT_TRUE(a == b) << lane << " item " << i;
    }
}

class CaptureEngineRecording : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::engineTestDisplay();
        if (!server) GTEST_SKIP() << "Xvfb is not installed";
        if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
        test::ensureQtCoreApplication();
        pulse = test::PulseAudioServer::start(true);
        ASSERT_TRUE(pulse);
        // Something playing, so the null sink's monitor carries sound.
        ASSERT_EQ(std::system("pactl load-module module-sine sink=vexelo_null frequency=660 "
                              ">/dev/null 2>&1"),
                  0);
        world =
            std::make_unique<test::EngineWorld>(server->display(), runLoop, qtCaptureMainQueue());
        engine = std::make_unique<CaptureEngine>(world->environment);
        package = folder.path / "Demo.vexelo";
        std::filesystem::create_directories(package);
    }
    void TearDown() override {
        engine.reset();
        if (world) world->webcam->stop();
    }

    void wait(double seconds) {
        test::pumpEventsUntil([] { return false; },
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }
    void xdotool(const std::string& arguments) { EXPECT_EQ(server->xdotool(arguments), 0); }

    std::exception_ptr start(const CaptureContentFilter& filter, const RecordingConfig& config,
                             const CaptureSourceRect& listedFrame, CaptureSourceType type) {
        bool done = false;
        std::exception_ptr result;
        engine->startRecording(filter, config, package / "recording.mov", std::nullopt,
                               std::nullopt, listedFrame, "Test source", type,
                               [&](std::exception_ptr error) {
                                   done = true;
                                   result = error;
                               });
        EXPECT_TRUE(test::pumpEventsUntil([&] { return done; }, std::chrono::seconds(10)));
        return result;
    }
    std::pair<std::optional<std::filesystem::path>, std::exception_ptr> stop() {
        bool done = false;
        std::pair<std::optional<std::filesystem::path>, std::exception_ptr> result;
        engine->stopRecording([&](std::optional<std::filesystem::path> url, std::exception_ptr e) {
            done = true;
            result = {url, e};
        });
        EXPECT_TRUE(test::pumpEventsUntil([&] { return done; }, std::chrono::seconds(30)));
        // The movie as it ends up: its index written at the end, after the stop.
        EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
        return result;
    }
    RecordingTelemetrySidecar sidecar() {
        const auto url = RecordingTelemetrySidecar::resolveURL(package);
        return RecordingTelemetrySidecar::read(url);
    }

    static CaptureContentFilter displayFilter() {
        CaptureContentFilter filter;
        filter.source = CaptureSourceType::display(0);
        filter.display =
            ShareableDisplay{0, {0, 0, test::XvfbServer::width, test::XvfbServer::height}};
        return filter;
    }

    test::XvfbServer* server = nullptr;
    std::unique_ptr<test::PulseAudioServer> pulse;
    QtCaptureRunLoop runLoop;
    std::unique_ptr<test::EngineWorld> world;
    std::unique_ptr<CaptureEngine> engine;
    test::ScratchFolder folder;
    std::filesystem::path package;
};

TEST_F(CaptureEngineRecording, DisplayWithPauseAudioAndCameraMakesAPackageThatOpens) {
    ColouredWindow window(server->display(), 100, 200, 300, 200, 0xd02020);
    xdotool("mousemove 250 300");
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::both;
    config.capturesWebcam = true;
    config.webcamDeviceID = "cam";
    const auto wallStart = std::chrono::steady_clock::now();
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    EXPECT_TRUE(engine->isRecording());

    wait(1.5);
    // The window and the pointer on it move right.
    xdotool("windowmove " + std::to_string(window.id()) + " 500 200");
    // Relative moves go through the input stack, as a hand on the mouse does.
    xdotool("mousemove_relative 400 0");
    wait(1.0);
    ASSERT_TRUE(engine->pauseRecording());
    const double durationAtPause = engine->recordingDuration();
    wait(1.5);
    EXPECT_NEAR(engine->recordingDuration(), durationAtPause, 0.15);
    ASSERT_TRUE(engine->resumeRecording());
    xdotool("windowmove " + std::to_string(window.id()) + " 900 200");
    xdotool("mousemove_relative 400 0");
    wait(2.5);

    const auto [url, error] = stop();
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, package / "recording.mov");
    EXPECT_FALSE(engine->isRecording());
    // Counts that show a stream of frames, not a frame rate: a loaded machine drops frames,
    // which the recording benchmark measures.
    EXPECT_GT(engine->frameCount(), 20);
    EXPECT_TRUE(engine->sawSystemAudioSample());
    EXPECT_TRUE(engine->sawMicrophoneAudioSample());
    EXPECT_TRUE(engine->sawWebcamSample());

    // The package opens the way the editor opens it: its sidecar names the movie.
    const auto sidecarURL = RecordingTelemetrySidecar::resolveURL(package);
    ASSERT_TRUE(std::filesystem::exists(sidecarURL));
    const RecordingTelemetrySidecar document = RecordingTelemetrySidecar::read(sidecarURL);
    const auto movie = document.recordingURL(sidecarURL);
    EXPECT_TRUE(std::filesystem::equivalent(movie, *url));

    const auto streams = decodedStreams(movie);
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0].codecType, "video");
    EXPECT_EQ(streams[0].codecName, "h264");
    EXPECT_EQ(streams[1].codecType, "audio");
    EXPECT_EQ(streams[2].codecType, "audio");
    EXPECT_GT(streams[0].frames, 20);
    EXPECT_GT(streams[1].frames, 0);
    EXPECT_GT(streams[2].frames, 0);

    // About 5 s of movie out of about 6.5 s of wall time: the pause is not in it.
    const double duration = movieDuration(movie);
    EXPECT_GT(duration, 2.5);
    EXPECT_LT(duration, wallSeconds - 1.2);
    ASSERT_TRUE(document.recordingDuration);
    EXPECT_NEAR(*document.recordingDuration, duration, 0.3);

    const auto webcamMovie = package / "webcam.mov";
    ASSERT_TRUE(std::filesystem::exists(webcamMovie));
    const auto camera = decodedStreams(webcamMovie);
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0].codecName, "hevc");
    EXPECT_GT(camera[0].frames, 10);
    EXPECT_LT(movieDuration(webcamMovie), wallSeconds - 1.2);

    // The pointer samples follow the window: on its first place early, on its last place late.
    ASSERT_GE(document.cursorSamples.size(), 10u);
    const auto& first = document.cursorSamples.front();
    const auto& last = document.cursorSamples.back();
    EXPECT_NEAR(first.position.x, 250.0 / 1280, 0.03);
    EXPECT_NEAR(last.position.x, 1050.0 / 1280, 0.03);
    EXPECT_NEAR(last.position.y, first.position.y, 0.03);
    for (std::size_t i = 1; i < document.cursorSamples.size(); ++i)
        EXPECT_GE(document.cursorSamples[i].t, document.cursorSamples[i - 1].t);
    EXPECT_LE(last.t, duration + 0.2);
}

// The test server's microphone delivers two seconds at a time, ahead of the clock; the system
// output's monitor every 10 ms. Both sound tracks begin and end with the picture and hold all
// their sound. The null sink renders up to two seconds ahead of what plays, and its monitor gives
// a new stream nothing until that has played: the system audio is silent until its first sound
// came, and plays on without a gap from there.
void expectBothSoundsWithThePicture(const std::filesystem::path& movie, double seconds) {
    const auto streams = test::probeMovieStreams(movie);
    ASSERT_EQ(streams.size(), 3u);
    ASSERT_EQ(streams[0].codecType, "video");
    const double frame = 1.0 / 30;
    const double videoEnd = streams[0].startTime + streams[0].duration;
    EXPECT_GT(streams[0].duration, seconds - 1.0);
    for (int audio : {0, 1}) {
        SCOPED_TRACE(audio == 0 ? "system audio" : "microphone");
        const auto& track = streams[std::size_t(1 + audio)];
        ASSERT_EQ(track.codecType, "audio");
        EXPECT_NEAR(track.startTime, streams[0].startTime, 0.05);
        EXPECT_NEAR(track.startTime + track.duration, videoEnd, frame);
        const test::DecodedMovieAudio decoded = test::decodeMovieAudio(movie, audio);
        ASSERT_EQ(decoded.sampleRate, 48000);
        // All of it decodes, give or take the encoder's last block.
        EXPECT_NEAR(double(decoded.samples.size()) / decoded.sampleRate, track.duration,
                    1024.0 / 48000);
        EXPECT_LE(leadingSilence(decoded), audio == 1 ? 0.05 : 2.5);
        EXPECT_LE(longestSilence(decoded), 0.05);
    }
}

TEST_F(CaptureEngineRecording, BothSoundsOfABurstingSourceStayWholeAndWithThePicture) {
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::both;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    wait(6.5);
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);
    expectBothSoundsWithThePicture(*url, 6.5);
}

TEST_F(CaptureEngineRecording, BothSoundsStayWholeAndWithThePictureOnALoadedMachine) {
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::both;
    std::optional<std::filesystem::path> movie;
    {
        BusyLoops load;
        ASSERT_GT(load.count(), 0u);
        ASSERT_FALSE(
            start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
        wait(6.5);
        const auto [url, error] = stop();
        ASSERT_FALSE(error) << errorText(error);
        movie = url;
    }
    ASSERT_TRUE(movie);
    expectBothSoundsWithThePicture(*movie, 6.5);
}

TEST_F(CaptureEngineRecording, MovingWindowStaysFramed) {
    ColouredWindow window(server->display(), 100, 100, 320, 240, 0x20c020);
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::window(window.id());
    filter.window = ShareableWindow{
        window.id(), "Vexelo test window", {100, 100, 320, 240}, true, std::nullopt};
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(
        start(filter, config, {100, 100, 320, 240}, CaptureSourceType::window(window.id())));
    EXPECT_EQ(engine->capturedWindowID(), window.id());
    wait(1.0);
    xdotool("windowmove " + std::to_string(window.id()) + " 700 400");
    wait(1.0);
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);

    const auto streams = decodedStreams(*url);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(engine->captureWidth(), 320);
    EXPECT_EQ(engine->captureHeight(), 240);
    // After the move the frames still show the window, not what is beside it.
    const auto colour = lastFrameColour(*url);
    EXPECT_LT(colour[0], 80);
    EXPECT_GT(colour[1], 150);
    EXPECT_LT(colour[2], 80);
    EXPECT_EQ(sidecar().captureSourceType, "window");
}

// Pixels where two pictures of one size differ, as (x, y) pairs.
std::vector<std::pair<int, int>> differingPixels(const PixelBuffer& a, const PixelBuffer& b) {
    std::vector<std::pair<int, int>> differing;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (std::memcmp(a.row(y) + 4 * x, b.row(y) + 4 * x, 4) != 0)
                differing.emplace_back(x, y);
    return differing;
}

// A window recording while the pointer rests outside the window and clicks there, then is warped
// into it twice (xdotool moves the pointer with XWarpPointer, which no input device reports) and
// clicks a second after each warp: outside it is drawn nowhere and its click is none of the
// take's, inside it is drawn where the warps put it, and the warps count as the pointer's
// activity there.
TEST_F(CaptureEngineRecording, APointerOutsideTheWindowIsNotDrawnAndWarpsAreFollowed) {
    ColouredWindow window(server->display(), 100, 100, 320, 240, 0x20c020);
    xdotool("mousemove 900 600");
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::window(window.id());
    filter.window = ShareableWindow{
        window.id(), "Vexelo test window", {100, 100, 320, 240}, true, std::nullopt};
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(
        start(filter, config, {100, 100, 320, 240}, CaptureSourceType::window(window.id())));
    wait(1.0);
    xdotool("click 1");
    wait(0.5);
    // The window's middle, then a point up and to the left of it.
    for (const char* place : {"260 220", "200 180"}) {
        xdotool(std::string("mousemove ") + place);
        wait(1.0);
        xdotool("click 1");
        wait(1.0);
    }
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);

    const RecordingTelemetrySidecar recorded = sidecar();
    ASSERT_GT(recorded.cursorSamples.size(), 20u);
    ASSERT_EQ(recorded.clickEvents.size(), 2u) << "the click outside is none of the take's";
    EXPECT_EQ(recorded.suggestedZoomEvents.size(), 2u);
    const auto near = [](const PointPayload& p, double x, double y) {
        return std::abs(p.x - x) < 0.02 && std::abs(p.y - y) < 0.02;
    };
    const PointPayload places[] = {{0.5, 0.5}, {100.0 / 320, 80.0 / 240}};
    std::optional<double> warps[2];
    std::vector<double> unmarkedOutside;
    for (const CursorSamplePayload& s : recorded.cursorSamples) {
        const bool outside = s.outsideCapture.value_or(false);
        for (int i = 0; i < 2; ++i)
            if (!warps[i] && !outside && near(s.position, places[i].x, places[i].y)) warps[i] = s.t;
        // Until the first warp the pointer was outside, and every sample says so.
        if (!warps[0] && !outside) unmarkedOutside.push_back(s.t);
    }
    EXPECT_TRUE(unmarkedOutside.empty())
        << unmarkedOutside.size() << " samples outside the window say they are inside, from "
        << unmarkedOutside.front() << " s";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ClickEventPayload& click = recorded.clickEvents[std::size_t(i)];
        EXPECT_TRUE(near(click.position, places[i].x, places[i].y));
        // The samples follow the warp as it happens, not once the click a second later says
        // where the pointer is.
        ASSERT_TRUE(warps[i]) << "the samples never followed the pointer there";
        EXPECT_LT(*warps[i], click.t - 0.6);
        EXPECT_GT(*warps[i], i == 0 ? 1.0 : recorded.clickEvents[0].t);
    }
    EXPECT_TRUE(near(recorded.cursorSamples.back().position, places[1].x, places[1].y));
    // A warp moved the pointer: it was active there before its click.
    const auto points = SidecarResolver::activityPoints(recorded);
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const TimelineActivityPoint& p) {
        return p.source == "cursor" && p.t >= *warps[0] && p.t < recorded.clickEvents[0].t &&
               std::abs(p.x - 0.5) < 0.02 && std::abs(p.y - 0.5) < 0.02;
    }));
    // The take zooms in, on the places the pointer went.
    const auto zooms = SidecarResolver::automaticZoomSegments(
        recorded, points, {}, recorded.recordingDuration.value_or(5.5));
    ASSERT_FALSE(zooms.empty());
    for (const TimelineZoomSegment& zoom : zooms) {
        EXPECT_LT(zoom.region.width, 1.0);
        EXPECT_TRUE(std::any_of(std::begin(places), std::end(places), [&](const PointPayload& p) {
            return zoom.region.x <= p.x && p.x <= zoom.region.x + zoom.region.width &&
                   zoom.region.y <= p.y && p.y <= zoom.region.y + zoom.region.height;
        }));
    }

    // The composed frame, as the preview and the export draw it, with and without the pointer.
    TimelineProject project = SidecarResolver::resolve(package, nullptr);
    project.backgroundSettings.isEnabled = false;
    project.zoomSegments = {};
    project.cursorSettings.syntheticCursorEnabled = true;
    project.cursorSettings.hideWhenIdle = false;
    project.cursorSettings.cursorSmoothingEnabled = false;
    TimelineProject bare = project;
    bare.cursorSettings.syntheticCursorEnabled = false;
    TimelineFrameComposer withPointer(project, 320, 240);
    TimelineFrameComposer without(bare, 320, 240);
    for (const double t : {0.1, *warps[0] - 0.3}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(differingPixels(withPointer.compose(t), without.compose(t)).empty())
            << "a pointer outside the window is drawn";
    }
    // Inside, it is drawn at its place: the hot spot at (160, 120), the picture below and right.
    const double inside = (*warps[0] + recorded.clickEvents[0].t) / 2;
    const auto drawn = differingPixels(withPointer.compose(inside), without.compose(inside));
    ASSERT_GT(drawn.size(), 20u);
    for (const auto& [x, y] : drawn) {
        EXPECT_GE(x, 150);
        EXPECT_LE(x, 200);
        EXPECT_GE(y, 110);
        EXPECT_LE(y, 170);
    }
}

TEST_F(CaptureEngineRecording, AreaRecordsOnlyTheRegion) {
    ColouredWindow window(server->display(), 200, 100, 400, 300, 0x2020d0);
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    config.captureRegion = RectPayload{250, 150, 201, 121};
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    wait(1.5);
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);
    // Odd sizes become even.
    EXPECT_EQ(engine->captureWidth(), 200);
    EXPECT_EQ(engine->captureHeight(), 120);
    const auto colour = lastFrameColour(*url);
    EXPECT_GT(colour[2], 150);
    EXPECT_LT(colour[0], 80);
}

// A peer flooding the browser bridge with large events while a take runs: the take keeps at most
// the bridge's bound of them, and still ends with a movie that plays and a sidecar that reads.
TEST_F(CaptureEngineRecording, AFloodOfBrowserEventsIsBoundedAndTheTakeStaysWhole) {
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    const std::uint16_t port = world->browserBridge->port();
    const std::string body = R"({"schemaVersion":1,"source":"vexel.chrome","type":"browserEvent",)"
                             R"("eventType":"click","page":{"title":")" +
                             std::string(900'000, 'x') + R"("}})";
    const std::string request =
        "POST /browser-events HTTP/1.1\r\nOrigin: "
        "chrome-extension://abcdefghijklmnopabcdefghijklmnop\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    constexpr int posts = 24;
    std::atomic<int> answered{0};
    std::thread flood([&] {
        for (int i = 0; i < posts; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(request.size())) {
                char answer[256];
                if (::recv(fd, answer, sizeof answer, 0) > 0 &&
                    std::string_view(answer, 12) == "HTTP/1.1 204")
                    ++answered;
            }
            ::close(fd);
        }
    });
    test::pumpEventsUntil([&] { return answered == posts; }, std::chrono::seconds(60));
    flood.join();
    EXPECT_EQ(answered, posts);
    wait(0.5);
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);
    const BrowserBridge::Limits bound;
    const std::size_t kept =
        sidecar().browserEvents.value_or(std::vector<BrowserRecordedEventPayload>{}).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept * body.size(), bound.maxRecordedBytes);
    EXPECT_LT(kept, std::size_t(posts));
    EXPECT_LT(std::filesystem::file_size(RecordingTelemetrySidecar::resolveURL(package)),
              bound.maxRecordedBytes + (std::size_t{1} << 20));
    const auto streams = decodedStreams(*url);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_GT(streams.front().frames, 0);
}

TEST_F(CaptureEngineRecording, FailedStartLeavesNothingRunning) {
    // A window that is gone before the stream starts: the start fails and leaves nothing running.
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::window(0x7ffffff);
    filter.window = ShareableWindow{0x7ffffff, "gone", {0, 0, 100, 100}, true, std::nullopt};
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    const std::exception_ptr error =
        start(filter, config, {0, 0, 100, 100}, CaptureSourceType::window(0x7ffffff));
    ASSERT_TRUE(error);
    EXPECT_FALSE(engine->isRecording());
    EXPECT_FALSE(engine->stream());
    EXPECT_FALSE(engine->cursorTracker().mouseMoveMonitor());
    EXPECT_FALSE(world->ideBridge->recordingStartedAt());
    EXPECT_FALSE(world->browserBridge->recordingStartedAt());
    EXPECT_FALSE(std::filesystem::exists(RecordingTelemetrySidecar::resolveURL(package)));
    EXPECT_FALSE(std::filesystem::exists(package / "recording.mov"));
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST_F(CaptureEngineRecording, SegmentKeepsTheProjectsMoviesAndGetsItsOwnCameraMovie) {
    ColouredWindow window(server->display(), 100, 100, 200, 200, 0xc0c020);
    const auto media = package / "assets" / "media";
    std::filesystem::create_directories(media);
    for (const char* name : {"recording.mov", "webcam.mov"}) {
        std::ofstream(package / name) << "earlier take";
    }
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    config.capturesWebcam = true;
    config.webcamDeviceID = "cam";
    const auto segment = media / "segment-1.mov";
    bool started = false;
    std::exception_ptr startError;
    engine->startRecording(displayFilter(), config, segment, media / "segment-1.vexelo.json",
                           "segment-1.mov", {0, 0, 1280, 800}, "Display",
                           CaptureSourceType::display(0), [&](std::exception_ptr e) {
                               started = true;
                               startError = e;
                           });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(10)));
    ASSERT_FALSE(startError) << errorText(startError);
    EXPECT_EQ(engine->activeWebcamOutputURL(), media / "segment-1-webcam.mov");
    wait(1.5);
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    EXPECT_EQ(url, segment);
    for (const char* name : {"recording.mov", "webcam.mov"}) {
        std::ifstream earlier(package / name);
        std::string text;
        std::getline(earlier, text);
        EXPECT_EQ(text, "earlier take") << name;
    }
    EXPECT_EQ(decodedStreams(segment).size(), 1u);
    EXPECT_EQ(decodedStreams(media / "segment-1-webcam.mov").size(), 1u);
    const auto segmentSidecar = media / "segment-1.vexelo.json";
    ASSERT_TRUE(std::filesystem::exists(segmentSidecar));
    EXPECT_TRUE(std::filesystem::equivalent(
        RecordingTelemetrySidecar::read(segmentSidecar).recordingURL(segmentSidecar), segment));
}

TEST_F(CaptureEngineRecording, StreamErrorEndsTheRecordingAndTheStopReportsIt) {
    ColouredWindow window(server->display(), 100, 100, 200, 200, 0x20c0c0);
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    wait(1.0);
    ASSERT_TRUE(engine->stream() && engine->streamHandler());
    // What the stream tells its delegate when it stops on its own.
    engine->streamHandler()->didStopWithError(*engine->stream(),
                                              CaptureStreamError("The display went away."));
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !engine->isRecording(); }));
    EXPECT_FALSE(engine->durationTimer());
    EXPECT_FALSE(engine->cursorTracker().mouseMoveMonitor());
    EXPECT_FALSE(world->ideBridge->recordingStartedAt());
    EXPECT_FALSE(world->browserBridge->recordingStartedAt());

    const auto [url, error] = stop();
    ASSERT_TRUE(error);
    EXPECT_EQ(errorText(error), "Screen capture stopped unexpectedly: The display went away.");
    // What was recorded until then is kept, and the package names it.
    ASSERT_TRUE(url);
    EXPECT_EQ(decodedStreams(*url).size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(
        sidecar().recordingURL(RecordingTelemetrySidecar::resolveURL(package)), *url));
}

TEST_F(CaptureEngineRecording, ASidecarThatCannotBeWrittenFailsTheStop) {
    // A folder where the sidecar goes: the movie is finished, its telemetry cannot be saved.
    std::filesystem::create_directories(package / "session.vexelo.json" / "taken");
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    wait(1.0);
    const auto [url, error] = stop();
    ASSERT_TRUE(error) << "a recording without its telemetry must not pass as saved";
    EXPECT_NE(errorText(error).find("telemetry sidecar"), std::string::npos) << errorText(error);
    EXPECT_TRUE(std::filesystem::is_directory(package / "session.vexelo.json" / "taken"));
}

// A screen movie whose finish stops making progress is cut off, and the take still has its
// telemetry: the session file states the length of what reached the disk, the package opens as
// a stopped take of that length, and the stop reports the cut.
TEST_F(CaptureEngineRecording, AFinishThatStallsKeepsTheSessionFileAndReportsTheCut) {
    engine.reset();
    CaptureEngine::Environment environment = world->environment;
    environment.writerFinishStallSeconds = 1.0;
    // The hold's thread may outlive the test by a moment.
    auto released = std::make_shared<std::atomic<bool>>(false);
    // The writer's finish is held past the limit, as a writer on a stalled disk holds it.
    environment.holdWriterFinish = [released] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*released && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    engine = std::make_unique<CaptureEngine>(environment);
    ColouredWindow window(server->display(), 100, 200, 300, 200, 0xd08020);
    xdotool("mousemove 200 300");
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    for (int step = 1; step <= 6; ++step) {
        wait(0.4);
        xdotool("mousemove_relative 50 0");
        if (step == 3) xdotool("click 1");
    }
    const auto began = std::chrono::steady_clock::now();
    const auto [url, error] = stop();
    *released = true;
    const double stopSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_TRUE(error) << "a movie cut off must not pass as finished";
    EXPECT_EQ(errorText(error), "Timed out while finalizing the recording file.");
    // Well before the hold would have let go: the limit cut the finish off.
    EXPECT_LT(stopSeconds, 12.0);
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, package / "recording.mov");
    EXPECT_FALSE(engine->mediaWriter());

    const auto sidecarURL = RecordingTelemetrySidecar::resolveURL(package);
    const RecordingTelemetrySidecar document = RecordingTelemetrySidecar::read(sidecarURL);
    EXPECT_GE(document.cursorSamples.size(), 10u);
    EXPECT_FALSE(document.clickEvents.empty());
    ASSERT_TRUE(document.recordingDuration);
    // The movie plays to the length the session file states.
    const double played = movieDuration(*url);
    EXPECT_GT(played, 1.0);
    EXPECT_NEAR(*document.recordingDuration, played, 0.3);
    EXPECT_GT(decodedStreams(*url).front().frames, 20);

    std::vector<SidecarResolverNotice> notices;
    const TimelineProject opened = SidecarResolver::resolve(package, nullptr, notices);
    for (const SidecarResolverNotice& notice : notices)
        EXPECT_NE(notice.kind, SidecarResolverNotice::Kind::unfinishedRecording) << notice.message;
    EXPECT_NEAR(opened.duration, *document.recordingDuration, 0.05);
    EXPECT_FALSE(opened.cursorSamples.empty());
}

// The road of a recording so far: record, open the package as a project, cut a second out
// with a ripple through the store, save, and open it again.
TEST_F(CaptureEngineRecording, ARecordingOpensIsCutSavedAndReopensAsTheSameProject) {
    ColouredWindow window(server->display(), 100, 200, 300, 200, 0x2060d0);
    xdotool("mousemove 200 300");
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    for (int step = 1; step <= 6; ++step) {
        wait(0.5);
        xdotool("mousemove_relative 60 0");
        if (step % 2 == 0) xdotool("click 1");
    }
    const auto [url, error] = stop();
    ASSERT_FALSE(error) << errorText(error);
    ASSERT_TRUE(url);

    const TimelineProject opened = SidecarResolver::resolve(package, nullptr);
    ASSERT_GT(opened.duration, 2.0);
    ASSERT_FALSE(opened.cursorSamples.empty());
    // The opener takes an event up to 0.000001 s before a clip's first frame into the clip,
    // where the editor's cut drops it. The frames, and the samples taken with them, fall on
    // 0.5 s and 1.5 s give or take the clocks' jitter, so about one recording in a hundred has
    // one within that of the cut's end: the cut is moved clear of every recorded event.
    double cutStart = 0.5;
    const auto nearAnEvent = [&](double at) {
        bool near = false;
        const auto look = [&](const auto& lane) {
            for (const auto& item : lane) near = near || std::abs(item.t - at) < 1e-4;
        };
        look(opened.activityPoints);
        look(opened.cursorSamples);
        look(opened.clickEvents);
        look(opened.scrollEvents);
        look(opened.keystrokeEvents);
        look(opened.contextEvents);
        look(opened.ideEvents);
        look(opened.webcamPresentationSegments);
        look(opened.webcamStyleKeyframes);
        return near;
    };
    while (nearAnEvent(cutStart) || nearAnEvent(cutStart + 1)) cutStart += 0.001;
    TimelineEditorStore store(opened);
    using Op = TimelineEditOperation;
    ASSERT_TRUE(store.apply(Op::SplitAllClips{.at = cutStart}));
    ASSERT_TRUE(store.apply(Op::SplitAllClips{.at = cutStart + 1}));
    for (const auto& clip : store.project().trackClips)
        if (clip.trackID == "screencast" && clip.start <= cutStart + 0.5 &&
            cutStart + 0.5 < clip.end)
            store.apply(Op::SelectClip{.value = clip.id});
    ASSERT_TRUE(store.apply(Op::DeleteSelectedClip{.mode = TimelineDeleteMode::ripple}));
    const TimelineProject edited = store.project();
    ASSERT_NEAR(edited.duration, opened.duration - 1.0, 1e-6);
    saveTimelineSession(edited, nullptr);

    TimelineProject reopened = SidecarResolver::resolve(package, nullptr);
    TimelineProject expected = edited.normalized(nullptr);
    // In memory only: a counter of the store's edits.
    reopened.revision = expected.revision;
    // Lanes rebuilt from the recording on every open: new ids, and times that went through the
    // store's re-timing on one side and the opening's remapping on the other.
    expectSameRebuiltLane(reopened.activityPoints, expected.activityPoints, "activity");
    expectSameRebuiltLane(reopened.cursorSamples, expected.cursorSamples, "pointer");
    expectSameRebuiltLane(reopened.clickEvents, expected.clickEvents, "clicks");
    expectSameRebuiltLane(reopened.contextEvents, expected.contextEvents, "context");
    expectSameRebuiltLane(reopened.webcamPresentationSegments, expected.webcamPresentationSegments,
                          "webcam presentation");
    expectSameRebuiltLane(reopened.webcamStyleKeyframes, expected.webcamStyleKeyframes,
                          "webcam style");
    EXPECT_GT(expected.clickEvents.size(), 0u);
    // Saved tracks come back in the saved-state order: lane rank, then id.
    auto byID = [](auto tracks) {
        std::sort(tracks.begin(), tracks.end(),
                  [](const auto& x, const auto& y) { return x.id < y.id; });
        return tracks;
    };
    EXPECT_EQ(byID(std::vector(reopened.tracks.begin(), reopened.tracks.end())),
              byID(std::vector(expected.tracks.begin(), expected.tracks.end())));
    for (auto* p : {&reopened, &expected}) {
        p->activityPoints = {};
        p->cursorSamples = {};
        p->clickEvents = {};
        p->contextEvents = {};
        p->webcamPresentationSegments = {};
        p->webcamStyleKeyframes = {};
        p->tracks = {};
    }
    // Everything else the same, field by field, so that a failure names the field.
#define VEXELO_EXPECT_SAME_FIELD(name)                                                           \
    EXPECT_TRUE(reopened.name == expected.name)                                                  \
        << #name << "\n reopened: " << project_printing::fieldText(reopened.name).substr(0, 800) \
        << "\n edited:   " << project_printing::fieldText(expected.name).substr(0, 800);
    VEXELO_PROJECT_FIELDS(VEXELO_EXPECT_SAME_FIELD)
#undef VEXELO_EXPECT_SAME_FIELD
}

TEST_F(CaptureEngineRecording, SecondStopWhileStoppingIsRefused) {
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::off;
    ASSERT_FALSE(start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
    wait(0.5);
    std::exception_ptr secondError;
    bool secondDone = false;
    bool firstDone = false;
    engine->stopRecording([&](auto, std::exception_ptr) { firstDone = true; });
    engine->stopRecording([&](auto, std::exception_ptr e) {
        secondDone = true;
        secondError = e;
    });
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return firstDone && secondDone; }, std::chrono::seconds(30)));
    ASSERT_TRUE(secondError);
    EXPECT_EQ(errorText(secondError), "The recording is already stopping.");
}

TEST_F(CaptureEngineRecording, PreviewsShowTheSourceAndTheCamera) {
    ColouredWindow window(server->display(), 0, 0, 1280, 800, 0x8040ff);
    CaptureStreamConfiguration configuration;
    configuration.width = 640;
    configuration.height = 400;
    configuration.pixelFormat = CapturePixelFormat::bgra;
    configuration.minimumFrameInterval = {1, 30};
    bool started = false;
    std::exception_ptr startError;
    engine->startSetupPreview(displayFilter(), configuration, [&](std::exception_ptr e) {
        started = true;
        startError = e;
    });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }));
    ASSERT_FALSE(startError) << errorText(startError);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return engine->previewPixelBuffer() != nullptr; }));
    EXPECT_EQ(engine->previewPixelBuffer()->width(), 640);

    engine->startWebcamPreview("cam", RecordingWebcamResolution::automatic, 30);
    EXPECT_EQ(engine->webcamPreviewStatusMessage(), "Starting camera preview\u2026");
    ASSERT_TRUE(
        test::pumpEventsUntil([&] { return engine->webcamPreviewPixelBuffer() != nullptr; }));
    EXPECT_FALSE(engine->webcamPreviewStatusMessage());

    bool stopped = false;
    engine->stopSetupPreview(true, [&](std::exception_ptr) { stopped = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }));
    EXPECT_FALSE(engine->previewStream());
    EXPECT_FALSE(engine->previewPixelBuffer());
    engine->stopWebcamPreview();
    EXPECT_FALSE(engine->webcamPreviewPixelBuffer());
    EXPECT_GT(engine->deliveredPreviewFrameCount(), 1);
}

TEST_F(CaptureEngineRecording, APreviewStartedOverOneWhoseStreamFailedToOpenShowsItsSource) {
    CaptureStreamConfiguration configuration;
    configuration.width = 640;
    configuration.height = 400;
    configuration.pixelFormat = CapturePixelFormat::bgra;
    configuration.minimumFrameInterval = {1, 30};
    // The first start's display lies off the screen: its stream fails as it opens, on its own
    // thread, before the main thread hears of it.
    CaptureContentFilter offScreen = displayFilter();
    offScreen.display->frame.width = 2 * test::XvfbServer::width;
    // Alone, such a start fails with its stream's error.
    bool failed = false;
    std::exception_ptr failure;
    engine->startSetupPreview(offScreen, configuration, [&](std::exception_ptr e) {
        failed = true;
        failure = e;
    });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return failed; }));
    EXPECT_EQ(errorText(failure), "The display is not part of the screen.");
    EXPECT_FALSE(engine->previewStream());

    bool firstDone = false;
    std::exception_ptr firstError;
    engine->startSetupPreview(offScreen, configuration, [&](std::exception_ptr e) {
        firstDone = true;
        firstError = e;
    });
    // A newer start, as a quick change of the selection makes it, takes that stream down first:
    // asked once the stream's start has been, while its failure waits behind it.
    bool secondDone = false;
    std::exception_ptr secondError;
    bool asked = false;
    Subscription watch = engine->observers().subscribe([&](const CaptureEngineChanges&) {
        if (asked || !engine->previewStream()) return;
        asked = true;
        world->environment.mainQueue->async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            engine->startSetupPreview(displayFilter(), configuration, [&](std::exception_ptr e) {
                secondDone = true;
                secondError = e;
            });
        });
    });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return firstDone && secondDone; }));
    // Replaced, the first returns as a replaced start does: its caller's clean-up would stop
    // the newer preview.
    EXPECT_FALSE(firstError) << errorText(firstError);
    EXPECT_FALSE(secondError) << errorText(secondError);
    EXPECT_TRUE(test::pumpEventsUntil([&] { return engine->previewPixelBuffer() != nullptr; },
                                      std::chrono::seconds(10)));
    bool stopped = false;
    engine->stopSetupPreview(true, [&](std::exception_ptr) { stopped = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }));
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

// The types of a movie file's top-level boxes, in file order: a movie given its one index at the
// end holds a "moov" and no "moof" (a fragment's).
std::vector<std::string> topLevelMovieBoxes(const std::filesystem::path& movie) {
    std::vector<std::string> types;
    std::ifstream file(movie, std::ios::binary);
    const auto fileSize = static_cast<std::uint64_t>(std::filesystem::file_size(movie));
    std::uint64_t at = 0;
    while (at + 8 <= fileSize) {
        unsigned char header[16] = {};
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(header), 8)) break;
        std::uint64_t size = (std::uint64_t(header[0]) << 24) | (std::uint64_t(header[1]) << 16) |
                             (std::uint64_t(header[2]) << 8) | header[3];
        types.emplace_back(reinterpret_cast<const char*>(header + 4), 4);
        if (size == 1) {
            if (!file.read(reinterpret_cast<char*>(header + 8), 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (size < 8) break;
        at += size;
    }
    return types;
}

// A package renamed in its folder, as a file manager renames it, or moved to another folder on
// its disk while it records: the take follows it. This process knows the take as its own at its
// new path; the stop writes the session file, with the pointer and clicks of the whole take, and
// the movies' index where the package went, and makes nothing at its old path; the package opens
// as a stopped take there.
TEST_F(CaptureEngineRecording, APackageRenamedOrMovedWhileItRecordsKeepsItsTakeWhereItWent) {
    struct Move {
        const char* name;
        std::filesystem::path to;
    };
    const Move moves[] = {
        {"renamed in its folder", folder.path / "Demo (renamed).vexelo"},
        {"moved to another folder", folder.path / "Elsewhere" / "Demo.vexelo"},
    };
    ColouredWindow window(server->display(), 100, 200, 600, 300, 0x3070c0);
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        package = folder.path / "Demo.vexelo";
        std::filesystem::create_directories(package);
        std::filesystem::create_directories(move.to.parent_path());
        xdotool("mousemove 200 300");
        RecordingConfig config;
        config.frameRate = 30;
        config.audioMode = RecordingAudioInputMode::off;
        config.capturesWebcam = true;
        config.webcamDeviceID = "cam";
        ASSERT_FALSE(
            start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
        wait(1.0);
        xdotool("click 1");
        wait(0.3);

        std::filesystem::rename(package, move.to);
        EXPECT_TRUE(isRecordedInThisProcess(move.to));
        EXPECT_FALSE(isRecordedInThisProcess(package));
        EXPECT_EQ(recordingTakeState(move.to), RecordingTakeState::recording);
        // The pointer's moves and a click after the rename are the take's too.
        for (int step = 0; step < 4; ++step) {
            wait(0.3);
            xdotool("mousemove_relative 100 0");
        }
        xdotool("click 1");
        wait(0.8);

        const auto [url, error] = stop();
        ASSERT_FALSE(error) << errorText(error);
        ASSERT_TRUE(url);
        EXPECT_EQ(*url, move.to / "recording.mov");
        EXPECT_FALSE(std::filesystem::exists(package)) << "something was made at the old path";
        EXPECT_FALSE(isRecordedInThisProcess(move.to));
        EXPECT_EQ(recordingTakeState(move.to), RecordingTakeState::none);

        const auto sidecarURL = RecordingTelemetrySidecar::resolveURL(move.to);
        const RecordingTelemetrySidecar document = RecordingTelemetrySidecar::read(sidecarURL);
        EXPECT_FALSE(document.isFirstOfTake());
        const double played = movieDuration(*url);
        EXPECT_GT(played, 2.5);
        ASSERT_TRUE(document.recordingDuration);
        EXPECT_NEAR(*document.recordingDuration, played, 0.3);
        EXPECT_GE(document.clickEvents.size(), 2u);
        ASSERT_FALSE(document.cursorSamples.empty());
        EXPECT_NEAR(document.cursorSamples.back().position.x, 600.0 / 1280, 0.03);
        const std::vector<std::string> boxes = topLevelMovieBoxes(*url);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "moov"), boxes.end());
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), "moof"), boxes.end())
            << "the movie kept its fragments";
        const auto camera = decodedStreams(move.to / "webcam.mov");
        ASSERT_EQ(camera.size(), 1u);
        EXPECT_GT(camera[0].frames, 10);

        std::vector<SidecarResolverNotice> notices;
        const TimelineProject opened = SidecarResolver::resolve(move.to, nullptr, notices);
        for (const SidecarResolverNotice& notice : notices)
            EXPECT_NE(notice.kind, SidecarResolverNotice::Kind::unfinishedRecording)
                << notice.message;
        EXPECT_NEAR(opened.duration, *document.recordingDuration, 0.05);
        EXPECT_GE(opened.clickEvents.size(), 2u);
    }
}

// A package removed while it records, deleted or moved to another disk (which copies it and
// removes it): the stop says so, hands out no take and makes nothing at the old path. The copy on
// the other disk opens with what it holds and says it is a copy made while the take recorded.
TEST_F(CaptureEngineRecording, APackageRemovedWhileItRecordsIsNotMadeAgainAndTheStopSaysSo) {
    const std::filesystem::path otherDisk = "/dev/shm";
    const std::optional<FileIdentity> here = fileIdentity(folder.path);
    const std::optional<FileIdentity> there = fileIdentity(otherDisk);
    const bool canMoveAcross = here && there && here->device != there->device;
    const std::filesystem::path moved =
        otherDisk / ("vexelo-moved-" + std::to_string(::getpid()) + ".vexelo");
    ColouredWindow window(server->display(), 100, 200, 300, 200, 0x40a040);
    for (const bool acrossDisks : {false, true}) {
        if (acrossDisks && !canMoveAcross) continue;
        SCOPED_TRACE(acrossDisks ? "moved to another disk" : "deleted");
        std::filesystem::create_directories(package);
        RecordingConfig config;
        config.frameRate = 30;
        config.audioMode = RecordingAudioInputMode::off;
        ASSERT_FALSE(
            start(displayFilter(), config, {0, 0, 1280, 800}, CaptureSourceType::display(0)));
        wait(1.5);
        if (acrossDisks)
            ASSERT_EQ(
                std::system(("mv '" + package.string() + "' '" + moved.string() + "'").c_str()), 0);
        else
            std::filesystem::remove_all(package);
        ASSERT_FALSE(std::filesystem::exists(package));
        wait(0.8);

        const auto [url, error] = stop();
        ASSERT_TRUE(error);
        EXPECT_NE(errorText(error).find("was deleted or moved to another disk while it recorded"),
                  std::string::npos)
            << errorText(error);
        EXPECT_FALSE(url);
        EXPECT_FALSE(std::filesystem::exists(package)) << "the old package was made again";
        if (!acrossDisks) continue;

        std::vector<SidecarResolverNotice> notices;
        const TimelineProject copy = SidecarResolver::resolve(moved, nullptr, notices);
        std::error_code ignored;
        std::filesystem::remove_all(moved, ignored);
        EXPECT_GT(copy.duration, 0.5);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
        EXPECT_NE(notices[0].message.find("it is a copy of \u201c" + package.string()),
                  std::string::npos)
            << notices[0].message;
        EXPECT_EQ(notices[0].message.find("quit"), std::string::npos) << notices[0].message;
    }
}

}  // namespace
}  // namespace vexelo
