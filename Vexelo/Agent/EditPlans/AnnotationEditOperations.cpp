/*
 * Compiles the update, deletion and duplication of an annotation that already exists, found by the
 * operation's "annotationID". An update changes a copy of the annotation and appends the whole
 * copy as one edit, so whatever the operation leaves out keeps its present value. Deletion and
 * duplication pass on the id alone. Every successful path appends one edit followed by one
 * description, and a failed check throws before either is added.
 */
#include <algorithm>

#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

namespace {

// The first key wins when both hold text. With a blank "text" and a "title" of "Intro", a title
// card gets "Intro"; with both blank the result is empty and the old text stays.
std::optional<std::string> firstTrimmedAnnotationText(const VexelEditPlanOperation& parameters,
                                                      std::string_view key,
                                                      std::string_view otherKey) {
    if (auto text = trimmedNonEmpty(parameters.readString(key))) return text;
    return trimmedNonEmpty(parameters.readString(otherKey));
}

// The texts and look of the annotation's own kind; keys of other kinds are passed over.
void applyAnnotationContentParameters(const VexelEditPlanOperation& parameters,
                                      TimelineAnnotationKind& kind) {
    // Changes the style in place, so an update can never turn one kind of annotation into another.
    std::visit(
        [&](auto& style) {
            using Style = std::decay_t<decltype(style)>;
            // The branches must be constexpr: each style has its own fields, and a plain if would
            // not compile for the others.
            if constexpr (std::is_same_v<Style, TitleCardStyle>) {
                if (auto text = firstTrimmedAnnotationText(parameters, "text", "title"))
                    style.text = *text;
                applyTitleCardStyleParameters(parameters, style);
            } else if constexpr (std::is_same_v<Style, LowerThirdStyle>) {
                // The key order is the reverse of the title card's: the kind's own field name
                // comes first and the other is the fallback.
                if (auto title = firstTrimmedAnnotationText(parameters, "title", "text"))
                    style.title = *title;
                if (auto subtitle = trimmedNonEmpty(parameters.readString("subtitle")))
                    style.subtitle = *subtitle;
                applyLowerThirdStyleParameters(parameters, style);
            } else if constexpr (std::is_same_v<Style, CalloutStyle>) {
                // Has no second key, so a "title" sent for a callout does not change its text.
                if (auto text = trimmedNonEmpty(parameters.readString("text"))) style.text = *text;
                applyCalloutStyleParameters(parameters, style);
            } else if constexpr (std::is_same_v<Style, CodeSnippetStyle>) {
                if (auto code = firstTrimmedAnnotationText(parameters, "code", "text"))
                    style.code = *code;
                applyCodeSnippetStyleParameters(parameters, style);
            } else if constexpr (std::is_same_v<Style, StepCounterStyle>) {
                if (auto number = planIntegerParameter(parameters, "stepNumber"))
                    style.stepNumber = *number;
                if (auto label = firstTrimmedAnnotationText(parameters, "label", "text"))
                    style.label = *label;
                applyStepCounterStyleParameters(parameters, style);
            } else {
                // Takes every remaining kind, so a style newly added to the variant lands here
                // unless it gets a branch above.
                applySpotlightStyleParameters(parameters, style);
            }
        },
        kind.value);
}

void applyAnnotationUpdateParameters(const VexelEditPlanOperation& parameters,
                                     TimelineAnnotation& annotation,
                                     const TimelineProject& project) {
    // No minimum length here: an agent retiming an annotation says exactly where it ends.
    const auto newStart = parameters.readNumber("start");
    const auto newEnd = parameters.readNumber("end");
    // Only a time given by the operation is converted; a stored one is used as it is. Moving just
    // the start of a 2 to 6 annotation to 4 gives 4 to 6, while moving it to 7 is refused because
    // the end is still 6.
    const double start = newStart ? laneTimeInProject(*newStart, project) : annotation.startTime;
    const double end = newEnd ? laneTimeInProject(*newEnd, project) : annotation.endTime;
    // Written as a negated comparison so that equal times and NaN are refused as well.
    if (!(end > start)) throwInvalidEditPlanRequest("Annotation end must be after start.");
    annotation.startTime = start;
    annotation.endTime = end;
    // The preset replaces the whole position, so it has to come before the custom one, which then
    // overrides x and y. An anchor name that matches no known anchor leaves the anchor from the
    // preset, or the earlier one if no preset was given.
    if (auto preset = parameters.readDecoded<VexelAgentPositionPreset>("position"))
        annotation.position = annotationPosition(*preset);
    if (auto custom = planCustomPosition(parameters)) {
        annotation.position.x = custom->x;
        annotation.position.y = custom->y;
        if (auto anchor = enumFromRawValue<TimelineAnnotationAnchor>(custom->anchor))
            annotation.position.anchor = *anchor;
    }
    // Merged with the present animation instead of replacing it, so the payload is read against
    // what the annotation already has.
    if (auto entrance = parameters.readDecoded<VexelAgentAnimationPayload>("entranceAnimation"))
        annotation.entranceAnimation =
            mergedAnnotationAnimation(entrance, annotation.entranceAnimation);
    if (auto exit = parameters.readDecoded<VexelAgentAnimationPayload>("exitAnimation"))
        annotation.exitAnimation = mergedAnnotationAnimation(exit, annotation.exitAnimation);
    if (auto zOrder = planIntegerParameter(parameters, "zOrder")) annotation.zOrder = *zOrder;
    applyAnnotationContentParameters(parameters, annotation.kind);
}

}  // namespace

void compileAnnotationEditOperation(const VexelEditPlanOperation& operation,
                                    EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    const TimelineProject& project = compilation.workingProject();
    const Uuid id = requiredUUIDParameter(operation.readUUID("annotationID"), "annotationID");
    // Looked up before the switch, so deletion and duplication go through the same lookup as an
    // update, though only the update uses the result.
    const TimelineAnnotation existing = planAnnotationWithID(id, project);
    switch (operation.type) {
        case Type::updateAnnotation: {
            // Working on a copy keeps the project unchanged if a parameter is refused halfway
            // through; the change travels only in the edit.
            TimelineAnnotation annotation = existing;
            applyAnnotationUpdateParameters(operation, annotation, project);
            compilation.appendEdit(TimelineEditOperation::UpdateAnnotation{std::move(annotation)});
            compilation.appendDescription("Update annotation " + id.uuidString());
            return;
        }
        case Type::deleteAnnotation:
            compilation.appendEdit(TimelineEditOperation::DeleteAnnotation{id});
            compilation.appendDescription("Delete annotation " + id.uuidString());
            return;
        case Type::duplicateAnnotation:
            compilation.appendEdit(TimelineEditOperation::DuplicateAnnotation{id});
            compilation.appendDescription("Duplicate annotation " + id.uuidString());
            return;
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
