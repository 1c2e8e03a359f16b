/*
 * Lays out the live recording card once and then refills it from a fresh snapshot of the recording
 * state. The constructor builds the widgets and subscribes to the capture engine; a change to one
 * of the listed counters leads to refresh(), which rewrites all texts, colours and visibilities.
 * The webcam switches go the other way, writing a changed copy of the recording config back to the
 * state. layOutTiles() runs apart from this on resize and rearranges the statistic tiles into as
 * many columns as fit.
 */
#include "Vexelo/App/RecordingSetup/Views/RecordingDashboard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int dashboardTileMinimumWidth = 150;
constexpr int dashboardTileSpacing = 10;

QFont dashboardFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// The tile only fixes the label; value is public so that the dashboard can keep a pointer to it
// and replace the text on each refresh.
class DashboardStatTile : public QWidget {
public:
    DashboardStatTile(const QString& label, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->setSpacing(4);
        auto* title = new QLabel(label.toUpper(), this);
        QFont font = dashboardFont(9, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        title->setFont(font);
        bindKelvarLabelColor(title, &KelvarPalette::textMuted);
        layout->addWidget(title);
        value = new QLabel(this);
        value->setObjectName(QStringLiteral("capture-stat-value"));
        // The accessible name keeps the label's own spelling, while the visible title is in
        // capitals.
        value->setAccessibleName(label);
        value->setFont(dashboardFont(10, QFont::DemiBold));
        // With the Ignored policy and a minimum of 1, a long value cannot widen its tile. The
        // column count relies on tiles getting by with the fixed minimum width.
        value->setMinimumWidth(1);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bindKelvarLabelColor(value, &KelvarPalette::textPrimary);
        layout->addWidget(value);
        setMinimumWidth(dashboardTileMinimumWidth);
    }
    QLabel* value = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape =
            kelvarContinuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.18));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.35), 0.75));
        painter.drawPath(shape);
    }
};

class DashboardDot : public QWidget {
public:
    explicit DashboardDot(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }
    // This has no valid colour until refresh() sets it, which happens at the end of the
    // dashboard's constructor, before the first paint.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(color, 0.9));
        painter.drawEllipse(rect());
    }
};

}  // namespace

RecordingDashboard::RecordingDashboard(RecordingWindowState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("recording-dashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new KelvarPanel(14, this);
    card->setMaximumWidth(860);
    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes up the spare height, so the card stays at the top at its natural height.
    outer->addStretch();
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);

    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addStretch();
    m_dot = new DashboardDot(card);
    statusRow->addWidget(m_dot);
    m_status = new QLabel(card);
    m_status->setObjectName(QStringLiteral("recording-status"));
    m_status->setFont(dashboardFont(13, QFont::DemiBold));
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    header->addLayout(statusRow);
    m_timer = new QLabel(card);
    m_timer->setObjectName(QStringLiteral("recording-timer"));
    m_timer->setAccessibleName(QStringLiteral("Recording time"));
    // Fixed-width digits keep the centred time from shifting sideways as it counts.
    QFont timerFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timerFont.setPointSizeF(48);
    timerFont.setWeight(QFont::Light);
    m_timer->setFont(timerFont);
    m_timer->setAlignment(Qt::AlignCenter);
    header->addWidget(m_timer);
    layout->addLayout(header);

    m_tiles = new QWidget(card);
    m_tiles->setMaximumWidth(760);
    m_tileGrid = new QGridLayout(m_tiles);
    m_tileGrid->setContentsMargins(0, 0, 0, 0);
    m_tileGrid->setHorizontalSpacing(dashboardTileSpacing);
    m_tileGrid->setVerticalSpacing(dashboardTileSpacing);
    // This first snapshot supplies the tile labels and their number. refresh() matches later
    // values to these tiles by index alone, so captureStatTiles() has to keep its order.
    for (const auto& tile : recordingDashboardSnapshot(m_state).captureStatTiles()) {
        auto* widget = new DashboardStatTile(QString::fromStdString(tile.label), m_tiles);
        m_tileWidgets.push_back(widget);
        m_tileValues.push_back(widget->value);
    }
    layout->addWidget(m_tiles, 0, Qt::AlignHCenter);

    m_modeLine = new QLabel(card);
    m_modeLine->setObjectName(QStringLiteral("recording-mode-line"));
    m_modeLine->setFont(dashboardFont(10, QFont::DemiBold));
    bindKelvarLabelColor(m_modeLine, &KelvarPalette::textSecondary);
    layout->addWidget(m_modeLine, 0, Qt::AlignHCenter);

    m_webcamToggles = new QWidget(card);
    auto* toggles = new QHBoxLayout(m_webcamToggles);
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(10);
    m_showWebcam = new KelvarSwitchToggle(QStringLiteral("Show Webcam Track"), m_webcamToggles);
    m_fullFrameWebcam =
        new KelvarSwitchToggle(QStringLiteral("Use Full-Frame Webcam"), m_webcamToggles);
    toggles->addStretch();
    toggles->addWidget(m_showWebcam);
    toggles->addWidget(m_fullFrameWebcam);
    toggles->addStretch();
    // The config is copied, changed in one field and written back whole, so the other settings
    // survive. refresh() also sets this switch from the config; a toggle caused by that finds the
    // same value and stops here, and so writes nothing.
    connect(m_showWebcam, &QAbstractButton::toggled, this, [this](bool on) {
        RecordingConfig config = m_state.recordingConfig();
        if (config.webcamVisible == on) return;
        config.webcamVisible = on;
        m_state.setRecordingConfig(std::move(config));
    });
    // The same check and write-back as for the other switch, on the full-frame field.
    connect(m_fullFrameWebcam, &QAbstractButton::toggled, this, [this](bool on) {
        RecordingConfig config = m_state.recordingConfig();
        if (config.webcamFullFrame == on) return;
        config.webcamFullFrame = on;
        m_state.setRecordingConfig(std::move(config));
    });
    layout->addWidget(m_webcamToggles);

    m_contextPanel = new QWidget(card);
    auto* context = new QVBoxLayout(m_contextPanel);
    context->setContentsMargins(0, 6, 0, 0);
    context->setSpacing(4);
    auto* contextTitle = new QLabel(QStringLiteral("Context (M3 Debug)"), m_contextPanel);
    contextTitle->setFont(dashboardFont(10, QFont::DemiBold));
    bindKelvarLabelColor(contextTitle, &KelvarPalette::textPrimary);
    context->addWidget(contextTitle);
    m_contextLine = new QLabel(m_contextPanel);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(10);
    m_contextLine->setFont(mono);
    // A QLabel otherwise guesses whether its text is rich text, and markup characters in the
    // sampled context would then be interpreted instead of shown.
    m_contextLine->setTextFormat(Qt::PlainText);
    bindKelvarLabelColor(m_contextLine, &KelvarPalette::textSecondary);
    context->addWidget(m_contextLine);
    layout->addWidget(m_contextPanel);

    m_engineSubscription =
        m_state.captureEngine().observers().subscribe([this](const CaptureEngineChanges& c) {
            using P = CaptureEngineProperty;
            // One match is enough, because refresh() redraws everything; the return keeps a change
            // set with several of these properties from refreshing more than once.
            for (P p : {P::isPaused, P::recordingDuration, P::frameCount, P::droppedVideoFrameCount,
                        P::skippedIncompleteScreenFrameCount, P::activeRecordingFrameRate,
                        P::measuredRecordedFrameRate, P::currentContext})
                if (c.contains(p)) {
                    // While the dashboard is hidden, changes are skipped and the texts go stale.
                    // Whoever shows it again should call refresh() and not wait for the next
                    // counter change.
                    if (isVisible()) refresh();
                    return;
                }
        });
    // Both calls need the widgets made above. The tiles are not in the grid until this first
    // layout places them.
    layOutTiles();
    refresh();
}

void RecordingDashboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize comes through here, but the grid is only rebuilt when the number of columns
    // changes.
    layOutTiles();
}

void RecordingDashboard::layOutTiles() {
    // As many columns of at least 150 points as the card's width gives, all five at most.
    const int room = std::min(760, std::max(0, width() - 2 * 28 - 2 * 14));
    // Each column needs its width plus one gap, and the added gap makes up for the last column
    // having none. A dashboard 600 wide leaves 516 of room, and 526 / 160 gives 3 columns.
    const int columns = std::clamp(
        (room + dashboardTileSpacing) / (dashboardTileMinimumWidth + dashboardTileSpacing), 1,
        int(m_tileWidgets.size()));
    // m_tileColumns starts at 0 and the count is at least 1, so the first call always gets past
    // this check.
    if (columns == m_tileColumns) return;
    m_tileColumns = columns;
    // Taking a tile out of the grid does not delete it or change its parent, so the same widgets
    // can be placed again. With 3 columns, tile 4 goes to row 1, column 1.
    for (QWidget* tile : m_tileWidgets) m_tileGrid->removeWidget(tile);
    for (std::size_t i = 0; i < m_tileWidgets.size(); ++i)
        m_tileGrid->addWidget(m_tileWidgets[i], int(i) / columns, int(i) % columns);
    // The tiles are centred in the card and so not stretched to its width; this minimum reserves
    // the space the columns were counted for. Three columns need 3 * 150 + 2 * 10 = 470.
    m_tiles->setMinimumWidth(columns * dashboardTileMinimumWidth +
                             (columns - 1) * dashboardTileSpacing);
}

// Reads the state afresh and changes only widgets, so it may be called at any time after
// construction.
void RecordingDashboard::refresh() {
    const RecordingDashboardSnapshot d = recordingDashboardSnapshot(m_state);
    const KelvarPalette& theme = kelvarTheme(this);
    // The header only knows the dot as a QWidget, because its class is local to this file. The
    // cast holds because the constructor stores nothing else in m_dot.
    auto* dot = static_cast<DashboardDot*>(m_dot);
    dot->color = d.isPaused ? theme.textMuted : theme.destructive;
    dot->update();
    m_status->setText(QString::fromStdString(d.statusWord()));
    setKelvarLabelColor(m_status, d.isPaused ? theme.textSecondary : theme.destructive);
    m_timer->setText(QString::fromStdString(
        RecordingDashboardSnapshot::formatRecordingDuration(d.recordingDuration)));
    setKelvarLabelColor(m_timer, d.isPaused ? theme.textSecondary : theme.textPrimary);
    const auto tiles = d.captureStatTiles();
    // Both sizes limit the loop, so a snapshot with more or fewer tiles than at construction
    // cannot run past either list.
    for (std::size_t i = 0; i < tiles.size() && i < m_tileValues.size(); ++i)
        m_tileValues[i]->setText(QString::fromStdString(tiles[i].value));
    m_modeLine->setText(QString::fromStdString(d.modeLine()));

    // This is a reference into the state, used across the setOn() calls below. They pass values
    // the config already holds, so the toggle handlers return before they could replace it.
    const RecordingConfig& config = m_state.recordingConfig();
    m_webcamToggles->setVisible(config.capturesWebcam);
    m_showWebcam->setOn(config.webcamVisible);
    m_fullFrameWebcam->setOn(config.webcamFullFrame);
    // Full frame only means something while the webcam track is shown. The switch keeps its
    // setting while it is disabled.
    m_fullFrameWebcam->setEnabled(config.webcamVisible);
    m_contextPanel->setVisible(m_state.showContextDebugOverlay());
    m_contextLine->setText(QString::fromStdString(d.contextDebugSummary()));
}

}  // namespace vexelo
