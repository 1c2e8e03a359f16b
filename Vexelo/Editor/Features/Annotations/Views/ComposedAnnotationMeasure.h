#pragma once

// The size of an annotation's content as the preview's picture draws it: the composer's own
// measurement at the picture's pixel size, given back in canvas points.

#include <unordered_map>

#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class ComposedAnnotationMeasure : public AnnotationContentMeasure {
public:
    CanvasSize annotationContentSize(const TimelineAnnotation& annotation, double canvasWidth,
                                     double canvasHeight) const override;

    // Pixels per canvas point of the picture the preview composes.
    void setPixelRatio(double ratio) { m_pixelRatio = ratio > 0 ? ratio : 1; }
    double pixelRatio() const { return m_pixelRatio; }

    // How many times the text was laid out to answer: the measurement is kept per annotation.
    long measuredCount() const { return m_measuredCount; }

private:
    double m_pixelRatio = 1;
    // The layer asks at every picture of playback; laying a title's text out again costs more
    // than the rest of the layer's refresh, so each size is kept until what it was measured
    // from changes.
    struct Measured {
        TimelineAnnotation annotation;
        double canvasWidth = 0;
        double canvasHeight = 0;
        double pixelRatio = 0;
        CanvasSize size;
    };
    mutable std::unordered_map<Uuid, Measured> m_measured;
    mutable long m_measuredCount = 0;
};

}  // namespace vexelo
