/*
 * Tests the subtitles inspector from its widgets down to the store: the transcription card, the
 * cue list and the style card. Clicks, key presses and picker signals go in at the widgets, and
 * the tests read back both the project and what the widgets then show. Transcription uses a
 * scripted double and a manually run executor, so the card can be examined before, during and
 * after a run. Edits applied straight to the store check the other direction, from project to
 * widgets.
 */
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCueList.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleStyleCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleTranscriptionCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace subtitles_inspector_view_tests {

using G = SubtitleStyleGroup;

// Each call reports its progress, then answers with its cues or throws its failure.
struct ScriptedTranscriber : TimelineSubtitleTranscribing {
    // Written in braces as reports, cues, failure, where an empty failure means success.
    struct Call {
        std::vector<double> reports;
        std::vector<TimelineSubtitleSegment> segments;
        std::string failure;
    };
    // Used up from the front, one for each run. It must not be empty when a run reaches the
    // transcriber.
    std::deque<Call> calls;

    Transcription transcribe(const TimelineProject&, bool, const Progress& progress) override {
        // Copied before pop_front() destroys the original.
        const Call call = calls.front();
        calls.pop_front();
        for (double fraction : call.reports) progress(fraction);
        if (!call.failure.empty()) throw std::runtime_error(call.failure);
        return {call.segments, {}};
    }
};

TimelineProject tabProject(std::vector<TimelineSubtitleSegment> cues) {
    TimelineProject project;
    project.duration = project.outPoint = 60;
    project.tracks = {{.id = "subtitles", .kind = TimelineTrackKind::subtitles}};
    project.subtitleSegments = std::move(cues);
    // Starts from the clean preset, so the style tests know which preset is selected and which
    // groups are hidden.
    project.subtitleSettings = styleSettings(TimelineSubtitleStylePreset::clean);
    return project;
}

class SubtitlesInspectorViewTests : public ViewsTest {
protected:
    // Builds the chain from store to view. Calling it again makes a new view, so widget pointers
    // taken from the earlier one must be fetched again.
    void open(std::vector<TimelineSubtitleSegment> cues = {}) {
        store = std::make_unique<TimelineEditorStore>(tabProject(std::move(cues)));
        passes = std::make_unique<TimelineAnalysisPasses>(
            *store, TimelineAnalysisEngines{transcriber, nullptr, nullptr}, executor);
        tab = std::make_unique<SubtitlesTab>(*store, *passes, executor);
        view = std::make_unique<SubtitlesInspectorView>(*tab, scriptState);
        view->resize(360, 1400);
    }
    // Sends the events straight to the field, which needs no active window. The key is unknown, so
    // the text carried by the event is what gets inserted, and each character arrives as a
    // separate change.
    static void type(QWidget* field, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    static void tap(QWidget* widget, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The buttons argument is what is still held after the event, hence none on a release,
        // while the press above lists the left button.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
    // Layout visibility regardless of whether the window is on screen.
    static bool shown(QWidget* widget) { return !widget->isHidden(); }

    std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    // Declared before the view that is given it, so it is still there when the view is destroyed.
    SubtitleScriptCardState scriptState;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineAnalysisPasses> passes;
    std::unique_ptr<SubtitlesTab> tab;
    std::unique_ptr<SubtitlesInspectorView> view;
};

TEST_F(SubtitlesInspectorViewTests, TheTranscriptionCardFollowsARunToItsEnd) {
    open();
    SubtitleTranscriptionCard* card = view->transcriptionCard();
    EXPECT_EQ(card->transcribeButton()->text(), "Transcribe Audio");
    EXPECT_FALSE(shown(card->progressRow()));
    EXPECT_FALSE(shown(card->statusLabel()));

    transcriber->calls.push_back({{0.456}, {{Uuid::random(), 1, 2, "Hi"}}, {}});
    // The click starts the run, but the transcriber is not called until the executor runs. The
    // card must already show a running state at 0%.
    card->transcribeButton()->click();
    EXPECT_FALSE(card->transcribeButton()->isEnabled());
    EXPECT_TRUE(isKelvarButtonActive(card->transcribeButton()));
    EXPECT_TRUE(shown(card->progressRow()));
    EXPECT_EQ(card->percentLabel()->text(), "0%");
    EXPECT_EQ(card->statusLabel()->text(), "Running on-device transcription...");

    // The background step calls the transcriber and the store-thread step delivers its cues, after
    // which the card has to be settled.
    executor->runBackgroundWork();
    executor->runStoreThreadWork();
    EXPECT_FALSE(shown(card->progressRow()));
    EXPECT_EQ(card->percentLabel()->text(), "46%") << "the last report stays";
    EXPECT_TRUE(card->transcribeButton()->isEnabled());
    EXPECT_EQ(card->transcribeButton()->text(), "Re-transcribe");
    EXPECT_FALSE(shown(card->statusLabel()));
    EXPECT_EQ(view->cueList()->rows().size(), 1u);

    // The project has a cue from the first run by now, so this is a failing re-transcription. Its
    // message takes the place of the running text.
    transcriber->calls.push_back({{}, {}, "The speech model is not installed."});
    card->transcribeButton()->click();
    executor->runUntilIdle();
    EXPECT_TRUE(card->transcribeButton()->isEnabled());
    EXPECT_TRUE(shown(card->statusLabel()));
    EXPECT_EQ(card->statusLabel()->text(), "The speech model is not installed.");
}

TEST_F(SubtitlesInspectorViewTests, ARestartKeepsTheButtonDisabledUntilTheNewRunEnds) {
    open();
    SubtitleTranscriptionCard* card = view->transcriptionCard();
    // Queued in the order the runs start: the first run takes the failure and the restarted one
    // takes the cue.
    transcriber->calls.push_back({{}, {}, "Old failure"});
    transcriber->calls.push_back({{0.5}, {{Uuid::random(), 1, 2, "New"}}, {}});
    card->transcribeButton()->click();
    executor->runBackgroundWork();  // the first run fails before the restart is seen
    // Started through the tab because the card's button is disabled while it believes the first
    // run is still going.
    tab->startSubtitleTranscription();
    // Delivers the first run's late failure. It must neither enable the button nor replace the
    // running text, since the newer run has not begun its work.
    executor->runStoreThreadWork();
    EXPECT_FALSE(card->transcribeButton()->isEnabled());
    EXPECT_EQ(card->statusLabel()->text(), "Running on-device transcription...");
    executor->runUntilIdle();
    EXPECT_TRUE(card->transcribeButton()->isEnabled());
    EXPECT_FALSE(shown(card->statusLabel()));
}

TEST_F(SubtitlesInspectorViewTests, CueRowsShowTimesAndSendTheirEdits) {
    open();
    SubtitleCueList* list = view->cueList();
    EXPECT_TRUE(shown(list->emptyLabel()));
    EXPECT_EQ(list->emptyLabel()->text(),
              "No subtitles yet. Transcribe audio, paste a script, or import an SRT/VTT file.");

    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    open({{first, 61.257, 62, "Hello"}, {second, 70, 3725.5, "World"}});
    // The second open() made a new view, so the list fetched before it is gone.
    list = view->cueList();
    EXPECT_FALSE(shown(list->emptyLabel()));
    ASSERT_EQ(list->rows().size(), 2u);
    SubtitleCueRow* row = list->rows()[0];
    EXPECT_EQ(row->segmentID(), first);
    // The time is cut to hundredths: 61.257 is 1 minute and 1.257 seconds, shown as 01.25.
    EXPECT_EQ(row->startLabel()->text(), "01:01.25");
    // There is no hours part: 3725.5 is 62 minutes and 5.5 seconds.
    EXPECT_EQ(list->rows()[1]->endLabel()->text(), "62:05.50");
    EXPECT_EQ(row->textField()->text(), "Hello");

    const size_t undoDepth = store->undoStack().size();
    row->textField()->setFocus();
    // Position 5 is the end of "Hello", so the typing appends. Each edit comes back to the row
    // from the store, and the cursor must advance to 8 and not be thrown back by that refresh.
    row->textField()->setCursorPosition(5);
    type(row->textField(), "abc");
    EXPECT_EQ(store->project().subtitleSegments[0].text, "Helloabc");
    EXPECT_EQ(store->undoStack().size(), undoDepth + 3) << "one edit per keystroke";
    EXPECT_EQ(row->textField()->cursorPosition(), 8);

    // Sent to the row itself, not to its text field or button, so the row's own handling selects
    // the cue.
    tap(row, QPoint(4, 4));
    EXPECT_EQ(store->project().selectedSubtitleSegmentID, first);
    EXPECT_TRUE(row->isSelectedCue());

    // Removes the other cue, not the selected one; the row that stays must still belong to the
    // first cue.
    list->rows()[1]->deleteButton()->click();
    ASSERT_EQ(store->project().subtitleSegments.size(), 1u);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->segmentID(), first);
}

// At a width where the switches wrap onto a second line, the card makes room for it and its
// rows get the height they need, at the card's height for that width.
TEST_F(SubtitlesInspectorViewTests, TheStyleCardsRowsGetTheHeightTheyNeedAtItsWidth) {
    open();
    // A card of its own, outside the inspector, so the test alone decides its width and height.
    SubtitleStyleCard card(*store);
    card.show();
    for (int width : {280, 200}) {
        SCOPED_TRACE(width);
        // Gives the card exactly the height it asks for at this width, so a row that does not fit
        // means the card asked for too little.
        card.resize(width, card.heightForWidth(width));
        // Lets the layout place the rows before their sizes are read.
        QApplication::processEvents();
        QWidget* toggles = card.groupWidget(G::toggles);
        // Makes sure the width really forces a second line; without that, the row checks below
        // would not test the wrapping.
        EXPECT_GT(toggles->heightForWidth(toggles->width()), toggles->sizeHint().height())
            << "the switches wrap";
        // Takes the card's direct children. Hidden rows have no place in the layout, and rows
        // without a height for width have nothing to compare.
        for (QWidget* row : card.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (row->isHidden() || !row->hasHeightForWidth()) continue;
            // The first check finds a row squeezed below its needs, the second one pushed past the
            // card's bottom edge.
            EXPECT_GE(row->height(), row->heightForWidth(row->width()));
            EXPECT_LE(row->geometry().bottom(), card.height());
        }
    }
}

TEST_F(SubtitlesInspectorViewTests, TheStyleCardShowsTheStyleAndSendsEachChange) {
    open();
    SubtitleStyleCard* card = view->styleCard();
    EXPECT_EQ(card->presetPicker()->selectedIndex(), 0) << "clean";

    // With Background, Stroke and Shadow all off only the unconditional groups show.
    store->apply(TimelineEditOperation::SetSubtitleBackgroundEnabled{.value = false});
    // Just Background was switched off, so this also relies on the clean preset having Stroke and
    // Shadow off.
    for (G group : {G::strokeWidth, G::strokeColor, G::shadowRadius, G::shadowOpacity, G::shadowX,
                    G::shadowY, G::shadowColor, G::cornerRadius, G::backgroundColor})
        EXPECT_FALSE(shown(card->groupWidget(group))) << static_cast<int>(group);
    for (G group : {G::preset, G::font, G::fontSize, G::toggles, G::position, G::verticalNudge,
                    G::maxWidth, G::textColor})
        EXPECT_TRUE(shown(card->groupWidget(group))) << static_cast<int>(group);

    card->toggle(1)->click();  // Stroke
    EXPECT_TRUE(store->project().subtitleSettings.strokeEnabled);
    EXPECT_TRUE(shown(card->groupWidget(G::strokeWidth)));
    EXPECT_TRUE(shown(card->groupWidget(G::strokeColor)));

    InspectorSliderRow* fontSize = card->sliderRow(G::fontSize);
    EXPECT_EQ(fontSize->valueText(), "38pt");
    // The 0.5 is a position along the slider, not a size: the middle of the track gives 44, up
    // from the 38 shown before.
    clickKelvarSlider(fontSize->slider(), 0.5);  // 44pt
    EXPECT_NEAR(store->project().subtitleSettings.fontSize, 44, 0.01);
    EXPECT_EQ(fontSize->valueText(), "44pt");

    card->presetPicker()->segment(1)->click();  // Bold
    // The whole style is compared, so the preset must also have replaced the stroke and the 44pt
    // size set above.
    EXPECT_EQ(store->project().subtitleSettings, styleSettings(TimelineSubtitleStylePreset::bold));
    EXPECT_EQ(card->presetPicker()->selectedIndex(), 1);
    EXPECT_TRUE(shown(card->groupWidget(G::backgroundColor)));

    card->positionPicker()->segment(2)->click();
    EXPECT_EQ(store->project().subtitleSettings.position, SubtitlePosition::top);
    // Index 0 is also what the picker falls back to, so it does not prove that the clean style is
    // in use.
    EXPECT_EQ(card->presetPicker()->selectedIndex(), 0) << "no preset matches: Clean shows";

    // Looked up by title, because its place in the menu can depend on which fonts are installed.
    const int serif = card->fontPicker()->findText("Serif");
    ASSERT_GE(serif, 0);
    // Sends the signal that a user's choice sends; setting the current index from code does not
    // emit activated.
    card->fontPicker()->activated(serif);
    EXPECT_EQ(store->project().subtitleSettings.fontFamily,
              TimelineTextReplacementFontFamily::serif);

    // The picked alpha is split off: the stored colour keeps an alpha of 1 and the opacity setting
    // takes the 0.5. The well joins the two again, so it must show 0.5.
    card->colorWell(G::backgroundColor)->colorPicked(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(store->project().subtitleSettings.backgroundColor.a, 1);
    EXPECT_NEAR(store->project().subtitleSettings.backgroundOpacity, 0.5, 0.01);
    EXPECT_NEAR(card->colorWell(G::backgroundColor)->color()->alphaF(), 0.5, 0.01);
}

// The font menu names only fonts this machine has: a family it lacks, named by a preset, shows as
// the font drawn in its place, and only while it is the one selected.
TEST_F(SubtitlesInspectorViewTests, TheFontMenuNamesOnlyFontsThisMachineHas) {
    open();
    SubtitleStyleCard* card = view->styleCard();
    QComboBox* menu = card->fontPicker();
    // The four design names are not font families, so they are accepted by title and the rest must
    // be found in the font database.
    const auto namesOnlyInstalledFonts = [&] {
        for (int i = 0; i < menu->count(); ++i) {
            const QString title = menu->itemText(i);
            const bool design = title == "System" || title == "Rounded" || title == "Monospaced" ||
                                title == "Serif";
            EXPECT_TRUE(design || QFontDatabase::hasFamily(title)) << title.toStdString();
        }
    };
    namesOnlyInstalledFonts();
    // The size of the menu while the clean preset is in use, against which extra entries are
    // counted.
    const int before = menu->count();
    // Shorts asks for SF Pro Display, Highlight for Avenir Next.
    for (TimelineSubtitleStylePreset preset :
         {TimelineSubtitleStylePreset::shorts, TimelineSubtitleStylePreset::highlight}) {
        SCOPED_TRACE(std::string(displayName(preset)));
        store->apply(TimelineEditOperation::ApplySubtitleStylePreset{.value = preset});
        const TimelineTextReplacementFontFamily family =
            store->project().subtitleSettings.fontFamily;
        // An entry carries its family as data, so the project's family is the one selected even if
        // the title names the font drawn in its place.
        EXPECT_EQ(menu->currentData().toInt(), static_cast<int>(family));
        // At most one extra entry is allowed, and this holds for the second preset too: its entry
        // must replace the first one's. With 6 entries before, 7 is accepted and 8 is not.
        EXPECT_LE(menu->count(), before + 1);
        namesOnlyInstalledFonts();
    }
    store->apply(TimelineEditOperation::ApplySubtitleStylePreset{
        .value = TimelineSubtitleStylePreset::clean});
    EXPECT_EQ(menu->currentText(), "System");
    // Once a family from the usual list is selected again, the extra entry has to be gone.
    EXPECT_EQ(menu->count(), before);
}

}  // namespace subtitles_inspector_view_tests
}  // namespace vexelo
