/*
 * Tests the privacy tab in two layers. The first calls the text functions directly with made-up
 * projects and states and checks the wording, the rounding and which state wins. The second drives
 * a tab over a store, analysis passes and an inspector, and looks at the project, the interaction
 * mode and the number of store changes. Scans there go through a manual executor: starting one
 * only queues it, and a test then runs the background work followed by the store-thread work to
 * bring its result in.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyTab.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace privacy_tab_tests {

using Op = TimelineEditOperation;
using Mode = TimelineInteractionMode;

// Stands in for the scanner. It reads the failure text only when the scan runs, so a test can
// still choose the outcome after starting one: an empty text means nothing found, any other text
// is thrown as the error message.
struct NothingFoundScanner : TimelineSecretScanning {
    std::string failure;
    std::vector<TimelineRedactionDetection> analyze(const TimelineProject&,
                                                    const Progress&) override {
        if (!failure.empty()) throw std::runtime_error(failure);
        return {};
    }
};

// The random id keeps detections of one list apart, which matters because dismissal is recorded by
// id.
TimelineRedactionDetection detection(TimelineRedactionOrigin origin) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.start = 1;
    d.end = 2;
    d.origin = origin;
    return d;
}

// Three drawn or scanned detections as asked, the first `dismissed` of them dismissed.
TimelineProject projectWith(const std::vector<TimelineRedactionOrigin>& origins,
                            std::size_t dismissed) {
    // Gives one detection per entry in origins, in the same order, after dropping the fixture's
    // own detections so that the counts depend on the arguments alone. The dismissed count must
    // not exceed the number of origins, since it indexes the list.
    TimelineProject p = fixtures::makeEditorFixture().project;
    p.redactionDetections = {};
    std::vector<TimelineRedactionDetection> list;
    for (TimelineRedactionOrigin origin : origins) list.push_back(detection(origin));
    p.redactionDetections = list;
    // Dismissed detections stay in the project's list and are only named in the settings, so the
    // counts have to leave them out of the active ones.
    for (std::size_t i = 0; i < dismissed; ++i)
        p.redactionSettings.dismissedDetectionIDs.push_back(list[i].id);
    return p;
}

constexpr auto manual = TimelineRedactionOrigin::manual;
constexpr auto ocr = TimelineRedactionOrigin::ocr;

TEST(PrivacyTabTextTest, SummaryAndCountsRowFollowTheCounts) {
    struct Case {
        const char* name;
        std::vector<TimelineRedactionOrigin> origins;
        std::size_t dismissed;
        std::string summary;
        std::optional<PrivacyDetectionCountsRow> row;
    };
    // In the mixed case the first two of five are dismissed, both OCR, which leaves one manual and
    // two auto: 3 active, 2 removed. With a single origin left, the row names it without a number,
    // "(auto)", while the summary keeps "2 auto". With everything removed, the summary drops the
    // active part but the row still says "0 active". An untouched project has no row at all.
    const std::vector<Case> cases = {
        {"mixed with removed",
         {ocr, ocr, manual, ocr, ocr},
         2,
         "3 active \u00B7 1 manual \u00B7 2 auto \u00B7 2 removed",
         PrivacyDetectionCountsRow{"3 active", "(1 manual \u00B7 2 auto)", "\u00B7 2 removed", true,
                                   true}},
        {"only removed",
         {ocr, ocr},
         2,
         "2 removed",
         PrivacyDetectionCountsRow{"0 active", "", "\u00B7 2 removed", true, true}},
        {"only auto",
         {ocr, ocr},
         0,
         "2 active \u00B7 2 auto",
         PrivacyDetectionCountsRow{"2 active", "(auto)", "", true, true}},
        {"only manual",
         {manual, manual},
         0,
         "2 active \u00B7 2 manual",
         PrivacyDetectionCountsRow{"2 active", "(manual)", "", true, true}},
        {"nothing", {}, 0, "No active scans", std::nullopt},
    };
    const TimelinePrivacyInspectorState idle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineProject p = projectWith(c.origins, c.dismissed);
        EXPECT_EQ(privacyDetectionSummary(idle, privacyDetectionCounts(p)), c.summary);
        EXPECT_EQ(privacyDetectionCountsRow(p, idle), c.row);
    }
}

// One state is built up step by step without resetting earlier fields, so each check shows which
// of several set fields wins: a running scan over an error, an error over a finished scan. The
// order of the steps is therefore part of the test.
TEST(PrivacyTabTextTest, ScanStateTakesPrecedenceInSummaryAndStatus) {
    // The counts are active, manual, auto and removed, and manual plus auto makes up the active
    // ones: 1 + 2 = 3.
    const PrivacyDetectionCounts counts{3, 1, 2, 2};
    TimelinePrivacyInspectorState s;
    s.lastRedactionAnalysisDurationMs = 1200;
    EXPECT_EQ(privacyDetectionSummary(s, counts),
              "3 active \u00B7 1 manual \u00B7 2 auto \u00B7 2 removed");
    EXPECT_EQ(privacyScanStatus(s, 0),
              (PrivacyScanStatus{PrivacyScanStatusKind::finished, 0, "", "Scan finished."}));

    // An empty error is no error.
    s.redactionAnalysisError = "";
    EXPECT_EQ(privacyScanStatus(s, 0).kind, PrivacyScanStatusKind::finished);

    // A failure after an earlier success: the error wins over the duration.
    s.redactionAnalysisError = "The recording could not be read.";
    EXPECT_EQ(privacyDetectionSummary(s, counts),
              "The last scan couldn't finish. Open details to review the issue.");
    EXPECT_EQ(privacyScanStatus(s, 0), (PrivacyScanStatus{PrivacyScanStatusKind::failed, 0, "",
                                                          "The recording could not be read."}));

    // The error and the duration are still set here, yet neither may show while a scan runs. With
    // no status text and no pace reported, the stock message and "Estimating time left" fill in.
    s.redactionIsAnalyzing = true;
    EXPECT_EQ(privacyDetectionSummary(s, counts), "Sensitive text scan in progress.");
    EXPECT_EQ(privacyScanStatus(s, 0),
              (PrivacyScanStatus{PrivacyScanStatusKind::running, 0, "0%",
                                 "Scanning the recording for sensitive text\u2026",
                                 "Estimating time left\u2026"}));
    // Half a percent is rounded up to "1%", while the status keeps the raw 0.005. A reported
    // status text replaces the stock message.
    s.redactionAnalysisProgress = 0.005;
    s.redactionAnalysisStatus = "Scanning frame 3 of 600";
    EXPECT_EQ(privacyScanStatus(s, 0),
              (PrivacyScanStatus{PrivacyScanStatusKind::running, 0.005, "1%",
                                 "Scanning frame 3 of 600", "Estimating time left\u2026"}));
    // The pace so far, read at the time asked for.
    s.redactionAnalysisTimeLeft.report(0.01, 95);
    s.redactionAnalysisTimeLeft.report(0.05, 100);
    s.redactionAnalysisTimeLeft.report(0.25, 110);
    // Between the last two reports 0.2 of the work took 10 seconds, so the remaining 0.75 would
    // need 37.5 seconds, close to the 40 shown. Asked again at 118 with no new report, the same
    // 0.2 has taken 18 seconds, which makes 67.5 seconds left, about a minute. A stalled scan thus
    // sees its estimate grow instead of counting down to nothing.
    EXPECT_EQ(privacyScanStatus(s, 110).timeLeftText, "About 40 seconds left");
    EXPECT_EQ(privacyScanStatus(s, 118).timeLeftText, "About 1 minute left");

    EXPECT_EQ(privacyScanStatus(TimelinePrivacyInspectorState{}, 0).kind,
              PrivacyScanStatusKind::none);
}

TEST(PrivacyTabTextTest, IntensityTruncatesWhilePaddingRounds) {
    struct Case {
        double value;
        std::string intensity;
        std::string padding;
    };
    // The value 0.555 is 55.5 percent, which is cut to 55 for intensity and rounded to 56 for
    // padding. With cutting, 0.999 reads 99%, so intensity shows 100% only at the full value. NaN
    // has to read as 0% in both.
    const std::vector<Case> cases = {
        {0.555, "55%", "56%"},
        {0.999, "99%", "100%"},
        {1, "100%", "100%"},
        {0, "0%", "0%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%", "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(redactionIntensityValueText(c.value), c.intensity);
        EXPECT_EQ(redactionBleedValueText(c.value), c.padding);
    }
}

TEST(PrivacyTabTextTest, ActionButtonsFollowModeAndScan) {
    // The table points to these two states instead of copying them, so they are declared first and
    // live as long as it does.
    TimelinePrivacyInspectorState idle;
    TimelinePrivacyInspectorState running;
    running.redactionIsAnalyzing = true;
    struct Case {
        PrivacyActionButton button;
        Mode mode;
        const TimelinePrivacyInspectorState* state;
        std::string_view title;
        bool active;
        bool enabled;
    };
    // A drawing button is active only in its own mode: during the other drawing mode it shows its
    // normal title and stays enabled, so the user can switch over directly. Auto Detect ignores
    // the mode in these cases and follows the scan, and it is the one button here that gets
    // disabled.
    const std::vector<Case> cases = {
        {PrivacyActionButton::drawRect, Mode::select, &idle, "Draw Rect", false, true},
        {PrivacyActionButton::drawRect, Mode::drawRedaction, &idle, "Drawing\u2026 (Esc)", true,
         true},
        {PrivacyActionButton::drawRect, Mode::drawTextReplacement, &idle, "Draw Rect", false, true},
        {PrivacyActionButton::drawAndReplace, Mode::drawTextReplacement, &idle,
         "Drawing\u2026 (Esc)", true, true},
        {PrivacyActionButton::drawAndReplace, Mode::drawRedaction, &idle, "Draw & Replace", false,
         true},
        {PrivacyActionButton::autoDetect, Mode::select, &idle, "Auto Detect", false, true},
        {PrivacyActionButton::autoDetect, Mode::select, &running, "Scanning\u2026", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title));
        const PrivacyActionButtonContent content =
            privacyActionButtonContent(c.button, c.mode, *c.state);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.isActive, c.active);
        EXPECT_EQ(content.isEnabled, c.enabled);
    }
    EXPECT_EQ(privacyActionButtonContent(PrivacyActionButton::drawRect, Mode::drawRedaction, idle)
                  .systemImage,
              "rectangle.dashed");
    EXPECT_TRUE(privacyActionButtonContent(PrivacyActionButton::autoDetect, Mode::select, idle)
                    .tooltip.empty());
    EXPECT_EQ(redactionStyleHelpText(TimelineRedactionStyle::blur),
              "Use blur to obscure detected sensitive content.");
}

class PrivacyTabTest : public ::testing::Test {
protected:
    PrivacyTabTest() {
        Logger::setMinimumLevel(LogLevel::fault);
        // Redaction has to be off before the store is built from this project, because several
        // tests check what turns it on.
        fixture.project.redactionSettings.isEnabled = false;
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{nullptr, scanner, nullptr}, executor);
        inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor);
        tab = std::make_unique<PrivacyTab>(*inspector, mode, expanded);
        // Subscribing comes last, after all the set-up, so the counter starts at zero and counts
        // only what a test does.
        subscription = store->subscribe([this](const TimelineEditorStoreChanges&) { ++changes; });
    }
    // The minimum level is shared by the whole process, so it is put back for the tests that
    // follow; it returns to notice, whatever it was before.
    ~PrivacyTabTest() override { Logger::setMinimumLevel(LogLevel::notice); }

    const TimelineProject& project() const { return store->project(); }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<NothingFoundScanner> scanner = std::make_shared<NothingFoundScanner>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<PrivacyInspector> inspector;
    // The tab works on this variable and on the section set below, not on copies: tests assign a
    // mode and read back what the tab made of it. Both are declared before the tab and so outlive
    // it.
    Mode mode = Mode::select;
    InspectorDisclosureSectionSet expanded{InspectorDisclosureSectionID::cameraStyle};
    std::unique_ptr<PrivacyTab> tab;
    // Declared after the store, so it is released first when the fixture is torn down.
    Subscription subscription;
    int changes = 0;
};

// Pressing a drawing button outside its mode enters that mode, and pressing it again goes back to
// select. Leaving the drawing mode doesn't turn redaction off again, and drawing a replacement
// never touches that setting.
TEST_F(PrivacyTabTest, DrawingButtonsSwitchModesAndOnlyDrawRectTurnsRedactionOn) {
    tab->toggleTextReplacementDrawing();
    EXPECT_EQ(mode, Mode::drawTextReplacement);
    EXPECT_FALSE(project().redactionSettings.isEnabled);

    tab->toggleRedactionDrawing();  // straight from the other drawing mode
    EXPECT_EQ(mode, Mode::drawRedaction);
    EXPECT_TRUE(project().redactionSettings.isEnabled);

    tab->toggleRedactionDrawing();
    EXPECT_EQ(mode, Mode::select);
    EXPECT_TRUE(project().redactionSettings.isEnabled);

    // Starting from the blade tool shows that the way out always leads to select: the earlier tool
    // isn't remembered.
    mode = Mode::blade;
    tab->toggleTextReplacementDrawing();
    EXPECT_EQ(mode, Mode::drawTextReplacement);
    tab->toggleTextReplacementDrawing();
    EXPECT_EQ(mode, Mode::select);
    // One edit: the first Draw Rect; the second found redaction on already.
    EXPECT_EQ(changes, 1);
    // A single undo is enough to turn redaction off, since mode changes go past the store and
    // leave no edit behind.
    store->undo();
    EXPECT_FALSE(project().redactionSettings.isEnabled);
}

// Follows one scan from the press to its failure. Between the two, the state must say that it is
// running, a second press must change nothing, and clearing must leave both fixture detections in
// place.
TEST_F(PrivacyTabTest, AutoDetectTurnsRedactionOnAndStartsOneScan) {
    tab->startAutoDetect();
    EXPECT_TRUE(project().redactionSettings.isEnabled);
    EXPECT_TRUE(inspector->state().redactionIsAnalyzing);
    EXPECT_EQ(inspector->state().redactionAnalysisStatus, "Preparing scan\u2026");
    tab->startAutoDetect();  // the button is disabled now; a stray call starts nothing
    EXPECT_TRUE(inspector->state().redactionIsAnalyzing);

    // Clear all is refused during the scan.
    tab->clearAllRedactions();
    EXPECT_EQ(project().redactionDetections.size(), 2u);

    // Set after the scan was started, which works because the scanner hasn't run yet; its turn
    // comes with the background work below.
    scanner->failure = "Scan broke.";
    executor->runBackgroundWork();
    // The background step only runs the scanner. Its outcome reaches the inspector and the project
    // in this second step, so the checks have to come after it.
    executor->runStoreThreadWork();
    EXPECT_FALSE(inspector->state().redactionIsAnalyzing);
    // The failed scan leaves redaction as it was before the press.
    EXPECT_FALSE(project().redactionSettings.isEnabled);
    EXPECT_EQ(inspector->state().redactionAnalysisError, "Scan broke.");
}

// The three values are distinct settings and give three store changes, so the last undo must take
// back the padding alone. The change count is read before that undo to keep it out of the number.
TEST_F(PrivacyTabTest, SettingControlsSendOneEditEach) {
    tab->setRedactionStyle(TimelineRedactionStyle::blur);
    tab->setRedactionIntensity(0.4);
    tab->setRedactionBleed(0.25);
    EXPECT_EQ(project().redactionSettings.style, TimelineRedactionStyle::blur);
    EXPECT_EQ(project().redactionSettings.intensity, 0.4);
    EXPECT_EQ(project().redactionSettings.bleed, 0.25);
    EXPECT_EQ(changes, 3);
    store->undo();
    EXPECT_EQ(project().redactionSettings.bleed, fixture.project.redactionSettings.bleed);
}

TEST_F(PrivacyTabTest, ClearAllEmptiesDetectionsDismissalsAndSelection) {
    // Fills the two things that clearing could forget, a dismissal and a selection. One detection
    // is dismissed and the other selected, so both origins are involved as well.
    store->apply(Op::DismissRedactionDetection{fixture.ocrRedaction});
    store->apply(Op::SelectRedactionDetection{fixture.manualRedaction});
    // Proves that there is a counts row to begin with; without this, its absence after clearing
    // would say nothing.
    ASSERT_TRUE(privacyDetectionCountsRow(project(), inspector->state()));

    tab->clearAllRedactions();
    EXPECT_TRUE(project().redactionDetections.empty());
    EXPECT_TRUE(project().redactionSettings.dismissedDetectionIDs.empty());
    EXPECT_FALSE(project().selectedRedactionDetectionID);
    EXPECT_FALSE(privacyDetectionCountsRow(project(), inspector->state()));
    EXPECT_EQ(privacyDetectionSummary(inspector->state(), privacyDetectionCounts(project())),
              "No active scans");
    // Drawn and detected alike are gone; the replacements stay.
    EXPECT_EQ(project().textReplacementOverlays.size(), 1u);
}

TEST_F(PrivacyTabTest, DetailsToggleLeavesOtherSectionsAlone) {
    EXPECT_FALSE(tab->isDetectionDetailsExpanded());
    tab->toggleDetectionDetails();
    EXPECT_TRUE(tab->isDetectionDetailsExpanded());
    tab->toggleDetectionDetails();
    EXPECT_FALSE(tab->isDetectionDetailsExpanded());
    // Opening and closing leaves the set as it started, with the camera section still in it, so
    // the toggle adds and removes its own entry only.
    EXPECT_EQ(expanded, InspectorDisclosureSectionSet{InspectorDisclosureSectionID::cameraStyle});
}

// Takes the card from two rows down to none, one edit at a time. The content is asked for again
// after each edit, since an earlier result keeps the lists it was built with.
TEST_F(PrivacyTabTest, RedactionsCardListsAndEmptyStates) {
    PrivacyRedactionsCardContent both = privacyRedactionsCardContent(*inspector);
    ASSERT_EQ(both.manual.size(), 1u);
    ASSERT_EQ(both.detected.size(), 1u);
    EXPECT_TRUE(both.showsDetectedHeading);
    EXPECT_FALSE(both.showsEmptyNote);

    store->apply(Op::DismissRedactionDetection{fixture.ocrRedaction});
    const PrivacyRedactionsCardContent drawnOnly = privacyRedactionsCardContent(*inspector);
    EXPECT_EQ(drawnOnly.manual.size(), 1u);
    EXPECT_TRUE(drawnOnly.detected.empty());
    // The heading goes away together with the last detected row, even though the dismissed
    // detection is still in the project.
    EXPECT_FALSE(drawnOnly.showsDetectedHeading);
    EXPECT_FALSE(drawnOnly.showsEmptyNote);

    // The dismissed OCR detection remains, so this also shows that the empty note goes by visible
    // rows and not by the project's list.
    store->apply(Op::DeleteRedactionDetection{fixture.manualRedaction});
    EXPECT_TRUE(privacyRedactionsCardContent(*inspector).showsEmptyNote);

    // During a scan with nothing found yet: neither rows nor the note.
    tab->startAutoDetect();
    const PrivacyRedactionsCardContent scanning = privacyRedactionsCardContent(*inspector);
    EXPECT_FALSE(scanning.showsEmptyNote);
    EXPECT_FALSE(scanning.showsDetectedHeading);
    // Runs the queued scan to its end, so no work is left pending when the fixture is torn down.
    executor->runBackgroundWork();
    executor->runStoreThreadWork();
}

}  // namespace privacy_tab_tests
}  // namespace vexelo
