#pragma once

// The look and the geometry of the kit's slider: a dark groove sunk into a track, a lit fill up
// to the value, and a small dark thumb with a lit line down its middle. Pure geometry below is
// what the slider widget lays out and drags with.

#include <QRectF>
#include <QSizeF>

class QImage;
class QPainter;

namespace vexelo {

struct KelvarPalette;

struct VexelSliderGeometry {
    double trackHeight = 16;
    double grooveHeight = 6;
    QSizeF thumbSize{34, 18};
    double minimumControlWidth = 120;

    // Never narrower than the minimum width, never lower than the track or the thumb and the
    // room its shadow needs.
    QSizeF minimumSize() const;
    // The thumb's travel over a control `width` wide (at least the minimum width).
    double travel(double width) const;
    // Where the thumb's leading edge sits at a value.
    double thumbX(double width, double value, double lower, double upper) const;
    // The value a press or drag at `x` writes: the thumb's centre under the pointer, held at the
    // ends.
    double valueAt(double x, double width, double lower, double upper) const;
};

// The place of a value in the range, 0 to 1; a range whose upper bound is not above its lower
// divides by 0.0001.
double vexelSliderProgress(double value, double lower, double upper);

// Where the thumb's lit line, its edge strip and its glint lie in a thumb of `size` at the origin.
struct VexelSliderThumbLine {
    QRectF line;
    double lineCornerRadius;
    QRectF edge;
    QRectF glint;
};
VexelSliderThumbLine vexelSliderThumbLine(QSizeF size);

// The track over the whole width of `rect` (its height is the track height, centred).
void paintVexelSliderTrack(QPainter& painter, const QRectF& rect, double grooveHeight,
                           double progress, bool isEnabled, const KelvarPalette& theme);
// The thumb's vector drawing scaled into `rect`.
void paintVexelSliderThumb(QPainter& painter, const QRectF& rect, bool isEnabled,
                           const KelvarPalette& theme);
// The two soft ellipses under the thumb, centred in `rect`; darker while dragging.
void paintVexelSliderThumbShadow(QPainter& painter, const QRectF& rect, bool isDragging);
// That shadow for a frame of `frameSize`, blurred once and kept: the frame sits 12 points in
// from the picture's corner.
QImage vexelSliderThumbShadowPicture(QSizeF frameSize, bool isDragging, double scale);

}  // namespace vexelo
