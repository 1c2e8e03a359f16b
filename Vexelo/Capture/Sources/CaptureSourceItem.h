#pragma once

// One display or application window that can be recorded, and its identity.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

enum class CaptureSourceKind { display, window };

// A display by its display number or a window by its window number.
struct CaptureSourceType {
    CaptureSourceKind kind = CaptureSourceKind::display;
    std::uint32_t number = 0;

    static CaptureSourceType display(std::uint32_t number) {
        return {CaptureSourceKind::display, number};
    }
    static CaptureSourceType window(std::uint32_t number) {
        return {CaptureSourceKind::window, number};
    }
    bool isWindow() const { return kind == CaptureSourceKind::window; }

    auto operator<=>(const CaptureSourceType&) const = default;
    void hashInto(Hasher& h) const {
        h.combine(kind);
        h.combine(number);
    }
};

// Points; origin top-left of the primary display for windows, the screen's own frame for
// displays.
struct CaptureSourceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CaptureSourceRect&) const = default;
    void hashInto(Hasher& h) const {
        h.combine(x);
        h.combine(y);
        h.combine(width);
        h.combine(height);
    }
};

struct CaptureSourceItem {
    CaptureSourceType id;
    std::string title;
    CaptureSourceRect frame;
    bool isOnScreen = true;
    std::optional<std::string> appName;
    std::optional<std::string> appBundleID;
    std::optional<std::int32_t> owningApplicationPID;

    bool operator==(const CaptureSourceItem&) const = default;
    void hashInto(Hasher& h) const {
        id.hashInto(h);
        h.combine(title);
        frame.hashInto(h);
        h.combine(isOnScreen);
        h.combine(appName);
        h.combine(appBundleID);
        h.combine(owningApplicationPID);
    }
};

}  // namespace vexelo

template <>
struct std::hash<vexelo::CaptureSourceType> {
    std::size_t operator()(const vexelo::CaptureSourceType& source) const noexcept {
        vexelo::Hasher h;
        source.hashInto(h);
        return h.finalize();
    }
};
