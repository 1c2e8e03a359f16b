#pragma once

// The welcome step's looping illustration of automatic zoom: a mock two-pane recording under a
// camera that travels to the "Try Demo" button and to a line of code, zooms in with a springy
// overshoot, holds and lets go. Decorative: it takes no input and is hidden from screen readers.
//
// It paints from pictures made once per size and theme (the mock screen, the glows, its shadow
// and frame, over which the window's back layer shows), made after the window's first paint;
// animates on a timer at its own rate (at most 30 frames a second, the display's if slower) only
// while it is shown and motion is not reduced (at half that rate but while the camera zooms),
// and repaints only what moved (just the pointer while the camera rests). What moves under the
// camera (the glows, the highlighted token, the caret, the recording dot) is drawn into a picture
// of the mock screen only where it changed, so a frame of the camera's moves copies one picture;
// the caret is drawn again only when it blinks, and the recording dot fades at a lower rate of its
// own.

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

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
    // Milliseconds to the next frame while it animates.
    int frameMilliseconds() const { return m_timer.interval(); }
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
    // The frame to draw: the camera's values and the times of the caret's blink and the dot's
    // fade.
    struct Moment {
        HeroAnimationValues values;
        double caretTime = 0;
        double pulse = 0;
    };
    // What the camera's moving layers show, as drawn into a picture of the mock screen.
    struct SceneState {
        double ctaGlow = 0;
        double tokenFocus = 0;
        double caret = 0;
        double caretBlink = 0;
        double dot = 0;
        bool operator==(const SceneState&) const = default;
    };
    Moment moment() const;
    SceneState sceneState(const Moment& moment) const;
    // The parts of the mock screen (its own coordinates) that differ between two states; all
    // of them from none.
    std::vector<QRectF> sceneChanges(const std::optional<SceneState>& from,
                                     const SceneState& to) const;
    // Draws the moving layers at `state` into `scene` (a copy of `base` at `scale` pixels a
    // point) in `pixels`.
    void composeScene(QImage& scene, const QImage& base, double scale, const QRegion& pixels,
                      const SceneState& state) const;
    void updateTimer();
    void paintFrame(QPainter& painter, const QRegion& region, const Moment& moment,
                    const QImage& scene);
    // Redraws what is stale of the frame picture.
    void refreshFrameCache();
    // Marks `region` to be drawn again, and repaints it.
    void redraw(const QRegion& region);
    // Everything drawn anew, the moving layers too.
    void redrawAll();
    void invalidatePictures();
    bool reduced() const;
    double now() const;
    QRegion movingRegion(const HeroAnimationValues& values) const;
    // Where the mock screen covers the frame wholly, in the widget.
    QRect coveredRect(const HeroAnimationValues& values) const;
    QRectF pointerRect(const HeroAnimationValues& values) const;
    QTransform cameraTransform(const HeroAnimationValues& values) const;
    bool looksTheSame(const HeroAnimationValues& a, const HeroAnimationValues& b) const;
    static bool overlaysTheSame(const HeroAnimationValues& a, const HeroAnimationValues& b);
    // How far the camera moved the frame's farthest corner, in points.
    double cameraShift(const HeroAnimationValues& a, const HeroAnimationValues& b) const;

    std::optional<HeroAnimationValues> m_frozen;
    bool m_forceReduceMotion = false;
    bool m_reduceMotion = false;
    double m_loopDuration = 9;
    double m_loopStart = 0;
    bool m_recPulse = false;
    double m_pulseStart = 0;
    std::function<double()> m_clock;
    QTimer m_timer;
    int m_frameMilliseconds = 33;
    HeroAnimationValues m_shown;
    double m_advancedAt = 0;
    double m_caretTime = 0;
    double m_pulseTime = 0;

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
    std::array<QPixmap, 33> m_pingRings;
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
    // The mock screen with its moving layers, at twice the display's resolution for zoomed
    // frames and at its own for the others, each with the state drawn into it but where it is
    // still to be drawn (in its pixels: what changed out of the camera's view waits until it
    // comes into view); and the state the frame picture shows. None: not drawn yet.
    QImage m_scene;
    QImage m_flatScene;
    std::optional<SceneState> m_sceneDrawn;
    std::optional<SceneState> m_flatSceneDrawn;
    QRegion m_scenePending;
    QRegion m_flatScenePending;
    std::optional<SceneState> m_frameScene;
};

}  // namespace vexelo
