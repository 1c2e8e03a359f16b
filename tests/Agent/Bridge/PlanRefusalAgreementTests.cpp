// VexelMCP refuses a bad plan operation before it reaches the application, with the words the
// application would answer: a table of the cases agents meet, and a sweep over every parameter of
// the contract's operations (a value of another kind, one past each bound, a text outside the
// listed cases, a required parameter left out, a parameter the operation does not have).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Tools/EditPlanSchema.h"

namespace vexelo {
namespace plan_refusal_agreement_tests {

using nlohmann::json;

const std::filesystem::path contractFile = VEXELO_BUILT_EDIT_PLAN_CONTRACT;

// The application's answer to the plan; empty when it takes it.
std::string applicationRefusal(const std::string& plan) {
    try {
        validateEditPlan(VexelJSONValue::fromJSON(JSONReader(parseJSONText(plan))));
        return {};
    } catch (const VexelAgentError& error) {
        return error.what();
    }
}

std::string vexelMCPRefusal(const std::string& plan) {
    try {
        checkEditPlanOperations(JSONValue::parse(plan), contractFile);
        return {};
    } catch (const MCPToolArgumentError& error) {
        return error.what();
    }
}

json sampleValue(const json& parameter) {
    const std::string kind = parameter.value("type", "string");
    double number = 1;
    if (parameter.contains("minimum"))
        number = std::max(number, parameter["minimum"].get<double>());
    if (parameter.contains("maximum"))
        number = std::min(number, parameter["maximum"].get<double>());
    if (kind == "uuid") return "00000000-0000-4000-8000-000000000001";
    if (kind == "seconds" || kind == "number") return number;
    if (kind == "integer") return std::ceil(number);
    if (kind == "string") return parameter.contains("values") ? parameter["values"][0] : json("x");
    if (kind == "boolean") return true;
    if (kind == "color") return {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}};
    if (kind == "rect") return {{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 0.5}};
    if (kind == "position")
        return {{"x", 0.5},
                {"y", 0.5},
                {"anchor", parameter.contains("values") ? parameter["values"][0] : json("center")}};
    if (kind == "animation")
        return {{"kind", parameter.contains("values") ? parameter["values"][0] : json("fade")}};
    return {{"container", "mp4"},
            {"codec", "h264"},
            {"fps", 30},
            {"quality", "high"},
            {"resolutionPreset", "source"}};
}

// A value the parameter's kind never takes.
json otherKind(const std::string& kind) {
    if (kind == "string" || kind == "uuid") return 5;
    if (kind == "boolean") return "yes";
    return "x";
}

std::string planWith(const json& operation) {
    const json good = {{"type", "addChapter"}, {"title", "Setup"}, {"time", 1}};
    return json{{"version", 2}, {"operations", {good, operation}}}.dump();
}

TEST(PlanRefusalAgreement, VexelMCPAnswersEachBadOperationAsTheApplicationDoes) {
    std::ifstream in(contractFile);
    ASSERT_TRUE(in) << contractFile;
    std::stringstream text;
    text << in.rdbuf();
    const json contract = json::parse(text.str());

    std::vector<json> operations = {
        json{{"type", "addChapters"}, {"title", "Setup"}},
        json{{"type", "AddChapter"}, {"title", "Setup"}},
        json{{"type", 7}},
        json("addChapter"),
        json::object(),
    };
    for (const json& entry : contract["operations"]) {
        json base = {{"type", entry["type"]}};
        const json required = entry.value("required", json::array());
        for (const json& parameter : required)
            base[parameter["name"].get<std::string>()] = sampleValue(parameter);
        json extra = base;
        extra["notAParameterOfAnyOperation"] = 1;
        operations.push_back(extra);
        for (const json& parameter : required) {
            json missing = base;
            missing.erase(parameter["name"].get<std::string>());
            operations.push_back(missing);
        }
        for (const char* group : {"required", "optional"})
            for (const json& parameter : entry.value(group, json::array())) {
                const std::string name = parameter["name"];
                const std::string kind = parameter.value("type", "string");
                const auto with = [&](json value) {
                    json operation = base;
                    operation[name] = std::move(value);
                    operations.push_back(std::move(operation));
                };
                with(otherKind(kind));
                if (parameter.contains("maximum")) with(parameter["maximum"].get<double>() + 1);
                if (parameter.contains("minimum")) with(parameter["minimum"].get<double>() - 1);
                if (parameter.contains("values") && kind == "string") with("notOneOfTheCases");
            }
    }

    std::size_t refusedByBoth = 0;
    for (const json& operation : operations) {
        const std::string plan = planWith(operation);
        const std::string application = applicationRefusal(plan);
        const std::string vexelMCP = vexelMCPRefusal(plan);
        // Where VexelMCP refuses, it says what the application says; it may leave to the
        // application only what its schema cannot tell (the inside of an animation, say).
        if (vexelMCP.empty()) continue;
        EXPECT_EQ(vexelMCP, application) << plan;
        ++refusedByBoth;
    }
    // Nearly all of them: the table and the sweep refuse each operation for one reason.
    EXPECT_GT(refusedByBoth, operations.size() * 9 / 10)
        << refusedByBoth << " of " << operations.size();
}

}  // namespace plan_refusal_agreement_tests
}  // namespace vexelo
