/*
 * Moves the tour through its steps and signals each change of its state. The setters drop an equal
 * value and store a new one before the signal, so a slot reads the new state. The public moves go
 * through these setters, in an order that decides what listeners see between two signals; the
 * completed flag alone goes to the settings.
 */
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"

#include <QSettings>

namespace vexelo {

TutorialCoordinator::TutorialCoordinator(QSettings* settings, QObject* parent)
    : TutorialCoordinator(builtInTutorialSteps(), settings, parent) {}

TutorialCoordinator::TutorialCoordinator(std::vector<TutorialStep> steps, QSettings* settings,
                                         QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_settings(settings) {}

TutorialCoordinator::~TutorialCoordinator() = default;

TutorialCoordinator& TutorialCoordinator::shared() {
    // Never destroyed: windows and their overlays may still hold it while the program ends.
    static auto* coordinator = new TutorialCoordinator;
    return *coordinator;
}

QSettings& TutorialCoordinator::settings() const {
    if (m_settings) return *m_settings;
    // Made on first use, after the program has named its settings.
    if (!m_ownedSettings) m_ownedSettings = std::make_unique<QSettings>();
    return *m_ownedSettings;
}

void TutorialCoordinator::setActive(bool active) {
    if (m_isActive == active) return;
    m_isActive = active;
    Q_EMIT isActiveChanged();
}

void TutorialCoordinator::setCurrentStepIndex(int index) {
    if (m_currentStepIndex == index) return;
    m_currentStepIndex = index;
    Q_EMIT currentStepIndexChanged();
}

void TutorialCoordinator::setPaused(bool paused) {
    if (m_isPaused == paused) return;
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

const TutorialStep* TutorialCoordinator::currentStep() const {
    if (!m_isActive || m_currentStepIndex < 0 ||
        m_currentStepIndex >= static_cast<int>(m_steps.size()))
        return nullptr;
    return &m_steps[static_cast<std::size_t>(m_currentStepIndex)];
}

bool TutorialCoordinator::hasCompletedProductTutorial() const {
    return settings().value(hasCompletedProductTutorialKey, false).toBool();
}

void TutorialCoordinator::setCompleted(bool completed) {
    settings().setValue(hasCompletedProductTutorialKey, completed);
}

void TutorialCoordinator::startIfNeeded() {
    if (hasCompletedProductTutorial()) return;
    // Index before active: when the active signal fires, the current step is already the first.
    setCurrentStepIndex(0);
    setActive(true);
}

void TutorialCoordinator::advance() {
    if (!m_isActive) return;
    // With ten steps, 8 gives 9, the last; 9 gives 10, past the end, which finishes the tour.
    const int next = m_currentStepIndex + 1;
    if (next < 0 || next >= static_cast<int>(m_steps.size())) {
        finish();
        return;
    }
    setCurrentStepIndex(next);
}

void TutorialCoordinator::finish() {
    // Completed is stored first, and the index goes back to 0 once inactive, so listeners do not
    // see the first step flash up at the end.
    setCompleted(true);
    setActive(false);
    setCurrentStepIndex(0);
}

void TutorialCoordinator::jumpToEditorSurface() {
    // currentStep() is null while inactive, so an idle tour is not moved; in the built-in list the
    // jump lands on index 4.
    const TutorialStep* step = currentStep();
    if (!step || step->surface != TutorialSurface::recording) return;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].surface != TutorialSurface::editor) continue;
        setCurrentStepIndex(static_cast<int>(i));
        return;
    }
}

void TutorialCoordinator::restart() {
    setCompleted(false);
    setCurrentStepIndex(0);
    setActive(true);
}

}  // namespace vexelo
