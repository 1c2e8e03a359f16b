/*
 * Draws four themed widgets by hand with QPainter: a panel, a text chip, an on/off switch and a
 * reset button. Their paint handlers read the palette through kelvarTheme(this) at every repaint,
 * so no widget here stores colours. Shadows are painted inside the widget's own rectangle, which
 * is why the size and geometry methods set aside margins that the paint code then takes off again;
 * the two sides must change together. The switch holds a 0 to 1 animated value that drives its
 * knob, colours and shadow, while the other three switch between states at once.
 */
#include "Vexelo/UI/Kit/KelvarPanels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <cmath>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The panel keeps this much of its widget for its shadows: the wide one falls 8 below it.
constexpr double panelShadowSide = 6;
constexpr double panelShadowTop = 2;
constexpr double panelShadowBottom = 10;

// The switch's own ease-in-out curve.
KelvarAnimationCurve switchCurve() {
    return {150, QEasingCurve(QEasingCurve::InOutQuad)};
}

// The application's font family at a fixed 11 pixels. KelvarChip stores it with setFont, so
// sizeHint and paintEvent both read it back through font() and measure and draw alike.
QFont chipFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

// Linear mix without clamping: t = 0 gives a, t = 1 gives b, and a blend of 4 and 8 at 0.5 gives
// 6. A t outside 0 to 1 runs past the ends.
double switchBlend(double a, double b, double t) {
    return a + (b - a) * t;
}

// Mixes the four channels one by one, alpha included, so two colours of different opacity fade
// into each other without a jump.
QColor switchMix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(switchBlend(a.redF(), b.redF(), t)), float(switchBlend(a.greenF(), b.greenF(), t)),
        float(switchBlend(a.blueF(), b.blueF(), t)), float(switchBlend(a.alphaF(), b.alphaF(), t)));
}

}  // namespace

KelvarPanel::KelvarPanel(double cornerRadius, QWidget* parent)
    : QWidget(parent), m_cornerRadius(cornerRadius) {
    // A layout installed on the panel honours these margins, which keeps the children on the
    // painted surface and off the strip left for the shadow. They are the same four insets that
    // panelRect takes off.
    setContentsMargins(int(panelShadowSide), int(panelShadowTop), int(panelShadowSide),
                       int(panelShadowBottom));
}

// A widget of 200 by 100 gives a panel at (6, 2) that measures 188 by 88. The paint callback below
// applies the same insets to its own bounds, so a change here has to be made there too.
QRectF KelvarPanel::panelRect() const {
    return QRectF(rect()).adjusted(panelShadowSide, panelShadowTop, -panelShadowSide,
                                   -panelShadowBottom);
}

namespace {

// The panel's shadows, surfaces and outline for a panel of `panel` inside `bounds`.
void paintPanel(QPainter& painter, const QRectF& panel, double cornerRadius,
                const KelvarPalette& theme) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = kelvarContinuousRoundedRect(panel, cornerRadius);
    // Both shadows go down before the surfaces, which then cover the part of them that lies under
    // the panel.
    kelvarDrawRoundedRectShadow(painter, panel, cornerRadius,
                                {kelvarColorAtOpacity(theme.shadowColor, 0.18), 1, QPointF(0, 1)});
    kelvarDrawRoundedRectShadow(painter, panel, cornerRadius,
                                {kelvarColorAtOpacity(theme.shadowColor, 0.34), 18, QPointF(0, 8)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, 0.94));
    painter.drawPath(shape);
    // A second, faint coat of the other surface colour over the first, so the panel's final tone
    // depends on both theme colours.
    painter.setBrush(kelvarColorAtOpacity(theme.surfaceSecondary, 0.22));
    painter.drawPath(shape);
    // A pen is centred on its path, so half of this 0.5 line falls outside the panel's edge.
    painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.18), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// From the panel's edge to where its rows and columns no longer change: the corner, and the
// larger shadow's room, blur and offset.
constexpr int panelSliceReach(double cornerRadius) {
    // The default radius of 12 gives int(15.36) = 15, plus 68, so 83. paintEvent adds the shadow
    // insets to that, for slices of 89 left and right, 85 at the top and 93 at the bottom. A
    // larger blur or offset in paintPanel needs a larger reach here, or the changing part of the
    // shadow would run into the stretch where nothing is meant to change.
    return int(cornerRadius * 1.28) + 2 + 29 + 27 + 8 + 2;
}

}  // namespace

// Puts together a key and slice sizes and leaves the drawing to paintPanel through a callback. The
// key names everything that can alter the picture: the radius and the four theme colours
// paintPanel reads, with their alpha. If paintPanel starts to use another colour or setting, it
// has to join the key, or panels that differ in it would share one tile.
void KelvarPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const KelvarPalette& theme = kelvarTheme(this);
    const double radius = m_cornerRadius;
    const int reach = panelSliceReach(radius);
    const KelvarTileSlices slices{int(panelShadowSide) + reach, int(panelShadowTop) + reach,
                                  int(panelShadowSide) + reach, int(panelShadowBottom) + reach};
    // One small tile per look, shared by every panel: the outline and surfaces of a whole panel
    // were handed to Qt's thread pool in pieces at every first paint.
    const QString key = QStringLiteral("panel %1 %2 %3 %4 %5")
                            .arg(radius)
                            .arg(theme.shadowColor.rgba64())
                            .arg(theme.surfacePrimary.rgba64())
                            .arg(theme.surfaceSecondary.rgba64())
                            .arg(theme.glassStroke.rgba64());
    kelvarDrawSlicedCard(painter, rect(), key, slices,
                         [radius, &theme](QPainter& p, const QRectF& bounds) {
                             // The insets are taken from the bounds handed in, not from the
                             // widget's rect(), because the tile drawn here has a size of its own.
                             paintPanel(p,
                                        bounds.adjusted(panelShadowSide, panelShadowTop,
                                                        -panelShadowSide, -panelShadowBottom),
                                        radius, theme);
                         });
}

// The fixed policy in both directions makes layouts hold the chip at its sizeHint, so the capsule
// hugs its text instead of stretching with the row.
KelvarChip::KelvarChip(const QString& text, bool active, QWidget* parent)
    : QLabel(text, parent), m_active(active) {
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A repaint is enough: the size depends on the text and font alone, so lighting a chip never moves
// its neighbours.
void KelvarChip::setActive(bool active) {
    m_active = active;
    update();
}

// Text 30.2 wide and 13 high gives ceil(46.2) + 4 = 51 by 21 + 4 = 25. The added 4 is exactly what
// paintEvent takes off again: 2 + 2 across and 0.5 + 3.5 down, which leaves a capsule of 47 by 21.
QSize KelvarChip::sizeHint() const {
    const QFontMetricsF metrics(font());
    // 8 left and right, 4 above and below, and room for the shadow below.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 16)) + 4,
            int(std::ceil(metrics.height() + 8)) + 4};
}

// Equal to the hint, so a tight layout cannot squeeze the chip below the width of its text.
QSize KelvarChip::minimumSizeHint() const {
    return sizeHint();
}

// Replaces QLabel's painting altogether, so the label's alignment, margins and rich text have no
// effect; the text is drawn as one plain centred line.
void KelvarChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    // The larger inset at the bottom leaves room for the shadow, which falls by 3 when active and
    // by 1 when idle.
    const QRectF capsule = QRectF(rect()).adjusted(2, 0.5, -2, -3.5);
    const QPainterPath shape = kelvarCapsule(capsule);
    kelvarDrawShadow(painter, shape,
                     {kelvarColorAtOpacity(theme.shadowColor, m_active ? 0.24 : 0.08),
                      m_active ? 8.0 : 3.0, QPointF(0, m_active ? 3 : 1)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? kelvarColorAtOpacity(theme.controlActiveSoft, 0.96)
                              : kelvarColorAtOpacity(theme.controlIdle, 0.72));
    painter.drawPath(shape);
    painter.setFont(font());
    painter.setPen(m_active ? theme.textPrimary : theme.textSecondary);
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text());
}

// The animated value starts at 0, which matches a new button's unchecked state. A click or the
// space bar changes the checked state, toggled fires, and the connection below sends the value to
// its new end; each step of it asks for a repaint.
KelvarSwitchToggle::KelvarSwitchToggle(const QString& label, QWidget* parent)
    : QAbstractButton(parent),
      m_on(new KelvarAnimatedValue(
          0, [this] { update(); }, this)) {
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
    // could not change the cursor on a plain hover.
    setMouseTracking(true);
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { m_on->animateTo(on ? 1 : 0, switchCurve()); });
}

// Lets the owner set the state without hearing toggled back. The blocker also silences this
// widget's own connection to toggled, so the animation has to be started by hand here.
void KelvarSwitchToggle::setOn(bool on) {
    const QSignalBlocker blocker(this);
    setChecked(on);
    m_on->animateTo(on ? 1 : 0, switchCurve());
}

// The track sits 1 above the middle to leave more room for the shadow below it. In a widget 24
// high it runs from 12 - 9 - 1 = 2 down to 20, with 2 free above and 4 below.
QRectF KelvarSwitchToggle::trackRect() const {
    return QRectF(1, height() / 2.0 - trackHeight / 2 - 1, trackWidth, trackHeight);
}

// The track spans 1 to 33, so the knob's left edge travels from 3 when off to 33 - 2 - 14 = 17
// when on, and stands at 10 halfway.
double KelvarSwitchToggle::knobX() const {
    const QRectF track = trackRect();
    return switchBlend(track.left() + knobPadding, track.right() - knobPadding - knobDiameter,
                       m_on->value());
}

// A label 40.3 wide gives ceil(34 + 46.3) = 81. The 6 is the gap paintEvent leaves between track
// and label, and an empty label drops both the gap and the text.
QSize KelvarSwitchToggle::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double labelWidth = text().isEmpty() ? 0 : 6 + metrics.horizontalAdvance(text());
    return {int(std::ceil(trackWidth + 2 + labelWidth)),
            int(std::ceil(std::max(trackHeight + 6, metrics.height())))};
}

// QAbstractButton asks this before it accepts a mouse press, so a press on the label does nothing.
// The keyboard does not pass through here. The target is 1 larger than the track on every side.
bool KelvarSwitchToggle::hitButton(const QPoint& pos) const {
    return trackRect().adjusted(-1, -1, 1, 1).contains(pos);
}

void KelvarSwitchToggle::mouseMoveEvent(QMouseEvent* event) {
    // The pointing hand shows over the switch only.
    setCursor(hitButton(event->position().toPoint())
                  ? pointerCursorStyle(PointerCursorKind::pointingHand).value_or(Qt::ArrowCursor)
                  : Qt::ArrowCursor);
    QAbstractButton::mouseMoveEvent(event);
}

// Everything that differs between off and on is blended with the same t, so colour, shadow and
// knob stay in step partway through the animation.
void KelvarSwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const double t = m_on->value();
    const QRectF track = trackRect();
    const QPainterPath shape = kelvarCapsule(track);
    kelvarDrawShadow(painter, shape,
                     {kelvarColorAtOpacity(theme.shadowColor, switchBlend(0.08, 0.18, t)),
                      switchBlend(4, 8, t), QPointF(0, switchBlend(1, 3, t))});
    painter.setPen(QPen(switchMix(kelvarColorAtOpacity(theme.controlBorder, 0.22),
                                  kelvarColorAtOpacity(theme.frozenWater, 0.24), t),
                        0.5));
    painter.setBrush(
        switchMix(theme.controlIdle, kelvarColorAtOpacity(theme.frozenWater, 0.85), t));
    painter.drawPath(shape);
    // Centred on the track and not on the widget, since the track itself sits a little above the
    // widget's middle.
    const QRectF knob(knobX(), track.center().y() - knobDiameter / 2, knobDiameter, knobDiameter);
    QPainterPath knobShape;
    knobShape.addEllipse(knob);
    kelvarDrawShadow(painter, knobShape,
                     {kelvarColorAtOpacity(theme.shadowColor, 0.55), 1, QPointF(0, 0.5)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.trimHandleFill);
    painter.drawPath(knobShape);
    // The ring stands 2 outside the track, and its radius grows by the same 2, from 9 to 11, so it
    // stays concentric with the rounded ends.
    if (kelvarShowsFocusRing(this))
        paintKelvarFocusRing(painter, track.adjusted(-2, -2, 2, 2), trackHeight / 2 + 2, theme);
    if (!text().isEmpty()) {
        painter.setPen(theme.textPrimary);
        painter.setFont(font());
        painter.drawText(QRectF(track.right() + 6, 0, width() - track.right() - 6, height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }
}

ResetButton::ResetButton(QWidget* parent) : QAbstractButton(parent) {
    pointerCursor(this, PointerCursorKind::pointingHand);
    setFocusPolicy(Qt::StrongFocus);
    kelvarTooltip(this, tr("Reset to default"));
    setAccessibleName(tr("Reset to default"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// 11 + 4 + 4 = 19. paintEvent takes the same 4 off each side, which leaves the symbol 11 by 11.
QSize ResetButton::sizeHint() const {
    // The caption-2 symbol (11) with 4 of padding on every side.
    return {19, 19};
}

// The flag is set before the repaint is asked for, since paintEvent chooses the backdrop and the
// arrow's colour from it.
void ResetButton::enterEvent(QEnterEvent* event) {
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ResetButton::leaveEvent(QEvent* event) {
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ResetButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF bounds = QRectF(rect());
    if (m_isHovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.controlIdle);
        painter.drawPath(kelvarContinuousRoundedRect(bounds, 5));
    }
    // Drawn after the hover backdrop so the arrow lies on top of it.
    paintKelvarSymbol(painter, bounds.adjusted(4, 4, -4, -4),
                      QStringLiteral("arrow.counterclockwise"),
                      m_isHovered ? theme.textPrimary : theme.textMuted);
    if (kelvarShowsFocusRing(this)) paintKelvarFocusRing(painter, bounds, 5, theme);
}

}  // namespace vexelo
