#pragma once

// The blur, shadow and blend effects of the procedural wallpapers: each is a transparent layer
// painted apart, changed and composited onto the picture.

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

class QImage;

namespace vexelo {

struct WallpaperLayerEffects {
    // Standard deviation of a Gaussian blur, in points; 0 keeps the layer sharp.
    double blurRadius = 0;
    // Moves the finished layer, in points.
    QPointF offset;
    // Turns the layer into its own silhouette in black at this opacity (a drop shadow).
    std::optional<double> shadowOpacity;
    QPainter::CompositionMode compositionMode = QPainter::CompositionMode_SourceOver;
};

// Paints `draw` into a transparent layer covering `size` points (and the blur's reach around
// it), applies `effects` and composites the layer onto `target` at the origin.
void paintWallpaperLayer(QPainter& target, const QSizeF& size, const WallpaperLayerEffects& effects,
                         const std::function<void(QPainter&)>& draw);

// Blurs a premultiplied ARGB32 image in place with three box passes that approximate a Gaussian
// of standard deviation `sigma` pixels; outside the image counts as transparent.
void blurPremultipliedImage(QImage& image, double sigma);

// Pixels per point of what `painter` paints on.
double painterPixelScale(const QPainter& painter);

}  // namespace vexelo
