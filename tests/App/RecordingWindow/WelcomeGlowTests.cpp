/*
 * Tests the glow's step arithmetic on its own, then the widget that draws it. The arithmetic tests
 * build a WelcomeGlowBreathing from a step count and a display frame length and ask it for levels
 * and frame times. The widget tests share GlowWindow, whose clock is a plain number: a test moves
 * it, calls advanceFrame, then looks at the level, the scheduled delay or the grabbed pixels.
 * Pictures arrive some time after they are asked for, so tests that need them go through
 * waitForPictures first. Moving the clock alone changes nothing on the widget.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/WelcomeGlowBackground.h"
#include "Vexelo/App/RecordingWindow/WelcomeGlowBreathing.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "XvfbServer.h"

namespace vexelo {
namespace welcomeglowtests {

TEST(WelcomeGlowBreathing, SwingsThereAndBackEveryStepSwing) {
    const WelcomeGlowBreathing breathing{40, 1.0 / 60};
    const double swing = WelcomeGlowBreathing::swingSeconds;
    const struct {
        double seconds;
        // The level climbs from 0 to 40 in one swing and falls back in the next, so 1.5 swings
        // read 20 again. A tenth of a second from either end still reads the end level, because
        // the easing is slow there.
        int level;
    } cases[] = {{0, 0},         {swing / 2, 20}, {swing, 40}, {1.5 * swing, 20},
                 {2 * swing, 0}, {3 * swing, 40}, {0.1, 0},    {swing - 0.1, 40}};
    for (const auto& c : cases) EXPECT_EQ(breathing.levelAt(c.seconds), c.level) << c.seconds;
}

// Frames come only when the step changes, one step at a time, and the cycle holds each step
// twice (once up, once down).
TEST(WelcomeGlowBreathing, AFrameIsDueExactlyWhenTheStepChanges) {
    const WelcomeGlowBreathing breathing{40, 1.0 / 60};
    double at = 0;
    int level = breathing.levelAt(at), frames = 0;
    // Starts at level 0: 40 frames climb to 40, 40 more come back to 0, and one last frame lands
    // past two swings and ends the loop, which makes 81.
    while (at < 2 * WelcomeGlowBreathing::swingSeconds) {
        const double next = breathing.nextFrameAt(at);
        // Also guarantees that the loop moves forward; the small tolerance absorbs floating-point
        // rounding.
        ASSERT_GE(next - at, breathing.displayFrameSeconds - 1e-9);
        const int shown = breathing.levelAt(next);
        ASSERT_EQ(std::abs(shown - level), 1) << "at " << next << " s";
        // Nothing changes between two frames.
        EXPECT_EQ(breathing.levelAt((at + next) / 2), level);
        level = shown;
        at = next;
        ++frames;
    }
    EXPECT_EQ(frames, 2 * 40 + 1) << "each step once up and once down, into the next swing";
}

TEST(WelcomeGlowBreathing, NeverFasterThanTheDisplayAndNeverWithoutSteps) {
    // With 5000 steps the next one can be due sooner than a display frame, so the answer has to be
    // held to at least one frame.
    const WelcomeGlowBreathing fine{5000, 1.0 / 60};
    for (double at = 0; at < 13; at += 0.37)
        EXPECT_GE(fine.nextFrameAt(at) - at, 1.0 / 60 - 1e-9) << at;
    // With zero steps there is nothing to move between, so no frame is ever due and the level is 0
    // at any time.
    const WelcomeGlowBreathing flat{0, 1.0 / 60};
    EXPECT_EQ(flat.nextFrameAt(1), WelcomeGlowBreathing::never);
    EXPECT_EQ(flat.levelAt(3), 0);
}

TEST(WelcomeGlowBreathing, EasesInAndOut) {
    EXPECT_EQ(welcomeGlowEaseInOut(0), 0);
    EXPECT_NEAR(welcomeGlowEaseInOut(0.5), 0.5, 1e-9);
    EXPECT_NEAR(welcomeGlowEaseInOut(1), 1, 1e-9);
    // Slow at both ends, symmetric about the middle.
    EXPECT_LT(welcomeGlowEaseInOut(0.1), 0.1 / 2);
    // Symmetry means that what the curve lacks at 0.2 it has gained at 0.8, so the two values sum
    // to 1.
    EXPECT_NEAR(welcomeGlowEaseInOut(0.2) + welcomeGlowEaseInOut(0.8), 1, 1e-9);
}

// Counts paint events and the area painted per widget.
class PaintLog : public QObject {
public:
    // A widget that was not painted has no key here, so look with count() before using operator[],
    // which would add an empty entry. Regions are united over all paints since the last clear.
    std::map<QObject*, QRegion> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the widgets still paint while they are logged.
        return false;
    }
};

void runPaints() {
    // Handling one event can post another, such as an update request that leads to a paint, so the
    // queue is run more than once.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The member order matters: the application must exist before the first QWidget, and the window
// before its children, which it owns and deletes.
struct GlowWindow {
    QApplication& application = test::recordingWindowApplication();
    QWidget window;
    QWidget* toolbar = new QWidget(&window);
    WelcomeGlowBackground* glow = new WelcomeGlowBackground(&window);
    QPushButton* button = new QPushButton(QStringLiteral("New Recording"), glow);
    double now = 100;

    GlowWindow() {
        window.resize(300, 360);
        toolbar->setGeometry(0, 0, 300, 40);
        // The toolbar takes the top 40 pixels and the glow the 320 below, so they never overlap
        // and a repaint of one has no need to touch the other.
        glow->setGeometry(0, 40, 300, 320);
        button->setGeometry(50, 100, 200, 40);
        // The widget reads the test's own time through this, so a swing passes by adding to now
        // instead of waiting.
        glow->setClock([this] { return now; });
    }
    // The pictures are made off the GUI thread.
    void waitForPictures() {
        ASSERT_TRUE(test::pumpEventsUntil([this] { return glow->hasPictures(); }));
        runPaints();
    }
};

TEST(WelcomeGlowBackground, AFrameRepaintsOnlyTheGlowAndOnlyWhenItsStepChanges) {
    GlowWindow fixture;
    fixture.glow->setBreathing(true);
    fixture.window.show();
    // The glow picture arrives with its steps and starts the frames.
    fixture.waitForPictures();
    ASSERT_GT(fixture.glow->levels(), 5);

    PaintLog log;
    // Installed on the application, the filter sees the paints of every widget. It goes in after
    // the pictures have arrived, so the first paints are not logged.
    QCoreApplication::instance()->installEventFilter(&log);
    fixture.now += WelcomeGlowBreathing::swingSeconds / 2;
    fixture.glow->advanceFrame();
    runPaints();
    ASSERT_TRUE(log.painted.count(fixture.glow));
    // Nothing of the glow's rectangle may be left over once the painted area is taken away: the
    // whole glow was redrawn.
    EXPECT_TRUE(QRegion(fixture.glow->rect()).subtracted(log.painted[fixture.glow]).isEmpty());
    EXPECT_FALSE(log.painted.count(fixture.toolbar)) << "the window's other parts stay";
    // Qt paints a parent beneath a child that is not opaque, so this also fails if the glow stops
    // counting as opaque.
    EXPECT_FALSE(log.painted.count(&fixture.window));

    log.painted.clear();
    // The clock has not moved since the last call, so the level is the same and no update may be
    // asked for.
    fixture.glow->advanceFrame();
    runPaints();
    EXPECT_TRUE(log.painted.empty()) << "the same step again draws nothing";
    QCoreApplication::instance()->removeEventFilter(&log);

    const WelcomeGlowBreathing rule{fixture.glow->levels(), 1.0 / 60};
    // The swing counts from where the breathing began, not from the clock's zero: now started at
    // 100, yet the position is just half a swing.
    const double at = WelcomeGlowBreathing::swingSeconds / 2;
    // Rounded up to whole milliseconds, so the timer does not fire before the step is due: a wait
    // of 16.2 ms becomes 17.
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(),
              static_cast<int>(std::ceil((rule.nextFrameAt(at) - at) * 1000)));
}

// A step changes a colour channel by at most two levels: half the frames of one level a step.
TEST(WelcomeGlowBackground, BreathesInStepsOfAtMostTwoColourLevels) {
    for (const auto& [difference, steps] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {35, 18}, {255, 128}})
        EXPECT_EQ(WelcomeGlowBreathing::stepsFor(difference), steps) << difference;

    GlowWindow fixture;
    fixture.glow->setBreathing(true);
    fixture.window.show();
    fixture.waitForPictures();
    const KelvarPalette& palette = kelvarTheme(fixture.glow);
    // The expected pictures are made at the widget's own pixel ratio, as rounding in another size
    // could give other differences.
    const double ratio = fixture.glow->devicePixelRatioF();
    const QImage rest = welcomeGlowPicture(palette, fixture.glow->size(), ratio, false);
    const QImage glow = welcomeGlowPicture(palette, fixture.glow->size(), ratio, true);
    int largest = 0;
    for (int y = 0; y < rest.height(); ++y)
        for (int x = 0; x < rest.width(); ++x) {
            const QRgb a = rest.pixel(x, y), b = glow.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    ASSERT_GT(largest, 4);
    // Half the largest channel difference, rounded up by integer division: 35 gives 36 / 2 = 18
    // steps.
    EXPECT_EQ(fixture.glow->levels(), (largest + 1) / 2);
}

TEST(WelcomeGlowBackground, WaitsWhileHiddenAndRestsWhenItStopsBreathing) {
    GlowWindow fixture;
    fixture.window.show();
    runPaints();
    // A value of -1 means that no frame is scheduled.
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(), -1) << "at rest nothing is due";
    fixture.glow->setBreathing(true);
    fixture.waitForPictures();
    EXPECT_GE(fixture.glow->scheduledFrameMilliseconds(), 1);
    fixture.glow->hide();
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(), -1);
    fixture.glow->show();
    EXPECT_GE(fixture.glow->scheduledFrameMilliseconds(), 1);
    fixture.now += WelcomeGlowBreathing::swingSeconds;
    fixture.glow->advanceFrame();
    // One full swing after the start is the top, where the level equals the number of steps.
    EXPECT_EQ(fixture.glow->level(), fixture.glow->levels());
    fixture.glow->setBreathing(false);
    // Stopping drops to rest at once, without another advanceFrame.
    EXPECT_EQ(fixture.glow->level(), 0);
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(), -1);
}

TEST(WelcomeGlowBackground, DrawsNoFrameWhileItsWindowIsCovered) {
    GlowWindow fixture;
    fixture.glow->setBreathing(true);
    fixture.window.show();
    fixture.waitForPictures();
    ASSERT_GE(fixture.glow->scheduledFrameMilliseconds(), 1);
    fixture.glow->setObscured(true);
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(), -1);
    const int level = fixture.glow->level();
    fixture.now += WelcomeGlowBreathing::swingSeconds / 2;
    // The clock has moved half a swing, but a call while covered must leave the level alone.
    fixture.glow->advanceFrame();
    EXPECT_EQ(fixture.glow->level(), level) << "a covered layer stays as it was";
    fixture.glow->setObscured(false);
    EXPECT_NE(fixture.glow->level(), level) << "uncovered, it shows where the swing stands now";
    EXPECT_GE(fixture.glow->scheduledFrameMilliseconds(), 1);
}

// A project window over the whole chooser, or the chooser minimised, stops its frames; either
// going away lets them go on.
TEST(WelcomeGlowBackground, DrawsNoFrameWhileAnotherWindowCoversItOrItIsMinimised) {
    GlowWindow fixture;
    fixture.window.move(100, 100);
    fixture.glow->setBreathing(true);
    fixture.window.show();
    fixture.waitForPictures();
    ASSERT_GE(fixture.glow->scheduledFrameMilliseconds(), 1);
    // Each call moves the clock a third of a swing, also when the glow is covered. Neighbouring
    // thirds never share a level (start, one third, two thirds, top, two thirds, one third,
    // start), so an unchanged level means that the frame was held back.
    const auto breathesAfterAStep = [&] {
        const int level = fixture.glow->level();
        fixture.now += WelcomeGlowBreathing::swingSeconds / 3;
        fixture.glow->advanceFrame();
        return fixture.glow->level() != level && fixture.glow->scheduledFrameMilliseconds() >= 1;
    };

    QWidget project;
    struct Case {
        const char* name;
        QRect projectGeometry;
        bool breathes;
    };
    // The chooser is 300 by 360 at (100, 100). A project window from (50, 50) to (850, 650) hides
    // all of it; one from (200, 200) leaves its left and top strips in view, which is enough to
    // keep breathing.
    for (const Case& c : {Case{"covering the whole of it", QRect(50, 50, 800, 600), false},
                          Case{"over a part of it", QRect(200, 200, 800, 600), true}}) {
        project.setGeometry(c.projectGeometry);
        project.show();
        project.activateWindow();
        runPaints();
        EXPECT_EQ(fixture.glow->isCoveredByWindows(), !c.breathes) << c.name;
        EXPECT_EQ(breathesAfterAStep(), c.breathes) << c.name;
        project.hide();
        runPaints();
        EXPECT_TRUE(breathesAfterAStep()) << c.name << ", then closed";
    }

    project.setGeometry(50, 50, 800, 600);
    project.show();
    runPaints();
    ASSERT_FALSE(breathesAfterAStep());
    project.showMinimized();
    runPaints();
    EXPECT_TRUE(breathesAfterAStep()) << "a minimised project window covers nothing";
    // With the project window gone, only the chooser's own minimising can stop the frames below.
    project.hide();

    fixture.window.showMinimized();
    runPaints();
    EXPECT_FALSE(breathesAfterAStep()) << "minimised";
    fixture.window.showNormal();
    runPaints();
    EXPECT_TRUE(breathesAfterAStep()) << "restored";
}

// Rest shows the rest picture, the top of the swing the glow picture, and halfway lies between.
TEST(WelcomeGlowBackground, DrawsItsPicturesAtTheStepsOpacity) {
    GlowWindow fixture;
    fixture.window.show();
    fixture.waitForPictures();
    const QSize size = fixture.glow->size();
    const QImage rest = welcomeGlowPicture(kelvarTheme(fixture.glow), size, 1, false);
    const QImage glow = welcomeGlowPicture(kelvarTheme(fixture.glow), size, 1, true);
    const QPoint probe(size.width() * 3 / 5, size.height() / 3);
    ASSERT_NE(rest.pixel(probe), glow.pixel(probe)) << "the probe lies where the glow moves";
    // The probe is at (180, 106), inside the button's area of 50 to 250 by 100 to 140, so the
    // button would hide the glow there.
    fixture.button->hide();
    EXPECT_EQ(fixture.glow->grab().toImage().pixel(probe), rest.pixel(probe));
    fixture.glow->setBreathing(true);
    fixture.waitForPictures();
    fixture.now += WelcomeGlowBreathing::swingSeconds;
    fixture.glow->advanceFrame();
    EXPECT_EQ(fixture.glow->grab().toImage().pixel(probe), glow.pixel(probe));
    fixture.now += WelcomeGlowBreathing::swingSeconds / 2;
    fixture.glow->advanceFrame();
    const QRgb middle = fixture.glow->grab().toImage().pixel(probe);
    // At one and a half swings both pictures weigh the same; the tolerance of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(qRed(middle), (qRed(rest.pixel(probe)) + qRed(glow.pixel(probe))) / 2.0, 2);
    EXPECT_NEAR(qGreen(middle), (qGreen(rest.pixel(probe)) + qGreen(glow.pixel(probe))) / 2.0, 2);
    // The next step blends anew, not the one before; a part repainted at that step (as under a
    // child that moves) shows the same.
    fixture.now += WelcomeGlowBreathing::swingSeconds / 4;
    fixture.glow->advanceFrame();
    const QImage later = fixture.glow->grab().toImage();
    // At 1.75 swings the glow is on its way down, so green must be clearly below the middle and
    // still clearly above rest.
    EXPECT_LT(qGreen(later.pixel(probe)), qGreen(middle) - 2);
    EXPECT_GT(qGreen(later.pixel(probe)), qGreen(rest.pixel(probe)) + 2);
    const QRect part(probe - QPoint(5, 5), QSize(10, 10));
    EXPECT_EQ(fixture.glow->grab(part).toImage(), later.copy(part));
}

// The window's first paint waits for no blur: the flat chrome until the pictures arrive.
TEST(WelcomeGlowBackground, PaintsTheFlatChromeUntilItsPicturesArrive) {
    GlowWindow fixture;
    fixture.button->hide();
    fixture.glow->setBreathing(true);
    const QImage first = fixture.glow->grab().toImage();
    const QSize size = fixture.glow->size();
    const QPoint probe(size.width() * 3 / 5, size.height() / 3);
    EXPECT_EQ(first.pixelColor(probe), kelvarTheme(fixture.glow).windowChrome);
    EXPECT_EQ(fixture.glow->scheduledFrameMilliseconds(), -1) << "no frames without pictures";
    fixture.window.show();
    fixture.waitForPictures();
    const QImage rest = welcomeGlowPicture(kelvarTheme(fixture.glow), size, 1, false);
    EXPECT_EQ(fixture.glow->grab().toImage().pixel(probe), rest.pixel(probe));
    EXPECT_GE(fixture.glow->scheduledFrameMilliseconds(), 1) << "the breathing begins";
    // A new size brings new pictures; meanwhile the flat chrome again, never a stretched one.
    fixture.glow->resize(size + QSize(40, 0));
    // The glow is now 340 wide; the old probe still lies inside it.
    EXPECT_EQ(fixture.glow->grab().toImage().pixelColor(probe),
              kelvarTheme(fixture.glow).windowChrome);
    fixture.waitForPictures();
    EXPECT_EQ(
        fixture.glow->grab().toImage().pixel(probe),
        welcomeGlowPicture(kelvarTheme(fixture.glow), size + QSize(40, 0), 1, false).pixel(probe));
}

}  // namespace welcomeglowtests
}  // namespace vexelo
