/*
 * Checks the voice-over widgets, which are the setup popover, level meter, overlay and record
 * button, on a bench with no real devices. A test brings the flow to a phase by clicking,
 * answering the fake recorder and advancing the bench's clock, or by writing the phase into the
 * bench's state. The bench only counts the flow's change notices and passes none on, so after such
 * a step the test calls refresh() itself before looking at the overlay. Fades run in real time
 * instead, so the test about them waits for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "../VuzFlowBench.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzLevelMeter.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzRecordButton.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"
#include "Vexelo/UI/Hover/KelvarAnimationSwitch.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "tests/Support/OffscreenApplication.h"

namespace vexelo {
namespace {

using vuz_flow_bench::Bench;
using Phase = TimelineVuzPhase::Kind;

// The application object is made once, before the first test, as no widget can be constructed
// without it.
class VuzViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::ensureOffscreenApplication<QApplication>("EditorVoiceOverViewsTests");
    }
};

// Gathers the item texts in order, so that one comparison covers the count, the names and their
// sequence.
QStringList pickerEntries(const QComboBox* picker) {
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
    return entries;
}

TEST_F(VuzViews, SetupPopoverShowsAndChangesTheChoices) {
    Bench bench;
    // Brings the flow into the setup phase first; it is in that phase that hiding the popover
    // counts as a dismissal.
    bench.flow->handleVuzRecordButton();
    VuzSetupPopover popover(*bench.flow);
    popover.show();
    // Kept to compare with the size after a long error message has appeared.
    const QSize frame = popover.contentRect().size();
    EXPECT_EQ(frame.width(), 340);
    EXPECT_GE(frame.height(), 330);
    EXPECT_EQ(pickerEntries(popover.microphonePicker()),
              (QStringList{"Default", "Desk Mic", "Headset"}));
    EXPECT_EQ(pickerEntries(popover.cameraPicker()), (QStringList{"Default", "Front Camera"}));
    // The camera mode is where a new editor starts.
    EXPECT_TRUE(isKelvarButtonActive(popover.modeButton(1)));
    EXPECT_FALSE(isKelvarButtonActive(popover.modeButton(0)));
    EXPECT_EQ(popover.modeButton(0)->text(), "Audio");
    EXPECT_EQ(popover.modeButton(1)->text(), "Audio + Camera");
    EXPECT_EQ(popover.cameraStateLabel()->text(), "Enabled");
    EXPECT_TRUE(popover.cameraPicker()->isEnabled());
    // Equal shares of the row.
    EXPECT_EQ(popover.modeButton(0)->width(), popover.modeButton(1)->width());

    // The popover follows its own click without a refresh() from the test. Without the camera its
    // picker is both disabled and dimmed to 0.55.
    QTest::mouseClick(popover.modeButton(0), Qt::LeftButton);
    EXPECT_EQ(bench.flow->session().vuzMode, VuzCaptureMode::audioOnly);
    EXPECT_TRUE(isKelvarButtonActive(popover.modeButton(0)));
    EXPECT_EQ(popover.cameraStateLabel()->text(), "Off");
    EXPECT_FALSE(popover.cameraPicker()->isEnabled());
    EXPECT_DOUBLE_EQ(kelvarOpacity(popover.cameraPicker()), 0.55);

    // Entry 0 is "Default" and the bench's devices come after it, so index 2 is the second
    // microphone, "mic-b". Index 0 clears the id and does not store one.
    popover.microphonePicker()->setCurrentIndex(2);
    EXPECT_EQ(bench.flow->session().vuzAudioDeviceID, std::optional<std::string>("mic-b"));
    popover.microphonePicker()->setCurrentIndex(0);
    EXPECT_FALSE(bench.flow->session().vuzAudioDeviceID);

    // A long message keeps the size and is cut after two lines.
    bench.recorder->onStatusChange(VuzCaptureStatus::failed(std::string(400, 'x') + " end"));
    // The message begins with 400 letters without a space, so it cannot wrap between words. The
    // failure came through the recorder, not through a click in the popover, so the popover is
    // refreshed by hand.
    popover.refresh();
    EXPECT_TRUE(popover.errorLabel()->isVisible());
    // The limit is taken from the label's own font, so it holds whatever font the machine
    // supplies.
    EXPECT_LE(popover.errorLabel()->height(),
              2 * QFontMetrics(popover.errorLabel()->font()).lineSpacing());
    EXPECT_EQ(popover.contentRect().size(), frame);
    EXPECT_LE(popover.startButton()->geometry().bottom(), frame.height());
    // No row gives up height to the message: a squeezed picker cuts its name off.
    for (const QComboBox* picker : {popover.microphonePicker(), popover.cameraPicker()})
        EXPECT_GE(picker->height(), picker->sizeHint().height());
    EXPECT_EQ(popover.startButton()->width(), 150);
    EXPECT_EQ(popover.cancelButton()->width(), 104);

    QTest::mouseClick(popover.startButton(), Qt::LeftButton);
    // The fake recorder holds the prepare request, so the flow stays in this phase until a test
    // answers it.
    EXPECT_EQ(bench.phase(), Phase::starting);
    // The flow moved on: hiding it now dismisses nothing.
    popover.hide();
    EXPECT_EQ(bench.phase(), Phase::starting);
}

TEST_F(VuzViews, SetupPopoverCancelAndDismissReturnToIdle) {
    Bench bench;
    bench.flow->handleVuzRecordButton();
    VuzSetupPopover popover(*bench.flow);
    popover.show();
    // Two ways out of the setup: the Cancel button here, and further down plain hiding, which is
    // what a click elsewhere amounts to. Both have to leave the flow idle so that the record
    // button can open the setup again.
    QTest::mouseClick(popover.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(bench.phase(), Phase::idle);
    bench.flow->handleVuzRecordButton();
    popover.show();
    popover.hide();
    EXPECT_EQ(bench.phase(), Phase::idle);
}

TEST_F(VuzViews, LevelMeterFill) {
    VuzLevelMeter meter;
    meter.resize(200, 8);
    EXPECT_EQ(meter.height(), 8);
    meter.setLevel(0);
    // The fill is level times width, held between 4 pixels and the full width. At 200 wide, 0.25
    // gives 50, 0 gives the minimum of 4, and 3 is cut to 1 and gives 200.
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 4);
    meter.setLevel(0.25f);
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 50);
    meter.setLevel(3);
    EXPECT_DOUBLE_EQ(meter.fillWidth(), 200);
    EXPECT_EQ(meter.accessibleName(), "Microphone level");
}

TEST_F(VuzViews, OverlayCardsByPhase) {
    Bench bench;
    VuzOverlayView overlay(*bench.flow);
    overlay.resize(900, 500);
    overlay.show();
    // In the idle phase a refresh hides the overlay again, even though it was just shown.
    overlay.refresh();
    EXPECT_TRUE(overlay.isHidden());

    bench.flow->handleVuzRecordButton();
    bench.flow->startVuzRecording();
    overlay.refresh();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.preparingCard()->isVisible());
    EXPECT_FALSE(overlay.countdownCard()->isVisible());
    EXPECT_DOUBLE_EQ(overlay.scrimOpacity(), 0.32);
    // The card is centred on the whole overlay, here 900 by 500.
    EXPECT_EQ(overlay.preparingCard()->geometry().center(), overlay.rect().center());

    // Prepare must be answered before begin, since the flow asks for the second only once the
    // first has succeeded. The countdown starts after both.
    bench.recorder->answerPrepare();
    bench.recorder->answerBegin();
    // Each pass checks a number and then lets one second go by. The third pass moves past 1, which
    // ends the countdown and makes the flow ask how much has been written.
    for (int n : {3, 2, 1}) {
        overlay.refresh();
        EXPECT_TRUE(overlay.countdownCard()->isVisible());
        EXPECT_EQ(overlay.countdownNumber()->text(), QString::number(n));
        EXPECT_DOUBLE_EQ(overlay.scrimOpacity(), 0.38);
        bench.advance(1);
    }
    // Only this answer starts the recording phase. It can be given no earlier, because the request
    // does not exist until the countdown has ended.
    bench.recorder->answerDuration(3);
    overlay.refresh();
    ASSERT_EQ(bench.phase(), Phase::recording);
    EXPECT_TRUE(overlay.recordingHUD()->isVisible());
    EXPECT_FALSE(overlay.countdownCard()->isVisible());
    EXPECT_EQ(overlay.recordingHUD()->geometry().topLeft(), QPoint(18, 18));
    EXPECT_EQ(overlay.levelMeter()->width(), 90);
    EXPECT_EQ(overlay.levelMeter()->height(), 8);
    // Beside the indicator the preview keeps the pointer.
    EXPECT_TRUE(overlay.mask().contains(overlay.recordingHUD()->geometry().center()));
    // The middle of the 900 by 500 overlay lies outside the mask, so clicks there go to the
    // preview underneath.
    EXPECT_FALSE(overlay.mask().contains(QPoint(450, 250)));
    bench.recorder->onLevelChange(0.5f);
    // A new level is shown through its own call, without a full refresh.
    overlay.showLevel();
    EXPECT_FLOAT_EQ(overlay.levelMeter()->level(), 0.5f);

    // The playhead moves but the bench's clock does not, so the 15.3 s in the review line come
    // from the playhead: 15.34 less the start at 0, to one decimal.
    bench.playTo(15.34);
    bench.flow->stopVuzRecording();
    bench.recorder->answerStop();
    // The movie is long enough for the take: 3 s written before it plus 15.34 s make 18.34 of its
    // 20. It has a picture because the camera mode was left on.
    bench.movieLoaded(20, true);
    overlay.refresh();
    ASSERT_EQ(bench.phase(), Phase::review);
    EXPECT_TRUE(overlay.reviewPanel()->isVisible());
    const QRect panel = overlay.reviewPanel()->geometry();
    EXPECT_EQ(panel.width(), 540);
    EXPECT_EQ(panel.center().x(), overlay.rect().center().x());
    // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the
    // extra 1. The gap below the panel is 20.
    EXPECT_EQ(overlay.height() - panel.bottom() - 1, 20);
    EXPECT_EQ(overlay.reviewLine()->text(), "Recorded 15.3 s from 0:00");

    // Redo: the panel stays without its line until the new take is prepared.
    QTest::mouseClick(overlay.redoButton(), Qt::LeftButton);
    // Written straight into the state, which gives a review phase with no take to describe.
    bench.state.vuzPhase = {Phase::review};
    overlay.refresh();
    EXPECT_TRUE(overlay.reviewLine()->isHidden());

    // A narrow preview keeps the panel inside it.
    overlay.resize(400, 300);
    // Resizing alone lays the panel out again, without a refresh. The width of 540 no longer fits
    // in 400, so it shrinks to 360, which leaves 40 to share between the two sides.
    EXPECT_EQ(overlay.reviewPanel()->geometry().width(), 360);
}

TEST_F(VuzViews, TheReviewPanelLeavesTheKeystrokeOverlayInView) {
    Bench bench;
    VuzOverlayView overlay(*bench.flow);
    overlay.resize(900, 500);
    overlay.show();
    // `subtitleVisible` goes only to the export's layout. The overlay is not told of it, so one
    // panel position must clear the keys both with and without a caption.
    struct Case {
        const char* name;
        bool enabled;
        TimelineKeyboardOverlayPosition position;
        bool subtitleVisible;
    };
    const Case cases[] = {
        {"at the bottom", true, TimelineKeyboardOverlayPosition::bottom, false},
        {"at the bottom, lifted over a caption", true, TimelineKeyboardOverlayPosition::bottom,
         true},
        {"at the top", true, TimelineKeyboardOverlayPosition::top, false},
        {"off: the panel keeps the bottom", false, TimelineKeyboardOverlayPosition::bottom, false},
    };
    // One overlay serves all the cases, so the panel must also move back when the settings change
    // from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the project's own settings and changes just the two under test.
        TimelineKeyboardOverlaySettings keys = bench.store.project().keyboardOverlaySettings;
        keys.isEnabled = c.enabled;
        keys.position = c.position;
        bench.store.apply(TimelineEditOperation::SetKeyboardOverlaySettings{keys});
        bench.state.vuzPhase = {Phase::review};
        overlay.refresh();
        ASSERT_TRUE(overlay.reviewPanel()->isVisible());
        const QRect panel = overlay.reviewPanel()->geometry();
        EXPECT_TRUE(overlay.rect().contains(panel));
        // The keystroke overlay of a picture as large as the preview, as the export lays it out.
        TimelineKeyboardOverlayPresentation presentation;
        presentation.labels = {"\u2318", "Shift", "S"};
        presentation.settings = keys;
        const CanvasRect box =
            TimelineKeyboardOverlayLayout::make(presentation, c.subtitleVisible, overlay.width(),
                                                overlay.height(), 1)
                .containerRect;
        // The export measures y upward from the bottom edge and Qt downward from the top, so the
        // box is flipped. A box 40 high at y 20 in a height of 500 gets its top at 500 - 20 - 40 =
        // 440.
        const QRectF keysShown(box.x, overlay.height() - box.y - box.height, box.width, box.height);
        // Pictures are written only when the variable names a folder; an ordinary run skips the
        // wait and the drawing.
        if (const QString shots = qEnvironmentVariable("VEXELO_SCREENSHOTS"); !shots.isEmpty()) {
            // After the panel's fade-in, on a dark picture with the keys' box drawn in.
            QTest::qWait(600);
            QImage shot(overlay.size(), QImage::Format_ARGB32);
            shot.fill(QColor(30, 30, 30));
            // The panel alone takes the pointer (the mask), so it is drawn where it lies.
            overlay.render(&shot, panel.topLeft(), QRegion(panel));
            QPainter painter(&shot);
            painter.setPen(QColor(255, 80, 80));
            painter.drawRect(keysShown);
            painter.end();
            // `c` is a reference into the array, so the pointer difference is the index of the
            // case, 0 to 3, and each picture gets its own name.
            shot.save(shots + QStringLiteral("/vuz-review-%1.png").arg(&c - cases));
        }
        // With the keys shown, only the overlap matters, not where the panel went. With them off,
        // it has to be back at its usual gap of 20.
        if (c.enabled)
            EXPECT_FALSE(QRectF(panel).intersects(keysShown)) << "the panel covers the keys";
        else
            EXPECT_EQ(overlay.height() - panel.bottom() - 1, 20);
    }
}

TEST_F(VuzViews, ANewPhaseComesInAlongTheSpring) {
    // The switch is shared by the whole process, so its earlier value is kept and put back at the
    // end.
    const bool animations = kelvarAnimationsEnabled();
    setKelvarAnimationsEnabled(true);
    Bench bench;
    VuzOverlayView overlay(*bench.flow);
    overlay.resize(900, 500);
    overlay.show();
    bench.flow->handleVuzRecordButton();
    bench.flow->startVuzRecording();
    overlay.refresh();
    // The card fades in and the scrim rises from nothing.
    EXPECT_LT(kelvarOpacity(overlay.preparingCard()), 0.5);
    EXPECT_LT(overlay.paintedScrimOpacity(), 0.1);
    // No event loop has run since the refresh, so the values above are those of the fade's
    // beginning. This wait lets it finish, and the exact 1 and 0.32 below hold only once it has.
    QTest::qWait(450);
    EXPECT_DOUBLE_EQ(kelvarOpacity(overlay.preparingCard()), 1);
    EXPECT_DOUBLE_EQ(overlay.paintedScrimOpacity(), 0.32);

    bench.recorder->answerPrepare();
    bench.recorder->answerBegin();
    overlay.refresh();
    ASSERT_TRUE(overlay.countdownCard()->isVisible());
    EXPECT_LT(kelvarOpacity(overlay.countdownCard()), 0.5);
    // From the preparing scrim to the countdown's, not from nothing.
    EXPECT_GE(overlay.paintedScrimOpacity(), 0.32);
    // The scrim is already at 0.32 and is heading for 0.38, so right after the refresh it must lie
    // in between; a restart from nothing would drop below the lower bound.
    EXPECT_LT(overlay.paintedScrimOpacity(), 0.38);
    QTest::qWait(450);
    EXPECT_DOUBLE_EQ(kelvarOpacity(overlay.countdownCard()), 1);

    // The next second changes only the number.
    bench.advance(1);
    overlay.refresh();
    EXPECT_EQ(overlay.countdownNumber()->text(), "2");
    EXPECT_DOUBLE_EQ(kelvarOpacity(overlay.countdownCard()), 1);
    // The card stays fully opaque while the number on it fades in anew, from 3 to 2. Fading the
    // card as well would make it flicker every second.
    EXPECT_LT(kelvarOpacity(overlay.countdownNumber()), 0.5);
    EXPECT_DOUBLE_EQ(overlay.paintedScrimOpacity(), 0.38);
    QTest::qWait(450);
    EXPECT_DOUBLE_EQ(kelvarOpacity(overlay.countdownNumber()), 1);
    setKelvarAnimationsEnabled(animations);
}

TEST_F(VuzViews, ReviewButtonsKeepAndDiscard) {
    for (const bool keep : {true, false}) {
        // A fresh bench for each choice, so the clip and file counts start from zero.
        Bench bench;
        VuzOverlayView overlay(*bench.flow);
        overlay.resize(900, 500);
        overlay.show();
        bench.flow->selectVuzMode(TimelineVuzModeOption::audioOnly);
        // The take runs from 1 to 5, so it lasts 4 s. With the 3.1 s written during the countdown
        // it needs 7.1 s, which the 10 s movie covers.
        bench.recordFrom(1);
        bench.playTo(5);
        bench.flow->stopVuzRecording();
        bench.recorder->answerStop();
        bench.movieLoaded(10);
        overlay.refresh();
        QTest::mouseClick(keep ? overlay.addButton() : overlay.discardButton(), Qt::LeftButton);
        EXPECT_EQ(bench.phase(), Phase::idle);
        // Keeping adds one clip and removes no file; discarding adds no clip and removes the one
        // file that was recorded.
        EXPECT_EQ(bench.store.project().trackClips.size(), keep ? 1u : 0u);
        EXPECT_EQ(bench.removed.size(), keep ? 0u : 1u);
        overlay.refresh();
        EXPECT_TRUE(overlay.isHidden());
    }
}

TEST_F(VuzViews, RecordButtonFollowsThePhase) {
    VuzRecordButton button(40);
    // The width follows from the height given, 40 making 48, and must stay the same in each phase
    // so that the row around the button does not shift.
    EXPECT_EQ(button.size(), QSize(48, 40));
    // The button is active just while a press would cancel or stop something, which is during the
    // countdown and the recording. In review it is inactive, though its text still differs from
    // the idle one.
    const std::tuple<TimelineVuzPhase, QString, bool> cases[] = {
        {{Phase::idle}, "Record dub", false},
        {{Phase::countdown, 3}, "Cancel dub recording", true},
        {{Phase::recording}, "Stop dub recording", true},
        {{Phase::review}, "Review current dub take before recording again", false},
    };
    for (const auto& [phase, text, active] : cases) {
        button.showPhase(phase);
        EXPECT_EQ(button.accessibleName(), text);
        EXPECT_EQ(button.helpText(), text);
        EXPECT_EQ(isKelvarButtonActive(&button), active);
        EXPECT_EQ(button.size(), QSize(48, 40));
    }
}

}  // namespace
}  // namespace vexelo
