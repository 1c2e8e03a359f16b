#include "Vexelo/Agent/EditPlans/EditPlanContract.h"

#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

JSON editPlanContract() {
    JSON operations = JSON::array();
    for (const VexelOperationCatalogEntry& entry : operationCatalog())
        operations.push_back(entry.toJSON());
    return JSON{{"version", 2}, {"operations", std::move(operations)}};
}

std::string editPlanContractText() {
    return packageJSONText(editPlanContract());
}

}  // namespace vexelo
