/*
 * Builds the cards shown under an assistant message and for edit suggestions. Each card is
 * assembled once, in its constructor, from top to bottom: title header, summary, chips or fields,
 * notes, then a row of buttons. The action list creates one card per draft and pairs it with the
 * issue at the same index. Buttons change nothing on the card themselves; they call the panel
 * model with ids copied at construction. The model is held by plain pointer, so it must outlive
 * the cards' use of it.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantActionCards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/UI/Kit/WrappingRowLayout.h"

namespace vexelo {

namespace {

// Both card classes hand this to their base, so a change here restyles action cards and suggestion
// cards alike.
TimelineAssistantSurface::Look cardLook() {
    return {8, &KelvarPalette::timelineCanvasBackground, 0.55, &KelvarPalette::controlBorder, 0.35};
}

// A card's padded column and its header row, which starts with the card's title.
struct CardLayout {
    // Neither pointer owns its layout: the column belongs to the card and the header to the
    // column, so Qt deletes both with the card.
    QVBoxLayout* column;
    QHBoxLayout* header;
};

// Installs the column as the card's own layout. A widget can have only one, so call this once per
// card, before adding anything else.
CardLayout cardLayout(const QString& title, QWidget* card) {
    card->setAccessibleName(title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(makeAssistantLabel(title, assistantCaptionFont(QFont::DemiBold),
                                         &KelvarPalette::textPrimary, 1, false, card));
    // The stretch follows the title, so a pill added to the header later ends up at the right
    // edge.
    header->addStretch(1);
    column->addLayout(header);
    return {column, header};
}

// A planner's text on a card, at most a few lines of it: the label lays out what it is given.
QString cardText(const std::string& text) {
    constexpr qsizetype limit = 400;
    QString shown = QString::fromStdString(text);
    if (shown.size() <= limit) return shown;
    // The limit counts UTF-16 units, not characters. If the 400th unit is the first half of a
    // surrogate pair, the cut moves back to 399 so the pair is not split; the ellipsis then makes
    // 400 units in all.
    qsizetype end = limit;
    if (shown[end - 1].isHighSurrogate()) --end;
    return shown.left(end) + QStringLiteral("\u2026");
}

void addNote(const QString& text, QFont::Weight weight, TimelineAssistantColorRole role,
             QWidget* card, QVBoxLayout* column) {
    column->addWidget(makeAssistantLabel(text, assistantFont(10, weight), role, 1, true, card));
}

// The row joins the column while still empty, which fixes its place on the card and gives it an
// owner before any button is added. Callers finish it with a stretch so the buttons stay at the
// left.
QHBoxLayout* buttonRow(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

}  // namespace

QWidget* makeAssistantChipRow(const std::vector<TimelineAssistantFieldRow>& chips, int spacing,
                              QWidget* parent) {
    auto* row = new QWidget(parent);
    // Chips that do not fit the card's width go on to a second line rather than being cut.
    auto* layout = new WrappingRowLayout(spacing, 6, row);
    // Layouts bring default margins of their own; clearing them lines the chips up with the rest
    // of the card's column.
    layout->setContentsMargins(0, 0, 0, 0);
    for (const TimelineAssistantFieldRow& chip : chips)
        layout->addWidget(new TimelineAssistantValueChip(QString::fromStdString(chip.label),
                                                         QString::fromStdString(chip.value), row));
    return row;
}

// The draft, issue and blocker are read during construction to decide which widgets exist and
// which are enabled. Widgets that do not apply are not created, for example the Undo button on a
// draft not yet applied.
TimelineAssistantActionCard::TimelineAssistantActionCard(
    TimelineAssistantPanelModel& model, const Uuid& messageID,
    const TimelineAssistantActionDraft& draft, const TimelineAssistantActionIssue& issue,
    const std::optional<std::string>& undoBlocker, QWidget* parent)
    : TimelineAssistantSurface(cardLook(), parent), m_actionID(draft.id) {
    // The title is repeated in each button's accessible name, so a screen reader can tell "Apply"
    // on one card from "Apply" on the next.
    const QString title = QString::fromStdString(assistantActionTitle(draft));
    const auto [column, header] = cardLayout(title, this);
    // The pill is made without a parent; adding it to the header, which already sits in the card's
    // layout, makes it a child of the card.
    if (draft.isApplied)
        header->addWidget(
            new TimelineAssistantStatusPill(QStringLiteral("Applied"), &KelvarPalette::focusRing));

    // An edit plan differs from the other kinds in its summary limit, in offering Undo once
    // applied, and in having no Edit button.
    const bool isPlan = draft.kind == TimelineAssistantActionKind::editPlan;
    m_summary = new TimelineAssistantTextBlock(QString::fromStdString(draft.summary),
                                               assistantFont(11), &KelvarPalette::textSecondary,
                                               isPlan ? std::nullopt : std::optional<int>(3), this);
    column->addWidget(m_summary);

    if (draft.editPlanPreview)
        for (const std::string& warning : draft.editPlanPreview->warnings)
            addNote(cardText(warning), QFont::Normal, &KelvarPalette::textMuted, this, column);

    const std::vector<TimelineAssistantFieldRow> times = assistantActionTimeChips(draft);
    // An empty chip row would still take up the column's spacing, so none is added when the draft
    // has no times.
    if (!times.empty()) column->addWidget(makeAssistantChipRow(times, 10, this));

    for (const TimelineAssistantFieldRow& field : assistantActionFieldRows(draft)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(makeAssistantLabel(QString::fromStdString(field.label),
                                          assistantFont(10, QFont::DemiBold),
                                          &KelvarPalette::textMuted, 1, false, this));
        // The value takes the stretch factor, so spare width goes to it and the field name stays
        // narrow.
        row->addWidget(makeAssistantLabel(cardText(field.value), assistantFont(11),
                                          &KelvarPalette::textPrimary, 1, true, this),
                       1);
        column->addLayout(row);
    }

    // Blocking issues come before the notes, and any one of them also disables Apply below.
    for (const std::string& blocking : issue.blocking)
        addNote(cardText(blocking), QFont::Medium, &KelvarPalette::destructive, this, column);
    for (const std::string& note : issue.notes)
        addNote(cardText(note), QFont::Normal, &KelvarPalette::textMuted, this, column);

    QHBoxLayout* buttons = buttonRow(column);
    // The click handlers outlive the references passed in, so they capture copies of the ids
    // instead of the draft. Naming the card as the connection's context disconnects them when it
    // is destroyed.
    const Uuid actionID = draft.id;
    // An applied edit plan gets Undo alone. Any other draft gets Apply and Dismiss, plus Edit
    // unless it is a plan; once applied, such a draft keeps its Apply button, disabled.
    if (isPlan && draft.isApplied) {
        m_undo =
            makeAssistantCardButton(QStringLiteral("Undo"), QStringLiteral("Undo ") + title, this);
        m_undo->setEnabled(!undoBlocker);
        // The reason goes into the accessible description as well as the tooltip, so it does not
        // depend on hovering.
        if (undoBlocker) {
            m_undo->setToolTip(QString::fromStdString(*undoBlocker));
            m_undo->setAccessibleDescription(QString::fromStdString(*undoBlocker));
        }
        // Undo is addressed by message, unlike Apply, which also names the action.
        QObject::connect(m_undo, &QPushButton::clicked, this,
                         [m = &model, messageID] { m->undoAssistantEdit(messageID); });
        buttons->addWidget(m_undo);
    } else {
        m_apply = makeAssistantCardButton(QStringLiteral("Apply"), QStringLiteral("Apply ") + title,
                                          this);
        m_apply->setEnabled(!draft.isApplied && issue.blocking.empty());
        QObject::connect(m_apply, &QPushButton::clicked, this, [m = &model, messageID, actionID] {
            m->applyAssistantAction(messageID, actionID);
        });
        buttons->addWidget(m_apply);
        if (!isPlan) {
            m_edit = makeAssistantCardButton(QStringLiteral("Edit"),
                                             QStringLiteral("Edit ") + title, this);
            QObject::connect(m_edit, &QPushButton::clicked, this,
                             [m = &model, messageID, actionID] {
                                 m->revealAssistantActionInInspector(messageID, actionID);
                             });
            buttons->addWidget(m_edit);
        }
        m_dismiss = makeAssistantCardButton(QStringLiteral("Dismiss"),
                                            QStringLiteral("Dismiss ") + title, this);
        QObject::connect(m_dismiss, &QPushButton::clicked, this,
                         [m = &model, actionID] { m->dismissAssistantAction(actionID); });
        buttons->addWidget(m_dismiss);
    }
    buttons->addStretch(1);
}

// Lays out, in order, the Apply All button, the line asking for detail, and the cards. With no
// actions and no blocking issue the list is an empty column.
TimelineAssistantActionList::TimelineAssistantActionList(
    TimelineAssistantPanelModel& model, const TimelineAssistantMessage& message,
    const std::vector<TimelineAssistantActionIssue>& issues, bool hasBlockingIssue,
    const std::optional<std::string>& undoBlocker, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With a single action the card's own Apply does the same job, so the shared button appears
    // only from two actions up.
    if (message.actions.size() >= 2) {
        m_applyAll = makeAssistantCardButton(QStringLiteral("Apply All"),
                                             QStringLiteral("Apply all actions"), this);
        // The flag comes from the caller and is not worked out from `issues` here, so the two must
        // describe the same message.
        m_applyAll->setEnabled(!hasBlockingIssue);
        const Uuid messageID = message.id;
        QObject::connect(m_applyAll, &QPushButton::clicked, this,
                         [m = &model, messageID] { m->applyAllAssistantActions(messageID); });
        column->addWidget(m_applyAll, 0, Qt::AlignLeft);
    }
    if (hasBlockingIssue) {
        m_needsDetail = makeAssistantLabel(QStringLiteral("Needs more detail."), assistantFont(10),
                                           &KelvarPalette::destructive, 1, true, this);
        column->addWidget(m_needsDetail);
    }
    for (std::size_t i = 0; i < message.actions.size(); ++i) {
        // When `issues` is shorter than the actions, the remaining cards get an empty issue: with
        // three actions and two issues, the third card shows no notes and nothing blocks its
        // Apply. The temporary lives until the card's constructor returns, which is long enough
        // because the card only reads it there.
        auto* card = new TimelineAssistantActionCard(
            model, message.id, message.actions[i],
            i < issues.size() ? issues[i] : TimelineAssistantActionIssue{}, undoBlocker, this);
        // This records the card for later access; ownership lies with the list as its Qt parent.
        m_cards.push_back(card);
        column->addWidget(card);
    }
}

// Follows the same order as an action card, but a suggestion has no applied state here: it offers
// Apply and Dismiss, and a blocker stops only Apply.
TimelineAssistantSuggestionCard::TimelineAssistantSuggestionCard(
    TimelineAssistantPanelModel& model, const TimelineAutoEditSuggestion& suggestion,
    std::optional<std::string> blocker, QWidget* parent)
    : TimelineAssistantSurface(cardLook(), parent), m_suggestion(suggestion) {
    const QString title = QString::fromStdString(assistantSuggestionKindTitle(suggestion.kind));
    const auto [column, header] = cardLayout(title, this);
    // The confidence text is optional; without it the header shows the title alone.
    if (auto confidence = assistantPercentText(suggestion.confidence))
        header->addWidget(new TimelineAssistantStatusPill(QString::fromStdString(*confidence),
                                                          &KelvarPalette::focusRing));
    column->addWidget(new TimelineAssistantTextBlock(
        QString::fromStdString(suggestion.summary), assistantFont(11),
        &KelvarPalette::textSecondary, std::nullopt, this));
    column->addWidget(makeAssistantChipRow(assistantSuggestionChips(suggestion), 10, this));
    for (const std::string& reason : suggestion.reasons)
        addNote(QString::fromStdString(reason), QFont::Normal, &KelvarPalette::textMuted, this,
                column);
    if (blocker)
        addNote(cardText(*blocker), QFont::Medium, &KelvarPalette::textMuted, this, column);
    QHBoxLayout* buttons = buttonRow(column);
    // Both handlers capture this copy, so they do not rely on the caller's suggestion staying
    // alive.
    const Uuid id = suggestion.id;
    m_apply =
        makeAssistantCardButton(QStringLiteral("Apply"), QStringLiteral("Apply ") + title, this);
    // The blocker already stands on the card as a note; the tooltip repeats it, shortened the same
    // way, at the disabled button.
    if (blocker) {
        m_apply->setEnabled(false);
        m_apply->setToolTip(cardText(*blocker));
    }
    QObject::connect(m_apply, &QPushButton::clicked, this,
                     [m = &model, id] { m->applyAutoEditSuggestion(id); });
    m_dismiss = makeAssistantCardButton(QStringLiteral("Dismiss"),
                                        QStringLiteral("Dismiss ") + title, this);
    QObject::connect(m_dismiss, &QPushButton::clicked, this,
                     [m = &model, id] { m->dismissAutoEditSuggestion(id); });
    buttons->addWidget(m_apply);
    buttons->addWidget(m_dismiss);
    buttons->addStretch(1);
}

}  // namespace vexelo
