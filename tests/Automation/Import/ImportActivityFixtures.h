/*
 * Turns a few numbers into telemetry payloads, so that a test can write a recording as a short
 * table. The small builders set the fields that matter to the tests and leave the others at the
 * payload's defaults. The browser builders stack: buttonClick makes an element with elementWith
 * and hands it to browserEvent, which adds the viewport and the page. They share no state.
 */
#pragma once

// Small telemetry tables for the activity, browser target, zoom and spotlight tests.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"

namespace vexelo::ImportActivityFixtures {

// The default activity of 0 gives a sample that other events can take their position from but that
// makes no cursor point of its own; the point tests put that limit at 0.4.
inline CursorSamplePayload pointerSample(double t, double x, double y, double activity = 0) {
    return CursorSamplePayload{t, PointPayload{x, y}, activity, std::nullopt};
}

inline ClickEventPayload clickAt(double t, double x, double y) {
    return ClickEventPayload{t, PointPayload{x, y}};
}

inline KeyEventPayload keyAt(double t) {
    KeyEventPayload key;
    key.t = t;
    key.combo = "A";
    return key;
}

// With phaseRaw 0 no phase bit is set, so only the time between events decides where a gesture
// ends.
inline ScrollEventPayload scrollAt(double t, std::int64_t phaseRaw = 0) {
    ScrollEventPayload scroll;
    scroll.t = t;
    scroll.deltaYLines = 1;
    scroll.phaseRaw = phaseRaw;
    return scroll;
}

inline ContextEventPayload contextAt(double t, std::string category, std::string appName = "App",
                                     std::optional<std::string> windowTitle = std::nullopt) {
    ContextEventPayload context;
    context.t = t;
    context.appName = std::move(appName);
    context.appCategory = std::move(category);
    context.windowTitle = std::move(windowTitle);
    return context;
}

// A capture of 1000 × 1000 points at the origin, and a browser viewport of the same size whose
// content starts at its top: viewport fractions equal frame fractions.
inline RectPayload wholeScreenFrame() {
    return RectPayload{0, 0, 1000, 1000};
}

inline BrowserViewportPayload wholeScreenViewport() {
    BrowserViewportPayload viewport;
    viewport.width = 1000;
    viewport.height = 1000;
    viewport.screenX = 0;
    viewport.screenY = 0;
    // The same as height, so the room for toolbars, outerHeight minus height, is 0 points.
    viewport.outerHeight = 1000;
    return viewport;
}

// The bounds are fractions of the viewport: {0.25, 0.25, 0.5, 0.5} has its centre at 0.5, 0.5.
inline BrowserElementSnapshotPayload elementWith(std::optional<std::string> tag,
                                                 std::optional<std::string> role,
                                                 std::optional<RectPayload> visibleBounds) {
    BrowserElementSnapshotPayload element;
    element.tagName = std::move(tag);
    element.semanticRole = std::move(role);
    element.visibleBounds = visibleBounds;
    return element;
}

// t may be empty, for an event that carries no time, and withViewport = false leaves the viewport
// unset.
inline BrowserRecordedEventPayload browserEvent(
    std::string eventType, std::optional<double> t,
    std::optional<BrowserElementSnapshotPayload> element, bool withViewport = true) {
    BrowserRecordedEventPayload event;
    event.source = "vexel.chrome";
    event.type = "event";
    event.eventType = std::move(eventType);
    event.t = t;
    event.element = std::move(element);
    if (withViewport) event.viewport = wholeScreenViewport();
    event.page = BrowserPagePayload{"https://example.com", "/checkout", std::nullopt};
    return event;
}

inline BrowserRecordedEventPayload buttonClick(double t, RectPayload bounds,
                                               std::optional<std::string> label = "Save") {
    auto element = elementWith("button", "button", bounds);
    element.labelHint = std::move(label);
    return browserEvent("click", t, element);
}

}  // namespace vexelo::ImportActivityFixtures
