// The project operations: playhead, trim range, output aspect, export settings and length.

#include <fmt/format.h>

#include <algorithm>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

namespace vexelo {

namespace {

using Op = VexelEditPlanOperationType;

// Limits a time to the span from 0 to the working project's duration. With a duration of 30, a
// time of 42 becomes 30 and -3 becomes 0. A negative duration counts as 0, so the upper bound
// can't fall below the lower one.
double clampedIntoWorkingProject(double time, const TimelineProject& project) {
    return std::min(std::max(time, 0.0), std::max(project.duration, 0.0));
}

void compileSetPlayhead(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The time is validated before it is clamped. The clamped value goes into both the edit and
    // the description, so a plan asking for 42 in a 30-second project reports 30.
    const double time =
        clampedIntoWorkingProject(requireValidTime(op.time(), "time"), c.workingProject());
    c.appendEdit(TimelineEditOperation::SetPlayhead{.value = time});
    c.appendDescription("Set playhead to " + editPlanSecondsText(time));
}

void compileSetTrimRange(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const double start = clampedIntoWorkingProject(requireValidTime(op.start(), "start"), project);
    const double end = clampedIntoWorkingProject(requireValidTime(op.end(), "end"), project);
    // The check runs on the clamped times, so a range lying wholly past the end is refused: with a
    // duration of 20, a request for 25 to 30 becomes 20 to 20 and throws. An empty range is
    // refused for the same reason.
    if (!(end > start)) throwInvalidEditPlanRequest("Trim range end must be after start.");
    c.appendEdit(TimelineEditOperation::SetTrimRange{.inPoint = start, .outPoint = end});
    c.appendDescription("Set trim range to " + editPlanSecondsText(start) + "..." +
                        editPlanSecondsText(end));
}

void compileSetOutputAspect(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    std::optional<TimelineOutputAspectPreset> preset;
    if (std::optional<std::string> text = op.outputAspectPreset())
        preset = enumFromRawValue<TimelineOutputAspectPreset>(*text);
    // A missing preset and an unrecognised one both leave the optional empty and end in the same
    // error.
    if (!preset) throwInvalidEditPlanRequest("Missing or unsupported output aspect preset.");
    c.appendEdit(TimelineEditOperation::SetOutputAspectPreset{.value = *preset});
    c.appendDescription(fmt::format("Set output aspect to {}", rawValue(*preset)));
    // Width and height count only for the custom preset. For other presets they are not read, and
    // the preset edit alone is enough.
    if (*preset != TimelineOutputAspectPreset::custom) return;
    const std::optional<std::int64_t> width = op.customOutputAspectWidth();
    const std::optional<std::int64_t> height = op.customOutputAspectHeight();
    if (!width || !height)
        throwInvalidEditPlanRequest("Custom output aspect requires width and height.");
    // A custom aspect takes two edits, the preset first and then the ratio, with a description for
    // each.
    c.appendEdit(TimelineEditOperation::SetCustomOutputAspect{.width = *width, .height = *height});
    c.appendDescription(fmt::format("Set custom output aspect to {}:{}", *width, *height));
}

void compileSetExportSettings(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const std::optional<VexelExportSettingsPayload> payload = op.exportSettings();
    if (!payload) throwInvalidEditPlanRequest("setExportSettings requires exportSettings.");
    // The payload is resolved against the working project's current export settings into one
    // complete set. The setters below therefore work from finished values and don't ask which
    // fields the plan supplied.
    const TimelineExportSettings s = payload->resolvedSettings(c.workingProject().exportSettings);
    c.appendEdit(TimelineEditOperation::SetExportContainer{.value = s.container});
    c.appendEdit(TimelineEditOperation::SetExportCodec{.value = s.codec});
    c.appendEdit(TimelineEditOperation::SetExportFPS{.value = s.fps});
    c.appendEdit(TimelineEditOperation::SetExportQuality{.value = s.quality});
    c.appendEdit(TimelineEditOperation::SetExportResolutionPreset{.value = s.resolutionPreset});
    // The custom resolution is a pair: with only one of the two dimensions set, no edit is
    // appended for it.
    if (s.customWidth && s.customHeight)
        c.appendEdit(TimelineEditOperation::SetCustomExportResolution{.width = *s.customWidth,
                                                                      .height = *s.customHeight});
    c.appendEdit(TimelineEditOperation::SetExportSubtitleOptions{
        .burnsIn = s.burnsInSubtitles, .writesSidecar = s.writesSubtitleSidecar});
    c.appendDescription(fmt::format("Set export settings to {}, {}, {}fps", rawValue(s.container),
                                    rawValue(s.codec), rawValue(s.fps)));
}

void compileSetProjectLength(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double requested = requireValidTime(op.duration(), "duration");
    // The length has a floor of 0.1, so a request for 0.02 sets 0.1 while 12 stays 12. It isn't
    // clamped to the current duration as playhead and trim times are, because this operation may
    // make the project longer.
    c.appendEdit(TimelineEditOperation::SetProjectLength{.value = std::max(0.1, requested)});
    c.appendDescription("Set project length to " + editPlanSecondsText(requested));
}

}  // namespace

void compileProjectAndTrimOperation(const VexelEditPlanOperation& operation,
                                    EditPlanCompilation& compilation) {
    switch (operation.type) {
        case Op::setPlayhead:
            return compileSetPlayhead(operation, compilation);
        case Op::setTrimRange:
            return compileSetTrimRange(operation, compilation);
        case Op::setOutputAspect:
            return compileSetOutputAspect(operation, compilation);
        case Op::setExportSettings:
            return compileSetExportSettings(operation, compilation);
        case Op::setProjectLength:
            return compileSetProjectLength(operation, compilation);
        default:
            // Operation types of other families end here, so a new type in this family needs its
            // own case above.
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
