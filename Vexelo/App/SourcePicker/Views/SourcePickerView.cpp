/*
 * Shows the provider's displays and windows as two collapsible sections of rows, or a message page
 * in their place. Provider changes, new inputs and header clicks all end in rebuild(), which
 * discards the rows and makes new ones from the current state, so no row is updated in place.
 * Choices leave through the on... callbacks, and the selection comes back through setInputs(). The
 * refresher runs only between show and hide, and thumbnails are requested just for rows in the
 * viewport.
 */
#include "Vexelo/App/SourcePicker/Views/SourcePickerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Vexelo/App/SourcePicker/SourcePickerRefresher.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A section's header bar: chevron, title and count, spanning the list's width.
class SourcePickerSectionHeader : public QPushButton {
public:
    // Title, count and state are fixed for the header's life: a toggle makes the picker build a
    // new header rather than change this one.
    SourcePickerSectionHeader(const QString& title, int count, bool collapsed, QWidget* parent)
        : QPushButton(parent), m_title(title), m_count(count), m_collapsed(collapsed) {
        setFlat(true);
        setAccessibleName(title);
        setAccessibleDescription(collapsed ? QStringLiteral("Collapsed")
                                           : QStringLiteral("Expanded"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().height() + 14);
        pointerCursor(this, PointerCursorKind::pointingHand);
    }
    bool collapsed() const { return m_collapsed; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), kelvarColorAtOpacity(theme.surfaceSecondary, 0.94));
        // `x` moves right past each part as it is drawn: the chevron, the title, then the count.
        double x = 16;
        const double midY = height() / 2.0;
        // The chevron points right when collapsed, down when expanded.
        painter.setPen(QPen(theme.textMuted, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath chevron;
        if (m_collapsed) {
            chevron.moveTo(x + 3, midY - 4);
            chevron.lineTo(x + 7, midY);
            chevron.lineTo(x + 3, midY + 4);
        } else {
            chevron.moveTo(x + 1, midY - 2);
            chevron.lineTo(x + 5, midY + 2);
            chevron.lineTo(x + 9, midY - 2);
        }
        painter.drawPath(chevron);
        // Ten for the chevron's box and eight for the gap, so the title starts at 34.
        x += 10 + 8;
        QFont titleFont = font();
        titleFont.setPointSizeF(titleFont.pointSizeF() * 0.9);
        titleFont.setWeight(QFont::DemiBold);
        painter.setFont(titleFont);
        painter.setPen(theme.textSecondary);
        const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(m_title);
        painter.drawText(QRectF(x, 0, titleWidth + 2, height()), Qt::AlignVCenter, m_title);
        x += titleWidth + 8;
        QFont countFont = titleFont;
        // The second reduction applies on top of the title's: a 10 point widget font gives a 9
        // point title and an 8.1 point count.
        countFont.setPointSizeF(titleFont.pointSizeF() * 0.9);
        countFont.setWeight(QFont::DemiBold);
        painter.setFont(countFont);
        const QString count = QString::number(m_count);
        const QFontMetricsF metrics(countFont);
        // Grows with the number's width, and a corner radius of half its height rounds the ends
        // fully.
        const QRectF capsule(x, midY - metrics.height() / 2 - 1,
                             metrics.horizontalAdvance(count) + 10, metrics.height() + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(theme.controlIdle, 0.5));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(theme.textMuted);
        painter.drawText(capsule, Qt::AlignCenter, count);
    }

private:
    QString m_title;
    int m_count;
    bool m_collapsed;
};

// Equal stretches above and below keep the content in the middle. The page becomes the content's
// parent and so its owner.
QWidget* centredMessagePage(QWidget* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// The enumerator's value is the page's index: loading 0, noSources 1, list 2, permissionRequired
// 3. Reordering the enum or the addWidget() calls of the constructor without the other would show
// the wrong page.
constexpr int pickerPageIndex(SourcePickerContent content) {
    return static_cast<int>(content);
}

}  // namespace

SourcePickerView::SourcePickerView(std::shared_ptr<CaptureSourceProvider> provider,
                                   QSettings* settings, QWidget* parent)
    : QWidget(parent), m_provider(std::move(provider)), m_settings(settings) {
    setObjectName(QStringLiteral("source-picker"));
    setAccessibleName(QStringLiteral("Capture sources"));
    // Created idle and owned by the picker; showEvent() starts its loop.
    m_refresher = new SourcePickerRefresher(m_provider, 5000, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // In the order of SourcePickerContent.
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // An empty range turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(80, 6);
    spinner->setAccessibleName(QString::fromUtf8(sourcePickerLoadingText));
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(QString::fromUtf8(sourcePickerLoadingText), loading);
    bindKelvarLabelColor(loadingText, &KelvarPalette::textSecondary);
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    m_pages->addWidget(centredMessagePage(loading));

    auto* empty = new QLabel(QString::fromUtf8(sourcePickerEmptyText));
    empty->setObjectName(QStringLiteral("source-picker-empty"));
    bindKelvarLabelColor(empty, &KelvarPalette::textSecondary);
    m_pages->addWidget(centredMessagePage(empty));

    // Stays empty until rebuild() gives it a list.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->addWidget(m_scroll);
    // Scrolling brings in rows whose thumbnails were not requested while they lay outside the
    // viewport.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { requestVisibleThumbnails(); });

    auto* permission = new QWidget;
    auto* permissionLayout = new QVBoxLayout(permission);
    permissionLayout->setSpacing(16);
    auto* permissionTitle = new QLabel(QString::fromUtf8(sourcePickerPermissionTitle), permission);
    QFont headline = permissionTitle->font();
    headline.setWeight(QFont::DemiBold);
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    permissionTitle->setFont(headline);
    permissionTitle->setAlignment(Qt::AlignCenter);
    permissionTitle->setWordWrap(true);
    bindKelvarLabelColor(permissionTitle, &KelvarPalette::textPrimary);
    permissionLayout->addWidget(permissionTitle);
    auto* hint = new QLabel(QString::fromUtf8(sourcePickerPermissionHint), permission);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    bindKelvarLabelColor(hint, &KelvarPalette::textSecondary);
    permissionLayout->addWidget(hint);
    // No settings pane grants the display here: a Vexelo started anew reads it again, as the
    // onboarding's restart notice offers.
    auto* relaunch = new QPushButton(QStringLiteral("Relaunch Vexelo"), permission);
    relaunch->setObjectName(QStringLiteral("source-picker-relaunch"));
    relaunch->setAccessibleName(relaunch->text());
    applyKelvarPrimaryButtonLook(relaunch);
    // The callback is looked up at the click, so the owner can set it after construction; while it
    // is unset the button does nothing.
    connect(relaunch, &QPushButton::clicked, this, [this] {
        if (onRelaunch) onRelaunch();
    });
    permissionLayout->addWidget(relaunch, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(QStringLiteral("Retry"), permission);
    retry->setAccessibleName(retry->text());
    applyKelvarSecondaryButtonLook(retry);
    // Goes past the loop: the generation stays as it is, so a scheduled listing still comes.
    connect(retry, &QPushButton::clicked, this, [this] { m_refresher->retry(); });
    permissionLayout->addWidget(retry, 0, Qt::AlignHCenter);
    auto* permissionPage = centredMessagePage(permission);
    // Limits the column to 300 so the two word-wrapped labels break into lines instead of
    // spreading over a wide picker.
    permission->setMaximumWidth(300);
    m_pages->addWidget(permissionPage);

    // The provider is shared and can outlive the picker, so the callback holds a guarded pointer
    // that turns null with the picker.
    QPointer<SourcePickerView> self(this);
    m_subscription = m_provider->subscribe([self](const CaptureSourceProviderChanges& changes) {
        if (!self) return;
        // Only the thumbnails in flight changed: nothing shown differs.
        if (!changes.contains(CaptureSourceProviderProperty::displays) &&
            !changes.contains(CaptureSourceProviderProperty::windows) &&
            !changes.contains(CaptureSourceProviderProperty::sourceThumbnails) &&
            !changes.contains(CaptureSourceProviderProperty::isLoading) &&
            !changes.contains(CaptureSourceProviderProperty::permissionGranted))
            return;
        // Only a change of the displays can alter the selection in area mode; the other properties
        // just lead to a rebuild.
        self->providerChanged(changes.contains(CaptureSourceProviderProperty::displays));
    });
    // Shows what the provider already holds, without waiting for its first change.
    rebuild();
}

// Defaulted here, where QSettings is a complete type, which destroying m_ownedSettings requires.
SourcePickerView::~SourcePickerView() = default;

// Settings handed to the constructor take precedence and stay owned by the caller, who must keep
// them alive as long as the picker. Otherwise a default QSettings is made on first use and kept,
// hence the const_cast in a const method.
QSettings& SourcePickerView::settings() const {
    if (m_settings) return *m_settings;
    if (!m_ownedSettings)
        const_cast<SourcePickerView*>(this)->m_ownedSettings = std::make_unique<QSettings>();
    return *m_ownedSettings;
}

void SourcePickerView::setSizeMenuFactory(SourceRowSizeMenuFactory factory) {
    m_sizeMenu = std::move(factory);
    // Rows receive the factory when they are made, so those already shown would keep the previous
    // one.
    rebuild();
}

void SourcePickerView::setInputs(SourcePickerInputs inputs) {
    // The owner hands its state in on every change of its own; rows are made only for news.
    if (inputs == m_inputs) return;
    // Compared before the move below overwrites the old inputs.
    const bool recordingChanged = inputs.isRecording != m_inputs.isRecording;
    m_inputs = std::move(inputs);
    // A hidden picker must not start listing; showEvent() passes on the flag stored here.
    if (isVisible() && recordingChanged) m_refresher->setRecording(m_inputs.isRecording);
    rebuild();
}

void SourcePickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // hideEvent() made the refresher forget its state, so this starts a fresh loop with the
    // loading state even when the flag has not changed. While recording it starts none.
    m_refresher->setRecording(m_inputs.isRecording);
    // Waits for the event loop, since the layout may not yet have given the rows their positions.
    QTimer::singleShot(0, this, [this] { requestVisibleThumbnails(); });
}

void SourcePickerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A listing under way may still finish and change the provider, but it schedules no further
    // one.
    m_refresher->stop();
}

void SourcePickerView::providerChanged(bool displaysChanged) {
    if (displaysChanged) {
        // The selection is settled at once and the rows follow later, so the queued rebuild
        // already sees inputs the owner sets in response. For example, in area mode with a window
        // selected and two displays listed, onClearSelection runs before the rows are remade. A
        // select reaction has its display filled in, which makes the dereference below valid.
        const auto reaction = sourcePickerDisplaysChanged(
            m_provider->displays(), m_inputs.selectedSource, m_inputs.selectedSourceMode);
        using Kind = SourcePickerDisplaysReaction::Kind;
        if (reaction.kind == Kind::select && onSelectSource)
            onSelectSource(*reaction.display, SourceSelectionMode::area);
        else if (reaction.kind == Kind::clearSelection && onClearSelection)
            onClearSelection();
    }
    // Several changes of one listing are shown at once.
    if (m_rebuildQueued) return;
    // Three notices before the event loop turns queue one rebuild; the second and third return
    // above.
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a change arriving during the rebuild can queue another.
        m_rebuildQueued = false;
        rebuild();
    });
}

// The copied list holds plain pointers to widgets the list content owns; they are valid only until
// the next rebuild.
std::vector<SourceRowView*> SourcePickerView::rows() const {
    return m_rows;
}

// Null when the section has no items or another page is shown. The enum value is the index:
// screens 0, windows 1.
QPushButton* SourcePickerView::sectionHeader(SourcePickerSection section) const {
    return m_headers[static_cast<int>(section)];
}

void SourcePickerView::rebuild() {
    const auto& displays = m_provider->displays();
    const auto& windows = m_provider->windows();
    m_shown = sourcePickerContent(m_provider->isLoading(), m_provider->permissionGranted(),
                                  !displays.empty(), !windows.empty());
    m_pages->setCurrentIndex(pickerPageIndex(m_shown));
    // These point into the content about to be discarded, so they are emptied even when no new
    // list follows.
    m_rows.clear();
    m_headers[0] = m_headers[1] = nullptr;
    // Rows may be rebuilt from one of their own clicks: the old ones go once it has returned.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // On the message pages the scroll area is left without a widget, and rows() is empty.
    if (m_shown != SourcePickerContent::list) return;
    m_listContent = new QWidget;
    m_listContent->setObjectName(QStringLiteral("source-picker-list"));
    QPalette background = m_listContent->palette();
    background.setColor(QPalette::Window,
                        kelvarColorAtOpacity(kelvarTheme(this).surfaceSecondary, 0.2));
    m_listContent->setPalette(background);
    m_listContent->setAutoFillBackground(true);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 12, 0, 12);
    m_listLayout->setSpacing(14);
    // An empty section gets no header at all. The list state ensures that at least one of the two
    // is added.
    if (!displays.empty()) addSection(SourcePickerSection::screens, displays);
    if (!windows.empty()) addSection(SourcePickerSection::windows, windows);
    // Keeps the rows at the top when they do not fill the viewport.
    m_listLayout->addStretch(1);
    // Handed over only once its layout is set, as QScrollArea requires for the widget to become
    // visible.
    m_scroll->setWidget(m_listContent);
    QTimer::singleShot(0, this, [this] { requestVisibleThumbnails(); });
}

void SourcePickerView::addSection(SourcePickerSection section,
                                  const std::vector<CaptureSourceItem>& items) {
    // Read anew on every rebuild, so a toggle made in another picker with the same settings shows
    // here at the next one.
    const bool collapsed = sourcePickerSectionCollapsed(settings(), section);
    const bool isWindows = section == SourcePickerSection::windows;
    auto* header = new SourcePickerSectionHeader(
        isWindows ? QStringLiteral("Windows") : QStringLiteral("Screens"),
        static_cast<int>(items.size()), collapsed, m_listContent);
    m_headers[static_cast<int>(section)] = header;
    connect(header, &QPushButton::clicked, this, [this, section] {
        toggleSourcePickerSection(settings(), section);
        rebuild();
    });
    m_listLayout->addWidget(header);
    // The header stays with its full count, while the rows are not made, so no thumbnails are
    // requested for them.
    if (collapsed) return;
    // The same answer holds for all rows, so it is worked out once before the loop.
    const bool disabled =
        sourceRowResizeButtonsDisabled(m_inputs.isRecording, m_inputs.rowResizeStates);
    for (const CaptureSourceItem& item : items) {
        SourceRowInputs inputs;
        inputs.item = item;
        // Without an entry the thumbnail stays empty, which is how requestVisibleThumbnails()
        // finds the rows still to be served.
        if (const auto found = m_provider->sourceThumbnails().find(item.id);
            found != m_provider->sourceThumbnails().end())
            inputs.thumbnail = found->second;
        inputs.isSelected =
            sourceRowIsSelected(item, m_inputs.selectedSource, m_inputs.selectedSourceMode);
        inputs.sizeOverride = sourceRowSizeOverride(item, m_inputs.selectedSource,
                                                    m_inputs.selectedSourceSizeOverride);
        if (const auto state = m_inputs.rowResizeStates.find(item.id);
            state != m_inputs.rowResizeStates.end())
            inputs.rowState = state->second;
        inputs.showsResizeActions = isWindows && item.id.isWindow();
        inputs.resizeButtonsDisabled = disabled;
        inputs.selectedState =
            sourceRowSelectionState(item, m_inputs.selectedSource, m_inputs.selectedSourceMode);
        auto* row = new SourceRowView(std::move(inputs), m_sizeMenu, m_listContent);
        // Selection comes before the resize so that the owner already has this window as its
        // source. The item is captured by value because the provider's list may have changed by
        // the time a preset is chosen.
        row->onResizePreset = [this, item](WindowResizePreset preset) {
            if (onSelectSource) onSelectSource(item, sourceSelectionModeOf(item));
            if (onResizeWindow) onResizeWindow(item, preset);
        };
        row->onOpenAccessibilitySettings = [this] {
            if (onOpenAccessibilitySettings) onOpenAccessibilitySettings();
        };
        // Selecting comes first; only a window is then revealed. A click on a display reports it
        // in display mode, even if the picker was in area mode.
        connect(row, &SourceRowView::clicked, this, [this, item] {
            const SourceRowClick click = sourceRowClick(item);
            if (onSelectSource) onSelectSource(click.item, click.mode);
            if (click.reveals && onRevealWindow) onRevealWindow(click.item);
        });
        // Insets each row by 12 at both sides, while the headers span the full width.
        auto* padded = new QHBoxLayout;
        padded->setContentsMargins(12, 0, 12, 0);
        padded->addWidget(row);
        m_listLayout->addLayout(padded);
        m_rows.push_back(row);
    }
}

void SourcePickerView::requestVisibleThumbnails() {
    // A picker not on screen asks for nothing; it asks again when shown.
    if (!isVisible() || m_inputs.isRecording || m_shown != SourcePickerContent::list ||
        !m_scroll->viewport())
        return;
    // The viewport's own rectangle starts at 0, so each row is mapped into its coordinates before
    // the test. In a viewport 400 high, a row at y = 380 is requested and one at y = 420 is not; a
    // row partly scrolled off the top at y = -20 still counts.
    const QRect visible = m_scroll->viewport()->rect();
    for (SourceRowView* row : m_rows) {
        // No record is kept of earlier requests: a visible row is asked for again on each call
        // until its inputs hold a thumbnail, which takes a rebuild.
        if (row->inputs().thumbnail) continue;
        const QRect at(row->mapTo(m_scroll->viewport(), QPoint(0, 0)), row->size());
        if (at.intersects(visible)) m_provider->requestThumbnail(row->inputs().item);
    }
}

}  // namespace vexelo
