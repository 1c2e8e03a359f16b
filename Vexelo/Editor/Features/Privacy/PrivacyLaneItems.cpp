/*
 * Derives the privacy lane's blocks, geometry and texts from a project, keeping no state between
 * calls. privacyLaneItems filters and sorts the model items and gives each a row; the row count
 * then sets the lane height, and an item's row with its shown time range sets the block's frame.
 * Rows depend on times alone, not on the scale, so zooming moves and resizes blocks without
 * repacking them. Titles, the refresh test and opacity are worked out per item from the copy it
 * carries.
 */
#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

// In seconds. Samples may miss either end of the range by this much and still count as covering
// it.
constexpr double laneCoverageTolerance = 0.05;

// Compares only the outer bounds, each with the tolerance. For a start of 1.0, samples beginning
// at 1.04 pass (0.99 is not past 1.0) while 1.06 fails (1.01 is).
bool samplesLeaveRangeUncovered(const std::optional<TimelineSampleTimeRange>& samples, double start,
                                double end) {
    if (!samples) return true;
    if (samples->lowerBound - laneCoverageTolerance > start) return true;
    return end > samples->upperBound + laneCoverageTolerance;
}

std::string countedNoun(int count, const char* noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

}  // namespace

// Depends on the redaction being the first alternative of Kind, because isRedaction tests for
// index 0.
TimelineSelectionItem PrivacyLaneItem::selectionItem() const {
    return isRedaction() ? TimelineSelectionItem::redactionDetection(id)
                         : TimelineSelectionItem::textReplacementOverlay(id);
}

// 20 - 2 - 2 gives 16; the floor of 14 takes effect only if the constants change.
double privacyLaneRowHeight() {
    return std::max(privacyLaneSecondaryRowHeight - privacyLaneClipInset - 2, 14.0);
}

// Row 0 starts at the padding, 2; row 1 at 1 × (16 + 3) + 2 = 21.
double privacyLaneRowTop(int row) {
    return row * (privacyLaneRowHeight() + privacyLaneRowSpacing) + privacyLaneVerticalPadding;
}

std::vector<PrivacyLaneItem> privacyLaneItems(const TimelineProject& project) {
    std::vector<PrivacyLaneItem> items;
    items.reserve(project.redactionDetections.size() + project.textReplacementOverlays.size());
    for (const TimelineRedactionDetection& redaction : project.redactionDetections) {
        // Detections of other origins get no block, so the reserved size is an upper bound.
        if (redaction.origin != TimelineRedactionOrigin::manual) continue;
        items.push_back({redaction.id, redaction.start, redaction.end, redaction.representativeTime,
                         redaction, 0});
    }
    for (const TimelineTextReplacementOverlay& overlay : project.textReplacementOverlays)
        items.push_back(
            {overlay.id, overlay.start, overlay.end, overlay.representativeTime, overlay, 0});

    // The packing below needs ascending starts, as it remembers just the last end of each row.
    // Stability keeps redactions ahead of replacements with equal times, so blocks don't swap rows
    // between builds.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });

    std::vector<double> rowEnds;
    for (PrivacyLaneItem& item : items) {
        // Blocks 0–4, 2–6 and 4–8 land on rows 0, 1 and 0: the third fits because 4 <= 4.
        const auto free = std::find_if(rowEnds.begin(), rowEnds.end(),
                                       [&](double rowEnd) { return rowEnd <= item.start; });
        if (free == rowEnds.end()) {
            item.row = static_cast<int>(rowEnds.size());
            rowEnds.push_back(item.end);
        } else {
            item.row = static_cast<int>(free - rowEnds.begin());
            *free = item.end;
        }
    }
    return items;
}

// Rows are numbered from 0 without gaps, so the highest plus one is the count; an empty lane still
// gets one row.
int privacyLaneRowCount(std::span<const PrivacyLaneItem> items) {
    int highest = 0;
    for (const PrivacyLaneItem& item : items) highest = std::max(highest, item.row);
    return highest + 1;
}

// Spacing lies only between rows: three rows take 3 × 16 + 3 × 2 + 2 × 2 = 58.
double privacyLaneHeight(std::span<const PrivacyLaneItem> items) {
    const int rows = privacyLaneRowCount(items);
    return rows * privacyLaneRowHeight() + privacyLaneRowSpacing * (rows - 1) +
           2 * privacyLaneVerticalPadding;
}

double privacyLaneHeight(const TimelineProject& project) {
    return privacyLaneHeight(privacyLaneItems(project));
}

std::string privacyLaneSummary(int total, int redactions, int replacements) {
    // Must come first, or an empty lane would read "0 manual redactions".
    if (total == 0) return "no privacy segments";
    if (redactions > 0 && replacements > 0)
        return countedNoun(redactions, "redaction") + " \u00B7 " +
               countedNoun(replacements, "replacement");
    if (replacements < 1) return countedNoun(redactions, "manual redaction");
    return countedNoun(replacements, "text replacement");
}

std::string privacyLaneSummary(std::span<const PrivacyLaneItem> items) {
    const auto redactions = static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const auto& i) { return i.isRedaction(); }));
    const auto total = static_cast<int>(items.size());
    return privacyLaneSummary(total, redactions, total - redactions);
}

PrivacyLaneBlockFrame privacyLaneBlockFrame(const TimelineSampleTimeRange& shownRange, int row,
                                            const TimelineLaneScale& scale) {
    const double x0 = scale.timelineX(shownRange.lowerBound);
    const double x1 = scale.timelineX(shownRange.upperBound);
    // A short block is widened to the right, so its left edge stays at its start time.
    return {x0, privacyLaneRowTop(row), std::max(x1 - x0, privacyLaneMinimumBlockWidth),
            privacyLaneRowHeight()};
}

bool textReplacementNeedsTrackingRefresh(const TimelineTextReplacementOverlay& overlay) {
    return samplesLeaveRangeUncovered(overlay.sampleTimeRange(), overlay.start, overlay.end);
}

bool privacyLaneItemNeedsTrackingRefresh(const PrivacyLaneItem::Kind& kind) {
    if (const auto* redaction = std::get_if<TimelineRedactionDetection>(&kind))
        return redaction->needsTrackingRefresh();
    return textReplacementNeedsTrackingRefresh(std::get<TimelineTextReplacementOverlay>(kind));
}

std::string redactionLaneTitle(const TimelineRedactionDetection& redaction) {
    if (redaction.userLabel && !redaction.userLabel->empty()) return *redaction.userLabel;
    std::string preview = trimmedWhitespaceAndNewlines(redaction.preview);
    if (!preview.empty()) return preview;
    return redaction.summary;
}

std::string privacyLaneItemTitle(const PrivacyLaneItem::Kind& kind) {
    if (const auto* redaction = std::get_if<TimelineRedactionDetection>(&kind))
        return redactionLaneTitle(*redaction);
    return std::get<TimelineTextReplacementOverlay>(kind).displayTitle();
}

// Gives 1, 0.55, 0.44 or 0.242, so a selected block in need of a refresh still stands out from an
// unselected one.
double privacyLaneItemFillOpacity(bool selected, bool needsRefresh) {
    const double base = selected ? 1.0 : 0.44;
    return needsRefresh ? base * 0.55 : base;
}

}  // namespace vexelo
