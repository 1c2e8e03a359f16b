#pragma once

// Decodes the pictures that a project's visual assets show, for the overlay renderer. Called
// once per export, not per frame.

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"

namespace vexelo {

struct TimelineProject;
struct TimelineVisualAssetLibraryItem;

namespace AnnotationRenderer {

// The library item's picture, read inside the package: raster files by their decoder (with
// their orientation applied), SVG files rasterised to fit an output of width × height. Nothing,
// with the reason logged, when the path leaves the package, the file cannot be read or it does
// not decode.
std::optional<QImage> loadVisualAssetImage(const std::filesystem::path& packageRoot,
                                           const TimelineVisualAssetLibraryItem& item, double width,
                                           double height);

// A picture of the package for a view that scales it itself, read and decoded as
// loadVisualAssetImage does: by its content whatever its name says, so an SVG drawing (drawn to
// fit a common output size) is refused when it names other files.
std::optional<QImage> loadPackagePicture(const std::filesystem::path& packageRoot,
                                         const std::string& relativePath);

// Why the picture in `file` (outside any package: a file being imported) cannot be drawn: larger
// than the largest picture, not a picture, or damaged or cut short, as loadVisualAssetImage
// decodes it; none when it draws.
std::optional<std::string> pictureDrawingRefusal(const std::filesystem::path& file);

// Every placement of the project whose library item decodes, in the project's order; each
// item is decoded once and its picture shared by its placements.
std::vector<VisualAssetRenderable> loadVisualAssetRenderables(const TimelineProject& project,
                                                              double width, double height);

}  // namespace AnnotationRenderer

}  // namespace vexelo
