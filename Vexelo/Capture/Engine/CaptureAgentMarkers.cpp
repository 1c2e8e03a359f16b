/*
 * Converts beat points and rectangles into fractions of the captured area, 0 at the left or top
 * and 1 at the right or bottom. Region-space input is checked strictly and divided by the
 * reference size. Viewport input needs a binding and takes one of two routes, depending on whether
 * the binding says where the browser window lies in the capture. Input outside the area is refused
 * in region space but clamped in viewport space. The reference size is validated before either
 * route, since it is the divisor.
 */
#include "Vexelo/Capture/Engine/CaptureAgentMarkers.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

[[noreturn]] void refuseMarker(const char* message) {
    throw VexelAgentError::invalidRequest(message);
}

// The finite test is needed for infinity, which would pass the comparison with zero.
bool positiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}
bool nonNegativeFinite(double v) {
    return std::isfinite(v) && v >= 0;
}

// Not greater than 0 becomes 0 (NaN included), then at most 1.
double clampedToUnit(double v) {
    return std::min(v > 0 ? v : 0.0, 1.0);
}

// Both normalizing functions call this first, so a zero, negative or non-finite size cannot become
// a divisor.
void requireValidReference(CanvasSize reference) {
    if (!positiveFinite(reference.width) || !positiveFinite(reference.height))
        refuseMarker("The active recording capture region has invalid dimensions.");
}

}  // namespace

void validateViewportWindowFrame(const VexelBeatRegionPayload& frame, CanvasSize reference) {
    // Checks the reference itself because it can be called without the normalizing functions. With
    // a reference width of 1000 and a frame width of 800, x may be at most 200; a frame wider than
    // the reference leaves a negative limit, which no accepted x can meet.
    const bool valid = positiveFinite(reference.width) && positiveFinite(reference.height) &&
                       nonNegativeFinite(frame.x) && nonNegativeFinite(frame.y) &&
                       positiveFinite(frame.width) && positiveFinite(frame.height) &&
                       frame.x <= reference.width - frame.width &&
                       frame.y <= reference.height - frame.height;
    if (!valid)
        refuseMarker(
            "Viewport windowFrame must be finite, positive, and entirely within the recording "
            "capture region.");
}

VexelBeatPointPayload normalizedBeatPoint(VexelBeatCoordinateSpace space,
                                          const std::optional<VexelViewportBindingPayload>& binding,
                                          const VexelBeatPointPayload& point,
                                          CanvasSize reference) {
    requireValidReference(reference);
    if (space == VexelBeatCoordinateSpace::region) {
        // Both edges belong to the area, so x equal to the reference width is accepted and gives
        // exactly 1.
        const bool inside = std::isfinite(point.x) && std::isfinite(point.y) && point.x >= 0 &&
                            point.x <= reference.width && point.y >= 0 &&
                            point.y <= reference.height;
        if (!inside)
            refuseMarker(
                "Region-space beat point must be finite and within the recording capture region.");
        return {point.x / reference.width, point.y / reference.height};
    }
    if (!binding) refuseMarker("Bind the browser viewport before marking a beat with coordinates.");
    // Without this test the clamping at the end would hide bad input, turning NaN into 0 and
    // positive infinity into 1.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        refuseMarker("Beat point coordinates must be finite.");
    VexelBeatPointPayload result;
    if (!binding->windowFrame) {
        // With no window frame, the captured area is taken to be the viewport plus the offsets
        // before it. With offsetY 80 and innerHeight 720, a point at y 320 gives 400 / 800 = 0.5.
        result = {(point.x + binding->offsetX) / (binding->innerWidth + binding->offsetX),
                  (point.y + binding->offsetY) / (binding->innerHeight + binding->offsetY)};
    } else {
        const VexelBeatRegionPayload& frame = *binding->windowFrame;
        // The frame is checked against the reference of this call, which is the one the next step
        // divides by.
        validateViewportWindowFrame(frame, reference);
        // Frame origin, offset and point add up to a position in the capture: 100 + 0 + 400 in a
        // width of 1000 gives 0.5.
        result = {(frame.x + binding->offsetX + point.x) / reference.width,
                  (frame.y + binding->offsetY + point.y) / reference.height};
    }
    // A viewport point may lie outside the captured area; it then lands on the nearest edge.
    return {clampedToUnit(result.x), clampedToUnit(result.y)};
}

VexelBeatRegionPayload normalizedBeatRegion(
    VexelBeatCoordinateSpace space, const std::optional<VexelViewportBindingPayload>& binding,
    const VexelBeatRegionPayload& region, CanvasSize reference) {
    requireValidReference(reference);
    if (space == VexelBeatCoordinateSpace::region) {
        const bool inside = nonNegativeFinite(region.x) && nonNegativeFinite(region.y) &&
                            positiveFinite(region.width) && positiveFinite(region.height) &&
                            region.x <= reference.width - region.width &&
                            region.y <= reference.height - region.height;
        if (!inside)
            refuseMarker(
                "Region-space beat region must be finite, positive, and entirely within the "
                "recording capture region.");
        return {region.x / reference.width, region.y / reference.height,
                region.width / reference.width, region.height / reference.height};
    }
    if (!binding) refuseMarker("Bind the browser viewport before marking a beat with a region.");
    // Negative x and y are allowed, since a rectangle may begin above or left of the viewport, but
    // its size must be positive.
    if (!std::isfinite(region.x) || !std::isfinite(region.y) || !positiveFinite(region.width) ||
        !positiveFinite(region.height))
        refuseMarker("Beat region must have finite coordinates and positive dimensions.");
    if (!binding->windowFrame) {
        const double sw = binding->innerWidth + binding->offsetX;
        const double sh = binding->innerHeight + binding->offsetY;
        const double x = clampedToUnit((region.x + binding->offsetX) / sw);
        const double y = clampedToUnit((region.y + binding->offsetY) / sh);
        // The size is cut to the room left after the clamped origin. With sw 1000, an origin at
        // 900 and width 200 give x 0.9 and width 0.1 instead of 0.2.
        return {x, y, std::min(1 - x, region.width / sw), std::min(1 - y, region.height / sh)};
    }
    const VexelBeatRegionPayload& frame = *binding->windowFrame;
    validateViewportWindowFrame(frame, reference);
    const double x = clampedToUnit((region.x + binding->offsetX + frame.x) / reference.width);
    const double y = clampedToUnit((region.y + binding->offsetY + frame.y) / reference.height);
    // Same cut as without a frame, with the reference as the divisor; a rectangle starting beyond
    // the far edge ends with size 0 there.
    return {x, y, std::min(std::max(1 - x, 0.0), std::max(region.width / reference.width, 0.0)),
            std::min(std::max(1 - y, 0.0), std::max(region.height / reference.height, 0.0))};
}

}  // namespace vexelo
