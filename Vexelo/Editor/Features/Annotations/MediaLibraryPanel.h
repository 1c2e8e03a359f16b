#pragma once

// The media library card without its widgets: its texts, the order of its rows and the removal
// of an item.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

inline constexpr std::string_view mediaLibraryTitle = "Media Library";
inline constexpr std::string_view mediaLibrarySubtitle =
    "Import JPG, PNG, TIFF, or SVG assets into this project.";
inline constexpr std::string_view mediaLibraryImportButtonTitle = "Import Assets…";
inline constexpr std::string_view mediaLibraryAddButtonTitle = "Add";
inline constexpr std::string_view mediaLibraryEmptyMessage =
    "Imported assets will appear here so you can reuse them across the canvas timeline.";

// The library newest first; items imported at the same instant keep their stored order.
std::vector<TimelineVisualAssetLibraryItem> mediaLibraryRows(const TimelineProject& project);
// "3 item(s)", whatever the number.
std::string mediaLibraryCountText(std::size_t count);

// Removes the item and every placement of it in one edit.
void removeVisualAssetLibraryItem(TimelineEditorStore& store, const Uuid& id);

// What a row's thumbnail shows: the decoded picture, the rendered SVG, or the "photo" tile of a
// raster file that cannot be read.
enum class VisualAssetThumbnailKind { image, svg, missingImage };
VisualAssetThumbnailKind visualAssetThumbnailKind(const TimelineVisualAssetLibraryItem& item,
                                                  bool imageDecoded);

}  // namespace vexelo
