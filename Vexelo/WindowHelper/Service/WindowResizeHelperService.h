#pragma once

// The window helper's work on one request: check it, require trust, find the window the
// application means among its application's windows, then size it to a preset or give it an
// exact frame and read the result back, or raise it and activate its application. Every
// failure is a WindowResizeHelperError with a "stage=..." diagnostic.
//
// A service works through one WindowHelperSystem on the thread that calls it; every wait blocks
// that thread. Requests on other threads use services of their own and share only the trust
// state and the logs.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"
#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"
#include "Vexelo/WindowHelper/Service/WindowResizeHelperError.h"
#include "Vexelo/WindowHelper/Service/WindowResizeScreenFrame.h"

namespace vexelo {

class WindowResizeHelperService {
public:
    // One readable window of the target application, as it was when it was read.
    struct WindowCandidate {
        WindowHelperElement element = 0;
        std::string title;
        WindowResizeRect frame;
    };
    struct ScoredCandidate {
        WindowCandidate candidate;
        int score = 0;
    };

    // What every request of one helper process shares.
    struct TrustState {
        // Set the first time the helper asks for the trust prompt, never reset.
        std::atomic<bool> hasPromptedForAccessibility{false};
    };

    // Constants of the requests.
    static constexpr double tolerance = 2;
    static constexpr double sizeSettleWait = 0.08;
    static constexpr double positionSettleWait = 0.05;
    static constexpr double readBackWait = 0.12;
    static constexpr double cursorRaiseWait = 0.14;
    static constexpr double activationWait = 0.08;
    static constexpr double raiseWait = 0.12;
    static constexpr int acceptanceThreshold = 90;

    WindowResizeHelperService(WindowHelperSystem& system, TrustState& trust);

    // Diagnostics: "stage=" + stage, then the non-empty details, one blank apart.
    static std::string debugText(std::string_view stage,
                                 std::initializer_list<std::string_view> details);
    // Whole points, halves away from zero: "x:10 y:21 w:1280 h:720", "x:-5 y:12", "1280x720".
    static std::string rectDescription(const WindowResizeRect& rect);
    static std::string pointDescription(WindowHelperPoint point);
    static std::string sizeDescription(WindowResizeSize size);
    // The helper's automation log, created on first use and shared by every request.
    static const Logger& logger();

    // Trust.
    void requireAccessibilityTrust();
    bool isRunningUnderXcode();
    bool isDebuggerAttached();

    // Candidates.
    std::vector<WindowCandidate> windowCandidates(const WindowResizeRequest& request);
    std::vector<WindowHelperElement> applicationWindowElements(std::int32_t pid);
    std::optional<WindowHelperElement> systemWideWindowElement(const WindowResizeRequest& request);
    std::optional<WindowHelperElement> containingWindow(WindowHelperElement element);
    std::optional<WindowCandidate> candidate(WindowHelperElement element,
                                             const WindowResizeRequest& request);
    std::optional<WindowResizeRect> cgWindowBounds(std::uint32_t windowID);
    std::optional<WindowResizeRect> windowFrame(WindowHelperElement element);

    // Scoring and choice.
    static int titleMatchLevel(std::string_view a, std::string_view b);
    static double overlapRatio(const WindowResizeRect& a, const WindowResizeRect& b);
    static bool framesNearlyEqual(const WindowResizeRect& a, const WindowResizeRect& b);
    static std::string candidateDescription(const WindowCandidate& candidate, int score);
    int score(const WindowCandidate& candidate, const WindowResizeRequest& request);
    bool isAmbiguous(const ScoredCandidate& top, const ScoredCandidate& next,
                     const WindowResizeRequest& request);
    WindowCandidate bestCandidate(const std::vector<WindowCandidate>& candidates,
                                  const WindowResizeRequest& request);

    // Screens.
    std::optional<WindowResizeScreenFrame> screen(const WindowResizeRect& windowFrame);
    // On the screen of `windowFrame`, in the part of its visible frame that a client area with
    // these decorations can fill.
    WindowResizeSize presetSize(WindowResizePreset preset, const WindowResizeRect& windowFrame,
                                const WindowHelperDecorations& decorations = {});
    WindowHelperPoint centeredOrigin(WindowResizeSize size, const WindowResizeRect& windowFrame,
                                     const WindowHelperDecorations& decorations = {});
    std::optional<WindowResizeRect> clientRoom(const WindowResizeRect& windowFrame,
                                               const WindowHelperDecorations& decorations);

    // Geometry; returning does not mean the window took the geometry.
    void moveWithVerification(WindowHelperElement window, std::string_view stage,
                              std::string_view title, bool trace, WindowHelperPoint target);
    void resizeToSize(WindowHelperElement window, std::string_view title, bool trace,
                      WindowResizeSize size, WindowResizeRect currentFrame);
    void applyExactFrame(WindowHelperElement window, std::string_view title, bool trace,
                         const WindowResizeRect& target);

    // Requests.
    WindowResizeOutcome resize(const WindowResizeRequest& request);
    bool isCursorApplication(std::int32_t pid);
    void reveal(const WindowResizeRequest& request);
    void activateAndRaise(WindowHelperElement window, std::int32_t pid, std::string_view title);

private:
    std::vector<ScoredCandidate> scored(const std::vector<WindowCandidate>& candidates,
                                        const WindowResizeRequest& request);
    WindowResizeRect referenceFrame(const WindowResizeRequest& request);
    void trace(bool enabled, const std::string& line) const;
    WindowCandidate findWindow(const WindowResizeRequest& request);

    WindowHelperSystem& m_system;
    TrustState& m_trust;
};

}  // namespace vexelo
