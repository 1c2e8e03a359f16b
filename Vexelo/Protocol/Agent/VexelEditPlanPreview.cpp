/*
 * Lists the preview's wire members, each marked required, so the defaults in the struct, such as
 * dryRun being true, do not make a member one that may be left out.
 */
#include "Vexelo/Protocol/Agent/VexelEditPlanPreview.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

template <class Visit>
void VexelEditPlanPreview::codingFields(Visit&& visit) {
    using T = VexelEditPlanPreview;
    visit(required("targetID", &T::targetID), required("dryRun", &T::dryRun),
          required("operationCount", &T::operationCount),
          required("undoStepCount", &T::undoStepCount), required("operations", &T::operations),
          required("warnings", &T::warnings), required("before", &T::before),
          required("after", &T::after));
}
VEXELO_CODED_BY_FIELDS(VexelEditPlanPreview)

}  // namespace vexelo
