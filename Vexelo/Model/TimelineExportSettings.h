/*
 * Defines the choices an export is made with and ties them to their stored forms. Container,
 * codec, quality and preset pair their cases with strings through EnumTraits, while the frame rate
 * goes through its integer value in both directions. TimelineExportSettings gathers one of each
 * with an optional custom size and two subtitle switches, and its coding methods share one key
 * table.
 */
#pragma once

// The settings a project is exported with. The exporter turns the size preset into pixels and
// the quality into a bit rate; the model only keeps the choices.

#include <concepts>
#include <optional>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

enum class TimelineExportContainer { mov, mp4 };

// The string is spelled out apart from the enumerator, so the C++ name can change without touching
// the text. A new case needs a row here too; the compiler does not ask for it.
template <>
struct EnumTraits<TimelineExportContainer> {
    static constexpr std::string_view name = "TimelineExportContainer";
    static constexpr EnumCase<TimelineExportContainer> cases[] = {
        {TimelineExportContainer::mov, "mov"},
        {TimelineExportContainer::mp4, "mp4"},
    };
};

enum class TimelineExportCodec { h264, hevc };

template <>
struct EnumTraits<TimelineExportCodec> {
    static constexpr std::string_view name = "TimelineExportCodec";
    static constexpr EnumCase<TimelineExportCodec> cases[] = {
        {TimelineExportCodec::h264, "h264"},
        {TimelineExportCodec::hevc, "hevc"},
    };
};

// Integer-valued: the raw value is the frame rate and the JSON form is that number.
enum class TimelineExportFPS { fps24 = 24, fps30 = 30, fps60 = 60 };

// The way back is exportFPSFromRawValue, which has to accept each number this can return: fps30
// gives 30, and 30 gives fps30.
constexpr int rawValue(TimelineExportFPS fps) {
    return static_cast<int>(fps);
}

// Exactly 24, 30 and 60; nothing for any other rate.
constexpr std::optional<TimelineExportFPS> exportFPSFromRawValue(int raw) {
    switch (raw) {
        case 24:
            return TimelineExportFPS::fps24;
        case 30:
            return TimelineExportFPS::fps30;
        case 60:
            return TimelineExportFPS::fps60;
        // A rate added to the enum needs its own case above and an entry in allCases, or its
        // number is refused on reading.
        default:
            return std::nullopt;
    }
}

// Constrained to this one enum, which has no EnumTraits table here to list its cases from. The
// order is from slowest to fastest.
template <class E>
requires std::same_as<E, TimelineExportFPS> std::vector<E> allCases() {
    return {TimelineExportFPS::fps24, TimelineExportFPS::fps30, TimelineExportFPS::fps60};
}

// Matches the JSON form, which is a plain number and not a case name.
template <>
struct CodingTypeName<TimelineExportFPS> {
    static constexpr std::string_view value = "Int";
};

// A specialization has to be declared before its first use, so it stands here although the bodies
// are in the .cpp.
template <>
struct JSONCoder<TimelineExportFPS> {
    static TimelineExportFPS decode(const JSONReader& r);
    static JSON encode(TimelineExportFPS v);
};

enum class TimelineExportQuality { low, medium, high };

template <>
struct EnumTraits<TimelineExportQuality> {
    static constexpr std::string_view name = "TimelineExportQuality";
    static constexpr EnumCase<TimelineExportQuality> cases[] = {
        {TimelineExportQuality::low, "low"},
        {TimelineExportQuality::medium, "medium"},
        {TimelineExportQuality::high, "high"},
    };
};

// Only the choice is recorded: fixed1080x1920 has no width or height attached to it here, and
// custom relies on the two optional fields of the settings.
enum class TimelineExportResolutionPreset {
    source,
    aspect720p,
    aspect1080p,
    aspect1440p,
    aspect2160p,
    fixed1920x1080,
    fixed1280x720,
    fixed1080x1920,
    fixed720x1280,
    fixed1440x1080,
    fixed1080x1080,
    custom,
};

template <>
struct EnumTraits<TimelineExportResolutionPreset> {
    static constexpr std::string_view name = "TimelineExportResolutionPreset";
    static constexpr EnumCase<TimelineExportResolutionPreset> cases[] = {
        {TimelineExportResolutionPreset::source, "source"},
        {TimelineExportResolutionPreset::aspect720p, "aspect720p"},
        {TimelineExportResolutionPreset::aspect1080p, "aspect1080p"},
        {TimelineExportResolutionPreset::aspect1440p, "aspect1440p"},
        {TimelineExportResolutionPreset::aspect2160p, "aspect2160p"},
        {TimelineExportResolutionPreset::fixed1920x1080, "fixed1920x1080"},
        {TimelineExportResolutionPreset::fixed1280x720, "fixed1280x720"},
        {TimelineExportResolutionPreset::fixed1080x1920, "fixed1080x1920"},
        {TimelineExportResolutionPreset::fixed720x1280, "fixed720x1280"},
        {TimelineExportResolutionPreset::fixed1440x1080, "fixed1440x1080"},
        {TimelineExportResolutionPreset::fixed1080x1080, "fixed1080x1080"},
        {TimelineExportResolutionPreset::custom, "custom"},
    };
};

struct TimelineExportSettings {
    TimelineExportContainer container = TimelineExportContainer::mov;
    TimelineExportCodec codec = TimelineExportCodec::h264;
    TimelineExportFPS fps = TimelineExportFPS::fps60;
    TimelineExportQuality quality = TimelineExportQuality::medium;
    TimelineExportResolutionPreset resolutionPreset = TimelineExportResolutionPreset::source;
    // Pixels for the custom preset; kept as given, the exporter bounds them.
    std::optional<int> customWidth;
    // Either size may be absent without the other, and both can stay set while another preset is
    // chosen.
    std::optional<int> customHeight;
    bool burnsInSubtitles = true;
    bool writesSubtitleSidecar = false;

    // Covers the custom size even when the preset is not custom, so two settings that differ only
    // there are unequal.
    bool operator==(const TimelineExportSettings&) const = default;

    static const TimelineExportSettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineExportSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
