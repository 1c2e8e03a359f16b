#pragma once

// The decoded pictures the asset and watermark views show: files of the project read inside its
// package (a path leaving it is refused and logged) with their orientation applied.

#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

namespace vexelo {

struct TimelineProject;
struct TimelineVisualAssetLibraryItem;

// The picture at a path relative to the package, read now and not cached; none for an empty
// path, a refused one, or a file that does not decode.
std::optional<QImage> loadProjectImage(const TimelineProject& project,
                                       std::string_view relativePath);
// loadProjectImage as a function to run on a worker: it holds copies of the package folder and
// of the path, not the project.
std::function<std::optional<QImage>()> projectImageDecoder(const TimelineProject& project,
                                                           std::string relativePath);
// The decoded picture of a raster library item; none for an SVG item.
std::optional<QImage> visualAssetImage(const TimelineProject& project,
                                       const TimelineVisualAssetLibraryItem& item);
// The pixel size of a decoded picture; none for an empty one.
std::optional<VisualAssetPixelSize> visualAssetPixelSize(const QImage& image);
// Reads a picture's size through the image decoders, for the import's measurements.
VisualAssetSizeReader decodedImageSizeReader();

// The path of the raster logo; none without a path or for an SVG path.
std::optional<std::string> rasterWatermarkPath(const TimelineProject& project);
// The raster logo decoded; none without a path, for an SVG path or a file that does not decode.
std::optional<QImage> loadWatermarkImage(const TimelineProject& project);

}  // namespace vexelo
