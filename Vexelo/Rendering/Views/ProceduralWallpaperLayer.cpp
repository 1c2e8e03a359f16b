/*
 * Draws the procedural wallpapers with a QPainter, one method for each style. paint clips to the
 * layer and picks the style; image wraps it for an offscreen picture. Most styles fill a gradient
 * from the first two palette colours and then lay translucent shapes over it in Screen mode, while
 * the ripple is computed as an image and scaled up. Shape geometry is given as fractions of the
 * layer size, with variation taken from the seed and movement from the phase, so painting keeps no
 * state between calls.
 */
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "Vexelo/Rendering/States/ProceduralWallpaperHash.h"
#include "Vexelo/Rendering/Views/FoldedPlaneShape.h"
#include "Vexelo/Rendering/Views/LiquidRippleEffect.h"
#include "Vexelo/Rendering/Views/WallpaperLayerEffects.h"
#include "Vexelo/Rendering/Views/WaveBand.h"

namespace vexelo {

namespace {

// The ripple is smooth, so it is worked out on a grid no finer than this and smoothed up.
constexpr int liquidRippleMaxGridSide = 640;

QColor wallpaperColor(const TimelineRGBAColor& color) {
    const TimelineRGBAColor c = color.clamped();
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                            static_cast<float>(c.b), static_cast<float>(c.a));
}

// "c2 at 0.46": the colour with its opacity multiplied.
QColor wallpaperTinted(QColor color, double opacity) {
    // Multiplies instead of replacing, so a colour that is already translucent stays so: the
    // default fourth colour at 0.55, tinted by 0.48, ends at 0.264.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

double wallpaperClamp(double value, double lo, double hi) {
    return std::min(std::max(value, lo), hi);
}

// The end points are in points of the layer, not fractions. Past them the gradient holds its end
// colours, so the whole rectangle is covered whatever the direction.
void fillWallpaperGradient(QPainter& painter, const QSizeF& size, QPointF from, QPointF to,
                           const QColor& start, const QColor& end) {
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter.fillRect(QRectF(QPointF(), size), gradient);
}

void fillWallpaperShape(QPainter& painter, const ProceduralWallpaperShape& shape, bool ellipse) {
    painter.save();
    // Moves the origin to the shape's centre and only then rotates, so the shape turns about
    // itself; the other order would swing it around the layer's corner.
    painter.translate(shape.center);
    painter.rotate(shape.rotationDegrees);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape.color);
    const QRectF frame(-shape.size.width() / 2, -shape.size.height() / 2, shape.size.width(),
                       shape.size.height());
    if (ellipse)
        painter.drawEllipse(frame);
    else
        painter.drawRoundedRect(frame, shape.cornerRadius, shape.cornerRadius);
    painter.restore();
}

// The box a shape covers once rotated and placed.
QRectF wallpaperShapeBounds(const ProceduralWallpaperShape& shape) {
    // Must place the shape exactly as fillWallpaperShape does, or the bounds would miss part of
    // the drawing. A 100 by 40 shape turned by 90 degrees gets a box 40 wide and 100 high.
    QTransform placement;
    placement.translate(shape.center.x(), shape.center.y());
    placement.rotate(shape.rotationDegrees);
    return placement.mapRect(QRectF(-shape.size.width() / 2, -shape.size.height() / 2,
                                    shape.size.width(), shape.size.height()));
}

// What a shape and its drop shadow (blurred by `blur`, moved down by `drop`) can touch.
QRectF withWallpaperDropShadow(const QRectF& bounds, double blur, double drop) {
    // A blur reaches three radii, and rounding to its coarse grid up to one more.
    const double reach = 4 * blur;
    // With a blur of 25 and a drop of 18 the reach is 100, so the shadow's box starts 82 above the
    // shape's, ends 118 below it and goes 100 past each side. Uniting it with the shape's own box
    // keeps both covered.
    return bounds.united(bounds.translated(0, drop).adjusted(-reach, -reach, reach, reach));
}

}  // namespace

// Missing colours are filled in by position and those past the fourth are ignored. Given two
// colours, c0 and c1 come from the list and c2 and c3 from the defaults; an empty list gives all
// four defaults.
ProceduralWallpaperPalette ProceduralWallpaperPalette::from(
    const std::vector<TimelineRGBAColor>& colors) {
    const TimelineRGBAColor defaults[4] = {
        {0.18, 0.16, 0.28, 1}, {0.68, 0.58, 0.92, 1}, {0.95, 0.72, 0.58, 1}, {1, 1, 1, 0.55}};
    QColor c[4];
    for (std::size_t i = 0; i < 4; ++i)
        c[i] = wallpaperColor(i < colors.size() ? colors[i] : defaults[i]);
    return {c[0], c[1], c[2], c[3]};
}

ProceduralWallpaperLayer::ProceduralWallpaperLayer() = default;
ProceduralWallpaperLayer::ProceduralWallpaperLayer(TimelineProceduralWallpaperStyle style,
                                                   std::vector<TimelineRGBAColor> colors,
                                                   double seed, double phase)
    : style(style), colors(std::move(colors)), seed(seed), phase(phase) {}
ProceduralWallpaperLayer::ProceduralWallpaperLayer(const ProceduralWallpaperLayer&) = default;
ProceduralWallpaperLayer::ProceduralWallpaperLayer(ProceduralWallpaperLayer&&) noexcept = default;
ProceduralWallpaperLayer& ProceduralWallpaperLayer::operator=(const ProceduralWallpaperLayer&) =
    default;
ProceduralWallpaperLayer& ProceduralWallpaperLayer::operator=(ProceduralWallpaperLayer&&) noexcept =
    default;
ProceduralWallpaperLayer::~ProceduralWallpaperLayer() = default;
bool ProceduralWallpaperLayer::operator==(const ProceduralWallpaperLayer&) const = default;

// A seed or phase that is not finite would put every shape nowhere; it draws as 0.
double ProceduralWallpaperLayer::hash(double n) const {
    return proceduralWallpaperHash(n, std::isfinite(seed) ? seed : 0);
}

// Turns a hash between 0 and 1 into an offset between -r and r: a hash of 0.75 with r = 0.1 gives
// 0.05. The same n gives the same offset for a given seed, which is why callers pass a different n
// for each quantity.
double ProceduralWallpaperLayer::jitter(double n, double r) const {
    return (hash(n) - 0.5) * 2 * r;
}

// Takes the phase and not the seed, the reverse of hash: changing the phase moves shapes about
// without dealing out new ones.
double ProceduralWallpaperLayer::drift(double a, double b) const {
    return proceduralWallpaperDrift(a, b, std::isfinite(phase) ? phase : 0);
}

void ProceduralWallpaperLayer::paint(QPainter& painter, const QSizeF& size) const {
    // Written as a negated test so that a NaN side is turned away along with zero and negative
    // ones.
    if (!(size.width() > 0 && size.height() > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersected with the clip the caller already set, so shapes hanging over the edge cannot
    // paint outside the layer or outside the caller's own region.
    painter.setClipRect(QRectF(QPointF(), size), Qt::IntersectClip);
    using Style = TimelineProceduralWallpaperStyle;
    switch (style) {
        case Style::softMeshField:
            softMeshField(painter, size);
            break;
        case Style::organicBlobs:
            organicBlobs(painter, size);
            break;
        case Style::foldedPlanes:
            foldedPlanes(painter, size);
            break;
        case Style::wavyBands:
            wavyBands(painter, size);
            break;
        case Style::roundedShapes:
            roundedShapes(painter, size);
            break;
        case Style::liquidRipple:
            liquidRipple(painter, size);
            break;
    }
    painter.restore();
}

QImage ProceduralWallpaperLayer::image(const QSize& pixelSize, double devicePixelRatio) const {
    QImage picture(pixelSize, QImage::Format_ARGB32_Premultiplied);
    // An empty or unallocatable size yields a null image, which is returned as it is because a
    // painter cannot be opened on it.
    if (picture.isNull()) return picture;
    // Zero, negative and NaN ratios all fail the comparison and count as 1. At a ratio of 2, an
    // image of 1600 by 1200 pixels is painted as a layer of 800 by 600 points.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, and translucent palette colours would let it show
    // through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QSizeF(pixelSize.width() / ratio, pixelSize.height() / ratio));
    return picture;
}

// ---- softMeshField ---------------------------------------------------------------------------

std::array<QPointF, 2> ProceduralWallpaperLayer::softMeshFieldCenters() const {
    // Centres as fractions of the layer, which softMeshField multiplies by its width and height.
    // Without jitter and drift they are (0.26, 0.26) and (0.72, 0.7), so on 1000 by 600 points the
    // glows sit at (260, 156) and (720, 420).
    return {QPointF(0.26 + jitter(134, 0.1) + 0.58 * drift(0.72, 0.45),
                    0.26 + jitter(171, 0.1) + 0.46 * drift(1.18, 1.1)),
            QPointF(0.72 + jitter(208, 0.12) + 0.54 * drift(1.35, 2.2),
                    0.7 + jitter(245, 0.12) + 0.42 * drift(0.88, 2.85))};
}

void ProceduralWallpaperLayer::softMeshField(QPainter& painter, const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double w = size.width();
    const double h = size.height();
    // Radii follow the longer side, so the glows stay circles and still reach across a narrow
    // layer: at 1000 by 600 they are 800 and 720.
    const double m = std::max(w, h);
    fillWallpaperGradient(painter, size, {0, 0}, {w, h}, palette.c0, palette.c1);
    const auto centers = softMeshFieldCenters();
    const struct {
        QColor color;
        double radius;
    } glows[2] = {{palette.c2, 0.8 * m}, {palette.c3, 0.72 * m}};
    painter.save();
    // Screen can only lighten, so overlapping glows brighten the gradient below; the restore at
    // the end brings the former mode back.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    for (int i = 0; i < 2; ++i) {
        QRadialGradient glow(QPointF(centers[i].x() * w, centers[i].y() * h), glows[i].radius);
        glow.setColorAt(0, wallpaperTinted(glows[i].color, 0.75));
        // The outer stop is the same colour at zero opacity, so the glow fades out without
        // changing hue, and everything past the radius adds nothing.
        glow.setColorAt(1, wallpaperTinted(glows[i].color, 0));
        painter.fillRect(QRectF(QPointF(), size), glow);
    }
    painter.restore();
}

// ---- organicBlobs ----------------------------------------------------------------------------

std::vector<ProceduralWallpaperShape> ProceduralWallpaperLayer::organicBlobShapes(
    const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double w = size.width();
    const double h = size.height();
    // Each blob lists centre, size, rotation, an unused corner radius of 0 and colour. On 1000 by
    // 500 points with no drift, the first is centred at (880, 20), measures 900 by 290 and is
    // turned by -14 degrees plus up to 12 either way. Centres near the border are intended to work
    // with the clip in paint, which cuts the overhang.
    return {
        {QPointF(w * (0.88 - 0.48 * drift(0.68, 0.9)), h * (0.04 + 0.38 * drift(1.22, 1.6))),
         QSizeF(0.9 * w, 0.58 * h), -14 + jitter(3353, 12) + 48 * drift(0.86, 0.4), 0,
         wallpaperTinted(palette.c2, 0.58)},
        {QPointF(w * (0.08 + 0.42 * drift(1.42, 2.1)), h * (0.62 - 0.38 * drift(0.78, 0.7))),
         QSizeF(0.78 * w, 0.44 * h), 10 + jitter(393, 12) - 44 * drift(1.14, 1.2), 0,
         wallpaperTinted(palette.c3, 0.48)},
        {QPointF(w * (0.66 + 0.38 * drift(1.06, 2.8)), h * (0.86 + 0.32 * drift(1.62, 1.35))),
         QSizeF(0.7 * w, 0.34 * h), -8 + jitter(2539, 12) + 36 * drift(0.72, 2.3), 0,
         wallpaperTinted(palette.c2, 0.26)},
    };
}

void ProceduralWallpaperLayer::organicBlobs(QPainter& painter, const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double m = std::max(size.width(), size.height());
    fillWallpaperGradient(painter, size, {0, size.height() / 2}, {size.width(), size.height() / 2},
                          palette.c0, palette.c1);
    // Each blob gets its own blurred layer, so the blur softens that blob alone. The bounds are
    // those of the sharp ellipse, with the blur handed over separately; on a layer whose longer
    // side is 1000 it is 85.
    for (const auto& blob : organicBlobShapes(size))
        paintWallpaperLayer(painter, size,
                            {.blurRadius = 0.085 * m,
                             .compositionMode = QPainter::CompositionMode_Screen,
                             .bounds = wallpaperShapeBounds(blob)},
                            [&](QPainter& layer) { fillWallpaperShape(layer, blob, true); });
}

// ---- roundedShapes ---------------------------------------------------------------------------

std::vector<ProceduralWallpaperShape> ProceduralWallpaperLayer::roundedShapeFrames(
    const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double w = size.width();
    const double h = size.height();
    const struct {
        double base;
        QColor color;
        double sw, sh, px, py, d;
    } table[4] = {
        {3824, wallpaperTinted(palette.c2, 0.46), 0.46, 0.24, 0.14, 0.2, 1.713},
        {7894, wallpaperTinted(palette.c3, 0.4), 0.24, 0.44, 0.78, 0.34, 3.143},
        {11446, wallpaperTinted(palette.c2, 0.3), 0.62, 0.18, 0.62, 0.78, 4.391},
        {15590, wallpaperTinted(palette.c3, 0.24), 0.18, 0.18, 0.3, 0.7, 5.847},
    };
    std::vector<ProceduralWallpaperShape> shapes;
    for (const auto& s : table) {
        // Start of this shape's own run of hash inputs. The offsets used below go up to 250 while
        // the bases lie more than 3000 apart, so no two shapes share an input; a new offset must
        // keep clear of those already used.
        const double b = s.base;
        ProceduralWallpaperShape shape;
        shape.cornerRadius = h * (0.035 + 0.075 * hash(b + 84));
        // The hash scales the table's width by 0.7 to 1.4 before the clamp. For the first shape,
        // 0.46 becomes 0.322 to 0.644; the third could reach 0.62 * 1.4 = 0.868 and is held at
        // 0.78. Height works the same way, with a factor of up to 1.45 and a limit of 0.58.
        shape.size = QSizeF(w * wallpaperClamp(s.sw * (0.7 + 0.7 * hash(b)), 0.12, 0.78),
                            h * wallpaperClamp(s.sh * (0.7 + 0.75 * hash(b + 41)), 0.1, 0.58));
        // The seed sets a resting angle between -24 and 24 degrees, and the phase swings the shape
        // around it.
        shape.rotationDegrees =
            -24 + 48 * hash(b + 127) + 30 * drift(0.86 + 0.44 * hash(b + 250), s.d + 1.8);
        // The resting place is fixed first and the drift is added after it, each with its own
        // limits. A first shape jittered from 0.14 to -0.04 and drifting by a full -0.14 would
        // land at -0.18 and is held at -0.16, which is 160 points left of a layer 1000 wide.
        // Limits beyond 0 and 1 let shapes hang over the edge.
        const double u = wallpaperClamp(s.px + jitter(b + 10, 0.18), -0.05, 1.05);
        const double v = wallpaperClamp(s.py + jitter(b + 47, 0.16), -0.05, 1.05);
        shape.center = QPointF(
            w * wallpaperClamp(u + 0.14 * drift(0.72 + 0.52 * hash(b + 166), s.d), -0.16, 1.16),
            h * wallpaperClamp(v + 0.11 * drift(1.05 + 0.58 * hash(b + 209), s.d + 0.95), -0.16,
                               1.16));
        shape.color = s.color;
        shapes.push_back(shape);
    }
    return shapes;
}

std::vector<ProceduralWallpaperSpeckle> ProceduralWallpaperLayer::speckles(
    const QSizeF& size) const {
    // Tinted here and once more for each dot: the default fourth colour goes from 0.55 to about
    // 0.05, and each dot keeps 22 to 40 percent of that.
    const QColor dot = wallpaperTinted(ProceduralWallpaperPalette::from(colors).c3, 0.09);
    std::vector<ProceduralWallpaperSpeckle> result;
    result.reserve(72);
    for (int i = 0; i < 72; ++i) {
        // Each dot uses four hash inputs, from n - 26 to n. As that span is shorter than the step
        // of 37, no two dots share one: the first uses 3, 11, 19 and 29, the second 40, 48, 56 and
        // 66. No drift is involved, so the dots stay put while the phase moves the shapes.
        const double n = 29 + 37 * i;
        result.push_back({QPointF(size.width() * hash(n - 26), size.height() * hash(n - 18)),
                          0.6 + 1.8 * hash(n - 10), wallpaperTinted(dot, 0.22 + 0.18 * hash(n))});
    }
    return result;
}

// Shape and shadow are first put together in a group layer, and the group is then screened onto
// the wallpaper as one picture. The speckles come last and lie over every shape.
void ProceduralWallpaperLayer::roundedShapes(QPainter& painter, const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double h = size.height();
    fillWallpaperGradient(painter, size, {0, 0}, {0, h}, palette.c0, palette.c1);
    const double shadowBlur = 0.025 * h;
    const double shadowDrop = 0.018 * h;
    for (const auto& shape : roundedShapeFrames(size)) {
        auto draw = [&](QPainter& layer) { fillWallpaperShape(layer, shape, false); };
        const QRectF bounds = wallpaperShapeBounds(shape);
        paintWallpaperLayer(painter, size,
                            {.compositionMode = QPainter::CompositionMode_Screen,
                             .bounds = withWallpaperDropShadow(bounds, shadowBlur, shadowDrop)},
                            [&](QPainter& group) {
                                // The shadow goes in first so that the shape covers it. Its bounds
                                // are those of the shape alone, since blur and offset are passed
                                // beside them, while the group's bounds above already include the
                                // shadow's reach.
                                paintWallpaperLayer(group, size,
                                                    {.blurRadius = shadowBlur,
                                                     .offset = QPointF(0, shadowDrop),
                                                     .shadowOpacity = 0.1,
                                                     .bounds = bounds},
                                                    draw);
                                draw(group);
                            });
    }
    drawSpeckles(painter, size);
}

void ProceduralWallpaperLayer::drawSpeckles(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const auto& speckle : speckles(size)) {
        painter.setBrush(speckle.color);
        painter.drawEllipse(QRectF(speckle.topLeft, QSizeF(speckle.diameter, speckle.diameter)));
    }
    painter.restore();
}

// ---- liquidRipple ----------------------------------------------------------------------------

void ProceduralWallpaperLayer::liquidRipple(QPainter& painter, const QSizeF& size) const {
    // The ripple reads the colours itself, with defaults of its own and always opaque.
    const LiquidRippleColor defaults[4] = {{0.04f, 0.42f, 0.52f, 1},
                                           {0.1f, 0.86f, 0.86f, 1},
                                           {1.0f, 0.26f, 0.3f, 1},
                                           {1.0f, 0.95f, 0.9f, 1}};
    std::array<LiquidRippleColor, 4> rippleColors;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < colors.size()) {
            // Clamped like the palette colours, but the alpha is replaced by 1, so a translucent
            // colour in the list is drawn at full strength here.
            const TimelineRGBAColor c = colors[i].clamped();
            rippleColors[i] = {static_cast<float>(c.r), static_cast<float>(c.g),
                               static_cast<float>(c.b), 1};
        } else {
            rippleColors[i] = defaults[i];
        }
    }
    const double scale = painterPixelScale(painter);
    const double longer = std::max(size.width(), size.height()) * scale;
    // Caps the longer side of the grid and keeps the proportions. A layer of 1600 by 900 points at
    // a scale of 2 would need 3200 pixels, so the grid scale becomes 2 * 640 / 3200 = 0.4 and the
    // grid 640 by 360. A layer of 200 by 100 at the same scale is under the cap and gets its full
    // 400 by 200.
    const double gridScale =
        longer > liquidRippleMaxGridSide ? scale * liquidRippleMaxGridSide / longer : scale;
    const QSize grid(std::max(1, static_cast<int>(std::ceil(size.width() * gridScale))),
                     std::max(1, static_cast<int>(std::ceil(size.height() * gridScale))));
    // The layer's size in points goes along with the grid, so the pattern is laid out by the layer
    // and the grid only sets how finely it is sampled. Seed and phase bypass hash and drift here
    // and need their own check for finite values.
    const QImage ripple =
        liquidRippleImage(grid, size, static_cast<float>(std::isfinite(seed) ? seed : 0),
                          static_cast<float>(std::isfinite(phase) ? phase : 0), rippleColors);
    painter.save();
    painter.fillRect(QRectF(QPointF(), size), Qt::black);
    // Smooths the enlargement of a capped grid; without it the grid's pixels could show as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), ripple);
    painter.restore();
}

// ---- wavyBands -------------------------------------------------------------------------------

void ProceduralWallpaperLayer::wavyBands(QPainter& painter, const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double m = std::max(size.width(), size.height());
    fillWallpaperGradient(painter, size, {0, 0}, {size.width(), size.height()}, palette.c0,
                          palette.c1);
    // The bands hand seed and phase straight to WaveBand, so values that are not finite are
    // replaced here as hash and drift do.
    const double wallpaperSeed = std::isfinite(seed) ? seed : 0;
    const double wallpaperPhase = std::isfinite(phase) ? phase : 0;
    const struct {
        QColor color;
        double y, amplitude, thickness, frequency, phase;
    } bands[3] = {
        {wallpaperTinted(palette.c2, 0.46), 0.18, 0.07, 0.3, 1.25, 0.1},
        {wallpaperTinted(palette.c3, 0.34), 0.56, 0.12, 0.16, 1.9, 0.45},
        {wallpaperTinted(palette.c2, 0.2), 0.86, 0.045, 0.11, 0.9, 0.8},
    };
    for (const auto& b : bands) {
        // The fields are filled by position and all of them are numbers, so a swapped pair would
        // still compile. The band's own phase sets it apart from the other two, while the
        // wallpaper's phase is shared by all three.
        const WaveBand band{wallpaperSeed, b.y,     b.amplitude,   b.thickness,
                            b.frequency,   b.phase, wallpaperPhase};
        // Built once and used for both the bounds and the fill, so the layer's box always matches
        // the band drawn into it. The blur of 0.015 of the longer side, 15 for 1000 points, is
        // passed separately.
        const QPainterPath outline = band.path(QRectF(QPointF(), size));
        paintWallpaperLayer(painter, size,
                            {.blurRadius = 0.015 * m,
                             .compositionMode = QPainter::CompositionMode_Screen,
                             .bounds = outline.boundingRect()},
                            [&](QPainter& layer) { layer.fillPath(outline, b.color); });
    }
}

// ---- foldedPlanes ----------------------------------------------------------------------------

void ProceduralWallpaperLayer::foldedPlanes(QPainter& painter, const QSizeF& size) const {
    const auto palette = ProceduralWallpaperPalette::from(colors);
    const double w = size.width();
    const double h = size.height();
    const QRectF frame(QPointF(), size);
    fillWallpaperGradient(painter, size, {0, 0}, {w, h}, palette.c0, palette.c1);
    const double wallpaperSeed = std::isfinite(seed) ? seed : 0;
    const double wallpaperPhase = std::isfinite(phase) ? phase : 0;
    const struct {
        double y, height;
        QColor start, end;
    } planes[3] = {
        {0.04, 0.2, wallpaperTinted(palette.c2, 0.46), wallpaperTinted(palette.c3, 0.34)},
        {0.42, 0.23, wallpaperTinted(palette.c3, 0.38), wallpaperTinted(palette.c2, 0.3)},
        {0.76, 0.2, wallpaperTinted(palette.c2, 0.3), wallpaperTinted(palette.c1, 0.24)},
    };
    const double shadowBlur = 0.055 * h;
    const double shadowDrop = 0.035 * h;
    // The highlight's width follows the height but never drops below one point: 1000 points give
    // 5, and anything up to 200 gives 1.
    QPen edgePen(wallpaperTinted(Qt::white, 0.07), std::max(1.0, 0.005 * h), Qt::SolidLine,
                 Qt::FlatCap, Qt::MiterJoin);
    // Qt's default limit of 2 would cut off the mitres at sharper folds; 10 lets them run out to a
    // point.
    edgePen.setMiterLimit(10);
    for (const auto& p : planes) {
        const QPainterPath plane =
            FoldedPlaneShape{wallpaperSeed, p.y, p.height, wallpaperPhase}.path(frame);
        // Takes the same seed, position and phase as the plane, so that the highlight moves
        // together with it.
        const QPainterPath edge =
            FoldedPlaneEdgeShape{wallpaperSeed, p.y, wallpaperPhase}.path(frame);
        // Runs across the whole layer rather than the plane, so each plane shows the stretch of
        // the gradient that falls where it lies.
        QLinearGradient fill(QPointF(0, 0), QPointF(w, h));
        fill.setColorAt(0, p.start);
        fill.setColorAt(1, p.end);
        auto drawPlane = [&](QPainter& layer) { layer.fillPath(plane, fill); };
        const QRectF planeBounds = plane.boundingRect();
        // A path's bounding box knows nothing of the pen, which reaches half its width to either
        // side. Adding the full width and one more point leaves room for the stroke and its soft
        // rim: 6 points for a pen of 5.
        const double edgeReach = edgePen.widthF() + 1;
        const QRectF edgeBounds =
            edge.boundingRect().adjusted(-edgeReach, -edgeReach, edgeReach, edgeReach);
        // The group has to hold shadow, plane and highlight together, hence the union with the
        // edge's box. All three are combined here before the result is screened onto the wallpaper
        // once.
        paintWallpaperLayer(
            painter, size,
            {.compositionMode = QPainter::CompositionMode_Screen,
             .bounds =
                 withWallpaperDropShadow(planeBounds, shadowBlur, shadowDrop).united(edgeBounds)},
            [&](QPainter& group) {
                // Order matters within the group: the shadow lies at the bottom, the plane covers
                // it, and the highlight is stroked last so that the plane does not hide it.
                paintWallpaperLayer(group, size,
                                    {.blurRadius = shadowBlur,
                                     .offset = QPointF(0, shadowDrop),
                                     .shadowOpacity = 0.14,
                                     .bounds = planeBounds},
                                    drawPlane);
                drawPlane(group);
                paintWallpaperLayer(group, size, {.blurRadius = 0.8, .bounds = edgeBounds},
                                    [&](QPainter& layer) { layer.strokePath(edge, edgePen); });
            });
    }
}

}  // namespace vexelo
