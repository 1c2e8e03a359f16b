/*
 * Checks that the catalogue of edit plan operations, its JSON contract and the copies of that
 * contract on disk agree. Each test works from text: the first compares whole files, the other two
 * parse the JSON and look into its "operations" rows. The contract depends on the music index as
 * well as on the catalogue, so the tests share one index loaded from the shipped resources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "Vexelo/Agent/EditPlans/EditPlanContract.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo::edit_plan_contract_tests {

// Binary mode keeps line endings as stored, so a comparison is byte for byte. A file that does not
// open gives empty text instead of an error, and the caller's comparison is what fails.
std::string fileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Loaded on the first call and kept until the process ends, so the returned reference stays valid
// across tests.
const TimelineBackgroundMusicCatalogIndex& shippedMusic() {
    static const TimelineBackgroundMusicCatalogIndex index =
        TimelineBackgroundMusicCatalog::load(VEXELO_SHIPPED_RESOURCES).normalizationIndex();
    return index;
}

// The contract is the catalogue: a row changed, added or taken away changes this reviewed copy
// too (write it again with `VexeloEditPlanContract <this file> resources`).
TEST(EditPlanContract, EqualsItsReviewedSnapshotAndTheFileTheBuildInstalls) {
    const std::string contract = editPlanContractText(&shippedMusic());
    EXPECT_EQ(contract, fileText(VEXELO_EDIT_PLAN_CONTRACT_SNAPSHOT));
    EXPECT_EQ(contract, fileText(VEXELO_BUILT_EDIT_PLAN_CONTRACT));
}

// The plans' schema tells an agent which music there is to choose, as describe_operations does.
TEST(EditPlanContract, NamesTheShippedMusicStylesAndTracks) {
    // With no tracks the last loop would run zero times and prove nothing.
    ASSERT_FALSE(shippedMusic().trackStyleIDs.empty());
    const JSON contract = parseJSONText(fileText(VEXELO_BUILT_EDIT_PLAN_CONTRACT));
    const auto row = std::find_if(
        contract["operations"].begin(), contract["operations"].end(),
        [](const JSON& operation) { return operation["type"] == "setBackgroundMusic"; });
    ASSERT_NE(row, contract["operations"].end());
    std::string style;
    // If no optional parameter is named "style", the text stays empty and the searches below
    // report each id.
    for (const JSON& parameter : (*row)["optional"])
        if (parameter["name"] == "style") style = parameter["description"];
    for (const std::string& id : shippedMusic().styleIDs)
        EXPECT_NE(style.find(id), std::string::npos) << id << ": " << style;
    for (const auto& [track, trackStyle] : shippedMusic().trackStyleIDs)
        EXPECT_NE(style.find(track), std::string::npos) << track << ": " << style;
}

TEST(EditPlanContract, ListsEveryCatalogueRowInOrderWithTheMembersThePlanSchemaReads) {
    const JSON contract = parseJSONText(editPlanContractText(&shippedMusic()));
    EXPECT_EQ(contract["version"], 2);
    const JSON& operations = contract["operations"];
    const auto& catalogue = operationCatalog();
    // Fatal, because the loop uses the catalogue's index on both lists.
    ASSERT_EQ(operations.size(), catalogue.size());
    std::set<std::string> types;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(operations[i]["type"], catalogue[i].type);
        // Reading the row back must give the entry built for the type at the same index, which
        // ties the order of allEditPlanOperationTypes() to the catalogue's.
        EXPECT_EQ(VexelOperationCatalogEntry::fromJSON(JSONReader(operations[i])),
                  operationCatalogEntry(allEditPlanOperationTypes()[i], shippedMusic()))
            << catalogue[i].type;
        types.insert(catalogue[i].type);
        for (const char* group : {"required", "optional"})
            for (const JSON& parameter : operations[i].value(group, JSON::array()))
                EXPECT_TRUE(parameter["name"].is_string() && parameter["type"].is_string())
                    << catalogue[i].type << "." << parameter.dump();
    }
    // The set drops repeats, so this counts distinct types; adding or removing an operation type
    // changes the number.
    EXPECT_EQ(types.size(), 92u);
}

}  // namespace vexelo::edit_plan_contract_tests
