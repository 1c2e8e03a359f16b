/*
 * Draws a level as a rounded fill over a rounded track of the same height; setLevel() stores the
 * value, and painting works out the fill from it and the current width.
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzLevelMeter.h"

#include <QPainter>
#include <QPainterPath>

#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

VuzLevelMeter::VuzLevelMeter(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Microphone level"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VuzLevelMeter::setLevel(float level) {
    // The same level again costs no repaint.
    if (level == m_level) return;
    m_level = level;
    update();
}

double VuzLevelMeter::fillWidth() const {
    // The cap keeps the fill inside a track narrower than the 4-point minimum: at a width of 3 the
    // fill is at most 3.
    return std::min(double(width()), vuzLevelMeterFillWidth(m_level, width()));
}

void VuzLevelMeter::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    painter.setBrush(kelvarColorAtOpacity(theme.surfaceSecondary, 0.8));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(theme.focusRing);
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), radius, radius);
}

}  // namespace vexelo
