/*
 * Implements a horizontal slider over a range of doubles. Values set by code through setValue and
 * setRange are stored and repainted silently, while the mouse, the keys and screen readers all end
 * in userSet, which also tells accessibility and emits valueChanged. A mouse drag is framed by
 * dragStarted and dragEnded, and hiding or disabling the slider ends it as well. The geometry
 * object converts between positions and values for both input and painting.
 */
#include "Vexelo/UI/Kit/KelvarSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Screen readers see the slider as a slider with its value and range; a value they set counts
// as the user's.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    // The value interface is a second base class, so its address differs from that of the object.
    // The cast to that base before the conversion to void* is what gives the caller a usable
    // pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        // Takes the user's path, so the value is held in the range and valueChanged is emitted. A
        // variant that is not a number converts to 0 before it is clamped.
        slider()->setValueAsUser(value.toDouble());
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override {
        // The same hundredth of the range as an arrow key: 0.5 for a range of 0 to 50.
        return (slider()->maximum() - slider()->minimum()) / 100;
    }

private:
    // The cast is unchecked and relies on the factory below creating this class for KelvarSlider
    // alone.
    KelvarSlider* slider() const { return static_cast<KelvarSlider*>(widget()); }
};

// Qt asks this factory about other classes too, and nullptr lets it look further. The name is
// compared as text with its namespace, so renaming the class or the namespace means changing the
// string as well.
QAccessibleInterface* sliderAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vexelo::KelvarSlider") && object && object->isWidgetType())
        return new SliderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

int kelvarSliderHeight(KelvarControlSize size) {
    switch (size) {
        case KelvarControlSize::mini:
            return 16;
        case KelvarControlSize::small:
            return 18;
        case KelvarControlSize::regular:
            return 20;
        case KelvarControlSize::large:
        case KelvarControlSize::extraLarge:
            return 22;
    }
    // Only for a value that none of the cases names.
    return 18;
}

KelvarSlider::KelvarSlider(double minimum, double maximum, KelvarControlSize size, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_maximum(maximum),
      m_value(minimum),
      m_controlSize(size) {
    // The slot is 16 to 22 high, but the thumb and its shadow need the style's full height: the
    // widget takes that and centres the row on it.
    const QSizeF least = m_geometry.minimumSize();
    // Fractions are rounded up so the thumb is not clipped, and the height is the larger of the
    // slot and the thumb's need.
    setMinimumSize(int(std::ceil(least.width())),
                   std::max(kelvarSliderHeight(size), int(std::ceil(least.height()))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this, PointerCursorKind::pointingHand);
    // Before the name: a name change may ask for the accessible interface, which is kept.
    static const bool factoryInstalled = [] {
        // The initialiser of a static runs once per process, so the first slider installs the
        // factory and later ones do not add it again.
        QAccessible::installFactory(sliderAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAccessibleName(QStringLiteral("Slider"));
}

QSize KelvarSlider::sizeHint() const {
    // The fixed vertical policy makes this the actual height, while the width can expand from
    // here.
    return minimumSize();
}

QSize KelvarSlider::minimumSizeHint() const {
    return minimumSize();
}

// Emits nothing, so a handler of valueChanged may write the value back without a loop. The value
// is kept as given, even outside the range.
void KelvarSlider::setValue(double value) {
    if (value == m_value) return;
    m_value = value;
    update();
}

void KelvarSlider::setRange(double minimum, double maximum) {
    // Views set the range again each time they show their model, at every playhead move.
    if (minimum == m_minimum && maximum == m_maximum) return;
    // The stored value stays untouched. As setValue does not check the range either, the two may
    // be called in any order.
    m_minimum = minimum;
    m_maximum = maximum;
    update();
}

double KelvarSlider::thumbX() const {
    return m_geometry.thumbX(width(), m_value, m_minimum, m_maximum);
}

// Stores the value before emitting, so a handler that reads it gets the new one. Equal values are
// not filtered: pressing the same spot twice emits twice.
void KelvarSlider::userSet(double value) {
    m_value = value;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
    emit valueChanged(value);
}

void KelvarSlider::setValueAsUser(double value) {
    const double span = m_maximum - m_minimum;
    // std::clamp needs its lower bound not to exceed the upper, so an empty or reversed range
    // yields the minimum instead. In 0 to 10, a value of 12 becomes 10.
    userSet(span > 0 ? std::clamp(value, m_minimum, m_maximum) : m_minimum);
}

void KelvarSlider::dragTo(double x) {
    // Uses the same lower limit on the width as paintEvent, so the pointer and the drawn thumb
    // agree in a very narrow slider.
    userSet(m_geometry.valueAt(x, std::max<double>(width(), m_geometry.minimumControlWidth),
                               m_minimum, m_maximum));
}

void KelvarSlider::endDrag() {
    // Lets release, hiding and disabling all call this while dragEnded goes out once per
    // dragStarted. The flag falls before the signal, so a handler that leads back here does
    // nothing.
    if (!m_isDragging) return;
    m_isDragging = false;
    update();
    emit dragEnded();
}

void KelvarSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The start is announced before the first value, so listeners can note the old state. The
    // press itself already moves the thumb, and a further left press during a drag does not start
    // a second one.
    if (!m_isDragging) {
        m_isDragging = true;
        emit dragStarted();
    }
    dragTo(event->position().x());
}

void KelvarSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isDragging) return QWidget::mouseMoveEvent(event);
    dragTo(event->position().x());
}

void KelvarSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_isDragging)
        return QWidget::mouseReleaseEvent(event);
    endDrag();
}

void KelvarSlider::keyPressEvent(QKeyEvent* event) {
    // Keys step by a hundredth of the range (a tenth with Page Up and Down) from the shown
    // value, held inside the range.
    const double span = m_maximum - m_minimum;
    // Steps start from the drawn position, which matters when the stored value lies outside the
    // range. From 50 in a range of 0 to 200, Right goes to 52 and Page Up to 70.
    const double shown = m_minimum + span * vexelSliderProgress(m_value, m_minimum, m_maximum);
    double next = shown;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            next = shown - span / 100;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            next = shown + span / 100;
            break;
        case Qt::Key_PageDown:
            next = shown - span / 10;
            break;
        case Qt::Key_PageUp:
            next = shown + span / 10;
            break;
        case Qt::Key_Home:
            next = m_minimum;
            break;
        case Qt::Key_End:
            next = m_maximum;
            break;
        default:
            // Other keys keep the default handling and leave the value alone.
            return QWidget::keyPressEvent(event);
    }
    if (span > 0)
        next = std::clamp(next, m_minimum, m_maximum);
    else
        next = m_minimum;
    // A key step emits valueChanged without dragStarted or dragEnded around it.
    userSet(next);
}

void KelvarSlider::hideEvent(QHideEvent* event) {
    // A hidden widget may not get the release, so the drag is closed here and listeners are not
    // left waiting for its end.
    endDrag();
    QWidget::hideEvent(event);
}

void KelvarSlider::changeEvent(QEvent* event) {
    // Qt sends this event after the switch, so isEnabled() already gives the new state. A disabled
    // widget receives no mouse release.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) endDrag();
    QWidget::changeEvent(event);
}

void KelvarSlider::focusInEvent(QFocusEvent* event) {
    // The focus ring is part of the painting, so gaining or losing focus needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void KelvarSlider::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void KelvarSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    const double w = std::max<double>(width(), m_geometry.minimumControlWidth);
    const double centerY = height() / 2.0;
    const double progress = vexelSliderProgress(m_value, m_minimum, m_maximum);
    const bool enabled = isEnabled();
    const QSizeF thumb = m_geometry.thumbSize;
    // The thumb's left edge, not its centre: with a travel of 180 and a progress of 0.5 it stands
    // at 90.
    const double x = m_geometry.travel(w) * progress;

    paintVexelSliderTrack(
        painter, QRectF(0, centerY - m_geometry.trackHeight / 2, w, m_geometry.trackHeight),
        m_geometry.grooveHeight, progress, enabled, theme);
    // Taller than the thumb by 12 and shifted right and down, so the shadow shows mostly below. It
    // is painted after the track and before the thumb, which covers its middle.
    const QRectF shadowFrame(x + 0.6, centerY - (thumb.height() + 12) / 2 + 5.2, thumb.width(),
                             thumb.height() + 12);
    paintVexelSliderThumbShadow(painter, shadowFrame, m_isDragging);
    const QRectF thumbRect(x, centerY - thumb.height() / 2 + 1.7, thumb.width(), thumb.height());
    paintVexelSliderThumb(painter, thumbRect, enabled, theme);
    if (kelvarShowsFocusRing(this))
        paintKelvarFocusRing(painter, thumbRect.adjusted(-2, -2, 2, 2), 3, theme);
}

}  // namespace vexelo
