/*
 * Drives the last step of an export with a scripted writer, a hand-driven clock and a small text
 * file in place of the movie. The step runs the audio pass if there is one, finishes the writer,
 * then has the movie completed and reports the final progress. The tests read the order of these
 * from a shared list of events, and check what a cancel or a failure leaves on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../../Support/TestMedia.h"
#include "ScriptedExportWriter.h"
#include "Vexelo/Audio/Processing/AudioProcessorError.h"
#include "Vexelo/Export/Pipeline/ExportFinish.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {
namespace {

using export_pipeline_test::ManualExportClock;
using export_pipeline_test::ScriptedExportWriter;

struct FinishFixture : ::testing::Test {
    ScriptedExportWriter writer;
    ManualExportClock time;
    ExportCancellationToken token;
    std::vector<std::string> events;
    // Its own: another process running these tests at once must not remove the movie.
    testmedia::TemporaryFolder scratch;
    std::filesystem::path movie = scratch / "movie.mp4";
    ExportFinishing finishing;

    // The audio pass is left unset, so a test that does not assign one finishes a movie without
    // sound. The writer and token are passed by address and belong to the fixture.
    void SetUp() override {
        std::ofstream(movie) << "frames";
        writer.startWriting();
        finishing.writer = &writer;
        finishing.movieFile = movie;
        finishing.token = &token;
        finishing.frameCount = 4;
        finishing.progress = [this](double p) { events.push_back(std::to_string(p)); };
        finishing.completeMovie = [this] { events.push_back("complete"); };
    }

    std::string failure() {
        try {
            finishExport(finishing, time.clock());
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(FinishFixture, WithoutAudioTheMovieIsFinishedMovedAndProgressGoesToOne) {
    EXPECT_EQ(failure(), "no failure");
    EXPECT_TRUE(writer.finished);
    // The movie is completed before 1.0 is reported, so full progress means the movie is in place.
    // The file still exists below because this completeMovie merely records its call.
    EXPECT_EQ(events, (std::vector<std::string>{"complete", std::to_string(1.0)}));
    EXPECT_TRUE(std::filesystem::exists(movie));
}

TEST_F(FinishFixture, ACancelAfterTheLastFrameRemovesTheMovie) {
    token.cancel();
    EXPECT_EQ(failure(), "Export cancelled.");
    EXPECT_TRUE(writer.cancelled);
    EXPECT_FALSE(writer.finished);
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_TRUE(events.empty());
}

TEST_F(FinishFixture, AWriterThatFailsBeforeOrAfterFinishingIsReported) {
    writer.statusAfterFinish = ExportWriterStatus::failed;
    EXPECT_EQ(failure(), "Export writer failed: unknown");
    EXPECT_TRUE(events.empty()) << "a failed movie is never moved into place";

    // The second half fails the writer beforehand. finished is reset so that the last check can
    // show that a writer already failed is not asked to finish.
    writer.currentStatus = ExportWriterStatus::failed;
    writer.error = "The movie file could not be written: No space left on device";
    writer.finished = false;
    EXPECT_EQ(failure(),
              "Export writer failed: The movie file could not be written: No space left on device");
    EXPECT_FALSE(writer.finished);
}

TEST_F(FinishFixture, AnAudioPassCancelIsACancelAndItsOtherErrorsPassUnchanged) {
    finishing.audioPass = [] { throw TimelineExportError::cancelled(); };
    EXPECT_EQ(failure(), "Export cancelled.");
    EXPECT_TRUE(writer.cancelled);
    EXPECT_FALSE(std::filesystem::exists(movie));

    // The first half removed the movie and cancelled the writer, so both are put back before the
    // next error is tried.
    std::ofstream(movie) << "frames";
    writer.cancelled = false;
    writer.currentStatus = ExportWriterStatus::writing;
    const std::string mixFailure = AudioProcessorError::processingFailed("Cancelled.").what();
    // The text says cancelled but the error is of another type: it must pass through as a failure,
    // without cancelling the writer.
    finishing.audioPass = [] { throw AudioProcessorError::processingFailed("Cancelled."); };
    EXPECT_EQ(failure(), mixFailure);
    EXPECT_FALSE(writer.cancelled);
    EXPECT_FALSE(writer.finished);
}

TEST_F(FinishFixture, AnAudioPassRunsBeforeTheFinishAndTheTokenIsLeftToIt) {
    bool ran = false;
    finishing.audioPass = [&] { ran = !writer.finished; };
    // With an audio pass set, finishExport does not act on the token itself, so a cancelled token
    // alone lets the movie finish.
    token.cancel();  // seen by the audio pass only; this one ignores it
    EXPECT_EQ(failure(), "no failure");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(writer.finished);
}

TEST(ExportSummaryLine, PrintsTwoDecimals) {
    // Values are rounded, not cut off: 12.3456 prints as 12.35.
    EXPECT_EQ(exportSummaryLine(300, 12.3456, 2, 4567.891),
              "Export summary frames=300 avgFrameMs=12.35 slowFrames=2 totalMs=4567.89");
    EXPECT_EQ(exportSummaryLine(1, 0, 0, 0),
              "Export summary frames=1 avgFrameMs=0.00 slowFrames=0 totalMs=0.00");
}

}  // namespace
}  // namespace vexelo
