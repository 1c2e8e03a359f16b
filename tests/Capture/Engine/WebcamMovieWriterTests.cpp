/*
 * Feeds a webcam movie writer synthetic frames on a made-up clock and checks both what it reports
 * for each frame and the file it leaves. The frame helper stamps each image through the host time
 * helper, and the pause clock shared with the writer takes its pause on the same scale. Finishing
 * goes through one helper that waits for the callback and for the background rewrite, so a movie
 * must not be probed before it returns.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "CaptureMovieProbe.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Capture/Engine/WebcamMovieWriter.h"
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo {
namespace {

// Declare it before the writer that uses it: locals are destroyed in reverse order, so the folder
// goes last.
class WebcamWriterFolder {
public:
    WebcamWriterFolder() {
        // In the temporary folder TMPDIR names, as every test writes.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-webcam-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
        // call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~WebcamWriterFolder() {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The 500 s base keeps times before zero positive: -0.5 becomes 499.5 s.
HostTime webcamHostTime(double seconds) {
    return HostTime::fromSeconds(500.0 + seconds);
}

// A camera frame as the camera layer delivers it, stamped on arrival.
CaptureSampleBuffer webcamFrame(double seconds, int width = 320, int height = 180) {
    CameraSampleBuffer frame;
    frame.width = width;
    frame.height = height;
    // Rows carry no padding: 320 pixels make 1280 bytes, and 180 rows 230400.
    frame.bytesPerRow = width * 4;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = std::uint8_t(i * 7);
    frame.pixels = pixels;
    return CaptureSampleBuffer::fromCamera(frame, webcamHostTime(seconds));
}

// Blocks this thread until the callback has run, so the callback must come from within finish() or
// from another thread.
CaptureFinishOutcome finishWebcam(WebcamMovieWriter& writer) {
    std::promise<CaptureFinishOutcome> promise;
    writer.finish(8.0, [&](CaptureFinishOutcome outcome) { promise.set_value(outcome); });
    CaptureFinishOutcome outcome = promise.get_future().get();
    // The movie as it ends up: its index written at the end, after the finish.
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    return outcome;
}

TEST(WebcamMovieWriter, WritesHEVCFromTheScreenMoviesStartWithoutThePause) {
    WebcamWriterFolder folder;
    const auto movie = folder.path() / "webcam.mov";
    auto clock = std::make_shared<RecordingPauseClock>();
    WebcamMovieWriter writer(movie, clock);
    clock->pause(webcamHostTime(0.0), Date{0});
    const auto paused = writer.handleWebcamSample(webcamFrame(0.1), webcamHostTime(-0.5));
    EXPECT_FALSE(paused.sawSample);
    EXPECT_FALSE(writer.hasWriter()) << "a paused frame sets nothing up";
    // The first frame kept, at 0.4 s, lies 0.9 s after the screen start at -0.5 s; less the 0.4 s
    // pause, that gives the 0.5 s expected below.
    clock->resume(webcamHostTime(0.4), Date{0.4});

    int appended = 0;
    for (int i = 0; i < 30; ++i) {
        const auto outcome =
            writer.handleWebcamSample(webcamFrame(0.4 + i / 30.0), webcamHostTime(-0.5));
        EXPECT_TRUE(outcome.sawSample);
        EXPECT_FALSE(outcome.recordingError);
        // Counted from the outcomes, not assumed to be 30; the writer's own count and the file's
        // packets must both match it.
        appended += outcome.appended;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(writer.sessionStarted());
    EXPECT_EQ(writer.framesAppended(), appended);
    const CaptureFinishOutcome outcome = finishWebcam(writer);
    // The message is evaluated only on failure; std::get would throw on an outcome that holds a
    // path.
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(outcome))
        << std::get<CaptureError>(outcome).what();

    const auto streams = test::probeMovieStreams(movie);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codecName, "hevc");
    EXPECT_EQ(streams[0].width, 320);
    EXPECT_EQ(streams[0].height, 180);
    EXPECT_EQ(streams[0].packets, appended);
    // The session began at the screen movie's start, 0.5 s before it; the 0.4 s pause is out.
    EXPECT_NEAR(streams[0].startTime, 0.5, 0.02);
}

TEST(WebcamMovieWriter, StartsAtItsOwnFirstFrameWithoutAScreenStart) {
    WebcamWriterFolder folder;
    const auto movie = folder.path() / "webcam.mov";
    WebcamMovieWriter writer(movie, std::make_shared<RecordingPauseClock>());
    // With no screen start given, the first frame's 1.0 s becomes zero in the movie.
    for (int i = 0; i < 5; ++i) writer.handleWebcamSample(webcamFrame(1.0 + i / 30.0), {});
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(finishWebcam(writer)));
    const auto streams = test::probeMovieStreams(movie);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_NEAR(streams[0].startTime, 0.0, 0.001);
}

TEST(WebcamMovieWriter, AnExistingCameraMovieIsReportedNeverReplaced) {
    WebcamWriterFolder folder;
    const auto movie = folder.path() / "webcam.mov";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the writer sees it.
    std::ofstream(movie) << "the first segment's camera";
    WebcamMovieWriter writer(movie, std::make_shared<RecordingPauseClock>());
    // The second frame checks that the error is reported again, not just once.
    for (int i = 0; i < 2; ++i) {
        const auto outcome = writer.handleWebcamSample(webcamFrame(i / 30.0), {});
        EXPECT_TRUE(outcome.sawSample);
        ASSERT_TRUE(outcome.recordingError);
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(outcome.recordingError->rfind("Webcam writer setup failed: ", 0), 0u);
    }
    EXPECT_FALSE(writer.hasWriter());
    // Even with no writer set up, finish() has to call back, or the helper would wait forever.
    const CaptureFinishOutcome outcome = finishWebcam(writer);
    EXPECT_TRUE(std::holds_alternative<CaptureError>(outcome));
    std::ifstream kept(movie);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the first segment's camera");
}

TEST(WebcamMovieWriter, BitRateIsFourBitsAPixel) {
    // 1280 × 720 is 921600 pixels, times 4 is 3686400.
    EXPECT_EQ(WebcamMovieWriter::webcamAverageBitRate(1280, 720), 3686400);
}

}  // namespace
}  // namespace vexelo
