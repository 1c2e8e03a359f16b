/*
 * Lays out, sizes and paints a tooltip bubble, and works out where it goes in the window. The
 * constructor runs the layout once and makes the widget larger than the bubble by a shadow margin
 * on each side; painting reuses the stored lines, so an animation step breaks no text again.
 * Positions passed in and out are those of the visible bubble, with the margin converted at the
 * boundary. Layout and painting must use the same font, or the stored size no longer fits the
 * lines.
 */
#include "Vexelo/UI/Hover/KelvarTooltipBubble.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/KelvarShadow.h"
#include "Vexelo/UI/Hover/KelvarTooltipState.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

// Room around the bubble for its shadow (blur 10, 4 points down).
constexpr int bubbleShadowMargin = 18;
constexpr double bubbleShadowBlur = 10;
constexpr double bubbleShadowDrop = 4;

// Breaks off at the second line, which takes everything from its start to the end of the text and
// is elided to the width, so at most two strings come back.
QStringList wrappedTooltipLines(const QString& text, double width, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A line has no length until its width is set, and the next createLine starts where this
        // one ended.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line holds the rest, cut off when it does not fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Uses the same wrap mode as wrappedTooltipLines so that both break at the same places, but counts
// every line instead of stopping at two.
int wrappedLineCount(const QString& text, double width, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

}  // namespace

double KelvarTooltipBubble::widthHoldingTwoLines(const QString& text, double width,
                                                 const QFont& font) {
    if (wrappedLineCount(text, width, font) <= 2) return width;
    // One line always holds it; between the two, the narrowest whole width that does.
    double fits = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    double cuts = width;
    // Bisection: `cuts` is a width that needs more than two lines, `fits` one that does not. From
    // 180 and 301 the first try is 240, and about seven layouts close the gap to one point.
    while (fits - cuts > 1) {
        const double middle = std::floor((fits + cuts) / 2);
        (wrappedLineCount(text, middle, font) <= 2 ? fits : cuts) = middle;
    }
    return fits;
}

KelvarTooltipBubble::Layout KelvarTooltipBubble::layoutFor(const QString& text,
                                                           std::optional<double> width,
                                                           const QFont& font) {
    const QFontMetricsF metrics(font);
    Layout layout;
    double textWidth = 0;
    if (width) {
        // A negative width from the caller counts as zero.
        textWidth = std::max(*width, 0.0);
        layout.lines = wrappedTooltipLines(text, textWidth, font);
        layout.cornerRadius = KelvarTooltipMetrics::wrappedCornerRadius;
    } else {
        textWidth = metrics.horizontalAdvance(text);
        layout.lines = {text};
    }
    // At least one line is counted, so an empty list still gets the height of a line of text.
    const int lineCount = std::max<int>(1, static_cast<int>(layout.lines.size()));
    // The first line takes the font height and each further one adds the line spacing, the same
    // step paintEvent moves down by.
    const double textHeight = metrics.height() + (lineCount - 1) * metrics.lineSpacing();
    // A width of 180 gives a bubble 196 wide with 8 of padding on each side. Rounding up here
    // keeps toSize in the constructor from rounding a fraction away.
    layout.size = QSizeF(std::ceil(textWidth + 2 * KelvarTooltipMetrics::horizontalPadding),
                         std::ceil(textHeight + 2 * KelvarTooltipMetrics::verticalPadding));
    // A capsule: the corner radius is as large as the shape allows.
    if (!width) layout.cornerRadius = layout.size.height() / 2;
    return layout;
}

KelvarTooltipBubble::KelvarTooltipBubble(const QString& text, std::optional<double> width,
                                         QWidget* parent)
    : QWidget(parent), m_text(text), m_width(width) {
    // The bubble can lie over its own view. If it took the pointer, the view would get a Leave and
    // the tooltip would close under a resting pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The corners and the shadow margin are left unpainted or translucent, so the window has to
    // show through them.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_layout = layoutFor(text, width, kelvarCaptionFont());
    resize(m_layout.size.toSize() + QSize(2 * bubbleShadowMargin, 2 * bubbleShadowMargin));
}

QRectF KelvarTooltipBubble::bubbleFrame() const {
    return QRectF(QPointF(x() + bubbleShadowMargin, y() + bubbleShadowMargin), m_layout.size);
}

// Only the position changes; the size stays as laid out. It is rounded to whole pixels before the
// margin comes off: 100.6 becomes 101, the widget goes to 83, and bubbleFrame reports 101.
void KelvarTooltipBubble::setBubbleFrame(const QPointF& topLeft) {
    move(static_cast<int>(std::lround(topLeft.x())) - bubbleShadowMargin,
         static_cast<int>(std::lround(topLeft.y())) - bubbleShadowMargin);
}

// Runs at each step of the fade, through the Qt property; update only queues a repaint.
void KelvarTooltipBubble::setPresentation(double presentation) {
    m_presentation = presentation;
    update();
}

void KelvarTooltipBubble::paintEvent(QPaintEvent*) {
    if (m_presentation <= 0) return;
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(m_presentation, 0.0, 1.0));
    const QRectF frame(QPointF(bubbleShadowMargin, bubbleShadowMargin), m_layout.size);
    const double scale = 0.98 + 0.02 * std::clamp(m_presentation, 0.0, 1.0);
    // The last translate applies to the points first: the bottom centre moves to the origin, the
    // scale acts there, and the first translate puts it back. At presentation 0.5 the scale is
    // 0.99.
    painter.translate(frame.center().x(), frame.bottom());
    painter.scale(scale, scale);
    painter.translate(-frame.center().x(), -frame.bottom());

    QPainterPath shape;
    // A wrapped bubble asks for a fixed radius, so it is capped at half the height to stay a valid
    // rounded shape when the font is small.
    const double radius = std::min(m_layout.cornerRadius, m_layout.size.height() / 2);
    shape.addRoundedRect(frame, radius, radius);
    drawKelvarShadow(painter, shape, QColor::fromRgbF(0, 0, 0, 0.28f), bubbleShadowBlur, 0,
                     bubbleShadowDrop);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.windowChrome, 0.96));
    painter.drawPath(shape);
    painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    painter.setFont(kelvarCaptionFont());
    painter.setPen(theme.textPrimary);
    const QFontMetricsF metrics(painter.font());
    const QRectF text = frame.adjusted(
        KelvarTooltipMetrics::horizontalPadding, KelvarTooltipMetrics::verticalPadding,
        -KelvarTooltipMetrics::horizontalPadding, -KelvarTooltipMetrics::verticalPadding);
    double top = text.top();
    for (const QString& line : m_layout.lines) {
        painter.drawText(QRectF(text.left(), top, text.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

// Centres the bubble on both axes unless a side is named; when opposite sides are both given,
// right and bottom win. For a view top at 200, top alignment and an offset of 36 put the bubble at
// 164.
QRectF kelvarTooltipFrame(const QRectF& view, const QSizeF& size, Qt::Alignment alignment,
                          double upwardOffset, const QRectF& window) {
    double x = view.center().x() - size.width() / 2;
    if (alignment & Qt::AlignLeft) x = view.left();
    if (alignment & Qt::AlignRight) x = view.right() - size.width();
    double y = view.center().y() - size.height() / 2;
    if (alignment & Qt::AlignTop) y = view.top();
    if (alignment & Qt::AlignBottom) y = view.bottom() - size.height();
    y -= upwardOffset;
    // Inside the window: the far edges first, so a bubble wider than the window keeps its start.
    x = std::max(std::min(x, window.right() - size.width()), window.left());
    // A view 10 points below the window's top would put the bubble at -26 with an offset of 36; it
    // is held at 0 and then covers part of the view.
    y = std::max(std::min(y, window.bottom() - size.height()), window.top());
    return QRectF(QPointF(x, y), size);
}

}  // namespace vexelo
