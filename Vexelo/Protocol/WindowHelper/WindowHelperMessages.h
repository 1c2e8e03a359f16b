#pragma once

// What crosses between the application and its window helper: the request, the replies and
// their parts, each one JSON object. The helper program is built from these same definitions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

// The application's bundle identifier followed by ".WindowResizeHelper"; the helper listens on
// a local socket of this name.
inline constexpr std::string_view windowResizeHelperServiceName =
    "com.kelvar.Vexelo.WindowResizeHelper";

// The three calls of the helper's interface, by the names the helper dispatches on.
inline constexpr std::string_view windowHelperRequestAccessibilityMethod =
    "requestAccessibilityAccessWithReply:";
inline constexpr std::string_view windowHelperResizeMethod = "resizeWindow:withReply:";
inline constexpr std::string_view windowHelperRevealMethod = "revealWindow:withReply:";

enum class WindowResizePreset { hd720p, fullHD1080p, portrait720p, maxPortrait9x16, square1080p };

template <>
struct EnumTraits<WindowResizePreset> {
    static constexpr std::string_view name = "WindowResizePreset";
    static constexpr EnumCase<WindowResizePreset> cases[] = {
        {WindowResizePreset::hd720p, "hd720p"},
        {WindowResizePreset::fullHD1080p, "fullHD1080p"},
        {WindowResizePreset::portrait720p, "portrait720p"},
        {WindowResizePreset::maxPortrait9x16, "maxPortrait9x16"},
        {WindowResizePreset::square1080p, "square1080p"},
    };
};

std::optional<WindowResizePreset> windowResizePresetFromRawValue(std::string_view raw);

enum class WindowResizeFailureCode {
    invalidRequest,
    helperUnavailable,
    accessibilityPermissionRequired,
    noAccessibleWindows,
    noMatchingWindow,
    ambiguousWindowMatch,
    windowNotResizable,
    couldNotReadWindowGeometry,
    resizeFailed,
    activationFailed,
};

template <>
struct EnumTraits<WindowResizeFailureCode> {
    using C = WindowResizeFailureCode;
    static constexpr std::string_view name = "WindowResizeFailureCode";
    static constexpr EnumCase<C> cases[] = {
        {C::invalidRequest, "invalidRequest"},
        {C::helperUnavailable, "helperUnavailable"},
        {C::accessibilityPermissionRequired, "accessibilityPermissionRequired"},
        {C::noAccessibleWindows, "noAccessibleWindows"},
        {C::noMatchingWindow, "noMatchingWindow"},
        {C::ambiguousWindowMatch, "ambiguousWindowMatch"},
        {C::windowNotResizable, "windowNotResizable"},
        {C::couldNotReadWindowGeometry, "couldNotReadWindowGeometry"},
        {C::resizeFailed, "resizeFailed"},
        {C::activationFailed, "activationFailed"},
    };
};

std::optional<WindowResizeFailureCode> windowResizeFailureCodeFromRawValue(std::string_view raw);

// Points.
struct WindowResizeSize {
    double width = 0;
    double height = 0;

    bool operator==(const WindowResizeSize&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowResizeSize fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

// Points, origin at the top-left of the primary display, y downwards.
struct WindowResizeRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const WindowResizeRect&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowResizeRect fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct WindowResizeRequest {
    std::uint32_t windowID = 0;
    std::int32_t pid = 0;
    std::string title;
    WindowResizeRect frame;
    WindowResizePreset preset = WindowResizePreset::hd720p;
    std::optional<WindowResizeRect> targetFrame;

    bool operator==(const WindowResizeRequest&) const = default;
    // The window id is an unsigned 32-bit number, which the field tables do not read, so this
    // record reads and writes its keys itself.
    static WindowResizeRequest fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct WindowResizeOutcome {
    WindowResizePreset preset = WindowResizePreset::hd720p;
    WindowResizeSize requestedSize;
    std::optional<WindowResizeRect> requestedFrame;
    WindowResizeRect appliedFrame;
    // For a preset the screen's work area could not hold: its own size, which the requested
    // size falls short of.
    std::optional<WindowResizeSize> presetSize;

    bool operator==(const WindowResizeOutcome&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowResizeOutcome fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;

    // Whether the window ended where it was asked to be, within 2 points each way.
    bool matchesRequest() const;
    // Whether it also has the preset's own size, where the screen made it aim at another.
    bool matchesPreset() const;
};

struct WindowResizeFailure {
    WindowResizeFailureCode code = WindowResizeFailureCode::invalidRequest;
    std::optional<std::string> debug;
    std::optional<std::int32_t> axErrorCode;
    bool runningUnderXcode = false;

    bool operator==(const WindowResizeFailure&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowResizeFailure fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct WindowResizeResponse {
    std::optional<WindowResizeOutcome> outcome;
    std::optional<WindowResizeFailure> failure;

    bool operator==(const WindowResizeResponse&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowResizeResponse fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct WindowHelperActionResponse {
    std::optional<WindowResizeFailure> failure;

    bool operator==(const WindowHelperActionResponse&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static WindowHelperActionResponse fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

// Compact, with every byte that is not UTF-8 written as U+FFFD: a failure may quote a request.
std::string windowHelperCompactText(const JSON& json);

// The compact text of a message, as the helper and the client send it. Throws EncodingError for
// a number that is not finite.
template <class T>
std::string windowHelperMessageText(const T& message) {
    return windowHelperCompactText(message.toJSON());
}

}  // namespace vexelo
