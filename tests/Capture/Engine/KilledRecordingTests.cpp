// Recordings whose process dies: the capture engine records in a child process (this program,
// running the disabled test below), which is killed with SIGKILL at a random moment of the take.
// What it left must play up to about the kill, open as a project saying what is missing, and
// export.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "../../Support/TestMedia.h"
#include "CaptureEngineTestSupport.h"
#include "CaptureMovieProbe.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/X11/X11Connection.h"

extern char** environ;

namespace vexelo {
namespace {

namespace fs = std::filesystem;

constexpr const char* childPackageVariable = "VEXELO_KILLED_RECORDING_PACKAGE";
constexpr const char* childDisplayVariable = "VEXELO_KILLED_RECORDING_DISPLAY";
// How many takes the test kills; the loop of scripts/kill-recordings asks for more.
constexpr const char* killCountVariable = "VEXELO_KILLED_RECORDINGS";

CaptureContentFilter killedTakeDisplay() {
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::display(0);
    filter.display = ShareableDisplay{0, {0, 0, test::XvfbServer::width, test::XvfbServer::height}};
    return filter;
}

// The child's side: records the display, the microphone and the camera until it is killed.
// The test below starts it; alone it has nothing to record into.
TEST(KilledRecording, DISABLED_RecordsUntilKilled) {
    const char* package = std::getenv(childPackageVariable);
    const char* display = std::getenv(childDisplayVariable);
    ASSERT_TRUE(package && display) << "started only by WhatReachedTheDiskPlaysOpensAndExports";
    test::ensureQtCoreApplication();
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(display, runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    RecordingConfig config;
    config.frameRate = 30;
    // Both sounds: the test server's microphone sends from the start; the system output's
    // monitor sends nothing for up to two seconds, which the movie's fragments do not wait for.
    config.audioMode = RecordingAudioInputMode::both;
    config.capturesWebcam = true;
    config.webcamDeviceID = "cam";
    bool started = false;
    std::exception_ptr error;
    engine.startRecording(killedTakeDisplay(), config, fs::path(package) / "recording.mov",
                          std::nullopt, std::nullopt,
                          {0, 0, test::XvfbServer::width, test::XvfbServer::height}, "Test source",
                          CaptureSourceType::display(0), [&](std::exception_ptr e) {
                              started = true;
                              error = e;
                          });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(20)));
    ASSERT_FALSE(error) << errorText(error);
    // Killed long before this ends.
    test::pumpEventsUntil([] { return false; }, std::chrono::seconds(120));
    FAIL() << "the recording was not killed";
}

pid_t startRecordingChild(const fs::path& package, const std::string& display,
                          const fs::path& log) {
    std::vector<std::string> variables = {
        std::string(childPackageVariable) + "=" + package.string(),
        std::string(childDisplayVariable) + "=" + display};
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    // The child runs its one test whatever shard of this program runs here.
    for (char** inherited = environ; *inherited; ++inherited)
        if (!std::string_view(*inherited).starts_with("GTEST_")) environment.push_back(*inherited);
    environment.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=KilledRecording.DISABLED_RecordsUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A window that moves across the screen while it lives, so that every frame of a take differs.
class MovingWindow {
public:
    explicit MovingWindow(const std::string& display) : m_x(X11Connection::open(display)) {
        xcb_connection_t* c = m_x->connection();
        m_window = xcb_generate_id(c);
        const std::uint32_t colour[] = {0x2050d0};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root(), 0, 200, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          colour);
        xcb_map_window(c, m_window);
        xcb_flush(c);
        m_mover = std::thread([this, c] {
            for (std::uint32_t step = 0; !m_stop; ++step) {
                const std::uint32_t place[] = {(step * 7) % 900, 200 + (step * 3) % 300};
                xcb_configure_window(c, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
                xcb_flush(c);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~MovingWindow() {
        m_stop = true;
        m_mover.join();
        xcb_destroy_window(m_x->connection(), m_window);
        xcb_flush(m_x->connection());
    }

private:
    std::unique_ptr<X11Connection> m_x;
    xcb_window_t m_window = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_mover;
};

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Watches a growing movie for its first fragment, reading only what was added since the last
// look.
class FragmentWatch {
public:
    explicit FragmentWatch(fs::path movie) : m_movie(std::move(movie)) {}

    bool holdsAFragment() {
        if (m_seen) return true;
        std::ifstream in(m_movie, std::ios::binary);
        if (!in) return false;
        in.seekg(std::streamoff(m_read));
        std::string added((std::istreambuf_iterator<char>(in)), {});
        m_read += added.size();
        m_tail += added;
        m_seen = m_tail.find("moof") != std::string::npos;
        // A name cut between two reads is found in the next.
        if (m_tail.size() > 3) m_tail.erase(0, m_tail.size() - 3);
        return m_seen;
    }

private:
    fs::path m_movie;
    std::size_t m_read = 0;
    std::string m_tail;
    bool m_seen = false;
};

// Killed at a random moment of its first 5.7 s, a take leaves a movie that plays to within two
// seconds of the kill (its camera movie too): the first fragment is on the disk within two
// seconds of the first frame, though the system audio has not begun. While it records, its
// take holds the package against every open; killed, it lets go of it, and the package opens
// with what it has, says what is missing, and exports.
TEST(KilledRecording, WhatReachedTheDiskPlaysOpensAndExports) {
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    test::ensureQtCoreApplication();
    // Its socket is named in the environment the children inherit.
    const auto pulse = test::PulseAudioServer::start(true);
    ASSERT_TRUE(pulse);
    ASSERT_EQ(std::system("pactl load-module module-sine sink=vexelo_null frequency=660 "
                          ">/dev/null 2>&1"),
              0);
    const char* requested = std::getenv(killCountVariable);
    const int takes = requested ? std::max(1, std::atoi(requested)) : 3;
    const MovingWindow moving(server->display());
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // One take in three is killed within the first two seconds, where the fragments begin.
    std::uniform_real_distribution<double> early(0.0, 2.0);
    std::uniform_real_distribution<double> later(2.0, 5.7);
    for (int take = 0; take < takes; ++take) {
        const double afterFirstFrame = take % 3 == 0 ? early(random) : later(random);
        SCOPED_TRACE("take " + std::to_string(take + 1) + " of seed " + std::to_string(seed) +
                     ", killed " + std::to_string(afterFirstFrame) + " s after its first frame");
        test::ScratchFolder folder;
        const fs::path package = folder.path / "Killed.vexelo";
        fs::create_directories(package);
        const fs::path log = folder.path / "child.log";
        const pid_t child = startRecordingChild(package, server->display(), log);
        ASSERT_GT(child, 0);
        // The first sidecar is written as the first frame reaches the movie.
        const fs::path sidecarURL = package / "session.vexelo.json";
        const auto begun = std::chrono::steady_clock::now();
        while (!fs::exists(sidecarURL) &&
               std::chrono::steady_clock::now() - begun < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool recording = fs::exists(sidecarURL);
        const auto firstFrame = std::chrono::steady_clock::now();
        const auto sinceFirstFrame = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrame)
                .count();
        };
        const fs::path movie = package / "recording.mov";
        // Its take holds the package from before its first frame: an open meanwhile reads and
        // rewrites nothing of it.
        if (recording) {
            EXPECT_EQ(recordingTakeState(package), RecordingTakeState::recording);
            EXPECT_THROW(SidecarResolver::resolve(package, nullptr), SidecarResolverError);
            SidecarResolver::rewriteMoviesLeftInFragments(package);
            EXPECT_FALSE(isMovieBeingRewritten(movie));
        }
        FragmentWatch watch(movie);
        std::optional<double> firstFragment;
        while (recording && sinceFirstFrame() < afterFirstFrame) {
            if (!firstFragment && watch.holdsAFragment()) firstFragment = sinceFirstFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double killedAt = sinceFirstFrame();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(recording) << "no first frame; the child said:\n" << fileText(log);
        ASSERT_TRUE(WIFSIGNALED(status)) << fileText(log);
        EXPECT_EQ(recordingTakeState(package), RecordingTakeState::none)
            << "the killed take still holds its package";
        if (!firstFragment && watch.holdsAFragment()) firstFragment = killedAt;

        const double played = testmedia::lastDecodedVideoSeconds(movie);
        std::printf(
            "killed %.2f s after the first frame (first fragment %s): plays to %.2f s\n", killedAt,
            firstFragment ? (std::to_string(*firstFragment) + " s").c_str() : "none", played);
        // The first fragment is out within two seconds of the first frame, whatever the sounds
        // do; from then on what reached the disk plays.
        if (firstFragment) {
            EXPECT_LE(*firstFragment, 2.0);
            EXPECT_GE(played, std::max(0.0, killedAt - 2.0)) << fileText(log);
        } else {
            EXPECT_LT(killedAt, 2.0) << "no fragment reached the disk";
        }
        EXPECT_LE(played, killedAt + 1.0);
        if (fs::exists(package / "webcam.mov"))
            EXPECT_GE(testmedia::lastDecodedVideoSeconds(package / "webcam.mov"), killedAt - 2.5);
        // Killed before a picture reached the disk, the take holds nothing to open.
        if (played < 0) {
            // The encoder still held every picture: a package with an empty movie, which opens
            // as one and says so.
            std::vector<SidecarResolverNotice> notices;
            EXPECT_NO_THROW(SidecarResolver::resolve(package, nullptr, notices));
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].message.find("before any of its movie reached the disk"),
                      std::string::npos)
                << notices[0].message;
            continue;
        }

        std::vector<SidecarResolverNotice> notices;
        TimelineProject project;
        ASSERT_NO_THROW(project = SidecarResolver::resolve(package, nullptr, notices));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
        EXPECT_NE(notices[0].message.find("never stopped"), std::string::npos);
        // The take ends with its last picture, whatever sound the kill left past it.
        EXPECT_NEAR(project.duration, played + 1.0 / 30, 0.1);
        EXPECT_GE(project.duration, killedAt - 2.0);
        // The sounds' tracks are in the movie, and their clips are there to be heard.
        for (const char* sound : {"system_audio", "microphone"}) {
            int soundClips = 0;
            for (const TimelineTrackClip& clip : project.trackClips)
                if (clip.trackID == sound) ++soundClips;
            EXPECT_EQ(soundClips, 1) << sound;
        }

        const fs::path exported = folder.path / "export.mp4";
        TimelineExportSettings settings;
        ASSERT_NO_THROW(TimelineExporter::exportMovie(project, settings, exported));
        EXPECT_NEAR(test::probeMovieDuration(exported), project.duration, 0.35);
    }
}

}  // namespace
}  // namespace vexelo
