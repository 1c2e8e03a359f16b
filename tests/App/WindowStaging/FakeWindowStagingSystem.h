#pragma once

// A window system in memory for the window commands: listed windows whose frames the moves
// change, a stack that reveals and restacks change, screens, a clock that only sleeps move, and a
// recording whose retargets and takes are logged. Moves and resizes can be told to land elsewhere
// or to fail.

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/App/WindowStaging/AgentWindowCommands.h"

namespace vexelo::test {

class FakeWindowStagingSystem : public WindowStagingSystem {
public:
    std::vector<CaptureSourceItem> windows;
    // Left out of the listing as minimised.
    std::vector<CaptureSourceItem> minimized;
    std::vector<StagingScreen> screenList;
    // Windows listed only from the given look on (by number); until then left out.
    std::map<std::uint32_t, int> listedFromLook;
    // Where a move of a window really lands, instead of where it was asked to go.
    std::map<std::uint32_t, std::function<CaptureSourceRect(const CaptureSourceRect&)>> landing;
    // The frame a move aims a window at for the one asked for, by window number, and reports as
    // requested (a window that grows in steps); the asked frame otherwise.
    std::map<std::uint32_t, std::function<CaptureSourceRect(const CaptureSourceRect&)>> aiming;
    // Applied size of a preset resize, by window number; the requested size otherwise.
    std::map<std::uint32_t, WindowResizeSize> presetApplied;
    // Window numbers from the bottom of the stack to its top; a reveal puts its window on top.
    std::vector<std::uint32_t> stacking;
    RecordingState recording;
    std::optional<CaptureSourceItem> captured;
    bool takeFails = false;
    // Moves reply that they reached the frame asked for, wherever the window landed.
    bool repliesAsAsked = false;

    int looks = 0;
    std::vector<std::uint32_t> revealed;
    std::vector<std::pair<std::uint32_t, CaptureSourceRect>> moves;
    std::vector<std::uint32_t> raises;
    std::vector<std::uint32_t> retargets;
    std::vector<std::string> takes;
    std::chrono::steady_clock::time_point clock{};

    std::vector<CaptureSourceItem> refreshWindows() override {
        ++looks;
        std::vector<CaptureSourceItem> listed;
        for (const CaptureSourceItem& w : windows) {
            const auto from = listedFromLook.find(w.id.number);
            if (from == listedFromLook.end() || looks >= from->second) listed.push_back(w);
        }
        return listed;
    }
    std::vector<CaptureSourceItem> minimizedWindows() override { return minimized; }
    std::vector<StagingScreen> screens() override { return screenList; }
    void revealWindow(const CaptureSourceItem& window) override {
        revealed.push_back(window.id.number);
        if (std::erase(stacking, window.id.number)) stacking.push_back(window.id.number);
    }
    WindowResizeOutcome resizeWindow(const CaptureSourceItem& window,
                                     WindowResizePreset preset) override {
        CaptureSourceItem& listed = entry(window.id.number);
        const auto index = screenIndexForRect(screenList, listed.frame);
        std::optional<CaptureSourceRect> visible;
        if (index) visible = screenList[*index].visibleFrame;
        const WindowResizeSize requested = presetSizeOnScreen(preset, visible);
        WindowResizeSize applied = requested;
        if (const auto it = presetApplied.find(window.id.number); it != presetApplied.end())
            applied = it->second;
        listed.frame = {listed.frame.x, listed.frame.y, applied.width, applied.height};
        moves.push_back({window.id.number, listed.frame});
        return {preset, requested, std::nullopt, helperRect(listed.frame)};
    }
    WindowResizeOutcome moveWindow(const CaptureSourceItem& window,
                                   const CaptureSourceRect& frame) override {
        CaptureSourceItem& listed = entry(window.id.number);
        CaptureSourceRect aimed = frame;
        if (const auto it = aiming.find(window.id.number); it != aiming.end())
            aimed = it->second(frame);
        CaptureSourceRect landed = aimed;
        if (const auto it = landing.find(window.id.number); it != landing.end())
            landed = it->second(aimed);
        listed.frame = landed;
        moves.push_back({window.id.number, landed});
        return {WindowResizePreset::hd720p,
                {aimed.width, aimed.height},
                helperRect(aimed),
                helperRect(repliesAsAsked ? aimed : landed)};
    }
    std::vector<std::uint32_t> stackingOrder() override { return stacking; }
    void raiseWindow(std::uint32_t window) override {
        raises.push_back(window);
        if (std::erase(stacking, window)) stacking.push_back(window);
    }
    RecordingState recordingState() override { return recording; }
    std::optional<CaptureSourceItem> capturedWindow() override { return captured; }
    void retargetCapture(const CaptureSourceItem& window) override {
        retargets.push_back(window.id.number);
        captured = window;
    }
    void recordWindowTake(const std::string& key, const std::string& label) override {
        if (takeFails) throw std::runtime_error("The take could not be recorded.");
        takes.push_back(key + " " + label);
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    void sleep(std::chrono::milliseconds duration) override { clock += duration; }

    CaptureSourceItem& entry(std::uint32_t number) {
        for (CaptureSourceItem& w : windows)
            if (w.id.number == number) return w;
        throw std::runtime_error("no such window");
    }

    static WindowResizeRect helperRect(const CaptureSourceRect& r) {
        return {r.x, r.y, r.width, r.height};
    }
};

inline CaptureSourceItem stagingWindow(std::uint32_t number, std::string title,
                                       CaptureSourceRect frame, std::int32_t pid = 4242,
                                       bool onScreen = true) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(number);
    item.title = std::move(title);
    item.frame = frame;
    item.isOnScreen = onScreen;
    item.appBundleID = "org.example.app";
    item.owningApplicationPID = pid;
    return item;
}

inline StagingScreen stagingScreen(std::uint32_t number, CaptureSourceRect frame,
                                   std::optional<CaptureSourceRect> visible = std::nullopt) {
    return {number, frame, visible.value_or(frame)};
}

}  // namespace vexelo::test
