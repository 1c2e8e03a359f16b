// The subtitle operations: one cue at a time (add, retime or rewrite, delete) and the look that
// every cue shares.

#include <algorithm>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

namespace {

using SubtitleOp = VexelEditPlanOperationType;
using SubtitleEdit = TimelineEditOperation;

// The lane keeps cues of at least its minimum length; a cue placed shorter would be lengthened
// on the next save, away from where the agent put it.
double subtitlePlacementMinimum() {
    // The larger of the two limits wins: a lane minimum of 0.05 gives 0.08, and one of 0.2 gives
    // 0.2.
    return std::max(0.08, rangeLaneOf<TimelineSubtitleSegment>().minimumLength);
}

// Looks a cue up by ID and returns a copy, so the result stays usable whatever later happens to
// the lane. An unknown ID gives an empty optional, not an error.
std::optional<TimelineSubtitleSegment> subtitleSegmentWithID(const TimelineProject& project,
                                                             const Uuid& id) {
    const auto& lane = project.subtitleSegments;
    const std::size_t index =
        lane.indexOfStored([&](const TimelineSubtitleSegment& s) { return s.id == id; });
    // An index equal to the lane's size means that nothing matched, so this test has to come
    // before the lane is indexed.
    if (index == lane.size()) return std::nullopt;
    return lane[index];
}

// The throwing form of the lookup, for operations that can't go on without an existing cue. The
// error carries the ID so the caller can tell which one failed.
TimelineSubtitleSegment requireSubtitleSegment(const TimelineProject& project, const Uuid& id) {
    if (auto segment = subtitleSegmentWithID(project, id)) return *segment;
    throwInvalidEditPlanRequest("Subtitle segment '" + id.uuidString() + "' was not found.");
}

void compileAddSubtitleSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // The range is read against the working project and given the placement minimum, and its
    // resolved start and end are what the edit and the description both use.
    const EditPlanTimeRange range = timeRangeParameters(op.type, op.payload, c.workingProject(),
                                                        2.5, subtitlePlacementMinimum(), &c);
    // A cue without usable text is still added, with "Subtitle" as its placeholder.
    const std::string text = trimmedNonEmpty(op.text()).value_or("Subtitle");
    c.appendEdit(
        SubtitleEdit::AddSubtitleSegment{.start = range.start, .end = range.end, .text = text});
    c.appendDescription("Add subtitle segment from " + editPlanSecondsText(range.start) + " to " +
                        editPlanSecondsText(range.end));
}

// Text and timing are independent parts of one update. A plan may send either or both, giving one
// or two edits, with the text edit first. The cue is looked up before any edit is appended, so an
// unknown ID leaves nothing behind from this operation.
void compileUpdateSubtitleSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.subtitleID(), "subtitleID");
    const TimelineSubtitleSegment segment = requireSubtitleSegment(c.workingProject(), id);
    const std::optional<std::string> text = trimmedNonEmpty(op.text());
    // Text that trims to nothing counts as not given, so this operation can't be used to blank out
    // a cue.
    if (text) c.appendEdit(SubtitleEdit::UpdateSubtitleSegmentText{.id = id, .text = *text});
    const std::optional<double> start = op.start();
    const std::optional<double> end = op.end();
    if (start || end) {
        // A bound the plan leaves out keeps the cue's present value. For a cue at 4 to 6, sending
        // only end 9 gives 4 to 9, while sending only start 7 gives 7 to 6, which the next check
        // refuses.
        const double newStart = start.value_or(segment.start);
        const double newEnd = end.value_or(segment.end);
        if (!(newEnd > newStart))
            throwInvalidEditPlanRequest("Subtitle segment end must be after start.");
        // The edit mode is read only here, so it has no effect on an update that changes text
        // alone.
        c.appendEdit(SubtitleEdit::UpdateSubtitleSegmentRange{
            .id = id, .start = newStart, .end = newEnd, .mode = rangeEditModeParameter(op.mode())});
    } else if (!text) {
        // Reached when neither bound nor usable text was given; without this error the plan would
        // report an update that changes nothing.
        throwInvalidEditPlanRequest("updateSubtitleSegment needs text, start, or end.");
    }
    c.appendDescription("Update subtitle segment " + id.uuidString());
}

void compileDeleteSubtitleSegment(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.subtitleID(), "subtitleID");
    // Called only for its error: the returned cue is dropped, and an ID that matches no cue throws
    // before the delete edit is appended.
    requireSubtitleSegment(c.workingProject(), id);
    c.appendEdit(SubtitleEdit::DeleteSubtitleSegment{.id = id});
    c.appendDescription("Delete subtitle segment " + id.uuidString());
}

// One setter per usable parameter, in the order of the catalogue row.
void compileUpdateSubtitleStyle(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    // Remembers how many edits the plan already holds from earlier operations. The check at the
    // end compares against this count, not against zero, to see whether this operation added
    // anything.
    const std::size_t before = c.edits().size();
    // The three helpers share one pattern: the caller passes an empty setter, and if the key is
    // present its value is filled in and the edit appended. An absent key appends nothing. The
    // generic edit parameter lets one helper serve many setter types, as long as each has a value
    // member of a fitting type.
    auto number = [&](std::string_view key, auto edit) {
        if (const std::optional<double> value = op.readNumber(key)) {
            edit.value = *value;
            c.appendEdit(edit);
        }
    };
    auto flag = [&](std::string_view key, auto edit) {
        if (const std::optional<bool> value = op.readBool(key)) {
            // The condition tests whether the flag is present, not whether it is true, so an
            // explicit false still produces an edit and can switch a feature off.
            edit.value = *value;
            c.appendEdit(edit);
        }
    };
    auto color = [&](std::string_view key, auto edit) {
        if (const std::optional<TimelineRGBAColor> value = timelineColorParameter(op, key)) {
            edit.value = *value;
            c.appendEdit(edit);
        }
    };
    // The family is converted to its enum before the edit is built, so it can't go through the
    // helpers above, which copy the read value as it is.
    if (const std::optional<std::string> family = op.fontFamily())
        c.appendEdit(SubtitleEdit::SetSubtitleFontFamily{
            .value =
                requiredEnumParameter<TimelineTextReplacementFontFamily>(family, "fontFamily")});
    number("fontSize", SubtitleEdit::SetSubtitleFontSize{});
    // Unlike the family, the weight is handed on as text, with no enum conversion at this point.
    if (const std::optional<std::string> weight = op.fontWeight())
        c.appendEdit(SubtitleEdit::SetSubtitleFontWeight{.value = *weight});
    color("textColor", SubtitleEdit::SetSubtitleTextColor{});
    flag("backgroundEnabled", SubtitleEdit::SetSubtitleBackgroundEnabled{});
    color("backgroundColor", SubtitleEdit::SetSubtitleBackgroundColor{});
    number("backgroundOpacity", SubtitleEdit::SetSubtitleBackgroundOpacity{});
    // Position follows the font family's route: it is read as text only if present, then converted
    // to the enum under its parameter name.
    if (const std::optional<std::string> position = op.readString("position"))
        c.appendEdit(SubtitleEdit::SetSubtitlePosition{
            .value = requiredEnumParameter<SubtitlePosition>(position, "position")});
    number("verticalOffset", SubtitleEdit::SetSubtitleVerticalOffset{});
    number("padding", SubtitleEdit::SetSubtitleBackgroundPadding{});
    number("cornerRadius", SubtitleEdit::SetSubtitleCornerRadius{});
    number("maxWidth", SubtitleEdit::SetSubtitleMaxWidth{});
    flag("strokeEnabled", SubtitleEdit::SetSubtitleStrokeEnabled{});
    color("strokeColor", SubtitleEdit::SetSubtitleStrokeColor{});
    number("strokeWidth", SubtitleEdit::SetSubtitleStrokeWidth{});
    flag("shadowEnabled", SubtitleEdit::SetSubtitleShadowEnabled{});
    color("shadowColor", SubtitleEdit::SetSubtitleShadowColor{});
    number("shadowRadius", SubtitleEdit::SetSubtitleShadowRadius{});
    number("shadowOpacity", SubtitleEdit::SetSubtitleShadowOpacity{});
    // An unchanged count means that none of the properties was present, and the operation is
    // refused instead of passing as an empty update.
    if (c.edits().size() == before)
        throwInvalidEditPlanRequest("updateSubtitleStyle needs at least one property.");
    // One description covers the whole operation, however many setters it appended.
    c.appendDescription("Update subtitle style");
}

void compileApplySubtitleStylePreset(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    std::optional<TimelineSubtitleStylePreset> preset;
    if (const std::optional<std::string> text = op.preset())
        preset = enumFromRawValue<TimelineSubtitleStylePreset>(*text);
    // An absent preset and an unknown name share this error, since both leave the optional empty.
    if (!preset) throwInvalidEditPlanRequest("Missing or unsupported subtitle style preset.");
    // The edit carries only the preset, not the separate style properties; the description uses
    // the preset's display name, not its raw value.
    c.appendEdit(SubtitleEdit::ApplySubtitleStylePreset{.value = *preset});
    c.appendDescription("Apply " + std::string(displayName(*preset)) + " subtitle style");
}

}  // namespace

void compileSubtitleOperation(const VexelEditPlanOperation& operation,
                              EditPlanCompilation& compilation) {
    switch (operation.type) {
        case SubtitleOp::addSubtitleSegment:
            return compileAddSubtitleSegment(operation, compilation);
        case SubtitleOp::updateSubtitleSegment:
            return compileUpdateSubtitleSegment(operation, compilation);
        case SubtitleOp::deleteSubtitleSegment:
            return compileDeleteSubtitleSegment(operation, compilation);
        case SubtitleOp::updateSubtitleStyle:
            return compileUpdateSubtitleStyle(operation, compilation);
        case SubtitleOp::applySubtitleStylePreset:
            return compileApplySubtitleStylePreset(operation, compilation);
        default:
            // Types that belong to another family are refused here, so a new subtitle operation
            // needs a case above as well as a compile function.
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
