#pragma once

// The layers laid over the preview's picture, in their stacking order (the visual assets, the
// annotations above them and the watermark above both, then the keystroke overlay and the
// captions over everything, as the export burns them in last), and what
// each is told: where the picture lies and at what time, and the preview it lies on.

#include <QRect>
#include <QRegion>
#include <functional>
#include <optional>

class QWidget;

namespace vexelo {

class TimelineEditOperation;

enum class EditorCanvasLayer {
    visualAssets,
    annotations,
    watermark,
    keyboardOverlay,
    captions,
};

inline constexpr EditorCanvasLayer editorCanvasLayers[] = {
    EditorCanvasLayer::visualAssets, EditorCanvasLayer::annotations, EditorCanvasLayer::watermark,
    EditorCanvasLayer::keyboardOverlay, EditorCanvasLayer::captions};

// The picture on screen: its place in the preview (corner on whole pixels), its pixel ratio,
// the time it shows, and the part of it the webcam's picture covers, in the place's coordinates.
struct CanvasLayerPlace {
    QRect place;
    double pixelRatio = 1;
    double time = 0;
    QRegion covered;
};

// The preview a layer's view is made on (its parent), and the edit a drag would make, which the
// preview's picture shows composed until the release applies it (none: no pending edit).
struct CanvasLayerHost {
    QWidget& preview;
    std::function<void(const std::optional<TimelineEditOperation>&)> showPendingItemEdit;
};

}  // namespace vexelo
