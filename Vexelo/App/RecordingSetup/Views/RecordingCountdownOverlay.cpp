/*
 * Paints a dimming layer with a centred number card over its parent widget and fades it in when a
 * number first arrives. setValue() drives everything: it decides between showing, repainting and
 * hiding, and starts the animation whose progress paintEvent() uses for both opacity and scale. An
 * event filter on the parent keeps the layer at the parent's size. There is no timer for the
 * numbers here, so the caller has to pass each one and finally an empty value.
 */
#include "Vexelo/App/RecordingSetup/Views/RecordingCountdownOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

// The parent must not be null, as it is used straight away.
RecordingCountdownOverlay::RecordingCountdownOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recording-countdown"));
    setAccessibleName(QStringLiteral("Recording countdown"));
    // The layer covers its parent and follows its size.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    m_appear = new QVariantAnimation(this);
    m_appear->setDuration(160);
    m_appear->setStartValue(0.0);
    m_appear->setEndValue(1.0);
    m_appear->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_appearance = v.toDouble();
        update();
    });
    // Without an explicit hide, Qt would show this child together with its parent.
    hide();
}

bool RecordingCountdownOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The base result lets the parent go on to handle its own resize.
    return QWidget::eventFilter(watched, event);
}

// From empty to 3 the layer appears with the animation, from 3 to 2 it only repaints, a second 2
// does nothing, and from 1 to empty it hides at once without fading.
void RecordingCountdownOverlay::setValue(std::optional<int> value) {
    if (value == m_value) return;
    // This must be worked out before m_value is overwritten, as it compares the old state with the
    // new one.
    const bool appearing = value && !m_value;
    m_value = value;
    if (!value) {
        hide();
        return;
    }
    setAccessibleDescription(QString::number(*value));
    if (appearing) {
        setGeometry(parentWidget()->rect());
        show();
        // Siblings created after this layer would otherwise lie on top of it.
        raise();
        // start() does nothing to an animation that is still running, so it is stopped first.
        // Setting the progress to 0 keeps the end value of the last run from flashing up in the
        // first frame.
        m_appear->stop();
        m_appearance = 0;
        m_appear->start();
    }
    update();
}

void RecordingCountdownOverlay::paintEvent(QPaintEvent*) {
    if (!m_value) return;
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_appearance);
    painter.fillRect(rect(), theme.overlayScrim);

    QFont number = QApplication::font();
    number.setPointSizeF(84);
    number.setWeight(QFont::DemiBold);
    QFont caption = QApplication::font();
    caption.setPointSizeF(13);
    caption.setWeight(QFont::DemiBold);
    const QString digits = QString::number(*m_value);
    const QString text = QStringLiteral("Recording starts soon");
    const QFontMetricsF numberMetrics(number);
    const QFontMetricsF captionMetrics(caption);
    // The width is measured with a fixed digit, so the card does not change size as the number
    // counts down.
    const double contentWidth = std::max(numberMetrics.horizontalAdvance(QStringLiteral("8")),
                                         captionMetrics.horizontalAdvance(text));
    const double contentHeight = numberMetrics.height() + 10 + captionMetrics.height();
    // The margins are 36 at each side and 28 above and below; the number's rect below starts at
    // the same 28.
    QRectF card(0, 0, contentWidth + 72, contentHeight + 56);
    card.moveCenter(QRectF(rect()).center());

    // Moving to the card's centre, scaling and moving back makes the card grow around its middle.
    // Halfway through, the scale is 0.98. The scrim is painted before this, so it fills the layer
    // at every step.
    painter.translate(card.center());
    const double scale = 0.96 + 0.04 * m_appearance;
    painter.scale(scale, scale);
    painter.translate(-card.center());

    const QPainterPath shape = kelvarContinuousRoundedRect(card, 22);
    kelvarDrawShadow(painter, shape,
                     {kelvarColorAtOpacity(theme.shadowColor, 0.45), 24, QPointF(0, 12)});
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.94));
    painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.38), 1));
    painter.drawPath(shape);

    const QRectF numberRect(card.left(), card.top() + 28, card.width(), numberMetrics.height());
    // As a path the number can be centred by its actual outline, not by font metrics that include
    // empty space above and below, and the same outline can cast the shadow.
    QPainterPath digitsPath;
    digitsPath.addText(0, 0, number, digits);
    const QRectF bounds = digitsPath.boundingRect();
    digitsPath.translate(numberRect.center() - bounds.center());
    kelvarDrawShadow(painter, digitsPath,
                     {kelvarColorAtOpacity(theme.shadowColor, 0.6), 12, QPointF(0, 6)});
    painter.fillPath(digitsPath, theme.controlActive);
    painter.setFont(caption);
    painter.setPen(theme.textPrimary);
    painter.drawText(
        QRectF(card.left(), numberRect.bottom() + 10, card.width(), captionMetrics.height()),
        Qt::AlignCenter, text);
}

}  // namespace vexelo
