#pragma once

// The pictures of the asset library and the watermark logo, decoded once per export so the
// frame loop only draws bitmaps. SVG files are rasterised at the largest size the output needs.

#include <QImage>
#include <optional>
#include <unordered_map>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineProject;
struct TimelineVisualAssetLibraryItem;

namespace TimelineExporter {

struct CachedVisualAssetImage {
    // Premultiplied ARGB.
    QImage image;
    // Width / height, at least 0.05.
    double aspectRatio = 1;
};

// A decoded picture, or nothing with aspect ratio 0.
struct LoadedExportImage {
    std::optional<QImage> image;
    double aspectRatio = 0;
};

// Keyed by library item id; items that did not decode have no entry.
using VisualAssetImages = std::unordered_map<Uuid, CachedVisualAssetImage>;

// Every library item, placed or not, in library order.
VisualAssetImages loadVisualAssetImages(const TimelineProject& project, double width,
                                        double height);

// The pixel size an item is rasterised at: the largest of its placements fitted into an output
// of width × height, or the output size when no asset places it.
CanvasSize visualAssetRenderSize(const TimelineVisualAssetLibraryItem& item,
                                 const TimelineProject& project, double width, double height);

// One item: an SVG rasterised at `pixelSize` with the aspect of its own intrinsic size, a raster
// file decoded at its own size. Nothing when the file is refused, missing or does not decode.
LoadedExportImage loadVisualAssetImage(const TimelineVisualAssetLibraryItem& item,
                                       const TimelineProject& project, CanvasSize pixelSize);

// The watermark logo when the watermark is on and names a file: an SVG rasterised at its box on
// a width × height output, any other file decoded at its own size.
LoadedExportImage loadWatermarkImage(const TimelineProject& project, double width, double height);

}  // namespace TimelineExporter

}  // namespace vexelo
