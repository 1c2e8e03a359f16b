// Redactions and text replacements: the items of the privacy lane.

#include <algorithm>
#include <span>
#include <unordered_set>

#include "Vexelo/Model/TimelineRecordedFrame.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceOverlaysAndPrivacyCases.h"

namespace vexelo::overlays_and_privacy {

namespace {

// A drawn item is still fresh while it has no tracking and at most this length: the tracked
// result may then give it its range.
constexpr double freshlyDrawnLength = 0.1;

// The project's redactions without the one at `index` (none: all of them), with what the row
// placement reads: origin, row and times. Their samples stay behind, unread.
std::vector<TimelineRedactionDetection> redactionsWithout(const TimelineProject& p,
                                                          std::optional<std::size_t> index) {
    std::vector<TimelineRedactionDetection> others;
    others.reserve(p.redactionDetections.size());
    for (std::size_t i = 0; i < p.redactionDetections.size(); ++i) {
        if (i == index) continue;
        const auto [stored, map] = p.redactionDetections.storedAt(i);
        TimelineRedactionDetection& d = others.emplace_back();
        d.origin = stored.origin;
        d.row = stored.row;
        d.start = map(stored.start);
        d.end = map(stored.end);
    }
    return others;
}

bool hasOverlappingManualRedaction(std::span<const TimelineRedactionDetection> redactions, int row,
                                   double start, double end) {
    return std::any_of(redactions.begin(), redactions.end(), [&](const auto& d) {
        return d.origin == TimelineRedactionOrigin::manual && d.row == row && start < d.end &&
               d.start < end;
    });
}

// Keeps the redaction on its row unless a drawn redaction there now overlaps it; then it moves
// to the lowest free row.
void placeOnFreeRow(TimelineRedactionDetection& detection,
                    std::span<const TimelineRedactionDetection> others, double start, double end) {
    if (hasOverlappingManualRedaction(others, detection.row, start, end))
        detection.row = firstFreeRedactionRow(others, start, end);
}

template <class T>
void recentreRepresentativeTime(T& item) {
    if (item.representativeTime < item.start || item.representativeTime > item.end)
        item.representativeTime = (item.start + item.end) * 0.5;
}

}  // namespace

// ---- Redactions --------------------------------------------------------------------------------

// The secret scan installs its results as one list; dismissals and the selection of redactions
// it no longer reports are dropped. What is not bound to its movie yet is bound to the frames its
// span shows now; a bound one keeps its frames.
bool reduce(TimelineEditContext& context, const Op::SetRedactionDetections& payload) {
    TimelineProject& p = context.project;
    std::vector<TimelineRedactionDetection> detections = finiteItems(payload.value);
    for (TimelineRedactionDetection& d : detections)
        if (!d.sourceMedia) d = boundToRecordedFrames(p, std::move(d));
    p.redactionDetections = std::move(detections);
    sortByStartIfNeeded(p.redactionDetections);
    std::unordered_set<Uuid> ids;
    for (std::size_t i = 0; i < p.redactionDetections.size(); ++i)
        ids.insert(p.redactionDetections.storedAt(i).first.id);
    erase_if(p.redactionSettings.dismissedDetectionIDs,
             [&](const Uuid& id) { return !ids.contains(id); });
    if (p.selectedRedactionDetectionID && !ids.contains(*p.selectedRedactionDetectionID))
        p.selectedRedactionDetectionID.reset();
    return true;
}

// The redaction stays in the list: the scan would find it again, and the dismissal keeps it off.
bool reduce(TimelineEditContext& context, const Op::DismissRedactionDetection& payload) {
    TimelineProject& p = context.project;
    if (!indexOfID(p.redactionDetections, payload.id)) return false;
    std::vector<Uuid>& dismissed = p.redactionSettings.dismissedDetectionIDs;
    if (std::find(dismissed.begin(), dismissed.end(), payload.id) == dismissed.end())
        dismissed.push_back(payload.id);
    if (p.selectedRedactionDetectionID == payload.id) p.selectedRedactionDetectionID.reset();
    return true;
}

// A drawn region is inserted at once, bound to the frames it was drawn on; inserting it again
// (same id) replaces it on its row.
bool reduce(TimelineEditContext& context, const Op::InsertManualRedaction& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    TimelineRedactionDetection detection = boundToRecordedFrames(p, payload.value);
    if (const auto index = indexOfID(p.redactionDetections, detection.id)) {
        detection.row = p.redactionDetections.storedAt(*index).first.row;
        p.redactionDetections.set(*index, std::move(detection));
    } else {
        detection.row = firstFreeRedactionRow(redactionsWithout(p, std::nullopt), detection.start,
                                              std::max(detection.start, detection.end));
        p.redactionDetections.push_back(std::move(detection));
    }
    revealTrack(p, TimelineTrackKind::redactions);
    p.selectedRedactionDetectionID = payload.value.id;
    return true;
}

// The tracked result of a drawn region takes its place, keeping its id and, where it still fits,
// its row.
bool reduce(TimelineEditContext& context, const Op::ReplaceRedactionDetection& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.redactionDetections, payload.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.detection)) return false;
    TimelineRedactionDetection detection = boundToRecordedFrames(p, payload.detection);
    detection.id = payload.id;
    detection.row = p.redactionDetections.storedAt(*index).first.row;
    const std::vector<TimelineRedactionDetection> others = redactionsWithout(p, *index);
    placeOnFreeRow(detection, others, detection.start, std::max(detection.start, detection.end));
    p.redactionDetections.set(*index, std::move(detection));
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteRedactionDetection& payload) {
    TimelineProject& p = context.project;
    const bool removed = removeAllWithID(p.redactionDetections, payload.id);
    const bool undismissed = std::erase(p.redactionSettings.dismissedDetectionIDs, payload.id) > 0;
    if (!removed && !undismissed) return false;
    if (p.selectedRedactionDetectionID == payload.id) p.selectedRedactionDetectionID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetRedactionUserLabel& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.redactionDetections, payload.id);
    if (!index) return false;
    p.redactionDetections.update(*index, [&](TimelineRedactionDetection& d) {
        d.userLabel = storedUserLabel(payload.label);
    });
    return true;
}

bool reduce(TimelineEditContext& context, const Op::TrimManualRedaction& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.redactionDetections, payload.id);
    if (!index) return false;
    const TimelineSpan span = privacyTrimRange(p, payload.start, payload.end);
    const std::vector<TimelineRedactionDetection> others = redactionsWithout(p, *index);
    p.redactionDetections.update(*index, [&](TimelineRedactionDetection& detection) {
        detection.start = span.start;
        detection.end = span.end;
        recentreRepresentativeTime(detection);
        placeOnFreeRow(detection, others, span.start, span.end);
        // The frames it hides are those the new span shows.
        if (detection.sourceMedia) detection = boundToRecordedFrames(p, std::move(detection));
    });
    return true;
}

// ---- Text replacements
// ---------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::SetTextReplacementOverlays& payload) {
    TimelineProject& p = context.project;
    p.textReplacementOverlays = finiteItems(payload.value);
    sortByStartIfNeeded(p.textReplacementOverlays);
    if (p.selectedTextReplacementOverlayID &&
        !indexOfID(p.textReplacementOverlays, *p.selectedTextReplacementOverlayID))
        p.selectedTextReplacementOverlayID.reset();
    return true;
}

// Inserting an overlay that is already there replaces it where it stands.
bool reduce(TimelineEditContext& context, const Op::InsertTextReplacementOverlay& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    if (const auto index = indexOfID(p.textReplacementOverlays, payload.value.id)) {
        p.textReplacementOverlays.set(*index, payload.value);
    } else {
        p.textReplacementOverlays.insertByTime(payload.value);
        sortByStartIfNeeded(p.textReplacementOverlays);
    }
    revealTrack(p, TimelineTrackKind::redactions);
    p.selectedTextReplacementOverlayID = payload.value.id;
    return true;
}

// A fresh tracking result: what the user set (text, label, style, locked region) stays, and so
// does the range once the overlay was tracked or stretched.
bool reduce(TimelineEditContext& context, const Op::ReplaceTextReplacementOverlay& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.textReplacementOverlays, payload.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.overlay)) return false;
    const TimelineTextReplacementOverlay existing = p.textReplacementOverlays[*index];
    TimelineTextReplacementOverlay overlay = payload.overlay;
    overlay.id = payload.id;
    const bool freshlyDrawn = existing.samples.size() < 2 &&
                              std::abs(existing.end - existing.start) <= freshlyDrawnLength;
    if (!freshlyDrawn) {
        overlay.start = existing.start;
        overlay.end = existing.end;
    }
    overlay.lockedRegion = existing.lockedRegion;
    overlay.replacementText = existing.replacementText;
    overlay.styleOverrides = existing.styleOverrides;
    overlay.userLabel = existing.userLabel;
    if (overlay.representativeTime < overlay.start) overlay.representativeTime = overlay.start;
    if (overlay.representativeTime > overlay.end) overlay.representativeTime = overlay.end;
    p.textReplacementOverlays.set(*index, std::move(overlay));
    sortByStartIfNeeded(p.textReplacementOverlays);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteTextReplacementOverlay& payload) {
    TimelineProject& p = context.project;
    if (!removeAllWithID(p.textReplacementOverlays, payload.id)) return false;
    if (p.selectedTextReplacementOverlayID == payload.id)
        p.selectedTextReplacementOverlayID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetTextReplacementUserLabel& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.textReplacementOverlays, payload.id);
    if (!index) return false;
    p.textReplacementOverlays.update(*index, [&](TimelineTextReplacementOverlay& o) {
        o.userLabel = storedUserLabel(payload.label);
    });
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetTextReplacementReplacementText& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.textReplacementOverlays, payload.id);
    if (!index) return false;
    p.textReplacementOverlays.update(
        *index, [&](TimelineTextReplacementOverlay& o) { o.replacementText = payload.text; });
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetTextReplacementStyleOverrides& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.textReplacementOverlays, payload.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.overrides)) return false;
    p.textReplacementOverlays.update(
        *index, [&](TimelineTextReplacementOverlay& o) { o.styleOverrides = payload.overrides; });
    return true;
}

bool reduce(TimelineEditContext& context, const Op::TrimTextReplacement& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.textReplacementOverlays, payload.id);
    if (!index) return false;
    const TimelineSpan span = privacyTrimRange(p, payload.start, payload.end);
    p.textReplacementOverlays.update(*index, [&](TimelineTextReplacementOverlay& overlay) {
        overlay.start = span.start;
        overlay.end = span.end;
        recentreRepresentativeTime(overlay);
    });
    sortByStartIfNeeded(p.textReplacementOverlays);
    return true;
}

}  // namespace vexelo::overlays_and_privacy
