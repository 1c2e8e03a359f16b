#pragma once

// The overlays lane of the timeline without its widgets: which bars exist (the watermark, the
// placed visual assets and the annotations), the rows they are packed on, the lane's height and
// collapsed summary, and where one bar sits at a given lane width. Everything is derived from
// the project on each build; nothing here is stored.

#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

struct TimelineProject;
struct TimelineLaneScale;

// One span handed to the row packer.
struct TimelineOverlayLaneInterval {
    Uuid id;
    double start = 0;
    double end = 0;

    bool operator==(const TimelineOverlayLaneInterval&) const = default;
};

// Packs first fit, taking the intervals by start, then end, then the id's text: each goes to the
// lowest row whose last interval ends at or before its start (touching intervals share a row).
// A reversed interval counts from its lower to its higher end.
std::unordered_map<Uuid, int> assignOverlayLaneRows(
    std::span<const TimelineOverlayLaneInterval> intervals);

// One bar of the overlays lane, with a copy of what it shows.
struct OverlayLaneItem {
    struct VisualAsset {
        TimelineVisualAsset value;
        bool operator==(const VisualAsset&) const = default;
    };
    struct Annotation {
        TimelineAnnotation value;
        bool operator==(const Annotation&) const = default;
    };
    // Stands for the project's watermark settings.
    struct Watermark {
        bool operator==(const Watermark&) const = default;
    };
    using Kind = std::variant<VisualAsset, Annotation, Watermark>;

    Uuid id;
    // 0 is the top row.
    int row = 0;
    Kind kind;

    OverlayLaneItem();
    OverlayLaneItem(Uuid id, int row, Kind kind);
    OverlayLaneItem(const OverlayLaneItem&);
    OverlayLaneItem(OverlayLaneItem&&) noexcept;
    OverlayLaneItem& operator=(const OverlayLaneItem&);
    OverlayLaneItem& operator=(OverlayLaneItem&&) noexcept;
    ~OverlayLaneItem();
    bool operator==(const OverlayLaneItem&) const;

    // The id of the watermark bar, the same in every project.
    static const Uuid& watermarkID();

    bool isWatermark() const { return std::holds_alternative<Watermark>(kind); }
    const TimelineVisualAsset* visualAsset() const;
    const TimelineAnnotation* annotation() const;
    // visualAsset or annotation of the id; none for the watermark.
    std::optional<TimelineSelectionItem> selectionItem() const;
};

// The editor's lane constants, in points.
inline constexpr double overlayLaneSecondaryRowHeight = 20;
inline constexpr double overlayLaneClipInset = 2;
inline constexpr double overlayLaneBandSpacing = 3;
inline constexpr double overlayLaneVerticalPadding = 2;
// Bars narrower than this at the current scale are drawn this wide.
inline constexpr double overlayLaneMinimumBarWidth = 14;
inline constexpr double overlayLaneMinimumAnnotationBarWidth = 12;
// A bar shows its label only when wider than this.
inline constexpr double overlayLaneWatermarkLabelMinimumWidth = 68;
inline constexpr double overlayLaneVisualAssetLabelMinimumWidth = 52;
inline constexpr double overlayLaneAnnotationLabelMinimumWidth = 50;

// The height of one band: 16 pt.
double overlayLaneBandHeight();

// The watermark bar when the project has a watermark image (enabled or not), then the visual
// assets, then the annotations, each sorted by start (stable). Rows come from the stored times;
// the watermark has row 0 to itself.
std::vector<OverlayLaneItem> overlayLaneItems(const TimelineProject& project);
// Rows needed by `items` (1 when there are none).
int overlayLaneRowCount(std::span<const OverlayLaneItem> items);
// The expanded lane's height: 20, 39, 58 pt for 1, 2, 3 rows.
double overlayLaneHeight(std::span<const OverlayLaneItem> items);

// The collapsed lane's text: "no overlays", "watermark · 3 other overlays",
// "2 assets · 1 annotation", ...
std::string overlayLaneSummary(std::span<const OverlayLaneItem> items);

// Where one bar sits in the lane, in points from the lane's top left.
struct OverlayLaneBarFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const OverlayLaneBarFrame&) const = default;
};

// At least `minimumWidth` wide, centred in the band of `row`. Times that are not finite count as
// the lane's start.
OverlayLaneBarFrame overlayLaneBarFrame(double shownStart, double shownEnd, int row,
                                        double minimumWidth, const TimelineLaneScale& scale);

// The name on a visual-asset bar: its library item's file name without the last extension, or
// "Asset" when the library no longer holds the item.
std::string visualAssetLaneDisplayName(const TimelineProject& project,
                                       const TimelineVisualAsset& asset);
// The name on an annotation bar: its text (a code snippet's first line, a lower third's title, a
// step counter's label or "Step 3"), else the kind's name ("Spotlight").
std::string annotationLaneTitle(const TimelineAnnotation& annotation);

}  // namespace vexelo
