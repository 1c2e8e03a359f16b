/*
 * Builds one sidecar value in memory, with each event computed from its loop index, so that runs
 * see the same events; only the session ID is random. hourOfTelemetry sets the header fields, then
 * fills one series after another, and calls benchBrowserEvent for each browser event. The timeline
 * tracks come last because they are derived from the sidecar as filled so far.
 */
#pragma once

// One hour of recorded telemetry as a sidecar holds it (216,000 pointer samples at 60 a second,
// 20,000 key presses, 50,000 scrolls in bursts, 1,200 clicks, context, editor and browser
// events): the fixture of the benchmarks that write, read and import a sidecar.

#include <cmath>
#include <string>
#include <vector>

#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo::bench {

inline BrowserRecordedEventPayload benchBrowserEvent(int i) {
    static const char* const types[] = {"click", "focus", "selection", "routeChange", "scrollStop"};
    BrowserRecordedEventPayload e;
    e.source = "vexel.chrome";
    e.type = "event";
    e.eventType = types[i % 5];
    // Spacing of 3.6 s starting at 1 s: the last of the 1,000 events, i = 999, falls at 3597.4 s,
    // just inside the recording's 3600 s.
    e.t = 1 + i * 3.6;
    e.page =
        BrowserPagePayload{"https://example.com", "/page/" + std::to_string(i % 17), std::nullopt};
    e.viewport = BrowserViewportPayload{1400, 900, 2, 0, 0, 100, 40, 1440, 1000};
    BrowserElementSnapshotPayload element;
    element.tagName = i % 3 == 0 ? "button" : "p";
    element.semanticRole = i % 3 == 0 ? std::optional<std::string>("button") : std::nullopt;
    element.labelHint = "Item " + std::to_string(i % 11);
    // The box moves over a grid of 7 by 5 places and stays inside the unit square: the largest x
    // is 0.7 and its right edge 0.78, the largest y is 0.6 and its lower edge 0.64.
    element.visibleBounds = RectPayload{0.1 + (i % 7) * 0.1, 0.2 + (i % 5) * 0.1, 0.08, 0.04};
    element.contextVisibleBounds = RectPayload{0.05, 0.15, 0.6, 0.3};
    e.element = element;
    // True for one event in five, where i % 5 is 2, so the other four types leave the selection
    // unset.
    if (e.eventType == "selection")
        e.selection = BrowserSelectionPayload{RectPayload{0.2, 0.3, 0.3, 0.05}, std::nullopt,
                                              std::nullopt, std::nullopt, 1 + i % 4};
    return e;
}

inline RecordingTelemetrySidecar hourOfTelemetry() {
    RecordingTelemetrySidecar s;
    s.createdAt = RecordingTelemetrySidecar::createdAtText(Date::fromUnixTime(1709647629.123));
    s.appVersion = "1.4.2";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 60;
    s.recordingDuration = 3600;
    s.captureSize = {2880, 1800};
    s.captureScreenFrame = RectPayload{0, 0, 1440, 900};
    s.captureSourceType = "display";
    s.captureSourceTitle = "Built-in Display";
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    s.cursorEnabled = true;
    // Irregular fractions, as real positions are: short decimals would flatter every printer.
    s.cursorSamples.reserve(216'000);
    // The sines keep both coordinates between 0.05 and 0.95. The third value repeats every 90
    // samples, or 1.5 s: 1.0 for the first 60, then a fall from 1.0 at step 60 through 0.5 at step
    // 75 to 1/30 at step 89.
    for (int i = 0; i < 216'000; ++i) {
        const double t = i / 60.0;
        s.cursorSamples.push_back(
            {t,
             {0.5 + 0.45 * std::sin(t * 0.37), 0.5 + 0.45 * std::cos(t * 0.23)},
             i % 90 < 60 ? 1.0 : (90 - i % 90) / 30.0,
             i % 7 == 0 ? std::optional(SyntheticCursorKind::ibeam) : std::nullopt});
    }
    s.keyEvents.reserve(20'000);
    // 20,000 presses 0.18 s apart end at 3599.82 s. Each tenth one is a shortcut with the flag
    // set; the others carry a single letter from A to Z.
    for (int i = 0; i < 20'000; ++i)
        s.keyEvents.push_back({i * 0.18, static_cast<std::uint16_t>(i % 128),
                               i % 10 == 0 ? "\u2318S" : std::string(1, char('A' + i % 26)),
                               i % 10 == 0});
    // The two remainders differ in period, so the clicks visit 36 places before they repeat; the
    // last click is at 3598 s.
    for (int i = 0; i < 1'200; ++i)
        s.clickEvents.push_back({1 + i * 3.0, {0.3 + (i % 9) * 0.05, 0.4 + (i % 4) * 0.1}});
    std::vector<ScrollEventPayload> scrolls;
    scrolls.reserve(50'000);
    for (int i = 0; i < 50'000; ++i)
        // Bursts of one second every 7.2 s, so that clicks fall between them.
        scrolls.push_back({(i / 50) * 7.2 + (i % 50) * 0.02, 0, (i % 5) - 2, 0.0, -1.5, true,
                           i % 50 == 49 ? 8 : 0, 0});
    s.scrollEvents = std::move(scrolls);
    for (int i = 0; i < 360; ++i)
        s.contextEvents.push_back({i * 10.0, std::nullopt, i % 2 ? "Chromium" : "Code",
                                   i % 2 ? "browser" : "ide", std::string("Window")});
    std::vector<IDERecordedEventPayload> editor(7'200);
    // Each third event, beginning with the first, is a selection. The selected end line runs from
    // 10 to 21, so it is never before the start line.
    for (int i = 0; i < 7'200; ++i) {
        editor[i].t = i * 0.5;
        editor[i].type = i % 3 ? "cursorMove" : "selection";
        editor[i].language = "cpp";
        editor[i].functionName = "main";
        editor[i].selectedStartLine = 10;
        editor[i].selectedEndLine = 10 + i % 12;
        editor[i].isFocused = true;
    }
    s.ideEvents = std::move(editor);
    std::vector<BrowserRecordedEventPayload> browser;
    for (int i = 0; i < 1'000; ++i) browser.push_back(benchBrowserEvent(i));
    s.browserEvents = std::move(browser);
    // Has to stay after all the series above: the call is given the sidecar as it stands, and
    // events added later would not be there for it to see.
    s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
    return s;
}

}  // namespace vexelo::bench
