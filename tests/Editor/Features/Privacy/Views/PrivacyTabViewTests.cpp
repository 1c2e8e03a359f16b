/*
 * Drives the privacy tab the way a user would, through clicks, keys and card signals, and then
 * checks both the widgets and the project behind them. An edit goes from a widget to the store,
 * and the view is read back straight after; a scan or a tracking run is queued on a hand-run
 * executor instead, so a test chooses the moment at which its progress and result arrive. The view
 * shares its interaction mode and its set of open sections with the fixture, and the time it works
 * with is a plain number the tests move. Text, visibility and geometry are checked on a view that
 * is really shown, because Qt reports a widget under an unshown window as not visible.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyFeature.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyTabView.h"
#include "Vexelo/Editor/Features/Privacy/Views/RedactionDetectionRow.h"
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementRow.h"
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementStyleEditor.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace privacy_tab_view_tests {

using Op = TimelineEditOperation;

// Reports once, then finds one key or fails.
struct OneKeyScanner : TimelineSecretScanning {
    // What a successful scan returns. The fixture fills it in, and a test may still change it
    // after the passes are built, because they share this scanner by pointer.
    TimelineRedactionDetection found;
    // Left empty, the scan succeeds. Any other text is thrown as the scan's error and is expected
    // word for word in the error label.
    std::string failure;
    // Reports before it decides how to end, so a failing scan has also sent one progress report
    // ahead of its error.
    std::vector<TimelineRedactionDetection> analyze(const TimelineProject&,
                                                    const Progress& progress) override {
        progress("Scanning frame 1 of 200", 0.005);
        if (!failure.empty()) throw std::runtime_error(failure);
        return {found};
    }
};

// Types `text` into a field as key presses.
void typeInto(QWidget* field, const QString& text) {
    // The key code is 0 and the character travels as the event's text, which is what a line edit
    // inserts. One event per character makes each an edit of its own.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// For keys that act by their code, such as Return and Backspace. The event carries no text, so
// nothing is inserted.
void pressKey(QWidget* field, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

// Sends a press with no release, which is enough for a row that selects on the press. A widget
// that acts on release, as a push button does, would not react to this.
void clickAt(QWidget* widget, QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Holds the whole chain from project to view. Members are destroyed in reverse order of
// declaration, so the view goes first, then the inspector, the passes and the store, each before
// what it was built on.
class PrivacyTabViewTest : public ViewsTest {
protected:
    // The redaction switch is written into the project before the store copies or reads it, so it
    // is not an edit and the tests start with no undo step from it. Logging is cut down to faults
    // for the length of the test, and the destructor sets it to notice.
    explicit PrivacyTabViewTest(bool redactionEnabled = false) {
        Logger::setMinimumLevel(LogLevel::fault);
        fixture.project.redactionSettings.isEnabled = redactionEnabled;
        // The scan finds a copy of the project's second detection under a fresh id, so a check by
        // id can tell a scan's result from the detection that was there before.
        scanner->found = fixture.project.redactionDetections[1];
        scanner->found.id = Uuid::random();
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // Just the scanner is supplied; the other two engines are null, so the tests on this
        // fixture must not start the passes that need them.
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{nullptr, scanner, nullptr}, executor);
        // The null argument is the region analysis, which leaves re-tracking disabled. The last
        // argument is the clock: it reads the fixture's number on each call, so setting that
        // number moves time for the scan estimate.
        inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor, nullptr,
                                                       [this] { return now; });
        view = std::make_unique<PrivacyTabView>(*inspector, mode, expanded);
        // The height leaves room for the cards stacked on top of one another, and show() is needed
        // for any isVisible() check to come out true.
        view->resize(360, 1600);
        view->show();
    }
    ~PrivacyTabViewTest() override { Logger::setMinimumLevel(LogLevel::notice); }

    const TimelineProject& project() const { return store->project(); }
    // The order matters: the background part runs the scan and queues its reports and result for
    // the store's thread, and the second call delivers them. Swapped, the result would still be
    // waiting when the test looks.
    void finishScan() {
        executor->runBackgroundWork();
        executor->runStoreThreadWork();
    }
    // Raises the card's signal directly instead of clicking it. The same signal toggles, so a
    // second one closes the details again. Redaction must be on first, since both details cards
    // are hidden without it and the assert would fail.
    void expandDetails() {
        emit view->collapsedDetailsCard()->expandRequested();
        ASSERT_TRUE(view->expandedDetailsCard()->isVisible());
    }

    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<OneKeyScanner> scanner = std::make_shared<OneKeyScanner>();
    // Shared by the passes and the inspector. Work given to it waits until a test runs it, which
    // is how a test can look at a scan that has been started but has not progressed.
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<PrivacyInspector> inspector;
    // The view writes the mode here when a draw button is clicked, so the tests read it without
    // asking the view.
    TimelineInteractionMode mode = TimelineInteractionMode::select;
    // Starts empty, which is why the details open as the collapsed card. It outlives the view, so
    // a view rebuilt within a test keeps the sections that were open.
    InspectorDisclosureSectionSet expanded;
    // The inspector's time in seconds. Differences count, not the starting value: setting it to
    // 105 means five seconds have passed.
    double now = 100;
    std::unique_ptr<PrivacyTabView> view;
};

// The rows of the tab, with redaction on.
class PrivacyTabRowsTest : public PrivacyTabViewTest {
protected:
    // Redaction is on from the start, so the rows are visible without an edit and the undo stack
    // holds just what the test does.
    PrivacyTabRowsTest() : PrivacyTabViewTest(true) {}

    // Looked up on each call, because deletes, scans and a rebuilt view change which row widgets
    // exist and a kept pointer could outlive its row.
    RedactionDetectionRow* manualRow() const { return view->manualRows().at(0); }
    RedactionDetectionRow* ocrRow() const { return view->detectedRows().at(0); }
};

// The fixture leaves redaction off here. The two draw buttons share one mode, so starting one must
// put the other's text back, and the test goes from one straight to the other to show it.
TEST_F(PrivacyTabViewTest, RedactionOffShowsOnlyTheButtonsAndTextReplace) {
    EXPECT_TRUE(view->privacyCard()->isVisible());
    EXPECT_TRUE(view->drawRectButton()->isVisible());
    EXPECT_TRUE(view->autoDetectButton()->isVisible());
    EXPECT_FALSE(view->styleBlock()->isVisible());
    EXPECT_FALSE(view->collapsedDetailsCard()->isVisible());
    EXPECT_FALSE(view->expandedDetailsCard()->isVisible());
    EXPECT_FALSE(view->redactionsCard()->isVisible());
    EXPECT_TRUE(view->textReplaceCard()->isVisible());
    EXPECT_EQ(view->drawRectButton()->text(), "Draw Rect");
    EXPECT_EQ(view->drawRectButton()->property("systemImage").toString(), "rectangle.dashed");
    EXPECT_EQ(view->drawAndReplaceButton()->text(), "Draw & Replace");

    // Draw & Replace never turns redaction on.
    view->drawAndReplaceButton()->click();
    EXPECT_EQ(mode, TimelineInteractionMode::drawTextReplacement);
    EXPECT_EQ(view->drawAndReplaceButton()->text(), "Drawing\u2026 (Esc)");
    EXPECT_TRUE(isKelvarButtonActive(view->drawAndReplaceButton()));
    EXPECT_FALSE(view->redactionsCard()->isVisible());

    // Draw Rect turns it on and switches straight to its own mode.
    view->drawRectButton()->click();
    EXPECT_TRUE(project().redactionSettings.isEnabled);
    EXPECT_EQ(mode, TimelineInteractionMode::drawRedaction);
    EXPECT_EQ(view->drawRectButton()->text(), "Drawing\u2026 (Esc)");
    EXPECT_EQ(view->drawAndReplaceButton()->text(), "Draw & Replace");
    EXPECT_TRUE(view->styleBlock()->isVisible());
    EXPECT_TRUE(view->collapsedDetailsCard()->isVisible());
    EXPECT_TRUE(view->redactionsCard()->isVisible());
}

TEST_F(PrivacyTabViewTest, CardsShowTheProjectsCountsAndRows) {
    store->apply(Op::SetRedactionEnabled{true});
    store->apply(Op::SetRedactionIntensity{0.555});
    store->apply(Op::SetRedactionBleed{0.555});
    // The same 0.555 reads 55% here and 56% for the padding below: 55.5 is cut down for the
    // intensity and taken up for the padding. One formatter for both rows would fail one of these
    // checks.
    EXPECT_EQ(view->intensityRow()->valueText(), "55%");
    EXPECT_EQ(view->intensityRow()->toolTip(),
              "Control how strongly the selected visual effect appears.");
    // The fixture's project has one drawn and one scanned detection, and the summary counts each
    // kind as well as the total.
    EXPECT_EQ(view->collapsedDetailsCard()->summary(), "2 active \u00B7 1 manual \u00B7 1 auto");

    expandDetails();
    EXPECT_FALSE(view->collapsedDetailsCard()->isVisible());
    EXPECT_EQ(view->paddingRow()->valueText(), "56%");
    EXPECT_EQ(view->activeCountLabel()->text(), "2 active");
    EXPECT_EQ(view->breakdownLabel()->text(), "(1 manual \u00B7 1 auto)");
    EXPECT_FALSE(view->removedLabel()->isVisible());
    EXPECT_TRUE(view->clearAllButton()->isVisible());
    EXPECT_FALSE(view->scanProgressBlock()->isVisible());
    EXPECT_FALSE(view->scanFinishedLabel()->isVisible());

    ASSERT_EQ(view->manualRows().size(), 1u);
    EXPECT_EQ(view->manualRows()[0]->detection().id, fixture.manualRedaction);
    ASSERT_EQ(view->detectedRows().size(), 1u);
    EXPECT_TRUE(view->detectedHeading()->isVisible());
    EXPECT_FALSE(view->noRedactionsNote()->isVisible());
    // A detection's focus target is its row in the list. A selected replacement differs: its
    // target is the style editor.
    EXPECT_EQ(view->focusTarget(TimelineSelectionItem::redactionDetection(fixture.ocrRedaction)),
              view->detectedRows()[0]);

    // Dismissing the scanned one: counts move to removed, its row and the heading go.
    view->detectedRows()[0]->deleteButton()->click();
    // Deleting a scanned detection dismisses it: the detection stays in the project and is left
    // out of the active count, which is how it can still be counted as removed.
    EXPECT_EQ(view->activeCountLabel()->text(), "1 active");
    // With a single kind left the breakdown names the kind and drops the number, which the active
    // count already gives.
    EXPECT_EQ(view->breakdownLabel()->text(), "(manual)");
    EXPECT_EQ(view->removedLabel()->text(), "\u00B7 1 removed");
    EXPECT_TRUE(view->detectedRows().empty());
    EXPECT_FALSE(view->detectedSection()->isVisible());
    EXPECT_TRUE(view->manualSection()->isVisible());

    ASSERT_EQ(view->replacementRows().size(), 1u);
    EXPECT_TRUE(view->replacementSection()->isVisible());
    EXPECT_FALSE(view->noReplacementsNote()->isVisible());
    EXPECT_FALSE(view->styleEditor());
}

TEST_F(PrivacyTabViewTest, ControlsSendTheirEdits) {
    store->apply(Op::SetRedactionEnabled{true});
    expandDetails();

    view->stylePicker()->segment(0)->click();
    EXPECT_EQ(project().redactionSettings.style, TimelineRedactionStyle::blur);
    EXPECT_EQ(view->stylePicker()->selectedIndex(), 0);
    // The picker's keys carry their help text as the kit's hover tooltip.
    auto* help = view->stylePicker()->segment(1)->findChild<KelvarTooltipModifier*>();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->text(), "Use pixelate to obscure detected sensitive content.");

    // The number is how far along the track the click lands. A quarter of the way gives an
    // intensity of 0.25, and halfway gives a bleed of 0.5 on the padding row.
    clickKelvarSlider(view->intensityRow()->slider(), 0.25);
    EXPECT_DOUBLE_EQ(project().redactionSettings.intensity, 0.25);
    clickKelvarSlider(view->paddingRow()->slider(), 0.5);
    EXPECT_DOUBLE_EQ(project().redactionSettings.bleed, 0.5);
    EXPECT_EQ(view->paddingRow()->valueText(), "50%");

    // Clears drawn and scanned detections together, and the selection with them, so that no
    // selected id is left pointing at a detection that is gone.
    view->clearAllButton()->click();
    EXPECT_TRUE(project().redactionDetections.empty());
    EXPECT_FALSE(project().selectedRedactionDetectionID);
    EXPECT_FALSE(view->countsRow()->isVisible());
    EXPECT_TRUE(view->noRedactionsNote()->isVisible());
    EXPECT_FALSE(view->manualSection()->isVisible());

    store->undo();  // Clear all's selection edit records no step; its list edit does
    // One undo brings both detections back, so clearing is a single step however many items it
    // removed.
    EXPECT_EQ(project().redactionDetections.size(), 2u);
    EXPECT_EQ(view->manualRows().size(), 1u);
}

TEST_F(PrivacyTabViewTest, AutoDetectShowsTheScanAndItsEnd) {
    // The click turns redaction on and queues the scan, but nothing has run yet. The checks that
    // follow see the tab before the first report, which is why the status still says it is
    // preparing.
    view->autoDetectButton()->click();
    EXPECT_TRUE(project().redactionSettings.isEnabled);
    EXPECT_EQ(view->autoDetectButton()->text(), "Scanning\u2026");
    EXPECT_FALSE(view->autoDetectButton()->isEnabled());
    EXPECT_EQ(view->collapsedDetailsCard()->summary(), "Sensitive text scan in progress.");

    expandDetails();
    EXPECT_TRUE(view->scanProgressBlock()->isVisible());
    EXPECT_EQ(view->scanStatusLabel()->text(), "Preparing scan\u2026");
    // Clearing is blocked while a scan runs, and the button comes back once the scan has ended.
    EXPECT_FALSE(view->clearAllButton()->isEnabled());

    executor->runBackgroundWork();
    executor->runStoreThreadWork();
    EXPECT_FALSE(inspector->state().redactionIsAnalyzing);
    EXPECT_EQ(view->autoDetectButton()->text(), "Auto Detect");
    EXPECT_TRUE(view->autoDetectButton()->isEnabled());
    EXPECT_FALSE(view->scanProgressBlock()->isVisible());
    EXPECT_TRUE(view->scanFinishedLabel()->isVisible());
    EXPECT_EQ(view->scanFinishedLabel()->text(), "Scan finished.");
    EXPECT_TRUE(view->clearAllButton()->isEnabled());

    // The scanner is shared with the passes, so this changes how the next scan ends without
    // building anything again.
    scanner->failure = "The recording could not be read.";
    view->autoDetectButton()->click();
    // The progress report arrives on the store's thread while the scan still runs.
    executor->runBackgroundWork();
    // isHidden() asks about the label itself, while isVisible() would also be false because of a
    // hidden parent. The earlier scan's message has to go when a new scan starts, before that scan
    // has delivered anything.
    EXPECT_TRUE(view->scanFinishedLabel()->isHidden());
    executor->runStoreThreadWork();
    EXPECT_TRUE(view->scanErrorLabel()->isVisible());
    EXPECT_EQ(view->scanErrorLabel()->text(), "The recording could not be read.");
    EXPECT_FALSE(view->scanFinishedLabel()->isVisible());

    emit view->collapsedDetailsCard()->expandRequested();  // collapses: the key is there now
    EXPECT_TRUE(view->collapsedDetailsCard()->isVisible());
    // The collapsed card says that the scan failed but leaves out the error's own text, which is
    // shown in the open details.
    EXPECT_EQ(view->collapsedDetailsCard()->summary(),
              "The last scan couldn't finish. Open details to review the issue.");
}

TEST_F(PrivacyTabViewTest, RunningScanShowsProgressAndPercent) {
    store->apply(Op::SetRedactionEnabled{true});
    expandDetails();
    view->autoDetectButton()->click();
    // Reports straight to the inspector while the real scan is still queued, so the figures on
    // show come from this call and not from the scanner.
    inspector->reportRedactionScanProgress(0.005, "Scanning frame 1 of 200");
    // Half a percent reads as 1%, so the text is rounded, while the bar keeps finer steps: 0.005
    // puts it at 5, in thousandths.
    EXPECT_EQ(view->scanPercentLabel()->text(), "1%");
    EXPECT_EQ(view->scanStatusLabel()->text(), "Scanning frame 1 of 200");
    EXPECT_EQ(view->scanProgressBar()->value(), 5);
    // During a scan with nothing active: neither rows nor the empty note.
    store->apply(Op::SetRedactionDetections{{}});
    EXPECT_FALSE(view->noRedactionsNote()->isVisible());
    EXPECT_FALSE(view->detectedSection()->isVisible());
    // Runs the queued scan to its end, so the test does not finish with a scan still open.
    finishScan();
}

TEST_F(PrivacyTabViewTest, ARunningScanCanBeCancelledAndInstallsNothing) {
    store->apply(Op::SetRedactionEnabled{true});
    expandDetails();
    // A copy, not a reference, so it keeps the list as it was before the scan.
    const auto before = project().redactionDetections;
    view->autoDetectButton()->click();
    ASSERT_TRUE(view->cancelScanButton()->isVisible());
    view->cancelScanButton()->click();
    // The cancel is asked for but not yet complete, because the queued work has not run. The
    // button stays disabled until then, so it cannot be pressed twice.
    EXPECT_EQ(view->cancelScanButton()->text(), "Cancelling…");
    EXPECT_FALSE(view->cancelScanButton()->isEnabled());
    finishScan();
    EXPECT_FALSE(view->scanProgressBar()->isVisible());
    EXPECT_FALSE(view->scanErrorLabel()->isVisible()) << "a cancel is not an error";
    // The scanner still has a detection to return, so an unchanged list shows that a cancelled
    // scan's result is not installed.
    EXPECT_EQ(project().redactionDetections, before);
    EXPECT_TRUE(view->autoDetectButton()->isEnabled());
}

// With Detection Details closed, as it opens: the scan's figure, its step in its own words and
// the time left under Auto Detect, moving on between reports; Cancel Scan stops it, and the
// redaction that Auto Detect turned on is off again.
TEST_F(PrivacyTabViewTest, AScanShowsItsFigureAndTimeLeftUnderAutoDetectAndCancelsFromThere) {
    // Copies the whole project before Auto Detect changes it, so that the settings can be compared
    // as well as the detections.
    const TimelineProject before = project();
    view->autoDetectButton()->click();
    ASSERT_FALSE(view->expandedDetailsCard()->isVisible());
    ASSERT_TRUE(view->scanProgressBlock()->isVisible());
    EXPECT_TRUE(view->privacyCard()->isAncestorOf(view->scanProgressBlock()));
    EXPECT_EQ(view->scanTimeLeftLabel()->text(), "Estimating time left\u2026");
    // Neither control can rely on its look alone: a screen reader needs a name for each.
    for (QWidget* control :
         std::initializer_list<QWidget*>{view->scanProgressBar(), view->cancelScanButton()})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();

    // The estimate fits a rate measured from the 0.05 report and not from the preparing one: 0.20
    // of the scan in the 10 seconds from 105 to 115 is 0.02 a second, so the remaining 0.75 takes
    // 37.5 seconds, shown as about 40.
    inspector->reportRedactionScanProgress(0.01, "Preparing scan\u2026");
    now = 105;
    inspector->reportRedactionScanProgress(0.05, "Scanning frame 1 of 600\u2026");
    now = 115;
    inspector->reportRedactionScanProgress(0.25, "Scanning frame 150 of 600\u2026");
    EXPECT_EQ(view->scanPercentLabel()->text(), "25%");
    EXPECT_EQ(view->scanStatusLabel()->text(), "Scanning frame 150 of 600\u2026");
    EXPECT_EQ(view->scanProgressBar()->accessibleDescription(), "25%");
    EXPECT_EQ(view->scanTimeLeftLabel()->text(), "About 40 seconds left");

    // No report for a while: the tab's own tick says the scan is slower than it was.
    auto* ticker = view->findChild<QTimer*>(QStringLiteral("scanTimeLeftTicker"));
    // The timer is found by its object name, so renaming it in the view breaks this lookup. Its
    // interval is held to a second at most, so the text does not lag far behind.
    ASSERT_TRUE(ticker && ticker->isActive());
    EXPECT_LE(ticker->interval(), 1000);
    now = 123;
    // The timeout is raised by hand because the clock is the fixture's number and no real time
    // passes. At 123 the same 0.20 has taken 18 seconds, so the remaining 0.75 needs about 67
    // seconds, shown as 1 minute.
    ASSERT_TRUE(QMetaObject::invokeMethod(ticker, "timeout"));
    EXPECT_EQ(view->scanTimeLeftLabel()->text(), "About 1 minute left");

    view->cancelScanButton()->click();
    EXPECT_EQ(view->cancelScanButton()->text(), "Cancelling\u2026");
    finishScan();
    EXPECT_FALSE(view->scanProgressBlock()->isVisible());
    // The ticker must stop along with the scan, or it would go on waking the tab for an estimate
    // that no longer exists.
    EXPECT_FALSE(ticker->isActive());
    EXPECT_EQ(project().redactionSettings, before.redactionSettings);
    EXPECT_EQ(project().redactionDetections, before.redactionDetections);
    EXPECT_EQ(view->autoDetectButton()->text(), "Auto Detect");
}

// At the inspector's narrowest widths a running scan's line keeps every word and the button
// whole: the step wraps, the percent, the time left and Cancel Scan stay inside the card.
TEST_F(PrivacyTabViewTest, ARunningScanFitsTheNarrowestInspector) {
    view->autoDetectButton()->click();
    inspector->reportRedactionScanProgress(0.01, "Preparing scan\u2026");
    now = 105;
    inspector->reportRedactionScanProgress(0.05, "Checking movement between frames\u2026");
    now = 300;
    inspector->reportRedactionScanProgress(0.5, "Checking movement between frames\u2026");
    // Makes sure a long time text is on show before anything is measured. From 0.05 at 105 to 0.5
    // at 300 is 0.45 in 195 seconds, so the other half takes about 217 seconds, shown as 4
    // minutes.
    ASSERT_EQ(view->scanTimeLeftLabel()->text().toStdString(), "About 4 minutes left");
    for (int width : {264, 286, 324}) {
        view->resize(width, 1600);
        // A resize posts layout requests, and laying out one card can post more for the cards
        // inside it, so a single pass could measure old positions.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const QWidget* block = view->scanProgressBlock();
        for (const QWidget* part : std::initializer_list<const QWidget*>{
                 view->scanStatusLabel(), view->scanPercentLabel(), view->scanTimeLeftLabel(),
                 view->cancelScanButton(), view->scanProgressBar()}) {
            // Brings each part into the block's coordinates first, since a widget's own geometry
            // is relative to its direct parent, which need not be the block.
            const QRect where(part->mapTo(block, QPoint()), part->size());
            EXPECT_TRUE(block->rect().contains(where))
                << part->metaObject()->className() << " outside the block at " << width;
            EXPECT_TRUE(view->privacyCard()->rect().contains(
                QRect(part->mapTo(view->privacyCard(), QPoint()), part->size())))
                << part->metaObject()->className() << " outside the card at " << width;
        }
        for (const QLabel* label :
             {view->scanStatusLabel(), view->scanPercentLabel(), view->scanTimeLeftLabel()}) {
            // A wrapping label needs the height its text takes at the width it was actually given;
            // a plain one needs its hinted height, and its hinted width too, or words would be cut
            // off.
            const int owed = label->wordWrap() ? label->heightForWidth(label->width())
                                               : label->sizeHint().height();
            EXPECT_GE(label->height(), owed) << label->text().toStdString() << " at " << width;
            if (!label->wordWrap())
                EXPECT_GE(label->width(), label->sizeHint().width())
                    << label->text().toStdString() << " at " << width;
        }
        EXPECT_GE(view->cancelScanButton()->width(), view->cancelScanButton()->sizeHint().width())
            << width;
    }
    finishScan();
}

TEST_F(PrivacyTabViewTest, SelectedReplacementGetsItsEditorAboveTheList) {
    // A copy of the fixture's overlay keeps its start time, which sets up the tie. The new id is
    // what tells the two rows apart.
    TimelineTextReplacementOverlay early = fixture.project.textReplacementOverlays[0];
    early.id = Uuid::random();
    early.replacementText = "second at 10";
    store->apply(Op::InsertTextReplacementOverlay{early});
    ASSERT_EQ(view->replacementRows().size(), 2u);
    // Equal starts keep their stored order.
    EXPECT_EQ(view->replacementRows()[0]->overlay().id, fixture.textReplacement);
    EXPECT_EQ(view->replacementRows()[1]->overlay().id, early.id);

    // Two overrides are set before the slider is touched, so the later comparison would show if
    // moving one slider dropped or changed another value.
    TimelineTextReplacementStyleOverrides overrides;
    overrides.fontSize = 0.05;
    overrides.offsetY = 0.01;
    store->apply(Op::SetTextReplacementStyleOverrides{fixture.textReplacement, overrides});
    // Jumping also selects the replacement, and it is the selection that brings up the style
    // editor.
    view->replacementRows()[0]->jumpButton()->click();
    TextReplacementStyleEditor* editor = view->styleEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(
        view->focusTarget(TimelineSelectionItem::textReplacementOverlay(fixture.textReplacement)),
        editor);
    // Both positions are mapped into the view, because the two widgets need not share a parent and
    // their own y values could not be compared.
    EXPECT_LT(editor->mapTo(view.get(), QPoint()).y(),
              view->replacementSection()->mapTo(view.get(), QPoint()).y());

    // Nudge X changes only offsetX.
    clickKelvarSlider(editor->sliderRow(4)->slider(), 0.75);
    TimelineTextReplacementStyleOverrides nudged = overrides;
    nudged.offsetX = 0.025;
    // Reads the project again on each call, so the same lambda serves after the nudge and after
    // the reset.
    const auto stored = [&] {
        for (const auto& o : project().textReplacementOverlays)
            if (o.id == fixture.textReplacement) return o.styleOverrides;
        return TimelineTextReplacementStyleOverrides{};
    };
    ASSERT_TRUE(stored().offsetX);
    // Three quarters along the track gives 0.025, which fits a range of -0.05 to 0.05: -0.05 +
    // 0.75 × 0.1. The comparison allows a tiny rounding difference.
    EXPECT_NEAR(*stored().offsetX, 0.025, 1e-9);
    // Takes over the stored value so that the exact comparison next is about the other fields and
    // not about rounding in this one.
    nudged.offsetX = stored().offsetX;
    EXPECT_EQ(stored(), nudged);

    editor->resetStyleButton()->click();
    EXPECT_EQ(stored(), TimelineTextReplacementStyleOverrides{});

    store->apply(Op::SelectTextReplacementOverlay{std::nullopt});
    EXPECT_FALSE(view->styleEditor());
}

// Follows any drawn region over 2.9-19 s, moving it on the way.
struct ShorteningTracker : TimelineRegionAnalyzing {
    // Keeps the id and region it was given and returns the same span whatever the detection had
    // before. That makes a first tracking change the span and a second one leave it as it is.
    TimelineRedactionDetection analyzeRegion(const TimelineProject&, const Uuid& id,
                                             const TimelineNormalizedRect& region, double,
                                             const std::atomic<bool>&) override {
        TimelineRedactionDetection d;
        d.id = id;
        d.origin = TimelineRedactionOrigin::manual;
        d.start = 2.9;
        d.end = 19;
        d.representativeTime = 3;
        d.region = region;
        TimelineNormalizedRect later = region;
        later.x += 0.1;
        // The two samples sit at the ends of the span with the region 0.1 further right at the
        // second, so the result holds real movement.
        d.samples = CowArray<TimelineRedactionSample>(std::vector<TimelineRedactionSample>{
            {2.9, region, 0.9, TimelineRedactionSampleSource::anchor},
            {19, later, 0.8, TimelineRedactionSampleSource::tracked}});
        return d;
    }
    TimelineTextReplacementOverlay textReplacementFromAnalysis(const TimelineProject&,
                                                               const TimelineRedactionDetection&,
                                                               const std::string&) override {
        throw std::runtime_error("not asked here");
    }
};

TEST_F(PrivacyTabRowsTest, ARowSaysWhatTrackingChangedUntilTheNextTracking) {
    auto analysis = std::make_shared<PrivacyRegionAnalysis>(
        *store, std::make_shared<ShorteningTracker>(), executor);
    // The old view was built on the old inspector, so it has to go before the inspector is
    // replaced. The new pair differs by having the region analysis, without which the re-track
    // button is disabled.
    view.reset();
    inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor, analysis);
    view = std::make_unique<PrivacyTabView>(*inspector, mode, expanded);
    view->resize(360, 1600);
    view->show();
    // Carries tracking results from the analysis to the inspector. It is kept in a named variable
    // so that it lasts to the end of the test, across both trackings.
    const Subscription watch = showTrackingChanges(*analysis, *inspector);

    // A copy taken before tracking, because the note must quote the old span after the row has
    // moved on to the new one.
    const TimelineRedactionDetection before = manualRow()->detection();
    EXPECT_FALSE(manualRow()->trackingNote()->isVisible());
    manualRow()->retrackButton()->click();
    executor->runUntilIdle();
    // Each nested card lays itself out again on its own pass.
    for (int i = 0; i < 8; ++i) QApplication::processEvents();
    ASSERT_EQ(manualRow()->detection().start, 2.9);
    EXPECT_TRUE(manualRow()->trackingNote()->isVisible());
    EXPECT_EQ(manualRow()->trackingNote()->text().toStdString(),
              "Tracking set 00:02.90\u201300:19.00 (was " + privacyRowTimeText(before.start) +
                  "\u2013" + privacyRowTimeText(before.end) +
                  "); the region now follows the text as it moves.");
    EXPECT_GE(manualRow()->trackingNote()->height(),
              manualRow()->trackingNote()->heightForWidth(manualRow()->trackingNote()->width()))
        << "the whole line shows";
    // Saves a picture when the variable names a folder. Without it nothing is written, and no
    // check depends on it.
    if (const QString shots = qEnvironmentVariable("VEXELO_SCREENSHOTS"); !shots.isEmpty())
        view->grab().save(shots + QStringLiteral("/privacy-tracking-note.png"));

    // The next tracking clears it; its own result says it kept the span.
    manualRow()->retrackButton()->click();
    // Checked before the executor runs, so it is the click that clears the old note and not the
    // new result.
    EXPECT_FALSE(manualRow()->trackingNote()->isVisible());
    executor->runUntilIdle();
    QApplication::processEvents();
    // The tracker returns 2.9 to 19 again, which is now the stored span, so the note says kept and
    // quotes no earlier times.
    EXPECT_EQ(manualRow()->trackingNote()->text().toStdString(),
              "Tracking kept 00:02.90\u201300:19.00; the region now follows the text as it "
              "moves.");
}

TEST_F(PrivacyTabRowsTest, ListsARowPerItemShowingWhatItsOriginAllows) {
    ASSERT_EQ(view->manualRows().size(), 1u);
    ASSERT_EQ(view->detectedRows().size(), 1u);
    EXPECT_EQ(manualRow()->detection().id, fixture.manualRedaction);
    EXPECT_EQ(ocrRow()->detection().id, fixture.ocrRedaction);
    ASSERT_EQ(view->replacementRows().size(), 1u);
    EXPECT_FALSE(view->styleEditor());

    EXPECT_TRUE(manualRow()->renameButton()->isVisible());
    // This is the text for a detection without a label of its own; erasing a typed label brings it
    // back.
    EXPECT_EQ(manualRow()->renameButton()->text(), "Custom");
    EXPECT_FALSE(manualRow()->summaryLabel()->isVisible());
    EXPECT_TRUE(manualRow()->retrackButton()->isVisible());
    // Re-tracking needs the region analysis, which this tab was not given.
    EXPECT_FALSE(manualRow()->retrackButton()->isEnabled());
    EXPECT_EQ(manualRow()->deleteButton()->toolTip(), "Delete this redaction");

    // A scanned detection shows its name in a plain label, with no way to rename or re-track it,
    // and adds a summary of what was found.
    EXPECT_EQ(ocrRow()->label()->text(), "Custom");
    EXPECT_FALSE(ocrRow()->renameButton()->isVisible());
    EXPECT_TRUE(ocrRow()->summaryLabel()->isVisible());
    EXPECT_EQ(ocrRow()->summaryLabel()->text(), "API key");
    EXPECT_FALSE(ocrRow()->retrackButton()->isVisible());
    EXPECT_EQ(ocrRow()->deleteButton()->toolTip(), "Remove this detection");
    EXPECT_EQ(ocrRow()->timeRange()->startText(), "00:13.00");
    EXPECT_EQ(ocrRow()->timeRange()->endText(), "00:16.00");

    TextReplacementRow* replacement = view->replacementRows()[0];
    EXPECT_EQ(replacement->titleLabel()->text(), "user@example.com");
    EXPECT_FALSE(replacement->sourceBlock()->isVisible());
    EXPECT_EQ(replacement->deleteButton()->toolTip(), "Delete this replacement");
}

TEST_F(PrivacyTabRowsTest, ButtonsSendTheirEdits) {
    // Clicking the card outside its buttons selects without moving the playhead.
    clickAt(ocrRow(), QPoint(ocrRow()->width() - 4, 4));
    EXPECT_EQ(store->project().selectedRedactionDetectionID, fixture.ocrRedaction);
    EXPECT_EQ(store->project().playhead, fixture.project.playhead);
    // The tooltip changes with the selection, so it also shows that both rows were refreshed, the
    // selected one and the other.
    EXPECT_EQ(ocrRow()->jumpButton()->toolTip(), "Selected — jump to this redaction");
    EXPECT_EQ(manualRow()->jumpButton()->toolTip(), "Jump to this redaction");

    manualRow()->jumpButton()->click();
    EXPECT_EQ(store->project().selectedRedactionDetectionID, fixture.manualRedaction);
    EXPECT_EQ(store->project().playhead, 6);

    ocrRow()->deleteButton()->click();
    // The two kinds are deleted differently: a scanned detection has its id added to the dismissed
    // list and stays in the project, while a drawn one is taken out of the project altogether.
    EXPECT_EQ(store->project().redactionSettings.dismissedDetectionIDs,
              std::vector<Uuid>{fixture.ocrRedaction});
    EXPECT_TRUE(view->detectedRows().empty());
    ASSERT_EQ(view->manualRows().size(), 1u);

    manualRow()->deleteButton()->click();
    EXPECT_TRUE(view->manualRows().empty());
    EXPECT_EQ(store->project().redactionDetections.size(), 1u);  // the dismissed one stays

    TextReplacementRow* replacement = view->replacementRows()[0];
    replacement->jumpButton()->click();
    EXPECT_EQ(store->project().selectedTextReplacementOverlayID, fixture.textReplacement);
    EXPECT_EQ(store->project().playhead, 11);
    // Selecting a replacement opens its style editor below the rows.
    ASSERT_TRUE(view->styleEditor());
    EXPECT_EQ(view->styleEditor()->overlay().id, fixture.textReplacement);
    view->replacementRows()[0]->deleteButton()->click();
    EXPECT_TRUE(store->project().textReplacementOverlays.empty());
    EXPECT_TRUE(view->replacementRows().empty());
    EXPECT_FALSE(view->styleEditor());
    // Handles the events that the last edits posted while the view still exists.
    QApplication::processEvents();
}

TEST_F(PrivacyTabRowsTest, RenamingTypesIntoTheLabelAndEndsWithReturnOrDone) {
    manualRow()->renameButton()->click();
    QLineEdit* field = manualRow()->renameField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_FALSE(manualRow()->renameButton()->isVisible());

    typeInto(field, "Pw");
    // Each typed character is a step of its own, so two characters leave two steps on the stack.
    EXPECT_EQ(store->undoStack().size(), 2u);
    EXPECT_EQ(fixtures::findByID(store->project().redactionDetections, fixture.manualRedaction)
                  ->userLabel,
              "Pw");
    // The row was updated in place, so typing goes on in the same field.
    EXPECT_EQ(manualRow()->renameField(), field);

    pressKey(field, Qt::Key_Return);
    EXPECT_FALSE(inspector->state().editingRedactionLabelID);
    EXPECT_TRUE(manualRow()->renameButton()->isVisible());
    EXPECT_EQ(manualRow()->renameButton()->text(), "Pw");

    manualRow()->renameButton()->click();
    // Two presses erase the two typed characters. The button's text is checked while the field is
    // still open, so the fallback name follows the edit and does not wait for Done.
    pressKey(manualRow()->renameField(), Qt::Key_Backspace);
    pressKey(manualRow()->renameField(), Qt::Key_Backspace);
    EXPECT_EQ(manualRow()->renameButton()->text(), "Custom");
    manualRow()->doneButton()->click();
    EXPECT_FALSE(manualRow()->renameField()->isVisible());
}

TEST_F(PrivacyTabRowsTest, AScanReplacesTheEarlierScansRowsAfterTheDrawnOnes) {
    // Set before the scan starts, so the installed detection carries this text through to the
    // row's preview label.
    scanner->found.preview = "sk-n...0001";
    view->autoDetectButton()->click();
    executor->runBackgroundWork();
    executor->runStoreThreadWork();
    ASSERT_EQ(view->manualRows().size(), 1u);
    EXPECT_EQ(manualRow()->detection().id, fixture.manualRedaction);
    ASSERT_EQ(view->detectedRows().size(), 1u);
    // The fresh id shows that this row is the new scan's result, put in place of the earlier
    // scanned one and not added to it, while the drawn detection stays.
    EXPECT_EQ(ocrRow()->detection().id, scanner->found.id);
    EXPECT_EQ(ocrRow()->previewLabel()->text(), "sk-n...0001");
}

}  // namespace privacy_tab_view_tests
}  // namespace vexelo
