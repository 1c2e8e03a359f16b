/*
 * Checks an audio pass that runs beside the export on a thread of its own. The pass body gets a
 * token and a progress callback from the pass object, while the exporting thread polls with
 * throwIfFailed, hands on a cancel with forwardCancel and collects the result with finish. The
 * tests block or spin inside the body to fix the order in which the two threads act.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Vexelo/Export/Pipeline/ExportAudioPassThread.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {
namespace {

// Finishes the pass with an empty progress callback and turns what it throws into text, so a test
// can compare the message.
std::string finishFailure(ExportAudioPassThread& pass, const ExportCancellationToken* token) {
    try {
        pass.finish(token, {});
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// Spins until the pass's own token is cancelled, as the mixdown and the copy loop poll theirs.
void waitForCancel(const ExportCancellationToken* token) {
    while (!token->isCancelled()) std::this_thread::yield();
}

// The 0.88 after 0.9 must not come through. How many values arrive depends on timing, so only
// their order, the last one and the thread are checked.
TEST(ExportAudioPassThread, ProgressIsReportedRisingOnTheThreadThatFinishes) {
    std::vector<double> seen;
    std::vector<std::thread::id> threads;
    ExportAudioPassThread pass([](const ExportCancellationToken*, const ExportProgress& report) {
        for (const double value : {0.85, 0.9, 0.88, 0.95, 0.99}) report(value);
    });
    pass.finish(nullptr, [&](double value) {
        seen.push_back(value);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.back(), 0.99);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ExportAudioPassThread, AnErrorIsHeldUntilThePassHasEndedThenPassesUnchanged) {
    std::promise<void> release;
    // A shared_future can be copied into the pass body, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    ExportAudioPassThread pass([released](const ExportCancellationToken*, const ExportProgress&) {
        released.wait();
        throw std::runtime_error("mix exploded");
    });
    EXPECT_NO_THROW(pass.throwIfFailed()) << "still running";
    release.set_value();
    EXPECT_EQ(finishFailure(pass, nullptr), "mix exploded");
    // The error is kept after finish has thrown it, so a later check still fails.
    EXPECT_THROW(pass.throwIfFailed(), std::runtime_error);
}

TEST(ExportAudioPassThread, TheExportsCancelReachesAPassThatWaitsForIt) {
    ExportCancellationToken exportToken;
    ExportAudioPassThread pass([](const ExportCancellationToken* token, const ExportProgress&) {
        waitForCancel(token);
        throw TimelineExportError::cancelled();
    });
    ExportCancellationToken untouched;
    pass.forwardCancel(&untouched);
    pass.forwardCancel(nullptr);
    EXPECT_NO_THROW(pass.throwIfFailed());
    exportToken.cancel();
    // The body spins on the pass's own token, so finish must hand the export's cancel on to it or
    // it would never return.
    EXPECT_EQ(finishFailure(pass, &exportToken), "Export cancelled.");
}

TEST(ExportAudioPassThread, AnExportThatEndsEarlyStopsItsPassBeforeGoingOn) {
    bool stopped = false;
    {
        // Neither finish nor a cancel is called: leaving the block has to cancel the body and wait
        // for it, or stopped could still be false below.
        ExportAudioPassThread pass(
            [&](const ExportCancellationToken* token, const ExportProgress&) {
                waitForCancel(token);
                stopped = true;
                throw TimelineExportError::cancelled();
            });
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace vexelo
