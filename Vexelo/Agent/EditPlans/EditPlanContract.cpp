/*
 * Builds one JSON entry per operation type from the operation catalogue, and renders the same
 * value as text for the file.
 */
#include "Vexelo/Agent/EditPlans/EditPlanContract.h"

#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

JSON editPlanContract(const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    JSON operations = JSON::array();
    // Without a music catalogue each entry is built from the type alone, so the two forms of the
    // contract can differ.
    for (VexelEditPlanOperationType type : allEditPlanOperationTypes())
        operations.push_back(musicCatalog ? operationCatalogEntry(type, *musicCatalog).toJSON()
                                          : operationCatalogEntry(type).toJSON());
    return JSON{{"version", 2}, {"operations", std::move(operations)}};
}

std::string editPlanContractText(const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    return packageJSONText(editPlanContract(musicCatalog));
}

}  // namespace vexelo
