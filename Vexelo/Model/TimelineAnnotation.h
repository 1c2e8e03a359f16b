#pragma once

// One overlay of the overlays lane: which kind with its style, when, where, how it enters and
// leaves, its stacking order and, for generated ones, where it came from.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"

namespace vexelo {

struct TimelineAnnotationPresetKind;

// One of six cases, each carrying its style; the variant's index is the case index.
struct TimelineAnnotationKind {
    std::variant<TitleCardStyle, LowerThirdStyle, CalloutStyle, CodeSnippetStyle, StepCounterStyle,
                 SpotlightStyle>
        value;

    bool operator==(const TimelineAnnotationKind&) const = default;

    // The look of this kind without its content (defined with the presets; include
    // "Vexelo/Model/TimelineAnnotationPreset.h" to call it).
    TimelineAnnotationPresetKind presetKind() const;

    static TimelineAnnotationKind fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

enum class TimelineAnnotationAnchor {
    topLeft,
    top,
    topRight,
    left,
    center,
    right,
    bottomLeft,
    bottom,
    bottomRight,
};

template <>
struct EnumTraits<TimelineAnnotationAnchor> {
    static constexpr std::string_view name = "TimelineAnnotationAnchor";
    static constexpr EnumCase<TimelineAnnotationAnchor> cases[] = {
        {TimelineAnnotationAnchor::topLeft, "topLeft"},
        {TimelineAnnotationAnchor::top, "top"},
        {TimelineAnnotationAnchor::topRight, "topRight"},
        {TimelineAnnotationAnchor::left, "left"},
        {TimelineAnnotationAnchor::center, "center"},
        {TimelineAnnotationAnchor::right, "right"},
        {TimelineAnnotationAnchor::bottomLeft, "bottomLeft"},
        {TimelineAnnotationAnchor::bottom, "bottom"},
        {TimelineAnnotationAnchor::bottomRight, "bottomRight"},
    };
};

struct TimelineAnnotationPoint {
    double x = 0;
    double y = 0;

    bool operator==(const TimelineAnnotationPoint&) const = default;
};

// The anchor's point of the annotation's box, in fractions of the box from its top-left corner.
TimelineAnnotationPoint unitPoint(TimelineAnnotationAnchor anchor);

struct TimelineAnnotationPosition {
    // The anchor point in fractions of the output frame, y downwards; not clamped.
    double x = 0;
    double y = 0;
    TimelineAnnotationAnchor anchor = TimelineAnnotationAnchor::topLeft;

    bool operator==(const TimelineAnnotationPosition&) const = default;

    // Top-left corner of a box of boxWidth × boxHeight placed so that its anchor point lands
    // on (x·frameWidth, y·frameHeight), before any animation offset.
    TimelineAnnotationPoint boxOrigin(double frameWidth, double frameHeight, double boxWidth,
                                      double boxHeight) const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAnnotationPosition fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Marks annotations the application generated; regeneration replaces only those the user has
// not edited.
struct TimelineAnnotationGenerationProvenance {
    std::int64_t version = 0;
    std::string targetKey;
    bool isUserEdited = false;

    bool operator==(const TimelineAnnotationGenerationProvenance&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAnnotationGenerationProvenance fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineAnnotation {
    Uuid id;
    TimelineAnnotationKind kind;
    double startTime = 0;
    double endTime = 0;
    TimelineAnnotationPosition position;
    TimelineAnnotationAnimation entranceAnimation;
    TimelineAnnotationAnimation exitAnimation;
    // Overlays draw in ascending zOrder, ties by startTime: higher lies in front.
    std::int64_t zOrder = 0;
    std::optional<TimelineAnnotationGenerationProvenance> generationProvenance;

    bool operator==(const TimelineAnnotation&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAnnotation fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
