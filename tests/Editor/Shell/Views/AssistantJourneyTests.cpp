#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/ProjectPrinting.h"
#include "../../Assistant/Client/PlannerStandIn.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Assistant/Client/TimelineAssistantPlannerClient.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantActionCards.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantComposer.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMessageRow.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace assistant_journey {

using shelljourney::imageOf;

// The planner's answer as the service writes it.
std::string plannerAnswer(const std::string& message, const std::string& actions) {
    // Both arguments are pasted in as they stand, without escaping: a quote or backslash in the
    // message would break the JSON, and the actions have to be a complete array, "[]" when there
    // are none.
    return R"({"message":")" + message +
           R"(","needsConfirmation":false,"needsClarification":false,)"
           R"("clarificationQuestion":null,"editPlan":null,"actions":)" +
           actions + R"(,"warnings":[],"unsupportedReasons":[]})";
}

// The smallest rectangle holding every pixel where the two pictures differ clearly.
QRect differingRegion(const QImage& a, const QImage& b) {
    // Starts empty and grows by uniting single pixels, so two pictures without a clear difference
    // give an empty rectangle, which the caller has to check before measuring inside it. The
    // second picture has to be at least as large as the first, because the loops run over the size
    // of the first.
    QRect region;
    for (int y = 0; y < a.height(); ++y) {
        // The cast reads four bytes per pixel, so both pictures need a 32-bit format.
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The three channel differences are added and must exceed 48: 16 in each channel makes
        // exactly 48 and is ignored, while 17, 16 and 16 make 49 and count. Slight noise therefore
        // does not widen the rectangle.
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
                    std::abs(qBlue(ra[x]) - qBlue(rb[x])) >
                48)
                region |= QRect(x, y, 1, 1);
    }
    return region;
}

// Both pictures are cropped to the same rectangle first, so the mean describes that area alone;
// over the whole frame a small title would be averaged away by the unchanged rest.
double regionDifference(const QImage& a, const QImage& b, const QRect& r) {
    const QImage ca = a.copy(r);
    return shelljourney::meanBlockDifference(ca, b.copy(r), 0, ca.height());
}

// The editor over the sample recording with the assistant as a user meets it: opened from the
// toolbar, a slash command applied and undone, replies of a planner on a loopback port applied
// all at once, a refusal read, a picture attached.
class AssistantJourney : public testing::Test {
protected:
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        // The old value is kept as a string of its own, since the pointer from getenv may no
        // longer be valid after setenv. An empty optional records that the variable was not set at
        // all.
        if (const char* saved = std::getenv(websiteBaseURLVariable)) savedBase = saved;
        // Set before the view exists, so nothing the view creates can read the earlier address.
        setenv(websiteBaseURLVariable, planner.baseURL().c_str(), 1);
        // Attached pictures are copied into the runtime folder: the run's own.
        if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = saved;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);

        importtest::PackageFixture::fill(package);
        TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
        // Emptied so that the tests can expect exactly one annotation after an apply. The
        // selection is cleared with it, or it could name an annotation that is no longer there.
        project.annotations = std::vector<TimelineAnnotation>{};
        project.selectedAnnotationID.reset();
        project.playhead = 1;
        store = std::make_unique<TimelineEditorStore>(project);
        view = std::make_unique<TimelineEditorView>(*store);
        view->resize(1500, 970);
        view->show();
        QApplication::processEvents();
        // The preview's type is taken for granted here, while the panel's is checked at run time
        // and gives null on a mismatch; the tests assert both pointers before using them.
        preview = static_cast<PreviewCanvasView*>(view->previewPane());
        panel = dynamic_cast<TimelineAssistantPanel*>(view->assistantPanel());
    }

    void TearDown() override {
        // The view was built on a reference to the store, so it has to go first. Both are gone
        // before the environment is put back.
        view.reset();
        store.reset();
        // A variable that was unset before is removed again rather than left as an empty string,
        // which getenv would report as set.
        if (savedBase)
            setenv(websiteBaseURLVariable, savedBase->c_str(), 1);
        else
            unsetenv(websiteBaseURLVariable);
        if (savedRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the event loop until `done` holds, checking it every few milliseconds; false after
    // ten seconds.
    static bool waitFor(const std::function<bool()>& done) {
        // A condition that already holds returns without running the event loop at all, so events
        // still pending stay unhandled. The condition is called many times and should have no side
        // effects.
        if (done()) return true;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        check.start(20);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Without this single shot the loop would run on for ever when the condition never comes
        // true.
        guard.start(10'000);
        loop.exec();
        // The condition is asked once more instead of noting which timer ended the loop, so one
        // that came true just before the time ran out still counts.
        return done();
    }

    // Has to return void, because the ASSERT macros leave a function with a plain return.
    void openAssistantFromTheToolbar() {
        QWidget* toggle = view->findChild<QWidget*>(QStringLiteral("timeline-sidebar-mode-toggle"));
        ASSERT_TRUE(toggle);
        // The toggle's half is found by its accessible name, so a change of that text has to be
        // made here as well.
        QWidget* aiSide = nullptr;
        for (QWidget* w : toggle->findChildren<QWidget*>())
            if (w->accessibleName() == QStringLiteral("Show the assistant")) aiSide = w;
        ASSERT_TRUE(aiSide && aiSide->isVisible());
        QTest::mouseClick(aiSide, Qt::LeftButton, {}, aiSide->rect().center());
        // The inspector has to be hidden as well as the panel shown, as the two share the sidebar;
        // both are waited for because the change may take several turns of the event loop.
        ASSERT_TRUE(waitFor([&] {
            return panel->isVisible() && !view->inspectorPanel()->isVisible();
        })) << "the assistant takes the sidebar";
        EXPECT_TRUE(view->state().isAssistantPanelOpen);
    }

    // Types into the prompt field as a user does and presses Return.
    void send(const QString& text) {
        // The field is clicked only when it lacks the focus. A click could move the caret, and the
        // title test relies on text being added behind what it has already typed.
        auto* field = panel->composer()->promptField();
        if (!field->hasFocus())
            QTest::mouseClick(field->viewport(), Qt::LeftButton, {},
                              field->viewport()->rect().center());
        QTest::keyClicks(field, text);
        // The typed text is handled completely before Return arrives, so that the command popup
        // has reacted to it and does not meet the key in an earlier state.
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Null while the conversation is empty. The tests ask for the row again after an apply instead
    // of going on with the earlier pointer.
    TimelineAssistantMessageRow* lastRow() const {
        const auto rows = panel->conversation()->rows();
        return rows.empty() ? nullptr : rows.back();
    }
    // The newest reply once it has come back.
    TimelineAssistantMessageRow* waitForReply() {
        // Looks at the last row alone: a user's row or a loading reply keeps it waiting, but an
        // older finished reply would satisfy it at once. The send before it must therefore have
        // added its own row already. An error counts as come back too.
        EXPECT_TRUE(waitFor([&] {
            TimelineAssistantMessageRow* row = lastRow();
            return row && row->message().role == TimelineAssistantRole::assistant &&
                   row->message().state != TimelineAssistantMessageState::loading;
        })) << "the reply came back";
        // The list scrolls its end into view on the next turns.
        waitFor([&] {
            // No animation counts as finished. The result is not checked, so a scroll that never
            // ends costs ten seconds here and shows up later in the test of what is in view.
            return !panel->conversation()->scrollAnimation() ||
                   panel->conversation()->scrollAnimation()->state() != QAbstractAnimation::Running;
        });
        return lastRow();
    }

    // Whether the whole widget lies inside the conversation's visible part.
    bool isInView(const QWidget* widget) const {
        // mapTo needs the viewport to be an ancestor of the widget. A widget taller than the
        // viewport can never pass, since its whole rectangle has to fit.
        const QWidget* viewport = panel->conversation()->viewport();
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return viewport->rect().contains(place);
    }

    bool waitForPreviewAt(double time) const {
        return shelljourney::waitForPreviewAt(*preview, time);
    }
    // Brought to one fixed format, so the comparison does not depend on the one the preview
    // happens to use.
    QImage shownPicture() const { return preview->picture().convertToFormat(QImage::Format_RGB32); }
    // Composed at the size of the picture it will be compared with, so that a rectangle found in
    // one picture marks the same place in the other.
    QImage composed(const TimelineProject& project, const QImage& like, double t) const {
        return imageOf(TimelineFrameComposer(project, like.width(), like.height(), 30).compose(t));
    }

    void shot(const char* name) const {
        // Pending layout and state changes are handled first, so that the grabs show the state the
        // test has just reached.
        QApplication::processEvents();
        saveShot(view->grab().toImage(), (std::string("assistant-") + name + ".png").c_str());
        saveShot(panel->grab().toImage(),
                 (std::string("assistant-panel-") + name + ".png").c_str());
    }
    static void saveShot(const QImage& image, const char* name) {
        // Writes nothing unless the variable names a folder. The result of the save is ignored, so
        // a folder that cannot be written does not fail a test.
        if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty())
            image.save(QString::fromUtf8(dir) + "/" + name);
    }

    // Members are destroyed in reverse order: the server and the folders stand before the store
    // and the view and so outlive them, even when a test ends early.
    test::PlannerStandIn planner;
    testmedia::TemporaryFolder runtime;
    testmedia::TemporaryFolder pictures;
    std::optional<std::string> savedBase;
    std::optional<std::string> savedRuntime;
    importtest::PackageFixture package;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorView> view;
    // Both point into the view, which owns the widgets, and are invalid once it is reset.
    PreviewCanvasView* preview = nullptr;
    TimelineAssistantPanel* panel = nullptr;
};

TEST_F(AssistantJourney, ATitleCommandAppliedShowsInThePreviewAndItsUndoTakesItAway) {
    ASSERT_TRUE(preview && panel);
    openAssistantFromTheToolbar();
    shot("opened");

    // A click into the prompt field, then the command: the popup offers it while it is typed, and
    // the rest of the text closes it.
    auto* field = panel->composer()->promptField();
    // This click gives the field the focus, so the send further down does not click again and
    // simply carries on typing.
    QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, field->viewport()->rect().center());
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("/ti"));
    QApplication::processEvents();
    QWidget* popup = panel->composer()->commandPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    const auto offered = panel->composer()->commandRows();
    // Checks that the title command is among the rows rather than the only one, so other commands
    // starting with the same letters do no harm.
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [](auto* row) { return row->definition().trigger == "/title"; }));
    shot("command-popup");
    // Completes the three characters typed above: "/ti" and "tle Intro" make "/title Intro".
    send(QStringLiteral("tle Intro"));
    TimelineAssistantMessageRow* reply = waitForReply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(planner.requests().empty()) << "a slash command is answered here";
    EXPECT_EQ(reply->message().state, TimelineAssistantMessageState::suggestion);
    ASSERT_TRUE(reply->actionList());
    ASSERT_EQ(reply->actionList()->cards().size(), 1u);
    QPushButton* apply = reply->actionList()->cards().front()->applyButton();
    ASSERT_TRUE(apply && apply->isEnabled() && apply->isVisible());
    shot("title-plan");

    // Copies taken before the apply: the undo at the end has to bring back this list of
    // annotations and this number of steps.
    const TimelineProject before = store->project();
    const std::size_t steps = store->undoStack().size();
    QTest::mouseClick(apply, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(store->project().annotations.size(), 1u);
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    const TimelineAnnotation title = store->project().annotations.front();
    ASSERT_TRUE(std::holds_alternative<TitleCardStyle>(title.kind.value));
    EXPECT_EQ(std::get<TitleCardStyle>(title.kind.value).text, "Intro");

    // Past its fade-in the preview shows the card where the export draws it.
    const double t = std::min(title.startTime + 1.0, (title.startTime + title.endTime) / 2);
    // The time is one second into the title, or its middle if it lasts less than two seconds. A
    // title from 1 to 4 gives min(2, 2.5) = 2, and one from 1 to 2 gives min(2, 1.5) = 1.5, so the
    // moment stays inside the title.
    store->apply(TimelineEditOperation::SetPlayhead{t});
    ASSERT_TRUE(waitForPreviewAt(t));
    QImage shown = shownPicture();
    // Taken from the project as it is now, with only the annotations removed, so the title is the
    // one thing that can differ between the two composed frames.
    TimelineProject without = store->project();
    without.annotations = std::vector<TimelineAnnotation>{};
    const QImage withTitle = composed(store->project(), shown, t);
    const QImage plain = composed(without, shown, t);
    // Found from the two composed frames and not from the preview, so a misplaced title in the
    // preview cannot move the area in which it is judged.
    const QRect card = differingRegion(withTitle, plain);
    ASSERT_FALSE(card.isEmpty()) << "the title is drawn";
    // Two bounds together: the preview has to be close to the frame with the title and far from
    // the one without. The first alone would also pass if the title hardly changed the area.
    EXPECT_LT(regionDifference(shown, withTitle, card), 2.0);
    EXPECT_GT(regionDifference(shown, plain, card), 20.0);
    saveShot(shown, "assistant-title-preview.png");
    shot("title-applied");

    // The reply now says Applied; its undo control takes the card away.
    reply = lastRow();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message().state, TimelineAssistantMessageState::applied);
    ASSERT_TRUE(reply->undoControl() && reply->undoControl()->isEnabled());
    QTest::mouseClick(reply->undoControl(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(store->project().annotations.empty());
    // Back at the earlier count, which also means that the playhead move after the apply has left
    // no step of its own.
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(store->project().annotations, before.annotations);
    // Read again because the undo may have moved the playhead; waiting for the time used before
    // could then wait for a picture that never comes.
    const double now = store->project().playhead;
    ASSERT_TRUE(waitForPreviewAt(now));
    shown = shownPicture();
    EXPECT_LT(regionDifference(shown, composed(without, shown, now), card), 2.0);
    shot("title-undone");
}

TEST_F(AssistantJourney, PlannerRepliesAreAppliedAllAtOnceRefusalsReadAndPicturesAttached) {
    ASSERT_TRUE(preview && panel);
    openAssistantFromTheToolbar();

    // A reply with two actions; Apply All is one step that one undo takes back.
    planner.setScript(
        {.body = plannerAnswer(
             "Two edits: a callout, then the playhead at 4 s.",
             R"([{"id":"a","type":"addCallout","summary":"Point at the menu.","startTime":2,)"
             R"("endTime":3.5,"text":"Here"},)"
             R"({"id":"b","type":"setPlayhead","summary":"Go to 4 s.","time":4}])")});
    send(QStringLiteral("Point at the menu, then go to 4 s"));
    TimelineAssistantMessageRow* reply = waitForReply();
    ASSERT_TRUE(reply);
    // Exactly one request, so the prompt was neither answered locally, as the slash command is,
    // nor sent twice.
    ASSERT_EQ(planner.requests().size(), 1u);
    EXPECT_EQ(planner.requests()[0].path, "/api/ai/timeline");
    EXPECT_NE(planner.requests()[0].body.find(R"("prompt":"Point at the menu, then go to 4 s")"),
              std::string::npos);
    EXPECT_EQ(reply->message().state, TimelineAssistantMessageState::suggestion);
    ASSERT_TRUE(reply->markdownView());
    EXPECT_EQ(reply->markdownView()->markdown(), "Two edits: a callout, then the playhead at 4 s.");
    ASSERT_TRUE(reply->actionList());
    EXPECT_EQ(reply->actionList()->cards().size(), 2u);
    QPushButton* applyAll = reply->actionList()->applyAllButton();
    ASSERT_TRUE(applyAll && applyAll->isEnabled() && applyAll->isVisible());
    shot("planner-reply");

    const TimelineProject before = store->project();
    const std::size_t steps = store->undoStack().size();
    QTest::mouseClick(applyAll, Qt::LeftButton);
    QApplication::processEvents();
    // Two actions but one more step, which is why a single Undo below is enough to take both back.
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    ASSERT_EQ(store->project().annotations.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<CalloutStyle>(store->project().annotations[0].kind.value));
    EXPECT_EQ(store->project().playhead, 4);
    reply = lastRow();
    ASSERT_TRUE(reply && reply->actionList());
    EXPECT_EQ(reply->message().state, TimelineAssistantMessageState::applied);
    shot("planner-applied");
    // The toolbar's Undo, once.
    QWidget* undo = nullptr;
    // Hidden widgets with the same name are passed over, since a click has to land on the one the
    // user sees.
    for (QWidget* w : view->timelineToolbarRow()->findChildren<QWidget*>())
        if (w->accessibleName() == QStringLiteral("Undo") && w->isVisible()) undo = w;
    ASSERT_TRUE(undo);
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(store->undoStack().size(), steps);
    // Everything but the count of edits, which only goes up.
    TimelineProject undone = store->project();
    undone.revision = before.revision;
    // The comparison gives a text, so a failure prints which parts of the project differ instead
    // of only that they do.
    EXPECT_EQ(projectDifferences(undone, before), "");

    // A request the planner refuses: its own words show in the reply.
    planner.setScript(
        {.status = 422, .body = R"({"message":"That clip is locked; unlock it first."})"});
    send(QStringLiteral("Delete the locked clip"));
    reply = waitForReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(planner.requests().size(), 2u);
    EXPECT_EQ(reply->message().state, TimelineAssistantMessageState::error);
    ASSERT_TRUE(reply->markdownView() && reply->markdownView()->isVisible());
    // Searched in the laid-out text, which is what the user reads, and not in the Markdown source;
    // that source is printed on failure.
    EXPECT_TRUE(reply->markdownView()->document().toPlainText().contains(
        QStringLiteral("That clip is locked; unlock it first.")))
        << reply->markdownView()->markdown();
    // The list has brought the whole reply into view.
    EXPECT_TRUE(isInView(reply->markdownView()))
        << "reply at "
        << reply->markdownView()->mapTo(panel->conversation()->viewport(), QPoint()).y()
        << " height " << reply->markdownView()->height() << " in "
        << panel->conversation()->viewport()->height();
    EXPECT_EQ(store->project().annotations, before.annotations);
    shot("planner-refused");

    // A picture attached through the file picker, which leaves the editor running.
    const std::filesystem::path picture = pictures.path() / "screen-detail.png";
    QImage drawn(64, 40, QImage::Format_RGB32);
    drawn.fill(QColor(40, 120, 200));
    // Saved in a folder apart from the runtime one, so the original is never mistaken for the
    // private copy counted later.
    ASSERT_TRUE(drawn.save(QString::fromStdString(picture.string())));
    TimelineAssistantComposer* composer = panel->composer();
    ASSERT_TRUE(composer->attachButton() && composer->attachButton()->isVisible());
    QTest::mouseClick(composer->attachButton(), Qt::LeftButton);
    // The click returns while the picker is still open, so the test can drive it from here; a
    // picker with an event loop of its own would hold the click until it closed.
    ASSERT_TRUE(waitFor(
        [&] { return composer->imageImporter() && composer->imageImporter()->isVisible(); }));
    QFileDialog* picker = composer->imageImporter();
    // The name typed into the picker's name field, as a user does, once the folder is read.
    picker->setDirectory(QString::fromStdString(pictures.path().string()));
    // This is the object name Qt gives the field in its own widget-based dialog. A native dialog
    // has no such child, and the assertion below would stop the test.
    auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = picker->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(name && buttons && buttons->button(QDialogButtonBox::Open));
    QTest::keyClicks(name, QStringLiteral("screen-detail.png"));
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // A click on a disabled button does nothing, so the test waits until the picker has accepted
    // the name.
    ASSERT_TRUE(waitFor([&] { return open->isEnabled(); })) << "the picker takes the typed name";
    saveShot(picker->grab().toImage(), "assistant-picker.png");
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return composer->attachmentChips().size() == 1; }))
        << composer->attachmentErrorLabel()->text().toStdString();
    const TimelineAssistantAttachmentChip* chip = composer->attachmentChips().front();
    ASSERT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Attached image screen-detail.png"));
    EXPECT_EQ(chip->nameLabel()->text(), QStringLiteral("screen-detail.png"));
    EXPECT_TRUE(chip->removeButton() && chip->removeButton()->isVisible());
    EXPECT_TRUE(store->project().annotations.empty()) << "nothing is imported before a reply";
    shot("attached");

    // Sent with the prompt; once the planner has answered, the picture joins the project's media
    // and its private copy is gone.
    const std::filesystem::path copies = runtime.path() / "VexelAssistantAttachments";
    // This form of is_empty throws when the folder does not exist, so both this check and the last
    // one also need the folder to be there.
    EXPECT_FALSE(std::filesystem::is_empty(copies));
    const std::size_t media = store->project().visualAssetLibrary.size();
    // The answer holds no actions, so the new media item can only come from the attachment itself
    // and not from an applied edit.
    planner.setScript({.body = plannerAnswer("A bright intro picture.", "[]")});
    send(QStringLiteral("Use this picture for the intro"));
    reply = waitForReply();
    ASSERT_TRUE(reply);
    ASSERT_EQ(planner.requests().size(), 3u);
    const std::string& sent = planner.requests().back().body;
    EXPECT_NE(sent.find(R"("filename":"screen-detail.png")"), std::string::npos);
    EXPECT_NE(sent.find(R"("mediaType":"image/png")"), std::string::npos);
    EXPECT_TRUE(composer->attachmentChips().empty());
    // Waited for separately, because the import may finish after the reply is shown. The check
    // that follows does not wait: the private copy has to be gone by the time the item is in the
    // library.
    ASSERT_TRUE(waitFor([&] { return store->project().visualAssetLibrary.size() == media + 1; }))
        << "the picture is imported once the reply is kept";
    EXPECT_TRUE(std::filesystem::is_empty(copies));
    shot("picture-sent");
}

}  // namespace assistant_journey
}  // namespace vexelo
