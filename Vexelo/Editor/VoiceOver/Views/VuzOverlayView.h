#pragma once

// What lies over the preview while a voice-over take is made: the countdown card over a scrim,
// the card of a recorder being prepared, the recording indicator with the live level in the top
// leading corner, and the review panel at the bottom (at the top while the keystroke overlay shows
// at the bottom). Outside its cards the indicator and the panel leave the preview to the pointer.

#include <QWidget>

#include "Vexelo/Editor/Session/TimelineVuzReview.h"

class QLabel;
class QPushButton;

namespace vexelo {

class KelvarAnimatedValue;
class TimelineVuzFlow;
class VuzLevelMeter;

class VuzOverlayView : public QWidget {
public:
    // The flow must outlive the view.
    explicit VuzOverlayView(TimelineVuzFlow& flow, QWidget* parent = nullptr);

    // Shows the flow's phase as it is now.
    void refresh();
    void showLevel();

    // The card or panel shown now; null when none.
    QWidget* countdownCard() const { return m_countdown; }
    QWidget* preparingCard() const { return m_preparing; }
    QWidget* recordingHUD() const { return m_hud; }
    QWidget* reviewPanel() const { return m_review; }
    QLabel* countdownNumber() const { return m_number; }
    QLabel* reviewLine() const { return m_reviewLine; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* redoButton() const { return m_redo; }
    QPushButton* addButton() const { return m_add; }
    VuzLevelMeter* levelMeter() const { return m_meter; }
    // The scrim's opacity in the phase shown; 0 without one.
    double scrimOpacity() const;
    // The scrim as painted now: on its way from the last phase's to this one's.
    double paintedScrimOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // A new phase comes in along a spring: its card (or, counting down, the number) fades in and
    // the scrim moves to the new phase's.
    void appear(bool wholeCard, double scrimBefore);
    void showAppearance();

    TimelineVuzFlow& m_flow;
    TimelineVuzPhase m_phase;
    KelvarAnimatedValue* m_appearance = nullptr;
    double m_scrimFrom = 0;
    QWidget* m_appearing = nullptr;
    QWidget* m_countdown = nullptr;
    QLabel* m_number = nullptr;
    QWidget* m_preparing = nullptr;
    QWidget* m_hud = nullptr;
    VuzLevelMeter* m_meter = nullptr;
    QWidget* m_review = nullptr;
    QLabel* m_reviewLine = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace vexelo
