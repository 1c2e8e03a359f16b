#pragma once

// One message of the conversation: a user's bubble at the right, or a reply at the left with its
// state pill, the undo control of an applied plan, the working row or the rendered markdown, and
// its action cards. A row is given its message again after every change and rebuilds only the
// parts whose inputs changed; an unchanged reply is never laid out again.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"

class QLabel;

namespace vexelo {

class TimelineAssistantActionList;
class TimelineAssistantMarkdownView;
class TimelineAssistantPanelModel;
class TimelineAssistantSpinner;
class TimelineAssistantStatusPill;
class TimelineAssistantSymbolButton;
class TimelineAssistantTextBlock;
class TimelineEditorStore;

class TimelineAssistantMessageRow : public QWidget {
public:
    TimelineAssistantMessageRow(TimelineAssistantPanelModel& model,
                                const TimelineEditorStore& store, QWidget* parent = nullptr);

    // Shows `message`; `undoBlocker` says why its plan's edit cannot be undone now (none: it can).
    void showMessage(const TimelineAssistantMessage& message,
                     const std::optional<std::string>& undoBlocker);
    const TimelineAssistantMessage& message() const { return *m_message; }

    // The parts shown now; null where the message has none.
    QWidget* bubble() const { return m_bubble; }
    TimelineAssistantStatusPill* statePill() const;
    TimelineAssistantSymbolButton* undoControl() const;
    TimelineAssistantMarkdownView* markdownView() const;
    // The spinner row of a loading reply.
    QWidget* workingRow() const;
    QLabel* workingText() const { return m_workingText; }
    TimelineAssistantActionList* actionList() const { return m_actionList; }

private:
    void buildUser();
    void buildAssistant();
    void showUser(const TimelineAssistantMessage& message);
    void showAssistant(const TimelineAssistantMessage& message,
                       const std::optional<std::string>& undoBlocker);

    TimelineAssistantPanelModel& m_model;
    const TimelineEditorStore& m_store;
    std::optional<TimelineAssistantMessage> m_message;
    std::optional<TimelineAssistantRole> m_builtRole;
    std::optional<std::string> m_shownUndoBlocker;

    QWidget* m_bubble = nullptr;
    TimelineAssistantTextBlock* m_bubbleText = nullptr;

    TimelineAssistantStatusPill* m_pill = nullptr;
    TimelineAssistantSymbolButton* m_undo = nullptr;
    QWidget* m_working = nullptr;
    QLabel* m_workingText = nullptr;
    TimelineAssistantMarkdownView* m_markdown = nullptr;
    TimelineAssistantActionList* m_actionList = nullptr;
    // What the action list was built from.
    std::vector<TimelineAssistantActionDraft> m_listDrafts;
    std::vector<TimelineAssistantActionIssue> m_listIssues;
    std::optional<std::string> m_listUndoBlocker;
};

}  // namespace vexelo
