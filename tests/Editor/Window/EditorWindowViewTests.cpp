/*
 * Drives a real EditorWindowView with Qt's test input and checks what its controls, alerts and
 * package on disk then say. The fixture gives a test its own folder and Harness, show() creates
 * the window with the fixture's recording coordinator, and TearDown discards the project and
 * deletes the window. Saves, exports and alerts arrive through the event loop, so tests wait with
 * waitUntil, settleSaves or QTest::qWaitFor before looking. `view` is an owning raw pointer: a
 * test whose window goes early must null it, or TearDown would delete it a second time.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <future>

#include "EditorWindowTestSupport.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Window/Views/EditorExportOptionsSheet.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Editor/Window/Views/ExportProgressHUDView.h"
#include "Vexelo/Editor/Window/Views/FrostedSheetBackground.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace editorwindowtest;

// Does nothing unless VEXELO_SCREENSHOTS names a folder. The result of save() is ignored, so a
// folder that cannot be written never fails a test.
void saveScreenshot(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (!folder.isEmpty()) widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class EditorWindowViewTest : public ::testing::Test {
protected:
    // The application has to exist before a test creates its first widget. The harness takes the
    // temporary folder as its export folder, so exports and packages land in the same place.
    void SetUp() override {
        ensureApplication();
        harness = std::make_unique<Harness>(folder.path);
    }

    // Replaces `view` without deleting the window it held, so a test that opens a second window
    // must close and delete the first itself. The returned pointer is the fixture's, not the
    // caller's.
    EditorWindowView* show(std::optional<EditorWindowRoute> route,
                           EditorWindowEnvironment environment) {
        environment.recordingCoordinator = &coordinator;
        view = new EditorWindowView(std::move(route), std::move(environment));
        view->show();
        return view;
    }

    // A window shown on the package, and a second editor that has read it too.
    std::unique_ptr<EditorWindowController> showBesideAnotherEditor(const fs::path& package) {
        // Both editors must have read the package before either saves; only then is the second one
        // to save working from an outdated read. The window opens its package once it is on
        // screen, so the wait for exposure comes before the other editor is made.
        show(EditorWindowRoute{package.string()}, harness->environment());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        // This editor is a controller with no view. Nothing shows it on a screen, so the test
        // loads its project by hand.
        auto other = std::make_unique<EditorWindowController>(EditorWindowRoute{package.string()},
                                                              harness->environment());
        other->loadProject();
        return other;
    }

    void TearDown() override {
        // Null when the test made no window or already lost it, as the Ctrl+W test does. Tests may
        // leave edits unsaved, so the project is discarded before the window is deleted.
        if (view) {
            view->controller().discardAndCloseProject();
            delete view;
        }
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the harness and
    // the coordinator. The window holds the coordinator's address, and TearDown has deleted it by
    // then.
    TemporaryFolder folder;
    std::unique_ptr<Harness> harness;
    RecordingCoordinator coordinator;
    EditorWindowView* view = nullptr;
};

TEST_F(EditorWindowViewTest, WithoutAPackageTheWindowShowsTheEmptyStateAndDisablesItsControls) {
    show(std::nullopt, harness->environment());
    auto* pages = view->findChild<QStackedWidget*>("editor-pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget()->objectName(), "editor-empty-state");
    EXPECT_NE(view->findChild<QLabel*>("editor-empty-title"), nullptr);
    EXPECT_FALSE(view->findChild<QToolButton*>("editor-delete-project")->isEnabled());
    // The desktop's own word for where files are shown.
    EXPECT_EQ(view->findChild<QToolButton*>("editor-show-in-finder")->toolTip(),
              "Show in File Manager");
    EXPECT_FALSE(view->ratioMenuButton()->isEnabled());
    EXPECT_EQ(view->ratioMenuButton()->text(), "Ratio");
    EXPECT_FALSE(view->exportButton()->isEnabled());
    EXPECT_EQ(view->exportButton()->toolTip(), "Export video");
    EXPECT_EQ(view->findChild<QToolButton*>("editor-project-title")->text(), "Project");
    EXPECT_FALSE(view->errorAlert()) << "an empty route is no error";
    // These are lower bounds: a larger minimum size still passes.
    EXPECT_GE(view->minimumWidth(), 700);
    EXPECT_GE(view->minimumHeight(), 500);
}

TEST_F(EditorWindowViewTest, APackageThatCannotOpenShowsTheErrorOverTheEmptyState) {
    // The folder is new for this test and nothing creates this package in it, so the open has to
    // fail.
    show(EditorWindowRoute{(folder.path / "Missing.vexelo").string()}, harness->environment());
    // It opens once the window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->errorAlert() != nullptr; }, 5000));
    EXPECT_TRUE(view->errorAlert()->text().startsWith("Failed to open project: "));
    EXPECT_TRUE(view->findChild<QToolButton*>("editor-delete-project")->isEnabled())
        << "a route without a store can still be deleted";
    EXPECT_FALSE(view->findChild<QToolButton*>("editor-add-menu")->isEnabled());
    // The alert is closed through its real button, since it is the click that must clear the
    // controller's message. Pending events are then run before the message is read.
    view->errorAlert()->button(QMessageBox::Ok)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->controller().errorMessage()) << "OK clears the message";
}

// The open path reads the package on a worker and hands the read to the window it then makes.
TEST_F(EditorWindowViewTest, AWindowGivenItsPackageReadOpensItsStoreFromTheReadAlone) {
    const fs::path package = makePackage(folder.path);
    // std::launch::async forces the read onto another thread; the default policy could put it off
    // until get() and run it on this one. The path is captured by value, so the worker shares
    // nothing with the test.
    std::future<EditorPackageRead> reading = std::async(
        std::launch::async, [package] { return readEditorPackage(package, nullptr, Date::now()); });
    EditorPackageRead read = reading.get();
    ASSERT_TRUE(read.project) << read.failure;
    // Copied now because `read` is moved into the window below and can't be compared with
    // afterwards.
    const TimelineProject project = *read.project;
    // Were the window to read the package again it would find none.
    fs::rename(package, folder.path / "Moved.vexelo");
    EditorWindowEnvironment environment = harness->environment();
    // show() takes no finished read, so this test fills in the coordinator and makes the window
    // itself. TearDown still owns it through `view`.
    environment.recordingCoordinator = &coordinator;
    view = new EditorWindowView(EditorWindowRoute{package.string()}, std::move(environment),
                                std::move(read));
    view->show();
    // There is no wait here: a window handed its read must have its store as soon as show()
    // returns.
    ASSERT_NE(view->controller().timelineEditorStore(), nullptr);
    EXPECT_EQ(view->controller().timelineEditorStore()->project(), project);
    EXPECT_FALSE(view->errorAlert());
    EXPECT_EQ(view->editorView()->objectName(), "timeline-editor-view");
}

// Ctrl+W, the desktop's Close Window, closes the window as its title bar's button does, the
// unsaved edit saved first, whichever of its controls has the focus.
TEST_F(EditorWindowViewTest, CtrlWClosesTheWindowAfterSavingItsEdits) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->controller().timelineEditorStore() != nullptr; }, 5000));
    // The autosave scheduler is never advanced in this test, so the 0.5 read back at the end can
    // only have been written by the close.
    view->controller().timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.5});
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    // focusWidget() is null when no child has taken the focus; the key then goes to the window
    // itself.
    QWidget* focused = view->focusWidget() ? view->focusWidget() : view;
    // Closing deletes the window, which would leave `view` dangling. A QPointer turns null at that
    // moment, so the checks below go through it.
    const QPointer<EditorWindowView> closing = view;
    QTest::keyClick(focused, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(closing->isVisible());
    // An ordinary pass through the event queue may leave deferred deletions waiting, so they are
    // asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing) << "the window is deleted as it closes";
    // Stops TearDown from deleting the window again. If the window did survive, `view` keeps it
    // and TearDown still cleans up.
    if (!closing) view = nullptr;
    // The package is read afresh from disk, as the store went with the window.
    const EditorPackageRead saved = readEditorPackage(package, nullptr, Date::now());
    ASSERT_TRUE(saved.project) << saved.failure;
    EXPECT_EQ(saved.project->masterVolume, 0.5);
}

// Opens the same absent package twice, first with a failed read handed in and then with the window
// reading for itself, and compares the two alerts. The path must be the same for both, since the
// message may depend on it.
TEST_F(EditorWindowViewTest, AFailedReadShowsTheMessageAReadingWindowShows) {
    const fs::path missing = folder.path / "Missing.vexelo";
    EditorPackageRead read = readEditorPackage(missing, nullptr, Date::now());
    ASSERT_FALSE(read.project);
    EditorWindowEnvironment environment = harness->environment();
    environment.recordingCoordinator = &coordinator;
    view = new EditorWindowView(EditorWindowRoute{missing.string()}, std::move(environment),
                                std::move(read));
    view->show();
    // It opens once the window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->errorAlert() != nullptr; }, 5000));
    // The text is copied because the alert is deleted together with the first window.
    const QString handed = view->errorAlert()->text();
    // The first window is closed by hand because show() below overwrites `view`.
    view->controller().discardAndCloseProject();
    delete view;
    view = nullptr;
    show(EditorWindowRoute{missing.string()}, harness->environment());
    // It opens once the window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->errorAlert() != nullptr; }, 5000));
    EXPECT_EQ(handed, view->errorAlert()->text());
    EXPECT_TRUE(handed.startsWith("Failed to open project: "));
}

// A take that Vexelo never stopped opens from its movie with a notice that says so. The project
// is open, so the notice is no error and holds nothing up: the window, and an agent driving it,
// go on beneath it.
TEST_F(EditorWindowViewTest, ARecordingThatWasNeverStoppedOpensWithANoticeThatBlocksNothing) {
    const fs::path package = folder.path / "Killed.vexelo";
    // The package is put together by hand and holds nothing but the movie, as a take would that
    // ended before anything else was written.
    fs::create_directories(package);
    fs::copy_file(testMedia("recording.mov"), package / "recording.mov");
    show(EditorWindowRoute{package.string()}, harness->environment());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openNoticeAlert() != nullptr; }, 5000));
    QMessageBox* notice = view->openNoticeAlert();
    EXPECT_EQ(notice->windowTitle(), "Recording Recovered");
    EXPECT_EQ(notice->icon(), QMessageBox::Information);
    EXPECT_TRUE(notice->text().startsWith("This recording has no telemetry sidecar"))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->isVisible());
    // Modality is checked three ways: the notice's own flag, its window modality, and that the
    // application has no active modal widget at all. The click on the title further down then
    // proves it in use.
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(view->errorAlert()) << "the project opened: no error";
    EXPECT_FALSE(view->controller().errorMessage());
    ASSERT_NE(view->controller().timelineEditorStore(), nullptr);
    EXPECT_EQ(view->editorView()->objectName(), "timeline-editor-view");
    // The window takes its input while the notice is up.
    QTest::mouseClick(view->findChild<QToolButton*>("editor-project-title"), Qt::LeftButton);
    EXPECT_TRUE(view->findChild<QLineEdit*>("editor-project-title-field")->isVisible())
        << "the title is being edited";
    // The project stays open; OK only clears the controller's notice, which is read after pending
    // events have run.
    notice->button(QMessageBox::Ok)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->controller().openNotice()) << "OK clears the notice";
}

TEST_F(EditorWindowViewTest, TheDeleteAlertsDefaultIsCancelSoReturnKeepsTheProject) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    QTest::mouseClick(view->findChild<QToolButton*>("editor-delete-project"), Qt::LeftButton);
    auto* alert = view->findChild<QMessageBox*>("delete-project-alert");
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->defaultButton(), nullptr);
    EXPECT_EQ(alert->defaultButton()->text(), "Cancel");
    // The key goes to the alert and not to a button, so it is the alert's default button that
    // answers. Were the default the deleting button, Return would remove the project.
    QTest::keyClick(alert, Qt::Key_Return);
    QApplication::processEvents();
    // The harness's trash hook records the path and also removes the folder, so an unwanted delete
    // would show in both checks.
    EXPECT_TRUE(harness->recorded->trashed.empty());
    EXPECT_TRUE(fs::exists(package));
}

TEST_F(EditorWindowViewTest, SaveWritesTheProjectNowAndSaysSo) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    TimelineEditorStore* store = view->controller().timelineEditorStore();
    ASSERT_NE(store, nullptr);
    // Two edits come before one save, so the saved revision must cover the later one as well.
    store->apply(TimelineEditOperation::SetPlayhead{1.5});
    store->apply(TimelineEditOperation::SetMasterVolume{0.5});
    // The scheduler is not advanced, so the save can only come from this call. The notice appears
    // after the writer has answered, hence the wait.
    view->saveNow();
    ASSERT_TRUE(waitUntil(
        view->controller(), [&] { return view->saveNotice() && view->saveNotice()->isVisible(); },
        20));
    EXPECT_EQ(view->saveNotice()->text(), "Saved");
    // Equal revisions mean that no edit is left unsaved.
    EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
}

// Another editor saved the package after this window read it: the window's save asks, once,
// which version to keep, with every control named for assistive tools, and no error alert
// besides; Keep My Version saves this window's project over the other's.
TEST_F(EditorWindowViewTest, AnotherEditorsSaveAsksOnceWhichVersionToKeep) {
    const fs::path package = makePackage(folder.path);
    const std::unique_ptr<EditorWindowController> other = showBesideAnotherEditor(package);
    TimelineEditorStore* store = view->controller().timelineEditorStore();
    ASSERT_NE(store, nullptr);
    // Three volumes tell the versions apart at the end: 0.75 is the other editor's, 0.5 this
    // window's first save, and 0.25 its edit made while the question is up.
    other->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.75});
    other->persistSession();
    // The other editor's write must be on disk before this window saves. Without this wait, chance
    // would decide which of the two finds the package changed.
    settleSaves(*other);

    store->apply(TimelineEditOperation::SetMasterVolume{0.5});
    view->saveNow();
    ASSERT_TRUE(waitUntil(
        view->controller(),
        [&] { return view->sessionConflictAlert() && view->sessionConflictAlert()->isVisible(); },
        20));
    QMessageBox* alert = view->sessionConflictAlert();
    saveScreenshot(*alert, "session-conflict-alert");
    EXPECT_EQ(alert->windowTitle(), "Project Changed on Disk");
    // The text has to name the conflict file, so that the user can find it.
    EXPECT_NE(alert->informativeText().indexOf("timeline.session.conflict.json"), -1);
    QStringList names;
    for (QAbstractButton* button : alert->buttons()) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
        names << button->accessibleName();
    }
    // The comparison depends on order, so it fixes the order of the buttons as well as their
    // names.
    EXPECT_EQ(names, (QStringList{"Keep My Version", "Reload from Disk"}));
    // A second save and an autosave meanwhile ask nothing more.
    store->apply(TimelineEditOperation::SetMasterVolume{0.25});
    // Both ways of saving are tried while the question is open: the direct one here, then the
    // scheduler's. settleSaves lets them finish, so that a second alert would exist by the time
    // the alerts are counted.
    view->saveNow();
    harness->autosave->advance(30);
    settleSaves(view->controller());
    // findChildren also counts hidden widgets, so an extra alert that was made but not shown is
    // caught too.
    EXPECT_EQ(view->findChildren<QMessageBox*>("session-conflict-alert").size(), 1);
    EXPECT_EQ(view->findChild<QMessageBox*>("error-alert"), nullptr);

    QTest::mouseClick(alert->findChild<QPushButton*>("session-conflict-keep"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(view->controller(),
                          [&] { return store->lastSavedRevision() == store->project().revision; }));
    const EditorPackageRead saved = readEditorPackage(package, nullptr, Date::now());
    ASSERT_TRUE(saved.project) << saved.failure;
    // 0.25 shows that Keep My Version writes the project as it stands at the click. 0.5 would mean
    // the version from when the conflict was found, and 0.75 the other editor's.
    EXPECT_EQ(saved.project->masterVolume, 0.25);
    // The answered alert may still be waiting for its deferred deletion, so that is run before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->sessionConflictAlert(), nullptr);
    other->discardAndCloseProject();
}

// A package that cannot be written: its first failed save alerts, the later ones for the same
// reason do not, and the strip above the editor shows why until a save succeeds. While a question
// is up (the quit's, say), a failure, even for a new reason, and another editor's save bring up
// no alert over it: the strip tells the one, and the other is asked once the question is gone.
TEST_F(EditorWindowViewTest, ASaveThatKeepsFailingAlertsOnceAndNeverOverAQuestion) {
    const fs::path package = makePackage(folder.path);
    const std::unique_ptr<EditorWindowController> other = showBesideAnotherEditor(package);
    TimelineEditorStore* store = view->controller().timelineEditorStore();
    ASSERT_NE(store, nullptr);
    QLabel* banner = view->saveFailureBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    int alerts = 0;
    // Counts the message changes that have a visible alert with them. Events run first, so that an
    // alert the change brings up is already showing; a change that only clears the message finds
    // none and is not counted.
    QObject::connect(&view->controller(), &EditorWindowController::errorMessageChanged, [&] {
        QCoreApplication::processEvents();
        if (view->errorAlert() && view->errorAlert()->isVisible()) ++alerts;
    });
    double volume = 0.5;
    // Halves the volume on each call, 0.25 and then 0.125 and so on, so that there is always a new
    // edit to save. The scheduler is advanced to start the autosave, and settleSaves then waits
    // for its result to reach the window.
    const auto editAndAutosave = [&] {
        store->apply(TimelineEditOperation::SetMasterVolume{volume /= 2});
        harness->autosave->advance(30);
        settleSaves(view->controller());
    };

    const fs::path away = folder.path / "moved-away";
    // Moving the whole package away makes a save to its old path fail, and keeps the package
    // intact for putting back later.
    fs::rename(package, away);
    editAndAutosave();
    ASSERT_TRUE(view->errorAlert() && view->errorAlert()->isVisible());
    EXPECT_TRUE(view->errorAlert()->text().startsWith("Failed to save timeline session: "));
    ASSERT_TRUE(banner->isVisible());
    // The strip may say more than the alert, but must begin with the same words. Its accessible
    // name follows its text, so assistive tools read the same reason.
    EXPECT_TRUE(banner->text().startsWith(view->errorAlert()->text()));
    EXPECT_EQ(banner->accessibleName(), banner->text());
    saveScreenshot(*view, "save-failure-banner");
    view->errorAlert()->button(QMessageBox::Ok)->click();
    // Three more saves fail for the same reason. The count stays at 1 and the strip stays up,
    // which is what tells the user that the edits are still unsaved.
    for (int i = 0; i < 3; ++i) editAndAutosave();
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(view->errorAlert() && view->errorAlert()->isVisible());
    EXPECT_TRUE(banner->isVisible());

    // Shown with show() and not exec(), so the test goes on while the question is up. It is
    // application modal and has no parent, like a question that belongs to no single window.
    QMessageBox question(QMessageBox::Warning, "Quit Vexelo", "Some projects could not be saved.",
                         QMessageBox::Cancel);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    // A new reason while the question is up: the package's path names a file.
    { std::ofstream(package) << "not a folder"; }
    // The earlier text is kept, because only a changed strip proves that the new reason was taken
    // up while no alert could tell of it.
    const QString before = banner->text();
    editAndAutosave();
    EXPECT_NE(banner->text(), before);
    EXPECT_TRUE(banner->isVisible());
    // The package is back, and another editor saved it meanwhile.
    fs::remove(package);
    // The path must be free before the package returns to it, so the file that took its place is
    // removed first.
    fs::rename(away, package);
    // The other editor saves after the package is back, so this window's next save reaches the
    // package and finds it changed: a conflict, no longer a write failure.
    other->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.75});
    other->persistSession();
    settleSaves(*other);
    editAndAutosave();
    ASSERT_TRUE(view->controller().sessionConflict());
    EXPECT_FALSE(banner->isVisible()) << "the save reached the package";
    EXPECT_FALSE(view->sessionConflictAlert()) << "asked over the question";
    EXPECT_FALSE(view->errorAlert() && view->errorAlert()->isVisible());
    EXPECT_EQ(alerts, 1);
    // Gives an alert that is queued but not yet shown the chance to come up before the active
    // modal widget is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), &question) << "nothing came up over it";

    // Closing the question is what lets the conflict be asked. The alert comes up later through
    // the event loop, so it is waited for.
    question.done(QMessageBox::Cancel);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->sessionConflictAlert() && view->sessionConflictAlert()->isVisible(); },
        5000));
    EXPECT_EQ(alerts, 1) << "the failure the strip told is not alerted later";
    other->discardAndCloseProject();
}

TEST_F(EditorWindowViewTest, AnOpenProjectShowsTheEditorAndTheTitleRenamesIt) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    auto* pages = view->findChild<QStackedWidget*>("editor-pages");
    EXPECT_EQ(pages->currentWidget()->objectName(), "editor-loaded-root");
    QWidget* editor = view->editorView();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), "timeline-editor-view");
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(editor));
    // The editor fills the column inside its margins.
    const QRect column = pages->currentWidget()->rect();
    EXPECT_EQ(editor->width(), column.width() - 28);
    // The width is checked exactly and the height only as a lower bound. In a column 1000 wide and
    // 700 high, the editor must be 972 wide and more than 660 high.
    EXPECT_GT(editor->height(), column.height() - 40);
    const QString name = QString::fromStdString(view->controller().projectDisplayName());
    EXPECT_EQ(view->findChild<QToolButton*>("editor-project-title")->text(), name);
    EXPECT_EQ(view->ratioMenuButton()->text(), "Ratio: Source");
    EXPECT_TRUE(view->exportButton()->isEnabled());

    // Editing starts from the name on show, so Return without typing would leave the name as it
    // was.
    view->beginTitleEditing();
    auto* field = view->findChild<QLineEdit*>("editor-project-title-field");
    EXPECT_EQ(field->text(), name);
    field->setText("Renamed");
    QTest::keyClick(field, Qt::Key_Return);
    // The rename moves the package itself: the folder stays the same, the typed name becomes the
    // file name and the extension is kept. The button and the window title must follow it.
    EXPECT_TRUE(fs::is_directory(folder.path / "Renamed.vexelo"));
    EXPECT_EQ(view->findChild<QToolButton*>("editor-project-title")->text(), "Renamed");
    EXPECT_EQ(view->windowTitle(), "Renamed");
}

TEST_F(EditorWindowViewTest, TheCustomRatioSheetPrefillsAppliesAndStaysOpenOnABadNumber) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    view->openCustomRatioSheet();
    auto* width = view->customRatioSheet()->findChild<QLineEdit*>("custom-ratio-width-field");
    auto* height = view->customRatioSheet()->findChild<QLineEdit*>("custom-ratio-height-field");
    auto* apply = view->customRatioSheet()->findChild<QPushButton*>("custom-ratio-apply");
    EXPECT_EQ(width->text(), "16");
    EXPECT_EQ(height->text(), "9");
    // A ratio with a zero side has no shape, so Apply must refuse it, raise an alert and leave the
    // sheet open for correction.
    width->setText("0");
    apply->click();
    EXPECT_TRUE(view->customRatioSheet()->isVisible());
    // It opens once the window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->errorAlert() != nullptr; }, 5000));
    view->errorAlert()->button(QMessageBox::Ok)->click();
    // Only the width is typed again. The height still holds its prefilled 9, so the ratio becomes
    // 21:9.
    width->setText("21");
    apply->click();
    EXPECT_FALSE(view->customRatioSheet()->isVisible());
    EXPECT_EQ(view->ratioMenuButton()->text(), "Ratio: 21:9");
}

TEST_F(EditorWindowViewTest, TheExportControlAndOverlayFollowARunAndEscapeCancelsIt) {
    const fs::path package = makePackage(folder.path);
    EditorWindowEnvironment environment = harness->environment();
    // This exporter reports 42% and then holds the run open until its token is cancelled, which
    // gives the test a steady state to inspect. The event loop keeps running on the test's thread
    // meanwhile, so the exporter has to be running on another.
    environment.exportMovie = [](const TimelineProject&, const TimelineExportSettings&,
                                 const fs::path&, const ExportCancellationToken* token,
                                 const ExportProgress& progress) {
        progress(0.42);
        while (!token->isCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A cancelled run ends by throwing this error. The window must tell it from a real
        // failure, which is why no error alert is expected at the end.
        throw TimelineExportError::cancelled();
    };
    show(EditorWindowRoute{package.string()}, environment);
    EditorWindowController& c = view->controller();
    view->exportButton()->click();
    ASSERT_TRUE(view->exportOptionsSheet()->isVisible());
    auto* sheet = view->exportOptionsSheet();
    EXPECT_EQ(sheet->width(), EditorExportOptionsSheet::sheetWidth);
    EXPECT_NE(sheet->findChild<FrostedSheetBackground*>(), nullptr);
    // isVisibleTo asks whether the field would show inside its sheet, so the answer does not
    // depend on the sheet's own state.
    EXPECT_FALSE(sheet->findChild<QWidget*>("export-custom-width")->isVisibleTo(sheet));
    sheet->exportButton()->click();
    // The threshold lies just under the reported 0.42, so the check does not rest on an exact
    // floating-point match.
    ASSERT_TRUE(waitUntil(c, [&] { return c.exportState().exportProgress() > 0.4; }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(view->progressView()->isVisible());
    EXPECT_EQ(view->progressView()->percentText(), "42%");
    // The overlay sits above the editor, which keeps its full width below it.
    EXPECT_LT(view->progressView()->geometry().bottom(), view->editorView()->geometry().top());
    EXPECT_EQ(view->progressView()->width(), view->editorView()->width());
    EXPECT_EQ(view->exportButton()->text(), "Cancel Export");
    EXPECT_EQ(view->exportButton()->toolTip(), "Cancel export");

    // The window is made active first, because a key shortcut is only matched in the active
    // window.
    QApplication::setActiveWindow(view);
    QTest::keyClick(view, Qt::Key_Escape);
    // Read straight after the key, while the run is still winding down. The button is disabled in
    // this state, so a second cancel cannot be asked for; the finished state is waited for below.
    EXPECT_EQ(view->progressView()->titleText(), "Cancelling export...");
    EXPECT_EQ(view->exportButton()->text(), "Cancelling Export...");
    EXPECT_FALSE(view->exportButton()->isEnabled());
    ASSERT_TRUE(waitUntil(c, [&] { return !c.isExporting(); }));
    EXPECT_FALSE(view->progressView()->isVisible());
    EXPECT_EQ(view->exportButton()->text(), "Export");
    EXPECT_FALSE(view->errorAlert()) << "a cancel is no error";
}

TEST_F(EditorWindowViewTest, AMovieThatCannotBeShownIsStillAnExportThatWorked) {
    const fs::path package = makePackage(folder.path);
    EditorWindowEnvironment environment = harness->environment();
    // Reports full progress and returns without writing a file. To the window, a return with no
    // exception is an export that worked.
    environment.exportMovie = [](const TimelineProject&, const TimelineExportSettings&,
                                 const fs::path&, const ExportCancellationToken*,
                                 const ExportProgress& progress) { progress(1); };
    std::vector<fs::path> shown;
    // Replaces the harness's recording hook with one that reports failure at once, before it
    // returns. The window must therefore cope with the failure arriving from inside its own call.
    environment.revealInFileViewer = [&shown](const fs::path& item,
                                              std::function<void(const std::string&)> failed) {
        shown.push_back(item);
        failed("No file manager answered");
    };
    show(EditorWindowRoute{package.string()}, environment);
    EditorWindowController& c = view->controller();
    // Set from the signal's argument, so a failed run leaves it false and the wait below runs out.
    bool completed = false;
    QObject::connect(&c, &EditorWindowController::exportFinished, view,
                     [&](bool ok) { completed = ok; });
    c.openExportOptions();
    // The drafts are changed in a local copy, which has no effect until it is handed back through
    // setDrafts. The run is then confirmed on the controller, without going through the sheet.
    EditorExportDrafts drafts = c.exportState().drafts();
    drafts.fileName = "clip";
    c.exportState().setDrafts(drafts);
    c.confirmExport();
    ASSERT_TRUE(waitUntil(c, [&] { return completed; }));
    ASSERT_EQ(shown.size(), 1u);
    // The name was given as "clip"; the export adds the extension.
    EXPECT_EQ(shown[0].filename(), "clip.mov");
    EXPECT_FALSE(c.errorMessage()) << "a movie that was written is no failed export";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->exportNoticeAlert() != nullptr; }, 5000));
    QMessageBox* notice = view->exportNoticeAlert();
    EXPECT_FALSE(view->errorAlert());
    EXPECT_EQ(notice->windowTitle(), "Export Complete");
    EXPECT_EQ(notice->icon(), QMessageBox::Information);
    // The whole text is compared, so the file manager's own message cannot have slipped into it.
    EXPECT_EQ(notice->text().toStdString(), "The export is done: “clip.mov” was saved in " +
                                                shown[0].parent_path().string() + ".")
        << "the user asked for no folder: its failure is not theirs to hear of";
    // The comma joins the two saves into one statement, so both depend on the condition. They use
    // a different variable from saveScreenshot.
    if (const QByteArray dir = qgetenv("VEXELO_JOURNEY_SHOTS"); !dir.isEmpty())
        view->grab().save(QString::fromUtf8(dir) + "/export-notice-window.png"),
            notice->grab().save(QString::fromUtf8(dir) + "/export-notice.png");
    notice->button(QMessageBox::Ok)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.exportNotice()) << "OK clears the notice";
}

TEST_F(EditorWindowViewTest, TheRatioMenuOpensAndPicksThroughTheAccessibilityTree) {
    const fs::path package = makePackage(folder.path);
    show(EditorWindowRoute{package.string()}, harness->environment());
    QToolButton* ratio = view->ratioMenuButton();
    // The button is worked through its accessible interface alone, as a screen reader or an agent
    // would, with no mouse or key events.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(ratio);
    ASSERT_TRUE(button && button->actionInterface());
    EXPECT_EQ(button->text(QAccessible::Name), "Output ratio");
    // Once the menu is up, "1:1" is found from the program down and pressed.
    bool pressed = false;
    // Connected before the menu is opened, because opening it from a tool button can block until
    // the menu closes. The picking has to happen inside that call.
    QObject::connect(ratio->menu(), &QMenu::aboutToShow, view, [&] {
        // aboutToShow comes before the menu is on screen. The zero timer puts the search off until
        // the event loop runs with the menu open.
        QTimer::singleShot(0, view, [&] {
            QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
            for (int i = 0; app && i < app->childCount(); ++i) {
                QAccessibleInterface* menu = app->child(i);
                // The application's children are its top-level windows, so the editor window is
                // passed over here and only the ratio menu is searched.
                if (!menu || menu->object() != ratio->menu()) continue;
                for (int j = 0; j < menu->childCount(); ++j)
                    if (menu->child(j)->text(QAccessible::Name) == "1:1") {
                        menu->child(j)->actionInterface()->doAction(
                            QAccessibleActionInterface::pressAction());
                        pressed = true;
                    }
            }
            // If "1:1" was not found, the menu is closed so that a blocking open returns. The test
            // then fails at the wait below and does not hang.
            if (!pressed) ratio->menu()->close();
        });
    });
    button->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed && !ratio->menu()->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ratio->text(), "Ratio: 1:1");
}

// The processing card of an agent's take follows its job as the job is announced: its step and
// percentage as they come, and once the job has ended the card goes (a failure says so instead).
TEST_F(EditorWindowViewTest, TheProcessingCardFollowsItsJobAndGoesOnceTheJobHasEnded) {
    // `cardsAfter` lists the cards left once the job has ended with `end`: none for a completed
    // job, a single failure card for a failed one.
    struct Row {
        const char* name;
        PostRecordingJobStatus end;
        std::vector<std::string> cardsAfter;
    };
    const std::vector<Row> rows = {
        {"done", PostRecordingJobStatus::completed, {}},
        {"failed",
         PostRecordingJobStatus::failed,
         {"Session processing failed: The transcript could not be read."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder for each row keeps the two packages apart, since both are made from the same
        // recording.
        const fs::path place = folder.path / row.name;
        fs::create_directories(place);
        const fs::path package = makePackage(place);
        PostRecordingJob job;
        job.id = Uuid::random();
        job.status = PostRecordingJobStatus::pending;
        job.stage = PostRecordingStage::preparing;
        job.progress = 0.05;
        job.message = "Preparing agent session processing\u2026";
        job.createdAt = Date::now();
        job.updatedAt = job.createdAt;
        // The job is saved into the package before the window opens, so the first card comes from
        // what is on disk. The later states are only announced on the bus and not saved again, so
        // they can reach the card no other way.
        PostRecordingJob::save(job, package);
        show(EditorWindowRoute{package.string()}, harness->environment());
        ASSERT_EQ(view->editorView()->objectName(), "timeline-editor-view");
        // The cards shown, each as its title, its detail and its percentage.
        auto* editor = dynamic_cast<TimelineEditorView*>(view->editorView());
        ASSERT_TRUE(editor);
        auto* panel = dynamic_cast<TimelineAssistantPanel*>(editor->assistantPanel());
        ASSERT_TRUE(panel);
        // Puts each card into one string. A job at 0.05 gives "title: detail 5%"; a card whose
        // percentage is hidden ends after its detail.
        const auto cards = [&] {
            std::vector<std::string> shown;
            for (TimelineAssistantStatusCard* card : panel->conversation()->statusCards())
                shown.push_back(card->content().title.toStdString() + ": " +
                                card->content().detail.toStdString() +
                                (card->percentText()->isHidden()
                                     ? std::string()
                                     : " " + card->percentText()->text().toStdString()));
            return shown;
        };
        EXPECT_EQ(cards(), std::vector<std::string>{
                               "Processing Claude Code session: Preparing agent session "
                               "processing\u2026 5%"});

        job.status = PostRecordingJobStatus::running;
        job.stage = PostRecordingStage::importingSession;
        job.progress = 0.5;
        job.message = "Importing Claude Code session\u2026";
        // The announcement carries the package's path beside the job, which is how a window can
        // tell whose job it is. Events run next, so that the card has changed before it is read.
        MenuBarState::shared().bus().postPostRecordingJobChanged({package, job});
        QCoreApplication::processEvents();
        EXPECT_EQ(cards(), std::vector<std::string>{"Processing Claude Code session: Importing "
                                                    "Claude Code session\u2026 50%"});
        saveScreenshot(*view, (std::string("processing-card-running-") + row.name).c_str());

        job.status = row.end;
        job.stage = row.end == PostRecordingJobStatus::completed ? PostRecordingStage::completed
                                                                 : PostRecordingStage::failed;
        job.progress = 1;
        job.message = "Processed the recorded beats: nothing to add.";
        // Both rows carry the same closing message and full progress. The failed row must show
        // this error in place of the message, and no percentage.
        if (row.end == PostRecordingJobStatus::failed)
            job.errorMessage = "The transcript could not be read.";
        MenuBarState::shared().bus().postPostRecordingJobChanged({package, job});
        QCoreApplication::processEvents();
        EXPECT_EQ(cards(), row.cardsAfter);
        saveScreenshot(*view, (std::string("processing-card-ended-") + row.name).c_str());
        // A job of another package changes nothing.
        job.status = PostRecordingJobStatus::running;
        // The job keeps its id and is marked running again; only the package differs. If the
        // window matched on the job alone, the processing card would come back here.
        MenuBarState::shared().bus().postPostRecordingJobChanged({place / "Other.vexelo", job});
        QCoreApplication::processEvents();
        EXPECT_EQ(cards(), row.cardsAfter);

        // Each row closes its own window, since the next show() overwrites `view`. If an assertion
        // ends the test early, TearDown deletes the window still held.
        view->controller().discardAndCloseProject();
        delete view;
        view = nullptr;
    }
}

// Runs outside the fixture, so it has to make sure of the application itself before creating a
// widget.
TEST(FrostedSheetBackground, StaysDarkWhateverTheSystemTheme) {
    ensureApplication();
    // The palette belongs to the whole application. It is kept here and put back before the check,
    // so tests that run later do not inherit the white one.
    const QPalette saved = QApplication::palette();
    QPalette light = saved;
    light.setColor(QPalette::Window, Qt::white);
    QApplication::setPalette(light);
    FrostedSheetBackground background;
    background.resize(100, 60);
    // grab() paints the widget without showing it, so no window or wait is needed.
    const QImage image = background.grab().toImage();
    QApplication::setPalette(saved);
    // Samples the middle of the 100 by 60 widget. Lightness runs from 0 to 255, so a background
    // that took the white window colour would read 255.
    EXPECT_LT(QColor(image.pixel(50, 30)).lightness(), 60);
}

}  // namespace
}  // namespace vexelo
