/*
 * Shows the selected cursor-visibility segment and the cursor settings as a column of cards driven
 * by the project in the store. Each change the store watch reports runs refresh, which either
 * updates the existing cards in place or, when the selected segment's id differs from the one
 * shown, rebuilds them all. The row widgets made here pair a widget with a closure that reads the
 * store again, so no project value is cached in the page. The choice of a click sound goes the
 * other way, as an edit applied to the store.
 */
#include "Vexelo/Editor/Features/Cursor/Views/CursorInspectorView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vexelo/Audio/Sounds/SoundEffectsManifest.h"
#include "Vexelo/Editor/Features/Cursor/CursorInspector.h"
#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The row takes no margins of its own, so the caption and the control line up with the card's
// edges.
QHBoxLayout* bareRow(QWidget* widget) {
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

}  // namespace

CursorInspectorView::CursorInspectorView(TimelineEditorStore& store,
                                         InspectorDisclosureSectionSet& openSections,
                                         CursorInspectorPorts ports, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_openSections(openSections),
      m_ports(std::move(ports)),
      m_column(new QVBoxLayout(this)) {
    setAccessibleName(QStringLiteral("Cursor"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    // The name of the watch leaves the playhead out, and the cards depend on the project and its
    // selection; rebuild follows at once to make the first cards.
    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    rebuild();
}

CursorInspectorView::~CursorInspectorView() = default;

void CursorInspectorView::refresh() {
    const std::optional<TimelineCursorVisibilitySegment> segment =
        selectedCursorVisibilitySegment(m_store.project());
    const std::optional<Uuid> shown = segment ? std::optional(segment->id) : std::nullopt;
    // Compares ids, so going from one segment to another rebuilds too, as the focus key on the
    // segment card holds the id. With no segment selected both optionals are empty and equal,
    // which is why m_built is needed to tell a page without cards from an up-to-date one.
    if (!m_built || shown != m_shownSegment) return rebuild();
    for (InspectorCardView* card : m_cards) card->refresh();
}

CursorRowWidgets CursorInspectorView::rowWidgets() {
    TimelineEditorStore& store = m_store;
    // The click sounds by id, as the menu beside its caption; a stored id that is not listed
    // leaves it without a choice.
    auto clickType = std::make_shared<InspectorWidgetMaker>([this, &store](QWidget* parent) {
        auto* line = new QWidget(parent);
        QHBoxLayout* layout = bareRow(line);
        layout->addWidget(
            makeKelvarCaption(qText(cursor_row::clickType), &KelvarPalette::textSecondary, line));
        layout->addStretch(1);
        auto* picker = new QComboBox(line);
        picker->setObjectName(qText(cursor_row::clickType));
        picker->setAccessibleName(qText(cursor_row::clickType));
        picker->setMaximumWidth(180);
        for (const SoundEffectTrack& sound : clickSounds())
            picker->addItem(QString::fromStdString(sound.title), QString::fromStdString(sound.id));
        layout->addWidget(picker);
        // Qt emits activated only when the user picks an item, so the setCurrentIndex in the row's
        // refresh does not come back here as another edit.
        connect(picker, &QComboBox::activated, this, [this, picker](int index) {
            if (const InspectorEdit edit = clickSoundChoiceEdit(
                    m_store.project(), picker->itemData(index).toString().toStdString()))
                m_store.apply(*edit);
            // Runs even when the choice gave no edit, so the picker goes back to the sound the
            // project holds.
            refresh();
        });
        return InspectorCustomRowView{
            .widget = line, .refresh = [picker, &store] {
                picker->setCurrentIndex(picker->findData(
                    QString::fromStdString(store.project().cursorSettings.clickSoundID)));
            }};
    });
    auto segmentRange = std::make_shared<InspectorWidgetMaker>([&store](QWidget* parent) {
        auto* line = new QWidget(parent);
        QHBoxLayout* layout = bareRow(line);
        layout->addWidget(
            makeKelvarCaption(QStringLiteral("Range"), &KelvarPalette::textSecondary, line));
        layout->addStretch(1);
        auto* range = makeKelvarCaption({}, &KelvarPalette::textPrimary, line);
        range->setObjectName(qText(cursor_row::segmentRange));
        range->setFont(QFont(QStringLiteral("monospace"), range->font().pointSize()));
        layout->addWidget(range);
        return InspectorCustomRowView{
            .widget = line, .refresh = [range, &store] {
                // The selection can be gone by the time a refresh arrives; the caption then keeps
                // its text.
                if (const auto s = selectedCursorVisibilitySegment(store.project()))
                    range->setText(QString::fromStdString(cursorSegmentRangeText(*s)));
            }};
    });
    return {.clickType = std::move(clickType),
            .segmentRange = std::move(segmentRange),
            .previewClickSound = m_ports.previewClickSound,
            .soundPreviewError = m_ports.soundPreviewError};
}

void CursorInspectorView::rebuild() {
    for (InspectorCardView* card : m_cards) {
        m_column->removeWidget(card);
        // A card may be the sender of the edit being told (its delete button).
        card->hide();
        // The deletion waits for the event loop, so the card is first taken out of the layout and
        // hidden; otherwise it would share the column with its replacement until then.
        card->deleteLater();
    }
    m_cards.clear();
    const std::optional<TimelineCursorVisibilitySegment> segment =
        selectedCursorVisibilitySegment(m_store.project());
    // Kept for the next refresh, which compares against it, and used below for the focus key.
    m_shownSegment = segment ? std::optional(segment->id) : std::nullopt;

    for (InspectorCard& table : cursorInspectorCards(m_store, rowWidgets())) {
        // Read before the table is moved into the view, since the name may be gone from it
        // afterwards.
        const bool isSegmentCard = table.name == "cursorSegmentCard";
        auto* card = new InspectorCardView(
            std::move(table), m_store, m_openSections, [this] { refresh(); }, this);
        // Ties the card to this one segment, so a request to focus that timeline item can find it;
        // the settings cards get no such key.
        if (isSegmentCard && m_shownSegment)
            setInspectorFocusKey(
                *card,
                inspectorFocusKey(TimelineSelectionItem::cursorVisibilitySegment(*m_shownSegment)));
        m_column->addWidget(card);
        m_cards.push_back(card);
        // Fills in the values: the range caption, for one, is made empty and gets its text here.
        card->refresh();
    }
    m_built = true;
}

}  // namespace vexelo
