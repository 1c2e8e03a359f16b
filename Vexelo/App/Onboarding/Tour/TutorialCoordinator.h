#pragma once

// The tour's driver: whether it runs and which step is current. One shared instance serves the
// recording window, every editor window and the onboarding, so the tour goes on from one window
// to the other. Only whether the tour was completed is kept across launches, under
// "Vexel.hasCompletedProductTutorial". Main thread only.

#include <QObject>
#include <memory>
#include <vector>

#include "Vexelo/App/Onboarding/Tour/TutorialStep.h"

class QSettings;

namespace vexelo {

inline constexpr const char* hasCompletedProductTutorialKey = "Vexel.hasCompletedProductTutorial";

class TutorialCoordinator : public QObject {
    Q_OBJECT
public:
    // `settings` must outlive the coordinator; none: the application's settings.
    explicit TutorialCoordinator(QSettings* settings = nullptr, QObject* parent = nullptr);
    TutorialCoordinator(std::vector<TutorialStep> steps, QSettings* settings,
                        QObject* parent = nullptr);
    ~TutorialCoordinator() override;

    // Made on first use, kept for the application's life.
    static TutorialCoordinator& shared();

    bool isActive() const { return m_isActive; }
    int currentStepIndex() const { return m_currentStepIndex; }
    // A write of the value already held stores it without a signal.
    void setActive(bool active);
    void setCurrentStepIndex(int index);
    const std::vector<TutorialStep>& steps() const { return m_steps; }
    // The step shown while active; none while inactive or when the index is outside the list.
    const TutorialStep* currentStep() const;
    bool hasCompletedProductTutorial() const;

    // Starts at the first step unless the tour was completed before.
    void startIfNeeded();
    // The next step, or the end after the last; nothing while inactive. There is no way back.
    void advance();
    // Ends the tour, done or skipped, and remembers it as completed.
    void finish();
    // A tour still on a recording-window step continues at the first editor step.
    void jumpToEditorSurface();
    // Starts again at the first step, completed or not.
    void restart();

    // While paused (the onboarding is up over the recording window) the tour keeps its step and
    // no window shows it.
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);

    // The onboarding's hook: starts the tour when it was not completed.
    Q_SLOT void startTour() { startIfNeeded(); }

Q_SIGNALS:
    void isActiveChanged();
    void currentStepIndexChanged();
    void isPausedChanged();

private:
    QSettings& settings() const;
    void setCompleted(bool completed);

    std::vector<TutorialStep> m_steps;
    QSettings* m_settings;
    mutable std::unique_ptr<QSettings> m_ownedSettings;
    bool m_isActive = false;
    bool m_isPaused = false;
    int m_currentStepIndex = 0;
};

}  // namespace vexelo
