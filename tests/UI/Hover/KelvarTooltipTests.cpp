/*
 * Checks a hover tooltip from its delay to its drawing: the state that waits before showing, the
 * arithmetic for width, lift and placement, and the bubble a modifier opens over a real window.
 * Hover events start or cancel an item on a delay scheduler; when the item runs, the bubble is
 * laid out and placed in the view's window. Most tests drive a manual clock, so 0.6 seconds pass
 * in one call, while the main queue and the fades are tested in real time. Animations are a global
 * switch that the widget fixture turns off around each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <string>

#include "../UITestApplication.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Hover/KelvarTooltipBubble.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/KelvarTooltipState.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace tooltipTests {

TEST(KelvarTooltipState, ShowsAfterResting0Point6SecondsAndHidesOnLeaving) {
    ManualKelvarDelayScheduler clock;
    KelvarTooltipState state(clock);
    std::vector<bool> changes;
    state.onShowsTooltipChanged = [&](bool shows) { changes.push_back(shows); };

    state.handleHover(true);
    clock.advance(0.5);
    EXPECT_FALSE(state.showsTooltip()) << "0.5 s is not enough";
    state.handleHover(false);
    clock.advance(1);
    EXPECT_FALSE(state.showsTooltip()) << "leaving cancelled the show";
    EXPECT_TRUE(changes.empty());

    state.handleHover(true);
    clock.advance(0.6);
    EXPECT_TRUE(state.showsTooltip());
    // A pending item therefore does not mean the bubble is still to come: it stays set after the
    // show has run.
    EXPECT_TRUE(state.hasPendingTooltip()) << "the item that ran is kept";
    state.handleHover(true);  // another start keeps the bubble shown
    EXPECT_TRUE(state.showsTooltip());
    state.handleHover(false);
    EXPECT_FALSE(state.showsTooltip());
    // The second entry while shown reported nothing, so the callback fires on a change of the flag
    // and not on each hover event.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(KelvarTooltipState, ReenteringRestartsTheDelayFromTheLastEntry) {
    ManualKelvarDelayScheduler clock;
    KelvarTooltipState state(clock);
    state.handleHover(true);
    clock.advance(0.4);
    state.handleHover(false);
    clock.advance(0.1);
    state.handleHover(true);  // at 0.5 s
    // The second entry at 0.5 s makes the show due at 1.1 s. A timer left over from the first
    // entry would have fired at 0.6 s and failed the next check.
    clock.advance(0.5);       // 1.0 s: 0.6 after the first entry has long passed
    EXPECT_FALSE(state.showsTooltip());
    clock.advance(0.1);
    EXPECT_TRUE(state.showsTooltip());
}

TEST(KelvarTooltipState, DisappearingCancelsTheWaitingShowAndKeepsTheFlags) {
    ManualKelvarDelayScheduler clock;
    KelvarTooltipState state(clock);
    state.handleHover(true);
    // Cancelling is not the same as leaving: the waiting item is dropped from the scheduler, but
    // the state still counts the pointer as inside.
    state.cancelPendingTooltip();
    clock.advance(1);
    EXPECT_TRUE(state.isHovering());
    EXPECT_FALSE(state.showsTooltip());
    EXPECT_FALSE(state.hasPendingTooltip());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(KelvarTooltipWidth, LongTextsWrapAt180PointsAndRiseHigher) {
    const std::string thirtySix(36, 'a');
    const std::string thirtySeven(37, 'a');
    // No width means the text stays on one line. The limit lies between 36 and 37 characters, and
    // a width given by the caller is taken as it is, however short the text.
    EXPECT_EQ(kelvarTooltipEffectiveWidth(thirtySix, std::nullopt), std::nullopt);
    EXPECT_EQ(kelvarTooltipEffectiveWidth(thirtySeven, std::nullopt), 180);
    EXPECT_EQ(kelvarTooltipEffectiveWidth("short", 60), 60);
    // Characters as the user sees them: 36 accented letters of two scalars each.
    std::string accented;
    // This makes 36 visible characters out of 72 scalars and 108 UTF-8 bytes. Counting either of
    // those would pass the limit and wrap the text at 180.
    for (int i = 0; i < 36; ++i) accented += "e\u0301";
    EXPECT_EQ(kelvarTooltipEffectiveWidth(accented, std::nullopt), std::nullopt);
    EXPECT_EQ(kelvarTooltipUpwardOffset(std::nullopt), 36);
    // A bubble with a width can be two lines high, so it is lifted 50 points instead of 36.
    EXPECT_EQ(kelvarTooltipUpwardOffset(180), 50);
}

class KelvarTooltipBubbleTest : public UITest {};

TEST_F(KelvarTooltipBubbleTest, TheMainQueueRunsDelayedWorkOnceUnlessCancelled) {
    KelvarDelayScheduler& queue = KelvarDelayScheduler::mainQueue();
    int ran = 0;
    int cancelled = 0;
    queue.scheduleAfter(0.01, [&] { ++ran; });
    // Both items have the same delay, so once the first has run the second would be due as well.
    // The further 30 ms of event loop below give it, or a repeat of the first, time to show up.
    queue.cancel(queue.scheduleAfter(0.01, [&] { ++cancelled; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran > 0; }, 2000));
    QTest::qWait(30);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelled, 0);
}

// The bubble sizes: text plus 8 points each side and 5 above and below.
TEST_F(KelvarTooltipBubbleTest, BubbleSizes) {
    const QFont font = kelvarCaptionFont();
    const QFontMetricsF metrics(font);
    const QString shortText = QStringLiteral("Reset to default");
    const QString thirtySix = QString(36, QLatin1Char('m'));
    const QString sentence = QStringLiteral("Click to set an exact project end time, or drag it");
    const QString longSentence = QStringLiteral(
        "Remove this redaction from every frame of the recording and from every export");
    const struct {
        const char* name;
        QString text;
        std::optional<double> width;
        // The expected width is the width of the text area plus 16: 180 gives 196 and 60 gives 76.
        // Without a width the text is measured with the same font and rounded up, so the rows hold
        // whatever caption font the desktop has.
        double expectedWidth;
        int lines;
        double corner;  // 0: a capsule
    } cases[] = {
        {"a short text is a one-line capsule", shortText, std::nullopt,
         std::ceil(metrics.horizontalAdvance(shortText) + 16), 1, 0},
        {"36 characters stay on one line", thirtySix, std::nullopt,
         std::ceil(metrics.horizontalAdvance(thirtySix) + 16), 1, 0},
        {"37 or more wrap at 180", sentence,
         kelvarTooltipEffectiveWidth(sentence.toStdString(), {}), 196, 2, 7},
        {"a caller width shorter than the text: two lines of it", longSentence, 60, 76, 2, 7},
    };
    for (const auto& c : cases) {
        const auto layout = KelvarTooltipBubble::layoutFor(c.text, c.width, font);
        EXPECT_EQ(layout.size.width(), c.expectedWidth) << c.name;
        ASSERT_EQ(layout.lines.size(), c.lines) << c.name;
        // The first line counts with the font's height and each further one with the line spacing;
        // 10 is the padding above and below together.
        EXPECT_EQ(layout.size.height(),
                  std::ceil(metrics.height() + (c.lines - 1) * metrics.lineSpacing() + 10))
            << c.name;
        // A capsule's ends are half circles, so its radius follows from the height and cannot be a
        // fixed number in the table.
        if (c.corner == 0) {
            EXPECT_EQ(layout.cornerRadius, layout.size.height() / 2) << c.name;
        } else {
            EXPECT_EQ(layout.cornerRadius, c.corner) << c.name;
        }
        for (const QString& line : layout.lines) {
            // The half point allows for fractional text advances.
            if (c.width) {
                EXPECT_LE(metrics.horizontalAdvance(line), *c.width + 0.5) << c.name;
            }
        }
    }
    // The rest of a text too long for two lines is cut off with an ellipsis.
    const auto cut = KelvarTooltipBubble::layoutFor(longSentence, 60, font);
    EXPECT_TRUE(cut.lines.back().endsWith(QChar(0x2026))) << cut.lines.back().toStdString();
}

TEST(KelvarTooltipPlacement, FloatsAboveTheViewAndStaysInsideTheWindow) {
    // The left edge is the view's centre less half the bubble: 170 - 50 = 120, and the top is 100
    // - 36 = 64. Right-aligned, it is the view's right edge less the bubble: 190 - 100 = 90. At
    // the corner the sums give -40 and -26, both raised to 0; at the right edge 390 - 50 = 340 is
    // lowered to 300, where the bubble ends at the window's 400.
    const QRectF window(0, 0, 400, 300);
    const QSizeF bubble(100, 24);
    const auto top = Qt::AlignTop | Qt::AlignHCenter;
    // Centred over a view in the middle, its top edge lifted 36 points above the view's top.
    EXPECT_EQ(kelvarTooltipFrame(QRectF(150, 100, 40, 20), bubble, top, 36, window),
              QRectF(120, 64, 100, 24));
    // Right-aligned for a top-trailing tooltip.
    EXPECT_EQ(kelvarTooltipFrame(QRectF(150, 100, 40, 20), bubble, Qt::AlignTop | Qt::AlignRight,
                                 50, window),
              QRectF(90, 50, 100, 24));
    // A view at the top-left corner: the bubble is pushed inside.
    EXPECT_EQ(kelvarTooltipFrame(QRectF(0, 10, 20, 20), bubble, top, 36, window),
              QRectF(0, 0, 100, 24));
    // At the right edge.
    EXPECT_EQ(kelvarTooltipFrame(QRectF(380, 200, 20, 20), bubble, top, 36, window),
              QRectF(300, 164, 100, 24));
    // Wider than the window: it keeps the window's left edge.
    EXPECT_EQ(kelvarTooltipFrame(QRectF(10, 100, 20, 20), QSizeF(500, 24), top, 36, window).left(),
              0);
}

// A window with a button that carries a tooltip on a manual clock, and a neighbour.
class KelvarTooltipWidgetTest : public UITest {
protected:
    // With animations off the bubble is at full presentation as soon as it opens. The neighbour
    // spans y 70 to 100 and the button starts at 120, so a bubble lifted 36 points, to 84, lies
    // across the neighbour.
    void SetUp() override {
        setKelvarAnimationsEnabled(false);
        new KelvarThemeContainer(&window, themes);
        window.resize(400, 200);
        button = new QPushButton(QStringLiteral("Reset"), &window);
        button->setAccessibleName(QStringLiteral("Reset"));
        button->setGeometry(150, 120, 80, 30);
        neighbour = new QPushButton(QStringLiteral("Neighbour"), &window);
        neighbour->setAccessibleName(QStringLiteral("Neighbour"));
        neighbour->setGeometry(150, 70, 80, 30);
        modifier = new KelvarTooltipModifier(button, QStringLiteral("Reset to default"),
                                             std::nullopt, Qt::AlignTop | Qt::AlignHCenter, clock);
        window.show();
    }

    // The switch outlives the fixture, so it is turned off again for the test that turns it on.
    void TearDown() override { setKelvarAnimationsEnabled(false); }

    // Delivers the event straight to the button, so the tests do not depend on where the real
    // pointer is.
    void hover(bool entering) {
        QEvent event(entering ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }

    // Members are destroyed in reverse order: the clock and the themes come before the window so
    // that they still exist while it deletes its children.
    ManualKelvarDelayScheduler clock;
    KelvarThemeStore themes{false, KelvarThemeID::graphiteLime};
    QWidget window;
    QPushButton* button = nullptr;
    QPushButton* neighbour = nullptr;
    KelvarTooltipModifier* modifier = nullptr;
};

TEST_F(KelvarTooltipWidgetTest, TheBubbleOpensAboveTheButtonAfterTheDelay) {
    hover(true);
    clock.advance(0.5);
    EXPECT_EQ(modifier->bubble(), nullptr);
    clock.advance(0.1);
    KelvarTooltipBubble* bubble = modifier->bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->parentWidget(), &window);
    const QRectF frame = bubble->bubbleFrame();
    // The button starts at 150 and is 80 wide, so its centre is at 190.
    EXPECT_NEAR(frame.center().x(), 190, 1);
    EXPECT_NEAR(frame.top(), 120 - 36, 1);
    EXPECT_DOUBLE_EQ(bubble->presentation(), 1);
    // A picture at twice the size is saved when this variable names a folder; otherwise the step
    // is skipped.
    const QString folder = qEnvironmentVariable("VEXELO_UI_SHOT_FOLDER");
    if (!folder.isEmpty()) {
        const QImage shot = window.grab().toImage();
        shot.scaled(shot.size() * 2)
            .save(QDir(folder).filePath(QStringLiteral("capsule-tooltip.png")));
    }

    // The bubble lies over the neighbour and takes none of its clicks.
    ASSERT_TRUE(frame.intersects(QRectF(neighbour->geometry())));
    QSignalSpy clicks(neighbour, &QPushButton::clicked);
    // The middle of the overlap is a point covered by both the bubble and the neighbour, so
    // finding the neighbour there shows that the bubble is passed over.
    const QPoint inside = frame.toRect().intersected(neighbour->geometry()).center();
    EXPECT_EQ(window.childAt(inside), neighbour);
    QTest::mouseClick(neighbour, Qt::LeftButton, {}, neighbour->mapFrom(&window, inside));
    EXPECT_EQ(clicks.count(), 1);

    hover(false);
    EXPECT_EQ(modifier->bubble(), nullptr);
}

// The imposed width wraps a long text into two lines, widened where this desktop's caption font
// needs more room than it gives, so no word of it is cut off; a caller's own width stays exact.
TEST_F(KelvarTooltipWidgetTest, ALongTextOpensWholeInTwoLinesAtLeastTheImposedWidthWide) {
    const QFont font = kelvarCaptionFont();
    const QFontMetricsF metrics(font);
    const QString texts[] = {
        QStringLiteral("Zoom the timeline in or out to change time-scale detail."),
        QStringLiteral("Click to set an exact project end time, or drag it"),
        QStringLiteral("Remove this redaction from every frame of the recording and from every "
                       "export it is part of, now and later"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        auto* view = new QPushButton(QStringLiteral("Zoom"), &window);
        view->setAccessibleName(QStringLiteral("Zoom"));
        view->setGeometry(20, 150, 60, 30);
        view->show();
        auto* tip = new KelvarTooltipModifier(view, text, std::nullopt,
                                              Qt::AlignTop | Qt::AlignHCenter, clock);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(view, &enter);
        clock.advance(0.6);
        ASSERT_TRUE(tip->bubble());
        const KelvarTooltipBubble::Layout& layout = tip->bubble()->bubbleLayout();
        EXPECT_LE(layout.lines.size(), 2);
        // Joining the lines with single spaces gives the text back when the breaks fall at its
        // spaces and no word was dropped or replaced by an ellipsis.
        EXPECT_EQ(layout.lines.join(QLatin1Char(' ')), text) << "nothing is cut off";
        EXPECT_GE(layout.size.width(), KelvarTooltipMetrics::imposedWidth + 16);
        for (const QString& line : layout.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), layout.size.width() - 16 + 0.5);
        // The view got no leave event. It is removed here because the next text's view takes the
        // same place.
        delete view;
    }
    // Already two lines at the imposed width: it keeps that width.
    const QString fits = QStringLiteral("Click to set an exact project end time, or drag it");
    EXPECT_EQ(KelvarTooltipBubble::widthHoldingTwoLines(fits, 180, font), 180);
    const QString zoom = texts[0];
    // The search starts from 120, which is too narrow for this text. The result must hold all of
    // it, while one point less must lose some, so the width returned is the smallest to within a
    // point.
    const double widened = KelvarTooltipBubble::widthHoldingTwoLines(zoom, 120, font);
    EXPECT_EQ(KelvarTooltipBubble::layoutFor(zoom, widened, font).lines.join(' '), zoom);
    EXPECT_NE(KelvarTooltipBubble::layoutFor(zoom, widened - 1, font).lines.join(' '), zoom)
        << "the narrowest width that holds it";
}

TEST_F(KelvarTooltipWidgetTest, WithAnimationsOnTheBubbleFadesInAndOut) {
    setKelvarAnimationsEnabled(true);
    hover(true);
    clock.advance(0.6);
    // The bubble is deleted once it has faded out, so the test needs a pointer that turns null
    // with it.
    QPointer<KelvarTooltipBubble> bubble = modifier->bubble();
    ASSERT_TRUE(bubble);
    EXPECT_LT(bubble->presentation(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble->presentation() == 1; }, 2000));
    hover(false);
    // The modifier gives the bubble up at once while the widget lives on for its fade, so a null
    // here does not mean that nothing is on screen.
    EXPECT_EQ(modifier->bubble(), nullptr);
    ASSERT_TRUE(bubble) << "still fading out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble.isNull(); }, 2000));
}

TEST_F(KelvarTooltipWidgetTest, HidingTheViewDropsTheBubbleAndTheWaitingShow) {
    hover(true);
    // The button is hidden while the show is still waiting, and the test sends no leave event. The
    // clock then goes past the 0.6 seconds, and neither a bubble nor a waiting item may remain.
    button->hide();
    clock.advance(1);
    EXPECT_EQ(modifier->bubble(), nullptr);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(KelvarTooltipWidgetTest, TheShortcutFollowsTheTextInBrackets) {
    auto* other = kelvarTooltip(neighbour, QStringLiteral("Confirm"), QStringLiteral("Return"));
    EXPECT_EQ(other->text(), QStringLiteral("Confirm (Return)"));
}

}  // namespace tooltipTests
}  // namespace vexelo
