/*
 * Builds the display content of the privacy tab's row cards from a model item, the project's
 * selection and the inspector's state. Both row builders follow the same path: selection from the
 * project, tracking progress and note from the inspector state, texts and times from the item. The
 * results are plain values with no link back to their sources, so a row must be built again after
 * any of the three changes.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"

#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

std::string privacyRowTimeText(double seconds) {
    // Has to precede the rounding, since std::llround gives no defined result for NaN or infinity.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Rounding to whole hundredths before splitting carries into the minutes: 59.996 becomes 6000
    // and reads "01:00.00", where formatting the seconds alone would show 60.00. Minutes are not
    // split into hours, so 3661 s reads "61:01.00".
    const auto hundredths = static_cast<long long>(std::llround(seconds * 100));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%05.2f", hundredths / 6000,
                  static_cast<double>(hundredths % 6000) / 100.0);
    return text;
}

std::string regionTrackingChangeText(const TimelineRegionTrackingChange& change) {
    const auto span = [](double start, double end) {
        return privacyRowTimeText(start) + "\u2013" + privacyRowTimeText(end);
    };
    const std::string now = span(change.start, change.end);
    const std::string before = span(change.startBefore, change.endBefore);
    // Compares the formatted texts, not the times, so a shift too small to show counts as kept:
    // 1.001 and 1.004 both read "00:01.00". This avoids a "was" part identical to the new span.
    std::string text =
        now == before ? "Tracking kept " + now : "Tracking set " + now + " (was " + before + ")";
    text += change.followsText ? "; the region now follows the text as it moves." : ".";
    return text;
}

namespace {

// Without an entry for the id the result is empty and the row has no note. Redactions and
// replacements are looked up in the same map, by their own ids.
template <class Map>
std::optional<std::string> trackingNoteOf(const Map& changes, const Uuid& id) {
    const auto found = changes.find(id);
    if (found == changes.end()) return std::nullopt;
    return regionTrackingChangeText(found->second);
}

}  // namespace

std::string_view redactionKindName(TimelineRedactionKind kind) {
    switch (kind) {
        case TimelineRedactionKind::email:
            return "Email";
        case TimelineRedactionKind::phoneNumber:
            return "Phone";
        case TimelineRedactionKind::apiKey:
            return "API Key";
        case TimelineRedactionKind::token:
            return "Token";
        case TimelineRedactionKind::credential:
            return "Credential";
        case TimelineRedactionKind::businessIdentifier:
            return "Business";
        case TimelineRedactionKind::personalIdentifier:
            return "Personal ID";
        case TimelineRedactionKind::custom:
            return "Custom";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new kind is not handled.
    return "Custom";
}

// Fields that apply only to drawn redactions keep their defaults for other detections: no
// renaming, no re-track button and an empty rename text.
TimelineRedactionRowContent redactionRowContent(const TimelineRedactionDetection& detection,
                                                const TimelineProject& project,
                                                const TimelinePrivacyInspectorState& state) {
    TimelineRedactionRowContent row;
    row.isSelected = project.selectedRedactionDetectionID == detection.id;
    row.isManual = detection.origin == TimelineRedactionOrigin::manual;
    row.isRetracking = state.manualRedactionSweepInProgress.contains(detection.id);
    row.trackingNote = trackingNoteOf(state.trackingChanges, detection.id);
    if (row.isManual) {
        // A name of only spaces is still a name.
        row.label =
            detection.userLabel && !detection.userLabel->empty() ? *detection.userLabel : "Custom";
        row.isRenaming = state.editingRedactionLabelID == detection.id;
        // Starts empty for an unnamed redaction instead of with "Custom", so the fallback label
        // doesn't become text to edit.
        row.renameFieldText = detection.userLabel.value_or("");
        row.showsRetrack = true;
        // Blocks a second re-track of this redaction while its sweep is still listed as running.
        row.retrackEnabled = !row.isRetracking;
        row.deleteTooltip = "Delete this redaction";
    } else {
        row.label = redactionKindName(detection.kind);
        if (!detection.summary.empty()) row.summary = detection.summary;
        row.deleteTooltip = "Remove this detection";
    }
    row.preview = detection.preview;
    row.start = detection.start;
    row.end = detection.end;
    row.jumpTooltip =
        row.isSelected ? "Selected — jump to this redaction" : "Jump to this redaction";
    return row;
}

TimelineTextReplacementRowContent textReplacementRowContent(
    const TimelineTextReplacementOverlay& overlay, const TimelineProject& project,
    const TimelinePrivacyInspectorState& state) {
    TimelineTextReplacementRowContent row;
    row.isSelected = project.selectedTextReplacementOverlayID == overlay.id;
    row.isRetracking = state.manualTextReplacementSweepInProgress.contains(overlay.id);
    row.trackingNote = trackingNoteOf(state.trackingChanges, overlay.id);
    row.title = overlay.displayTitle();
    // An empty source text is left out like a missing one, so the row can test the optional alone.
    if (overlay.sourceText && !overlay.sourceText->empty()) row.sourceText = overlay.sourceText;
    row.replacementText = overlay.replacementText;
    row.start = overlay.start;
    row.end = overlay.end;
    row.jumpTooltip =
        row.isSelected ? "Selected — jump to this replacement" : "Jump to this replacement";
    // Replacements always offer a re-track, so there is only an enabled flag here and none for
    // showing it.
    row.retrackEnabled = !row.isRetracking;
    return row;
}

}  // namespace vexelo
