/*
 * Checks how the conversation's widgets turn messages, drafts, edit suggestions and job state into
 * rows, cards and texts, and which model calls their buttons make. Single rows and cards are
 * handed their data directly, while the list reads the fake model and the store when refresh(job)
 * is called. These tests set no changed handler, so after editing the model or the store they
 * refresh the list themselves. Layout and scrolling settle on later turns of the event loop and
 * long replies on a worker, so tests run the loop before they measure.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QThreadPool>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "AssistantViewsFixture.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantActionCards.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMessageRow.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantRowStack.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"

namespace vexelo::assistant_views_test {
namespace conversation_views_tests {

using Kind = TimelineAssistantActionKind;
using State = TimelineAssistantMessageState;

// --- The reply view

TEST_F(AssistantViewsTest, ReplyIsMarkdownOnlyAndRefusesEveryResource) {
    TimelineAssistantMarkdownView view;
    view.resize(300, 10);
    // One reply mixes markdown, raw HTML, a local picture, a remote one, and quotes with a
    // backslash, so that each is checked against the others' presence.
    view.setMarkdown(
        "**Done.** Cut `0:04`\n\n<b>raw</b> <script>alert(1)</script>\n\n"
        "![secret](file:///etc/hostname) ![remote](https://example.com/x.png)\n\n"
        "\"quotes\" \\ back </script> end");
    const QString plain = view.document().toPlainText();
    // HTML is text, not markup.
    EXPECT_TRUE(plain.contains("<b>raw</b>")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("<script>alert(1)</script>"));
    EXPECT_TRUE(plain.contains("\"quotes\" \\ back </script> end"));
    // Bold markdown is bold; no fragment became a picture that was loaded.
    bool sawBold = false;
    // Formatting lives in the fragments of each text block, so the search goes through both. A
    // weight of 700 is Qt's bold.
    for (QTextBlock b = view.document().begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == "Done." && it.fragment().charFormat().fontWeight() >= 700)
                sawBold = true;
    EXPECT_TRUE(sawBold);
    // As tall as the whole reply, so that drawing reaches the pictures at its end as well.
    QImage image(300, view.heightForWidth(300), QImage::Format_ARGB32);
    view.render(&image);
    // One refusal for each of the two pictures at least; a document may ask for the same resource
    // more than once, so the count is a lower bound.
    EXPECT_GE(view.document().refusedResourceCount(), 2);
    // Mouse events pass through to the widget beneath.
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Runs the event loop until `done` holds; a bound for work that never ends, not a timing.
bool waitFor(const std::function<bool()>& done) {
    // The condition is tested before each turn, so work already done costs no wait. With at least
    // 1 ms of sleep per turn the bound is six seconds or more.
    for (int i = 0; i < 6000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more, so that a condition met during the last turn still counts.
    return done();
}

// Every line of the document fits its width: nothing runs out at the right.
bool everyLineFits(const QTextDocument& document, double width) {
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* lines = b.layout();
        // A block that has not been laid out has no lines and passes, so callers wait for
        // isComplete() first. The half pixel allows for rounding.
        for (int i = 0; lines && i < lines->lineCount(); ++i)
            if (lines->lineAt(i).naturalTextWidth() > width + 0.5) return false;
    }
    return true;
}

TEST_F(AssistantViewsTest, ALongReplyShowsItsStartAtOnceAndIsLaidOutWholeOffTheGUIThread) {
    TimelineAssistantMarkdownView view;
    view.resize(300, 10);
    view.show();
    // A megabyte that is one unbroken word, after a paragraph.
    const std::string word(1 << 20, 'w');
    view.setMarkdown("Here it is.\n\n" + word);
    // Only the first part is in the document so far. Its bound of five quarters leaves room for
    // one break character after every four: 1000 bytes could become 1250 characters, plus two.
    EXPECT_FALSE(view.isComplete());
    // (With the invisible break opportunities among its characters.)
    EXPECT_LE(view.document().characterCount(),
              int(TimelineAssistantMarkdownView::firstPartBytes * 5 / 4) + 2);
    ASSERT_TRUE(waitFor([&] { return view.isComplete(); }));
    // The whole text took a single run on the worker.
    EXPECT_EQ(view.backgroundLayoutCount(), 1);
    EXPECT_TRUE(
        view.document().toPlainText().remove(QChar(0x200B)).endsWith(QString::fromStdString(word)));
    // No break characters are removed here, unlike in the check on the document: the description
    // has to carry the text without them.
    EXPECT_TRUE(view.accessibleDescription().endsWith(QString::fromStdString(word)));
    // The word wraps anywhere, at the view's width, into many lines.
    EXPECT_TRUE(everyLineFits(view.document(), 300));
    const int tall = view.heightForWidth(300);
    EXPECT_GT(tall, 1000);
    QImage image(300, 400, QImage::Format_ARGB32);
    // Draws only the top 400 pixels of a much taller view.
    view.render(&image, {}, QRegion(0, 0, 300, 400));

    // A new width is laid out again on the worker; meanwhile the height is estimated.
    view.resize(150, tall);
    EXPECT_FALSE(view.isComplete());
    // Half the width needs more lines, so even the estimate must exceed the old height. Returning
    // the old one would leave the row too short until the worker is done.
    EXPECT_GT(view.heightForWidth(150), tall);
    ASSERT_TRUE(waitFor([&] { return view.isComplete(); }));
    // One run for the text and one for the new width; asking for the height in between started no
    // other.
    EXPECT_EQ(view.backgroundLayoutCount(), 2);
    EXPECT_TRUE(everyLineFits(view.document(), 150));

    // A short text after it is laid out here, and a late worker changes nothing.
    view.setMarkdown("Short.");
    // Complete as soon as the call returns, with no wait for the worker.
    EXPECT_TRUE(view.isComplete());
    EXPECT_EQ(view.document().toPlainText(), "Short.");
}

// Has no expectations of its own: it fails by crashing, or under a memory checker, if a worker or
// its result touches a view that is gone.
TEST_F(AssistantViewsTest, AViewGoneWhileItsReplyIsLaidOutLeavesNothingBehind) {
    for (int i = 0; i < 3; ++i) {
        auto view = std::make_unique<TimelineAssistantMarkdownView>();
        view->resize(280, 10);
        // Long enough to go to the worker. The number at the end makes each text different, so
        // none can be taken for the one before.
        view->setMarkdown(std::string(300'000, 'x') + std::to_string(i));
        view.reset();
    }
    // The order matters: first the workers finish, then the results they posted are delivered, and
    // last the objects marked with deleteLater() are destroyed, which processEvents() alone may
    // leave pending.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AssistantViewsTest, ReplyHeightFollowsWidthAndSameTextLoadsOnce) {
    TimelineAssistantMarkdownView view;
    EXPECT_EQ(view.heightForWidth(300), 1);  // nothing shown yet
    view.setMarkdown("");
    // An empty reply has a height of 1 and not 0, the same as a view that was never given a text.
    EXPECT_EQ(view.heightForWidth(300), 1);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "word ";
    view.setMarkdown(longText);
    view.setMarkdown(longText);
    // Three calls, two loads: the empty text counts as one, and the repeated long text is
    // recognised and skipped.
    EXPECT_EQ(view.loadCount(), 2);
    const int wide = view.heightForWidth(340);
    const int narrow = view.heightForWidth(120);
    // 340 is about 2.8 times 120, so the same 200 characters need well over twice the height.
    EXPECT_GT(narrow, wide * 2);
    // Laid out at the view's own width as it is resized.
    view.resize(120, narrow);
    // The size hint uses the view's current width, so it must agree with heightForWidth() for that
    // width after each resize.
    EXPECT_EQ(view.sizeHint().height(), narrow);
    view.resize(340, wide);
    EXPECT_EQ(view.sizeHint().height(), wide);
}

// --- Rows

TEST_F(AssistantViewsTest, RowShowsPillAndBodyPerState) {
    // One line per message state. Loading is the only one whose text goes to the working row
    // instead of the markdown view.
    struct Case {
        std::optional<State> state;
        const char* pill;  // null: none
        bool working;
    };
    const Case cases[] = {{State::loading, "Working", true},
                          {State::suggestion, "Ready", false},
                          {State::clarification, "More Detail Needed", false},
                          {State::applied, "Applied", false},
                          {State::error, "Error", false},
                          {std::nullopt, nullptr, false}};
    for (const Case& c : cases) {
        // A null pill cannot be printed, so the case without a state gets a name of its own.
        SCOPED_TRACE(c.pill ? c.pill : "no state");
        TimelineAssistantMessageRow row(model, *store);
        row.showMessage(reply("Reading the timeline", c.state), std::nullopt);
        row.resize(340, 200);
        row.show();
        if (c.pill) {
            ASSERT_NE(row.statePill(), nullptr);
            EXPECT_EQ(row.statePill()->text(), c.pill);
        } else {
            EXPECT_EQ(row.statePill(), nullptr);
        }
        // Exactly one of the two bodies exists in each case, which this line and the next check
        // together.
        EXPECT_EQ(row.workingRow() != nullptr, c.working);
        EXPECT_EQ(row.markdownView() != nullptr, !c.working);
        if (c.working) {
            EXPECT_EQ(row.workingText()->text(), "Reading the timeline");
        } else {
            EXPECT_EQ(row.markdownView()->markdown(), "Reading the timeline");
        }
        // The replies carry no drafts, so no list is built, not even an empty one.
        EXPECT_EQ(row.actionList(), nullptr);
    }
}

TEST_F(AssistantViewsTest, UserBubbleWrapsWithinItsWidthAndKeepsRoomOnTheLeft) {
    TimelineAssistantMessageRow row(model, *store);
    // Two words of 400 and 300 letters offer a single space to break at, so the bubble has to
    // break inside the words to stay within its width.
    row.showMessage(userMessage(std::string(400, 'a') + " " + std::string(300, 'b')), std::nullopt);
    row.resize(345, 10);
    // The height depends on the width, so the row gets its width first and then the height that
    // goes with it.
    row.resize(345, row.heightForWidth(345));
    row.show();
    QApplication::processEvents();
    const QRect bubble = row.bubble()->geometry();
    EXPECT_LE(bubble.width(), 300);
    EXPECT_GE(bubble.left(), 44);
    // QRect::right() is left + width - 1, so this means flush with the right edge. A bubble 300
    // wide in a row of 345 starts at 45, which keeps the 44 free on the left.
    EXPECT_EQ(bubble.right(), row.width() - 1);
    EXPECT_GT(bubble.height(), 60);
}

TEST_F(AssistantViewsTest, AppliedPlanShowsTheUndoControlAndItsListOnlyWithOtherDrafts) {
    TimelineAssistantMessage message =
        reply("Applied the plan.", State::applied, {draft(Kind::editPlan, true)});
    TimelineAssistantMessageRow row(model, *store);
    row.showMessage(message, std::nullopt);
    ASSERT_NE(row.undoControl(), nullptr);
    EXPECT_EQ(row.undoControl()->accessibleName(), "Undo assistant edit");
    // An applied plan on its own is fully represented by the undo control, so it gets no card.
    EXPECT_EQ(row.actionList(), nullptr);
    QTest::mouseClick(row.undoControl(), Qt::LeftButton);
    // The undo is the reply's own.
    EXPECT_TRUE(model.called("undo:" + message.id.uuidString()));

    // Later edits on top leave the control in place, disabled, saying why.
    const std::string why = "Later edits sit on top of this one. Undo them first.";
    row.showMessage(message, why);
    // The control is fetched again after each showMessage(), since the row may have rebuilt its
    // parts.
    ASSERT_NE(row.undoControl(), nullptr);
    EXPECT_FALSE(row.undoControl()->isEnabled());
    EXPECT_EQ(row.undoControl()->accessibleDescription().toStdString(), why);

    message.actions.push_back(draft(Kind::addTitleCard));
    row.showMessage(message, std::nullopt);
    ASSERT_NE(row.undoControl(), nullptr);
    ASSERT_NE(row.actionList(), nullptr);
    // With a second draft present the list appears and includes the applied plan, hence two cards
    // and not one.
    EXPECT_EQ(row.actionList()->cards().size(), 2u);
}

// --- Cards

TEST_F(AssistantViewsTest, CardButtonsFollowKindAndAppliedState) {
    struct Case {
        const char* name;
        TimelineAssistantActionDraft draft;
        // Whether each button exists, except applyEnabled, which is compared only when there is an
        // Apply button.
        bool apply, applyEnabled, edit, dismiss, undo;
    };
    // Has no positionPreset, which is the detail this kind needs before it can be applied.
    TimelineAssistantActionDraft blocked = draft(Kind::setWebcamPipPosition);
    TimelineAssistantActionDraft plan = draft(Kind::editPlan);
    // The draft that is still to be applied gets a plan, an empty one being enough for Apply to be
    // enabled.
    plan.editPlan = VexelEditPlan{};
    // An applied plan trades its other buttons for Undo. An applied transcription keeps Apply,
    // disabled, along with Edit and Dismiss. A draft that lacks a detail also keeps Edit, which
    // leads to where it can be filled in.
    const Case cases[] = {
        {"plan", plan, true, true, false, true, false},
        {"applied plan", draft(Kind::editPlan, true), false, false, false, false, true},
        {"transcription", draft(Kind::transcribeSubtitles), true, true, true, true, false},
        {"applied transcription", draft(Kind::transcribeSubtitles, true), true, false, true, true,
         false},
        {"webcam without position", blocked, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineAssistantActionIssue issue = assistantActionIssue(c.draft, *store);
        // The message ID may be random, because no button is pressed here.
        TimelineAssistantActionCard card(model, Uuid::random(), c.draft, issue, std::nullopt);
        EXPECT_EQ(card.applyButton() != nullptr, c.apply);
        if (card.applyButton()) {
            EXPECT_EQ(card.applyButton()->isEnabled(), c.applyEnabled);
        }
        EXPECT_EQ(card.editButton() != nullptr, c.edit);
        EXPECT_EQ(card.dismissButton() != nullptr, c.dismiss);
        EXPECT_EQ(card.undoButton() != nullptr, c.undo);
    }
}

TEST_F(AssistantViewsTest, CardShowsItsValuesAndHandsEveryPressToTheModel) {
    TimelineAssistantActionDraft d = draft(Kind::setWebcamPipPosition);
    d.positionPreset = TimelineAssistantPositionPreset::topLeft;
    d.startTime = 3;  // without an end: no time chips
    // One minute and 5.256 seconds. The expected 1:05.25 shows that hundredths are cut off and not
    // rounded, which would give 5.26.
    d.time = 65.256;
    // Two significant digits are kept, so 150 turns into 1.5e+02.
    d.numericValue = 150;
    const TimelineAssistantMessage message = reply("Moving it.", State::suggestion, {d});
    TimelineAssistantActionCard card(model, message.id, d, assistantActionIssue(d, *store),
                                     std::nullopt);
    std::vector<QString> chips;
    // The cast picks chips by their C++ type, which works whether or not the class is known to
    // Qt's meta-object system.
    for (QWidget* w : card.findChildren<QWidget*>())
        if (auto* chip = dynamic_cast<TimelineAssistantValueChip*>(w))
            chips.push_back(chip->label() + "=" + chip->value());
    EXPECT_EQ(chips, (std::vector<QString>{"Time=1:05.25"}));
    QStringList labels;
    for (QLabel* l : card.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Move Webcam"));
    EXPECT_TRUE(labels.contains("Top Left"));
    EXPECT_TRUE(labels.contains("1.5e+02x"));

    const std::string ids = message.id.uuidString() + "/" + d.id.uuidString();
    QTest::mouseClick(card.applyButton(), Qt::LeftButton);
    QTest::mouseClick(card.editButton(), Qt::LeftButton);
    QTest::mouseClick(card.dismissButton(), Qt::LeftButton);
    // The order is that of the presses, and Edit arrives as "reveal". Apply and reveal name the
    // message and the draft; dismiss names the draft alone.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"apply:" + ids, "reveal:" + ids,
                                                     "dismiss:" + d.id.uuidString()}));
}

TEST_F(AssistantViewsTest, SummaryIsCutAfterThreeLinesExceptAPlans) {
    const std::string fiveLines = "one\ntwo\nthree\nfour\nfive";
    for (Kind kind : {Kind::cutRange, Kind::editPlan}) {
        TimelineAssistantActionDraft d = draft(kind, false, fiveLines);
        TimelineAssistantActionCard card(model, Uuid::random(), d, {}, std::nullopt);
        card.resize(320, 400);
        // Five lines of text: a plan shows them all, another kind stops at three.
        EXPECT_EQ(card.summary()->shownLineCount(), kind == Kind::editPlan ? 5 : 3);
    }
}

TEST_F(AssistantViewsTest, ApplyAllShowsForTwoDraftsAndABlockingIssueDisablesIt) {
    TimelineAssistantMessageRow row(model, *store);
    TimelineAssistantMessage one = reply("One.", State::suggestion, {draft(Kind::addTitleCard)});
    row.showMessage(one, std::nullopt);
    ASSERT_NE(row.actionList(), nullptr);
    // With a single draft the card's own Apply is enough.
    EXPECT_EQ(row.actionList()->applyAllButton(), nullptr);

    TimelineAssistantMessage two =
        reply("Two.", State::suggestion,
              {draft(Kind::suggestSmartTrim, true), draft(Kind::suggestFillerCuts)});
    TimelineAssistantMessageRow second(model, *store);
    second.showMessage(two, std::nullopt);
    QPushButton* applyAll = second.actionList()->applyAllButton();
    ASSERT_NE(applyAll, nullptr);
    // One of the two drafts is already applied. It still counts towards the two that make the
    // button appear and does not disable it.
    EXPECT_TRUE(applyAll->isEnabled());
    EXPECT_EQ(second.actionList()->needsDetailLabel(), nullptr);
    QTest::mouseClick(applyAll, Qt::LeftButton);
    EXPECT_TRUE(model.called("applyAll:" + two.id.uuidString()));

    // An applied draft with a blocking issue still blocks "Apply All".
    two.actions.push_back(draft(Kind::setWebcamPipPosition, true));
    // The third draft lacks its position. That it is marked as applied does not excuse it.
    second.showMessage(two, std::nullopt);
    EXPECT_FALSE(second.actionList()->applyAllButton()->isEnabled());
    ASSERT_NE(second.actionList()->needsDetailLabel(), nullptr);
    EXPECT_EQ(second.actionList()->needsDetailLabel()->text(), "Needs more detail.");
    // The block covers only the common button: the filler draft has no issue and can still be
    // applied from its own card.
    EXPECT_TRUE(second.actionList()->cards()[1]->applyButton()->isEnabled());
}

TEST_F(AssistantViewsTest, SuggestionCardShowsConfidenceSpeedAndCallsTheModel) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::speedUp;
    s.start = 1;
    s.end = 75.5;
    s.suggestedSpeed = 2;
    // 12.5 percent, shown as 13%: halves are rounded up here.
    s.confidence = 0.125;
    s.reasons = {"Typing"};
    TimelineAssistantSuggestionCard card(model, s);
    std::vector<QString> texts;
    for (QWidget* w : card.findChildren<QWidget*>()) {
        if (auto* chip = dynamic_cast<TimelineAssistantValueChip*>(w))
            texts.push_back(chip->label() + "=" + chip->value());
        if (auto* pill = dynamic_cast<TimelineAssistantStatusPill*>(w))
            texts.push_back(pill->text());
    }
    // The order is fixed too: the confidence first, then start, end and speed. The 75.5 seconds of
    // the end read 1:15.50.
    EXPECT_EQ(texts, (std::vector<QString>{"13%", "Start=0:01.00", "End=1:15.50", "Speed=2x"}));
    QTest::mouseClick(card.applyButton(), Qt::LeftButton);
    QTest::mouseClick(card.dismissButton(), Qt::LeftButton);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"applySuggestion:" + s.id.uuidString(),
                                                     "dismissSuggestion:" + s.id.uuidString()}));
}

TEST_F(AssistantViewsTest, ASuggestionPastThePicturesEndSaysWhyItCannotBeApplied) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::speedUp;
    s.start = 20.40;
    s.end = 21.19;
    s.suggestedSpeed = 2;
    struct Case {
        const char* name;
        double duration;
        bool blocked;
    };
    // Only the start decides. 20.40 is blocked for a recording of 20.24 and also for one of
    // exactly 20.40, as nothing lies after it. With 21.0 the stretch still has 0.6 seconds inside,
    // although its end at 21.19 does not.
    const Case cases[] = {
        {"starts after the end", 20.24, true},
        {"starts on the last frame", 20.40, true},
        {"runs past the end but starts inside", 21.0, false},
        {"inside", 30, false},
    };
    for (const Case& c : cases) {
        const auto blocker = assistantSuggestionBlocker(s, c.duration);
        EXPECT_EQ(blocker.has_value(), c.blocked) << c.name;
        // The card does not work out the blocker; it is told, and disables Apply when there is
        // one.
        TimelineAssistantSuggestionCard card(model, s, blocker);
        EXPECT_EQ(card.applyButton()->isEnabled(), !c.blocked) << c.name;
        if (!c.blocked) continue;
        EXPECT_EQ(*blocker, "This stretch starts after the recording ends at " +
                                formatPlayheadTime(c.duration) + ", so there is nothing to apply.");
        bool said = false;
        // Any label may carry the sentence, but its text must match in full.
        for (QLabel* label : card.findChildren<QLabel*>())
            said |= label->text().toStdString() == *blocker;
        EXPECT_TRUE(said) << c.name << ": the card says why";
        EXPECT_TRUE(card.dismissButton()->isEnabled()) << "it can still be dismissed";
    }
}

TEST(AssistantPanelText, ValueTexts) {
    EXPECT_EQ(assistantNumericValueText(0.5), "0.5x");
    EXPECT_EQ(assistantNumericValueText(12), "12x");
    // Two significant digits: 12 still fits, 150 needs an exponent.
    EXPECT_EQ(assistantNumericValueText(150), "1.5e+02x");
    EXPECT_EQ(assistantSuggestionSpeedText(1.5), "1.5x");
    EXPECT_EQ(assistantPercentText(0.28), "28%");
    EXPECT_EQ(assistantPercentText(0.125), "13%");
    EXPECT_EQ(assistantPercentText(1.5), "150%");
    // Minus 0.5 percent becomes -1 and 12.5 becomes 13, so halves are rounded away from zero.
    EXPECT_EQ(assistantPercentText(-0.005), "-1%");
    // A value that is not a number has no text, which lets the caller leave the pill out instead
    // of showing nonsense.
    EXPECT_EQ(assistantPercentText(std::nan("")), std::nullopt);
    // Finite but far beyond what an integer can hold once multiplied by 100, so it is turned down
    // before any conversion.
    EXPECT_EQ(assistantPercentText(1e300), std::nullopt);
    EXPECT_EQ(assistantSuggestionSpeedText(1e300), std::nullopt);
    EXPECT_EQ(assistantSubtitleStyleText(TimelineSubtitleStylePreset::karaoke), "Karaoke");
    EXPECT_EQ(assistantSubtitlePositionText(SubtitlePosition::center), "Center");
}

// --- The conversation list

class AssistantConversationTest : public AssistantViewsTest {
protected:
    void SetUp() override {
        AssistantViewsTest::SetUp();
        makeList();
    }
    // Has to be called again after every makeStore(), since the list is built on *store and that
    // object is replaced. The new list is refreshed at once and so starts with its content in
    // place.
    void makeList() {
        list = std::make_unique<TimelineAssistantConversationList>(model, *store);
        list->resize(373, 500);
        list->show();
        list->refresh(job);
    }
    // Empty means no recording is being processed. The list takes it as an argument on each
    // refresh.
    std::optional<PostRecordingJob> job;
    std::unique_ptr<TimelineAssistantConversationList> list;
};

TEST_F(AssistantConversationTest, RowsAreKeptByIDAndOnlyNewOnesAreMade) {
    model.state.messages = {userMessage("Trim it"),
                            reply("**Trimmed** the start.", State::applied)};
    list->refresh(job);
    // A copy of the pointers, kept to prove later that the very same widgets are still in use.
    const std::vector<TimelineAssistantMessageRow*> first = list->rows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(list->rowsMade(), 2);
    EXPECT_EQ(list->introCard(), nullptr);

    // Twenty more, then one: only the new row is measured, not the conversation again.
    for (int i = 0; i < 20; ++i) model.state.messages.push_back(reply("More", State::suggestion));
    list->refresh(job);
    // Until the scroll bar has come with the longer list (a narrower list measures every row).
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    // The bar takes width from the rows, which makes them all measured again. That has to be over
    // before the count below is taken as the starting point.
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    const int measured = list->rowStack()->measuredRows();
    model.state.messages.push_back(reply("Working", State::loading));
    list->refresh(job);
    QApplication::processEvents();
    // Allows for the new row being measured twice, but not for the 22 older ones.
    EXPECT_LE(list->rowStack()->measuredRows() - measured, 2);
    // Removes the twenty replies in the middle: of 23 messages the first two and the loading one
    // stay.
    model.state.messages.erase(model.state.messages.begin() + 2, model.state.messages.end() - 1);
    list->refresh(job);
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_EQ(list->rows()[0], first[0]);
    EXPECT_EQ(list->rows()[1], first[1]);
    // 2 + 20 + 1 rows were made in all. Removing messages makes none.
    EXPECT_EQ(list->rowsMade(), 23);
    // The unchanged reply was not laid out again.
    EXPECT_EQ(first[1]->markdownView()->loadCount(), 1);

    // The loading text changes in its own row; a stopped reply replaced under a new id is a new
    // row and the old one goes.
    TimelineAssistantMessageRow* loading = list->rows()[2];
    model.state.messages[2].text = "Checking the transcript";
    list->refresh(job);
    EXPECT_EQ(list->rows()[2], loading);
    EXPECT_EQ(loading->workingText()->text(), "Checking the transcript");
    model.state.messages[2] = reply("Stopped.", State::error);
    list->refresh(job);
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_NE(list->rows()[2], loading);
    // The replacement added one to the 23; the change of text before it added none.
    EXPECT_EQ(list->rowsMade(), 24);
    // Rows are stacked in order, 12 apart, as wide as the list, also after it is widened.
    EXPECT_EQ(list->rows()[1]->geometry().top(), list->rows()[0]->geometry().bottom() + 13);
    // QRect::bottom() is top + height - 1, so the 13 in the check before this leaves 12 free
    // pixels between the rows.
    list->resize(520, 500);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_GT(list->rowStack()->width(), 400);
    for (TimelineAssistantMessageRow* row : list->rows())
        EXPECT_EQ(row->width(), list->rowStack()->width());
    // Laying the rows out at the new width must not lose their text.
    EXPECT_EQ(list->rows()[2]->markdownView()->markdown(), "Stopped.");

    model.state.messages.erase(model.state.messages.begin());
    list->refresh(job);
    ASSERT_EQ(list->rows().size(), 2u);
    // The rows move up by one place, so they have to be matched by ID; matching by position would
    // have reused the wrong widget.
    EXPECT_EQ(list->rows()[0], first[1]);
}

TEST_F(AssistantConversationTest, IntroChipsAndReviewBadge) {
    TimelineProject project;
    project.playhead = 75.5;
    for (int i = 0; i < 3; ++i) {
        TimelineAutoEditSuggestion s;
        s.id = Uuid::random();
        s.end = 1;
        project.autoEditSuggestions.push_back(s);
    }
    // The store comes first and the list after it, so that the list reads the project with its
    // three suggestions.
    makeStore(project);
    makeList();
    ASSERT_NE(list->introCard(), nullptr);
    // 75.5 seconds of playhead are one minute and 15.5 seconds.
    EXPECT_EQ(list->timeChip()->value(), "1:15.50");
    EXPECT_EQ(list->selectionChip()->value(), "None");
    EXPECT_NE(list->reviewBadge(), nullptr);
    ASSERT_NE(list->suggestionsCard(), nullptr);
    EXPECT_EQ(list->suggestionCount()->text(), "3");
    EXPECT_EQ(list->suggestionCards().size(), 3u);

    std::vector<QString> examples;
    for (QPushButton* b : list->introButtons()) examples.push_back(b->text());
    EXPECT_EQ(examples, (std::vector<QString>{"/trim", "/subtitles", "/webcam"}));
    // The fake only logs the command, so the intro stays as it is after the click.
    QTest::mouseClick(list->introButtons()[0], Qt::LeftButton);
    EXPECT_TRUE(model.called("applyCommand:/trim"));

    // Without suggestions the badge follows the drafts not yet applied.
    makeStore(TimelineProject{});
    makeList();
    model.state.messages = {reply("One.", State::suggestion, {draft(Kind::addTitleCard)})};
    list->refresh(job);
    EXPECT_NE(list->reviewBadge(), nullptr);
    EXPECT_EQ(list->suggestionsCard(), nullptr);
    // The draft is changed in place and the message keeps its ID, so the refresh has to look at
    // the drafts and not only at which messages there are.
    model.state.messages[0].actions[0].isApplied = true;
    list->refresh(job);
    EXPECT_EQ(list->reviewBadge(), nullptr);
}

TEST_F(AssistantConversationTest, SuggestionsFollowTheStore) {
    TimelineProject project;
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.end = 2;
    project.autoEditSuggestions.push_back(s);
    makeStore(project);
    makeList();
    ASSERT_NE(list->suggestionsCard(), nullptr);
    // Lets the scroll that belongs to the new list happen before scrolls are counted.
    QApplication::processEvents();
    const int scrolls = list->scrollsToBottom();
    store->apply(dismissAutoEditSuggestionEdit(s.id));
    // The card goes during the refresh itself, while the scroll comes only when the event loop
    // runs.
    list->refresh(job);
    EXPECT_EQ(list->suggestionsCard(), nullptr);
    QApplication::processEvents();
    // Exactly one more: a change in the suggestions moves the end of the list, so it is brought
    // into view once.
    EXPECT_EQ(list->scrollsToBottom(), scrolls + 1);
}

TEST_F(AssistantConversationTest, SuggestionChipsShowTheirWholeValuesOnANarrowPanel) {
    TimelineProject project;
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = TimelineAutoEditSuggestionKind::speedUp;
    s.start = 20.40;
    s.end = 21.19;
    // Two decimals make the speed chip wider than a whole number would.
    s.suggestedSpeed = 2.25;
    project.autoEditSuggestions.push_back(s);
    makeStore(project);
    // The sidebar's width and a narrower one it may be dragged to.
    for (const int width : {373, 330}) {
        SCOPED_TRACE(width);
        // A fresh list for each width, so that nothing is left over from the layout of the one
        // before.
        makeList();
        list->resize(width, 500);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_EQ(list->suggestionCards().size(), 1u);
        TimelineAssistantSuggestionCard* card = list->suggestionCards()[0];
        std::vector<TimelineAssistantValueChip*> chips;
        for (QWidget* w : card->findChildren<QWidget*>())
            if (auto* chip = dynamic_cast<TimelineAssistantValueChip*>(w)) chips.push_back(chip);
        ASSERT_EQ(chips.size(), 3u);
        for (TimelineAssistantValueChip* chip : chips) {
            const std::string name = chip->accessibleName().toStdString();
            // Being at least as wide as the hint means the layout did not shrink the chip; the
            // next check makes sure that its value was not shortened either.
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << name << " is squeezed";
            EXPECT_EQ(chip->shownValue(), chip->value()) << name << " is cut";
            // A chip's own position is relative to its parent, so it is mapped to the card before
            // the two are compared.
            const QRect inCard(chip->mapTo(card, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(card->rect().contains(inCard)) << name << " runs out of its card";
        }
        // Nor do they run into the card's texts below them.
        for (QLabel* text : card->findChildren<QLabel*>())
            if (text->isVisible() && !text->text().isEmpty())
                EXPECT_FALSE(QRect(text->mapTo(card, QPoint(0, 0)), text->size())
                                 .intersects(QRect(chips.back()->mapTo(card, QPoint(0, 0)),
                                                   chips.back()->size())))
                    << text->text().toStdString();
        // Three chips do not fit side by side at this width, so the last one must sit lower than
        // the first.
        if (width == 330)
            EXPECT_GT(chips.back()->y(), chips.front()->y()) << "the row wraps onto a second line";
        // Setting this variable to a folder saves a picture for each width, such as
        // suggestion-330.png. It has no influence on the result.
        if (const QString shots = qEnvironmentVariable("VEXELO_ASSISTANT_SHOTS"); !shots.isEmpty())
            list->grab().save(shots + QStringLiteral("/suggestion-%1.png").arg(width));
    }
}

TEST(AssistantStatusCards, CardsForJobAndActivity) {
    using Content = TimelineAssistantStatusCard::Content;
    PostRecordingJob job;
    job.status = PostRecordingJobStatus::pending;
    job.message = "Importing events";
    job.progress = 0.28;
    TimelineAssistantActivity activity;
    activity.smartEditIsAnalyzing = true;
    activity.isTranscribingSubtitles = true;
    activity.subtitleTranscriptionProgress = 0.5;
    activity.smartEditError = "";
    // The job comes first, then running work, then failures. The two entries with a progress of
    // their own have the spinner flag off; the analysis has no progress and gets the spinner.
    EXPECT_EQ(assistantStatusCards(job, activity),
              (std::vector<Content>{
                  {"Processing Claude Code session", false, "Importing events", false, 0.28},
                  {"Analyzing timeline", false, "Looking for reviewable edit suggestions.", true,
                   std::nullopt},
                  {"Transcribing recorded audio", false,
                   "Creating transcript words and subtitle segments.", false, 0.5},
                  {"Analysis failed", true, "", false, std::nullopt}}));
    job.status = PostRecordingJobStatus::failed;
    // The message is kept when the job fails but the progress of 0.28 is dropped, so no bar stays
    // behind on a failed card.
    EXPECT_EQ(assistantStatusCards(job, {}),
              (std::vector<Content>{
                  {"Session processing failed", true, "Importing events", false, std::nullopt}}));
    job.status = PostRecordingJobStatus::completed;
    // A finished job needs no card, even though its message and progress are still set.
    EXPECT_TRUE(assistantStatusCards(job, {}).empty());
}

TEST_F(AssistantConversationTest, StatusCardShowsSpinnerOrPercentage) {
    model.activity.smartEditIsAnalyzing = true;
    list->refresh(job);
    ASSERT_EQ(list->statusCards().size(), 1u);
    // Used again after the next refresh, which relies on the card being updated in place and not
    // rebuilt.
    TimelineAssistantStatusCard* card = list->statusCards()[0];
    EXPECT_TRUE(card->spinner()->isVisible());
    EXPECT_FALSE(card->percentText()->isVisible());
    EXPECT_FALSE(card->progressBar()->isVisible());
    // A known progress replaces the spinner with a percentage and a bar. The text is rounded to
    // 13%, while the bar keeps 0.125.
    model.activity.smartEditProgress = 0.125;
    list->refresh(job);
    EXPECT_FALSE(card->spinner()->isVisible());
    EXPECT_EQ(card->percentText()->text(), "13%");
    EXPECT_DOUBLE_EQ(card->progressBar()->progress(), 0.125);
    model.activity = {};
    list->refresh(job);
    EXPECT_TRUE(list->statusCards().empty());
}

TEST_F(AssistantConversationTest, AFailureStaysWhereItHappenedNotUnderEveryLaterReply) {
    model.state.messages = {userMessage("/subtitles")};
    model.activity.subtitleTranscriptionError = "The recording has no audio track.";
    list->refresh(job);
    ASSERT_EQ(list->statusCards().size(), 1u);
    EXPECT_EQ(list->statusCards()[0]->content().title, "Transcription failed");
    // Refreshed again with nothing new: it stays.
    list->refresh(job);
    EXPECT_EQ(list->statusCards().size(), 1u);
    // A later message: the card no longer follows the conversation down.
    model.state.messages.push_back(reply("Trimmed.", State::applied));
    list->refresh(job);
    // The error is still set in the model; only the list decides that it belongs to an earlier
    // point in the conversation.
    EXPECT_TRUE(list->statusCards().empty());
    // The same failure again, after it went away, shows again.
    model.activity.subtitleTranscriptionError.reset();
    // This refresh is needed: the list has to see the error gone, or the same text set again would
    // look like the old failure.
    list->refresh(job);
    model.activity.subtitleTranscriptionError = "The recording has no audio track.";
    list->refresh(job);
    EXPECT_EQ(list->statusCards().size(), 1u);
    // Work in progress is never hidden.
    model.activity.isTranscribingSubtitles = true;
    model.state.messages.push_back(userMessage("And now?"));
    list->refresh(job);
    // One card and not two: the error is still set, but the new message has hidden it, while
    // running work shows whatever was said since.
    ASSERT_EQ(list->statusCards().size(), 1u);
    EXPECT_EQ(list->statusCards()[0]->content().title, "Transcribing recorded audio");
}

TEST_F(AssistantConversationTest, EndComesIntoViewAfterMessagesChange) {
    // Uses up the scroll of the new list, so that it does not count below.
    QApplication::processEvents();
    for (int i = 0; i < 30; ++i)
        model.state.messages.push_back(
            reply("Reply number " + std::to_string(i), State::suggestion));
    list->refresh(job);
    // Read after the refresh, which only schedules the scroll. The single extra one follows when
    // the event loop runs.
    const int before = list->scrollsToBottom();
    QApplication::processEvents();
    EXPECT_EQ(list->scrollsToBottom(), before + 1);
    QVariantAnimation* scroll = list->scrollAnimation();
    // Jumps to the end of the animation instead of waiting for it.
    scroll->setCurrentTime(scroll->duration());
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Background work alone does not scroll.
    model.activity.isTranscribingSubtitles = true;
    list->refresh(job);
    QApplication::processEvents();
    // The new status card makes the content longer, but only changed messages or suggestions bring
    // the end into view. Otherwise progress would pull the user away from what they are reading.
    EXPECT_EQ(list->scrollsToBottom(), before + 1);
}

// A reply that comes back in place of its loading row, taller than that row, ends in view: the
// list follows the end as the rows are measured after the scroll has begun.
TEST_F(AssistantConversationTest, ReplyTallerThanItsLoadingRowEndsInView) {
    QApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
        model.state.messages.push_back(userMessage("Prompt " + std::to_string(i)));
        model.state.messages.push_back(reply("Reply number " + std::to_string(i), State::applied));
    }
    model.state.messages.push_back(userMessage("Delete the locked clip"));
    model.state.messages.push_back(reply("Reading your request.", State::loading));
    list->refresh(job);
    QVariantAnimation* scroll = list->scrollAnimation();
    // Several turns, because one layout pass can cause another, for instance when the scroll bar
    // appears.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    scroll->setCurrentTime(scroll->duration());

    // State and text change in place, so the message keeps its ID and its row, which grows from
    // one line of progress to a reply of several lines.
    model.state.messages.back().state = State::error;
    model.state.messages.back().text =
        "The assistant planner is unavailable right now.\n\nThat clip is locked; unlock it "
        "first, then ask again for the edit you wanted.";
    list->refresh(job);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    scroll->setCurrentTime(scroll->duration());
    QApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    // The target of the scroll was set before the taller row was measured. Stopping at that old
    // target would leave the value below the maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
    const QWidget* last = list->rows().back();
    // The row's lower edge in viewport coordinates: it must not lie below the visible area.
    const int bottom = last->mapTo(list->viewport(), QPoint(0, last->height())).y();
    EXPECT_LE(bottom, list->viewport()->height());

    // Once the user has scrolled up, the list stays where they put it while it grows.
    const QPointF at(100, 100);
    // An angle of 240 is two notches of an ordinary wheel, and a positive value scrolls up, away
    // from the end.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(0, 0), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    const int read = bar->value();
    const int end = bar->maximum();
    // Makes sure that the wheel really moved the view, as the checks below would mean little at
    // the very end.
    ASSERT_LT(read, end);
    // A narrower list wraps its texts into more lines, so the content grows without any new
    // message and nothing but following the end could move the view.
    list->resize(260, 500);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_GT(bar->maximum(), end);
    EXPECT_EQ(bar->value(), read);
}

}  // namespace conversation_views_tests
}  // namespace vexelo::assistant_views_test
