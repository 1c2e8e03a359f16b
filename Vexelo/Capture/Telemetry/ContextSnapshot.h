#pragma once

// What surrounded one captured frame: the capture engine builds one per sampled frame for its
// zoom focus and discards it afterwards, so it has no equality and no coding.

#include <optional>
#include <string>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/MediaTime.h"
#include "Vexelo/Model/IDEState.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class AppCategory { ide, terminal, browser, other };

template <>
struct EnumTraits<AppCategory> {
    static constexpr std::string_view name = "AppCategory";
    static constexpr EnumCase<AppCategory> cases[] = {
        {AppCategory::ide, "ide"},
        {AppCategory::terminal, "terminal"},
        {AppCategory::browser, "browser"},
        {AppCategory::other, "other"},
    };
};

struct AppInfo {
    std::optional<std::string> bundleIdentifier;
    std::string name;
    AppCategory category = AppCategory::other;
};

// An element the accessibility tree reports under the pointer.
struct AXElementInfo {
    std::string role;
    std::optional<std::string> label;
    CanvasRect frame;
    float confidence = 0;
};

struct ContextSnapshot {
    MediaTime timestamp;
    CanvasPoint cursorPosition;
    // The capture engine leaves it absent.
    std::optional<AXElementInfo> axElement;
    // The IDE bridge's recent editor state; absent when there is none.
    std::optional<IDEState> ideState;
    AppInfo frontmostApp;
};

}  // namespace vexelo
