#pragma once

// Checking a plan as it arrives in JSON, against the operation catalogue, before anything of it
// is decoded: its shape, every operation's type and parameter names, and every value against
// its type word, allowed values and bounds. A failure rejects the whole plan with one
// VexelAgentError::invalidRequest that says where and why. Plans built in memory are not
// checked here; the readers report what is wrong with them.

#include <string_view>

#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Model/VexelJSONValue.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// An object of exactly "version" (the number 2) and "operations" (an array of valid operations).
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
