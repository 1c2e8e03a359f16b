/*
 * Builds plans from short JSON texts, compiles them and applies them to a store for the tests of
 * the operation families. Plans made here skip the catalogue's validation, so they can reach the
 * compiler in forms that decoding would refuse.
 */
#include "FamilyPlanTesting.h"

#include <gtest/gtest.h>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::family_testing {

VexelEditPlanOperation planOperation(std::string_view json) {
    const JSON parsed = parseJSONText(json);
    const VexelJSONValue value = VexelJSONValue::fromJSON(JSONReader(parsed));
    VexelEditPlanOperation operation;
    // A copy, so that the type can be taken out below.
    auto members = value.members();
    const auto type =
        enumFromRawValue<VexelEditPlanOperationType>(*members.at("type").stringValue());
    if (!type) throw std::invalid_argument("no such operation type in a test plan");
    operation.type = *type;
    // Leaves the payload as decoding would, without the type.
    members.erase("type");
    operation.payload = std::move(members);
    return operation;
}

VexelEditPlan planOf(const std::vector<std::string_view>& operations) {
    VexelEditPlan plan;
    for (std::string_view json : operations) plan.operations.push_back(planOperation(json));
    return plan;
}

EditPlanCompileResult compile(const VexelEditPlan& plan, const TimelineProject& project) {
    return compileEditPlanOperations(plan, project);
}

// Returns an empty string when the plan compiles, so callers should compare with the expected
// message.
std::string compileFailure(const VexelEditPlan& plan, const TimelineProject& project) {
    try {
        compileEditPlanOperations(plan, project);
    } catch (const VexelAgentError& error) {
        EXPECT_EQ(error.errorCase(), VexelAgentError::Case::invalidRequest);
        return error.what();
    }
    return {};
}

EditPlanCompileResult applyPlan(const VexelEditPlan& plan, TimelineEditorStore& store) {
    // The whole plan compiles before the first edit is applied, so a compile error leaves the
    // store without a partly applied plan.
    EditPlanCompileResult result =
        compileEditPlanOperations(plan, store.project(), store.annotationPresetLibrary());
    for (const TimelineEditOperation& edit : result.edits) store.apply(edit);
    return result;
}

std::vector<std::string> editCaseNames(const std::vector<TimelineEditOperation>& edits) {
    std::vector<std::string> names;
    for (const TimelineEditOperation& edit : edits) names.emplace_back(edit.caseName());
    return names;
}

// Records the failure without ending the test; the caller must not go on to use the missing edit.
void failBecauseNotOneEdit(const EditPlanCompileResult& result, std::string_view wanted) {
    ADD_FAILURE() << "wanted one " << wanted << " edit, got "
                  << testing::PrintToString(editCaseNames(result.edits));
}

}  // namespace vexelo::family_testing
