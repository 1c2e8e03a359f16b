/*
 * Draws replacement text in opaque or translucent boxes over a frame, each box following a tracked
 * region. applyReplacements asks activeReplacements which overlays show at t, wraps the frame's
 * pixels in an image and passes each result to drawReplacement, which paints the box, gets a font
 * from fittedFont and draws the lines. Regions and style sizes are fractions of the frame until
 * drawReplacement scales them to pixels. Nothing is kept between calls, and results follow the
 * project's overlay order, so a later box covers an earlier one.
 */
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo::TimelineTextReplacementRenderer {

void ActiveTextReplacement::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(region);
    h.combine(text);
    h.combine(style);
}

namespace {

// Seconds by which an overlay's window is widened at both ends, so a frame time that lands just
// outside through rounding still shows the box.
constexpr double replacementWindowSlack = 0.01;
// Samples no further apart than this count as simultaneous, which keeps interpolation from
// dividing by a zero or tiny gap.
constexpr double smallestInterpolatedGap = 0.000001;
// 72 dots per inch, so that a font's point size is its size in pixels.
constexpr int replacementDotsPerMeter = 2835;

// NaN, infinite and negative values become 0, so a bad style value gives no padding, a square
// corner or the minimum font size.
double finiteNonNegative(double v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

// Takes alpha apart from the colour because the box uses its opacity instead. Channels are clamped
// to 0…1, and a non-finite one becomes 0.
QColor drawingColor(const TimelineRGBAColor& c, double alpha) {
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(static_cast<float>(unit(c.r)), static_cast<float>(unit(c.g)),
                            static_cast<float>(unit(c.b)), static_cast<float>(unit(alpha)));
}

// One line per paragraph; the layout truncates each, it never wraps.
QStringList paragraphsOf(const std::string& text) {
    // Empty parts are kept, so a blank line still takes up a line's height.
    return QString::fromStdString(text).split(QLatin1Char('\n'));
}

double lineHeightOf(const QFontMetricsF& metrics) {
    return metrics.ascent() + metrics.descent() + metrics.leading();
}

}  // namespace

// Expects samples in ascending time. Linear between the neighbours of t and held at the first or
// last region outside them: with x 0.2 at 1 s and 0.6 at 2 s, t = 1.25 gives u = 0.25 and x = 0.3.
std::optional<TimelineNormalizedRect> interpolatedSampleRegion(
    std::span<const TimelineRedactionSample> samples, double t) {
    if (samples.empty()) return std::nullopt;
    const TimelineRedactionSample* before = nullptr;
    const TimelineRedactionSample* after = nullptr;
    for (const auto& sample : samples) {
        if (sample.t <= t) before = &sample;
        if (!after && sample.t >= t) after = &sample;
    }
    // Reached when no comparison holds, as with a NaN t.
    if (!before && !after) return samples.front().region;
    if (!before) return after->region;
    if (!after) return before->region;
    const double gap = after->t - before->t;
    // An exact hit on a sample also ends here, since before and after then share one time.
    if (!(after->t > before->t) || !(gap > smallestInterpolatedGap)) return before->region;
    const double u = std::clamp((t - before->t) / gap, 0.0, 1.0);
    const auto& a = before->region;
    const auto& b = after->region;
    return TimelineNormalizedRect{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u,
                                  a.width + (b.width - a.width) * u,
                                  a.height + (b.height - a.height) * u};
}

std::vector<ActiveTextReplacement> activeReplacements(const TimelineProject& project, double t) {
    std::vector<ActiveTextReplacement> active;
    for (const TimelineTextReplacementOverlay& overlay : project.textReplacementOverlays) {
        std::vector<TimelineRedactionSample> samples;
        samples.reserve(overlay.samples.size());
        for (const auto& sample : overlay.samples)
            if (std::isfinite(sample.t)) samples.push_back(sample);
        // Without tracking there is nothing to follow: the box would sit over the wrong text.
        if (samples.empty()) continue;
        // The first, last and neighbour lookups below rely on time order; a stable sort leaves
        // samples of equal time in their stored order.
        std::stable_sort(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return a.t < b.t; });
        const double first = samples.front().t;
        const double last = samples.back().t;

        // The box shows where the overlay's span and its tracked span overlap: a span of 2 to 10
        // with samples from 3 to 8 gives 3 to 8, while samples from 12 to 15 give none. An end
        // before the start counts as the start.
        const double end = std::max(overlay.start, overlay.end);
        const double windowStart = std::max(overlay.start, first);
        const double windowEnd = std::min(last, end);
        if (windowEnd < windowStart) continue;
        if (!(windowStart - replacementWindowSlack <= t && t <= windowEnd + replacementWindowSlack))
            continue;
        if (!(first - replacementWindowSlack <= t && t <= last + replacementWindowSlack)) continue;

        std::optional<TimelineNormalizedRect> tracked;
        if (t <= first)
            tracked = samples.front().region;
        else if (t >= last)
            tracked = samples.back().region;
        else
            tracked = interpolatedSampleRegion(samples, t);
        if (!tracked) continue;

        // Tracking supplies the centre alone; the size comes from the anchor region, so the box
        // does not grow or shrink with the tracked text.
        const TimelineNormalizedRect size = overlay.anchorRegion();
        const double centreX =
            tracked->x + tracked->width / 2 + overlay.styleOverrides.offsetX.value_or(0);
        const double centreY =
            tracked->y + tracked->height / 2 + overlay.styleOverrides.offsetY.value_or(0);
        // Shifts the box back inside the frame: centre 0.95 with length 0.3 would start at 0.8 but
        // is held at 0.7. A length above 1 starts at 0.
        const auto placed = [](double centre, double length) {
            return std::min(std::max(1 - length, 0.0), std::max(centre - length / 2, 0.0));
        };
        active.push_back(
            {overlay.id,
             {placed(centreX, size.width), placed(centreY, size.height), size.width, size.height},
             overlay.replacementText,
             overlay.effectiveStyle()});
    }
    return active;
}

// Shrinks the font by 8 % a step until the widest paragraph and one line's height fit, or the
// floor is reached. A start of 40 has a floor of 14, and one of 20 a floor of 8. The floor size is
// returned unmeasured, so the caller must still cut long lines. Metrics are taken for `device`,
// whose resolution decides how many pixels a point size covers.
QFont fittedFont(const ActiveTextReplacement& replacement, double scale, double availableWidth,
                 double availableHeight, QPaintDevice* device) {
    const auto& style = replacement.style;
    const double startSize = std::max(8.0, finiteNonNegative(style.fontSize) * scale);
    QFont font = resolveDrawingFont(style.fontFamily, style.fontWeight, startSize);
    const double floor = std::max(8.0, 0.35 * startSize);
    if (!(startSize > floor)) return font;

    const QStringList paragraphs = paragraphsOf(replacement.text);
    const double allowedWidth = availableWidth + 0.5;
    const double allowedHeight = availableHeight + 0.5;
    double size = startSize;
    for (;;) {
        const QFontMetricsF metrics(font, device);
        double widest = 0;
        for (const QString& line : paragraphs)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (allowedWidth >= std::ceil(widest) && allowedHeight >= std::ceil(lineHeightOf(metrics)))
            return font;
        const double next = std::max(0.92 * size, floor);
        if (!(size > next)) return font;
        size = next;
        font.setPointSizeF(size);
        if (!(size > floor)) return font;
    }
}

void drawReplacement(const ActiveTextReplacement& replacement, QPainter& painter, double width,
                     double height) {
    const auto& r = replacement.region;
    const QRectF box(r.x * width, r.y * height, r.width * width, r.height * height);
    // Written so that NaN sizes fail the test too and draw nothing.
    if (!(box.width() >= 2 && box.height() >= 2)) return;
    const auto& style = replacement.style;
    const QColor textColor = drawingColor(style.textColor, style.textColor.a);
    // The colour's own alpha is ignored: the opacity alone says how much of the frame shows.
    const QColor boxColor = drawingColor(style.backgroundColor, style.backgroundOpacity);
    // Padding, corner radius and font size are all fractions of the frame height, so the look
    // holds at any resolution: padding 0.01 at 1080 is 10.8 pixels at the sides and 8.1 above and
    // below.
    const double padding = finiteNonNegative(style.padding * height);
    const double corner = std::min(finiteNonNegative(style.cornerRadius * height),
                                   0.45 * std::min(box.width(), box.height()));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(boxColor);
    painter.drawRoundedRect(box, corner, corner);

    const QRectF textBox = box.adjusted(padding, 0.75 * padding, -padding, -0.75 * padding);
    // With too little room left inside the padding the box is still painted, just without text.
    if (textBox.width() > 2 && textBox.height() > 2 && !replacement.text.empty()) {
        QFont font =
            fittedFont(replacement, height, textBox.width(), textBox.height(), painter.device());
        font.setHintingPreference(QFont::PreferNoHinting);
        // Measured afresh because the hinting preference has changed since the fit.
        const QFontMetricsF metrics(font, painter.device());
        const QStringList paragraphs = paragraphsOf(replacement.text);
        const double lineHeight = lineHeightOf(metrics);
        const double glyphHeight = metrics.ascent() + metrics.descent();
        const double textHeight = std::min(
            textBox.height(), std::ceil(lineHeight * static_cast<double>(paragraphs.size())));
        const double offset = std::max((textBox.height() - textHeight) / 2, 0.0);
        const double frameHeight = std::max(textHeight, glyphHeight);
        // Centred in the text box; text too tall for it keeps its bottom and overflows upwards.
        const double frameTop = textBox.bottom() - offset - frameHeight;

        painter.setFont(font);
        painter.setPen(textColor);
        for (int line = 0; line < paragraphs.size(); ++line) {
            const double top = frameTop + line * lineHeight;
            // Lines that would pass the bottom are dropped, but the first is always drawn. With
            // line height 20, glyph height 18 and room for 50, the third of three lines would end
            // at 58, so two are shown.
            if (line > 0 && top + glyphHeight > frameTop + frameHeight + 0.5) break;
            // The same half pixel of tolerance as in fittedFont, so a line that passed the fit is
            // not cut short.
            const QString shown =
                metrics.elidedText(paragraphs[line], Qt::ElideRight, textBox.width() + 0.5);
            painter.drawText(QPointF(textBox.left(), top + metrics.ascent()), shown);
        }
    }
    painter.restore();
}

void applyReplacements(PixelBuffer& buffer, const TimelineProject& project, double t) {
    const std::vector<ActiveTextReplacement> active = activeReplacements(project, t);
    if (active.empty()) return;
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.isEmpty() || width <= 0 || height <= 0) return;
    // The image borrows the buffer's memory without copying, so painting changes the frame itself
    // and the buffer must outlive the image.
    QImage image(buffer.data(), width, height, static_cast<qsizetype>(buffer.bytesPerRow()),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    // Must be set before any font is measured or drawn, as both take the resolution from this
    // image.
    image.setDotsPerMeterX(replacementDotsPerMeter);
    image.setDotsPerMeterY(replacementDotsPerMeter);
    QPainter painter(&image);
    if (!painter.isActive()) return;
    for (const auto& replacement : active) drawReplacement(replacement, painter, width, height);
}

}  // namespace vexelo::TimelineTextReplacementRenderer
