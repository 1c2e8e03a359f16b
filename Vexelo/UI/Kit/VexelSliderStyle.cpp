/*
 * Computes the slider's geometry and paints its track, its thumb and the thumb's shadow from plain
 * numbers and a palette; no slider state is held here. Value to position and position to value
 * share one travel, the width less the thumb's, so the two directions agree. The thumb's shapes
 * are given in a fixed design box and stretched to the target rect on each axis. The thumb's
 * shadow is blurred into a kept picture, which later paints only place.
 */
#include "Vexelo/UI/Kit/VexelSliderStyle.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

// The thumb's design box; every polygon below is in its units.
constexpr double thumbDesignWidth = 56.36;
constexpr double thumbDesignHeight = 28.73;
constexpr double grooveEndInset = 12;

// Black at the top and greys towards the bottom make the edge look sunk into the surface. The
// groove and its fill both use it.
QLinearGradient grooveBevel(const QRectF& rect) {
    return kelvarTopToBottom(rect, {Qt::black, Qt::black, kelvarGreyF(0.21), kelvarGreyF(0.37),
                                    kelvarGreyF(0.49), kelvarGreyF(0.46), kelvarGreyF(0.47)});
}

// The origin is added after scaling, so the points are relative to the thumb's top left corner
// whatever its size.
QPolygonF designPolygon(std::initializer_list<QPointF> points, double sx, double sy,
                        QPointF origin) {
    QPolygonF polygon;
    for (const QPointF& p : points) polygon << origin + QPointF(p.x() * sx, p.y() * sy);
    return polygon;
}

QRectF grooveRect(const QRectF& rect, double grooveHeight) {
    return {rect.left() + grooveEndInset, rect.center().y() - grooveHeight / 2,
            std::max(0.0, rect.width() - 2 * grooveEndInset), grooveHeight};
}

void paintTrackBody(QPainter& painter, const QRectF& rect, double grooveHeight, double progress,
                    bool isEnabled, const KelvarPalette& theme) {
    const QRectF groove = grooveRect(rect, grooveHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(kelvarCapsule(groove));
    kelvarStrokeInside(painter, groove, grooveHeight / 2, 0.5, grooveBevel(groove));

    // Uses the same end insets as the groove, so full progress ends where the groove ends: a rect
    // 200 wide has a groove of 176, and progress 0.5 fills 88 of it.
    const double fillWidth = progress * std::max(1.0, rect.width() - 2 * grooveEndInset);
    // Written as a negation so that a progress that is not a number stops here too. It returns
    // before the save below, which keeps save and restore paired.
    if (!(fillWidth > 0)) return;
    const QRectF fill(groove.left(), groove.top(), fillWidth, grooveHeight);
    painter.save();
    // The fill's glow shows only in the corners of its own rectangle, beside the rounded ends.
    painter.setClipRect(fill, Qt::IntersectClip);
    const QPainterPath capsule = kelvarCapsule(fill);
    if (isEnabled)
        kelvarDrawShadow(painter, capsule,
                         {kelvarColorAtOpacity(theme.physicalControlGlow, 0.28), 2.8, QPointF()});
    QLinearGradient gradient(fill.center().x(), fill.top(), fill.center().x(), fill.bottom());
    if (isEnabled) {
        gradient.setColorAt(0, kelvarColorAtOpacity(theme.physicalSliderTrackStart, 0.98));
        gradient.setColorAt(0.24, kelvarColorAtOpacity(theme.physicalControlAccent, 0.94));
        gradient.setColorAt(0.58, kelvarColorAtOpacity(theme.physicalSliderTrackEnd, 0.98));
        gradient.setColorAt(1, kelvarColorAtOpacity(theme.physicalSliderTrackStart, 0.9));
    } else {
        gradient.setColorAt(0, kelvarGreyF(0.34));
        gradient.setColorAt(0.24, kelvarGreyF(0.44));
        gradient.setColorAt(0.58, kelvarGreyF(0.56));
        gradient.setColorAt(1, kelvarGreyF(0.42));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(capsule);
    kelvarStrokeInside(painter, fill, grooveHeight / 2, 0.75, grooveBevel(fill));
    // A last sheen over the bevel, fading to transparent. It lies on the same capsule, so the
    // fill's outline does not change.
    painter.setBrush(
        isEnabled ? kelvarTopToBottom(fill, {kelvarWhite(0.18),
                                             kelvarColorAtOpacity(theme.physicalControlGlow, 0.08),
                                             Qt::transparent})
                  : kelvarTopToBottom(fill, {kelvarWhite(0.08), Qt::transparent, Qt::transparent}));
    painter.drawPath(capsule);
    painter.restore();
}

}  // namespace

QSizeF VexelSliderGeometry::minimumSize() const {
    // The control is at least 14 taller than its thumb: a thumb height of 24 with a track height
    // of 30 gives 38.
    return {minimumControlWidth, std::max(trackHeight, thumbSize.height() + 14)};
}

double VexelSliderGeometry::travel(double width) const {
    // A width below the minimum counts as the minimum. The floor of 1 keeps valueAt from dividing
    // by zero when the thumb is as wide as the control.
    return std::max(1.0, std::max(width, minimumControlWidth) - thumbSize.width());
}

// Gives the thumb's leading edge, not its centre; valueAt makes up for the difference by taking
// off half the thumb.
double VexelSliderGeometry::thumbX(double width, double value, double lower, double upper) const {
    return travel(width) * vexelSliderProgress(value, lower, upper);
}

double VexelSliderGeometry::valueAt(double x, double width, double lower, double upper) const {
    // Takes x as the thumb's centre. With a thumb of 40, a travel of 100 and a range of 0 to 10, x
    // = 70 gives 0.5 and so the value 5; thumbX puts 5 at 50, whose centre is 70 again.
    double f = (x - thumbSize.width() / 2) / travel(width);
    // The negated test also catches an x that is not a number, which then gives the lower bound.
    if (!(f > 0)) f = 0;
    if (f > 1) f = 1;
    return lower + (upper - lower) * f;
}

double vexelSliderProgress(double value, double lower, double upper) {
    // The floor keeps an empty or reversed range from dividing by zero or turning the sign; a
    // value equal to both bounds gives 0.
    double p = (value - lower) / std::max(0.0001, upper - lower);
    if (!(p > 0)) p = 0;  // also a value that is not a number
    return std::min(1.0, p);
}

VexelSliderThumbLine vexelSliderThumbLine(QSizeF size) {
    const double sx = size.width() / thumbDesignWidth;
    const double sy = size.height() / thumbDesignHeight;
    VexelSliderThumbLine layout;
    // These rects are relative to the thumb's top left, so the painter has to translate them. The
    // edge covers the line's leading side, and the glint starts where the line ends, at 24.84 +
    // 4.11 = 28.95.
    layout.line = QRectF(24.84 * sx, 0.34 * sy, 4.11 * sx, 24.15 * sy);
    // The smaller scale sets the radius, so a thumb stretched along one axis does not get larger
    // corners.
    layout.lineCornerRadius = 1.2 * std::min(sx, sy);
    // The edge and the glint never thin out below 0.8 and 0.6, whatever the scale.
    layout.edge = QRectF(layout.line.left(), layout.line.top(), std::max(0.8, 0.55 * sx),
                         layout.line.height());
    layout.glint = QRectF(28.95 * sx, 0, std::max(0.6, 0.16 * sx), 24.15 * sy);
    return layout;
}

void paintVexelSliderTrack(QPainter& painter, const QRectF& rect, double grooveHeight,
                           double progress, bool isEnabled, const KelvarPalette& theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The track casts the groove's shadow: the fill lies inside the groove, so the shadow is the
    // same at every value and is blurred once, not at every step of a drag.
    kelvarDrawShadow(painter, kelvarCapsule(grooveRect(rect, grooveHeight)),
                     {kelvarBlack(0.2), 1.6, QPointF(0, 1)});
    // Comes after the shadow so that the groove lies over it.
    paintTrackBody(painter, rect, grooveHeight, progress, isEnabled, theme);
    painter.restore();
}

void paintVexelSliderThumb(QPainter& painter, const QRectF& rect, bool isEnabled,
                           const KelvarPalette& theme) {
    const double sx = rect.width() / thumbDesignWidth;
    const double sy = rect.height() / thumbDesignHeight;
    const QPointF o = rect.topLeft();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto fill = [&](std::initializer_list<QPointF> points, const QColor& color) {
        painter.setBrush(color);
        painter.drawPolygon(designPolygon(points, sx, sy, o), Qt::WindingFill);
    };
    // The parts are painted from back to front, so their order matters. This black base reaches
    // down to 28.73 and the grey body over it only to 25.15, which leaves a dark strip up to 3.58
    // units high below the body.
    fill({{56.36, 28.73}, {0, 28.73}, {0, 4}, {2.57, 3}, {54.61, 3}, {56.36, 4}}, Qt::black);
    fill({{54.61, 25.15},
          {32.52, 25.15},
          {29.95, 24.15},
          {23.84, 24.15},
          {21.27, 25.15},
          {0, 25.15},
          {0, 2},
          {2.57, 1},
          {54.61, 1}},
         kelvarGreyF(0.16));
    fill({{23.84, 24.15}, {21.27, 25.15}, {21.27, 1}, {23.84, 0}}, kelvarGreyF(0.34));
    QColor rightWall = Qt::black;
    rightWall.setAlphaF(0.95f);
    fill({{32.52, 25.15}, {29.95, 24.15}, {29.95, 0}, {32.52, 1}}, rightWall);
    fill({{2.57, 25.15}, {0, 26.15}, {0, 2}, {2.57, 1}}, kelvarGreyF(0.34));
    // The floor of the middle channel. The dent in its top side, from 24.84 to 28.95, is exactly
    // as wide as the accent line painted over it next.
    fill({{29.95, 24.15},
          {23.84, 24.15},
          {23.84, 0},
          {24.84, 0},
          {24.84, 0.5},
          {28.95, 0.5},
          {28.95, 0},
          {29.95, 0}},
         kelvarGreyF(0.15));

    const VexelSliderThumbLine layout = vexelSliderThumbLine(rect.size());
    const QRectF line = layout.line.translated(o);
    painter.setBrush(isEnabled ? theme.physicalControlAccent : kelvarGreyF(0.52));
    painter.drawPath(kelvarContinuousRoundedRect(line, layout.lineCornerRadius));

    const QRectF edge = layout.edge.translated(o);
    painter.setBrush(isEnabled
                         ? kelvarLeadingToTrailing(
                               edge, {kelvarColorAtOpacity(theme.physicalSliderTrackStart, 0.95),
                                      theme.physicalSliderTrackStart,
                                      kelvarColorAtOpacity(theme.physicalSliderTrackEnd, 0.7),
                                      kelvarColorAtOpacity(theme.physicalSliderTrackEnd, 0.95)})
                         : kelvarLeadingToTrailing(edge, {kelvarGreyF(0.31), kelvarGreyF(0.37),
                                                          kelvarGreyF(0.45), kelvarGreyF(0.53)}));
    // Painted after the line because it covers the line's leading side; the other way round the
    // line would hide it.
    painter.drawRect(edge);

    const QRectF glint = layout.glint.translated(o);
    painter.setBrush(kelvarWhite(isEnabled ? 0.55 : 0.18));
    painter.drawRect(glint);
    painter.restore();
}

namespace {

// Draws a small, nearly sharp ellipse and then a wider, softer one, both centred on the frame
// before their offsets. Their sizes are fixed and do not follow the frame. Dragging darkens both
// and blurs the wider one more.
void paintThumbShadowEllipses(QPainter& painter, const QRectF& rect, bool isDragging) {
    painter.setRenderHint(QPainter::Antialiasing);
    const auto ellipse = [&](QSizeF size, const QColor& color, double blur, QPointF offset) {
        QPainterPath path;
        path.addEllipse(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size));
        kelvarDrawShadow(painter, path, {color, blur, offset});
    };
    ellipse({34, 2.6}, kelvarBlack(isDragging ? 0.34 : 0.26), 0.4, {0.2, 2.4});
    ellipse({44, 4.4}, kelvarBlack(isDragging ? 0.32 : 0.24), isDragging ? 2.1 : 1.7, {0.9, 3.4});
}

// Room around the shadow's frame for the widest ellipse, its blur and its offset.
constexpr double thumbShadowMargin = 12;

}  // namespace

QImage vexelSliderThumbShadowPicture(QSizeF frameSize, bool isDragging, double scale) {
    // The thumb moves by fractions of a pixel at every drag step; a shadow keyed by its exact
    // place would be blurred again at each, so the slider's is blurred once per look.
    struct Entry {
        QSizeF size;
        bool isDragging;
        double scale;
        QImage picture;
    };
    // One list for the whole process, without a lock, so the calls have to come from a single
    // thread.
    static std::vector<Entry> pictures;
    for (const Entry& entry : pictures)
        if (entry.size == frameSize && entry.isDragging == isDragging && entry.scale == scale)
            return entry.picture;
    const QSizeF area = frameSize + QSizeF(2 * thumbShadowMargin, 2 * thumbShadowMargin);
    // The size is in pixels: a frame of 56 by 28 at scale 2 gives (56 + 24) × 2 = 160 by (28 + 24)
    // × 2 = 104.
    QImage picture(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the ellipses below are drawn in points and come out at the device's
    // resolution.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        paintThumbShadowEllipses(
            painter, QRectF(QPointF(thumbShadowMargin, thumbShadowMargin), frameSize), isDragging);
    }
    // At most eight looks are kept and the earliest made goes first, even if it was used lately.
    // QImage shares its data by reference count, so a picture already handed out outlives its
    // entry.
    if (pictures.size() >= 8) pictures.erase(pictures.begin());
    pictures.push_back({frameSize, isDragging, scale, picture});
    return picture;
}

void paintVexelSliderThumbShadow(QPainter& painter, const QRectF& rect, bool isDragging) {
    const QPaintDevice* device = painter.device();
    const double scale = device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
    // The picture holds its frame one margin in from the corner; moving it back by that margin
    // puts the frame exactly on the thumb's rect.
    painter.drawImage(rect.topLeft() - QPointF(thumbShadowMargin, thumbShadowMargin),
                      vexelSliderThumbShadowPicture(rect.size(), isDragging, scale));
}

}  // namespace vexelo
