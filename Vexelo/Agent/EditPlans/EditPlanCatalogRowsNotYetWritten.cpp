// TEMPORARY: the catalogue rows not transcribed yet; each family's rows move to their own file.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"

namespace vexelo {

// Returns placeholder catalogue entries for several families of edit operations. Each function
// keeps the type it is given, looks up the category through editPlanOperationCategory and adds a
// fixed summary with empty parameter and note lists, so a reader of the catalogue learns that the
// operation exists but not how to call it.
VexelOperationCatalogEntry AnnotationCreationCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

VexelOperationCatalogEntry AnnotationEditCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

VexelOperationCatalogEntry AnnotationPresetCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

// Compares the type with nothing, so it does not itself turn away one from another family. The
// category follows the type, not the function that was called.
VexelOperationCatalogEntry BackgroundCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

VexelOperationCatalogEntry VisualAssetCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

VexelOperationCatalogEntry WatermarkAndKeystrokeOverlayCatalogEntry(
    VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

VexelOperationCatalogEntry WebcamCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

// Empty lists here mean undescribed, not that the operation takes no parameters; only the summary
// text tells the two apart.
VexelOperationCatalogEntry WebcamLayoutCatalogEntry(VexelEditPlanOperationType type) {
    return makeCatalogEntry(type, editPlanOperationCategory(type), "Not described yet.", {}, {},
                            {});
}

}  // namespace vexelo
