/*
 * Derives what the privacy tab displays from the project and the scan state, and carries out what
 * its controls ask for. The free functions build counts, texts and flags and send no edits. A
 * running scan is tested before a stored error in both the summary and the scan status, so the two
 * agree on what they report. The PrivacyTab methods act along three paths: project edits go
 * through the store's apply, a scan goes through the inspector, and mode and section changes are
 * written straight into the objects handed over by reference.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyTab.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_set>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/ProgressTimeLeft.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using PrivacyTabOp = TimelineEditOperation;

constexpr std::string_view privacyTabMiddleDot = " \u00B7 ";

// Truncation toward zero; a value that is not finite or does not fit gives 0.
long long privacyTabTruncatedInteger(double value) {
    const double truncated = std::trunc(value);
    // The bound is 2 to the power 63, the first double above the long long range. Converting a
    // value out of range, an infinity or a NaN is undefined behaviour, so the test has to come
    // before the cast.
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9223372036854775808.0) return 0;
    return static_cast<long long>(truncated);
}

}  // namespace

PrivacyDetectionCounts privacyDetectionCounts(const TimelineProject& project) {
    const std::vector<Uuid>& dismissedIDs = project.redactionSettings.dismissedDetectionIDs;
    // A set makes each lookup in the loop cheap; the list itself is kept for the removed count
    // below.
    const std::unordered_set<Uuid> dismissed(dismissedIDs.begin(), dismissedIDs.end());
    PrivacyDetectionCounts counts;
    for (const TimelineRedactionDetection& detection : project.redactionDetections) {
        if (dismissed.contains(detection.id)) continue;
        ++counts.active;
        if (detection.origin == TimelineRedactionOrigin::manual) ++counts.manual;
    }
    // Derived by subtraction, so manual and automatic add up to active whatever other origins
    // exist. With one manual and two scanned detections, one of the scanned ones dismissed, active
    // is 2, manual 1 and automatic 1.
    counts.automatic = counts.active - counts.manual;
    // Counts the dismissed ids themselves, not the detections skipped above: an id whose detection
    // is no longer in the project still counts.
    counts.removed = static_cast<long long>(dismissedIDs.size());
    return counts;
}

bool hasPrivacyErrorText(const std::optional<std::string>& error) {
    return error && !error->empty();
}

std::string privacyDetectionSummary(const TimelinePrivacyInspectorState& state,
                                    const PrivacyDetectionCounts& counts) {
    // The order decides what wins: a running scan hides an error left in the state, and an error
    // hides the counts.
    if (state.redactionIsAnalyzing) return "Sensitive text scan in progress.";
    if (hasPrivacyErrorText(state.redactionAnalysisError))
        return "The last scan couldn't finish. Open details to review the issue.";
    std::string summary;
    // Appends one count with its word and skips zeros. The separator goes in before a part once
    // something has been written, so none leads or trails: 3 active, 1 manual, 2 automatic and 0
    // removed give "3 active · 1 manual · 2 auto".
    const auto part = [&](long long count, std::string_view word) {
        if (count <= 0) return;
        if (!summary.empty()) summary += privacyTabMiddleDot;
        summary += fmt::format("{} {}", count, word);
    };
    part(counts.active, "active");
    part(counts.manual, "manual");
    part(counts.automatic, "auto");
    part(counts.removed, "removed");
    // Reached with an empty summary when no count is above zero; dismissed ids alone still give a
    // text such as "2 removed".
    return summary.empty() ? "No active scans" : summary;
}

std::optional<PrivacyDetectionCountsRow> privacyDetectionCountsRow(
    const TimelineProject& project, const TimelinePrivacyInspectorState& state) {
    const PrivacyDetectionCounts counts = privacyDetectionCounts(project);
    // Dismissed ids alone keep the row, which then reads "0 active" with an empty breakdown and
    // the removed count after it.
    if (counts.active <= 0 && counts.removed <= 0) return std::nullopt;
    PrivacyDetectionCountsRow row;
    row.activeText = fmt::format("{} active", counts.active);
    // Nothing to break down when both are zero.
    if (counts.manual == 0 && counts.automatic > 0)
        row.breakdownText = "(auto)";
    else if (counts.automatic == 0 && counts.manual > 0)
        row.breakdownText = "(manual)";
    else if (counts.manual > 0)
        row.breakdownText =
            fmt::format("({} manual \u00B7 {} auto)", counts.manual, counts.automatic);
    if (counts.removed >= 1) row.removedText = fmt::format("\u00B7 {} removed", counts.removed);
    // Looks at the stored list rather than the active count, so the button also shows when the
    // detections still in the list are all dismissed, and hides when only dismissed ids are left.
    row.showsClearAll = !project.redactionDetections.empty();
    // Matches the guard in clearAllRedactions, which returns without an edit during a scan; change
    // the two together.
    row.clearAllEnabled = !state.redactionIsAnalyzing;
    return row;
}

std::string redactionIntensityValueText(double intensity) {
    return fmt::format("{}%", privacyTabTruncatedInteger(intensity * 100));
}

std::string redactionBleedValueText(double bleed) {
    return inspectorPercentText(bleed);
}

// Picks one kind by priority: running, then failed, then finished, which is recognised by a
// recorded duration. With none of them the default status of kind none and empty texts is
// returned. Fields that don't belong to the chosen kind keep their defaults.
PrivacyScanStatus privacyScanStatus(const TimelinePrivacyInspectorState& state, double now) {
    PrivacyScanStatus status;
    if (state.redactionIsAnalyzing) {
        status.kind = PrivacyScanStatusKind::running;
        const double progress = state.redactionAnalysisProgress.value_or(0);
        // A missing progress has become 0 above, and a NaN or infinity becomes 0 here, so the bar
        // and the percent text get a finite number. Both are fed from the same value and can't
        // disagree.
        status.progress = std::isfinite(progress) ? progress : 0;
        status.percentText = inspectorPercentText(status.progress);
        status.text = state.redactionAnalysisStatus.value_or(
            "Scanning the recording for sensitive text\u2026");
        status.timeLeftText = timeLeftText(state.redactionAnalysisTimeLeft.secondsLeft(now));
    } else if (hasPrivacyErrorText(state.redactionAnalysisError)) {
        status.kind = PrivacyScanStatusKind::failed;
        status.text = *state.redactionAnalysisError;
    } else if (state.lastRedactionAnalysisDurationMs) {
        status.kind = PrivacyScanStatusKind::finished;
        status.text = "Scan finished.";
    }
    return status;
}

// The title, tooltip and image name are views of string literals, which last for the whole
// program, so the content can be copied and kept freely. A button built from other text would need
// storage that outlives the content.
PrivacyActionButtonContent privacyActionButtonContent(PrivacyActionButton button,
                                                      TimelineInteractionMode mode,
                                                      const TimelinePrivacyInspectorState& state) {
    PrivacyActionButtonContent content;
    switch (button) {
        case PrivacyActionButton::drawRect:
            content.systemImage = "rectangle.dashed";
            // The two drawing buttons light up by the editor's mode, so at most one of them is
            // active at a time; the scan button below goes by the scan state instead.
            content.isActive = mode == TimelineInteractionMode::drawRedaction;
            content.title = content.isActive ? "Drawing\u2026 (Esc)" : "Draw Rect";
            content.tooltip =
                "Draw a rectangle over sensitive text in the preview (R), and Vexelo will follow "
                "it through the clip.";
            break;
        case PrivacyActionButton::autoDetect:
            content.systemImage = "text.viewfinder";
            content.isActive = state.redactionIsAnalyzing;
            content.title = content.isActive ? "Scanning\u2026" : "Auto Detect";
            // Disabled while it is active, unlike the drawing buttons, which stay enabled so that
            // a second press can leave the mode.
            content.isEnabled = !state.redactionIsAnalyzing;
            break;
        case PrivacyActionButton::drawAndReplace:
            content.systemImage = "text.cursor";
            content.isActive = mode == TimelineInteractionMode::drawTextReplacement;
            content.title = content.isActive ? "Drawing\u2026 (Esc)" : "Draw & Replace";
            content.tooltip =
                "Draw a rectangle over the source text (T), and Vexelo will replace it while "
                "keeping the styling aligned.";
            break;
    }
    return content;
}

PrivacyRedactionsCardContent privacyRedactionsCardContent(const PrivacyInspector& inspector) {
    PrivacyRedactionsCardContent content;
    content.manual = inspector.manualRedactionDetections();
    content.detected = inspector.ocrRedactionDetections();
    const bool anyActive = !content.manual.empty() || !content.detected.empty();
    // A running scan suppresses the empty note, since results may still come: with both lists
    // empty the card then has neither the note nor the heading.
    if (anyActive || inspector.state().redactionIsAnalyzing) {
        // The heading separates scanned from drawn entries, so it needs both lists; one list alone
        // goes without it.
        content.showsDetectedHeading = !content.detected.empty() && !content.manual.empty();
    } else {
        content.showsEmptyNote = true;
    }
    return content;
}

std::string_view redactionStyleTitle(TimelineRedactionStyle style) {
    switch (style) {
        case TimelineRedactionStyle::blur:
            return "Blur";
        case TimelineRedactionStyle::pixelate:
            return "Pixelate";
    }
    // Reached for a value outside the listed styles. The switch has no default, which lets the
    // compiler warn when a style is added without a title.
    return "";
}

std::string redactionStyleHelpText(TimelineRedactionStyle style) {
    std::string lowered(redactionStyleTitle(style));
    // Lowers ASCII letters by hand, independent of the locale; the titles above hold nothing else.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "Use " + lowered + " to obscure detected sensitive content.";
}

// ---- Actions -----------------------------------------------------------------------------------

PrivacyTab::PrivacyTab(PrivacyInspector& inspector, TimelineInteractionMode& interactionMode,
                       InspectorDisclosureSectionSet& expandedSections)
    : m_inspector(inspector),
      m_interactionMode(interactionMode),
      m_expandedSections(expandedSections) {}

bool PrivacyTab::isDetectionDetailsExpanded() const {
    return isInspectorSectionExpanded(m_expandedSections,
                                      InspectorDisclosureSectionID::privacyDetectionDetails);
}

void PrivacyTab::toggleRedactionDrawing() {
    TimelineEditorStore& store = m_inspector.store();
    // The edit is sent only when redaction is off, so toggling with it already on leaves the
    // project alone. The check runs before the mode changes, on entering and on leaving.
    if (!store.project().redactionSettings.isEnabled)
        store.apply(PrivacyTabOp::SetRedactionEnabled{true});
    // Written through the reference, so the editor's own mode changes at once. From any mode other
    // than drawRedaction, text replacement included, this goes directly to drawRedaction.
    m_interactionMode = m_interactionMode == TimelineInteractionMode::drawRedaction
                            ? TimelineInteractionMode::select
                            : TimelineInteractionMode::drawRedaction;
}

void PrivacyTab::startAutoDetect() {
    if (m_inspector.state().redactionIsAnalyzing) return;
    // The inspector is told to turn redaction on as part of starting the scan, so no separate
    // SetRedactionEnabled edit is sent here.
    m_inspector.startRedactionScan(PrivacyInspector::RedactionDuringScan::turnedOn);
}

void PrivacyTab::toggleTextReplacementDrawing() {
    m_interactionMode = m_interactionMode == TimelineInteractionMode::drawTextReplacement
                            ? TimelineInteractionMode::select
                            : TimelineInteractionMode::drawTextReplacement;
}

void PrivacyTab::toggleDetectionDetails() {
    toggleInspectorSection(m_expandedSections,
                           InspectorDisclosureSectionID::privacyDetectionDetails);
}

void PrivacyTab::setRedactionStyle(TimelineRedactionStyle style) {
    m_inspector.store().apply(PrivacyTabOp::SetRedactionStyle{style});
}

void PrivacyTab::setRedactionIntensity(double intensity) {
    m_inspector.store().apply(PrivacyTabOp::SetRedactionIntensity{intensity});
}

void PrivacyTab::setRedactionBleed(double bleed) {
    m_inspector.store().apply(PrivacyTabOp::SetRedactionBleed{bleed});
}

void PrivacyTab::clearAllRedactions() {
    if (m_inspector.state().redactionIsAnalyzing) return;
    TimelineEditorStore& store = m_inspector.store();
    // The list is emptied first and the selection cleared after it, so once both edits are applied
    // the selection can't point at a detection that is gone.
    store.apply(PrivacyTabOp::SetRedactionDetections{{}});
    store.apply(PrivacyTabOp::SelectRedactionDetection{std::nullopt});
}

}  // namespace vexelo
