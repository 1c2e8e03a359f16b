#pragma once

// A browser event as the browser extensions post it and the telemetry sidecar stores it. The
// extensions own what goes into most values; the application checks only their JSON kinds and
// carries them unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"

namespace vexelo {

// A rectangle as telemetry and agent messages carry it; all four numbers are required.
struct RectPayload {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const RectPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static RectPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct BrowserPagePayload {
    // Scheme included ("https://example.com").
    std::optional<std::string> origin;
    std::optional<std::string> path;
    std::optional<std::string> title;

    bool operator==(const BrowserPagePayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserPagePayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserViewportPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserElementSnapshotPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct BrowserSelectionPayload {
    std::optional<RectPayload> bounds;
    std::optional<RectPayload> visibleBounds;
    std::optional<RectPayload> contextBounds;
    std::optional<RectPayload> contextVisibleBounds;
    std::optional<std::int64_t> lineCountEstimate;

    bool operator==(const BrowserSelectionPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserSelectionPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct BrowserScrollPayload {
    std::optional<double> deltaX;
    std::optional<double> deltaY;

    bool operator==(const BrowserScrollPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserScrollPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct BrowserTabPayload {
    std::optional<std::int64_t> id;
    std::optional<std::string> urlOrigin;
    std::optional<std::string> title;

    bool operator==(const BrowserTabPayload&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserTabPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static BrowserRecordedEventPayload fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();

    // Any flag other than "formField", on the element or on the event, marks it sensitive.
    bool hasSensitivePrivacyFlags() const;
    // The page title, the element's label, the origin without its scheme, the capitalised event
    // type, or "Browser event", whichever comes first.
    std::string displayTitle() const;
    // Role, label and path joined by " · ", falling back to the origin or the raw event type.
    std::string detailSummary() const;
};

// An undo snapshot's browser events share every event a ripple cut only moved; the times apart.
template <>
struct CowPacking<BrowserRecordedEventPayload> {
    using Times = std::optional<double>;
    static Times times(const BrowserRecordedEventPayload& event) { return event.t; }
    static void setTimes(BrowserRecordedEventPayload& event, const Times& t) { event.t = t; }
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
