#pragma once

// Drawing shared by the preview's canvas layers and watermark overlay: one picture in its
// item box with the selection border and handle marks, scaled, shifted, blurred and faded
// together as the item's animation says; and the pointer shapes of the handles.

#include <QCursor>
#include <QRegion>
#include <optional>

#include "Vexelo/Editor/Canvas/CanvasResizeGeometry.h"

class QImage;
class QPainter;
class QRect;
class QWidget;

namespace vexelo {

struct KelvarPalette;

// Paints the box of `geometry` on a canvas whose visible part is `visible` (widget
// coordinates). `picture`, when given, is stretched over the picture's rectangle; `chrome`
// adds the border and the four handle marks.
void paintCanvasItem(QPainter& painter, const CanvasItemGeometry& geometry, const QImage* picture,
                     bool chrome, const KelvarPalette& palette, const QRect& visible);

// The part of `visible` that an item's painting can touch, in whole pixels.
QRegion canvasItemRegion(const CanvasItemGeometry& geometry, const QRect& visible);

// The part of `visible` where an item takes the pointer, in whole pixels: its picture's
// rectangle when `picture`, and the hit squares of its handles when `handles`, moved and scaled
// as its animation moves the box. Its border and handle marks lie inside it.
QRegion canvasItemHitRegion(const CanvasItemGeometry& geometry, bool picture, bool handles,
                            const QRect& visible);

// Settles a canvas layer over the preview after its items changed: it takes the pointer only in
// `region` less `covered` (or everywhere while `pressed`, so a running press keeps it), and
// repaints only when it draws something now or drew something before. At every frame of
// playback, a layer that draws nothing repaints nothing.
void settleCanvasLayer(QWidget& layer, QRegion region, const QRegion& covered, bool pressed,
                       bool drawsSomething, bool& drewSomething);

// The open hand over a picture, the diagonal resize shapes over the handles.
QCursor canvasItemCursor(std::optional<CanvasResizeHandle> handle);

}  // namespace vexelo
