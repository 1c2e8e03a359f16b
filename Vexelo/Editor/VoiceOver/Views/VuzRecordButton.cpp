/*
 * Dresses a fixed-size button for the phase it is given: look, symbol, accessible name and tooltip
 * all come from one VuzRecordButtonLook and change together.
 */
#include "Vexelo/Editor/VoiceOver/Views/VuzRecordButton.h"

#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

namespace vexelo {

VuzRecordButton::VuzRecordButton(int height, QWidget* parent)
    : QPushButton(parent), m_height(height) {
    setFixedSize(buttonWidth, height);
    setFocusPolicy(Qt::NoFocus);
    // m_shown is still empty here, so even a default phase differs from it and the first look is
    // applied.
    showPhase({});
}

QString VuzRecordButton::helpText() const {
    return m_tooltip ? m_tooltip->text() : QString();
}

void VuzRecordButton::showPhase(const TimelineVuzPhase& phase) {
    if (m_shown == phase) return;
    m_shown = phase;
    const VuzRecordButtonLook look = vuzRecordButtonLook(phase);
    const QString text = QString::fromStdString(look.text);
    setProperty("systemImage", QString::fromStdString(look.symbol));
    applyKelvarPhysicalButtonLook(this, KelvarPhysicalControlSize::regular, look.isActive,
                                  double(m_height));
    // Set again after the look, so that the size holds whatever the look does to it.
    setFixedSize(buttonWidth, m_height);
    setAccessibleName(text);
    // The tooltip is replaced only when its text differs, so phases that share a text keep the one
    // they have.
    if (!m_tooltip || m_tooltip->text() != text) {
        delete m_tooltip;
        m_tooltip = kelvarTooltip(this, text);
    }
    update();
}

}  // namespace vexelo
