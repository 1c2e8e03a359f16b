#pragma once

// The editor's sidebar in its assistant mode: the header with the collapse button, the
// conversation list and the composer, on the kit's panel surface. The panel reads the model, the
// store's project and the post-recording job after each change of any of them, and hands every
// press to the model.

#include <optional>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"

namespace vexelo {

class TimelineAssistantComposer;
class TimelineAssistantConversationList;
class TimelineAssistantPanelModel;
class TimelineAssistantSymbolButton;
struct EditorContext;

class TimelineAssistantPanel : public KelvarPanel {
public:
    // The panel installs the model's changed handler and listens to the context's store for as
    // long as it lives.
    TimelineAssistantPanel(EditorContext& context, TimelineAssistantPanelModel& model,
                           QWidget* parent = nullptr);
    ~TimelineAssistantPanel() override;

    // The job of the open project: given when the editor is made, and again at each change.
    void setPostRecordingJob(std::optional<PostRecordingJob> job);
    void refresh();

    TimelineAssistantConversationList* conversation() const { return m_list; }
    TimelineAssistantComposer* composer() const { return m_composer; }
    TimelineAssistantSymbolButton* collapseButton() const { return m_collapse; }

private:
    TimelineAssistantPanelModel& m_model;
    std::optional<PostRecordingJob> m_job;
    TimelineAssistantConversationList* m_list;
    TimelineAssistantComposer* m_composer;
    TimelineAssistantSymbolButton* m_collapse;
    bool m_storeRefreshPending = false;
    Subscription m_storeSubscription;
};

}  // namespace vexelo
