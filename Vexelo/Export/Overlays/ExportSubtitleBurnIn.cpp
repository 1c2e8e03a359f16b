/*
 * Lays out a cue's text and paints it over a frame with its box, outline and shadow.
 * prepareSubtitle does the costly part: it wraps the text, places the box and renders glyphs and
 * shadow into images of their own; drawPreparedSubtitle then blends these pieces. SubtitleBurnIn
 * keeps the last prepared cue, so successive frames with the same text, style and size pay for the
 * blending alone, while the drawSubtitle functions prepare on each call. The kept entry has no
 * lock, so one SubtitleBurnIn must not draw on two threads at once.
 */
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
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo::TimelineExporter {

namespace {

constexpr int subtitleBurnInMaximumLines = 3;

// Font sizes past this are no caption any frame can show; the bound keeps them where the
// drawing code's integer arithmetic holds them.
constexpr double largestSubtitlePointSize = 4096;

// The alpha comes from the argument and colour.a is not read here: box and shadow pass an opacity
// setting, text and outline pass their colour's own alpha.
QColor subtitleColor(const TimelineRGBAColor& colour, double alpha) {
    const auto unit = [](double v) { return static_cast<float>(clampedNaNTo(v, 0, 1, 0)); };
    return QColor::fromRgbF(unit(colour.r), unit(colour.g), unit(colour.b), unit(alpha));
}

// The width is the advance of exactly this text. Centring relies on it, so code that changes the
// text has to measure again.
struct SubtitleLine {
    QString text;
    double width = 0;
};

// Wraps at word boundaries (anywhere inside a word longer than the width); a newline of the cue
// starts a new line.
std::vector<SubtitleLine> wrapSubtitleText(const QString& text, const QFont& font,
                                           double wrapWidth) {
    // Font, metrics and layout are all tied to this image, so lines break at the widths they will
    // have when drawn, whatever the screen's resolution. The image has to outlive them.
    const QImage reference = exportMeasuringImage();
    const QFont measured(font, &reference);
    const QFontMetricsF metrics(measured, &reference);
    QString laidOut = text;
    // QTextLayout breaks a line at the Unicode separator but not at a newline. One character
    // replaces one, so positions in the text stay the same.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, measured, &reference);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<SubtitleLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before textStart and
        // textLength are read.
        line.setLineWidth(std::max(1.0, wrapWidth));
        QString shown = laidOut.mid(line.textStart(), line.textLength());
        // Trailing space would count in the advance and push the centred line to the left.
        while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar::LineSeparator))
            shown.chop(1);
        lines.push_back({shown, metrics.horizontalAdvance(shown)});
    }
    layout.endLayout();
    return lines;
}

// The glyphs of the shown lines, centred in a frame of `frameWidth` whose top left corner is the
// painter's origin.
void drawSubtitleGlyphs(QPainter& painter, const std::vector<SubtitleLine>& lines,
                        const QFont& font, double frameWidth, double lineSpacing, double ascent,
                        const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    // drawText places the baseline, hence the ascent: with ascent 30 and spacing 38 the baselines
    // lie at 30, 68 and 106. A line wider than the frame sticks out equally on both sides.
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF((frameWidth - lines[i].width) / 2,
                                 static_cast<double>(i) * lineSpacing + ascent),
                         lines[i].text);
}

// Keeps the alpha alone, as 0 to 1, for the outline and the blur to work on. Pixels are read as
// QRgb, so the image must have 32 bits a pixel, as the layers made here do.
ImagePlane subtitleCoverage(const QImage& image) {
    ImagePlane plane(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        float* row = plane.row(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = static_cast<float>(qAlpha(pixels[x])) / 255;
    }
    return plane;
}

// `colour` over the coverage of `plane`, premultiplied.
QImage subtitleLayerOf(const ImagePlane& plane, const QColor& colour) {
    QImage image(plane.width, plane.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(exportDrawingDotsPerMeter);
    image.setDotsPerMeterY(exportDrawingDotsPerMeter);
    const float alpha = colour.alphaF();
    const float red = colour.redF() * alpha, green = colour.greenF() * alpha,
                blue = colour.blueF() * alpha;
    // Rounds to the nearest byte. Red 1 at alpha 0.5 over coverage 0.5 gives 0.25 for both red and
    // alpha, so both become 64; a colour byte never exceeds the alpha byte, as premultiplied
    // pixels require.
    const auto byte = [](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    for (int y = 0; y < plane.height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* row = plane.row(y);
        for (int x = 0; x < plane.width; ++x) {
            const float v = std::clamp(row[x], 0.0f, 1.0f);
            pixels[x] = qRgba(byte(red * v), byte(green * v), byte(blue * v), byte(alpha * v));
        }
    }
    return image;
}

}  // namespace

// A cue made ready to draw: everything but the last blending depends only on the cue's text,
// the style and the frame's size.
struct PreparedSubtitle {
    // Positions are output pixels from the top-left corner. A part is left out when drawsBox is
    // false or its image is null.
    bool drawsBox = false;
    QPainterPath box;
    QColor boxColor;
    QImage shadow;
    QPointF shadowAt;
    QImage glyphs;
    QPoint glyphsAt;
};

namespace {

// Nothing for a cue that draws nothing.
std::optional<PreparedSubtitle> prepareSubtitle(const std::string& cueText,
                                                const SubtitleStyleSettings& style, int width,
                                                int height) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(cueText);
    // A cue of nothing but white space gets no box either.
    if (trimmed.empty() || width < 1 || height < 1) return std::nullopt;
    PreparedSubtitle prepared;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    const double W = width;
    const double H = height;

    // The style's sizes are meant for a height of 1080: 2160 doubles them, and 720 would give 0.67
    // but is held at 0.7.
    const double s = std::max(0.7, H / 1080);
    const double pointSize =
        clampedNaNTo(std::max(14.0, style.fontSize * s), 14, largestSubtitlePointSize, 14);
    const QFont font = resolveDrawingFont(style.fontFamily, style.fontWeight, pointSize);
    const double padding = finiteOr(style.backgroundPadding, defaults.backgroundPadding);
    // The sides get 1.8 times the padding of top and bottom: at scale 1, a padding of 10 gives 10
    // and 18, while 3 is raised to the minimums 4 and 6.
    const double pv = std::max(4.0, padding) * s;
    const double ph = std::max(6.0, 1.8 * padding) * s;
    const double boxLimit = clampedNaNTo(style.maxWidth, 0.3, 1, defaults.maxWidth) * W;
    // At width 1920 with maxWidth 0.8 and side padding 18, the box may take 1536 pixels and the
    // text 1500.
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
    // The box grows with the wrapped text up to three lines: with spacing 37.6 and line height 38,
    // five lines ask for 188 and get 114.
    const double textHeight =
        std::min(subtitleBurnInMaximumLines * lineHeight, std::ceil(suggestedHeight));

    // The box shrinks to the widest line. Rounding that width up keeps the second wrap below from
    // breaking a line that fitted in the first: 700.3 becomes 701, plus 2 × 18 makes 737.
    const double boxWidth = std::min(std::ceil(suggestedWidth) + 2 * ph, boxLimit);
    const double boxHeight = textHeight + 2 * pv;
    const double boxX = (W - boxWidth) / 2;
    double base = 0;
    // base is the height of the box's lower edge above the bottom of the frame. At 1080, the
    // bottom position gives 48.6; a box 100 high at the top gets 1080 - 100 - 37.8 = 942.2.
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
    // Kept under half the shorter side so that opposite corners don't meet: a box 737 × 100 gets
    // at most 45.
    const double cornerRadius =
        std::clamp(finiteOr(style.cornerRadius, 0) * s, 0.0, 0.45 * std::min(boxWidth, boxHeight));

    if (style.backgroundEnabled) {
        prepared.drawsBox = true;
        prepared.box.setFillRule(Qt::WindingFill);
        // Turned to the painter's downward y: a box 100 high with boxY 48.6 starts at 1080 - 48.6
        // - 100 = 931.4.
        prepared.box.addRoundedRect(QRectF(boxX, H - boxY - boxHeight, boxWidth, boxHeight),
                                    cornerRadius, cornerRadius);
        prepared.boxColor = subtitleColor(style.backgroundColor, style.backgroundOpacity);
    }

    // The text frame: lines from its top, as many whole lines as its height holds, the last
    // shown one cut with an ellipsis when text is left over.
    const double frameWidth = boxWidth - 2 * ph;
    const QRectF frame(boxX + ph, H - (boxY + pv) - textHeight, frameWidth, textHeight);
    // Wrapped again because this width can be narrower than textLimit, whose minimum of 40 may
    // exceed what the box leaves: a limit of 60 with side padding 18 leaves 24.
    std::vector<SubtitleLine> lines = wrapSubtitleText(text, font, frameWidth);
    // 114 / 37.6 is 3.03, so three lines fit. The small addition keeps a rounding error from
    // costing a line that fits exactly.
    const auto fitting = static_cast<std::size_t>(std::clamp(
        std::floor((textHeight + 0.001) / lineSpacing), 0.0, double{subtitleBurnInMaximumLines}));
    if (lines.size() > fitting) {
        lines.resize(fitting);
        // No line is left when not even one fits.
        if (!lines.empty()) {
            SubtitleLine& last = lines.back();
            // The added ellipsis marks the dropped lines even when the last line is short. If the
            // two together are too wide, elidedText cuts them and ends with an ellipsis of its
            // own.
            last.text = metrics.elidedText(last.text + QStringLiteral(" \u2026"), Qt::ElideRight,
                                           frameWidth);
            last.width = metrics.horizontalAdvance(last.text);
        }
    }

    const double scaledStroke = finiteOr(style.strokeWidth, 0) * s;
    // Outline, blur and shadow offset are each held to the longer side, which bounds the size of
    // the layers made below.
    const double maxSide = std::max(W, H);
    // The outline's line width is twice the scaled stroke width, centred on the glyph edges.
    const double outlineRadius = style.strokeEnabled && style.strokeWidth > 0 && scaledStroke > 0
                                     ? std::min(scaledStroke, maxSide)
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
        const double reach = outlineRadius + 3 * shadowSigma + 2;
        // A Gaussian has nearly all its weight within three sigmas, so outline 2 and sigma 4 reach
        // 2 + 12 + 2 = 16 pixels. Glyphs just outside the frame are kept because their blur can
        // still fall inside it.
        const QRectF visible = QRectF(0, 0, W, H).adjusted(-reach, -reach, reach, reach);
        const QRectF group = frame.adjusted(-reach, -reach, reach, reach).intersected(visible);
        // QRect's second point is its last pixel, not one past it, hence the - 1: edges 10.4 and
        // 20.2 give pixels 10 to 20.
        const QRect pixels(QPoint(static_cast<int>(std::floor(group.left())),
                                  static_cast<int>(std::floor(group.top()))),
                           QPoint(static_cast<int>(std::ceil(group.right())) - 1,
                                  static_cast<int>(std::ceil(group.bottom())) - 1));
        const auto glyphLayer = [&](const QColor& colour) {
            QImage layerImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            if (layerImage.isNull()) return layerImage;
            layerImage.setDotsPerMeterX(exportDrawingDotsPerMeter);
            layerImage.setDotsPerMeterY(exportDrawingDotsPerMeter);
            // A new QImage's memory is not initialised.
            layerImage.fill(Qt::transparent);
            {
                // The block ends the painter before the image is returned.
                QPainter layer(&layerImage);
                layer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                // The layer starts at a whole pixel while the text frame may not; the shift
                // carries that fraction, so the glyphs land where the layout put them.
                layer.translate(frame.topLeft() - QPointF(pixels.topLeft()));
                drawSubtitleGlyphs(layer, lines, font, frameWidth, lineSpacing, metrics.ascent(),
                                   colour);
            }
            return layerImage;
        };
        QImage glyphs = pixels.isEmpty()
                            ? QImage()
                            : glyphLayer(subtitleColor(style.textColor, style.textColor.a));
        if (!glyphs.isNull()) {
            // The outline is the glyphs grown by half its width under them, with round corners,
            // so only that half shows.
            if (outlineRadius > 0) {
                // Grown from the glyphs' shape, whatever the text colour's alpha.
                QImage outlined = subtitleLayerOf(
                    morphologyMaximum(subtitleCoverage(glyphLayer(Qt::white)), outlineRadius),
                    subtitleColor(style.strokeColor, style.strokeColor.a));
                {
                    // Ends before the image is moved from, as the painter still refers to it.
                    QPainter over(&outlined);
                    over.drawImage(0, 0, glyphs);
                }
                glyphs = std::move(outlined);
            }
            if (style.shadowEnabled) {
                // Taken once the outline is in, so the shadow is as wide as the outlined text and
                // thins with the alpha of the colours drawn.
                ImagePlane coverage = subtitleCoverage(glyphs);
                gaussianBlurInPlace(coverage, shadowSigma);
                const QImage shadow = subtitleLayerOf(
                    coverage, subtitleColor(style.shadowColor, style.shadowOpacity));
                // A positive vertical offset moves the shadow down the picture.
                prepared.shadow = shadow;
                prepared.shadowAt = QPointF(pixels.topLeft()) + QPointF(shadowX, shadowY);
            }
            // Moved out last, since the shadow is made from these pixels.
            prepared.glyphs = std::move(glyphs);
            prepared.glyphsAt = pixels.topLeft();
        }
    }
    return prepared;
}

// The order stacks the layers: box, shadow, then glyphs. save and restore give the caller's
// painter its render hints back.
void drawPreparedSubtitle(QPainter& painter, const PreparedSubtitle& prepared) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (prepared.drawsBox) painter.fillPath(prepared.box, prepared.boxColor);
    if (!prepared.shadow.isNull()) painter.drawImage(prepared.shadowAt, prepared.shadow);
    if (!prepared.glyphs.isNull()) painter.drawImage(prepared.glyphsAt, prepared.glyphs);
    painter.restore();
}

void drawPreparedSubtitle(PixelBuffer& output, const PreparedSubtitle& prepared) {
    QImage image = exportDrawingImage(output);
    if (image.isNull()) return;
    // Declared after the image, so it is destroyed first and finishes painting while the image
    // still exists.
    QPainter painter(&image);
    if (!painter.isActive()) return;
    drawPreparedSubtitle(painter, prepared);
}

}  // namespace

// Lays the cue out anew at each call, so a run of frames is better drawn through SubtitleBurnIn.
void drawSubtitle(QPainter& painter, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height) {
    if (const std::optional<PreparedSubtitle> prepared =
            prepareSubtitle(cue.text, style, width, height))
        drawPreparedSubtitle(painter, *prepared);
}

void drawSubtitle(PixelBuffer& output, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height) {
    if (const std::optional<PreparedSubtitle> prepared =
            prepareSubtitle(cue.text, style, width, height))
        drawPreparedSubtitle(output, *prepared);
}

// The inputs that decide the drawing, next to its result. An empty prepared is a kept answer too:
// a blank cue is not laid out again for each frame.
struct SubtitleBurnIn::Entry {
    std::string text;
    SubtitleStyleSettings style;
    int width = 0;
    int height = 0;
    std::optional<PreparedSubtitle> prepared;
};

// Defined below Entry, since destroying m_entry needs the complete type.
SubtitleBurnIn::SubtitleBurnIn() = default;
SubtitleBurnIn::~SubtitleBurnIn() = default;

CanvasRect SubtitleBurnIn::draw(PixelBuffer& output, const TimelineSubtitleSegment& cue,
                                const SubtitleStyleSettings& style, int width, int height) {
    // The cue's times are not compared, so a following cue with the same text uses the kept entry.
    // A style input that SubtitleStyleSettings' equality missed would leave the old look in place.
    if (!m_entry || m_entry->text != cue.text || !(m_entry->style == style) ||
        m_entry->width != width || m_entry->height != height) {
        // Nothing half made stays kept if preparing throws.
        m_entry.reset();
        auto entry = std::make_unique<Entry>();
        entry->prepared = prepareSubtitle(cue.text, style, width, height);
        entry->text = cue.text;
        entry->style = style;
        entry->width = width;
        entry->height = height;
        m_entry = std::move(entry);
    }
    if (!m_entry->prepared) return {};
    const PreparedSubtitle& prepared = *m_entry->prepared;
    drawPreparedSubtitle(output, prepared);
    // Starts null, and QRectF's union with a null rectangle gives the other one, so the origin is
    // not drawn in by mistake.
    QRectF drawn;
    if (prepared.drawsBox) drawn |= prepared.box.boundingRect();
    if (!prepared.shadow.isNull())
        drawn |= QRectF(prepared.shadowAt, QSizeF(prepared.shadow.size()));
    if (!prepared.glyphs.isNull())
        drawn |= QRectF(QPointF(prepared.glyphsAt), QSizeF(prepared.glyphs.size()));
    if (drawn.isEmpty()) return {};
    // Antialiased edges reach a pixel past each shape.
    drawn.adjust(-1, -1, 1, 1);
    // Not cut to the frame: a shadow reaching past an edge gives a rectangle that does too.
    return {drawn.x(), drawn.y(), drawn.width(), drawn.height()};
}

}  // namespace vexelo::TimelineExporter
