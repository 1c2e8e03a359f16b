#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "../../../Capture/PulseAudioServer.h"
#include "../../../Support/TestMedia.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace preview_sound_tests {

// Everything the null sink's monitor plays, mono, from when it is made until it is read.
class MonitorRecording {
public:
    MonitorRecording() {
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 1};
        pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            480 * sizeof(float)};
        int error = 0;
        m_stream = pa_simple_new(nullptr, "vexelo-test", PA_STREAM_RECORD, "vexelo_null.monitor",
                                 "monitor", &format, nullptr, &attr, &error);
        if (!m_stream) return;
        m_thread = std::thread([this] {
            float block[480];
            while (!m_stop && pa_simple_read(m_stream, block, sizeof block, nullptr) >= 0) {
                std::lock_guard lock(m_mutex);
                m_samples.insert(m_samples.end(), block, block + 480);
            }
        });
    }
    ~MonitorRecording() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    bool isRecording() const { return m_stream != nullptr; }
    std::vector<float> samples() {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::vector<float> m_samples;
};

void runEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class PreviewSoundOnPulseAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (test::PulseAudioServer::isInstalled())
            server = test::PulseAudioServer::start(false).release();
        // Qt's audio output reads PULSE_SERVER when it first connects, so the server comes
        // first, and the preview's output after the application.
        static int argc = 1;
        static char name[] = "EditorPlaybackSoundTests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        PreviewAudioOutput::shared().shutDown();
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << "no PulseAudio server could be started";
    }
    static test::PulseAudioServer* server;
    testmedia::TemporaryFolder folder;
};
test::PulseAudioServer* PreviewSoundOnPulseAudio::server = nullptr;

// The editor's playback as the window runs it: a recording with a 440 Hz tone (amplitude 1/8)
// whose one audio track the project plays at half volume is heard on the sound device, at that
// volume from the first playback on, for as long as it plays; the playhead follows the device.
TEST_F(PreviewSoundOnPulseAudio, APlayingProjectIsHeardAtItsTrackVolume) {
    ASSERT_TRUE(testmedia::makeMovie(folder / "rec.mp4", 6, true));
    TimelineProject project;
    project.packageURL = folder.path();
    project.mediaURL = folder / "rec.mp4";
    project.duration = 6;
    project.sourceDuration = 6;
    TimelineTrack screen;
    screen.id = "screen";
    screen.kind = TimelineTrackKind::screencast;
    screen.isVisible = true;
    TimelineTrack sound;
    sound.id = "system";
    sound.kind = TimelineTrackKind::audio;
    sound.isVisible = true;
    project.tracks = {screen, sound};
    project.trackClips = {TimelineTrackClip{
        .id = Uuid::random(), .trackID = "screen", .start = 0, .end = 6, .sourceEnd = 6}};
    project.trackAudioSettings["system"].masterVolume = 0.5;

    TimelineEditorStore store(project);
    TimelineEditorState state;
    EditorPlaybackSession session(store, state, {}, {});
    session.appear();
    // A fresh null sink may take a second or two before it takes sound at its pace.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    bool playing = false;
    while (!playing && std::chrono::steady_clock::now() < deadline) {
        const double before = PreviewAudioOutput::shared().clock();
        runEventLoopFor(200);
        playing = PreviewAudioOutput::shared().isRunning() &&
                  PreviewAudioOutput::shared().clock() - before > 0.15;
    }
    ASSERT_TRUE(playing) << "the sound device does not play";

    MonitorRecording recording;
    ASSERT_TRUE(recording.isRecording());
    const double clockAtStart = PreviewAudioOutput::shared().clock();
    session.controller().togglePlayback();
    session.controller().startPlaybackLoop();
    runEventLoopFor(2500);
    const double playhead = store.project().playhead;
    const double clockNow = PreviewAudioOutput::shared().clock();
    const double picture = session.controller().screenPlayer()->currentTime().seconds();
    session.controller().pausePlayback();
    runEventLoopFor(200);

    const std::vector<float> heard = recording.samples();
    std::size_t first = 0;
    while (first < heard.size() && std::abs(heard[first]) < 0.01f) ++first;
    ASSERT_LT(first + 48'000 * 3 / 2, heard.size()) << "less than 1.5 s of sound was heard";
    // Every tenth of a second from 0.1 s to 1.5 s after the sound began is the tone at half of
    // ffmpeg's amplitude: no gap, no second at the movie's own gain.
    for (int tenth = 1; tenth < 15; ++tenth) {
        const float* block = heard.data() + first + tenth * 4800;
        double sum = 0;
        for (int i = 0; i < 4800; ++i) sum += double(block[i]) * block[i];
        EXPECT_NEAR(std::sqrt(sum / 4800), 0.5 * 0.125 / std::sqrt(2.0), 0.008)
            << "at " << tenth / 10.0 << " s";
    }
    // The playhead moved on with the device's clock, and the picture with it.
    EXPECT_GT(playhead, 1.5);
    EXPECT_NEAR(playhead, clockNow - clockAtStart, 0.25);
    EXPECT_NEAR(picture, playhead, 0.05);
}

}  // namespace preview_sound_tests
}  // namespace vexelo
