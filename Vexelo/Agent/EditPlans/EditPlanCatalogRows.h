#pragma once

// The catalogue rows of each operation family, one builder per family (named after it, as in
// EditPlanOperations.def), each handed only the types of its own rows.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"

namespace vexelo {

#define VEXELO_EDIT_PLAN_FAMILY_ROWS(family) \
    VexelOperationCatalogEntry family##CatalogEntry(VexelEditPlanOperationType type);
VEXELO_EDIT_PLAN_FAMILY_ROWS(ProjectAndTrim)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Clip)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Suggestion)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Audio)
VEXELO_EDIT_PLAN_FAMILY_ROWS(AnnotationCreation)
VEXELO_EDIT_PLAN_FAMILY_ROWS(AnnotationEdit)
VEXELO_EDIT_PLAN_FAMILY_ROWS(AnnotationPreset)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Background)
VEXELO_EDIT_PLAN_FAMILY_ROWS(VisualAsset)
VEXELO_EDIT_PLAN_FAMILY_ROWS(WatermarkAndKeystrokeOverlay)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Webcam)
VEXELO_EDIT_PLAN_FAMILY_ROWS(WebcamLayout)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Subtitle)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Privacy)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Transition)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Chapter)
VEXELO_EDIT_PLAN_FAMILY_ROWS(ZoomAndPunch)
VEXELO_EDIT_PLAN_FAMILY_ROWS(Cursor)
#undef VEXELO_EDIT_PLAN_FAMILY_ROWS

// For a row builder handed a type of another family: a fault of the table.
[[noreturn]] void throwCatalogRowOutsideFamily(VexelEditPlanOperationType type);

}  // namespace vexelo
