/*
 * Swings a dot between a start pose and a rest pose for as long as the widget is visible. A
 * looping Qt animation serves as both clock and repaint trigger: each tick calls update(), and a
 * subclass's paintEvent is expected to ask currentPose() where the dot is and hand the answer to
 * paintDot(). Subclasses supply the two end poses through pose(). The show and hide events start,
 * pause and resume the clock, so a hidden preview causes no repaints.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPreview.h"

#include <QAbstractAnimation>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace vexelo {

namespace {

// Repeats a 1.2 s cycle for ever and repaints the preview on every tick.
class AnimationPreviewLoop final : public QAbstractAnimation {
public:
    explicit AnimationPreviewLoop(QWidget* target) : QAbstractAnimation(target), m_target(target) {
        setLoopCount(-1);
    }

    // Milliseconds for one full cycle there and back: 2 × 0.6 × 1000 = 1200.
    int duration() const override { return int(2 * animationPreviewHalfCycleSeconds * 1000); }

protected:
    // The time passed in is ignored, because painting reads the loop's own time through
    // currentProgress().
    void updateCurrentTime(int) override { m_target->update(); }

private:
    QWidget* m_target;
};

}  // namespace

AnimationDotPreview::AnimationDotPreview(const TimelineAnnotationAnimation& animation,
                                         const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent),
      m_animation(animation),
      m_theme(theme),
      m_loop(new AnimationPreviewLoop(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AnimationDotPreview::~AnimationDotPreview() = default;

// An equal value returns early without a repaint. A new value changes only the poses; the loop
// keeps its place and does not restart.
void AnimationDotPreview::setAnimation(const TimelineAnnotationAnimation& animation) {
    if (animation == m_animation) return;
    m_animation = animation;
    update();
}

void AnimationDotPreview::setTheme(const AnimationEditorPalette& theme) {
    m_theme = theme;
    update();
}

// The loop time is in milliseconds and wraps every 1200. At 300 ms the dot is halfway out (0.5),
// at 600 ms at rest (1), and at 900 ms halfway back.
double AnimationDotPreview::currentProgress() const {
    if (!m_phase) return 0;
    return animationPreviewLoopProgress(m_loop->currentLoopTime() / 1000.0);
}

AnimationDotPose AnimationDotPreview::currentPose() const {
    if (!m_phase) return pose(false);
    return interpolatedAnimationDotPose(pose(false), pose(true), currentProgress());
}

void AnimationDotPreview::paintDot(QPainter& painter, double diameter, const QColor& color,
                                   const AnimationDotPose& pose) const {
    const QPointF centre(width() / 2.0 + pose.offsetX, height() / 2.0 + pose.offsetY);
    // A negative scale counts as 0, so the radius cannot go below zero.
    const double radius = diameter * std::max(pose.scale, 0.0) / 2;
    const QColor fill = kelvarColorAtOpacity(color, std::clamp(pose.opacity, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    if (pose.blurRadius <= 0) {
        painter.setBrush(fill);
        painter.drawEllipse(centre, radius, radius);
        return;
    }
    // A soft edge as wide as the blur radius stands in for a true blur of a disc.
    const double outer = radius + pose.blurRadius;
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, fill);
    // The colour is solid up to radius minus blur and fades out at radius plus blur. With radius 3
    // and blur 1, outer is 4, the solid part ends at stop 2 / 4 = 0.5 and the edge is gone at 1. A
    // blur wider than the radius starts the fade at the centre.
    gradient.setColorAt(std::max(0.0, radius - pose.blurRadius) / outer, fill);
    gradient.setColorAt(1, kelvarColorAtOpacity(fill, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

void AnimationDotPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_phase = true;
    if (m_loop->state() == QAbstractAnimation::Paused)
        m_loop->resume();
    else if (m_loop->state() == QAbstractAnimation::Stopped)
        m_loop->start();
}

// Pausing instead of stopping keeps the loop time, so the next showEvent resumes the dot where it
// left off.
void AnimationDotPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_loop->state() == QAbstractAnimation::Running) m_loop->pause();
}

}  // namespace vexelo
