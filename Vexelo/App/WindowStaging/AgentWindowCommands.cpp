/*
 * Carries out three agent commands on desktop windows: raise and optionally resize one, arrange
 * two in a split, or bring one forward at a frame the agent expects. Each waits for its windows by
 * looking again until a deadline, acts, then reads the windows back so that the reply tells what
 * was found and not what was asked. Everything outside, even the clock and sleeping, goes through
 * WindowStagingSystem. Refusals are thrown as invalid requests. WindowPlacements has to be made
 * before the first raise, as it notes the stacking then, and it must be told of a window while
 * that item still holds the old frame.
 */
#include "Vexelo/App/WindowStaging/AgentWindowCommands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

WindowStagingSystem::~WindowStagingSystem() = default;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto windowLookInterval = std::chrono::milliseconds(200);
constexpr auto frameLookInterval = std::chrono::milliseconds(100);
// Counts per attempt. Three attempts can thus add about 1.5 seconds of waiting while windows are
// put back, on top of the command's own deadline, which is not consulted there.
constexpr auto restackLimit = std::chrono::milliseconds(500);
constexpr int restackAttempts = 3;

constexpr const char* pauseFirstMessage =
    "The active recording must be paused before activating another window.";

// Being noreturn, it lets callers test an optional, refuse, and dereference it on the next line.
[[noreturn]] void refuse(const std::string& message) {
    throw VexelAgentError::invalidRequest(message);
}

std::string lowercasedText(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for a negative char, which
    // bytes beyond ASCII can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmedText(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    // The search from the back stops where the first one ended, so text made only of blanks gives
    // an empty string instead of a reversed range. "  a b " becomes "a b".
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), blank);
    return std::string(begin, end.base());
}

// A decimal window number, an optional "+" first; nothing for anything else.
std::optional<std::uint32_t> windowNumber(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up the whole text and fit 32 bits: "+42" gives 42, while "42a" stops
    // early and "4294967296" overflows, so both give nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

Clock::time_point deadlineAfter(WindowStagingSystem& system, double seconds) {
    return system.now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Looks at least once, even when the deadline has passed, and once more after the last sleep, so
// it may overrun by one interval. Nothing returned means the time ran out; an ambiguous match is
// thrown by matchAgentWindow and ends the wait at once.
std::optional<CaptureSourceItem> waitForAgentWindow(WindowStagingSystem& system,
                                                    const VexelStageWindowPayload& target,
                                                    Clock::time_point deadline) {
    for (;;) {
        if (auto found = matchAgentWindow(target, system.refreshWindows())) return found;
        // Waiting would not bring it back: only the user restores a minimised window.
        if (const auto hidden = matchAgentWindow(target, system.minimizedWindows()))
            refuse("The requested window '" + hidden->title +
                   "' is minimised. Restore it, then stage it again.");
        if (system.now() >= deadline) return std::nullopt;
        system.sleep(windowLookInterval);
    }
}

// Frames go out and come back as vexelo_list_capture_sources lists windows: desktop points from
// the top-left corner, y downwards.
VexelRectPayload listedFrame(const CaptureSourceRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Compared as the agent reads the frames, which it is given.
std::optional<CaptureSourceItem> waitForWindowFrame(WindowStagingSystem& system,
                                                    const CaptureSourceItem& item,
                                                    Clock::time_point deadline,
                                                    const CaptureSourceRect& target,
                                                    double primaryHeight) {
    const VexelRectPayload expected = agentFrame(target, primaryHeight);
    for (;;) {
        // A window that is not listed at this look does not end the wait; the item passed in is
        // compared in its place.
        const CaptureSourceItem current =
            refreshedWindowItem(item, system.refreshWindows()).value_or(item);
        if (framesMatch(agentFrame(current.frame, primaryHeight), expected)) return current;
        if (system.now() >= deadline) return std::nullopt;
        system.sleep(frameLookInterval);
    }
}

// The frame a layout slot's window was aimed at: the one the resize reports when it keeps the
// slot's corner and fits inside the slot (a window that grows in steps), else the slot.
CaptureSourceRect aimedFrame(const CaptureSourceRect& slot, const WindowResizeOutcome& outcome) {
    if (!outcome.requestedFrame) return slot;
    const WindowResizeRect& r = *outcome.requestedFrame;
    const CaptureSourceRect aimed{r.x, r.y, r.width, r.height};
    // The comparison borrows the aimed width and height, so only the corner counts. For a slot of
    // 800 × 600, a window that resizes in steps to 795 × 590 at the same corner is checked against
    // 795 × 590; one reported as 810 wide is checked against the slot.
    const bool inside = aimed.width > 0 && aimed.height > 0 && aimed.width <= slot.width &&
                        aimed.height <= slot.height &&
                        framesMatch(aimed, {slot.x, slot.y, aimed.width, aimed.height});
    return inside ? aimed : slot;
}

// Where the windows a command moves were before it began, and how every window was stacked, to
// put them back when it fails.
class WindowPlacements {
public:
    // Made before the command raises anything.
    explicit WindowPlacements(WindowStagingSystem& system) : m_system(system) {
        // A stacking order that cannot be read does not stop the command. The list then stays
        // empty, and restack finds nothing to raise.
        try {
            m_stacking = system.stackingOrder();
        } catch (...) {
        }
    }

    void remember(const CaptureSourceItem& window) {
        // Only the first call for a window counts. A later one, made after a move, would otherwise
        // replace the frame to go back to.
        const bool known = std::any_of(m_placed.begin(), m_placed.end(),
                                       [&](const auto& placed) { return placed.id == window.id; });
        if (!known) m_placed.push_back(window);
    }

    // Best effort: the command's own error is what the agent reads.
    void putBack() noexcept {
        try {
            const auto windows = m_system.refreshWindows();
            for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
                // A window that has gone falls back to its remembered item, whose frame matches
                // itself, so it is skipped like one that never moved.
                const CaptureSourceItem current = refreshedWindowItem(*it, windows).value_or(*it);
                if (framesMatch(current.frame, it->frame)) continue;
                // Guarded one by one, so that a window which refuses to move does not keep the
                // others from going back.
                try {
                    m_system.moveWindow(current, it->frame);
                } catch (...) {
                }
            }
        } catch (...) {
        }
        m_placed.clear();
        // Separate from the moves, so the order is restored even when the window list could not be
        // read.
        try {
            restack();
        } catch (...) {
        }
    }

private:
    // The windows there before and still there go back into their order. Each raise puts one on
    // top (window managers honour a raise for the user, not always a place beside a sibling), so
    // the lowest ones already in their order stay and the others are raised in turn, the top
    // one last. Windows that came since stay below them. The window manager restacks when it
    // gets to it and does not take every raise: the order is looked at again until it holds, and
    // asked for once more when it does not.
    void restack() {
        const auto within = [](const std::vector<std::uint32_t>& list, std::uint32_t window) {
            return std::find(list.begin(), list.end(), window) != list.end();
        };
        // The number of lowest windows of the old order that keep it now; all of them when the
        // whole order holds.
        const auto keptInOrder = [&](std::vector<std::uint32_t>& before) {
            const std::vector<std::uint32_t> now = m_system.stackingOrder();
            before.clear();
            // Windows closed since are dropped here, and new ones never enter, so neither can make
            // the order look broken.
            for (const std::uint32_t window : m_stacking)
                if (within(now, window)) before.push_back(window);
            // Tries the longest run first. With A B C D before, lowest first, and A C D B now, 4
            // and 3 fail, but A and B alone are still in order, so the result is 2. At 0 both
            // sides are empty and equal, so the count never goes below zero.
            for (std::size_t kept = before.size();; --kept) {
                std::vector<std::uint32_t> lowest;
                for (const std::uint32_t window : now)
                    if (std::find(before.begin(), before.begin() + std::ptrdiff_t(kept), window) !=
                        before.begin() + std::ptrdiff_t(kept))
                        lowest.push_back(window);
                if (std::equal(lowest.begin(), lowest.end(), before.begin())) return kept;
            }
        };
        std::vector<std::uint32_t> before;
        for (int attempt = 1; attempt <= restackAttempts; ++attempt) {
            const std::size_t kept = keptInOrder(before);
            if (kept == before.size()) return;
            // Continuing the example, raising C and then D on top of A C D B gives A B C D again.
            for (std::size_t i = kept; i < before.size(); ++i) m_system.raiseWindow(before[i]);
            const auto deadline = m_system.now() + restackLimit;
            while (keptInOrder(before) != before.size() && m_system.now() < deadline)
                m_system.sleep(frameLookInterval);
        }
    }

    WindowStagingSystem& m_system;
    std::vector<CaptureSourceItem> m_placed;
    std::vector<std::uint32_t> m_stacking;
};

std::string wholeNumber(double value) {
    // Converting an infinity or NaN to an integer is undefined, so those print as 0. Other values
    // lose their fraction: 799.9 prints as 799.
    if (!std::isfinite(value)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

// Picks the one window a target names. A numeric windowID decides alone; otherwise the process
// narrowed by title is used, or else the bundle ID. No match gives nothing, so that callers can
// wait, but several matches are refused.
std::optional<CaptureSourceItem> matchAgentWindow(const VexelStageWindowPayload& target,
                                                  const std::vector<CaptureSourceItem>& windows) {
    if (target.windowID && !target.windowID->empty()) {
        if (const auto number = windowNumber(*target.windowID)) {
            for (const CaptureSourceItem& window : windows)
                if (window.id == CaptureSourceType::window(*number)) return window;
            // A number that is not listed does not fall back to the other selectors, which could
            // pick a different window. Text that is no number does go on to them, and finds
            // nothing when none is set.
            return std::nullopt;
        }
    }
    std::vector<CaptureSourceItem> candidates;
    std::string label;
    if (target.owningApplicationPID) {
        label = "PID " + std::to_string(*target.owningApplicationPID);
        const std::string title = lowercasedText(trimmedText(target.windowTitle.value_or("")));
        for (const CaptureSourceItem& window : windows) {
            if (window.owningApplicationPID != target.owningApplicationPID) continue;
            if (!title.empty()) {
                const std::string own = lowercasedText(window.title);
                // Either text may contain the other, in any case: "report" finds "Report -
                // Editor", and a longer title given by the agent still finds a window that now
                // shows only part of it. An empty title skips this test.
                if (own.find(title) == std::string::npos && title.find(own) == std::string::npos)
                    continue;
            }
            candidates.push_back(window);
        }
    } else if (target.appBundleID) {
        label = *target.appBundleID;
        for (const CaptureSourceItem& window : windows)
            if (window.appBundleID == target.appBundleID) candidates.push_back(window);
    } else {
        return std::nullopt;
    }
    // Windows in view win over the rest, so one visible and two off-screen matches are not
    // ambiguous. When all are off screen they all stay candidates.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const CaptureSourceItem& c) { return c.isOnScreen; }))
        std::erase_if(candidates, [](const CaptureSourceItem& c) { return !c.isOnScreen; });
    if (candidates.size() > 1) {
        std::string listed;
        for (const CaptureSourceItem& c : candidates) {
            if (!listed.empty()) listed += ", ";
            listed +=
                (c.id.isWindow() ? std::to_string(c.id.number) : std::string("?")) + ": " + c.title;
        }
        // Lists each number with its title, as in "12: Notes, 15: Draft", so the agent can ask
        // again with an exact windowID.
        refuse("Multiple windows match '" + label + "' (" + listed +
               "). Provide windowTitle or stage the exact windowID.");
    }
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

std::optional<CaptureSourceItem> refreshedWindowItem(
    const CaptureSourceItem& item, const std::vector<CaptureSourceItem>& windows) {
    // Two passes, so that the same ID anywhere in the list beats a look-alike further up. The
    // second pass finds a window listed under a new ID, provided that process, title and bundle ID
    // all agree.
    for (const CaptureSourceItem& window : windows)
        if (window.id == item.id) return window;
    for (const CaptureSourceItem& window : windows)
        if (window.owningApplicationPID == item.owningApplicationPID &&
            window.title == item.title && window.appBundleID == item.appBundleID)
            return window;
    return std::nullopt;
}

std::string windowUnavailableMessage(double timeoutSeconds) {
    return "The requested window did not become available within " +
           agentTimeoutText(timeoutSeconds) + " seconds.";
}

std::string resizeMissMessage(const WindowResizeOutcome& outcome) {
    return "Window resize did not reach the requested size. Requested " +
           wholeNumber(outcome.requestedSize.width) + "\u00D7" +
           wholeNumber(outcome.requestedSize.height) + ", applied " +
           wholeNumber(outcome.appliedFrame.width) + "\u00D7" +
           wholeNumber(outcome.appliedFrame.height) + ".";
}

// Finds the window, raises it and, given a preset, resizes it. Without a preset nothing is
// remembered for putting back, as the raise is all that was asked.
VexelStageWindowResult stageWindow(WindowStagingSystem& system,
                                   const VexelStageWindowPayload& payload) {
    // Counts what is present, not what it holds, so an empty windowID is a selector too. A title
    // is none: it only narrows a process.
    const int selectors = int(payload.windowID.has_value()) + int(payload.appBundleID.has_value()) +
                          int(payload.owningApplicationPID.has_value());
    if (selectors != 1)
        refuse("Provide exactly one of windowID, appBundleID, or owningApplicationPID.");
    const double timeout = agentWindowTimeoutSeconds(payload.timeoutSeconds);
    const auto deadline = deadlineAfter(system, timeout);
    const auto found = waitForAgentWindow(system, payload, deadline);
    if (!found) refuse(windowUnavailableMessage(timeout));
    WindowPlacements placements(system);
    system.revealWindow(*found);

    VexelStageWindowResult result;
    if (payload.preset) {
        const auto preset = windowResizePresetFromRawValue(*payload.preset);
        if (!preset) refuse("Unknown window preset '" + *payload.preset + "'.");
        placements.remember(*found);
        try {
            const WindowResizeOutcome outcome = system.resizeWindow(*found, *preset);
            // Thrown inside the try, so a resize that ran but missed its size is undone just like
            // one that failed.
            if (!outcome.matchesRequest()) refuse(resizeMissMessage(outcome));
            result.preset = *payload.preset;
            result.resize = makeWindowResizeSnapshot(outcome);
        } catch (...) {
            placements.putBack();
            throw;
        }
    }
    // Read again because the resize changed the frame. If the window is not listed now, the reply
    // describes it as it was found.
    const auto current = refreshedWindowItem(*found, system.refreshWindows());
    result.source = makeCaptureSourceSnapshot(current.value_or(*found));
    return result;
}

// Does all its finding, sizing and fitting before it touches a window, so a refusal up to that
// point leaves the desktop as it was. After that, a failure on either slot puts both back.
VexelStageLayoutResult stageLayout(WindowStagingSystem& system,
                                   const VexelStageLayoutPayload& payload) {
    payload.validate();
    const double timeout = agentWindowTimeoutSeconds(payload.timeoutSeconds);
    // One deadline covers both searches and the later frame checks. Of 10 seconds, a first window
    // that takes 7 leaves 3 for everything else.
    const auto deadline = deadlineAfter(system, timeout);

    std::array<CaptureSourceItem, 2> windows;
    for (std::size_t index = 0; index < 2; ++index) {
        const VexelStageLayoutSlotPayload& slot = payload.slots[index];
        VexelStageWindowPayload target;
        target.windowID = slot.windowID;
        target.owningApplicationPID = slot.owningApplicationPID;
        target.windowTitle = slot.windowTitle;
        const auto found = waitForAgentWindow(system, target, deadline);
        if (!found)
            refuse("Stage layout slot " + std::to_string(index) +
                   " did not become available within " + agentTimeoutText(timeout) + " seconds.");
        windows[index] = *found;
    }

    const std::vector<StagingScreen> screens = system.screens();
    const double height = primaryScreenHeight(screens);
    // The first slot's window chooses the display, and the second is brought there wherever it
    // was. The number is required now because the reply dereferences it at the end.
    const auto screenIndex = screenIndexForRect(screens, windows[0].frame);
    if (!screenIndex || !screens[*screenIndex].number)
        refuse("Unable to identify the display containing the first layout slot.");
    const StagingScreen& screen = screens[*screenIndex];

    WindowResizeSize size;
    if (payload.preset) {
        const auto preset = windowResizePresetFromRawValue(*payload.preset);
        if (!preset) refuse("Unknown window preset '" + *payload.preset + "'.");
        size = presetSizeOnScreen(*preset, screen.visibleFrame);
    } else {
        if (!payload.width || !payload.height) refuse("Stage layout requires a target size.");
        size = {*payload.width, *payload.height};
    }
    const CaptureSourceRect& visible = screen.visibleFrame;
    if (visible.width < size.width || visible.height < size.height)
        refuse(
            "The requested stage layout region does not fit within the target display's visible "
            "frame.");
    // Centres the region in the visible frame. With 1920 × 1055 starting at (0, 25), a region of
    // 1600 × 900 starts at (160, 102.5).
    const CaptureSourceRect region{visible.x + visible.width * 0.5 - size.width * 0.5,
                                   visible.y + visible.height * 0.5 - size.height * 0.5, size.width,
                                   size.height};
    const auto targets = stagingSlotFrames(payload.layout, region, height);
    for (const CaptureSourceRect& target : targets)
        if (!(target.width > 0 && target.height > 0))
            refuse("The requested stage layout region is too small for the selected split.");

    WindowPlacements placements(system);
    std::array<CaptureSourceItem, 2> verified;
    try {
        for (std::size_t index = 0; index < 2; ++index) {
            const std::string slot = "Stage layout slot " + std::to_string(index);
            // Comes before the raise and the move, so a slot that fails halfway is already among
            // those to put back.
            placements.remember(windows[index]);
            system.revealWindow(windows[index]);
            const WindowResizeOutcome outcome = system.moveWindow(windows[index], targets[index]);
            if (!outcome.matchesRequest()) refuse(slot + " did not reach its requested frame.");
            // The outcome is only what the move reported. The frame is then read from the window
            // list until it matches, and that item, not the one found at the start, goes into the
            // reply.
            const auto placed = waitForWindowFrame(system, windows[index], deadline,
                                                   aimedFrame(targets[index], outcome), height);
            if (!placed) refuse(slot + " could not be verified at its requested frame.");
            verified[index] = *placed;
        }
        // Slot 1 was raised last and so would be in front; raising the chosen slot again settles
        // it. The value indexes an array of two, so it must be 0 or 1.
        if (payload.layout == VexelStageLayout::swap && payload.frontSlot)
            system.revealWindow(verified[std::size_t(*payload.frontSlot)]);
    } catch (...) {
        placements.putBack();
        throw;
    }

    VexelStageLayoutResult result;
    result.layout = payload.layout;
    result.displayID = std::to_string(*screen.number);
    result.globalRegion = listedFrame(region);
    // Taken from the display's full frame, not its visible part: a region at x = 2080 on a display
    // that starts at 1920 gets 160.
    result.displayLocalRegion = {region.x - screen.frame.x, region.y - screen.frame.y, region.width,
                                 region.height};
    for (std::size_t index = 0; index < 2; ++index) {
        const CaptureSourceRect& target = targets[index];
        VexelStageLayoutSlotResult slot;
        slot.index = std::int64_t(index);
        slot.source = makeCaptureSourceSnapshot(verified[index]);
        // This is the slot as planned, while the verified frame below is where the window really
        // stands. The two can differ for a window that resizes in steps.
        slot.regionRelativeFrame = {target.x - region.x, target.y - region.y, target.width,
                                    target.height};
        slot.verifiedGlobalFrame = listedFrame(verified[index].frame);
        result.slots.push_back(slot);
    }
    return result;
}

// Raises a window only if it stands where the agent believes it does, and turns a paused recording
// to it. The recording state is asked first, so a running one is refused without any waiting.
VexelActivateWindowResult activateWindow(WindowStagingSystem& system,
                                         const VexelActivateWindowPayload& payload) {
    const auto refuseWhileRecording = [&] {
        const auto state = system.recordingState();
        if (state.isRecording && !state.isPaused) refuse(pauseFirstMessage);
    };
    refuseWhileRecording();
    payload.validate();
    const double timeout = agentWindowTimeoutSeconds(payload.timeoutSeconds);
    const auto deadline = deadlineAfter(system, timeout);
    VexelStageWindowPayload target;
    target.windowID = payload.windowID;
    target.owningApplicationPID = payload.owningApplicationPID;
    target.windowTitle = payload.windowTitle;
    const auto found = waitForAgentWindow(system, target, deadline);
    if (!found) refuse(windowUnavailableMessage(timeout));

    const VexelRectPayload& expected = payload.expectedFrame;
    if (!framesMatch(listedFrame(found->frame), expected))
        refuse(
            "The requested window's current frame does not match expectedFrame within 2 points.");
    // The wait may have taken seconds, long enough for the recording to be resumed.
    refuseWhileRecording();
    WindowPlacements placements(system);
    system.revealWindow(*found);

    // Raising can make a window manager move the window, so its frame is compared again before
    // anything relies on it.
    const auto current = refreshedWindowItem(*found, system.refreshWindows());
    if (!current) refuse("The requested window became unavailable after activation.");
    if (!framesMatch(listedFrame(current->frame), expected)) {
        // Remembering after the raise still works, because this item was read before it and holds
        // the old frame.
        placements.remember(*found);
        placements.putBack();
        refuse("The requested window's frame drifted during activation.");
    }

    if (system.recordingState().isRecording) {
        if (!current->id.isWindow())
            refuse("The activated capture source no longer identifies a window.");
        // Has to be asked before the switch, after which the former target could no longer be
        // learned.
        const std::optional<CaptureSourceItem> previous = system.capturedWindow();
        system.retargetCapture(*current);
        try {
            system.recordWindowTake("window:" + std::to_string(current->id.number), current->title);
        } catch (...) {
            // A switch the edited video cannot follow is not left in the recording.
            if (previous) {
                try {
                    system.retargetCapture(*previous);
                } catch (...) {
                }
            }
            // The inner handler has finished by now, so this passes on the error from recording
            // the take, not one from switching back.
            throw;
        }
    }
    return {makeCaptureSourceSnapshot(*current), listedFrame(current->frame)};
}

}  // namespace vexelo
