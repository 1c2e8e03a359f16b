#pragma once

// Bringing pictures the user picked (PNG, JPEG, GIF, WebP, SVG) into the project package:
// importVisualAsset and what it works out for each file.

#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

struct VisualAssetPixelSize {
    double width = 0;
    double height = 0;
};

// The content type identifier of a picked file: the type its content shows, else the type of its
// extension, else PNG. Never fails.
std::string visualAssetContentTypeIdentifier(const std::filesystem::path& file);

// The size of an imported copy: an SVG (by extension or content type) from its text, any other
// picture from its header. None when it cannot be read.
std::optional<VisualAssetPixelSize> visualAssetPixelSize(const std::filesystem::path& copy,
                                                         const std::string& contentTypeIdentifier);

// Where a new picture of this aspect ratio (width / height, at least 0.05) first sits: centred,
// 0.34 of the frame wide when landscape or square, 0.24 when portrait, at most 0.42 high.
TimelineNormalizedRect visualAssetDefaultFrame(double aspectRatio);

// Copies each PNG, JPEG, GIF, WebP or SVG file among `files` into "assets" under a fresh name,
// adds it to the store's visual-asset library and, when asked, places it at the playhead. Each
// added thing is its own edit and undo step. Returns the added library items in file order;
// throws as importMedia.
std::vector<TimelineVisualAssetLibraryItem> importVisualAsset(
    TimelineEditorStore& store, const std::vector<std::filesystem::path>& files,
    bool placeOnTimeline);

}  // namespace vexelo
