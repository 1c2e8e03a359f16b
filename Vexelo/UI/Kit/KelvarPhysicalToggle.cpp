/*
 * Implements a latching key on top of a shared body painter: the key supplies its metrics, its
 * animated state and a callback that paints the label. The checked state drives everything through
 * followState, whether it came from a click, from setChecked or from setOn. The free label
 * functions use one font and one measuring rule for size hints, for the check whether a title is
 * cut and for painting, so these must change together.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/KelvarToggleAccessibility.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The gap between the symbol and the title of a key.
constexpr double keyLabelSpacing = 6;

}  // namespace

int kelvarPhysicalControlHeight(KelvarPhysicalToggle::Size size) {
    // The conversion drops a fraction instead of rounding it, so the metric is expected to be a
    // whole number.
    return int(kelvarPhysicalControlMetrics(size).controlHeight);
}

QFont kelvarPhysicalKeyFont(const KelvarPhysicalControlMetrics& m) {
    QFont font = QApplication::font();
    // Qt takes pixel sizes as whole numbers, so the size is rounded: 12.5 becomes 13. Measuring
    // and drawing both get their font here, which keeps their widths in step.
    font.setPixelSize(int(std::lround(m.fontSize)));
    font.setWeight(QFont::DemiBold);
    return font;
}

// The natural size, with no limit from the space at hand. The gap counts only when symbol and
// title are both there: an icon frame of 16 and a title 40 wide make 16 + 6 + 40 = 62. An unknown
// symbol takes no room, and with no title either the result is 0 by 0.
QSizeF kelvarPhysicalKeyLabelSize(const QString& title, const QString& systemImage,
                                  const KelvarPhysicalControlMetrics& m) {
    const bool symbol = hasKelvarSymbol(systemImage);
    double width = symbol ? m.iconFrame : 0;
    double height = symbol ? m.iconFrame : 0;
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(kelvarPhysicalKeyFont(m));
        width += (symbol ? keyLabelSpacing : 0) + metrics.horizontalAdvance(title);
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

void paintKelvarPhysicalKeyLabel(QPainter& painter, const QRectF& rect, const QString& title,
                                 const QString& systemImage, const KelvarPhysicalControlMetrics& m,
                                 const QColor& color) {
    const QSizeF natural = kelvarPhysicalKeyLabelSize(title, systemImage, m);
    const bool symbol = hasKelvarSymbol(systemImage);
    // Centred; a title that does not fit is cut with an ellipsis, on one line.
    const double width = std::min(natural.width(), rect.width());
    // The left edge of the centred label. A natural width of 62 in a rect 50 wide is held to 50,
    // so the label starts at the rect's left edge.
    double x = rect.center().x() - width / 2;
    if (symbol) {
        // The symbol is centred in a square slot that may differ in size from the glyph, so the
        // title's start depends on iconFrame and not on iconSize.
        const QRectF frame(x, rect.center().y() - m.iconFrame / 2, m.iconFrame, m.iconFrame);
        const QRectF glyph(frame.center() - QPointF(m.iconSize / 2, m.iconSize / 2),
                           QSizeF(m.iconSize, m.iconSize));
        paintKelvarSymbol(painter, glyph, systemImage, color);
        x += m.iconFrame + keyLabelSpacing;
    }
    if (title.isEmpty()) return;
    const QFont font = kelvarPhysicalKeyFont(m);
    const QFontMetricsF metrics(font);
    // What remains for the title up to the label's right edge: in a label 50 wide, a slot of 16
    // and the gap of 6 leave 28. It turns negative when the label is narrower than slot and gap,
    // hence the floors of 0 below.
    const double room = rect.center().x() + width / 2 - x;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, rect.top(), std::max(0.0, room), rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(title, Qt::ElideRight, std::max(0.0, room)));
    painter.restore();
}

// Animated values, mark and description all start in the off state, matching a button that is
// still unchecked; followState later moves them together. With fillWidth the key takes spare
// width, otherwise it never grows beyond its sizeHint, and in both cases it may shrink to
// minimumSizeHint.
KelvarPhysicalToggle::KelvarPhysicalToggle(const QString& title, const QString& systemImage,
                                           Size size, bool fillWidth, QWidget* parent)
    : QAbstractButton(parent),
      m_systemImage(systemImage),
      m_size(size),
      m_fillWidth(fillWidth),
      m_on(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_hover(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_pressed(new KelvarAnimatedValue(
          0, [this] { update(); }, this)) {
    makeAccessibleToggleClick(this);
    setText(title);
    setCheckable(true);
    setObjectName(title);
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this, PointerCursorKind::pointingHand);
    setProperty("systemImage", systemImage);
    // Without a title, screen readers read the symbol's name.
    setAccessibleName(title.isEmpty() ? systemImage : title);
    setAccessibleDescription(tr("Off"));
    // A row narrower than the titles shrinks the key and cuts its title rather than being cut.
    setSizePolicy(fillWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    markKelvarPhysicalControl(this, 0);
    connect(this, &QAbstractButton::toggled, this, [this] { followState(); });
}

QSizeF KelvarPhysicalToggle::labelSize() const {
    const Metrics m = metrics();
    QSizeF label = kelvarPhysicalKeyLabelSize(text(), m_systemImage, m);
    // Widens a short label to a floor that depends on whether there is a title. With a minWidth of
    // 60, a label of 45 counts as 60, so keys with short titles come out equally wide.
    label.setWidth(std::max(label.width(), text().isEmpty() ? m.iconOnlyWidth : m.minWidth));
    return label;
}

QSize KelvarPhysicalToggle::sizeHint() const {
    const QSizeF key = kelvarPhysicalControlKeySize(metrics(), labelSize());
    // Rounded up, since a width of 80.2 cut to 80 could already cost the title its last letter.
    return {int(std::ceil(key.width())), int(std::ceil(key.height()))};
}

QSize KelvarPhysicalToggle::minimumSizeHint() const {
    // The symbol and an ellipsis stay; the rest of the title may go.
    const Metrics m = metrics();
    // A key with only a symbol has nothing to shorten, so it does not shrink below its hint.
    if (text().isEmpty()) return sizeHint();
    const QString least = QStringLiteral("\u2026");
    const QSizeF label = kelvarPhysicalKeyLabelSize(least, m_systemImage, m);
    // The floor of labelSize is left out here, so a key may become narrower than its minWidth
    // suggests. Taking the smaller width keeps this label from being wider than the full one, and
    // the height stays that of the full label.
    const QSizeF key = kelvarPhysicalControlKeySize(
        m, {std::min(label.width(), labelSize().width()), labelSize().height()});
    return {int(std::ceil(key.width())), int(std::ceil(key.height()))};
}

bool KelvarPhysicalToggle::isTitleCut() const {
    if (text().isEmpty()) return false;
    const Metrics m = metrics();
    const double room = width() - 2 * m.horizontalPadding;
    // Compares the natural label, without the minimum width, with the space between the paddings.
    // Half a pixel is tolerated for rounding: with a width of 100 and paddings of 10 the room is
    // 80, so 80.4 counts as whole and 80.6 as cut.
    return kelvarPhysicalKeyLabelSize(text(), m_systemImage, m).width() > room + 0.5;
}

void KelvarPhysicalToggle::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // A cut title is read whole in the tooltip, unless the key has help of its own.
    if (isTitleCut() && toolTip().isEmpty()) {
        setToolTip(text());
        // Remembers that the tooltip was put here, so that it can be cleared once the key is wide
        // enough again. Help that was set before the title was cut never raises this flag.
        m_titleTip = true;
    } else if (m_titleTip && !isTitleCut()) {
        setToolTip({});
        m_titleTip = false;
    }
}

void KelvarPhysicalToggle::setOn(bool on) {
    // Blocks toggled and with it the connection from the constructor, so the state is passed on by
    // the direct followState call.
    const QSignalBlocker blocker(this);
    setChecked(on);
    followState();
}

void KelvarPhysicalToggle::checkStateSet() {
    followState();
}

void KelvarPhysicalToggle::nextCheckState() {
    // The flip has to come first, as followState reads the new state. Qt does not call
    // checkStateSet for a setChecked made in here.
    QAbstractButton::nextCheckState();
    followState();
}

// Only the drawn value travels; the mark and the spoken description take the final state at once,
// so they can be ahead of the picture during the animation.
void KelvarPhysicalToggle::followState() {
    m_on->animateTo(isChecked() ? 1 : 0, KelvarControlAnimation::toggle());
    markKelvarPhysicalControl(this, isChecked() ? 1 : 0);
    setAccessibleDescription(isChecked() ? tr("On") : tr("Off"));
}

KelvarPhysicalControlBodyState KelvarPhysicalToggle::bodyState() const {
    // Filled by position: on, hover, press, enabled. The first three may lie between their rests
    // while an animation runs.
    return {m_on->value(), m_hover->value(), m_pressed->value(), isEnabled()};
}

void KelvarPhysicalToggle::enterEvent(QEnterEvent* event) {
    m_hover->animateTo(1, KelvarControlAnimation::hover());
    QAbstractButton::enterEvent(event);
}

void KelvarPhysicalToggle::leaveEvent(QEvent* event) {
    m_hover->animateTo(0, KelvarControlAnimation::hover());
    QAbstractButton::leaveEvent(event);
}

void KelvarPhysicalToggle::mousePressEvent(QMouseEvent* event) {
    // The base sets the down state that the next line reads, so a press it does not accept leaves
    // the key up.
    QAbstractButton::mousePressEvent(event);
    m_pressed->animateTo(isDown() ? 1 : 0, KelvarControlAnimation::press());
}

void KelvarPhysicalToggle::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    m_pressed->animateTo(isDown() ? 1 : 0, KelvarControlAnimation::press());
}

void KelvarPhysicalToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const KelvarPalette& theme = kelvarTheme(this);
    const Metrics m = metrics();
    // The key keeps a little room for its shadow below.
    const QRectF key = QRectF(rect()).adjusted(0, 0, 0, -1);
    // The body painter hands the callback a label rect and a colour, so the label follows the
    // body's state without working it out again. The callback holds references to locals and must
    // not outlive this call.
    paintKelvarPhysicalControlBody(
        painter, key, theme, m, KelvarPhysicalControlShape::roundedRectangle, bodyState(),
        [&](QPainter& p, const QRectF& labelRect, const QColor& color) {
            // The label sinks by up to 0.55 along with the on animation; halfway it is 0.275
            // lower.
            paintKelvarPhysicalKeyLabel(p, labelRect.translated(0, 0.55 * m_on->value()), text(),
                                        m_systemImage, m, color);
        });
    // Painted last, so the body cannot cover it. Its radius is one more than that of the well.
    if (kelvarShowsFocusRing(this))
        paintKelvarFocusRing(
            painter, key,
            kelvarPhysicalControlRadii(m, KelvarPhysicalControlShape::roundedRectangle).well + 1,
            theme);
}

}  // namespace vexelo
