#pragma once

// The style record of each annotation kind: its content (texts, code, step number) and its
// look. Text lengths are points of a 1920-pixel-wide frame; spotlight geometry is in fractions
// of the output frame.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineAnnotationFontWeight { regular, medium, semibold, bold, heavy };

template <>
struct EnumTraits<TimelineAnnotationFontWeight> {
    static constexpr std::string_view name = "TimelineAnnotationFontWeight";
    static constexpr EnumCase<TimelineAnnotationFontWeight> cases[] = {
        {TimelineAnnotationFontWeight::regular, "regular"},
        {TimelineAnnotationFontWeight::medium, "medium"},
        {TimelineAnnotationFontWeight::semibold, "semibold"},
        {TimelineAnnotationFontWeight::bold, "bold"},
        {TimelineAnnotationFontWeight::heavy, "heavy"},
    };
};

// The weight trait a font is built with for this weight.
double fontWeightTrait(TimelineAnnotationFontWeight weight);

enum class TimelineSpotlightShape { roundedRect, ellipse };

template <>
struct EnumTraits<TimelineSpotlightShape> {
    static constexpr std::string_view name = "TimelineSpotlightShape";
    static constexpr EnumCase<TimelineSpotlightShape> cases[] = {
        {TimelineSpotlightShape::roundedRect, "roundedRect"},
        {TimelineSpotlightShape::ellipse, "ellipse"},
    };
};

struct TitleCardStyle {
    std::string text;
    std::string fontFamily;
    double fontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;

    bool operator==(const TitleCardStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TitleCardStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct LowerThirdStyle {
    std::string title;
    std::string subtitle;
    std::string fontFamily;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor accentColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;

    bool operator==(const LowerThirdStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static LowerThirdStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct CalloutStyle {
    std::string text;
    std::string fontFamily;
    double fontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    // The point the arrow points at, in fractions of the output frame.
    double arrowTargetX = 0;
    double arrowTargetY = 0;
    double lineWidth = 0;
    TimelineRGBAColor lineColor;

    bool operator==(const CalloutStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static CalloutStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Code is drawn at the regular weight, so there is no weight field.
struct CodeSnippetStyle {
    std::string code;
    std::string fontFamily;
    double fontSize = 0;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double cornerRadius = 0;
    double paddingH = 0;
    double paddingV = 0;

    bool operator==(const CodeSnippetStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static CodeSnippetStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

struct StepCounterStyle {
    std::int64_t stepNumber = 0;
    std::string label;
    std::string fontFamily;
    double fontSize = 0;
    double numberFontSize = 0;
    TimelineAnnotationFontWeight fontWeight = TimelineAnnotationFontWeight::regular;
    TimelineRGBAColor textColor;
    TimelineRGBAColor accentColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;

    bool operator==(const StepCounterStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static StepCounterStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Dims the frame and leaves one area, centred on the annotation's position, lit. Every key is
// optional when read: a missing or null one comes from the default spotlight.
struct SpotlightStyle {
    TimelineSpotlightShape shape = TimelineSpotlightShape::roundedRect;
    TimelineRGBAColor dimColor;
    double dimOpacity = 0;
    double width = 0;
    double height = 0;
    double feather = 0;
    // Fraction of the lit area's shorter side; an ellipse ignores it.
    double cornerRadius = 0;
    bool strokeEnabled = false;
    TimelineRGBAColor strokeColor;
    double strokeWidth = 0;
    double strokeOpacity = 0;

    bool operator==(const SpotlightStyle&) const = default;

    // The look new spotlights start from and missing keys are read from.
    static const SpotlightStyle& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static SpotlightStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The families new annotations start with: DejaVu comes with nearly every Linux desktop, where
// the families of another platform would only fall back to some other font.
inline constexpr const char* annotationTextFontFamily = "DejaVu Sans";
inline constexpr const char* annotationCodeFontFamily = "DejaVu Sans Mono";

// The 22 families the font menu lists first, when installed.
extern const std::array<std::string_view, 22> preferredAnnotationFontFamilies;

// The installed preferred families in their fixed order, then every other installed family
// sorted by code point (upper case before lower case).
std::vector<std::string> orderedAnnotationFontFamilies(const std::vector<std::string>& installed);

// Where the font menu's list takes the installed families from. The application sets it at
// start-up, before the list is first read; the list is built once and never follows later
// installs or removals.
void setInstalledFontFamiliesSource(std::function<std::vector<std::string>()> source);

// The font menu of every text annotation, built once on first use.
const std::vector<std::string>& annotationFontFamilies();

}  // namespace vexelo
