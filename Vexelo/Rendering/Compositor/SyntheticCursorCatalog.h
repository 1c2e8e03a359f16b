#pragma once

// The image and hot spot that draw each synthetic pointer kind, from the application's own
// pointer pictures (SVG files in the resources folder's "Cursors").

#include <QImage>
#include <optional>
#include <string_view>

#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct SyntheticCursorAsset {
    // Rasterised at several pixels per point; its device pixel ratio says how many, so
    // `deviceIndependentSize()` is the size in points. Null when no picture could be loaded.
    QImage image;
    // In image points from the top-left corner.
    CanvasPoint hotSpot;

    // The drawn size in points.
    CanvasSize pointSize() const;
};

class SyntheticCursorCatalog {
public:
    // Pixels rasterised per image point.
    static constexpr int rasterScale = 4;

    // The picture of a kind; the arrow when the kind has none, and a null image when the arrow
    // is missing too. Built once per process from the resources folder at first use.
    static SyntheticCursorAsset asset(SyntheticCursorKind kind);

    // Loads the kind's SVG from the resources folder now: "Cursors/<name>.svg", then
    // "Resources/Cursors/<name>.svg", then "<name>.svg". Nothing when none loads.
    static std::optional<SyntheticCursorAsset> resourceCursorImage(SyntheticCursorKind kind);

    // The file name (without ".svg") and hot spot of a kind's picture.
    static std::string_view resourceFileName(SyntheticCursorKind kind);
    static CanvasPoint resourceHotSpot(SyntheticCursorKind kind);
};

}  // namespace vexelo
