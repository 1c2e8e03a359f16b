#pragma once

// The input at the bottom of the assistant panel: the slash-command popup while a command is
// being typed, and the box with the attached pictures, the prompt field and the control row
// (tool chip or Tools button, attach button, send or stop). Everything it shows is the model's;
// each key, click, drop and edit goes back to the model.

#include <QAbstractButton>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <vector>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantPlannerWire.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"

class QFileDialog;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace vexelo {

class TimelineAssistantPanelModel;

// One row of the slash-command popup; tinted while highlighted.
class TimelineAssistantCommandRow : public QAbstractButton {
public:
    TimelineAssistantCommandRow(TimelineAssistantCommandDefinition definition, int index,
                                QWidget* parent = nullptr);
    const TimelineAssistantCommandDefinition& definition() const { return m_definition; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineAssistantCommandDefinition m_definition;
    bool m_highlighted = false;
};

// One row of "Quick Actions": the symbol, the trigger and its hint below it.
class TimelineAssistantQuickActionRow : public QAbstractButton {
public:
    explicit TimelineAssistantQuickActionRow(TimelineAssistantCommandDefinition definition,
                                             QWidget* parent = nullptr);
    const TimelineAssistantCommandDefinition& definition() const { return m_definition; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineAssistantCommandDefinition m_definition;
};

// "Quick Actions" with a row for every command of the table; a click applies the command and
// closes the popover it sits in.
class TimelineAssistantQuickActions : public QWidget {
public:
    TimelineAssistantQuickActions(TimelineAssistantPanelModel& model, QWidget* parent = nullptr);
    const std::vector<TimelineAssistantQuickActionRow*>& rows() const { return m_rows; }

private:
    std::vector<TimelineAssistantQuickActionRow*> m_rows;
};

// The Tools popover: Quick Actions, 260 wide; closing it from outside tells the model.
class TimelineAssistantToolsPopover : public QFrame {
public:
    TimelineAssistantToolsPopover(TimelineAssistantPanelModel& model, QWidget* parent);
    TimelineAssistantQuickActions* quickActions() const { return m_actions; }
    // Below `anchor`, or above it where the screen ends.
    void showBelow(const QWidget* anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TimelineAssistantPanelModel& m_model;
    TimelineAssistantQuickActions* m_actions;
};

// One attached picture: its name and a remove button.
class TimelineAssistantAttachmentChip : public TimelineAssistantSurface {
public:
    TimelineAssistantAttachmentChip(TimelineAssistantPanelModel& model,
                                    const TimelineAssistantPlannerAttachment& attachment,
                                    QWidget* parent = nullptr);
    const Uuid& attachmentID() const { return m_id; }
    QLabel* nameLabel() const { return m_name; }
    TimelineAssistantSymbolButton* removeButton() const { return m_remove; }

private:
    Uuid m_id;
    QLabel* m_name;
    TimelineAssistantSymbolButton* m_remove;
};

// The multi-line prompt field: 1 to 4 lines tall, then it scrolls.
class TimelineAssistantPromptField : public QPlainTextEdit {
public:
    explicit TimelineAssistantPromptField(QWidget* parent = nullptr);
    // Asked first for every key press; true when it took the key.
    std::function<bool(QKeyEvent*)> keyHandler;
    std::function<void(bool)> focusChanged;
    // The height for the current text.
    void fitHeight();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class TimelineAssistantComposer : public QWidget {
public:
    TimelineAssistantComposer(TimelineAssistantPanelModel& model, QWidget* parent = nullptr);
    ~TimelineAssistantComposer() override;

    void refresh();
    // The key rules of the prompt field; true when the key was handled here.
    bool handleKeyPress(QKeyEvent* event);

    // Null while hidden.
    QWidget* commandPopup() const;
    std::vector<TimelineAssistantCommandRow*> commandRows() const { return m_commandRows; }
    TimelineAssistantPromptField* promptField() const { return m_prompt; }
    QWidget* attachmentArea() const;
    const std::vector<TimelineAssistantAttachmentChip*>& attachmentChips() const { return m_chips; }
    QLabel* attachmentErrorLabel() const { return m_attachmentError; }
    // The chip of the active command; null while the Tools button shows instead.
    QWidget* toolChip() const;
    QLabel* toolChipTrigger() const { return m_toolTrigger; }
    TimelineAssistantSymbolButton* toolChipRemoveButton() const { return m_toolRemove; }
    QAbstractButton* toolsButton() const { return m_toolsButton; }
    TimelineAssistantToolsPopover* toolsPopover() const { return m_popover; }
    TimelineAssistantSymbolButton* attachButton() const { return m_attach; }
    TimelineAssistantSymbolButton* sendButton() const { return m_send; }
    QFileDialog* imageImporter() const { return m_importer; }

    // The drop rules of the box: the local files of `urls`, each given to the model by its own
    // call; false when there is none.
    bool handleDroppedURLs(const QList<QUrl>& urls);

private:
    void buildPopup(QVBoxLayout* column);
    void buildBox(QVBoxLayout* column);
    void refreshPopup();
    void refreshAttachments();
    void refreshTool();
    void refreshSend();
    void refreshPresentations();
    void promptEdited();
    void sendPressed();

    TimelineAssistantPanelModel& m_model;
    bool m_refreshing = false;

    TimelineAssistantSurface* m_popup = nullptr;
    QVBoxLayout* m_popupLayout = nullptr;
    std::vector<TimelineAssistantCommandRow*> m_commandRows;
    std::vector<std::string> m_shownTriggers;

    QWidget* m_attachmentArea = nullptr;
    QHBoxLayout* m_chipsLayout = nullptr;
    QWidget* m_chipsStrip = nullptr;
    std::vector<TimelineAssistantAttachmentChip*> m_chips;
    std::vector<Uuid> m_shownAttachments;
    QLabel* m_attachmentError = nullptr;

    TimelineAssistantPromptField* m_prompt = nullptr;

    TimelineAssistantSurface* m_toolChip = nullptr;
    TimelineAssistantSymbolView* m_toolSymbol = nullptr;
    QString m_toolSymbolName;
    QHBoxLayout* m_toolChipLayout = nullptr;
    QLabel* m_toolTrigger = nullptr;
    TimelineAssistantSymbolButton* m_toolRemove = nullptr;
    QAbstractButton* m_toolsButton = nullptr;
    TimelineAssistantToolsPopover* m_popover = nullptr;
    TimelineAssistantSymbolButton* m_attach = nullptr;
    TimelineAssistantSymbolButton* m_send = nullptr;
    QPointer<QFileDialog> m_importer;
};

}  // namespace vexelo
