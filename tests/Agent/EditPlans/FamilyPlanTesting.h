#pragma once

// Plans written as JSON for the operation family tests, compiled against a project and applied
// to a store as an application hands them over, edit by edit.

#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {
class TimelineEditorStore;
}

namespace vexelo::family_testing {

// One operation from its JSON object, "type" beside the parameters.
VexelEditPlanOperation planOperation(std::string_view json);
// A plan of the operations, in order, each a JSON object.
VexelEditPlan planOf(const std::vector<std::string_view>& operations);

EditPlanCompileResult compile(const VexelEditPlan& plan, const TimelineProject& project);
// The message the compilation fails with; empty when it succeeds.
std::string compileFailure(const VexelEditPlan& plan, const TimelineProject& project);

// Compiles the plan against the store's project and library, previews it on the store (which
// must stay as it was, with the compiled descriptions and warnings), then applies it. The result
// is the first compilation's: items the application creates have ids of their own.
EditPlanCompileResult applyPlan(const VexelEditPlan& plan, TimelineEditorStore& store);

// The case names of the edits, in order.
std::vector<std::string> editCaseNames(const std::vector<TimelineEditOperation>& edits);

// The payload of the only edit, failing the test when there is not exactly one of that case.
template <class P>
const P& onlyEdit(const EditPlanCompileResult& result);

}  // namespace vexelo::family_testing

namespace vexelo::family_testing {

void failBecauseNotOneEdit(const EditPlanCompileResult& result, std::string_view wanted);

template <class P>
const P& onlyEdit(const EditPlanCompileResult& result) {
    static const P none{};
    if (result.edits.size() != 1 || !result.edits.front().payloadIf<P>()) {
        failBecauseNotOneEdit(result, TimelineEditOperation::caseName(
                                          static_cast<TimelineEditOperationCase>(P::caseNumber)));
        return none;
    }
    return *result.edits.front().payloadIf<P>();
}

}  // namespace vexelo::family_testing
