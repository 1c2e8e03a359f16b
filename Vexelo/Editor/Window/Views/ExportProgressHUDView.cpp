/*
 * Shows a running export as a title, a whole percent and a thin bar on a rounded panel. The text
 * and bar are pushed in from the export state: its runChanged signal leads to refresh, which reads
 * the state afresh and rewrites the widgets. Colours are instead pulled from the theme at paint
 * time. The state is watched but not owned.
 */
#include "Vexelo/Editor/Window/Views/ExportProgressHUDView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/Editor/Window/EditorExportState.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

ExportProgressHUDView::ExportProgressHUDView(EditorExportState& state, QWidget* parent)
    : QWidget(parent), m_state(&state) {
    setObjectName(QStringLiteral("export-progress-hud"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("export-progress-title"));
    QFont titleFont = kelvarCaptionFont();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    bindKelvarLabelColor(m_title, &KelvarPalette::textPrimary);
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("export-progress-percent"));
    QFont percentFont = kelvarCaptionFont();
    percentFont.setStyleHint(QFont::Monospace);
    percentFont.setFamily(QStringLiteral("monospace"));
    m_percent->setFont(percentFont);
    bindKelvarLabelColor(m_percent, &KelvarPalette::textSecondary);
    top->addWidget(m_title);
    top->addStretch(1);
    top->addWidget(m_percent);
    column->addLayout(top);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("export-progress-bar"));
    m_bar->setAccessibleName(QStringLiteral("Export progress"));
    // A thousand steps let the bar move between whole percents: a progress of 0.4567 sets 456
    // while the label shows only a whole number.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
    connect(&state, &EditorExportState::runChanged, this, &ExportProgressHUDView::refresh);
    // The signal reports only later changes, so this first call fills the labels and bar for an
    // export already under way.
    refresh();
}

QString ExportProgressHUDView::titleText() const {
    return m_title->text();
}

QString ExportProgressHUDView::percentText() const {
    return m_percent->text();
}

void ExportProgressHUDView::refresh() {
    // The pointer turns null when the state is destroyed; the last text and bar value then stay
    // up.
    if (!m_state) return;
    m_title->setText(m_state->isCancellingExport() ? QStringLiteral("Cancelling export...")
                                                   : QStringLiteral("Exporting project..."));
    m_percent->setText(QStringLiteral("%1%").arg(wholePercent(m_state->exportProgress())));
    // QProgressBar ignores a value outside its range, so an overshoot such as 1.02 is brought to
    // 1.0 rather than leaving the bar at its old place.
    const double value = std::clamp(m_state->exportProgress(), 0.0, 1.0);
    m_bar->setValue(static_cast<int>(value * 1000));
    m_bar->setAccessibleDescription(m_percent->text());
}

void ExportProgressHUDView::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    // The bar paints itself from its own palette, so the theme's colour is handed over here on
    // each paint.
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, theme.controlActive);
    m_bar->setPalette(barPalette);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps the one-pixel outline, which is centred on the path,
    // inside the widget.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.6), 1));
    painter.setBrush(theme.surfaceRaised);
    painter.drawRoundedRect(panel, 10, 10);
}

}  // namespace vexelo
