/*
 * Shows the real OnboardingScreen and its illustration and checks what a person would see: the
 * step on display, the buttons that work, and the parts of the picture that are painted.
 * ShownScreen joins a state to a screen, refreshes the screen on state changes and calls the
 * flow's prepare() after waiting for the window to become active. Tests then click, press keys or
 * change the fixture and read the widgets. Several illustration tests set the clock by hand to
 * reach a chosen phase, then pump events so that queued paints arrive.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "OnboardingTestSupport.h"
#include "Vexelo/App/Onboarding/Views/OnboardingBlocks.h"
#include "Vexelo/App/Onboarding/Views/OnboardingScreen.h"
#include "Vexelo/App/Onboarding/Views/WelcomeAutoZoomHero.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

namespace vexelo {
namespace onboardingscreentests {

using test::OnboardingFixture;

bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

// With VEXELO_SCREENSHOTS set to a folder, the screen is saved there to be looked at.
void saveScreenshot(QWidget& widget, const char* name) {
    // An unset variable and an empty one both give an empty array, so an ordinary run saves
    // nothing.
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    // Laid out as it would be on screen before it is drawn.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    // Saving does not create folders, so the one named must already exist.
    widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// A screen shown at the window's compact size, refreshed whenever the state changes.
struct ShownScreen {
    explicit ShownScreen(OnboardingFixture& fixture) : state(fixture.environment()) {
        screen = std::make_unique<OnboardingScreen>(state);
        screen->resize(560, 656);
        // Connected before prepare() runs, so that a step change made there is followed by a
        // refresh. The screen is the context object, which ends the connection when the screen is
        // destroyed.
        QObject::connect(&state, &RecordingWindowState::changed, screen.get(),
                         [this] { screen->refresh(); });
        screen->show();
        screen->activateWindow();
        // Expected and not asserted: the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        screen->flow().prepare();
    }
    // Looked up again at each call, because a kept pointer would go on naming the step that was
    // left.
    QWidget* step() const { return screen->steps()->currentWidget(); }

    // Declared before the screen that is built on it: members are destroyed in reverse order, so
    // the screen goes first.
    RecordingWindowState state;
    std::unique_ptr<OnboardingScreen> screen;
};

TEST(OnboardingScreen, TheButtonsAndReturnWalkTheStepsToTheChooser) {
    OnboardingFixture fixture;
    ShownScreen shown(fixture);
    EXPECT_EQ(shown.step()->objectName(), "onboarding-welcome");
    // The key is sent to the step's page and not to the button, so Return has to work without the
    // button being the target.
    QTest::keyClick(shown.step(), Qt::Key_Return);
    EXPECT_EQ(shown.step()->objectName(), "onboarding-required") << "Return presses Get Started";
    auto* next = shown.screen->requiredContinueButton();
    ASSERT_TRUE(next->isEnabled()) << "the screen can be recorded here";
    EXPECT_EQ(next->text(), "Continue");
    // The active look is asked for apart from Qt's enabled flag, and both have to follow the
    // permission.
    EXPECT_TRUE(isKelvarButtonActive(next));
    next->click();
    EXPECT_EQ(shown.step()->objectName(), "onboarding-optional");
    shown.screen->skipButton()->click();
    EXPECT_EQ(shown.state.startStep(), ContentStartStep::chooser);
    // Moving on by key and by click is reported alike, and skipping the last step is reported as
    // "completed".
    EXPECT_EQ(fixture.onboardingEvents(),
              (std::vector<std::string>{"welcome", "required", "optional", "completed"}));
}

TEST(OnboardingScreen, TheScreenRecordingCardGatesContinueAndShowsTheRestartNotice) {
    OnboardingFixture fixture;
    // Set before the screen is shown: with recording possible, prepare() would pass the stored
    // required step and land on the optional one.
    fixture.platform->screen = false;
    fixture.settings->setValue("Vexel.onboardingStep", "required");
    ShownScreen shown(fixture);
    ASSERT_EQ(shown.step()->objectName(), "onboarding-required");
    auto* next = shown.screen->requiredContinueButton();
    auto* enable = shown.screen->screenRecordingButton();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(isKelvarButtonActive(next));
    EXPECT_EQ(next->text(), "Enable Screen Recording to Continue");
    EXPECT_TRUE(enable->isVisible());
    EXPECT_EQ(enable->text(), "Enable");
    EXPECT_FALSE(shown.screen->restartNotice()->isVisible()) << "nothing asked yet";
    QTest::keyClick(shown.step(), Qt::Key_Return);
    EXPECT_EQ(shown.step()->objectName(), "onboarding-required")
        << "Return does nothing until the screen can be recorded";

    enable->click();
    // The platform still refuses at this moment, so asking is what brings the notice up.
    EXPECT_TRUE(shown.screen->restartNotice()->isVisible());
    saveScreenshot(*shown.screen, "onboarding-screen-recording-asked");
    fixture.platform->screen = true;
    bool refreshed = false;
    // The widgets follow the state, not the platform, so the new answer shows once the state has
    // read it again. The callback tells when that is done.
    shown.state.refreshCaptureEnvironment(false, [&] { refreshed = true; });
    ASSERT_TRUE(pump([&] { return refreshed; }));
    EXPECT_FALSE(enable->isVisible());
    EXPECT_FALSE(shown.screen->restartNotice()->isVisible());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(isKelvarButtonActive(next));
    EXPECT_EQ(next->text(), "Continue");
    EXPECT_EQ(shown.step()->objectName(), "onboarding-required") << "it waits for Continue";
}

// A permission nothing on this desktop can grant (here the camera: no video device) offers no
// button and says why, in words of this desktop.
TEST(OnboardingScreen, APermissionThatCannotBeHadSaysWhyInsteadOfOfferingAButton) {
    OnboardingFixture fixture;
    fixture.settings->setValue("Vexel.onboardingStep", "optional");
    ShownScreen shown(fixture);
    ASSERT_EQ(shown.step()->objectName(), "onboarding-optional");
    // The search goes through the whole tree below the step on show, wherever the layout puts a
    // card. It gives null for an unknown name, hence the assertions before the results are used.
    const auto card = [&](const char* name) {
        return shown.step()->findChild<QWidget*>(QString::fromUtf8(name));
    };
    QWidget* camera = card("onboarding-permission-camera");
    QWidget* microphone = card("onboarding-permission-microphone");
    ASSERT_TRUE(camera && microphone);
    const auto reason = [](QWidget* row) {
        return row->findChild<QLabel*>(QStringLiteral("onboarding-permission-reason"));
    };
    // Both cards have the reason label; the one that needs no reason keeps it hidden.
    ASSERT_TRUE(reason(camera) && reason(microphone));
    EXPECT_TRUE(reason(camera)->isVisible());
    EXPECT_TRUE(reason(camera)->text().startsWith(QStringLiteral("No camera was found")))
        << reason(camera)->text().toStdString();
    EXPECT_EQ(camera->findChild<QLabel*>(QStringLiteral("onboarding-status-chip"))->text(),
              QStringLiteral("Not Available"));
    // findChildren also returns hidden buttons, so the camera card may hold one as long as it is
    // not shown.
    for (auto* button : camera->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
    // A microphone not asked for yet offers its button and needs no reason.
    EXPECT_FALSE(reason(microphone)->isVisible());
    EXPECT_EQ(microphone->findChild<QLabel*>(QStringLiteral("onboarding-status-chip"))->text(),
              QStringLiteral("Not Set"));
    saveScreenshot(*shown.screen, "onboarding-permission-unavailable");
}

TEST(OnboardingScreen, TheBrowserSectionShowsOnlyFoundBrowsers) {
    OnboardingFixture fixture;
    fixture.settings->setValue("Vexel.onboardingStep", "optional");
    ShownScreen shown(fixture);
    ASSERT_EQ(shown.step()->objectName(), "onboarding-optional");
    EXPECT_FALSE(shown.screen->browserSection()->isVisible()) << "no browser found";

    fixture.browsers->appURLs[BrowserTelemetryBrowser::chrome] = "/usr/bin/chromium";
    // The manager itself is refreshed and no events are pumped before the check, so the section
    // must appear within this call.
    fixture.browsers->refresh();
    ASSERT_TRUE(shown.screen->browserSection()->isVisible());
    QWidget* card =
        shown.screen->browserSection()->findChild<QWidget*>("onboarding-browser-chrome");
    ASSERT_TRUE(card);
    EXPECT_FALSE(shown.screen->browserSection()->findChild<QWidget*>("onboarding-browser-safari"));
    QStringList texts;
    // isVisibleTo(card) asks whether a label would show if the card did, which leaves out the
    // labels hidden inside the card.
    for (auto* label : card->findChildren<QLabel*>())
        if (label->isVisibleTo(card)) texts << label->text();
    EXPECT_TRUE(texts.contains("Chromium Browser"));
    EXPECT_TRUE(texts.contains("Chromium Found"));
    // The note names the browser that was found, as the chip beside it does.
    EXPECT_TRUE(
        texts.contains("The Chromium extension isn't published yet. It'll be installable "
                       "right here as soon as it's live."))
        << texts.join(" | ").toStdString();
    // The install button is found as the one not called "Refresh", so its own title may change.
    // With more than one such button, the last found would be taken.
    QPushButton* install = nullptr;
    for (auto* button : card->findChildren<QPushButton*>())
        if (button->text() != "Refresh") install = button;
    ASSERT_TRUE(install);
    EXPECT_FALSE(install->isEnabled()) << "nothing to offer for Chrome yet";
    saveScreenshot(*card, "onboarding-chrome-card");
}

TEST(OnboardingScreen, TheIllustrationAnimatesOnlyWhileShownAndMotionIsNotReduced) {
    OnboardingFixture fixture;
    ShownScreen shown(fixture);
    WelcomeAutoZoomHero* hero = shown.screen->hero();
    ASSERT_TRUE(pump([&] { return hero->isVisible(); }));
    EXPECT_TRUE(hero->isAnimating());
    EXPECT_TRUE(hero->recordingPulse());
    // The picture is decoration: it gives assistive tools no name and lets mouse events through to
    // what lies beneath.
    EXPECT_TRUE(hero->accessibleName().isEmpty());
    EXPECT_TRUE(hero->testAttribute(Qt::WA_TransparentForMouseEvents));

    hero->setReduceMotion(true);
    EXPECT_FALSE(hero->isAnimating());
    EXPECT_FALSE(hero->recordingPulse());
    // Reduced motion shows one fixed set of values, not the frame at which the loop happened to
    // stop.
    EXPECT_EQ(hero->currentValues(), staticHeroValues());
    // The start of the loop is taken when motion resumes, at 150, so a clock of 150.5 gives phase
    // 0.5. Had it been taken when the clock was set, at 100, the elapsed time would be 50.5.
    double clock = 100;
    hero->setClock([&] { return clock; });
    clock = 150;
    hero->setReduceMotion(false);
    EXPECT_TRUE(hero->isAnimating());
    clock = 150.5;
    EXPECT_EQ(hero->currentValues(), heroValues(0.5)) << "the loop begins again from its start";

    shown.screen->getStartedButton()->click();
    EXPECT_FALSE(hero->isAnimating()) << "hidden with its step";

    WelcomeAutoZoomHero frozen;
    HeroAnimationValues values = heroValues(6.5);
    // Given values take the place of the running loop, so showing this widget does not start it as
    // it does for the illustration above.
    frozen.setFrozenValues(values);
    frozen.resize(430, frozen.heightForWidth(430));
    frozen.show();
    EXPECT_FALSE(frozen.isAnimating());
    EXPECT_FALSE(frozen.recordingPulse());
    EXPECT_EQ(frozen.currentValues(), values);
}

TEST(OnboardingScreen, TheIllustrationKeepsItsShapeAndWidth) {
    // A widget needs the application object to exist first; tests without an OnboardingFixture ask
    // for it themselves.
    test::recordingWindowApplication();
    WelcomeAutoZoomHero hero;
    for (int width : {300, 430, 700}) {
        // No layout is at work here, so the height that belongs to the width has to be passed in
        // by hand.
        hero.resize(width, hero.heightForWidth(width));
        const QRectF frame = hero.frameRect();
        // The frame is the picture inside the widget. At the limit of 460 its height would be 460
        // / 1.6 = 287.5, however wide the widget gets; the tolerance covers floating-point
        // rounding.
        EXPECT_NEAR(frame.width() / frame.height(), 1.6, 1e-9) << width;
        EXPECT_LE(frame.width(), 460) << width;
        EXPECT_TRUE(QRectF(hero.rect()).contains(frame)) << width;
    }
}

// Records the regions of the paints a widget gets.
class PaintRecorder : public QObject {
public:
    std::vector<QRegion> painted;
    // Returning false lets the widget handle the paint as usual; true would swallow it and nothing
    // would be drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST(OnboardingScreen, TheIllustrationRepaintsOnlyWhatMoves) {
    test::recordingWindowApplication();
    WelcomeAutoZoomHero hero;
    double clock = 0;
    hero.setClock([&] { return clock; });
    hero.resize(430, hero.heightForWidth(430));
    hero.show();
    // The pictures may not be ready when the widget is first shown. The recorder is installed
    // after they are, so the paints up to then are not measured.
    ASSERT_TRUE(pump([&] { return hero.ensurePictures(); }));
    PaintRecorder recorder;
    hero.installEventFilter(&recorder);
    // Rounded outwards to whole pixels, since the painted regions are counted in whole pixels too.
    const QRect frame = hero.frameRect().toAlignedRect();
    int interval = 0;
    // Moves the clock to a phase, advances once and returns the share of the frame covered by the
    // largest single paint: 0 when nothing was painted, 1 when all of it was. It also leaves the
    // frame time in interval, which the checks after a call read.
    const auto largest = [&](double phase) {
        recorder.painted.clear();
        clock = phase;
        hero.advance();
        interval = hero.frameMilliseconds();
        // The condition is never true, so this lets events run for 30 ms, time for the repaint
        // requested by advance() to arrive.
        test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(30));
        int area = 0;
        for (const QRegion& region : recorder.painted) {
            int covered = 0;
            // Paint outside the frame is cut off. The rectangles of a region do not overlap, so
            // their areas can be added without counting a pixel twice.
            for (const QRect& rect : region& frame) covered += rect.width() * rect.height();
            area = std::max(area, covered);
        }
        return double(area) / (frame.width() * frame.height());
    };
    // A measurement is the difference from the frame before it. This call sets the starting phase
    // and its result is dropped; the next one measures the move from 0.5 to 0.52.
    largest(0.5);
    EXPECT_LT(largest(0.52), 0.1) << "the pointer travels: its own rectangle and the dot's";
    // Copied now, because the next call overwrites interval.
    const int restingRate = interval;
    EXPECT_GT(largest(1.3), 0.95) << "the zoom moves everything";
    // The interval is a time per frame, so half of it means twice the rate.
    EXPECT_EQ(interval * 2, restingRate) << "the camera moves at the full rate, the rest at half";
    largest(1.7);
    EXPECT_LT(largest(1.72), 0.1) << "the zoom's plateau: nothing the eye could tell apart";
    EXPECT_EQ(interval, restingRate);
    // A hold's push where it is slow (under a pixel a frame) moves everything, at half the
    // rate; at its fastest, at the full rate.
    largest(2.75);
    // The phase moves by 2/30 here and by 1/30 in the fast part below, the same two to one as the
    // intervals checked after them.
    EXPECT_GT(largest(2.75 + 2.0 / 30), 0.95);
    EXPECT_EQ(interval, restingRate);
    largest(3.0 - 1.0 / 30);
    EXPECT_GT(largest(3.0), 0.95);
    EXPECT_EQ(interval * 2, restingRate);
    // On the line of code, the caret in view: it is drawn again only when it blinks.
    largest(5.6);
    // Exactly 0 means that no paint touched the frame; the call before the loop has already
    // brought the picture up to 5.6.
    for (double phase : {5.61, 5.62, 5.63}) EXPECT_EQ(largest(phase), 0) << phase;
}

// What the animation draws part by part into its kept picture looks as a whole frame drawn anew.
TEST(OnboardingScreen, TheIllustrationsPartialFramesAddUpToTheWholeFrame) {
    test::recordingWindowApplication();
    WelcomeAutoZoomHero hero;
    double clock = 0;
    hero.setClock([&] { return clock; });
    hero.resize(430, hero.heightForWidth(430));
    hero.show();
    ASSERT_TRUE(pump([&] { return hero.ensurePictures(); }));
    // The pointer's travel, the zoom, its plateau and the caret's blinks on it, and back out.
    for (double phase : {0.5, 0.52, 0.6, 1.3, 1.7, 1.72, 2.1, 2.6, 3.4, 4.9, 5.2, 6.3}) {
        // The phases run on in one widget, so the jump from the phase before decides which parts
        // advance() has to draw again.
        clock = phase;
        hero.advance();
        test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(10));
        const QImage kept = hero.grab().toImage();
        // The same frame, drawn whole.
        hero.setFrozenValues(std::nullopt);
        // The clock has not moved between the two grabs, so both show the same phase. Images are
        // compared by content, and a single differing pixel fails.
        EXPECT_EQ(kept, hero.grab().toImage()) << phase;
    }
}

TEST(OnboardingBlocks, TitleLineAndIndicator) {
    test::recordingWindowApplication();
    OnboardingPermissionTitleLine line("Camera", "Optional");
    // Without this the visibility checks could not pass: a widget inside a window that is not
    // shown counts as not visible.
    line.show();
    line.setState(PermissionState::granted);
    EXPECT_FALSE(line.tag()->isVisible()) << "granted: no requirement tag";
    EXPECT_EQ(line.chip()->text(), "Enabled");
    EXPECT_TRUE(line.chip()->isActive());
    line.setState(PermissionState::optionalNotGranted);
    EXPECT_TRUE(line.tag()->isVisible());
    // Tag and chip read the same here but from different sources: the tag keeps the text given at
    // construction, the chip follows the state.
    EXPECT_EQ(line.tag()->text(), "Optional");
    EXPECT_EQ(line.chip()->text(), "Optional");
    EXPECT_FALSE(line.chip()->isActive());

    OnboardingStepIndicator indicator(1);
    EXPECT_EQ(indicator.accessibleName(), "Step 2 of 3");
    // Sized to its own hint, so that the dots lie where the pixels are sampled below.
    indicator.resize(indicator.sizeHint());
    const QImage dots = indicator.grab().toImage();
    // The middle dot (from 14) is the 20-point one: 16 points in it is still lit, unlike the
    // gap before it.
    EXPECT_EQ(dots.pixelColor(30, 3), dots.pixelColor(18, 3));
    // The middle dot spans x from 14 up to 34, so 18 and 30 fall inside it and 10 before it. These
    // are image pixels, which equal points at a device pixel ratio of 1.
    EXPECT_NE(dots.pixelColor(30, 3), dots.pixelColor(10, 3));
}

}  // namespace onboardingscreentests
}  // namespace vexelo
