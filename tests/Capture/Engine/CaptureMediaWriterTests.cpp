/*
 * Writes real movies in temporary folders with CaptureMediaWriter and reads them back with media
 * probes to compare tracks, lengths and frame counts. Made-up frames and sound share one time
 * line, and the helpers append them on the writer's own queue. A finish reports through a
 * callback, and a background rewrite of the movie may follow, so both are awaited before a file is
 * probed. Some tests call finishMovieWithinLimit directly, with an encoder fed at a set pace, to
 * check when a finish is cut off. The rest covers bit rate, queue length and the box that lets one
 * of several racing parties through.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CaptureMovieProbe.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureTimeoutBox.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

// Owns a fresh folder for one test and removes it with its contents on destruction, also when an
// ASSERT leaves the test early.
class MediaWriterFolder {
public:
    MediaWriterFolder() {
        // In the temporary folder TMPDIR names, as every test writes.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-writer-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        // mkdtemp has replaced the X's inside pattern, so the real name can only be read after the
        // call.
        m_path = pattern;
    }
    ~MediaWriterFolder() {
        // The overload with an error code does not throw for a failed removal, which a destructor
        // must not let out.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Test time 0 is host time 1000 s, so sound from just before the first frame, at -0.05, still has
// a positive time.
HostTime writerHostTime(double seconds) {
    return HostTime::fromSeconds(1000.0 + seconds);
}

// Makes a picture of one flat grey whose brightness follows its time, so neighbouring frames
// differ.
CaptureSampleBuffer writerFrame(double seconds, int width = 320, int height = 240) {
    auto image = CapturePixelBuffer::allocate(width, height, CapturePixelFormat::yuv420vBiPlanar);
    // Runs from 16 up to 215 and starts over each second: 0.5 s gives 100 + 16 = 116, 1.0 s gives
    // 16 again.
    const int shade = int(std::fmod(seconds * 200.0, 200.0)) + 16;
    // Plane 0 is the brightness. Plane 1 holds the colour, where 128 means none. The whole row
    // length is filled, padding included.
    for (std::size_t plane = 0; plane < 2; ++plane)
        std::memset(image->mutablePlaneData(plane), plane == 0 ? shade : 128,
                    std::size_t(image->plane(plane).bytesPerRow) * image->plane(plane).rows);
    return CaptureSampleBuffer(std::shared_ptr<const CapturePixelBuffer>(image),
                               {CaptureSampleTiming{HostTime::fromSeconds(1.0 / 30),
                                                    writerHostTime(seconds), std::nullopt}});
}

// Makes a stereo tone at 48 kHz; the default 480 frames last 10 ms. The duration in the timing
// follows from the frame count, so the two cannot disagree.
CaptureSampleBuffer writerAudio(double seconds, std::int64_t frames = 480) {
    auto audio = std::make_shared<CaptureAudioBuffer>();
    audio->frames = frames;
    audio->samples.resize(std::size_t(frames) * 2);
    // Left and right lie next to each other in one array and get the same value. The tone starts
    // anew in each buffer.
    for (std::int64_t i = 0; i < frames; ++i)
        audio->samples[std::size_t(i) * 2] = audio->samples[std::size_t(i) * 2 + 1] =
            0.5f * std::sin(float(i) * 0.05f);
    return CaptureSampleBuffer(std::shared_ptr<const CaptureAudioBuffer>(audio),
                               {CaptureSampleTiming{HostTime::fromSeconds(frames / 48000.0),
                                                    writerHostTime(seconds), std::nullopt}});
}

RecordingConfig writerConfig(RecordingAudioInputMode mode) {
    RecordingConfig config;
    // The same rate at which the tests space their frames, 1/30 s apart.
    config.frameRate = 30;
    config.audioMode = mode;
    return config;
}

// Appends on the writer's queue and waits. The callback fills a local variable that is returned
// right after, so this relies on appendVideo calling back before it returns.
CaptureVideoWriteResult appendFrame(CaptureMediaWriter& writer, const CaptureSampleBuffer& frame) {
    CaptureVideoWriteResult result;
    writer.queue().sync(
        [&] { writer.appendVideo(frame, [&](const CaptureVideoWriteResult& r) { result = r; }); });
    return result;
}

bool appendSound(CaptureMediaWriter& writer, const CaptureSampleBuffer& buffer,
                 CaptureAudioSource source) {
    // Stays false if the callback does not come, which then reads as sound not taken.
    bool live = false;
    writer.queue().sync([&] { writer.appendAudio(buffer, source, [&](bool b) { live = b; }); });
    return live;
}

// Blocks until the outcome is in and the rewrite is over. Probing straight after the outcome could
// meet a file that is still changing.
CaptureFinishOutcome finishWriter(CaptureMediaWriter& writer, double limit = 8.0) {
    std::promise<CaptureFinishOutcome> promise;
    // The promise is captured by reference, which holds because this function waits for it before
    // leaving.
    writer.finish(limit, [&](CaptureFinishOutcome outcome) { promise.set_value(outcome); });
    CaptureFinishOutcome outcome = promise.get_future().get();
    // The movie as it ends up: its index written at the end, after the finish.
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    return outcome;
}

TEST(CaptureMediaWriter, WritesVideoSystemAudioAndMicrophoneWithoutThePause) {
    MediaWriterFolder folder;
    const auto movie = folder.path() / "Demo.vexelo" / "recording.mov";
    auto clock = std::make_shared<RecordingPauseClock>();
    auto writer = std::make_shared<CaptureMediaWriter>(
        movie, writerConfig(RecordingAudioInputMode::both), clock);

    // Audio before the first frame has no session to go into.
    EXPECT_FALSE(appendSound(*writer, writerAudio(-0.05), CaptureAudioSource::system));
    // Sound alone sets no writer up. The picture size is not given to the constructor; it arrives
    // with the first frame.
    EXPECT_FALSE(writer->hasWriter());

    // Both ends of the pause are set before a frame is appended. What counts is the time of each
    // buffer, not the moment it is handed over.
    clock->pause(writerHostTime(0.8), Date{0.8});
    clock->resume(writerHostTime(1.3), Date{1.3});
    int appended = 0;
    int dropped = 0;
    int notWriting = 0;
    std::optional<HostTime> lastAppended;
    for (int i = 0; i < 60; ++i) {
        const double t = i / 30.0;
        const CaptureVideoWriteResult result = appendFrame(*writer, writerFrame(t));
        if (i == 0) {
            EXPECT_EQ(result.status, CaptureVideoWriteResult::Status::appended);
            EXPECT_EQ(result.width, 320);
            EXPECT_EQ(result.height, 240);
            EXPECT_EQ(result.sessionStartTime, writerHostTime(0));
            EXPECT_EQ(result.presentationTime, writerHostTime(0));
        }
        switch (result.status) {
            case CaptureVideoWriteResult::Status::appended:
                ++appended;
                // The last frame that really went in, at its time with the pause taken out. The
                // expected length is worked out from it, because frames after it may have been
                // dropped.
                lastAppended = result.presentationTime;
                break;
            // A busy encoder drops a frame rather than hold up the queue.
            case CaptureVideoWriteResult::Status::dropped:
                ++dropped;
                break;
            case CaptureVideoWriteResult::Status::notWriting:
                ++notWriting;
                EXPECT_FALSE(result.presentationTime);
                break;
            case CaptureVideoWriteResult::Status::failed:
                ADD_FAILURE() << result.message;
                break;
        }
        // Past the pause, times move back by its 0.5 s: the frame from 1.5 s is placed at 1.0 s.
        if (t >= 1.3 && result.presentationTime) {
            EXPECT_EQ(result.presentationTime, writerHostTime(t) - HostTime::fromSeconds(0.5));
        }
        for (int k = 0; k < 3; ++k) {
            const double at = t + k * 0.01;
            // The start belongs to the pause and the end does not, so a buffer at exactly 1.3 s is
            // taken.
            const bool paused = at >= 0.8 && at < 1.3;
            // Both sources get the same answer, since one clock serves them.
            EXPECT_EQ(appendSound(*writer, writerAudio(at), CaptureAudioSource::system), !paused);
            EXPECT_EQ(appendSound(*writer, writerAudio(at), CaptureAudioSource::microphone),
                      !paused);
        }
        // Gives the encoder some real time for each frame. Drops may still happen and are counted,
        // not treated as failures.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Frame 24 is at 0.8 s and frame 39 at 1.3 s, which leaves 24 to 38 inside the pause.
    EXPECT_EQ(notWriting, 15) << "frames at 0.8 s up to before 1.3 s";
    // 60 frames less the 15 in the pause; how they divide depends on the speed of the machine.
    EXPECT_EQ(appended + dropped, 45);
    ASSERT_TRUE(lastAppended);

    const CaptureFinishOutcome outcome = finishWriter(*writer);
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(outcome))
        << std::get<CaptureError>(outcome).what();
    EXPECT_EQ(std::get<std::filesystem::path>(outcome), movie);
    // A dropped frame never reaches the encoder, so only the appended ones may show up here.
    EXPECT_EQ(writer->encoderStatistics().videoFramesEncoded, appended);
    // After finishing began nothing more is appended.
    EXPECT_EQ(appendFrame(*writer, writerFrame(2.1)).status,
              CaptureVideoWriteResult::Status::notWriting);
    EXPECT_FALSE(appendSound(*writer, writerAudio(2.1), CaptureAudioSource::system));

    // 60 frames over 2 s less the half-second pause.
    const double recorded = (*lastAppended - writerHostTime(0)).seconds() + 1.0 / 30;
    // With the last frame in, this is 59/30 + 1/30 - 0.5 = 1.5 s. It is shorter if the last frames
    // were dropped, so only the upper bound is sure.
    EXPECT_LE(recorded, 1.5 + 1e-6);
    const auto streams = test::probeMovieStreams(movie);
    // The picture comes first, followed by one track for each of the two sound sources.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0].codecName, "h264");
    EXPECT_EQ(streams[0].width, 320);
    EXPECT_EQ(streams[0].height, 240);
    EXPECT_EQ(streams[0].packets, appended);
    EXPECT_NEAR(streams[0].duration, recorded, 0.04);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(streams[i].codecName, "aac") << i;
        // Audio ran to 2.02 s, paused half a second of it.
        EXPECT_NEAR(streams[i].duration, 1.52, 0.06) << i;
    }
}

// Sound from before the first frame is reported as not live, yet the part of it that reaches past
// that frame must still end up in the movie.
TEST(CaptureMediaWriter, SoundThatCameBeforeTheFirstFrameKeepsWhatReachesPastIt) {
    MediaWriterFolder folder;
    const auto movie = folder.path() / "recording.mov";
    auto writer = std::make_shared<CaptureMediaWriter>(
        movie, writerConfig(RecordingAudioInputMode::microphone),
        std::make_shared<RecordingPauseClock>());
    // A source that delivers ahead: a second of sound from just before the first frame, and a
    // buffer that lies wholly before it.
    EXPECT_FALSE(appendSound(*writer, writerAudio(-0.5), CaptureAudioSource::microphone));
    // Runs from -0.05 to 0.95 s. The answer is false because there is no session yet, but that
    // does not mean the buffer is lost.
    EXPECT_FALSE(appendSound(*writer, writerAudio(-0.05, 48000), CaptureAudioSource::microphone));
    for (int i = 0; i < 30; ++i)
        EXPECT_NE(appendFrame(*writer, writerFrame(i / 30.0)).status,
                  CaptureVideoWriteResult::Status::failed);
    // Joins the early buffer without a gap, as that one ends at -0.05 + 1 = 0.95 s.
    EXPECT_TRUE(appendSound(*writer, writerAudio(0.95), CaptureAudioSource::microphone));
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(finishWriter(*writer)));
    const auto streams = test::probeMovieStreams(movie);
    ASSERT_EQ(streams.size(), 2u);
    // From the first frame on: 0.95 s of the early buffer and the 10 ms after it.
    EXPECT_NEAR(streams[1].startTime, 0.0, 1e-3);
    // The tolerance is a little more than one AAC frame, which is 1024 samples or about 21 ms at
    // 48 kHz.
    EXPECT_NEAR(streams[1].duration, 0.96, 0.025);
}

TEST(CaptureMediaWriter, AudioModesChooseTheTracks) {
    struct Case {
        RecordingAudioInputMode mode;
        bool system;
        bool microphone;
        std::size_t streams;
    };
    // One stream for the picture and one for each source the mode takes.
    const Case cases[] = {
        {RecordingAudioInputMode::off, false, false, 1},
        {RecordingAudioInputMode::system, true, false, 2},
        {RecordingAudioInputMode::microphone, false, true, 2},
    };
    for (const Case& c : cases) {
        MediaWriterFolder folder;
        const auto movie = folder.path() / "recording.mov";
        auto writer = std::make_shared<CaptureMediaWriter>(movie, writerConfig(c.mode),
                                                           std::make_shared<RecordingPauseClock>());
        for (int i = 0; i < 10; ++i) {
            EXPECT_NE(appendFrame(*writer, writerFrame(i / 30.0)).status,
                      CaptureVideoWriteResult::Status::failed);
            // A source outside the mode is turned away with false while the movie goes on being
            // written.
            EXPECT_EQ(appendSound(*writer, writerAudio(i / 30.0), CaptureAudioSource::system),
                      c.system);
            EXPECT_EQ(appendSound(*writer, writerAudio(i / 30.0), CaptureAudioSource::microphone),
                      c.microphone);
        }
        ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(finishWriter(*writer)));
        const auto streams = test::probeMovieStreams(movie);
        ASSERT_EQ(streams.size(), c.streams);
        EXPECT_EQ(streams[0].codecType, "video");
        for (std::size_t i = 1; i < streams.size(); ++i) EXPECT_EQ(streams[i].codecType, "audio");
    }
}

TEST(CaptureMediaWriter, NeverReplacesAnExistingMovie) {
    MediaWriterFolder folder;
    const auto movie = folder.path() / "recording.mov";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // writer looks.
    std::ofstream(movie) << "an earlier take";
    auto writer = std::make_shared<CaptureMediaWriter>(
        movie, writerConfig(RecordingAudioInputMode::off), std::make_shared<RecordingPauseClock>());
    // The second round meets a writer whose setup has already failed, and it must give the same
    // answer.
    for (int i = 0; i < 2; ++i) {
        const CaptureVideoWriteResult result = appendFrame(*writer, writerFrame(i / 30.0));
        EXPECT_EQ(result.status, CaptureVideoWriteResult::Status::failed);
        // rfind from position 0 can match only at the start, so this checks for a prefix.
        EXPECT_EQ(result.message.rfind("Asset writer setup failed: ", 0), 0u) << result.message;
        EXPECT_NE(result.message.find("already exists"), std::string::npos) << result.message;
        // The picture size is reported along with the failure.
        EXPECT_EQ(result.width, 320);
    }
    const CaptureFinishOutcome outcome = finishWriter(*writer);
    ASSERT_TRUE(std::holds_alternative<CaptureError>(outcome));
    // A setup that failed earlier shows up at the finish as writerFinishFailed, not as a movie.
    EXPECT_EQ(std::get<CaptureError>(outcome).kind(), CaptureError::Case::writerFinishFailed);
    // The refusal is only worth something if the older file still has its content.
    std::ifstream kept(movie);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an earlier take");
}

TEST(CaptureMediaWriter, FinishingWithoutFramesIsAFailureAndWritesNothing) {
    MediaWriterFolder folder;
    const auto movie = folder.path() / "recording.mov";
    auto clock = std::make_shared<RecordingPauseClock>();
    auto writer = std::make_shared<CaptureMediaWriter>(
        movie, writerConfig(RecordingAudioInputMode::system), clock);
    // A first frame inside a pause, or one without a picture, sets nothing up.
    clock->pause(writerHostTime(0), Date{0});
    EXPECT_EQ(appendFrame(*writer, writerFrame(0.1)).status,
              CaptureVideoWriteResult::Status::notWriting);
    clock->resume(writerHostTime(0.2), Date{0.2});
    // Has a timing but a null picture, so there is no size to set a writer up with.
    const CaptureSampleBuffer noPicture(std::shared_ptr<const CapturePixelBuffer>{},
                                        {CaptureSampleTiming{{}, writerHostTime(0.3), {}}});
    EXPECT_EQ(appendFrame(*writer, noPicture).status, CaptureVideoWriteResult::Status::notWriting);
    EXPECT_FALSE(writer->hasWriter());
    // Nor is there a movie to rewrite: the take's hold on its package goes before the stop
    // hears of the finish, so that the stop finds its package let go of.
    auto hold = std::make_shared<int>(0);
    // Watches the hold without keeping it alive.
    const std::weak_ptr<int> held = hold;
    MovieFinishLimits limits;
    // Moved, not copied: a reference left in this test would keep the hold alive and the check
    // below could never pass.
    limits.heldWhileIndexed = std::move(hold);
    std::promise<std::pair<CaptureFinishOutcome, bool>> finished;
    // Whether the hold is gone is read inside the callback, as it has to be gone by then and not
    // merely some time later.
    writer->finish(std::move(limits), [&](CaptureFinishOutcome outcome) {
        finished.set_value({std::move(outcome), !held.expired()});
    });
    const auto [outcome, stillHeld] = finished.get_future().get();
    ASSERT_TRUE(std::holds_alternative<CaptureError>(outcome));
    EXPECT_EQ(std::get<CaptureError>(outcome).kind(), CaptureError::Case::writerFinishFailed);
    EXPECT_FALSE(stillHeld) << "the hold outlived a finish with no movie to rewrite";
    // The finish did not create an empty movie either.
    EXPECT_FALSE(std::filesystem::exists(movie));
}

// The constructor accepts the rate; the refusal comes with the first frame, as a failed result and
// before a file exists.
TEST(CaptureMediaWriter, RefusesAFrameRateAtOrBelowZero) {
    for (std::int64_t rate : {0, -30}) {
        // A new folder for each rate, so a file left by one round cannot mislead the next.
        MediaWriterFolder folder;
        RecordingConfig config = writerConfig(RecordingAudioInputMode::off);
        config.frameRate = rate;
        auto writer = std::make_shared<CaptureMediaWriter>(folder.path() / "recording.mov", config,
                                                           std::make_shared<RecordingPauseClock>());
        const CaptureVideoWriteResult result = appendFrame(*writer, writerFrame(0));
        EXPECT_EQ(result.status, CaptureVideoWriteResult::Status::failed) << rate;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "recording.mov")) << rate;
    }
}

TEST(CaptureMediaWriter, BitRateFollowsQualityAndFrameRate) {
    RecordingConfig config;
    config.frameRate = 60;
    config.quality.value = RecordingEncodingQuality::custom{18};
    // 1920 x 1080 is 2,073,600 pixels. The first case expects 10 bits for each of them, 20,736,000
    // in all, the second 2.5, which is 5,184,000.
    EXPECT_EQ(CaptureMediaWriter::videoAverageBitRate(1920, 1080, config), 1920 * 1080 * 5 * 2);
    config.frameRate = 30;
    config.quality.value = RecordingEncodingQuality::smallFile{};
    EXPECT_EQ(CaptureMediaWriter::videoAverageBitRate(1920, 1080, config), 5184000);
}

TEST(CaptureMediaWriter, EncoderQueueHoldsTwoSecondsWithinItsMemory) {
    struct Case {
        std::int64_t width, height, rate;
        int frames;
    };
    // A 1920 x 1080 picture takes 1.5 bytes a pixel, 3,110,400 bytes, so 192 x 2^20 bytes hold 64.
    // At 30 frames a second two seconds need only 60, at 60 they would need 120 and memory
    // decides. At 3840 x 2160 there is room for 16. Two seconds at one frame a second would be 2,
    // which is raised to 8.
    for (const Case& c : {Case{1280, 720, 30, 60}, Case{1920, 1080, 30, 60},
                          // 192 MB of pictures, less than two seconds
                          Case{1920, 1080, 60, 64}, Case{3840, 2160, 30, 16},
                          // never fewer than 8
                          Case{7680, 4320, 30, 8}, Case{640, 480, 1, 8}}) {
        const int frames = screenMovieVideoQueueLimit(c.width, c.height, c.rate);
        EXPECT_EQ(frames, c.frames) << c.width << "x" << c.height << "@" << c.rate;
        // The memory bound gives way to the minimum: 8 pictures of 7680 x 4320 take about 398
        // million bytes, so the check leaves that case out.
        if (frames > 8) EXPECT_LE(double(frames) * c.width * c.height * 1.5, 192.0 * (1 << 20));
    }
}

// A movie whose encoder is held back on purpose: its frames reach it one at a time, `interval`
// apart, once its finish began (through the finish's hold), so that the finish progresses at the
// test's pace, whatever the machine's. `soundSeconds` of a microphone's sound are queued before
// it, which their own encoder drains in a moment. The hold ends once the frames are in or the
// writer no longer writes (the finish was cut off).
struct PacedMovie {
    // The caller has to reset this after the finish, so that the test itself no longer keeps the
    // movie alive.
    std::shared_ptr<MovieFileWriter> movie;
    // Meant to be passed on as the finish's hold; until it runs, the movie has received no frames.
    std::function<void()> hold;
};

PacedMovie pacedMovie(const std::filesystem::path& url, int frames,
                      std::chrono::milliseconds interval, double soundSeconds = 0) {
    constexpr int width = 320;
    constexpr int height = 240;
    MovieVideoTrackSettings video;
    video.width = width;
    video.height = height;
    video.averageBitRate = 2'000'000;
    video.preset = "veryfast";
    video.threads = 1;
    // Each frame is encoded as it comes, not held for the ones after it.
    video.lookahead = 1;
    // 100 buffers of 10 ms for each second of sound.
    const int soundBuffers = int(soundSeconds * 100);
    MovieWriterLimits limits;
    // The sound is queued in one go without waiting for space, so the queue must take all of it: 4
    // s are 400 buffers.
    limits.audioQueue = std::max(64, soundBuffers);
    std::vector<MovieAudioTrackSettings> sound;
    // Without sound the movie has no audio track at all, so a finish does not have to deal with an
    // empty one.
    if (soundBuffers > 0) sound.push_back({48000, 2, 192000, "microphone"});
    auto movie = std::make_shared<MovieFileWriter>(
        url, video, sound, limits, MovieContainer::quickTime, MovieLayout::fragmented);
    // Writing and the session are both started before the first append, since samples are placed
    // on the session's time line.
    movie->startWriting();
    movie->startSession(0);
    for (int i = 0; i < soundBuffers; ++i) {
        const CaptureSampleBuffer buffer = writerAudio(i / 100.0);
        MovieAudioSamples samples;
        samples.samples = buffer.audioBuffer()->samples.data();
        samples.frames = buffer.audioBuffer()->frames;
        // In nanoseconds, 10,000,000 for each 10 ms buffer.
        samples.presentationTime = std::int64_t(i) * 10'000'000;
        // samples.samples is a bare pointer. The local buffer goes away at the end of this round,
        // so the storage has to keep the memory alive for the encoder.
        samples.storage = buffer.audioBuffer();
        EXPECT_TRUE(movie->appendAudio(0, std::move(samples))) << "sound " << i;
    }
    // The hold must not own the movie; with a strong reference inside it the movie would live for
    // as long as the hold does.
    std::weak_ptr<MovieFileWriter> weak = movie;
    auto hold = [weak, frames, interval] {
        // A fixed seed gives each run the same noise.
        std::uint32_t seed = 12345;
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(interval);
            // Owns the movie only while one frame is put in, and is let go before the next sleep.
            const auto movie = weak.lock();
            if (!movie || movie->status() != MovieFileWriter::Status::writing) return;
            // 320 x 240 x 3 / 2 = 115,200 bytes, the brightness plane followed by the half-height
            // colour plane.
            auto pixels = std::make_shared<std::vector<std::uint8_t>>(width * height * 3 / 2);
            for (std::uint8_t& p : *pixels) {
                seed = seed * 1664525u + 1013904223u;
                p = std::uint8_t(seed >> 24);
            }
            MovieVideoFrame frame;
            frame.width = width;
            frame.height = height;
            frame.planes[0] = pixels->data();
            // Colour starts after the 76,800 bytes of brightness and has the same row length with
            // half as many rows.
            frame.planes[1] = pixels->data() + width * height;
            frame.bytesPerRow[0] = frame.bytesPerRow[1] = width;
            // In nanoseconds. The 64-bit product is formed before the division, so frame 1 is at
            // 33,333,333 and the rounding does not add up over the frames.
            frame.presentationTime = std::int64_t(i) * 1'000'000'000 / 30;
            // Keeps the pixels alive for as long as the encoder holds the frame, which can be
            // longer than this round.
            frame.storage = pixels;
            // A full queue refuses the frame, which is then offered again. Each wait is bounded,
            // so the status is looked at regularly and a finish that was cut off ends the loop.
            while (!movie->appendVideo(frame) &&
                   movie->status() == MovieFileWriter::Status::writing)
                movie->waitForVideoSpace(std::chrono::milliseconds(100));
        }
    };
    return {std::move(movie), std::move(hold)};
}

// A finish is cut off for going without progress, not for taking long: one that keeps encoding
// for longer than the limit ends whole, and only the bound in all cuts it off, leaving what it
// wrote as a movie of the length it reports.
TEST(CaptureMediaWriter, AFinishThatProgressesIsNotCutOffButTheBoundInAllHolds) {
    constexpr int frames = 30;
    // 3.6 s of encoding, a frame each 0.12 s, against a limit of 2 s without progress.
    constexpr auto interval = std::chrono::milliseconds(120);
    // Far longer than the 0.12 s between frames, so neither case should run into this limit.
    constexpr double stallSeconds = 2.0;
    struct Case {
        const char* name;
        double totalSeconds;
        bool completes;
    };
    // The frames need 3.6 s. 120 s is out of reach, while 2.5 s ends in the middle of them.
    for (const Case& c : {Case{"progressing", 120.0, true}, Case{"past the bound", 2.5, false}}) {
        SCOPED_TRACE(c.name);
        MediaWriterFolder folder;
        const auto url = folder.path() / "recording.mov";
        PacedMovie paced = pacedMovie(url, frames, interval);
        std::promise<CaptureFinishOutcome> promise;
        // Taken before the call, so that the time spent feeding the frames counts as part of the
        // finish.
        const auto began = std::chrono::steady_clock::now();
        finishMovieWithinLimit(paced.movie, url, {stallSeconds, c.totalSeconds, paced.hold},
                               [&](CaptureFinishOutcome outcome) { promise.set_value(outcome); });
        const CaptureFinishOutcome outcome = promise.get_future().get();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("%s: the finish took %.2f s\n", c.name, seconds);
        // Drops the test's own reference before waiting for the rewrite and opening the file.
        paced.movie.reset();
        EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
        if (c.completes) {
            ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(outcome));
            // Longer than the limit without progress: a limit on the finish's time would have
            // cut it off.
            EXPECT_GT(seconds, stallSeconds + 1.0);
            // Counts the frames in the file itself; ending whole means that none of the 30 is
            // missing.
            EXPECT_EQ(test::probeMovieStreams(url, true).front().frames, frames);
        } else {
            // Being cut off has an outcome of its own, neither a finished movie nor an error, and
            // it names the file left behind.
            const auto* left = std::get_if<CaptureUnfinishedMovie>(&outcome);
            ASSERT_TRUE(left);
            EXPECT_EQ(left->url, url);
            // Well above the bound of 2.5 s, to leave room for a slow machine, but it still shows
            // that the cut ends the wait.
            EXPECT_LT(seconds, 7.0);
            ASSERT_TRUE(left->lengthOnDisk);
            // All 30 frames would make 1 s, so a shorter length shows that some were left out.
            EXPECT_LT(*left->lengthOnDisk, frames / 30.0);
            // The movie plays to the length reported.
            EXPECT_NEAR(test::probeMovieDuration(url), *left->lengthOnDisk, 0.1);
            EXPECT_LT(test::probeMovieStreams(url, true).front().frames, frames);
        }
    }
}

// A take is as long as its picture, whether its finish completed or was cut off with frames still
// queued: sound that runs on past the last frame is no part of it.
TEST(CaptureMediaWriter, ATakeLastsAsLongAsItsPictureWhenItsSoundRunsOn) {
    {
        SCOPED_TRACE("finished");
        MediaWriterFolder folder;
        const auto url = folder.path() / "recording.mov";
        auto writer = std::make_shared<CaptureMediaWriter>(
            url, writerConfig(RecordingAudioInputMode::microphone),
            std::make_shared<RecordingPauseClock>());
        // A second of pictures, and 1.6 s of sound.
        int frame = 0;
        // 160 buffers of 10 ms make 1.6 s of sound.
        for (int i = 0; i < 160; ++i) {
            const double t = i / 100.0;
            // Puts in each frame once the sound has reached its time, so both advance together.
            // After frame 29 only sound follows, for about 0.6 s.
            for (; frame < 30 && frame / 30.0 <= t; ++frame)
                ASSERT_NE(appendFrame(*writer, writerFrame(frame / 30.0)).status,
                          CaptureVideoWriteResult::Status::failed);
            appendSound(*writer, writerAudio(t), CaptureAudioSource::microphone);
        }
        ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(finishWriter(*writer)));
        const MediaFileInfo probed = probeMediaFile(url, MediaProbeReach::samplesEnd);
        ASSERT_TRUE(probed.pictureSamplesEnd && probed.samplesEnd);
        // Makes sure that the file really has the longer sound; without it the length check below
        // would prove nothing.
        EXPECT_GT(*probed.samplesEnd, *probed.pictureSamplesEnd + 0.4) << "the sound runs on";
        ASSERT_TRUE(writer->movieLength());
        // The length has to be near 1 s, where the picture ends, and not near 1.6 s. The tolerance
        // is slightly more than one frame of 1/30 s.
        EXPECT_NEAR(*writer->movieLength(), *probed.pictureSamplesEnd, 0.04);
    }
    {
        SCOPED_TRACE("cut off");
        MediaWriterFolder folder;
        const auto url = folder.path() / "recording.mov";
        // Frames still coming when the bound in all cuts the finish off.
        PacedMovie paced = pacedMovie(url, 120, std::chrono::milliseconds(120), 4.0);
        std::promise<CaptureFinishOutcome> promise;
        // 120 frames at 0.12 s would take 14.4 s. The bound of 1.5 s lets in about 12, some 0.4 s
        // of picture, against 4 s of sound queued beforehand. With a frame each 0.12 s the limit
        // of 1 s without progress should not be what ends it.
        finishMovieWithinLimit(paced.movie, url, {1.0, 1.5, paced.hold},
                               [&](CaptureFinishOutcome outcome) { promise.set_value(outcome); });
        const CaptureFinishOutcome outcome = promise.get_future().get();
        paced.movie.reset();
        EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
        const auto* left = std::get_if<CaptureUnfinishedMovie>(&outcome);
        ASSERT_TRUE(left) << "the frames were all in within the bound";
        const MediaFileInfo probed = probeMediaFile(url, MediaProbeReach::samplesEnd);
        // Both values are optional and are dereferenced below, so the test stops here if the probe
        // found no end.
        ASSERT_TRUE(probed.pictureSamplesEnd && probed.samplesEnd);
        EXPECT_GT(*probed.samplesEnd, *probed.pictureSamplesEnd + 0.4) << "the sound runs on";
        ASSERT_TRUE(left->lengthOnDisk);
        // The reported length follows the few pictures that got in, even though the sound in the
        // file goes on after them.
        EXPECT_NEAR(*left->lengthOnDisk, *probed.pictureSamplesEnd, 0.1);
    }
}

TEST(CaptureTimeoutBox, OnlyTheFirstOfRacingPartiesResumes) {
    // Repeated with a new box each time, because a single round might never let the two threads
    // meet.
    for (int round = 0; round < 50; ++round) {
        // Atomic, as the callback runs on whichever thread wins.
        std::atomic<int> resumed{0};
        std::atomic<int> value{-1};
        CaptureTimeoutBox<int> box([&](int v) {
            ++resumed;
            value = v;
        });
        std::thread a([&] { box.resumeOnce(1); });
        std::thread b([&] { box.resumeOnce(2); });
        a.join();
        b.join();
        // A late call is told so by false, and its value must not reach the callback.
        EXPECT_FALSE(box.resumeOnce(3));
        EXPECT_EQ(resumed, 1);
        // Either thread may win; what matters is that the value comes from one of them and not
        // from the late third call.
        EXPECT_TRUE(value == 1 || value == 2);
        EXPECT_TRUE(box.didResume());
    }
}

}  // namespace
}  // namespace vexelo
