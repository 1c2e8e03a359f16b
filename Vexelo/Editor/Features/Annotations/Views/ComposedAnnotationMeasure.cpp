/*
 * Answers size queries from one kept measurement per annotation, and has AnnotationRenderer lay
 * the content out again when the annotation, canvas size or pixel ratio differs.
 */
#include "Vexelo/Editor/Features/Annotations/Views/ComposedAnnotationMeasure.h"

#include <QRectF>

#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {

namespace {

// Enough for every annotation shown at once; past it the sizes of deleted ones are let go.
constexpr std::size_t keptMeasurements = 512;

}  // namespace

CanvasSize ComposedAnnotationMeasure::annotationContentSize(const TimelineAnnotation& annotation,
                                                            double canvasWidth,
                                                            double canvasHeight) const {
    if (const auto it = m_measured.find(annotation.id); it != m_measured.end()) {
        const Measured& kept = it->second;
        if (kept.canvasWidth == canvasWidth && kept.canvasHeight == canvasHeight &&
            kept.pixelRatio == m_pixelRatio && kept.annotation == annotation)
            return kept.size;
    }
    ++m_measuredCount;
    // The box is measured in pixels and divided back: at ratio 2, a 400 × 225 canvas is measured
    // at 800 × 450, and a 300 × 80 box returns as 150 × 40.
    const QRectF box = AnnotationRenderer::annotationBox(annotation, canvasWidth * m_pixelRatio,
                                                         canvasHeight * m_pixelRatio);
    const CanvasSize size =
        box.isEmpty() ? CanvasSize{}
                      : CanvasSize{box.width() / m_pixelRatio, box.height() / m_pixelRatio};
    // Only a new id can trigger the clearing: with 512 kept, remeasuring a known one overwrites
    // its entry, while a new one empties the map first.
    if (m_measured.size() >= keptMeasurements && !m_measured.count(annotation.id))
        m_measured.clear();
    m_measured[annotation.id] = {annotation, canvasWidth, canvasHeight, m_pixelRatio, size};
    return size;
}

}  // namespace vexelo
