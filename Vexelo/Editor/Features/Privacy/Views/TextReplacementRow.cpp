/*
 * Builds the card for one text replacement and refills the same widgets whenever showOverlay is
 * called. The constructor lays out the header, the Source and Replacement blocks, the time range,
 * the tracking note and the actions, then lets showOverlay fill them from the overlay, the store's
 * project and the tab's state. The buttons go straight to the inspector with the overlay stored by
 * the latest showOverlay.
 */
#include "Vexelo/Editor/Features/Privacy/Views/TextReplacementRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A small caption over its text, 4 apart.
QWidget* replacementRowBlock(const QString& caption, QLabel* text, const KelvarPalette& theme,
                             QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(caption, block);
    title->setFont(privacyRowFont(9, QFont::DemiBold));
    bindKelvarLabelColor(title, &KelvarPalette::textMuted);
    // The label arrives without a parent, and from here the block owns it. The block belongs to
    // the given parent, but the caller still has to put it into a layout.
    text->setParent(block);
    column->addWidget(title);
    column->addWidget(text);
    return block;
}

}  // namespace

TextReplacementRow::TextReplacementRow(PrivacyInspector& inspector,
                                       const TimelineTextReplacementOverlay& overlay,
                                       const KelvarPalette& t, QWidget* parent)
    : PrivacyRowCard(t, parent), m_inspector(inspector), m_overlay(overlay) {
    // Set once from the first overlay's id; showOverlay leaves it as it is, so the row should keep
    // showing that id.
    setInspectorFocusKey(
        *this, inspectorFocusKey(TimelineSelectionItem::textReplacementOverlay(overlay.id)));
    auto* column = static_cast<QVBoxLayout*>(layout());

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(rowActionIcon("text.cursor", t.focusRing).pixmap(12, 12));
    m_title = new QLabel(this);
    QFont captionSemibold = kelvarCaptionFont();
    captionSemibold.setWeight(QFont::DemiBold);
    m_title->setFont(captionSemibold);
    bindKelvarLabelColor(m_title, &KelvarPalette::textPrimary);
    m_activity = new PrivacyActivityIndicator(t.textSecondary, this);
    header->addWidget(symbol);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addSpacing(6);
    header->addWidget(m_activity);
    column->addLayout(header);

    m_source = new QLabel;
    m_source->setFont(privacyRowFont(11, QFont::Normal));
    m_source->setWordWrap(true);
    bindKelvarLabelColor(m_source, &KelvarPalette::textSecondary);
    // Kept in a member so that the caption and its text can be hidden together. The Replacement
    // block is not kept, since showOverlay never hides it.
    m_sourceBlock = replacementRowBlock(QStringLiteral("Source"), m_source, t, this);
    column->addWidget(m_sourceBlock);

    m_replacement = new QLabel;
    m_replacement->setFont(privacyRowFont(11, QFont::DemiBold));
    bindKelvarLabelColor(m_replacement, &KelvarPalette::textPrimary);
    column->addWidget(replacementRowBlock(QStringLiteral("Replacement"), m_replacement, t, this));

    m_timeRange = new PrivacyTimeRange(t, this);
    column->addWidget(m_timeRange);
    m_trackingNote = makePrivacyTrackingNote(this);
    column->addWidget(m_trackingNote);

    // The delete tooltip is the same for every overlay, so it is given here, while the jump
    // tooltip comes from the row content.
    const PrivacyRowActions actions =
        makePrivacyRowActions(QStringLiteral("Delete this replacement"), t, this);
    m_jump = actions.jump;
    m_retrack = actions.retrack;
    m_delete = actions.remove;
    column->addLayout(actions.line);

    // Jumping passes the whole overlay, the other two actions only its id.
    connect(m_jump, &QPushButton::clicked, this,
            [this] { m_inspector.jumpToTextReplacementOverlay(m_overlay); });
    connect(m_retrack, &QPushButton::clicked, this,
            [this] { m_inspector.retrackTextReplacement(m_overlay.id); });
    connect(m_delete, &QPushButton::clicked, this,
            [this] { m_inspector.deleteTextReplacementOverlay(m_overlay.id); });

    // Needs the widgets above to exist, as it writes to them straight away.
    showOverlay(overlay);
}

void TextReplacementRow::showOverlay(const TimelineTextReplacementOverlay& overlay) {
    m_overlay = overlay;
    const TimelineTextReplacementRowContent row =
        textReplacementRowContent(overlay, m_inspector.store().project(), m_inspector.state());
    setSelected(row.isSelected);
    m_title->setText(QString::fromStdString(row.title));
    m_activity->setVisible(row.isRetracking);
    // Without a source text the whole block goes, and the label is emptied too, so text from an
    // earlier overlay does not stay behind in it.
    m_sourceBlock->setVisible(row.sourceText.has_value());
    m_source->setText(QString::fromStdString(row.sourceText.value_or("")));
    m_replacement->setText(QString::fromStdString(row.replacementText));
    m_timeRange->setRange(row.start, row.end);
    m_trackingNote->setVisible(row.trackingNote.has_value());
    m_trackingNote->setText(qText(row.trackingNote.value_or("")));
    m_jump->setToolTip(QString::fromStdString(row.jumpTooltip));
    // Both the row's own flag and the inspector must allow it: a row with retrackEnabled true
    // still gets a disabled button while canRetrack returns false.
    m_retrack->setEnabled(row.retrackEnabled && m_inspector.canRetrack());
}

}  // namespace vexelo
