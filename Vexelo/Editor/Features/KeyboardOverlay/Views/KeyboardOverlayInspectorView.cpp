/*
 * Lays out the Keyboard page: the HUD card on top, and below it the activity card with two
 * counters and either a message or a live preview. The constructor builds every widget once, and
 * refresh only changes texts, visibility and the preview's content. Refreshes come from the card's
 * callback, from project changes in the store and from outside callers, and each one reads the
 * project and the preview time anew.
 */
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayInspectorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/KeyboardOverlay/KeyboardOverlayInspector.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/TimelineKeyboardOverlayView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSlideToggleRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The height is fixed; the width is only a starting value, replaced by the panel's own width on
// refresh.
constexpr QSize livePreviewCanvas(300, 120);

// A rounded panel filled and outlined in the palette's colours.
class KeyboardPanel : public QWidget {
public:
    // The fill and stroke arguments are opacities applied to palette colours, not colours
    // themselves.
    KeyboardPanel(double radius, double fill, double stroke, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_fill(fill), m_stroke(stroke) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Looked up at each paint rather than stored, so a repaint after a theme change uses the
        // new colours.
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kelvarColorAtOpacity(theme.surfacePrimary, m_fill));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.controlBorder, m_stroke), 1));
        // The half-pixel inset centres the one-pixel outline inside the widget; a panel 100 wide
        // gets a rectangle from 0.5 to 99.5. Without it half of the line would fall outside and be
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    double m_radius;
    double m_fill;
    double m_stroke;
};

// The live preview's panel: the HUD view always covers it.
class LivePreviewPanel : public KeyboardPanel {
public:
    using KeyboardPanel::KeyboardPanel;
    // Null until the page sets it after construction, so resizeEvent has to check it.
    TimelineKeyboardOverlayView* hud = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        KeyboardPanel::resizeEvent(event);
        // No layout manages the HUD view, so it has to be resized by hand here.
        if (hud) hud->setGeometry(rect());
    }
};

// Adds a titled tile to the row and returns only its number label, which the page keeps to update
// the count. The tile itself belongs to the parent widget, not to the layout.
QLabel* countTile(const QString& title, QWidget* parent, QHBoxLayout* row) {
    auto* tile = new KeyboardPanel(8, 0.5, 0.28, parent);
    tile->setObjectName(title);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* caption = makeKelvarCaption(title, &KelvarPalette::textMuted, tile);
    QFont small = caption->font();
    small.setPixelSize(10);
    caption->setFont(small);
    auto* number = makeKelvarCaption(QStringLiteral("0"), &KelvarPalette::textPrimary, tile);
    QFont bold = number->font();
    bold.setWeight(QFont::DemiBold);
    number->setFont(bold);
    number->setAccessibleName(title);
    column->addWidget(caption);
    column->addWidget(number);
    row->addWidget(tile);
    return number;
}

}  // namespace

KeyboardOverlayInspectorView::KeyboardOverlayInspectorView(
    TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
    std::function<double()> previewTime, QWidget* parent)
    : QWidget(parent), m_store(store), m_previewTime(std::move(previewTime)) {
    setAccessibleName(QStringLiteral("Keyboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The card gets the page's refresh as its callback, so the activity card is brought up to date
    // along with it.
    m_hudCard = new InspectorCardView(
        keyboardHUDCard(store), store, openSections, [this] { refresh(); }, this);
    column->addWidget(m_hudCard);
    // The search is by object name and type, so it depends on the toggle's row being named after
    // its label; without a match the pointer is null.
    m_toggleRow =
        m_hudCard->findChild<InspectorSlideToggleRow*>(qText(keyboard_overlay_row::renderToggle));

    auto* activity = new InspectorCardChrome(9, this);
    activity->setObjectName(QStringLiteral("keyboardActivityCard"));
    activity->contentLayout()->addWidget(
        inspectorCardHeader(QStringLiteral("Activity"), std::nullopt, activity));
    auto* body = new QWidget(activity);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(10);
    // Made without a parent; adding it to the body's column below hands it over. The tiles are
    // already children of the body by then.
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_events = countTile(QStringLiteral("Events"), body, tiles);
    m_shortcuts = countTile(QStringLiteral("Shortcuts"), body, tiles);
    tiles->addStretch(1);
    bodyColumn->addLayout(tiles);
    m_message = makeKelvarCaption({}, &KelvarPalette::textSecondary, body);
    m_message->setObjectName(QStringLiteral("keyboardActivityMessage"));
    m_message->setWordWrap(true);
    bodyColumn->addWidget(m_message);
    m_previewBlock = new QWidget(body);
    auto* previewColumn = new QVBoxLayout(m_previewBlock);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(8);
    previewColumn->addWidget(makeKelvarCaption(QStringLiteral("Live Preview"),
                                               &KelvarPalette::textSecondary, m_previewBlock));
    auto* panel = new LivePreviewPanel(10, 0.4, 0.35, m_previewBlock);
    panel->setFixedHeight(livePreviewCanvas.height());
    // Starts with an empty presentation; the real one arrives in refreshActivity.
    m_preview = new TimelineKeyboardOverlayView({}, QSizeF(livePreviewCanvas), false, panel);
    m_preview->setObjectName(QStringLiteral("keyboardLivePreview"));
    // Set after the view exists, so that later resizes of the panel carry it along.
    panel->hud = m_preview;
    m_previewPanel = panel;
    previewColumn->addWidget(panel);
    bodyColumn->addWidget(m_previewBlock);
    activity->contentLayout()->addWidget(body);
    column->addWidget(activity);

    // The preview time moves with the playhead; the page follows it and every edit.
    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        // Other store changes are ignored here; a changed preview time that leaves the project
        // alone has to come through a call to refresh.
        if (changes.contains(TimelineEditorStoreProperty::project)) refresh();
    });
    // Fills the counters and picks message or preview at once, before any change is reported.
    refresh();
}

KeyboardOverlayInspectorView::~KeyboardOverlayInspectorView() = default;

// Updates both cards together, as a settings edit can alter the rows as well as the live preview.
void KeyboardOverlayInspectorView::refresh() {
    m_hudCard->refresh();
    refreshActivity();
}

void KeyboardOverlayInspectorView::refreshActivity() {
    const TimelineProject& project = m_store.project();
    // An empty function is allowed and means the project's playhead.
    const double time = m_previewTime ? m_previewTime() : project.playhead;
    const KeyboardOverlayActivity activity = keyboardOverlayActivity(project, time);
    m_events->setText(QString::number(activity.events));
    m_shortcuts->setText(QString::number(activity.shortcuts));
    // Read out with their values, not by their titles alone.
    m_events->setAccessibleName(QStringLiteral("Events: ") + m_events->text());
    m_shortcuts->setAccessibleName(QStringLiteral("Shortcuts: ") + m_shortcuts->text());
    // Message and preview are never both set, so one of these two parts shows and the other is
    // hidden.
    m_message->setVisible(activity.message.has_value());
    // The text is left alone when there is no message; the label is hidden then.
    if (activity.message) m_message->setText(QString::fromStdString(*activity.message));
    m_previewBlock->setVisible(activity.preview.has_value());
    if (activity.preview) {
        // The size goes in before the presentation, from the panel's present width: a panel 340
        // wide gives a canvas of 340 by 120.
        m_preview->setCanvasSize(QSizeF(m_previewPanel->width(), livePreviewCanvas.height()));
        m_preview->setPresentation(*activity.preview);
    }
}

}  // namespace vexelo
