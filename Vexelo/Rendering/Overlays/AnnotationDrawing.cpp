/*
 * Draws timeline annotations with QPainter and measures the boxes they take. drawAnnotation and
 * annotationBoxSize both choose by the style type held in the annotation and, for every kind but
 * the spotlight, reach the same layOut function, so for one device and scale the measured box is
 * the drawn one. A layout makes the fonts, measures the text and adds scaled padding; the draw
 * function then places the box by its anchor, fills it and puts the text on top. A spotlight has
 * no layout: it dims the frame and clears a hole, with its measures taken as fractions of the
 * frame.
 */
#include "Vexelo/Rendering/Overlays/AnnotationDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>
#include <vector>

namespace vexelo::AnnotationRenderer {

namespace {

// The finite check comes first because std::clamp would pass a NaN through. Infinity also gives 0,
// not 1, while a finite 1.7 gives 1.
double unitComponent(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// The colour's r, g, b with alpha c.a × opacity.
QColor drawingColor(const TimelineRGBAColor& c, double opacity = 1) {
    return QColor::fromRgbF(
        static_cast<float>(unitComponent(c.r)), static_cast<float>(unitComponent(c.g)),
        static_cast<float>(unitComponent(c.b)), static_cast<float>(unitComponent(c.a * opacity)));
}

// One unwrapped line of text measured by its typographic bounds: the advance by ascent plus
// descent, so boxes do not change height with the letters they hold. Empty text takes no room.
struct AnnotationTextLine {
    QString text;
    QFont font;
    QColor color;
    double width = 0;
    double height = 0;
    // Distance from the top of the bounds down to the baseline, needed when the line is drawn.
    double ascent = 0;
};

// Font sizes are in points, and the device's resolution turns them into pixels, so the device must
// be the one that is drawn on or the box will not fit its text. Empty text returns before
// measuring and leaves all sizes at 0.
AnnotationTextLine makeTextLine(const std::string& text, const QFont& font, const QColor& color,
                                const QPaintDevice* device) {
    AnnotationTextLine line{QString::fromStdString(text), font, color};
    if (line.text.isEmpty()) return line;
    QFontMetricsF metrics(font, device);
    line.width = metrics.horizontalAdvance(line.text);
    line.ascent = metrics.ascent();
    line.height = metrics.ascent() + metrics.descent();
    return line;
}

// Draws the line so that its bounds start at `topLeft`.
void placeTextLine(QPainter& painter, const AnnotationTextLine& line, QPointF topLeft) {
    if (line.text.isEmpty()) return;
    painter.setFont(line.font);
    painter.setPen(line.color);
    // drawText takes the left end of the baseline, not the top left corner: a top of 100 with an
    // ascent of 15 puts the baseline at 115.
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + line.ascent), line.text);
}

// The text's own lines, at most `lineLimit` of them, each unwrapped, stacked a line spacing
// apart. One line keeps its typographic height; empty text takes no room.
struct AnnotationTextBlock {
    std::vector<AnnotationTextLine> lines;
    // Distance from one baseline to the next, including the font's leading, so it can exceed a
    // line's height.
    double lineSpacing = 0;
    double width = 0;
    double height = 0;
};

// lineLimit must be at least 1, because the height is read from the last line kept. Lines past the
// limit are dropped before measuring, so they do not widen the block.
AnnotationTextBlock makeTextBlock(const std::string& text, const QFont& font, const QColor& color,
                                  const QPaintDevice* device, int lineLimit) {
    AnnotationTextBlock block;
    if (text.empty()) return block;
    QStringList parts = QString::fromStdString(text).split(QLatin1Char('\n'));
    if (parts.size() > lineLimit) parts.erase(parts.begin() + lineLimit, parts.end());
    QFontMetricsF metrics(font, device);
    block.lineSpacing = metrics.lineSpacing();
    for (QString part : parts) {
        // Splitting at \n leaves the \r of a \r\n ending on the part, where it is no text to
        // measure or draw.
        if (part.endsWith(QLatin1Char('\r'))) part.chop(1);
        AnnotationTextLine line{part, font, color};
        line.width = part.isEmpty() ? 0 : metrics.horizontalAdvance(part);
        // A blank line adds no width but still gets its ascent and height, so a block that ends in
        // one has its full height.
        line.ascent = metrics.ascent();
        line.height = metrics.ascent() + metrics.descent();
        block.width = std::max(block.width, line.width);
        block.lines.push_back(std::move(line));
    }
    // The spacing counts only between lines: three lines of height 20 at spacing 24 take 20 + 2 ·
    // 24 = 68, with no leading after the last.
    block.height = block.lines.back().height + block.lineSpacing * double(block.lines.size() - 1);
    return block;
}

// Blank lines draw nothing, but their index still counts, so the lines after them keep their
// place.
void placeTextBlock(QPainter& painter, const AnnotationTextBlock& block, QPointF topLeft) {
    for (std::size_t i = 0; i < block.lines.size(); ++i)
        placeTextLine(painter, block.lines[i], topLeft + QPointF(0, block.lineSpacing * double(i)));
}

// Title cards and callouts show at most two of their text's lines, code snippets five.
constexpr int textLineLimit = 2;
constexpr int codeLineLimit = 5;

// The box of width × height whose anchor point lands on `at`.
QRectF anchoredBox(TimelineAnnotationAnchor anchor, QPointF at, double width, double height) {
    const TimelineAnnotationPoint unit = unitPoint(anchor);
    // unit is the anchor's place inside the box as a fraction of its size. With unit (0.5, 0.5), a
    // 40 × 20 box placed at (100, 50) starts at (80, 40).
    return QRectF(at.x() - unit.x * width, at.y() - unit.y * height, width, height);
}

// Radii beyond half the shorter side are cut to it, so a large radius gives a pill, not a
// self-crossing outline.
QPainterPath roundedBoxPath(const QRectF& box, double radius) {
    const double limit = std::min(box.width(), box.height()) / 2;
    // A 100 × 30 box cuts a radius of 50 to 15. The upper bound is kept at 0 or more because
    // std::clamp is undefined when its upper bound lies below its lower one, as a negative side
    // would cause.
    const double r = std::clamp(radius, 0.0, std::max(0.0, limit));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(box, r, r);
    return path;
}

// fillPath brings its own brush, so the painter's pen and brush are neither used nor changed.
void fillRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& color) {
    painter.fillPath(roundedBoxPath(box, radius), color);
}

// The sizes of a title card: its line and its padding; the box is the line grown by the padding.
struct TitleCardLayout {
    AnnotationTextBlock text;
    double padH = 0;
    double padV = 0;
    // The whole box with the padding on both sides, before it is placed by its anchor.
    QSizeF size;
};

// The font size and the padding both grow with s, so the card keeps its proportions from one frame
// size to another.
TitleCardLayout layOutTitleCard(const TitleCardStyle& style, const QPaintDevice* device, double s) {
    const QFont font = makeFont(style.fontFamily, style.fontWeight, style.fontSize * s);
    TitleCardLayout layout{
        makeTextBlock(style.text, font, drawingColor(style.textColor), device, textLineLimit),
        style.paddingH * s, style.paddingV * s};
    // Text of 200 × 24 with paddings 16 and 8 gives 232 × 40. Empty text leaves a box of the
    // padding alone.
    layout.size = QSizeF(layout.text.width + 2 * layout.padH, layout.text.height + 2 * layout.padV);
    return layout;
}

void drawTitleCard(const TitleCardStyle& style, TimelineAnnotationAnchor anchorKind,
                   QPainter& painter, QPointF anchor, double s) {
    // Nothing is kept between calls: the layout is measured again on each draw, so a changed
    // style, scale or device needs no invalidation.
    const TitleCardLayout layout = layOutTitleCard(style, painter.device(), s);
    const QRectF box = anchoredBox(anchorKind, anchor, layout.size.width(), layout.size.height());
    fillRoundedBox(painter, box, style.cornerRadius * s,
                   drawingColor(style.backgroundColor, style.backgroundOpacity));
    // Text goes on after the fill, which would otherwise cover it.
    placeTextBlock(painter, layout.text, box.topLeft() + QPointF(layout.padH, layout.padV));
}

struct CalloutLayout {
    AnnotationTextBlock text;
    double pad = 0;
    QSizeF size;
};

// The padding is a fixed 12 · s on all four sides and does not come from the style: at s = 2, text
// 100 wide gives a box of 100 + 2 · 24 = 148.
CalloutLayout layOutCallout(const CalloutStyle& style, const QPaintDevice* device, double s) {
    const QFont font = makeFont(style.fontFamily, style.fontWeight, style.fontSize * s);
    CalloutLayout layout{
        makeTextBlock(style.text, font, drawingColor(style.textColor), device, textLineLimit),
        12 * s};
    layout.size = QSizeF(layout.text.width + 2 * layout.pad, layout.text.height + 2 * layout.pad);
    return layout;
}

// width and height are those of the frame and serve only to place the arrow's target; the box
// itself depends on the text and s.
void drawCallout(const CalloutStyle& style, TimelineAnnotationAnchor anchorKind, QPainter& painter,
                 double width, double height, QPointF anchor, double s) {
    const CalloutLayout layout = layOutCallout(style, painter.device(), s);
    const double pad = layout.pad;
    const QRectF box = anchoredBox(anchorKind, anchor, layout.size.width(), layout.size.height());

    const double radius = style.cornerRadius * s;
    // The target is a point of the frame: animation offsets move the box, not where it points.
    // The line leaves the box at its outline: under a see-through box it would cross the text.
    const double lineWidth = style.lineWidth * s;
    // Zero must be kept out: a QPen of width 0 is cosmetic and would still draw a line one pixel
    // wide.
    if (lineWidth > 0 && std::isfinite(lineWidth)) {
        // The target is given in fractions of the frame: 0.5 on a width of 1920 is x = 960.
        const QPointF target(style.arrowTargetX * width, style.arrowTargetY * height);
        // The clip needs an outer shape, so this is the smallest rectangle holding both box and
        // target, grown by the line width to keep the stroke's sides. A box from x = 100 to 300, a
        // target at 500 and a line width of 4 give 96 … 504.
        const QRectF reach =
            QRectF(QPointF(std::min(box.left(), target.x()), std::min(box.top(), target.y())),
                   QPointF(std::max(box.right(), target.x()), std::max(box.bottom(), target.y())))
                .adjusted(-lineWidth, -lineWidth, lineWidth, lineWidth);
        QPainterPath outside;
        outside.addRect(reach);
        painter.save();
        // Leaves only the part of the reach outside the box. IntersectClip keeps a clip the caller
        // may have set, and the restore below is needed before the box is filled, since this clip
        // would cut the box and its text away.
        painter.setClipPath(outside.subtracted(roundedBoxPath(box, radius)), Qt::IntersectClip);
        QPen pen(drawingColor(style.lineColor), lineWidth);
        // A flat cap ends the line at the target; QPen's default square cap would run half the
        // line width past it.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Starting at the centre lets the line meet the outline on whichever side the target lies.
        // A target well inside the box leaves no line to see.
        painter.drawLine(box.center(), target);
        painter.restore();
    }
    fillRoundedBox(painter, box, radius,
                   drawingColor(style.backgroundColor, style.backgroundOpacity));
    placeTextBlock(painter, layout.text, box.topLeft() + QPointF(pad, pad));
}

struct CodeSnippetLayout {
    AnnotationTextBlock code;
    double padH = 0;
    double padV = 0;
    QSizeF size;
};

// The code's own lines, unwrapped and cut to five: the box takes the code's ideal size.
CodeSnippetLayout layOutCodeSnippet(const CodeSnippetStyle& style, const QPaintDevice* device,
                                    double s) {
    // Code takes the regular weight; only the family and the size come from the style.
    const QFont font =
        makeFont(style.fontFamily, TimelineAnnotationFontWeight::regular, style.fontSize * s);
    CodeSnippetLayout layout{
        makeTextBlock(style.code, font, drawingColor(style.textColor), device, codeLineLimit),
        style.paddingH * s, style.paddingV * s};
    // The width is that of the longest line kept, so a long sixth line does not widen the box.
    layout.size = QSizeF(layout.code.width + 2 * layout.padH, layout.code.height + 2 * layout.padV);
    return layout;
}

// Takes the same path as a title card, with the code's padding and the larger line limit coming
// from its own layout.
void drawCodeSnippet(const CodeSnippetStyle& style, TimelineAnnotationAnchor anchorKind,
                     QPainter& painter, QPointF anchor, double s) {
    const CodeSnippetLayout layout = layOutCodeSnippet(style, painter.device(), s);
    const QRectF box = anchoredBox(anchorKind, anchor, layout.size.width(), layout.size.height());
    fillRoundedBox(painter, box, style.cornerRadius * s,
                   drawingColor(style.backgroundColor, style.backgroundOpacity));
    placeTextBlock(painter, layout.code, box.topLeft() + QPointF(layout.padH, layout.padV));
}

struct StepCounterLayout {
    AnnotationTextLine number;
    AnnotationTextLine label;
    // Starts at (0, 0) and is used for its width and height only. Without a label it stays null,
    // so it adds nothing to the size.
    QRectF labelBounds;
    // Decides the gap and the label together, so a counter without a label is just the circle.
    bool labelCounts = false;
    double diameter = 0;
    QSizeF size;
};

StepCounterLayout layOutStepCounter(const StepCounterStyle& style, const QPaintDevice* device,
                                    double s) {
    const QFont numberFont = makeFont(style.fontFamily, style.fontWeight, style.numberFontSize * s);
    const QFont labelFont =
        makeFont(style.fontFamily, TimelineAnnotationFontWeight::regular, style.fontSize * s);
    StepCounterLayout layout;
    // The number is white whatever the style's text colour, which applies to the label only.
    layout.number =
        makeTextLine(std::to_string(style.stepNumber), numberFont, QColor(Qt::white), device);
    layout.label = makeTextLine(style.label, labelFont, drawingColor(style.textColor), device);
    // The number's longer side sets the circle, with 10 · s to spare at each end of it. At s = 1 a
    // number of 12 × 24 gives 44, and one of 40 × 24 gives 60.
    layout.diameter = 20 * s + std::max(layout.number.width, layout.number.height);
    const double gap = 4 * s;
    layout.labelCounts = !style.label.empty();
    if (layout.labelCounts)
        layout.labelBounds = QRectF(0, 0, layout.label.width, layout.label.height);
    // The wider of label and circle sets the width: at s = 1 a label of 90 × 14 under a circle of
    // 44 gives 90 × (44 + 14 + 4) = 90 × 62.
    layout.size =
        QSizeF(std::max(layout.labelBounds.width(), layout.diameter),
               layout.diameter + (layout.labelCounts ? layout.labelBounds.height() + gap : 0));
    return layout;
}

void drawStepCounter(const StepCounterStyle& style, TimelineAnnotationAnchor anchorKind,
                     QPainter& painter, QPointF anchor, double s) {
    const StepCounterLayout layout = layOutStepCounter(style, painter.device(), s);
    const double diameter = layout.diameter;
    const QRectF group = anchoredBox(anchorKind, anchor, layout.size.width(), layout.size.height());

    // The circle on top, the label under it.
    const double cx = group.center().x();
    // Measured from the top of the group, as the group's own centre lies lower when there is a
    // label.
    const double cy = group.top() + diameter / 2;
    QPainterPath circle;
    circle.addEllipse(QRectF(cx - diameter / 2, group.top(), diameter, diameter));
    painter.fillPath(circle, drawingColor(style.accentColor));
    // The number is centred by its measured bounds, ascent plus descent, so digits of different
    // shapes sit on the same baseline.
    placeTextLine(painter, layout.number,
                  QPointF(cx - layout.number.width / 2, cy - layout.number.height / 2));
    // Aligning the label to the bottom of the group leaves the 4 · s counted in the size as the
    // gap below the circle.
    if (layout.labelCounts)
        placeTextLine(painter, layout.label,
                      QPointF(cx - layout.labelBounds.width() / 2,
                              group.bottom() - layout.labelBounds.height()));
}

}  // namespace

// An empty family name keeps the application's default font, and Qt's font matching replaces a
// family that is not installed.
QFont makeFont(const std::string& family, TimelineAnnotationFontWeight weight, double size) {
    QFont font;
    if (!family.empty()) font.setFamilies({QString::fromStdString(family)});
    // Hinted glyphs snap to whole pixels, so text would take another share of a small frame
    // than of a large one.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt refuses a point size that is not above 0, so such a size, or one that is not finite,
    // becomes 12. Callers pass sizes already scaled, and the 12 is used as it is.
    font.setPointSizeF(size > 0 && std::isfinite(size) ? size : 12);
    // A new weight needs a case here; without one the font would keep the weight it was created
    // with.
    switch (weight) {
        case TimelineAnnotationFontWeight::regular:
            font.setWeight(QFont::Normal);
            break;
        case TimelineAnnotationFontWeight::medium:
            font.setWeight(QFont::Medium);
            break;
        case TimelineAnnotationFontWeight::semibold:
            font.setWeight(QFont::DemiBold);
            break;
        case TimelineAnnotationFontWeight::bold:
            font.setWeight(QFont::Bold);
            break;
        case TimelineAnnotationFontWeight::heavy:
            font.setWeight(QFont::ExtraBold);
            break;
    }
    return font;
}

// anchor is the point on the painter's surface where the annotation's own anchor lands. width and
// height are the frame's size and matter to callouts and spotlights only.
void drawAnnotation(const TimelineAnnotation& annotation, QPainter& painter, double width,
                    double height, QPointF anchor, double scale) {
    const TimelineAnnotationAnchor anchorKind = annotation.position.anchor;
    std::visit(
        [&](const auto& style) {
            using Style = std::decay_t<decltype(style)>;
            // The choice has to be if constexpr: each draw function takes its own style type, so
            // the calls in the other branches would not compile for this one.
            if constexpr (std::is_same_v<Style, TitleCardStyle>)
                drawTitleCard(style, anchorKind, painter, anchor, scale);
            else if constexpr (std::is_same_v<Style, LowerThirdStyle>)
                drawLowerThird(style, anchorKind, painter, anchor, scale);
            else if constexpr (std::is_same_v<Style, CalloutStyle>)
                drawCallout(style, anchorKind, painter, width, height, anchor, scale);
            else if constexpr (std::is_same_v<Style, CodeSnippetStyle>)
                drawCodeSnippet(style, anchorKind, painter, anchor, scale);
            else if constexpr (std::is_same_v<Style, StepCounterStyle>)
                drawStepCounter(style, anchorKind, painter, anchor, scale);
            else {
                // A style type added to the variant stops the build here until it has a branch
                // above.
                static_assert(std::is_same_v<Style, SpotlightStyle>, "every kind is drawn");
                // A spotlight gets no scale, because its measures are fractions of the frame and
                // grow with it.
                drawSpotlight(style, painter, anchor, width, height);
            }
        },
        annotation.kind.value);
}

namespace {

struct LowerThirdLayout {
    AnnotationTextLine title;
    AnnotationTextLine subtitle;
    bool subtitleCounts = false;
    double accentWidth = 0;
    double innerGap = 0;
    double lineGap = 0;
    // Height of the title, the gap and the subtitle without the padding, kept so the text can be
    // centred in the box.
    double blockHeight = 0;
    QSizeF size;
};

LowerThirdLayout layOutLowerThird(const LowerThirdStyle& style, const QPaintDevice* device,
                                  double s) {
    const QFont titleFont = makeFont(style.fontFamily, style.fontWeight, style.titleFontSize * s);
    const QFont subtitleFont = makeFont(style.fontFamily, TimelineAnnotationFontWeight::regular,
                                        style.subtitleFontSize * s);
    QColor subtitleColor = drawingColor(style.textColor);
    // Sets the subtitle's alpha outright; textColor lends it only red, green and blue.
    subtitleColor.setAlphaF(0.75f);
    LowerThirdLayout layout;
    layout.title = makeTextLine(style.title, titleFont, drawingColor(style.textColor), device);
    layout.subtitle = makeTextLine(style.subtitle, subtitleFont, subtitleColor, device);
    layout.accentWidth = 4 * s;
    layout.innerGap = 8 * s;
    layout.lineGap = 3 * s;
    const double padV = 10 * s;
    const double padRight = 16 * s;
    layout.subtitleCounts = !style.subtitle.empty();
    // The longer of the two lines sets the width, so neither runs into the right padding.
    const double textWidth =
        std::max(layout.title.width, layout.subtitleCounts ? layout.subtitle.width : 0.0);
    layout.blockHeight =
        layout.title.height + (layout.subtitleCounts ? layout.subtitle.height + layout.lineGap : 0);
    // There is no left padding, since the bar and the inner gap take that side. At s = 1, a title
    // of 200 × 30 over a subtitle of 150 × 18 gives a block of 30 + 18 + 3 = 51 and a box of 4 + 8
    // + 200 + 16 = 228 by 20 + 51 = 71.
    layout.size = QSizeF(layout.accentWidth + layout.innerGap + textWidth + padRight,
                         2 * padV + layout.blockHeight);
    return layout;
}

}  // namespace

// Paints from back to front: background, accent bar, then text. The corner radius is a fixed 8 ·
// s.
void drawLowerThird(const LowerThirdStyle& style, TimelineAnnotationAnchor anchorKind,
                    QPainter& painter, QPointF anchor, double s) {
    const LowerThirdLayout layout = layOutLowerThird(style, painter.device(), s);
    const double accentWidth = layout.accentWidth;
    const QRectF box = anchoredBox(anchorKind, anchor, layout.size.width(), layout.size.height());
    fillRoundedBox(painter, box, 8 * s,
                   drawingColor(style.backgroundColor, style.backgroundOpacity));

    // The bar stands on the box's bottom inset; when the box is too short it grows upward.
    const double barInset = 4 * s;
    // A box 71 high at s = 1 gets a bar of 63, leaving 4 free above and below.
    const double barHeight = std::max(box.height() - 8 * s, accentWidth);
    painter.fillRect(
        QRectF(box.left(), box.bottom() - barInset - barHeight, accentWidth, barHeight),
        drawingColor(style.accentColor));

    const double textX = box.left() + accentWidth + layout.innerGap;
    // Centring gives back the vertical padding of the layout: (71 − 51) / 2 = 10 at s = 1.
    const double blockTop = box.top() + (box.height() - layout.blockHeight) / 2;
    placeTextLine(painter, layout.title, QPointF(textX, blockTop));
    if (layout.subtitleCounts)
        placeTextLine(painter, layout.subtitle,
                      QPointF(textX, blockTop + layout.title.height + layout.lineGap));
}

// Pass the device and scale that will be used for drawing, or the text may measure differently. A
// callout's size covers its box, not the line to its target. A spotlight gives the invalid
// QSizeF(), whose sides are −1.
QSizeF annotationBoxSize(const TimelineAnnotation& annotation, QPaintDevice* device, double width,
                         double scale) {
    return std::visit(
        [&](const auto& style) {
            using Style = std::decay_t<decltype(style)>;
            // Each branch must return a QSizeF, because std::visit needs one result type for all
            // alternatives.
            if constexpr (std::is_same_v<Style, TitleCardStyle>)
                return layOutTitleCard(style, device, scale).size;
            else if constexpr (std::is_same_v<Style, LowerThirdStyle>)
                return layOutLowerThird(style, device, scale).size;
            else if constexpr (std::is_same_v<Style, CalloutStyle>)
                return layOutCallout(style, device, scale).size;
            else if constexpr (std::is_same_v<Style, CodeSnippetStyle>)
                return layOutCodeSnippet(style, device, scale).size;
            else if constexpr (std::is_same_v<Style, StepCounterStyle>)
                return layOutStepCounter(style, device, scale).size;
            else
                return QSizeF();
        },
        annotation.kind.value);
}

QPainterPath spotlightHolePath(const SpotlightStyle& style, const QRectF& hole) {
    if (style.shape == TimelineSpotlightShape::ellipse) {
        QPainterPath path;
        path.addEllipse(hole);
        return path;
    }
    // cornerRadius is a fraction of the hole's shorter side, not a length: 0.25 on a hole of 400 ×
    // 200 gives 50. From 0.5 on the shape is a pill, as roundedBoxPath cuts the rest.
    const double radius = std::max(0.0, std::min(hole.width(), hole.height()) * style.cornerRadius);
    return roundedBoxPath(hole, radius);
}

void drawSpotlight(const SpotlightStyle& style, QPainter& painter, QPointF anchor, double width,
                   double height) {
    // The hole is at least one pixel each way, so its path is never empty. With 1.0 as the first
    // argument, a NaN product also gives 1, since the comparison with it is false.
    const double holeWidth = std::max(1.0, width * style.width);
    const double holeHeight = std::max(1.0, height * style.height);
    // The hole is centred on the anchor point; the annotation's anchor kind plays no part here.
    const QRectF hole(anchor.x() - holeWidth / 2, anchor.y() - holeHeight / 2, holeWidth,
                      holeHeight);
    const QPainterPath holePath = spotlightHolePath(style, hole);

    // Clearing the hole also erases the overlays drawn before, so the video shows through.
    painter.save();
    painter.fillRect(QRectF(0, 0, width, height), drawingColor(style.dimColor, style.dimOpacity));
    // Clear makes the covered pixels transparent whatever the brush, so the black only has to be
    // opaque. The surface needs an alpha channel for this to show what lies below, and the mode
    // must be restored before the strokes that follow.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(holePath, Qt::black);
    painter.restore();

    const double shorterSide = std::min(width, height);
    // Taken from the shorter side, so portrait and landscape frames of the same size get the same
    // softness: 0.05 of 1080 is 54 pixels.
    const double feather = style.feather * shorterSide;
    if (style.dimOpacity > 0 && feather > 0.5) {
        // Clipped to the hole, only the inner half of each stroke shows: the dimming fades
        // into the hole's edge.
        painter.save();
        painter.setClipPath(holePath, Qt::IntersectClip);
        // Runs from the widest, faintest stroke to the narrowest, strongest one. With a feather of
        // 54 the first reaches about 24 pixels into the hole at 1/64 of the full strength and the
        // last under 7 at all of it; as they overlap, the dimming builds up towards the outline.
        for (int i = 1; i <= 8; ++i) {
            const double step = i / 8.0;
            // The square makes the outer strokes much weaker than the inner ones: halfway, at i =
            // 4, the factor is 0.45 · 0.25 ≈ 0.11.
            const double alpha = style.dimColor.a * style.dimOpacity * 0.45 * step * step;
            QColor color = drawingColor(style.dimColor);
            // This replaces the colour's alpha, which is why dimColor.a is already part of the
            // product above.
            color.setAlphaF(static_cast<float>(unitComponent(alpha)));
            QPen pen(color, feather * (0.25 + 0.75 * (8 - i) / 8.0));
            painter.strokePath(holePath, pen);
        }
        painter.restore();
    }

    // Drawn last so the outline lies over both the dimming and the feather.
    if (style.strokeEnabled && style.strokeOpacity > 0 && style.strokeWidth > 0) {
        painter.save();
        // strokeWidth is a fraction of the shorter side, 0.004 of 1080 being 4.32 pixels, and
        // never falls below one pixel. The stroke is centred on the outline, so half of it lies
        // inside the hole.
        painter.strokePath(holePath, QPen(drawingColor(style.strokeColor, style.strokeOpacity),
                                          std::max(1.0, shorterSide * style.strokeWidth)));
        painter.restore();
    }
}

// Measures with makeTextLine, as the step counter's layout does, so the same font, scale and
// device give the same label size. Colour has no effect on it, hence the empty QColor. No label
// gives a null rectangle.
QRectF measureStepLabel(const StepCounterStyle& style, const QFont& labelFont,
                        const QPainter& painter) {
    if (style.label.empty()) return QRectF();
    const AnnotationTextLine line =
        makeTextLine(style.label, labelFont, QColor(), painter.device());
    return QRectF(0, 0, line.width, line.height);
}

}  // namespace vexelo::AnnotationRenderer
