#pragma once

// Reusable looks for annotations: a preset carries a kind's style without its content (texts,
// code, step number and label, a callout's arrow target). Presets live in a project and in the
// user's library; a project names at most one default preset per kind.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowPacking.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"

namespace vexelo {

enum class TimelineAnnotationPresetScope { project, library };

template <>
struct EnumTraits<TimelineAnnotationPresetScope> {
    static constexpr std::string_view name = "TimelineAnnotationPresetScope";
    static constexpr EnumCase<TimelineAnnotationPresetScope> cases[] = {
        {TimelineAnnotationPresetScope::project, "project"},
        {TimelineAnnotationPresetScope::library, "library"},
    };
};

// Names an annotation kind where no style is needed (defaults, the set-default command).
enum class TimelineAnnotationPresetCategory {
    titleCard,
    lowerThird,
    callout,
    codeSnippet,
    stepCounter,
    spotlight,
};

template <>
struct EnumTraits<TimelineAnnotationPresetCategory> {
    static constexpr std::string_view name = "TimelineAnnotationPresetCategory";
    static constexpr EnumCase<TimelineAnnotationPresetCategory> cases[] = {
        {TimelineAnnotationPresetCategory::titleCard, "titleCard"},
        {TimelineAnnotationPresetCategory::lowerThird, "lowerThird"},
        {TimelineAnnotationPresetCategory::callout, "callout"},
        {TimelineAnnotationPresetCategory::codeSnippet, "codeSnippet"},
        {TimelineAnnotationPresetCategory::stepCounter, "stepCounter"},
        {TimelineAnnotationPresetCategory::spotlight, "spotlight"},
    };
};

struct TimelineTitleCardPresetStyle {
    std::string fontFamily;
    double fontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;

    bool operator==(const TimelineTitleCardPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTitleCardPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineLowerThirdPresetStyle {
    std::string fontFamily;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor accentColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;

    bool operator==(const TimelineLowerThirdPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineLowerThirdPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineCalloutPresetStyle {
    std::string fontFamily;
    double fontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    double lineWidth = 0;
    TimelineRGBAColor lineColor;

    bool operator==(const TimelineCalloutPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineCalloutPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineCodeSnippetPresetStyle {
    std::string fontFamily;
    double fontSize = 0;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;

    bool operator==(const TimelineCodeSnippetPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineCodeSnippetPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct TimelineStepCounterPresetStyle {
    std::string fontFamily;
    double fontSize = 0;
    double numberFontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor accentColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;

    bool operator==(const TimelineStepCounterPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineStepCounterPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The whole spotlight style; read like SpotlightStyle, a missing or null key from its default.
struct TimelineSpotlightPresetStyle {
    TimelineSpotlightShape shape = TimelineSpotlightShape::roundedRect;
    TimelineRGBAColor dimColor;
    double dimOpacity = 0;
    double width = 0;
    double height = 0;
    double feather = 0;
    double cornerRadius = 0;
    bool strokeEnabled = false;
    TimelineRGBAColor strokeColor;
    double strokeWidth = 0;
    double strokeOpacity = 0;

    bool operator==(const TimelineSpotlightPresetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineSpotlightPresetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One of six cases, each carrying its preset style; same case order as TimelineAnnotationKind.
struct TimelineAnnotationPresetKind {
    std::variant<TimelineTitleCardPresetStyle, TimelineLowerThirdPresetStyle,
                 TimelineCalloutPresetStyle, TimelineCodeSnippetPresetStyle,
                 TimelineStepCounterPresetStyle, TimelineSpotlightPresetStyle>
        value;

    bool operator==(const TimelineAnnotationPresetKind&) const = default;

    TimelineAnnotationPresetCategory category() const;

    // The annotation's kind with this look put in and its content kept; nothing when the
    // annotation is of another kind (no conversion between kinds).
    std::optional<TimelineAnnotationKind> applyingStyle(const TimelineAnnotationKind& kind) const;

    static TimelineAnnotationPresetKind fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct TimelineAnnotationPreset {
    Uuid id;
    std::string name;
    // The list the preset belongs to; update and delete are routed by it.
    TimelineAnnotationPresetScope scope = TimelineAnnotationPresetScope::project;
    TimelineAnnotationPresetKind kind;
    Date createdAt;
    // Lists are kept latest first by this.
    Date updatedAt;

    bool operator==(const TimelineAnnotationPreset&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAnnotationPreset fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// A project can hold thousands of presets, which no edit re-times: an undo snapshot shares
// every one that an edit left alone (see CowPacking.h).
template <>
struct CowPacking<TimelineAnnotationPreset> : CowFieldPacking<> {};

// Orders a preset list latest `updatedAt` first; presets updated at the same time keep their
// order.
void sortAnnotationPresetsLatestFirst(std::vector<TimelineAnnotationPreset>& presets);

// A project's default preset per kind; a present id names a preset of the project's own list
// of that kind, never a library preset.
struct TimelineAnnotationDefaultPresets {
    std::optional<Uuid> titleCardPresetID;
    std::optional<Uuid> lowerThirdPresetID;
    std::optional<Uuid> calloutPresetID;
    std::optional<Uuid> codeSnippetPresetID;
    std::optional<Uuid> stepCounterPresetID;
    std::optional<Uuid> spotlightPresetID;

    bool operator==(const TimelineAnnotationDefaultPresets&) const = default;

    // No default for any kind; what a new project starts with.
    static const TimelineAnnotationDefaultPresets& empty();
    static const TimelineAnnotationDefaultPresets& defaultValue() { return empty(); }

    std::optional<Uuid> presetID(TimelineAnnotationPresetCategory category) const;
    // Sets (or, with no id, clears) the default of one kind; the others stay.
    void setPresetID(std::optional<Uuid> id, TimelineAnnotationPresetCategory category);
    bool isEmpty() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAnnotationDefaultPresets fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
