#pragma once

// The tour's coach mark over one window's content: a dimming scrim with a cut-out and a ring
// around the highlighted control, an arrow for the record step, and the callout card with the
// step counter, "Skip" (which asks first, as Escape does), the step's texts, progress dots and
// "Next"/"Done" or the action hint. Each window shows only the steps of its own surface, and of
// the windows of one surface only one shows a step: the one that has the step's control, the
// most recently active first. Nothing shows while the tour is paused. The coach mark fades in
// and out (not under reduced motion). Only the card takes clicks; everything else reaches the
// window underneath, the highlighted control included.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

#include "Vexelo/App/Onboarding/Tour/TutorialCalloutPlacement.h"
#include "Vexelo/App/Onboarding/Tour/Views/TutorialAnchors.h"

class QLabel;

class QPushButton;
class QTimer;
class QVariantAnimation;

namespace vexelo {

class TutorialCoordinator;
class TutorialScrimView;
class TutorialCalloutCard;

class TutorialOverlay : public QObject {
    Q_OBJECT
public:
    // Lives as long as `content`, over which it lays itself. `reduceMotion` (none: off) stills
    // the card's move between steps and the ring's glow.
    TutorialOverlay(QWidget* content, TutorialSurface surface, TutorialCoordinator& coordinator,
                    TutorialAnchorSource anchors, std::function<bool()> reduceMotion = {});
    ~TutorialOverlay() override;

    // What the card should leave uncovered where it can (none: nothing).
    void setKeepClear(TutorialKeepClearSource keepClear);

    // Reads the coordinator and the anchors again and places the coach mark, in this window and
    // in the others of the coordinator.
    void refresh();

    bool isShown() const;
    // Fading in or out.
    bool isFading() const;
    const TutorialCalloutPlacement& placement() const { return m_placement; }
    QWidget* card() const;
    QPushButton* skipButton() const;
    // None on an action step.
    QPushButton* advanceButton() const;
    // Open while the skip question is asked.
    QMessageBox* skipConfirmation() const { return m_skipConfirmation; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the election gave this overlay: the step to show (none: nothing) and its anchor.
    void apply(const TutorialStep* step, std::optional<QRectF> anchorRect);
    std::optional<QRectF> anchorRectFor(const TutorialStep& step) const;
    bool canShow(const TutorialStep& step) const;
    void fadeTo(bool shown);
    void askToSkip();
    void placeCard(QPointF center, bool animated);
    // Where the content's top-left corner is in the coach mark's parent.
    QPoint contentOrigin() const;

    QPointer<QWidget> m_content;
    TutorialSurface m_surface;
    TutorialCoordinator& m_coordinator;
    TutorialAnchorSource m_anchors;
    TutorialKeepClearSource m_keepClear;
    std::function<bool()> m_reduceMotion;
    // Beside the content in its parent: gone with the overlay, or with the window first.
    QPointer<TutorialScrimView> m_scrim;
    QPointer<TutorialCalloutCard> m_card;
    QPointer<QWidget> m_keyWindow;
    QTimer* m_follow = nullptr;
    QVariantAnimation* m_cardMove = nullptr;
    QVariantAnimation* m_fade = nullptr;
    // When this overlay's window was last activated, on a clock shared by the overlays.
    std::uint64_t m_activatedAt = 0;
    QPointer<QMessageBox> m_skipConfirmation;
    TutorialCalloutPlacement m_placement;
    // The step the card shows, so that a move to another step animates and a relayout does not.
    std::optional<int> m_shownIndex;
};

}  // namespace vexelo
