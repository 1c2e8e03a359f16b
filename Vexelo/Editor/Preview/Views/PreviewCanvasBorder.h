#pragma once

// The preview canvas's edge: its rounded corners, and its hairline border, a rounded rectangle
// stroked with a one-pixel cosmetic pen, antialiased, over the picture at every frame. It is drawn
// once per place and colour, and then put back as the pixels it blends: the straight runs of the
// line as solid fills, the corners as small pictures.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace vexelo {

// One corner of a picture rounded over what lies round it: its pixels, finished, and where they
// go, in the picture's points.
struct RoundedPictureCorner {
    QPoint at;
    QImage pixels;
};

// The squares at the four corners of `picture` (sides of `radius` rounded up, in points) as a
// paint of it clipped to its rectangle rounded by `radius` over a fill of `surround` leaves them:
// top-left, top-right, bottom-left, bottom-right. None for a picture too small to round.
std::vector<RoundedPictureCorner> roundedPictureCorners(const QImage& picture, double radius,
                                                        const QColor& surround);

class PreviewCanvasBorder {
public:
    // Draws the line round `canvas` (in points) with corners of `radius`, onto a device of
    // `ratio` device pixels per point whose pixels are of `target` format.
    void paint(QPainter& painter, const QRectF& canvas, double radius, const QColor& color,
               qreal ratio, QImage::Format target);
    // Makes the tables for drawing the picture's rounded corners over `surround` (as
    // roundedPictureCorners makes them) and then the line round `canvas` (in points) into the
    // picture's own pixels: the pixels painting them over it leaves, drawn once by the paint
    // engine, for pictures of `ratio` pixels per point. False for a ratio that is not whole.
    bool prepare(const QRectF& canvas, double radius, const QColor& color, const QColor& surround,
                 qreal ratio);
    // Draws them into `picture` lying at `at` in the points of the canvas; a border nobody
    // changes after `prepare` may draw on any thread. False, and nothing drawn, for pixels other
    // than 32-bit RGB or of another scale. `replaced`, when given, receives the pixels drawn over,
    // for `undraw` to put back.
    bool draw(QImage& picture, QPoint at, std::vector<QRgb>* replaced = nullptr) const;
    void undraw(QImage& picture, QPoint at, const std::vector<QRgb>& replaced) const;

private:
    // What a pixel becomes, channel by channel (blue, green, red), from each value it held.
    using Blend = std::array<std::array<std::uint8_t, 256>, 3>;
    struct Fill {
        QRect rect;  // in device pixels when the ratio is whole, in points otherwise
        QColor color;
    };
    struct Picture {
        QPoint at;
        QImage image;
    };
    // What the pieces or the line's tables were made for.
    struct Look {
        QRectF canvas;
        double radius = -1;
        QColor color;
        qreal ratio = 0;
        bool operator==(const Look&) const = default;
    };
    // The pieces a paint puts back, or with `tables` the line's pixels and blends for drawing.
    void make(const Look& look, QImage::Format target, bool tables);
    // Calls `visit` with each pixel of `picture` the corners and the line are drawn into, and
    // its blend, in drawing order; false when the tables are not for its pixels.
    template <typename Visit>
    bool visitPixels(QImage& picture, QPoint at, Visit&& visit) const;

    Look m_look;
    QImage::Format m_target = QImage::Format_Invalid;
    std::vector<Fill> m_fills;
    std::vector<Picture> m_pictures;
    // The line's pixels in device pixels, with the blend of each over 32-bit RGB, when the scale
    // is whole.
    struct LinePixel {
        QPoint at;
        int blend = 0;
    };
    Look m_lineLook;
    std::vector<LinePixel> m_line;
    std::vector<Blend> m_lineBlends;
    // The corners' pixels that drawing them changes, square by square (top-left, top-right,
    // bottom-left, bottom-right, rows in order), each with its blend among those made, for the
    // radius, scale and surround they were made for.
    struct CornerPixel {
        int corner = 0;
        QPoint at;  // in its corner's square
        int blend = 0;
    };
    double m_cornerRadius = -1;
    qreal m_cornerRatio = 0;
    QColor m_cornerSurround;
    int m_cornerSide = 0;
    std::vector<CornerPixel> m_cornerPixels;
    std::vector<Blend> m_cornerBlends;
};

}  // namespace vexelo
