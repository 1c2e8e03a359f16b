#pragma once

// Bringing pictures the user picked (PNG, JPEG, GIF, WebP, SVG) into the project package:
// TimelineEditorStore::importVisualAsset and what it works out for each file.

#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/TimelineEditor/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/TimelineMediaImport.h"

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

}  // namespace vexelo
