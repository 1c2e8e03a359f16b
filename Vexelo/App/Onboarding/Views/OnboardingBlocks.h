#pragma once

// The small views every onboarding step shares: the step header, the section header, the card
// frame, the permission title line with its requirement tag and status chip, the three-dot step
// indicator, and the restart notice with its "Relaunch Vexelo" button.

#include <QFont>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "Vexelo/App/RecordingSetup/Views/VexeloRelaunch.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"

class QBoxLayout;
class QPushButton;

namespace vexelo {

class KelvarChip;
struct KelvarPalette;

// The fonts of the steps, by the text styles they stand for.
enum class OnboardingFont {
    largeTitle,
    title2,
    title3,
    headline,
    subheadline,
    callout,
    caption,
    captionSemibold,
    caption2
};
QFont onboardingFont(OnboardingFont font);
QLabel* onboardingLabel(const QString& text, OnboardingFont font, QColor KelvarPalette::*color,
                        bool wraps = false, QWidget* parent = nullptr);

// Logo, title and subtitle of a step, centred, 10 apart.
QWidget* onboardingStepHeader(const QString& title, const QString& subtitle,
                              QWidget* parent = nullptr);
// Title and subtitle of a section, leading, 4 apart.
QWidget* onboardingSectionHeader(const QString& title, const QString& subtitle,
                                 QWidget* parent = nullptr);

// The card of a permission or a browser: the recording window's settings card background, 12
// points of padding; callers fill `content()`.
class OnboardingCard : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingCard(QWidget* parent = nullptr);
    QBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_content;
};

// "Required" in the warning red, any other text in the neutral tone, on a capsule.
class OnboardingRequirementTag : public QLabel {
    Q_OBJECT
public:
    explicit OnboardingRequirementTag(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The title of a permission card, its requirement tag while not granted, and its status chip.
class OnboardingPermissionTitleLine : public QWidget {
    Q_OBJECT
public:
    OnboardingPermissionTitleLine(const QString& title, const QString& requirement,
                                  QWidget* parent = nullptr);
    void setState(PermissionState state);
    OnboardingRequirementTag* tag() const { return m_tag; }
    KelvarChip* chip() const { return m_chip; }

private:
    OnboardingRequirementTag* m_tag;
    KelvarChip* m_chip;
};

// Three dots, the current one wide; read as "Step N of 3".
class OnboardingStepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStepIndicator(int current, QWidget* parent = nullptr);
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_current;
};

// The notice that a relaunch finishes a grant, with its "Relaunch Vexelo" button.
class OnboardingRestartNotice : public QWidget {
    Q_OBJECT
public:
    OnboardingRestartNotice(const QString& title, const QString& message,
                            QWidget* parent = nullptr);
    QPushButton* relaunchButton() const { return m_relaunch; }
    // What the button runs; the application's relaunch by default.
    std::function<void()> onRelaunch;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_relaunch;
    QLabel* m_failure;
};

}  // namespace vexelo
