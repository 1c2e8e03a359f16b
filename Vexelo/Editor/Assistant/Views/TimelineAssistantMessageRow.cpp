/*
 * Shows one conversation message as a row of widgets: a bubble on the right for the user, or a
 * header, a progress line or markdown text, and action cards for the assistant. showMessage is the
 * way in: it builds the widgets when the role is new, then hands the message to showUser or
 * showAssistant, which update them in place. The action cards are the exception, being replaced as
 * a whole when their drafts, their issues or the undo blocker differ from those last shown. The
 * remembered message and list contents decide what can be skipped on the next call.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMessageRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantActionCards.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMarkdownView.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"

namespace vexelo {

namespace {

// The result names a palette member rather than a colour. There is no default case, so the
// compiler can warn when a state is added; the last return covers values outside the enumeration.
TimelineAssistantColorRole stateTint(TimelineAssistantMessageState state) {
    switch (state) {
        case TimelineAssistantMessageState::clarification:
            return &KelvarPalette::textSecondary;
        case TimelineAssistantMessageState::error:
            return &KelvarPalette::destructive;
        case TimelineAssistantMessageState::loading:
        case TimelineAssistantMessageState::suggestion:
        case TimelineAssistantMessageState::applied:
            return &KelvarPalette::focusRing;
    }
    return &KelvarPalette::focusRing;
}

// The pointer goes into message.actions and is valid only as long as that vector is unchanged.
// showAssistant also compares it by address to tell whether the plan is the only action.
const TimelineAssistantActionDraft* appliedPlanDraft(const TimelineAssistantMessage& message) {
    for (const TimelineAssistantActionDraft& draft : message.actions)
        if (draft.kind == TimelineAssistantActionKind::editPlan && draft.isApplied) return &draft;
    return nullptr;
}

constexpr int bubbleMaximumWidth = 300;
constexpr int bubbleLeftRoom = 44;

}  // namespace

// No child widgets are made here, since the layout depends on the role; the first showMessage
// builds them.
TimelineAssistantMessageRow::TimelineAssistantMessageRow(TimelineAssistantPanelModel& model,
                                                         const TimelineEditorStore& store,
                                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_store(store) {}

// This and the three accessors below give null when the part was not built, as in a user's row, or
// is switched off. isHidden looks at the widget's own flag, so the answer is right even before the
// row is on screen, where isVisible would be false.
TimelineAssistantStatusPill* TimelineAssistantMessageRow::statePill() const {
    return m_pill && !m_pill->isHidden() ? m_pill : nullptr;
}

TimelineAssistantSymbolButton* TimelineAssistantMessageRow::undoControl() const {
    return m_undo && !m_undo->isHidden() ? m_undo : nullptr;
}

TimelineAssistantMarkdownView* TimelineAssistantMessageRow::markdownView() const {
    return m_markdown && !m_markdown->isHidden() ? m_markdown : nullptr;
}

QWidget* TimelineAssistantMessageRow::workingRow() const {
    return m_working && !m_working->isHidden() ? m_working : nullptr;
}

// A message with actions is never skipped, because its issues come from the store and may change
// while the message stays equal. The undo blocker is compared separately, as it is not part of the
// message.
void TimelineAssistantMessageRow::showMessage(const TimelineAssistantMessage& message,
                                              const std::optional<std::string>& undoBlocker) {
    // Only cards read the project; a row without them shows the same for the same message.
    if (m_message && m_builtRole == message.role && message.actions.empty() &&
        m_shownUndoBlocker == undoBlocker && *m_message == message)
        return;
    m_shownUndoBlocker = undoBlocker;
    if (m_builtRole != message.role) {
        // A row is made for one message; only a changed role starts it over.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        // The old layout must go before the build methods run: Qt does not install a second layout
        // on a widget that already has one.
        delete layout();
        // These pointed to the children just deleted; the accessors and showAssistant test some of
        // them for null.
        m_bubble = nullptr;
        m_bubbleText = nullptr;
        m_pill = nullptr;
        m_undo = nullptr;
        m_working = nullptr;
        m_workingText = nullptr;
        m_markdown = nullptr;
        m_actionList = nullptr;
        m_listDrafts.clear();
        m_listIssues.clear();
        m_message.reset();
        if (message.role == TimelineAssistantRole::user)
            buildUser();
        else
            buildAssistant();
        m_builtRole = message.role;
    }
    if (message.role == TimelineAssistantRole::user)
        showUser(message);
    else
        showAssistant(message, undoBlocker);
    m_message = message;
}

void TimelineAssistantMessageRow::buildUser() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The expanding spacer takes the spare width and so pushes the bubble to the right edge, with
    // 44 pixels as its preferred size.
    row->addSpacerItem(new QSpacerItem(bubbleLeftRoom, 0, QSizePolicy::Expanding));
    auto* bubble = new TimelineAssistantSurface(
        {14, &KelvarPalette::surfacePrimary, 0.72, &KelvarPalette::controlBorder, 0.35}, this);
    bubble->setMaximumWidth(bubbleMaximumWidth);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(12, 10, 12, 10);
    m_bubbleText = new TimelineAssistantTextBlock(
        {}, assistantFont(12, QFont::Medium), &KelvarPalette::textPrimary, std::nullopt, bubble);
    inside->addWidget(m_bubbleText);
    row->addWidget(bubble);
    m_bubble = bubble;
}

void TimelineAssistantMessageRow::showUser(const TimelineAssistantMessage& message) {
    const QString text = QString::fromStdString(message.text);
    m_bubbleText->setText(text);
    m_bubble->setAccessibleName(QStringLiteral("You: ") + text);
}

// Makes each part an assistant's message may need, whatever its state; showAssistant then shows or
// hides them. Only the action list is made later, at the end of this column.
void TimelineAssistantMessageRow::buildAssistant() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new TimelineAssistantSymbolView(QStringLiteral("sparkles"), 14,
                                                      &KelvarPalette::focusRing, this));
    header->addStretch(1);
    m_pill = new TimelineAssistantStatusPill({}, &KelvarPalette::focusRing, this);
    header->addWidget(m_pill);
    m_undo = new TimelineAssistantSymbolButton(
        {QStringLiteral("arrow.uturn.backward"), 10, &KelvarPalette::focusRing, 22,
         &KelvarPalette::timelineCanvasBackground, 0.65, &KelvarPalette::focusRing, 0.35},
        QStringLiteral("Undo assistant edit"), this);
    kelvarTooltip(m_undo, QStringLiteral("Undo assistant edit"));
    // Connected once per build, yet it undoes the right reply, because the id is read from
    // m_message at the time of the click.
    QObject::connect(m_undo, &QAbstractButton::clicked, this, [this] {
        if (m_message) m_model.undoAssistantEdit(m_message->id);
    });
    header->addWidget(m_undo);
    column->addLayout(header);

    m_working = new QWidget(this);
    auto* working = new QHBoxLayout(m_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->setSpacing(10);
    working->addWidget(new TimelineAssistantSpinner(m_working));
    m_workingText = makeAssistantLabel({}, assistantCaptionFont(), &KelvarPalette::textPrimary, 1,
                                       true, m_working);
    working->addWidget(m_workingText, 1);
    column->addWidget(m_working);

    m_markdown = new TimelineAssistantMarkdownView(this);
    column->addWidget(m_markdown);
}

void TimelineAssistantMessageRow::showAssistant(const TimelineAssistantMessage& message,
                                                const std::optional<std::string>& undoBlocker) {
    if (auto pillText = assistantStatePillText(message.state)) {
        // The state is read only when there is a pill text, so assistantStatePillText must give
        // none for a message without a state.
        m_pill->setText(QString::fromStdString(*pillText), stateTint(*message.state));
        m_pill->show();
    } else {
        m_pill->hide();
    }

    const TimelineAssistantActionDraft* plan = appliedPlanDraft(message);
    // The header's undo appears only for an applied edit plan. A blocker leaves it in place but
    // disabled, so its tooltip can give the reason.
    m_undo->setVisible(plan != nullptr);
    m_undo->setEnabled(!undoBlocker);
    // A disabled control says why; an enabled one what it undoes.
    const QString undoHelp = undoBlocker ? QString::fromStdString(*undoBlocker)
                                         : QStringLiteral("Undo the edit of this reply");
    kelvarTooltip(m_undo, undoHelp);
    m_undo->setAccessibleDescription(undoHelp);

    // A message without a state compares unequal to loading and therefore shows its text.
    const bool loading = message.state == TimelineAssistantMessageState::loading;
    m_working->setVisible(loading);
    m_markdown->setVisible(!loading);
    if (loading)
        m_workingText->setText(QString::fromStdString(message.text));
    else
        // A loading reply builds no document; its text is only the progress line.
        m_markdown->setMarkdown(message.text);
    // The name is the reply's start; its view's description holds the whole text.
    setAccessibleName(QStringLiteral("Assistant: ") +
                      QString::fromStdString(message.text.substr(0, 1000)).remove(QChar(0xFFFD)));

    // A single applied plan needs no card, as the header already offers its undo. One plan not yet
    // applied gives a list, since plan is then null, and so does an applied plan beside a second
    // action.
    const bool showsList =
        !message.actions.empty() && !(message.actions.size() == 1 && plan == &message.actions[0]);
    // Worked out on each call, even for an unchanged message, because the check against the store
    // is what shows that a card has become outdated.
    std::vector<TimelineAssistantActionIssue> issues;
    bool hasBlockingIssue = false;
    if (showsList) {
        issues.reserve(message.actions.size());
        for (const TimelineAssistantActionDraft& draft : message.actions) {
            issues.push_back(assistantActionIssue(draft, m_store));
            hasBlockingIssue = hasBlockingIssue || !issues.back().blocking.empty();
        }
    }
    // All three inputs must match to keep the cards. If an edit elsewhere gives a draft a new
    // issue, the drafts are equal but the issues are not, and the list is built again.
    if (m_actionList && showsList && m_listDrafts == message.actions && m_listIssues == issues &&
        m_listUndoBlocker == undoBlocker)
        return;
    // The pressed button may be inside the old list: it goes once its click has returned.
    if (m_actionList) {
        retireAssistantWidget(m_actionList);
        m_actionList = nullptr;
        m_listDrafts.clear();
        m_listIssues.clear();
    }
    if (!showsList) return;
    m_actionList = new TimelineAssistantActionList(m_model, message, issues, hasBlockingIssue,
                                                   undoBlocker, this);
    // The cast holds because only rows set up by buildAssistant get here, and their layout is the
    // vertical column made there.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_actionList);
    m_listDrafts = message.actions;
    // Moved only after the list has been built from it; together with the drafts and the blocker
    // it is what the next call compares against.
    m_listIssues = std::move(issues);
    m_listUndoBlocker = undoBlocker;
}

}  // namespace vexelo
