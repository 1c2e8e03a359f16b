/*
 * Turns JSON texts into plans and runs them through compilation, preview and application for the
 * tests. applyPlan ties the three together: one compilation made beforehand is the yardstick for
 * what the preview and the application report. Its checks are EXPECTs, since gtest's fatal
 * assertions cannot be used in a function that returns a value.
 */
#include "EditPlanTesting.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::test {

// An unknown type throws, so a misspelt test plan stops the test instead of compiling to something
// else.
VexelEditPlanOperation planOperation(std::string_view text) {
    VexelEditPlanOperation operation;
    auto members = json(text).members();
    const auto type =
        enumFromRawValue<VexelEditPlanOperationType>(*members.at("type").stringValue());
    if (!type) throw std::invalid_argument("no such operation type in a test plan");
    operation.type = *type;
    // Removed so that the payload holds parameters alone, as in the overload that takes the type
    // separately.
    members.erase("type");
    operation.payload = std::move(members);
    return operation;
}

VexelEditPlan planOf(const std::vector<std::string_view>& operations) {
    VexelEditPlan plan;
    for (std::string_view text : operations) plan.operations.push_back(planOperation(text));
    return plan;
}

EditPlanCompileResult compile(const VexelEditPlan& plan, const TimelineProject& project) {
    return compileEditPlanOperations(plan, project);
}

std::string compileFailure(const VexelEditPlan& plan, const TimelineProject& project) {
    return invalidRequestMessage([&] { compileEditPlanOperations(plan, project); });
}

EditPlanCompileResult applyPlan(const VexelEditPlan& plan, TimelineEditorStore& store) {
    // Must come before the application, which changes the project that the plan is compiled
    // against.
    EditPlanCompileResult result =
        compileEditPlanOperations(plan, store.project(), store.annotationPresetLibrary());
    const TimelineProject before = store.project();

    const VexelEditPlanPreview preview = previewEditPlan(plan, store, "target", "session");
    EXPECT_TRUE(preview.dryRun);
    EXPECT_EQ(preview.operationCount, static_cast<std::int64_t>(result.edits.size()));
    EXPECT_EQ(preview.operations, result.descriptions);
    EXPECT_TRUE(store.project() == before) << "a preview changed the target";

    // Application compiles afresh: the items it creates get ids of their own.
    const VexelEditPlanPreview applied = applyEditPlan(plan, store, "target", "session", false);
    EXPECT_FALSE(applied.dryRun);
    EXPECT_EQ(applied.operations, result.descriptions);
    // The compiler's warnings, then what every answer says of the project the plan leaves.
    std::vector<std::string> warnings = result.warnings;
    // Read after the application, so it reflects the resulting project; the preview must have
    // foreseen the same warning without changing the store.
    if (auto warning = redactionOffWarning(store.project())) warnings.push_back(*warning);
    EXPECT_EQ(preview.warnings, warnings);
    EXPECT_EQ(applied.warnings, warnings);
    return result;
}

}  // namespace vexelo::test
