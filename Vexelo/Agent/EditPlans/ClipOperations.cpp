// The clip operations: range and speed edits, deletion, splits, merges, duplicates, frame holds,
// the ripple-on-speed switch and track visibility.

#include <algorithm>
#include <cstdio>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

namespace vexelo {

namespace {

using ClipOp = VexelEditPlanOperationType;

// Walks the clips in list order, so the first match wins. The pointer aims into the project's own
// trackClips and holds only while that list is unchanged; an id that matches nothing gives null.
const TimelineTrackClip* findTrackClip(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

// Turns the null of findTrackClip into a request error that names the id, so callers can use the
// reference without a check. Update and delete go through it; the other clip operations pass their
// ids on without a lookup in this code.
const TimelineTrackClip& requireTrackClip(const TimelineProject& project, const Uuid& id) {
    if (const TimelineTrackClip* clip = findTrackClip(project, id)) return *clip;
    throwInvalidEditPlanRequest("Clip '" + id.uuidString() + "' was not found.");
}

// Both ends of the range are spelled out again in the warning text of clipSpeedParameter, so a
// changed limit has to be changed there too.
constexpr double minimumClipSpeed = 0.2;
constexpr double maximumClipSpeed = 12;

// A speed at or below 0 plays nothing and is refused; one outside what a clip can play is
// brought in, and the agent told.
double clipSpeedParameter(const VexelEditPlanOperation& op, double speed, EditPlanCompilation& c) {
    // Written as a negated test so that NaN is refused along with 0 and negatives: NaN > 0 is
    // false, whereas std::clamp would let NaN through.
    if (!(speed > 0))
        throwInvalidEditPlanRequest(std::string(rawValue(op.type)) +
                                    ".speed must be greater than 0.");
    // A speed of 20 becomes 12 and 0.1 becomes 0.2, each with a warning; 1.5 comes back unchanged
    // and warns of nothing. Callers must use the returned value, not the one they passed in.
    const double used = std::clamp(speed, minimumClipSpeed, maximumClipSpeed);
    if (used != speed)
        c.warnChangedValue(op.type, "speed", speed, used, "clip speeds run from 0.2 to 12");
    return used;
}

// Range and speed travel as separate edits, so one request gives a speed edit, a range edit, or a
// range edit followed by a speed edit. Every check that can refuse the request runs before the
// first appendEdit, so a refused update leaves no half of itself in the plan.
void compileUpdateClip(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.clipID(), "clipID");
    // Needed for the current edges, and also to refuse an unknown id when only a speed is given.
    // The edges are read before anything is appended.
    const TimelineTrackClip& clip = requireTrackClip(c.workingProject(), id);
    const std::optional<double> start = op.start();
    const std::optional<double> end = op.end();
    std::optional<double> speed = op.speed();
    if (speed) speed = clipSpeedParameter(op, *speed, c);
    if (!start && !end) {
        if (!speed) throwInvalidEditPlanRequest("updateClip needs start, end, or speed.");
        c.appendEdit(TimelineEditOperation::SetClipSpeed{.id = id, .speed = *speed});
    } else {
        // An edge that is not given keeps the clip's own. For a clip from 4 to 10, end 7 alone
        // gives 4 to 7, while start 12 alone gives 12 to 10 and is refused below.
        const double newStart = start.value_or(clip.start);
        const double newEnd = end.value_or(clip.end);
        // Refuses an empty range as well as a reversed one, and NaN too, since a comparison with
        // NaN is false.
        if (!(newEnd > newStart)) throwInvalidEditPlanRequest("Clip end must be after start.");
        c.appendEdit(
            TimelineEditOperation::SetClipRange{.id = id,
                                                .start = newStart,
                                                .end = newEnd,
                                                .snap = op.snap().value_or(false),
                                                .mode = rangeEditModeParameter(op.mode())});
        // Comes after the range edit, whose edges were worked out from the clip as it stood before
        // the new speed.
        if (speed) c.appendEdit(TimelineEditOperation::SetClipSpeed{.id = id, .speed = *speed});
    }
    c.appendDescription("Update clip " + id.uuidString());
}

void compileDeleteClip(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.clipID(), "clipID");
    // Called for its error alone; the returned clip is not used.
    requireTrackClip(c.workingProject(), id);
    // Only the exact word "ripple" selects ripple. An absent mode or any other text falls back to
    // lift without an error.
    const TimelineDeleteMode mode =
        op.mode() == "ripple" ? TimelineDeleteMode::ripple : TimelineDeleteMode::lift;
    // The delete edit carries no id and works on the selection, so the clip has to be selected
    // first. Swapping the two edits would aim the delete at whatever was selected before.
    c.appendEdit(TimelineEditOperation::SelectClip{.value = id});
    c.appendEdit(TimelineEditOperation::DeleteSelectedClip{.mode = mode});
    c.appendDescription("Delete clip " + id.uuidString());
}

// The time is the requested one or else the playhead. The id is required but not looked up here;
// the edit receives it as given.
void compileSplitClip(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double time = laneTimeOrPlayhead(op, c.workingProject(), &c);
    const Uuid id = requiredUUIDParameter(op.clipID(), "clipID");
    c.appendEdit(
        TimelineEditOperation::SplitClip{.id = id, .at = time, .mode = TimelineSplitMode::blade});
    c.appendDescription("Split clip " + id.uuidString() + " at " + editPlanSecondsText(time));
}

void compileSplitAllClips(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double time = laneTimeOrPlayhead(op, c.workingProject(), &c);
    c.appendEdit(TimelineEditOperation::SplitAllClips{.at = time});
    c.appendDescription("Split all clips at " + editPlanSecondsText(time));
}

// Both ids must be given, and their order matters because each fills its own side of the edit.
// Whether the two clips touch is not tested here.
void compileMergeAdjacentClips(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid left = requiredUUIDParameter(op.leftClipID(), "leftClipID");
    const Uuid right = requiredUUIDParameter(op.rightClipID(), "rightClipID");
    c.appendEdit(TimelineEditOperation::MergeAdjacentClips{.leftID = left, .rightID = right});
    c.appendDescription("Merge adjacent clips");
}

void compileDuplicateClip(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.clipID(), "clipID");
    c.appendEdit(TimelineEditOperation::DuplicateClip{.id = id});
    c.appendDescription("Duplicate clip " + id.uuidString());
}

// "%.2g": at most two significant digits, no trailing zeros (1.5, 2, 12).
std::string speedText(double speed) {
    // Ample for two digits, sign and exponent. Callers pass a speed already held to 0.2 to 12;
    // from 100 upwards this format would switch to exponent form, as in "1e+02".
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", speed);
    return text;
}

void compileSetClipSpeed(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.clipID(), "clipID");
    // The number is required here, unlike in updateClip, and then brought into range. The
    // description shows the speed in use, rounded: 11.6 is stored as 11.6 but reads "12x".
    const double speed = clipSpeedParameter(op, requireValidNumber(op.speed(), "speed"), c);
    c.appendEdit(TimelineEditOperation::SetClipSpeed{.id = id, .speed = speed});
    c.appendDescription("Set clip speed to " + speedText(speed) + "x");
}

void compileInsertFrameHold(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const std::string trackID = requiredTrimmedString(op.trackID(), "trackID");
    // Settled before the length, because a hold given by its end is measured from this time.
    const double time = laneTimeOrPlayhead(op, c.workingProject(), &c);
    // One second is used when neither duration nor end is given. A duration wins over an end,
    // which is then not read at all.
    double length = 1;
    if (std::optional<double> duration = op.duration())
        length = *duration;
    else if (std::optional<double> end = op.end())
        length = *end - time;
    // Keeps the hold from being empty or negative. With time 5, end 5.5 gives 0.5, while end 4
    // gives -1 and is raised to 0.08.
    length = std::max(length, 0.08);
    c.appendEdit(
        TimelineEditOperation::InsertFrameHold{.trackID = trackID, .at = time, .duration = length});
    c.appendDescription("Insert frame hold at " + editPlanSecondsText(time));
}

void compileSetRippleOnSpeedChange(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const bool enabled = requireBoolean(op.enabled(), "enabled");
    c.appendEdit(TimelineEditOperation::SetRippleOnSpeedChange{.value = enabled});
    c.appendDescription(std::string(enabled ? "Enable" : "Disable") + " ripple on speed changes");
}

// The edit names only the track and no wanted state, so the outcome depends on how visible the
// track is when the edit runs.
void compileToggleTrackVisibility(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const std::string trackID = requiredTrimmedString(op.trackID(), "trackID");
    c.appendEdit(TimelineEditOperation::ToggleTrackVisibility{.id = trackID});
    c.appendDescription("Toggle track visibility");
}

}  // namespace

// Picks the compile function by type; each one appends its edits first and its description last. A
// clip operation added to the enum needs a case here, or it ends in the default and is refused.
void compileClipOperation(const VexelEditPlanOperation& operation,
                          EditPlanCompilation& compilation) {
    switch (operation.type) {
        case ClipOp::updateClip:
            return compileUpdateClip(operation, compilation);
        case ClipOp::deleteClip:
            return compileDeleteClip(operation, compilation);
        case ClipOp::splitClip:
            return compileSplitClip(operation, compilation);
        case ClipOp::splitAllClips:
            return compileSplitAllClips(operation, compilation);
        case ClipOp::mergeAdjacentClips:
            return compileMergeAdjacentClips(operation, compilation);
        case ClipOp::duplicateClip:
            return compileDuplicateClip(operation, compilation);
        case ClipOp::setClipSpeed:
            return compileSetClipSpeed(operation, compilation);
        case ClipOp::insertFrameHold:
            return compileInsertFrameHold(operation, compilation);
        case ClipOp::setRippleOnSpeedChange:
            return compileSetRippleOnSpeedChange(operation, compilation);
        case ClipOp::toggleTrackVisibility:
            return compileToggleTrackVisibility(operation, compilation);
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
