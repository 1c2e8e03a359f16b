/*
 * Paints a row's thumbnail in three layers, from back to front: a translucent rounded tile, the
 * ring if the current pose has one, and the dot. The base class runs the loop and works out the
 * pose; this class supplies the end poses and the colours.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMenuThumbnail.h"

#include <QPainter>

namespace vexelo {

AnimationMenuThumbnail::AnimationMenuThumbnail(const TimelineAnnotationAnimation& animation,
                                               const AnimationEditorPalette& theme, QWidget* parent)
    : AnimationDotPreview(animation, theme, parent) {}

AnimationDotPose AnimationMenuThumbnail::pose(bool phase) const {
    return animationMenuThumbnailPose(animation(), phase);
}

void AnimationMenuThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme().surfacePrimary, 0.5));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);

    const AnimationDotPose dot = currentPose();
    if (dot.ring) {
        // The ring is centred on the widget and ignores the dot's offset, so it stays put even if
        // the dot moves.
        const QPointF centre(width() / 2.0, height() / 2.0);
        const double radius = dot.ring->diameter / 2;
        painter.setPen(QPen(kelvarColorAtOpacity(theme().textPrimary, dot.ring->opacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }
    // paintDot() sets its own pen and brush, so the ring's outline pen does not carry over to the
    // dot.
    paintDot(painter, dotDiameter, kelvarColorAtOpacity(theme().textPrimary, 0.94), dot);
}

}  // namespace vexelo
