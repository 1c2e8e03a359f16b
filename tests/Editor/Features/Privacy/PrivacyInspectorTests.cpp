/*
 * Tests the logic of the privacy tab: scanning a recording for secrets, merging what is found into
 * the project, and the actions on its rows. A scan passes through two queues, a background one
 * that runs the scanner and a store-thread one that installs the result. A manual executor holds
 * both until the test runs them, so a cancel, an edit or a closed tab can be placed exactly
 * between the two. The scanner and the region analyses are doubles, and time is a plain variable.
 * The fixture collects progress, log lines and cancel events for the assertions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyTab.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace privacy_inspector_tests {

using fixtures::fixtureID;
using Op = TimelineEditOperation;

// Reports the given steps, then answers with `answer` or throws `failure`.
struct ScannerDouble : TimelineSecretScanning {
    std::vector<std::pair<std::string, double>> reports = {{"Scanning frames…", 0.5},
                                                           {"Grouping findings…", 0.9}};
    std::vector<TimelineRedactionDetection> answer;
    std::string failure;
    int calls = 0;

    std::vector<TimelineRedactionDetection> analyze(const TimelineProject&,
                                                    const Progress& progress) override {
        // Counted before anything else, so a run that is stopped at its first report still shows
        // up as a call.
        ++calls;
        // A progress callback that throws ends the scan at that report, and neither the answer nor
        // the failure below is reached.
        for (const auto& [status, fraction] : reports)
            if (progress) progress(status, fraction);
        if (!failure.empty()) throw std::runtime_error(failure);
        return answer;
    }
};

// Keeps every started analysis so the test can end or watch it; records the order of events.
struct RegionAnalysisDouble : TimelineRegionAnalysisStarting {
    // Both kinds of analysis append here in the order they start, so an index picks one run even
    // when two share an id.
    std::vector<std::function<void()>> finishers;
    // Points at the fixture's list and must be set before a task is cancelled, because cancelling
    // writes to it.
    std::vector<std::string>* events = nullptr;

    TimelinePrivacyAnalysisTask retrackRedaction(const TimelineRedactionDetection& detection,
                                                 std::function<void()> finished) override {
        // The callback is kept and not called, so the analysis counts as running until the test
        // calls it.
        finishers.push_back(std::move(finished));
        // The returned task carries an action that notes the cancel under the detection's id,
        // copied because the detection is a reference that may be gone by then.
        return {[this, id = detection.id] { events->push_back("cancel " + id.uuidString()); }};
    }
    TimelinePrivacyAnalysisTask retrackTextReplacement(
        const TimelineTextReplacementOverlay& overlay, std::function<void()> finished) override {
        finishers.push_back(std::move(finished));
        return {[this, id = overlay.id] { events->push_back("cancel " + id.uuidString()); }};
    }
};

// The finding lasts two seconds and its representative time is the middle, so a start of 9 gives 9
// to 11 with 10 between. The two times differ, which lets a test tell whether the playhead went to
// the start or to the middle.
TimelineRedactionDetection scannedKey(double start, TimelineNormalizedRect region,
                                      std::string preview) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.kind = TimelineRedactionKind::apiKey;
    d.start = start;
    d.end = start + 2;
    d.representativeTime = start + 1;
    d.region = region;
    d.summary = "API key";
    d.preview = std::move(preview);
    return d;
}

class PrivacyInspectorTest : public ::testing::Test {
protected:
    PrivacyInspectorTest() {
        // The logger is global to the process, so the level and sink set here stay in force until
        // the destructor replaces them.
        Logger::setMinimumLevel(LogLevel::info);
        Logger::setSink([this](LogLevel, std::string_view category, std::string_view message) {
            if (category.ends_with("EditorPerformance")) performanceLines.emplace_back(message);
        });
        regionAnalysis->events = &events;
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // The scanner is the one engine supplied, since no test here runs the others. The passes
        // and the inspector share one executor, so draining it moves the whole scan along.
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{nullptr, scanner, nullptr}, executor);
        inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor, regionAnalysis,
                                                       [this] { return now; });
        // States without both a progress and a status are skipped, so the change back to idle adds
        // no entry.
        subscription = inspector->subscribe([this](const TimelinePrivacyInspectorState& s) {
            if (s.redactionIsAnalyzing && s.redactionAnalysisProgress && s.redactionAnalysisStatus)
                shownProgress.emplace_back(*s.redactionAnalysisStatus,
                                           *s.redactionAnalysisProgress);
        });
    }
    ~PrivacyInspectorTest() override {
        // The sink captures this. It is removed in the destructor body, while the members it
        // writes to still exist.
        Logger::setSink({});
        Logger::setMinimumLevel(LogLevel::notice);
    }

    const TimelinePrivacyInspectorState& state() const { return inspector->state(); }

    void expectIdle() const {
        EXPECT_FALSE(state().redactionIsAnalyzing);
        EXPECT_FALSE(state().redactionAnalysisProgress);
        EXPECT_FALSE(state().redactionAnalysisStatus);
        EXPECT_FALSE(state().redactionScanCancelRequested);
    }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<ScannerDouble> scanner = std::make_shared<ScannerDouble>();
    std::shared_ptr<RegionAnalysisDouble> regionAnalysis = std::make_shared<RegionAnalysisDouble>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    // Store, passes and inspector are declared in the order they depend on each other, so the
    // reverse order of destruction takes the inspector away before the store it was built on.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<PrivacyInspector> inspector;
    Subscription subscription;
    double now = 100;
    std::vector<std::string> events;
    std::vector<std::string> performanceLines;
    std::vector<std::pair<std::string, double>> shownProgress;
};

// ---- The scan ----------------------------------------------------------------------------------

TEST_F(PrivacyInspectorTest, ASuccessfulScanShowsItsProgressInstallsAndLogsItsDuration) {
    scanner->answer = {scannedKey(9, {0.1, 0.1, 0.2, 0.05}, "sk-a...aaaa"),
                       scannedKey(3, {0.6, 0.1, 0.2, 0.05}, "sk-b...bbbb")};
    inspector->startRedactionScan();
    EXPECT_TRUE(state().redactionIsAnalyzing);
    EXPECT_EQ(state().redactionAnalysisProgress, 0.0);
    EXPECT_EQ(state().redactionAnalysisStatus, "Preparing scan…");

    executor->runBackgroundWork();
    // Moving the clock between the two queues shows that the duration runs until the result is
    // installed: from 100 to 101.5 is 1.5 seconds, or 1500 ms.
    now = 101.5;
    executor->runStoreThreadWork();

    EXPECT_EQ(
        shownProgress,
        (std::vector<std::pair<std::string, double>>{
            {"Preparing scan…", 0.0}, {"Scanning frames…", 0.5}, {"Grouping findings…", 0.9}}));
    expectIdle();
    EXPECT_FALSE(state().redactionAnalysisError);
    EXPECT_EQ(state().lastRedactionAnalysisDurationMs, 1500.0);
    EXPECT_EQ(performanceLines,
              std::vector<std::string>{"Redaction OCR durationMs=1500.00 detections=2"});
    const TimelineProject& p = store->project();
    // The first finding in the scanner's own order is selected, although the second starts
    // earlier, and the playhead goes to its start at 9 and not to its representative time of 10.
    EXPECT_EQ(p.selectedRedactionDetectionID, scanner->answer.front().id);
    EXPECT_EQ(p.playhead, 9);
}

// The time left follows the scan's reports on the inspector's clock, and each scan starts its
// own count.
TEST_F(PrivacyInspectorTest, TheScansTimeLeftFollowsItsReports) {
    // The text is worked out from the state and the current time on each call, so it can change
    // while no report arrives.
    const auto timeLeft = [this] { return privacyScanStatus(state(), now).timeLeftText; };
    inspector->startRedactionScan();
    EXPECT_EQ(timeLeft(), "Estimating time left…");
    now = 95;
    // The scan is queued but the executor has not run, so the reports made by hand are the ones
    // that count until runUntilIdle.
    inspector->reportRedactionScanProgress(0.01, "Preparing scan…");
    now = 100;
    inspector->reportRedactionScanProgress(0.05, "Scanning frame 1 of 600…");
    now = 110;
    inspector->reportRedactionScanProgress(0.25, "Scanning frame 150 of 600…");
    // From 0.05 at 100 to 0.25 at 110 the scan gains 0.02 a second, so the remaining 0.75 would
    // take 37.5 seconds, shown as about 40.
    EXPECT_EQ(timeLeft(), "About 40 seconds left");
    // A wait without a report slows the pace; a step that says nothing for long leaves no
    // figure to trust.
    now = 118;
    // The same gain of 0.20 has now taken 18 seconds, which stretches the remaining 0.75 to 67.5
    // seconds.
    EXPECT_EQ(timeLeft(), "About 1 minute left");
    now = 190;
    EXPECT_EQ(timeLeft(), "Estimating time left…");
    now = 200;
    inspector->reportRedactionScanProgress(0.99, "Reviewing results…");
    EXPECT_EQ(timeLeft(), "A few seconds left");
    executor->runUntilIdle();
    EXPECT_EQ(privacyScanStatus(state(), now).kind, PrivacyScanStatusKind::finished);

    inspector->startRedactionScan();
    now = 210;
    inspector->reportRedactionScanProgress(0.01, "Preparing scan…");
    inspector->reportRedactionScanProgress(0.05, "Scanning frame 1 of 600…");
    now = 220;
    // Both reports of this scan came at 210, so there is no pace to measure yet, and the first
    // scan's pace must not be used instead.
    EXPECT_EQ(timeLeft(), "Estimating time left…");
    executor->runUntilIdle();
}

TEST_F(PrivacyInspectorTest, AScanThatFindsNothingStillRecordsItsDuration) {
    inspector->startRedactionScan();
    executor->runUntilIdle();
    expectIdle();
    // The clock stands still, so the duration is 0.0; comparing with a number also proves that a
    // value is present, since an empty optional is not equal to 0.0.
    EXPECT_EQ(state().lastRedactionAnalysisDurationMs, 0.0);
    EXPECT_EQ(performanceLines,
              std::vector<std::string>{"Redaction OCR durationMs=0.00 detections=0"});
    EXPECT_FALSE(store->project().selectedRedactionDetectionID);
    EXPECT_EQ(store->project().playhead, fixture.project.playhead);
}

TEST_F(PrivacyInspectorTest, AFailedOrCancelledScanLeavesTheProjectAndTheDurationAlone) {
    struct Case {
        const char* name;
        std::string failure;
        bool reports;
        bool cancel;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"scanner error", "The recording could not be read.", true, false,
         "The recording could not be read."},
        // The scanner stops at its next report.
        {"user cancel", "", true, true, std::nullopt},
        // A scanner that fails before reporting again: the user asked to stop, so no error.
        {"cancel, then a failure", "The recording could not be read.", false, true, std::nullopt},
    };
    // The loop empties the scanner's reports in one case, so the original list is kept to restore
    // them.
    const auto reports = scanner->reports;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanner->failure = c.failure;
        scanner->reports = c.reports ? reports : decltype(reports){};
        // An answer is set in each case, so the project would change if the result of a cancelled
        // scan were installed after all.
        scanner->answer = {scannedKey(3, {0.6, 0.1, 0.2, 0.05}, "sk-b...bbbb")};
        const TimelineProject before = store->project();
        inspector->startRedactionScan();
        // The executor has not run yet, so the request is already in place when the scanner makes
        // its first report.
        if (c.cancel) inspector->cancelRedactionScan();
        EXPECT_EQ(state().redactionScanCancelRequested, c.cancel);
        executor->runUntilIdle();

        expectIdle();
        EXPECT_EQ(state().redactionAnalysisError, c.error);
        EXPECT_FALSE(state().lastRedactionAnalysisDurationMs);
        EXPECT_EQ(store->project(), before);
        EXPECT_TRUE(performanceLines.empty());
    }
    // A later scan starts afresh and clears the error.
    scanner->failure.clear();
    inspector->startRedactionScan();
    EXPECT_FALSE(state().redactionAnalysisError);
    executor->runUntilIdle();
    EXPECT_TRUE(state().lastRedactionAnalysisDurationMs);
}

TEST_F(PrivacyInspectorTest, ACancelAfterTheScannersLastReportStillKeepsItsResultOut) {
    scanner->answer = {scannedKey(3, {0.6, 0.1, 0.2, 0.05}, "sk-b...bbbb")};
    const TimelineProject before = store->project();
    inspector->startRedactionScan();
    // The scanner reports for the last time and finishes before the cancel comes.
    executor->runBackgroundWork();
    // The answer now waits in the store-thread queue, past the scanner's last chance to notice a
    // cancel, so the request has to be honoured again before the install.
    inspector->cancelRedactionScan();
    executor->runUntilIdle();
    expectIdle();
    EXPECT_FALSE(state().redactionAnalysisError);
    EXPECT_FALSE(state().lastRedactionAnalysisDurationMs);
    EXPECT_EQ(store->project(), before);
}

TEST_F(PrivacyInspectorTest, AScanRunningForAnotherCallerIsNotStartedAgain) {
    bool agentScanEnded = false;
    // Goes straight to the passes, so the inspector's own state says nothing about this scan and
    // the refusal has to come from what the passes know.
    passes->detectRedactions(nullptr, [&](auto) { agentScanEnded = true; });
    EXPECT_THROW(inspector->startRedactionScan(), TimelineRedactionScanRefused);
    EXPECT_FALSE(state().redactionIsAnalyzing);
    executor->runUntilIdle();
    EXPECT_TRUE(agentScanEnded);
    EXPECT_EQ(scanner->calls, 1);
    inspector->startRedactionScan();
    executor->runUntilIdle();
    EXPECT_EQ(scanner->calls, 2);
}

TEST_F(PrivacyInspectorTest, OneScanAtATime) {
    inspector->startRedactionScan();
    // The scanner is done but its result is not installed, and the scan still counts as running
    // until it is.
    executor->runBackgroundWork();
    try {
        inspector->startRedactionScan();
        ADD_FAILURE() << "a second scan started";
    } catch (const TimelineRedactionScanRefused& refused) {
        EXPECT_STREQ(refused.what(),
                     "A scan for secrets is already running on this project. Wait for it to "
                     "finish or cancel it.");
    }
    EXPECT_THROW(inspector->runRedactionScan(), TimelineRedactionScanRefused);
    // The running scan is left as it was and ends normally.
    EXPECT_TRUE(state().redactionIsAnalyzing);
    EXPECT_FALSE(state().redactionAnalysisError);
    executor->runUntilIdle();
    EXPECT_EQ(scanner->calls, 1);
    EXPECT_EQ(performanceLines.size(), 1u);
    inspector->cancelRedactionScan();  // nothing runs: no effect
    expectIdle();
}

TEST_F(PrivacyInspectorTest, ClosingTheTabStopsItsScanAndItsRegionAnalyses) {
    inspector->retrackManualRedaction(fixture.manualRedaction);
    inspector->startRedactionScan();
    subscription.reset();
    inspector.reset();
    EXPECT_EQ(events, std::vector<std::string>{"cancel " + fixture.manualRedaction.uuidString()});
    // The scanner stops at its first report; nothing reaches the closed tab or the project.
    const TimelineProject before = store->project();
    // The queued scan outlives the inspector that started it, and running it now must touch
    // neither the inspector nor the project.
    executor->runUntilIdle();
    // The end of the cancelled analysis may still arrive late; the callback has to cope with an
    // inspector that is gone.
    regionAnalysis->finishers.at(0)();
    EXPECT_EQ(store->project(), before);
}

TEST_F(PrivacyInspectorTest, AResultIsInstalledOnlyWhileTheClipsStayWhereTheyWere) {
    scanner->answer = {scannedKey(3, {0.6, 0.1, 0.2, 0.05}, "sk-b...bbbb")};

    // Renaming a drawn redaction while the scan runs leaves the frames where they were.
    inspector->startRedactionScan();
    executor->runBackgroundWork();
    // The rename falls between the scanner's run and the install. It changes the project without
    // moving a clip, so a check that compared whole projects would wrongly drop the result.
    inspector->setRedactionUserLabel(fixture.manualRedaction, "Password");
    executor->runUntilIdle();
    EXPECT_FALSE(state().redactionAnalysisError);
    EXPECT_EQ(store->project().selectedRedactionDetectionID, scanner->answer.front().id);

    // Moving a screen clip moves the frames: the result is dropped and the user told.
    scanner->answer = {scannedKey(4, {0.1, 0.7, 0.2, 0.05}, "sk-c...cccc")};
    inspector->startRedactionScan();
    executor->runBackgroundWork();
    store->changeProject(
        [&](TimelineProject& p) {
            fixtures::findByID(p.trackClips, fixture.screenClipB)->start += 1;
        },
        TimelineProjectChangeHistory::recordUndoStep);
    // Taken after the move, so the comparison below allows the move itself and nothing from the
    // dropped scan.
    const TimelineProject moved = store->project();
    executor->runUntilIdle();
    expectIdle();
    EXPECT_EQ(state().redactionAnalysisError,
              "The timeline changed while the analysis ran. Run it again.");
    EXPECT_EQ(store->project(), moved);
    EXPECT_EQ(performanceLines.size(), 1u);
}

TEST_F(PrivacyInspectorTest, ANewScanKeepsDrawnRedactionsAndWhatTheUserDismissed) {
    const TimelineNormalizedRect keyRegion{0.2, 0.3, 0.4, 0.05};
    TimelineRedactionDetection dismissedKey = scannedKey(2, keyRegion, "sk-d...dddd");
    TimelineRedactionDetection keptKey = scannedKey(12, {0.1, 0.8, 0.3, 0.05}, "sk-e...eeee");
    store->apply(Op::SetRedactionDetections{{dismissedKey, keptKey}});
    store->apply(Op::InsertManualRedaction{[] {
        TimelineRedactionDetection drawn = scannedKey(6, {0.5, 0.5, 0.1, 0.1}, "");
        drawn.origin = TimelineRedactionOrigin::manual;
        drawn.userLabel = "Inbox";
        return drawn;
    }()});
    // Read back from the project, so the later comparison is with what the store kept and not with
    // the value passed in.
    const TimelineRedactionDetection drawn = inspector->manualRedactionDetections().back();
    inspector->dismissRedactionDetection(dismissedKey.id);

    // The scanner finds the dismissed key again, a little shifted and under a fresh id, the same
    // text elsewhere on screen, and the other key no more.
    TimelineRedactionDetection again = scannedKey(2.5, {0.21, 0.3, 0.4, 0.05}, "SK-D...DDDD");
    TimelineRedactionDetection elsewhere = scannedKey(8, {0.7, 0.05, 0.2, 0.05}, "sk-d...dddd");
    scanner->answer = {again, elsewhere};
    inspector->startRedactionScan();
    executor->runUntilIdle();

    const TimelineProject& p = store->project();
    // Three remain: the found-again key under its old id, the same text elsewhere, and the drawn
    // redaction. The key that was not found again is gone.
    EXPECT_EQ(p.redactionDetections.size(), 3u);
    EXPECT_TRUE(fixtures::findByID(p.redactionDetections, dismissedKey.id));
    EXPECT_FALSE(fixtures::findByID(p.redactionDetections, keptKey.id));
    EXPECT_TRUE(fixtures::findByID(p.redactionDetections, elsewhere.id));
    EXPECT_EQ(fixtures::findByID(p.redactionDetections, drawn.id), drawn);
    EXPECT_EQ(p.redactionSettings.dismissedDetectionIDs, std::vector<Uuid>{dismissedKey.id});
    EXPECT_EQ(inspector->ocrRedactionDetections().size(), 1u);
    // The first finding is hidden, so the selection and playhead go to the first one shown.
    EXPECT_EQ(p.selectedRedactionDetectionID, elsewhere.id);
    EXPECT_EQ(p.playhead, 8);
}

TEST(RedactionsKeepingUserChoices, AFindingTakesTheIdOfTheEarlierOneItMatches) {
    using Pair = std::pair<TimelineRedactionDetection&, TimelineRedactionDetection&>;
    struct Case {
        const char* name;
        // Changes the finding (first) or the earlier detection (second).
        std::function<void(Pair)> change;
        bool matches;
    };
    // Regions are 0.4 wide from x 0.2. Moving to 0.25 keeps 0.35 of that in common, while 0.45
    // keeps 0.15, less than half.
    const Case cases[] = {
        {"same place and text", [](Pair) {}, true},
        {"text compared lower-cased", [](Pair d) { d.first.preview = "SK-1...2345"; }, true},
        {"moved a little", [](Pair d) { d.first.region.x = 0.25; }, true},
        {"overlap below half", [](Pair d) { d.first.region.x = 0.45; }, false},
        {"other kind", [](Pair d) { d.first.kind = TimelineRedactionKind::token; }, false},
        {"other masked text", [](Pair d) { d.first.preview = "sk-9...2345"; }, false},
        {"found text decides when both hold it",
         [](Pair d) {
             // Both values shorten to the same masked text, so a comparison of previews would
             // match them; the full text has to win.
             d.first.canonicalValue = "sk-1aaaa2345";
             d.second.canonicalValue = "sk-1bbbb2345";
         },
         false},
        {"found text lower-cased",
         [](Pair d) {
             d.first.canonicalValue = "SK-1BBBB2345";
             d.second.canonicalValue = "sk-1bbbb2345";
         },
         true},
        {"an earlier drawn redaction is not a finding",
         [](Pair d) { d.second.origin = TimelineRedactionOrigin::manual; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineRedactionDetection earlier = scannedKey(1, {0.2, 0.2, 0.4, 0.1}, "sk-1...2345");
        earlier.id = fixtureID(90);
        // Copied after the earlier one is complete, so the two differ in id alone until the case
        // changes something.
        TimelineRedactionDetection found = earlier;
        found.id = fixtureID(91);
        c.change(Pair(found, earlier));
        TimelineProject project;
        project.redactionDetections = {earlier};
        std::vector<TimelineRedactionDetection> scanned = {found};
        const std::vector<TimelineRedactionDetection> installed =
            redactionsKeepingUserChoices(project, scanned);
        // The ids are rewritten in the scanned list itself, so a caller sees in it which ids the
        // findings ended up with.
        EXPECT_EQ(scanned[0].id, c.matches ? fixtureID(90) : fixtureID(91));
        EXPECT_EQ(installed.front(), scanned[0]);
        // A drawn redaction is installed again whole, after the findings.
        EXPECT_EQ(installed.size(), earlier.origin == TimelineRedactionOrigin::manual ? 2u : 1u);
    }
}

// ---- Lists -------------------------------------------------------------------------------------

TEST_F(PrivacyInspectorTest, DismissedDetectionsLeaveTheListsButStayInTheProject) {
    // Made without an undo step, so the single undo below takes back the dismissal and not this
    // change.
    store->changeProject(
        [&](TimelineProject& p) {
            p.redactionSettings.dismissedDetectionIDs = {fixtureID(99)};  // matches nothing
        },
        TimelineProjectChangeHistory::noUndoStep);
    EXPECT_EQ(inspector->visibleRedactionDetections().size(), 2u);
    EXPECT_EQ(inspector->manualRedactionDetections().at(0).id, fixture.manualRedaction);
    EXPECT_EQ(inspector->ocrRedactionDetections().at(0).id, fixture.ocrRedaction);

    inspector->dismissRedactionDetection(fixture.ocrRedaction);
    EXPECT_TRUE(inspector->ocrRedactionDetections().empty());
    EXPECT_EQ(inspector->visibleRedactionDetections().size(), 1u);
    EXPECT_EQ(store->project().redactionDetections.size(), 2u);
    store->undo();
    EXPECT_EQ(inspector->ocrRedactionDetections().size(), 1u);
}

TEST_F(PrivacyInspectorTest, ReplacementsAreListedByStartKeepingTheStoredOrderOfTies) {
    TimelineTextReplacementOverlay base = fixture.project.textReplacementOverlays[0];
    std::vector<TimelineTextReplacementOverlay> stored;
    // Items 1 and 3 share the start 5.0 and item 2 starts at 2.0, so the expected order is 2, 1,
    // 3; a sort that is not stable could swap the tied pair.
    for (const auto& [n, start] : {std::pair{1, 5.0}, {2, 2.0}, {3, 5.0}}) {
        TimelineTextReplacementOverlay overlay = base;
        overlay.id = fixtureID(static_cast<std::uint8_t>(n));
        overlay.start = start;
        overlay.end = start + 1;
        stored.push_back(overlay);
    }
    store->changeProject([&](TimelineProject& p) { p.textReplacementOverlays.assign(stored); },
                         TimelineProjectChangeHistory::noUndoStep);
    std::vector<Uuid> order;
    for (const auto& overlay : inspector->sortedTextReplacementOverlays())
        order.push_back(overlay.id);
    EXPECT_EQ(order, (std::vector<Uuid>{fixtureID(2), fixtureID(1), fixtureID(3)}));
}

// ---- The rows' actions -------------------------------------------------------------------------

TEST_F(PrivacyInspectorTest, TapSelectsWhileJumpAlsoMovesThePlayheadAndNeitherIsUndone) {
    const TimelineRedactionDetection ocr = inspector->ocrRedactionDetections().at(0);
    inspector->selectRedactionDetection(ocr.id);
    EXPECT_EQ(store->project().selectedRedactionDetectionID, ocr.id);
    EXPECT_EQ(store->project().playhead, fixture.project.playhead);

    const TimelineRedactionDetection manual = inspector->manualRedactionDetections().at(0);
    inspector->jumpToRedactionDetection(manual);
    EXPECT_EQ(store->project().selectedRedactionDetectionID, manual.id);
    EXPECT_EQ(store->project().playhead, manual.representativeTime);

    const TimelineTextReplacementOverlay overlay = inspector->sortedTextReplacementOverlays()[0];
    inspector->jumpToTextReplacementOverlay(overlay);
    EXPECT_EQ(store->project().selectedTextReplacementOverlayID, overlay.id);
    EXPECT_EQ(store->project().playhead, overlay.representativeTime);
    EXPECT_TRUE(store->undoStack().empty());
}

TEST_F(PrivacyInspectorTest, RenamingSendsEveryChangeAsItsOwnStepAndEndsOnOneRowAtATime) {
    const Uuid id = fixture.manualRedaction;
    inspector->beginRedactionLabelEditing(fixture.ocrRedaction);
    inspector->beginRedactionLabelEditing(id);
    EXPECT_EQ(state().editingRedactionLabelID, id);

    // Three changes, the empty text among them, make three steps; a single undo then goes back one
    // change, to Pw.
    for (const char* typed : {"P", "Pw", ""}) inspector->setRedactionUserLabel(id, typed);
    EXPECT_EQ(store->undoStack().size(), 3u);
    // A cleared label may be stored as empty text or as no label, and value_or accepts both.
    EXPECT_EQ(fixtures::findByID(store->project().redactionDetections, id)->userLabel.value_or(""),
              "");
    store->undo();
    EXPECT_EQ(fixtures::findByID(store->project().redactionDetections, id)->userLabel, "Pw");

    inspector->endRedactionLabelEditing();
    EXPECT_FALSE(state().editingRedactionLabelID);
}

TEST_F(PrivacyInspectorTest, ReTrackingShowsUntilTheAnalysisEndsAndDeleteCancelsItFirst) {
    const Uuid drawn = fixture.manualRedaction;
    inspector->retrackManualRedaction(fixture.ocrRedaction);  // not drawn: nothing starts
    EXPECT_TRUE(regionAnalysis->finishers.empty());

    inspector->retrackManualRedaction(drawn);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.contains(drawn));
    EXPECT_TRUE(state().manualRedactionSweepTasks.contains(drawn));

    // Re-tracking again cancels the first run; its late end leaves the second one alone.
    inspector->retrackManualRedaction(drawn);
    EXPECT_EQ(events, std::vector<std::string>{"cancel " + drawn.uuidString()});
    // Both runs are for the same id, so the inspector has to tell them apart by more than that, or
    // this late call would clear the marks of the second.
    regionAnalysis->finishers[0]();
    EXPECT_TRUE(state().manualRedactionSweepInProgress.contains(drawn));
    regionAnalysis->finishers[1]();
    EXPECT_FALSE(state().manualRedactionSweepInProgress.contains(drawn));
    EXPECT_FALSE(state().manualRedactionSweepTasks.contains(drawn));

    // Delete while re-tracking: the analysis is cancelled before the redaction goes.
    inspector->retrackManualRedaction(drawn);
    events.clear();
    Uuid watched = drawn;
    // Notes on a store change whether the watched item still exists. It reads watched by
    // reference, so the same subscription serves the replacement once the id is changed.
    auto watch = store->subscribe([&](const TimelineEditorStoreChanges&) {
        const TimelineProject& p = store->project();
        const bool there = fixtures::findByID(p.redactionDetections, watched) ||
                           fixtures::findByID(p.textReplacementOverlays, watched);
        events.push_back(there ? "still there" : "deleted");
    });
    inspector->deleteManualRedaction(drawn);
    EXPECT_EQ(events, (std::vector<std::string>{"cancel " + drawn.uuidString(), "deleted"}));
    EXPECT_FALSE(state().manualRedactionSweepInProgress.contains(drawn));
    EXPECT_FALSE(state().manualRedactionSweepTasks.contains(drawn));

    // The same for a replacement.
    const Uuid overlay = fixture.textReplacement;
    watched = overlay;
    inspector->retrackTextReplacement(overlay);
    EXPECT_TRUE(state().manualTextReplacementSweepInProgress.contains(overlay));
    events.clear();
    inspector->deleteTextReplacementOverlay(overlay);
    EXPECT_EQ(events, (std::vector<std::string>{"cancel " + overlay.uuidString(), "deleted"}));
    EXPECT_TRUE(store->project().textReplacementOverlays.empty());
    EXPECT_FALSE(state().manualTextReplacementSweepInProgress.contains(overlay));
}

}  // namespace privacy_inspector_tests
}  // namespace vexelo
