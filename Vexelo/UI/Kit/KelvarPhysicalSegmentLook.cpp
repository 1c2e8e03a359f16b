/*
 * Builds the look of a segmented control from stacked QPainter layers: shadows first, then
 * gradient fills, then thin lines. The public functions save the painter, change it and restore
 * it, so nothing they set reaches the caller. The two key faces are drawn by local helpers inside
 * kelvarDrawLayer, which is also given the dulled look of a disabled key. paintKelvarSegmentFace
 * joins the parts for one key: it cross-fades the two faces by `state.active`, lets the caller
 * draw the label, and puts the rim on last.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentLook.h"

#include <QPainter>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

// Shared by the faces, their shadows, the seam clip and the rim, so that their corners coincide.
// The well and the overflow fade use 2 instead.
constexpr double segmentRadius = 1.5;
// Handed to kelvarDrawLayer in place of 1 and 0 when a key is disabled, so the face painters need
// no disabled case of their own. The rim is drawn outside that layer and dims itself.
constexpr double disabledSaturation = 0.18;
constexpr double disabledBrightness = -0.02;

// Does not clamp `t`: 0 gives `a`, 1 gives `b`, and values outside that range overshoot. mix(8.5,
// 10, 0.5) is 9.25.
double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Leaves its pen and brush set on the painter, so code that draws afterwards must choose its own.
void fillSegment(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(kelvarContinuousRoundedRect(rect, segmentRadius));
}

void paintInactiveFace(QPainter& painter, const QRectF& rect, const KelvarPalette& theme,
                       double hover, double shadowMaskBottomExtension) {
    const QPainterPath shape = kelvarContinuousRoundedRect(rect, segmentRadius);
    // The body's shadows show below the key only, never over its neighbours or above it.
    if (shadowMaskBottomExtension > 0) {
        painter.save();
        // Only the bottom edge moves: a key 24 high with an extension of 8 gets a clip 32 high,
        // with the same top and sides. Intersecting keeps whatever clip the caller had set, and
        // the restore lifts this one before the fills.
        painter.setClipRect(rect.adjusted(0, 0, 0, shadowMaskBottomExtension), Qt::IntersectClip);
        kelvarDrawShadow(painter, shape, {kelvarBlack(0.42), 3.2, QPointF(0, 2.4)});
        kelvarDrawShadow(painter, shape, {kelvarBlack(0.24), 0.9, QPointF(0, 0)});
        painter.restore();
    }
    // The nearly opaque base comes first; the glow and the edge darkening after it are faint
    // washes that need it underneath.
    fillSegment(
        painter, rect,
        kelvarRadialGradient(rect.center(), 0, 90,
                             {kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.92),
                              theme.physicalControlInactiveStart,
                              kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.96),
                              kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.96)}));
    fillSegment(painter, rect,
                kelvarRadialGradient(rect.topLeft(), 0, 90,
                                     {kelvarColorAtOpacity(theme.physicalControlGlow, 0.22),
                                      kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.2),
                                      Qt::transparent}));
    fillSegment(painter, rect,
                kelvarRadialGradient(rect.bottomRight(), 24, 110,
                                     {Qt::transparent, kelvarBlack(0.05), kelvarBlack(0.1)}));
    // Laid over all the other fills, so the tint colours the finished face; at hover 0.5 its
    // opacity is 0.15.
    if (hover > 0)
        fillSegment(painter, rect, kelvarColorAtOpacity(theme.physicalControlAccent, 0.3 * hover));
}

// Draws the band into an image of its own, blurs it there and puts it back over the key, clipped
// to the key's shape.
void paintSeam(QPainter& painter, const QRectF& rect, KelvarFadeEdge edge) {
    // The band is at most 10 wide and never wider than the key. It is inset by 2 at top and
    // bottom, so a key 4 high or less has no band and returns below.
    const double width = std::min(10.0, rect.width());
    const QRectF band =
        edge == KelvarFadeEdge::leading
            ? QRectF(rect.left(), rect.top() + 2, width, rect.height() - 4)
            : QRectF(rect.right() - width, rect.top() + 2, width, rect.height() - 4);
    if (band.height() <= 0) return;
    // `outer` lies on the key's edge and `inner` towards its middle. Swapping the points lets one
    // colour list, dark to transparent, serve both edges.
    const QPointF outer = edge == KelvarFadeEdge::leading
                              ? QPointF(band.left(), band.center().y())
                              : QPointF(band.right(), band.center().y());
    const QPointF inner = edge == KelvarFadeEdge::leading ? QPointF(band.right(), band.center().y())
                                                          : QPointF(band.left(), band.center().y());
    const QLinearGradient gradient =
        kelvarLinearGradient(outer, inner, {kelvarBlack(0.18), kelvarBlack(0.08), Qt::transparent});
    // A blurred band: its blur is the shadow of a band of the same gradient, drawn in place.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Room for the blur to spread into; without it the soft edge would be cut off at the image's
    // border. A band of 10 by 26 gives an area of 16 by 32, which is 32 by 64 pixels at a scale of
    // 2.
    const double margin = 3;
    const QRectF area = band.adjusted(-margin, -margin, margin, margin);
    QImage layer(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the margin is not painted below, so it has to
    // be cleared first.
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the blur works on the image.
        QPainter p(&layer);
        // Together these two map the key's coordinates to image pixels: the area's top left lands
        // on pixel 0, 0, so `band` and `gradient` can be used unchanged.
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        p.fillRect(band, gradient);
    }
    kelvarBlur(layer, 1.2 * scale);
    // Set only after painting: a QPainter opened on an image that already has a ratio applies it
    // itself, and the scaling above would then count twice. From here on the image draws at its
    // logical size.
    layer.setDevicePixelRatio(scale);
    painter.save();
    // The seam stays on the key's face.
    painter.setClipPath(kelvarContinuousRoundedRect(rect, segmentRadius), Qt::IntersectClip);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

// The dark shadows go down first, the two glows over them, then the fills; the seams come last so
// that they darken the lit face.
void paintActiveFace(QPainter& painter, const QRectF& rect, const KelvarPalette& theme,
                     double hover, bool leadingSeam, bool trailingSeam) {
    const QPainterPath shape = kelvarContinuousRoundedRect(rect, segmentRadius);
    kelvarDrawShadow(painter, shape, {kelvarBlack(0.38), 2.2, QPointF(0, 1.4)});
    kelvarDrawShadow(painter, shape, {kelvarBlack(0.22), 0.9, QPointF(0, 0)});
    // Hover makes both glows stronger and larger: at 0.5 this one has opacity 0.53 and size 9.25.
    kelvarDrawShadow(painter, shape,
                     {kelvarColorAtOpacity(theme.physicalControlGlow, mix(0.5, 0.56, hover)),
                      mix(8.5, 10, hover), QPointF(0, 0)});
    kelvarDrawShadow(painter, shape,
                     {kelvarColorAtOpacity(theme.physicalControlGlow, mix(0.14, 0.2, hover)),
                      mix(10, 12, hover), QPointF(0, 0)});
    fillSegment(painter, rect,
                kelvarRadialGradient(rect.center(), 0, 90,
                                     {kelvarColorAtOpacity(theme.physicalControlGlow, 0.98),
                                      theme.physicalControlAccent,
                                      kelvarColorAtOpacity(theme.physicalControlAccent, 0.98),
                                      kelvarColorAtOpacity(theme.physicalControlAccent, 0.94)}));
    fillSegment(painter, rect,
                kelvarRadialGradient(rect.center(), 0, 88,
                                     {kelvarWhite(0.22), Qt::transparent,
                                      kelvarColorAtOpacity(theme.physicalControlGlow, 0.14)}));
    fillSegment(painter, rect,
                kelvarRadialGradient(rect.center(), 18, 92,
                                     {Qt::transparent, kelvarBlack(0.04), kelvarBlack(0.1)}));
    if (leadingSeam) paintSeam(painter, rect, KelvarFadeEdge::leading);
    if (trailingSeam) paintSeam(painter, rect, KelvarFadeEdge::trailing);
}

}  // namespace

void paintKelvarPhysicalSegmentedBackground(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath well = kelvarContinuousRoundedRect(rect, 2);
    kelvarDrawShadow(painter, well, {kelvarBlack(0.1), 3, QPointF(0, 1)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarTopToBottom(rect, {kelvarGrey(9), kelvarGrey(36)}));
    painter.drawPath(well);
    // The gradient is built from this inset rectangle too, so that its ends match the line it
    // colours.
    const QRectF rim = rect.adjusted(1, 1, -1, -1);
    kelvarStrokeInside(
        painter, rim, 1.5, 0.75,
        kelvarBottomToTop(rim, {kelvarGrey(52), kelvarGrey(56), kelvarGrey(64), kelvarGrey(72)}));
    painter.restore();
}

void paintKelvarPhysicalSegmentedInactiveSegment(QPainter& painter, const QRectF& rect,
                                                 const KelvarPalette& theme, bool isEnabled,
                                                 double hover, double shadowMaskBottomExtension) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The face is drawn on `p`, the painter the layer passes in, and not on `painter`; otherwise
    // the disabled look would miss it.
    kelvarDrawLayer(painter, rect, 12, isEnabled ? 1 : disabledSaturation,
                    isEnabled ? 0 : disabledBrightness, 1, [&](QPainter& p) {
                        paintInactiveFace(p, rect, theme, hover, shadowMaskBottomExtension);
                    });
    painter.restore();
}

void paintKelvarPhysicalSegmentedActiveSegment(QPainter& painter, const QRectF& rect,
                                               const KelvarPalette& theme, bool isEnabled,
                                               double hover, bool showsLeadingSeamShadow,
                                               bool showsTrailingSeamShadow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    kelvarDrawLayer(painter, rect, 24, isEnabled ? 1 : disabledSaturation,
                    isEnabled ? 0 : disabledBrightness, 1, [&](QPainter& p) {
                        paintActiveFace(p, rect, theme, hover, showsLeadingSeamShadow,
                                        showsTrailingSeamShadow);
                    });
    painter.restore();
}

void paintKelvarPhysicalSegmentedStroke(QPainter& painter, const QRectF& rect,
                                        const KelvarPalette& theme, bool isEnabled, double active,
                                        double hover) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    kelvarStrokeInside(painter, rect, segmentRadius, 0.75,
                       theme.physicalControlStrokeGradient(isEnabled ? 1 : 0.42, rect));
    if (active > 0) {
        // Scales all four stops of the lit line. The 0.72 stop comes to about 0.27 at rest and
        // 0.37 under the pointer; a disabled key stays at 0.22 and ignores hover.
        const double k = isEnabled ? mix(0.38, 0.52, hover) : 0.22;
        const QRectF line = rect.adjusted(0.35, 0.35, -0.35, -0.35);
        // setOpacity replaces the old value, so it is multiplied in to keep a fade set by the
        // caller: 0.8 outside with `active` 0.5 gives 0.4.
        painter.setOpacity(painter.opacity() * active);
        kelvarStrokeInside(
            painter, line, segmentRadius, mix(0.45, 0.55, hover),
            kelvarBottomToTop(line,
                              {kelvarColorAtOpacity(theme.physicalControlGlow, 0.24 * k),
                               kelvarColorAtOpacity(theme.physicalControlActiveStroke, 0.72 * k),
                               kelvarColorAtOpacity(theme.physicalControlActiveStroke, 0.58 * k),
                               kelvarColorAtOpacity(theme.physicalControlGlow, 0.16 * k)}));
    }
    painter.restore();
}

void paintKelvarPhysicalSegmentedOverflowFade(QPainter& painter, const QRectF& rect,
                                              KelvarFadeEdge edge) {
    QColor dark = kelvarGrey(30);
    dark.setAlphaF(0.96f);
    // The same grey as `dark`, so only the opacity changes along the strip. The dark end is always
    // the outer one.
    QColor clear = kelvarGrey(30);
    clear.setAlphaF(0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge == KelvarFadeEdge::leading
                         ? kelvarLeadingToTrailing(rect, {dark, clear})
                         : kelvarLeadingToTrailing(rect, {clear, dark}));
    painter.drawPath(kelvarContinuousRoundedRect(rect, 2));
    painter.restore();
}

void paintKelvarSegmentFace(QPainter& painter, const QRectF& rect, const KelvarPalette& theme,
                            const KelvarSegmentFaceState& state,
                            const std::function<void(QPainter&)>& label) {
    painter.save();
    // Moves the faces, label and rim together: -0.4 at `active` 0, -0.2 at 0.5 and 0 at 1.
    painter.translate(0, -kelvarSegmentRaise * (1 - state.active));
    if (state.active < 1) {
        painter.save();
        // In mid-animation both faces are drawn: at `active` 0.3 this one has 0.7 of the opacity
        // and the lit one 0.3. At either end one of them is skipped. The inner restores keep the
        // fade off the label.
        painter.setOpacity(painter.opacity() * (1 - state.active));
        paintKelvarPhysicalSegmentedInactiveSegment(painter, rect, theme, state.isEnabled,
                                                    state.hover, state.shadowMaskBottomExtension);
        painter.restore();
    }
    if (state.active > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * state.active);
        paintKelvarPhysicalSegmentedActiveSegment(painter, rect, theme, state.isEnabled,
                                                  state.hover, state.showsLeadingSeamShadow,
                                                  state.showsTrailingSeamShadow);
        painter.restore();
    }
    // Calling an empty std::function throws, so a key without a label may pass none.
    if (label) label(painter);
    paintKelvarPhysicalSegmentedStroke(painter, rect, theme, state.isEnabled, state.active,
                                       state.hover);
    painter.restore();
}

}  // namespace vexelo
