/*
 * Decides which of three states the block is in and swaps its cards when that changes. The store
 * watch leads to refresh(), which compares the selection with the recorded state; on a difference
 * it empties the block with clear(), runs the build method that fits and records the new state.
 * Built cards are registered in one list, through which clear() finds them. A change that leaves
 * the same annotation selected keeps the card widgets.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationSelectionBlock.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationsTabTexts.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationPresetsSectionView.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QFrame* cardDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    return divider;
}

// An ID whose asset is not in the project counts as no selection, so the block does not hide for
// an asset that isn't there.
bool hasSelectedVisualAsset(const TimelineProject& project) {
    if (!project.selectedVisualAssetID) return false;
    for (const TimelineVisualAsset& asset : project.visualAssets)
        if (asset.id == *project.selectedVisualAssetID) return true;
    return false;
}

}  // namespace

// The clock is stored because each presets section built later is given a copy of it.
AnnotationSelectionBlock::AnnotationSelectionBlock(TimelineEditorStore& store,
                                                   AnnotationPresetClock presetClock,
                                                   QWidget* parent)
    : QWidget(parent), m_store(store), m_presetClock(std::move(presetClock)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    refresh();
}

AnnotationSelectionBlock::~AnnotationSelectionBlock() = default;

// Tests the cases by rank: a selected canvas asset wins over a selected annotation, and the
// summary is left for when there is neither.
void AnnotationSelectionBlock::refresh() {
    const TimelineProject& project = m_store.project();
    // `m_shown` starts out empty, which is unequal to each Shown value, so the first pass takes
    // the full path in whichever case applies.
    if (hasSelectedVisualAsset(project)) {
        // The canvas asset's own cards take this place.
        if (m_shown != Shown::nothing) clear();
        m_shown = Shown::nothing;
        setVisible(false);
        return;
    }
    setVisible(true);
    // Also none if the selected ID finds no annotation in the project; the summary card shows
    // then.
    const std::optional<TimelineAnnotation> selected =
        annotationWithID(project, project.selectedAnnotationID);
    if (!selected) {
        if (m_shown != Shown::summary) {
            clear();
            buildOverlaysCard();
            m_shown = Shown::summary;
        }
        // Set on each pass, not just after a build: the project can change while the selection
        // stays empty.
        m_summary->setText(QString::fromStdString(overlaysSummaryLine(project)));
        return;
    }
    // Only the ID is compared. The presets section has its own store subscription and brings
    // itself up to date.
    if (m_shown == Shown::annotation && m_shownID == selected->id) return;
    // clear() resets `m_shownID`, so the new ID has to be stored after this call.
    clear();
    buildAnnotationCards(*selected);
    m_shown = Shown::annotation;
    m_shownID = selected->id;
}

// Leaves `m_shown` alone; the caller sets it for the state that follows.
void AnnotationSelectionBlock::clear() {
    for (QWidget* card : m_cards) {
        card->hide();
        // A card's own button may be what led here (Delete); it goes once control returns.
        card->deleteLater();
    }
    // The widgets exist until the event loop deletes them, but from here on the getters must give
    // null or the new cards.
    m_cards.clear();
    m_shownID.reset();
    m_overlaysCard = nullptr;
    m_summary = nullptr;
    m_annotationCard = nullptr;
    m_kindTitle = nullptr;
    m_delete = nullptr;
    m_presets = nullptr;
}

// Leaves the summary label without text; refresh() fills it right after the build.
void AnnotationSelectionBlock::buildOverlaysCard() {
    m_overlaysCard = new InspectorCardChrome(9, this);
    m_overlaysCard->setAccessibleName(qText(overlaysCardTitle));
    m_overlaysCard->contentLayout()->addWidget(
        inspectorCardHeader(qText(overlaysCardTitle), std::nullopt, m_overlaysCard));
    auto* hint = new QLabel(qText(overlaysCardHint), m_overlaysCard);
    hint->setWordWrap(true);
    hint->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(hint, &KelvarPalette::textSecondary);
    m_overlaysCard->contentLayout()->addWidget(hint);
    m_summary = new QLabel(m_overlaysCard);
    QFont digits = kelvarCaptionFont();
    digits.setStyleHint(QFont::Monospace);
    m_summary->setFont(digits);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    bindKelvarLabelColor(m_summary, &KelvarPalette::textMuted);
    m_overlaysCard->contentLayout()->addWidget(m_summary);
    m_layout->addWidget(m_overlaysCard);
    // A card missing from this list would not be reached by clear() and would stay beside the next
    // ones.
    m_cards.push_back(m_overlaysCard);
}

void AnnotationSelectionBlock::buildAnnotationCards(const TimelineAnnotation& annotation) {
    m_annotationCard = new InspectorCardChrome(9, this);
    m_annotationCard->setAccessibleName(QStringLiteral("Annotation"));
    // The key comes from the annotation's selection item, the same item that AnnotationsFeature
    // passes to `focusInspectorItem` for a newly added annotation.
    setInspectorFocusKey(*m_annotationCard,
                         inspectorFocusKey(TimelineSelectionItem::annotation(annotation.id)));
    QVBoxLayout* content = m_annotationCard->contentLayout();
    content->addWidget(
        inspectorCardHeader(QStringLiteral("Annotation"), std::nullopt, m_annotationCard));

    auto* headerRow = new QHBoxLayout;
    m_kindTitle =
        new QLabel(qText(annotationPresetCategoryTitle(annotationPresetCategory(annotation.kind))),
                   m_annotationCard);
    QFont titleFont = kelvarCaptionFont();
    titleFont.setWeight(QFont::DemiBold);
    m_kindTitle->setFont(titleFont);
    bindKelvarLabelColor(m_kindTitle, &KelvarPalette::textPrimary);
    headerRow->addWidget(m_kindTitle);
    headerRow->addStretch(1);
    m_delete = new QPushButton(QStringLiteral("Delete"), m_annotationCard);
    applyKelvarSecondaryButtonLook(m_delete);
    m_delete->setAccessibleName(QStringLiteral("Delete annotation"));
    m_delete->setToolTip(qText(deleteAnnotationHelpText));
    // Copied because `annotation` refers to a local of refresh(), which is gone by the time the
    // button is clicked.
    const Uuid id = annotation.id;
    connect(m_delete, &QPushButton::clicked, this,
            [this, id] { m_store.apply(TimelineEditOperation::DeleteAnnotation{id}); });
    headerRow->addWidget(m_delete);
    content->addLayout(headerRow);

    content->addWidget(cardDivider(m_annotationCard));
    // As a child of the card, the section goes when clear() deletes the card.
    m_presets = new AnnotationPresetsSectionView(m_store, id, m_presetClock, m_annotationCard);
    content->addWidget(m_presets);
    m_layout->addWidget(m_annotationCard);
    m_cards.push_back(m_annotationCard);
}

}  // namespace vexelo
