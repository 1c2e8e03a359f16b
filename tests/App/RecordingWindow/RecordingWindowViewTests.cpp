#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/Onboarding/Views/OnboardingScreen.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowChrome.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/RecordingWindow/Views/WelcomeGlowBackground.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowviewtests {

// With VEXELO_SCREENSHOTS set to a folder, each screen is saved there to be looked at.
void saveScreenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Runs the events in place: a nested event loop can be ended early by a posted quit.
bool settleWithin(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void letEventsRun() {
    settleWithin([] { return false; }, std::chrono::milliseconds(200));
}

// Until `done` has held for a tenth of a second: the window manager may still move things.
bool settle(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (settleWithin(done, std::chrono::milliseconds(100)) &&
            !settleWithin([&] { return !done(); }, std::chrono::milliseconds(100)))
            return true;
    }
    return false;
}

TEST(RecordingWindowView, ThreeScreensTwoSizeClassesAndTheToolbarOfTheSetup) {
    test::RecordingWindowFixture fixture;
    RecordingWindow window(fixture.environment());
    window.show();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); })) << window.size().width();
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "onboarding-screen");
    EXPECT_FALSE(window.toolbar()->isVisible()) << "the compact class has no toolbar";
    EXPECT_EQ(window.sourcePicker(), nullptr) << "the setup screen waits until it is shown";
    saveScreenshot(window, "onboarding");

    // The welcome, the Screen Recording step (granted here) and the optional setup.
    for (const char* id : {"onboarding-get-started", "onboarding-required-continue",
                           "onboarding-optional-continue"}) {
        auto* next = window.findChild<QPushButton*>(id);
        ASSERT_TRUE(next) << id;
        next->click();
        letEventsRun();
    }
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "chooser-screen");
    EXPECT_EQ(window.size(), QSize(560, 700));
    EXPECT_TRUE(fixture.settings->value("Vexel.hasCompletedOnboarding").toBool());
    // The recent list is made on a worker: its rows (here the empty state) follow.
    QPointer<QLabel> empty;
    ASSERT_TRUE(settle([&] { return empty = window.findChild<QLabel*>("recent-projects-empty"); }));
    EXPECT_EQ(empty->text(), "Opened recordings will appear here.");
    for (const char* id : {"chooser-new-recording", "chooser-new-project-from-video",
                           "chooser-open-existing-project"}) {
        auto* button = window.findChild<QPushButton*>(id);
        ASSERT_TRUE(button) << id;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << id;
    }
    saveScreenshot(window, "chooser");

    // A recent project appears as a row that opens it.
    const auto package =
        std::filesystem::path(fixture.scratch.path().toStdString()) / "Talks" / "Demo.vexelo";
    std::filesystem::create_directories(package);
    recordRecentProject(package, window.state().recentProjects());
    QPushButton* row = nullptr;
    ASSERT_TRUE(settle([&] { return row = window.findChild<QPushButton*>("recent-project-row"); }));
    EXPECT_EQ(row->accessibleName(), "Open recent project Demo");
    EXPECT_TRUE(row->text().contains(" - Talks"));
    EXPECT_TRUE(!empty || !empty->isVisible()) << "the empty state gives way to the rows";
    saveScreenshot(window, "chooser-recent");
    row->click();
    ASSERT_FALSE(fixture.openedProjects.empty());
    EXPECT_EQ(fixture.openedProjects.back(), package);

    // A name and a folder too long for the card are shortened at their end, not cut off there.
    const QString longName = "A Very Long Recording Name For The Quarterly Review Demo";
    const auto longPackage = std::filesystem::path(fixture.scratch.path().toStdString()) /
                             "The Recordings Of The Platform Team For Their Quarterly Review" /
                             (longName.toStdString() + ".vexelo");
    std::filesystem::create_directories(longPackage);
    recordRecentProject(longPackage, window.state().recentProjects());
    const auto longRow = [&]() -> QPushButton* {
        for (auto* shown : window.findChildren<QPushButton*>("recent-project-row"))
            if (shown->isVisible() && shown->accessibleName() == "Open recent project " + longName)
                return shown;
        return nullptr;
    };
    ASSERT_TRUE(settle([&] { return longRow(); }));
    const QStringList lines = longRow()->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("A Very Long") && lines[0].endsWith(QChar(0x2026)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Opened ") && lines[1].endsWith(QChar(0x2026)))
        << lines[1].toStdString();
    EXPECT_LE(longRow()->sizeHint().width(), longRow()->width()) << "the row's text is cut off";
    const QWidget* card = window.findChild<QWidget*>("recent-projects-card");
    ASSERT_TRUE(card);
    EXPECT_TRUE(
        card->rect().contains(QRect(longRow()->mapTo(card, QPoint(0, 0)), longRow()->size())));
    saveScreenshot(window, "chooser-recent-long");

    window.findChild<QPushButton*>("chooser-new-recording")->click();
    ASSERT_TRUE(settle([&] { return window.size().width() >= 1400; })) << window.size().width();
    ASSERT_TRUE(settle([&] { return window.state().selectedSource().has_value(); }));
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "setup-screen");
    EXPECT_NE(window.sourcePicker(), nullptr);
    EXPECT_TRUE(window.toolbar()->isVisible());
    EXPECT_GE(window.contentWidget()->height(), 780);
    EXPECT_EQ(window.minimumWidth(), 1240);
    auto* record = window.findChild<NativeToolbarActionButton*>("record-button");
    auto* pause = window.findChild<NativeToolbarActionButton*>("pause-resume-button");
    ASSERT_TRUE(record && pause);
    EXPECT_EQ(record->text(), "Record");
    EXPECT_TRUE(record->isEnabled()) << "the first display is selected";
    // The symbol at the title's size, drawn at that size (not the style's default icon size).
    const int symbol = QFontInfo(record->font()).pixelSize();
    EXPECT_EQ(record->iconSize(), QSize(symbol, symbol));
    EXPECT_EQ(record->icon().actualSize(QSize(64, 64)).height(), symbol);
    EXPECT_EQ(record->graphicsEffect(), nullptr) << "drawn straight while enabled";
    EXPECT_FALSE(pause->isVisible()) << "no pause without a recording";
    saveScreenshot(window, "setup");

    // The record-more banner shows on the setup screen only.
    fixture.coordinator.setSegmentTarget(RecordingSegmentTarget{package, "Demo"});
    letEventsRun();
    auto* banner = window.findChild<QLabel*>("segment-target-banner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), "Adding segment to Demo");
    saveScreenshot(window, "setup-banner");

    // The state's error message is shown in the alert; OK clears it.
    window.state().setErrorMessage(std::string("Select a source before starting recording."));
    letEventsRun();
    auto* alert = window.findChild<QWidget*>("error-alert");
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    saveScreenshot(*alert, "error-alert");
    alert->close();
    letEventsRun();
    EXPECT_FALSE(window.state().errorMessage());
}

// The desktop may ask for reduced motion while the chooser or the onboarding glows: the glow
// goes back to rest and breathes again once motion is allowed.
TEST(RecordingWindowView, TheWelcomeGlowsFollowTheDesktopsMotionPreference) {
    for (const char* screen : {"chooser-screen", "onboarding-screen"}) {
        SCOPED_TRACE(screen);
        test::RecordingWindowFixture fixture;
        fixture.settings->setValue("Vexel.hasCompletedOnboarding",
                                   QByteArray(screen) == "chooser-screen");
        bool reduce = false;
        RecordingWindowEnvironment environment = fixture.environment();
        environment.reduceMotion = [&reduce] { return reduce; };
        RecordingWindow window(std::move(environment));
        window.show();
        ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
        ASSERT_EQ(window.screens()->currentWidget()->objectName(), screen);
        auto* glow = window.findChild<WelcomeGlowBackground*>(QString::fromLatin1(screen));
        ASSERT_NE(glow, nullptr);
        EXPECT_TRUE(glow->isBreathing());
        ASSERT_TRUE(settle([&] { return glow->scheduledFrameMilliseconds() >= 1; }))
            << "the frames begin once its pictures arrive";
        reduce = true;
        window.refresh();
        EXPECT_FALSE(glow->isBreathing());
        EXPECT_EQ(glow->level(), 0);
        EXPECT_EQ(glow->scheduledFrameMilliseconds(), -1) << "still under reduced motion";
        reduce = false;
        window.refresh();
        EXPECT_TRUE(glow->isBreathing());
    }
}

// An account past its onboarding starts on the chooser without making the onboarding's pages;
// they are made when the onboarding is asked for again.
TEST(RecordingWindowView, MakesTheOnboardingOnlyWhenItIsShown) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    RecordingWindow window(fixture.environment());
    window.show();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
    EXPECT_EQ(window.onboardingScreen(), nullptr);
    EXPECT_TRUE(window.findChildren<OnboardingScreen*>().isEmpty());
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("onboarding-screen")), nullptr);

    window.state().setStartStep(ContentStartStep::onboarding);
    window.refresh();
    ASSERT_NE(window.onboardingScreen(), nullptr);
    EXPECT_EQ(window.screens()->currentWidget()->objectName(), "onboarding-screen");
    EXPECT_EQ(window.findChildren<OnboardingScreen*>().size(), 1);
}

// A running tour over the chooser stills the glow under its scrim; the onboarding reopened over
// it (Setup & Permissions) holds the tour, which goes on at its step once the chooser is back.
TEST(RecordingWindowView, TheOnboardingPausesARunningTour) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    RecordingWindow window(fixture.environment());
    window.show();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
    auto* glow = window.findChild<WelcomeGlowBackground*>(QStringLiteral("chooser-screen"));
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isBreathing());
    fixture.tutorial->restart();
    auto* card = window.findChild<QWidget*>(QStringLiteral("tutorial-callout"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(glow->isBreathing()) << "covered by the tour's scrim";

    window.state().setStartStep(ContentStartStep::onboarding);
    window.refresh();
    ASSERT_EQ(window.screens()->currentWidget()->objectName(), "onboarding-screen");
    EXPECT_TRUE(fixture.tutorial->isPaused());
    ASSERT_TRUE(settle([&] { return !card->isVisible(); })) << "nothing of the tour over it";
    EXPECT_TRUE(window.onboardingGlow()->isBreathing());

    window.state().setStartStep(ContentStartStep::chooser);
    window.refresh();
    EXPECT_FALSE(fixture.tutorial->isPaused());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(fixture.tutorial->currentStepIndex(), 0);
    fixture.tutorial->finish();
    EXPECT_TRUE(glow->isBreathing());
}

TEST(RecordingWindowView, TheFirstTourCardCoversNoneOfTheChoosersOtherWaysIn) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    RecordingWindow window(fixture.environment());
    // Three recent projects: the card at its tallest.
    for (const char* name : {"One", "Two", "Three"}) {
        const auto package = std::filesystem::path(fixture.scratch.path().toStdString()) /
                             (std::string(name) + ".vexelo");
        std::filesystem::create_directories(package);
        recordRecentProject(package, window.state().recentProjects());
    }
    window.show();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
    // The rows come from a listing on a worker.
    const auto visibleRows = [&] {
        int rows = 0;
        for (QWidget* row : window.findChildren<QWidget*>("recent-project-row"))
            rows += row->isVisible() ? 1 : 0;
        return rows;
    };
    ASSERT_TRUE(settle([&] { return visibleRows() == 3; })) << visibleRows();
    fixture.tutorial->restart();
    auto* card = window.findChild<QWidget*>(QStringLiteral("tutorial-callout"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(settle([&] { return card->isVisible(); }));
    letEventsRun();
    saveScreenshot(window, "tour-first-card");
    // In the window's coordinates: the card lies over the content, not inside it.
    QWidget* content = window.screens();
    const QRect shown(card->mapTo(&window, QPoint(0, 0)), card->size());
    EXPECT_TRUE(QRect(content->mapTo(&window, QPoint(0, 0)), content->size()).contains(shown));

    for (const char* name : {"chooser-new-project-from-video", "chooser-open-existing-project",
                             "recent-projects-card", "recent-project-row"}) {
        for (QWidget* control : window.findChildren<QWidget*>(name)) {
            if (!control->isVisible()) continue;
            const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
            EXPECT_FALSE(shown.intersects(at)) << name << " is covered by the tour's card";
        }
    }
}

// The desktop's recent documents as the chooser's listing reads them: each read notes its
// thread and answers the document of its number (the last one past the end), and a read whose
// number is held waits there until it is let go.
struct HeldRecentReads {
    std::vector<std::filesystem::path> read() {
        std::unique_lock lock(mutex);
        const std::size_t call = threads.size();
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
        changed.wait(lock, [&] { return !held.count(call); });
        return {answers[std::min(call, answers.size() - 1)]};
    }
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return threads.size();
    }
    void let(std::size_t call) {
        const std::lock_guard lock(mutex);
        held.erase(call);
        changed.notify_all();
    }
    // A test that stops early lets every read go: a worker held for ever would hold the exit.
    struct LetAllGo {
        ~LetAllGo() {
            const std::lock_guard lock(reads.mutex);
            reads.held.clear();
            reads.changed.notify_all();
        }
        HeldRecentReads& reads;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
    std::set<std::size_t> held;
    std::vector<std::filesystem::path> answers;
};

// The recent list is read on a worker: the window goes on answering while a read of the
// desktop's file hangs, a newer listing is shown when it is done, and an older one done later
// is dropped, as is one whose window is gone.
TEST(RecordingWindowView, TheRecentListIsReadOffTheGUIThreadAndOnlyTheNewestListingShows) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    const auto talks = std::filesystem::path(fixture.scratch.path().toStdString()) / "Talks";
    for (const char* name : {"Old.vexelo", "New.vexelo"})
        std::filesystem::create_directories(talks / name);
    auto reads = std::make_shared<HeldRecentReads>();
    reads->held = {0, 2};
    reads->answers = {talks / "Old.vexelo", talks / "New.vexelo"};
    const HeldRecentReads::LetAllGo letGo{*reads};
    RecordingWindowEnvironment environment = fixture.environment();
    environment.recentProjects.recentDocumentURLs = [reads] { return reads->read(); };
    auto window = std::make_unique<RecordingWindow>(std::move(environment));
    window->show();
    const auto rowNames = [&] {
        QStringList names;
        for (auto* row : window->findChildren<QPushButton*>("recent-project-row"))
            if (row->isVisible()) names.push_back(row->accessibleName());
        return names.join(", ").toStdString();
    };
    ASSERT_TRUE(settleWithin([&] { return reads->count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(rowNames(), "");
    EXPECT_EQ(window->findChild<QLabel*>("recent-projects-empty"), nullptr)
        << "a list not read yet is not shown as empty";

    // Held there, the window still takes the bus's word that the list changed, and shows it.
    fixture.bus.post(VexelRequestName::recentProjectsChanged);
    ASSERT_TRUE(settleWithin([&] { return rowNames() == "Open recent project New"; },
                             std::chrono::seconds(5)))
        << rowNames();
    reads->let(0);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    letEventsRun();
    EXPECT_EQ(rowNames(), "Open recent project New") << "the older listing showed";

    // A listing still held as its window goes: nothing is shown, nothing breaks.
    fixture.bus.post(VexelRequestName::recentProjectsChanged);
    ASSERT_TRUE(settleWithin([&] { return reads->count() == 3; }, std::chrono::seconds(5)));
    window.reset();
    reads->let(2);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    letEventsRun();
    for (const std::thread::id thread : reads->threads)
        EXPECT_NE(thread, std::this_thread::get_id()) << "the GUI thread read the desktop's file";
}

// A press, a move by `delta` and a release on `widget` at `local`, with the pointer's screen
// positions as the window system gives them.
void dragBy(QWidget* widget, QPoint local, QPoint delta) {
    const QPoint global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent move(QEvent::MouseMove, local + delta, global + delta, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + delta, global + delta, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// No window-manager title bar: the window's own title area moves it and, in the setup layout,
// its edges resize it; without the window manager's move requests (as here) it follows the
// pointer itself.
TEST(RecordingWindowView, TheWindowsOwnTitleAreaMovesAndItsEdgesResize) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    RecordingWindow window(fixture.environment());
    window.show();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    RecordingWindowChrome* chrome = window.chrome();
    QWidget* strip = chrome->titleStrip();
    ASSERT_TRUE(strip->isVisible()) << "the chooser has no bar: a strip over its top is the title";
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 560, RecordingWindowChrome::titleHeight));
    auto* close = window.findChild<QWidget*>(QStringLiteral("recording-window-close"));
    auto* minimize = window.findChild<QWidget*>(QStringLiteral("recording-window-minimize"));
    auto* maximize = window.findChild<QWidget*>(QStringLiteral("recording-window-maximize"));
    ASSERT_TRUE(close && minimize && maximize);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    EXPECT_TRUE(minimize->isVisible());
    EXPECT_FALSE(maximize->isVisible()) << "the start layout is not resizable";
    EXPECT_GE(chrome->titleControls()->geometry().right(), 560 - 12);

    const QPoint before = window.pos();
    dragBy(strip, QPoint(100, 10), QPoint(50, 30));
    EXPECT_EQ(window.pos(), before + QPoint(50, 30));
    EXPECT_EQ(chrome->ownFrameOperations(), 1);
    // Below the title area the content keeps its presses.
    dragBy(window.screens(), QPoint(100, 300), QPoint(40, 0));
    EXPECT_EQ(window.pos(), before + QPoint(50, 30));

    window.findChild<QPushButton*>("chooser-new-recording")->click();
    ASSERT_TRUE(settle([&] { return window.size().width() >= 1400; }));
    EXPECT_FALSE(strip->isVisible()) << "the toolbar is the title area now";
    EXPECT_TRUE(maximize->isVisible());
    // The toolbar's empty part moves the window; its buttons stay clear of the window's.
    const QPoint setupPosition = window.pos();
    dragBy(window.toolbar(), QPoint(window.toolbar()->width() / 4, 8), QPoint(-20, 15));
    EXPECT_EQ(window.pos(), setupPosition + QPoint(-20, 15));
    auto* record = window.findChild<QWidget*>("record-button");
    EXPECT_FALSE(QRect(record->mapTo(&window, QPoint()), record->size())
                     .intersects(chrome->titleControls()->geometry()));
    // The right edge resizes, no smaller than the layout's minimum.
    QWidget* right = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->cursor().shape() == Qt::SizeHorCursor && child->isVisible() &&
            child->geometry().left() > window.width() / 2)
            right = child;
    ASSERT_NE(right, nullptr);
    const QSize wide = window.size();
    dragBy(right, QPoint(2, 100), QPoint(60, 0));
    EXPECT_EQ(window.size(), wide + QSize(60, 0));
    dragBy(right, QPoint(2, 100), QPoint(-2000, 0));
    EXPECT_EQ(window.width(), window.minimumWidth());

    // The tour's record step rings the record button, which its scrim does not cover.
    auto* recordButton = window.findChild<NativeToolbarActionButton*>("record-button");
    const QSize plainSize = recordButton->sizeHint();
    fixture.tutorial->restart();
    fixture.tutorial->setCurrentStepIndex(3);
    ASSERT_EQ(fixture.tutorial->currentStep()->anchor, TutorialAnchorID::recordButton);
    EXPECT_TRUE(recordButton->highlight().has_value());
    EXPECT_EQ(recordButton->sizeHint(), plainSize) << "the ring keeps the button's size";
    fixture.tutorial->advance();
    EXPECT_FALSE(recordButton->highlight().has_value());
    fixture.tutorial->finish();

    static_cast<QAbstractButton*>(close)->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(RecordingWindowView, TheChooserFillsTheWindowGlowsAndTakesDroppedVideos) {
    for (const bool reduceMotion : {false, true}) {
        test::RecordingWindowFixture fixture;
        fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
        QTemporaryDir folder;
        const std::filesystem::path notes =
            std::filesystem::path(folder.path().toStdString()) / "notes.txt";
        std::ofstream(notes) << "not a movie";
        RecordingWindowEnvironment environment = fixture.environment();
        environment.reduceMotion = [reduceMotion] { return reduceMotion; };
        environment.chooseVideos = [] {
            return std::optional<std::vector<std::filesystem::path>>();
        };
        environment.createProjectFromVideos = [](const std::vector<std::filesystem::path>&) {
            return std::filesystem::path("/nowhere.vexelo");
        };
        RecordingWindow window(std::move(environment));
        window.show();
        ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }));
        ASSERT_EQ(window.screens()->currentWidget()->objectName(), "chooser-screen");
        EXPECT_EQ(window.state().welcomeGlowPhase(), !reduceMotion);
        EXPECT_EQ(window.screens()->currentWidget()->size(), window.screens()->size())
            << "the chooser fills the window";
        EXPECT_EQ(window.palette().color(QPalette::Window), kelvarTheme(&window).appBackground);
        // The chooser's colour reaches the window's top edge: no toolbar or strip above it.
        EXPECT_FALSE(window.toolbar()->isVisible());
        EXPECT_EQ(window.screens()->mapTo(&window, QPoint(0, 0)).y(),
                  window.menuWidget() && window.menuWidget()->isVisible()
                      ? window.menuWidget()->height()
                      : 0);

        QMimeData text;
        text.setText(QStringLiteral("a text clipping"));
        QDragEnterEvent textEnter(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &textEnter);
        EXPECT_FALSE(textEnter.isAccepted()) << "a clipping without a file is refused";
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
        QDragEnterEvent fileEnter(QPoint(100, 100), Qt::CopyAction, &file, Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &fileEnter);
        EXPECT_TRUE(fileEnter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        EXPECT_EQ(window.state().errorMessage(), std::string(noSupportedVideosDroppedMessage));
        letEventsRun();
        auto* alert = window.findChild<QMessageBox*>("error-alert");
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->isVisible());
        alert->accept();
    }
}

TEST(RecordingWindowView, TheSizesAreTheContentsBelowTheApplicationsMenuBar) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    RecordingWindow window(fixture.environment());
    window.setMenuBar(new QMenuBar);
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.show();
    EXPECT_TRUE(settle([&] { return window.contentWidget()->size() == QSize(560, 700); }))
        << window.contentWidget()->width() << "x" << window.contentWidget()->height();
}

TEST(RecordingWindowView, ASwitchOfThemeRepaintsTheWindowInTheNewColours) {
    test::RecordingWindowFixture fixture;
    fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
    KelvarThemeStore store(false, KelvarThemeID::midnightNeon);
    const auto package =
        std::filesystem::path(fixture.scratch.path().toStdString()) / "Talks" / "Demo.vexelo";
    std::filesystem::create_directories(package);
    auto listings = std::make_shared<std::atomic<int>>(0);
    RecordingWindowEnvironment environment = fixture.environment();
    environment.recentProjects.recentDocumentURLs = [listings] {
        ++*listings;
        return std::vector<std::filesystem::path>{};
    };
    RecordingWindow window(std::move(environment));
    recordRecentProject(package, window.state().recentProjects());
    new KelvarThemeContainer(&window, store);
    window.show();
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(settle([&] { return window.size() == QSize(560, 700); }))
        << window.size().width() << "x" << window.size().height() << " after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 began)
               .count()
        << " ms";
    const auto shownRow = [&]() -> QPushButton* {
        for (auto* row : window.findChildren<QPushButton*>("recent-project-row"))
            if (row->isVisibleTo(&window)) return row;
        return nullptr;
    };
    ASSERT_TRUE(settle([&] { return shownRow(); }));
    const int listed = *listings;
    const QString rowStyle = shownRow()->styleSheet();
    const QImage before = window.grab().toImage();
    saveScreenshot(window, "chooser-midnight-neon");
    store.setSelectedThemeID(KelvarThemeID::iceBlue);
    letEventsRun();
    // The screens are made anew with the rows already listed, in the new colours: nothing is
    // read again.
    ASSERT_TRUE(shownRow());
    EXPECT_NE(shownRow()->styleSheet(), rowStyle);
    EXPECT_EQ(*listings, listed);
    const QImage after = window.grab().toImage();
    saveScreenshot(window, "chooser-ice-blue");
    EXPECT_EQ(kelvarTheme(&window).id, KelvarThemeID::iceBlue);
    // The corner shows the chrome colour of each theme.
    EXPECT_EQ(before.pixelColor(4, 4).rgb(),
              kelvarThemePalette(KelvarThemeID::midnightNeon).windowChrome.rgb());
    EXPECT_EQ(after.pixelColor(4, 4).rgb(),
              kelvarThemePalette(KelvarThemeID::iceBlue).windowChrome.rgb());
    EXPECT_NE(before, after);
}

TEST(RecordingWindowView, TheToolbarButtonIsEightPointsWiderAndRunsTheLatestAction) {
    test::recordingWindowApplication();
    NativeToolbarActionButton button;
    int first = 0;
    int second = 0;
    button.update("Pause", "pause.fill", Qt::white, Qt::gray, true, [&] { ++first; });
    const int pauseWidth = button.sizeHint().width();
    button.update("Resume", "play.fill", Qt::white, Qt::gray, true, [&] { ++second; });
    EXPECT_GT(button.sizeHint().width(), pauseWidth);
    QPushButton plain;
    plain.setText(button.text());
    plain.setIcon(button.icon());
    plain.setIconSize(button.iconSize());
    plain.setFont(button.font());
    plain.setStyleSheet(button.styleSheet());
    EXPECT_EQ(button.sizeHint().width(), plain.sizeHint().width() + 8);
    button.click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    button.update("Resume", "no.such.symbol", Qt::white, Qt::gray, false, [&] { ++second; });
    button.click();
    EXPECT_EQ(second, 1) << "a disabled button sends nothing";
    EXPECT_TRUE(button.icon().isNull());
}

}  // namespace recordingwindowviewtests
}  // namespace vexelo

namespace vexelo {
namespace recordingwindowscenetests {

TEST(RecordingWindowScene, ThereIsNeverASecondRecordingWindow) {
    test::RecordingWindowFixture fixture;
    int made = 0;
    auto make = [&] {
        ++made;
        return fixture.environment();
    };
    QPointer<QWidget> first = openRecordingWindowScene({}, make);
    ASSERT_TRUE(first);
    EXPECT_EQ(RecordingWindowRegistry::shared().window.data(), first.data());
    EXPECT_EQ(openRecordingWindowScene({}, make), first.data());
    EXPECT_EQ(made, 1);

    // Minimised or hidden, it is brought back rather than made again.
    first->showMinimized();
    showRecordingWindow([&] { openRecordingWindowScene({}, make); });
    EXPECT_EQ(made, 1);
    first->hide();
    showRecordingWindow([&] { openRecordingWindowScene({}, make); });
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(first->isVisible());

    // Closed while idle, it is gone; the next opening makes a new one.
    first->close();
    recordingwindowviewtests::settleWithin([&] { return first.isNull(); }, std::chrono::seconds(2));
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(RecordingWindowRegistry::shared().window);
    QPointer<QWidget> second = openRecordingWindowScene({}, make);
    EXPECT_EQ(made, 2);
    delete second.data();
}

// Centred on its screen however many windows are up already, as at a first start; a window
// manager that fits new windows beside open ones had put it at the right.
TEST(RecordingWindowScene, TheWindowOpensCentredOnItsScreen) {
    test::RecordingWindowFixture fixture;
    QWidget other;
    other.setAccessibleName(QStringLiteral("Another window"));
    other.setGeometry(0, 0, 1000, 800);
    other.show();
    QPointer<QWidget> window = openRecordingWindowScene({}, [&] { return fixture.environment(); });
    ASSERT_TRUE(window);
    ASSERT_TRUE(
        recordingwindowviewtests::settle([&] { return window->size() == QSize(560, 700); }));
    const QRect available = window->screen()->availableGeometry();
    const QPoint offset = window->frameGeometry().center() - available.center();
    EXPECT_LE(std::abs(offset.x()), 1) << "at x " << window->frameGeometry().x();
    EXPECT_LE(std::abs(offset.y()), 1) << "at y " << window->frameGeometry().y();
    delete window.data();
}

}  // namespace recordingwindowscenetests
}  // namespace vexelo
