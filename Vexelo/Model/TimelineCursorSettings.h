#pragma once

// The synthetic pointer and the keystroke overlay settings of a project. Every key is optional
// on reading (filled from the shared default) and always written; nothing is clamped here, the
// renderers limit the values they use.

#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineCursorSettings {
    bool syntheticCursorEnabled = true;
    double cursorScale = 1.5;
    bool cursorSmoothingEnabled = true;
    double cursorSmoothingAmount = 0.5;
    bool ringEnabled = false;
    // Lengths are pixels of an output whose shorter side is 720.
    double ringRadius = 24;
    double ringWidth = 3;
    TimelineRGBAColor ringColor{1, 1, 0.2, 0.85};
    bool clickPulseEnabled = true;
    double clickPulseMaxRadius = 60;
    TimelineRGBAColor clickPulseColor{1, 1, 0.2, 0.85};
    bool clickPressEnabled = true;
    double clickPressScale = 0.86;
    std::string clickSoundID = "vexel-click-001";
    bool hideWhenIdle = false;
    double idleTimeout = 2;

    bool operator==(const TimelineCursorSettings&) const = default;

    static const TimelineCursorSettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineCursorSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

enum class TimelineKeyboardOverlayPosition { top, bottom };

template <>
struct EnumTraits<TimelineKeyboardOverlayPosition> {
    static constexpr std::string_view name = "TimelineKeyboardOverlayPosition";
    static constexpr EnumCase<TimelineKeyboardOverlayPosition> cases[] = {
        {TimelineKeyboardOverlayPosition::top, "top"},
        {TimelineKeyboardOverlayPosition::bottom, "bottom"},
    };
};

enum class TimelineKeyboardOverlayDisplayMode { allKeys, shortcutsOnly };

template <>
struct EnumTraits<TimelineKeyboardOverlayDisplayMode> {
    static constexpr std::string_view name = "TimelineKeyboardOverlayDisplayMode";
    static constexpr EnumCase<TimelineKeyboardOverlayDisplayMode> cases[] = {
        {TimelineKeyboardOverlayDisplayMode::allKeys, "allKeys"},
        {TimelineKeyboardOverlayDisplayMode::shortcutsOnly, "shortcutsOnly"},
    };
};

struct TimelineKeyboardOverlaySettings {
    bool isEnabled = false;
    TimelineKeyboardOverlayPosition position = TimelineKeyboardOverlayPosition::bottom;
    TimelineKeyboardOverlayDisplayMode displayMode = TimelineKeyboardOverlayDisplayMode::allKeys;
    double displayDuration = 1.0;
    double scale = 1.0;
    double opacity = 0.92;

    bool operator==(const TimelineKeyboardOverlaySettings&) const = default;

    // What a new project starts with and what a missing key takes.
    static const TimelineKeyboardOverlaySettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineKeyboardOverlaySettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
