#pragma once

// Draws one subtitle caption with the project's subtitle style into an output frame of a given
// size: the background box, then the shadow, outline and text as one off-screen group so the
// outline copies and the blurred shadow composite once and are not clipped.

#include <QString>
#include <QStringList>

#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"

class QPainter;

namespace vexelo {

struct SubtitleCaptionLayout {
    SubtitleOverlayMetrics metrics;
    SubtitleCaptionPlacement placement;
    // The wrapped lines shown, at most subtitleOverlayMaximumLines; the rest is cut.
    QStringList lines;
};

// Wraps and measures the text for a frame of `outputSize` points and places it.
SubtitleCaptionLayout layoutSubtitleCaption(const SubtitleStyleSettings& style, const QString& text,
                                            CanvasSize outputSize);

// Draws the caption at `opacity` with the painter's origin at the frame's top left.
SubtitleCaptionLayout drawSubtitleCaption(QPainter& painter, const SubtitleStyleSettings& style,
                                          const QString& text, CanvasSize outputSize,
                                          double opacity = 1);

}  // namespace vexelo
