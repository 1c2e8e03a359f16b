/*
 * Runs the export's frame pacer and startExportWriting against a scripted writer and a hand-moved
 * clock, so no encoder or real waiting is involved. A test scripts the writer's answers or hooks
 * the clock's pauses, then calls waitForFrame and appendFrame for each index in turn. Results are
 * read from what the writer recorded, the reported progress, the pacer's timing, the error text
 * and whether the movie file still exists.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../../Support/TestMedia.h"
#include "ScriptedExportWriter.h"
#include "Vexelo/Export/Pipeline/ExportFramePacing.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {
namespace {

using export_pipeline_test::ManualExportClock;
using export_pipeline_test::ScriptedExportWriter;

// The pacer made here works on these members directly, so a test can change the writer, the clock
// or the token between two calls and the pacer sees it.
struct PacingFixture : ::testing::Test {
    ScriptedExportWriter writer;
    ManualExportClock time;
    ExportCancellationToken token;
    std::vector<double> progress;
    // Its own: another process running these tests at once must not remove the movie.
    testmedia::TemporaryFolder scratch;
    // Built from scratch, so it must stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path movie = scratch / "movie.mov";
    PixelBuffer frame{4, 4};

    void SetUp() override {
        // A real file has to exist, or a test could not tell a movie removed by a cancel from one
        // that was never there.
        std::ofstream(movie) << "partial";
        // Moves the scripted status from unknown to writing, the state of an export under way.
        writer.startWriting();
    }

    // The pacer gets the token's address, and its progress callback and clock point back into the
    // fixture, so it must not outlive the test.
    ExportFramePacer pacer(std::int64_t frames) {
        return ExportFramePacer(
            writer, movie, &token, [this](double p) { progress.push_back(p); }, frames,
            time.clock());
    }
    // Turns a thrown export error into its text. Other exception types pass through and fail the
    // test, and a run that throws nothing gives a text that matches no expected message.
    std::string failureOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const TimelineExportError& error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(PacingFixture, FramesAreAppendedInOrderWithProgressUpTo085) {
    auto p = pacer(100);
    for (std::int64_t i = 0; i < 100; ++i) {
        p.waitForFrame(i);
        p.appendFrame(frame, i);
    }
    ASSERT_EQ(writer.appendedFrames.size(), 100u);
    EXPECT_EQ(writer.appendedFrames.front(), 0);
    EXPECT_EQ(writer.appendedFrames.back(), 99);
    ASSERT_EQ(progress.size(), 100u);
    // Progress counts the frames already appended: the first report is 1/100 of 0.85, and index 49
    // is the 50th frame, 50/100 of 0.85 = 0.425.
    EXPECT_DOUBLE_EQ(progress.front(), 0.0085);
    EXPECT_DOUBLE_EQ(progress[49], 0.425);
    EXPECT_DOUBLE_EQ(progress.back(), 0.85);
    // The test never marks the video finished; the pacer does so once the last of its 100 frames
    // is in.
    EXPECT_TRUE(writer.videoFinished);
}

TEST_F(PacingFixture, StartingReportsZeroAndTakesAudioOnlyWhenNeeded) {
    ScriptedExportWriter fresh;
    std::vector<double> reported;
    startExportWriting(fresh, true, [&](double p) { reported.push_back(p); });
    EXPECT_TRUE(fresh.hasAudioInput());
    EXPECT_EQ(reported, std::vector<double>{0});

    ScriptedExportWriter refusing;
    refusing.acceptsAudioInput = false;
    // A writer that refuses the audio input does not stop the export: writing starts without
    // sound. The empty progress callback is allowed too.
    startExportWriting(refusing, true, {});
    EXPECT_FALSE(refusing.hasAudioInput());
    EXPECT_EQ(refusing.status(), ExportWriterStatus::writing);

    ScriptedExportWriter silent;
    startExportWriting(silent, false, {});
    EXPECT_FALSE(silent.hasAudioInput());

    ScriptedExportWriter broken;
    broken.startSucceeds = false;
    // Without an error text from the writer the message falls back to "unknown".
    EXPECT_EQ(failureOf([&] { startExportWriting(broken, false, {}); }),
              "Export writer failed: unknown");
    broken.error = "disk full";
    EXPECT_EQ(failureOf([&] { startExportWriting(broken, false, {}); }),
              "Export writer failed: disk full");
}

TEST_F(PacingFixture, ATokenCancelledBeforeTheFirstFrameAppendsNothingAndRemovesTheMovie) {
    token.cancel();
    auto p = pacer(10);
    EXPECT_EQ(failureOf([&] { p.waitForFrame(0); }), "Export cancelled.");
    EXPECT_TRUE(writer.appendedFrames.empty());
    EXPECT_TRUE(writer.cancelled);
    EXPECT_FALSE(std::filesystem::exists(movie));
}

TEST_F(PacingFixture, ACancelWhileTheWriterIsBusyIsSeenAtTheNextPoll) {
    writer.videoReady = [] { return false; };
    time.onPause = [&] {
        // The pause is counted before this hook runs, so the token is cancelled during the third
        // pause. The poll that follows must notice it, which is why no fourth pause is expected.
        if (time.pauses == 3) token.cancel();
    };
    auto p = pacer(10);
    EXPECT_EQ(failureOf([&] { p.waitForFrame(0); }), "Export cancelled.");
    EXPECT_EQ(time.pauses, 3);
    EXPECT_FALSE(std::filesystem::exists(movie));
}

TEST_F(PacingFixture, AWriterThatStopsWhileWaitingIsReportedByItsState) {
    struct Case {
        const char* name;
        ExportWriterStatus status;
        std::optional<std::string> error;
        std::string expected;
    };
    // The writer's own text is used only for the failed state; the cancelled case carries an error
    // to show that it is left out of the message.
    const Case cases[] = {
        {"failed without error", ExportWriterStatus::failed, std::nullopt,
         "Export writer failed: video input failed"},
        {"failed with error", ExportWriterStatus::failed, "encoder crashed",
         "Export writer failed: encoder crashed"},
        {"completed", ExportWriterStatus::completed, std::nullopt,
         "Export writer failed: video writer ended unexpectedly while waiting for readiness"},
        {"cancelled", ExportWriterStatus::cancelled, "ignored",
         "Export writer failed: video writer ended unexpectedly while waiting for readiness"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The writer is shared by all cases and the previous one left it in an ended state, so it
        // has to be writing again.
        writer.currentStatus = ExportWriterStatus::writing;
        writer.error = c.error;
        writer.videoReady = [] { return false; };
        // The status changes during the first pause, so each wait begins on a healthy writer and
        // meets the end while polling.
        time.onPause = [&] { writer.currentStatus = c.status; };
        auto p = pacer(10);
        EXPECT_EQ(failureOf([&] { p.waitForFrame(0); }), c.expected);
        EXPECT_FALSE(writer.cancelled);
        EXPECT_TRUE(std::filesystem::exists(movie)) << "only a cancel removes the movie";
    }
}

TEST_F(PacingFixture, ARefusedAppendFailsWithTheWritersText) {
    writer.refuseFrame = 1;
    auto p = pacer(3);
    p.waitForFrame(0);
    p.appendFrame(frame, 0);
    p.waitForFrame(1);
    EXPECT_EQ(failureOf([&] { p.appendFrame(frame, 1); }),
              "Export writer failed: failed to append video frame");
    // The same index is refused again, this time with a text of the writer's own, which replaces
    // the general one.
    writer.error = "queue closed";
    EXPECT_EQ(failureOf([&] { p.appendFrame(frame, 1); }), "Export writer failed: queue closed");
}

TEST_F(PacingFixture, SlowFramesAreCountedAboveFortyFiveMillisecondsAndWaitingIsNotFrameTime) {
    // Frame times 45 ms, 45.01 ms, 10 ms (after a 100 ms wait for the writer), 60 ms.
    const double frameTimes[] = {0.045, 0.04501, 0.010, 0.060};
    int busy = 0;
    // With busy at 1 the first question gets false and the next true, so frame 2 waits for exactly
    // one pause of 100 ms. At 0 or below the answer stays true.
    writer.videoReady = [&] { return busy-- <= 0; };
    time.onPause = [&] { time.seconds += 0.1; };
    auto p = pacer(4);
    for (int i = 0; i < 4; ++i) {
        if (i == 2) busy = 1;
        p.waitForFrame(i);
        // Time added between the end of the wait and the append is what counts as the frame's own.
        time.seconds += frameTimes[i];
        p.appendFrame(frame, i);
    }
    // 45.01 ms and 60 ms count as slow; 45 ms is the limit itself and does not.
    EXPECT_EQ(p.timing().slowFrameCount, 2);
    // The last frame is not in the sum; the average covers all four.
    EXPECT_NEAR(p.timing().accumulatedMilliseconds, 45 + 45.01 + 10, 1e-6);
    EXPECT_NEAR(p.timing().lastFrameMilliseconds(), 60, 1e-6);
    // The average adds the last frame to the sum of 100.01 ms: 160.01 / 4 = 40.0025 ms.
    EXPECT_NEAR(p.timing().averageFrameMilliseconds(4), (45 + 45.01 + 10 + 60) / 4, 1e-6);
}

}  // namespace
}  // namespace vexelo
