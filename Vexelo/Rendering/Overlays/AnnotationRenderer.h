#pragma once

// Draws the annotations and visual assets active at one output time, animated and in layer
// order, into a transparent overlay buffer of the output size, for the compositor to blend.

#include <QImage>
#include <optional>
#include <vector>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

class QPainter;
class QRectF;

namespace vexelo::AnnotationRenderer {

// One visual asset made ready for drawing: its placement and its decoded picture.
struct VisualAssetRenderable {
    TimelineVisualAsset asset;
    // SVG files already rasterised; shared, never changed here.
    QImage image;
    // The picture's width ÷ height, used to fit it into asset.frame.
    double aspectRatio = 1;
};

// Overlay sizes are reference pixels at this output width.
inline constexpr double overlayReferenceWidth = 1920;

// The factor that turns reference sizes into output pixels: width ÷ 1920, for frames of every
// size, so that the preview and each export size draw an annotation alike.
double overlayScale(double width);

// The overlay of the output frame at `time`: BGRA premultiplied, first row at the top, width
// and height truncated to whole pixels; everything not drawn stays all zero. Nothing when no
// annotation or asset is active (start ≤ time ≤ end), when a side is below one pixel or when no
// buffer could be made. The buffer belongs to the caller, who may draw more into it.
// With `drawnRect`, a buffer comes with the smallest rectangle of whole pixels (origin at the
// top-left corner) outside which it is all zero, for the compositor to skip the rest; it is
// empty when nothing visible was drawn.
// With `blankCanvas` (all zero, of the overlay's size), the overlay is drawn into its pixels
// instead of a new buffer's, for a caller that keeps one buffer from frame to frame.
std::optional<PixelBuffer> renderOverlay(const std::vector<TimelineAnnotation>& annotations,
                                         const std::vector<VisualAssetRenderable>& visualAssets,
                                         double time, double width, double height,
                                         CanvasRect* drawnRect = nullptr,
                                         const PixelBuffer* blankCanvas = nullptr);

// Where a title card, lower third, callout, code snippet or step counter lies on an output
// frame of width × height pixels before its animation, as renderOverlay draws it; empty for a
// spotlight and for a frame below one pixel.
QRectF annotationBox(const TimelineAnnotation& annotation, double width, double height);

// Draws the asset's picture into `rect`, blurred by `blurRadius`, through a frame-sized
// scratch picture; the painter's opacity and transform apply to the result.
void drawBlurredAsset(const VisualAssetRenderable& renderable, QPainter& painter, double width,
                      double height, const QRectF& rect, double blurRadius);

}  // namespace vexelo::AnnotationRenderer
