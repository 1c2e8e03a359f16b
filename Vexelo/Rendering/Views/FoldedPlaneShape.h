#pragma once

// A folded plane: a band that hangs below a gently waving crease running diagonally down across
// the picture, and the crease line itself. The folded-planes wallpaper stacks three.

#include <QPainterPath>
#include <QRectF>

namespace vexelo {

struct FoldedPlaneShape {
    double seed = 0;
    // Where the crease starts, as a fraction of the height.
    double y = 0;
    // How deep the plane hangs below the crease, as a fraction of the height.
    double height = 0;
    double animationPhase = 0;

    bool operator==(const FoldedPlaneShape&) const = default;

    // A closed outline of 58 points: 29 along the crease left to right, 29 along the lower
    // edge back.
    QPainterPath path(const QRectF& rect) const;
};

struct FoldedPlaneEdgeShape {
    double seed = 0;
    double y = 0;
    double animationPhase = 0;

    bool operator==(const FoldedPlaneEdgeShape&) const = default;

    // The crease alone: an open line through 29 points.
    QPainterPath path(const QRectF& rect) const;
};

}  // namespace vexelo
