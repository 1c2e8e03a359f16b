/*
 * Turns an add operation of a plan into one AddAnnotation edit and a one-line description, both
 * appended to the compilation. A per-type rule supplies the default length, position, z-order and
 * label, while the style starts from ready-made values that the operation's own parameters then
 * overwrite. The time range is worked out first, the style second, and the edit is appended only
 * when both have succeeded. An operation type outside the six is refused while the style is built,
 * so it never reaches the edit.
 */
#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineAnnotationStartingStyles.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// What differs between the six add operations besides the style.
struct AnnotationCreationRule {
    // In seconds, like the range it helps to resolve.
    double defaultLength;
    // Used only when the operation yields no "position" of its own.
    VexelAgentPositionPreset defaultPreset;
    std::int64_t zOrder;
    // Ends in "from " because the start time, " to " and the end time are appended straight after
    // it.
    std::string_view labelPrefix;
};

// In seconds; it applies to new annotations only, as updates accept any end later than the start.
constexpr double minimumAnnotationLength = 0.1;

// An empty result lets the caller keep the text already in the starting style.
std::optional<std::string> trimmedTextParameter(const VexelEditPlanOperation& operation,
                                                std::string_view key) {
    return trimmedNonEmpty(operation.readString(key));
}

// The style of the new annotation, with the warning to give when its text fell back.
TimelineAnnotationKind creationStyle(const VexelEditPlanOperation& parameters,
                                     EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    // Each case fills a complete starting style before reading parameters, so a parameter left out
    // keeps a usable value.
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
        // Title and subtitle fall back separately and without a warning, unlike the text of title
        // cards, callouts and code snippets.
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
            // Without a number the starting style's step stays; it is not counted on from other
            // step counters here.
            if (auto number = planIntegerParameter(parameters, "stepNumber"))
                style.stepNumber = *number;
            if (auto label = trimmedTextParameter(parameters, "label")) style.label = *label;
            applyStepCounterStyleParameters(parameters, style);
            return {style};
        }
        case Type::addSpotlight: {
            // A spotlight carries no text, so there is nothing to fall back on and no warning to
            // give.
            SpotlightStyle style = SpotlightStyle::defaultValue();
            applySpotlightStyleParameters(parameters, style);
            return {style};
        }
        // This refusal is what protects the default branch of creationRule, which accepts any
        // type.
        default:
            throwOperationOutsideFamily(parameters);
    }
}

// Must stay in step with creationStyle: a new add type missing here would silently get the
// spotlight's length, position and label.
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
    // For example, a callout without a position gets length 4, the top right preset, z-order 100
    // and a description starting "Add callout from ".
    const AnnotationCreationRule rule = creationRule(operation.type);
    const auto range =
        timeRangeParameters(operation.type, operation.payload, compilation.workingProject(),
                            rule.defaultLength, minimumAnnotationLength, &compilation);
    // Has to run before the edit is appended, since it may throw for a foreign type.
    TimelineAnnotationKind kind = creationStyle(operation, compilation);
    const VexelAgentPositionPreset preset =
        operation.readDecoded<VexelAgentPositionPreset>("position").value_or(rule.defaultPreset);
    compilation.appendEdit(Edit::AddAnnotation{makePlanAnnotation(
        std::move(kind), operation, preset, rule.zOrder, range.start, range.end)});
    // Prints the resolved range, not the times as the plan wrote them, so the description matches
    // the edit.
    compilation.appendDescription(std::string(rule.labelPrefix) + editPlanSecondsText(range.start) +
                                  " to " + editPlanSecondsText(range.end));
}

}  // namespace vexelo
