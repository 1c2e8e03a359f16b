/*
 * Draws the picture wallpapers from a fixed table of style, seed, palette and texture. draw()
 * renders the procedural layer, turns it into opaque 32-bit pixels and lays the texture over it in
 * place. Texture sizes follow the image width, so a picture looks alike at different resolutions
 * until a minimum pixel size takes over. thumbnail() goes through draw() at a larger size to stay
 * clear of those minimums.
 */
#include "Vexelo/Rendering/WallpaperPictures/WallpaperPicture.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Vexelo/Rendering/States/ProceduralWallpaperHash.h"
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

namespace vexelo {

namespace {

TimelineRGBAColor opaque(double r, double g, double b) {
    return {r, g, b, 1};
}

// Smooth value noise in 0…1 over cells of `cell` pixels.
double valueNoise(double x, double y, double cell, double seed) {
    // Hashes the four corners of the cell around the point and blends between them. Neighbouring
    // cells hash the same shared corners, so the noise has no jumps at cell borders.
    const double gx = x / cell;
    const double gy = y / cell;
    // Floor rather than truncation keeps the fractions in 0…1 for negative coordinates too.
    const double x0 = std::floor(gx);
    const double y0 = std::floor(gy);
    const double fx = gx - x0;
    const double fy = gy - y0;
    auto corner = [&](double cx, double cy) {
        return proceduralWallpaperHash(cx * 57 + cy * 131, seed);
    };
    // This easing has zero slope at both ends, which hides the cell grid. At x = 75 with cells of
    // 60, fx is 0.25 and sx about 0.156.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const double bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Lightens and darkens every pixel by a per-pixel grain and two octaves of broad clouds, as
// stone and concrete do.
void addGrain(QImage& image, double cloudCell, double strength, double seed) {
    // Cloud sizes are given for a picture 1920 pixels wide. At a width of 528 a cloud cell of 60
    // shrinks to 16.5 pixels, and the finer octave to about 6.
    const double scale = image.width() / 1920.0;
    const double broadCell = std::max(2.0, cloudCell * scale);
    const double middleCell = std::max(2.0, cloudCell * scale / 2.7);
    for (int y = 0; y < image.height(); ++y) {
        // The image must have 32 bits per pixel; draw() converts it beforehand.
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double grain = proceduralWallpaperHash(x * 0.7311 + y * 1913.17, seed);
            // The seed offsets give the two octaves patterns of their own, unrelated to each other
            // and to the grain.
            const double clouds = 0.65 * valueNoise(x, y, broadCell, seed + 7) +
                                  0.35 * valueNoise(x, y, middleCell, seed + 13);
            // For noise in 0…1 the bracket stays within ±0.85, so a strength of 0.08 moves a
            // channel by at most about 17 levels. All three channels get the same delta, so this
            // is a change in brightness rather than a tint.
            const double delta = strength * 255 * ((grain - 0.5) * 0.5 + (clouds - 0.5) * 1.2);
            std::uint32_t pixel = line[x];
            std::uint32_t out = pixel & 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                // Clamping keeps an overflowing channel from spilling into the bits of its
                // neighbour.
                const double channel = ((pixel >> shift) & 0xFF) + delta;
                out |= static_cast<std::uint32_t>(std::clamp(std::lround(channel), 0L, 255L))
                       << shift;
            }
            line[x] = out;
        }
    }
}

// Crossing threads of a woven canvas.
void addWeave(QImage& image) {
    QPainter painter(&image);
    // A width of 1920 gives a thread every 6 pixels; below 640 the pitch stays at 2.
    const double pitch = std::max(2.0, image.width() / 320.0);
    QPen light(QColor::fromRgbF(1, 1, 1, 0.10f), pitch * 0.45);
    QPen dark(QColor::fromRgbF(0, 0, 0, 0.07f), pitch * 0.45);
    for (double y = 0; y < image.height(); y += pitch) {
        painter.setPen(static_cast<int>(y / pitch) % 2 ? light : dark);
        painter.drawLine(QPointF(0, y), QPointF(image.width(), y));
    }
    for (double x = 0; x < image.width(); x += pitch) {
        // The light and dark order is the reverse of the horizontal threads', and these lines are
        // drawn over them.
        painter.setPen(static_cast<int>(x / pitch) % 2 ? dark : light);
        painter.drawLine(QPointF(x, 0), QPointF(x, image.height()));
    }
}

// Rows of knitted stitches: columns of small V shapes.
void addKnit(QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At a width of 1920 a stitch is 20 pixels wide, its V 12 deep, and the rows are 14 apart.
    const double stitch = std::max(4.0, image.width() / 96.0);
    QPen highlight(QColor::fromRgbF(1, 1, 1, 0.16f), stitch * 0.28, Qt::SolidLine, Qt::RoundCap);
    QPen shade(QColor::fromRgbF(0, 0, 0, 0.22f), stitch * 0.16, Qt::SolidLine, Qt::RoundCap);
    // Starting a row above the image and running past its far edges leaves no bare border.
    for (double y = -stitch; y < image.height() + stitch; y += stitch * 0.7) {
        for (double x = 0; x < image.width() + stitch; x += stitch) {
            const QPointF left(x - stitch * 0.42, y), middle(x, y + stitch * 0.6),
                right(x + stitch * 0.42, y);
            // The shade goes first and slightly lower, so the highlight covers most of it and
            // leaves a dark rim below each stroke.
            painter.setPen(shade);
            painter.drawLine(left + QPointF(0, stitch * 0.08), middle + QPointF(0, stitch * 0.08));
            painter.drawLine(right + QPointF(0, stitch * 0.08), middle + QPointF(0, stitch * 0.08));
            painter.setPen(highlight);
            painter.drawLine(left, middle);
            painter.drawLine(right, middle);
        }
    }
}

}  // namespace

// The table is built on the first call and lives until the program ends, so pointers to its
// entries stay valid; the command-line tool keeps such pointers while drawing. That tool finds
// entries by id and stops with an error when a preset has none, so an id here has to match its
// preset exactly.
const std::vector<WallpaperPicture>& WallpaperPicture::all() {
    using S = TimelineProceduralWallpaperStyle;
    using T = WallpaperPictureTexture;
    static const std::vector<WallpaperPicture> pictures = {
        {"nature-forest-fog",
         S::softMeshField,
         5,
         {opaque(0.1, 0.18, 0.16), opaque(0.36, 0.46, 0.42), opaque(0.78, 0.84, 0.82),
          opaque(0.92, 0.95, 0.94)},
         T::none},
        {"nature-forest-plane",
         S::foldedPlanes,
         17,
         {opaque(0.04, 0.14, 0.08), opaque(0.14, 0.36, 0.2), opaque(0.42, 0.7, 0.38),
          opaque(0.8, 0.9, 0.62)},
         T::none},
        {"nature-snow-aerial",
         S::organicBlobs,
         29,
         {opaque(0.62, 0.7, 0.8), opaque(0.86, 0.9, 0.95), opaque(1, 1, 1),
          opaque(0.74, 0.8, 0.88)},
         T::grain},
        {"nature-leaves",
         S::roundedShapes,
         43,
         {opaque(0.1, 0.26, 0.08), opaque(0.28, 0.5, 0.14), opaque(0.6, 0.78, 0.22),
          opaque(0.92, 0.86, 0.4)},
         T::none},
        {"nature-moss-floor",
         S::organicBlobs,
         59,
         {opaque(0.12, 0.2, 0.06), opaque(0.3, 0.42, 0.12), opaque(0.52, 0.64, 0.2),
          opaque(0.7, 0.76, 0.36)},
         T::coarseGrain},
        {"nature-blossoms",
         S::organicBlobs,
         67,
         {opaque(0.96, 0.78, 0.84), opaque(0.99, 0.9, 0.92), opaque(1, 0.6, 0.74), opaque(1, 1, 1)},
         T::none},
        {"minimal-stone-pale",
         S::softMeshField,
         73,
         {opaque(0.8, 0.78, 0.74), opaque(0.9, 0.88, 0.85), opaque(0.96, 0.95, 0.93),
          opaque(0.74, 0.72, 0.68)},
         T::grain},
        {"minimal-stone-rust",
         S::softMeshField,
         79,
         {opaque(0.42, 0.2, 0.12), opaque(0.62, 0.32, 0.18), opaque(0.8, 0.5, 0.3),
          opaque(0.5, 0.28, 0.2)},
         T::grain},
        {"minimal-stone-coal",
         S::softMeshField,
         89,
         {opaque(0.08, 0.08, 0.09), opaque(0.18, 0.18, 0.2), opaque(0.3, 0.3, 0.32),
          opaque(0.12, 0.12, 0.14)},
         T::grain},
        {"minimal-concrete",
         S::softMeshField,
         101,
         {opaque(0.56, 0.56, 0.55), opaque(0.66, 0.66, 0.64), opaque(0.74, 0.74, 0.72),
          opaque(0.5, 0.5, 0.5)},
         T::coarseGrain},
        {"minimal-canvas",
         S::softMeshField,
         103,
         {opaque(0.86, 0.82, 0.72), opaque(0.92, 0.89, 0.8), opaque(0.96, 0.94, 0.88),
          opaque(0.8, 0.76, 0.66)},
         T::weave},
        {"minimal-knit-teal",
         S::softMeshField,
         107,
         {opaque(0.04, 0.3, 0.32), opaque(0.08, 0.44, 0.46), opaque(0.2, 0.6, 0.6),
          opaque(0.05, 0.24, 0.26)},
         T::knit},
        {"abstract-blush",
         S::softMeshField,
         127,
         {opaque(0.96, 0.78, 0.76), opaque(0.98, 0.88, 0.84), opaque(1, 0.64, 0.66),
          opaque(1, 0.95, 0.9)},
         T::none},
        {"abstract-ember",
         S::wavyBands,
         137,
         {opaque(0.16, 0.03, 0.02), opaque(0.5, 0.1, 0.04), opaque(1, 0.46, 0.12),
          opaque(1, 0.78, 0.4)},
         T::none},
        {"abstract-flux",
         S::foldedPlanes,
         139,
         {opaque(0.06, 0.04, 0.2), opaque(0.2, 0.1, 0.5), opaque(0.3, 0.7, 1),
          opaque(0.9, 0.4, 0.9)},
         T::none},
        {"abstract-marble",
         S::wavyBands,
         151,
         {opaque(0.84, 0.84, 0.86), opaque(0.94, 0.94, 0.95), opaque(0.5, 0.52, 0.58),
          opaque(1, 1, 1)},
         T::grain},
        {"abstract-aurora",
         S::wavyBands,
         157,
         {opaque(0.02, 0.06, 0.14), opaque(0.04, 0.2, 0.3), opaque(0.2, 0.9, 0.6),
          opaque(0.5, 0.4, 1)},
         T::none},
        {"abstract-ripple",
         S::liquidRipple,
         163,
         {opaque(0.05, 0.1, 0.3), opaque(0.2, 0.4, 0.9), opaque(0.5, 0.8, 1), opaque(1, 1, 1)},
         T::none},
    };
    return pictures;
}

QImage WallpaperPicture::draw(const QSize& pixelSize) const {
    const ProceduralWallpaperLayer layer(style, {colors.begin(), colors.end()}, seed, 0);
    // Dropping alpha here fixes the layout of 32-bit pixels that addGrain() reads and writes
    // directly.
    QImage picture = layer.image(pixelSize).convertToFormat(QImage::Format_RGB32);
    switch (texture) {
        case WallpaperPictureTexture::none:
            break;
        case WallpaperPictureTexture::grain:
            // The picture's own seed also drives the grain, so pictures sharing this texture do
            // not share its pattern. Weave and knit take no seed and depend on the image size
            // alone.
            addGrain(picture, 60, 0.08, seed);
            break;
        case WallpaperPictureTexture::coarseGrain:
            addGrain(picture, 140, 0.11, seed);
            break;
        case WallpaperPictureTexture::weave:
            addWeave(picture);
            break;
        case WallpaperPictureTexture::knit:
            addKnit(picture);
            break;
    }
    return picture;
}

// A 132 × 96 thumbnail is drawn at 528 × 384. Knit stitches are then 5.5 pixels and shrink to
// about 1.4, whereas drawing at 132 would hold them at the 4-pixel minimum, far too coarse. Both
// sizes have the same proportions, so ignoring the aspect distorts nothing.
QImage WallpaperPicture::thumbnail(const QSize& pixelSize) const {
    // Drawn from a picture a few times larger, so the texture keeps its scale.
    const QImage picture = draw(QSize(pixelSize.width() * 4, pixelSize.height() * 4));
    return picture.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vexelo
