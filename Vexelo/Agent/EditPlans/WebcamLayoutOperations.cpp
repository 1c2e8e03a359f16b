/*
 * Turns the webcam layout operations into timeline edits: switching the layout lane on or off, and
 * adding, restyling, deleting, duplicating and splitting its segments.
 * compileWebcamLayoutOperation dispatches on the type and appends a description after the edit. An
 * update is the one operation that looks up its segment and that may need two edits; the others
 * hand on an ID, a time or both, or the switch's new state.
 */
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// Shared by the four operations that act on an existing segment: update, delete, duplicate and
// split.
Uuid requiredWebcamLayoutSegmentID(const VexelEditPlanOperation& parameters) {
    return requiredUUIDParameter(parameters.readUUID("webcamLayoutSegmentID"),
                                 "webcamLayoutSegmentID");
}

// The whole restyled segment, then, when a time is given, the range edit that retimes it.
void compileWebcamLayoutSegmentUpdate(const Uuid& id, const VexelEditPlanOperation& parameters,
                                      EditPlanCompilation& compilation) {
    const TimelineProject& project = compilation.workingProject();
    // A result equal to the array's size means no segment has this ID, so that case must be ruled
    // out before indexing.
    const std::size_t found = project.webcamLayoutSegments.indexOfStored(
        [&](const TimelineWebcamLayoutSegment& segment) { return segment.id == id; });
    if (found == project.webcamLayoutSegments.size())
        throwInvalidEditPlanRequest("Webcam layout segment '" + id.uuidString() +
                                    "' was not found.");
    // A copy, so the new look reaches the project only through the edit. It already holds the
    // current look, and only the parameters the plan names have anything to replace.
    TimelineWebcamLayoutSegment segment = project.webcamLayoutSegments[found];
    replaceNumberParameter(parameters, "webcamPositionX", segment.positionX);
    replaceNumberParameter(parameters, "webcamPositionY", segment.positionY);
    replaceNumberParameter(parameters, "webcamSize", segment.size);
    // The shape is taken as plain text and not compared with a list of names here, unlike the
    // transitions below, which are read as enum cases.
    if (auto shape = parameters.readString("webcamShape")) segment.shape = *shape;
    replaceNumberParameter(parameters, "webcamOpacity", segment.opacity);
    replaceNumberParameter(parameters, "webcamCornerRadius", segment.cornerRadius);
    replaceBoolParameter(parameters, "webcamVisible", segment.isVisible);
    replaceBoolParameter(parameters, "webcamFullFrame", segment.isFullFrame);
    replaceEnumParameter(parameters, "webcamTransitionIn", segment.transitionIn);
    replaceEnumParameter(parameters, "webcamTransitionInDirection", segment.transitionInDirection);
    replaceNumberParameter(parameters, "webcamTransitionInDuration", segment.transitionInDuration);
    replaceEnumParameter(parameters, "webcamTransitionOut", segment.transitionOut);
    replaceEnumParameter(parameters, "webcamTransitionOutDirection",
                         segment.transitionOutDirection);
    replaceNumberParameter(parameters, "webcamTransitionOutDuration",
                           segment.transitionOutDuration);
    // Saved before the segment is moved into the edit, because they are needed afterwards as the
    // fallback for a time the plan leaves out.
    const double currentStart = segment.start;
    const double currentEnd = segment.end;
    compilation.appendEdit(Edit::UpdateWebcamLayoutSegment{std::move(segment)});
    // The look is written first, so the range edit then moves or trims the restyled segment.
    const auto start = parameters.readNumber("start");
    const auto end = parameters.readNumber("end");
    // One time is enough. For a segment from 4 to 10, an end of 8 alone asks for the range 4 to 8.
    // With neither time no range edit is appended, and "mode" is then not read at all.
    if (start || end)
        compilation.appendEdit(Edit::SetWebcamLayoutSegmentRange{
            id, laneTimeInProject(start.value_or(currentStart), project),
            laneTimeInProject(end.value_or(currentEnd), project),
            rangeEditModeParameter(parameters.readString("mode"))});
}

}  // namespace

void compileWebcamLayoutOperation(const VexelEditPlanOperation& operation,
                                  EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    const VexelEditPlanOperation& parameters = operation;
    const TimelineProject& project = compilation.workingProject();
    switch (operation.type) {
        case Type::setWebcamLayoutEnabled: {
            // The new state has to be stated; a missing "enabled" is not taken as false.
            const bool enabled = requireBoolean(parameters.readBool("enabled"), "enabled");
            compilation.appendEdit(Edit::SetWebcamLayoutEnabled{enabled});
            compilation.appendDescription(std::string(enabled ? "Enable" : "Disable") +
                                          " webcam layout timeline");
            return;
        }
        case Type::addWebcamLayoutSegment:
            // The edit carries a time and nothing else, so the length and look of the new segment
            // are not decided here.
            compilation.appendEdit(Edit::AddWebcamLayoutSegment{
                laneTimeOrPlayhead(parameters, project, &compilation)});
            compilation.appendDescription("Add webcam layout segment");
            return;
        case Type::updateWebcamLayoutSegment:
            // The description follows the helper, so an unknown segment throws before either is
            // appended. One description stands for both edits when the update also changes the
            // time.
            compileWebcamLayoutSegmentUpdate(requiredWebcamLayoutSegmentID(parameters), parameters,
                                             compilation);
            compilation.appendDescription("Update webcam layout segment");
            return;
        case Type::deleteWebcamLayoutSegment:
            compilation.appendEdit(
                Edit::DeleteWebcamLayoutSegment{requiredWebcamLayoutSegmentID(parameters)});
            compilation.appendDescription("Delete webcam layout segment");
            return;
        case Type::duplicateWebcamLayoutSegment:
            compilation.appendEdit(
                Edit::DuplicateWebcamLayoutSegment{requiredWebcamLayoutSegmentID(parameters)});
            compilation.appendDescription("Duplicate webcam layout segment");
            return;
        case Type::splitWebcamLayoutSegment: {
            // Read before the time, so that a missing ID fails before laneTimeOrPlayhead is given
            // the compilation.
            const Uuid id = requiredWebcamLayoutSegmentID(parameters);
            compilation.appendEdit(Edit::SplitWebcamLayoutSegment{
                id, laneTimeOrPlayhead(parameters, project, &compilation)});
            compilation.appendDescription("Split webcam layout segment");
            return;
        }
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
