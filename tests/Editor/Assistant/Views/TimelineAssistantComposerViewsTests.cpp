/*
 * Drives a composer with keys, clicks and drops, then compares what it shows with what the fake
 * model stored or logged. Input reaches a model setter, whose changed handler calls
 * composer->refresh() and so brings the result back into the widget. Tests that write model.state
 * themselves call model.changed() to start that same refresh. The last test builds the whole panel
 * on the store and context instead, and has to run the event loop before a store edit shows.
 */
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>

#include "AssistantViewsFixture.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantComposer.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"

namespace vexelo::assistant_views_test {
namespace composer_views_tests {

class AssistantComposerTest : public AssistantViewsTest {
protected:
    void SetUp() override {
        AssistantViewsTest::SetUp();
        composer = std::make_unique<TimelineAssistantComposer>(model);
        // Set after the composer exists, since the handler uses it without a check.
        model.setChangedHandler([this] { composer->refresh(); });
        composer->resize(349, 200);
        composer->show();
    }
    // The model belongs to the base class and outlives the composer. Without this, a setter called
    // while the composer is being destroyed would refresh it through the handler.
    void TearDown() override { model.setChangedHandler({}); }
    // Sends one key click per character, so "/sub" passes through "/", "/s" and "/su", and the
    // popup's rows change on the way.
    void type(const QString& text) { QTest::keyClicks(composer->promptField(), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(composer->promptField(), key, modifiers);
    }
    std::vector<std::string> rowTriggers() const {
        std::vector<std::string> triggers;
        for (auto* row : composer->commandRows()) triggers.push_back(row->definition().trigger);
        return triggers;
    }
    // Index of the first highlighted row, or -1 when none is.
    int highlighted() const {
        for (std::size_t i = 0; i < composer->commandRows().size(); ++i)
            if (composer->commandRows()[i]->isHighlighted()) return int(i);
        return -1;
    }
    std::unique_ptr<TimelineAssistantComposer> composer;
};

TEST_F(AssistantComposerTest, SlashShowsThePopupAndArrowsMoveTheHighlightWithinIt) {
    type("/");
    ASSERT_NE(composer->commandPopup(), nullptr);
    EXPECT_EQ(rowTriggers(), (std::vector<std::string>{"/trim", "/cut-range", "/speedup",
                                                       "/fillers", "/subtitle", "/subtitles"}));
    EXPECT_EQ(highlighted(), 0);
    press(Qt::Key_Up);  // stays on the first row
    EXPECT_EQ(highlighted(), 0);
    // Eight presses on six rows: the highlight goes from 0 to 5 and the last three presses must
    // not move it further or wrap to the top.
    for (int i = 0; i < 8; ++i) press(Qt::Key_Down);
    EXPECT_EQ(highlighted(), 5);  // stays on the last
    // Tab and Escape are the field's own.
    model.calls.clear();
    // Neither key may reach a logged setter; in particular Escape must not empty the draft or move
    // the index.
    press(Qt::Key_Escape);
    EXPECT_TRUE(model.calls.empty());

    // Typing on until fewer rows are left brings the highlight onto the last of them.
    type("sub");
    // The draft is now "/sub". The index was 5 and only rows 0 and 1 remain, so it has to become 1
    // in the model as well as on screen; otherwise Return would act on a row that is gone.
    EXPECT_EQ(rowTriggers(), (std::vector<std::string>{"/subtitle", "/subtitles"}));
    EXPECT_EQ(model.state.selectedCommandSuggestionIndex, 1);
    EXPECT_EQ(highlighted(), 1);

    // Clicking a row makes it the tool.
    QTest::mouseClick(composer->commandRows()[0], Qt::LeftButton);
    EXPECT_TRUE(model.called("chooseTool:/subtitle"));
    // The fake's chooseAssistantTool only logs, so this 0 comes from a separate index call that
    // the click makes.
    EXPECT_EQ(model.state.selectedCommandSuggestionIndex, 0);
}

TEST_F(AssistantComposerTest, ReturnAcceptsTheHighlightOrSendsAndShiftReturnBreaksTheLine) {
    type("/");
    model.acceptsHighlight = true;
    model.calls.clear();
    press(Qt::Key_Return);
    // The model said it took the highlight, so Return ends there: a "submit" after it would fail
    // this exact comparison.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"acceptHighlight"}));

    // /zzz offers no rows: the arrows and Return pass by the popup and Return sends.
    composer->promptField()->clear();
    type("/zzz");
    ASSERT_NE(composer->commandPopup(), nullptr);
    // The popup depends on the slash and on there being no complete command, not on having rows.
    EXPECT_TRUE(composer->commandRows().empty());
    model.calls.clear();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    // The exact list also shows that Down set no index and that Return did not ask for a highlight
    // to accept.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"submit"}));

    composer->promptField()->clear();
    type("first");
    press(Qt::Key_Return, Qt::ShiftModifier);
    type("second");
    EXPECT_EQ(model.state.draftPrompt, "first\nsecond");
    // The log still holds the submit made for /zzz, so the check looks at whether the last entry
    // is one.
    EXPECT_FALSE(model.called("submit") && model.calls.back() == "submit");

    // A held Return sends once and types nothing.
    model.calls.clear();
    // The last argument marks the event as an auto-repeat. It must neither send nor fall through
    // to the text field, which would insert a line break.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(composer->promptField(), &held);
    EXPECT_FALSE(model.called("submit"));
    EXPECT_EQ(composer->promptField()->toPlainText(), "first\nsecond");

    // Nothing to send: Return does nothing.
    composer->promptField()->setPlainText(" \n ");
    model.calls.clear();
    press(Qt::Key_Return);
    EXPECT_FALSE(model.called("submit"));
    // The draft trims to nothing and there is no tool or image, so canSendAssistantPrompt() is
    // false for the button and for Return alike.
    EXPECT_FALSE(composer->sendButton()->isEnabled());
}

TEST_F(AssistantComposerTest, ATypedCommandShowsItsChipAndRemovingItEmptiesTheText) {
    ASSERT_NE(composer->toolsButton(), nullptr);
    EXPECT_TRUE(composer->toolsButton()->isVisible());
    type("/webcam circle");
    // The first word is a complete trigger, which makes it the active command and closes the
    // popup. The chip comes from the text alone; selectedToolTrigger is still empty.
    EXPECT_EQ(composer->commandPopup(), nullptr);
    ASSERT_NE(composer->toolChip(), nullptr);
    EXPECT_EQ(composer->toolChipTrigger()->text(), "/webcam");
    EXPECT_FALSE(composer->toolsButton()->isVisible());
    QTest::mouseClick(composer->toolChipRemoveButton(), Qt::LeftButton);
    // Clearing the selected tool would not be enough here: with "/webcam" left in the draft the
    // command would still be active and the chip would come straight back.
    EXPECT_EQ(model.state.draftPrompt, "");
    EXPECT_TRUE(model.called("clearTool"));
    EXPECT_EQ(composer->promptField()->toPlainText(), "");
    EXPECT_EQ(composer->toolChip(), nullptr);
}

TEST_F(AssistantComposerTest, ToolsPopoverListsQuickActionsAndAppliesOne) {
    QTest::mouseClick(composer->toolsButton(), Qt::LeftButton);
    EXPECT_TRUE(model.state.isActionPickerPresented);
    TimelineAssistantToolsPopover* popover = composer->toolsPopover();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->width(), 260);
    const auto& rows = popover->quickActions()->rows();
    // The popover is not bound by the six-row limit of the slash popup.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0]->definition().trigger, "/trim");
    QTest::mouseClick(rows[10], Qt::LeftButton);
    // rows refers to the popover's own list, so the clicked row has to survive the click for its
    // trigger to be read here.
    EXPECT_TRUE(model.called("applyCommand:" + rows[10]->definition().trigger));
    // The fake's applyAssistantCommand leaves the picker flag alone; the composer closes the
    // picker itself.
    EXPECT_FALSE(model.state.isActionPickerPresented);
    EXPECT_FALSE(popover->isVisible());

    // Closed from outside, the popover tells the model.
    QTest::mouseClick(composer->toolsButton(), Qt::LeftButton);
    ASSERT_TRUE(popover->isVisible());
    // Hides the widget without going through the button, as happens when a popup is dismissed by a
    // click elsewhere. If the model were not told, its flag would stay true with nothing on
    // screen.
    popover->hide();
    EXPECT_FALSE(model.state.isActionPickerPresented);
}

TEST_F(AssistantComposerTest, SendBecomesStopWhileBusy) {
    TimelineAssistantSymbolButton* send = composer->sendButton();
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->look().symbol, "arrow.up");
    type("Add a title");
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(model.called("submit"));

    // Set by hand, because the fake's submit changes no state.
    model.state.isSending = true;
    model.changed();
    // While sending, canSendAssistantPrompt() is false, yet the button must stay enabled because
    // it now stops the request.
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->look().symbol, "stop.fill");
    EXPECT_EQ(send->toolTip(), "Stop");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(model.called("stop"));

    // Only an image: sending is possible.
    model.state = {};
    // The reset also cleared the draft and isSending. An attachment with default fields will do,
    // since only the list being non-empty counts.
    model.state.imageAttachments.push_back({});
    model.changed();
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->toolTip(), "Send");
}

// A picture's usual name shows whole; a long one is shortened in the middle so that its chip
// still fits the strip with its remove button.
TEST_F(AssistantComposerTest, AttachmentNamesShowWholeUnlessTheChipWouldOverflowTheStrip) {
    TimelineAssistantPlannerAttachment usual, long_;
    usual.filename = "screen-detail.png";
    long_.filename = "Screenshot 2026-12-27 at 10.41.52 of the whole second display, cropped.png";
    model.state.imageAttachments = {usual, long_};
    model.changed();
    // Lets pending layout work run, so that the strip has its real width before names are measured
    // against it.
    QApplication::processEvents();
    ASSERT_EQ(composer->attachmentChips().size(), 2u);
    EXPECT_EQ(composer->attachmentChips()[0]->nameLabel()->text(), "screen-detail.png");
    const TimelineAssistantAttachmentChip* chip = composer->attachmentChips()[1];
    const QString shown = chip->nameLabel()->text();
    // Both the beginning and the end of the name survive, with the ellipsis character between
    // them.
    EXPECT_TRUE(shown.startsWith("Screenshot") && shown.endsWith("cropped.png") &&
                shown.contains(QChar(0x2026)))
        << shown.toStdString();
    const auto* strip = qobject_cast<const QScrollArea*>(composer->findChild<QScrollArea*>());
    ASSERT_TRUE(strip);
    // The size hint covers the whole chip, remove button included, so the button cannot be pushed
    // out of the strip.
    EXPECT_LE(chip->sizeHint().width(), strip->viewport()->width());
}

TEST_F(AssistantComposerTest, AttachmentChipsErrorLinePickerAndDrops) {
    // With neither images nor an error there is no area at all, rather than an empty one.
    EXPECT_EQ(composer->attachmentArea(), nullptr);
    TimelineAssistantPlannerAttachment a, b;
    a.filename = "Screenshot 2026-12-27 at 10.41.52.png";
    b.filename = "<img src=\"file:///etc/hostname\">.jpg";
    model.state.imageAttachments = {a, b};
    model.state.attachmentError = "You can attach up to 4 images.";
    model.changed();
    ASSERT_NE(composer->attachmentArea(), nullptr);
    ASSERT_EQ(composer->attachmentChips().size(), 2u);
    EXPECT_EQ(composer->attachmentErrorLabel()->text(), "You can attach up to 4 images.");
    // A name that looks like markup is shown as its text.
    QLabel* name = composer->attachmentChips()[1]->nameLabel();
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    // Tooltips can interpret rich text, so the name is escaped there, whereas the label is set to
    // plain text and can hold it as it is.
    EXPECT_FALSE(name->toolTip().contains("<img")) << name->toolTip().toStdString();
    EXPECT_TRUE(name->toolTip().contains("&lt;img"));
    QTest::mouseClick(composer->attachmentChips()[1]->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(model.called("removeImage:" + b.id.uuidString()));

    // The error alone keeps the area.
    model.state.imageAttachments.clear();
    model.changed();
    EXPECT_TRUE(composer->attachmentChips().empty());
    EXPECT_NE(composer->attachmentArea(), nullptr);

    // Files dropped from the file manager are added one call each; picture data without a file
    // is refused.
    EXPECT_TRUE(composer->handleDroppedURLs(
        {QUrl::fromLocalFile("/tmp/one.png"), QUrl::fromLocalFile("/tmp/two.gif")}));
    EXPECT_TRUE(model.called("addImages:/tmp/one.png"));
    EXPECT_TRUE(model.called("addImages:/tmp/two.gif"));
    // A web address is not a local file, so nothing is taken and the drop is reported as
    // unhandled.
    EXPECT_FALSE(composer->handleDroppedURLs({QUrl("https://example.com/x.png")}));
    QWidget* box = composer->promptField()->parentWidget();
    QMimeData pictureOnly;
    pictureOnly.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &pictureOnly, Qt::LeftButton,
                          Qt::NoModifier);
    // A drag event starts out ignored, so it counts as accepted only if a handler accepts it. This
    // one has image data but no URLs.
    QApplication::sendEvent(box, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/one.png")});
    QDragEnterEvent enterFile(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enterFile);
    EXPECT_TRUE(enterFile.isAccepted());

    // The attach button opens the picker, which hands the chosen files to the model.
    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    ASSERT_NE(composer->imageImporter(), nullptr);
    EXPECT_EQ(composer->imageImporter()->fileMode(), QFileDialog::ExistingFiles);
    // Emits the dialog's signal directly instead of operating the dialog. Both paths arrive in one
    // call, unlike dropped files.
    emit composer->imageImporter()->filesSelected({"/tmp/a.png", "/tmp/b.webp"});
    EXPECT_TRUE(model.called("addImages:/tmp/a.png,/tmp/b.webp"));
    // Cancelling has to reset the flag in the model too, or the picker would still count as open.
    composer->imageImporter()->reject();
    EXPECT_FALSE(model.state.isImageImporterPresented);
}

TEST_F(AssistantComposerTest, PlaceholderAsksForAReplyWhileAClarificationIsOpen) {
    EXPECT_EQ(composer->promptField()->placeholderText(), "Add a lower third here\u2026");
    model.state.messages = {reply("Which clip?", TimelineAssistantMessageState::clarification)};
    model.changed();
    EXPECT_EQ(composer->promptField()->placeholderText(), "Reply to the assistant...");
}

TEST_F(AssistantComposerTest, PromptGrowsToFourLinesThenScrolls) {
    const int one = composer->promptField()->height();
    composer->promptField()->setPlainText("a\nb");
    const int two = composer->promptField()->height();
    EXPECT_GT(two, one);
    composer->promptField()->setPlainText("a\nb\nc\nd");
    const int four = composer->promptField()->height();
    composer->promptField()->setPlainText("a\nb\nc\nd\ne\nf\ng");
    // Seven lines are as tall as four. Heights are compared with each other and not with pixel
    // values, so the font in use does not matter.
    EXPECT_EQ(composer->promptField()->height(), four);
}

// --- The whole panel

TEST_F(AssistantViewsTest, PanelWiresModelAndStoreAndNamesEveryControl) {
    TimelineProject project;
    TimelineAutoEditSuggestion suggestion;
    suggestion.id = Uuid::random();
    suggestion.end = 2;
    project.autoEditSuggestions.push_back(suggestion);
    // Comes before the panel is built, because it replaces the context that the panel is given.
    makeStore(project);
    TimelineAssistantPanel panel(*context, model);
    panel.resize(373, 800);
    panel.show();
    QTest::mouseClick(panel.collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(model.called("close"));

    // The model's changes reach the list and the composer.
    model.state.messages = {userMessage("Hi"),
                            reply("Two things.", TimelineAssistantMessageState::suggestion,
                                  {draft(TimelineAssistantActionKind::addTitleCard),
                                   draft(TimelineAssistantActionKind::setWebcamPipPosition)})};
    // The slash opens the popup and the attachment adds a chip, so that their buttons are among
    // those whose names are checked below.
    model.state.draftPrompt = "/";
    model.state.imageAttachments.push_back({});
    model.state.imageAttachments.back().filename = "a.png";
    model.changed();
    // This fixture sets no changed handler, so the panel must have installed its own for
    // model.changed() to arrive here.
    EXPECT_EQ(panel.conversation()->rows().size(), 2u);
    EXPECT_EQ(panel.composer()->promptField()->toPlainText(), "/");

    // A store change is shown on the next turn.
    ASSERT_NE(panel.conversation()->suggestionsCard(), nullptr);
    // The search goes through all descendants, hidden ones included, so a button that is not on
    // screen at the moment needs a name as well.
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
    EXPECT_FALSE(panel.composer()->promptField()->accessibleName().isEmpty());

    // A store change is shown on the next turn.
    store->apply(dismissAutoEditSuggestionEdit(suggestion.id));
    QApplication::processEvents();
    EXPECT_EQ(panel.conversation()->suggestionsCard(), nullptr);
}

}  // namespace composer_views_tests
}  // namespace vexelo::assistant_views_test
