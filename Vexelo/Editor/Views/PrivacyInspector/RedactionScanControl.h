#pragma once

// The privacy tab's scan action: a button that starts the secret scan, or cancels the one
// running, the scan's progress and status while it runs, and the last error.

#include <QWidget>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vexelo {

class PrivacyInspector;

class RedactionScanControl : public QWidget {
    Q_OBJECT
public:
    explicit RedactionScanControl(PrivacyInspector& inspector,
                                  const KelvarPalette& theme = kelvarTheme(nullptr),
                                  QWidget* parent = nullptr);

    QPushButton* scanButton() const { return m_button; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }

private:
    void showState();

    PrivacyInspector& m_inspector;
    QPushButton* m_button;
    QProgressBar* m_progress;
    QLabel* m_status;
    QLabel* m_error;
    Subscription m_subscription;
};

}  // namespace vexelo
