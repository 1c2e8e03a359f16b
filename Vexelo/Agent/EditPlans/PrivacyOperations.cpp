// The privacy operations: the redaction settings, redactions drawn by hand or found by the scan,
// and on-screen text replacements.
//
// Privacy items are kept in timeline seconds, as every lane is: the exporter burns in what is
// active at a frame's timeline time, and every clip edit carries the items with the recorded
// frames they cover. The seconds a plan gives are therefore the frames the agent saw at those
// seconds, on a cut or sped-up project as on a raw one, and go into the items unconverted.

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

namespace {

using PrivacyOp = VexelEditPlanOperationType;
using PrivacyEdit = TimelineEditOperation;

// Returns a copy, so the caller's item does not depend on the lane staying as it is. indexOfStored
// gives the lane's size when nothing matches, which becomes an empty result here.
template <class Lane>
std::optional<typename Lane::value_type> privacyItemWithID(const Lane& lane, const Uuid& id) {
    const std::size_t index =
        lane.indexOfStored([&](const typename Lane::value_type& item) { return item.id == id; });
    if (index == lane.size()) return std::nullopt;
    return lane[index];
}

// A retimed edge: each end on its own into the project, neither ordered nor lengthened here.
double privacyRetimedEdge(std::optional<double> given, double current,
                          const TimelineProject& project) {
    // An end that was not given keeps its current value, and both kinds are clamped to the
    // project. With a duration of 12, 15 becomes 12 and -1 becomes 0; a negative duration counts
    // as 0. A start of 8 with an end of 5 is passed on in that order.
    const double value = given.value_or(current);
    return std::min(std::max(value, 0.0), std::max(project.duration, 0.0));
}

// Each setting given becomes an edit of its own, in a fixed order, while the operation adds one
// description. Enabled and bleed together therefore give two edits and one "Update redaction
// settings".
void compileSetRedactionSettings(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const std::size_t before = c.edits().size();
    if (const std::optional<bool> enabled = op.enabled())
        c.appendEdit(PrivacyEdit::SetRedactionEnabled{.value = *enabled});
    // A style that is not a known raw value adds no edit.
    if (const std::optional<std::string> style = op.style())
        if (const auto parsed = enumFromRawValue<TimelineRedactionStyle>(*style))
            c.appendEdit(PrivacyEdit::SetRedactionStyle{.value = *parsed});
    if (const std::optional<double> intensity = op.intensity())
        c.appendEdit(PrivacyEdit::SetRedactionIntensity{.value = *intensity});
    if (const std::optional<double> bleed = op.readNumber("bleed"))
        c.appendEdit(PrivacyEdit::SetRedactionBleed{.value = *bleed});
    // Comparing edit counts, rather than testing which parameters were present, also catches an
    // operation whose only setting was a style that did not parse. The count is taken relative to
    // `before` because earlier operations of the plan have already added theirs.
    if (c.edits().size() == before)
        throwInvalidEditPlanRequest(
            "setRedactionSettings needs enabled, style, intensity, or bleed.");
    c.appendDescription("Update redaction settings");
}

// The region inside the frame; one given partly or wholly outside it is moved in, and the agent
// told, since what it covers is then not what was asked for.
TimelineNormalizedRect frameRegionParameter(const VexelEditPlanOperation& op,
                                            EditPlanCompilation& c, double defaultX,
                                            double defaultY, double defaultWidth,
                                            double defaultHeight) {
    // The rectangle is required; the default values passed in go only to the sanitising step and
    // do not stand in for a missing region.
    const VexelRectPayload given = requireRectangle(op.region(), "region");
    const TimelineNormalizedRect region =
        sanitizedNormalizedRect(given, defaultX, defaultY, defaultWidth, defaultHeight);
    // The tolerance keeps rounding noise from raising a warning: 0.3 against 0.30000000000000004
    // is unchanged, while 1.2 brought to 1.0 is reported. Values that are not finite are left out
    // of the comparison; in a plan read from JSON, validation has already refused them.
    auto changed = [](double asked, double used) {
        return std::isfinite(asked) && std::abs(asked - used) > 1e-9;
    };
    // One changed value is enough, and the message then gives all four before and after, so the
    // agent can compare the whole rectangle.
    if (changed(given.x, region.x) || changed(given.y, region.y) ||
        changed(given.width, region.width) || changed(given.height, region.height))
        c.appendWarning(fmt::format(
            "{}.region (x {}, y {}, width {}, height {}) was changed to (x {}, y {}, width {}, "
            "height {}): a region lies inside the frame, each value from 0 to 1.",
            rawValue(op.type), given.x, given.y, given.width, given.height, region.x, region.y,
            region.width, region.height));
    return region;
}

void compileInsertManualRedaction(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    // The compilation is passed along as well as the project, and the range is read before the
    // region, so a failure in the times is reported first.
    const EditPlanTimeRange range = timeRangeParameters(op.type, op.payload, project, 2.0, 0.1, &c);
    const TimelineNormalizedRect region = frameRegionParameter(op, c, 0.25, 0.25, 0.5, 0.2);
    // The summary always has text, which also serves as the preview, whereas userLabel below keeps
    // the label parameter as it was given, including its absence.
    const std::string summary = trimmedNonEmpty(op.label()).value_or("Manual redaction");
    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    // In this operation `style` names a redaction kind, not the TimelineRedactionStyle it names in
    // setRedactionSettings. Without it the kind is custom.
    detection.kind = optionalEnumParameter<TimelineRedactionKind>(op.style(), "style")
                         .value_or(TimelineRedactionKind::custom);
    detection.start = range.start;
    detection.end = range.end;
    detection.representativeTime = range.start;
    detection.region = region;
    detection.summary = summary;
    detection.preview = summary;
    // A region drawn by hand has a single known position, so there is one anchor sample at the
    // start of the range. Its time matches representativeTime and anchorTime; change the three
    // together. Confidence is 1.0 because nothing was detected by estimate.
    detection.samples = CowArray<TimelineRedactionSample>(
        std::vector<TimelineRedactionSample>{{.t = range.start,
                                              .region = region,
                                              .confidence = 1.0,
                                              .source = TimelineRedactionSampleSource::anchor}});
    detection.confidence = 1.0;
    detection.origin = TimelineRedactionOrigin::manual;
    detection.userLabel = op.label();
    detection.anchorTime = range.start;
    // The row is chosen against the working project, which already holds the redactions inserted
    // by earlier operations of this plan, and before this one is appended, so it does not compete
    // with itself.
    detection.row =
        firstFreeRedactionRow(project.redactionDetections.toVector(), range.start, range.end);
    c.appendEdit(PrivacyEdit::InsertManualRedaction{.value = std::move(detection)});
    c.appendDescription("Insert manual redaction");
}

// Retiming and relabelling are independent edits, the retime first. The stored redaction is looked
// up only for a retime, because the trim edit needs both ends and the plan may give just one.
void compileUpdateRedaction(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.redactionID(), "redactionID");
    const std::optional<double> start = op.start();
    const std::optional<double> end = op.end();
    if (start || end) {
        const TimelineProject& project = c.workingProject();
        const auto redaction = privacyItemWithID(project.redactionDetections, id);
        if (!redaction)
            throwInvalidEditPlanRequest("Redaction '" + id.uuidString() + "' was not found.");
        // For a redaction from 3 to 7 in a project of 20 seconds, an update with only an end of 9
        // trims it to 3 and 9.
        c.appendEdit(PrivacyEdit::TrimManualRedaction{
            .id = id,
            .start = privacyRetimedEdge(start, redaction->start, project),
            .end = privacyRetimedEdge(end, redaction->end, project)});
    }
    if (const std::optional<std::string> label = op.label())
        c.appendEdit(PrivacyEdit::SetRedactionUserLabel{.id = id, .label = *label});
    c.appendDescription("Update redaction");
}

// The id must be present and well formed, but it is not looked up here; the edit carries it as it
// is.
void compileDeleteRedaction(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.redactionID(), "redactionID");
    c.appendEdit(PrivacyEdit::DeleteRedactionDetection{.id = id});
    c.appendDescription("Delete redaction");
}

// Takes the same path as a deletion but ends in a different edit, so the two must not be merged.
void compileDismissRedaction(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.redactionID(), "redactionID");
    c.appendEdit(PrivacyEdit::DismissRedactionDetection{.id = id});
    c.appendDescription("Dismiss redaction");
}

// Replaces a field only where its parameter is present and usable; never fails.
TimelineTextReplacementStyleOverrides mergedTextReplacementStyleOverrides(
    const VexelEditPlanOperation& op, TimelineTextReplacementStyleOverrides overrides) {
    // A family that is not a known raw value leaves the override as it came in, in line with the
    // rest of this function, where an absent parameter also changes nothing.
    if (const std::optional<std::string> family = op.fontFamily())
        if (const auto parsed = enumFromRawValue<TimelineTextReplacementFontFamily>(*family))
            overrides.fontFamily = *parsed;
    if (const std::optional<double> size = op.fontSize()) overrides.fontSize = *size;
    if (const std::optional<std::string> weight = op.fontWeight()) overrides.fontWeight = *weight;
    if (const auto color = timelineColorParameter(op, "textColor")) overrides.textColor = *color;
    if (const auto color = timelineColorParameter(op, "backgroundColor"))
        overrides.backgroundColor = *color;
    if (const std::optional<double> opacity = op.backgroundOpacity())
        overrides.backgroundOpacity = *opacity;
    if (const std::optional<double> padding = op.readNumber("padding"))
        overrides.padding = *padding;
    if (const std::optional<double> radius = op.readNumber("cornerRadius"))
        overrides.cornerRadius = *radius;
    // For text replacements `x` and `y` are offsets in the style, not the position of the region,
    // which has its own parameter.
    if (const std::optional<double> x = op.x()) overrides.offsetX = *x;
    if (const std::optional<double> y = op.y()) overrides.offsetY = *y;
    return overrides;
}

// Fills sampledStyle for an overlay that a plan creates, where no style has been sampled from the
// recording. The plan's own style parameters are not mixed in here; they go to styleOverrides, so
// base and overrides stay apart.
TimelineTextReplacementStyle defaultTextReplacementStyle() {
    return {.fontFamily = TimelineTextReplacementFontFamily::system,
            .fontSize = 0.028,
            .fontWeight = "medium",
            .textColor = {1, 1, 1, 1},
            .backgroundColor = {0.12, 0.12, 0.12, 1},
            .backgroundOpacity = 0.88,
            .padding = 0,
            .cornerRadius = 0};
}

// Follows the same steps as compileInsertManualRedaction: range, region, item with one anchor
// sample, then the edit. It assigns no row.
void compileInsertTextReplacement(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const EditPlanTimeRange range =
        timeRangeParameters(op.type, op.payload, c.workingProject(), 2.0, 0.1, &c);
    const TimelineNormalizedRect region = frameRegionParameter(op, c, 0.25, 0.25, 0.5, 0.12);
    TimelineTextReplacementOverlay overlay;
    overlay.id = Uuid::random();
    overlay.start = range.start;
    overlay.end = range.end;
    overlay.representativeTime = range.start;
    overlay.region = region;
    // Both regions start out equal, so the locked one also holds the position after it was moved
    // into the frame.
    overlay.lockedRegion = region;
    // `title` carries the text being covered and `text` the text shown in its place. Only the
    // latter has a fallback, so a missing title leaves the source text unset.
    overlay.sourceText = op.title();
    overlay.replacementText = trimmedNonEmpty(op.text()).value_or("Replacement text");
    overlay.sampledStyle = defaultTextReplacementStyle();
    // Starts from an empty set, so only the parameters the plan gives become overrides.
    overlay.styleOverrides = mergedTextReplacementStyleOverrides(op, {});
    // These samples have not been smoothed, which is why EditPlanScratchStore counts this
    // insertion among the edits after which the next one gets a fresh store.
    overlay.samples = CowArray<TimelineRedactionSample>(
        std::vector<TimelineRedactionSample>{{.t = range.start,
                                              .region = region,
                                              .confidence = 1.0,
                                              .source = TimelineRedactionSampleSource::anchor}});
    overlay.confidence = 1.0;
    overlay.anchorTime = range.start;
    c.appendEdit(PrivacyEdit::InsertTextReplacementOverlay{.value = std::move(overlay)});
    c.appendDescription("Insert text replacement");
}

void compileUpdateTextReplacement(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.textReplacementID(), "textReplacementID");
    // The text is passed on as given, without the trimming and fallback used on insertion. If the
    // lookup below then fails, this edit goes no further, because a plan that fails to compile is
    // not applied.
    if (const std::optional<std::string> text = op.text())
        c.appendEdit(PrivacyEdit::SetTextReplacementReplacementText{.id = id, .text = *text});
    const std::optional<double> start = op.start();
    const std::optional<double> end = op.end();
    // The stored overlay supplies whichever end the plan leaves out, so it is needed only when at
    // least one end is given.
    if (start || end) {
        const TimelineProject& project = c.workingProject();
        const auto overlay = privacyItemWithID(project.textReplacementOverlays, id);
        if (!overlay)
            throwInvalidEditPlanRequest("Text replacement '" + id.uuidString() +
                                        "' was not found.");
        c.appendEdit(PrivacyEdit::TrimTextReplacement{
            .id = id,
            .start = privacyRetimedEdge(start, overlay->start, project),
            .end = privacyRetimedEdge(end, overlay->end, project)});
    }
    c.appendDescription("Update text replacement");
}

// Like the redaction deletion, this checks the form of the id but not whether an overlay has it.
void compileDeleteTextReplacement(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.textReplacementID(), "textReplacementID");
    c.appendEdit(PrivacyEdit::DeleteTextReplacementOverlay{.id = id});
    c.appendDescription("Delete text replacement");
}

void compileUpdateTextReplacementStyle(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const Uuid id = requiredUUIDParameter(op.textReplacementID(), "textReplacementID");
    // The lookup is unconditional here, unlike in compileUpdateTextReplacement, because the edit
    // carries a complete set of overrides and has to be built from the stored one.
    const auto overlay = privacyItemWithID(c.workingProject().textReplacementOverlays, id);
    if (!overlay)
        throwInvalidEditPlanRequest("Text replacement '" + id.uuidString() + "' was not found.");
    // Merging onto the stored overrides keeps earlier choices: with a stored font size of 0.04 and
    // an operation giving only a padding of 0.01, the edit holds both. Starting from an empty set
    // would drop the font size.
    c.appendEdit(PrivacyEdit::SetTextReplacementStyleOverrides{
        .id = id, .overrides = mergedTextReplacementStyleOverrides(op, overlay->styleOverrides)});
    c.appendDescription("Update text replacement style");
}

}  // namespace

// The one entry point of this family. A new privacy operation needs a case here as well as its own
// function, since a type without a case ends in the default branch.
void compilePrivacyOperation(const VexelEditPlanOperation& operation,
                             EditPlanCompilation& compilation) {
    switch (operation.type) {
        case PrivacyOp::setRedactionSettings:
            return compileSetRedactionSettings(operation, compilation);
        case PrivacyOp::insertManualRedaction:
            return compileInsertManualRedaction(operation, compilation);
        case PrivacyOp::updateRedaction:
            return compileUpdateRedaction(operation, compilation);
        case PrivacyOp::deleteRedaction:
            return compileDeleteRedaction(operation, compilation);
        case PrivacyOp::dismissRedaction:
            return compileDismissRedaction(operation, compilation);
        case PrivacyOp::insertTextReplacement:
            return compileInsertTextReplacement(operation, compilation);
        case PrivacyOp::updateTextReplacement:
            return compileUpdateTextReplacement(operation, compilation);
        case PrivacyOp::deleteTextReplacement:
            return compileDeleteTextReplacement(operation, compilation);
        case PrivacyOp::updateTextReplacementStyle:
            return compileUpdateTextReplacementStyle(operation, compilation);
        default:
            // Reached when an operation of another family is routed here; it raises an error
            // rather than compiling to nothing.
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
