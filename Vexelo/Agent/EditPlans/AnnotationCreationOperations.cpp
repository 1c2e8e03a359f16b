#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// What differs between the six add operations besides the style.
struct AnnotationCreationRule {
    double defaultLength;
    VexelAgentPositionPreset defaultPreset;
    std::int64_t zOrder;
    std::string_view labelPrefix;
};

constexpr double minimumAnnotationLength = 0.1;

TitleCardStyle startingTitleCardStyle() {
    return TitleCardStyle{
        .text = "Title",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 48,
        .fontWeight = TimelineAnnotationFontWeight::bold,
        .textColor = {1, 1, 1, 1},
        .backgroundColor = {0, 0, 0, 0.7},
        .backgroundOpacity = 0.7,
        .cornerRadius = 12,
        .paddingH = 32,
        .paddingV = 20,
    };
}

LowerThirdStyle startingLowerThirdStyle() {
    return LowerThirdStyle{
        .title = "Speaker Name",
        .subtitle = "Title or description",
        .fontFamily = annotationTextFontFamily,
        .titleFontSize = 28,
        .subtitleFontSize = 18,
        .fontWeight = TimelineAnnotationFontWeight::semibold,
        .textColor = {1, 1, 1, 1},
        .accentColor = {0.247, 0.216, 0.788, 1},
        .backgroundColor = {0, 0, 0, 0.75},
        .backgroundOpacity = 0.75,
    };
}

CalloutStyle startingCalloutStyle() {
    return CalloutStyle{
        .text = "Note",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 18,
        .fontWeight = TimelineAnnotationFontWeight::medium,
        .textColor = {1, 1, 1, 1},
        .backgroundColor = {0.15, 0.15, 0.15, 0.9},
        .backgroundOpacity = 0.9,
        .cornerRadius = 8,
        .arrowTargetX = 0.5,
        .arrowTargetY = 0.5,
        .lineWidth = 2,
        .lineColor = {1, 1, 0.2, 1},
    };
}

CodeSnippetStyle startingCodeSnippetStyle() {
    return CodeSnippetStyle{
        .code = "print(\"Hello, world!\")",
        .fontFamily = annotationCodeFontFamily,
        .fontSize = 16,
        .textColor = {0.85, 0.9, 0.95, 1},
        .backgroundColor = {0.1, 0.1, 0.12, 0.95},
        .backgroundOpacity = 0.95,
        .cornerRadius = 10,
        .paddingH = 20,
        .paddingV = 16,
    };
}

StepCounterStyle startingStepCounterStyle() {
    return StepCounterStyle{
        .stepNumber = 1,
        .label = "Step",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 20,
        .numberFontSize = 28,
        .fontWeight = TimelineAnnotationFontWeight::bold,
        .textColor = {1, 1, 1, 1},
        .accentColor = {0.247, 0.216, 0.788, 1},
        .backgroundColor = {0, 0, 0, 0.8},
        .backgroundOpacity = 0.8,
    };
}

std::optional<std::string> trimmedTextParameter(const VexelEditPlanOperation& operation,
                                                std::string_view key) {
    return trimmedNonEmpty(operation.readString(key));
}

// The style of the new annotation, with the warning to give when its text fell back.
TimelineAnnotationKind creationStyle(const VexelEditPlanOperation& parameters,
                                     EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    switch (parameters.type) {
        case Type::addTitleCard: {
            TitleCardStyle style = startingTitleCardStyle();
            if (auto text = trimmedTextParameter(parameters, "text"))
                style.text = *text;
            else
                compilation.appendWarning(
                    "Title card text was blank; default title text will be used.");
            applyTitleCardStyleParameters(parameters, style);
            return {style};
        }
        case Type::addLowerThird: {
            LowerThirdStyle style = startingLowerThirdStyle();
            if (auto title = trimmedTextParameter(parameters, "title")) style.title = *title;
            if (auto subtitle = trimmedTextParameter(parameters, "subtitle"))
                style.subtitle = *subtitle;
            applyLowerThirdStyleParameters(parameters, style);
            return {style};
        }
        case Type::addCallout: {
            CalloutStyle style = startingCalloutStyle();
            if (auto text = trimmedTextParameter(parameters, "text"))
                style.text = *text;
            else
                compilation.appendWarning(
                    "Callout text was blank; default callout text will be used.");
            applyCalloutStyleParameters(parameters, style);
            return {style};
        }
        case Type::addCodeSnippet: {
            CodeSnippetStyle style = startingCodeSnippetStyle();
            if (auto code = trimmedTextParameter(parameters, "code"))
                style.code = *code;
            else
                compilation.appendWarning(
                    "Code snippet text was blank; default code text will be used.");
            applyCodeSnippetStyleParameters(parameters, style);
            return {style};
        }
        case Type::addStepCounter: {
            StepCounterStyle style = startingStepCounterStyle();
            if (auto number = planIntegerParameter(parameters, "stepNumber"))
                style.stepNumber = *number;
            if (auto label = trimmedTextParameter(parameters, "label")) style.label = *label;
            applyStepCounterStyleParameters(parameters, style);
            return {style};
        }
        case Type::addSpotlight: {
            SpotlightStyle style = SpotlightStyle::defaultValue();
            applySpotlightStyleParameters(parameters, style);
            return {style};
        }
        default:
            throwOperationOutsideFamily(parameters);
    }
}

AnnotationCreationRule creationRule(VexelEditPlanOperationType type) {
    using Type = VexelEditPlanOperationType;
    using Preset = VexelAgentPositionPreset;
    switch (type) {
        case Type::addTitleCard:
            return {3, Preset::center, 95, "Add title card from "};
        case Type::addLowerThird:
            return {5, Preset::bottomLeft, 90, "Add lower third from "};
        case Type::addCallout:
            return {4, Preset::topRight, 100, "Add callout from "};
        case Type::addCodeSnippet:
            return {5, Preset::center, 100, "Add code snippet from "};
        case Type::addStepCounter:
            return {4, Preset::topLeft, 100, "Add step counter from "};
        default:
            return {4, Preset::center, 105, "Add spotlight from "};
    }
}

}  // namespace

void compileAnnotationCreationOperation(const VexelEditPlanOperation& operation,
                                        EditPlanCompilation& compilation) {
    const AnnotationCreationRule rule = creationRule(operation.type);
    const auto range =
        timeRangeParameters(operation.type, operation.payload, compilation.workingProject(),
                            rule.defaultLength, minimumAnnotationLength);
    TimelineAnnotationKind kind = creationStyle(operation, compilation);
    const VexelAgentPositionPreset preset =
        operation.readDecoded<VexelAgentPositionPreset>("position").value_or(rule.defaultPreset);
    compilation.appendEdit(Edit::AddAnnotation{makePlanAnnotation(
        std::move(kind), operation, preset, rule.zOrder, range.start, range.end)});
    compilation.appendDescription(std::string(rule.labelPrefix) + editPlanSecondsText(range.start) +
                                  " to " + editPlanSecondsText(range.end));
}

}  // namespace vexelo
