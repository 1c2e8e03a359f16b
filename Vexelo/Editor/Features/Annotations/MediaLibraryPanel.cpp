/*
 * Works out what the media library card displays from a project and sends its one edit, a removal,
 * through the store, keeping nothing between calls.
 */
#include "Vexelo/Editor/Features/Annotations/MediaLibraryPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "Vexelo/Foundation/CountedNoun.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

std::vector<TimelineVisualAssetLibraryItem> mediaLibraryRows(const TimelineProject& project) {
    std::vector<TimelineVisualAssetLibraryItem> rows(project.visualAssetLibrary.begin(),
                                                     project.visualAssetLibrary.end());
    // Sorts a copy, so the project's stored order is untouched. The strict > makes equal import
    // times compare as equivalent, as std::stable_sort requires.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.importedAt.timeIntervalSinceReferenceDate >
               b.importedAt.timeIntervalSinceReferenceDate;
    });
    return rows;
}

std::string mediaLibraryCountText(std::size_t count) {
    return countedNoun(static_cast<long long>(count), "item");
}

void removeVisualAssetLibraryItem(TimelineEditorStore& store, const Uuid& id) {
    store.apply(TimelineEditOperation::DeleteVisualAssetLibraryItem{.id = id});
}

VisualAssetThumbnailKind visualAssetThumbnailKind(const TimelineVisualAssetLibraryItem& item,
                                                  bool imageDecoded) {
    // SVG is tested first, so imageDecoded has no effect there: false still yields svg, and
    // missingImage is left to raster items.
    if (item.isSVG()) return VisualAssetThumbnailKind::svg;
    return imageDecoded ? VisualAssetThumbnailKind::image : VisualAssetThumbnailKind::missingImage;
}

}  // namespace vexelo
