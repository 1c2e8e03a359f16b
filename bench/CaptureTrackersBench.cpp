// The input trackers at their limits: the per-frame pointer query against a full 8-second
// history at 1000 samples a second, appending to that history, and key-downs and scrolls with
// their lists at the caps (20,000 and 50,000).

#include <cstdio>

#include "BenchUtil.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/ManualCaptureRunLoop.h"
#include "Vexelo/Capture/ScrollTracker.h"

namespace vexelo {
namespace {

// Installs no monitor and drops the callback, so the tracker's history holds just what the
// benchmark passes to recordSample.
class IdlePointer final : public PointerMonitorPlatform {
public:
    std::optional<MonitorToken> addGlobalMonitor(std::uint64_t, std::function<void()>) override {
        return std::nullopt;
    }
    void removeMonitor(MonitorToken) override {}
    CanvasPoint mouseLocation() override { return {}; }
    SyntheticCursorKind currentSystemCursorKind() override { return SyntheticCursorKind::arrow; }
};

class DirectTap final : public InputEventTap {
public:
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }
};

// Keeps the callback handed over with a tap request, so the benchmark can deliver events by a
// plain call. There is one slot: a second request replaces the first tracker's callback.
class DirectTaps final : public InputEventTapProvider {
public:
    InputEventTapCallback callback;
    std::unique_ptr<InputEventTap> createListenOnlyTap(std::uint64_t,
                                                       InputEventTapCallback cb) override {
        callback = std::move(cb);
        return std::make_unique<DirectTap>();
    }
};

// HostTime counts nanoseconds, so millis(7984) holds 7,984,000,000.
HostTime millis(std::int64_t ms) {
    return HostTime{ms * 1'000'000};
}

void pointerHistory() {
    ManualCaptureRunLoop runLoop;
    IdlePointer platform;
    CursorTracker tracker(runLoop, platform);
    std::int64_t ms = 0;
    // Both ends are included: 8001 samples, 1 ms apart, span exactly 8 seconds. The counter lives
    // outside the loop because the append test carries on from 8001.
    for (; ms <= 8000; ++ms)
        tracker.recordSample(SyntheticCursorKind::arrow, millis(ms), {double(ms % 1920), 500});
    std::printf("pointer history: %zu samples\n", tracker.sampleHistory().size());

    constexpr int queries = 100000;
    // Queries step by 1 ns from 7984 ms; the last, i = 99,999, falls between samples 7984 and
    // 7985. The remainder keeps times below the newest sample at 8000 ms, even with a larger query
    // count.
    const double recent = bench::bestSeconds(5, [&] {
        for (int i = 0; i < queries; ++i)
            bench::keep(
                tracker.interpolatedSample(HostTime{millis(7984).nanoseconds + i % 16'000'000}));
    });
    // These times lie between samples 1 and 2, at the far end of the history. They have to be
    // queried before the appends below, which move the window forward.
    const double oldest = bench::bestSeconds(5, [&] {
        for (int i = 0; i < 1000; ++i)
            bench::keep(tracker.interpolatedSample(HostTime{millis(1).nanoseconds + i}));
    });
    std::printf("interpolatedSample, frame of the last 16 ms: %.1f ns\n", recent / queries * 1e9);
    std::printf("interpolatedSample, 8 s back (whole history): %.1f us\n", oldest / 1000 * 1e6);

    constexpr int appends = 100000;
    // ms is captured by reference and not reset, so timestamps keep rising from one run to the
    // next.
    const double append = bench::bestSeconds(3, [&] {
        for (int i = 0; i < appends; ++i, ++ms)
            tracker.recordSample(SyntheticCursorKind::arrow, millis(ms), {double(ms % 1920), 500});
    });
    std::printf("recordSample with pruning, full window: %.1f ns (history %zu)\n",
                append / appends * 1e9, tracker.sampleHistory().size());
}

void keysAndScrollsAtTheirCaps() {
    ManualCaptureRunLoop runLoop;
    DirectTaps taps;
    KeyboardTracker keyboard(runLoop, taps);
    // The loops below call taps.callback directly, so the tracker has to have requested its tap
    // before the first event is sent.
    keyboard.startCapture();
    InputTapEvent key;
    key.type = inputEventKeyDown;
    key.flags = keyModifierCommand;
    key.integerFields[inputFieldKeyboardKeycode] = 8;
    key.unicodeString = u"c";
    // Filling the list is left out of the timing, so the measured key-downs start with it at its
    // cap.
    for (std::size_t i = 0; i < KeyboardTracker::maxCapturedEvents; ++i)
        taps.callback(key.type, key);
    constexpr int keyDowns = 20000;
    const double keySeconds = bench::bestSeconds(3, [&] {
        for (int i = 0; i < keyDowns; ++i) taps.callback(key.type, key);
    });
    std::printf("key-down with a shortcut label, lists full: %.1f ns (captured %zu)\n",
                keySeconds / keyDowns * 1e9, keyboard.capturedEvents().size());

    ScrollTracker scroll(runLoop, taps);
    // From here taps.callback leads to the scroll tracker, so the key-down timing has to be
    // finished by now.
    scroll.startCapture();
    InputTapEvent wheel;
    wheel.type = inputEventScrollWheel;
    wheel.integerFields = {{inputFieldScrollWheelDeltaAxis1, -1},
                           {inputFieldScrollWheelPointDeltaAxis1, -10}};
    for (std::size_t i = 0; i < ScrollTracker::maxCapturedEvents; ++i)
        taps.callback(wheel.type, wheel);
    constexpr int scrolls = 100000;
    const double scrollSeconds = bench::bestSeconds(3, [&] {
        for (int i = 0; i < scrolls; ++i) taps.callback(wheel.type, wheel);
    });
    std::printf("scroll event, list full: %.1f ns (captured %zu)\n", scrollSeconds / scrolls * 1e9,
                scroll.capturedEvents().size());
}

}  // namespace
}  // namespace vexelo

int main() {
    vexelo::pointerHistory();
    vexelo::keysAndScrollsAtTheirCaps();
}
