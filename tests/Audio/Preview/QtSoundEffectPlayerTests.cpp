#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "../../Capture/PulseAudioServer.h"
#include "../Sounds/SoundCueTestCatalog.h"
#include "Vexelo/Audio/Preview/PreviewSoundEffectPlayback.h"
#include "Vexelo/Audio/Preview/QtSoundEffectPlayer.h"
#include "Vexelo/Audio/Preview/SoundEffectWAVFile.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace qt_sound_effect_player_tests {

// A WAV file's bytes with the given format chunk fields around `data`.
std::string wavBytes(std::uint16_t tag, int channels, int rate, int bits, const std::string& data,
                     bool extensible = false) {
    std::string fmt;
    auto put = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(fmt, extensible ? 0xFFFE : tag, 2);
    put(fmt, static_cast<std::uint32_t>(channels), 2);
    put(fmt, static_cast<std::uint32_t>(rate), 4);
    put(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(fmt, static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(fmt, static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        put(fmt, 22, 2);
        put(fmt, static_cast<std::uint32_t>(bits), 2);
        put(fmt, 0, 4);
        put(fmt, tag, 2);
        fmt += std::string(14, '\0');
    }
    std::string body = "WAVE";
    body += "fmt ";
    put(body, static_cast<std::uint32_t>(fmt.size()), 4);
    body += fmt;
    body += "LIST";  // a chunk the reader skips
    put(body, 3, 4);
    body += "abc";
    body += '\0';
    body += "data";
    put(body, static_cast<std::uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    put(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

TEST(SoundEffectWAVFile, ReadsEveryPlainFormatAsFloats) {
    const float half = 0.5f;
    std::string floatData(reinterpret_cast<const char*>(&half), 4);
    floatData += floatData;
    struct Row {
        const char* name;
        std::string bytes;
        int channels;
        std::vector<float> samples;
    };
    const Row rows[] = {
        {"16-bit", wavBytes(1, 1, 48000, 16, std::string("\x00\x40\x00\xC0", 4)), 1, {0.5f, -0.5f}},
        {"8-bit", wavBytes(1, 1, 8000, 8, std::string("\xC0\x40", 2)), 1, {0.5f, -0.5f}},
        {"24-bit",
         wavBytes(1, 1, 44100, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6)),
         1,
         {0.5f, -0.5f}},
        {"32-bit float stereo", wavBytes(3, 2, 48000, 32, floatData), 2, {0.5f, 0.5f}},
        {"extensible 16-bit",
         wavBytes(1, 1, 48000, 16, std::string("\x00\x40", 2), true),
         1,
         {0.5f}},
        {"a trailing partial frame is left out",
         wavBytes(1, 2, 48000, 16, std::string("\x00\x40\x00\x40\x00", 5)),
         2,
         {0.5f, 0.5f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto wav = SoundEffectWAVFile::parse(row.bytes);
        EXPECT_EQ(wav.channels, row.channels);
        EXPECT_EQ(wav.samples, row.samples);
    }
}

TEST(SoundEffectWAVFile, RefusesWhatItCannotPlay) {
    for (const std::string& bytes :
         {std::string("not a wave file at all"), wavBytes(1, 1, 48000, 12, "\x00\x40"),
          wavBytes(2, 1, 48000, 16, "\x00\x40"), wavBytes(1, 0, 48000, 16, "\x00\x40"),
          wavBytes(1, 1, 48000, 16, "").substr(0, 36)}) {
        EXPECT_THROW(SoundEffectWAVFile::parse(bytes), SoundEffectPlayerError);
    }
    EXPECT_THROW(SoundEffectWAVFile::read("/nonexistent/sound.wav"), SoundEffectPlayerError);
}

// Records the null sink's monitor on a thread while the main thread runs Qt's event loop, and
// gives the largest absolute sample heard. A recording of a fixed length listens for `seconds`
// from its start; one that waits for a sound listens until it hears `heardLevel`, then `seconds`
// more, and gives up after `deadline` seconds: a player may start late on a loaded machine, and
// a fixed window then ended before its sound came.
class MonitorRecorder {
public:
    explicit MonitorRecorder(double seconds, float heardLevel = 0, double deadline = 10)
        : m_wakeUp(std::make_unique<QObject>()) {
        pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 1};
        pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                            480 * sizeof(float)};
        int error = 0;
        m_stream = pa_simple_new(nullptr, "vexelo-test", PA_STREAM_RECORD, "vexelo_null.monitor",
                                 "monitor", &format, nullptr, &attr, &error);
        if (!m_stream) return;
        const int blocks = static_cast<int>(seconds * 100);
        const int lastBlock = static_cast<int>(deadline * 100);
        m_thread = std::thread([this, blocks, lastBlock, heardLevel] {
            float block[480];
            int left = heardLevel > 0 ? -1 : blocks;
            for (int i = 0; i < lastBlock && left != 0; ++i) {
                if (pa_simple_read(m_stream, block, sizeof block, nullptr) < 0) break;
                float blockPeak = 0;
                for (float s : block) blockPeak = std::max(blockPeak, std::abs(s));
                m_peak = std::max(m_peak.load(), blockPeak);
                if (left < 0 && blockPeak >= heardLevel) left = blocks;
                if (left > 0) --left;
            }
            m_done = true;
            // Ends the event loop of peakAfterRecording; dropped if the recorder is gone first.
            QMetaObject::invokeMethod(
                m_wakeUp.get(),
                [this] {
                    if (m_loop) m_loop->quit();
                },
                Qt::QueuedConnection);
        });
    }
    ~MonitorRecorder() {
        if (m_thread.joinable()) m_thread.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    bool isRecording() const { return m_stream != nullptr; }
    // Runs the event loop until the recording ends.
    float peakAfterRecording() {
        if (!m_stream) return m_peak;
        QEventLoop loop;
        m_loop = &loop;
        if (!m_done) loop.exec();
        m_loop = nullptr;
        return m_peak;
    }

private:
    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_done = false;
    std::atomic<float> m_peak = 0;
    // Lives on the main thread; the recording thread's wake-up runs there.
    std::unique_ptr<QObject> m_wakeUp;
    QEventLoop* m_loop = nullptr;
};

class QtSoundEffectPlayerOnPulseAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // It outlives Qt's audio engines: the kernel ends it once the process has gone.
        if (test::PulseAudioServer::isInstalled())
            server = test::PulseAudioServer::startUntilExit(false);
        // Qt's audio output reads PULSE_SERVER when it first connects, so the server comes
        // first.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "AudioPreviewTests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << "no PulseAudio server could be started";
    }
    static test::PulseAudioServer* server;
    testmedia::TemporaryFolder folder;
};
test::PulseAudioServer* QtSoundEffectPlayerOnPulseAudio::server = nullptr;

TEST_F(QtSoundEffectPlayerOnPulseAudio, PlaysTheFileAtItsVolume) {
    // A second of a 440 Hz tone at half scale.
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 48000; ++i)
        tone.push_back(static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * 440 * i / 48000.0)));
    testmedia::writeWAV(folder / "tone.wav", 48000, 1, tone);
    auto player = makeQtSoundEffectPlayer(folder / "tone.wav");

    MonitorRecorder silence(0.3);
    ASSERT_TRUE(silence.isRecording());
    EXPECT_LT(silence.peakAfterRecording(), 0.01f);

    MonitorRecorder recorder(0.5, 0.01f);
    player->stop();
    player->setCurrentTime(0);
    player->setVolume(0.5f);
    ASSERT_TRUE(player->play());
    const float peak = recorder.peakAfterRecording();
    EXPECT_NEAR(peak, 0.25f, 0.03f);
    player->stop();
}

// The whole road of a cue: the catalogue's generated click file, the pool of Qt players and the
// sink.
TEST_F(QtSoundEffectPlayerOnPulseAudio, PlaysAPlannedClickCue) {
    const auto catalog = cuetest::loadCueTestCatalog(folder / "resources");
    setApplicationResourcesDirectory(folder / "resources");
    setApplicationCachesDirectory(folder / "caches");
    PreviewSoundEffectPlayback playback(catalog, makeQtSoundEffectPlayer);
    TimelineProject project;
    project.inPoint = 0;
    project.outPoint = 10;
    project.masterVolume = 1;
    project.clickEvents = {{1.0, 0.5, 0.5}};

    MonitorRecorder recorder(0.3, 0.01f);
    ASSERT_TRUE(recorder.isRecording());
    playback.playDueSoundEffects(0.9, true, project);
    playback.playDueSoundEffects(1.05, true, project);
    EXPECT_EQ(playback.soundEffectPreviewError, std::nullopt);
    EXPECT_EQ(playback.soundEffectNextNodeIndex.at("vexel-click-001"), 1);
    EXPECT_GT(recorder.peakAfterRecording(), 0.05f);
    playback.stopSoundEffectPlayers();
}

}  // namespace qt_sound_effect_player_tests
}  // namespace vexelo
