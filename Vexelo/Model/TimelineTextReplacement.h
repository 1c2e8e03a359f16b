#pragma once

// On-screen text replacements: a box over recorded text that shows other text, drawn in a style
// matching the recording and following the text while it moves.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"

namespace vexelo {

// The font choices of text replacements and of the subtitle style.
enum class TimelineTextReplacementFontFamily {
    system,
    rounded,
    monospaced,
    serif,
    sfProDisplay,
    sfProText,
    sfCompactDisplay,
    newYork,
    helveticaNeue,
    avenirNext,
    futura,
    gillSans,
    optima,
    didot,
    baskerville,
    georgia,
    palatino,
    timesNewRoman,
    menlo,
    courierNew,
    americanTypewriter,
    copperplate,
    impact,
    trebuchetMS,
    verdana,
    phosphate,
    chalkboardSE,
};

template <>
struct EnumTraits<TimelineTextReplacementFontFamily> {
    using F = TimelineTextReplacementFontFamily;
    static constexpr std::string_view name = "TimelineTextReplacementFontFamily";
    static constexpr EnumCase<F> cases[] = {
        {F::system, "system"},
        {F::rounded, "rounded"},
        {F::monospaced, "monospaced"},
        {F::serif, "serif"},
        {F::sfProDisplay, "sfProDisplay"},
        {F::sfProText, "sfProText"},
        {F::sfCompactDisplay, "sfCompactDisplay"},
        {F::newYork, "newYork"},
        {F::helveticaNeue, "helveticaNeue"},
        {F::avenirNext, "avenirNext"},
        {F::futura, "futura"},
        {F::gillSans, "gillSans"},
        {F::optima, "optima"},
        {F::didot, "didot"},
        {F::baskerville, "baskerville"},
        {F::georgia, "georgia"},
        {F::palatino, "palatino"},
        {F::timesNewRoman, "timesNewRoman"},
        {F::menlo, "menlo"},
        {F::courierNew, "courierNew"},
        {F::americanTypewriter, "americanTypewriter"},
        {F::copperplate, "copperplate"},
        {F::impact, "impact"},
        {F::trebuchetMS, "trebuchetMS"},
        {F::verdana, "verdana"},
        {F::phosphate, "phosphate"},
        {F::chalkboardSE, "chalkboardSE"},
    };
};

// TimelineTextReplacementFontFamily.displayName: the title in font menus.
std::string_view displayName(TimelineTextReplacementFontFamily family);

// TimelineTextReplacementFontFamily.fontFamilyName: the installed family the renderers ask for;
// nothing for the four designs of the system font.
std::optional<std::string_view> fontFamilyName(TimelineTextReplacementFontFamily family);

// A complete drawing style. Sizes are fractions of the output frame's height.
struct TimelineTextReplacementStyle {
    TimelineTextReplacementFontFamily fontFamily = TimelineTextReplacementFontFamily::system;
    double fontSize = 0;
    std::string fontWeight;
    TimelineRGBAColor textColor;
    TimelineRGBAColor backgroundColor;
    double backgroundOpacity = 0;
    double padding = 0;
    double cornerRadius = 0;

    bool operator==(const TimelineTextReplacementStyle&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTextReplacementStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The user's changes to a sampled style; an absent field keeps the sampled value.
struct TimelineTextReplacementStyleOverrides {
    std::optional<TimelineTextReplacementFontFamily> fontFamily;
    std::optional<double> fontSize;
    std::optional<std::string> fontWeight;
    std::optional<TimelineRGBAColor> textColor;
    std::optional<TimelineRGBAColor> backgroundColor;
    std::optional<double> backgroundOpacity;
    std::optional<double> padding;
    std::optional<double> cornerRadius;
    // Shift of the box, fractions of the frame's width and height.
    std::optional<double> offsetX;
    std::optional<double> offsetY;

    bool operator==(const TimelineTextReplacementStyleOverrides&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTextReplacementStyleOverrides fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One replacement over start…end of the project timeline.
struct TimelineTextReplacementOverlay {
    Uuid id;
    double start = 0;
    double end = 0;
    double representativeTime = 0;
    TimelineNormalizedRect region;
    std::optional<TimelineNormalizedRect> lockedRegion;
    std::optional<std::string> sourceText;
    std::string replacementText;
    TimelineTextReplacementStyle sampledStyle;
    TimelineTextReplacementStyleOverrides styleOverrides;
    CowArray<TimelineRedactionSample> samples;
    double confidence = 0;
    std::optional<std::string> userLabel;
    std::optional<double> anchorTime;
    std::optional<int> samplesSmoothingVersion;

    bool operator==(const TimelineTextReplacementOverlay&) const = default;

    // The title in lists and on the privacy lane.
    std::string displayTitle() const;
    // The sampled style with the overrides applied (the box offsets are not part of it).
    TimelineTextReplacementStyle effectiveStyle() const;
    // The region whose width and height the replacement box takes.
    TimelineNormalizedRect anchorRegion() const;
    std::optional<TimelineSampleTimeRange> sampleTimeRange() const {
        return redactionSampleTimeRange(samples);
    }

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTextReplacementOverlay fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
