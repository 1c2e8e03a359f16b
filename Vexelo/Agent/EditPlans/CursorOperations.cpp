// The cursor operations: the synthetic cursor's look and behaviour, and the ranges of the
// cursor lane that hide the cursor or force it to show.

#include <algorithm>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineCursorSettings.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

namespace {

using CursorOp = VexelEditPlanOperationType;
using CursorEdit = TimelineEditOperation;

// Each parameter named like a field replaces it; nothing is clamped here.
void compileUpdateCursorSettings(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // A copy, so fields the request does not name keep their present values when the whole struct
    // is sent back in one edit.
    TimelineCursorSettings s = c.workingProject().cursorSettings;
    // The three helpers share one rule: a parameter that is absent or cannot be read leaves its
    // field as it was. For a flag the optional is tested, not the boolean, so a given false does
    // switch the field off.
    auto flag = [&](std::string_view key, bool& field) {
        if (const std::optional<bool> value = op.readBool(key)) field = *value;
    };
    auto number = [&](std::string_view key, double& field) {
        if (const std::optional<double> value = op.readNumber(key)) field = *value;
    };
    auto color = [&](std::string_view key, TimelineRGBAColor& field) {
        if (const std::optional<TimelineRGBAColor> value = timelineColorParameter(op, key))
            field = *value;
    };
    flag("syntheticCursorEnabled", s.syntheticCursorEnabled);
    number("cursorScale", s.cursorScale);
    flag("cursorSmoothingEnabled", s.cursorSmoothingEnabled);
    number("cursorSmoothingAmount", s.cursorSmoothingAmount);
    flag("ringEnabled", s.ringEnabled);
    number("ringRadius", s.ringRadius);
    number("ringWidth", s.ringWidth);
    color("ringColor", s.ringColor);
    flag("clickPulseEnabled", s.clickPulseEnabled);
    number("clickPulseMaxRadius", s.clickPulseMaxRadius);
    color("clickPulseColor", s.clickPulseColor);
    flag("clickPressEnabled", s.clickPressEnabled);
    number("clickPressScale", s.clickPressScale);
    // Read through its own accessor and copied as text; no list of known sounds is consulted here.
    if (const std::optional<std::string> sound = op.clickSoundID()) s.clickSoundID = *sound;
    flag("hideWhenIdle", s.hideWhenIdle);
    number("idleTimeout", s.idleTimeout);
    // Replaces all the settings at once, so a field added to the struct but not read above is
    // carried over unchanged.
    c.appendEdit(CursorEdit::SetCursorSettings{.value = s});
    c.appendDescription("Update cursor settings");
}

void compileAddCursorVisibilitySegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The larger of two floors: a lane minimum of 0.05 would give 0.08, and one of 0.2 would give
    // 0.2.
    const double minimum =
        std::max(0.08, rangeLaneOf<TimelineCursorVisibilitySegment>().minimumLength);
    const EditPlanTimeRange range =
        timeRangeParameters(op.type, op.payload, c.workingProject(), 1.0, minimum, &c);
    // A segment hides the cursor unless the request says otherwise; false makes it a range that
    // forces the cursor to show.
    c.appendEdit(CursorEdit::AddCursorVisibilitySegment{
        .start = range.start, .end = range.end, .hidesCursor = op.hidesCursor().value_or(true)});
    c.appendDescription("Add cursor visibility segment from " + editPlanSecondsText(range.start) +
                        " to " + editPlanSecondsText(range.end));
}

// The segment is looked up only for a range edit: flipping what it does needs no lookup.
void compileUpdateCursorVisibilitySegment(const VexelEditPlanOperation& op,
                                          EditPlanCompilation& c) {
    // Required even when only the visibility flag changes, since both edits below address the
    // segment by it.
    const Uuid id =
        requiredUUIDParameter(op.cursorVisibilitySegmentID(), "cursorVisibilitySegmentID");
    const TimelineProject& project = c.workingProject();
    // The range and the flag are handled independently, so one request can append two edits, the
    // range first.
    if (op.start() || op.end()) {
        const std::size_t index = project.cursorVisibilitySegments.indexOfStored(
            [&](const TimelineCursorVisibilitySegment& s) { return s.id == id; });
        // An index equal to the size is how the search reports that nothing matched, so it must be
        // tested before the element is read.
        if (index == project.cursorVisibilitySegments.size())
            throwInvalidEditPlanRequest("Cursor visibility segment '" + id.uuidString() +
                                        "' was not found.");
        // Taken out as a value, which supplies whichever edge the request leaves out.
        const TimelineCursorVisibilitySegment segment = project.cursorVisibilitySegments[index];
        // A segment from 2 to 6 with only end 8 given is sent as 2 to 8. Both edges pass through
        // laneTimeInProject, including the one taken from the segment, and the compilation is not
        // handed to it, unlike the time readers used for adding and splitting.
        c.appendEdit(CursorEdit::SetCursorVisibilitySegmentRange{
            .id = id,
            .start = laneTimeInProject(op.start().value_or(segment.start), project),
            .end = laneTimeInProject(op.end().value_or(segment.end), project),
            .mode = rangeEditModeParameter(op.mode())});
    }
    // Tests whether the parameter is present, not what it says: a given false must also reach the
    // edit, or a hiding segment could never be turned into a showing one.
    if (const std::optional<bool> hides = op.hidesCursor())
        c.appendEdit(CursorEdit::UpdateCursorVisibilitySegment{.id = id, .hidesCursor = *hides});
    c.appendDescription("Update cursor visibility segment");
}

// Cuts at the requested time, or at the playhead when there is none. The segment is not looked up
// here, so its edges are not compared with that time.
void compileSplitCursorVisibilitySegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id =
        requiredUUIDParameter(op.cursorVisibilitySegmentID(), "cursorVisibilitySegmentID");
    c.appendEdit(CursorEdit::SplitCursorVisibilitySegment{
        .id = id, .at = laneTimeOrPlayhead(op, c.workingProject(), &c)});
    c.appendDescription("Split cursor visibility segment");
}

}  // namespace

// Chooses the work by operation type, with a type from another family refused in the default.
// Deletion is short enough to be compiled in place.
void compileCursorOperation(const VexelEditPlanOperation& operation,
                            EditPlanCompilation& compilation) {
    switch (operation.type) {
        case CursorOp::updateCursorSettings:
            return compileUpdateCursorSettings(operation, compilation);
        case CursorOp::addCursorVisibilitySegment:
            return compileAddCursorVisibilitySegment(operation, compilation);
        case CursorOp::updateCursorVisibilitySegment:
            return compileUpdateCursorVisibilitySegment(operation, compilation);
        // The braces give id a scope of its own; without them the later case labels would jump
        // over its initialization, which C++ does not allow.
        case CursorOp::deleteCursorVisibilitySegment: {
            const Uuid id = requiredUUIDParameter(operation.cursorVisibilitySegmentID(),
                                                  "cursorVisibilitySegmentID");
            compilation.appendEdit(CursorEdit::DeleteCursorVisibilitySegment{.id = id});
            return compilation.appendDescription("Delete cursor visibility segment");
        }
        case CursorOp::splitCursorVisibilitySegment:
            return compileSplitCursorVisibilitySegment(operation, compilation);
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
