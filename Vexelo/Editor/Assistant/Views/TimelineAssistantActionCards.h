#pragma once

// The cards under a reply, one per action draft, with "Apply All" above them, and the cards of
// the project's reviewable suggestions. They change nothing themselves: every button hands its
// press to the panel's model.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanelText.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/Model/TimelineSuggestions.h"

class QLabel;
class QPushButton;

namespace vexelo {

class TimelineAssistantPanelModel;

class TimelineAssistantActionCard : public TimelineAssistantSurface {
public:
    TimelineAssistantActionCard(TimelineAssistantPanelModel& model, const Uuid& messageID,
                                const TimelineAssistantActionDraft& draft,
                                const TimelineAssistantActionIssue& issue,
                                const std::optional<std::string>& undoBlocker,
                                QWidget* parent = nullptr);
    const Uuid& actionID() const { return m_actionID; }
    // Null where the card has no such button.
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QPushButton* undoButton() const { return m_undo; }
    TimelineAssistantTextBlock* summary() const { return m_summary; }

private:
    Uuid m_actionID;
    TimelineAssistantTextBlock* m_summary = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_dismiss = nullptr;
    QPushButton* m_undo = nullptr;
};

// "Apply All" (two drafts or more), "Needs more detail." and the cards, for one message.
class TimelineAssistantActionList : public QWidget {
public:
    // `issues` holds the check of each draft of `message`, in order.
    TimelineAssistantActionList(TimelineAssistantPanelModel& model,
                                const TimelineAssistantMessage& message,
                                const std::vector<TimelineAssistantActionIssue>& issues,
                                bool hasBlockingIssue,
                                const std::optional<std::string>& undoBlocker,
                                QWidget* parent = nullptr);
    QPushButton* applyAllButton() const { return m_applyAll; }
    QLabel* needsDetailLabel() const { return m_needsDetail; }
    const std::vector<TimelineAssistantActionCard*>& cards() const { return m_cards; }

private:
    QPushButton* m_applyAll = nullptr;
    QLabel* m_needsDetail = nullptr;
    std::vector<TimelineAssistantActionCard*> m_cards;
};

class TimelineAssistantSuggestionCard : public TimelineAssistantSurface {
public:
    TimelineAssistantSuggestionCard(TimelineAssistantPanelModel& model,
                                    const TimelineAutoEditSuggestion& suggestion,
                                    std::optional<std::string> blocker = std::nullopt,
                                    QWidget* parent = nullptr);
    const TimelineAutoEditSuggestion& suggestion() const { return m_suggestion; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* dismissButton() const { return m_dismiss; }

private:
    TimelineAutoEditSuggestion m_suggestion;
    QPushButton* m_apply = nullptr;
    QPushButton* m_dismiss = nullptr;
};

// A horizontal row of value chips.
QWidget* makeAssistantChipRow(const std::vector<TimelineAssistantFieldRow>& chips, int spacing,
                              QWidget* parent);

}  // namespace vexelo
