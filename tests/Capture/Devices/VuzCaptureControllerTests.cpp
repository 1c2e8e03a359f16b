#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "DevicesTestSupport.h"
#include "Engine/CaptureMovieProbe.h"
#include "Vexelo/Capture/Devices/VuzCaptureController.h"
#include "Vexelo/Capture/Devices/VuzCaptureError.h"
#include "Vexelo/Foundation/ExceptionText.h"

// Takes are recorded from a sound server of the test's own (a sine source as the microphone);
// the camera is a lavfi test pattern opened through libavdevice, since the machine that runs
// these tests has no /dev/video node.

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Status = VuzCaptureStatus;
using Mode = VuzCaptureMode;

// Access per kind of device, and the kinds the recorder asked about.
class KindAuthorization final : public CaptureAuthorization {
public:
    std::map<CaptureMediaType, CaptureAuthorizationStatus> status{
        {CaptureMediaType::audio, CaptureAuthorizationStatus::authorized},
        {CaptureMediaType::video, CaptureAuthorizationStatus::authorized}};
    std::map<CaptureMediaType, bool> answer{{CaptureMediaType::audio, true},
                                            {CaptureMediaType::video, true}};
    std::vector<CaptureMediaType> asked;

    CaptureAuthorizationStatus authorizationStatus(CaptureMediaType type) const override {
        return status.at(type);
    }
    void requestAccess(CaptureMediaType type, std::function<void(bool)> completion) override {
        asked.push_back(type);
        // The system answers on a thread of its own.
        std::thread([completion, granted = answer.at(type)] { completion(granted); }).join();
    }
};

// A microphone that speaks as a real one does, in buffers of 10 ms as they are taken: a pipe
// source of the test's sound server, fed a sine of amplitude 0.5 at its own pace. (The server's
// sine source hands its sound over in blocks of two seconds.) It becomes the default source.
class PipeMicrophone {
public:
    static std::unique_ptr<PipeMicrophone> start(const fs::path& folder) {
        const fs::path fifo = folder / "microphone.pipe";
        // The module makes the pipe itself.
        const std::string load =
            "pactl load-module module-pipe-source source_name=vexelo_voice "
            "file=" +
            fifo.string() +
            " format=float32le rate=48000 channels=1 >/dev/null 2>&1 && "
            "pactl set-default-source vexelo_voice >/dev/null 2>&1";
        if (std::system(load.c_str()) != 0) return nullptr;
        // A microphone unplugged by a test leaves the pipe without its reader.
        ::signal(SIGPIPE, SIG_IGN);
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::unique_ptr<PipeMicrophone>(new PipeMicrophone(fd));
    }
    ~PipeMicrophone() {
        m_stopping = true;
        m_thread.join();
        ::close(m_fd);
    }

private:
    explicit PipeMicrophone(int fd) : m_fd(fd) {
        m_thread = std::thread([this] {
            constexpr int frames = 480;
            std::vector<float> buffer(frames);
            long sample = 0;
            auto next = std::chrono::steady_clock::now();
            while (!m_stopping) {
                for (float& v : buffer)
                    v = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(sample++) / 48000));
                // A full pipe (nobody records) loses the buffer, as a device would.
                [[maybe_unused]] const auto written =
                    ::write(m_fd, buffer.data(), buffer.size() * sizeof(float));
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    }
    int m_fd;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

std::string textOf(const std::exception_ptr& error) {
    return error ? exceptionText(error, "not an exception") : "";
}

// A recorder on the test thread's queue and its own sound server, recording what it publishes.
// The clock is the test's: `realClock` makes it the monotonic one.
struct VuzFixture {
    // None (only the null sink's monitor), the server's sine source, or a pipe.
    enum class Microphone { none, sine, pipe };
    explicit VuzFixture(Microphone microphone = Microphone::sine, bool realClock = true)
        : server(test::PulseAudioServer::start(microphone != Microphone::none)) {
        folder = fs::temp_directory_path() /
                 ("vexelo-vuz-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (server && microphone == Microphone::pipe) {
            pipe = PipeMicrophone::start(folder);
            EXPECT_TRUE(pipe) << "the pipe microphone did not start";
        }
        std::function<double()> clock;
        if (!realClock) clock = [this] { return now.load(); };
        controller = VuzCaptureController::create({&mainQueue, &authorization, &discovery, clock});
        // The callback holds a token: it goes with the recorder's last part, not its first.
        controller->onStatusChange = [this, token = recorderParts](const Status& status) {
            statuses.push_back(status);
        };
        controller->onLevelChange = [this](float level) { levels.push_back(level); };
        controller->onPreviewImage = [this](const VuzPreviewImage& image) {
            EXPECT_TRUE(mainQueue.isCurrent());
            previews.push_back(image);
        };
    }
    ~VuzFixture() {
        // A queue of the recorder's may still hold it for the task it runs, and its end then
        // posts to the main queue and reads the devices: it must be gone before they are. Its
        // last reference going starts that end on the queue's thread; the token tells when the
        // recorder's members, and with them that end, are done.
        controller.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (recorderParts.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
            mainQueue.runPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(recorderParts.use_count(), 1) << "the recorder outlived its owner by 10 s";
        mainQueue.runPosted();
        pipe.reset();
        fs::remove_all(folder);
    }

    void addCamera(std::shared_ptr<CameraDevice> camera) {
        discovery.listed.push_back({CameraDeviceType::external, camera});
        if (!discovery.systemDefault) discovery.systemDefault = camera;
    }

    std::exception_ptr prepare(Mode mode, const fs::path& url,
                               std::optional<std::string> audioID = std::nullopt,
                               std::optional<std::string> cameraID = std::nullopt) {
        bool done = false;
        std::exception_ptr result;
        controller->prepare(mode, url, audioID, cameraID, [&](std::exception_ptr error) {
            EXPECT_FALSE(done) << "called twice";
            EXPECT_TRUE(mainQueue.isCurrent());
            done = true;
            result = error;
        });
        EXPECT_FALSE(done);  // never inside the call
        EXPECT_TRUE(mainQueue.runUntil([&] { return done; }, std::chrono::seconds(20)));
        return result;
    }
    std::exception_ptr begin() {
        bool done = false;
        std::exception_ptr result;
        controller->beginPreparedRecording([&](std::exception_ptr error) {
            done = true;
            result = error;
        });
        EXPECT_TRUE(mainQueue.runUntil([&] { return done; }, std::chrono::seconds(20)));
        return result;
    }
    std::pair<fs::path, std::exception_ptr> stop() {
        bool done = false;
        std::pair<fs::path, std::exception_ptr> result;
        controller->stop([&](const fs::path& url, std::exception_ptr error) {
            EXPECT_FALSE(done) << "called twice";
            done = true;
            result = {url, error};
        });
        EXPECT_TRUE(mainQueue.runUntil([&] { return done; }, std::chrono::seconds(20)));
        return result;
    }
    double recordedDuration() {
        double seconds = -1;
        controller->currentRecordedDuration([&](double value) { seconds = value; });
        EXPECT_TRUE(mainQueue.runUntil([&] { return seconds >= 0; }));
        return seconds;
    }
    // Lets the main queue run for a while.
    void pump(std::chrono::milliseconds time) {
        mainQueue.runUntil([] { return false; }, time);
    }

    static inline int serial = 0;
    std::unique_ptr<test::PulseAudioServer> server;
    std::unique_ptr<PipeMicrophone> pipe;
    test::TestMainQueue mainQueue;
    KindAuthorization authorization;
    test::ListedCameraDiscovery discovery;
    std::atomic<double> now{100.0};
    fs::path folder;
    std::shared_ptr<int> recorderParts = std::make_shared<int>(0);
    std::shared_ptr<VuzCaptureController> controller;
    std::vector<Status> statuses;
    std::vector<float> levels;
    std::vector<VuzPreviewImage> previews;
};

#define REQUIRE_SOUND_SERVER(f)                   \
    if (!test::PulseAudioServer::isInstalled()) { \
        GTEST_SKIP() << "no pulseaudio";          \
    }                                             \
    ASSERT_TRUE((f).server) << "the sound server did not start"

TEST(VuzCaptureLevel, NormalisesTheLoudestChannel) {
    struct Row {
        const char* name;
        std::vector<float> powers;
        float expected;
    };
    const Row rows[] = {
        {"no channel", {}, 0.0f},
        {"full scale", {0.0f}, 1.0f},
        {"above full scale", {6.0f, -80.0f}, 1.0f},
        {"the floor", {-60.0f}, 0.0f},
        {"below the floor", {-120.0f}, 0.0f},
        {"silence", {-HUGE_VALF}, 0.0f},
        {"half way, loudest channel", {-50.0f, -30.0f}, 0.5f},
        {"a channel that reads no number", {NAN, -30.0f}, 1.0f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(VuzCaptureController::normalizedPowerLevel(row.powers), row.expected)
            << row.name;
}

TEST(VuzCaptureController, RecordsTheMicrophoneIntoAQuickTimeMovie) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    // Sound only: the camera there is never opened.
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
    // A folder that does not exist yet, and a file there already.
    const fs::path url = f.folder / "assets" / "take.mov";
    fs::create_directories(url.parent_path());
    std::ofstream(url) << "an earlier file";

    EXPECT_EQ(f.recordedDuration(), 0.0);
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    EXPECT_FALSE(fs::exists(url));  // replaced by nothing until recording begins
    EXPECT_FALSE(f.controller->isMovieOutputRecording());
    EXPECT_EQ(f.authorization.asked.size(), 0u);
    // The level flows before anything is written: the sine of amplitude 0.5 is about -9 dB.
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return !f.levels.empty() && f.levels.back() > 0.7f; }));
    EXPECT_LT(f.levels.back(), 0.9f);

    ASSERT_EQ(textOf(f.begin()), "");
    EXPECT_TRUE(f.controller->isMovieOutputRecording());
    f.pump(std::chrono::milliseconds(1200));
    const double recorded = f.recordedDuration();
    EXPECT_GT(recorded, 0.9);
    EXPECT_LT(recorded, 2.0);

    const auto [written, error] = f.stop();
    ASSERT_EQ(textOf(error), "");
    EXPECT_EQ(written, url);
    EXPECT_FALSE(f.controller->isMovieOutputRecording());
    f.pump(std::chrono::milliseconds(50));
    const std::vector<Status> expected{Status::requestingPermission(), Status::starting(),
                                       Status::recording(url), Status::finishing(), Status::idle()};
    EXPECT_EQ(f.statuses, expected);
    EXPECT_EQ(f.levels.back(), 0.0f);  // the teardown drops the meter

    EXPECT_TRUE(f.previews.empty());
    const auto streams = test::probeMovieStreams(url, true);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codecType, "audio");
    EXPECT_EQ(streams[0].codecName, "aac");
    EXPECT_GT(streams[0].frames, 0);
    EXPECT_NEAR(test::probeMovieDuration(url), recorded, 0.35);

    // After the take: the same file again, nothing more recorded; no session to begin on.
    const auto again = f.stop();
    EXPECT_EQ(textOf(again.second), "");
    EXPECT_EQ(again.first, url);
    EXPECT_EQ(textOf(f.begin()),
              "Voice-over recording could not be configured: The capture session is not running.");
    EXPECT_NEAR(test::probeMovieDuration(url), recorded, 0.35);
    // The finished take is the owner's now: a cancel does not delete it.
    f.controller->cancel();
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.statuses.size() == expected.size() + 1; }));
    EXPECT_EQ(f.statuses.back(), Status::idle());
    EXPECT_TRUE(fs::exists(url));
}

TEST(VuzCaptureController, RecordsCameraAndSoundInOneMovieAndShowsThePreview) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    f.addCamera(test::lavfiCamera("other", "testsrc2=size=160x120:rate=30"));
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=320x240:rate=30"));
    const fs::path url = f.folder / "take.mov";

    ASSERT_EQ(textOf(f.prepare(Mode::audioAndWebcam, url, std::nullopt, "cam")), "");
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.previews.size() >= 3; }));
    for (const auto& image : f.previews) {
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.height, 240);
        EXPECT_EQ(image.pixelFormat, cameraPixelFormatBGRA);
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(image.pixels->size(), std::size_t(image.bytesPerRow) * 240);
    }
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(1500));
    const auto [written, error] = f.stop();
    ASSERT_EQ(textOf(error), "");
    EXPECT_EQ(written, url);

    const auto streams = test::probeMovieStreams(url, true);
    ASSERT_EQ(streams.size(), 2u);
    std::map<std::string, test::ProbedMovieStream> byType;
    for (const auto& stream : streams) byType[stream.codecType] = stream;
    ASSERT_TRUE(byType.count("video") && byType.count("audio"));
    EXPECT_EQ(byType["video"].codecName, "h264");
    EXPECT_EQ(byType["video"].width, 320);
    EXPECT_EQ(byType["video"].height, 240);
    // 30 frames a second at most, for about a second and a half.
    EXPECT_GT(byType["video"].frames, 20);
    EXPECT_LT(byType["video"].frames, 60);
    EXPECT_EQ(byType["audio"].codecName, "aac");
    EXPECT_NEAR(test::probeMovieDuration(url), 1.5, 0.5);
}

TEST(VuzCaptureController, ThrottlesLevelAndPreviewByTheClock) {
    VuzFixture f(VuzFixture::Microphone::pipe, false);
    REQUIRE_SOUND_SERVER(f);
    f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
    ASSERT_EQ(textOf(f.prepare(Mode::audioAndWebcam, f.folder / "take.mov")), "");
    // The clock stands still: one level and one image, however many buffers and frames come.
    f.pump(std::chrono::milliseconds(600));
    const auto count = [](const std::vector<float>& levels) {
        return std::count_if(levels.begin(), levels.end(), [](float l) { return l > 0; });
    };
    EXPECT_EQ(count(f.levels), 1);
    EXPECT_EQ(f.previews.size(), 1u);
    // The first level after a teardown is the first smoothing step of a -9 dB buffer.
    EXPECT_NEAR(f.levels.back(), 0.28f * (60.0f - 9.03f) / 60.0f, 0.01f);

    // Just under the intervals: still nothing; at them: one more of each.
    f.now = 100.0 + 0.049;
    f.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(count(f.levels), 1);
    f.now = 100.0 + 0.0834;
    f.pump(std::chrono::milliseconds(300));
    EXPECT_EQ(count(f.levels), 2);
    EXPECT_EQ(f.previews.size(), 2u);
    // Smoothing went on meanwhile: the second level is well above the first.
    EXPECT_GT(f.levels.back(), 0.6f);
}

TEST(VuzCaptureController, CancelDeletesTheTakeAndLeavesNothingToStop) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    const fs::path url = f.folder / "take.mov";
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(300));
    f.statuses.clear();
    f.controller->cancel();  // returns at once
    // The cancel's idle, then the stopped output's own.
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return f.statuses.size() >= 2; }));
    f.pump(std::chrono::milliseconds(100));
    EXPECT_EQ(f.statuses, (std::vector<Status>{Status::idle(), Status::idle()}));
    EXPECT_FALSE(fs::exists(url));
    EXPECT_FALSE(f.controller->isMovieOutputRecording());
    EXPECT_EQ(textOf(f.stop().second), "Voice-over recording failed: No active dub recording.");

    // The recorder takes the next take as if nothing had happened.
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(300));
    EXPECT_EQ(f.stop().first, url);
    EXPECT_TRUE(fs::exists(url));
}

TEST(VuzCaptureController, ASecondStopWhileFinishingGetsTheSameFile) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    const fs::path url = f.folder / "take.mov";
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(300));
    int answers = 0;
    std::vector<fs::path> urls;
    for (int i = 0; i < 2; ++i)
        f.controller->stop([&](const fs::path& written, std::exception_ptr error) {
            EXPECT_FALSE(error);
            urls.push_back(written);
            ++answers;
        });
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return answers == 2; }));
    f.pump(std::chrono::milliseconds(100));
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(urls, (std::vector<fs::path>{url, url}));
    EXPECT_EQ(std::count(f.statuses.begin(), f.statuses.end(), Status::finishing()), 1);
    EXPECT_EQ(std::count(f.statuses.begin(), f.statuses.end(), Status::idle()), 1);
}

TEST(VuzCaptureController, RefusedAccessEndsPreparingBeforeAnySessionWork) {
    using A = CaptureAuthorizationStatus;
    struct Row {
        const char* name;
        Mode mode;
        A audio;
        A video;
        bool answer;  // to a prompt
        const char* error;
        std::vector<CaptureMediaType> asked;
    };
    const Row rows[] = {
        {"microphone denied",
         Mode::audioOnly,
         A::denied,
         A::authorized,
         true,
         "Microphone access is required to record a dub.",
         {}},
        {"microphone restricted",
         Mode::audioAndWebcam,
         A::restricted,
         A::authorized,
         true,
         "Microphone access is required to record a dub.",
         {}},
        {"microphone prompt refused",
         Mode::audioOnly,
         A::notDetermined,
         A::authorized,
         false,
         "Microphone access is required to record a dub.",
         {CaptureMediaType::audio}},
        {"camera denied",
         Mode::audioAndWebcam,
         A::authorized,
         A::denied,
         true,
         "Camera access is required to record webcam with the dub.",
         {}},
        {"camera prompt refused",
         Mode::audioAndWebcam,
         A::authorized,
         A::notDetermined,
         false,
         "Camera access is required to record webcam with the dub.",
         {CaptureMediaType::video}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VuzFixture f;
        REQUIRE_SOUND_SERVER(f);
        f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30"));
        f.authorization.status = {{CaptureMediaType::audio, row.audio},
                                  {CaptureMediaType::video, row.video}};
        f.authorization.answer = {{CaptureMediaType::audio, row.answer},
                                  {CaptureMediaType::video, row.answer}};
        const fs::path url = f.folder / "never" / "take.mov";
        EXPECT_EQ(textOf(f.prepare(row.mode, url)), row.error);
        f.pump(std::chrono::milliseconds(100));
        EXPECT_EQ(f.statuses, std::vector<Status>{Status::requestingPermission()});
        EXPECT_EQ(f.authorization.asked, row.asked);
        EXPECT_TRUE(f.levels.empty());  // no session, no teardown
        EXPECT_FALSE(fs::exists(url.parent_path()));
    }

    // A granted prompt goes on; sound only never asks for the camera, even where it is denied.
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    f.authorization.status = {{CaptureMediaType::audio, A::notDetermined},
                              {CaptureMediaType::video, A::denied}};
    EXPECT_EQ(textOf(f.prepare(Mode::audioOnly, f.folder / "take.mov")), "");
    EXPECT_EQ(f.authorization.asked, std::vector<CaptureMediaType>{CaptureMediaType::audio});
    EXPECT_EQ(f.statuses,
              (std::vector<Status>{Status::requestingPermission(), Status::starting()}));
}

TEST(VuzCaptureController, SetUpFailuresAreThrownAndPublishedAsFailed) {
    using M = VuzFixture::Microphone;
    const char* notRunning =
        "Voice-over recording could not be configured: The capture session is not running.";
    const char* notPrepared = "Voice-over recording failed: No prepared dub recording.";
    struct Row {
        const char* name;
        M microphone;
        std::shared_ptr<CameraDevice> camera;  // camera mode when set
        bool noCamera;
        const char* error;
        // A set-up that failed before it took the file leaves nothing prepared.
        const char* beginError;
    };
    const Row rows[] = {
        {"no microphone (only an output's monitor)", M::none, nullptr, false,
         "No microphone is available on this computer.", notPrepared},
        {"no camera", M::sine, nullptr, true, "No camera is available on this computer.",
         notPrepared},
        {"a camera that does not open", M::sine,
         test::lavfiCamera("broken", "nosuchfilter=size=1x1"), false,
         "Voice-over recording could not be configured: The capture session failed to start.",
         notRunning},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VuzFixture f(row.microphone);
        REQUIRE_SOUND_SERVER(f);
        if (row.camera) f.addCamera(row.camera);
        const Mode mode = row.camera || row.noCamera ? Mode::audioAndWebcam : Mode::audioOnly;
        const fs::path url = f.folder / "take.mov";
        EXPECT_EQ(textOf(f.prepare(mode, url)), row.error);
        f.pump(std::chrono::milliseconds(50));
        EXPECT_EQ(f.statuses, (std::vector<Status>{Status::requestingPermission(),
                                                   Status::starting(), Status::failed(row.error)}));
        // Torn down: nothing to begin.
        EXPECT_EQ(textOf(f.begin()), row.beginError);
    }

    // The file system's own error, with its own text.
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    std::ofstream(f.folder / "file") << "not a folder";
    const auto thrown = f.prepare(Mode::audioOnly, f.folder / "file" / "take.mov");
    try {
        std::rethrow_exception(thrown);
    } catch (const fs::filesystem_error&) {
    } catch (...) {
        ADD_FAILURE() << "not the file system's error: " << textOf(thrown);
    }
    f.pump(std::chrono::milliseconds(50));
    EXPECT_EQ(f.statuses.back(), Status::failed(textOf(thrown)));
}

TEST(VuzCaptureController, BeginAndStopWithoutATakeAreRefused) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    EXPECT_EQ(textOf(f.begin()), "Voice-over recording failed: No prepared dub recording.");
    const auto [url, error] = f.stop();
    EXPECT_EQ(textOf(error), "Voice-over recording failed: No active dub recording.");
    EXPECT_TRUE(url.empty());
    f.pump(std::chrono::milliseconds(50));
    EXPECT_TRUE(f.statuses.empty());
}

TEST(VuzCaptureController, AnUnpluggedMicrophoneFallsBackToTheDefaultOne) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, f.folder / "take.mov", "gone_microphone")), "");
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return !f.levels.empty() && f.levels.back() > 0.5f; }));
}

TEST(VuzCaptureController, AMovieThatCannotBeWrittenFailsTheTake) {
    VuzFixture f;
    REQUIRE_SOUND_SERVER(f);
    const fs::path url = f.folder / "take.mov";
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    // Something else takes the file between prepare and begin.
    std::ofstream(url) << "someone else's";
    ASSERT_EQ(textOf(f.begin()), "");
    ASSERT_TRUE(f.mainQueue.runUntil([&] {
        return !f.statuses.empty() &&
               std::holds_alternative<Status::Failed>(f.statuses.back().value);
    }));
    const std::string message = std::get<Status::Failed>(f.statuses.back().value).message;
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_FALSE(f.controller->isMovieOutputRecording());
    EXPECT_EQ(f.statuses[2], Status::recording(url));
}

TEST(VuzCaptureController, ReleasingTheRecorderAnswersEveryWaitingCaller) {
    std::optional<std::exception_ptr> prepared;
    std::optional<std::string> stopped;
    {
        VuzFixture f;
        REQUIRE_SOUND_SERVER(f);
        const fs::path url = f.folder / "take.mov";
        ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
        ASSERT_EQ(textOf(f.begin()), "");
        f.pump(std::chrono::milliseconds(200));
        f.controller->stop(
            [&](const fs::path&, std::exception_ptr error) { stopped = textOf(error); });
        f.controller->prepare(Mode::audioOnly, url, {}, {},
                              [&](std::exception_ptr error) { prepared = error; });
        // The fixture lets go of the recorder and runs what it posted.
    }
    ASSERT_TRUE(stopped.has_value());
    ASSERT_TRUE(prepared.has_value());
}

TEST(VuzCaptureController, ADeviceLostWhileRecordingFailsTheTakeAndKeepsWhatWasWritten) {
    struct Row {
        const char* name;
        Mode mode;
        const char* reason;
    };
    const Row rows[] = {
        {"the microphone goes away", Mode::audioOnly, "The microphone was disconnected."},
        {"the camera stops giving frames", Mode::audioAndWebcam, "The camera was disconnected."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VuzFixture f(VuzFixture::Microphone::pipe);
        REQUIRE_SOUND_SERVER(f);
        // A camera whose pattern ends after a second and a half, as an unplugged one does.
        f.addCamera(test::lavfiCamera("cam", "testsrc2=size=160x120:rate=30:duration=1.5"));
        const fs::path url = f.folder / "take.mov";
        ASSERT_EQ(textOf(f.prepare(row.mode, url)), "");
        ASSERT_EQ(textOf(f.begin()), "");
        f.pump(std::chrono::milliseconds(700));
        if (row.mode == Mode::audioOnly) {
            ASSERT_EQ(std::system("pactl unload-module module-pipe-source >/dev/null 2>&1"), 0);
        }
        ASSERT_TRUE(f.mainQueue.runUntil([&] {
            return std::find(f.statuses.begin(), f.statuses.end(), Status::failed(row.reason)) !=
                   f.statuses.end();
        })) << (f.statuses.empty() ? 0 : f.statuses.back().value.index());
        EXPECT_FALSE(f.controller->isMovieOutputRecording());
        EXPECT_EQ(std::count(f.statuses.begin(), f.statuses.end(), Status::finishing()), 0);
        // The partial movie stays, readable, and is what a later stop names.
        EXPECT_GT(test::probeMovieDuration(url), 0.3);
        const auto [written, error] = f.stop();
        EXPECT_EQ(textOf(error), "");
        EXPECT_EQ(written, url);
    }
}

TEST(VuzCaptureController, AStopFinishesTheFileWhenTheSoundStopsComing) {
    VuzFixture f(VuzFixture::Microphone::pipe);
    REQUIRE_SOUND_SERVER(f);
    const fs::path url = f.folder / "take.mov";
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, url)), "");
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(300));
    // The microphone falls silent without going away: the stop waits for its sound a while.
    f.pipe.reset();
    std::optional<std::string> stopped;
    f.controller->stop([&](const fs::path&, std::exception_ptr error) { stopped = textOf(error); });
    f.pump(std::chrono::milliseconds(100));
    EXPECT_FALSE(stopped);
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return stopped.has_value(); }));
    // Without the sound catching up the file is finished as it stands, after a time limit.
    EXPECT_EQ(*stopped, "");
    EXPECT_GT(test::probeMovieDuration(url), 0.2);
}

TEST(VuzCaptureController, ATakeFinishingAfterTheNextPrepareLeavesTheNewSessionAlone) {
    VuzFixture f;  // the sine source: a stop waits up to two seconds for its sound
    REQUIRE_SOUND_SERVER(f);
    const fs::path first = f.folder / "first.mov", second = f.folder / "second.mov";
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, first)), "");
    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(2300));  // one block of sound has come
    std::optional<std::pair<fs::path, std::string>> firstStop;
    f.controller->stop([&](const fs::path& url, std::exception_ptr error) {
        firstStop = std::pair{url, textOf(error)};
    });
    // The next take is prepared while the first is still finishing.
    ASSERT_EQ(textOf(f.prepare(Mode::audioOnly, second)), "");
    ASSERT_TRUE(f.mainQueue.runUntil([&] { return firstStop.has_value(); }));
    EXPECT_EQ(firstStop->second, "");
    EXPECT_EQ(firstStop->first, first);
    EXPECT_FALSE(test::probeMovieStreams(first).empty());

    ASSERT_EQ(textOf(f.begin()), "");
    f.pump(std::chrono::milliseconds(500));
    EXPECT_TRUE(f.controller->isMovieOutputRecording());
    const auto [written, error] = f.stop();
    EXPECT_EQ(textOf(error), "");
    EXPECT_EQ(written, second);
    EXPECT_GT(test::probeMovieDuration(second), 0.3);
}

}  // namespace
}  // namespace vexelo
