#pragma once

// A browser event as the browser extensions post it and the telemetry sidecar stores it. The
// extensions own what goes into most values; the application checks only their JSON kinds and
// carries them unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// A rectangle as telemetry and agent messages carry it; all four numbers are required.
struct RectPayload {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const RectPayload&) const = default;

    static auto codingFields() {
        return std::tuple{required("x", &RectPayload::x), required("y", &RectPayload::y),
                          required("width", &RectPayload::width),
                          required("height", &RectPayload::height)};
    }
};

struct BrowserPagePayload {
    // Scheme included ("https://example.com").
    std::optional<std::string> origin;
    std::optional<std::string> path;
    std::optional<std::string> title;

    bool operator==(const BrowserPagePayload&) const = default;

    static auto codingFields() {
        using P = BrowserPagePayload;
        return std::tuple{optional("origin", &P::origin), optional("path", &P::path),
                          optional("title", &P::title)};
    }
};

// The viewport's size and the page window's DOM properties of the same names.
struct BrowserViewportPayload {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> devicePixelRatio;
    std::optional<double> scrollX;
    std::optional<double> scrollY;
    std::optional<double> screenX;
    std::optional<double> screenY;
    std::optional<double> outerWidth;
    std::optional<double> outerHeight;

    bool operator==(const BrowserViewportPayload&) const = default;

    static auto codingFields() {
        using P = BrowserViewportPayload;
        return std::tuple{optional("width", &P::width),
                          optional("height", &P::height),
                          optional("devicePixelRatio", &P::devicePixelRatio),
                          optional("scrollX", &P::scrollX),
                          optional("scrollY", &P::scrollY),
                          optional("screenX", &P::screenX),
                          optional("screenY", &P::screenY),
                          optional("outerWidth", &P::outerWidth),
                          optional("outerHeight", &P::outerHeight)};
    }
};

struct BrowserElementSnapshotPayload {
    std::optional<std::string> tagName;
    std::optional<std::string> semanticRole;
    std::optional<std::string> inputType;
    std::optional<std::string> labelHint;
    std::optional<RectPayload> bounds;
    std::optional<RectPayload> visibleBounds;
    std::optional<RectPayload> contextBounds;
    std::optional<RectPayload> contextVisibleBounds;
    std::optional<std::vector<std::string>> privacyFlags;
    std::optional<std::string> stateChange;

    bool operator==(const BrowserElementSnapshotPayload&) const = default;

    static auto codingFields() {
        using P = BrowserElementSnapshotPayload;
        return std::tuple{optional("tagName", &P::tagName),
                          optional("semanticRole", &P::semanticRole),
                          optional("inputType", &P::inputType),
                          optional("labelHint", &P::labelHint),
                          optional("bounds", &P::bounds),
                          optional("visibleBounds", &P::visibleBounds),
                          optional("contextBounds", &P::contextBounds),
                          optional("contextVisibleBounds", &P::contextVisibleBounds),
                          optional("privacyFlags", &P::privacyFlags),
                          optional("stateChange", &P::stateChange)};
    }
};

struct BrowserSelectionPayload {
    std::optional<RectPayload> bounds;
    std::optional<RectPayload> visibleBounds;
    std::optional<RectPayload> contextBounds;
    std::optional<RectPayload> contextVisibleBounds;
    std::optional<std::int64_t> lineCountEstimate;

    bool operator==(const BrowserSelectionPayload&) const = default;

    static auto codingFields() {
        using P = BrowserSelectionPayload;
        return std::tuple{optional("bounds", &P::bounds),
                          optional("visibleBounds", &P::visibleBounds),
                          optional("contextBounds", &P::contextBounds),
                          optional("contextVisibleBounds", &P::contextVisibleBounds),
                          optional("lineCountEstimate", &P::lineCountEstimate)};
    }
};

struct BrowserScrollPayload {
    std::optional<double> deltaX;
    std::optional<double> deltaY;

    bool operator==(const BrowserScrollPayload&) const = default;

    static auto codingFields() {
        using P = BrowserScrollPayload;
        return std::tuple{optional("deltaX", &P::deltaX), optional("deltaY", &P::deltaY)};
    }
};

struct BrowserTabPayload {
    std::optional<std::int64_t> id;
    std::optional<std::string> urlOrigin;
    std::optional<std::string> title;

    bool operator==(const BrowserTabPayload&) const = default;

    static auto codingFields() {
        using P = BrowserTabPayload;
        return std::tuple{optional("id", &P::id), optional("urlOrigin", &P::urlOrigin),
                          optional("title", &P::title)};
    }
};

struct BrowserRecordedEventPayload {
    // Never compared against anything; carried as sent.
    std::int64_t schemaVersion = 0;
    // "vexel.chrome" or "vexel.safari".
    std::string source;
    std::string type;
    // What happened; see BrowserEventKind. Any text is accepted.
    std::string eventType;
    std::optional<double> occurredAt;
    // Seconds since the recording started; set by the application while recording.
    std::optional<double> t;
    std::optional<BrowserPagePayload> page;
    std::optional<BrowserViewportPayload> viewport;
    std::optional<BrowserElementSnapshotPayload> element;
    std::optional<BrowserSelectionPayload> selection;
    std::optional<BrowserScrollPayload> scroll;
    std::optional<double> interactionWeight;
    std::optional<std::vector<std::string>> privacyFlags;
    std::optional<BrowserTabPayload> tab;

    bool operator==(const BrowserRecordedEventPayload&) const = default;

    static auto codingFields() {
        using P = BrowserRecordedEventPayload;
        return std::tuple{required("schemaVersion", &P::schemaVersion),
                          required("source", &P::source),
                          required("type", &P::type),
                          required("eventType", &P::eventType),
                          optional("occurredAt", &P::occurredAt),
                          optional("t", &P::t),
                          optional("page", &P::page),
                          optional("viewport", &P::viewport),
                          optional("element", &P::element),
                          optional("selection", &P::selection),
                          optional("scroll", &P::scroll),
                          optional("interactionWeight", &P::interactionWeight),
                          optional("privacyFlags", &P::privacyFlags),
                          optional("tab", &P::tab)};
    }

    // Any flag other than "formField", on the element or on the event, marks it sensitive.
    bool hasSensitivePrivacyFlags() const;
    // The page title, the element's label, the origin without its scheme, the capitalised event
    // type, or "Browser event", whichever comes first.
    std::string displayTitle() const;
    // Role, label and path joined by " · ", falling back to the origin or the raw event type.
    std::string detailSummary() const;
};

// The recognised event types; any other text is a custom kind.
enum class BrowserEventKind {
    pageReady,
    click,
    focus,
    input,
    selection,
    routeChange,
    scrollStop,
    modalOpen,
};

template <>
struct EnumTraits<BrowserEventKind> {
    static constexpr std::string_view name = "BrowserEventKind";
    static constexpr EnumCase<BrowserEventKind> cases[] = {
        {BrowserEventKind::pageReady, "pageReady"},
        {BrowserEventKind::click, "click"},
        {BrowserEventKind::focus, "focus"},
        {BrowserEventKind::input, "input"},
        {BrowserEventKind::selection, "selection"},
        {BrowserEventKind::routeChange, "routeChange"},
        {BrowserEventKind::scrollStop, "scrollStop"},
        {BrowserEventKind::modalOpen, "modalOpen"},
    };
};

// Exact, case-sensitive match of an event's "eventType"; nothing for any other text.
std::optional<BrowserEventKind> parseBrowserEventType(std::string_view eventType);

}  // namespace vexelo
