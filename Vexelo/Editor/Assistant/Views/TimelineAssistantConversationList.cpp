/*
 * Builds the scrolling conversation of the assistant panel and keeps it in step with the model,
 * the timeline store and the current recording job. The constructor stacks the fixed parts in one
 * column, and refresh then updates them in place. Message rows are reused by message id, status
 * cards by position, and suggestion cards are rebuilt together. When messages or suggestions
 * change, refresh queues one scroll to the end for a later event loop turn. The flag m_followsEnd
 * links that scroll to the scroll bar handlers, which hold the view at the end while the content
 * grows and let go when the user scrolls.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelActions.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantActionCards.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantMessageRow.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantRowStack.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/WrappingRowLayout.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Installs the layout on the card itself, so the card must not have a layout yet. The caller adds
// the contents to the returned column, which the card owns.
QVBoxLayout* cardColumn(QWidget* card, int spacing) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(spacing);
    return column;
}

// The list's content: never wider than the list, whatever its rows would like, so every row is
// laid out at the width beside the scroll bar.
class ConversationContent final : public QWidget {
public:
    // A resizable scroll area does not make its widget narrower than this hint. With the real
    // width, one wide row would push the content past the right edge, where no horizontal bar can
    // reach it. The height stays real so that the vertical range is right.
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

// Covers waiting and running alike. A failed job gets its own card in assistantStatusCards, and a
// job in any other state gets none.
bool isActiveJob(const PostRecordingJob& job) {
    return job.status == PostRecordingJobStatus::pending ||
           job.status == PostRecordingJobStatus::running;
}

}  // namespace

// Builds the widgets empty; showContent fills them and decides which of the spinner, percentage
// and bar are visible. One card object can therefore show different contents over its lifetime.
TimelineAssistantStatusCard::TimelineAssistantStatusCard(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_surface = new TimelineAssistantSurface({}, this);
    outer->addWidget(m_surface);
    QVBoxLayout* column = cardColumn(m_surface, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_spinner = new TimelineAssistantSpinner(m_surface);
    row->addWidget(m_spinner);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeAssistantLabel({}, assistantCaptionFont(QFont::DemiBold),
                                 &KelvarPalette::textPrimary, 1, true, m_surface);
    m_detail = makeAssistantLabel({}, assistantFont(11), &KelvarPalette::textSecondary, 1, true,
                                  m_surface);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The stretch gives the texts all the spare width, which keeps the percentage at the right end
    // of the row.
    row->addLayout(texts, 1);
    QFont percentFont = assistantFont(10, QFont::DemiBold);
    percentFont.setStyleHint(QFont::Monospace);
    m_percent =
        makeAssistantLabel({}, percentFont, &KelvarPalette::textSecondary, 1, false, m_surface);
    row->addWidget(m_percent);
    column->addLayout(row);
    m_bar = new TimelineAssistantProgressBar(m_surface);
    column->addWidget(m_bar);
}

// Cards are reused for unrelated contents, so everything that depends on the content is set here
// in both directions, colours included. A card that showed a failure would otherwise stay in
// failure colours when it next shows progress.
void TimelineAssistantStatusCard::showContent(const Content& content) {
    // Repeated refreshes with the same content stop here. The title check lets the first call
    // through even if its content equals the default m_content, because the labels are still empty
    // then.
    if (content == m_content && !m_title->text().isEmpty()) return;
    m_content = content;
    TimelineAssistantSurface::Look look;
    look.stroke = content.isFailure ? &KelvarPalette::destructive : &KelvarPalette::controlBorder;
    m_surface->setLook(look);
    m_title->setText(content.title);
    m_detail->setText(content.detail);
    // The failure colours replace the plain ones.
    bindKelvarLabelColor(
        m_title, content.isFailure ? &KelvarPalette::destructive : &KelvarPalette::textPrimary);
    if (content.isFailure)
        bindKelvarLabelColor(m_detail, &KelvarPalette::destructive, 0.9);
    else
        bindKelvarLabelColor(m_detail, &KelvarPalette::textSecondary);
    m_spinner->setVisible(content.showsSpinner);
    // The percentage can be missing for two reasons: there is no progress, or assistantPercentText
    // returns no text for it. In the second case the bar below is still shown, since it depends on
    // the progress alone.
    const std::optional<std::string> percent =
        content.progress ? assistantPercentText(*content.progress) : std::nullopt;
    m_percent->setVisible(percent.has_value());
    m_percent->setText(percent ? QString::fromStdString(*percent) : QString());
    m_bar->setVisible(content.progress.has_value());
    // Without progress the hidden bar goes back to 0 and does not keep the value of an earlier
    // content.
    m_bar->setProgress(content.progress.value_or(0));
    setAccessibleName(content.title);
}

// Turns the job and the activity into card contents without touching a widget. The checks are
// independent, so a running step and an earlier error can both be listed, and the order of the
// checks is the order on screen. An absent job and an idle activity without errors give an empty
// list.
std::vector<TimelineAssistantStatusCard::Content> assistantStatusCards(
    const std::optional<PostRecordingJob>& job, const TimelineAssistantActivity& activity) {
    using Content = TimelineAssistantStatusCard::Content;
    std::vector<Content> cards;
    if (job && isActiveJob(*job))
        cards.push_back({"Processing Claude Code session", false,
                         QString::fromStdString(job->message), false, job->progress});
    if (job && job->status == PostRecordingJobStatus::failed)
        cards.push_back({"Session processing failed", true,
                         QString::fromStdString(job->errorMessage.value_or(job->message)), false,
                         std::nullopt});
    // The spinner stands in for missing progress. With a progress of 0.4 the card gets a bar and
    // no spinner; with no progress it gets the spinner and no bar. The transcription card below
    // never asks for a spinner.
    if (activity.smartEditIsAnalyzing)
        cards.push_back({"Analyzing timeline", false,
                         QString::fromStdString(activity.smartEditStatus.value_or(
                             "Looking for reviewable edit suggestions.")),
                         !activity.smartEditProgress.has_value(), activity.smartEditProgress});
    if (activity.isTranscribingSubtitles)
        cards.push_back({"Transcribing recorded audio", false,
                         "Creating transcript words and subtitle segments.", false,
                         activity.subtitleTranscriptionProgress});
    if (activity.smartEditError)
        cards.push_back({"Analysis failed", true, QString::fromStdString(*activity.smartEditError),
                         false, std::nullopt});
    if (activity.subtitleTranscriptionError)
        cards.push_back({"Transcription failed", true,
                         QString::fromStdString(*activity.subtitleTranscriptionError), false,
                         std::nullopt});
    return cards;
}

// The content widget starts without a parent and is filled first; setWidget then takes ownership
// of it. The order of the addWidget calls is the order on screen, so a new section belongs above
// m_bottom, which marks the end of the conversation.
TimelineAssistantConversationList::TimelineAssistantConversationList(
    TimelineAssistantPanelModel& model, const TimelineEditorStore& store, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_store(store), m_content(new ConversationContent) {
    setAccessibleName(QStringLiteral("Assistant conversation"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This replaces the scroll bar the area came with, so it has to happen before
    // verticalScrollBar() is used for the connections below. They would otherwise be tied to the
    // discarded bar.
    setVerticalScrollBar(new TimelineAssistantScrollBar(this));
    makeAssistantScrollAreaClear(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    buildChips(column);
    buildIntro(column);
    m_rowStack = new TimelineAssistantRowStack(12, m_content);
    column->addWidget(m_rowStack);
    auto* statusBox = new QWidget(m_content);
    m_statusLayout = new QVBoxLayout(statusBox);
    m_statusLayout->setContentsMargins(0, 0, 0, 0);
    m_statusLayout->setSpacing(12);
    column->addWidget(statusBox);
    buildSuggestions(column);
    m_bottom = new QWidget(m_content);
    m_bottom->setObjectName(QString::fromLatin1(assistantConversationBottomID));
    m_bottom->setFixedHeight(1);
    column->addWidget(m_bottom);
    // Takes up the height left over when the conversation is shorter than the view, so the
    // sections stay at the top and are not spread apart.
    column->addStretch(1);
    setWidget(m_content);
    // Set by setWidget; the list shows the panel's surface.
    m_content->setAutoFillBackground(false);

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(200);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    // Rows are measured again on later turns (a reply that replaced its loading row, a new width):
    // once brought to its end, the list keeps to the end as it grows, until the user scrolls.
    QScrollBar* bar = verticalScrollBar();
    // While the scroll animation runs, only its target moves: if the maximum grows from 300 to 420
    // midway, the same animation ends at 420. When it is not running, the bar jumps straight to
    // the new maximum. The handler uses m_scroll, so it is connected after the animation exists.
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (!m_followsEnd) return;
        if (m_scroll->state() == QAbstractAnimation::Running)
            m_scroll->setEndValue(maximum);
        else
            verticalScrollBar()->setValue(maximum);
    });
    // Setting the value from code does not emit actionTriggered, so neither the animation nor the
    // handler above clears the flag. Only actions on the bar itself, such as dragging or paging,
    // do.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_followsEnd = false; });
}

TimelineAssistantConversationList::~TimelineAssistantConversationList() = default;

// Creates the chips and the review pill with placeholder state; refresh supplies the values and
// the pill's visibility.
void TimelineAssistantConversationList::buildChips(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The chips wrap on a narrow panel rather than cutting their values.
    auto* chips = new QWidget(m_content);
    auto* wrapping = new WrappingRowLayout(8, 6, chips);
    wrapping->setContentsMargins(0, 0, 0, 0);
    m_timeChip = new TimelineAssistantValueChip(QStringLiteral("Time"), {}, chips);
    m_selectionChip = new TimelineAssistantValueChip(QStringLiteral("Selection"), {}, chips);
    m_review = new TimelineAssistantStatusPill(QStringLiteral("Review"), &KelvarPalette::focusRing,
                                               m_content);
    wrapping->addWidget(m_timeChip);
    wrapping->addWidget(m_selectionChip);
    row->addWidget(chips, 1);
    // Top alignment keeps the pill beside the first line of chips when they wrap onto a second
    // one.
    row->addWidget(m_review, 0, Qt::AlignTop);
    column->addLayout(row);
}

void TimelineAssistantConversationList::buildIntro(QVBoxLayout* column) {
    auto* card = new TimelineAssistantSurface(
        {10, &KelvarPalette::surfacePrimary, 0.6, &KelvarPalette::controlBorder, 0.35}, m_content);
    card->setAccessibleName(QStringLiteral("Assistant introduction"));
    QVBoxLayout* inside = cardColumn(card, 10);
    inside->addWidget(makeAssistantLabel(QStringLiteral("Tell the assistant what to change."),
                                         assistantCaptionFont(QFont::DemiBold),
                                         &KelvarPalette::textPrimary, 1, true, card));
    QLabel* hint = makeAssistantLabel(
        QStringLiteral("Use natural language or type `/` for timeline commands."),
        assistantCaptionFont(), &KelvarPalette::textSecondary, 1, true, card);
    // Markdown renders the backticks around the slash as inline code. The two calls after it keep
    // the label purely passive: no links are opened and no text can be selected.
    hint->setTextFormat(Qt::MarkdownText);
    hint->setOpenExternalLinks(false);
    hint->setTextInteractionFlags(Qt::NoTextInteraction);
    inside->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const TimelineAssistantCommandDefinition& definition : assistantExampleCommands()) {
        const QString trigger = QString::fromStdString(definition.trigger);
        QPushButton* button = makeAssistantCardButton(trigger, trigger, card);
        // The definition is captured by value because the click comes long after the loop variable
        // is gone. The model is captured by address, so it must outlive the buttons.
        connect(button, &QPushButton::clicked, this,
                [m = &m_model, definition] { m->applyAssistantCommand(definition); });
        buttons->addWidget(button);
        m_introButtons.push_back(button);
    }
    buttons->addStretch(1);
    inside->addLayout(buttons);
    column->addWidget(card);
    m_intro = card;
}

// Leaves the card hidden with only its header in the layout. showSuggestions appends cards below
// that header and shows the whole only when there is something to list.
void TimelineAssistantConversationList::buildSuggestions(QVBoxLayout* column) {
    m_suggestions = new TimelineAssistantSurface(
        {10, &KelvarPalette::surfacePrimary, 0.48, &KelvarPalette::controlBorder, 0.35}, m_content);
    m_suggestions->setAccessibleName(QStringLiteral("Reviewable Suggestions"));
    m_suggestionsLayout = cardColumn(m_suggestions, 8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(makeAssistantLabel(QStringLiteral("Reviewable Suggestions"),
                                         assistantCaptionFont(QFont::DemiBold),
                                         &KelvarPalette::textPrimary, 1, false, m_suggestions));
    header->addStretch(1);
    m_suggestionCount =
        new TimelineAssistantStatusPill({}, &KelvarPalette::focusRing, m_suggestions);
    header->addWidget(m_suggestionCount);
    m_suggestionsLayout->addLayout(header);
    m_suggestions->hide();
    column->addWidget(m_suggestions);
}

std::vector<TimelineAssistantMessageRow*> TimelineAssistantConversationList::rows() const {
    return m_order;
}

// Tests isHidden and not isVisible, here and in the accessors below. A widget that was never
// explicitly hidden still counts as shown while the panel around it is not on screen, so the
// answer reflects the last refresh and not the window state.
TimelineAssistantStatusPill* TimelineAssistantConversationList::reviewBadge() const {
    return m_review->isHidden() ? nullptr : m_review;
}

QWidget* TimelineAssistantConversationList::introCard() const {
    return m_intro->isHidden() ? nullptr : m_intro;
}

QWidget* TimelineAssistantConversationList::suggestionsCard() const {
    return m_suggestions->isHidden() ? nullptr : m_suggestions;
}

// Leaves out the spare cards that refresh keeps hidden for reuse, so the result matches the
// contents last shown, in the same order.
std::vector<TimelineAssistantStatusCard*> TimelineAssistantConversationList::statusCards() const {
    std::vector<TimelineAssistantStatusCard*> shown;
    for (TimelineAssistantStatusCard* card : m_statusCards)
        if (!card->isHidden()) shown.push_back(card);
    return shown;
}

// Can be called as often as wanted: it compares the new state with what is already shown and
// scrolls only for a real change in messages or suggestions. A change in the status cards alone
// queues no scroll; if they make the list taller, the range handler follows while m_followsEnd is
// set.
void TimelineAssistantConversationList::refresh(const std::optional<PostRecordingJob>& job) {
    const TimelineAssistantState& state = m_model.assistantState();
    const TimelineProject& project = m_store.project();

    m_timeChip->setValue(QString::fromStdString(formatPlayheadTime(project.playhead)));
    m_selectionChip->setValue(QString::fromUtf8(assistantSelectionLabel(project).data(),
                                                int(assistantSelectionLabel(project).size())));
    m_review->setVisible(hasReviewableAssistantItems(state.messages, project));

    m_intro->setVisible(state.messages.empty());
    const bool messagesChanged = reconcileRows(state.messages);

    std::vector<TimelineAssistantStatusCard::Content> cards =
        assistantStatusCards(job, m_model.assistantActivity());
    // A failure shows under the conversation as it was when it happened; once a later message
    // comes, it no longer stays pinned under every reply.
    std::map<QString, std::size_t> seen;
    // Each failure is tied to the message count at which it was first seen. One first seen with 4
    // messages stays while there are at most 4 and is dropped at 5. It is recorded in seen even
    // when dropped; otherwise the next refresh would take it for new and show it again.
    std::erase_if(cards, [&](const TimelineAssistantStatusCard::Content& card) {
        if (!card.isFailure) return false;
        const QString key = card.title + QLatin1Char('\n') + card.detail;
        const auto known = m_failuresSeenAt.find(key);
        const std::size_t at =
            known == m_failuresSeenAt.end() ? state.messages.size() : known->second;
        seen.emplace(key, at);
        return state.messages.size() > at;
    });
    // The new map holds only failures reported in this refresh. One that is cleared and later
    // returns with the same text therefore starts again from the message count at that time.
    m_failuresSeenAt = std::move(seen);
    // The pool of cards grows to the largest number needed so far and never shrinks. Surplus cards
    // are hidden below, not deleted.
    while (m_statusCards.size() < cards.size()) {
        auto* card = new TimelineAssistantStatusCard(m_content);
        m_statusLayout->addWidget(card);
        m_statusCards.push_back(card);
    }
    for (std::size_t i = 0; i < m_statusCards.size(); ++i) {
        if (i < cards.size()) m_statusCards[i]->showContent(cards[i]);
        m_statusCards[i]->setVisible(i < cards.size());
    }

    const std::vector<TimelineAutoEditSuggestion> suggestions(project.autoEditSuggestions.begin(),
                                                              project.autoEditSuggestions.end());
    // The duration counts as well because the blocker of each suggestion is worked out from it, so
    // the same suggestions may need different cards after the timeline changes length. The first
    // refresh fills the card but is not a change, so it causes no scroll by itself.
    const bool suggestionsChanged =
        m_shownSuggestions &&
        (*m_shownSuggestions != suggestions ||
         (!suggestions.empty() && m_shownSuggestionsDuration != project.duration));
    if (!m_shownSuggestions || suggestionsChanged) showSuggestions(project);

    if (messagesChanged || suggestionsChanged) scheduleScrollToBottom();
}

// Brings the rows in line with the messages and returns whether anything visible in the
// conversation differs. Rows are found by message id, so ids must be unique within the
// conversation; an edited message keeps its widget.
bool TimelineAssistantConversationList::reconcileRows(
    const std::vector<TimelineAssistantMessage>& messages) {
    bool changed = messages.size() != m_order.size();
    std::vector<TimelineAssistantMessageRow*> next;
    next.reserve(messages.size());
    for (const TimelineAssistantMessage& message : messages) {
        auto found = m_rowsByID.find(message.id);
        TimelineAssistantMessageRow* row;
        if (found == m_rowsByID.end()) {
            row = new TimelineAssistantMessageRow(m_model, m_store, m_rowStack);
            m_rowsByID.emplace(message.id, row);
            ++m_rowsMade;
            changed = true;
        } else {
            row = found->second;
            // Has to be checked before showMessage below hands the row the new message, since
            // afterwards the two would no longer differ.
            if (!(row->message() == message)) {
                changed = true;
                m_rowStack->markChanged(row);
            }
        }
        // Only a reply whose plan was applied has an undo to offer.
        const bool appliedPlan =
            std::any_of(message.actions.begin(), message.actions.end(), [](const auto& draft) {
                return draft.kind == TimelineAssistantActionKind::editPlan && draft.isApplied;
            });
        // Called even for an unchanged message, because what blocks an undo can change while the
        // message stays the same. The model is asked only when the message has an applied plan.
        row->showMessage(message,
                         appliedPlan ? m_model.assistantEditUndoBlocker(message.id) : std::nullopt);
        next.push_back(row);
    }
    // After the loop the map holds every current message plus any that left, so a difference in
    // size means stale rows. With rows a and b and messages a and c, the map has 3 entries against
    // 2 messages, and b is retired.
    if (next.size() != m_rowsByID.size()) {
        // Rows of messages that left the conversation (a stopped reply is replaced by a new one).
        std::unordered_map<Uuid, TimelineAssistantMessageRow*> kept;
        for (std::size_t i = 0; i < messages.size(); ++i) kept.emplace(messages[i].id, next[i]);
        for (auto& [id, row] : m_rowsByID)
            if (!kept.count(id)) retireAssistantWidget(row);
        m_rowsByID = std::move(kept);
        changed = true;
    }
    // Comparing the row pointers catches a pure reordering, where the count, ids and contents are
    // all the same.
    changed = changed || next != m_order;
    m_order = std::move(next);
    m_rowStack->setRows(std::vector<QWidget*>(m_order.begin(), m_order.end()));
    m_rowStack->placeRows();
    return changed;
}

// Rebuilds all suggestion cards, since each gets its suggestion and blocker at construction. It
// also records the suggestions and duration shown, which refresh compares next time; without that
// record, refresh would rebuild the cards on every call.
void TimelineAssistantConversationList::showSuggestions(const TimelineProject& project) {
    const CowVector<TimelineAutoEditSuggestion>& suggestions = project.autoEditSuggestions;
    for (TimelineAssistantSuggestionCard* card : m_suggestionCards) retireAssistantWidget(card);
    m_suggestionCards.clear();
    m_shownSuggestionsDuration = project.duration;
    for (const TimelineAutoEditSuggestion& suggestion : suggestions) {
        auto* card = new TimelineAssistantSuggestionCard(
            m_model, suggestion, assistantSuggestionBlocker(suggestion, project.duration),
            m_suggestions);
        m_suggestionsLayout->addWidget(card);
        m_suggestionCards.push_back(card);
    }
    m_suggestionCount->setText(QString::number(suggestions.size()), &KelvarPalette::focusRing);
    m_suggestions->setVisible(!suggestions.empty());
    m_shownSuggestions.emplace(suggestions.begin(), suggestions.end());
}

// Each time the list is shown it returns to the end and follows it again, even if the user had
// scrolled up before it was hidden.
void TimelineAssistantConversationList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    scheduleScrollToBottom();
}

// Requests made before the timer fires share one scroll, so a refresh and a show event in the same
// turn start a single animation. The timer is bound to this object and does not fire once the list
// is destroyed.
void TimelineAssistantConversationList::scheduleScrollToBottom() {
    if (m_scrollPending) return;
    m_scrollPending = true;
    // On a later turn, once the new rows are laid out.
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        m_followsEnd = true;
        ++m_scrolls;
        // Brings the content's layout up to date before the maximum is read. If the range still
        // grows later, the rangeChanged handler moves the end of the running animation.
        m_content->layout()->activate();
        QScrollBar* bar = verticalScrollBar();
        // The anchor is the last item: its bottom meets the visible bottom at the maximum.
        m_scroll->stop();
        // Starts from the current position, so a scroll that interrupts another goes on from there
        // without a jump. The animation is stopped first because start does nothing on one that is
        // already running.
        m_scroll->setStartValue(bar->value());
        m_scroll->setEndValue(bar->maximum());
        m_scroll->start();
    });
}

}  // namespace vexelo
