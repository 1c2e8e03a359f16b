/*
 * Paints just the moving dot, with no background of its own, so whatever lies behind the widget
 * shows through; the base class supplies the loop and the blended pose.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMiniIcon.h"

#include <QPainter>

namespace vexelo {

AnimationMiniIcon::AnimationMiniIcon(const TimelineAnnotationAnimation& animation,
                                     const AnimationEditorPalette& theme, QWidget* parent)
    : AnimationDotPreview(animation, theme, parent) {}

AnimationDotPose AnimationMiniIcon::pose(bool phase) const {
    return animationMiniIconPose(animation(), phase);
}

void AnimationMiniIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // currentPose() is read anew on every paint, which is what makes the dot move with each tick
    // of the loop.
    paintDot(painter, dotDiameter, kelvarColorAtOpacity(theme().clipLabelText, dotOpacity),
             currentPose());
}

}  // namespace vexelo
