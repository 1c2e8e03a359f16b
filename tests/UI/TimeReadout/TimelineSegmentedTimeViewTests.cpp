/*
 * Drives live readouts in a shown window with synthetic mouse, key, focus and hover events, then
 * checks the editor's state, the committed values, the accessible text and the pixels drawn. The
 * window must be active before a test body starts, because typing and committing depend on the
 * keyboard focus. Commits arrive through a callback that fills a vector, open editors show in the
 * registry's count, and timed effects run on a clock that the tests advance. The repaint tests
 * watch paint and layout events through event filters and compare what is on screen with a whole
 * redraw.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <vector>

#include "../UITestApplication.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Hover/KelvarTooltipBubble.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "Vexelo/UI/TimeReadout/SegmentedDigitView.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {
namespace timeViewTests {

// A window with an editable end-time readout, a read-only one and a text field to move the
// focus to, on a manual clock with a registry of its own.
class TimeViewTest : public UITest {
protected:
    void SetUp() override {
        setKelvarAnimationsEnabled(false);
        new KelvarThemeContainer(&window, themes);
        auto* layout = new QVBoxLayout(&window);
        TimelineSegmentedTimeView::Configuration editable;
        editable.time = 75.5;
        editable.isEditable = true;
        // The callback records each commit in order, so comparing the whole vector also catches a
        // value committed twice.
        editable.onCommit = [this](double value) { commits.push_back(value); };
        endTime = new TimelineSegmentedTimeView(editable, &window, clock, registry);
        // Only the time is set here, so this readout relies on the configuration not being
        // editable by default.
        TimelineSegmentedTimeView::Configuration readOnly;
        readOnly.time = 12.34;
        playhead = new TimelineSegmentedTimeView(readOnly, &window, clock, registry);
        field = new QLineEdit(&window);
        field->setAccessibleName(QStringLiteral("Elsewhere"));
        layout->addWidget(endTime);
        layout->addWidget(playhead);
        layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        // A fatal failure here keeps the test body from running, so no test types into a window
        // without focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Needs a closed editor: the hover layer that takes the click is hidden while the readout is
    // being edited.
    void clickToEdit() {
        QWidget* layer = endTime->display()->hoverLayer();
        ASSERT_TRUE(layer->isVisible());
        QTest::mouseClick(layer, Qt::LeftButton, {}, layer->rect().center());
    }

    // Members are destroyed in reverse order, so the window and the widgets in it go before the
    // clock, the registry and the theme store that were handed to them. Keep these three above the
    // window.
    ManualKelvarDelayScheduler clock;
    InlineKeyEditingRegistry registry;
    KelvarThemeStore themes{false, KelvarThemeID::graphiteLime};
    QWidget window;
    TimelineSegmentedTimeView* endTime = nullptr;
    TimelineSegmentedTimeView* playhead = nullptr;
    QLineEdit* field = nullptr;
    std::vector<double> commits;
};

TEST_F(TimeViewTest, AClickOpensTheEditorAndTypedKeysCommitOnReturn) {
    EXPECT_FALSE(endTime->confirmButton()->isVisible());
    clickToEdit();
    EXPECT_TRUE(endTime->editor().isEditing());
    EXPECT_TRUE(endTime->display()->hasFocus());
    EXPECT_EQ(registry.activeCount, 1);
    EXPECT_TRUE(endTime->confirmButton()->isVisible());
    EXPECT_TRUE(endTime->cancelButton()->isVisible());
    EXPECT_FALSE(endTime->display()->hoverLayer()->isVisible());

    QWidget* display = endTime->display();
    // The caret starts at the end of the draft. Three backspaces take ".50" off "1:15.50", and
    // "99" then makes "1:1599", which commits as 60 + 1599 = 1659.
    for (int i = 0; i < 3; ++i) QTest::keyClick(display, Qt::Key_Backspace);
    QTest::keyClicks(display, QStringLiteral("99"));
    EXPECT_EQ(endTime->editor().draftText(), "1:1599");
    QTest::keyClick(display, Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<double>{1659});
    EXPECT_FALSE(endTime->editor().isEditing());
    EXPECT_FALSE(display->hasFocus());
    EXPECT_EQ(registry.activeCount, 0);
    EXPECT_FALSE(endTime->confirmButton()->isVisible());
}

TEST_F(TimeViewTest, EscapeDropsTheDraft) {
    clickToEdit();
    QTest::keyClicks(endTime->display(), QStringLiteral("12"));
    QTest::keyClick(endTime->display(), Qt::Key_Escape);
    EXPECT_FALSE(endTime->editor().isEditing());
    EXPECT_TRUE(commits.empty());
    // The draft had become "1:15.5012"; once it is dropped the text comes from the unchanged time
    // of 75.5 again.
    EXPECT_EQ(endTime->editor().displayText(), "1:15.50");
    EXPECT_EQ(registry.activeCount, 0);
}

// The window's own shortcuts (the editor's Escape closes its modes) do not take the keys of an
// open readout; closed, the readout leaves them to the window.
TEST_F(TimeViewTest, AnOpenReadoutTakesItsKeysBeforeTheWindowsShortcuts) {
    int shortcuts = 0;
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_1)}) {
        auto* shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        // Both shortcuts share one counter, so a count of zero covers the digit and Escape alike.
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
    }
    clickToEdit();
    // The keys go to the native window rather than to the display, so Qt has to find the focused
    // widget and settle between it and the shortcuts, as it does for real typing.
    QWindow* shown = window.windowHandle();
    QTest::keyClick(shown, Qt::Key_1);
    EXPECT_EQ(endTime->editor().draftText(), "1:15.501");
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_FALSE(endTime->editor().isEditing());
    EXPECT_EQ(shortcuts, 0);
    EXPECT_TRUE(commits.empty());
    // The same key again, now with the editor closed: this time it must reach the window's
    // shortcut, which shows that the shortcuts did work all along.
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_EQ(shortcuts, 1);
}

TEST_F(TimeViewTest, TheButtonsConfirmAndCancel) {
    clickToEdit();
    QTest::keyClick(endTime->display(), Qt::Key_Home);
    // "1:15.50" has seven characters, so seven deletes from the start leave an empty draft.
    for (int i = 0; i < 7; ++i) QTest::keyClick(endTime->display(), Qt::Key_Delete);
    EXPECT_FALSE(endTime->confirmButton()->isEnabled()) << "an empty draft cannot be confirmed";
    QTest::keyClicks(endTime->display(), QStringLiteral("2:00"));
    ASSERT_TRUE(endTime->confirmButton()->isEnabled());
    QTest::mouseClick(endTime->confirmButton(), Qt::LeftButton);
    // Pressing the button must give one commit in all, with none added by the end of the editing
    // itself.
    EXPECT_EQ(commits, std::vector<double>{120});

    clickToEdit();
    QTest::mouseClick(endTime->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(endTime->editor().isEditing());
    // Still the single commit from before: a click on the cancel button must not count as moving
    // the focus away, which would commit the draft.
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(registry.activeCount, 0);
}

TEST_F(TimeViewTest, MovingTheFocusAwayCommitsOnce) {
    clickToEdit();
    QTest::keyClicks(endTime->display(), QStringLiteral("1"));
    field->setFocus(Qt::MouseFocusReason);
    // The typed 1 lands after "1:15.50", so the draft "1:15.501" commits as 75.501, finer than the
    // hundredths that the readout displays.
    EXPECT_EQ(commits, std::vector<double>{75.501});
    EXPECT_FALSE(endTime->editor().isEditing());
    EXPECT_EQ(endTime->editor().commitFlash(), CommitFlash::accepted);
    // The flash stands until the manual clock moves, so the check above does not depend on how
    // fast the test runs.
    clock.advance(0.35);
    EXPECT_EQ(endTime->editor().commitFlash(), CommitFlash::none);
}

TEST_F(TimeViewTest, HeldKeysAndLettersPassTheEditorBy) {
    clickToEdit();
    QWidget* display = endTime->display();
    // The last argument marks the event as an auto-repeat, which is what a held key sends.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), true);
    QApplication::sendEvent(display, &repeat);
    // Qt offers an ignored key to the parent widgets in turn, so an unaccepted event means that
    // nothing on the way up to the window used it either.
    EXPECT_FALSE(repeat.isAccepted());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(display, &letter);
    EXPECT_FALSE(letter.isAccepted());
    EXPECT_EQ(endTime->editor().draftText(), "1:15.50");
}

TEST_F(TimeViewTest, AReadOnlyReadoutTakesNoFocusClickOrHover) {
    TimelineSegmentedTimeDisplay* display = playhead->display();
    EXPECT_EQ(display->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(display->hoverLayer(), nullptr);
    // There is no hover layer to click here, so the click goes to the middle of the case on the
    // display itself.
    QTest::mouseClick(display, Qt::LeftButton, {}, display->caseRect().center().toPoint());
    EXPECT_FALSE(playhead->editor().isEditing());
    EXPECT_EQ(display->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(display->findChildren<KelvarTooltipModifier*>().empty());
}

TEST_F(TimeViewTest, HoveringAnIdleEditableReadoutRingsItAndOffersTheTooltip) {
    QWidget* layer = endTime->display()->hoverLayer();
    EXPECT_EQ(layer->cursor().shape(), Qt::PointingHandCursor);
    const auto tooltips = layer->findChildren<KelvarTooltipModifier*>();
    ASSERT_EQ(tooltips.size(), 1u);
    EXPECT_EQ(tooltips.front()->text(), QStringLiteral("Click to set an exact project end time."));
    // The events are sent straight to the layer, so the result does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(layer, &enter);
    EXPECT_TRUE(endTime->editor().isHovering());
    EXPECT_EQ(endTime->editor().ringStyle().borderWidth, 1.2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(layer, &leave);
    EXPECT_FALSE(endTime->editor().isHovering());
    EXPECT_EQ(endTime->editor().ringStyle().borderWidth, 0);
}

TEST_F(TimeViewTest, HidingAnOpenEditorClosesItWithoutCommitting) {
    clickToEdit();
    QTest::keyClicks(endTime->display(), QStringLiteral("3"));
    // Hiding also takes the focus away, and losing the focus normally commits. The draft must be
    // dropped all the same, and the registry's count must return to zero, or the editor would
    // still be counted as open.
    endTime->hide();
    EXPECT_FALSE(endTime->editor().isEditing());
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(registry.activeCount, 0);
}

TEST_F(TimeViewTest, TheDisplayIsOneAccessibleElementSpeakingTheTime) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(endTime->display());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Current time"));
    EXPECT_EQ(element->text(QAccessible::Value),
              QStringLiteral("1 minute 15 seconds 50 hundredths"));
    EXPECT_EQ(element->childCount(), 0);
    // A screen reader on Linux reads a label's text, not its value: the text is the time too.
    QAccessibleTextInterface* text = element->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("1 minute 15 seconds 50 hundredths"));
    EXPECT_EQ(text->characterCount(), text->text(0, -1).size());
    // The end position is exclusive: in "1 minute" the word fills the positions 2 to 7.
    EXPECT_EQ(text->text(2, 8), QStringLiteral("minute"));
    clickToEdit();
    QTest::keyClicks(endTime->display(), QStringLiteral("9"));
    EXPECT_EQ(element->text(QAccessible::Value),
              QStringLiteral("1 minute 15 seconds 50 hundredths"))
        << "the time, not the draft";
    EXPECT_EQ(endTime->confirmButton()->accessibleName(), QStringLiteral("Confirm"));
    EXPECT_EQ(endTime->cancelButton()->accessibleName(), QStringLiteral("Cancel"));
}

TEST_F(TimeViewTest, TheCaseIsAsWideAsItsGlyphsAndPadding) {
    const auto& m = endTime->metrics();
    const double h = m.digitHeight;
    // "1:15.50" is seven glyphs: five digits, a colon of 8 and a point of 7, with six gaps of 2
    // between them. The 16 added on each side below is the padding.
    const double glyphs = 5 * h * segmentedDigitWidthRatio + 8 + 7 + 6 * 2;
    EXPECT_NEAR(endTime->caseWidth(), glyphs + 2 * 16, 1e-9);
    EXPECT_NEAR(endTime->display()->caseRect().height(), 30, 1e-9);
}

// The case's width is kept between times: a draft typed at the same time, and dropped again,
// gives the width of the text shown each time.
TEST_F(TimeViewTest, TheCaseFollowsTheDraftAndReturnsWhenItIsDropped) {
    const double shown = endTime->caseWidth();
    clickToEdit();
    QTest::keyClicks(endTime->display(), QStringLiteral("12"));
    ASSERT_EQ(endTime->editor().draftText(), "1:15.5012");
    EXPECT_GT(endTime->caseWidth(), shown);
    QTest::keyClick(endTime->display(), Qt::Key_Escape);
    EXPECT_NEAR(endTime->caseWidth(), shown, 1e-9);
    // 675.5 is 11 * 60 + 15.5, so the minutes now need two digits. A width kept from the earlier
    // time would fail here.
    endTime->setTime(675.5);
    EXPECT_GT(endTime->caseWidth(), shown) << "11:15.50 holds one digit more";
}

// Counts the layout requests a widget receives.
class LayoutRequestCount : public QObject {
public:
    // Qt takes the filter off when this object is destroyed, so a local counter watches until the
    // end of its scope.
    explicit LayoutRequestCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        // False passes the event on, so the widget still does its layout while being counted.
        return false;
    }
};

// The playhead's readout changes at every tick of playback: a new time of the same width asks
// its parent for no new layout, and after many times (and a wider one) it shows what a readout
// made at the last time shows.
TEST_F(TimeViewTest, ANewTimeAsksNoLayoutUnlessItsWidthChangesAndLooksAsAFreshReadout) {
    LayoutRequestCount requests(&window);
    // Showing the window leaves layout requests in the queue. They are delivered first and then
    // forgotten, so that the count holds only what the new times cause.
    QApplication::processEvents();
    requests.count = 0;
    // Builds a second readout at the given time, with no earlier state to carry over, and compares
    // the two pictures pixel by pixel. It takes the size of the long-lived readout, since pictures
    // of different sizes are never equal, and is gone when the lambda returns.
    const auto looksFresh = [&](double time) {
        TimelineSegmentedTimeView::Configuration configuration;
        configuration.time = time;
        TimelineSegmentedTimeView fresh(configuration, &window, clock, registry);
        fresh.resize(playhead->size());
        return playhead->grab().toImage() == fresh.grab().toImage();
    };
    // All four times have a single minutes digit, as the starting 12.34 has, so the width stays.
    // Each one is also drawn by the grab, which gives anything kept from an earlier drawing the
    // chance to show up in the final comparison.
    for (double t : {12.35, 12.52, 47.11, 59.99}) {
        playhead->setTime(t);
        QApplication::processEvents();
        (void)playhead->grab();
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_TRUE(looksFresh(59.99));

    const double narrow = playhead->caseWidth();
    // 600.01 shows as "10:00.01", one digit wider than "0:59.99".
    playhead->setTime(600.01);
    QApplication::processEvents();
    ASSERT_GT(playhead->caseWidth(), narrow);
    EXPECT_GE(requests.count, 1);
    EXPECT_TRUE(looksFresh(600.01));
}

// Collects the regions a widget repaints.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The regions are united, so a pixel painted twice is counted once.
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// At every tick of playback the hundredths change: the readout draws again the digits that
// changed, and what it leaves on screen is what drawing it whole shows.
TEST_F(TimeViewTest, ANewTimeRedrawsItsChangedDigitsAloneAndLooksAsDrawnWhole) {
    QWidget* display = playhead->display();
    QApplication::processEvents();
    // Reads the pixels from the screen, not with the widget's own grab: a grab would draw the
    // readout anew and hide a digit left stale by a partial repaint. Both pictures are brought to
    // one format before they are compared.
    const auto onScreen = [&] {
        const QPoint origin = display->mapTo(&window, QPoint(0, 0));
        return window.windowHandle()
            ->screen()
            ->grabWindow(window.winId(), origin.x(), origin.y(), display->width(),
                         display->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const double h = playhead->metrics().digitHeight;
    // A digit's frame with its antialiased edge, rounded out.
    const double digitArea =
        (std::ceil(segmentedGlyphWidth(SegmentedGlyph::makeDigit(0), h)) + 3) * (std::ceil(h) + 3);
    // The count is taken against the step before: 12.34 to 12.35 changes one digit, 12.35 to 12.52
    // two, 12.52 to 13.52 one, and 13.52 to 59.99 four, while the minutes digit stays 0. A new
    // step must be counted from its neighbour, and the step after it counted again.
    struct Step {
        double time;
        int changedDigits;
    };
    // From 0:12.34.
    for (const Step& step : {Step{12.35, 1}, Step{12.52, 2}, Step{13.52, 1}, Step{59.99, 4}}) {
        // Made anew for each step, so the region starts empty.
        PaintedRegion painted(display);
        playhead->setTime(step.time);
        QApplication::processEvents();
        double area = 0;
        // The rectangles of a QRegion do not overlap, so their areas can simply be added.
        for (const QRect& r : painted.region) area += double(r.width()) * r.height();
        EXPECT_GT(area, 0) << step.time;
        // The upper limit is what shows that unchanged digits were left alone; the lower one shows
        // that something was drawn at all.
        EXPECT_LE(area, step.changedDigits * digitArea) << step.time;
        const QImage shown = onScreen();
        ASSERT_FALSE(shown.isNull());
        // Draws the whole display at once, so the second picture is the reference for the partly
        // redrawn one.
        display->repaint();
        EXPECT_TRUE(shown == onScreen()) << step.time;
    }

    // The editor's ring and caret still draw the case whole.
    PaintedRegion painted(endTime->display());
    clickToEdit();
    QApplication::processEvents();
    // Nothing of the display's rectangle may be left over once the painted region is taken away.
    EXPECT_TRUE(QRegion(endTime->display()->rect()).subtracted(painted.region).isEmpty());
}

// Playback holds the changed digits back to draw them with its next picture: nothing is drawn
// until they are released, and then what shows is the readout at its newest time.
TEST_F(TimeViewTest, HeldDigitsAreDrawnAtReleaseAsTheNewestTimeShows) {
    TimelineSegmentedTimeDisplay* display = playhead->display();
    QApplication::processEvents();
    const auto onScreen = [&] {
        const QPoint origin = display->mapTo(&window, QPoint(0, 0));
        return window.windowHandle()
            ->screen()
            ->grabWindow(window.winId(), origin.x(), origin.y(), display->width(),
                         display->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    playhead->setTime(12.34);
    QApplication::processEvents();
    display->setDigitRepaintsHeld(true);
    {
        // This block ends the first recording before the release, so the one after it starts empty
        // and holds only what the release draws.
        PaintedRegion painted(display);
        // The events are processed after each time, so a repaint that was merely queued would be
        // recorded too. Of the three times, only 12.52 may ever be seen.
        for (double t : {12.35, 12.37, 12.52}) {
            playhead->setTime(t);
            QApplication::processEvents();
        }
        EXPECT_TRUE(painted.region.isEmpty());
        EXPECT_TRUE(display->holdsDigitRepaints());
    }
    PaintedRegion painted(display);
    EXPECT_TRUE(display->releaseHeldDigitRepaints());
    // The first release hands over all that was held, so a second one has nothing left and says so
    // by returning false.
    EXPECT_FALSE(display->releaseHeldDigitRepaints());
    QApplication::processEvents();
    EXPECT_FALSE(painted.region.isEmpty());
    const QImage shown = onScreen();
    ASSERT_FALSE(shown.isNull());
    // Holding ends before the reference drawing, so that the whole display is drawn in the
    // ordinary way.
    display->setDigitRepaintsHeld(false);
    display->repaint();
    EXPECT_TRUE(shown == onScreen());
    // No longer held, a new time draws at once.
    PaintedRegion unheld(display);
    playhead->setTime(12.53);
    QApplication::processEvents();
    EXPECT_FALSE(unheld.region.isEmpty());
}

// A digit drawn in a frame is its seven outlines fitted to that frame, however often and in
// whatever order frames were drawn before, frames that differ in one coordinate alone too.
TEST(SegmentedDigitPaint, EachFrameShowsItsOwnOutlinesWhateverWasDrawnBefore) {
    const QColor active(120, 255, 140);
    const QColor inactive(40, 60, 45);
    // The second to fifth frames each change one of height, width, x and y against the first, so
    // drawings kept by fewer than all four would be mixed up. The last frame is the first again,
    // met after the others.
    const QRectF frames[] = {{4, 3, 11, 18},   {4, 3, 11, 19.5},  {4, 3, 12.25, 18},
                             {4.5, 3, 11, 18}, {4, 3.25, 11, 18}, {20.75, 2.5, 11, 18},
                             {4, 3, 11, 18}};
    // The reference: draws the outlines directly into an empty image, with nothing kept between
    // calls. Unlit segments are drawn as well, in the inactive colour.
    const auto fresh = [&](const QRectF& frame, std::int64_t digit) {
        QImage image(40, 26, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const SegmentSet lit = segmentedDigitLitSegments(digit);
        for (const Segment segment : allSegments) {
            painter.setBrush(lit.contains(segment) ? active : inactive);
            painter.drawPath(lcdPainterPath(LCDSegmentShape{segment}.path(
                frame.x(), frame.y(), frame.width(), frame.height())));
        }
        return image;
    };
    // The second round meets every frame and digit after all the others have been drawn once.
    for (int round = 0; round < 2; ++round)
        for (const QRectF& frame : frames)
            for (const std::int64_t digit : {0, 4, 8}) {
                QImage image(40, 26, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                QPainter painter(&image);
                // This painter gets no antialiasing and no pen setting, unlike the one in the
                // reference, so an exact match needs paintDigit to see to both itself.
                SegmentedDigitView::paintDigit(painter, frame, digit, active, inactive);
                painter.end();
                EXPECT_TRUE(image == fresh(frame, digit))
                    << round << " " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                    << frame.height() << " digit " << digit;
            }
}

// Draws the readout idle, editing a valid draft, editing a refused one and a tooltip bubble;
// writes them to VEXELO_UI_SHOT_FOLDER when that is set, to be looked at.
TEST_F(TimeViewTest, PaintsLitSegmentsTheRingAndTheCaret) {
    const QString folder = qEnvironmentVariable("VEXELO_UI_SHOT_FOLDER");
    // The picture is returned at its own size whether or not it is saved, so the pixel positions
    // below hold in both cases.
    const auto shoot = [&](const char* name) {
        QImage image = endTime->grab().toImage();
        // Three times as large, to be looked at.
        if (!folder.isEmpty()) {
            image.scaled(image.size() * 3).save(QDir(folder).filePath(QString::fromLatin1(name)));
        }
        return image;
    };
    const QColor active = endTime->activeColor();
    // Compares each channel on its own and allows for blended edges: a red of 120 matches 143 but
    // not 144.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    const QRectF box = endTime->display()->caseRect();
    const auto& m = endTime->metrics();
    // The pictures are taken of the whole readout, while the case and the caret are given in the
    // display's coordinates, so each position below is shifted by this origin.
    const QPointF displayOrigin = endTime->display()->pos();
    // The middle bar of the first digit (a 1 has none; the 5 in fourth place has one).
    const double digit = m.digitHeight * segmentedDigitWidthRatio;
    // Left edge of the 5 in "1:15.50": the padding, then two digits, the colon of 8 and three gaps
    // of 2 come before it.
    const double fifthLeft = box.left() + m.horizontalPadding + 2 * digit + 8 + 3 * 2;
    const QPoint middleOfFive =
        (displayOrigin + QPointF(fifthLeft + digit * 0.5,
                                 box.top() + m.verticalPadding + m.digitHeight * 59.8 / 113.71))
            .toPoint();

    QEvent layerEnter(QEvent::Enter);
    QApplication::sendEvent(endTime->display()->hoverLayer(), &layerEnter);
    shoot("time-readout-hovered.png");
    // The pointer leaves before the idle picture is taken, so the hover ring is not in it.
    QEvent layerLeave(QEvent::Leave);
    QApplication::sendEvent(endTime->display()->hoverLayer(), &layerLeave);
    const QImage idle = shoot("time-readout-idle.png");
    EXPECT_TRUE(near(idle.pixelColor(middleOfFive), active)) << "the lit middle bar of a 5";

    // Another theme repaints the segments in its own colour.
    themes.setSelectedThemeID(KelvarThemeID::roseTerminal);
    const QColor rose = kelvarTheme(endTime).segmentedTimeActive;
    // If the two themes had nearly the same colour, the next check would pass without any repaint.
    ASSERT_FALSE(near(rose, active));
    EXPECT_TRUE(near(shoot("time-readout-rose.png").pixelColor(middleOfFive), rose));
    // The first theme comes back because the caret is compared with the active colour read at the
    // start.
    themes.setSelectedThemeID(KelvarThemeID::graphiteLime);

    clickToEdit();
    const QImage editing = shoot("time-readout-editing.png");
    const QPoint caret = (displayOrigin + endTime->display()->caretRect().center()).toPoint();
    EXPECT_TRUE(near(editing.pixelColor(caret), active)) << "the caret in the active colour";
    // The buttons begin 4 to the right of the case; the 1 taken off allows for rounding to whole
    // pixels.
    EXPECT_GE(endTime->confirmButton()->x(), displayOrigin.x() + box.right() + 4 - 1)
        << "the buttons stand beside the case";

    // The draft becomes "1:15.50::", with more than one colon, which does not parse as a time.
    QTest::keyClicks(endTime->display(), QStringLiteral("::"));
    const QImage refused = shoot("time-readout-refused.png");
    const QPoint ringTop = (displayOrigin + QPointF(box.center().x(), box.top())).toPoint();
    const QColor ring = refused.pixelColor(ringTop);
    // Sampled at the middle of the case's top edge: strong red with little green tells the refusal
    // ring from the greenish or plain colours around it.
    EXPECT_GT(ring.red(), 180) << "a red ring on a refused draft";
    EXPECT_LT(ring.green(), 140);

    auto* tooltip =
        new KelvarTooltipModifier(field, QStringLiteral("Click to set an exact project end time."),
                                  std::nullopt, Qt::AlignTop | Qt::AlignHCenter, clock);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(field, &enter);
    // The bubble appears after a delay on the manual clock, so without this step there would be
    // none to look at.
    clock.advance(0.6);
    ASSERT_NE(tooltip->bubble(), nullptr);
    const QImage bubble = tooltip->bubble()->grab().toImage();
    if (!folder.isEmpty()) bubble.save(QDir(folder).filePath(QStringLiteral("tooltip-bubble.png")));
    // The frame and the bubble's position share one coordinate system; subtracting the position
    // gives the centre inside the bubble's own picture.
    const QPointF centre = tooltip->bubble()->bubbleFrame().center() - tooltip->bubble()->pos();
    EXPECT_GT(bubble.pixelColor(centre.toPoint()).alpha(), 200) << "an opaque bubble";
    if (!folder.isEmpty()) {
        // The whole screen too: under a window manager it shows the window's frame.
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(QStringLiteral("screen.png")));
    }
}

}  // namespace timeViewTests
}  // namespace vexelo
