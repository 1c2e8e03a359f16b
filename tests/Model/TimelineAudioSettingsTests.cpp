/*
 * Checks the timeline audio settings, their presets and the background music selection: defaults,
 * JSON form, equality and hashing. Settings are decoded on top of a default value, so a short JSON
 * text can stand for a full record. The preset table builds on this: each preset is written as its
 * changes, decoded, compared with presetSettings and passed to matchingPreset, which must lead
 * back to the same preset. The music selection is stricter, as it cannot be read without a style
 * ID.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Model/TimelineAudioSettings.h"

namespace vexelo {
namespace {

DecodingError::Kind decodingErrorKind(const std::string& text) {
    try {
        decodeJSONText<TimelineAudioSettings>(text);
    } catch (const DecodingError& e) {
        return e.kind;
    }
    ADD_FAILURE() << "decoded: " << text;
    // Only satisfies the return type. The failure recorded above still fails the test, even where
    // the caller expects dataCorrupted.
    return DecodingError::Kind::dataCorrupted;
}

TEST(TimelineAudioSettings, DefaultValue) {
    const auto& d = TimelineAudioSettings::defaultValue();
    EXPECT_EQ(d.masterVolume, 1.0);
    EXPECT_EQ(d.stereoMode, AudioStereoMode::stereo);
    EXPECT_FALSE(d.loudnessNormEnabled);
    EXPECT_EQ(d.targetLUFS, -16.0);
    EXPECT_FALSE(d.noiseReductionEnabled);
    // Amounts have defaults of their own although their switches are off. They matter even then,
    // because matchingPreset compares them.
    EXPECT_EQ(d.noiseReductionAmount, 0.5);
    EXPECT_FALSE(d.deHumEnabled);
    EXPECT_EQ(d.deHumFrequency, AudioDeHumFrequency::hz60);
    EXPECT_FALSE(d.deEssEnabled);
    EXPECT_EQ(d.deEssAmount, 0.3);
    EXPECT_FALSE(d.eqEnabled);
    EXPECT_EQ(d.eqLowGain, 0);
    EXPECT_EQ(d.eqMidGain, 0);
    EXPECT_EQ(d.eqHighGain, 0);
    EXPECT_FALSE(d.compressorEnabled);
    EXPECT_EQ(d.compressorAmount, 0.3);
    // Both calls must return the same shared object.
    EXPECT_EQ(&d, &TimelineAudioSettings::defaultValue());
}

TEST(TimelineAudioSettings, MissingAndNullKeysTakeTheDefault) {
    EXPECT_EQ(decodeJSONText<TimelineAudioSettings>("{}"), TimelineAudioSettings::defaultValue());

    // Starting from the full default means that any field the decoder disturbs shows up. Here the
    // null targetLUFS has to end as -16, and the unknown key with its array is skipped.
    TimelineAudioSettings expected = TimelineAudioSettings::defaultValue();
    expected.eqEnabled = true;
    EXPECT_EQ(decodeJSONText<TimelineAudioSettings>(
                  R"({"targetLUFS":null,"eqEnabled":true,"unknownKey":[1,2]})"),
              expected);

    // Starts over from the default; otherwise eqEnabled would still be true from the step before.
    expected = TimelineAudioSettings::defaultValue();
    expected.stereoMode = AudioStereoMode::mono;
    expected.deHumFrequency = AudioDeHumFrequency::hz50;
    expected.masterVolume = 7;  // out of range values are kept: the record never clamps
    EXPECT_EQ(decodeJSONText<TimelineAudioSettings>(
                  R"({"stereoMode":"mono","deHumFrequency":"hz50","masterVolume":7})"),
              expected);
}

TEST(TimelineAudioSettings, PresentValuesOfTheWrongFormFail) {
    using K = DecodingError::Kind;
    // Raw values match by exact case, so "Mono" and "HZ50" are strings of the right type with
    // unusable content.
    EXPECT_EQ(decodingErrorKind(R"({"stereoMode":"Mono"})"), K::dataCorrupted);
    EXPECT_EQ(decodingErrorKind(R"({"deHumFrequency":"HZ50"})"), K::dataCorrupted);
    // Nothing is converted between JSON types: "1.0" is not a number, 1 is not true, and false is
    // not zero.
    EXPECT_EQ(decodingErrorKind(R"({"masterVolume":"1.0"})"), K::typeMismatch);
    EXPECT_EQ(decodingErrorKind(R"({"eqEnabled":1})"), K::typeMismatch);
    EXPECT_EQ(decodingErrorKind(R"({"targetLUFS":false})"), K::typeMismatch);
    // An empty array fails although an empty object gives the default, because the root must be an
    // object.
    EXPECT_EQ(decodingErrorKind(R"([])"), K::typeMismatch);
}

TEST(TimelineAudioSettings, EncodesAllSixteenKeys) {
    TimelineAudioSettings s = TimelineAudioSettings::presetSettings(AudioPreset::cleanVoiceover);
    JSON j = encodeJSON(s);
    // Values equal to the default are written too: this preset leaves deHumFrequency at hz60, and
    // the key is still there.
    EXPECT_EQ(j.size(), 16u);
    EXPECT_EQ(j["stereoMode"], "mono");
    EXPECT_EQ(j["deHumFrequency"], "hz60");
    EXPECT_EQ(j["eqHighGain"], 4.0);
    EXPECT_EQ(j["deEssEnabled"], true);
    EXPECT_EQ(decodeJSON<TimelineAudioSettings>(j), s);

    // The default itself also writes every key and does not shrink to an empty object.
    JSON d = encodeJSON(TimelineAudioSettings::defaultValue());
    EXPECT_EQ(d.size(), 16u);
    EXPECT_EQ(decodeJSON<TimelineAudioSettings>(d), TimelineAudioSettings::defaultValue());
}

TEST(TimelineAudioSettings, EqualityAndHashing) {
    TimelineAudioSettings a;
    TimelineAudioSettings b;
    // Minus zero equals zero, so the hash has to give both the same result.
    b.eqLowGain = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    // The frequency is now the only real difference, as the minus zero set above still compares
    // equal.
    b.deHumFrequency = AudioDeHumFrequency::hz50;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    TimelineAudioSettings n;
    // A NaN in a single field makes the record unequal even to itself.
    n.targetLUFS = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(n, n);
}

// Each preset is written here as the keys that differ from the default.
TEST(TimelineAudioSettings, PresetTable) {
    struct Row {
        AudioPreset preset;
        const char* raw;
        const char* title;
        // JSON decoded on top of the default, so a key left out means that the preset keeps the
        // default there.
        const char* changes;
    };
    // Rows must follow the order of allCases, since the loop pairs them by index. Screencast names
    // no compressorAmount and so expects 0.3; interview names no noiseReductionAmount and expects
    // 0.5. Titles need not resemble the raw names: screencast shows as "Light Cleanup".
    const Row rows[] = {
        {AudioPreset::raw, "raw", "Raw", "{}"},
        {AudioPreset::podcastVoice, "podcastVoice", "Podcast Voice",
         R"({"stereoMode":"mono","loudnessNormEnabled":true,"noiseReductionEnabled":true,
             "noiseReductionAmount":0.7,"deHumEnabled":true,"eqEnabled":true,"eqHighGain":3,
             "compressorEnabled":true,"compressorAmount":0.5})"},
        {AudioPreset::cleanVoiceover, "cleanVoiceover", "Clean Voiceover",
         R"({"stereoMode":"mono","loudnessNormEnabled":true,"noiseReductionEnabled":true,
             "noiseReductionAmount":0.8,"deEssEnabled":true,"deEssAmount":0.6,"eqEnabled":true,
             "eqMidGain":2,"eqHighGain":4,"compressorEnabled":true,"compressorAmount":0.6})"},
        {AudioPreset::screencast, "screencast", "Light Cleanup",
         R"({"loudnessNormEnabled":true,"targetLUFS":-14,"noiseReductionEnabled":true,
             "noiseReductionAmount":0.4,"compressorEnabled":true})"},
        {AudioPreset::interview, "interview", "Interview",
         R"({"stereoMode":"mono","loudnessNormEnabled":true,"noiseReductionEnabled":true,
             "deHumEnabled":true,"compressorEnabled":true,"compressorAmount":0.4})"},
    };
    // Must stop the test on failure, because the loop uses a row index to read allCases. A preset
    // added without a row is noticed here.
    ASSERT_EQ(allCases<AudioPreset>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allCases<AudioPreset>()[i], row.preset);
        EXPECT_EQ(rawValue(row.preset), row.raw);
        EXPECT_EQ(displayTitle(row.preset), row.title);
        TimelineAudioSettings s = TimelineAudioSettings::presetSettings(row.preset);
        EXPECT_EQ(s, decodeJSONText<TimelineAudioSettings>(row.changes));
        // Leads from the settings back to the preset. This needs every preset to differ from the
        // others in something besides the master volume, or one of them would be found under
        // another's name.
        EXPECT_EQ(TimelineAudioSettings::matchingPreset(s), row.preset);
    }
    EXPECT_EQ(enumFromRawValue<AudioPreset>("podcastVoice"), AudioPreset::podcastVoice);
    EXPECT_EQ(enumFromRawValue<AudioPreset>("PodcastVoice"), std::nullopt);
}

TEST(TimelineAudioSettings, MatchingPresetIgnoresOnlyTheMasterVolume) {
    auto match = [](TimelineAudioSettings s) { return TimelineAudioSettings::matchingPreset(s); };

    // Raw changes nothing, so untouched default settings count as that preset and not as having no
    // match.
    EXPECT_EQ(match(TimelineAudioSettings::defaultValue()), AudioPreset::raw);

    TimelineAudioSettings loud = TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
    // The preset keeps the volume at 1.0, yet 1.7 still matches.
    loud.masterVolume = 1.7;
    EXPECT_EQ(match(loud), AudioPreset::podcastVoice);

    TimelineAudioSettings hum = TimelineAudioSettings::presetSettings(AudioPreset::interview);
    // Interview uses hz60, the default, so choosing hz50 is enough to lose the match.
    hum.deHumFrequency = AudioDeHumFrequency::hz50;
    EXPECT_EQ(match(hum), std::nullopt);

    // The amount counts even while its switch is off.
    TimelineAudioSettings idle = TimelineAudioSettings::defaultValue();
    idle.noiseReductionAmount = 0.7;
    EXPECT_EQ(match(idle), std::nullopt);

    TimelineAudioSettings near = TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
    // 0.71 against the preset's 0.7: there is no tolerance for near values.
    near.noiseReductionAmount = 0.71;
    EXPECT_EQ(match(near), std::nullopt);

    TimelineAudioSettings nan = TimelineAudioSettings::defaultValue();
    // NaN is the exception to the ignored volume: nothing matches, not even raw, although all
    // other fields are equal to it.
    nan.masterVolume = std::nan("");
    EXPECT_EQ(match(nan), std::nullopt);
}

TEST(TimelineBackgroundMusicSelection, JSONForm) {
    auto s = decodeJSONText<TimelineBackgroundMusicSelection>(R"({"styleID":"lofi"})");
    EXPECT_EQ(s, (TimelineBackgroundMusicSelection{"lofi", std::nullopt, 0.18}));
    // The unset trackID is left out, while the volume is written even though it came from the
    // default of 0.18.
    EXPECT_EQ(encodeJSON(s), JSON::parse(R"({"styleID":"lofi","volume":0.18})"));

    // For trackID and volume, null means the same as a missing key.
    s = decodeJSONText<TimelineBackgroundMusicSelection>(
        R"({"styleID":"jazz","trackID":null,"volume":null})");
    EXPECT_EQ(s, (TimelineBackgroundMusicSelection{"jazz", std::nullopt, 0.18}));

    TimelineBackgroundMusicSelection chosen{"jazz", "jazz-01", 0.5};
    JSON j = encodeJSON(chosen);
    EXPECT_EQ(j, JSON::parse(R"({"styleID":"jazz","trackID":"jazz-01","volume":0.5})"));
    EXPECT_EQ(decodeJSON<TimelineBackgroundMusicSelection>(j), chosen);

    // The style ID may not be missing, null or a number. The last row shows that an optional
    // trackID is still checked for its type once present. Only the exception type is tested here,
    // not its kind or path.
    for (const char* bad : {R"({"volume":0.5})", R"({"styleID":null})", R"({"styleID":3})",
                            R"({"styleID":"lofi","trackID":7})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decodeJSONText<TimelineBackgroundMusicSelection>(bad), DecodingError);
    }
}

TEST(TimelineBackgroundMusicSelection, EqualityAndHashing) {
    TimelineBackgroundMusicSelection a{"lofi", std::nullopt, 0.0};
    TimelineBackgroundMusicSelection b{"lofi", std::nullopt, -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.trackID = "";
    EXPECT_NE(a, b);  // an empty track id is still a chosen one
    // The hash must tell an empty string from no value at all; hashing both as empty text would
    // make these two equal.
    EXPECT_NE(hashValue(a), hashValue(b));
    // Style IDs are compared with case, so "Lofi" and "lofi" are different styles.
    EXPECT_NE(a, (TimelineBackgroundMusicSelection{"Lofi", std::nullopt, 0.0}));
}

}  // namespace
}  // namespace vexelo
