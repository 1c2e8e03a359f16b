#pragma once

// Building plan operations and plans in tests (from their parameters or as JSON, as an agent
// writes them), compiling them against a project or applying them to a store as an application
// hands them over, and checking that a call fails with exactly an agent's message.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/VexelJSONValue.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {
class TimelineEditorStore;
}

namespace vexelo::test {

inline VexelJSONValue json(std::string_view text) {
    return decodeJSONText<VexelJSONValue>(text);
}

// An operation from the JSON text of its parameter object, e.g. op(setPlayhead, R"({"time":3})").
inline VexelEditPlanOperation planOperation(VexelEditPlanOperationType type,
                                            std::string_view parameters = "{}") {
    return VexelEditPlanOperation{type, json(parameters).members()};
}

// One operation from its JSON object, "type" beside the parameters.
VexelEditPlanOperation planOperation(std::string_view text);

inline VexelEditPlan planOfOperations(std::vector<VexelEditPlanOperation> operations) {
    return VexelEditPlan{2, std::move(operations)};
}
// The same from a braced list of operations. (Not a vector: a braced pair of texts would read
// as a vector's iterator pair.)
inline VexelEditPlan planOf(std::initializer_list<VexelEditPlanOperation> operations) {
    return VexelEditPlan{2, std::vector<VexelEditPlanOperation>(operations)};
}
// A plan of the operations, in order, each a JSON object.
VexelEditPlan planOf(const std::vector<std::string_view>& operations);

EditPlanCompileResult compile(const VexelEditPlan& plan, const TimelineProject& project);

inline EditPlanCompileResult compileOne(const TimelineProject& project,
                                        VexelEditPlanOperationType type,
                                        std::string_view parameters = "{}") {
    return compileEditPlanOperations(planOfOperations({planOperation(type, parameters)}), project);
}

// The message of the VexelAgentError::invalidRequest that `call` throws; a failure of the test
// when it throws nothing or something else.
inline std::string invalidRequestMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const VexelAgentError& e) {
        EXPECT_EQ(e.kind(), VexelAgentError::Case::invalidRequest) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no VexelAgentError was thrown";
    return {};
}

// The message of the invalid request the compilation fails with; a failure of the test when it
// compiles.
std::string compileFailure(const VexelEditPlan& plan, const TimelineProject& project);

// Compiles the plan against the store's project and library, previews it on the store (which
// must stay as it was, with the compiled descriptions and warnings), then applies it. The result
// is the first compilation's: items the application creates have ids of their own.
EditPlanCompileResult applyPlan(const VexelEditPlan& plan, TimelineEditorStore& store);

// The payload of edit `index` when it is of P's case, else a failure.
template <class P>
const P& editAs(const EditPlanCompileResult& result, std::size_t index) {
    static const P none{};
    if (index >= result.edits.size()) {
        ADD_FAILURE() << "no edit " << index;
        return none;
    }
    const P* payload = result.edits[index].template payloadIf<P>();
    if (!payload) {
        ADD_FAILURE() << "edit " << index << " is " << result.edits[index].caseName();
        return none;
    }
    return *payload;
}

inline std::vector<std::string> caseNames(const EditPlanCompileResult& result) {
    std::vector<std::string> names;
    for (const TimelineEditOperation& edit : result.edits) names.emplace_back(edit.caseName());
    return names;
}

// The payload of the only edit, failing the test when there is not exactly one of that case.
template <class P>
const P& onlyEdit(const EditPlanCompileResult& result) {
    if (result.edits.size() != 1)
        ADD_FAILURE() << "wanted one edit, got " << testing::PrintToString(caseNames(result));
    return editAs<P>(result, 0);
}

}  // namespace vexelo::test
