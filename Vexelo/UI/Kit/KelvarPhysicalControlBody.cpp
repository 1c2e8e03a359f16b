/*
 * Draws one bevelled key as a crossfade between an unlit and a lit picture, with a label on top. A
 * caller picks a row of metrics, sizes the key around its label, then paints it with a state whose
 * `on`, `hover` and `pressed` amounts it animates itself; nothing is kept between calls. The
 * painter sinks and shrinks the coordinate system first, then paints the shadow, the background
 * and the label, so they move together. The face rectangle offered to callers repeats the
 * painter's offsets and has to stay in step with them.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

// The face sits 6 inside the key on each side. The lit ring in paintBodyStack is inset by a
// literal 6.35, so changing this value means changing that one too.
constexpr double faceInset = 6;
// Two drops add up when the key is on: the whole key, label included, moves by keyDrop, and the
// face moves by faceDrop on top of that. A fully lit face thus lies 0.1925 + 0.55 = 0.7425 lower
// than an unlit one.
constexpr double keyDrop = 0.1925;
constexpr double faceDrop = 0.55;

double blend(double a, double b, double t) {
    return a + (b - a) * t;
}

// The channels may differ slightly, as in (24, 23, 24), which a single grey level could not give.
QColor rgbGrey(int r, int g, int b) {
    return QColor(r, g, b);
}

// Without NoPen, drawPath would also outline the shape with whatever pen is set. The pen and brush
// stay changed afterwards; drawKey brackets each stack with save and restore, so the label does
// not inherit them.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(kelvarContinuousRoundedRect(rect, radius));
}

// One complete look of the key's background, on or off.
void paintBodyStack(QPainter& painter, const QRectF& key, const KelvarPalette& theme,
                    const KelvarPhysicalControlRadii& radii, bool on, double hover, bool isEnabled,
                    double faceOffset) {
    // Well.
    if (on) {
        fillRounded(
            painter, key, radii.well,
            kelvarTopToBottom(key, {rgbGrey(24, 23, 24), rgbGrey(27, 26, 27), rgbGrey(36, 35, 36),
                                    rgbGrey(53, 52, 53), rgbGrey(76, 75, 76),
                                    rgbGrey(105, 105, 105), rgbGrey(108, 108, 108)}));
    } else {
        fillRounded(painter, key, radii.well,
                    kelvarTopToBottom(key, {kelvarGrey(15), kelvarGrey(50)}));
    }
    // Bezel rim.
    const QRectF rim = key.adjusted(1, 1, -1, -1);
    kelvarStrokeInside(
        painter, rim, radii.rim, 0.75,
        kelvarBottomToTop(rim, {kelvarGrey(62), kelvarGrey(64), kelvarGrey(72), kelvarGrey(80)}));
    const QRectF face =
        key.adjusted(faceInset, faceInset, -faceInset, -faceInset).translated(0, faceOffset);
    // A key 12 or less wide or tall has no room for a face once 6 is taken from both sides. It
    // keeps its well and rim and gets nothing more.
    if (face.width() <= 0 || face.height() <= 0) return;
    const QPainterPath faceShape = kelvarContinuousRoundedRect(face, radii.face);
    // A disabled key that is on keeps the lit face but casts no glow.
    const bool glows = on && isEnabled;
    // The face's four shadows.
    kelvarDrawShadow(painter, faceShape, {kelvarBlack(0.85), 4, QPointF(1, on ? 2.2 : 3)});
    kelvarDrawShadow(painter, faceShape,
                     {kelvarBlack(on ? 0.55 : 0.36), on ? 2.2 : 1.2, QPointF(0, 0)});
    if (glows) {
        kelvarDrawShadow(painter, faceShape,
                         {kelvarColorAtOpacity(theme.physicalControlGlow, blend(0.5, 0.56, hover)),
                          blend(8.5, 10, hover), QPointF(0, 0)});
        // The extra halo fades in from nothing with hover, so at 0 there is nothing to draw.
        if (hover > 0)
            kelvarDrawShadow(
                painter, faceShape,
                {kelvarColorAtOpacity(theme.physicalControlGlow, 0.28 * hover), 12, QPointF(0, 0)});
    }
    // Face.
    if (on) {
        // The lit face is three layers, and their order matters: the opaque-looking base, a
        // highlight at the centre, then a shade that is clear in the middle and darkens outwards.
        // The gradient lengths are fixed, not scaled to the face, so a wider key shows more of the
        // outer colours.
        fillRounded(
            painter, face, radii.face,
            kelvarRadialGradient(
                face.center(), 0, 90,
                {kelvarColorAtOpacity(theme.physicalControlGlow, 0.98), theme.physicalControlAccent,
                 kelvarColorAtOpacity(theme.physicalControlAccent, 0.98),
                 kelvarColorAtOpacity(theme.physicalControlAccent, 0.94)}));
        fillRounded(painter, face, radii.face,
                    kelvarRadialGradient(face.center(), 0, 88,
                                         {kelvarWhite(0.22), Qt::transparent,
                                          kelvarColorAtOpacity(theme.physicalControlGlow, 0.14)}));
        fillRounded(painter, face, radii.face,
                    kelvarRadialGradient(face.center(), 18, 92,
                                         {Qt::transparent, kelvarBlack(0.04), kelvarBlack(0.1)}));
    } else {
        fillRounded(
            painter, face, radii.face,
            kelvarRadialGradient(face.center(), 0, 90,
                                 {kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.92),
                                  theme.physicalControlInactiveStart,
                                  kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.96),
                                  kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.96)}));
        // The glow tint is strongest in the top left corner and fades away from it. The shade
        // after it is clear at the bottom right corner and grows with the distance from there, so
        // it darkens the opposite side.
        fillRounded(
            painter, face, radii.face,
            kelvarRadialGradient(
                face.topLeft(), 0, 90,
                {kelvarColorAtOpacity(theme.physicalControlGlow, 0.22),
                 kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.2), Qt::transparent}));
        fillRounded(painter, face, radii.face,
                    kelvarRadialGradient(face.bottomRight(), 24, 110,
                                         {Qt::transparent, kelvarBlack(0.05), kelvarBlack(0.1)}));
        // The hover tint does not move with the face.
        if (hover > 0) {
            const QRectF tint = key.adjusted(faceInset, faceInset, -faceInset, -faceInset);
            fillRounded(painter, tint, radii.face,
                        kelvarColorAtOpacity(theme.physicalControlAccent, 0.3 * hover));
        }
    }
    // Face rim.
    if (on) {
        kelvarStrokeInside(
            painter, face, radii.face, 0.75,
            kelvarBottomToTop(face, {kelvarColorAtOpacity(theme.physicalControlGlow, 0.34),
                                     kelvarColorAtOpacity(theme.physicalControlActiveStroke, 0.86),
                                     kelvarColorAtOpacity(theme.physicalControlActiveStroke, 0.74),
                                     kelvarColorAtOpacity(theme.physicalControlGlow, 0.24)}));
        // The second ring lies 0.35 inside the face's edge and takes the same offset as the face,
        // so the two outlines stay parallel while the key sinks.
        const QRectF ring = key.adjusted(6.35, 6.35, -6.35, -6.35).translated(0, faceOffset);
        kelvarStrokeInside(
            painter, ring, radii.face, 0.65,
            kelvarColorAtOpacity(theme.physicalControlActiveStroke, blend(0.58, 0.72, hover)));
    } else {
        kelvarStrokeInside(painter, face, radii.face, 0.75,
                           kelvarPhysicalInactiveGradient(theme, 1, face));
    }
}

}  // namespace

// The rows fill the struct by position and all its fields are doubles, so reordering the fields
// would silently swap lengths without a compile error.
KelvarPhysicalControlMetrics kelvarPhysicalControlMetrics(KelvarPhysicalControlSize size) {
    switch (size) {
        case KelvarPhysicalControlSize::small:
            return {12, 11, 13, 14, 8, 30, 108, 30, 2, 1.5};
        case KelvarPhysicalControlSize::regular:
            return {13, 12, 14, 18, 10, 34, 136, 34, 2, 1.5};
        case KelvarPhysicalControlSize::large:
            return {14, 13, 16, 20, 12, 40, 156, 40, 3, 2};
    }
    // Reached only by a value outside the enumerators; it repeats the regular row.
    return {13, 12, 14, 18, 10, 34, 136, 34, 2, 1.5};
}

KelvarPhysicalControlRadii kelvarPhysicalControlRadii(const KelvarPhysicalControlMetrics& metrics,
                                                      KelvarPhysicalControlShape shape) {
    if (shape == KelvarPhysicalControlShape::circle) {
        // Half the nominal height, 17 for the regular size, and used for all three outlines. It
        // comes from the metrics, not from the rectangle painted later, so a key stretched beyond
        // controlHeight keeps this radius.
        const double r = metrics.controlHeight / 2;
        return {r, r, r};
    }
    // The rim lies just inside the well, so its radius is 0.5 smaller: 3 gives 2.5 for the large
    // size. The maximum keeps an outer radius under 0.5 from turning negative.
    return {metrics.outerCornerRadius, std::max(metrics.outerCornerRadius - 0.5, 0.0),
            metrics.innerCornerRadius};
}

// `on` is used as given here, whereas the painter clamps it to 0…1. The pressed scale is not
// included.
QRectF kelvarPhysicalControlFaceRect(const QRectF& keyRect, double on) {
    return keyRect.adjusted(faceInset, faceInset, -faceInset, -faceInset)
        .translated(0, (keyDrop + faceDrop) * on);
}

// Disabled is tested first, so hover has no effect on a disabled label. In between, the opacity
// follows the animation: hover 0.5 gives 0.64 + 0.24 × 0.5 = 0.76.
QColor kelvarPhysicalControlLabelColor(const KelvarPhysicalControlBodyState& state) {
    if (!state.isEnabled) return kelvarBlack(0.45);
    return kelvarBlack(blend(0.64, 0.88, state.hover));
}

// A regular key around a 50 × 16 label is 50 + 2 × 18 = 86 wide and max(34, 16 + 2 × 10) = 36
// tall. minWidth plays no part here, so a caller that wants it has to apply it.
QSizeF kelvarPhysicalControlKeySize(const KelvarPhysicalControlMetrics& metrics, QSizeF labelSize) {
    return {labelSize.width() + 2 * metrics.horizontalPadding,
            std::max(metrics.controlHeight, labelSize.height() + 2 * metrics.verticalPadding)};
}

void paintKelvarPhysicalControlBody(
    QPainter& painter, const QRectF& keyRect, const KelvarPalette& theme,
    const KelvarPhysicalControlMetrics& metrics, KelvarPhysicalControlShape shape,
    const KelvarPhysicalControlBodyState& state,
    const std::function<void(QPainter&, const QRectF& labelRect, const QColor& color)>& label) {
    if (keyRect.isEmpty()) return;
    const KelvarPhysicalControlRadii radii = kelvarPhysicalControlRadii(metrics, shape);
    const double on = std::clamp(state.on, 0.0, 1.0);
    // Both stacks get the same offset, so the two faces coincide during the crossfade.
    const double faceOffset = faceDrop * on;
    const QRectF labelRect = keyRect.adjusted(metrics.horizontalPadding, metrics.verticalPadding,
                                              -metrics.horizontalPadding, -metrics.verticalPadding);
    const auto drawKey = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // At `on` 0.25 the unlit stack is painted at 0.75 and the lit one over it at 0.25; at
        // either end one of them is skipped. Multiplying by the painter's opacity keeps any fade
        // already in force.
        if (on < 1) {
            p.save();
            p.setOpacity(p.opacity() * (1 - on));
            paintBodyStack(p, keyRect, theme, radii, false, state.hover, state.isEnabled,
                           faceOffset);
            p.restore();
        }
        if (on > 0) {
            p.save();
            p.setOpacity(p.opacity() * on);
            paintBodyStack(p, keyRect, theme, radii, true, state.hover, state.isEnabled,
                           faceOffset);
            p.restore();
        }
        // Drawn after both restores, so the label stays at full strength throughout the crossfade.
        // An empty function leaves the key blank.
        if (label) label(p, labelRect, kelvarPhysicalControlLabelColor(state));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole key sinks a little when on and shrinks a hair while pressed.
    painter.translate(0, keyDrop * on);
    const double scale = 1 - 0.004 * std::clamp(state.pressed, 0.0, 1.0);
    // Moving the origin to the centre and back makes the key shrink evenly towards its middle.
    // Fully pressed, a key 136 wide loses 0.544, or 0.272 on each side.
    painter.translate(keyRect.center());
    painter.scale(scale, scale);
    painter.translate(-keyRect.center());
    kelvarDrawShadow(painter, kelvarContinuousRoundedRect(keyRect, radii.well),
                     {kelvarBlack(blend(0.10, 0.14, state.hover)), 3, QPointF(0, 1)});
    // Background and label go through one layer, so the disabled values apply to them as a whole.
    // The drop shadow above is painted outside it and does not take them.
    kelvarDrawLayer(painter, keyRect, 16, state.isEnabled ? 1 : 0.18, state.isEnabled ? 0 : -0.02,
                    1, drawKey);
    painter.restore();
}

QLinearGradient kelvarPhysicalInactiveGradient(const KelvarPalette& theme, double f,
                                               const QRectF& shape) {
    return theme.physicalControlStrokeGradient(f, shape);
}

// The widget must not be null. Focus gained by a click alone does not bring up the ring.
bool kelvarShowsFocusRing(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintKelvarFocusRing(QPainter& painter, const QRectF& rect, double radius,
                          const KelvarPalette& theme) {
    kelvarStrokeInside(painter, rect, radius, 1.5, theme.focusRing);
}

}  // namespace vexelo
