#pragma once

// Building plan operations and plans in tests, compiling them against a project, and checking
// that a call fails with exactly an agent's message.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/VexelJSONValue.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo::test {

inline VexelJSONValue json(std::string_view text) {
    return decodeJSONText<VexelJSONValue>(text);
}

// An operation from the JSON text of its parameter object, e.g. op(setPlayhead, R"({"time":3})").
inline VexelEditPlanOperation planOperation(VexelEditPlanOperationType type,
                                            std::string_view parameters = "{}") {
    return VexelEditPlanOperation{type, json(parameters).members()};
}

inline VexelEditPlan planOfOperations(std::vector<VexelEditPlanOperation> operations) {
    return VexelEditPlan{2, std::move(operations)};
}
// The same from a braced list of operations. (Not a vector: a braced pair of texts would read
// as a vector's iterator pair.)
inline VexelEditPlan planOf(std::initializer_list<VexelEditPlanOperation> operations) {
    return VexelEditPlan{2, std::vector<VexelEditPlanOperation>(operations)};
}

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
        EXPECT_EQ(e.errorCase(), VexelAgentError::Case::invalidRequest) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no VexelAgentError was thrown";
    return {};
}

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

}  // namespace vexelo::test
