/*
 * Supplies the small painted widgets and helpers that the assistant's views are built from: text
 * blocks, surfaces, chips, pills, symbol buttons, a spinner and a progress bar. Colours are held
 * as roles, pointers to members of the palette, and looked up while painting, so a repaint is
 * enough to show another theme; the scroll bar rebuilds its style sheet instead. Setters that can
 * change a widget's size also renew its size or geometry, while the others only repaint. Text that
 * wraps is laid out once per width, and measuring and painting share that result.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QColor roleColor(const QWidget* widget, TimelineAssistantColorRole role, double opacity) {
    // `role` names a palette member, so the colour comes from the widget's current theme at each
    // call.
    return kelvarColorAtOpacity(kelvarTheme(widget).*role, opacity);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill,
                  std::optional<QColor> stroke) {
    // Half a pixel in on each side keeps a 1-pixel outline inside the widget. At a height of 20
    // the shape is 19 high and its ends have a radius of 9.5.
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    painter.setPen(stroke ? QPen(*stroke, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

// A symbol's artwork fills its square, a glyph of the same size does not quite.
double symbolSide(double points, const QWidget* widget) {
    // The size counts as pixels at 96 dpi and scales from there: 12 points give 13.2 at 96 dpi and
    // 26.4 at 192.
    return points * widget->logicalDpiY() / 96.0 * 1.1;
}

}  // namespace

QFont assistantFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont assistantCaptionFont(QFont::Weight weight) {
    QFont font = kelvarCaptionFont();
    font.setWeight(weight);
    return font;
}

QLabel* makeAssistantLabel(const QString& text, const QFont& font, TimelineAssistantColorRole role,
                           double opacity, bool wrap, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    bindKelvarLabelColor(label, role, opacity);
    return label;
}

// Puts zero-width spaces into a text that holds an overlong run, so that it can wrap inside the
// run. The result is for display only: it is longer than the input, so positions in one do not fit
// the other.
QString assistantBreakableText(const QString& text) {
    constexpr qsizetype longRun = 80;
    // Close together, so a wrapped line ends within a few characters of the width.
    constexpr qsizetype step = 4;
    qsizetype run = 0;
    bool anyLong = false;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        // A run of 80 passes unchanged and one of 81 triggers the breaks. The breaks then go into
        // the whole text, its short words included.
        if (run > longRun) {
            anyLong = true;
            break;
        }
    }
    if (!anyLong) return text;
    QString out;
    out.reserve(text.size() + text.size() / step + 1);
    run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A break already present restarts the count, so it is not doubled.
        if (c.isSpace() || c == QChar(0x200B)) {
            run = 0;
        } else if (run >= step && !c.isLowSurrogate() && c.category() != QChar::Mark_NonSpacing) {
            // "abcdefghij" becomes abcd, efgh and ij. A break never goes before a low surrogate or
            // a combining mark, which would part it from its base; the run grows past 4 until a
            // character that may follow a break.
            out += QChar(0x200B);
            run = 0;
        }
        out += c;
        if (!c.isSpace() && c != QChar(0x200B)) ++run;
    }
    return out;
}

TimelineAssistantScrollBar::TimelineAssistantScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent) {
    setAccessibleName(QStringLiteral("Conversation scroll bar"));
    applyTheme();
}

void TimelineAssistantScrollBar::applyTheme() {
    const QString knob = kelvarTheme(this).scrollerKnob.name(QColor::HexArgb);
    // Setting a style sheet makes Qt style the widget again, so it is done only when the colour
    // differs. The name is stored first, so a call that comes back in during setStyleSheet ends
    // here.
    if (knob == m_knob) return;
    m_knob = knob;
    setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; "
                       "min-height: 24px; margin: 0 2px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(knob));
}

bool TimelineAssistantScrollBar::event(QEvent* event) {
    // The theme is looked up through the widget, so showing it or giving it another parent checks
    // the colour again, as a theme change does.
    if (event->type() == kelvarThemeChangeEventType() || event->type() == QEvent::Show ||
        event->type() == QEvent::ParentChange)
        applyTheme();
    return QScrollBar::event(event);
}

void makeAssistantScrollAreaClear(QAbstractScrollArea* area) {
    // The area and its viewport are separate widgets with their own palettes; clearing one would
    // leave the other's background.
    for (QWidget* w : {static_cast<QWidget*>(area), area->viewport()}) {
        QPalette colors = w->palette();
        colors.setColor(QPalette::Window, Qt::transparent);
        colors.setColor(QPalette::Base, Qt::transparent);
        w->setPalette(colors);
        w->setAutoFillBackground(false);
    }
}

void retireAssistantWidget(QWidget* widget) {
    // Hidden and unparented, the widget leaves its parent's view and layout at once. The deletion
    // waits for the event loop, so a widget can be retired from within its own signal. Callers
    // must drop their pointers to it.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

TimelineAssistantTextBlock::TimelineAssistantTextBlock(QString text, QFont font,
                                                       TimelineAssistantColorRole role,
                                                       std::optional<int> maximumLines,
                                                       QWidget* parent)
    : QWidget(parent),
      m_text(std::move(text)),
      m_font(std::move(font)),
      m_role(role),
      m_maximumLines(maximumLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text is painted by hand, so assistive tools learn it from this name, which stays whole
    // when the shown lines are cut.
    setAccessibleName(m_text);
}

void TimelineAssistantTextBlock::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    // The stored lines are keyed by width alone; kept, they would show the old text.
    m_laid.reset();
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

// Breaks the text into the lines to show at `width` and keeps the result for one width. The
// reference holds until the text changes or another width is laid out, so don't keep it across
// such a call.
const TimelineAssistantTextBlock::Laid& TimelineAssistantTextBlock::layOut(int width) const {
    if (m_laid && m_laid->first == width) return m_laid->second;
    Laid laid;
    const QFontMetrics metrics(m_font);
    const int lineWidth = std::max(1, width);
    // A block of a few lines never shows more than a few hundred characters a line: a long text
    // (a planner's summary) is not laid out past them.
    const QString text =
        assistantBreakableText(m_maximumLines ? m_text.left(*m_maximumLines * 400 + 1) : m_text);
    // QTextLayout does not break at a newline character, so each paragraph gets a layout of its
    // own. An empty paragraph still gives one line, which keeps blank lines visible.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], m_font);
        // A long word (a path, an address) breaks anywhere rather than running out of the view.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // This is the step that fits text into the line; its start and length mean nothing
            // before it.
            line.setLineWidth(lineWidth);
            // A line beyond the limit proves that there is more text. With a limit of 2, the third
            // line sets `cut` and is not kept.
            if (m_maximumLines && int(laid.lines.size()) == *m_maximumLines) {
                laid.cut = true;
                break;
            }
            laid.lines.push_back(paragraphs[p].mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (laid.cut) break;
        // The limit can also be reached exactly at a paragraph's end, where the loop above sees no
        // extra line. For "a", "b", "c" on three lines and a limit of 2, the cut is found here
        // after "b".
        if (m_maximumLines && int(laid.lines.size()) == *m_maximumLines &&
            p + 1 < paragraphs.size()) {
            laid.cut = true;
            break;
        }
    }
    // The mark is added even when the last line has room, to show that text is missing; elidedText
    // then shortens the line if the mark made it too wide.
    if (laid.cut && !laid.lines.empty())
        laid.lines.back() = metrics.elidedText(laid.lines.back() + QStringLiteral("\u2026"),
                                               Qt::ElideRight, lineWidth);
    m_laid.emplace(width, std::move(laid));
    return m_laid->second;
}

int TimelineAssistantTextBlock::shownLineCount() const {
    return int(layOut(width()).lines.size());
}

int TimelineAssistantTextBlock::heightForWidth(int width) const {
    // At least one line, so the block never collapses to nothing. Three lines at a spacing of 14
    // give 42.
    const int lines = std::max<int>(1, int(layOut(width).lines.size()));
    return lines * QFontMetrics(m_font).lineSpacing();
}

QSize TimelineAssistantTextBlock::sizeHint() const {
    const int natural = QFontMetrics(m_font).horizontalAdvance(m_text) + 1;
    // The preferred width stops at 320 and longer text wraps: 200 pixels of text ask for 201,
    // while 900 ask for 320 and more lines. A layout may still give more.
    const int w = std::min(natural, 320);
    return {w, heightForWidth(w)};
}

QSize TimelineAssistantTextBlock::minimumSizeHint() const {
    return {16, QFontMetrics(m_font).lineSpacing()};
}

void TimelineAssistantTextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(roleColor(this, m_role, 1));
    // The same spacing as in heightForWidth, so the painted lines fill exactly the height that was
    // asked for.
    const int spacing = QFontMetrics(m_font).lineSpacing();
    const Laid& laid = layOut(width());
    for (std::size_t i = 0; i < laid.lines.size(); ++i)
        painter.drawText(QRect(0, int(i) * spacing, width(), spacing),
                         Qt::AlignLeft | Qt::AlignVCenter, laid.lines[i]);
}

TimelineAssistantSurface::TimelineAssistantSurface(Look look, QWidget* parent)
    : QWidget(parent), m_look(look) {}

void TimelineAssistantSurface::setLook(Look look) {
    m_look = look;
    // The look has no part in the size, so a repaint is enough.
    update();
}

void TimelineAssistantSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A capsule ignores the corner radius and rounds by half its height.
    const double radius = m_look.capsule ? shape.height() / 2 : m_look.cornerRadius;
    painter.setBrush(roleColor(this, m_look.fill, m_look.fillOpacity));
    painter.setPen(m_look.stroke ? QPen(roleColor(this, *m_look.stroke, m_look.strokeOpacity), 1)
                                 : Qt::NoPen);
    painter.drawRoundedRect(shape, radius, radius);
}

TimelineAssistantValueChip::TimelineAssistantValueChip(QString label, QString value,
                                                       QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_value(std::move(value)) {
    // Always as wide as its whole value: a row of chips wraps instead of cutting one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_label + QStringLiteral(": ") + m_value);
}

void TimelineAssistantValueChip::setValue(const QString& value) {
    if (value == m_value) return;
    m_value = value;
    setAccessibleName(m_label + QStringLiteral(": ") + m_value);
    // The chip's width follows its value, so the layout must ask for the size again.
    updateGeometry();
    update();
}

QFont TimelineAssistantValueChip::valueFont() {
    QFont font = assistantFont(10, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

int TimelineAssistantValueChip::textWidth(const QFont& font, const QString& text) {
    // Rounded up with a pixel to spare, so that fractions never cause a cut: 41.2 gives 43.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

QString TimelineAssistantValueChip::shownValue() const {
    const QFont labelFont = assistantFont(9, QFont::DemiBold);
    // 22 is the left edge 8, the gap 6 and the right edge 8 from sizeHint; change them together
    // here, there and in paintEvent. A label of 30 and a value of 43 ask for 95, and 95 - 30 - 22
    // leaves 43, so the whole value shows.
    const int room = std::max(0, width() - textWidth(labelFont, m_label) - 22);
    if (room >= textWidth(valueFont(), m_value)) return m_value;
    return QFontMetrics(valueFont()).elidedText(m_value, Qt::ElideRight, room);
}

QSize TimelineAssistantValueChip::sizeHint() const {
    const QFontMetrics labelMetrics(assistantFont(9, QFont::DemiBold));
    const QFontMetrics valueMetrics(valueFont());
    const int width = 8 + textWidth(assistantFont(9, QFont::DemiBold), m_label) + 6 +
                      textWidth(valueFont(), m_value) + 8;
    const int height = 5 + std::max(labelMetrics.height(), valueMetrics.height()) + 5;
    return {width, height};
}

QSize TimelineAssistantValueChip::minimumSizeHint() const {
    return sizeHint();
}

void TimelineAssistantValueChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    paintCapsule(painter, rect(), kelvarColorAtOpacity(theme.surfacePrimary, 0.55),
                 kelvarColorAtOpacity(theme.controlBorder, 0.35));
    const QFont labelFont = assistantFont(9, QFont::DemiBold);
    const QFont value = valueFont();
    const int labelWidth = textWidth(labelFont, m_label);
    painter.setFont(labelFont);
    painter.setPen(theme.textMuted);
    painter.drawText(QRect(8, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    painter.setFont(value);
    painter.setPen(theme.textPrimary);
    const int room = std::max(0, width() - labelWidth - 22);
    // No eliding within the rect: shownValue already fits it.
    painter.drawText(QRect(8 + labelWidth + 6, 0, room, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shownValue());
}

TimelineAssistantStatusPill::TimelineAssistantStatusPill(QString text,
                                                         TimelineAssistantColorRole tint,
                                                         QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_tint(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

void TimelineAssistantStatusPill::setText(const QString& text, TimelineAssistantColorRole tint) {
    if (text == m_text && tint == m_tint) return;
    m_text = text;
    m_tint = tint;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize TimelineAssistantStatusPill::sizeHint() const {
    const QFontMetrics metrics(assistantFont(9, QFont::DemiBold));
    // The edges of 8 and 4 appear only here, since the text is painted centred in the whole rect.
    return {8 + metrics.horizontalAdvance(m_text) + 8, 4 + metrics.height() + 4};
}

void TimelineAssistantStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    paintCapsule(painter, rect(), kelvarColorAtOpacity(theme.surfacePrimary, 0.6),
                 kelvarColorAtOpacity(theme.*m_tint, 0.25));
    painter.setFont(assistantFont(9, QFont::DemiBold));
    painter.setPen(theme.*m_tint);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

TimelineAssistantSymbolButton::TimelineAssistantSymbolButton(Look look,
                                                             const QString& accessibleName,
                                                             QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)) {
    setAccessibleName(accessibleName);
    // Reachable by the Tab key, while a mouse press leaves the focus where it was, for example in
    // a text being typed.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    new PointerCursorModifier(this, PointerCursorKind::pointingHand);
}

void TimelineAssistantSymbolButton::setLook(const Look& look) {
    if (look == m_look) return;
    m_look = look;
    // The side may have changed, and the size is fixed, so it must be set again.
    setFixedSize(sizeHint());
    update();
}

QSize TimelineAssistantSymbolButton::sizeHint() const {
    const int side = int(std::ceil(m_look.side));
    return {side, side};
}

void TimelineAssistantSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill and the outline are independent, and the outline is drawn second so that the fill
    // does not cover it.
    if (m_look.circleFill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(roleColor(this, *m_look.circleFill, m_look.circleFillOpacity));
        painter.drawEllipse(bounds);
    }
    if (m_look.circleStroke) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(roleColor(this, *m_look.circleStroke, m_look.circleStrokeOpacity), 1));
        painter.drawEllipse(bounds);
    }
    // The symbol is sized by its points and centred; the button's side does not scale it.
    const double side = symbolSide(m_look.symbolPoints, this);
    const QRectF symbolRect(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QColor color = roleColor(this, m_look.color, 1);
    // Disabling dims the symbol only; the circle keeps its colours.
    if (!isEnabled()) color = kelvarColorAtOpacity(color, 0.4);
    paintKelvarSymbol(painter, symbolRect, m_look.symbol, color);
}

TimelineAssistantSymbolView::TimelineAssistantSymbolView(QString symbol, double points,
                                                         TimelineAssistantColorRole role,
                                                         QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_points(points), m_role(role) {
    // Rounded up so that the square holds the whole symbol: 12 points at 96 dpi are 13.2, so the
    // side is 14.
    const int side = int(std::ceil(symbolSide(points, this)));
    setFixedSize(side, side);
}

void TimelineAssistantSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintKelvarSymbol(painter, rect(), m_symbol, roleColor(this, m_role, 1));
}

QPushButton* makeAssistantCardButton(const QString& title, const QString& accessibleName,
                                     QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(accessibleName);
    button->setFont(assistantFont(10));
    applyKelvarSecondaryButtonLook(button);
    return button;
}

TimelineAssistantSpinner::TimelineAssistantSpinner(QWidget* parent)
    : QWidget(parent), m_turn(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    // -1 repeats without end, one turn in 900 ms, so only hideEvent stops it.
    m_turn->setLoopCount(-1);
    // The value is not passed on: paintEvent reads the angle from the animation itself.
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void TimelineAssistantSpinner::showEvent(QShowEvent*) {
    // Running only while shown keeps a hidden spinner from waking the event loop.
    m_turn->start();
}

void TimelineAssistantSpinner::hideEvent(QHideEvent*) {
    m_turn->stop();
}

void TimelineAssistantSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = kelvarTheme(this).focusRing;
    // The 2-pixel pen reaches 1 pixel beyond the ring, so an inset of 1.5 keeps it inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(kelvarColorAtOpacity(tint, 0.25), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(tint, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree, counter-clockwise; the minus sign turns the arc
    // clockwise. At 90 degrees the start is -1440, and the arc spans 100 degrees.
    const int start = int(-m_turn->currentValue().toDouble() * 16);
    painter.drawArc(ring, start, 100 * 16);
}

TimelineAssistantProgressBar::TimelineAssistantProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimelineAssistantProgressBar::setProgress(double progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    update();
}

void TimelineAssistantProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF track = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.textMuted, 0.25));
    painter.drawRoundedRect(track, 2, 2);
    // The progress is stored as given and limited here. A value that is not finite counts as 0,
    // since clamp would let NaN through; 1.2 fills the bar, and 0.35 of a 200-pixel track is 70.
    const double fraction = std::isfinite(m_progress) ? std::clamp(m_progress, 0.0, 1.0) : 0.0;
    if (fraction <= 0) return;
    painter.setBrush(theme.focusRing);
    painter.drawRoundedRect(
        QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
}

}  // namespace vexelo
