/*
 * Lays out a caption and paints it in frame points. Layout derives the metrics from the style and
 * frame, wraps the text with the resulting font and width, then places the block. Drawing repeats
 * that layout, fills the background box straight onto the target, and builds shadow, outline and
 * text in a padded transparent layer that is composited once. Wrapping and drawing must measure
 * with the same font on the same kind of 72-dpi layer, or the lines would not fit the block they
 * were placed in.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCaptionDrawing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"

namespace vexelo {
namespace {

// Off-screen layers are made at 72 dots per inch so that a font's point size is its size in
// frame points, as the style is authored.
constexpr int captionDotsPerMeter = 2835;

// Sizes are raised to at least 1 because a `QImage` with a zero side is null and cannot be painted
// on. The fill is needed since a new image's pixels are uninitialised. The premultiplied format
// also matters to the blur, which averages the channels separately: transparent pixels then add no
// colour of their own.
QImage makeCaptionLayer(int width, int height) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(captionDotsPerMeter);
    image.setDotsPerMeterY(captionDotsPerMeter);
    image.fill(Qt::transparent);
    return image;
}

QFont captionFont(const SubtitleStyleSettings& style, double size) {
    return resolveDrawingFont(style.fontFamily, style.fontWeight, size);
}

struct CaptionLines {
    QStringList lines;
    double width = 0;
    double lineHeight = 0;
};

// Breaks the text into shown lines and measures them. Newlines always break, and a word wider than
// the wrap width is split inside. The line limit counts across all paragraphs, so one long
// paragraph can use it up and the rest is dropped.
CaptionLines wrapCaptionLines(const QFont& font, const QString& text, double wrapWidth) {
    // A one-pixel image that lends its resolution to the font, metrics and text layout, so point
    // sizes are measured as they will be drawn.
    const QImage reference = makeCaptionLayer(1, 1);
    QFont measured(font, &reference);
    CaptionLines result;
    const QFontMetricsF metrics(measured, &reference);
    result.lineHeight = metrics.lineSpacing();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, measured, &reference);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (result.lines.size() < subtitleOverlayMaximumLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(std::max(1.0, wrapWidth));
            // The space at a wrap point is trimmed before measuring; left in, it would widen the
            // block and push the line off centre.
            const QString shown = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            result.lines.append(shown);
            result.width = std::max(result.width, metrics.horizontalAdvance(shown));
        }
        layout.endLayout();
        if (result.lines.size() >= subtitleOverlayMaximumLines) break;
    }
    // Rounded up but held to the wrap width: with a width of 300, a widest line of 212.3 gives 213
    // and one of 300.4 gives 300.
    result.width = std::min(std::ceil(result.width), std::max(1.0, wrapWidth));
    return result;
}

// Three box passes approximate a Gaussian of the given radius (taken as two standard
// deviations).
void blurCaptionLayer(QImage& image, double radius) {
    const double sigma = radius / 2;
    // A box reaching `half` pixels to each side has variance half * (half + 1) / 3, so three
    // passes give half * (half + 1). Setting that equal to sigma squared and solving yields this
    // formula. For radius 8, sigma is 4, sqrt(16.25) - 0.5 is 3.53, and `half` becomes 4, a window
    // of 9 pixels. Radii below about 1.73 round to 0 and leave the image sharp.
    const int half = static_cast<int>(std::lround(std::sqrt(sigma * sigma + 0.25) - 0.5));
    if (half < 1) return;
    const int width = image.width();
    const int height = image.height();
    std::vector<unsigned> line(static_cast<size_t>(std::max(width, height)) * 4);
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<size_t>(image.bytesPerLine()) / sizeof(QRgb);
    const auto pass = [&](bool horizontal) {
        const int count = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int i = 0; i < count; ++i) {
            const auto pixel = [&](int j) -> QRgb& {
                return horizontal ? bits[static_cast<size_t>(i) * stride + static_cast<size_t>(j)]
                                  : bits[static_cast<size_t>(j) * stride + static_cast<size_t>(i)];
            };
            // The line is copied first because the results are written in place, while the sum
            // still has to subtract the original values as they leave the window.
            for (int j = 0; j < length; ++j) {
                const QRgb p = pixel(j);
                line[static_cast<size_t>(j) * 4 + 0] = qAlpha(p);
                line[static_cast<size_t>(j) * 4 + 1] = qRed(p);
                line[static_cast<size_t>(j) * 4 + 2] = qGreen(p);
                line[static_cast<size_t>(j) * 4 + 3] = qBlue(p);
            }
            // A running sum keeps each pass linear in the line's length, whatever the radius.
            const int window = 2 * half + 1;
            unsigned sum[4] = {0, 0, 0, 0};
            // Sums the window for pixel 0, which reaches only to the right. Pixels beyond the
            // image count as transparent, yet the divisor stays the full window, so the result
            // fades towards the edges. The `length - 1` bound covers lines shorter than the
            // window.
            for (int k = 0; k <= std::min(half, length - 1); ++k)
                for (int c = 0; c < 4; ++c) sum[c] += line[static_cast<size_t>(k) * 4 + c];
            for (int j = 0; j < length; ++j) {
                // All four channels share one divisor and round down, so no colour channel can
                // exceed alpha and the pixel stays valid as premultiplied.
                pixel(j) =
                    qRgba(static_cast<int>(sum[1] / window), static_cast<int>(sum[2] / window),
                          static_cast<int>(sum[3] / window), static_cast<int>(sum[0] / window));
                // Slides the window from j to j + 1. With `half` 4, moving on from pixel 4 adds
                // pixel 9 and removes pixel 0.
                const int entering = j + half + 1;
                const int leaving = j - half;
                for (int c = 0; c < 4; ++c) {
                    if (entering < length) sum[c] += line[static_cast<size_t>(entering) * 4 + c];
                    if (leaving >= 0) sum[c] -= line[static_cast<size_t>(leaving) * 4 + c];
                }
            }
        }
    };
    for (int repeat = 0; repeat < 3; ++repeat) {
        pass(true);
        pass(false);
    }
}

// `origin` is the top left of the text block. Each line is centred in the block's width, one line
// height below the previous, so copies drawn with a shifted origin line up exactly.
void drawCaptionLines(QPainter& painter, const QFont& font, const CaptionLines& lines,
                      double blockWidth, QPointF origin, const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    for (int i = 0; i < lines.lines.size(); ++i) {
        const QRectF lineRect(origin.x(), origin.y() + i * lines.lineHeight, blockWidth,
                              lines.lineHeight);
        painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignVCenter, lines.lines[i]);
    }
}

}  // namespace

// The order is fixed: the metrics give the font size and wrap width, wrapping gives the block
// size, and placement needs that size.
SubtitleCaptionLayout layoutSubtitleCaption(const SubtitleStyleSettings& style, const QString& text,
                                            CanvasSize outputSize) {
    SubtitleCaptionLayout layout;
    layout.metrics = SubtitleOverlayMetrics::make(style, outputSize.width, outputSize.height);
    const CaptionLines lines = wrapCaptionLines(captionFont(style, layout.metrics.fontSize), text,
                                                layout.metrics.textWrapWidth());
    layout.lines = lines.lines;
    const CanvasSize textSize{lines.width, lines.lineHeight * lines.lines.size()};
    layout.placement = placeSubtitleCaption(layout.metrics, style.position, textSize, outputSize);
    return layout;
}

SubtitleCaptionLayout drawSubtitleCaption(QPainter& painter, const SubtitleStyleSettings& style,
                                          const QString& text, CanvasSize outputSize,
                                          double opacity) {
    const SubtitleCaptionLayout layout = layoutSubtitleCaption(style, text, outputSize);
    // Without lines nothing is painted, not even the background box.
    if (layout.lines.isEmpty()) return layout;
    const SubtitleOverlayMetrics& m = layout.metrics;
    const CanvasRect& box = layout.placement.box;
    const CanvasRect& textRect = layout.placement.text;

    painter.save();
    // Multiplies with the opacity the painter already has: 0.5 on a painter at 0.5 draws at 0.25.
    // The group below is drawn as one image, so its overlapping outline copies fade together
    // instead of adding up.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.backgroundEnabled) {
        // The opacity is the box's alpha, as the export draws it; the colour's own is ignored.
        QColor fill = qColorFromRGBA(style.backgroundColor);
        fill.setAlphaF(static_cast<float>(clampedNaNTo(style.backgroundOpacity, 0, 1, 0)));
        QPainterPath path;
        path.addRoundedRect(QRectF(box.x, box.y, box.width, box.height), m.cornerRadius,
                            m.cornerRadius);
        painter.fillPath(path, fill);
    }

    // The group spans the text block plus the bleed on every side.
    const QFont font = captionFont(style, m.fontSize);
    CaptionLines lines;
    lines.lines = layout.lines;
    {
        // The layout returns the lines but not their height, so it is measured again just as
        // `wrapCaptionLines` did. A different device here would space the lines differently from
        // the placed block.
        const QImage reference = makeCaptionLayer(1, 1);
        lines.lineHeight = QFontMetricsF(QFont(font, &reference), &reference).lineSpacing();
    }
    const double bleed = m.bleedInset;
    // Rounded up so that no part of the block is cut: a width of 200.4 with a bleed of 10 gives
    // 221 pixels.
    const int groupWidth = static_cast<int>(std::ceil(textRect.width + 2 * bleed));
    const int groupHeight = static_cast<int>(std::ceil(textRect.height + 2 * bleed));
    QImage group = makeCaptionLayer(groupWidth, groupHeight);
    {
        QPainter layer(&group);
        layer.setRenderHint(QPainter::TextAntialiasing);
        const QPointF origin(bleed, bleed);
        if (style.shadowEnabled) {
            QImage shadow = makeCaptionLayer(groupWidth, groupHeight);
            {
                QPainter shadowPainter(&shadow);
                QColor color = qColorFromRGBA(style.shadowColor);
                // Unlike the box, the shadow multiplies the colour's own alpha by the style's
                // opacity, so 0.8 and 0.5 give 0.4.
                color.setAlphaF(static_cast<float>(
                    std::clamp(style.shadowColor.a * style.shadowOpacity, 0.0, 1.0)));
                drawCaptionLines(
                    shadowPainter, font, lines, textRect.width,
                    origin + QPointF(style.shadowOffsetX * m.scale, style.shadowOffsetY * m.scale),
                    color);
            }
            // The shadow has its own layer so that only it is blurred. Its painter has ended by
            // now, which matters because the blur writes the pixels directly.
            blurCaptionLayer(shadow, style.shadowRadius * m.scale);
            layer.drawImage(0, 0, shadow);
        }
        if (style.strokeEnabled && m.strokeRadius > 0) {
            const QColor color = qColorFromRGBA(style.strokeColor);
            // The outline is the whole text repeated at offsets around the origin. It goes over
            // the shadow and under the final text, which covers the inner part of the copies.
            for (const SubtitleStrokeOffset& offset : subtitleStrokeOffsets(m.strokeRadius))
                drawCaptionLines(layer, font, lines, textRect.width,
                                 origin + QPointF(offset.dx, offset.dy), color);
        }
        drawCaptionLines(layer, font, lines, textRect.width, origin,
                         qColorFromRGBA(style.textColor));
    }
    // Moves the layer back by the bleed, which cancels the inset of `origin` and puts the text at
    // `textRect`. The target has the layer's rounded size, so the image is not stretched.
    painter.drawImage(QRectF(textRect.x - bleed, textRect.y - bleed, groupWidth, groupHeight),
                      group);
    painter.restore();
    return layout;
}

}  // namespace vexelo
