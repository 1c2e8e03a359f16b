/*
 * Drives the privacy tab's rows with synthetic clicks and key presses, and checks both what the
 * rows show and which edits reach the store. The fixture stacks a store, the analysis passes, an
 * inspector and the list over a project with one drawn redaction, one detected one and one text
 * replacement. Events are delivered synchronously, so the store and the rows can be checked on the
 * next line. A scan is the exception: it moves on only when the test steps the manual executor,
 * background work first and store-thread work second.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>
#include <stdexcept>

#include "../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Inspector/PrivacyInspector.h"
#include "Vexelo/Editor/Views/PrivacyInspector/PrivacyTabView.h"
#include "Vexelo/Editor/Views/PrivacyInspector/RedactionDetectionRow.h"
#include "Vexelo/Editor/Views/PrivacyInspector/TextReplacementRow.h"
#include "Vexelo/Editor/Views/PrivacyInspector/TextReplacementStyleEditor.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace privacy_tab_rows_tests {

using Op = TimelineEditOperation;

// Stands in for the secret scan: it reports progress once, then throws if `failure` is set, or
// else returns `answer` unchanged. The ids in `answer` are therefore the ones a test can look for
// in the rows afterwards.
struct FoundKeyScanner : TimelineSecretScanning {
    std::vector<TimelineRedactionDetection> answer;
    std::string failure;
    std::vector<TimelineRedactionDetection> analyze(const TimelineProject&,
                                                    const Progress& progress) override {
        progress("Reading frames…", 0.25);
        if (!failure.empty()) throw std::runtime_error(failure);
        return answer;
    }
};

// Types `text` into a field as key presses.
void typeInto(QWidget* field, const QString& text) {
    // One event per character, each handled before the next is sent, so a field that commits on
    // every change commits once per letter. The key code is 0 because a line edit inserts the
    // event's text, not its key.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// For keys that act by their code, such as Return and Backspace; the event carries no text to
// insert.
void pressKey(QWidget* field, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

void clickAt(QWidget* widget, QPoint point) {
    // Only the press is sent, with no release, so this suits widgets that act on the press. It
    // goes straight to `widget`: a child lying under the point is not looked up and does not get
    // it.
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The base class makes the application object before the first test of the suite is constructed,
// which is why this constructor can already create widgets.
class PrivacyTabRowsTest : public ViewsTest {
protected:
    PrivacyTabRowsTest() {
        // The level belongs to the whole process, so the destructor sets it to notice again for
        // the tests that follow.
        Logger::setMinimumLevel(LogLevel::fault);
        fixture.project.redactionSettings.isEnabled = true;
        // The scan finds a copy of the fixture's second detection under a new id. The id is what
        // tells the scanned row from the one it replaces; the preview gives that row a text of its
        // own.
        scanner->answer = {fixture.project.redactionDetections[1]};
        scanner->answer[0].id = Uuid::random();
        scanner->answer[0].preview = "sk-n...0001";
        store = std::make_unique<TimelineEditorStore>(fixture.project);
        // Only the scanner is supplied. The two null engines leave their analyses unavailable,
        // which the rows show by disabled buttons.
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{nullptr, scanner, nullptr}, executor);
        inspector = std::make_unique<PrivacyInspector>(*store, *passes, executor);
        list = std::make_unique<PrivacyTabView>(*inspector, mode, expanded);
        list->resize(360, 1600);
        // Child widgets report isVisible() as false while their parent is hidden, so the
        // visibility checks need the list shown.
        list->show();
    }
    ~PrivacyTabRowsTest() override { Logger::setMinimumLevel(LogLevel::notice); }

    // These look the row up on each call instead of keeping a pointer, so a test gets the current
    // row after an edit. They expect at least one row of their kind, hence the size checks ahead
    // of them.
    RedactionDetectionRow* manualRow() const { return list->manualRows().at(0); }
    RedactionDetectionRow* ocrRow() const { return list->detectedRows().at(0); }

    // Declared in the order the objects depend on each other. Destruction runs backwards: the list
    // goes before the inspector, the inspector before the passes, and the store after all of them.
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    std::shared_ptr<FoundKeyScanner> scanner = std::make_shared<FoundKeyScanner>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<PrivacyInspector> inspector;
    TimelineInteractionMode mode = TimelineInteractionMode::select;
    InspectorDisclosureSectionSet expanded;
    std::unique_ptr<PrivacyTabView> list;
};

TEST_F(PrivacyTabRowsTest, ListsARowPerItemShowingWhatItsOriginAllows) {
    ASSERT_EQ(list->manualRows().size(), 1u);
    ASSERT_EQ(list->detectedRows().size(), 1u);
    EXPECT_EQ(manualRow()->detection().id, fixture.manualRedaction);
    EXPECT_EQ(ocrRow()->detection().id, fixture.ocrRedaction);
    ASSERT_EQ(list->replacementRows().size(), 1u);
    // No replacement is selected yet, and the style editor exists only for a selected one.
    EXPECT_FALSE(list->styleEditor());

    // A drawn redaction can be renamed and re-tracked but has no summary; the detected one below
    // is the reverse, with a plain label and a summary.
    EXPECT_TRUE(manualRow()->renameButton()->isVisible());
    EXPECT_EQ(manualRow()->renameButton()->text(), "Custom");
    EXPECT_FALSE(manualRow()->summaryLabel()->isVisible());
    EXPECT_TRUE(manualRow()->retrackButton()->isVisible());
    // Re-tracking needs the region analysis, which this tab was not given.
    EXPECT_FALSE(manualRow()->retrackButton()->isEnabled());
    EXPECT_EQ(manualRow()->deleteButton()->toolTip(), "Delete this redaction");

    EXPECT_EQ(ocrRow()->label()->text(), "Custom");
    EXPECT_FALSE(ocrRow()->renameButton()->isVisible());
    EXPECT_TRUE(ocrRow()->summaryLabel()->isVisible());
    EXPECT_EQ(ocrRow()->summaryLabel()->text(), "API key");
    EXPECT_FALSE(ocrRow()->retrackButton()->isVisible());
    EXPECT_EQ(ocrRow()->deleteButton()->toolTip(), "Remove this detection");
    EXPECT_EQ(ocrRow()->timeRange()->startText(), "00:13.00");
    EXPECT_EQ(ocrRow()->timeRange()->endText(), "00:16.00");

    TextReplacementRow* replacement = list->replacementRows()[0];
    EXPECT_EQ(replacement->titleLabel()->text(), "user@example.com");
    EXPECT_FALSE(replacement->sourceBlock()->isVisible());
    EXPECT_EQ(replacement->deleteButton()->toolTip(), "Delete this replacement");
}

TEST_F(PrivacyTabRowsTest, ButtonsSendTheirEdits) {
    // Clicking the card outside its buttons selects without moving the playhead.
    clickAt(ocrRow(), QPoint(ocrRow()->width() - 4, 4));
    // The press at the card's top right corner changed the selection alone; the jump button below
    // also moves the playhead, to 6.
    EXPECT_EQ(store->project().selectedRedactionDetectionID, fixture.ocrRedaction);
    EXPECT_EQ(store->project().playhead, fixture.project.playhead);
    EXPECT_EQ(ocrRow()->jumpButton()->toolTip(), "Selected — jump to this redaction");
    EXPECT_EQ(manualRow()->jumpButton()->toolTip(), "Jump to this redaction");

    manualRow()->jumpButton()->click();
    EXPECT_EQ(store->project().selectedRedactionDetectionID, fixture.manualRedaction);
    EXPECT_EQ(store->project().playhead, 6);

    ocrRow()->deleteButton()->click();
    // Deleting a detected redaction only records its id as dismissed. The row goes, while the
    // detection itself remains in the project.
    EXPECT_EQ(store->project().redactionSettings.dismissedDetectionIDs,
              std::vector<Uuid>{fixture.ocrRedaction});
    EXPECT_TRUE(list->detectedRows().empty());
    ASSERT_EQ(list->manualRows().size(), 1u);

    manualRow()->deleteButton()->click();
    EXPECT_TRUE(list->manualRows().empty());
    // The project began with two detections: the drawn one is really erased, the detected one
    // merely hidden, so 2 - 1 = 1.
    EXPECT_EQ(store->project().redactionDetections.size(), 1u);  // the dismissed one stays

    TextReplacementRow* replacement = list->replacementRows()[0];
    replacement->jumpButton()->click();
    EXPECT_EQ(store->project().selectedTextReplacementOverlayID, fixture.textReplacement);
    EXPECT_EQ(store->project().playhead, 11);
    // Selecting a replacement opens its style editor below the rows.
    ASSERT_TRUE(list->styleEditor());
    EXPECT_EQ(list->styleEditor()->overlay().id, fixture.textReplacement);
    // The row is fetched again because selecting it may have rebuilt the rows; the earlier pointer
    // is not relied on.
    list->replacementRows()[0]->deleteButton()->click();
    EXPECT_TRUE(store->project().textReplacementOverlays.empty());
    EXPECT_TRUE(list->replacementRows().empty());
    EXPECT_FALSE(list->styleEditor());
    // Handles what the clicks have posted while the list and the store are still alive.
    QApplication::processEvents();
}

TEST_F(PrivacyTabRowsTest, RenamingTypesIntoTheLabelAndEndsWithReturnOrDone) {
    manualRow()->renameButton()->click();
    QLineEdit* field = manualRow()->renameField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_FALSE(manualRow()->renameButton()->isVisible());

    typeInto(field, "Pw");
    // Each keystroke is an edit of its own: "P" and then "w" make two undo steps.
    EXPECT_EQ(store->undoStack().size(), 2u);
    EXPECT_EQ(fixtures::findByID(store->project().redactionDetections, fixture.manualRedaction)
                  ->userLabel,
              "Pw");
    // The row was updated in place, so typing goes on in the same field.
    EXPECT_EQ(manualRow()->renameField(), field);

    pressKey(field, Qt::Key_Return);
    // Return ends the editing state in the inspector, and the row follows by swapping the field
    // for the button.
    EXPECT_FALSE(inspector->state().editingRedactionLabelID);
    EXPECT_TRUE(manualRow()->renameButton()->isVisible());
    EXPECT_EQ(manualRow()->renameButton()->text(), "Pw");

    manualRow()->renameButton()->click();
    // Two presses empty the two-letter label. An empty label falls back to "Custom", and the
    // button's text already says so while it is still hidden behind the field.
    pressKey(manualRow()->renameField(), Qt::Key_Backspace);
    pressKey(manualRow()->renameField(), Qt::Key_Backspace);
    EXPECT_EQ(manualRow()->renameButton()->text(), "Custom");
    manualRow()->doneButton()->click();
    EXPECT_FALSE(manualRow()->renameField()->isVisible());
}

TEST_F(PrivacyTabRowsTest, AScanReplacesTheEarlierScansRowsAfterTheDrawnOnes) {
    list->autoDetectButton()->click();
    // The click only queues the scan. The background step runs the scanner and the store-thread
    // step brings its answer into the project, so swapping the two would leave the old row in
    // place.
    executor->runBackgroundWork();
    executor->runStoreThreadWork();
    ASSERT_EQ(list->manualRows().size(), 1u);
    EXPECT_EQ(manualRow()->detection().id, fixture.manualRedaction);
    ASSERT_EQ(list->detectedRows().size(), 1u);
    // Still one detected row, but with the scanner's id: the earlier scan's result was replaced
    // and not added to, while the drawn redaction kept its id.
    EXPECT_EQ(ocrRow()->detection().id, scanner->answer[0].id);
    EXPECT_EQ(ocrRow()->previewLabel()->text(), "sk-n...0001");
}

}  // namespace privacy_tab_rows_tests
}  // namespace vexelo
