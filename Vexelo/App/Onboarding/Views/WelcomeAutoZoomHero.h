#pragma once

// The welcome step's looping illustration of automatic zoom: a mock two-pane recording under a
// camera that travels to the "Try Demo" button and to a line of code, zooms in with a springy
// overshoot, holds and lets go. Decorative: it takes no input and is hidden from screen readers.
//
// It paints from pictures made once per size and theme (the mock screen, the glows, its shadow
// and frame, over which the window's back layer shows), made after the window's first paint;
// animates on a timer at its own rate (at most 30 frames a second, the display's if slower) only
// while it is shown and motion is not reduced, and repaints only what moved (just the pointer
// while the camera rests).

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "Vexelo/App/Onboarding/WelcomeHeroAnimation.h"

namespace vexelo {

class WelcomeAutoZoomHero : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeAutoZoomHero(QWidget* parent = nullptr);
    ~WelcomeAutoZoomHero() override;

    // When set, exactly this frame is shown and nothing animates.
    void setFrozenValues(std::optional<HeroAnimationValues> values);
    void setForceReduceMotion(bool force);
    // The desktop's setting; turning it off while shown starts the loop again from its start.
    void setReduceMotion(bool reduce);
    void setLoopDuration(double seconds);
    // Monotonic seconds; the steady clock by default.
    void setClock(std::function<double()> seconds);

    bool isAnimating() const { return m_timer.isActive(); }
    bool recordingPulse() const { return m_recPulse; }
    // The frame the next paint shows.
    HeroAnimationValues currentValues() const;
    // The illustration's own rectangle inside the widget (the rest holds its shadow).
    QRectF frameRect() const;
    // Moves the animation on to the clock's time and asks to repaint what changed.
    void advance();
    // Makes the pictures it paints from now (they are otherwise made just after a change of
    // size, place or theme); false while it has no room.
    bool ensurePictures();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the mock screen's moving parts lie.
    struct Layout;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTimer();
    void paintFrame(QPainter& painter, const QRegion& region);
    // Redraws what is stale of the frame picture.
    void refreshFrameCache();
    // Marks `region` to be drawn again, and repaints it.
    void redraw(const QRegion& region);
    void redrawAll() { redraw(QRegion(rect())); }
    void invalidatePictures();
    bool reduced() const;
    double now() const;
    QRegion movingRegion(const HeroAnimationValues& values) const;
    QRectF pointerRect(const HeroAnimationValues& values) const;
    QTransform cameraTransform(const HeroAnimationValues& values) const;
    bool looksTheSame(const HeroAnimationValues& a, const HeroAnimationValues& b) const;

    std::optional<HeroAnimationValues> m_frozen;
    bool m_forceReduceMotion = false;
    bool m_reduceMotion = false;
    double m_loopDuration = 9;
    double m_loopStart = 0;
    bool m_recPulse = false;
    double m_pulseStart = 0;
    std::function<double()> m_clock;
    QTimer m_timer;
    HeroAnimationValues m_shown;
    double m_shownTime = 0;

    // Pictures made once per size and theme.
    bool m_picturesValid = false;
    bool m_picturesPending = false;
    // The pictures wait for the window's first paint: its flat background shows first, and
    // the window's first frame waits for none of their blurs.
    bool m_windowPainted = false;
    QPixmap m_backdrop;
    QImage m_screen;
    QImage m_flatScreen;
    QImage m_ctaPicture;
    QPixmap m_sheen;
    std::array<QPixmap, 2> m_vignettes;
    std::array<QPixmap, 2> m_sheenAndVignettes;
    std::array<QPixmap, 2> m_reticles;
    QPixmap m_pointer;
    std::array<std::pair<QPointF, QPixmap>, 4> m_edges;
    QPixmap m_ctaGlow;
    QPixmap m_tokenGlow;
    QPixmap m_caretGlow;
    std::unique_ptr<Layout> m_layout;
    // The whole illustration as last drawn, over a clear ground: a repaint from below (the
    // breathing back layer) or of an unchanged part copies it, and only what the animation
    // marked as changed is drawn again into it.
    QImage m_frameCache;
    QRegion m_staleCache;
};

}  // namespace vexelo
