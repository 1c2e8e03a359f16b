/*
 * Checks how MenuBarState turns a call into a request on VexelRequestBus and how the caller hears
 * back. The bus is joined by direct Qt connections, so a slot in the test plays the serving window
 * and runs inside the request call. Depending on what that slot does, the completion fires during
 * the call, later when a kept request is resolved, or when the request is dropped. An agent stop
 * differs: the state holds its completion until completeAgentStop delivers the path. The remaining
 * tests cover state checks that refuse a call before it is posted, the confirmation flag, the
 * queue of projects to open, and change signals.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/VexelRecordingRequests.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"

namespace vexelo {
namespace menubarstatetests {

// Builds the one Qt application object on first use and hands back the same one afterwards.
// QCoreApplication keeps references to argc and argv, so both are static and outlive it. The
// object is never deleted, so its destructor does not run while other statics are being torn down.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "MenuBarStateTests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Collects outcomes in arrival order, so a test can tell unanswered (empty), answered once, and
// answered twice apart.
template <class Result>
struct Answers {
    std::vector<VexelRequestOutcome<Result>> outcomes;
    // The returned callback captures this, so the Answers object must stay in place and outlive
    // any request that may still call it.
    VexelRequestCompletion<Result> completion() {
        return [this](VexelRequestOutcome<Result> outcome) { outcomes.push_back(outcome); };
    }
    // Uses at(), so asking for the text of an answer that never came throws instead of reading
    // past the end.
    std::string message(std::size_t i = 0) const {
        return vexelRequestErrorMessage(outcomes.at(i).error);
    }
};

class MenuBarStateTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    // The bus is declared before the state because the state is built on it; members are destroyed
    // in reverse, so the state goes first.
    VexelRequestBus bus;
    MenuBarState state{bus};
    std::vector<VexelRequestName> posted;
    // Call this only in tests that look at the posted vector; posts made before the call are not
    // seen.
    void recordPosts() {
        QObject::connect(&bus, &VexelRequestBus::posted,
                         [this](VexelRequestName name) { posted.push_back(name); });
    }
};

TEST(RequestBusNames, EveryNameHasItsNotificationText) {
    EXPECT_EQ(notificationName(VexelRequestName::startRecording), "Kelvar.RequestStartRecording");
    EXPECT_EQ(notificationName(VexelRequestName::openRecordingWindow),
              "Kelvar.RequestOpenRecordingWindow");
    EXPECT_EQ(notificationName(VexelRequestName::recentProjectsChanged),
              "Kelvar.RecentProjectsChanged");
    // The cast works only while the enum values run without gaps from 0 to vexelRequestNameCount -
    // 1. A new name without its text, or with a text already in use, breaks the round trip here.
    for (int i = 0; i < vexelRequestNameCount; ++i) {
        const auto name = static_cast<VexelRequestName>(i);
        EXPECT_EQ(requestNameFromNotificationName(notificationName(name)), name);
    }
    EXPECT_FALSE(requestNameFromNotificationName("Kelvar.RequestSomethingElse"));
}

TEST_F(MenuBarStateTest, ARequestNobodyServesIsRejectedAtOnce) {
    Answers<VexelCaptureSourcesResult> sources;
    // No slot is connected, so the rejection has to arrive before the call returns; waiting would
    // hang the caller for good.
    state.requestCaptureSources(sources.completion());
    ASSERT_EQ(sources.outcomes.size(), 1u);
    EXPECT_EQ(sources.message(), vexelUnservedRequestMessage);

    Answers<std::filesystem::path> stop;
    state.requestAgentStop(stop.completion());
    ASSERT_EQ(stop.outcomes.size(), 1u);
    EXPECT_FALSE(stop.outcomes[0].succeeded());
    // An unserved stop must not stay behind as the pending one, or it would block the next stop.
    EXPECT_FALSE(state.hasAgentStopContinuation());
}

TEST_F(MenuBarStateTest, EachRequestIsAnsweredOnceEvenWhenResolvedTwice) {
    std::shared_ptr<VexelCaptureSourcesRequest> received;
    // Keeping the shared pointer is what lets the request outlive the signal and be answered after
    // requestCaptureSources has returned.
    QObject::connect(&bus, &VexelRequestBus::captureSourcesRequested,
                     [&](std::shared_ptr<VexelCaptureSourcesRequest> r) { received = r; });
    Answers<VexelCaptureSourcesResult> answers;
    state.requestCaptureSources(answers.completion());
    ASSERT_TRUE(received);
    EXPECT_TRUE(answers.outcomes.empty()) << "the window answers later";
    VexelCaptureSourcesResult result;
    result.canStartRecording = true;
    EXPECT_TRUE(received->resolve(result));
    // resolve and reject report whether this call settled the request. The first one wins, so the
    // later two return false and leave the outcome alone.
    EXPECT_FALSE(received->resolve(result));
    EXPECT_FALSE(received->reject(VexelAgentError::invalidRequest("late")));
    // Letting go of an already answered request must not add the rejection that an unanswered one
    // gives itself, so the count stays at one.
    received.reset();
    ASSERT_EQ(answers.outcomes.size(), 1u);
    EXPECT_TRUE(answers.outcomes[0].value().canStartRecording);
}

TEST_F(MenuBarStateTest, ARequestDroppedUnansweredRejectsItself) {
    // The slot's copy of the pointer ends with the slot, so the request dies unanswered inside
    // requestMarkBeat and the outcome is there when the call returns. The text differs from the
    // one for a request that no slot serves.
    QObject::connect(&bus, &VexelRequestBus::markBeatRequested,
                     [](std::shared_ptr<VexelMarkBeatRequest>) { /* keeps nothing */ });
    state.setIsRecording(true);
    Answers<VexelMarkBeatResult> answers;
    state.requestMarkBeat({}, answers.completion());
    ASSERT_EQ(answers.outcomes.size(), 1u);
    EXPECT_EQ(answers.message(), vexelUnansweredRequestMessage);
}

TEST_F(MenuBarStateTest, PreconditionsRefuseBeforeAnythingIsPosted) {
    int served = 0;
    QObject::connect(&bus, &VexelRequestBus::stageWindowRequested,
                     [&](auto request) { ++served, request->reject(std::exception_ptr{}); });
    // This slot counts the request and drops it, so an activation that gets through is still
    // answered, by its own rejection, before the call returns.
    QObject::connect(&bus, &VexelRequestBus::activateWindowRequested, [&](auto) { ++served; });
    QObject::connect(&bus, &VexelRequestBus::bindViewportRequested, [&](auto) { ++served; });
    QObject::connect(&bus, &VexelRequestBus::recordInteractionRequested, [&](auto) { ++served; });
    recordPosts();

    // One call under one combination of flags. The expected text is either the refusal message or
    // "answered", which marks a row that should reach the bus.
    struct Row {
        const char* name;
        bool recording;
        bool paused;
        std::function<std::string()> call;
        std::string expected;  // empty: posted
    };
    std::vector<Row> rows = {
        {"stage while recording", true, false,
         [&] {
             Answers<VexelStageWindowResult> a;
             state.requestStageWindow({}, a.completion());
             return a.outcomes.empty() ? std::string() : a.message();
         },
         "Stage the target window before recording starts."},
        {"activate while recording and running", true, false,
         [&] {
             // The Answers object is local to the lambda, which works because the request has been
             // settled by the time the lambda returns.
             Answers<VexelActivateWindowResult> a;
             state.requestActivateWindow({}, a.completion());
             return a.outcomes.empty() ? std::string() : a.message();
         },
         "The active recording must be paused before activating another window."},
        {"activate while paused is posted", true, true,
         [&] {
             Answers<VexelActivateWindowResult> a;
             state.requestActivateWindow({}, a.completion());
             // Only the fact of an answer counts here; its text is that of a dropped request and
             // says nothing about the precondition.
             return std::string(a.outcomes.empty() ? "" : "answered");
         },
         "answered"},
        {"viewport while idle", false, false,
         [&] {
             Answers<VexelViewportBindingResult> a;
             state.requestViewportBinding({}, a.completion());
             return a.outcomes.empty() ? std::string() : a.message();
         },
         "Vexelo is not recording."},
    };
    for (const auto& row : rows) {
        // Both flags and both records are set afresh for every row, so the rows do not depend on
        // their order.
        state.setIsRecording(row.recording);
        state.setIsPaused(row.paused);
        posted.clear();
        served = 0;
        EXPECT_EQ(row.call(), row.expected) << row.name;
        if (row.expected == "answered") {
            EXPECT_EQ(served, 1) << row.name;
        } else {
            EXPECT_EQ(served, 0) << row.name;
            EXPECT_TRUE(posted.empty()) << row.name;
        }
    }
}

TEST_F(MenuBarStateTest, AnInteractionWhileIdleIsNotRecordedAndPostsNothing) {
    recordPosts();
    Answers<VexelAgentInteractionResult> answers;
    state.requestInteraction({}, answers.completion());
    ASSERT_EQ(answers.outcomes.size(), 1u);
    // An idle interaction is a successful outcome with recorded false and no timestamp, not an
    // error, so value() can be read.
    EXPECT_FALSE(answers.outcomes[0].value().recorded);
    EXPECT_FALSE(answers.outcomes[0].value().timestamp);
    EXPECT_TRUE(posted.empty());
}

TEST_F(MenuBarStateTest, ConfigurationConfirmsOnlyOnAResultAndListingClearsIt) {
    std::shared_ptr<VexelRecordingConfigurationRequest> configure;
    // Each new request replaces the one held here, so the second call below is settled through its
    // own object.
    QObject::connect(&bus, &VexelRequestBus::configureRecordingRequested,
                     [&](auto request) { configure = request; });
    QObject::connect(&bus, &VexelRequestBus::captureSourcesRequested,
                     [&](auto request) { request->resolve({}); });
    Answers<VexelRecordingConfigurationResult> answers;
    state.requestRecordingConfiguration({}, answers.completion());
    configure->reject(VexelAgentError::invalidRequest("Unknown source."));
    EXPECT_FALSE(state.hasConfirmedAgentRecordingConfiguration());
    // The same Answers object serves both calls; message() reads index 0, the rejection, while the
    // later result lands at index 1.
    EXPECT_EQ(answers.message(), "Unknown source.");

    state.requestRecordingConfiguration({}, answers.completion());
    configure->resolve({});
    EXPECT_TRUE(state.hasConfirmedAgentRecordingConfiguration());

    Answers<VexelCaptureSourcesResult> sources;
    // Asking for the sources again withdraws the confirmation, even though this request is
    // answered successfully.
    state.requestCaptureSources(sources.completion());
    EXPECT_FALSE(state.hasConfirmedAgentRecordingConfiguration());
}

TEST_F(MenuBarStateTest, ASecondAgentStopFailsAndTheFirstEndsWithTheNextStop) {
    int stopsPosted = 0;
    QObject::connect(&bus, &VexelRequestBus::stopRecordingRequested, [&] { ++stopsPosted; });
    Answers<std::filesystem::path> first;
    Answers<std::filesystem::path> second;
    state.requestAgentStop(first.completion());
    // The second stop is refused without a post and without disturbing the first, whose completion
    // stays pending.
    state.requestAgentStop(second.completion());
    EXPECT_EQ(stopsPosted, 1);
    ASSERT_EQ(second.outcomes.size(), 1u);
    EXPECT_EQ(second.message(), "A Claude Code recording stop is already being processed.");
    EXPECT_TRUE(first.outcomes.empty());
    EXPECT_TRUE(state.hasAgentStopContinuation());

    // The path is normalised before delivery: the "." step and the trailing slash both disappear.
    state.completeAgentStop("/tmp/Talks/./Demo.vexelo/");
    ASSERT_EQ(first.outcomes.size(), 1u);
    EXPECT_EQ(first.outcomes[0].value(), std::filesystem::path("/tmp/Talks/Demo.vexelo"));
    EXPECT_FALSE(state.hasAgentStopContinuation());
    // With no stop pending, a late failure does nothing; the first caller keeps its single
    // outcome.
    state.failAgentStop(std::make_exception_ptr(VexelAgentError::invalidRequest("late")));
    EXPECT_EQ(first.outcomes.size(), 1u);
}

TEST_F(MenuBarStateTest, OpeningOnePackageTwiceQueuesItOnceAndPostsTwice) {
    std::vector<std::filesystem::path> opened;
    QObject::connect(&bus, &VexelRequestBus::openProjectRequested,
                     [&](std::filesystem::path url) { opened.push_back(url); });
    state.openProject("/tmp/Talks/Demo.vexelo");
    // The trailing slash is removed before the queue is searched, so this is a duplicate there.
    // The signal still goes out again, carrying the normalised path.
    state.openProject("/tmp/Talks/Demo.vexelo/");
    ASSERT_EQ(state.pendingProjectURLs().size(), 1u);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::filesystem::path("/tmp/Talks/Demo.vexelo"));
    // Removal normalises its argument too, so a spelling with ".." finds the queued entry.
    state.removePendingProjectURL("/tmp/Talks/../Talks/Demo.vexelo");
    EXPECT_TRUE(state.pendingProjectURLs().empty());
}

TEST_F(MenuBarStateTest, SettersTellOnlyChanges) {
    int told = 0;
    QObject::connect(&state, &MenuBarState::isRecordingChanged, [&](bool) { ++told; });
    // The flag starts as false, so of the three calls only the second changes it.
    state.setIsRecording(false);
    state.setIsRecording(true);
    state.setIsRecording(true);
    EXPECT_EQ(told, 1);
}

TEST_F(MenuBarStateTest, PostByNameRefusesANotificationThatCarriesAnObject) {
    // This name needs a path with it, which post(name) cannot supply, so the bus throws.
    EXPECT_THROW(bus.post(VexelRequestName::openProject), std::invalid_argument);
    recordPosts();
    bus.post(VexelRequestName::pauseRecording);
    EXPECT_EQ(posted, std::vector<VexelRequestName>{VexelRequestName::pauseRecording});
}

}  // namespace menubarstatetests
}  // namespace vexelo
