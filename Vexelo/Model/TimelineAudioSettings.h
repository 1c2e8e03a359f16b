#pragma once

// Audio clean-up and levelling settings of a project or of one track, the named presets that
// stand for complete settings values, and the project's background-music choice.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

struct TimelineBackgroundMusicCatalogIndex;

enum class AudioStereoMode { stereo, mono };

template <>
struct EnumTraits<AudioStereoMode> {
    static constexpr std::string_view name = "AudioStereoMode";
    static constexpr EnumCase<AudioStereoMode> cases[] = {
        {AudioStereoMode::stereo, "stereo"},
        {AudioStereoMode::mono, "mono"},
    };
};

enum class AudioDeHumFrequency { hz50, hz60 };

template <>
struct EnumTraits<AudioDeHumFrequency> {
    static constexpr std::string_view name = "AudioDeHumFrequency";
    static constexpr EnumCase<AudioDeHumFrequency> cases[] = {
        {AudioDeHumFrequency::hz50, "hz50"},
        {AudioDeHumFrequency::hz60, "hz60"},
    };
};

// Listed and matched in case order.
enum class AudioPreset { raw, podcastVoice, cleanVoiceover, screencast, interview };

template <>
struct EnumTraits<AudioPreset> {
    static constexpr std::string_view name = "AudioPreset";
    static constexpr EnumCase<AudioPreset> cases[] = {
        {AudioPreset::raw, "raw"},
        {AudioPreset::podcastVoice, "podcastVoice"},
        {AudioPreset::cleanVoiceover, "cleanVoiceover"},
        {AudioPreset::screencast, "screencast"},
        {AudioPreset::interview, "interview"},
    };
};

// The title on the preset cards and in plan summaries.
std::string_view displayTitle(AudioPreset preset);

// The record never clamps: the reducer and the project normalisation keep stored values in
// range, so a decoded or constructed value is taken as given.
struct TimelineAudioSettings {
    double masterVolume = 1.0;
    AudioStereoMode stereoMode = AudioStereoMode::stereo;
    bool loudnessNormEnabled = false;
    double targetLUFS = -16.0;
    bool noiseReductionEnabled = false;
    double noiseReductionAmount = 0.5;
    bool deHumEnabled = false;
    AudioDeHumFrequency deHumFrequency = AudioDeHumFrequency::hz60;
    bool deEssEnabled = false;
    double deEssAmount = 0.3;
    bool eqEnabled = false;
    double eqLowGain = 0;
    double eqMidGain = 0;
    double eqHighGain = 0;
    bool compressorEnabled = false;
    double compressorAmount = 0.3;

    bool operator==(const TimelineAudioSettings&) const = default;

    static const TimelineAudioSettings& defaultValue();

    static TimelineAudioSettings presetSettings(AudioPreset preset);

    // The first preset, in case order, equal to `settings` once its master volume is taken
    // over: the volume is a level, not part of the preset's sound.
    static std::optional<AudioPreset> matchingPreset(const TimelineAudioSettings& settings);

    // Every level into its interval (defined with the project normalisation).
    TimelineAudioSettings normalized() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineAudioSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The style only chooses which tracks are offered; music plays only once a track is chosen.
struct TimelineBackgroundMusicSelection {
    std::string styleID;
    std::optional<std::string> trackID;
    double volume = 0.18;

    bool operator==(const TimelineBackgroundMusicSelection&) const = default;

    // A style and track the catalogue knows, the volume into 0…1 (defined with the project
    // normalisation).
    TimelineBackgroundMusicSelection normalized(
        const TimelineBackgroundMusicCatalogIndex& catalog) const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicSelection fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
