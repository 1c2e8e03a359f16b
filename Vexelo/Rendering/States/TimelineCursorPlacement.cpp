/*
 * Converts a cursor state into drawing positions and lengths for one content rectangle. place does
 * the scaling once, and clickPulseRadius later derives the pulse's current radius from the stored
 * progress and maximum.
 */
#include "Vexelo/Rendering/States/TimelineCursorPlacement.h"

#include <algorithm>

#include "Vexelo/Rendering/States/CursorCompositeState.h"

namespace vexelo {

TimelineCursorPlacement TimelineCursorPlacement::place(
    const CursorCompositeState& state, std::shared_ptr<const SyntheticCursorAsset> asset,
    CanvasSize assetImageSize, CanvasPoint assetHotSpot, const CanvasRect& contentRect,
    double lengthScale) {
    const double k = std::max(0.1, state.cursorScale);
    TimelineCursorPlacement placement;
    placement.asset = std::move(asset);
    placement.outputPosition = {contentRect.x + state.x * contentRect.width,
                                contentRect.y + state.y * contentRect.height};
    // Image and hot spot share both factors, so the tip stays on its pixel of the image: a width
    // of 32 at cursor scale 1.5 and length scale 2 becomes 96.
    placement.imageSize = {assetImageSize.width * k * lengthScale,
                           assetImageSize.height * k * lengthScale};
    placement.hotSpot = {assetHotSpot.x * k * lengthScale, assetHotSpot.y * k * lengthScale};
    placement.ringRadius = state.ringEnabled ? state.ringRadius * lengthScale : 0;
    placement.ringWidth = state.ringEnabled ? state.ringWidth * lengthScale : 0;
    placement.clickProgress = state.clickProgress;
    placement.clickMaxRadius =
        state.clickPulseEnabled ? state.clickPulseMaxRadius * lengthScale : 0;
    return placement;
}

double TimelineCursorPlacement::clickPulseRadius() const {
    const double p = std::min(clickProgress, 1.0);
    // With a maximum of 50, progress 0.75 gives 12.5, while 0.95 would give 2.5 and is held at 6.
    return std::max((1 - p) * clickMaxRadius, 0.12 * clickMaxRadius);
}

}  // namespace vexelo
