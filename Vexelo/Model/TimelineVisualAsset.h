#pragma once

// Imported pictures (raster images and SVG files): the project's asset library and the
// placements of its items on the timeline and canvas.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineVisualAssetLibraryItem fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineVisualAsset fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The part of `frame` a picture of `imageAspect` (width / height) covers when fitted inside it
// and centred along the free axis, on a surface of canvasWidth × canvasHeight in any one unit.
// Not clamped to the unit square. Shared by visual assets and the watermark.
TimelineNormalizedRect aspectFitRect(const TimelineNormalizedRect& frame, double imageAspect,
                                     double canvasWidth, double canvasHeight);

}  // namespace vexelo
