// Every parameter of the 92 operations that names one of a fixed set of cases: the catalogue (and
// with it the plan contract) lists the cases, a plan from JSON with any listed case passes
// validation, any other text is refused with the list, and no listed case is one the operation's
// reader then refuses.

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace enumerated_parameters_tests {

using test::invalidRequestMessage;
using test::json;

// A value every check of the parameter's type word and bounds accepts.
nlohmann::json sampleValue(const VexelOperationParameter& p) {
    const double low = p.minimum.value_or(0);
    double number = std::max(low, 1.0);
    if (p.maximum) number = std::min(number, *p.maximum);
    if (p.type == "uuid") return "00000000-0000-4000-8000-000000000001";
    if (p.type == "seconds" || p.type == "number") return number;
    if (p.type == "integer") return std::ceil(number);
    if (p.type == "string") return p.values ? p.values->front() : "x";
    if (p.type == "boolean") return true;
    if (p.type == "color") return {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}};
    if (p.type == "rect") return {{"x", 0}, {"y", 0}, {"width", 0.5}, {"height", 0.5}};
    if (p.type == "position") return {{"x", 0.5}, {"y", 0.5}, {"anchor", "center"}};
    if (p.type == "animation") return {{"kind", "fade"}};
    if (p.type == "exportSettings")
        return {{"container", "mp4"},
                {"codec", "h264"},
                {"fps", 30},
                {"quality", "high"},
                {"resolutionPreset", "source"}};
    ADD_FAILURE() << "no sample for the type word " << p.type;
    return nullptr;
}

// The operation with its required parameters and `name` set to `value`.
std::string operationText(const VexelOperationCatalogEntry& row, const std::string& name,
                          const std::string& value) {
    nlohmann::json operation = {{"type", row.type}};
    if (row.required)
        for (const VexelOperationParameter& p : *row.required) operation[p.name] = sampleValue(p);
    operation[name] = value;
    return nlohmann::json{{"version", 2}, {"operations", {operation}}}.dump();
}

// Texts that name anything at all: people's words, paths, identifiers of libraries that grow.
const std::set<std::string>& freeTextParameters() {
    static const std::set<std::string> names = {
        "text",           "title",   "subtitle",     "code",           "label",
        "mode",           "trackID", "fontFamily",   "relativePath",   "wallpaperPreset",
        "style",          "source",  "clickSoundID", "gradientPreset", "proceduralTemplate",
        "imageAssetPath", "path",
    };
    return names;
}

TEST(EnumeratedParameters, EveryListedCasePassesAndAnyOtherTextIsRefusedWithTheList) {
    const TimelineProject project;
    int parameters = 0;
    int cases = 0;
    for (const VexelOperationCatalogEntry& row : operationCatalog()) {
        for (const auto* group : {&row.required, &row.optional}) {
            if (!*group) continue;
            for (const VexelOperationParameter& p : **group) {
                if (p.type != "string") continue;
                if (!p.values) {
                    // A text without a list must be one that names no fixed set of cases.
                    EXPECT_TRUE(freeTextParameters().count(p.name))
                        << row.type << "." << p.name << " takes any text";
                    continue;
                }
                ++parameters;
                ASSERT_FALSE(p.values->empty()) << row.type << "." << p.name;
                for (const std::string& value : *p.values) {
                    ++cases;
                    const std::string plan = operationText(row, p.name, value);
                    EXPECT_NO_THROW(validateEditPlan(json(plan))) << plan;
                    // The reader of the operation knows every case the contract lists; the
                    // operation may still fail on the empty project for other reasons.
                    try {
                        compileEditPlanOperations(decodeEditPlanJSONText(plan), project);
                    } catch (const VexelAgentError& e) {
                        EXPECT_EQ(std::string(e.what()).find("'" + value + "'"), std::string::npos)
                            << plan << ": " << e.what();
                    }
                }
                std::string joined;
                for (const std::string& value : *p.values)
                    joined += (joined.empty() ? "" : ", ") + value;
                for (const std::string& wrong :
                     {std::string("notACase"), p.values->front() + " ", std::string("")}) {
                    if (std::find(p.values->begin(), p.values->end(), wrong) != p.values->end())
                        continue;
                    EXPECT_EQ(invalidRequestMessage([&] {
                                  validateEditPlan(json(operationText(row, p.name, wrong)));
                              }),
                              "Edit plan operation 1 is invalid: " + row.type + "." + p.name +
                                  " must be one of: " + joined + ".");
                }
            }
        }
    }
    // The count grows with the catalogue; it only shows the sweep ran over the rows.
    EXPECT_GT(parameters, 40);
    EXPECT_GT(cases, 200);
}

TEST(EnumeratedParameters, WebcamShapesAndSubtitleWeightsAreCheckedLikeEveryOtherList) {
    const std::vector<std::string> shapes = {"square", "circle", "roundedRect"};
    for (const VexelEditPlanOperationType type :
         {VexelEditPlanOperationType::setWebcamPip,
          VexelEditPlanOperationType::updateWebcamLayoutSegment}) {
        const VexelOperationCatalogEntry& row = operationCatalogEntry(type);
        EXPECT_EQ(invalidRequestMessage([&] {
                      validateEditPlan(json(operationText(row, "webcamShape", "rounded")));
                  }),
                  "Edit plan operation 1 is invalid: " + row.type +
                      ".webcamShape must be one of: square, circle, roundedRect.");
        for (const std::string& shape : shapes)
            EXPECT_NO_THROW(validateEditPlan(json(operationText(row, "webcamShape", shape))));
    }
    EXPECT_EQ(invalidRequestMessage([&] {
                  validateEditPlan(json(operationText(
                      operationCatalogEntry(VexelEditPlanOperationType::updateSubtitleStyle),
                      "fontWeight", "Heavy")));
              }),
              "Edit plan operation 1 is invalid: updateSubtitleStyle.fontWeight must be one of: "
              "regular, medium, semibold, bold, heavy.");
}

}  // namespace enumerated_parameters_tests
}  // namespace vexelo
