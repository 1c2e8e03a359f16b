/*
 * Gives existing QAbstractButtons a new appearance without subclassing them. A look object, child
 * of the button, filters its events: it paints in the button's place, animates hover and press,
 * and sets the minimum size to fit the label. ButtonLook holds this shared machinery, and its two
 * subclasses supply the size and the drawing of a physical key or a flat button. A button has one
 * current look, kept in a dynamic property, and the apply functions update or replace it. The
 * helpers at the end fit labels into a given room and set a widget's opacity.
 */
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Holds the button's current look as a QObject pointer. existingLook casts it back without a
// check, so nothing but a ButtonLook may be stored under this name.
constexpr const char* lookProperty = "kelvarButtonLook";

// Paints a button in place of its own painting and keeps its minimum size to the look's.
class ButtonLook : public QObject {
public:
    // Does not size the button: lookSize is virtual and the subclass is not built yet at this
    // point. replaceLook calls refreshSize once the whole object exists.
    explicit ButtonLook(QAbstractButton* button)
        : QObject(button),
          m_button(button),
          m_hover(new KelvarAnimatedValue(
              0, [button] { button->update(); }, this)),
          m_pressed(new KelvarAnimatedValue(
              0, [button] { button->update(); }, this)) {
        // Qt sends the HoverEnter and HoverLeave events that eventFilter relies on only to widgets
        // with this attribute.
        button->setAttribute(Qt::WA_Hover);
        pointerCursor(button, PointerCursorKind::pointingHand);
        button->installEventFilter(this);
    }

    // An event filter cannot override sizeHint, so the look imposes its size through the button's
    // minimum size. It has to run whenever the text, font or metrics change.
    void refreshSize() {
        QSizeF size = lookSize();
        // A label that may elide leaves the width to the layout.
        if (m_button->property("kelvarElidesLabel").toBool()) size.setWidth(0);
        m_button->setMinimumSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
        // Remembered so that the paint handler can notice a text set later on.
        m_sizedText = m_button->text();
        m_button->updateGeometry();
        m_button->update();
    }

protected:
    // The smallest size that holds the label and its padding; refreshSize rounds it up to whole
    // pixels.
    virtual QSizeF lookSize() const = 0;
    virtual void paint(QPainter& painter) = 0;

    double hover() const { return m_hover->value(); }
    double pressed() const { return m_pressed->value(); }

    // How far the label's text may shrink to fit before it is cut: the "kelvarMinimumScale"
    // property, 1 (not at all) without one.
    double minimumTextScale() const {
        // A missing property or one that is not a number leaves ok false. Zero, negative values
        // and values of 1 or more also fall back to 1, so callers can divide or multiply by the
        // result without checks.
        bool ok = false;
        const double scale = m_button->property("kelvarMinimumScale").toDouble(&ok);
        return ok && scale > 0 && scale < 1 ? scale : 1;
    }

    // A font set in points reports a pixel size of -1, so the scaling is done in whichever unit
    // the font uses. Pixel sizes round down, 13 at 0.8 giving 10, and stop at 1 because Qt accepts
    // no pixel size of zero.
    static QFont scaledFont(QFont font, double scale) {
        if (scale >= 1) return font;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        else
            font.setPointSizeF(font.pointSizeF() * scale);
        return font;
    }

    // The symbol (from the "systemImage" property), or else the button's icon, then the text.
    QSizeF labelSize(const QFont& font, double symbolSize) const {
        const QFontMetricsF metrics(font);
        const bool picture = hasPicture();
        const QString text = m_button->text();
        // A symbol of 14 with text 40 wide gives 14 + 6 + 40 = 60. The gap of 6 counts only when
        // both are present, so a picture alone gives 14, and a button with neither gives a width
        // of 0.
        double width = picture ? symbolSize : 0;
        if (!text.isEmpty()) width += (picture ? 6 : 0) + metrics.horizontalAdvance(text);
        return {width, std::max(picture ? symbolSize : 0.0, text.isEmpty() ? 0 : metrics.height())};
    }

    // Fits the label in three steps: the font shrinks as far as the minimum scale allows, the
    // symbol and text are centred as one block, and text that is still too wide is elided.
    void paintLabel(QPainter& painter, const QRectF& rect, const QFont& naturalFont,
                    double symbolSize, const QColor& color) const {
        const QFont font =
            kelvarFittedLabelFont(naturalFont, m_button->text(), hasPicture() ? symbolSize + 6 : 0,
                                  rect.width(), minimumTextScale());
        const QSizeF natural = labelSize(font, symbolSize);
        // Capped at the room, so a label that is too wide starts at the left edge instead of
        // spilling out on both sides. In a rect 100 wide, a label of 60 starts 20 in.
        const double width = std::min(natural.width(), rect.width());
        double x = rect.center().x() - width / 2;
        if (hasPicture()) {
            const QRectF frame(x, rect.center().y() - symbolSize / 2, symbolSize, symbolSize);
            const QString symbol = m_button->property("systemImage").toString();
            // A known symbol wins over the button's icon. The icon is painted in its own colours,
            // without the label colour.
            if (hasKelvarSymbol(symbol))
                paintKelvarSymbol(painter, frame, symbol, color);
            else
                m_button->icon().paint(&painter, frame.toAlignedRect());
            x += symbolSize + 6;
        }
        const QString text = m_button->text();
        if (text.isEmpty()) return;
        const QFontMetricsF metrics(font);
        // What remains of the block after the symbol and its gap: for a block of 60 with a symbol
        // of 14, 40 is left for the text.
        const double room = std::max(0.0, rect.center().x() + width / 2 - x);
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        const QString shown = kelvarFittedLabelText(font, text, room);
        // Fitted text may be up to 0.5 wider than the room, so the rectangle widens to the text
        // that is shown.
        painter.drawText(
            QRectF(x, rect.top(), std::max(room, metrics.horizontalAdvance(shown)), rect.height()),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter.restore();
    }

    QAbstractButton* m_button;

private:
    // Decides whether labelSize and paintLabel reserve the symbol's square; both have to get the
    // same answer, or the text would be drawn off its measured place.
    bool hasPicture() const {
        return hasKelvarSymbol(m_button->property("systemImage").toString()) ||
               !m_button->icon().isNull();
    }

    // Returning true for Paint stops the button's own paintEvent from running. Every other event
    // gets false and reaches the button as usual, so clicks, keys and focus keep working.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_button) return false;
        switch (event->type()) {
            case QEvent::Paint: {
                // Setting a button's text sends no event that this filter handles, so the change
                // is caught at the repaint that follows it. refreshSize records the new text, so
                // the update it asks for does not lead to another round.
                if (m_button->text() != m_sizedText) refreshSize();
                // The press state is read at paint time, since the button repaints itself when it
                // goes down or up. That covers the mouse, the keyboard and setDown alike.
                m_pressed->animateTo(m_button->isDown() ? 1 : 0, KelvarControlAnimation::press());
                QPainter painter(m_button);
                painter.setRenderHint(QPainter::Antialiasing);
                paint(painter);
                return true;
            }
            case QEvent::HoverEnter:
                m_hover->animateTo(1, KelvarControlAnimation::hover());
                break;
            case QEvent::HoverLeave:
                m_hover->animateTo(0, KelvarControlAnimation::hover());
                break;
            case QEvent::FontChange:
            case QEvent::StyleChange:
                refreshSize();
                break;
            default:
                break;
        }
        return false;
    }

    KelvarAnimatedValue* m_hover;
    KelvarAnimatedValue* m_pressed;
    QString m_sizedText;
};

class PhysicalButtonLook : public ButtonLook {
public:
    PhysicalButtonLook(QAbstractButton* button, KelvarPhysicalControlMetrics metrics, bool active)
        : ButtonLook(button), m_metrics(metrics), m_active(active) {
        markKelvarPhysicalControl(button, active ? 1 : 0);
    }

    // Changes the look in place, so a running hover or press animation carries on. refreshSize
    // also asks for the repaint that shows the new active state.
    void set(KelvarPhysicalControlMetrics metrics, bool active) {
        m_metrics = metrics;
        m_active = active;
        markKelvarPhysicalControl(m_button, active ? 1 : 0);
        refreshSize();
    }

protected:
    // Measures the text at its smallest permitted scale, so the minimum width is what the shrunken
    // label needs. When the button gets more room, paintLabel uses a larger font, up to the
    // natural one.
    QSizeF lookSize() const override {
        const QFont font = scaledFont(kelvarPhysicalKeyFont(m_metrics), minimumTextScale());
        return kelvarPhysicalControlKeySize(m_metrics, labelSize(font, m_metrics.iconFrame));
    }

    void paint(QPainter& painter) override {
        const KelvarPalette& theme = kelvarTheme(m_button);
        // Leaves one row free below the key.
        const QRectF key = QRectF(m_button->rect()).adjusted(0, 0, 0, -1);
        const KelvarPhysicalControlBodyState state{m_active ? 1.0 : 0.0, hover(), pressed(),
                                                   m_button->isEnabled()};
        paintKelvarPhysicalControlBody(
            painter, key, theme, m_metrics, KelvarPhysicalControlShape::roundedRectangle, state,
            [&](QPainter& p, const QRectF& label, const QColor& color) {
                // The body supplies the label's rectangle and colour through this callback. An
                // active key's label is drawn 0.55 lower.
                paintLabel(p, label.translated(0, m_active ? 0.55 : 0),
                           kelvarPhysicalKeyFont(m_metrics), m_metrics.iconFrame, color);
            });
        if (kelvarShowsFocusRing(m_button))
            paintKelvarFocusRing(painter, key, m_metrics.outerCornerRadius + 1, theme);
    }

private:
    KelvarPhysicalControlMetrics m_metrics;
    bool m_active;
};

// The flat kinds differ only in what kelvarFlatButtonAppearance returns and in the font weight.
// The fill is read for the primary kind alone.
class FlatButtonLook : public ButtonLook {
public:
    FlatButtonLook(QAbstractButton* button, KelvarFlatButtonKind kind, std::optional<QColor> fill)
        : ButtonLook(button), m_kind(kind), m_fill(fill) {}

protected:
    // Used for both measuring and painting, so the heavier primary text is also measured at its
    // true width.
    QFont font() const {
        QFont font = QApplication::font();
        font.setPixelSize(13);
        if (m_kind == KelvarFlatButtonKind::primary) font.setWeight(QFont::DemiBold);
        return font;
    }

    QSizeF lookSize() const override {
        // Only the paddings are read from this appearance, and they depend on the kind alone. That
        // is why a fixed palette and a resting state will do, and why the minimum size does not
        // change with theme or hover.
        const KelvarFlatButtonAppearance look =
            kelvarFlatButtonAppearance(KelvarPalette::graphiteLime(), m_kind, false, false, m_fill);
        // The text counts at full size here. A primary label of 60 by 16 gives 60 + 24 + 2 = 86 by
        // 16 + 14 = 30.
        const QSizeF label = labelSize(font(), 14);
        // The body is drawn a point in from each side (see paint): the label's room counts it.
        return {label.width() + 2 * look.horizontalPadding + 2 * bodyInset,
                label.height() + 2 * look.verticalPadding};
    }

    void paint(QPainter& painter) override {
        const KelvarPalette& theme = kelvarTheme(m_button);
        // The appearance has no in-between states, so the colours flip when the animation passes
        // the middle, while the press scale below follows it smoothly.
        const bool isPressed = pressed() > 0.5;
        const bool isHovered = hover() > 0.5;
        const KelvarFlatButtonAppearance look =
            kelvarFlatButtonAppearance(theme, m_kind, isPressed, isHovered, m_fill);
        const QRectF bounds = QRectF(m_button->rect());
        // Room inside the widget for the soft shadow below.
        const QRectF body =
            bounds.adjusted(bodyInset, 0.5, -bodyInset, -std::min(3.0, look.shadowY + 1));
        const bool enabled = m_button->isEnabled();
        const double scale = 1 - 0.02 * pressed();
        kelvarDrawLayer(
            painter, bounds, 8, enabled ? 1 : 0.18, enabled ? 0 : -0.02, 1, [&](QPainter& p) {
                p.save();
                // Moves the origin to the body's middle, scales, and moves it back, so the pressed
                // button shrinks by 2 percent towards its centre and not towards the top left
                // corner.
                p.translate(body.center());
                p.scale(scale, scale);
                p.translate(-body.center());
                const QPainterPath shape = kelvarContinuousRoundedRect(body, look.cornerRadius);
                kelvarDrawShadow(p, shape,
                                 {look.shadowColor, look.shadowRadius, QPointF(0, look.shadowY)});
                p.setPen(Qt::NoPen);
                p.setBrush(look.background);
                p.drawPath(shape);
                QPen stroke(look.stroke, look.strokeWidth);
                p.setPen(stroke);
                p.setBrush(Qt::NoBrush);
                p.drawPath(shape);
                paintLabel(p, body.adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0),
                           font(), 14, look.foreground);
                p.restore();
            });
        // Drawn after the layer, so the ring keeps its size while the body shrinks under a press.
        if (kelvarShowsFocusRing(m_button))
            paintKelvarFocusRing(painter, body, look.cornerRadius, theme);
    }

private:
    static constexpr double bodyInset = 1;

    KelvarFlatButtonKind m_kind;
    std::optional<QColor> m_fill;
};

// The look is a child of its button, so it lives exactly as long as the button or until replaced.
ButtonLook* existingLook(QAbstractButton* button) {
    // A button that never had a look has no such property; the empty variant yields a null
    // pointer, which the cast keeps null.
    return static_cast<ButtonLook*>(button->property(lookProperty).value<QObject*>());
}

// The new look has already installed its filter when this runs. The old filter is removed at once
// because deleteLater keeps the old object alive until control returns to the event loop, and it
// would go on receiving events until then. The property is overwritten in the same call, so it
// never points to a deleted look.
void replaceLook(QAbstractButton* button, ButtonLook* look) {
    if (ButtonLook* old = existingLook(button)) {
        button->removeEventFilter(old);
        old->deleteLater();
    }
    button->setProperty(lookProperty, QVariant::fromValue<QObject*>(look));
    look->refreshSize();
}

}  // namespace

// Starts from the metrics of the given size and overrides the height alone; without a height the
// size's own one stays.
KelvarPhysicalControlMetrics kelvarPhysicalButtonMetrics(KelvarPhysicalControlSize size,
                                                         std::optional<double> controlHeight) {
    KelvarPhysicalControlMetrics metrics = kelvarPhysicalControlMetrics(size);
    if (controlHeight) metrics.controlHeight = *controlHeight;
    return metrics;
}

void applyKelvarPhysicalButtonLook(QAbstractButton* button, KelvarPhysicalControlSize size,
                                   bool active, std::optional<double> controlHeight) {
    button->setProperty("kelvarActive", active);
    const KelvarPhysicalControlMetrics metrics = kelvarPhysicalButtonMetrics(size, controlHeight);
    // The cast fails for a missing look and for a flat one, and in both cases a new look is
    // installed. A button that is already physical is updated in place, so repeated calls with a
    // changing active state are cheap and keep its animations.
    if (auto* look = dynamic_cast<PhysicalButtonLook*>(existingLook(button))) {
        look->set(metrics, active);
        return;
    }
    replaceLook(button, new PhysicalButtonLook(button, metrics, active));
}

// False for a button that never got the physical look, since an unset property converts to false.
bool isKelvarButtonActive(const QAbstractButton* button) {
    return button->property("kelvarActive").toBool();
}

// Maps a kind and its state to colours, shadow and paddings, with no side effects. Pressed takes
// precedence over hovered for the background, while stroke opacity and shadow look at hover alone.
// A primary button both hovered and pressed therefore gets a background at 0.72 with the hovered
// stroke at 0.60.
KelvarFlatButtonAppearance kelvarFlatButtonAppearance(const KelvarPalette& theme,
                                                      KelvarFlatButtonKind kind, bool isPressed,
                                                      bool isHovered, std::optional<QColor> fill) {
    KelvarFlatButtonAppearance look{};
    look.strokeWidth = 0.75;
    look.verticalPadding = 7;
    look.cornerRadius = 9;
    const bool lit = isHovered || isPressed;
    switch (kind) {
        case KelvarFlatButtonKind::primary: {
            // A caller's fill replaces the theme colour for both the body and the stroke.
            const QColor base = fill.value_or(theme.controlActive);
            look.background = kelvarColorAtOpacity(base, isPressed   ? 0.72
                                                         : isHovered ? 0.88
                                                                     : 0.80);
            look.foreground = theme.textPrimary;
            look.stroke = kelvarColorAtOpacity(base, isHovered ? 0.60 : 0.32);
            look.shadowColor = kelvarColorAtOpacity(theme.shadowColor, isHovered ? 0.24 : 0.14);
            look.shadowRadius = isHovered ? 8 : 4;
            look.shadowY = isHovered ? 3 : 1;
            look.horizontalPadding = 12;
            break;
        }
        case KelvarFlatButtonKind::secondary:
            look.background =
                isPressed   ? kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.40)
                : isHovered ? kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.26)
                            : kelvarColorAtOpacity(theme.physicalControlInactiveStart, 0.18);
            look.foreground = lit ? theme.textPrimary : theme.textSecondary;
            // The stroke's colour changes on hover or press, but its opacity rises on hover only.
            look.stroke =
                kelvarColorAtOpacity(lit ? theme.focusRing : theme.physicalControlInactiveStroke,
                                     isHovered ? 0.34 : 0.22);
            look.shadowColor = kelvarColorAtOpacity(theme.shadowColor, isHovered ? 0.18 : 0.08);
            look.shadowRadius = isHovered ? 6 : 2;
            look.shadowY = isHovered ? 2 : 1;
            look.horizontalPadding = 12;
            break;
        case KelvarFlatButtonKind::icon:
            look.background =
                isPressed   ? kelvarColorAtOpacity(theme.physicalControlInactiveStroke, 0.34)
                : isHovered ? kelvarColorAtOpacity(theme.physicalControlInactiveEnd, 0.22)
                            : kelvarColorAtOpacity(theme.physicalControlInactiveStart, 0.16);
            look.foreground = lit ? theme.textPrimary : theme.iconSecondary;
            look.stroke =
                kelvarColorAtOpacity(lit ? theme.focusRing : theme.physicalControlInactiveStroke,
                                     isHovered ? 0.30 : 0.16);
            look.shadowColor = kelvarColorAtOpacity(theme.shadowColor, isHovered ? 0.16 : 0.06);
            look.shadowRadius = isHovered ? 5 : 2;
            look.shadowY = isHovered ? 2 : 1;
            // Narrower than the other kinds: a lone symbol of 14 gives a minimum of 14 + 16 + 2 =
            // 32 by 14 + 14 = 28.
            look.horizontalPadding = 8;
            break;
    }
    return look;
}

// Builds a new look on each call, so calling it again with another fill restarts the hover and
// press animations from 0. Without a fill the theme's controlActive is used.
void applyKelvarPrimaryButtonLook(QAbstractButton* button, std::optional<QColor> fill) {
    button->setProperty("kelvarPrimary", true);
    replaceLook(button, new FlatButtonLook(button, KelvarFlatButtonKind::primary, fill));
}

void applyKelvarSecondaryButtonLook(QAbstractButton* button) {
    button->setProperty("kelvarSecondary", true);
    replaceLook(button, new FlatButtonLook(button, KelvarFlatButtonKind::secondary, std::nullopt));
}

void applyKelvarIconButtonLook(QAbstractButton* button) {
    replaceLook(button, new FlatButtonLook(button, KelvarFlatButtonKind::icon, std::nullopt));
}

// Returns the natural font when shrinking is not allowed, there is no text or everything fits. The
// result may still be too wide once the lowest scale is reached, so callers elide afterwards.
QFont kelvarFittedLabelFont(const QFont& natural, const QString& text, double symbolWidth,
                            double room, double minimumScale) {
    const double floor = minimumScale > 0 && minimumScale < 1 ? minimumScale : 1;
    const double textWidth = text.isEmpty() ? 0 : QFontMetricsF(natural).horizontalAdvance(text);
    // The test for an empty width also keeps the division below from dividing by zero.
    if (floor >= 1 || textWidth <= 0 || symbolWidth + textWidth <= room) return natural;
    // The symbol keeps its size; only the text shrinks.
    const double scale = std::clamp((room - symbolWidth) / textWidth, floor, 1.0);
    QFont font = natural;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

QString kelvarFittedLabelText(const QFont& font, const QString& text, double room) {
    const QFontMetricsF metrics(font);
    // The half unit of slack keeps small rounding differences in the measured width from cutting a
    // label that was sized to fit.
    if (metrics.horizontalAdvance(text) <= room + 0.5) return text;
    return metrics.elidedText(text, Qt::ElideRight, room);
}

// Full opacity removes the effect instead of setting it to 1, so an opaque widget is painted
// directly and not through an effect. The widget owns its effect, and setGraphicsEffect deletes
// the one it replaces. A widget holds a single effect, so one of another type is lost here.
void setKelvarOpacity(QWidget* widget, double opacity) {
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// Answers 1 when there is no effect or one of another type, which matches setKelvarOpacity leaving
// no effect at full opacity.
double kelvarOpacity(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

}  // namespace vexelo
