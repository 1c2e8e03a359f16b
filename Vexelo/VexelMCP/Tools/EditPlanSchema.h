#pragma once

// The schema of the "plan" argument of the two edit-plan tools, built from the plan contract
// file ("edit-plan-contract.v2.json" in the installed resources). The file is read on every use,
// so a replaced contract takes effect at once, but parsed only when its text differs from the one
// parsed last. Without a usable contract the schema keeps the plan's shape and leaves its
// operations to the application's own validation.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/VexelMCP/Messages/JSONValue.h"

namespace vexelo {

// The contract in the installed resources folder (share/vexelo beside the program's folder).
std::filesystem::path installedEditPlanContractPath();

// The contract's top-level object, or nothing when the file cannot be read or is not an object.
std::optional<JSONValue> loadEditPlanContract(const std::filesystem::path& file);

// A usable contract as parsed once: its operation entries by type, and the plan schema.
struct ParsedEditPlanContract {
    JSONValue contract;
    std::map<std::string, const JSONValue*, std::less<>> entriesByType;
    JSONValue planSchema;
};
// The contract now in `file`; null when there is no usable one. The same text gives the same
// object, so what is built from it can be kept beside it.
std::shared_ptr<const ParsedEditPlanContract> parsedEditPlanContract(
    const std::filesystem::path& file);

JSONValue editPlanSchema(const std::filesystem::path& contractFile);
JSONValue fallbackEditPlanSchema();

// The application's own check of a plan's operations, from the contract: throws
// MCPToolArgumentError at the first operation it refuses, with the text the application gives
// ("Edit plan operation 1 is invalid: setBackground.padding must be at most 0.24."). Nothing when
// the operations are not an array or there is no usable contract: the schema judges those.
void checkEditPlanOperations(const JSONValue& plan, const std::filesystem::path& contractFile);
void checkEditPlanOperations(const JSONValue& plan, const ParsedEditPlanContract& contract);

// One plan operation's schema from a contract entry; nothing when its "type" is not text.
std::optional<JSONValue> contractOperationSchema(const JSONValue& entry);
// The schema of one parameter's value from a contract parameter entry.
JSONValue contractParameterSchema(const JSONValue& entry);

}  // namespace vexelo
