#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Vexelo/Agent/EditPlans/EditPlanContract.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo::edit_plan_contract_tests {

std::string fileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The contract is the catalogue: a row changed, added or taken away changes this reviewed copy
// too (write it again with `VexeloEditPlanContract <this file>`).
TEST(EditPlanContract, EqualsItsReviewedSnapshotAndTheFileTheBuildInstalls) {
    const std::string contract = editPlanContractText();
    EXPECT_EQ(contract, fileText(VEXELO_EDIT_PLAN_CONTRACT_SNAPSHOT));
    EXPECT_EQ(contract, fileText(VEXELO_BUILT_EDIT_PLAN_CONTRACT));
}

TEST(EditPlanContract, ListsEveryCatalogueRowInOrderWithTheMembersThePlanSchemaReads) {
    const JSON contract = parseJSONText(editPlanContractText());
    EXPECT_EQ(contract["version"], 2);
    const JSON& operations = contract["operations"];
    const auto& catalogue = operationCatalog();
    ASSERT_EQ(operations.size(), catalogue.size());
    std::set<std::string> types;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(operations[i]["type"], catalogue[i].type);
        EXPECT_EQ(VexelOperationCatalogEntry::fromJSON(JSONReader(operations[i])), catalogue[i])
            << catalogue[i].type;
        types.insert(catalogue[i].type);
        for (const char* group : {"required", "optional"})
            for (const JSON& parameter : operations[i].value(group, JSON::array()))
                EXPECT_TRUE(parameter["name"].is_string() && parameter["type"].is_string())
                    << catalogue[i].type << "." << parameter.dump();
    }
    EXPECT_EQ(types.size(), 91u);
}

}  // namespace vexelo::edit_plan_contract_tests
