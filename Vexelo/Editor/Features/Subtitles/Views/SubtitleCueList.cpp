/*
 * Shows the project's cues as editable rows and keeps them in step with the store. Edits,
 * deletions and selection go from a row through the tab to the store, and the list's watch on the
 * store then refreshes the rows. Rows are rebuilt only when the sequence of cue ids changes;
 * otherwise they are updated in place, so a field being typed in keeps its focus. A row stores
 * only its cue's id and looks up the rest at each refresh.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCueList.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

QLabel* makeCueTimeLabel(const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = kelvarCaptionFont();
    font.setPointSizeF(font.pointSizeF() - 1);
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    setKelvarLabelColor(label, color);
    return label;
}

// The order is the project's and counts in the list's comparison, so moving a cue leads to a
// rebuild just as adding one does.
std::vector<Uuid> cueIDs(const TimelineEditorStore& store) {
    std::vector<Uuid> ids;
    for (const TimelineSubtitleSegment& segment : store.project().subtitleSegments)
        ids.push_back(segment.id);
    return ids;
}

}  // namespace

SubtitleCueRow::SubtitleCueRow(SubtitlesTab& tab, const Uuid& id, QWidget* parent)
    : QFrame(parent), m_tab(tab), m_id(id) {
    setInspectorFocusKey(*this, inspectorFocusKey(TimelineSelectionItem::subtitleSegment(id)));
    const KelvarPalette theme = kelvarTheme(nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_start = makeCueTimeLabel(theme.textMuted, this);
    auto* arrow = makeCueTimeLabel(theme.textMuted, this);
    arrow->setText(QStringLiteral("->"));
    m_end = makeCueTimeLabel(theme.textMuted, this);
    m_delete = new QToolButton(this);
    m_delete->setIcon(QIcon::fromTheme(QStringLiteral("user-trash")));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(QStringLiteral("Delete this subtitle cue."));
    header->addWidget(m_start);
    header->addWidget(arrow);
    header->addWidget(m_end);
    header->addStretch(1);
    header->addWidget(m_delete);
    column->addLayout(header);

    m_field = new QLineEdit(this);
    m_field->setAccessibleName(QStringLiteral("Subtitle text"));
    m_field->setPlaceholderText(QStringLiteral("Subtitle text"));
    m_field->setToolTip(QStringLiteral("Edit the text shown for this subtitle cue."));
    m_field->setTextMargins(10, 7, 10, 7);
    // `HexArgb` is needed for the border's opacity to survive, since the default colour name
    // leaves alpha out.
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; }")
            .arg(kelvarColorAtOpacity(theme.controlBorder, 0.65).name(QColor::HexArgb)));
    column->addWidget(m_field);

    // Each keystroke is its own edit; the store decides what enters undo.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // `textEdited` fires for the user's typing but not for `setText`, so `refresh` can fill
        // the field without sending the text back as another edit.
        m_tab.updateSubtitleSegmentText(m_id, text.toStdString());
    });
    // Deleting the cue can make the list drop this row while the click is still being handled, so
    // the row must outlive the call; `SubtitleCueList::refresh` sees to that.
    connect(m_delete, &QToolButton::clicked, this, [this] { m_tab.deleteSubtitleSegment(m_id); });
    refresh();
}

// Pulls times, text and selection from the store. If the cue is gone, both times read "00:00.00"
// and the field is emptied.
void SubtitleCueRow::refresh() {
    double start = 0;
    double end = 0;
    for (const TimelineSubtitleSegment& segment : m_tab.store().project().subtitleSegments) {
        if (segment.id == m_id) {
            start = segment.start;
            end = segment.end;
            break;
        }
    }
    m_start->setText(QString::fromStdString(SubtitlesTab::subtitleCueTimeText(start)));
    m_end->setText(QString::fromStdString(SubtitlesTab::subtitleCueTimeText(end)));
    const QString text = QString::fromStdString(m_tab.subtitleCueText(m_id));
    // Setting the same text would move the caret of a field being typed in.
    if (m_field->text() != text) m_field->setText(text);
    const bool selected = m_tab.isSubtitleCueSelected(m_id);
    // The selection shows only in the painted background, so a repaint is asked for just when it
    // flips; the labels and the field repaint themselves.
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void SubtitleCueRow::paintEvent(QPaintEvent*) {
    const KelvarPalette theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, kelvarColorAtOpacity(
                               m_selected ? theme.controlActiveSoft : theme.surfacePrimary, 0.35));
}

// Selects on release, and only if the pointer is still inside the row, so a press dragged off it
// does nothing. The base call comes after the selection, which relies on rows being removed by
// `deleteLater` rather than at once.
void SubtitleCueRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_tab.selectSubtitleSegment(m_id);
    QFrame::mouseReleaseEvent(event);
}

SubtitleCueList::SubtitleCueList(SubtitlesTab& tab, QWidget* parent) : QWidget(parent), m_tab(tab) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The hint stays in the layout for good; `refresh` only shows or hides it.
    m_empty = makeKelvarCaption(QString::fromUtf8(subtitleCueListEmptyText),
                                &KelvarPalette::textSecondary, this);
    column->addWidget(m_empty);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(8);
    column->addLayout(m_rowLayout);
    // Playback moves the playhead at every tick; the list does not show it.
    m_subscription = watchBeyondPlayhead(
        m_tab.store(), [this] { refresh(); }, ProjectEditWatched::everything);
    // Fills the list with the project as it stands now; later changes come through the
    // subscription.
    refresh();
}

// The rows are child widgets and `QWidget` deletes them; `m_rows` holds plain pointers that own
// nothing.
SubtitleCueList::~SubtitleCueList() = default;

// Returns null when no row shows the cue. The pointer is good only until the next rebuild, so look
// it up again rather than keeping it.
SubtitleCueRow* SubtitleCueList::row(const Uuid& id) const {
    for (SubtitleCueRow* row : m_rows)
        if (row->segmentID() == id) return row;
    return nullptr;
}

// Going from cues A, B, C to A, C replaces all the rows, while a changed text or time keeps the
// ids equal and takes the in-place branch.
void SubtitleCueList::refresh() {
    const std::vector<Uuid> ids = cueIDs(m_tab.store());
    std::vector<Uuid> shown;
    for (const SubtitleCueRow* row : m_rows) shown.push_back(row->segmentID());
    if (ids != shown) {
        // A row may be the sender of the edit being told (its delete button): let it finish.
        for (SubtitleCueRow* row : m_rows) {
            // Hidden and taken out of the layout now, because the deletion waits for the event
            // loop and the old rows would otherwise show among the new ones.
            row->hide();
            m_rowLayout->removeWidget(row);
            row->deleteLater();
        }
        // Cleared before the new rows are added, so `row()` and later refreshes never reach a
        // widget awaiting deletion.
        m_rows.clear();
        for (const Uuid& id : ids) {
            auto* row = new SubtitleCueRow(m_tab, id, this);
            m_rowLayout->addWidget(row);
            m_rows.push_back(row);
        }
    } else {
        for (SubtitleCueRow* row : m_rows) row->refresh();
    }
    m_empty->setVisible(ids.empty());
}

}  // namespace vexelo
