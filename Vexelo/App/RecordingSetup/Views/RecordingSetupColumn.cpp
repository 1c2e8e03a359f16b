/*
 * Builds the left column once, in the constructor, and afterwards only changes texts, colours and
 * visibility. Each refresh() takes one fresh snapshot and pushes it into the existing widgets,
 * then passes the refresh on to the preview card. The small widgets and paint helpers here hold no
 * recording state. The tiles depend on order: the constructor lays them out from a snapshot and
 * refresh() fills their values by the same index.
 */
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupColumn.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/App/RecordingSetup/Views/RecordingPreviewCard.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/UI/Kit/KelvarLitPanel.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Starts from the application's font, so the family follows the user's setting and only size and
// weight differ.
QFont setupFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont headlineFont() {
    return setupFont(13, QFont::DemiBold);
}
QFont captionFont(QFont::Weight weight = QFont::Normal) {
    return setupFont(10, weight);
}
QFont caption2Font(QFont::Weight weight = QFont::Normal) {
    return setupFont(9, weight);
}

// The setup card's backdrop, lit when a recording can start.
void paintSetupReadiness(QPainter& painter, const KelvarPalette& theme, const QRectF& bounds,
                         bool ready) {
    // The insets leave room for the shadow inside the widget, most of it below because the shadow
    // is moved 3 down: bounds of 400 x 300 give a card of 392 x 290 at (4, 2).
    const QRectF card = bounds.adjusted(4, 2, -4, -8);
    const QPainterPath shape = kelvarContinuousRoundedRect(card, 10);
    kelvarDrawShadow(
        painter, shape,
        {kelvarColorAtOpacity(theme.shadowColor, ready ? 0.14 : 0.12), 8, QPointF(0, 3)});
    // Both fills are translucent and lie on top of each other, so the visible colour is the mix of
    // the two and changing either opacity shifts it.
    painter.fillPath(shape, ready ? kelvarColorAtOpacity(theme.controlActiveSoft, 0.16)
                                  : kelvarColorAtOpacity(theme.controlIdle, 0.46));
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, ready ? 0.08 : 0.18));
    // Without this, drawPath would also fill the shape with whatever brush the painter holds, not
    // just stroke it.
    painter.setBrush(Qt::NoBrush);
    if (ready) {
        painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.24), 0.85));
        painter.drawPath(shape);
    } else {
        painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.52), 1));
        painter.drawPath(shape);
        painter.setPen(QPen(kelvarColorAtOpacity(theme.surfacePrimary, 0.08), 0.5));
        // The inner line sits 1 further in, and its radius drops from 10 to 9 so that both curves
        // stay parallel.
        painter.drawPath(kelvarContinuousRoundedRect(card.adjusted(1, 1, -1, -1), 9));
    }
}

// A summary tile: its label over its value, on a faint rounded plate.
class SetupSummaryTile : public QWidget {
public:
    SetupSummaryTile(const QString& label, QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 5, 8, 5);
        layout->setSpacing(2);
        auto* title = new QLabel(label, this);
        title->setFont(caption2Font(QFont::DemiBold));
        bindKelvarLabelColor(title, &KelvarPalette::textMuted);
        layout->addWidget(title);
        value = new QLabel(this);
        value->setObjectName(QStringLiteral("setup-tile-value"));
        value->setAccessibleName(label);
        value->setFont(captionFont(QFont::DemiBold));
        value->setWordWrap(true);
        bindKelvarLabelColor(value, &KelvarPalette::textPrimary);
        layout->addWidget(value);
        layout->addStretch();
        setMinimumHeight(42);
    }
    // Open to the column, which keeps the pointer and writes the value into it; the tile, as the
    // label's parent, deletes it.
    QLabel* value = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(kelvarContinuousRoundedRect(rect(), 8),
                         kelvarColorAtOpacity(kelvarTheme(this).surfacePrimary, 0.14));
    }
};

// A small filled circle in one colour.
class SetupStatusDot : public QWidget {
public:
    explicit SetupStatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }
    void setColor(const QColor& color) {
        // Only stores the colour and asks for a repaint; the drawing itself happens later in
        // paintEvent.
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    // Invalid until setColor() runs; refresh() calls it whenever it shows the row that holds the
    // dot.
    QColor m_color;
};

// The "Selected Source" and "Full Setup" captions: a symbol and a short title.
QWidget* setupCaptionLabel(const QString& symbol, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setFixedWidth(14);
    icon->setPixmap(kelvarSymbolIcon(symbol, kelvarTheme(parent).textSecondary, 12).pixmap(12, 12));
    layout->addWidget(icon);
    auto* text = new QLabel(title, row);
    text->setFont(caption2Font(QFont::DemiBold));
    bindKelvarLabelColor(text, &KelvarPalette::textSecondary);
    layout->addWidget(text);
    layout->addStretch();
    return row;
}

}  // namespace

// The state is kept by reference and must outlive the column. The child widgets belong to their Qt
// parents, so the member pointers are never deleted here.
RecordingSetupColumn::RecordingSetupColumn(RecordingWindowState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("setup-column"));
    setMinimumWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The preview panel.
    auto* panel = new KelvarPanel(14, this);
    panel->setObjectName(QStringLiteral("preview-panel"));
    // The fixed height leaves 310 inside the margins: 280 for the picture, 8 for the spacing and
    // 22 for the title. A larger title font or preview needs a larger number here.
    panel->setFixedHeight(334);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    panelLayout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Preview & Setup"), panel);
    title->setFont(headlineFont());
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    panelLayout->addWidget(title);
    m_previewCard = new RecordingPreviewCard(m_state, panel);
    panelLayout->addWidget(m_previewCard, 0, Qt::AlignHCenter);
    panelLayout->addStretch();
    column->addWidget(panel);

    // The setup card.
    auto* card = new KelvarLitPanel(&paintSetupReadiness, this);
    // Held as a plain QWidget, so refresh() has to cast it back to KelvarLitPanel; the object made
    // here must stay of that type.
    m_setupCard = card;
    card->setObjectName(QStringLiteral("setup-card"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 14, 16, 20);
    cardLayout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* summary = new QVBoxLayout;
    summary->setSpacing(6);
    summary->addWidget(
        setupCaptionLabel(QStringLiteral("display"), QStringLiteral("Selected Source"), card));
    m_sourceTitle = new QLabel(card);
    m_sourceTitle->setObjectName(QStringLiteral("selected-source-title"));
    m_sourceTitle->setFont(headlineFont());
    // A window title can hold angle brackets or tags; with QLabel's automatic format such text
    // could be shown as markup.
    m_sourceTitle->setTextFormat(Qt::PlainText);
    m_sourceTitle->setMinimumWidth(1);
    // Ignoring the size hint keeps a long title from widening the column. The label takes the
    // width that the header's stretch of 1 gives the summary.
    m_sourceTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bindKelvarLabelColor(m_sourceTitle, &KelvarPalette::textPrimary);
    summary->addWidget(m_sourceTitle);
    m_sourceSubtitle = new QLabel(card);
    m_sourceSubtitle->setObjectName(QStringLiteral("selected-source-subtitle"));
    m_sourceSubtitle->setFont(captionFont());
    m_sourceSubtitle->setTextFormat(Qt::PlainText);
    m_sourceSubtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bindKelvarLabelColor(m_sourceSubtitle, &KelvarPalette::textSecondary);
    summary->addWidget(m_sourceSubtitle);
    header->addLayout(summary, 1);

    auto* modes = new QVBoxLayout;
    modes->setSpacing(10);
    m_modeChip = new KelvarChip(QString(), false, card);
    m_modeChip->setObjectName(QStringLiteral("source-mode-chip"));
    m_modeChip->setFont(captionFont(QFont::Medium));
    modes->addWidget(m_modeChip, 0, Qt::AlignRight);
    m_areaButton = new QPushButton(card);
    m_areaButton->setObjectName(QStringLiteral("area-selection-button"));
    m_areaButton->setProperty("systemImage", QStringLiteral("crop"));
    applyKelvarPhysicalButtonLook(m_areaButton, KelvarPhysicalControlSize::small, false);
    // Wide enough for either title, so the header never clips it.
    int areaWidth = 0;
    // The loop leaves "Edit Area" as the text, which refresh() replaces at the end of the
    // constructor. It has to run after the button look is applied, so that the size hints measured
    // are those of the styled button.
    for (const char* title : {"Select Area", "Edit Area"}) {
        m_areaButton->setText(QString::fromUtf8(title));
        areaWidth = std::max(areaWidth, m_areaButton->sizeHint().width());
    }
    m_areaButton->setMinimumWidth(areaWidth);
    // Connects signal to signal: the column takes no action itself, and whoever listens to it
    // opens the area selection.
    connect(m_areaButton, &QPushButton::clicked, this,
            &RecordingSetupColumn::areaSelectionRequested);
    modes->addWidget(m_areaButton, 0, Qt::AlignRight);
    // Takes the button's place while the button is hidden, so the header keeps its height when the
    // source mode changes.
    m_areaPlaceholder = new QWidget(card);
    m_areaPlaceholder->setFixedSize(124, 30);
    modes->addWidget(m_areaPlaceholder, 0, Qt::AlignRight);
    header->addLayout(modes);
    cardLayout->addLayout(header);

    m_resizeRow = new QWidget(card);
    m_resizeRow->setObjectName(QStringLiteral("window-resize-status"));
    auto* resize = new QHBoxLayout(m_resizeRow);
    resize->setContentsMargins(0, 2, 0, 0);
    resize->setSpacing(8);
    auto* dotColumn = new QVBoxLayout;
    // The top margin of 5 lowers the dot to the message's first line, and the stretch below keeps
    // it there when the message wraps.
    dotColumn->setContentsMargins(0, 5, 0, 0);
    auto* dot = new SetupStatusDot(m_resizeRow);
    m_resizeDot = dot;
    dotColumn->addWidget(dot);
    dotColumn->addStretch();
    resize->addLayout(dotColumn);
    m_resizeMessage = new QLabel(m_resizeRow);
    m_resizeMessage->setFont(captionFont());
    m_resizeMessage->setWordWrap(true);
    m_resizeMessage->setTextFormat(Qt::PlainText);
    bindKelvarLabelColor(m_resizeMessage, &KelvarPalette::textSecondary);
    resize->addWidget(m_resizeMessage, 1);
    cardLayout->addWidget(m_resizeRow);

    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    // A bare QFrame draws no line here; the one-pixel strip is its Window colour, painted by the
    // automatic background fill.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, kelvarColorAtOpacity(kelvarTheme(this).separator, 0.35));
    divider->setPalette(line);
    cardLayout->addWidget(divider);

    auto* fullSetup = new QHBoxLayout;
    fullSetup->setSpacing(10);
    fullSetup->addWidget(
        setupCaptionLabel(QStringLiteral("checklist"), QStringLiteral("Full Setup"), card));
    fullSetup->addStretch();
    m_readinessBadge = new QLabel(card);
    m_readinessBadge->setObjectName(QStringLiteral("readiness-badge"));
    m_readinessBadge->setFont(caption2Font(QFont::DemiBold));
    fullSetup->addWidget(m_readinessBadge);
    cardLayout->addLayout(fullSetup);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The number of tiles and their labels are fixed from this first snapshot. Later refreshes
    // change the values alone, so setupSummaryTiles() must return the same tiles in the same order
    // each time.
    const auto tiles = recordingSetupSnapshot(m_state).setupSummaryTiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto* tile = new SetupSummaryTile(qText(tiles[i].label), card);
        m_tileValues.push_back(tile->value);
        // Fills the grid row by row in two columns: index 5 lands in row 2, column 1, and index 8
        // in row 4, column 0.
        grid->addWidget(tile, int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    cardLayout->addLayout(grid);
    cardLayout->addStretch();
    column->addWidget(card, 1);
    // Must come last, since refresh() uses the widgets and the tile list built above without
    // checking for null.
    refresh();
}

void RecordingSetupColumn::refresh() {
    // One snapshot serves the whole refresh, so the title, the button and the tiles cannot
    // disagree with each other.
    const RecordingSetupSnapshot s = recordingSetupSnapshot(m_state);
    const KelvarPalette& theme = kelvarTheme(this);
    m_sourceTitle->setText(qText(s.selectedSourceTitle()));
    m_sourceSubtitle->setText(qText(s.selectedSourceSubtitle()));
    m_modeChip->setText(qText(s.modeChipText()));
    m_modeChip->setActive(s.isModeChipActive());
    // Makes the layout ask for the chip's size again after its text has changed.
    m_modeChip->updateGeometry();
    const bool area = s.showsAreaSelectionButton();
    const QString areaTitle = qText(s.areaSelectionButtonTitle());
    m_areaButton->setText(areaTitle);
    m_areaButton->setAccessibleName(areaTitle);
    m_areaButton->setVisible(area);
    // Exactly one of button and placeholder is visible at a time.
    m_areaPlaceholder->setVisible(!area);
    // The area cannot be changed while a recording runs; the button stays visible but greyed out.
    m_areaButton->setEnabled(!s.isRecording);

    // Stays empty, and so hides the row, when no source is selected or no resize is noted for the
    // selected id. A resize of another window is therefore not shown.
    std::optional<WindowResizeRowState> resize;
    if (s.selectedSource) {
        const auto found = m_state.windowResizeStates().find(s.selectedSource->id);
        if (found != m_state.windowResizeStates().end()) resize = found->second;
    }
    m_resizeRow->setVisible(resize.has_value());
    if (resize) {
        // The warning colour is the starting value, so a kind other than working or success gets
        // it, including one added later.
        QColor color = theme.warning;
        if (resize->kind == WindowResizeRowStateKind::working) color = theme.focusRing;
        if (resize->kind == WindowResizeRowStateKind::success) color = theme.controlActive;
        // Valid because the constructor stores nothing but a SetupStatusDot in this pointer.
        static_cast<SetupStatusDot*>(m_resizeDot)->setColor(color);
        m_resizeMessage->setText(qText(resize->message));
    }

    // This one flag drives the card's light and the badge's colours, so they change together.
    const bool ready = s.hasRecordableSource;
    static_cast<KelvarLitPanel*>(m_setupCard)->setLit(ready);
    m_readinessBadge->setText(qText(s.readinessText()));
    const QColor tint = ready ? theme.controlActive : theme.warning;
    const QColor fill = ready ? kelvarColorAtOpacity(theme.controlActiveSoft, 0.14)
                              : kelvarColorAtOpacity(theme.warning, 0.16);
    const QColor edge = kelvarColorAtOpacity(tint, ready ? 0.18 : 0.24);
    // HexArgb puts the alpha first, as #AARRGGBB. A plain #RRGGBB name would drop it and turn the
    // faint fill and edge into solid colours.
    m_readinessBadge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 0.5px solid %3; "
                       "border-radius: 9px; padding: 4px 8px; }")
            .arg(tint.name(QColor::HexArgb), fill.name(QColor::HexArgb),
                 edge.name(QColor::HexArgb)));

    const auto tiles = s.setupSummaryTiles();
    // Bounded by both lists: an extra tile in the snapshot is passed over, and a missing one
    // leaves the old text standing.
    for (std::size_t i = 0; i < tiles.size() && i < m_tileValues.size(); ++i)
        m_tileValues[i]->setText(qText(tiles[i].value));
    m_previewCard->refresh();
}

}  // namespace vexelo
