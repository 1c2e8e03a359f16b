#pragma once

// The synthetic pointer placed in a caller's coordinates (view points or output pixels): the
// image to draw and every length already scaled.

#include <memory>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct CursorCompositeState;
// The pointer image and its hot spot; defined with the pointer catalogue by the layers that
// draw images.
struct SyntheticCursorAsset;

struct TimelineCursorPlacement {
    std::shared_ptr<const SyntheticCursorAsset> asset;
    // Where the hot spot lies.
    CanvasPoint outputPosition;
    // Drawn size of the image.
    CanvasSize imageSize;
    // Offset of the hot spot from the image's top-left corner at the drawn size.
    CanvasPoint hotSpot;
    double ringRadius = 0;
    double ringWidth = 0;
    // The state's click pulse progress (1 at the click, falling to 0).
    double clickProgress = 0;
    // Largest pulse radius, reached as the pulse fades out.
    double clickMaxRadius = 0;

    bool operator==(const TimelineCursorPlacement&) const = default;

    // The pointer of `state` over content drawn into `contentRect`: the hot spot at the state's
    // normalised position inside it; the image (`assetImageSize`, `assetHotSpot` in the asset's
    // points) scaled by the state's cursor scale (at least 0.1) and `lengthScale`; ring and
    // pulse radii scaled by `lengthScale`, 0 when switched off.
    static TimelineCursorPlacement place(const CursorCompositeState& state,
                                         std::shared_ptr<const SyntheticCursorAsset> asset,
                                         CanvasSize assetImageSize, CanvasPoint assetHotSpot,
                                         const CanvasRect& contentRect, double lengthScale);

    // Where the image's top-left corner goes so that the hot spot falls on `outputPosition`.
    CanvasPoint imageOrigin() const {
        return {outputPosition.x - hotSpot.x, outputPosition.y - hotSpot.y};
    }
    // The click pulse's radius: growing from 12 % to the full radius as the pulse fades.
    double clickPulseRadius() const;
};

}  // namespace vexelo
