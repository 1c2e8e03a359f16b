#pragma once

// The privacy lane of the timeline without its widgets: which drawn redactions and text
// replacements become blocks, the rows they are packed on, the lane's height and summary text,
// and where one block sits at a given lane width. Everything is derived from the project on each
// build; nothing here is stored.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

struct TimelineProject;

// One block of the privacy lane, with a copy of the model item it shows.
struct PrivacyLaneItem {
    using Kind = std::variant<TimelineRedactionDetection, TimelineTextReplacementOverlay>;

    Uuid id;
    double start = 0;
    double end = 0;
    double representativeTime = 0;
    Kind kind;
    // 0 is the top row.
    int row = 0;

    bool isRedaction() const { return kind.index() == 0; }
    // redactionDetection or textReplacementOverlay of the id.
    TimelineSelectionItem selectionItem() const;
};

// The editor's lane constants, in points.
inline constexpr double privacyLaneSecondaryRowHeight = 20;
inline constexpr double privacyLaneClipInset = 2;
inline constexpr double privacyLaneRowSpacing = 3;
inline constexpr double privacyLaneVerticalPadding = 2;
// Blocks narrower than this at the current scale are drawn this wide.
inline constexpr double privacyLaneMinimumBlockWidth = 14;
// A block shows its label only when wider than this.
inline constexpr double privacyLaneLabelMinimumWidth = 56;

// The height of one row and of one block: 16 pt.
double privacyLaneRowHeight();
// The top of row `row` within the lane.
double privacyLaneRowTop(int row);

// The drawn redactions, then every text replacement, sorted by start and end (stable) and packed
// first fit onto rows; blocks that only touch share a row.
std::vector<PrivacyLaneItem> privacyLaneItems(const TimelineProject& project);
// Rows needed by `items` (1 when there are none).
int privacyLaneRowCount(std::span<const PrivacyLaneItem> items);
// The expanded lane's height: 19 × rows + 1 with the constants above.
double privacyLaneHeight(std::span<const PrivacyLaneItem> items);
double privacyLaneHeight(const TimelineProject& project);

// The collapsed strip's text for `total` items of which `redactions` are drawn redactions and
// `replacements` text replacements: "2 redactions · 1 replacement".
std::string privacyLaneSummary(int total, int redactions, int replacements);
std::string privacyLaneSummary(std::span<const PrivacyLaneItem> items);

// The strip's tooltip while the lane is collapsed.
inline constexpr const char* privacyLaneCollapsedTooltip =
    "Expand the redactions lane to trim start / end on each block.";
inline constexpr const char* privacyLaneRefreshTooltip =
    "Tracking needs to be refreshed for part of this range.";

// Where one block sits in the lane, in points from the lane's top left.
struct PrivacyLaneBlockFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const PrivacyLaneBlockFrame&) const = default;
};

PrivacyLaneBlockFrame privacyLaneBlockFrame(const TimelineSampleTimeRange& shownRange, int row,
                                            const TimelineLaneScale& scale);

// A replacement's tracked samples stop short of its stored range by more than 0.05 s (or it has
// none): the same test drawn redactions make, without the origin.
bool textReplacementNeedsTrackingRefresh(const TimelineTextReplacementOverlay& overlay);
// Whether the item's samples leave part of its stored range uncovered.
bool privacyLaneItemNeedsTrackingRefresh(const PrivacyLaneItem::Kind& kind);

// The user's label as stored when not empty, else the trimmed preview when not empty, else the
// summary as stored.
std::string redactionLaneTitle(const TimelineRedactionDetection& redaction);
std::string privacyLaneItemTitle(const PrivacyLaneItem::Kind& kind);

// The opacity at which a block's body colour is filled: 1 selected, 0.44 not, each taken again
// at 0.55 when the tracking needs a refresh.
double privacyLaneItemFillOpacity(bool selected, bool needsRefresh);

}  // namespace vexelo
