/*
 * Turns a project into the bars of the overlays lane and works out their rows, sizes and texts.
 * The main path is overlayLaneItems: it copies and sorts the assets and annotations, hands their
 * times to assignOverlayLaneRows, then builds one bar for each, with rows moved down by one when
 * there is a watermark. The height, row count and summary functions read the finished bars, while
 * overlayLaneBarFrame turns a row and a time range into points. No bars are cached, so a changed
 * project needs a fresh build.
 */
#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

std::string countedNoun(std::size_t count, const char* noun) {
    return fmt::format("{}{}{}", count, noun, count == 1 ? "" : "s");
}

// A break at position 0 gives an empty string, which annotationLaneTitle then replaces with the
// kind's name.
std::string firstLine(const std::string& text) {
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::unordered_map<Uuid, int> assignOverlayLaneRows(
    std::span<const TimelineOverlayLaneInterval> intervals) {
    struct Keyed {
        TimelineOverlayLaneInterval interval;
        std::string idText;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(intervals.size());
    for (const TimelineOverlayLaneInterval& interval : intervals)
        sorted.push_back({interval, interval.id.uuidString()});
    std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
        if (a.interval.start != b.interval.start) return a.interval.start < b.interval.start;
        if (a.interval.end != b.interval.end) return a.interval.end < b.interval.end;
        return a.idText < b.idText;
    });

    std::unordered_map<Uuid, int> rows;
    // rowEnds[r] is the end of the last interval put on row r. An interval joins a row only when
    // it starts at or after that end, so the value never falls and bounds everything already on
    // the row.
    std::vector<double> rowEnds;
    for (const Keyed& keyed : sorted) {
        const double lo = std::min(keyed.interval.start, keyed.interval.end);
        const double hi = std::max(keyed.interval.start, keyed.interval.end);
        // Takes the lowest free row. For 0 to 4, 2 to 6 and 4 to 8, the first opens row 0, the
        // second finds 4 > 2 and opens row 1, and the third finds 4 <= 4 and returns to row 0,
        // whose end becomes 8.
        const auto free = std::find_if(rowEnds.begin(), rowEnds.end(),
                                       [&](double rowEnd) { return rowEnd <= lo; });
        if (free == rowEnds.end()) {
            rows[keyed.interval.id] = static_cast<int>(rowEnds.size());
            rowEnds.push_back(hi);
        } else {
            rows[keyed.interval.id] = static_cast<int>(free - rowEnds.begin());
            *free = hi;
        }
    }
    return rows;
}

// A default-built item holds a default VisualAsset, the variant's first alternative, so
// visualAsset() is not null on it.
OverlayLaneItem::OverlayLaneItem() = default;
OverlayLaneItem::OverlayLaneItem(Uuid id, int row, Kind kind)
    : id(id), row(row), kind(std::move(kind)) {}
OverlayLaneItem::OverlayLaneItem(const OverlayLaneItem&) = default;
OverlayLaneItem::OverlayLaneItem(OverlayLaneItem&&) noexcept = default;
OverlayLaneItem& OverlayLaneItem::operator=(const OverlayLaneItem&) = default;
OverlayLaneItem& OverlayLaneItem::operator=(OverlayLaneItem&&) noexcept = default;
OverlayLaneItem::~OverlayLaneItem() = default;
bool OverlayLaneItem::operator==(const OverlayLaneItem&) const = default;

const Uuid& OverlayLaneItem::watermarkID() {
    static const Uuid id = *Uuid::fromString("00000000-0000-0000-0000-00000000AA11");
    return id;
}

// The pointer leads into this item's own copy and is valid only while the item lives and kind
// keeps that alternative.
const TimelineVisualAsset* OverlayLaneItem::visualAsset() const {
    const auto* asset = std::get_if<VisualAsset>(&kind);
    return asset ? &asset->value : nullptr;
}

const TimelineAnnotation* OverlayLaneItem::annotation() const {
    const auto* annotation = std::get_if<Annotation>(&kind);
    return annotation ? &annotation->value : nullptr;
}

std::optional<TimelineSelectionItem> OverlayLaneItem::selectionItem() const {
    if (visualAsset()) return TimelineSelectionItem::visualAsset(id);
    if (annotation()) return TimelineSelectionItem::annotation(id);
    return std::nullopt;
}

double overlayLaneBandHeight() {
    // 20 - 2 - 2 gives 16; the floor of 14 takes over only if the row height shrinks or the inset
    // grows.
    return std::max(overlayLaneSecondaryRowHeight - overlayLaneClipInset - 2, 14.0);
}

std::vector<OverlayLaneItem> overlayLaneItems(const TimelineProject& project) {
    std::vector<TimelineVisualAsset> assets(project.visualAssets.begin(),
                                            project.visualAssets.end());
    std::stable_sort(assets.begin(), assets.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    std::vector<TimelineAnnotation> annotations(project.annotations.begin(),
                                                project.annotations.end());
    std::stable_sort(annotations.begin(), annotations.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });

    std::vector<TimelineOverlayLaneInterval> intervals;
    intervals.reserve(assets.size() + annotations.size());
    for (const TimelineVisualAsset& asset : assets)
        intervals.push_back({asset.id, asset.startTime, asset.endTime});
    for (const TimelineAnnotation& annotation : annotations)
        intervals.push_back({annotation.id, annotation.startTime, annotation.endTime});
    // The intervals must be gathered before the loops below, which move the assets and annotations
    // out of their vectors. Both kinds are packed together, so an asset and an annotation can
    // share a row.
    const std::unordered_map<Uuid, int> rows = assignOverlayLaneRows(intervals);

    const bool hasWatermark = project.watermarkSettings.imageAssetPath.has_value();
    // The packer knows nothing of the watermark: its rows start at 0 and are moved down here, so
    // packed row 0 becomes lane row 1 under a watermark.
    const int firstRow = hasWatermark ? 1 : 0;
    const auto rowOf = [&](const Uuid& id) {
        const auto found = rows.find(id);
        return (found == rows.end() ? 0 : found->second) + firstRow;
    };

    std::vector<OverlayLaneItem> items;
    items.reserve(intervals.size() + 1);
    if (hasWatermark)
        items.emplace_back(OverlayLaneItem::watermarkID(), 0, OverlayLaneItem::Watermark{});
    for (TimelineVisualAsset& asset : assets) {
        // The id is copied out first because the call below moves the asset while also needing the
        // id, and the order in which arguments are evaluated is not fixed.
        const Uuid id = asset.id;
        items.emplace_back(id, rowOf(id), OverlayLaneItem::VisualAsset{std::move(asset)});
    }
    for (TimelineAnnotation& annotation : annotations) {
        const Uuid id = annotation.id;
        items.emplace_back(id, rowOf(id), OverlayLaneItem::Annotation{std::move(annotation)});
    }
    return items;
}

int overlayLaneRowCount(std::span<const OverlayLaneItem> items) {
    int highest = 0;
    for (const OverlayLaneItem& item : items) highest = std::max(highest, item.row);
    return highest + 1;
}

double overlayLaneHeight(std::span<const OverlayLaneItem> items) {
    const int rows = overlayLaneRowCount(items);
    return rows * overlayLaneBandHeight() + overlayLaneBandSpacing * (rows - 1) +
           2 * overlayLaneVerticalPadding;
}

std::string overlayLaneSummary(std::span<const OverlayLaneItem> items) {
    const std::size_t total = items.size();
    if (total == 0) return "no overlays";
    const bool hasWatermark =
        std::any_of(items.begin(), items.end(), [](const auto& i) { return i.isWatermark(); });
    if (hasWatermark) {
        if (total == 1) return "watermark";
        return "watermark \u00B7 " + countedNoun(total - 1, " other overlay");
    }
    const auto assets = static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [](const auto& i) { return i.visualAsset() != nullptr; }));
    const std::size_t annotations = total - assets;
    if (assets > 0 && annotations > 0)
        return countedNoun(assets, " asset") + " \u00B7 " + countedNoun(annotations, " annotation");
    if (assets > 0) return countedNoun(assets, " asset");
    return countedNoun(annotations, " annotation");
}

OverlayLaneBarFrame overlayLaneBarFrame(double shownStart, double shownEnd, int row,
                                        double minimumWidth, const TimelineLaneScale& scale) {
    // finiteOr is applied to the time going in and again to the position coming out, so a
    // non-finite result of the scale is replaced too.
    const double x0 = finiteOr(scale.timelineX(finiteOr(shownStart, 0)), 0);
    const double x1 = finiteOr(scale.timelineX(finiteOr(shownEnd, 0)), 0);
    const double band = overlayLaneBandHeight();
    // The bar is inset by half of overlayLaneClipInset at the top and bottom of its band. On row 1
    // the band starts at 2 + 19 = 21, so y is 22 and the height is 14. An end before the start
    // falls back to minimumWidth.
    return {x0,
            overlayLaneVerticalPadding + row * (band + overlayLaneBandSpacing) +
                overlayLaneClipInset / 2,
            std::max(x1 - x0, minimumWidth), band - overlayLaneClipInset};
}

std::string visualAssetLaneDisplayName(const TimelineProject& project,
                                       const TimelineVisualAsset& asset) {
    // Matches on assetID, the library item's id; asset.id names the placement itself.
    for (const TimelineVisualAssetLibraryItem& item : project.visualAssetLibrary)
        if (item.id == asset.assetID) return item.displayName();
    return "Asset";
}

std::string annotationLaneTitle(const TimelineAnnotation& annotation) {
    struct Title {
        std::string operator()(const TitleCardStyle& s) const { return s.text; }
        std::string operator()(const LowerThirdStyle& s) const { return s.title; }
        std::string operator()(const CalloutStyle& s) const { return s.text; }
        std::string operator()(const CodeSnippetStyle& s) const { return firstLine(s.code); }
        std::string operator()(const StepCounterStyle& s) const {
            return s.label.empty() ? fmt::format("Step {}", s.stepNumber) : s.label;
        }
        std::string operator()(const SpotlightStyle&) const { return {}; }
    };
    // Looked up by the variant's alternative index below, so the names must stay in the order of
    // the alternatives of annotation.kind.value.
    static constexpr const char* kindNames[] = {"Title Card",   "Lower Third",  "Callout",
                                                "Code Snippet", "Step Counter", "Spotlight"};
    std::string title = std::visit(Title{}, annotation.kind.value);
    // Text made of blanks alone counts as missing, but any other title is returned untrimmed.
    if (title.find_first_not_of(" \t\r\n") == std::string::npos)
        return kindNames[annotation.kind.value.index()];
    return title;
}

}  // namespace vexelo
