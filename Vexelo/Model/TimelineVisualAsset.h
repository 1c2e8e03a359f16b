#pragma once

// Imported pictures (raster images and SVG files): the project's asset library and the
// placements of its items on the timeline and canvas.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// One imported file. `relativePath` is kept as the document holds it; whoever opens the file
// resolves it with resolvePackagePath.
struct TimelineVisualAssetLibraryItem {
    Uuid id;
    std::string originalFilename;
    std::string relativePath;
    std::string contentTypeIdentifier;
    // Absent when no size could be measured at import.
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    Date importedAt;

    bool operator==(const TimelineVisualAssetLibraryItem&) const = default;

    // Chooses between the SVG rasteriser and an ordinary image decoder.
    bool isSVG() const;
    // The imported file's name without its extension ("chart.final.png" gives "chart.final").
    std::string displayName() const;

    static auto codingFields() {
        using I = TimelineVisualAssetLibraryItem;
        return std::tuple{
            required("id", &I::id),
            required("originalFilename", &I::originalFilename),
            required("relativePath", &I::relativePath),
            required("contentTypeIdentifier", &I::contentTypeIdentifier),
            optional("pixelWidth", &I::pixelWidth),
            optional("pixelHeight", &I::pixelHeight),
            required("importedAt", &I::importedAt),
        };
    }
};

// One placement of a library item: a range on the overlays lane and a box on the canvas.
struct TimelineVisualAsset {
    Uuid id;
    // The library item whose picture is shown.
    Uuid assetID;
    double startTime = 0;
    double endTime = 0;
    // The picture is fitted inside with aspectFitRect, never stretched.
    TimelineNormalizedRect frame;
    TimelineAnnotationAnimation entranceAnimation;
    TimelineAnnotationAnimation exitAnimation;
    std::int64_t zOrder = 0;

    bool operator==(const TimelineVisualAsset&) const = default;

    static auto codingFields() {
        using A = TimelineVisualAsset;
        return std::tuple{
            required("id", &A::id),
            required("assetID", &A::assetID),
            required("startTime", &A::startTime),
            required("endTime", &A::endTime),
            required("frame", &A::frame),
            required("entranceAnimation", &A::entranceAnimation),
            required("exitAnimation", &A::exitAnimation),
            required("zOrder", &A::zOrder),
        };
    }
};

// The part of `frame` a picture of `imageAspect` (width / height) covers when fitted inside it
// and centred along the free axis, on a surface of canvasWidth × canvasHeight in any one unit.
// Not clamped to the unit square. Shared by visual assets and the watermark.
TimelineNormalizedRect aspectFitRect(const TimelineNormalizedRect& frame, double imageAspect,
                                     double canvasWidth, double canvasHeight);

}  // namespace vexelo
