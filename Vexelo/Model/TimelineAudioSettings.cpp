/*
 * Maps the audio settings and the music choice to their saved keys, and translates between presets
 * and complete settings values. Each record lists its keys once in codingFields, and its reading,
 * writing, hashing and non-finite-number methods hand the whole record to shared field helpers.
 * The template is defined in this .cpp, so code elsewhere goes through those plain methods.
 * Presets are built on top of defaultValue, and matchingPreset finds a preset again by rebuilding
 * each one and comparing. The normalized methods return corrected copies and leave the original as
 * it was.
 */
#include "Vexelo/Model/TimelineAudioSettings.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

// Lists all sixteen fields of the struct. A new field needs an entry here as well: the defaulted
// == would compare it at once, but this table would not carry its key.
template <class Visit>
void TimelineAudioSettings::codingFields(Visit&& visit) {
    using S = TimelineAudioSettings;
    visit(lenient("masterVolume", &S::masterVolume), lenient("stereoMode", &S::stereoMode),
          lenient("loudnessNormEnabled", &S::loudnessNormEnabled),
          lenient("targetLUFS", &S::targetLUFS),
          lenient("noiseReductionEnabled", &S::noiseReductionEnabled),
          lenient("noiseReductionAmount", &S::noiseReductionAmount),
          lenient("deHumEnabled", &S::deHumEnabled), lenient("deHumFrequency", &S::deHumFrequency),
          lenient("deEssEnabled", &S::deEssEnabled), lenient("deEssAmount", &S::deEssAmount),
          lenient("eqEnabled", &S::eqEnabled), lenient("eqLowGain", &S::eqLowGain),
          lenient("eqMidGain", &S::eqMidGain), lenient("eqHighGain", &S::eqHighGain),
          lenient("compressorEnabled", &S::compressorEnabled),
          lenient("compressorAmount", &S::compressorAmount));
}

TimelineAudioSettings TimelineAudioSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAudioSettings>(r);
}
JSON TimelineAudioSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineAudioSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAudioSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAudioSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAudioSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineBackgroundMusicSelection::codingFields(Visit&& visit) {
    using S = TimelineBackgroundMusicSelection;
    // A selection has to name a style, while the track may be absent. The 0.18 repeats the
    // member's initialiser in the header, so change both together or a record read without a
    // volume will differ from a newly constructed one.
    visit(required("styleID", &S::styleID), optional("trackID", &S::trackID),
          defaulted("volume", &S::volume, 0.18));
}

TimelineBackgroundMusicSelection TimelineBackgroundMusicSelection::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicSelection>(r);
}
JSON TimelineBackgroundMusicSelection::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundMusicSelection::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineBackgroundMusicSelection::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineBackgroundMusicSelection::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineBackgroundMusicSelection::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// The text for people, separate from the coded case names: the case saved as "screencast" is shown
// as "Light Cleanup".
std::string_view displayTitle(AudioPreset preset) {
    switch (preset) {
        case AudioPreset::raw:
            return "Raw";
        case AudioPreset::podcastVoice:
            return "Podcast Voice";
        case AudioPreset::cleanVoiceover:
            return "Clean Voiceover";
        case AudioPreset::screencast:
            return "Light Cleanup";
        case AudioPreset::interview:
            return "Interview";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a case added later.
    return {};
}

// Built from the member initialisers on the first call and kept until the program ends, so the
// reference stays valid.
const TimelineAudioSettings& TimelineAudioSettings::defaultValue() {
    static const TimelineAudioSettings value{};
    return value;
}

// Each case states only its differences from the defaults. Interview, for example, turns noise
// reduction on and keeps the default amount of 0.5, so editing an initialiser in the header also
// changes the presets that rely on it.
TimelineAudioSettings TimelineAudioSettings::presetSettings(AudioPreset preset) {
    TimelineAudioSettings s = defaultValue();
    switch (preset) {
        case AudioPreset::raw:
            break;
        case AudioPreset::podcastVoice:
            s.stereoMode = AudioStereoMode::mono;
            s.loudnessNormEnabled = true;
            s.noiseReductionEnabled = true;
            s.noiseReductionAmount = 0.7;
            s.deHumEnabled = true;
            s.eqEnabled = true;
            s.eqHighGain = 3.0;
            s.compressorEnabled = true;
            s.compressorAmount = 0.5;
            break;
        case AudioPreset::cleanVoiceover:
            s.stereoMode = AudioStereoMode::mono;
            s.loudnessNormEnabled = true;
            s.noiseReductionEnabled = true;
            s.noiseReductionAmount = 0.8;
            s.deEssEnabled = true;
            s.deEssAmount = 0.6;
            s.eqEnabled = true;
            s.eqMidGain = 2.0;
            s.eqHighGain = 4.0;
            s.compressorEnabled = true;
            s.compressorAmount = 0.6;
            break;
        // Keeps the stereo default, and is the one preset with its own loudness target: -14 where
        // the others stay at -16.
        case AudioPreset::screencast:
            s.loudnessNormEnabled = true;
            s.targetLUFS = -14;
            s.noiseReductionEnabled = true;
            s.noiseReductionAmount = 0.4;
            s.compressorEnabled = true;
            break;
        case AudioPreset::interview:
            s.stereoMode = AudioStereoMode::mono;
            s.loudnessNormEnabled = true;
            s.noiseReductionEnabled = true;
            s.deHumEnabled = true;
            s.compressorEnabled = true;
            s.compressorAmount = 0.4;
            break;
    }
    return s;
}

// Compares every field exactly, including the amounts of stages that are switched off. Default
// settings with compressorAmount moved from 0.3 to 0.4 match nothing, even while the compressor is
// off.
std::optional<AudioPreset> TimelineAudioSettings::matchingPreset(
    const TimelineAudioSettings& settings) {
    for (AudioPreset preset : allCases<AudioPreset>()) {
        TimelineAudioSettings candidate = presetSettings(preset);
        // Podcast Voice settings at volume 1.5 therefore still match Podcast Voice. A NaN volume
        // matches no preset, because NaN is unequal to itself.
        candidate.masterVolume = settings.masterVolume;
        if (candidate == settings) return preset;
    }
    return std::nullopt;
}

// The switches, stereo mode and hum frequency pass through unchanged. A volume of 3 becomes 2 and
// a target of -30 becomes -24. The last argument is the fallback, which for the three amounts is 0
// and not the member default.
TimelineAudioSettings TimelineAudioSettings::normalized() const {
    TimelineAudioSettings s = *this;
    s.masterVolume = clampedOr(masterVolume, 0, 2, 1);
    s.targetLUFS = clampedOr(targetLUFS, -24, -6, -16);
    s.noiseReductionAmount = clampedOr(noiseReductionAmount, 0, 1, 0);
    s.deEssAmount = clampedOr(deEssAmount, 0, 1, 0);
    s.compressorAmount = clampedOr(compressorAmount, 0, 1, 0);
    s.eqLowGain = clampedOr(eqLowGain, -12, 12, 0);
    s.eqMidGain = clampedOr(eqMidGain, -12, 12, 0);
    s.eqHighGain = clampedOr(eqHighGain, -12, 12, 0);
    return s;
}

TimelineBackgroundMusicSelection TimelineBackgroundMusicSelection::normalized(
    const TimelineBackgroundMusicCatalogIndex& catalog) const {
    TimelineBackgroundMusicSelection s = *this;
    // Must come before the track check, which compares against the resolved style and not the
    // stored one.
    s.styleID = catalog.resolvedStyleID(styleID);
    s.volume = clampedOr(volume, 0, 1, 0);
    // A track is dropped if the catalogue lacks it or files it under another style. The style
    // stays, so the result is a valid selection with no music chosen.
    if (s.trackID) {
        auto track = catalog.trackStyleIDs.find(*s.trackID);
        if (track == catalog.trackStyleIDs.end() || track->second != s.styleID) s.trackID.reset();
    }
    return s;
}

}  // namespace vexelo
