#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"

#include <fmt/format.h>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanScratchStore.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// One row per operation type, in the types' order: with the count this leaves no type without a
// family and none with two.
constexpr bool editPlanOperationRowsAreInOrder() {
    std::size_t position = 0;
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family)                                    \
    if (static_cast<std::size_t>(VexelEditPlanOperationType::name) != position) return false; \
    ++position;
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
    return position == VexelEditPlanOperation::operationTypeCount;
}
static_assert(editPlanOperationRowsAreInOrder(),
              "EditPlanOperations.def must list every operation type once, in order");

constexpr VexelOperationCategory editPlanOperationCategories[] = {
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family) VexelOperationCategory::category,
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
};

}  // namespace

VexelOperationCategory editPlanOperationCategory(VexelEditPlanOperationType type) {
    return editPlanOperationCategories[static_cast<std::size_t>(type)];
}

void throwOperationOutsideFamily(const VexelEditPlanOperation& operation) {
    throw VexelAgentError::invalidRequest(fmt::format(
        "Operation '{}' was handed to a family it does not belong to.", rawValue(operation.type)));
}

void compileEditPlanOperation(const VexelEditPlanOperation& operation,
                              EditPlanCompilation& compilation) {
    switch (operation.type) {
#define VEXELO_EDIT_PLAN_OPERATION(name, category, family) \
    case VexelEditPlanOperationType::name:                 \
        return compile##family##Operation(operation, compilation);
#include "Vexelo/Agent/EditPlans/EditPlanOperations.def"
#undef VEXELO_EDIT_PLAN_OPERATION
    }
    throwOperationOutsideFamily(operation);
}

EditPlanCompileResult compileEditPlanOperations(
    const VexelEditPlan& plan, const TimelineProject& project,
    const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary,
    TimelineProject* finalProject,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog) {
    EditPlanCompileResult result;
    EditPlanScratchStore scratch(project, annotationPresetLibrary, std::move(musicCatalog));
    for (const VexelEditPlanOperation& operation : plan.operations) {
        const std::size_t editsBefore = result.edits.size();
        EditPlanCompilation compilation(scratch.project(), annotationPresetLibrary, result.edits,
                                        result.descriptions, result.warnings);
        compileEditPlanOperation(operation, compilation);
        if (result.edits.size() == editsBefore)
            throw VexelAgentError::invalidRequest(
                fmt::format("Operation '{}' did not specify any applicable changes.",
                            rawValue(operation.type)));
        for (std::size_t i = editsBefore; i < result.edits.size(); ++i)
            scratch.apply(result.edits[i]);
    }
    if (finalProject) *finalProject = scratch.project();
    return result;
}

}  // namespace vexelo
