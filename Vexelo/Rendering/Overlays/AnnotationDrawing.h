#pragma once

// Drawing of one annotation of each kind with QPainter. Coordinates are output pixels with the
// origin at the frame's top-left corner, y downward; the painter's device is a frame-sized
// image at 72 dots per inch, so a font's point size is its size in output pixels.
//
// Sizes in the styles are reference pixels at an output width of 1920, multiplied by the
// overlay scale s the renderer passes, with no floor in output pixels: an annotation takes the
// same share of the frame at every output size, in the preview's picture as in the export.

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <string>

#include "Vexelo/Model/TimelineAnnotation.h"

class QPainter;
class QPaintDevice;

namespace vexelo::AnnotationRenderer {

// A font of the family (the default family when empty or not installed) at `size` output
// pixels, with the weight's nearest available face.
QFont makeFont(const std::string& family, TimelineAnnotationFontWeight weight, double size);

// Draws `annotation` by its kind with its anchor point at `anchor`; the caller has set the
// opacity and the animation transform on the painter.
void drawAnnotation(const TimelineAnnotation& annotation, QPainter& painter, double width,
                    double height, QPointF anchor, double scale);

void drawLowerThird(const LowerThirdStyle& style, TimelineAnnotationAnchor anchorKind,
                    QPainter& painter, QPointF anchor, double scale);

// The outline of a spotlight's hole filling `hole`: the inscribed ellipse, or a rounded
// rectangle whose radius is cornerRadius × the shorter side.
QPainterPath spotlightHolePath(const SpotlightStyle& style, const QRectF& hole);

// The hole is centred on `anchor`; the anchor kind does not apply.
void drawSpotlight(const SpotlightStyle& style, QPainter& painter, QPointF anchor, double width,
                   double height);

// The size of the box a text kind draws (the step counter's group) at `scale` on a frame
// `width` wide, in the device's units, before any animation; empty for a spotlight, which
// covers the frame.
QSizeF annotationBoxSize(const TimelineAnnotation& annotation, QPaintDevice* device, double width,
                         double scale);

// The label's bounds at the origin, empty when the label is.
QRectF measureStepLabel(const StepCounterStyle& style, const QFont& labelFont,
                        const QPainter& painter);

}  // namespace vexelo::AnnotationRenderer
