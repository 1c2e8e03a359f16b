#pragma once

// Where the overlays tab takes the selected annotation's editors from: the style editor of its
// kind, last in the "Annotation" card, and the cards that follow that card ("Timing",
// "Animation", "Position", "Layer Order"). The tab calls these once per selected annotation and
// owns what they return; the editors follow the store themselves.

#include <vector>

#include "Vexelo/Model/TimelineAnnotation.h"

class QWidget;

namespace vexelo {

class TimelineEditorStore;

// The editor of the annotation's kind, or null while the kind has none.
QWidget* makeAnnotationStyleEditor(TimelineEditorStore& store, const TimelineAnnotation& annotation,
                                   QWidget* parent);

// The cards after the "Annotation" card, in their order.
std::vector<QWidget*> makeAnnotationSectionCards(TimelineEditorStore& store,
                                                 const TimelineAnnotation& annotation,
                                                 QWidget* parent);

}  // namespace vexelo
