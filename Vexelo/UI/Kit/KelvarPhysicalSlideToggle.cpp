/*
 * Draws an on/off switch as two complete pictures, off and on, and crossfades between them while
 * the knob slides. The button's checked state is the source: followState turns it into an
 * animation target and a spoken description, and is reached from setChecked, from a click, from
 * setOn and from the toggled signal. Separate animated values hold the on, hover and press
 * amounts, each given a callback that asks for a repaint. paintEvent reads their current values,
 * so a change of state is never drawn directly.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"

#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Kit/KelvarToggleAccessibility.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Linear mix, where t = 0 gives a and t = 1 gives b. t is not clamped, so a value outside 0 to 1
// runs past the ends. Hover at 0.5 between 0.16 and 0.20 gives 0.18.
double between(double a, double b, double t) {
    return a + (b - a) * t;
}

QColor slideGrey(int r, int g, int b) {
    return QColor(r, g, b);
}

// One complete drawing of the switch, on or off, into a frame centred at the origin.
void paintSlideSwitch(QPainter& painter, QSizeF frame, double s, bool on, double hover,
                      bool isEnabled, double knobX, const KelvarPalette& theme) {
    const double w = frame.width();
    const double h = frame.height();
    // The hairline grows with the switch but is never thinner than 0.5. At the small size s is 15
    // / 18.44, about 0.81, and 0.41 is raised to 0.5; at the large size it is about 0.60.
    const double line = std::max(0.5, 0.5 * s);
    const double grooveHeight = 8.67 * s;
    const QRectF groove(-w / 2, -grooveHeight / 2, w, grooveHeight);
    const QPainterPath grooveShape = kelvarCapsule(groove);
    const QColor accent = theme.physicalControlAccent;
    const QColor glow = theme.physicalControlGlow;
    // Kept as a lambda because the same groove is handed to the shadow helpers and then drawn for
    // real. It must draw on the painter it receives, not on the outer one.
    const auto grooveLayers = [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(
            on ? kelvarTopToBottom(
                     groove,
                     {kelvarColorAtOpacity(accent, 0.86), kelvarColorAtOpacity(accent, 0.90),
                      kelvarColorAtOpacity(glow, 0.92), kelvarColorAtOpacity(glow, 0.96)})
               : kelvarTopToBottom(groove,
                                   {kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.48),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveStart, 0.58),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.72),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.82)}));
        p.drawPath(grooveShape);
        kelvarStrokeInside(
            p, groove, groove.height() / 2, line,
            on ? kelvarTopToBottom(
                     groove,
                     {kelvarColorAtOpacity(accent, 0.62), kelvarColorAtOpacity(accent, 0.50),
                      kelvarColorAtOpacity(glow, 0.40), kelvarColorAtOpacity(glow, 0.32)})
               : kelvarTopToBottom(groove,
                                   {slideGrey(40, 40, 40),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.36),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.78),
                                    kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.90)}));
        // Multiply darkens the fill and stroke already there. The opacity is multiplied into the
        // current one rather than set, so the crossfade of the caller survives: at 0.5 outside,
        // this pass runs at 0.225. The restore keeps the mode and the opacity from reaching later
        // drawing.
        p.save();
        p.setOpacity(p.opacity() * 0.45);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.setBrush(kelvarBlack(on ? 0.18 : 0.28));
        p.drawPath(grooveShape);
        p.restore();
    };
    // Shadow and glow come before the groove itself, so that the groove covers their middle.
    kelvarDrawShadowOf(painter, groove,
                       {kelvarBlack(between(0.16, 0.20, hover)), 1.2 * s, QPointF(0, 0.8 * s)},
                       grooveLayers);
    // The glow has no offset, so it spreads evenly, and hover makes it both stronger and wider. An
    // off or disabled switch has none.
    if (on && isEnabled)
        kelvarDrawShadowOf(painter, groove,
                           {kelvarColorAtOpacity(glow, between(0.08, 0.12, hover)),
                            between(1.8, 2.6, hover) * s, QPointF()},
                           grooveLayers);
    grooveLayers(painter);

    // The knob, as one piece with its shadow.
    const double r = h / 2;
    // The knob is as wide as the frame is high. At the regular size its centre rests 9.22 from the
    // middle and its radius is 9.22, so its edge just meets the frame's end at 18.44.
    const QRectF knob(knobX - r, -r, h, h);
    const double dot = 10.32 * s;
    const QRectF dotRect(knobX - dot / 2, -dot / 2, dot, dot);
    const auto knobLayers = [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kelvarRadialGradient(knob.center(), 0, r,
                                        {slideGrey(108, 108, 108), slideGrey(93, 93, 93),
                                         slideGrey(43, 42, 43), slideGrey(24, 23, 24)}));
        p.drawEllipse(knob);
        QPen rim(kelvarBottomToTop(
                     knob, {slideGrey(24, 23, 24), slideGrey(36, 35, 36), slideGrey(76, 76, 76),
                            slideGrey(143, 143, 143), slideGrey(210, 210, 210)}),
                 line);
        p.setPen(rim);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ellipse is drawn in by half a line to keep the
        // whole rim within the knob. The dot's rim below does the same.
        p.drawEllipse(knob.adjusted(line / 2, line / 2, -line / 2, -line / 2));
        const QBrush dotFill =
            on ? kelvarRadialGradient(
                     dotRect.center(), 0, dot / 2,
                     {kelvarColorAtOpacity(glow, 0.94), kelvarColorAtOpacity(accent, 0.98)})
               : kelvarRadialGradient(
                     dotRect.center(), 0, dot / 2,
                     {kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.98),
                      kelvarColorAtOpacity(theme.physicalControlInactiveStart, 0.94)});
        QPainterPath dotShape;
        dotShape.addEllipse(dotRect);
        // Drawn before the dot is filled, so the dot lies on top of its own glow. The condition
        // matches that of the groove's glow, so both appear and vanish together.
        if (on && isEnabled)
            kelvarDrawShadow(p, dotShape,
                             {kelvarColorAtOpacity(glow, between(0.14, 0.22, hover)),
                              between(1.2, 2.2, hover) * s, QPointF()});
        p.setPen(Qt::NoPen);
        p.setBrush(dotFill);
        p.drawPath(dotShape);
        QPen dotRim(
            kelvarTopToBottom(
                dotRect,
                {slideGrey(24, 23, 24), on ? slideGrey(46, 49, 43) : slideGrey(56, 55, 56),
                 kelvarColorAtOpacity(theme.physicalControlInactiveStroke, on ? 0.86 : 0.82),
                 kelvarColorAtOpacity(theme.physicalControlInactiveEnd, on ? 0.96 : 0.98)}),
            line);
        p.setPen(dotRim);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dotRect.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    };
    kelvarDrawShadowOf(painter, knob, {kelvarBlack(0.34), 1.6 * s, QPointF(0, 0.7 * s)},
                       knobLayers);
    knobLayers(painter);
}

}  // namespace

// The animated values start at 0 and the description at Off, which agrees with a button that is
// still unchecked. The fixed size policy keeps the widget at its sizeHint.
KelvarPhysicalSlideToggle::KelvarPhysicalSlideToggle(Size size, QWidget* parent)
    : QAbstractButton(parent),
      m_size(size),
      m_on(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_hover(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_pressed(new KelvarAnimatedValue(
          0, [this] { update(); }, this)) {
    makeAccessibleToggleClick(this);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this, PointerCursorKind::pointingHand);
    setAccessibleName(tr("Slide Toggle"));
    setAccessibleDescription(tr("Off"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Catches each reported change of state. setOn blocks this signal and therefore calls
    // followState itself.
    connect(this, &QAbstractButton::toggled, this, [this] { followState(); });
}

QSizeF KelvarPhysicalSlideToggle::frameSize(Size size) {
    switch (size) {
        case Size::small:
            return {30, 15};
        case Size::regular:
            return {36.88, 18.44};
        case Size::large:
            return {44, 22};
    }
    // Reached only by a value outside the enum, which is treated as regular.
    return {36.88, 18.44};
}

QSize KelvarPhysicalSlideToggle::sizeHint() const {
    const QSizeF frame = frameSize(m_size);
    // Room for the shadows below and the glow around the frame.
    return QSize(int(std::ceil(frame.width())) + 6, int(std::ceil(frame.height())) + 6);
}

void KelvarPhysicalSlideToggle::setOn(bool on) {
    // Silences toggled until the end of the method, so showing the model's state cannot come back
    // as a user's change. The connection made in the constructor is silenced too, hence the direct
    // followState call. Running followState twice for one change is harmless, as it sets the same
    // target again.
    const QSignalBlocker blocker(this);
    setChecked(on);
    followState();
}

// Qt calls this from setChecked, but not when setChecked runs inside nextCheckState; the override
// below covers that case.
void KelvarPhysicalSlideToggle::checkStateSet() {
    followState();
}

void KelvarPhysicalSlideToggle::nextCheckState() {
    // The base flips the state first, because followState reads isChecked().
    QAbstractButton::nextCheckState();
    followState();
}

void KelvarPhysicalSlideToggle::followState() {
    m_on->animateTo(isChecked() ? 1 : 0, KelvarControlAnimation::toggle());
    setAccessibleDescription(isChecked() ? tr("On") : tr("Off"));
}

double KelvarPhysicalSlideToggle::knobOffset() const {
    const QSizeF frame = frameSize(m_size);
    // Maps the animated 0 to 1 onto -1 to 1 and scales it by half the free travel. At the regular
    // size that half is 9.22, so 0 gives -9.22, 0.25 gives -4.61 and 1 gives 9.22.
    return between(-1, 1, m_on->value()) * (frame.width() - frame.height()) / 2;
}

void KelvarPhysicalSlideToggle::enterEvent(QEnterEvent* event) {
    m_hover->animateTo(1, KelvarControlAnimation::hover());
    QAbstractButton::enterEvent(event);
}

void KelvarPhysicalSlideToggle::leaveEvent(QEvent* event) {
    m_hover->animateTo(0, KelvarControlAnimation::hover());
    QAbstractButton::leaveEvent(event);
}

void KelvarPhysicalSlideToggle::mousePressEvent(QMouseEvent* event) {
    // The base decides whether this counts as a press, so isDown() is only meaningful after it. A
    // right click leaves the button up and the target at 0.
    QAbstractButton::mousePressEvent(event);
    m_pressed->animateTo(isDown() ? 1 : 0, KelvarControlAnimation::press());
}

void KelvarPhysicalSlideToggle::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    m_pressed->animateTo(isDown() ? 1 : 0, KelvarControlAnimation::press());
}

void KelvarPhysicalSlideToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const QSizeF frame = frameSize(m_size);
    // 1 at the regular size. The lengths in paintSlideSwitch are multiplied by it, so the other
    // sizes keep the same proportions.
    const double s = frame.height() / baseHeight;
    const double on = m_on->value();
    const bool enabled = isEnabled();
    const QRectF frameRect(
        QPointF(width() / 2.0 - frame.width() / 2, height() / 2.0 - frame.height() / 2), frame);
    const double pressed = m_pressed->value();
    const auto draw = [&](QPainter& p) {
        p.save();
        // paintSlideSwitch draws around the origin, so the origin moves to the frame's centre.
        // Scaling after the translation shrinks the switch about that centre: fully pressed it
        // sits 0.2 lower at 0.996 of its size.
        p.translate(frameRect.center() + QPointF(0, 0.2 * pressed));
        const double scale = 1 - 0.004 * pressed;
        p.scale(scale, scale);
        const double knobX = knobOffset();
        // At rest one of the two pictures is skipped. In between both are painted, the on picture
        // above: at 0.25 the off one has opacity 0.75 and the on one 0.25. They share knobX, so a
        // single knob seems to move.
        if (on < 1) {
            p.save();
            p.setOpacity(p.opacity() * (1 - on));
            paintSlideSwitch(p, frame, s, false, m_hover->value(), enabled, knobX, theme);
            p.restore();
        }
        if (on > 0) {
            p.save();
            p.setOpacity(p.opacity() * on);
            paintSlideSwitch(p, frame, s, true, m_hover->value(), enabled, knobX, theme);
            p.restore();
        }
        p.restore();
    };
    kelvarDrawLayer(painter, frameRect, 4, enabled ? 1 : 0.15, enabled ? 0 : -0.02, 1, draw);
    // Painted outside the layer, so the layer's disabled settings do not touch it. The radius
    // grows by the same 2 as the rectangle, which keeps the ring parallel to the rounded ends.
    if (kelvarShowsFocusRing(this))
        paintKelvarFocusRing(painter, frameRect.adjusted(-2, -2, 2, 2), frame.height() / 2 + 2,
                             theme);
}

}  // namespace vexelo
