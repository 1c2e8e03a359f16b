#pragma once

// The scrolling middle of the assistant panel: the context chips, the intro card or the message
// rows, the cards of background work and its failures, the reviewable suggestions and the bottom
// anchor. Rows are kept by message id and given their message again on each change, so adding a
// message builds one row whatever the length of the conversation. The end is brought into view
// after each change of the messages or of the suggestions.

#include <QScrollArea>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Model/TimelineSuggestions.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace vexelo {

class TimelineAssistantMessageRow;
class TimelineAssistantProgressBar;
class TimelineAssistantRowStack;
class TimelineAssistantSpinner;
class TimelineAssistantStatusPill;
class TimelineAssistantSuggestionCard;
class TimelineAssistantSurface;
class TimelineAssistantValueChip;
class TimelineEditorStore;

// One card of background work or of its failure.
class TimelineAssistantStatusCard : public QWidget {
public:
    struct Content {
        QString title;
        bool isFailure = false;
        QString detail;
        bool showsSpinner = false;
        // Shows the percentage and the bar.
        std::optional<double> progress;
        bool operator==(const Content&) const = default;
    };
    explicit TimelineAssistantStatusCard(QWidget* parent = nullptr);
    void showContent(const Content& content);
    const Content& content() const { return m_content; }
    QLabel* percentText() const { return m_percent; }
    TimelineAssistantProgressBar* progressBar() const { return m_bar; }
    TimelineAssistantSpinner* spinner() const { return m_spinner; }

private:
    TimelineAssistantSurface* m_surface;
    TimelineAssistantSpinner* m_spinner;
    QLabel* m_title;
    QLabel* m_detail;
    QLabel* m_percent;
    TimelineAssistantProgressBar* m_bar;
    Content m_content;
};

// The cards of the background work to show now, in the list's order.
std::vector<TimelineAssistantStatusCard::Content> assistantStatusCards(
    const std::optional<PostRecordingJob>& job, const TimelineAssistantActivity& activity);

class TimelineAssistantConversationList : public QScrollArea {
public:
    TimelineAssistantConversationList(TimelineAssistantPanelModel& model,
                                      const TimelineEditorStore& store, QWidget* parent = nullptr);
    ~TimelineAssistantConversationList() override;

    // Reads the model, the project and the job and updates what changed.
    void refresh(const std::optional<PostRecordingJob>& job);

    // In conversation order.
    std::vector<TimelineAssistantMessageRow*> rows() const;
    // How many rows were made since the list was.
    int rowsMade() const { return m_rowsMade; }
    TimelineAssistantRowStack* rowStack() const { return m_rowStack; }
    TimelineAssistantValueChip* timeChip() const { return m_timeChip; }
    TimelineAssistantValueChip* selectionChip() const { return m_selectionChip; }
    // Null while hidden.
    TimelineAssistantStatusPill* reviewBadge() const;
    QWidget* introCard() const;
    const std::vector<QPushButton*>& introButtons() const { return m_introButtons; }
    std::vector<TimelineAssistantStatusCard*> statusCards() const;
    // Null while the project has no suggestions.
    QWidget* suggestionsCard() const;
    TimelineAssistantStatusPill* suggestionCount() const { return m_suggestionCount; }
    const std::vector<TimelineAssistantSuggestionCard*>& suggestionCards() const {
        return m_suggestionCards;
    }
    QWidget* bottomAnchor() const { return m_bottom; }
    // How many times the end was brought into view.
    int scrollsToBottom() const { return m_scrolls; }
    // The eased scroll of the last time, 0.2 s long.
    QVariantAnimation* scrollAnimation() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildChips(QVBoxLayout* column);
    void buildIntro(QVBoxLayout* column);
    void buildSuggestions(QVBoxLayout* column);
    // Whether any row was added, removed, moved or shows a changed message.
    bool reconcileRows(const std::vector<TimelineAssistantMessage>& messages);
    void showSuggestions(const TimelineProject& project);
    void scheduleScrollToBottom();

    TimelineAssistantPanelModel& m_model;
    const TimelineEditorStore& m_store;
    QWidget* m_content;
    TimelineAssistantValueChip* m_timeChip = nullptr;
    TimelineAssistantValueChip* m_selectionChip = nullptr;
    TimelineAssistantStatusPill* m_review = nullptr;
    QWidget* m_intro = nullptr;
    std::vector<QPushButton*> m_introButtons;
    TimelineAssistantRowStack* m_rowStack = nullptr;
    std::unordered_map<Uuid, TimelineAssistantMessageRow*> m_rowsByID;
    std::vector<TimelineAssistantMessageRow*> m_order;
    int m_rowsMade = 0;
    QVBoxLayout* m_statusLayout = nullptr;
    std::vector<TimelineAssistantStatusCard*> m_statusCards;
    // Each failure shown, by its title and detail, with the number of messages when it came.
    std::map<QString, std::size_t> m_failuresSeenAt;
    QWidget* m_suggestions = nullptr;
    QVBoxLayout* m_suggestionsLayout = nullptr;
    TimelineAssistantStatusPill* m_suggestionCount = nullptr;
    std::vector<TimelineAssistantSuggestionCard*> m_suggestionCards;
    std::optional<std::vector<TimelineAutoEditSuggestion>> m_shownSuggestions;
    // The project length the shown cards were judged against.
    double m_shownSuggestionsDuration = 0;
    QWidget* m_bottom = nullptr;
    QVariantAnimation* m_scroll = nullptr;
    bool m_scrollPending = false;
    // Whether the list keeps to its end while its rows are measured.
    bool m_followsEnd = false;
    int m_scrolls = 0;
};

}  // namespace vexelo
