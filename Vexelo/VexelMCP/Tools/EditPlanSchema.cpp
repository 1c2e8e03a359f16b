#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"

#include <fstream>
#include <sstream>
#include <string>

#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

namespace {

const char* const planDescription =
    "Vexelo edit plan v2, shaped "
    "{\"version\":2,\"operations\":[{\"type\":\"addChapter\",\"time\":12.5,\"title\":\"Setup\"}]}. "
    "Call vexelo_describe_operations for the full operation catalog: every operation type, its "
    "parameters, accepted values, and retiming semantics.";

JSONValue typeSchema(const char* type) {
    return JSONValue(JSONValue::Object{{"type", JSONValue(type)}});
}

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
    const JSONValue* values = entry.member("values");
    if (!values || !values->asArray()) return std::nullopt;
    for (const auto& value : *values->asArray())
        if (!value.asString()) return std::nullopt;
    return *values->asArray();
}

JSONValue structuredSchema(JSONValue::Object properties, JSONValue::Array required,
                           const JSONValue& entry) {
    JSONValue::Object schema{{"type", JSONValue("object")},
                             {"properties", JSONValue(std::move(properties))},
                             {"required", JSONValue(std::move(required))},
                             {"additionalProperties", JSONValue(false)}};
    if (const JSONValue* description = entry.member("description");
        description && description->asString())
        schema["description"] = *description;
    return JSONValue(std::move(schema));
}

// An array whose every element is an object, else nothing.
const JSONValue::Array* arrayOfObjects(const JSONValue* value) {
    if (!value || !value->asArray()) return nullptr;
    for (const auto& element : *value->asArray())
        if (!element.asObject()) return nullptr;
    return value->asArray();
}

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

}  // namespace

std::filesystem::path installedEditPlanContractPath() {
    return applicationResourcesDirectory() / "edit-plan-contract.v2.json";
}

std::optional<JSONValue> loadEditPlanContract(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    try {
        JSONValue contract = JSONValue::parse(text.str());
        if (contract.asObject()) return contract;
    } catch (const JSONReadError&) {
    }
    return std::nullopt;
}

JSONValue fallbackEditPlanSchema() {
    return planSchema(typeSchema("array"));
}

JSONValue editPlanSchema(const std::filesystem::path& contractFile) {
    auto contract = loadEditPlanContract(contractFile);
    if (!contract) return fallbackEditPlanSchema();
    const JSONValue::Array* entries = arrayOfObjects(contract->member("operations"));
    if (!entries) return fallbackEditPlanSchema();
    JSONValue::Array alternatives;
    for (const auto& entry : *entries)
        if (auto schema = contractOperationSchema(entry))
            alternatives.push_back(std::move(*schema));
    return planSchema(JSONValue(JSONValue::Object{
        {"type", JSONValue("array")},
        {"items", JSONValue(JSONValue::Object{{"oneOf", JSONValue(std::move(alternatives))}})}}));
}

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
    if (kind == "rect")
        return structuredSchema(
            {{"x", number}, {"y", number}, {"width", number}, {"height", number}},
            {JSONValue("x"), JSONValue("y"), JSONValue("width"), JSONValue("height")}, entry);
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
    for (const char* bound : {"minimum", "maximum"})
        if (const JSONValue* value = entry.member(bound); value && value->asNumber())
            schema[bound] = *value;
    return JSONValue(std::move(schema));
}

}  // namespace vexelo
