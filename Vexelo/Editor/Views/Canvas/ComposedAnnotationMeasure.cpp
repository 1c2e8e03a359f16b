/*
 * Measures the annotation on a canvas scaled up to pixels and divides the box back: at a ratio of
 * 2, an 800 by 600 canvas is measured as 1600 by 1200, and a box 300 wide comes back as 150.
 */
#include "Vexelo/Editor/Views/Canvas/ComposedAnnotationMeasure.h"

#include <QRectF>

#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {

CanvasSize ComposedAnnotationMeasure::annotationContentSize(const TimelineAnnotation& annotation,
                                                            double canvasWidth,
                                                            double canvasHeight) const {
    const QRectF box = AnnotationRenderer::annotationBox(annotation, canvasWidth * m_pixelRatio,
                                                         canvasHeight * m_pixelRatio);
    if (box.isEmpty()) return {};
    return {box.width() / m_pixelRatio, box.height() / m_pixelRatio};
}

}  // namespace vexelo
