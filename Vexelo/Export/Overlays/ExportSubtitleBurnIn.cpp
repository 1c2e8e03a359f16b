#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Privacy/Rendering/DrawingFont.h"
#include "Vexelo/Rendering/Overlays/OverlayGaussianBlur.h"

namespace vexelo::TimelineExporter {

namespace {

constexpr int subtitleBurnInMaximumLines = 3;

// Font sizes past this are no caption any frame can show; the bound keeps them where the
// drawing code's integer arithmetic holds them.
constexpr double largestSubtitlePointSize = 4096;

QColor subtitleColor(const TimelineRGBAColor& colour, double alpha) {
    const auto unit = [](double v) { return static_cast<float>(clampedNaNTo(v, 0, 1, 0)); };
    return QColor::fromRgbF(unit(colour.r), unit(colour.g), unit(colour.b), unit(alpha));
}

struct SubtitleLine {
    QString text;
    double width = 0;
};

// Wraps at word boundaries (anywhere inside a word longer than the width); a newline of the cue
// starts a new line.
std::vector<SubtitleLine> wrapSubtitleText(const QString& text, const QFont& font,
                                           double wrapWidth) {
    const QImage reference = exportMeasuringImage();
    const QFont measured(font, &reference);
    const QFontMetricsF metrics(measured, &reference);
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, measured, &reference);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<SubtitleLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, wrapWidth));
        QString shown = laidOut.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar::LineSeparator))
            shown.chop(1);
        lines.push_back({shown, metrics.horizontalAdvance(shown)});
    }
    layout.endLayout();
    return lines;
}

// The outline and the glyphs of the shown lines, centred in a frame of `frameWidth` whose top
// left corner is the group's origin.
void drawSubtitleGlyphs(QPainter& painter, const std::vector<SubtitleLine>& lines,
                        const QFont& font, double frameWidth, double lineSpacing, double ascent,
                        const SubtitleStyleSettings& style, double strokeWidth) {
    painter.setFont(font);
    if (strokeWidth > 0) {
        // Outlines are sized for the device's resolution, as the glyphs are.
        const QFont deviceFont(font, painter.device());
        QPainterPath outline;
        for (std::size_t i = 0; i < lines.size(); ++i)
            outline.addText((frameWidth - lines[i].width) / 2,
                            static_cast<double>(i) * lineSpacing + ascent, deviceFont,
                            lines[i].text);
        // Centred on the glyph edges, so half of it shows outside them.
        QPen pen(subtitleColor(style.strokeColor, style.strokeColor.a), strokeWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(outline, pen);
    }
    painter.setPen(subtitleColor(style.textColor, style.textColor.a));
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF((frameWidth - lines[i].width) / 2,
                                 static_cast<double>(i) * lineSpacing + ascent),
                         lines[i].text);
}

// Replaces each pixel's colour with `colour`, keeping its coverage.
void tintSubtitleShadow(QImage& image, const QColor& colour) {
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), colour);
}

}  // namespace

void drawSubtitle(QPainter& painter, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(cue.text);
    if (trimmed.empty() || width < 1 || height < 1) return;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    const double W = width;
    const double H = height;

    const double s = std::max(0.7, H / 1080);
    const double pointSize =
        clampedNaNTo(std::max(14.0, style.fontSize * s), 14, largestSubtitlePointSize, 14);
    const QFont font = resolveDrawingFont(style.fontFamily, style.fontWeight, pointSize);
    const double padding = finiteOr(style.backgroundPadding, defaults.backgroundPadding);
    const double pv = std::max(4.0, padding) * s;
    const double ph = std::max(6.0, 1.8 * padding) * s;
    const double boxLimit = clampedNaNTo(style.maxWidth, 0.3, 1, defaults.maxWidth) * W;
    const double textLimit = std::max(40.0, boxLimit - 2 * ph);

    const QString text = QString::fromStdString(trimmed);
    const std::vector<SubtitleLine> allLines = wrapSubtitleText(text, font, textLimit);
    double suggestedWidth = 0;
    for (const SubtitleLine& line : allLines) suggestedWidth = std::max(suggestedWidth, line.width);
    const QImage reference = exportMeasuringImage();
    const QFontMetricsF metrics(QFont(font, &reference), &reference);
    const double lineSpacing = metrics.lineSpacing();
    const double suggestedHeight = lineSpacing * static_cast<double>(allLines.size());
    const double lineHeight = std::ceil(metrics.leading() + metrics.ascent() + metrics.descent());
    const double textHeight =
        std::min(subtitleBurnInMaximumLines * lineHeight, std::ceil(suggestedHeight));

    const double boxWidth = std::min(std::ceil(suggestedWidth) + 2 * ph, boxLimit);
    const double boxHeight = textHeight + 2 * pv;
    const double boxX = (W - boxWidth) / 2;
    double base = 0;
    switch (style.position) {
        case SubtitlePosition::bottom:
            base = std::max(12.0, 0.045 * H);
            break;
        case SubtitlePosition::center:
            base = (H - boxHeight) / 2;
            break;
        case SubtitlePosition::top:
            base = H - boxHeight - std::max(10.0, 0.035 * H);
            break;
    }
    // y grows upwards from the bottom edge until the rectangles are handed to the painter.
    const double boxY = base + finiteOr(style.verticalOffset, 0) * H;
    const double cornerRadius =
        std::clamp(finiteOr(style.cornerRadius, 0) * s, 0.0, 0.45 * std::min(boxWidth, boxHeight));

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (style.backgroundEnabled) {
        QPainterPath box;
        box.setFillRule(Qt::WindingFill);
        box.addRoundedRect(QRectF(boxX, H - boxY - boxHeight, boxWidth, boxHeight), cornerRadius,
                           cornerRadius);
        painter.fillPath(box, subtitleColor(style.backgroundColor, style.backgroundOpacity));
    }

    // The text frame: lines from its top, as many whole lines as its height holds, the last
    // shown one cut with an ellipsis when text is left over.
    const double frameWidth = boxWidth - 2 * ph;
    const QRectF frame(boxX + ph, H - (boxY + pv) - textHeight, frameWidth, textHeight);
    std::vector<SubtitleLine> lines = wrapSubtitleText(text, font, frameWidth);
    const auto fitting = static_cast<std::size_t>(std::clamp(
        std::floor((textHeight + 0.001) / lineSpacing), 0.0, double{subtitleBurnInMaximumLines}));
    if (lines.size() > fitting) {
        lines.resize(fitting);
        if (!lines.empty()) {
            SubtitleLine& last = lines.back();
            last.text = metrics.elidedText(last.text + QStringLiteral(" \u2026"), Qt::ElideRight,
                                           frameWidth);
            last.width = metrics.horizontalAdvance(last.text);
        }
    }

    const double scaledStroke = finiteOr(style.strokeWidth, 0) * s;
    const double maxSide = std::max(W, H);
    const double strokeWidth = style.strokeEnabled && style.strokeWidth > 0 && scaledStroke > 0
                                   ? std::min(2 * scaledStroke, maxSide)
                                   : 0;
    const double shadowSigma =
        style.shadowEnabled ? clampedNaNTo(style.shadowRadius * s / 2, 0, maxSide, 0) : 0;
    const double shadowX =
        style.shadowEnabled ? clampedNaNTo(style.shadowOffsetX * s, -maxSide, maxSide, 0) : 0;
    const double shadowY =
        style.shadowEnabled ? clampedNaNTo(style.shadowOffsetY * s, -maxSide, maxSide, 0) : 0;

    if (!lines.empty() && frame.width() > 0) {
        // The glyphs with their outline are drawn once into a group, and the shadow is cast by
        // the whole group under it, so it never darkens the box. The group holds the frame and
        // the reach of the outline and the blur, cut to the output frame and that reach.
        const double reach = strokeWidth / 2 + 3 * shadowSigma + 2;
        const QRectF visible = QRectF(0, 0, W, H).adjusted(-reach, -reach, reach, reach);
        const QRectF group = frame.adjusted(-reach, -reach, reach, reach).intersected(visible);
        const QRect pixels(QPoint(static_cast<int>(std::floor(group.left())),
                                  static_cast<int>(std::floor(group.top()))),
                           QPoint(static_cast<int>(std::ceil(group.right())) - 1,
                                  static_cast<int>(std::ceil(group.bottom())) - 1));
        QImage glyphs(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        if (!pixels.isEmpty() && !glyphs.isNull()) {
            glyphs.setDotsPerMeterX(exportDrawingDotsPerMeter);
            glyphs.setDotsPerMeterY(exportDrawingDotsPerMeter);
            glyphs.fill(Qt::transparent);
            {
                QPainter layer(&glyphs);
                layer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                layer.translate(frame.topLeft() - QPointF(pixels.topLeft()));
                drawSubtitleGlyphs(layer, lines, font, frameWidth, lineSpacing, metrics.ascent(),
                                   style, strokeWidth);
            }
            if (style.shadowEnabled) {
                QImage shadow = glyphs.copy();
                tintSubtitleShadow(shadow, subtitleColor(style.shadowColor, style.shadowOpacity));
                blurPremultipliedBGRA(shadow.bits(), shadow.width(), shadow.height(),
                                      static_cast<std::size_t>(shadow.bytesPerLine()), shadowSigma);
                // A positive vertical offset moves the shadow down the picture.
                painter.drawImage(QPointF(pixels.topLeft()) + QPointF(shadowX, shadowY), shadow);
            }
            painter.drawImage(pixels.topLeft(), glyphs);
        }
    }
    painter.restore();
}

void drawSubtitle(PixelBuffer& output, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height) {
    QImage image = exportDrawingImage(output);
    if (image.isNull()) return;
    QPainter painter(&image);
    if (!painter.isActive()) return;
    drawSubtitle(painter, cue, style, width, height);
}

}  // namespace vexelo::TimelineExporter
