#pragma once

// The onboarding screen of the recording window: the welcome, the Screen Recording step and the
// optional setup, one at a time, over the window's glow. It reads the window's state and the
// onboarding flow and redraws on `refresh()`; the window runs the flow's preparation each time
// the screen comes up.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/App/Onboarding/OnboardingFlow.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vexelo {

class OnboardingPermissionTitleLine;
class OnboardingRestartNotice;
class RecordingWindowState;
class WelcomeAutoZoomHero;

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    OnboardingScreen(RecordingWindowState& state, OnboardingFlow::Environment flow = {},
                     QWidget* parent = nullptr);
    ~OnboardingScreen() override;

    OnboardingFlow& flow() { return *m_flow; }
    void refresh();

    // What tests and the journey look at.
    QStackedWidget* steps() const { return m_steps; }
    WelcomeAutoZoomHero* hero() const { return m_hero; }
    QPushButton* getStartedButton() const { return m_getStarted; }
    QPushButton* screenRecordingButton() const { return m_screenRecordingButton; }
    QPushButton* requiredContinueButton() const { return m_requiredContinue; }
    OnboardingRestartNotice* restartNotice() const { return m_restartNotice; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* optionalContinueButton() const { return m_optionalContinue; }
    QWidget* browserSection() const { return m_browserSection; }

private:
    QWidget* buildWelcomeStep();
    QWidget* buildRequiredStep();
    QWidget* buildOptionalStep();
    void rebuildBrowserCards();
    void refreshBrowserCards();

    struct PermissionRowWidgets {
        OnboardingPermissionTitleLine* title = nullptr;
        QLabel* reason = nullptr;
        QPushButton* button = nullptr;
    };
    struct BrowserCardWidgets {
        std::vector<QLabel*> chips;
        QLabel* detail = nullptr;
        QLabel* message = nullptr;
    };

    RecordingWindowState& m_state;
    std::unique_ptr<OnboardingFlow> m_flow;
    QStackedWidget* m_steps = nullptr;
    WelcomeAutoZoomHero* m_hero = nullptr;
    QPushButton* m_getStarted = nullptr;
    OnboardingPermissionTitleLine* m_screenRecordingTitle = nullptr;
    QPushButton* m_screenRecordingButton = nullptr;
    OnboardingRestartNotice* m_restartNotice = nullptr;
    QPushButton* m_requiredContinue = nullptr;
    std::vector<PermissionRowWidgets> m_permissionRows;
    QWidget* m_browserSection = nullptr;
    QVBoxLayout* m_browserCards = nullptr;
    std::string m_browserSignature;
    std::map<int, BrowserCardWidgets> m_browserCardWidgets;
    QPushButton* m_skip = nullptr;
    QPushButton* m_optionalContinue = nullptr;
    std::vector<Subscription> m_subscriptions;
};

}  // namespace vexelo
