#pragma once

// A procedural wallpaper: a deterministic abstract picture made from a style, four colours, a
// seed and a phase, at any size. The seed decides the layout; the phase moves the picture along
// a loop that repeats every whole phase. The preview's background and the wallpaper thumbnails
// draw it. Exported frames do not: the compositor takes the same style, seed, colours and phase
// and draws a soft field of the four colours pixel by pixel inside its row bands, where this
// layer's blurred, shadowed and blended shapes would be whole-picture passes in every frame. The
// preview keeps this picture, which shows each style's own shapes.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <array>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

class QPainter;

namespace vexelo {

// The four drawing colours: c0 and c1 the ground, c2 and c3 the shapes on top.
struct ProceduralWallpaperPalette {
    QColor c0;
    QColor c1;
    QColor c2;
    QColor c3;

    // The first four colours, each missing one replaced by its default; more are ignored.
    static ProceduralWallpaperPalette from(const std::vector<TimelineRGBAColor>& colors);
};

// A filled shape of a wallpaper, in points: its centre, its unrotated size, the rotation about
// its centre in degrees (clockwise on screen) and its corner radius.
struct ProceduralWallpaperShape {
    QPointF center;
    QSizeF size;
    double rotationDegrees = 0;
    double cornerRadius = 0;
    QColor color;
};

// A speckle dot, in points: the top-left corner of its bounding square, its diameter, and its
// colour with the dot's opacity applied.
struct ProceduralWallpaperSpeckle {
    QPointF topLeft;
    double diameter = 0;
    QColor color;
};

struct ProceduralWallpaperLayer {
    TimelineProceduralWallpaperStyle style = TimelineProceduralWallpaperStyle::softMeshField;
    std::vector<TimelineRGBAColor> colors;
    double seed = 0;
    // In cycles; 0 is the resting picture.
    double phase = 0;

    ProceduralWallpaperLayer();
    ProceduralWallpaperLayer(TimelineProceduralWallpaperStyle style,
                             std::vector<TimelineRGBAColor> colors, double seed, double phase);
    ProceduralWallpaperLayer(const ProceduralWallpaperLayer&);
    ProceduralWallpaperLayer(ProceduralWallpaperLayer&&) noexcept;
    ProceduralWallpaperLayer& operator=(const ProceduralWallpaperLayer&);
    ProceduralWallpaperLayer& operator=(ProceduralWallpaperLayer&&) noexcept;
    ~ProceduralWallpaperLayer();
    bool operator==(const ProceduralWallpaperLayer&) const;

    // Fills the `size` points from `painter`'s origin.
    void paint(QPainter& painter, const QSizeF& size) const;
    // The picture at `pixelSize`, drawn at `devicePixelRatio` pixels per point.
    QImage image(const QSize& pixelSize, double devicePixelRatio = 1) const;

    // The geometry the styles draw, for a layer of `size` points.
    // softMeshField: the centres of its two glows, as unit points of the layer.
    std::array<QPointF, 2> softMeshFieldCenters() const;
    // organicBlobs: the three ellipses, back to front.
    std::vector<ProceduralWallpaperShape> organicBlobShapes(const QSizeF& size) const;
    // roundedShapes: the four rounded rectangles, back to front.
    std::vector<ProceduralWallpaperShape> roundedShapeFrames(const QSizeF& size) const;
    // roundedShapes: the 72 speckles on top, which the phase does not move.
    std::vector<ProceduralWallpaperSpeckle> speckles(const QSizeF& size) const;

private:
    double hash(double n) const;
    double jitter(double n, double r) const;
    double drift(double a, double b) const;

    void softMeshField(QPainter& painter, const QSizeF& size) const;
    void organicBlobs(QPainter& painter, const QSizeF& size) const;
    void roundedShapes(QPainter& painter, const QSizeF& size) const;
    void drawSpeckles(QPainter& painter, const QSizeF& size) const;
    void liquidRipple(QPainter& painter, const QSizeF& size) const;
    void wavyBands(QPainter& painter, const QSizeF& size) const;
    void foldedPlanes(QPainter& painter, const QSizeF& size) const;
};

}  // namespace vexelo
