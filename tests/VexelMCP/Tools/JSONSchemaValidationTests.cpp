/*
 * Pins down which arguments the schema validator accepts and the exact message it gives otherwise,
 * first with small literal schemas, then with the catalogue's tools, then with edit-plan schemas
 * built from a contract file. Validation cases go through check, which runs the validator with and
 * without a shape index and demands the same answer. The later tests write contracts into a
 * temporary folder and also compare the built schemas directly, including the fallback used when a
 * contract can't be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"
#include "Vexelo/VexelMCP/Tools/JSONSchemaValidation.h"
#include "Vexelo/VexelMCP/Tools/ToolCatalogue.h"

namespace vexelo {
namespace schema_validation_tests {

// One row of a table for runCases. The failure text begins at "arguments" because the tool name
// and a space are put in front of it; a literal schema runs under the tool name t.
struct Case {
    const char* schema;     // a schema, or a catalogue tool's name
    const char* arguments;  // JSON text
    const char* failure;    // the message after "t ", or nullptr when the arguments pass
};

// Catalogue cases that don't care about the contract use this path, so the plan tools get the
// fallback plan schema.
const std::filesystem::path noContract = "/nonexistent/edit-plan-contract.v2.json";

// Turns the validator's exception into a comparable string, where empty means the arguments
// passed. Other exception types are not caught and fail the test. A null shapes runs the validator
// without an index.
std::string checkOnce(const JSONValue& schema, const std::string& tool, const char* arguments,
                      const JSONSchemaShapeIndex* shapes) {
    try {
        validateJSONSchema(JSONValue::parse(arguments), "arguments", tool, schema, shapes);
        return {};
    } catch (const MCPToolArgumentError& error) {
        return error.what();
    }
}

// Empty when the arguments pass, else the message; the same with the schema's index of shapes,
// which only spares the alternatives that cannot match.
std::string check(const JSONValue& schema, const std::string& tool, const char* arguments) {
    const std::string plain = checkOnce(schema, tool, arguments, nullptr);
    const JSONSchemaShapeIndex shapes(schema);
    // A disagreement is recorded without stopping, since gtest's ASSERT macros can't be used in a
    // function that returns a value. The caller still gets the result found without the index.
    EXPECT_EQ(checkOnce(schema, tool, arguments, &shapes), plain) << arguments;
    return plain;
}

void runCases(std::initializer_list<Case> cases,
              const std::filesystem::path& contract = noContract) {
    for (const auto& c : cases) {
        std::string tool = "t";
        JSONValue schema;
        // The catalogue is asked first and the text is parsed as JSON only when no tool has that
        // name. A misspelt tool name therefore ends up at the parser, not at a lookup error.
        if (const ToolCatalogueEntry* entry = findCatalogueTool(c.schema)) {
            tool = c.schema;
            schema = toolInputSchema(*entry, contract);
        } else {
            schema = JSONValue::parse(c.schema);
        }
        // For vexelo_ping with {"x":1} this gives "vexelo_ping arguments contains unknown
        // field(s): x."; a null failure gives the empty string that check returns on success.
        std::string expected = c.failure ? tool + " " + c.failure : "";
        EXPECT_EQ(check(schema, tool, c.arguments), expected)
            << c.schema << " with " << c.arguments;
    }
}

// Missing fields are reported sorted, without repeats and without non-string entries: ["a",3,"a"]
// reports just a. They are reported before unknown fields, so {"z":1} against a required a doesn't
// mention z. An absent optional property is not checked, but one present as null has to satisfy
// its type. Type is tested before the object rules, so "x" fails as not being an object.
TEST(ToolArgumentCheck, RuleTexts) {
    // Numbers compare by value and print as doubles: 3.0 is an integer, and 24 appears as 24.0. An
    // enum message leaves out object values, though they can still match. minLength counts visible
    // characters, so the thumbs-up with a skin tone, two code points in eight bytes, counts as
    // one. Some keywords have no effect here: 5 passes type null, and a long text passes maxLength
    // 1 with format uuid.
    runCases({
        {"{}", "null", nullptr},
        {R"({"required":["b","a"]})", "{}", "arguments is missing required field(s): a, b."},
        {R"({"required":["a",3,"a"]})", "{}", "arguments is missing required field(s): a."},
        {R"({"required":["a"],"additionalProperties":false,"properties":{"a":{}}})", R"({"z":1})",
         "arguments is missing required field(s): a."},
        {R"({"additionalProperties":false})", R"({"Z":1,"a":2})",
         "arguments contains unknown field(s): Z, a."},
        {R"({"properties":{"s":{"type":"string"}}})", R"({"s":null})",
         "arguments.s must be string."},
        {R"({"properties":{"s":{"type":"string"}}})", R"({"other":5})", nullptr},
        {R"({"type":"integer"})", "3", nullptr},
        {R"({"type":"integer"})", "3.0", nullptr},
        {R"({"type":"integer"})", "3.5", "arguments must be integer."},
        {R"({"type":"number"})", "-1e300", nullptr},
        {R"({"type":"null"})", "5", nullptr},
        {R"({"enum":[24,30,60]})", "25", "arguments must be one of: 24.0, 30.0, 60.0."},
        {R"({"enum":["a",1.5,{"k":1}]})", R"({"k":1})", nullptr},
        {R"({"enum":["a",1.5,{"k":1}]})", "2", "arguments must be one of: a, 1.5."},
        {R"({"const":{"a":[1]}})", R"({"a":[1.0]})", nullptr},
        {R"({"const":"x"})", R"("y")", "arguments must equal the required constant."},
        {R"({"oneOf":[{},{}]})", "1", "arguments must match exactly one allowed shape."},
        {R"({"oneOf":[]})", "1", "arguments must match exactly one allowed shape."},
        {R"({"oneOf":[7]})", "1", nullptr},
        {R"({"anyOf":[]})", "1", "arguments does not match any allowed shape."},
        {R"({"anyOf":[{"type":"string"},{"type":"number"}]})", "1", nullptr},
        {R"({"not":{"type":"number"}})", "1", "arguments matches a disallowed shape."},
        {R"({"exclusiveMinimum":0})", "0", "arguments must be greater than 0.0."},
        {R"({"minimum":1})", "0.5", "arguments must be at least 1.0."},
        {R"({"maximum":0.5})", "0.75", "arguments must be at most 0.5."},
        {R"({"minLength":1})", R"("")", "arguments must contain at least 1 characters."},
        {R"({"minLength":2})", "\"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"",
         "arguments must contain at least 2 characters."},
        {R"({"minLength":1})", "\"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"", nullptr},
        {R"({"maxLength":1,"format":"uuid"})", R"("not a uuid at all")", nullptr},
        {R"({"minItems":2,"maxItems":2})", "[1]", "arguments must contain at least 2 items."},
        {R"({"minItems":2,"maxItems":2})", "[1,2,3]", "arguments must contain at most 2 items."},
        {R"({"properties":{"operations":{"items":{"properties":{"type":{"type":"string"}}}}}})",
         R"({"operations":[{"type":"a"},{"type":"b"},{"type":3}]})",
         "arguments.operations[2].type must be string."},
        {R"({"allOf":[{"required":["a"]},{"required":["b"]}]})", R"({"a":1})",
         "arguments is missing required field(s): b."},
        {R"({"type":"object","properties":{},"additionalProperties":false})", R"("x")",
         "arguments must be object."},
    });
}

// An index that picks alternatives by their type value must not drop one that could still match,
// as that would turn a double match into a pass or a single match into a failure. The alternative
// without a type has to be tried for any value, and K has to reach the one spelt with the Kelvin
// sign.
TEST(ToolArgumentCheck, OneOfByTypeTriesEveryAlternativeThatCouldMatch) {
    // Two alternatives for "a", one without a type of its own, and one whose type is a text
    // canonically equivalent to an ASCII one (KELVIN SIGN for K).
    const JSONValue schema = JSONValue::parse(R"({"oneOf":[
        {"properties":{"type":{"enum":["a"]},"n":{"type":"number"}},"required":["type","n"]},
        {"properties":{"type":{"enum":["a"]},"s":{"type":"string"}},"required":["type","s"]},
        {"properties":{"type":{"enum":["b"]}},"required":["type"]},
        {"properties":{"type":{"enum":["\u212A"]}},"required":["type","k"]},
        {"required":["loose"]}]})");
    // Zero matches and two matches give this same text. {"type":"a"} matches none, as it has
    // neither n nor s; {"type":"a","n":1,"s":"x"} matches the first two; {"type":"b","loose":1}
    // matches the third and the last.
    const std::string once = "t arguments must match exactly one allowed shape.";
    for (const auto& [arguments, failure] : std::vector<std::pair<const char*, std::string>>{
             {R"({"type":"a","n":1})", ""},
             {R"({"type":"a","n":1,"s":"x"})", once},
             {R"({"type":"a"})", once},
             {R"({"type":"b"})", ""},
             {R"({"type":"b","loose":1})", once},
             {R"({"type":"c","loose":1})", ""},
             {R"({"type":"K","k":1})", ""},
             {R"({"type":"\u212A","k":1})", ""},
             {R"({"type":"c"})", once},
         })
        EXPECT_EQ(check(schema, "t", arguments), failure) << arguments;
}

// For vexelo_stage_layout, a preset together with a width fails, and so does a width with neither
// height nor preset. A frontSlot passes with swap but not with splitVertical. A slot names its
// window by windowID or by owningApplicationPID; giving both fails with the slot's own path,
// slots[1], rather than the top-level message. vexelo_activate_window likewise refuses both
// identifiers and refuses neither.
TEST(ToolArgumentCheck, CatalogueSchemas) {
    // Limits are inclusive: 300 passes while 0 and 301 fail. The two frame rate lists differ, as
    // recording refuses 24 but export settings allow it. Plan version 2.0 equals 2, and the plan
    // cases run on the fallback schema because no contract is passed.
    runCases({
        {"vexelo_ping", "{}", nullptr},
        {"vexelo_ping", R"({"x":1})", "arguments contains unknown field(s): x."},
        {"vexelo_get_timeline", "{}", "arguments is missing required field(s): target."},
        {"vexelo_stage_layout",
         R"({"layout":"swap","preset":"hd720p","width":5,"slots":[{"windowID":"a"},{"windowID":"b"}]})",
         "arguments must match exactly one allowed shape."},
        {"vexelo_stage_layout",
         R"({"layout":"swap","width":5,"slots":[{"windowID":"a"},{"windowID":"b"}]})",
         "arguments must match exactly one allowed shape."},
        {"vexelo_stage_layout",
         R"({"layout":"splitVertical","frontSlot":1,"preset":"hd720p","slots":[{"windowID":"a"},{"windowID":"b"}]})",
         "arguments must match exactly one allowed shape."},
        {"vexelo_stage_layout",
         R"({"layout":"swap","frontSlot":1,"preset":"hd720p","slots":[{"windowID":"a"},{"owningApplicationPID":4}]})",
         nullptr},
        {"vexelo_stage_layout",
         R"({"layout":"swap","preset":"hd720p","slots":[{"windowID":"a"},{"windowID":"b","owningApplicationPID":4}]})",
         "arguments.slots[1] must match exactly one allowed shape."},
        {"vexelo_activate_window",
         R"({"windowID":"a","owningApplicationPID":3,"expectedFrame":{"x":0,"y":0,"width":1,"height":1}})",
         "arguments must match exactly one allowed shape."},
        {"vexelo_activate_window", R"({"expectedFrame":{"x":0,"y":0,"width":1,"height":1}})",
         "arguments must match exactly one allowed shape."},
        {"vexelo_configure_recording", R"({"frameRate":24})",
         "arguments.frameRate must be one of: 30.0, 60.0."},
        {"vexelo_configure_recording", R"({"region":{"x":0,"y":0,"width":5}})",
         "arguments.region is missing required field(s): height."},
        {"vexelo_browser_snapshot", R"({"limit":0})", "arguments.limit must be at least 1.0."},
        {"vexelo_browser_snapshot", R"({"limit":301})", "arguments.limit must be at most 300.0."},
        {"vexelo_browser_snapshot", R"({"limit":300})", nullptr},
        {"vexelo_begin_window_action", R"({"label":""})",
         "arguments.label must contain at least 1 characters."},
        {"vexelo_mark_beat", R"({"label":"a","point":{"q":1},"region":{"z":[]}})", nullptr},
        // Export settings name the keys they change; the others are the project's.
        {"vexelo_export_project", R"({"target":"t","outputPath":"o","settings":{"fps":30}})",
         nullptr},
        {"vexelo_export_project", R"({"target":"t","outputPath":"o","settings":{}})", nullptr},
        {"vexelo_export_project", R"({"target":"t","outputPath":"o","settings":{"fps":25}})",
         "arguments.settings.fps must be one of: 24.0, 30.0, 60.0."},
        {"vexelo_export_project",
         R"({"target":"t","outputPath":"o","settings":{"resolutionPreset":"4k"}})",
         "arguments.settings.resolutionPreset must be one of: source, aspect720p, aspect1080p, "
         "aspect1440p, aspect2160p, fixed1920x1080, fixed1280x720, fixed1080x1920, "
         "fixed720x1280, fixed1440x1080, fixed1080x1080, custom."},
        {"vexelo_export_project", R"({"target":"t","outputPath":"o","settings":{"frameRate":30}})",
         "arguments.settings contains unknown field(s): frameRate."},
        {"vexelo_export_project",
         R"({"target":"t","outputPath":"o","settings":{"burnsInSubtitles":"yes"}})",
         "arguments.settings.burnsInSubtitles must be boolean."},
        {"vexelo_ide_run_command", R"({"command":"c","args":[1,"a",null,{"b":[]}]})", nullptr},
        {"vexelo_ide_apply_edit", R"({"edits":[]})",
         "arguments.edits must contain at least 1 items."},
        {"vexelo_preview_edit_plan", R"({"target":"t","plan":{"version":2,"operations":[]}})",
         nullptr},
        {"vexelo_preview_edit_plan", R"({"target":"t","plan":{"version":2.0,"operations":[]}})",
         nullptr},
        {"vexelo_preview_edit_plan", R"({"target":"t","plan":{"version":1,"operations":[]}})",
         "arguments.plan.version must be one of: 2.0."},
        {"vexelo_preview_edit_plan",
         R"({"target":"t","plan":{"version":2,"operations":[],"extra":1}})",
         "arguments.plan contains unknown field(s): extra."},
    });
}

// Gives a test its own temporary folder and a contract path inside it. The file doesn't exist
// until the test calls write, so the schema has to be built after that call.
class EditPlanContract : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the folder name, which keeps the tests of one run out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("vexelo-mcp-contract-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Opening an output stream doesn't create directories, so the folder has to exist before
        // write is called.
        std::filesystem::create_directories(folder);
        contract = folder / "edit-plan-contract.v2.json";
    }
    // gtest runs this even after a failed ASSERT in the test body, so the folder is removed then
    // too.
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Replaces earlier contents. The temporary stream closes at the end of the statement, so the
    // text is on file before the next line reads it.
    void write(const std::string& text) { std::ofstream(contract) << text; }

    std::filesystem::path folder;
    std::filesystem::path contract;
};

// Covers the path from contract text to tool schema to error message, then looks at the built
// alternatives themselves.
TEST_F(EditPlanContract, OperationsAreCheckedAgainstTheirEntries) {
    // The first entry has no type and the last optional parameter has no name. Neither spoils the
    // contract: the entry is left out and the other two operations still work.
    write(R"({"operations":[
        {"required":[{"name":"x","type":"number"}]},
        {"type":"addChapter","required":[{"name":"time","type":"seconds","minimum":0},{"name":"title","type":"string"}],
         "optional":[{"name":"color","type":"color"},{"name":"settings","type":"exportSettings"},{"type":"number"}]},
        {"type":"nudge","required":[{"name":"by","type":"seconds"}]}]})");
    auto plan = [](const char* operation) {
        return std::string(R"({"target":"t","plan":{"version":2,"operations":[)") + operation +
               "]}}";
    };
    const std::string ops = "arguments.plan.operations[0]";
    // The first element spells out std::pair so that auto can deduce the list's type from it. A
    // bound comes from the parameter's entry, not its kind: time and by are both seconds, yet -1
    // fails for time, which has minimum 0, and passes for by. Export settings inside a plan need
    // resolutionPreset, take any string such as "p" for it, and accept an extra customWidth; fps
    // is still limited, so 25 fails.
    auto cases = {
        std::pair{plan(R"({"type":"addChapter","time":1,"title":"a"})"), std::string()},
        {plan(R"({"type":"unknown"})"), ops + " must match exactly one allowed shape."},
        {plan(R"({"type":"addChapter","time":1,"title":"a","junk":1})"),
         ops + " must match exactly one allowed shape."},
        {plan(R"({"type":"addChapter","title":"a"})"),
         ops + " must match exactly one allowed shape."},
        {plan(R"({"type":"addChapter","time":-1,"title":"a"})"),
         ops + " must match exactly one allowed shape."},
        {plan(R"({"type":"nudge","by":-1})"), std::string()},
        {plan(R"({"type":"addChapter","time":1,"title":"a","color":{"r":0,"g":0,"b":0,"a":1.5}})"),
         ops + " must match exactly one allowed shape."},
        {plan(R"({"type":"addChapter","time":1,"title":"a","color":{"r":0,"g":0,"b":0}})"),
         ops + " must match exactly one allowed shape."},
        {plan(
             R"({"type":"addChapter","time":1,"title":"a","settings":{"container":"mp4","codec":"h264","fps":25,"quality":"high","resolutionPreset":"p"}})"),
         ops + " must match exactly one allowed shape."},
        {plan(
             R"({"type":"addChapter","time":1,"title":"a","settings":{"container":"mp4","codec":"h264","fps":30,"quality":"high"}})"),
         ops + " must match exactly one allowed shape."},
        {plan(
             R"({"type":"addChapter","time":1,"title":"a","settings":{"container":"mp4","codec":"h264","fps":30,"quality":"high","resolutionPreset":"p","customWidth":1920}})"),
         std::string()},
    };
    const ToolCatalogueEntry* tool = findCatalogueTool("vexelo_apply_edit_plan");
    // Reads the contract written above, so it can't move ahead of the write call.
    const JSONValue schema = toolInputSchema(*tool, contract);
    for (const auto& [arguments, failure] : cases)
        EXPECT_EQ(check(schema, "vexelo_apply_edit_plan", arguments.c_str()),
                  failure.empty() ? "" : "vexelo_apply_edit_plan " + failure)
            << arguments;

    const JSONValue built = editPlanSchema(contract);
    // Refers into built, which has to stay alive while the alternatives are examined.
    const JSONValue& alternatives =
        *built.member("properties")->member("operations")->member("items")->member("oneOf");
    // Three entries give two alternatives because the untyped one is dropped. This has to be an
    // ASSERT, since the next check indexes element 1.
    ASSERT_EQ(alternatives.asArray()->size(), 2u);
    // With the untyped entry gone, nudge sits at index 1. Its type is pinned by an enum with a
    // single value.
    EXPECT_EQ(*(*alternatives.asArray())[1].member("properties")->member("type"),
              JSONValue::parse(R"({"type":"string","enum":["nudge"]})"));
}

// An unusable contract gives the whole fallback schema, not a partial one. The texts are invalid
// JSON, a root that isn't an object, an operation that isn't an object, and a missing operations
// list. The number 3 in the list discards even the valid entry a beside it, unlike an object
// without a type, which is merely skipped.
TEST_F(EditPlanContract, FallsBackWhenTheContractIsUnusable) {
    for (const char* text :
         {"not json", "[1]", R"({"operations":[{"type":"a"},3]})", R"({"other":1})"}) {
        write(text);
        EXPECT_EQ(editPlanSchema(contract), fallbackEditPlanSchema()) << text;
    }
    // A file that doesn't exist is treated like an unreadable one.
    EXPECT_EQ(editPlanSchema(noContract), fallbackEditPlanSchema());
}

// Checks how one contract parameter becomes a JSON schema. The parameter's name doesn't appear in
// the result.
TEST(EditPlanParameterSchemas, PlainKindsCarryTheirValuesAndBounds) {
    // Values become the enum as they stand, still strings under type integer. A bound is copied
    // only when it is a number, so minimum 0 stays and maximum "9" is dropped.
    EXPECT_EQ(contractParameterSchema(JSONValue::parse(
                  R"({"name":"n","type":"integer","values":["1","2"],"minimum":0,"maximum":"9"})")),
              JSONValue::parse(R"({"type":"integer","enum":["1","2"],"minimum":0})"));
    // A uuid becomes a plain string with no format keyword, and the description is carried over.
    EXPECT_EQ(contractParameterSchema(
                  JSONValue::parse(R"({"name":"n","type":"uuid","description":"d"})")),
              JSONValue::parse(R"({"type":"string","description":"d"})"));
    // A parameter without a type is taken as a string.
    EXPECT_EQ(contractParameterSchema(JSONValue::parse(R"({"name":"n"})")),
              JSONValue::parse(R"({"type":"string"})"));
    // A curve becomes a bare object, and its values list is not turned into an enum.
    EXPECT_EQ(
        contractParameterSchema(JSONValue::parse(R"({"name":"n","type":"curve","values":[1]})")),
        JSONValue::parse(R"({"type":"object"})"));
    // The anchor keeps an enum even though the entry lists no values, so it comes out empty. The
    // schema is a temporary that lives until the comparison is done, which keeps the chained
    // member lookups valid.
    EXPECT_EQ(*contractParameterSchema(JSONValue::parse(R"({"name":"p","type":"position"})"))
                   .member("properties")
                   ->member("anchor"),
              JSONValue::parse(R"({"type":"string","enum":[]})"));
}

}  // namespace schema_validation_tests
}  // namespace vexelo
