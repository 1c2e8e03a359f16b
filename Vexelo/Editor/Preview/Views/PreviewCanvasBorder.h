#pragma once

// The preview canvas's hairline border: a rounded rectangle stroked with a one-pixel cosmetic
// pen, antialiased, over the picture at every frame. It is drawn once per place and colour, and
// then put back as the pixels it blends: the straight runs of the line as solid fills, the
// corners as small pictures.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <vector>

class QPainter;

namespace vexelo {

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
