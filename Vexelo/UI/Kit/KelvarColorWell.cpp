/*
 * Shows an optional colour as a swatch, turns a click into a colour dialog, and converts between
 * QColor and the model's RGBA components. A pick is emitted but not stored: the swatch changes
 * only when the owner answers by calling setColor.
 */
#include "Vexelo/UI/Kit/KelvarColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

KelvarColorWell::KelvarColorWell(QWidget* parent) : QToolButton(parent) {
    setFixedSize(36, 20);
    setAccessibleName(QStringLiteral("Color"));
    connect(this, &QToolButton::clicked, this, &KelvarColorWell::openDialog);
}

void KelvarColorWell::setColor(std::optional<QColor> color) {
    m_color = std::move(color);
    update();
}

void KelvarColorWell::openDialog() {
    // The call blocks until the dialog closes and returns an invalid colour on cancel, which the
    // check below drops.
    const QColor picked =
        QColorDialog::getColor(m_color.value_or(Qt::white), this, QString(),
                               QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    if (picked.isValid()) emit colorPicked(picked);
}

void KelvarColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(kelvarTheme(this).controlBorder, 1));
    painter.setBrush(m_color.value_or(Qt::transparent));
    painter.drawPath(kelvarContinuousRoundedRect(box, 4));
}

TimelineRGBAColor colorSRGBComponents(const QColor& color) {
    if (!color.isValid()) return {0, 0, 0, 1};
    const QColor rgb = color.toRgb();
    TimelineRGBAColor result{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    if (!std::isfinite(result.r) || !std::isfinite(result.g) || !std::isfinite(result.b) ||
        !std::isfinite(result.a))
        return {0, 0, 0, 1};
    return result;
}

QColor qColorFromRGBA(const TimelineRGBAColor& color) {
    // The finite test comes first because clamp lets NaN through. 1.3 becomes 1, while NaN and
    // infinity become 0, which for alpha means fully transparent.
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(static_cast<float>(unit(color.r)), static_cast<float>(unit(color.g)),
                            static_cast<float>(unit(color.b)), static_cast<float>(unit(color.a)));
}

}  // namespace vexelo
