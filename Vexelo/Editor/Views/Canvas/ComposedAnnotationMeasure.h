#pragma once

// The size of an annotation's content as the preview's picture draws it: the composer's own
// measurement at the picture's pixel size, given back in canvas points.

#include "Vexelo/Editor/Canvas/AnnotationCanvasLayer.h"

namespace vexelo {

class ComposedAnnotationMeasure : public AnnotationContentMeasure {
public:
    CanvasSize annotationContentSize(const TimelineAnnotation& annotation, double canvasWidth,
                                     double canvasHeight) const override;

    // Pixels per canvas point of the picture the preview composes.
    void setPixelRatio(double ratio) { m_pixelRatio = ratio > 0 ? ratio : 1; }
    double pixelRatio() const { return m_pixelRatio; }

private:
    double m_pixelRatio = 1;
};

}  // namespace vexelo
