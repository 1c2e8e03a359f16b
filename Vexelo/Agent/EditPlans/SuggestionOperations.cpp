// The suggestion operations: carry out or dismiss one auto-edit suggestion.

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

// Both operations need an ID, so it is read once before the switch. Each case tests it separately
// so that the error names the operation concerned.
void compileSuggestionOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation) {
    const std::optional<Uuid> id = operation.suggestionID();
    switch (operation.type) {
        case VexelEditPlanOperationType::applyAutoEditSuggestion: {
            if (!id) throwInvalidEditPlanRequest("applyAutoEditSuggestion requires suggestionID.");
            bool found = false;
            // Scans the working project's suggestions, so an ID must match one present at this
            // point in the plan. An empty list leaves found false and leads to the error below.
            for (const TimelineAutoEditSuggestion& s :
                 compilation.workingProject().autoEditSuggestions)
                if (s.id == *id) found = true;
            if (!found)
                throwInvalidEditPlanRequest("Auto-edit suggestion '" + id->uuidString() +
                                            "' was not found.");
            // The edit carries just the suggestion's ID, not the changes the suggestion stands
            // for.
            compilation.appendEdit(TimelineEditOperation::ApplyAutoEditSuggestion{.id = *id});
            compilation.appendDescription("Apply auto-edit suggestion " + id->uuidString());
            return;
        }
        case VexelEditPlanOperationType::dismissAutoEditSuggestion:
            if (!id)
                throwInvalidEditPlanRequest("dismissAutoEditSuggestion requires suggestionID.");
            compilation.appendEdit(TimelineEditOperation::DismissAutoEditSuggestion{.id = *id});
            compilation.appendDescription("Dismiss auto-edit suggestion");
            return;
        default:
            // Other operation types are refused here, whether or not they carry a suggestion ID.
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
