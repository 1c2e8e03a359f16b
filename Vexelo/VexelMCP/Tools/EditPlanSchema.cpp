/*
 * Turns the edit plan contract, a JSON file listing operation types and their parameters, into a
 * JSON Schema for whole plans and into a check that words what is wrong with a single operation.
 * Both come from one parsed contract, which is kept per file path under a lock and parsed again
 * once the file's text differs. The schema and the check share the parameter schemas for
 * structured kinds such as colors and rectangles. When the contract cannot be read or parsed, the
 * schema falls back to one that takes any array of operations, and the check by file path lets the
 * plan through.
 */
#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/VexelMCP/Tools/JSONSchemaValidation.h"

namespace vexelo {

namespace {

// The shape shown here has to agree with planSchema, which requires both members and accepts 2 as
// the one version.
const char* const planDescription =
    "Vexelo edit plan v2, shaped "
    "{\"version\":2,\"operations\":[{\"type\":\"addChapter\",\"time\":12.5,\"title\":\"Setup\"}]}. "
    "Call vexelo_describe_operations for the full operation catalog: every operation type, its "
    "parameters, accepted values, and retiming semantics.";

JSONValue typeSchema(const char* type) {
    return JSONValue(JSONValue::Object{{"type", JSONValue(type)}});
}

// Both ends belong to the range, so a color component of exactly 0 or 1 passes.
JSONValue numberRangeSchema(double low, double high) {
    return JSONValue(JSONValue::Object{
        {"type", JSONValue("number")}, {"minimum", JSONValue(low)}, {"maximum", JSONValue(high)}});
}

JSONValue stringEnumSchema(JSONValue::Array values) {
    return JSONValue(
        JSONValue::Object{{"type", JSONValue("string")}, {"enum", JSONValue(std::move(values))}});
}

// The entry's "values" when it is an array of texts.
std::optional<JSONValue::Array> textValues(const JSONValue& entry) {
    // One value that is not text makes the whole list count as absent. An empty array is
    // different: it gives an empty list, not nothing.
    const JSONValue* values = entry.member("values");
    if (!values || !values->asArray()) return std::nullopt;
    for (const auto& value : *values->asArray())
        if (!value.asString()) return std::nullopt;
    return *values->asArray();
}

// Each name in `required` should also be a key of `properties`: additional members are refused, so
// a required name without a property could never be satisfied.
JSONValue structuredSchema(JSONValue::Object properties, JSONValue::Array required,
                           const JSONValue& entry) {
    JSONValue::Object schema{{"type", JSONValue("object")},
                             {"properties", JSONValue(std::move(properties))},
                             {"required", JSONValue(std::move(required))},
                             {"additionalProperties", JSONValue(false)}};
    // A description that is not text is left out, so the schema never carries one of another type.
    if (const JSONValue* description = entry.member("description");
        description && description->asString())
        schema["description"] = *description;
    return JSONValue(std::move(schema));
}

// An array whose every element is an object, else nothing.
const JSONValue::Array* arrayOfObjects(const JSONValue* value) {
    // A single element that is not an object rejects the whole array, so callers can read members
    // of each element without testing it. The pointer leads into `value` and lives no longer than
    // it does.
    if (!value || !value->asArray()) return nullptr;
    for (const auto& element : *value->asArray())
        if (!element.asObject()) return nullptr;
    return value->asArray();
}

// `operations` is the schema of the plan's "operations" member, not a list of operations.
JSONValue planSchema(JSONValue operations) {
    return JSONValue(JSONValue::Object{
        {"type", JSONValue("object")},
        {"description", JSONValue(planDescription)},
        {"properties", JSONValue(JSONValue::Object{
                           {"version", JSONValue(JSONValue::Object{
                                           {"type", JSONValue("integer")},
                                           {"enum", JSONValue(JSONValue::Array{JSONValue(2)})}})},
                           {"operations", std::move(operations)}})},
        {"required", JSONValue(JSONValue::Array{JSONValue("version"), JSONValue("operations")})},
        {"additionalProperties", JSONValue(false)}});
}

// Null stands for a missing member and for one that is not text alike. The text belongs to
// `value`, so the pointer must not outlive it.
const std::string* textMember(const JSONValue& value, const char* key) {
    const JSONValue* member = value.member(key);
    return member ? member->asString() : nullptr;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Whether the value is of the parameter's kind, as the application judges it.
bool fitsParameterKind(const JSONValue& value, const JSONValue& parameter,
                       const std::string& kind) {
    const std::optional<double> number = value.asNumber();
    // The text has to parse as an identifier here, whereas the published schema asks for no more
    // than a string.
    if (kind == "uuid") return value.asString() && Uuid::fromString(*value.asString());
    if (kind == "seconds" || kind == "number") return number && std::isfinite(*number);
    // A whole number written as 3.0 passes and 3.5 does not. The limits are those of a signed
    // 64-bit integer: 2^63 itself is excluded because it is one past the largest value, while
    // -2^63 is the smallest and fits.
    if (kind == "integer")
        return number && std::isfinite(*number) && std::trunc(*number) == *number &&
               *number < 9223372036854775808.0 && *number >= -9223372036854775808.0;
    if (kind == "string") return value.asString() != nullptr;
    if (kind == "boolean") return value.kind() == JSONValue::Kind::boolean;
    // The structured kinds go on to their schema below; a kind this function does not know fits no
    // value.
    if (kind != "color" && kind != "rect" && kind != "position" && kind != "animation" &&
        kind != "exportSettings")
        return false;
    try {
        // The validator reports a mismatch by throwing. Its message is dropped, since the caller
        // words the problem itself as "must be" and the kind.
        validateJSONSchema(value, "", "", contractParameterSchema(parameter));
        return true;
    } catch (const MCPToolArgumentError&) {
        return false;
    }
}

// The application's text for what is wrong with one operation, in its order of checks.
std::optional<std::string> operationProblem(
    const JSONValue& operation,
    const std::map<std::string, const JSONValue*, std::less<>>& entries) {
    // An operation that is not an object, or whose type is missing or not text, leaves `given`
    // null and gets the second message below; a text type the contract lacks gets the first. Past
    // both, the operation is known to be an object and the entry to have a text type, which the
    // dereferences further down rely on.
    const JSONValue* entry = nullptr;
    const std::string* given = operation.asObject() ? textMember(operation, "type") : nullptr;
    if (given)
        if (const auto found = entries.find(*given); found != entries.end()) entry = found->second;
    if (!entry && given)
        return "Operation has an unknown operation type '" + *given +
               "'; call vexelo_describe_operations with no arguments to list every operation.";
    if (!entry) return "Operation requires a supported string type.";
    const std::string& type = *textMember(*entry, "type");

    // Required parameters are collected before optional ones, and this order decides which bad
    // value is reported first. Parameters without a text name are skipped, so the later lookups of
    // "name" cannot yield null.
    std::vector<const JSONValue*> parameters;
    std::vector<std::string> missing;
    for (const char* group : {"required", "optional"})
        if (const JSONValue::Array* listed = arrayOfObjects(entry->member(group)))
            for (const JSONValue& parameter : *listed) {
                const std::string* name = textMember(parameter, "name");
                if (!name) continue;
                parameters.push_back(&parameter);
                // The group is wrapped in std::string because comparing two character pointers
                // would compare addresses, not text.
                if (std::string(group) == "required" && !operation.member(*name))
                    missing.push_back(*name);
            }
    // Object members come sorted by key, as the application sorts the names it reports.
    std::vector<std::string> unsupported;
    for (const auto& [key, value] : *operation.asObject()) {
        if (key == "type") continue;
        bool listed = false;
        for (const JSONValue* parameter : parameters)
            listed |= *textMember(*parameter, "name") == key;
        if (!listed) unsupported.push_back(key);
    }
    // Unknown names are reported ahead of missing ones, so a misspelt required parameter is shown
    // as the name the agent wrote: "titel" in place of "title" is reported as unsupported first.
    if (!unsupported.empty())
        return type + " contains unsupported parameter(s): " + joined(unsupported) + ".";
    if (!missing.empty()) return type + " requires parameter(s): " + joined(missing) + ".";

    // The first parameter with a problem ends the check. Absent ones are passed over, as the
    // missing required names were dealt with above.
    for (const JSONValue* parameter : parameters) {
        const std::string& name = *textMember(*parameter, "name");
        const JSONValue* value = operation.member(name);
        if (!value) continue;
        const std::string* kindText = textMember(*parameter, "type");
        // A parameter without a text kind counts as a string, the same default
        // contractParameterSchema uses.
        const std::string kind = kindText ? *kindText : "string";
        const std::string field = type + "." + name;
        if (!fitsParameterKind(*value, *parameter, kind)) return field + " must be " + kind + ".";
        // The list of values is compared with text values alone. For a position or an animation,
        // the list limits a member inside the object, and the kind check has already applied it.
        if (const std::string* text = value->asString())
            if (const auto values = textValues(*parameter)) {
                bool allowed = false;
                std::vector<std::string> names;
                for (const JSONValue& allowedValue : *values) {
                    names.push_back(*allowedValue.asString());
                    allowed |= names.back() == *text;
                }
                if (!allowed) return field + " must be one of: " + joined(names) + ".";
            }
        // The bounds are inclusive: with a minimum of 0 and a maximum of 1, both 0 and 1 pass and
        // 1.5 is refused. A bound that is not a number is ignored.
        if (const std::optional<double> number = value->asNumber()) {
            const JSONValue* minimum = parameter->member("minimum");
            const JSONValue* maximum = parameter->member("maximum");
            if (minimum && minimum->asNumber() && *number < *minimum->asNumber())
                return field + " must be at least " + renderedNumber(*minimum->asNumber()) + ".";
            if (maximum && maximum->asNumber() && *number > *maximum->asNumber())
                return field + " must be at most " + renderedNumber(*maximum->asNumber()) + ".";
        }
    }
    return std::nullopt;
}

// The application's bound on a plan's length, in its words.
constexpr std::size_t maxPlanOperations = 10000;

// Binary mode keeps the bytes as they are on disk, without line-end conversion. An empty file
// gives empty text, while nothing means it could not be opened.
std::optional<std::string> fileText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return std::move(text).str();
}

// Text that does not parse and JSON that is not an object both give nothing, so callers have one
// failure to handle.
std::optional<JSONValue> contractFromText(const std::string& text) {
    try {
        JSONValue contract = JSONValue::parse(text);
        if (contract.asObject()) return contract;
    } catch (const JSONReadError&) {
    }
    return std::nullopt;
}

std::shared_ptr<const ParsedEditPlanContract> parseContract(const std::string& text) {
    std::optional<JSONValue> contract = contractFromText(text);
    if (!contract) return nullptr;
    auto parsed = std::make_shared<ParsedEditPlanContract>();
    // The contract moves to its final place before any pointer into it is taken. The entries found
    // by type point into this object, so it must not be changed or replaced afterwards; the shared
    // pointer keeps both alive together.
    parsed->contract = std::move(*contract);
    const JSONValue::Array* entries = arrayOfObjects(parsed->contract.member("operations"));
    if (!entries) return nullptr;
    JSONValue::Array alternatives;
    for (const JSONValue& entry : *entries) {
        // A later entry of the same type is the one a lookup by type finds, as a search from
        // the front that kept the last match did.
        if (const std::string* type = textMember(entry, "type"))
            parsed->entriesByType[*type] = &entry;
        // An entry without a text type gives no schema and was not added to the lookup above
        // either, so the schema and the check leave out the same entries.
        if (auto schema = contractOperationSchema(entry))
            alternatives.push_back(std::move(*schema));
    }
    parsed->planSchema = planSchema(JSONValue(JSONValue::Object{
        {"type", JSONValue("array")},
        {"items", JSONValue(JSONValue::Object{{"oneOf", JSONValue(std::move(alternatives))}})}}));
    return parsed;
}

}  // namespace

std::shared_ptr<const ParsedEditPlanContract> parsedEditPlanContract(
    const std::filesystem::path& file) {
    // The last text read of each file and what it parsed to (a process reads one or two).
    struct Parsed {
        std::string text;
        std::shared_ptr<const ParsedEditPlanContract> contract;
    };
    static std::mutex lock;
    static std::map<std::filesystem::path, Parsed> parsedByFile;
    // The file is read on each call, so an edited contract takes effect without a restart. Reading
    // comes before the lock, so threads wait for each other during parsing but not during file
    // access.
    const std::optional<std::string> text = fileText(file);
    if (!text) return nullptr;
    std::lock_guard guard(lock);
    // The first call for a path creates an empty record here, whose null contract forces a parse.
    Parsed& last = parsedByFile[file];
    // Comparing the whole text catches a change whatever the file's timestamp says. Callers still
    // holding the earlier contract keep it through their own shared pointer.
    if (!last.contract || last.text != *text) {
        last.contract = parseContract(*text);
        // After a failed parse no text is kept and the contract is null, so the next call tries
        // again. An earlier good contract for this path is dropped, not served in its place.
        last.text = last.contract ? *text : std::string();
    }
    return last.contract;
}

void checkEditPlanOperations(const JSONValue& plan, const std::filesystem::path& contractFile) {
    // The pointer declared in the condition lives through the call, which keeps the contract in
    // place while its entries are used.
    if (const std::shared_ptr<const ParsedEditPlanContract> contract =
            parsedEditPlanContract(contractFile))
        checkEditPlanOperations(plan, *contract);
}

void checkEditPlanOperations(const JSONValue& plan, const ParsedEditPlanContract& contract) {
    const JSONValue* operations = plan.member("operations");
    // A plan without an array of operations passes here in silence; this function judges the
    // operations, not the plan's outer shape.
    if (!operations || !operations->asArray()) return;
    // The length is checked before any operation is looked at: 10000 operations are accepted and
    // 10001 are refused.
    if (const std::size_t count = operations->asArray()->size(); count > maxPlanOperations)
        throw MCPToolArgumentError(
            "Edit plan holds " + std::to_string(count) + " operations; a plan may hold at most " +
            std::to_string(maxPlanOperations) + ". Split it into several plans.");
    // Counted from 1, as the agent counts them.
    std::size_t index = 1;
    for (const JSONValue& operation : *operations->asArray()) {
        // Checking stops at the first bad operation, so a plan with several is reported one at a
        // time.
        if (auto problem = operationProblem(operation, contract.entriesByType))
            throw MCPToolArgumentError("Edit plan operation " + std::to_string(index) +
                                       " is invalid: " + *problem);
        ++index;
    }
}

std::filesystem::path installedEditPlanContractPath() {
    return applicationResourcesDirectory() / "edit-plan-contract.v2.json";
}

// Reads and parses anew on each call, past the kept contracts, and asks no more than that the file
// holds a JSON object; its operations are not examined.
std::optional<JSONValue> loadEditPlanContract(const std::filesystem::path& file) {
    const std::optional<std::string> text = fileText(file);
    if (!text) return std::nullopt;
    return contractFromText(*text);
}

JSONValue fallbackEditPlanSchema() {
    // The version and the outer shape are still fixed, but the array's elements are left open.
    return planSchema(typeSchema("array"));
}

JSONValue editPlanSchema(const std::filesystem::path& contractFile) {
    const std::shared_ptr<const ParsedEditPlanContract> contract =
        parsedEditPlanContract(contractFile);
    return contract ? contract->planSchema : fallbackEditPlanSchema();
}

// Builds one alternative of the plan schema's "oneOf". The type is an enum of a single value, so
// an operation can match just the alternatives made for its own type.
std::optional<JSONValue> contractOperationSchema(const JSONValue& entry) {
    const JSONValue* type = entry.member("type");
    if (!type || !type->asString()) return std::nullopt;
    JSONValue::Object properties{{"type", stringEnumSchema({*type})}};
    JSONValue::Array required{JSONValue("type")};
    for (const char* group : {"required", "optional"}) {
        const JSONValue::Array* parameters = arrayOfObjects(entry.member(group));
        if (!parameters) continue;
        for (const auto& parameter : *parameters) {
            const JSONValue* name = parameter.member("name");
            if (!name || !name->asString()) continue;
            // A name listed in both groups ends up with the optional entry's schema, since that
            // group is read second, but it stays required.
            properties[*name->asString()] = contractParameterSchema(parameter);
            if (std::string(group) == "required") required.push_back(*name);
        }
    }
    return JSONValue(JSONValue::Object{{"type", JSONValue("object")},
                                       {"properties", JSONValue(std::move(properties))},
                                       {"required", JSONValue(std::move(required))},
                                       {"additionalProperties", JSONValue(false)}});
}

JSONValue contractParameterSchema(const JSONValue& entry) {
    std::string kind = "string";
    // Structured kinds return early with a fixed set of members, so the enum and bounds at the end
    // apply to the simple kinds.
    if (const JSONValue* type = entry.member("type"); type && type->asString())
        kind = *type->asString();
    const JSONValue number = typeSchema("number");

    if (kind == "color")
        return structuredSchema({{"r", numberRangeSchema(0, 1)},
                                 {"g", numberRangeSchema(0, 1)},
                                 {"b", numberRangeSchema(0, 1)},
                                 {"a", numberRangeSchema(0, 1)}},
                                {JSONValue("r"), JSONValue("g"), JSONValue("b"), JSONValue("a")},
                                entry);
    // The numbers carry no bounds, so negative coordinates and sizes pass this schema.
    if (kind == "rect")
        return structuredSchema(
            {{"x", number}, {"y", number}, {"width", number}, {"height", number}},
            {JSONValue("x"), JSONValue("y"), JSONValue("width"), JSONValue("height")}, entry);
    // The entry's "values" are the choices for the anchor, not for the position as a whole; the
    // animation below uses them for its "kind" in the same way.
    if (kind == "position")
        return structuredSchema(
            {{"x", number},
             {"y", number},
             {"anchor", stringEnumSchema(textValues(entry).value_or(JSONValue::Array{}))}},
            {JSONValue("x"), JSONValue("y"), JSONValue("anchor")}, entry);
    if (kind == "animation")
        return structuredSchema(
            {{"kind", stringEnumSchema(textValues(entry).value_or(JSONValue::Array{}))},
             {"duration", number},
             {"easing", typeSchema("string")},
             {"slideDirection", typeSchema("string")},
             {"bezierX1", number},
             {"bezierY1", number},
             {"bezierX2", number},
             {"bezierY2", number},
             {"slideOffset", number}},
            {JSONValue("kind")}, entry);
    // These choices are written out here and not taken from the entry's "values". The custom sizes
    // and the two subtitle switches may be left out, as they are not among the required names.
    if (kind == "exportSettings")
        return structuredSchema(
            {{"container", stringEnumSchema({JSONValue("mov"), JSONValue("mp4")})},
             {"codec", stringEnumSchema({JSONValue("h264"), JSONValue("hevc")})},
             {"fps", JSONValue(JSONValue::Object{
                         {"type", JSONValue("integer")},
                         {"enum", JSONValue(JSONValue::Array{JSONValue(24), JSONValue(30),
                                                             JSONValue(60)})}})},
             {"quality",
              stringEnumSchema({JSONValue("low"), JSONValue("medium"), JSONValue("high")})},
             {"resolutionPreset", typeSchema("string")},
             {"customWidth", typeSchema("integer")},
             {"customHeight", typeSchema("integer")},
             // The application takes these two as well; refusing them here would refuse plans
             // that it accepts.
             {"burnsInSubtitles", typeSchema("boolean")},
             {"writesSubtitleSidecar", typeSchema("boolean")}},
            {JSONValue("container"), JSONValue("codec"), JSONValue("fps"), JSONValue("quality"),
             JSONValue("resolutionPreset")},
            entry);

    // A kind that matches none of the names below stays an "object". Seconds become plain numbers
    // and identifiers plain strings, as JSON Schema has no such types.
    const char* type = "object";
    if (kind == "number" || kind == "seconds")
        type = "number";
    else if (kind == "integer")
        type = "integer";
    else if (kind == "boolean")
        type = "boolean";
    else if (kind == "uuid" || kind == "string")
        type = "string";
    JSONValue::Object schema{{"type", JSONValue(type)}};
    if (const JSONValue* description = entry.member("description");
        description && description->asString())
        schema["description"] = *description;
    if (auto values = textValues(entry)) schema["enum"] = JSONValue(std::move(*values));
    // A bound is copied when it is a number; one of another type is left out, just as
    // operationProblem ignores it.
    for (const char* bound : {"minimum", "maximum"})
        if (const JSONValue* value = entry.member(bound); value && value->asNumber())
            schema[bound] = *value;
    return JSONValue(std::move(schema));
}

}  // namespace vexelo
