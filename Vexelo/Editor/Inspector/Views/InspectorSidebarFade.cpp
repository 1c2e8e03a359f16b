#include "Vexelo/Editor/Inspector/Views/InspectorSidebarFade.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <algorithm>

#include "Vexelo/UI/Kit/KelvarControlAnimation.h"

namespace vexelo {

namespace {

constexpr double sidebarSpringResponse = 0.32;
constexpr double sidebarSpringDamping = 0.84;

const KelvarAnimationCurve& sidebarSpring() {
    return kelvarSpringCurve<sidebarSpringResponse, sidebarSpringDamping>();
}

// `side` at `opacity`, hidden at 0 unless `fading`; fully opaque sides carry no effect, which
// would render them through an offscreen picture at every repaint. The effect is a child of the
// side, so it goes before the side is hidden, never inside the hide: Qt walks the side's children
// there and may re-enter through a synthetic Enter to whatever lies beneath.
void setSideOpacity(QWidget* side, double opacity, bool fading) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(side->graphicsEffect());
    if (opacity >= 1 || (opacity <= 0 && !fading)) {
        if (effect) side->setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(side);
            side->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
    side->setVisible(fading || opacity > 0);
}

}  // namespace

InspectorSidebarFade::InspectorSidebarFade(QWidget& inspectorSide, QWidget& assistantSide,
                                           bool assistantShown, QObject* parent)
    : QObject(parent),
      m_inspector(inspectorSide),
      m_assistant(assistantSide),
      m_fade(new KelvarAnimatedValue(
          assistantShown ? 1 : 0, [this] { showSides(); }, this)) {}

void InspectorSidebarFade::showAssistant(bool shown) {
    const double side = shown ? 1 : 0;
    if (m_fade->target() != side) m_fade->animateTo(side, sidebarSpring());
    showSides();
}

void InspectorSidebarFade::showSides() {
    const double shown = m_fade->value();
    const bool fading = shown != m_fade->target();
    setSideOpacity(&m_inspector, 1 - shown, fading);
    setSideOpacity(&m_assistant, shown, fading);
}

}  // namespace vexelo
