#pragma once

// Subtitle cues, the one style every cue is drawn in with its named presets, and the
// project's watermark.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

namespace vexelo {

struct TimelineSubtitleSegment {
    Uuid id;
    double start = 0;
    double end = 0;
    // May hold several lines.
    std::string text;

    bool operator==(const TimelineSubtitleSegment&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineSubtitleSegment fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

enum class SubtitlePosition { bottom, center, top };

template <>
struct EnumTraits<SubtitlePosition> {
    static constexpr std::string_view name = "SubtitlePosition";
    static constexpr EnumCase<SubtitlePosition> cases[] = {
        {SubtitlePosition::bottom, "bottom"},
        {SubtitlePosition::center, "center"},
        {SubtitlePosition::top, "top"},
    };
};

struct SubtitleStyleSettings {
    TimelineTextReplacementFontFamily fontFamily = TimelineTextReplacementFontFamily::system;
    double fontSize = 32;
    // Renderers know "regular", "medium", "bold" and "heavy" in any case; others draw semibold.
    std::string fontWeight = "semibold";
    TimelineRGBAColor textColor{1, 1, 1, 1};
    bool backgroundEnabled = true;
    TimelineRGBAColor backgroundColor{0, 0, 0, 1};
    double backgroundOpacity = 0.65;
    SubtitlePosition position = SubtitlePosition::bottom;
    // Fraction of the frame height.
    double verticalOffset = 0;
    double backgroundPadding = 8;
    double cornerRadius = 6;
    // Fraction of the frame width.
    double maxWidth = 0.8;
    bool strokeEnabled = false;
    TimelineRGBAColor strokeColor{0, 0, 0, 1};
    double strokeWidth = 0;
    bool shadowEnabled = false;
    TimelineRGBAColor shadowColor{0, 0, 0, 1};
    double shadowRadius = 6;
    double shadowOpacity = 0.55;
    double shadowOffsetX = 0;
    double shadowOffsetY = 3;

    bool operator==(const SubtitleStyleSettings&) const = default;

    static const SubtitleStyleSettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static SubtitleStyleSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

enum class TimelineSubtitleStylePreset {
    clean,
    bold,
    karaoke,
    flashy,
    pop,
    shorts,
    highlight,
    minimal
};

template <>
struct EnumTraits<TimelineSubtitleStylePreset> {
    static constexpr std::string_view name = "TimelineSubtitleStylePreset";
    static constexpr EnumCase<TimelineSubtitleStylePreset> cases[] = {
        {TimelineSubtitleStylePreset::clean, "clean"},
        {TimelineSubtitleStylePreset::bold, "bold"},
        {TimelineSubtitleStylePreset::karaoke, "karaoke"},
        {TimelineSubtitleStylePreset::flashy, "flashy"},
        {TimelineSubtitleStylePreset::pop, "pop"},
        {TimelineSubtitleStylePreset::shorts, "shorts"},
        {TimelineSubtitleStylePreset::highlight, "highlight"},
        {TimelineSubtitleStylePreset::minimal, "minimal"},
    };
};

// The title the style picker and edit-plan summaries show.
std::string_view displayName(TimelineSubtitleStylePreset preset);

// The complete style a preset stands for; applying it replaces the whole project style.
SubtitleStyleSettings styleSettings(TimelineSubtitleStylePreset preset);

struct TimelineWatermarkSettings {
    bool isEnabled = false;
    // Inside the project package.
    std::optional<std::string> imageAssetPath;
    TimelineNormalizedRect frame{0.72, 0.06, 0.22, 0.12};
    double opacity = 0.8;

    bool operator==(const TimelineWatermarkSettings&) const = default;

    static const TimelineWatermarkSettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineWatermarkSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
