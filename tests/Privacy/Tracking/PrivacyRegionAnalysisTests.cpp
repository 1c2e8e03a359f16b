/*
 * Runs PrivacyRegionAnalysis on a real store with a scripted engine and an executor stepped by
 * hand, and checks what finished, failed, cancelled and outdated analyses do to the project and to
 * the published state. A start marks the item as in progress and queues background work, which
 * calls the engine; the outcome then waits as store-thread work until it is installed or dropped.
 * Stepping the two queues separately lets a test restart an analysis or edit the project between
 * them. The engine shifts its region a little further on every call, so a test can tell from the
 * installed item which run produced it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace privacy_region_analysis_tests {

using fixtures::fixtureID;
using Op = TimelineEditOperation;

// The double throws this text and the tests compare the published error with it, so the engine's
// message has to reach the state unchanged.
const char* const noTextMessage =
    "No readable text in the drawn region \u2014 draw a tighter rectangle over the text you want "
    "to redact.";

// Answers every call with the next planned outcome: a tracked result, a "nothing to follow"
// failure or another error. Records what it was asked.
struct RegionEngineDouble : TimelineRegionAnalyzing {
    enum class Outcome { tracked, noText, readerError };
    std::vector<Outcome> outcomes;
    // Separate from the analysis outcomes, so that a text replacement can fail after its analysis
    // has succeeded. Only readerError has an effect here.
    Outcome replacementOutcome = Outcome::tracked;
    std::vector<TimelineRegionAnalysisAnchor> asked;
    // Also the index of the next planned outcome. It keeps counting when a test assigns new
    // outcomes, so a test that wants to start from the first entry has to set it back to 0.
    std::size_t calls = 0;

    TimelineRedactionDetection analyzeRegion(const TimelineProject&, const Uuid& id,
                                             const TimelineNormalizedRect& region,
                                             double anchorTime, const std::atomic<bool>&) override {
        // Recorded before a possible throw, so failed calls are listed too.
        asked.push_back({region, anchorTime});
        // Calls beyond the planned list succeed, so a test only has to list outcomes up to the
        // last one it cares about.
        const Outcome outcome = calls < outcomes.size() ? outcomes[calls] : Outcome::tracked;
        // The count rises after the outcome was picked and before a throw, so a failing call uses
        // up its entry as well. The first call places the region at x = 0.21, the second at 0.22.
        const double shift = 0.01 * static_cast<double>(++calls);
        if (outcome == Outcome::noText) throw TimelineRegionAnalysisError(noTextMessage);
        if (outcome == Outcome::readerError) throw std::runtime_error("The movie cannot be read.");
        TimelineRedactionDetection d;
        d.id = id;
        d.origin = TimelineRedactionOrigin::manual;
        d.start = 1;
        d.end = 3;
        d.representativeTime = 2;
        d.anchorTime = anchorTime;
        d.region = {0.2 + shift, 0.3, 0.2, 0.05};
        d.canonicalValue = "secret";
        // Two samples tell an analysed item from a merely drawn one, which has none.
        d.samples = CowArray<TimelineRedactionSample>(std::vector<TimelineRedactionSample>{
            {1, d.region, 0.9, TimelineRedactionSampleSource::anchor},
            {3, d.region, 0.8, TimelineRedactionSampleSource::tracked}});
        return d;
    }

    // Takes the span, region and samples from the analysis and only the new text from the caller,
    // so a replacement that lost its text on the way would show up in the tests.
    TimelineTextReplacementOverlay textReplacementFromAnalysis(
        const TimelineProject&, const TimelineRedactionDetection& analysed,
        const std::string& replacementText) override {
        if (replacementOutcome == Outcome::readerError)
            throw std::runtime_error("The movie cannot be read.");
        TimelineTextReplacementOverlay o;
        o.id = analysed.id;
        o.start = analysed.start;
        o.end = analysed.end;
        o.region = analysed.region;
        o.samples = analysed.samples;
        o.sourceText = analysed.canonicalValue;
        o.replacementText = replacementText;
        o.samplesSmoothingVersion = 2;
        return o;
    }
};

// An item as it stands before its analysis: no samples and no anchor time. Its span of 4 to 5
// differs from the 1 to 3 the engine returns, so an installed result is visible in the times
// alone.
TimelineRedactionDetection drawnRedaction(const Uuid& id, TimelineRedactionOrigin origin) {
    TimelineRedactionDetection d;
    d.id = id;
    d.origin = origin;
    d.start = 4;
    d.end = 5;
    d.representativeTime = 4.5;
    d.region = {0.5, 0.5, 0.1, 0.1};
    return d;
}

class PrivacyRegionAnalysisTest : public ::testing::Test {
protected:
    // The engine and executor are already set by their member initialisers when this body runs.
    // The store has to come first, because the analysis is built on it.
    PrivacyRegionAnalysisTest() {
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        analysis = std::make_shared<PrivacyRegionAnalysis>(*store, engine, executor);
    }

    // Goes through the current analysis, so after a test rebuilds it this shows the new object's
    // state.
    const TimelineRegionAnalysisState& state() const { return analysis->state(); }
    // Copies: the lanes hand out their items by value.
    std::optional<TimelineRedactionDetection> redaction(const Uuid& id) const {
        for (const TimelineRedactionDetection d : store->project().redactionDetections)
            if (d.id == id) return d;
        // An empty result is how the tests see that the item was removed.
        return std::nullopt;
    }
    std::optional<TimelineTextReplacementOverlay> replacement(const Uuid& id) const {
        for (const TimelineTextReplacementOverlay o : store->project().textReplacementOverlays)
            if (o.id == id) return o;
        return std::nullopt;
    }
    void insertRedaction(TimelineRedactionOrigin origin = TimelineRedactionOrigin::manual) {
        store->apply(Op::InsertManualRedaction{drawnRedaction(itemID, origin)});
    }
    // Inserted without samples, so a sample count of 0 later means that no analysis result was
    // installed.
    void insertReplacement() {
        TimelineTextReplacementOverlay o;
        o.id = itemID;
        o.start = 4;
        o.end = 4.1;
        o.representativeTime = 4;
        o.region = {0.5, 0.5, 0.1, 0.1};
        o.replacementText = "hidden";
        store->apply(Op::InsertTextReplacementOverlay{o});
    }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<RegionEngineDouble> engine = std::make_shared<RegionEngineDouble>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    // Declared after the store so that it is released before the store it was built on.
    std::shared_ptr<PrivacyRegionAnalysis> analysis;
    // Redactions and text replacements use the same id; the two kinds are looked up in separate
    // lanes and tracked in separate state.
    Uuid itemID = fixtureID(90);
};

TEST_F(PrivacyRegionAnalysisTest, AnchorComesFromTheAnchorSampleElseTheNearestSampleElseTheItem) {
    // The four boxes differ, so the returned region shows which source it was taken from.
    const TimelineNormalizedRect own{0.5, 0.5, 0.1, 0.1}, early{0.1, 0.1, 0.1, 0.1},
        late{0.7, 0.7, 0.1, 0.1}, anchored{0.3, 0.3, 0.1, 0.1};
    using Src = TimelineRedactionSampleSource;
    struct Row {
        const char* name;
        std::optional<double> anchorTime;
        std::vector<TimelineRedactionSample> samples;
        TimelineRegionAnalysisAnchor expected;
    };
    // In the third row the anchor sample at 4.2 wins although the one at 4.8 is nearer to 4.9:
    // among anchor samples the stored order decides, not the distance. The returned time stays the
    // item's 4.9 and does not become the sample's. In the last row 4.0 and 5.0 are both 0.5 away
    // from 4.5, and the first stored is taken.
    const Row rows[] = {
        {"no samples: the item's region at its representative time", {}, {}, {own, 4.5}},
        {"anchor time wins over the representative time", 4.9, {}, {own, 4.9}},
        {"first anchor sample",
         4.9,
         {{4.0, early, 1, Src::tracked},
          {4.2, anchored, 1, Src::anchor},
          {4.8, late, 1, Src::anchor}},
         {anchored, 4.9}},
        {"nearest tracked sample to the anchor time",
         4.9,
         {{4.0, early, 1, Src::tracked}, {4.8, late, 1, Src::tracked}},
         {late, 4.9}},
        {"equally near: the earlier stored",
         4.5,
         {{4.0, early, 1, Src::tracked}, {5.0, late, 1, Src::tracked}},
         {early, 4.5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineRedactionDetection d = drawnRedaction(itemID, TimelineRedactionOrigin::manual);
        d.anchorTime = r.anchorTime;
        d.samples = CowArray<TimelineRedactionSample>(r.samples);
        EXPECT_EQ(regionAnalysisAnchor(d), r.expected);
    }
}

TEST_F(PrivacyRegionAnalysisTest, ATrackedResultReplacesTheItemAndEndsTheTask) {
    insertRedaction();
    analysis->startManualRedactionAnalysis(itemID);
    // The mark is there as soon as the start returns, before the executor has run anything.
    EXPECT_TRUE(state().manualRedactionSweepInProgress.contains(itemID));
    EXPECT_TRUE(state().manualRedactionSweepTasks.contains(itemID));
    executor->runUntilIdle();
    ASSERT_TRUE(redaction(itemID));
    EXPECT_EQ(redaction(itemID)->samples.size(), 2u);
    // The engine's start replaced the drawn 4.
    EXPECT_EQ(redaction(itemID)->start, 1);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
    EXPECT_TRUE(state().manualRedactionSweepTasks.empty());
    EXPECT_FALSE(state().redactionAnalysisError);
    ASSERT_EQ(engine->asked.size(), 1u);
    // The drawn item has no anchor time, so its representative time was asked for.
    EXPECT_EQ(engine->asked[0].time, 4.5);
    // What it changed is kept for the row: the span it had, the one it set, and that it moves.
    ASSERT_TRUE(state().trackingChanges.contains(itemID));
    EXPECT_EQ(state().trackingChanges.at(itemID), (TimelineRegionTrackingChange{4, 5, 1, 3, true}));

    // The next tracking forgets it, and one that fails sets none.
    engine->outcomes = {RegionEngineDouble::Outcome::tracked,
                        RegionEngineDouble::Outcome::readerError};
    // The engine has already counted one call, so this run takes the second entry, readerError;
    // the first entry only fills the place of the call already made.
    analysis->startManualRedactionAnalysis(itemID);
    // Forgotten at the start, not when the new outcome arrives.
    EXPECT_FALSE(state().trackingChanges.contains(itemID));
    executor->runUntilIdle();
    EXPECT_FALSE(state().trackingChanges.contains(itemID));
}

// Two things decide whether the item goes: it must have been started as freshly drawn, and the
// engine must have found no text. Any other combination in the table leaves the item as it was,
// and all of them publish the message.
TEST_F(PrivacyRegionAnalysisTest, NoTextRemovesAFreshlyDrawnItemButKeepsARetrackedOne) {
    struct Row {
        const char* name;
        bool fresh;
        RegionEngineDouble::Outcome outcome;
        bool itemStays;
        std::string message;
    };
    const Row rows[] = {
        {"fresh, no text", true, RegionEngineDouble::Outcome::noText, false, noTextMessage},
        {"refresh, no text", false, RegionEngineDouble::Outcome::noText, true, noTextMessage},
        {"fresh, other error", true, RegionEngineDouble::Outcome::readerError, true,
         "The movie cannot be read."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The first row deletes its item, so each row gets a new store, and with it a new
        // analysis, since the old one was built on the old store.
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        engine->outcomes = {r.outcome};
        // Without this the second row would look for entry 1 in a list of one, get a tracked
        // result, and never see its planned failure.
        engine->calls = 0;
        analysis = std::make_shared<PrivacyRegionAnalysis>(*store, engine, executor);
        insertRedaction();
        // Read back from the store instead of reusing drawnRedaction, because the store may
        // complete what it is given.
        const TimelineRedactionDetection before = *redaction(itemID);
        // The drawn start is handed its region and time, whereas the other start derives them from
        // the stored item.
        if (r.fresh)
            analysis->startDrawnRedactionAnalysis(itemID, {0.5, 0.5, 0.1, 0.1}, 4.2);
        else
            analysis->startManualRedactionAnalysis(itemID);
        executor->runUntilIdle();
        EXPECT_EQ(redaction(itemID).has_value(), r.itemStays);
        if (r.itemStays) {
            // Keeping the item also means leaving it untouched by the failed run.
            EXPECT_EQ(*redaction(itemID), before);
        }
        EXPECT_EQ(state().redactionAnalysisError, r.message);
        EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
    }
}

TEST_F(PrivacyRegionAnalysisTest, AScannedRedactionIsNotAnalysed) {
    insertRedaction(TimelineRedactionOrigin::ocr);
    analysis->startManualRedactionAnalysis(itemID);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
    // Refused before any work is queued, rather than analysed and then dropped.
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
}

TEST_F(PrivacyRegionAnalysisTest, ARestartCancelsTheOlderRunWhichNeitherInstallsNorEndsTheNewer) {
    insertRedaction();
    analysis->startManualRedactionAnalysis(itemID);
    // The first run has not begun yet; its queued work stays in the executor even though the
    // restart cancels it.
    analysis->startManualRedactionAnalysis(itemID);
    // Both analyses finish; the older one's continuation runs first, then the newer one's.
    executor->runBackgroundWork();
    // Both runs reached the engine and both left a continuation, so it is the continuations that
    // have to sort out which result counts.
    ASSERT_EQ(executor->pendingStoreThreadWork(), 2u);
    executor->runStoreThreadWork();
    // The newer result (second call) is installed; the older one was dropped.
    ASSERT_TRUE(redaction(itemID));
    // 0.2 plus two shifts of 0.01, which is the region of the second engine call.
    EXPECT_DOUBLE_EQ(redaction(itemID)->region.x, 0.22);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
}

TEST_F(PrivacyRegionAnalysisTest, AnOlderRunEndingAfterARestartLeavesTheNewerRunning) {
    insertRedaction();
    // As the store keeps it: bound to the frames it was drawn on.
    const TimelineRedactionDetection inserted = *redaction(itemID);
    analysis->startManualRedactionAnalysis(itemID);
    executor->runBackgroundWork();  // the first run's result is waiting
    analysis->startManualRedactionAnalysis(itemID);
    executor->runStoreThreadWork();  // the first run ends, cancelled
    // If a cancelled run cleared these marks by item id alone, the item would look idle while its
    // second run is still going.
    EXPECT_TRUE(state().manualRedactionSweepInProgress.contains(itemID));
    EXPECT_TRUE(state().manualRedactionSweepTasks.contains(itemID));
    // The first run's region at x = 0.21 was not installed.
    EXPECT_EQ(*redaction(itemID), inserted);
    executor->runUntilIdle();
    EXPECT_DOUBLE_EQ(redaction(itemID)->region.x, 0.22);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
}

TEST_F(PrivacyRegionAnalysisTest, DeletingARunningItemDropsItsResult) {
    insertRedaction();
    analysis->startManualRedactionAnalysis(itemID);
    analysis->cancelManualRedactionAnalysis(itemID);
    store->apply(Op::DeleteRedactionDetection{itemID});
    // Already cleared, although the cancelled run's work is still queued.
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
    // That work still runs here, and its result must neither bring the item back nor report
    // anything.
    executor->runUntilIdle();
    EXPECT_FALSE(redaction(itemID));
    EXPECT_FALSE(state().redactionAnalysisError);
    // Even without the cancel, a result for a deleted item is dropped without a message.
    insertRedaction();
    analysis->startManualRedactionAnalysis(itemID);
    store->apply(Op::DeleteRedactionDetection{itemID});
    executor->runUntilIdle();
    EXPECT_FALSE(redaction(itemID));
    // A result that no longer has an item to go to is not treated as an error.
    EXPECT_FALSE(state().redactionAnalysisError);
}

TEST_F(PrivacyRegionAnalysisTest, AResultTimedForClipsThatChangedIsNotInstalled) {
    insertRedaction();
    analysis->startManualRedactionAnalysis(itemID);
    executor->runBackgroundWork();
    // The waiting result was timed against the clip at its old speed, so its sample times no
    // longer fit the timeline when it is about to be installed.
    store->apply(Op::SetClipSpeed{fixture.screenClipA, 2.0});
    executor->runStoreThreadWork();
    ASSERT_TRUE(redaction(itemID));
    // The item itself survives the edit; only the result is refused.
    EXPECT_TRUE(redaction(itemID)->samples.empty());
    // Unlike a deleted item, which ends silently, this case leaves a message.
    EXPECT_TRUE(state().redactionAnalysisError.has_value());
}

TEST_F(PrivacyRegionAnalysisTest, StartingClearsAnEarlierMessageOfItsKind) {
    insertRedaction();
    // Only the first run is planned to fail.
    engine->outcomes = {RegionEngineDouble::Outcome::noText};
    analysis->startManualRedactionAnalysis(itemID);
    executor->runUntilIdle();
    ASSERT_TRUE(state().redactionAnalysisError);
    analysis->startManualRedactionAnalysis(itemID);
    // Checked before the second run has done any work, so it is the start that clears the message,
    // not a success.
    EXPECT_FALSE(state().redactionAnalysisError);
}

TEST_F(PrivacyRegionAnalysisTest, TextReplacementOutcomes) {
    struct Row {
        const char* name;
        bool fresh;
        RegionEngineDouble::Outcome analysisOutcome;
        RegionEngineDouble::Outcome replacementOutcome;
        // Tells whether the analysed samples were installed; the next field tells whether the item
        // exists at all. A failure while reading the movie leaves the item in place but not
        // replaced.
        bool replaced;
        bool stays;
        std::optional<std::string> message;
    };
    using O = RegionEngineDouble::Outcome;
    const Row rows[] = {
        {"tracked", false, O::tracked, O::tracked, true, true, std::nullopt},
        {"fresh, no text", true, O::noText, O::tracked, false, false, noTextMessage},
        {"fresh, movie unreadable after the analysis", true, O::tracked, O::readerError, false,
         true, "The movie cannot be read."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        engine->outcomes = {r.analysisOutcome};
        // The double outlives the rows, so the second outcome must be set again for each of them.
        engine->replacementOutcome = r.replacementOutcome;
        engine->calls = 0;
        analysis = std::make_shared<PrivacyRegionAnalysis>(*store, engine, executor);
        insertReplacement();
        if (r.fresh)
            analysis->startDrawnTextReplacementAnalysis(itemID, {0.5, 0.5, 0.1, 0.1}, 4, "hidden");
        else
            analysis->startTextReplacementAnalysis(itemID);
        EXPECT_TRUE(state().manualTextReplacementSweepInProgress.contains(itemID));
        executor->runUntilIdle();
        EXPECT_EQ(replacement(itemID).has_value(), r.stays);
        if (replacement(itemID)) {
            // Two samples come from the engine, none from insertReplacement.
            EXPECT_EQ(replacement(itemID)->samples.size(), r.replaced ? 2u : 0u);
            // The fresh start is given this text as an argument, while the other start has to take
            // it from the stored overlay.
            EXPECT_EQ(replacement(itemID)->replacementText, "hidden");
        }
        EXPECT_EQ(state().textReplacementAnalysisError, r.message);
        // The two kinds of item keep separate messages, so a failing replacement must not show up
        // as a redaction error.
        EXPECT_FALSE(state().redactionAnalysisError);
        EXPECT_TRUE(state().manualTextReplacementSweepInProgress.empty());
    }
}

TEST_F(PrivacyRegionAnalysisTest, TheInspectorRowsRetrackThroughIt) {
    // The inspector needs passes to be constructed, but this test gives them no engines because it
    // only retracks and deletes.
    TimelineAnalysisPasses passes(*store, TimelineAnalysisEngines{}, executor);
    // The inspector shares the fixture's analysis object, so the test can compare the state of
    // both sides.
    PrivacyInspector inspector(*store, passes, executor, analysis);
    insertRedaction();
    inspector.retrackManualRedaction(itemID);
    EXPECT_TRUE(inspector.state().manualRedactionSweepInProgress.contains(itemID));
    EXPECT_TRUE(state().manualRedactionSweepInProgress.contains(itemID));
    executor->runUntilIdle();
    EXPECT_EQ(redaction(itemID)->samples.size(), 2u);
    // The inspector's marks have to follow the analysis when it ends, not only when it starts.
    EXPECT_TRUE(inspector.state().manualRedactionSweepInProgress.empty());
    EXPECT_TRUE(inspector.state().manualRedactionSweepTasks.empty());
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());

    // The row's delete cancels the analysis here too; nothing comes back.
    inspector.retrackManualRedaction(itemID);
    // Called while the retrack is still queued, so the delete has to stop a pending run as well as
    // remove the item.
    inspector.deleteManualRedaction(itemID);
    EXPECT_TRUE(state().manualRedactionSweepInProgress.empty());
    executor->runUntilIdle();
    EXPECT_FALSE(redaction(itemID));
    EXPECT_TRUE(inspector.state().manualRedactionSweepInProgress.empty());
}

}  // namespace privacy_region_analysis_tests
}  // namespace vexelo
