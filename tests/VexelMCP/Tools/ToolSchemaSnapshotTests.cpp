/*
 * Checks the tool definitions that toolDefinitions builds, first one tool at a time against a
 * stored JSON file, then across the whole list for shape, wording and described parameters. The
 * catalogue's names decide which snapshot tests exist, so a tool added there gets its test without
 * a change here, and that test fails until a JSON file of the same name is present. The tests
 * share no state: they build what they need anew, from a contract path that points nowhere. A
 * recursive helper walks the nested input schemas for the description check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

namespace vexelo {
namespace tool_snapshot_tests {

// Each tool's definition equals its reviewed snapshot (built without a plan contract).
class ToolSchemaSnapshot : public ::testing::TestWithParam<std::string> {};

TEST_P(ToolSchemaSnapshot, DefinitionEqualsItsSnapshot) {
    const std::string name = GetParam();
    std::ifstream file(std::string(VEXELO_MCP_SNAPSHOTS) + "/" + name + ".json");
    ASSERT_TRUE(file) << "no snapshot for " << name;
    std::ostringstream text;
    text << file.rdbuf();
    const auto definitions = toolDefinitions("/nonexistent/edit-plan-contract.v2.json");
    const JSONValue* found = nullptr;
    // The pointer reaches into definitions, which is why that list is held in a local until the
    // comparison is done.
    for (const auto& definition : definitions)
        if (*definition.member("name")->asString() == name) found = &definition;
    ASSERT_NE(found, nullptr);
    // Parsed values are compared, not text, so indentation and line breaks in the snapshot file
    // make no difference.
    EXPECT_EQ(*found, JSONValue::parse(text.str())) << found->compactText();
}

// Runs while the test suite is being set up, before any test body. The names are copied into
// strings because the test parameter is a std::string.
std::vector<std::string> catalogueNames() {
    std::vector<std::string> names;
    for (const auto& entry : toolCatalogue()) names.emplace_back(entry.name);
    return names;
}

// The tool's name becomes the test's name, and GoogleTest takes only unique names of letters,
// digits and underscores there; a tool name with a dash would break the suite.
INSTANTIATE_TEST_SUITE_P(EveryTool, ToolSchemaSnapshot, ::testing::ValuesIn(catalogueNames()),
                         [](const auto& info) { return info.param; });

TEST(ToolCatalogueShape, SixtyThreeUniqueToolsWithClosedObjectSchemas) {
    const auto definitions = toolDefinitions("/nonexistent/edit-plan-contract.v2.json");
    ASSERT_EQ(definitions.size(), 63u);
    EXPECT_EQ(*definitions.front().member("name")->asString(), "vexelo_browser_launch");
    EXPECT_EQ(*definitions.back().member("name")->asString(), "vexelo_export_project");
    // A set drops duplicates, so 63 definitions with one name used twice would leave 62 names and
    // fail the last check.
    std::set<std::string> names;
    for (const auto& definition : definitions) {
        const std::string& name = *definition.member("name")->asString();
        names.insert(name);
        EXPECT_EQ(definition.asObject()->size(), 3u) << name;
        const JSONValue* schema = definition.member("inputSchema");
        EXPECT_EQ(*schema->member("type"), JSONValue("object")) << name;
        // The list has to be present even for a tool that requires nothing; an empty array passes,
        // a missing key does not.
        EXPECT_TRUE(schema->member("required") && schema->member("required")->asArray()) << name;
        EXPECT_EQ(*schema->member("additionalProperties"), JSONValue(false)) << name;
    }
    EXPECT_EQ(names.size(), 63u);
}

// Agents work on a Linux desktop: the tools speak of its browser and its coordinates, not those
// of another platform.
TEST(ToolCatalogueShape, DescriptionsNameOnlyThisDesktop) {
    const auto definitions = toolDefinitions("/nonexistent/edit-plan-contract.v2.json");
    const auto count = [](const std::string& text, const std::string& word) {
        std::size_t n = 0;
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    for (const auto& definition : definitions) {
        const std::string text = definition.compactText();
        const std::string& name = *definition.member("name")->asString();
        // The match is case-sensitive and takes in trailing spaces: "Mac " does not trip over a
        // word like "Machine".
        for (const char* word : {"macOS", "AppKit", "Mac ", "Finder", "Chrome session",
                                 "Chrome page", "Chrome process", "Chrome may", "ScreenCaptureKit",
                                 "AppleScript", "Retina ", "bottom-left", "Claude Code session"})
            EXPECT_EQ(count(text, word), 0u) << name << " names " << word;
        // Each full phrase contains the short one once, so equal counts mean that the short one
        // never stands alone. One full phrase and one bare "Google Chrome" would count 2 against
        // 1.
        EXPECT_EQ(count(text, "Google Chrome"), count(text, "Chromium (or Google Chrome)"))
            << name << " names Google Chrome while Chromium is what runs";
    }
}

// The export tool's settings are the plan's export settings with every key optional: the same
// keys, kinds and choices (the tool names the resolution presets as well).
TEST(ToolCatalogueShape, ExportSettingsTakeThePlansKeysEachOptional) {
    const JSONValue plan = contractParameterSchema(
        JSONValue::parse(R"({"name":"exportSettings","type":"exportSettings"})"));
    const JSONValue tool = *toolInputSchema(*findCatalogueTool("vexelo_export_project"),
                                            "/nonexistent/edit-plan-contract.v2.json")
                                .member("properties")
                                ->member("settings");
    EXPECT_EQ(*tool.member("required"), JSONValue(JSONValue::Array{}));
    EXPECT_EQ(*tool.member("additionalProperties"), JSONValue(false));
    const auto& planKeys = *plan.member("properties")->asObject();
    const auto& toolKeys = *tool.member("properties")->asObject();
    // Equal sizes, together with the lookup of each plan key below, prove that both key sets are
    // the same; the lookup alone would miss extra keys in the tool.
    EXPECT_EQ(planKeys.size(), toolKeys.size());
    for (const auto& [key, schema] : planKeys) {
        ASSERT_TRUE(toolKeys.contains(key)) << key;
        EXPECT_EQ(*toolKeys.at(key).member("type"), *schema.member("type")) << key;
        // Compared from the plan's side only: a key that has no choices in the plan may still list
        // some in the tool.
        if (const JSONValue* choices = schema.member("enum")) {
            EXPECT_EQ(*toolKeys.at(key).member("enum"), *choices) << key;
        }
    }
}

// An agent learns what a parameter takes from its description alone; the plan's own schema
// comes from the contract, whose rows describe themselves.
void collectUndescribed(const std::string& path, const JSONValue& schema,
                        std::vector<std::string>& undescribed) {
    // Array items add "[]" to the path and are not themselves asked for a description, only the
    // properties inside them. For a tool t, an undescribed b in the items of a is reported as
    // "t.a[].b".
    if (const JSONValue* items = schema.member("items"))
        collectUndescribed(path + "[]", *items, undescribed);
    const JSONValue* properties = schema.member("properties");
    if (!properties || !properties->asObject()) return;
    for (const auto& [name, property] : *properties->asObject()) {
        if (!property.member("description")) undescribed.push_back(path + "." + name);
        collectUndescribed(path + "." + name, property, undescribed);
    }
}

TEST(ToolCatalogueShape, EveryParameterIsDescribed) {
    std::vector<std::string> undescribed;
    for (const auto& definition : toolDefinitions("/nonexistent/edit-plan-contract.v2.json")) {
        const std::string& name = *definition.member("name")->asString();
        // A copy, because the plan property is erased from it before the walk.
        JSONValue schema = *definition.member("inputSchema");
        auto& properties = *(*schema.asObject())["properties"].asObject();
        if (auto plan = properties.find("plan"); plan != properties.end()) properties.erase(plan);
        collectUndescribed(name, schema, undescribed);
    }
    EXPECT_EQ(undescribed, std::vector<std::string>{});
}

}  // namespace tool_snapshot_tests
}  // namespace vexelo
