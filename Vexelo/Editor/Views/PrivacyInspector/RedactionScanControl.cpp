/*
 * Starts or cancels the secret scan from one button and mirrors the scan in a progress bar and two
 * captions. Clicks go to the inspector and change no widget directly. The inspector's notification
 * then runs showState(), which redraws everything from the inspector's state, so the button's
 * label and its action follow the same flag.
 */
#include "Vexelo/Editor/Views/PrivacyInspector/RedactionScanControl.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Inspector/PrivacyInspector.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int scanProgressSteps = 1000;

}  // namespace

RedactionScanControl::RedactionScanControl(PrivacyInspector& inspector, const KelvarPalette& t,
                                           QWidget* parent)
    : QWidget(parent), m_inspector(inspector) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_button = new QPushButton(this);
    applyKelvarPhysicalButtonLook(m_button, KelvarPhysicalControlSize::regular, false);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, scanProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_status = makeKelvarCaption({}, &KelvarPalette::textSecondary, this);
    m_error = makeKelvarCaption({}, QColor(Qt::red).darker(120), this);
    column->addWidget(m_button);
    column->addWidget(m_progress);
    column->addWidget(m_status);
    column->addWidget(m_error);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // The button turns into the cancel while a scan runs, so a start is never refused here.
        if (m_inspector.state().redactionIsAnalyzing)
            m_inspector.cancelRedactionScan();
        else
            m_inspector.startRedactionScan();
    });
    // The callback captures this, so the subscription is held as a member of the control.
    m_subscription =
        m_inspector.subscribe([this](const TimelinePrivacyInspectorState&) { showState(); });
    // Sets texts and visibility from the current state without waiting for a first change.
    showState();
}

void RedactionScanControl::showState() {
    const TimelinePrivacyInspectorState& state = m_inspector.state();
    const bool running = state.redactionIsAnalyzing;
    m_button->setText(running ? (state.redactionScanCancelRequested ? QStringLiteral("Cancelling…")
                                                                    : QStringLiteral("Cancel Scan"))
                              : QStringLiteral("Scan for Secrets"));
    // Once a cancel is requested the button stays disabled until the state drops the request, so a
    // click cannot send a second one.
    m_button->setEnabled(!state.redactionScanCancelRequested);
    m_progress->setVisible(running);
    const double fraction = state.redactionAnalysisProgress.value_or(0);
    // A fraction outside 0 to 1 is clamped, so 1.2 fills the bar at 1000. NaN and infinity are
    // caught first, because lround has no usable result for them.
    m_progress->setValue(
        std::isfinite(fraction)
            ? static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * scanProgressSteps))
            : 0);
    m_status->setVisible(running && state.redactionAnalysisStatus.has_value());
    m_status->setText(QString::fromStdString(state.redactionAnalysisStatus.value_or("")));
    m_error->setVisible(state.redactionAnalysisError.has_value());
    m_error->setText(QString::fromStdString(state.redactionAnalysisError.value_or("")));
}

}  // namespace vexelo
