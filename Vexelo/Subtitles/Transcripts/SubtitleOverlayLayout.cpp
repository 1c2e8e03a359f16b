/*
 * Works out caption geometry in output pixels: make scales the style to the frame, textWrapWidth
 * gives the room for text, and placeSubtitleCaption positions the measured text with the same
 * metrics. Stroke offsets are computed separately from a radius.
 */
#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexelo {

SubtitleOverlayMetrics SubtitleOverlayMetrics::make(const SubtitleStyleSettings& style,
                                                    double outputWidth, double outputHeight) {
    SubtitleOverlayMetrics m;
    // Small previews keep captions readable instead of shrinking them with the frame.
    m.scale = std::max(0.7, outputHeight / 1080.0);
    const double s = m.scale;
    // The floor applies after scaling, so text never drops below 14 pixels; the inset floors below
    // apply before scaling and shrink with it.
    m.fontSize = std::max(14.0, style.fontSize * s);
    m.horizontalBoxInset = std::max(6.0, 1.8 * style.backgroundPadding) * s;
    m.verticalBoxInset = std::max(4.0, style.backgroundPadding) * s;
    const double stroke = style.strokeWidth * s;
    m.strokeRadius = stroke > 0 ? stroke : 0;
    m.shadowReach = style.shadowEnabled
                        ? (std::max(std::abs(style.shadowOffsetX), std::abs(style.shadowOffsetY)) +
                           style.shadowRadius) *
                              s
                        : 0;
    // Stroke and shadow spread over the same margin, so the larger one is enough.
    m.bleedInset = std::max(m.strokeRadius, m.shadowReach);
    m.cornerRadius = style.cornerRadius * s;
    m.wrapBoxWidth = outputWidth * style.maxWidth;
    switch (style.position) {
        case SubtitlePosition::bottom:
            m.edgeMargin = std::max(12.0, 0.045 * outputHeight);
            break;
        case SubtitlePosition::center:
            m.edgeMargin = 0;
            break;
        case SubtitlePosition::top:
            m.edgeMargin = std::max(10.0, 0.035 * outputHeight);
            break;
    }
    // Y grows downwards, so a positive style offset lifts the caption.
    m.verticalShift = -style.verticalOffset * outputHeight;
    return m;
}

double SubtitleOverlayMetrics::textWrapWidth() const {
    // Insets come off both sides; a narrow frame gives 0 rather than a negative width.
    return std::max(0.0, wrapBoxWidth - 2 * (horizontalBoxInset + bleedInset));
}

std::vector<SubtitleStrokeOffset> subtitleStrokeOffsets(double radius) {
    std::vector<SubtitleStrokeOffset> offsets;
    if (!(radius > 0)) return offsets;
    // Radius 4 gives 3 rings of 16 directions, 48 offsets in all, with the outermost ring exactly
    // at the radius. The centre is not included.
    const int rings = std::clamp(static_cast<int>(std::ceil(radius / 1.6)), 1, 5);
    const int directions = std::clamp(static_cast<int>(std::ceil(4 * radius)), 16, 32);
    offsets.reserve(static_cast<size_t>(rings * directions));
    for (int ring = 1; ring <= rings; ++ring) {
        const double distance = ring * radius / rings;
        for (int k = 0; k < directions; ++k) {
            const double angle = static_cast<double>(k) / directions * 2 * std::numbers::pi;
            offsets.push_back({std::cos(angle) * distance, std::sin(angle) * distance});
        }
    }
    return offsets;
}

SubtitleCaptionPlacement placeSubtitleCaption(const SubtitleOverlayMetrics& metrics,
                                              SubtitlePosition position, CanvasSize textSize,
                                              CanvasSize outputSize) {
    // The box includes the bleed, so edge margins are measured from the outer edge of stroke and
    // shadow. For a height of 1080, text 50 high, padY 10 and margin 48.6, the bottom box starts
    // at 961.4 and its text at 971.4, before any vertical shift.
    const double padX = metrics.bleedInset + metrics.horizontalBoxInset;
    const double padY = metrics.bleedInset + metrics.verticalBoxInset;
    const double boxWidth = textSize.width + 2 * padX;
    const double boxHeight = textSize.height + 2 * padY;
    double y = 0;
    switch (position) {
        case SubtitlePosition::bottom:
            y = outputSize.height - metrics.edgeMargin - boxHeight;
            break;
        case SubtitlePosition::center:
            y = (outputSize.height - boxHeight) / 2;
            break;
        case SubtitlePosition::top:
            y = metrics.edgeMargin;
            break;
    }
    y += metrics.verticalShift;
    const double x = (outputSize.width - boxWidth) / 2;
    SubtitleCaptionPlacement placement;
    placement.box = {x, y, boxWidth, boxHeight};
    placement.text = {x + padX, y + padY, textSize.width, textSize.height};
    return placement;
}

}  // namespace vexelo
