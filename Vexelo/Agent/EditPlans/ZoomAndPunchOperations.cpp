// The zoom operations: zoom (camera) segments, 3D punch segments and the project's zoom
// transition length.

#include <algorithm>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

namespace {

using ZoomOp = VexelEditPlanOperationType;
using ZoomEdit = TimelineEditOperation;

// Both times have been through laneTimeInProject and passed the start < end test by the time
// zoomRangeParameters returns them, so callers put them into an edit without checking again.
struct ZoomRange {
    double start = 0;
    double end = 0;
};

// "start" and "end", each else the segment's own, inside the project; fails unless start < end.
std::optional<ZoomRange> zoomRangeParameters(const VexelEditPlanOperation& op, double start,
                                             double end, EditPlanCompilation& c,
                                             const char* orderMessage) {
    // No range edit unless at least one end is given. With one alone the other comes from the
    // segment: a segment at 4 to 9 with only end = 6 becomes 4 to 6.
    if (!op.start() && !op.end()) return std::nullopt;
    const TimelineProject& project = c.workingProject();
    // The segment's own times are fitted to the project as well, not just the requested ones.
    ZoomRange range{laneTimeInProject(op.start().value_or(start), project),
                    laneTimeInProject(op.end().value_or(end), project)};
    // The order is tested after fitting, so two different requested times that fit to the same
    // value fail, as does an empty range. Written as a negated "less than", the test also refuses
    // NaN, which "end <= start" would let through.
    if (!(range.start < range.end)) throwInvalidEditPlanRequest(orderMessage);
    // Warnings cover only values the request gave: when a fallback from the segment was moved,
    // nothing is reported. They come after the order test, so a refused range leaves none behind.
    if (op.start() && *op.start() != range.start)
        c.warnChangedValue(op.type, "start", *op.start(), range.start,
                           projectTimeRangeText(project));
    if (op.end() && *op.end() != range.end)
        c.warnChangedValue(op.type, "end", *op.end(), range.end, projectTimeRangeText(project));
    return range;
}

// A region given outright, else a square of side 1/magnification around the given centre (the
// segment's own centre for a coordinate left out), kept inside the frame.
std::optional<TimelineNormalizedRect> zoomRegionFromParameters(
    const VexelEditPlanOperation& op, const TimelineNormalizedRect& current,
    EditPlanCompilation& c) {
    // The rect wins: magnification is not even read when one is given, and x and y play no part in
    // the region.
    if (const std::optional<VexelRectPayload> region = op.region()) return timelineRect(*region);
    const std::optional<double> magnification = op.readNumber("magnification");
    // A centre without a magnification yields no region. compileUpdateZoomSegment still turns such
    // an x or y into a manual centre.
    if (!magnification) return std::nullopt;
    // The side is a fraction of the frame: magnification 4 gives 0.25, and 50 gives 0.02, raised
    // to 0.05. Anything up to 1 means the whole frame, and that branch also keeps zero and
    // negative values out of the division.
    const double side = *magnification <= 1 ? 1 : std::min(std::max(0.05, 1 / *magnification), 1.0);
    // Serves the warning only; the side is already settled. The limits must match those above: a
    // side of 0.05 is magnification 20 and a side of 1 is magnification 1. Change one pair and the
    // other has to follow.
    if (const double used = std::clamp(*magnification, 1.0, 20.0); used != *magnification)
        c.warnChangedValue(op.type, "magnification", *magnification, used,
                           "magnification runs from 1 to 20");
    // Turns a centre into the region's near edge on one axis. With side 0.25, centre 0.5 gives
    // 0.375, centre 0.05 gives -0.075 and so 0, and centre 0.95 gives 0.825 and so 0.75. As side
    // is at most 1, the upper limit is never below 0 and the second test cannot undo the first.
    auto origin = [side](double centre) {
        double o = centre - side / 2;
        if (!(o > 0)) o = 0;
        if (o > 1 - side) o = 1 - side;
        return o;
    };
    // Each axis falls back by itself: a current x of 0.2 with width 0.4 keeps the centre at 0.4
    // while a given y moves the other axis.
    return TimelineNormalizedRect{origin(op.x().value_or(current.x + current.width / 2)),
                                  origin(op.y().value_or(current.y + current.height / 2)), side,
                                  side};
}

void compileAddZoomSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double at = laneTimeOrPlayhead(op, c.workingProject(), &c);
    // The source is a label carried in the edit; a request that names none is marked "assistant".
    c.appendEdit(ZoomEdit::AddZoomSegment{.at = at, .source = op.source().value_or("assistant")});
    c.appendDescription("Add zoom segment at " + editPlanSecondsText(at));
}

// One operation fans out into a separate edit for each setting present. A setting left out appends
// nothing, so the segment keeps its value. The edits go out in the order below, range first.
void compileUpdateZoomSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const Uuid id = requiredUUIDParameter(op.zoomSegmentID(), "zoomSegmentID");
    const auto& lane = project.zoomSegments;
    const std::size_t index =
        lane.indexOfStored([&](const TimelineZoomSegment& s) { return s.id == id; });
    // An index equal to the size means no match, so this must stay ahead of the element access
    // below.
    if (index == lane.size())
        throwInvalidEditPlanRequest("Zoom segment '" + id.uuidString() + "' was not found.");
    // A copy, so the fallback times and region below are those found at the start, whatever the
    // appended edits do to the lane.
    const TimelineZoomSegment segment = lane[index];
    if (const auto range = zoomRangeParameters(op, segment.start, segment.end, c,
                                               "Zoom segment end must be after start."))
        c.appendEdit(ZoomEdit::SetZoomSegmentRange{.id = id,
                                                   .start = range->start,
                                                   .end = range->end,
                                                   .mode = rangeEditModeParameter(op.mode())});
    // The current region matters only as the fallback centre for a magnification without x or y.
    const auto region = zoomRegionFromParameters(op, segment.region, c);
    if (region) c.appendEdit(ZoomEdit::UpdateZoomSegmentRegion{.id = id, .region = *region});
    // Exactly one branch at most sets the centre. A given x or y comes first, with a missing
    // coordinate passed on unset; then "auto", which sends neither coordinate; then an explicit
    // rect, where x 0.2 and width 0.4 give centre 0.4. A region made from magnification alone
    // appends no centre edit.
    if (op.x() || op.y())
        c.appendEdit(ZoomEdit::SetZoomSegmentManualCenter{.id = id, .x = op.x(), .y = op.y()});
    else if (op.mode() == "auto")
        c.appendEdit(ZoomEdit::SetZoomSegmentManualCenter{.id = id});
    else if (region && op.region())
        // An explicit rect is a framing the agent chose: the camera holds it rather than drift
        // after the recorded activity.
        c.appendEdit(ZoomEdit::SetZoomSegmentManualCenter{
            .id = id, .x = region->x + region->width / 2, .y = region->y + region->height / 2});
    if (const auto style =
            optionalEnumParameter<TimelineZoomRampStyle>(op.rampStyle(), "rampStyle"))
        c.appendEdit(ZoomEdit::SetZoomSegmentRampStyle{.id = id, .style = *style});
    if (const auto curve = optionalEnumParameter<TimelineZoomCurve>(op.curve(), "curve"))
        c.appendEdit(ZoomEdit::SetZoomSegmentCurve{.id = id, .curve = *curve});
    if (const auto interpolation =
            optionalEnumParameter<TimelineInterpolation>(op.interpolation(), "interpolation"))
        c.appendEdit(
            ZoomEdit::UpdateZoomSegmentInterpolation{.id = id, .interpolation = *interpolation});
    // Handed on as given: no limit is applied here, unlike the project-wide duration in
    // compileSetZoomSettings.
    if (const std::optional<double> duration = op.transitionDuration())
        c.appendEdit(ZoomEdit::SetZoomSegmentTransitionDuration{.id = id, .duration = *duration});
    // The general "enabled" parameter means text clarity for this operation. Presence is what is
    // tested, so an explicit false still appends an edit.
    if (const std::optional<bool> enabled = op.enabled())
        c.appendEdit(ZoomEdit::SetZoomSegmentTextClarity{.id = id, .enabled = *enabled});
    // Appended even when the request held nothing but the id and no edit came of it.
    c.appendDescription("Update zoom segment " + id.uuidString());
}

// Neither the segment's existence nor whether the time falls inside it is tested here, unlike the
// lookup in compileUpdateZoomSegment; id and time go into the edit as read.
void compileSplitZoomSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.zoomSegmentID(), "zoomSegmentID");
    const double at = laneTimeOrPlayhead(op, c.workingProject(), &c);
    c.appendEdit(ZoomEdit::SplitZoomSegment{.id = id, .at = at});
    c.appendDescription("Split zoom segment at " + editPlanSecondsText(at));
}

void compileSetZoomSettings(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The duration is required and validated before it is clamped. A value outside the limits
    // becomes the nearer limit, without a warnChangedValue call.
    const double duration = std::clamp(requireValidNumber(op.duration(), "duration"),
                                       TimelineZoomSettings::minimumTransitionDuration,
                                       TimelineZoomSettings::maximumTransitionDuration);
    // Built from defaults rather than from the project's present settings; only the duration is
    // filled in.
    TimelineZoomSettings settings;
    settings.transitionDuration = duration;
    c.appendEdit(ZoomEdit::SetZoomSettings{.value = settings});
    c.appendDescription("Set zoom animation duration");
}

void compileAddPunch3DSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double at = laneTimeOrPlayhead(op, c.workingProject(), &c);
    // A request without a style gets tiltLeft.
    const TimelinePunch3DStyle style =
        optionalEnumParameter<TimelinePunch3DStyle>(op.style(), "style")
            .value_or(TimelinePunch3DStyle::tiltLeft);
    c.appendEdit(ZoomEdit::AddPunch3DSegment{.at = at, .style = style});
    c.appendDescription("Add 3D punch at " + editPlanSecondsText(at));
}

// Follows the pattern of compileUpdateZoomSegment: look up, copy, then one edit for each setting
// present. There is no region or centre to work out.
void compileUpdatePunch3DSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const Uuid id = requiredUUIDParameter(op.punch3DSegmentID(), "punch3DSegmentID");
    const std::size_t index = project.punch3DSegments.indexOfStored(
        [&](const TimelinePunch3DSegment& s) { return s.id == id; });
    if (index == project.punch3DSegments.size())
        throwInvalidEditPlanRequest("3D punch segment '" + id.uuidString() + "' was not found.");
    const TimelinePunch3DSegment segment = project.punch3DSegments[index];
    if (const auto range = zoomRangeParameters(op, segment.start, segment.end, c,
                                               "3D punch segment end must be after start."))
        c.appendEdit(ZoomEdit::SetPunch3DSegmentRange{.id = id,
                                                      .start = range->start,
                                                      .end = range->end,
                                                      .mode = rangeEditModeParameter(op.mode())});
    if (const auto style = optionalEnumParameter<TimelinePunch3DStyle>(op.style(), "style"))
        c.appendEdit(ZoomEdit::UpdatePunch3DSegmentStyle{.id = id, .style = *style});
    // This and the numbers below are tested for presence, not value, so 0 is a real setting and
    // appends an edit. None is limited here.
    if (const std::optional<double> intensity = op.intensity())
        c.appendEdit(ZoomEdit::UpdatePunch3DSegmentIntensity{.id = id, .intensity = *intensity});
    if (const std::optional<double> duration = op.entryDuration())
        c.appendEdit(ZoomEdit::UpdatePunch3DSegmentEntryDuration{.id = id, .duration = *duration});
    if (const std::optional<double> duration = op.exitDuration())
        c.appendEdit(ZoomEdit::UpdatePunch3DSegmentExitDuration{.id = id, .duration = *duration});
    if (const std::optional<double> perspective = op.perspective())
        c.appendEdit(
            ZoomEdit::UpdatePunch3DSegmentPerspective{.id = id, .perspective = *perspective});
    if (const std::optional<double> offset = op.lateralOffset())
        c.appendEdit(ZoomEdit::UpdatePunch3DSegmentLateralOffset{.id = id, .offset = *offset});
    if (const auto interpolation =
            optionalEnumParameter<TimelineInterpolation>(op.interpolation(), "interpolation"))
        c.appendEdit(
            ZoomEdit::UpdatePunch3DSegmentInterpolation{.id = id, .interpolation = *interpolation});
    c.appendDescription("Update 3D punch segment " + id.uuidString());
}

}  // namespace

void compileZoomAndPunchOperation(const VexelEditPlanOperation& operation,
                                  EditPlanCompilation& compilation) {
    const VexelEditPlanOperation& op = operation;
    EditPlanCompilation& c = compilation;
    switch (operation.type) {
        case ZoomOp::addZoomSegment:
            return compileAddZoomSegment(op, c);
        case ZoomOp::updateZoomSegment:
            return compileUpdateZoomSegment(op, c);
        // Deleting and duplicating, here and for punches below, need only the id; the lane is not
        // searched before the edit is appended.
        case ZoomOp::deleteZoomSegment: {
            const Uuid id = requiredUUIDParameter(op.zoomSegmentID(), "zoomSegmentID");
            c.appendEdit(ZoomEdit::DeleteZoomSegment{.id = id});
            return c.appendDescription("Delete zoom segment");
        }
        case ZoomOp::duplicateZoomSegment: {
            const Uuid id = requiredUUIDParameter(op.zoomSegmentID(), "zoomSegmentID");
            c.appendEdit(ZoomEdit::DuplicateZoomSegment{.id = id});
            return c.appendDescription("Duplicate zoom segment");
        }
        case ZoomOp::splitZoomSegment:
            return compileSplitZoomSegment(op, c);
        case ZoomOp::setZoomSettings:
            return compileSetZoomSettings(op, c);
        case ZoomOp::addPunch3DSegment:
            return compileAddPunch3DSegment(op, c);
        case ZoomOp::updatePunch3DSegment:
            return compileUpdatePunch3DSegment(op, c);
        case ZoomOp::deletePunch3DSegment: {
            const Uuid id = requiredUUIDParameter(op.punch3DSegmentID(), "punch3DSegmentID");
            c.appendEdit(ZoomEdit::DeletePunch3DSegment{.id = id});
            return c.appendDescription("Delete 3D punch segment");
        }
        case ZoomOp::duplicatePunch3DSegment: {
            const Uuid id = requiredUUIDParameter(op.punch3DSegmentID(), "punch3DSegmentID");
            c.appendEdit(ZoomEdit::DuplicatePunch3DSegment{.id = id});
            return c.appendDescription("Duplicate 3D punch segment");
        }
        // Because of this default, the compiler may not point out an operation type that lacks a
        // case: a new zoom operation ends up here at run time until it is added above.
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
