/*
 * Builds the card for one redaction once and then refills it in place. The constructor creates the
 * widgets, wires them to the inspector and ends by calling showDetection, which turns the
 * detection, the store's project and the tab's state into row content and writes it to the
 * widgets. Clicks and typing are passed to the inspector, and the card takes on the new state when
 * showDetection is called again. The handlers read the stored detection when they run, so they act
 * on the one last shown.
 */
#include "Vexelo/Editor/Features/Privacy/Views/RedactionDetectionRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

RedactionDetectionRow::RedactionDetectionRow(PrivacyInspector& inspector,
                                             const TimelineRedactionDetection& detection,
                                             const KelvarPalette& t, QWidget* parent)
    : PrivacyRowCard(t, parent), m_inspector(inspector), m_detection(detection) {
    // The key is set only here and showDetection does not renew it, so a row has to stay with the
    // detection id it was built with to be found by its key.
    setInspectorFocusKey(
        *this, inspectorFocusKey(TimelineSelectionItem::redactionDetection(detection.id)));
    // The cast is unchecked: the base card must already have installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    QFont captionSemibold = kelvarCaptionFont();
    captionSemibold.setWeight(QFont::DemiBold);

    // Header: [pencil] label-or-rename [stretch] [busy]
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_pencil = new QLabel(this);
    m_pencil->setPixmap(rowActionIcon("pencil.circle.fill", t.focusRing).pixmap(12, 12));
    m_label = new QLabel(this);
    m_label->setFont(captionSemibold);
    m_renameButton = new QPushButton(this);
    m_renameButton->setFlat(true);
    m_renameButton->setFont(captionSemibold);
    m_renameButton->setIcon(rowActionIcon("pencil", t.textMuted, 10));
    m_renameButton->setIconSize(QSize(10, 10));
    m_renameButton->setLayoutDirection(Qt::RightToLeft);  // the pencil after the name
    m_renameButton->setCursor(Qt::PointingHandCursor);
    m_renameButton->setToolTip(QStringLiteral("Click to rename"));
    m_renameField = new QLineEdit(this);
    m_renameField->setPlaceholderText(QStringLiteral("Custom"));
    m_renameField->setFont(captionSemibold);
    m_renameField->setFrame(false);
    // HexArgb keeps the alpha in the colour string; the default name format would drop it and draw
    // the line opaque.
    m_renameField->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid %1; background: "
                       "transparent; }")
            .arg(kelvarColorAtOpacity(t.controlBorder, 0.45).name(QColor::HexArgb)));
    m_doneButton = new QPushButton(this);
    m_doneButton->setFlat(true);
    m_doneButton->setIcon(rowActionIcon("checkmark", t.textSecondary, 10));
    m_doneButton->setIconSize(QSize(10, 10));
    m_doneButton->setToolTip(QStringLiteral("Done"));
    m_activity = new PrivacyActivityIndicator(t.textSecondary, this);
    header->addWidget(m_pencil);
    header->addWidget(m_label);
    header->addWidget(m_renameButton);
    header->addWidget(m_renameField, 1);
    header->addWidget(m_doneButton);
    header->addStretch(1);
    header->addSpacing(6);
    header->addWidget(m_activity);
    column->addLayout(header);

    m_summary = new QLabel(this);
    m_summary->setFont(privacyRowFont(11, QFont::Normal));
    m_summary->setWordWrap(true);
    bindKelvarLabelColor(m_summary, &KelvarPalette::textSecondary);
    column->addWidget(m_summary);

    auto* shownLine = new QHBoxLayout;
    shownLine->setSpacing(6);
    auto* shown = new QLabel(QStringLiteral("Shown"), this);
    shown->setFont(privacyRowFont(9, QFont::DemiBold));
    bindKelvarLabelColor(shown, &KelvarPalette::textMuted);
    m_preview = new PrivacyElidedLabel(this);
    m_preview->setFont(privacyRowFont(11, QFont::DemiBold));
    bindKelvarLabelColor(m_preview, &KelvarPalette::textPrimary);
    shownLine->addWidget(shown, 0, Qt::AlignBaseline);
    shownLine->addWidget(m_preview, 1, Qt::AlignBaseline);
    column->addLayout(shownLine);

    m_timeRange = new PrivacyTimeRange(t, this);
    column->addWidget(m_timeRange);
    m_trackingNote = makePrivacyTrackingNote(this);
    column->addWidget(m_trackingNote);

    // The delete tooltip is left empty because it depends on the row's content; showDetection
    // fills it in.
    const PrivacyRowActions actions = makePrivacyRowActions({}, t, this);
    m_jump = actions.jump;
    m_retrack = actions.retrack;
    m_delete = actions.remove;
    column->addLayout(actions.line);

    connect(m_jump, &QPushButton::clicked, this,
            [this] { m_inspector.jumpToRedactionDetection(m_detection); });
    connect(m_retrack, &QPushButton::clicked, this,
            [this] { m_inspector.retrackManualRedaction(m_detection.id); });
    // A manual redaction is deleted, while one of any other origin is dismissed.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_detection.origin == TimelineRedactionOrigin::manual)
            m_inspector.deleteManualRedaction(m_detection.id);
        else
            m_inspector.dismissRedactionDetection(m_detection.id);
    });
    connect(m_renameButton, &QPushButton::clicked, this,
            [this] { m_inspector.beginRedactionLabelEditing(m_detection.id); });
    // textEdited fires for the user's typing but not for setText, so showDetection can rewrite the
    // field without sending the text back to the inspector.
    connect(m_renameField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_inspector.setRedactionUserLabel(m_detection.id, text.toStdString());
    });
    connect(m_renameField, &QLineEdit::returnPressed, this,
            [this] { m_inspector.endRedactionLabelEditing(); });
    connect(m_doneButton, &QPushButton::clicked, this,
            [this] { m_inspector.endRedactionLabelEditing(); });

    // Has to come after the widgets are created: it writes to them, and their pointers have no
    // value before that.
    showDetection(detection);
}

// May run between two keystrokes. setText would move the cursor to the end, so if the user types x
// after the A of "Ana" and the model answers with the same "Axna", the text is left alone and the
// cursor stays after the x.
void RedactionDetectionRow::showDetection(const TimelineRedactionDetection& detection) {
    m_detection = detection;
    const TimelineRedactionRowContent row =
        redactionRowContent(detection, m_inspector.store().project(), m_inspector.state());
    setSelected(row.isSelected);

    // One of three header forms results: the plain label when the row is not manual, the rename
    // button when it is, and the field with its Done button when it is manual and being renamed. A
    // renaming flag on a row that is not manual has no effect.
    const bool renaming = row.isManual && row.isRenaming;
    m_pencil->setVisible(row.isManual);
    m_label->setVisible(!row.isManual);
    m_label->setText(qText(row.label));
    m_renameButton->setVisible(row.isManual && !renaming);
    m_renameButton->setText(qText(row.label));
    m_renameField->setVisible(renaming);
    m_doneButton->setVisible(renaming);
    // Typing goes on where it was: the field is only rewritten when the model says otherwise.
    if (m_renameField->text() != qText(row.renameFieldText))
        m_renameField->setText(qText(row.renameFieldText));
    // Comes after the field is made visible, and is skipped when the field already has the focus.
    if (renaming && !m_renameField->hasFocus()) m_renameField->setFocus();
    m_activity->setVisible(row.isRetracking);

    m_summary->setVisible(row.summary.has_value());
    m_summary->setText(qText(row.summary.value_or("")));
    m_preview->setText(qText(row.preview));
    m_timeRange->setRange(row.start, row.end);
    m_trackingNote->setVisible(row.trackingNote.has_value());
    m_trackingNote->setText(qText(row.trackingNote.value_or("")));

    m_jump->setToolTip(qText(row.jumpTooltip));
    m_retrack->setVisible(row.showsRetrack);
    m_retrack->setEnabled(row.retrackEnabled && m_inspector.canRetrack());
    m_delete->setToolTip(qText(row.deleteTooltip));
}

// The press itself selects, without waiting for the release. Accepting the event keeps it from
// travelling on to the parent widget.
void RedactionDetectionRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_inspector.selectRedactionDetection(m_detection.id);
        event->accept();
        return;
    }
    PrivacyRowCard::mousePressEvent(event);
}

}  // namespace vexelo
