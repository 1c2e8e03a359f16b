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

private:
    struct Fill {
        QRect rect;  // in device pixels when the ratio is whole, in points otherwise
        QColor color;
    };
    struct Picture {
        QPoint at;
        QImage image;
    };
    void make(const QRectF& canvas, double radius, const QColor& color, qreal ratio,
              QImage::Format target);

    QRectF m_canvas;
    double m_radius = -1;
    QColor m_color;
    qreal m_ratio = 0;
    QImage::Format m_target = QImage::Format_Invalid;
    std::vector<Fill> m_fills;
    std::vector<Picture> m_pictures;
};

}  // namespace vexelo
