#pragma once

// What was captured about the user's input while a recording ran, placed on the project
// timeline. Positions are fractions of the captured area (0…1, y downward), already clamped by
// the recorder; times are seconds. Decoding never sorts, clamps or checks ranges.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

// A weighted point of screen activity; automatic zoom planning looks for the action in these.
struct TimelineActivityPoint {
    Uuid id;
    double t = 0;
    double x = 0;
    double y = 0;
    double weight = 0;
    // An open set of short tags ("click", "cursor", "typing", "browserClick" …).
    std::string source;

    bool operator==(const TimelineActivityPoint&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineActivityPoint fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One key press. `combo` is the modifier symbols (⌃⌥⇧⌘) followed by the upper-cased characters.
struct TimelineKeystrokeEvent {
    Uuid id;
    double t = 0;
    std::uint16_t keyCode = 0;
    std::string combo;
    bool hasModifiers = false;

    bool operator==(const TimelineKeystrokeEvent&) const = default;

    // Custom-coded: the key code must fit 16 bits unsigned.
    static TimelineKeystrokeEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The front application or its window changed.
struct TimelineContextEvent {
    Uuid id;
    double t = 0;
    std::optional<std::string> appBundleID;
    std::string appName;
    // "ide", "terminal", "browser" or "other" from the recorder; any text is kept.
    std::string appCategory;
    std::optional<std::string> windowTitle;

    bool operator==(const TimelineContextEvent&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineContextEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The pointer at one instant; at most one every 1/60 s.
struct TimelineCursorSample {
    double t = 0;
    double x = 0;
    double y = 0;
    // 1 while the pointer is in use, falling to 0 once it has been still for 1.5 s.
    double activity = 0;
    SyntheticCursorKind kind = SyntheticCursorKind::arrow;
    // True when the pointer lay outside the recorded source (x and y then hold its edge): no
    // pointer is drawn. Absent inside, so files of pointers that stayed inside read the same.
    std::optional<bool> outsideCapture;

    bool operator==(const TimelineCursorSample&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineCursorSample fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// A press of the left or right mouse button.
struct TimelineClickEvent {
    double t = 0;
    double x = 0;
    double y = 0;

    bool operator==(const TimelineClickEvent&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineClickEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One scroll-wheel or trackpad event with the platform event's values and signs. The two phase
// integers are carried along unchanged; nothing names or validates them.
struct TimelineScrollEvent {
    Uuid id;
    double t = 0;
    std::int64_t deltaXLines = 0;
    std::int64_t deltaYLines = 0;
    double deltaXPoints = 0;
    double deltaYPoints = 0;
    bool isContinuous = false;
    std::int64_t phaseRaw = 0;
    std::int64_t momentumPhaseRaw = 0;

    bool operator==(const TimelineScrollEvent&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineScrollEvent fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// A range of the pointer visibility lane that forces the synthetic pointer hidden or shown.
struct TimelineCursorVisibilitySegment {
    Uuid id;
    double start = 0;
    double end = 0;
    // false: shown inside the range, overriding an earlier segment that hides it.
    bool hidesCursor = false;

    bool operator==(const TimelineCursorVisibilitySegment&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineCursorVisibilitySegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Whether the segments hide the pointer at `t`: a segment covers start ≤ t ≤ end, and of the
// segments covering `t` the one latest in the array decides; a time no segment covers is not
// hidden.
bool cursorHiddenBySegments(std::span<const TimelineCursorVisibilitySegment> segments, double t);

}  // namespace vexelo
