// The transition operations: transitions at a seam between two clips, and the intro and outro
// transitions at the project's two ends.

#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

namespace {

using TransitionOp = VexelEditPlanOperationType;
using TransitionEdit = TimelineEditOperation;

// Finds the clip transition the plan names and returns it by value. The update below relies on
// that: it changes its own copy, and the working project is altered only through edits. A missing
// ID and an ID without a match are both errors.
TimelineClipTransition clipTransitionParameter(const VexelEditPlanOperation& op,
                                               const TimelineProject& project) {
    const Uuid id = requiredUUIDParameter(op.readUUID("clipTransitionID"), "clipTransitionID");
    for (const TimelineClipTransition& transition : project.clipTransitions)
        if (transition.id == id) return transition;
    throwInvalidEditPlanRequest("Clip transition '" + id.uuidString() + "' was not found.");
}

void compileAddClipTransition(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The resolved seam time serves both the edit and the description, so the two can't disagree.
    const double seamTime = laneTimeOrPlayhead(op, c.workingProject(), &c);
    c.appendEdit(TransitionEdit::AddClipTransition{.seamTime = seamTime});
    c.appendDescription("Add clip transition at " + editPlanSecondsText(seamTime));
}

void compileUpdateClipTransition(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The update edit carries a whole transition, not single fields, so the work starts from a
    // copy of the stored one and overwrites what the plan supplies. If the stored duration is 0.5
    // and the intensity 0.7, a plan with only duration 0.8 yields 0.8 and 0.7. Starting from a
    // blank transition would reset everything left out.
    TimelineClipTransition transition = clipTransitionParameter(op, c.workingProject());
    // Three parameters have other names than the fields they set: style sets the kind, mode the
    // direction and curve the easing.
    if (const std::optional<std::string> style = op.style())
        transition.kind = requiredEnumParameter<TimelineClipTransitionKind>(style, "style");
    if (const std::optional<double> duration = op.duration()) transition.duration = *duration;
    if (const std::optional<double> intensity = op.intensity()) transition.intensity = *intensity;
    if (const std::optional<TimelineRGBAColor> color = timelineColorParameter(op, "color"))
        transition.color = *color;
    if (const std::optional<std::string> mode = op.mode())
        transition.direction = requiredEnumParameter<TimelineClipTransitionDirection>(mode, "mode");
    if (const std::optional<std::string> curve = op.curve())
        transition.easing = requiredEnumParameter<TimelineAnnotationEasing>(curve, "curve");
    // The local copy isn't needed after this line, so it is moved into the edit.
    c.appendEdit(TransitionEdit::UpdateClipTransition{.value = std::move(transition)});
    c.appendDescription("Update clip transition");
}

void compileDeleteClipTransition(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The lookup runs before the edit is appended, so an ID that matches no transition is reported
    // as an error instead of becoming a delete edit.
    const TimelineClipTransition transition = clipTransitionParameter(op, c.workingProject());
    c.appendEdit(TransitionEdit::DeleteClipTransition{.id = transition.id});
    c.appendDescription("Delete clip transition");
}

// Nothing of an existing transition at that edge carries over: what the plan leaves out takes
// the defaults.
void compileSetBoundaryTransition(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    TimelineBoundaryTransition transition;
    // Edge and kind are the two values without a default; a plan has to supply both.
    transition.edge =
        requiredEnumParameter<TimelineBoundaryTransitionEdge>(op.boundaryEdge(), "boundaryEdge");
    transition.kind =
        requiredEnumParameter<TimelineClipTransitionKind>(op.transitionKind(), "transitionKind");
    // From here on, a value the plan omits gets a fixed default: duration 0.45, easing easeInOut,
    // direction left, colour opaque black and intensity 1. A plan with only edge and kind is
    // therefore complete, but one meant to change just the duration must repeat the other values
    // it wants to keep.
    transition.duration = op.transitionDuration().value_or(0.45);
    transition.easing =
        optionalEnumParameter<TimelineAnnotationEasing>(op.transitionEasing(), "transitionEasing")
            .value_or(TimelineAnnotationEasing::easeInOut);
    transition.direction = optionalEnumParameter<TimelineClipTransitionDirection>(
                               op.transitionDirection(), "transitionDirection")
                               .value_or(TimelineClipTransitionDirection::left);
    transition.color =
        timelineColorParameter(op, "transitionColor").value_or(TimelineRGBAColor{0, 0, 0, 1});
    transition.intensity = op.transitionIntensity().value_or(1);
    // The edge's raw text is turned into a std::string so that it can be joined to the literals in
    // the description.
    const std::string edge(rawValue(transition.edge));
    c.appendEdit(TransitionEdit::SetBoundaryTransition{.value = transition});
    c.appendDescription("Set " + edge + " boundary transition");
}

void compileDeleteBoundaryTransition(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // A boundary transition is addressed by its edge, not by an ID, so no lookup through the
    // project is needed here.
    const auto edge =
        requiredEnumParameter<TimelineBoundaryTransitionEdge>(op.boundaryEdge(), "boundaryEdge");
    c.appendEdit(TransitionEdit::DeleteBoundaryTransition{.edge = edge});
    c.appendDescription("Delete " + std::string(rawValue(edge)) + " boundary transition");
}

}  // namespace

void compileTransitionOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation) {
    switch (operation.type) {
        case TransitionOp::addClipTransition:
            return compileAddClipTransition(operation, compilation);
        case TransitionOp::updateClipTransition:
            return compileUpdateClipTransition(operation, compilation);
        case TransitionOp::deleteClipTransition:
            return compileDeleteClipTransition(operation, compilation);
        case TransitionOp::setBoundaryTransition:
            return compileSetBoundaryTransition(operation, compilation);
        case TransitionOp::deleteBoundaryTransition:
            return compileDeleteBoundaryTransition(operation, compilation);
        default:
            // Types outside this family are refused here; a new transition operation must be given
            // its own case above.
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
