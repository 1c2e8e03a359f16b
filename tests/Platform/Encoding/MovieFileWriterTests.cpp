/*
 * Writes short movies of silence into temporary folders and checks how a writer ends and what
 * names its tracks keep. Both tests start the writer, open a session at time 0, append a fifth of
 * a second of sound and then finish; no picture is appended. The finish status comes through a
 * completion, which passes it to the test's thread by a promise. The first test gives that
 * completion the only reference to the writer, while the second keeps the writer on the stack and
 * probes the file after it is gone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

// A completion that holds the last reference to its writer lets go of it on the encoder's own
// thread, as a recording's stop can when everything else has already let go: the writer must
// end there without waiting for the thread it runs on.
TEST(MovieFileWriter, ACompletionThatLetsGoOfTheLastReferenceEndsTheWriter) {
    // The process id keeps test processes running at the same time out of each other's folders; a
    // leftover from an earlier process with the same id is cleared first.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-movie-writer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "sound.mov";
    {
        auto writer = std::make_shared<MovieFileWriter>(file, MovieVideoTrackSettings{},
                                                        std::vector{MovieAudioTrackSettings{}});
        writer->startWriting();
        writer->startSession(0);
        // A fifth of a second at 48 kHz is 9600 frames; with two floats a frame the buffer holds
        // 19200.
        const auto silence = std::make_shared<std::vector<float>>(48000 / 5 * 2, 0.0f);
        MovieAudioSamples samples;
        samples.samples = silence->data();
        samples.frames = 48000 / 5;
        // `samples` is a bare pointer, so `storage` shares ownership of the buffer behind it.
        samples.storage = silence;
        ASSERT_TRUE(writer->appendAudio(0, samples));

        std::promise<MovieFinishStatus> finished;
        // Taken before the capture below moves `writer` out and leaves the local pointer null.
        MovieFileWriter* raw = writer.get();
        raw->finishWriting(
            [writer = std::move(writer), &finished](MovieFinishStatus status) mutable {
                // The reference goes before the promise is set, so a ready future also shows that
                // the writer's destructor returned. A destructor that waited for its own thread
                // would leave the promise unset.
                writer.reset();
                finished.set_value(status);
            });
        auto outcome = finished.get_future();
        // The time limit turns a completion that never comes into a failed assertion.
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const MovieFinishStatus status = outcome.get();
        EXPECT_TRUE(status.completed) << status.failureReason;
    }
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove_all(folder);
}

// Readers tell a movie's sound tracks apart by their names, whatever their order.
TEST(MovieFileWriter, AudioTracksKeepTheirNames) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vexelo-movie-names-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "named.mov";
    {
        MovieAudioTrackSettings microphone;
        microphone.name = "microphone";
        MovieAudioTrackSettings system;
        system.name = "system_audio";
        // The middle track keeps its default name, between two named ones, so a name that slipped
        // to a neighbour would show.
        MovieFileWriter writer(file, MovieVideoTrackSettings{},
                               std::vector{microphone, MovieAudioTrackSettings{}, system});
        writer.startWriting();
        writer.startSession(0);
        const auto silence = std::make_shared<std::vector<float>>(48000 / 5 * 2, 0.0f);
        for (int track = 0; track < 3; ++track) {
            MovieAudioSamples samples;
            samples.samples = silence->data();
            samples.frames = 48000 / 5;
            samples.storage = silence;
            ASSERT_TRUE(writer.appendAudio(track, samples));
        }
        std::promise<MovieFinishStatus> finished;
        writer.finishWriting([&](MovieFinishStatus status) { finished.set_value(status); });
        auto outcome = finished.get_future();
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const MovieFinishStatus status = outcome.get();
        ASSERT_TRUE(status.completed) << status.failureReason;
    }
    const MediaFileInfo info = probeMediaFile(file);
    ASSERT_EQ(info.audioStreamNames.size(), 3u);
    EXPECT_EQ(info.audioStreamNames[0], "microphone");
    // Whatever name the reader gives the unnamed track is accepted, as long as it is not one of
    // the others'.
    EXPECT_NE(info.audioStreamNames[1], "microphone");
    EXPECT_NE(info.audioStreamNames[1], "system_audio");
    EXPECT_EQ(info.audioStreamNames[2], "system_audio");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexelo
