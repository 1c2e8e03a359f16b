/*
 * Feeds single-operation edit plans through the preview and apply tools' input schemas, both built
 * from the contract file the build points to, and compares the exact error text. The contract has
 * to load first, then its schema is measured, and the same cases run against both tools.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"
#include "Vexelo/VexelMCP/Tools/JSONSchemaValidation.h"
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

namespace vexelo::installed_plan_contract_tests {

// The plan tools check each operation against the contract the build installs beside the
// program, not only the plan's shape.
TEST(InstalledPlanContract, PlanToolsCheckEveryOperationAgainstItsCatalogueEntry) {
    const std::filesystem::path contract = VEXELO_BUILT_EDIT_PLAN_CONTRACT;
    // Stops here on failure, because a schema built from an unusable contract is the generic
    // fallback and the checks below would then fail for a misleading reason.
    ASSERT_TRUE(loadEditPlanContract(contract)) << contract;
    const JSONValue planSchema = editPlanSchema(contract);
    const JSONValue& alternatives =
        *planSchema.member("properties")->member("operations")->member("items")->member("oneOf");
    // Changes whenever a typed operation joins or leaves the contract.
    EXPECT_EQ(alternatives.asArray()->size(), 92u);

    const std::string shape = " arguments.plan.operations[0] must match exactly one allowed shape.";
    // Both arguments are spliced in as raw JSON, so "30" becomes a number, and more has to start
    // with its own comma.
    auto settings = [](const char* fps, const char* more = "") {
        return std::string(R"({"type":"setExportSettings","exportSettings":{"container":"mp4",)") +
               R"("codec":"h264","quality":"high","resolutionPreset":"source","fps":)" + fps +
               more + "}}";
    };
    const std::pair<std::string, bool> cases[] = {
        {R"({"type":"addChapter","time":12.5,"title":"Setup"})", true},
        {R"({"type":"addChapter","title":"Setup","chapterID":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})",
         true},
        {R"({"type":"addChapter","time":12.5})", false},             // missing title
        {R"({"type":"addChapter","title":"Setup","at":1})", false},  // not a parameter
        {R"({"type":"addChapter","title":7})", false},               // wrong kind
        {R"({"type":"addChapters","title":"Setup"})", false},        // no such operation
        {settings("30"), true},
        {settings("30", R"(,"burnsInSubtitles":true)"), true},
        {settings("25"), false},
    };
    for (const char* tool : {"vexelo_preview_edit_plan", "vexelo_apply_edit_plan"}) {
        const JSONValue schema = toolInputSchema(*findCatalogueTool(tool), contract);
        for (const auto& [operation, passes] : cases) {
            const std::string arguments =
                R"({"target":"t","plan":{"version":2,"operations":[)" + operation + "]}}";
            // Stays empty when validation returns normally, which is what a passing case expects.
            std::string failure;
            try {
                validateJSONSchema(JSONValue::parse(arguments), "arguments", tool, schema);
            } catch (const MCPToolArgumentError& error) {
                failure = error.what();
            }
            EXPECT_EQ(failure, passes ? "" : tool + shape) << operation;
        }
    }
}

}  // namespace vexelo::installed_plan_contract_tests
