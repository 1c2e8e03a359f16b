#pragma once

// The one painter module of the control kit: continuous-corner shapes, evenly spaced gradients,
// lines inside an outline, blurred drop shadows and the desaturated look of disabled controls.
// Lengths are in the widget's logical pixels (the kit's points); every function draws with the
// colours it is given and keeps none.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace vexelo {

// A rounded rectangle whose corners ease into the sides (continuous curvature) rather than
// meeting them in a quarter circle. A radius of half the shorter side or more gives a capsule.
QPainterPath kelvarContinuousRoundedRect(const QRectF& rect, double radius);
// A capsule: the continuous rounded rectangle of radius half the shorter side.
QPainterPath kelvarCapsule(const QRectF& rect);

// Colours spread evenly from `from` to `to`.
QLinearGradient kelvarLinearGradient(QPointF from, QPointF to,
                                     std::initializer_list<QColor> colors);
QLinearGradient kelvarLinearGradient(QPointF from, QPointF to, const std::vector<QColor>& colors);
// Top to bottom, bottom to top and leading to trailing across `rect`.
QLinearGradient kelvarTopToBottom(const QRectF& rect, std::initializer_list<QColor> colors);
QLinearGradient kelvarBottomToTop(const QRectF& rect, std::initializer_list<QColor> colors);
QLinearGradient kelvarLeadingToTrailing(const QRectF& rect, std::initializer_list<QColor> colors);
// A radial gradient centred at `center` whose first colour lies `startRadius` and whose last
// lies `endRadius` from it, the colours spread evenly between.
QRadialGradient kelvarRadialGradient(QPointF center, double startRadius, double endRadius,
                                     std::initializer_list<QColor> colors);

// An opaque sRGB grey of w 255ths, or of the fraction w.
QColor kelvarGrey(int w);
QColor kelvarGreyF(double w);
QColor kelvarBlack(double opacity);
QColor kelvarWhite(double opacity);

// Strokes the outline of `path` inside the shape: the line's outer side follows the outline.
// `path` is the outline of `rect` at `radius` (a continuous rounded rectangle).
void kelvarStrokeInside(QPainter& painter, const QRectF& rect, double radius, double width,
                        const QBrush& brush);

struct KelvarShadow {
    QColor color;
    double blurRadius = 0;
    QPointF offset;
};

// Draws the shadow `shape` would cast: its silhouette in the shadow's colour, blurred and offset.
// A fully transparent colour draws nothing.
void kelvarDrawShadow(QPainter& painter, const QPainterPath& shape, const KelvarShadow& shadow);
// The same for any drawing: `draw` paints into a layer whose alpha makes the silhouette.
void kelvarDrawShadowOf(QPainter& painter, const QRectF& bounds, const KelvarShadow& shadow,
                        const std::function<void(QPainter&)>& draw);
// Draws `tile` (square) over `target` in nine slices: its corners `slice` logical pixels wide as
// they are, its one-pixel middle row and column stretched along the sides and over the middle.
// Nothing for a target smaller than the tile.
void kelvarDrawNineSlice(QPainter& painter, const QRectF& target, const QImage& tile, int slice);
// The shadow of `kelvarContinuousRoundedRect(rect, cornerRadius)`: the pixels kelvarDrawShadow
// draws for it, stretched from one small blurred tile (nine slices) instead of blurring the whole
// rectangle, so a large panel's shadow costs about what a small one's does. Tiles are kept per
// corner radius, shadow and device pixel ratio, shared by every caller; a rectangle too small to
// slice, or off the pixel grid, is blurred whole.
void kelvarDrawRoundedRectShadow(QPainter& painter, const QRectF& rect, double cornerRadius,
                                 const KelvarShadow& shadow);

// Fills `rect` in bands of fewer than a hundred device rows. Qt hands a translucent fill taller
// than that to its thread pool and waits for it; with the machine busy the hand-off costs more
// than the fill. The pixels are the same.
void kelvarFillInRowBands(QPainter& painter, const QRectF& rect, const QBrush& brush);

// The pixel format of the window buffer `widget` paints into, when that is a picture in memory
// (Qt's raster backing store): what a picture drawn apart must have to be copied in unchanged.
std::optional<QImage::Format> kelvarBackingStoreFormat(const QWidget& widget);

// The logical pixels from each edge of a sliced tile to its one middle row or column.
struct KelvarTileSlices {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Paints over `target` what `paint` draws into a rectangle of that size, for a picture alike
// along its rows and columns between the slices (a card's shadows, fills and outline): `paint`
// draws once per `key` and pixel ratio into a tile of (left + 1 + right) x (top + 1 + bottom)
// logical pixels, whose corners are drawn as they are, its middle row and column stretched and
// its middle pixel filled over the rest. Antialiased outlines and fills of a large card are
// handed to Qt's thread pool piece by piece; the tile's are small. `key` names everything the
// picture depends on but its size. A target smaller than the tile, or off the pixel grid, is
// painted by `paint` directly.
void kelvarDrawSlicedCard(QPainter& painter, const QRect& target, const QString& key,
                          const KelvarTileSlices& slices,
                          const std::function<void(QPainter&, const QRectF&)>& paint);

// Fills `rect` with `fill` and draws a half-point antialiased line of `stroke` just inside its
// edge, as the timeline's lanes are drawn, from a sliced tile (kelvarDrawSlicedCard).
void kelvarPaintOutlinedRect(QPainter& painter, const QRect& rect, const QColor& fill,
                             const QColor& stroke);

// Paints `draw` into a layer covering `bounds` (with room for `margin` around it), then adjusts
// the layer's colours (saturation factor, brightness shift in 0..1 units) and draws it back at
// `opacity`. Saturation 1 and brightness 0 leave the colours as they are.
void kelvarDrawLayer(QPainter& painter, const QRectF& bounds, double margin, double saturation,
                     double brightness, double opacity, const std::function<void(QPainter&)>& draw);

// The adjustment kelvarDrawLayer applies, on one image (premultiplied ARGB).
void kelvarAdjustColors(QImage& image, double saturation, double brightness);
// Blurs an image's pixels with a Gaussian of about `radius` (three box passes).
void kelvarBlur(QImage& image, double radius);

}  // namespace vexelo
