#pragma once

// The cards of the selected canvas asset without their widgets: the title and file name, the
// values its number fields show, and the one edit each committed value sends through the store.
// The fields edit the asset as it was when the cards were built; only the project's duration is
// read again at the moment of a commit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

inline constexpr std::string_view canvasAssetMissingTitle = "Missing Asset";
inline constexpr std::int64_t canvasAssetMinimumZOrder = 0;
inline constexpr std::int64_t canvasAssetMaximumZOrder = 300;
// The shortest placement a timing field leaves, in seconds.
inline constexpr double canvasAssetMinimumLength = 0.1;

enum class CanvasAssetField { start, duration, end, x, y, width, height };

struct CanvasAssetFieldLook {
    std::string_view label;
    std::string_view unit;
    int maximumFractionDigits = 0;
};

// "Start", "Duration", "End" in seconds with up to 2 decimals; "X", "Y", "W", "H" in whole
// percent.
CanvasAssetFieldLook canvasAssetFieldLook(CanvasAssetField field);

// The first library item whose id is the asset's assetID.
std::optional<TimelineVisualAssetLibraryItem> canvasAssetLibraryItem(
    const TimelineProject& project, const TimelineVisualAsset& asset);
// The item's display name, or "Missing Asset" without one.
std::string canvasAssetTitle(const std::optional<TimelineVisualAssetLibraryItem>& item);

// The number a field shows for the asset (seconds, or percent of the output picture).
double canvasAssetFieldValue(const TimelineVisualAsset& asset, CanvasAssetField field);

// A number as the fields write it: decimal, at most `maximumFractionDigits` decimals, trailing
// zeros left out ("1.5", "2", "26"); a value that is not finite shows as "0".
std::string canvasAssetNumberText(double value, int maximumFractionDigits);
// What a field reads back: a finite decimal number, blank space around it allowed; none for
// anything else.
std::optional<double> parseCanvasAssetNumber(std::string_view text);

// The asset after committing `value` to a placement field of `shown`: only that side of the
// frame changes, kept inside the picture (a side at least 0.04 where the room allows).
TimelineVisualAsset canvasAssetPlacementEdit(const TimelineVisualAsset& shown,
                                             CanvasAssetField field, double value);

struct CanvasAssetTimingEdit {
    double start = 0;
    double end = 0;
    TimelineClipEditMode mode = TimelineClipEditMode::move;

    bool operator==(const CanvasAssetTimingEdit&) const = default;
};

// The range after committing `value` (seconds) to a timing field of `shown` in a project of
// `projectDuration`: "Start" trims the start up to 0.1 s before the end; "Duration" and "End"
// trim the end, cut at the project end. The end always lies at least 0.1 s after the start.
CanvasAssetTimingEdit canvasAssetTimingEdit(const TimelineVisualAsset& shown,
                                            CanvasAssetField field, double value,
                                            double projectDuration);

// "Z-Order " and the layer.
std::string canvasAssetZOrderLabel(std::int64_t zOrder);

// The edits of the cards, each one apply on the store.
class CanvasAssetInspector {
public:
    explicit CanvasAssetInspector(TimelineEditorStore& store) : m_store(store) {}

    // The text of a field committed: applies the field's edit of `shown` and returns true, or
    // applies nothing for text that does not read as a number.
    bool commitField(const TimelineVisualAsset& shown, CanvasAssetField field,
                     std::string_view text);
    void commitFieldValue(const TimelineVisualAsset& shown, CanvasAssetField field, double value);
    // The stepper's new layer, kept within 0...300.
    void setZOrder(const TimelineVisualAsset& shown, std::int64_t zOrder);
    void setEntranceAnimation(const TimelineVisualAsset& shown,
                              const TimelineAnnotationAnimation& animation);
    void setExitAnimation(const TimelineVisualAsset& shown,
                          const TimelineAnnotationAnimation& animation);
    // Removes the placement; its library item stays.
    void deleteAsset(const TimelineVisualAsset& shown);

private:
    TimelineEditorStore& m_store;
};

}  // namespace vexelo
