#pragma once

// The schema of the "plan" argument of the two edit-plan tools, built afresh from the plan
// contract file ("edit-plan-contract.v2.json" in the installed resources) on every use. Without
// a usable contract the schema keeps the plan's shape and leaves its operations to the
// application's own validation.

#include <filesystem>
#include <optional>

#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

// The contract in the installed resources folder (share/vexelo beside the program's folder).
std::filesystem::path installedEditPlanContractPath();

// The contract's top-level object, or nothing when the file cannot be read or is not an object.
std::optional<JSONValue> loadEditPlanContract(const std::filesystem::path& file);

JSONValue editPlanSchema(const std::filesystem::path& contractFile);
JSONValue fallbackEditPlanSchema();

// The application's own check of a plan's operations, from the contract: throws
// MCPToolArgumentError at the first operation it refuses, with the text the application gives
// ("Edit plan operation 1 is invalid: setBackground.padding must be at most 0.24."). Nothing when
// the operations are not an array or there is no usable contract: the schema judges those.
void checkEditPlanOperations(const JSONValue& plan, const std::filesystem::path& contractFile);

// One plan operation's schema from a contract entry; nothing when its "type" is not text.
std::optional<JSONValue> contractOperationSchema(const JSONValue& entry);
// The schema of one parameter's value from a contract parameter entry.
JSONValue contractParameterSchema(const JSONValue& entry);

}  // namespace vexelo
