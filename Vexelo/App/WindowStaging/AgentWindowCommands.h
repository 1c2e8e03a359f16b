#pragma once

// The agents' window commands: stage one window (raise it, optionally resize it to a preset),
// stage two windows in a swap or split layout on the first one's display, and activate a window
// the agent placed before (retargeting a paused window recording to it). Each runs start to end
// on a worker thread against a WindowStagingSystem, whose calls block; a request's waits share
// one deadline.
//
// A command that fails after it moved windows puts them back where they were before it began,
// in the stacking they had then, and an activation whose window take cannot be recorded
// retargets the recording back.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/WindowStaging/WindowStagingGeometry.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {

// What the commands need of the recording window, the source list and the window helper. The
// calls block their thread; errors are thrown as the services throw them.
class WindowStagingSystem {
public:
    struct RecordingState {
        bool isRecording = false;
        bool isPaused = false;
    };

    virtual ~WindowStagingSystem();

    // Lists the sources again and returns the windows.
    virtual std::vector<CaptureSourceItem> refreshWindows() = 0;
    // The windows the last refresh left out because they are minimised.
    virtual std::vector<CaptureSourceItem> minimizedWindows() { return {}; }
    // Primary first.
    virtual std::vector<StagingScreen> screens() = 0;
    // Brings the window's application and the window to the front.
    virtual void revealWindow(const CaptureSourceItem& window) = 0;
    virtual WindowResizeOutcome resizeWindow(const CaptureSourceItem& window,
                                             WindowResizePreset preset) = 0;
    // Moves and sizes the window to `frame`; one that grows in steps to the largest size inside
    // it, at its corner, which the outcome gives as the frame requested.
    virtual WindowResizeOutcome moveWindow(const CaptureSourceItem& window,
                                           const CaptureSourceRect& frame) = 0;
    // The windows by number from the bottom of the stack to its top.
    virtual std::vector<std::uint32_t> stackingOrder() = 0;
    // Puts the window above the others, as the window manager raises a window the user picks.
    virtual void raiseWindow(std::uint32_t window) = 0;

    virtual RecordingState recordingState() = 0;
    // The window a window recording captures now; nothing for a display or area recording.
    virtual std::optional<CaptureSourceItem> capturedWindow() = 0;
    // Points the paused recording at the window; throws when it cannot.
    virtual void retargetCapture(const CaptureSourceItem& window) = 0;
    virtual void recordWindowTake(const std::string& key, const std::string& label) = 0;

    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// Which window an agent names: a window number, else a process narrowed by title, else an
// application's bundle identifier. Throws VexelAgentError::invalidRequest when several windows
// fit; nothing when none does.
std::optional<CaptureSourceItem> matchAgentWindow(const VexelStageWindowPayload& target,
                                                  const std::vector<CaptureSourceItem>& windows);

// The current entry of a window listed before: the same number, else the first window of the
// same process, title and application (an application may replace a window by a new one).
std::optional<CaptureSourceItem> refreshedWindowItem(const CaptureSourceItem& item,
                                                     const std::vector<CaptureSourceItem>& windows);

// The messages the commands decide themselves.
std::string windowUnavailableMessage(double timeoutSeconds);
std::string resizeMissMessage(const WindowResizeOutcome& outcome);

VexelStageWindowResult stageWindow(WindowStagingSystem& system,
                                   const VexelStageWindowPayload& payload);
VexelStageLayoutResult stageLayout(WindowStagingSystem& system,
                                   const VexelStageLayoutPayload& payload);
VexelActivateWindowResult activateWindow(WindowStagingSystem& system,
                                         const VexelActivateWindowPayload& payload);

}  // namespace vexelo
