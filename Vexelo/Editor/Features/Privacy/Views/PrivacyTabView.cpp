/*
 * Builds the privacy tab's cards once and then keeps them showing the project and the inspector's
 * state. Clicks and slider moves go to m_tab or the inspector; changes come back through two
 * subscriptions that both call refresh(), which reads everything again and writes it into the
 * existing widgets. Rows and the style editor are updated in place while they stand for the same
 * item and replaced otherwise. During a scan a one-second timer also moves the remaining time on.
 * The widgets must all exist before the first refresh(), which uses them without null checks.
 */
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyTabView.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyRowWidgets.h"
#include "Vexelo/Editor/Features/Privacy/Views/RedactionDetectionRow.h"
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementRow.h"
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementStyleEditor.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorPageLayout.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

namespace {

// QProgressBar counts in whole numbers, so the fraction is shown in thousandths: 0.4567 becomes
// step 457.
constexpr int privacyTabProgressSteps = 1000;
// The order here is the order of the picker's segments. Indexes are turned into styles and back
// through this array, so a style added here appears in the picker and maps both ways.
const TimelineRedactionStyle privacyTabStyles[] = {TimelineRedactionStyle::blur,
                                                   TimelineRedactionStyle::pixelate};

QFont privacyTabSemiboldCaption() {
    QFont font = kelvarCaptionFont();
    font.setWeight(QFont::DemiBold);
    return font;
}

QVBoxLayout* privacyTabColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A nested layout has no widget of its own. Widgets added to it become children of the widget that
// owns the outer layout, whatever parent they were created with.
QVBoxLayout* privacyTabNestedColumn(QVBoxLayout* parent, int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    parent->addLayout(column);
    return column;
}

InspectorCardChrome* privacyTabCard(const QString& title, const QString& subtitle,
                                    QWidget* parent) {
    auto* card = new InspectorCardChrome(9, parent);
    card->setObjectName(title);
    card->contentLayout()->addWidget(inspectorCardHeader(title, subtitle, card));
    return card;
}

// One of the tab's wide buttons: the symbol and the title side by side, caption semibold.
QPushButton* privacyTabActionButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFont(privacyTabSemiboldCaption());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void showPrivacyTabActionButton(QPushButton* button, const PrivacyActionButtonContent& content,
                                const KelvarPalette& theme) {
    button->setText(qText(content.title));
    // The property remembers which symbol the button shows, so the icon is drawn again when the
    // name changes and not at each refresh. A new button has no such property, which reads as an
    // empty string, so its first named symbol is drawn. A changed theme colour alone would not
    // redraw it.
    if (button->property("systemImage").toString() != qText(content.systemImage)) {
        button->setProperty("systemImage", qText(content.systemImage));
        button->setIcon(rowActionIcon(content.systemImage, theme.textPrimary));
    }
    button->setToolTip(qText(content.tooltip));
    button->setEnabled(content.isEnabled);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::regular, content.isActive);
    // Set again after the look is applied, so the semibold caption is the last font the button is
    // given.
    button->setFont(privacyTabSemiboldCaption());
}

QLabel* privacyTabCaption(const QString& text, const QColor& color, QWidget* parent,
                          bool semibold = false) {
    QLabel* label = makeKelvarCaption(text, color, parent);
    if (semibold) label->setFont(privacyTabSemiboldCaption());
    return label;
}

QColor privacyTabErrorColor() {
    return QColor(Qt::red);
}

// A change may come from a click inside a row, so rows that go are deleted once it returns.
void retirePrivacyTabWidget(QWidget* widget) {
    // Detaching takes the widget out of its layout at once, while deleteLater() waits for the
    // event loop. In between nothing owns it, so the caller must drop its pointer straight away,
    // as the rows.clear() and the reassignments of m_styleEditor do.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Updates rows in place while the same items are listed in the same order, so a label being
// typed keeps its focus; otherwise makes them again.
template <class Row, class Item, class Id, class Make, class Show>
void syncPrivacyTabRows(QVBoxLayout* column, std::vector<Row*>& rows,
                        const std::vector<Item>& items, Id rowID, Make make, Show show) {
    // Sizes are compared first because std::equal reads as many items as there are rows. With rows
    // A, B the items A, B are updated in place, while B, A or A, B, C cause all rows to be made
    // again. Two empty lists count as the same and do nothing.
    const bool sameItems =
        rows.size() == items.size() &&
        std::equal(rows.begin(), rows.end(), items.begin(),
                   [&](Row* row, const Item& item) { return rowID(row) == item.id; });
    if (sameItems) {
        for (std::size_t i = 0; i < rows.size(); ++i) show(rows[i], items[i]);
        return;
    }
    // The new rows are appended to the end of the column, so the column must hold nothing but
    // these rows for the order to come out right.
    for (Row* row : rows) retirePrivacyTabWidget(row);
    rows.clear();
    for (const Item& item : items) {
        Row* row = make(item);
        column->addWidget(row);
        rows.push_back(row);
    }
}

}  // namespace

PrivacyTabView::PrivacyTabView(PrivacyInspector& inspector,
                               TimelineInteractionMode& interactionMode,
                               InspectorDisclosureSectionSet& expandedSections,
                               const KelvarPalette& theme, QWidget* parent)
    : QWidget(parent), m_tab(inspector, interactionMode, expandedSections), m_theme(theme) {
    m_column = new InspectorPageLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    // The order of these calls is the order of the cards on the page. They run before the
    // subscriptions are made, so no change can reach a half-built tab.
    buildPrivacyCard();
    buildDetailsCards();
    buildRedactionsCard();
    buildTextReplaceCard();

    // Playback moves the playhead at every tick; the tab does not show it.
    m_storeSubscription = watchBeyondPlayhead(
        inspector.store(), [this] { refresh(); }, ProjectEditWatched::everything);
    // Scan progress and errors live in the inspector's state and not in the project, which is why
    // this second subscription is needed beside the store's.
    m_stateSubscription =
        inspector.subscribe([this](const TimelinePrivacyInspectorState&) { refresh(); });
    // The build methods leave texts empty and visibility unset; this first pass fills in both.
    refresh();
}

PrivacyTabView::~PrivacyTabView() = default;

void PrivacyTabView::buildPrivacyCard() {
    m_privacyCard =
        privacyTabCard(QStringLiteral("Privacy"), QStringLiteral("Sensitive content."), this);
    QVBoxLayout* content = m_privacyCard->contentLayout();

    auto* buttons = new QWidget(m_privacyCard);
    QVBoxLayout* buttonColumn = privacyTabColumn(buttons, 6);
    m_drawRect = privacyTabActionButton(buttons);
    m_autoDetect = privacyTabActionButton(buttons);
    buttonColumn->addWidget(m_drawRect);
    buttonColumn->addWidget(m_autoDetect);
    content->addWidget(buttons);
    // This call creates m_progressBlock, so it has to come before the line that adds the block to
    // the card.
    buildScanProgress(m_privacyCard);
    content->addWidget(m_progressBlock);
    // The refresh is called directly, so the button shows the new mode without depending on a
    // notification from either subscription. If one arrives as well, the second pass writes the
    // same values.
    connect(m_drawRect, &QPushButton::clicked, this, [this] {
        m_tab.toggleRedactionDrawing();
        refresh();
    });
    connect(m_autoDetect, &QPushButton::clicked, this, [this] {
        m_tab.startAutoDetect();
        refresh();
    });

    m_styleBlock = new QWidget(m_privacyCard);
    QVBoxLayout* styleColumn = privacyTabColumn(m_styleBlock, 10);
    // Replaces the zero margins set by privacyTabColumn() with a gap of 2 above the block.
    styleColumn->setContentsMargins(0, 2, 0, 0);
    auto* picker = new QWidget(m_styleBlock);
    QVBoxLayout* pickerColumn = privacyTabColumn(picker, 6);
    pickerColumn->addWidget(
        privacyTabCaption(qText(redactionStylePickerCaption), m_theme.textSecondary, picker));
    std::vector<KelvarPhysicalSegmentedPicker::Option> options;
    // Options are added in the order of the style array, because the picker reports its choice as
    // an index into it.
    for (TimelineRedactionStyle style : privacyTabStyles)
        options.push_back({qText(redactionStyleTitle(style)),
                           QString::fromStdString(redactionStyleHelpText(style)),
                           {}});
    m_stylePicker = new KelvarPhysicalSegmentedPicker(
        std::move(options), KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 34, 2, 10, picker);
    pickerColumn->addWidget(m_stylePicker);
    styleColumn->addWidget(picker);
    // The index is used without a bounds check, so it has to be that of one of the options added
    // above.
    connect(m_stylePicker, &KelvarPhysicalSegmentedPicker::optionPicked, this,
            [this](int index) { m_tab.setRedactionStyle(privacyTabStyles[index]); });

    // The range matches the stored intensity, which goes to and from the slider unscaled; the
    // percent or other text beside it is made separately in refreshPrivacyCard().
    m_intensity = new InspectorSliderRow(
        QStringLiteral("Intensity"), 0, 1,
        QString::fromStdString(inspectorSliderHelpText("Intensity")), m_styleBlock);
    styleColumn->addWidget(m_intensity);
    m_intensity->setEditGestureStore(m_tab.inspector().store());
    connect(m_intensity, &InspectorSliderRow::valueChanged, this,
            [this](double value) { m_tab.setRedactionIntensity(value); });
    content->addWidget(m_styleBlock);
    m_column->addWidget(m_privacyCard);
}

// Under the scan's button, where it is seen whether Detection Details is open or not: the bar,
// the scan's own word for its step with the percent done, and the time left with a cancel.
void PrivacyTabView::buildScanProgress(QWidget* parent) {
    m_progressBlock = new QWidget(parent);
    QVBoxLayout* progressColumn = privacyTabColumn(m_progressBlock, 8);
    progressColumn->setContentsMargins(0, 2, 0, 0);
    m_progressBar = new QProgressBar(m_progressBlock);
    m_progressBar->setRange(0, privacyTabProgressSteps);
    // The percent is shown in a label of its own, so the bar's text is off; refreshPrivacyCard()
    // passes the percent to screen readers as the bar's description instead.
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(5);
    m_progressBar->setAccessibleName(QStringLiteral("Scan progress"));
    QPalette barPalette = m_progressBar->palette();
    barPalette.setColor(QPalette::Highlight, m_theme.focusRing);
    m_progressBar->setPalette(barPalette);
    progressColumn->addWidget(m_progressBar);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(8);
    // The step's words wrap rather than lose their end on a narrow inspector.
    m_statusText = privacyTabCaption({}, m_theme.textSecondary, m_progressBlock);
    m_statusText->setMinimumWidth(0);
    m_percentText = privacyTabCaption({}, m_theme.textMuted, m_progressBlock);
    // A fixed-width font keeps the percent from jittering while its digits change, and with
    // wrapping off it stays on one line.
    QFont digits = kelvarCaptionFont();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_percentText->setFont(digits);
    m_percentText->setWordWrap(false);
    // The stretch of 1 gives the spare width to the step's words, and the percent takes just what
    // it needs. Both are aligned to the top, so the percent stays beside the first line when the
    // words wrap.
    statusLine->addWidget(m_statusText, 1, Qt::AlignTop);
    statusLine->addWidget(m_percentText, 0, Qt::AlignTop);
    progressColumn->addLayout(statusLine);

    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(8);
    m_timeLeftText = privacyTabCaption({}, m_theme.textMuted, m_progressBlock);
    m_timeLeftText->setMinimumWidth(0);
    // A scan of a long recording takes minutes; it can be stopped from here.
    m_cancelScan = new QPushButton(QStringLiteral("Cancel Scan"), m_progressBlock);
    m_cancelScan->setAccessibleName(QStringLiteral("Cancel Scan"));
    applyKelvarSecondaryButtonLook(m_cancelScan);
    m_cancelScan->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The click only asks the inspector to cancel. The button's text and its disabled state follow
    // in refreshPrivacyCard(), from the request flag in the inspector's state.
    connect(m_cancelScan, &QPushButton::clicked, this,
            [this] { m_tab.inspector().cancelRedactionScan(); });
    timeLine->addWidget(m_timeLeftText, 1, Qt::AlignVCenter);
    timeLine->addWidget(m_cancelScan, 0, Qt::AlignVCenter);
    progressColumn->addLayout(timeLine);

    // The time left moves on between the scan's reports, and through a step that reports
    // nothing for a while.
    m_timeLeftTicker = new QTimer(this);
    m_timeLeftTicker->setObjectName(QStringLiteral("scanTimeLeftTicker"));
    m_timeLeftTicker->setInterval(1000);
    // Each tick works the status out again with the current time but writes a single label, which
    // avoids a full refresh every second. The timer is created stopped; refreshPrivacyCard()
    // starts and stops it with the scan.
    connect(m_timeLeftTicker, &QTimer::timeout, this, [this] {
        const PrivacyInspector& inspector = m_tab.inspector();
        m_timeLeftText->setText(QString::fromStdString(
            privacyScanStatus(inspector.state(), inspector.now()).timeLeftText));
    });
}

// The section is two separate widgets, one for each disclosure state, and both are built up front.
// Either one toggles the same flag, and refreshDetails() then shows the one that fits, so opening
// and closing never rebuilds the contents.
void PrivacyTabView::buildDetailsCards() {
    const QString title = QStringLiteral("Detection Details");
    const QString subtitle = QStringLiteral("Scan settings.");
    m_detailsCollapsed = new DisclosureCollapsedCard(title, subtitle, QString(), this);
    connect(m_detailsCollapsed, &DisclosureCollapsedCard::expandRequested, this, [this] {
        m_tab.toggleDetectionDetails();
        refresh();
    });
    m_column->addWidget(m_detailsCollapsed);

    m_detailsExpanded = new InspectorCardChrome(9, this);
    m_detailsExpanded->setObjectName(title);
    QVBoxLayout* content = m_detailsExpanded->contentLayout();
    content->setSpacing(12);
    auto* header = new DisclosureExpandedHeader(title, subtitle, m_detailsExpanded);
    connect(header, &DisclosureExpandedHeader::collapseRequested, this, [this] {
        m_tab.toggleDetectionDetails();
        refresh();
    });
    content->addWidget(header);
    content->addWidget(disclosureDivider(m_detailsExpanded));

    auto* body = new QWidget(m_detailsExpanded);
    QVBoxLayout* bodyColumn = privacyTabColumn(body, 14);
    // Padding is the slider's title for what the settings store as bleed, on a scale of 0 to 1.
    m_padding =
        new InspectorSliderRow(QStringLiteral("Padding"), 0, 1,
                               QString::fromStdString(inspectorSliderHelpText("Padding")), body);
    connect(m_padding, &InspectorSliderRow::valueChanged, this,
            [this](double value) { m_tab.setRedactionBleed(value); });
    bodyColumn->addWidget(m_padding);

    m_countsRow = new QWidget(body);
    auto* counts = new QHBoxLayout(m_countsRow);
    counts->setContentsMargins(0, 0, 0, 0);
    counts->setSpacing(6);
    m_activeCount = privacyTabCaption({}, m_theme.textPrimary, m_countsRow, true);
    m_breakdown = privacyTabCaption({}, m_theme.textSecondary, m_countsRow);
    m_removed = privacyTabCaption({}, m_theme.textSecondary, m_countsRow);
    // Without wrapping the three counts stay on one line, and the stretch added after them pushes
    // the button to the far end with a gap of at least 8.
    for (QLabel* label : {m_activeCount, m_breakdown, m_removed}) {
        label->setWordWrap(false);
        counts->addWidget(label, 0, Qt::AlignVCenter);
    }
    counts->addSpacing(8);
    counts->addStretch(1);
    m_clearAll = new QPushButton(QStringLiteral("Clear all"), m_countsRow);
    m_clearAll->setProperty("systemImage", QStringLiteral("trash"));
    m_clearAll->setIcon(rowActionIcon("trash", m_theme.textPrimary));
    m_clearAll->setFont(privacyTabSemiboldCaption());
    m_clearAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyKelvarPhysicalButtonLook(m_clearAll, KelvarPhysicalControlSize::small, false);
    // Repeated after the look is applied, for the same reason as in showPrivacyTabActionButton().
    m_clearAll->setFont(privacyTabSemiboldCaption());
    counts->addWidget(m_clearAll, 0, Qt::AlignVCenter);
    // Unlike the toggles, this handler does not refresh; the cleared rows go when a subscription
    // reports the change.
    connect(m_clearAll, &QPushButton::clicked, this, [this] { m_tab.clearAllRedactions(); });
    bodyColumn->addWidget(m_countsRow);

    // The error and the finished note are filled from one scan status, so at most one of them is
    // visible at a time.
    m_scanError = privacyTabCaption({}, privacyTabErrorColor(), body);
    bodyColumn->addWidget(m_scanError);
    m_scanFinished = privacyTabCaption({}, m_theme.textMuted, body);
    bodyColumn->addWidget(m_scanFinished);
    content->addWidget(body);
    m_column->addWidget(m_detailsExpanded);
}

// Manual and detected redactions each get a section with a heading and a nested column for rows.
// The columns stay empty here, as refreshRedactions() fills them, and keeping them apart from the
// headings lets the rows be replaced without touching anything else.
void PrivacyTabView::buildRedactionsCard() {
    m_redactionsCard =
        privacyTabCard(QStringLiteral("Redactions"), QStringLiteral("Tracked regions."), this);
    auto* body = new QWidget(m_redactionsCard);
    QVBoxLayout* column = privacyTabColumn(body, 0);

    m_manualSection = new QWidget(body);
    QVBoxLayout* manual = privacyTabColumn(m_manualSection, 6);
    auto* heading = new QWidget(m_manualSection);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    auto* symbol = new QLabel(heading);
    symbol->setProperty("systemImage", QStringLiteral("rectangle.dashed"));
    // A label shows a pixmap and not an icon, so the icon is rendered at the size it was drawn
    // for. It keeps the colour it had when the tab was built.
    symbol->setPixmap(rowActionIcon("rectangle.dashed", m_theme.textSecondary).pixmap(12, 12));
    headingRow->addWidget(symbol);
    QLabel* headingText = privacyTabCaption(QStringLiteral("Manual redactions"),
                                            m_theme.textSecondary, heading, true);
    headingText->setObjectName("manualRedactionsHeading");
    headingRow->addWidget(headingText);
    headingRow->addStretch(1);
    manual->addWidget(heading);
    m_manualColumn = privacyTabNestedColumn(manual, 8);
    column->addWidget(m_manualSection);

    m_detectedSection = new QWidget(body);
    QVBoxLayout* detected = privacyTabColumn(m_detectedSection, 6);
    m_detectedHeading = privacyTabCaption(QStringLiteral("Detected"), m_theme.textSecondary,
                                          m_detectedSection, true);
    m_detectedHeading->setContentsMargins(0, 4, 0, 0);
    detected->addWidget(m_detectedHeading);
    m_detectedColumn = privacyTabNestedColumn(detected, 8);
    column->addWidget(m_detectedSection);

    // Sits below both sections in the same column; which of the three is seen is decided at each
    // refresh.
    m_noRedactions =
        privacyTabCaption(QStringLiteral("No sensitive text found."), m_theme.textMuted, body);
    column->addWidget(m_noRedactions);
    m_redactionsCard->contentLayout()->addWidget(body);
    m_column->addWidget(m_redactionsCard);
}

void PrivacyTabView::buildTextReplaceCard() {
    m_textReplaceCard = privacyTabCard(QStringLiteral("Text Replace"),
                                       QStringLiteral("Tracked replacements."), this);
    auto* body = new QWidget(m_textReplaceCard);
    QVBoxLayout* column = privacyTabColumn(body, 12);
    m_drawAndReplace = privacyTabActionButton(body);
    column->addWidget(m_drawAndReplace);
    connect(m_drawAndReplace, &QPushButton::clicked, this, [this] {
        m_tab.toggleTextReplacementDrawing();
        refresh();
    });
    m_replacementError = privacyTabCaption({}, privacyTabErrorColor(), body);
    column->addWidget(m_replacementError);
    // Reserves the place between the error and the list for the style editor. It holds at most one
    // editor, added and removed by refreshTextReplace(), and takes no widget while no replacement
    // is selected.
    m_styleColumn = privacyTabNestedColumn(column, 12);

    m_replacementSection = new QWidget(body);
    QVBoxLayout* replacements = privacyTabColumn(m_replacementSection, 6);
    replacements->addWidget(privacyTabCaption(QStringLiteral("Tracked replacements"),
                                              m_theme.textSecondary, m_replacementSection, true));
    m_replacementColumn = privacyTabNestedColumn(replacements, 8);
    column->addWidget(m_replacementSection);
    m_noReplacements =
        privacyTabCaption(QStringLiteral("No tracked replacements yet."), m_theme.textMuted, body);
    column->addWidget(m_noReplacements);
    m_textReplaceCard->contentLayout()->addWidget(body);
    m_column->addWidget(m_textReplaceCard);
}

// Each part reads the current state afresh and keeps nothing from the others, so refresh() may be
// called at any time after construction and repeated without harm.
void PrivacyTabView::refresh() {
    refreshPrivacyCard();
    refreshDetails();
    refreshRedactions();
    refreshTextReplace();
}

void PrivacyTabView::refreshPrivacyCard() {
    const TimelinePrivacyInspectorState& state = m_tab.inspector().state();
    const TimelineRedactionSettings& settings =
        m_tab.inspector().store().project().redactionSettings;
    const TimelineInteractionMode mode = m_tab.interactionMode();
    showPrivacyTabActionButton(
        m_drawRect, privacyActionButtonContent(PrivacyActionButton::drawRect, mode, state),
        m_theme);
    showPrivacyTabActionButton(
        m_autoDetect, privacyActionButtonContent(PrivacyActionButton::autoDetect, mode, state),
        m_theme);
    m_styleBlock->setVisible(settings.isEnabled);
    // A stored style that the picker does not offer gives index -1, so that it is not shown as one
    // of the others. Of the two offered, blur gives 0 and pixelate 1.
    const auto style =
        std::find(std::begin(privacyTabStyles), std::end(privacyTabStyles), settings.style);
    m_stylePicker->setSelectedIndex(
        style == std::end(privacyTabStyles)
            ? -1
            : static_cast<int>(std::distance(std::begin(privacyTabStyles), style)));
    // The value and its text are set together, so the slider's position and its label come from
    // the same stored number.
    m_intensity->setDisplayedValue(
        settings.intensity,
        QString::fromStdString(redactionIntensityValueText(settings.intensity)));

    const PrivacyScanStatus status = privacyScanStatus(state, m_tab.inspector().now());
    const bool running = status.kind == PrivacyScanStatusKind::running;
    m_progressBlock->setVisible(running);
    // Refreshes arrive with the scan's reports, and starting an active timer would begin its
    // second over. Reports more frequent than that would then keep the tick from ever firing.
    if (running && !m_timeLeftTicker->isActive()) m_timeLeftTicker->start();
    if (!running) m_timeLeftTicker->stop();
    // The block is hidden from here on, so its old texts may stay; the next refresh with a running
    // scan writes all of them again.
    if (!running) return;
    // Progress outside the range is pulled to its nearest end before it becomes a step: 1.2 is
    // shown as 1000 and -0.1 as 0.
    const double fraction = std::clamp(status.progress, 0.0, 1.0);
    m_progressBar->setValue(static_cast<int>(std::lround(fraction * privacyTabProgressSteps)));
    m_statusText->setText(QString::fromStdString(status.text));
    m_percentText->setText(QString::fromStdString(status.percentText));
    m_progressBar->setAccessibleDescription(m_percentText->text());
    m_timeLeftText->setText(QString::fromStdString(status.timeLeftText));
    // After a cancel request the scan can still count as running for a while. The button is
    // disabled and renamed for that time, which shows that the click was taken and prevents a
    // second one; a later scan without the flag gets the normal button back.
    const bool cancelling = state.redactionScanCancelRequested;
    m_cancelScan->setText(cancelling ? QStringLiteral("Cancelling…")
                                     : QStringLiteral("Cancel Scan"));
    m_cancelScan->setAccessibleName(m_cancelScan->text());
    m_cancelScan->setEnabled(!cancelling);
}

void PrivacyTabView::refreshDetails() {
    const PrivacyInspector& inspector = m_tab.inspector();
    const TimelinePrivacyInspectorState& state = inspector.state();
    const TimelineProject& project = inspector.store().project();
    const bool enabled = project.redactionSettings.isEnabled;
    const bool expanded = m_tab.isDetectionDetailsExpanded();
    // With redaction off neither card is shown. With it on exactly one is, and the disclosure
    // state survives a period of being off because it is only read here.
    m_detailsCollapsed->setVisible(enabled && !expanded);
    m_detailsExpanded->setVisible(enabled && expanded);
    // The summary is kept up to date even while the collapsed card is hidden, so it is right as
    // soon as the section closes.
    m_detailsCollapsed->setSummary(
        QString::fromStdString(privacyDetectionSummary(state, privacyDetectionCounts(project))));

    const double bleed = project.redactionSettings.bleed;
    m_padding->setDisplayedValue(bleed, QString::fromStdString(redactionBleedValueText(bleed)));

    // No value means that there is no row to show. The labels then keep their old texts, which
    // cannot be seen and are replaced before the row appears again.
    const std::optional<PrivacyDetectionCountsRow> counts =
        privacyDetectionCountsRow(project, state);
    m_countsRow->setVisible(counts.has_value());
    if (counts) {
        m_activeCount->setText(QString::fromStdString(counts->activeText));
        m_breakdown->setText(QString::fromStdString(counts->breakdownText));
        // A hidden widget takes neither width nor spacing in the layout, whereas an empty label
        // would leave a double gap between its neighbours.
        m_breakdown->setVisible(!counts->breakdownText.empty());
        m_removed->setText(QString::fromStdString(counts->removedText));
        m_removed->setVisible(!counts->removedText.empty());
        m_clearAll->setVisible(counts->showsClearAll);
        m_clearAll->setEnabled(counts->clearAllEnabled);
    }

    const PrivacyScanStatus status = privacyScanStatus(state, inspector.now());
    // Text is set just for the status a label stands for and cleared otherwise, so an old error
    // cannot remain behind in a hidden label.
    m_scanError->setVisible(status.kind == PrivacyScanStatusKind::failed);
    m_scanError->setText(status.kind == PrivacyScanStatusKind::failed
                             ? QString::fromStdString(status.text)
                             : QString());
    m_scanFinished->setVisible(status.kind == PrivacyScanStatusKind::finished);
    m_scanFinished->setText(status.kind == PrivacyScanStatusKind::finished
                                ? QString::fromStdString(status.text)
                                : QString());
}

void PrivacyTabView::refreshRedactions() {
    PrivacyInspector& inspector = m_tab.inspector();
    const bool enabled = inspector.store().project().redactionSettings.isEnabled;
    m_redactionsCard->setVisible(enabled);
    // The rows are brought up to date even while the card is hidden, so turning redaction on does
    // not show outdated ones.
    const PrivacyRedactionsCardContent content = privacyRedactionsCardContent(inspector);
    const auto rowID = [](RedactionDetectionRow* row) { return row->detection().id; };
    // The tab is merely the first parent: adding the row to a column moves it into that section's
    // widget. The row gets the inspector by reference, so the inspector has to outlive it.
    const auto make = [this, &inspector](const TimelineRedactionDetection& d) {
        return new RedactionDetectionRow(inspector, d, m_theme, this);
    };
    const auto show = [](RedactionDetectionRow* row, const TimelineRedactionDetection& d) {
        row->showDetection(d);
    };
    // The two lists are compared separately, so a new detected region leaves the manual rows, and
    // the focus in them, untouched. A detection that moves from one list to the other changes
    // both, and both are made again.
    syncPrivacyTabRows(m_manualColumn, m_manualRows, content.manual, rowID, make, show);
    syncPrivacyTabRows(m_detectedColumn, m_detectedRows, content.detected, rowID, make, show);
    m_manualSection->setVisible(!content.manual.empty());
    m_detectedSection->setVisible(!content.detected.empty());
    m_detectedHeading->setVisible(content.showsDetectedHeading);
    m_noRedactions->setVisible(content.showsEmptyNote);
}

void PrivacyTabView::refreshTextReplace() {
    PrivacyInspector& inspector = m_tab.inspector();
    const TimelinePrivacyInspectorState& state = inspector.state();
    showPrivacyTabActionButton(m_drawAndReplace,
                               privacyActionButtonContent(PrivacyActionButton::drawAndReplace,
                                                          m_tab.interactionMode(), state),
                               m_theme);
    // The error text is optional, and it is dereferenced below on the strength of this check
    // alone.
    const bool hasError = hasPrivacyErrorText(state.textReplacementAnalysisError);
    m_replacementError->setVisible(hasError);
    m_replacementError->setText(
        hasError ? QString::fromStdString(*state.textReplacementAnalysisError) : QString());

    // The list is held in a local variable because the iterator found below points into it and is
    // used until the editor is up to date.
    const std::vector<TimelineTextReplacementOverlay> overlays =
        inspector.sortedTextReplacementOverlays();
    const std::optional<Uuid>& selectedID =
        inspector.store().project().selectedTextReplacementOverlayID;
    // Nothing is found when there is no selection, and equally when the selected id belongs to no
    // overlay in the list, for example after it was removed. Both cases take the editor away.
    const auto selected = std::find_if(overlays.begin(), overlays.end(), [&](const auto& o) {
        return selectedID && o.id == *selectedID;
    });
    if (selected == overlays.end()) {
        if (m_styleEditor) retirePrivacyTabWidget(m_styleEditor);
        // The retired editor is deleted later, so the pointer must be cleared now; it is tested by
        // the next refresh and by focusTarget().
        m_styleEditor = nullptr;
    } else if (m_styleEditor && m_styleEditor->overlay().id == selected->id) {
        // While the selection stays on the same overlay its editor is kept and merely given the
        // new values, so changing a style does not destroy the control being used.
        m_styleEditor->showOverlay(*selected);
    } else {
        // The selection has moved to another overlay, or there was no editor yet. The old one is
        // removed first, so two never stand in the column together.
        if (m_styleEditor) retirePrivacyTabWidget(m_styleEditor);
        m_styleEditor = new TextReplacementStyleEditor(inspector.store(), *selected, m_theme, this);
        m_styleColumn->addWidget(m_styleEditor);
    }

    // The rows are handled apart from the style editor: selecting another overlay replaces the
    // editor, but the rows stay as long as the list has the same ids in the same order.
    syncPrivacyTabRows(
        m_replacementColumn, m_replacementRows, overlays,
        [](TextReplacementRow* row) { return row->overlay().id; },
        [this, &inspector](const TimelineTextReplacementOverlay& o) {
            return new TextReplacementRow(inspector, o, m_theme, this);
        },
        [](TextReplacementRow* row, const TimelineTextReplacementOverlay& o) {
            row->showOverlay(o);
        });
    m_replacementSection->setVisible(!overlays.empty());
    m_noReplacements->setVisible(overlays.empty());
}

// Finds the widget that stands for a selected item, looking at the widgets as the last refresh
// left them. The result may be retired by a later refresh, so it should be used at once and not
// stored. Null means that the tab has nothing to show for the item.
QWidget* PrivacyTabView::focusTarget(const TimelineSelectionItem& item) const {
    if (const auto* redaction =
            std::get_if<TimelineSelectionItem::RedactionDetection>(&item.value)) {
        // Manual rows are searched before detected ones, by the id of the detection each row
        // currently shows.
        for (const auto* rows : {&m_manualRows, &m_detectedRows})
            for (RedactionDetectionRow* row : *rows)
                if (row->detection().id == redaction->value) return row;
        return nullptr;
    }
    // For a text replacement the target is its style editor and not its row in the list. The
    // editor exists for the selected overlay alone, so the id of another one gives null even if it
    // has a row.
    if (const auto* overlay =
            std::get_if<TimelineSelectionItem::TextReplacementOverlay>(&item.value))
        if (m_styleEditor && m_styleEditor->overlay().id == overlay->value) return m_styleEditor;
    return nullptr;
}

}  // namespace vexelo
