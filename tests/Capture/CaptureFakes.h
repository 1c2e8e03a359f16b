#pragma once

// Scripted stand-ins for the platform under the trackers.

#include <map>
#include <vector>

#include "Vexelo/Capture/InputEventTap.h"
#include "Vexelo/Capture/PointerMonitorPlatform.h"
#include "Vexelo/Capture/WorkspacePlatform.h"

namespace vexelo::test {

class FakePointerPlatform final : public PointerMonitorPlatform {
public:
    CanvasPoint location;
    SyntheticCursorKind kind = SyntheticCursorKind::arrow;
    bool declinesMonitors = false;
    std::map<MonitorToken, std::pair<std::uint64_t, std::function<void()>>> monitors;

    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask,
                                                 std::function<void()> handler) override {
        if (declinesMonitors) return std::nullopt;
        monitors[m_next] = {mask, std::move(handler)};
        return m_next++;
    }
    void removeMonitor(MonitorToken token) override { monitors.erase(token); }
    CanvasPoint mouseLocation() override { return location; }
    SyntheticCursorKind currentSystemCursorKind() override { return kind; }

    // Runs the handlers whose mask holds the event type, as the platform would.
    void send(std::uint32_t eventType) {
        const auto current = monitors;
        for (const auto& [token, entry] : current)
            if (entry.first & (std::uint64_t{1} << eventType)) entry.second();
    }

private:
    MonitorToken m_next = 1;
};

class FakeEventTap final : public InputEventTap {
public:
    explicit FakeEventTap(int* liveTaps) : m_liveTaps(liveTaps) { ++*m_liveTaps; }
    ~FakeEventTap() override { --*m_liveTaps; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }

private:
    int* m_liveTaps;
    bool m_enabled = false;
};

class FakeTapProvider final : public InputEventTapProvider {
public:
    bool refuses = false;
    int liveTaps = 0;
    std::uint64_t lastMask = 0;
    InputEventTapCallback callback;
    FakeEventTap* tap = nullptr;

    std::unique_ptr<InputEventTap> createListenOnlyTap(std::uint64_t mask,
                                                       InputEventTapCallback cb) override {
        if (refuses) return nullptr;
        lastMask = mask;
        callback = std::move(cb);
        auto created = std::make_unique<FakeEventTap>(&liveTaps);
        tap = created.get();
        return created;
    }

    void send(const InputTapEvent& event) { callback(event.type, event); }
};

inline InputTapEvent keyDown(std::uint16_t keyCode, std::u16string text, std::uint64_t flags = 0) {
    InputTapEvent event;
    event.type = inputEventKeyDown;
    event.flags = flags;
    event.integerFields[inputFieldKeyboardKeycode] = keyCode;
    event.unicodeString = std::move(text);
    return event;
}

class FakeWorkspace final : public WorkspacePlatform {
public:
    std::optional<FrontmostApplication> app;
    std::optional<std::vector<WindowListEntry>> windows = std::vector<WindowListEntry>{};

    std::optional<FrontmostApplication> frontmostApplication() override { return app; }
    std::optional<std::vector<WindowListEntry>> onScreenWindowList() override { return windows; }
};

}  // namespace vexelo::test
