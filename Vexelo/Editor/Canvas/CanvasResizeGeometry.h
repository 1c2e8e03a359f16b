#pragma once

// The geometry the preview's visual assets and watermark share: the item box around a picture,
// its corner handles, and the frames a move or a corner resize gives. Frames are fractions of
// the canvas (x, y of the top-left corner, y growing downwards); sizes and translations are in
// canvas points.

#include <array>
#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

namespace vexelo {

// The four corner handles, in the order they are drawn and hit-tested.
enum class CanvasResizeHandle { topLeft, topRight, bottomLeft, bottomRight };
using VisualAssetResizeHandle = CanvasResizeHandle;
using WatermarkResizeHandle = CanvasResizeHandle;

inline constexpr std::array<CanvasResizeHandle, 4> allCanvasResizeHandles = {
    CanvasResizeHandle::topLeft, CanvasResizeHandle::topRight, CanvasResizeHandle::bottomLeft,
    CanvasResizeHandle::bottomRight};

// Room around the picture for the handles, on every side.
inline constexpr double canvasItemBoxMargin = 14;
inline constexpr double canvasHandleMarkSize = 8;
inline constexpr double canvasHandleHitSize = 28;
inline constexpr double canvasSelectionBorderWidth = 2;
// A move starts after this many points; a handle drag starts on the press.
inline constexpr double canvasMoveMinimumDistance = 1;
// Narrowest picture a handle leaves, as a fraction of the canvas width.
inline constexpr double canvasMinimumResizedWidth = 0.04;
// Coordinates beyond this many points are not drawn: they come from a broken project, and a
// painter or a widget mask would have to turn them into integers.
inline constexpr double canvasDrawableCoordinateLimit = 1e6;

// The frame a move by (translationX, translationY) points gives: the seed's size, its origin
// moved and kept so that the whole box stays on the canvas (a box wider than the canvas stays
// at 0).
TimelineNormalizedRect canvasMovedFrame(const TimelineNormalizedRect& seed, double translationX,
                                        double translationY, double canvasWidth,
                                        double canvasHeight);

// The frame a corner drag gives. `seed` is the picture's rectangle when the drag began and
// `aspect` its width ÷ height; the aspect is kept, the corner opposite the handle stays put, and
// the picture stays between that corner and the canvas edges, at least
// canvasMinimumResizedWidth wide when the room allows. A drag counts by its horizontal part
// unless its vertical part is larger.
TimelineNormalizedRect canvasResizedFrame(const TimelineNormalizedRect& seed,
                                          CanvasResizeHandle handle, double translationX,
                                          double translationY, double aspect, double canvasWidth,
                                          double canvasHeight);

// The centre of a handle's mark and hit square in item-box coordinates, for a picture of
// width × height points.
CanvasPoint canvasHandleCentre(CanvasResizeHandle handle, double width, double height);

// Where one picture lies on the canvas, in points, and how its animation moves its box.
struct CanvasItemGeometry {
    // The picture's rectangle before the animation.
    CanvasRect rect;
    OverlayAnimationState animation;

    // The item box: the rect with canvasItemBoxMargin on every side.
    CanvasRect box() const;
    // A point of the canvas in the box's own coordinates (0, 0 at the box's top-left corner)
    // with the animation's scale and offset undone; none when the scale leaves nothing to hit.
    std::optional<CanvasPoint> boxPoint(const CanvasPoint& canvasPoint) const;
    // The part of the canvas the animated box covers, grown by its blur.
    CanvasRect paintedBounds() const;
    // Whether every number is finite and within canvasDrawableCoordinateLimit.
    bool isDrawable() const;
    // The handle whose hit square lies under a point of the canvas, the first in case order.
    std::optional<CanvasResizeHandle> handleAt(const CanvasPoint& canvasPoint) const;
    // Whether a point of the canvas lies on the picture's rectangle.
    bool pictureContains(const CanvasPoint& canvasPoint) const;
};

// The picture's rectangle for `frame` fitted with `aspect` on the canvas, in points.
CanvasRect canvasPictureRect(const TimelineNormalizedRect& frame, double aspect, double canvasWidth,
                             double canvasHeight);

}  // namespace vexelo
