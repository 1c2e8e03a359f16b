#pragma once

// Reusable looks for annotations: a preset carries a kind's style without its content (texts,
// code, step number and label, a callout's arrow target). Presets live in a project and in the
// user's library; a project names at most one default preset per kind.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/Foundation/Coding.h"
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

    static auto codingFields() {
        using S = TimelineTitleCardPresetStyle;
        return std::tuple{required("fontFamily", &S::fontFamily),
                          required("fontSize", &S::fontSize),
                          required("fontWeight", &S::fontWeight),
                          required("textColor", &S::textColor),
                          required("backgroundColor", &S::backgroundColor),
                          required("backgroundOpacity", &S::backgroundOpacity),
                          required("cornerRadius", &S::cornerRadius),
                          required("paddingH", &S::paddingH),
                          required("paddingV", &S::paddingV)};
    }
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

    static auto codingFields() {
        using S = TimelineLowerThirdPresetStyle;
        return std::tuple{required("fontFamily", &S::fontFamily),
                          required("titleFontSize", &S::titleFontSize),
                          required("subtitleFontSize", &S::subtitleFontSize),
                          required("fontWeight", &S::fontWeight),
                          required("textColor", &S::textColor),
                          required("accentColor", &S::accentColor),
                          required("backgroundColor", &S::backgroundColor),
                          required("backgroundOpacity", &S::backgroundOpacity)};
    }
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

    static auto codingFields() {
        using S = TimelineCalloutPresetStyle;
        return std::tuple{required("fontFamily", &S::fontFamily),
                          required("fontSize", &S::fontSize),
                          required("fontWeight", &S::fontWeight),
                          required("textColor", &S::textColor),
                          required("backgroundColor", &S::backgroundColor),
                          required("backgroundOpacity", &S::backgroundOpacity),
                          required("cornerRadius", &S::cornerRadius),
                          required("lineWidth", &S::lineWidth),
                          required("lineColor", &S::lineColor)};
    }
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

    static auto codingFields() {
        using S = TimelineCodeSnippetPresetStyle;
        return std::tuple{required("fontFamily", &S::fontFamily),
                          required("fontSize", &S::fontSize),
                          required("textColor", &S::textColor),
                          required("backgroundColor", &S::backgroundColor),
                          required("backgroundOpacity", &S::backgroundOpacity),
                          required("cornerRadius", &S::cornerRadius),
                          required("paddingH", &S::paddingH),
                          required("paddingV", &S::paddingV)};
    }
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

    static auto codingFields() {
        using S = TimelineStepCounterPresetStyle;
        return std::tuple{required("fontFamily", &S::fontFamily),
                          required("fontSize", &S::fontSize),
                          required("numberFontSize", &S::numberFontSize),
                          required("fontWeight", &S::fontWeight),
                          required("textColor", &S::textColor),
                          required("accentColor", &S::accentColor),
                          required("backgroundColor", &S::backgroundColor),
                          required("backgroundOpacity", &S::backgroundOpacity)};
    }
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

    static auto codingFields() {
        using S = TimelineSpotlightPresetStyle;
        const SpotlightStyle& d = SpotlightStyle::defaultValue();
        return std::tuple{defaulted("shape", &S::shape, d.shape),
                          defaulted("dimColor", &S::dimColor, d.dimColor),
                          defaulted("dimOpacity", &S::dimOpacity, d.dimOpacity),
                          defaulted("width", &S::width, d.width),
                          defaulted("height", &S::height, d.height),
                          defaulted("feather", &S::feather, d.feather),
                          defaulted("cornerRadius", &S::cornerRadius, d.cornerRadius),
                          defaulted("strokeEnabled", &S::strokeEnabled, d.strokeEnabled),
                          defaulted("strokeColor", &S::strokeColor, d.strokeColor),
                          defaulted("strokeWidth", &S::strokeWidth, d.strokeWidth),
                          defaulted("strokeOpacity", &S::strokeOpacity, d.strokeOpacity)};
    }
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

    static auto codingFields() {
        using P = TimelineAnnotationPreset;
        return std::tuple{required("id", &P::id),
                          required("name", &P::name),
                          required("scope", &P::scope),
                          required("kind", &P::kind),
                          required("createdAt", &P::createdAt),
                          required("updatedAt", &P::updatedAt)};
    }
};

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

    static auto codingFields() {
        using D = TimelineAnnotationDefaultPresets;
        return std::tuple{optional("titleCardPresetID", &D::titleCardPresetID),
                          optional("lowerThirdPresetID", &D::lowerThirdPresetID),
                          optional("calloutPresetID", &D::calloutPresetID),
                          optional("codeSnippetPresetID", &D::codeSnippetPresetID),
                          optional("stepCounterPresetID", &D::stepCounterPresetID),
                          optional("spotlightPresetID", &D::spotlightPresetID)};
    }
};

}  // namespace vexelo
