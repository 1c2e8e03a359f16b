#include "Vexelo/Editor/Features/Annotations/Views/AnnotationEditorSlots.h"

namespace vexelo {

// The per-kind editors and the timing, animation, position and layer cards are not in this
// build yet; the tab shows the "Annotation" card alone.

QWidget* makeAnnotationStyleEditor(TimelineEditorStore&, const TimelineAnnotation&, QWidget*) {
    return nullptr;
}

std::vector<QWidget*> makeAnnotationSectionCards(TimelineEditorStore&, const TimelineAnnotation&,
                                                 QWidget*) {
    return {};
}

}  // namespace vexelo
