#pragma once

// The application's request bus: every request that menus, commands, editor windows and agents
// send the recording window, and the two notices of the application ("Kelvar.RecentProjects
// Changed", "Kelvar.PostRecordingJobChanged"), as one typed signal each. The bus lives on the
// main thread; a post delivers synchronously to the receivers connected there, in connection
// order. `posted` follows every typed signal, for those who listen by name.

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "Vexelo/Agent/Requests/PostRecordingJobUpdate.h"

namespace vexelo {

class VexelCaptureSourcesRequest;
class VexelRecordingConfigurationRequest;
class VexelViewportBindingRequest;
class VexelMarkBeatRequest;
class VexelAgentInteractionRequest;
class VexelStageWindowRequest;
class VexelStageLayoutRequest;
class VexelActivateWindowRequest;

}  // namespace vexelo

namespace vexelo {

// The bus's notifications, in the order of the bus's table.
enum class VexelRequestName {
    startRecording,
    stopRecording,
    pauseRecording,
    resumeRecording,
    showRecordingSettings,
    openRecordingWindow,
    openProject,
    captureSources,
    configureRecording,
    bindViewport,
    markBeat,
    recordInteraction,
    stageWindow,
    stageLayout,
    activateWindow,
    showOnboarding,
    replayTutorial,
    recentProjectsChanged,
    postRecordingJobChanged,
};

inline constexpr int vexelRequestNameCount = 19;

// "Kelvar.RequestStartRecording" and the others.
std::string_view notificationName(VexelRequestName name);
std::optional<VexelRequestName> requestNameFromNotificationName(std::string_view text);
// Whether the notification carries nothing (so `post` can send it by name).
bool carriesNoObject(VexelRequestName name);

class VexelRequestBus : public QObject {
    Q_OBJECT
public:
    // The application's bus, created on first use and kept for the process.
    static VexelRequestBus& shared();

    explicit VexelRequestBus(QObject* parent = nullptr);
    ~VexelRequestBus() override;

    // Posts a notification without object. One that carries an object is refused with
    // std::invalid_argument: it has its own post below.
    void post(VexelRequestName name);
    // The object of a start: true for an agent-paced start, false from the menus; none from a
    // command that sends no object (read as false).
    void postStartRecording(std::optional<bool> startPaused);
    void postOpenProject(const std::filesystem::path& packageURL);
    void postPostRecordingJobChanged(const PostRecordingJobUpdate& update);
    void post(const std::shared_ptr<VexelCaptureSourcesRequest>& request);
    void post(const std::shared_ptr<VexelRecordingConfigurationRequest>& request);
    void post(const std::shared_ptr<VexelViewportBindingRequest>& request);
    void post(const std::shared_ptr<VexelMarkBeatRequest>& request);
    void post(const std::shared_ptr<VexelAgentInteractionRequest>& request);
    void post(const std::shared_ptr<VexelStageWindowRequest>& request);
    void post(const std::shared_ptr<VexelStageLayoutRequest>& request);
    void post(const std::shared_ptr<VexelActivateWindowRequest>& request);

    // Whether any receiver listens for the notification now.
    bool isServed(VexelRequestName name) const;

Q_SIGNALS:
    void startRecordingRequested(std::optional<bool> startPaused);
    void stopRecordingRequested();
    void pauseRecordingRequested();
    void resumeRecordingRequested();
    void showRecordingSettingsRequested();
    void openRecordingWindowRequested();
    void openProjectRequested(std::filesystem::path packageURL);
    void captureSourcesRequested(std::shared_ptr<vexelo::VexelCaptureSourcesRequest> request);
    void configureRecordingRequested(
        std::shared_ptr<vexelo::VexelRecordingConfigurationRequest> request);
    void bindViewportRequested(std::shared_ptr<vexelo::VexelViewportBindingRequest> request);
    void markBeatRequested(std::shared_ptr<vexelo::VexelMarkBeatRequest> request);
    void recordInteractionRequested(std::shared_ptr<vexelo::VexelAgentInteractionRequest> request);
    void stageWindowRequested(std::shared_ptr<vexelo::VexelStageWindowRequest> request);
    void stageLayoutRequested(std::shared_ptr<vexelo::VexelStageLayoutRequest> request);
    void activateWindowRequested(std::shared_ptr<vexelo::VexelActivateWindowRequest> request);
    void showOnboardingRequested();
    void replayTutorialRequested();
    void recentProjectsChanged();
    void postRecordingJobChanged(vexelo::PostRecordingJobUpdate update);
    // After every typed signal above.
    void posted(vexelo::VexelRequestName name);
};

}  // namespace vexelo
