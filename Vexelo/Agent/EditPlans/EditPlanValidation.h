#pragma once

// Checking a plan as it arrives in JSON, against the operation catalogue, before anything of it
// is decoded: its shape, every operation's type and parameter names, and every value against
// its type word, allowed values and bounds. A failure rejects the whole plan with one
// VexelAgentError::invalidRequest that says where and why. Plans built in memory are not
// checked here; the readers report what is wrong with them.

#include <cstddef>
#include <string>
#include <string_view>

#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Model/VexelJSONValue.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// The most operations one plan may hold: a longer one is refused whole, before any is read.
inline constexpr std::size_t maxEditPlanOperations = 10000;
std::string tooManyOperationsMessage(std::size_t count);
std::string unknownOperationTypeMessage(std::string_view type);

// An object of exactly "version" (the number 2) and "operations" (an array of at most
// maxEditPlanOperations valid operations). An operation's failure names it counted from 1.
void validateEditPlan(const VexelJSONValue& plan);
// The operation's type and its parameters (every member but "type").
VexelEditPlanOperation validateEditPlanOperation(const VexelJSONValue& operation);
// One value against its catalogue parameter; `typeText` is the operation's "type".
void validateOperationParameter(const VexelJSONValue& value,
                                const VexelOperationParameter& parameter,
                                std::string_view typeText);

// How every plan that enters as JSON is read: validated, then built.
VexelEditPlan decodeEditPlan(const VexelJSONValue& plan);
VexelEditPlan decodeEditPlanJSONText(std::string_view text);

}  // namespace vexelo
