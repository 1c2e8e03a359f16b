/*
 * Lists the project's redactions and text replacements as rows, with a style editor below them for
 * the selected replacement. Changes in the store and in the inspector's state both lead to
 * refresh(), which reads the lists again and brings rows, headings and editor in line with them.
 * Widgets are reused as long as they stand for the same items, and are replaced otherwise.
 */
#include "Vexelo/Editor/Views/PrivacyInspector/PrivacyRowList.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "Vexelo/Editor/Inspector/PrivacyInspector.h"
#include "Vexelo/Editor/Views/PrivacyInspector/RedactionDetectionRow.h"
#include "Vexelo/Editor/Views/PrivacyInspector/TextReplacementRow.h"
#include "Vexelo/Editor/Views/PrivacyInspector/TextReplacementStyleEditor.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Each section gets a column of its own, so its rows can be replaced by appending to that column
// without disturbing the headings and sections after it. The parent layout takes ownership of the
// column.
QVBoxLayout* privacyListColumn(QVBoxLayout* parent, int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    parent->addLayout(column);
    return column;
}

// A change may come from a click inside a row, so rows that go are deleted once it returns.
void retireWidget(QWidget* widget) {
    widget->hide();
    // Leaving the parent takes the widget out of the layout at once, so it holds no space beside
    // its replacement while it waits to be deleted.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Updates the rows in place when the same items are listed in the same order; otherwise makes
// them again.
template <class Row, class Item, class Make, class Show>
void syncPrivacyRows(QVBoxLayout* column, std::vector<Row*>& rows, const std::vector<Item>& items,
                     Make make, Show show) {
    // The sizes are compared first because std::equal reads as many items as there are rows. Order
    // counts too: rows for A, B and items B, A do not match, and both rows are made again.
    const bool sameItems =
        rows.size() == items.size() &&
        std::equal(rows.begin(), rows.end(), items.begin(),
                   [&](Row* row, const Item& item) { return show.id(row) == item.id; });
    if (sameItems) {
        // Only the content is shown anew, so a row in the middle of a click or an edit stays the
        // same widget.
        for (std::size_t i = 0; i < rows.size(); ++i) show(rows[i], items[i]);
        return;
    }
    for (Row* row : rows) retireWidget(row);
    rows.clear();
    for (const Item& item : items) {
        Row* row = make(item);
        column->addWidget(row);
        rows.push_back(row);
    }
}

// Tells syncPrivacyRows which item a row stands for and how to show a newer version of it. The id
// is read from the row itself, so no separate list of ids has to be kept in step.
struct ShowRedactionRow {
    Uuid id(RedactionDetectionRow* row) const { return row->detection().id; }
    void operator()(RedactionDetectionRow* row, const TimelineRedactionDetection& d) const {
        row->showDetection(d);
    }
};

struct ShowReplacementRow {
    Uuid id(TextReplacementRow* row) const { return row->overlay().id; }
    void operator()(TextReplacementRow* row, const TimelineTextReplacementOverlay& o) const {
        row->showOverlay(o);
    }
};

}  // namespace

PrivacyRowList::PrivacyRowList(PrivacyInspector& inspector, const KelvarPalette& theme,
                               QWidget* parent)
    : QWidget(parent), m_inspector(inspector), m_theme(theme) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QFont heading = kelvarSubheadlineFont();
    m_redactionsHeading = new QLabel(QStringLiteral("Redactions"), this);
    m_redactionsHeading->setFont(heading);
    column->addWidget(m_redactionsHeading);
    m_redactionColumn = privacyListColumn(column, 8);
    m_replacementsHeading = new QLabel(QStringLiteral("Text Replacements"), this);
    m_replacementsHeading->setFont(heading);
    column->addWidget(m_replacementsHeading);
    m_replacementColumn = privacyListColumn(column, 8);
    m_styleColumn = privacyListColumn(column, 12);
    column->addStretch(1);

    m_storeSubscription =
        m_inspector.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
            // Playback moves the playhead at every tick; the rows do not show it.
            if (!changes.isPlayheadMoveAlone()) refresh();
        });
    m_stateSubscription =
        m_inspector.subscribe([this](const TimelinePrivacyInspectorState&) { refresh(); });
    // Fills the list for the first time, without waiting for a change to be reported.
    refresh();
}

PrivacyRowList::~PrivacyRowList() = default;

void PrivacyRowList::refresh() {
    std::vector<TimelineRedactionDetection> redactions = m_inspector.manualRedactionDetections();
    const std::vector<TimelineRedactionDetection> found = m_inspector.ocrRedactionDetections();
    // Manual redactions come before the ones found by OCR, in one list under one heading.
    redactions.insert(redactions.end(), found.begin(), found.end());
    syncPrivacyRows(
        m_redactionColumn, m_redactionRows, redactions,
        [this](const TimelineRedactionDetection& d) {
            return new RedactionDetectionRow(m_inspector, d, m_theme, this);
        },
        ShowRedactionRow{});
    m_redactionsHeading->setVisible(!redactions.empty());

    const std::vector<TimelineTextReplacementOverlay> overlays =
        m_inspector.sortedTextReplacementOverlays();
    syncPrivacyRows(
        m_replacementColumn, m_replacementRows, overlays,
        [this](const TimelineTextReplacementOverlay& o) {
            return new TextReplacementRow(m_inspector, o, m_theme, this);
        },
        ShowReplacementRow{});
    m_replacementsHeading->setVisible(!overlays.empty());

    const std::optional<Uuid>& selected =
        m_inspector.store().project().selectedTextReplacementOverlayID;
    // Finds nothing when no overlay is selected, and also when the selected id is not among the
    // listed overlays; either way the style editor goes.
    const auto chosen = std::find_if(overlays.begin(), overlays.end(),
                                     [&](const auto& o) { return selected && o.id == *selected; });
    if (chosen == overlays.end()) {
        if (m_styleEditor) retireWidget(m_styleEditor);
        // Cleared because the retired editor is soon deleted, and the next refresh() would
        // otherwise still reach for it.
        m_styleEditor = nullptr;
    } else if (m_styleEditor && m_styleEditor->overlay().id == chosen->id) {
        // The same overlay keeps its editor and only gets the new values; selecting another one
        // makes a new editor in its place.
        m_styleEditor->showOverlay(*chosen);
    } else {
        if (m_styleEditor) retireWidget(m_styleEditor);
        m_styleEditor = new TextReplacementStyleEditor(m_inspector.store(), *chosen, m_theme, this);
        m_styleColumn->addWidget(m_styleEditor);
    }
}

}  // namespace vexelo
