// The project-settings handler's setters: playhead, trim range and length, audio, music and sound
// effects, export and output aspect, background and redaction look, webcam picture-in-picture
// and camera processing. Each row starts from a small project, applies one operation and checks
// the flag, exactly which project fields changed and the stored values.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using fixtures::changedFields;
using reducertest::reduceEdit;
using Fields = std::vector<std::string>;

using reducertest::inf;
using reducertest::nan;

// The playhead sits in the middle, away from both trim ends, so a setter that clamps it leaves a
// visible change. Fields not set here keep the model's defaults, and several rows rely on those: a
// row whose result equals the default expects an empty field list.
TimelineProject settingsProject() {
    TimelineProject p;
    p.sourceDuration = 10;
    p.duration = 10;
    p.inPoint = 0;
    p.outPoint = 10;
    p.playhead = 5;
    p.backgroundSettings = TimelineBackgroundSettings::defaultValue();
    return p;
}

// One table entry: an operation with everything that is expected of it. The flag and the field
// list are separate expectations because they can disagree in both directions: moving the playhead
// changes a field and returns false, while setting a value to what it already is returns true and
// changes nothing.
struct Row {
    const char* name;
    TimelineEditOperation operation;
    // The value reduceEdit must return. For most setters it is true even when the stored value
    // stays the same; refused requests and playhead moves give false.
    bool changed;
    // The project fields that must differ afterwards, in declaration order; none other may.
    Fields fields;
    // May be null, for rows where the flag and the field list already say everything. It sees the
    // project after the operation.
    std::function<void(const TimelineProject&)> check;
    // Runs before the snapshot is taken, so what it sets up is not counted as a change. Rows use
    // it to move a field away from its default when the expected result is that default; otherwise
    // the write would not show.
    std::function<void(TimelineProject&)> prepare = {};
};

// Without a catalogue argument the reducer gets a null pointer, which is itself a tested case for
// background music. Pass an index to test the lookups.
void runRows(const std::vector<Row>& rows,
             const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new project for each row, so rows do not depend on their order and can be added or
        // removed freely.
        TimelineProject project = settingsProject();
        if (row.prepare) row.prepare(project);
        const TimelineProject before = project;
        EXPECT_EQ(reduceEdit(project, row.operation, nullptr, musicCatalog), row.changed);
        // Compares the complete list of differing fields, so a setter that touches something extra
        // fails just as one that misses a field. The names must be given in declaration order,
        // since the two vectors are compared element by element.
        EXPECT_EQ(changedFields(before, project), row.fields);
        if (row.check) row.check(project);
    }
}

// Does no clamping, so rows can pass channels outside 0 to 1 or NaN on to the reducer. The cleaned
// values expected below turn a NaN channel into 1, not 0.
TimelineRGBAColor rgba(double r, double g, double b, double a) {
    return {r, g, b, a};
}

// ---- Playhead, trim range and project length ----------------------------------------------

TEST(ReduceProjectSettingsTime, PlayheadTrimAndLengthClampTheirTimes) {
    // The returned function copies the three numbers; it runs later, when these parameters no
    // longer exist, so capturing by reference would leave it with dangling references.
    auto times = [](double in, double out, double playhead) {
        return [=](const TimelineProject& p) {
            EXPECT_DOUBLE_EQ(p.inPoint, in);
            EXPECT_DOUBLE_EQ(p.outPoint, out);
            EXPECT_DOUBLE_EQ(p.playhead, playhead);
        };
    };
    // The inverted trim is run from a playhead at 9 and from one at 2. Both end at 8, which shows
    // that the playhead is clamped from either side into the new range.
    auto playheadAt = [](double t) { return [=](TimelineProject& p) { p.playhead = t; }; };
    // An infinite time counts as no number and gives 0, not the end at 10 that clamping alone
    // would give. An inverted trim keeps its in point: 8 and 3 become 8 and 8. With NaN and
    // infinity both ends become 0, and the in point is missing from the field list because it was
    // 0 already.
    runRows({
        {"playhead below 0", Op::SetPlayhead{.value = -3}, false, {"playhead"}, times(0, 10, 0)},
        {"playhead NaN", Op::SetPlayhead{.value = nan}, false, {"playhead"}, times(0, 10, 0)},
        {"playhead infinity", Op::SetPlayhead{.value = inf}, false, {"playhead"}, times(0, 10, 0)},
        {"playhead past the end",
         Op::SetPlayhead{.value = 12},
         false,
         {"playhead"},
         times(0, 10, 10)},
        {"playhead inside", Op::SetPlayhead{.value = 4.5}, false, {"playhead"}, times(0, 10, 4.5)},
        {"inverted trim collapses at its in point, pulling a later playhead back",
         Op::SetTrimRange{.inPoint = 8, .outPoint = 3},
         true,
         {"inPoint", "outPoint", "playhead"},
         times(8, 8, 8),
         playheadAt(9)},
        {"inverted trim pulls an earlier playhead forward",
         Op::SetTrimRange{.inPoint = 8, .outPoint = 3},
         true,
         {"inPoint", "outPoint", "playhead"},
         times(8, 8, 8),
         playheadAt(2)},
        {"out point past the end stops at the end; a playhead inside stays",
         Op::SetTrimRange{.inPoint = 2, .outPoint = 20},
         true,
         {"inPoint"},
         times(2, 10, 5)},
        {"non-finite trim times give 0",
         Op::SetTrimRange{.inPoint = nan, .outPoint = inf},
         true,
         {"outPoint", "playhead"},
         times(0, 0, 0)},
        {"trim to the same range still counts",
         Op::SetTrimRange{.inPoint = 0, .outPoint = 10},
         true,
         {},
         times(0, 10, 5)},
    });
}

TEST(ReduceProjectSettingsTime, ProjectLengthIsTheRequestAtLeast008) {
    // Takes no separate out point: the expectation is that the trim end always equals the new
    // project length in these rows.
    auto lengths = [](double source, double duration, double playhead) {
        return [=](const TimelineProject& p) {
            EXPECT_DOUBLE_EQ(p.sourceDuration, source);
            EXPECT_DOUBLE_EQ(p.duration, duration);
            EXPECT_DOUBLE_EQ(p.outPoint, duration);
            EXPECT_DOUBLE_EQ(p.playhead, playhead);
        };
    };
    // NaN and infinity count as too short and give the smallest length, 0.08. The playhead is
    // pulled from 5 to 0.08 with it, but the source length stays 10, so the project can be made
    // longer again without losing track of its source.
    runRows({
        {"too short a length gives 0.08",
         Op::SetProjectLength{.value = 0.01},
         true,
         {"duration", "outPoint", "playhead"},
         lengths(10, 0.08, 0.08)},
        {"NaN gives 0.08",
         Op::SetProjectLength{.value = nan},
         true,
         {"duration", "outPoint", "playhead"},
         lengths(10, 0.08, 0.08)},
        {"infinity gives 0.08",
         Op::SetProjectLength{.value = inf},
         true,
         {"duration", "outPoint", "playhead"},
         lengths(10, 0.08, 0.08)},
        {"the same length still counts",
         Op::SetProjectLength{.value = 10},
         true,
         {},
         lengths(10, 10, 5)},
    });
}

TEST(ReduceProjectSettingsTime, GrowingThenShrinkingMovesTheTrimEndAndKeepsTheSourceRange) {
    TimelineProject p = settingsProject();
    // The trim is set well inside the project, with room on both sides, so that the test can tell
    // a moved trim end from one that was already at the project's end.
    p.inPoint = 3;
    p.outPoint = 8;
    p.playhead = 6;
    p.trackClips = {fixtures::fixtureClip(fixtures::fixtureID(1), "screen", 0, 10, 0, 10)};

    // Growing to 12 moves the out point from 8 straight to 12; it is neither kept nor scaled. The
    // in point and the playhead stay, and the source length rises to 12 because it must cover the
    // project.
    EXPECT_TRUE(reduceEdit(p, Op::SetProjectLength{.value = 12}));
    EXPECT_EQ((std::vector{p.sourceDuration, p.duration, p.outPoint, p.inPoint, p.playhead}),
              (std::vector<double>{12, 12, 12, 3, 6}));

    // Shrinking to 2 pulls the in point from 3 and the playhead from 6 back to 2, where the out
    // point is too. The source length stays at 12: it grows with the project but does not shrink
    // with it.
    EXPECT_TRUE(reduceEdit(p, Op::SetProjectLength{.value = 2}));
    EXPECT_EQ((std::vector{p.sourceDuration, p.duration, p.outPoint, p.inPoint, p.playhead}),
              (std::vector<double>{12, 2, 2, 2, 2}));
    // Content past a shorter length stays where it was.
    EXPECT_DOUBLE_EQ(p.trackClips[0].end, 10);
}

// ---- Audio, background music and sound effects ----------------------------------------------

TEST(ReduceProjectSettingsAudio, VolumesAndCleanUpSettingsAreClamped) {
    // The master volume is stored twice, on the project and in its audio settings. Both are
    // checked in each of these rows, because a setter that writes just one would leave the two in
    // conflict.
    auto masterVolume = [](double v) {
        return [=](const TimelineProject& p) {
            EXPECT_DOUBLE_EQ(p.masterVolume, v);
            EXPECT_DOUBLE_EQ(p.audioSettings.masterVolume, v);
        };
    };
    // Mixes values below the range, above it and not finite, so one operation shows the limits and
    // the fallbacks together. The switch and the stereo mode at the end are valid and must pass
    // through unchanged.
    TimelineAudioSettings wild;
    wild.targetLUFS = -30;
    wild.eqMidGain = 20;
    wild.eqLowGain = -inf;
    wild.noiseReductionAmount = nan;
    wild.deEssAmount = 4;
    wild.compressorAmount = -1;
    wild.masterVolume = inf;
    wild.deHumEnabled = true;
    wild.stereoMode = AudioStereoMode::mono;

    // A volume other than the default of 1, so that a preset which overwrites the volume is
    // noticed.
    TimelineAudioSettings volume07;
    volume07.masterVolume = 0.7;

    // A NaN master volume falls back to 1, which the project has already, hence the empty field
    // list. In the row with the wild settings the infinite volume becomes 1 too, so only the
    // settings are listed and the project's own volume does not differ.
    runRows({
        {"master volume above 2",
         Op::SetMasterVolume{.value = 2.5},
         true,
         {"masterVolume", "audioSettings"},
         masterVolume(2)},
        {"master volume below 0",
         Op::SetMasterVolume{.value = -1},
         true,
         {"masterVolume", "audioSettings"},
         masterVolume(0)},
        {"master volume NaN", Op::SetMasterVolume{.value = nan}, true, {}, masterVolume(1)},
        {"settings are clamped and the volume follows them",
         Op::SetAudioSettings{.value = wild},
         true,
         {"audioSettings"},
         [](const TimelineProject& p) {
             // Values out of range stop at the nearest limit: -30 becomes -24, 20 becomes 12, 4
             // becomes 1 and -1 becomes 0. Values that are not finite take a fallback instead: the
             // gain of minus infinity gives 0, not the lower limit, and the infinite volume gives
             // 1, not 2.
             const auto& s = p.audioSettings;
             EXPECT_DOUBLE_EQ(s.targetLUFS, -24);
             EXPECT_DOUBLE_EQ(s.eqMidGain, 12);
             EXPECT_DOUBLE_EQ(s.eqLowGain, 0);
             EXPECT_DOUBLE_EQ(s.noiseReductionAmount, 0);
             EXPECT_DOUBLE_EQ(s.deEssAmount, 1);
             EXPECT_DOUBLE_EQ(s.compressorAmount, 0);
             EXPECT_DOUBLE_EQ(s.masterVolume, 1);
             EXPECT_DOUBLE_EQ(p.masterVolume, 1);
             EXPECT_TRUE(s.deHumEnabled);
             EXPECT_EQ(s.stereoMode, AudioStereoMode::mono);
         },
         [](TimelineProject& p) { p.masterVolume = 1; }},
        {"a preset keeps the current volume",
         Op::SetAudioPreset{.value = AudioPreset::podcastVoice},
         true,
         {"audioSettings"},
         [](const TimelineProject& p) {
             TimelineAudioSettings expected =
                 TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
             // The preset's own volume is replaced by the one in use, so choosing a preset changes
             // the sound treatment but not the loudness the user set.
             expected.masterVolume = 0.7;
             EXPECT_EQ(p.audioSettings, expected);
             EXPECT_DOUBLE_EQ(p.masterVolume, 0.7);
         },
         [=](TimelineProject& p) {
             p.audioSettings = volume07;
             p.masterVolume = 0.7;
         }},
        {"track settings for a track id no track has are still stored",
         Op::SetTrackAudioSettings{.trackID = "ghost", .settings = wild},
         true,
         {"trackAudioSettings"},
         [](const TimelineProject& p) {
             // The entry is stored under the id as given, without a look at the track list, and
             // cleaned like the project's settings: -30 becomes -24 and the infinite volume
             // becomes 1. The count is asserted first because at() throws for a missing key.
             ASSERT_EQ(p.trackAudioSettings.count("ghost"), 1u);
             EXPECT_DOUBLE_EQ(p.trackAudioSettings.at("ghost").targetLUFS, -24);
             EXPECT_DOUBLE_EQ(p.trackAudioSettings.at("ghost").masterVolume, 1);
         }},
        {"a track preset without an entry plays at 1.0",
         Op::SetTrackAudioPreset{.trackID = "microphone", .preset = AudioPreset::interview},
         true,
         {"trackAudioSettings"},
         [](const TimelineProject& p) {
             // No entry means there is no earlier volume to carry over, so the result is the plain
             // preset.
             EXPECT_EQ(p.trackAudioSettings.at("microphone"),
                       TimelineAudioSettings::presetSettings(AudioPreset::interview));
         }},
        {"a track preset keeps the entry's volume",
         Op::SetTrackAudioPreset{.trackID = "microphone", .preset = AudioPreset::cleanVoiceover},
         true,
         {"trackAudioSettings"},
         [](const TimelineProject& p) {
             auto expected = TimelineAudioSettings::presetSettings(AudioPreset::cleanVoiceover);
             // The entry's 0.4 survives the preset, just as the project's volume does for the
             // project-wide preset.
             expected.masterVolume = 0.4;
             EXPECT_EQ(p.trackAudioSettings.at("microphone"), expected);
         },
         [](TimelineProject& p) {
             TimelineAudioSettings quiet;
             quiet.masterVolume = 0.4;
             p.trackAudioSettings["microphone"] = quiet;
         }},
    });
}

TEST(ReduceProjectSettingsAudio, SoundEffectLevelsAndCategories) {
    // In this group a level that is not finite gives 0 and mutes the sound, whereas the project's
    // master volume falls back to 1. The category rows clear the stored entries first, to show
    // what is filled in when a category has none.
    runRows({
        {"master level above 1",
         Op::SetSoundEffectsMasterVolume{.value = 1.5},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) {
             EXPECT_DOUBLE_EQ(p.soundEffectsSettings.masterVolume, 1);
         }},
        {"master level NaN mutes",
         Op::SetSoundEffectsMasterVolume{.value = nan},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) {
             EXPECT_DOUBLE_EQ(p.soundEffectsSettings.masterVolume, 0);
         }},
        {"switching effects off",
         Op::SetSoundEffectsEnabled{.value = false},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) { EXPECT_FALSE(p.soundEffectsSettings.enabled); }},
        {"switching effects on when on still counts",
         Op::SetSoundEffectsEnabled{.value = true},
         true,
         {},
         nullptr},
        {"a category volume without an entry takes the default's switch",
         Op::SetSoundEffectCategoryVolume{.category = SoundEffectCategory::click, .volume = 0.3},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) {
             // Only the volume was requested. The switch comes from the category's default, which
             // is on, so setting a level does not silence the category by accident.
             EXPECT_EQ(p.soundEffectsSettings.categorySettings.at(SoundEffectCategory::click),
                       (SoundEffectCategorySettings{true, 0.3}));
         },
         [](TimelineProject& p) { p.soundEffectsSettings.categorySettings.clear(); }},
        {"a category switch without an entry takes the default's volume",
         Op::SetSoundEffectCategoryEnabled{.category = SoundEffectCategory::zoom, .enabled = false},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) {
             // The mirror case: only the switch was requested, and the volume of 0.45 is the
             // default for this category.
             EXPECT_EQ(p.soundEffectsSettings.categorySettings.at(SoundEffectCategory::zoom),
                       (SoundEffectCategorySettings{false, 0.45}));
             // Only the edited category gets an entry. Filling in defaults for the others as well
             // would make the map larger and fail here.
             EXPECT_EQ(p.soundEffectsSettings.categorySettings.size(), 1u);
         },
         [](TimelineProject& p) { p.soundEffectsSettings.categorySettings.clear(); }},
        {"a category volume of infinity mutes it",
         Op::SetSoundEffectCategoryVolume{.category = SoundEffectCategory::animation,
                                          .volume = inf},
         true,
         {"soundEffectsSettings"},
         [](const TimelineProject& p) {
             EXPECT_DOUBLE_EQ(
                 p.soundEffectsSettings.categorySettings.at(SoundEffectCategory::animation).volume,
                 0);
         }},
    });

    // The switch and the volume of one category are set one after the other.
    TimelineProject p = settingsProject();
    // Starting from an empty map, the first edit creates the entry and the second has to find it.
    // If the second started from the defaults again, the volume would go back from 0.3 to the
    // category's default.
    p.soundEffectsSettings.categorySettings.clear();
    reduceEdit(
        p, Op::SetSoundEffectCategoryVolume{.category = SoundEffectCategory::click, .volume = 0.3});
    reduceEdit(p, Op::SetSoundEffectCategoryEnabled{.category = SoundEffectCategory::click,
                                                    .enabled = false});
    EXPECT_EQ(p.soundEffectsSettings.categorySettings.at(SoundEffectCategory::click),
              (SoundEffectCategorySettings{false, 0.3}));
}

// Supplies a small catalogue of three styles with one track each. The names \"polka\", \"retired\"
// and \"nope\" used by the rows are deliberately absent from it.
class ReduceProjectSettingsMusic : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the class on a new object, so one test's changes to
    // the catalogue cannot reach another.
    void SetUp() override {
        catalog.styleIDs = {"lofi", "ambient", "cinematic"};
        catalog.defaultStyleID = "lofi";
        // Maps a track id to the style it belongs to. The lookups of the rows depend on this
        // direction: a track leads to its style, and a track without an entry has no known style.
        catalog.trackStyleIDs = {{"rain", "lofi"}, {"drift", "ambient"}, {"swell", "cinematic"}};
    }

    TimelineBackgroundMusicCatalogIndex catalog;

    // Gives a prepare step that writes the starting choice directly into the project, past the
    // reducer's checks. This makes starting states possible that the setters would not produce,
    // such as the style lofi with the ambient track drift.
    static std::function<void(TimelineProject&)> selection(std::string style,
                                                           std::optional<std::string> track) {
        // Style and track are captured by value because the function is stored in a row and runs
        // after this call has returned.
        return [=](TimelineProject& p) {
            p.backgroundMusicSelection.styleID = style;
            p.backgroundMusicSelection.trackID = track;
            p.backgroundMusicSelection.volume = 0.18;
        };
    }

    static std::function<void(const TimelineProject&)> expectSelection(
        std::string style, std::optional<std::string> track) {
        // Looks at the style and the track only. That nothing outside the music selection changed
        // is covered by the row's field list.
        return [=](const TimelineProject& p) {
            EXPECT_EQ(p.backgroundMusicSelection.styleID, style);
            EXPECT_EQ(p.backgroundMusicSelection.trackID, track);
        };
    }
};

TEST_F(ReduceProjectSettingsMusic, StyleAndTrackFollowTheCatalogue) {
    const Fields music{"backgroundMusicSelection"};
    // The style is settled first and the track is then judged against it: polka becomes lofi, and
    // drift belongs to ambient, so it is dropped. A track the catalogue does not know cannot be
    // shown to clash and is kept when the style changes. Choosing such a track is refused,
    // however, and leaves the earlier choice in place.
    runRows(
        {
            {"an unknown style gives the default and drops a track of another style",
             Op::SetBackgroundMusicStyle{.value = "polka"}, true, music,
             expectSelection("lofi", std::nullopt), selection("ambient", "drift")},
            {"a style keeps a track of that style", Op::SetBackgroundMusicStyle{.value = "ambient"},
             true, music, expectSelection("ambient", "drift"), selection("lofi", "drift")},
            {"a style drops a track of another style",
             Op::SetBackgroundMusicStyle{.value = "cinematic"}, true, music,
             expectSelection("cinematic", std::nullopt), selection("lofi", "rain")},
            {"a style keeps a track the catalogue does not know",
             Op::SetBackgroundMusicStyle{.value = "cinematic"}, true, music,
             expectSelection("cinematic", "retired"), selection("lofi", "retired")},
            {"a catalogue track brings its style along",
             Op::SetBackgroundMusicTrack{.value = "drift"}, true, music,
             expectSelection("ambient", "drift"), selection("lofi", std::nullopt)},
            {"no track clears only the track", Op::SetBackgroundMusicTrack{.value = std::nullopt},
             true, music, expectSelection("ambient", std::nullopt), selection("ambient", "drift")},
            {"a track the catalogue lacks is refused",
             Op::SetBackgroundMusicTrack{.value = "nope"},
             false,
             {},
             expectSelection("lofi", "rain"),
             selection("lofi", "rain")},
            {"volume above 1", Op::SetBackgroundMusicVolume{.value = 1.5}, true, music,
             [](const TimelineProject& p) {
                 EXPECT_DOUBLE_EQ(p.backgroundMusicSelection.volume, 1);
             }},
            {"volume NaN", Op::SetBackgroundMusicVolume{.value = nan}, true, music,
             [](const TimelineProject& p) {
                 // Like the sound effect levels, a music volume that is not a number gives 0 and
                 // so mutes the music.
                 EXPECT_DOUBLE_EQ(p.backgroundMusicSelection.volume, 0);
             }},
        },
        &catalog);
}

TEST_F(ReduceProjectSettingsMusic, WithoutACatalogueStylesStandAndNoTrackIsChosen) {
    const Fields music{"backgroundMusicSelection"};
    // With no catalogue there is nothing to check a style against, so polka is stored as asked,
    // and drift stays because no other style is known for it. A track choice needs the lookup to
    // succeed and is refused, even for an id that the catalogue of the other test contains.
    runRows({
        {"an unknown style is stored as asked", Op::SetBackgroundMusicStyle{.value = "polka"}, true,
         music, expectSelection("polka", "drift"), selection("ambient", "drift")},
        {"a track is refused",
         Op::SetBackgroundMusicTrack{.value = "drift"},
         false,
         {},
         expectSelection("lofi", std::nullopt),
         selection("lofi", std::nullopt)},
    });
}

// ---- Export and output aspect ---------------------------------------------------------------

TEST(ReduceProjectSettingsExport, SettingsAreStoredAndSizesClamped) {
    const Fields exportFields{"exportSettings"};
    // Setting a custom size must also switch the preset to custom; otherwise the stored size would
    // not be the one in use. The stored sizes are optional, so an unset size differs from any
    // number.
    auto customSize = [](std::optional<int> w, std::optional<int> h) {
        return [=](const TimelineProject& p) {
            EXPECT_EQ(p.exportSettings.customWidth, w);
            EXPECT_EQ(p.exportSettings.customHeight, h);
            EXPECT_EQ(p.exportSettings.resolutionPreset, TimelineExportResolutionPreset::custom);
        };
    };
    // The same rule for the output aspect: giving a ratio selects the custom preset, even when the
    // ratio has to be clamped.
    auto customAspect = [](int w, int h) {
        return [=](const TimelineProject& p) {
            EXPECT_EQ(p.customOutputAspectWidth, w);
            EXPECT_EQ(p.customOutputAspectHeight, h);
            EXPECT_EQ(p.outputAspectPreset, TimelineOutputAspectPreset::custom);
        };
    };
    // Export sizes are limited to 16 to 8192 and aspect numbers to 1 to 10000. The width of 2 to
    // the power 40 must be clamped before it is narrowed to int: its low 32 bits are 0, so
    // narrowing first would typically end at 16 instead of 8192.
    runRows({
        {"container", Op::SetExportContainer{.value = TimelineExportContainer::mp4}, true,
         exportFields,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.exportSettings.container, TimelineExportContainer::mp4);
         }},
        {"HEVC in a MOV file is accepted", Op::SetExportCodec{.value = TimelineExportCodec::hevc},
         true, exportFields,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.exportSettings.codec, TimelineExportCodec::hevc);
         }},
        {"frame rate", Op::SetExportFPS{.value = TimelineExportFPS::fps24}, true, exportFields,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.exportSettings.fps, TimelineExportFPS::fps24);
         }},
        {"quality", Op::SetExportQuality{.value = TimelineExportQuality::high}, true, exportFields,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.exportSettings.quality, TimelineExportQuality::high);
         }},
        {"custom size out of bounds", Op::SetCustomExportResolution{.width = 10, .height = 9000},
         true, exportFields, customSize(16, 8192)},
        {"custom size in bounds", Op::SetCustomExportResolution{.width = 1920, .height = 1080},
         true, exportFields, customSize(1920, 1080)},
        {"negative custom size", Op::SetCustomExportResolution{.width = -5, .height = -1}, true,
         exportFields, customSize(16, 16)},
        {"custom size beyond the integer range",
         Op::SetCustomExportResolution{.width = std::int64_t{1} << 40, .height = 720}, true,
         exportFields, customSize(8192, 720)},
        {"a preset keeps the custom size",
         Op::SetExportResolutionPreset{.value = TimelineExportResolutionPreset::source}, true,
         exportFields,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.exportSettings.resolutionPreset, TimelineExportResolutionPreset::source);
             // Choosing another preset leaves the custom numbers stored, so going back to the
             // custom preset brings 1000 by 800 back.
             EXPECT_EQ(p.exportSettings.customWidth, 1000);
             EXPECT_EQ(p.exportSettings.customHeight, 800);
         },
         [](TimelineProject& p) {
             p.exportSettings.resolutionPreset = TimelineExportResolutionPreset::custom;
             p.exportSettings.customWidth = 1000;
             p.exportSettings.customHeight = 800;
         }},
        {"subtitle options", Op::SetExportSubtitleOptions{.burnsIn = false, .writesSidecar = true},
         true, exportFields,
         [](const TimelineProject& p) {
             EXPECT_FALSE(p.exportSettings.burnsInSubtitles);
             EXPECT_TRUE(p.exportSettings.writesSubtitleSidecar);
         }},
        {"subtitle options equal to the stored ones still count",
         Op::SetExportSubtitleOptions{.burnsIn = true, .writesSidecar = false},
         true,
         {},
         nullptr},
        {"aspect preset keeps the custom ratio",
         Op::SetOutputAspectPreset{.value = TimelineOutputAspectPreset::ratio9x16},
         true,
         {"outputAspectPreset"},
         [](const TimelineProject& p) {
             EXPECT_EQ(p.outputAspectPreset, TimelineOutputAspectPreset::ratio9x16);
             // The ratio of 21 by 9 set up beforehand stays stored while the preset is in use, as
             // the custom export size does.
             EXPECT_EQ(p.customOutputAspectWidth, 21);
         },
         [](TimelineProject& p) {
             p.customOutputAspectWidth = 21;
             p.customOutputAspectHeight = 9;
         }},
        {"custom aspect out of bounds",
         Op::SetCustomOutputAspect{.width = 0, .height = 20000},
         true,
         {"outputAspectPreset", "customOutputAspectWidth", "customOutputAspectHeight"},
         customAspect(1, 10000)},
        {"custom aspect in bounds",
         Op::SetCustomOutputAspect{.width = 21, .height = 9},
         true,
         {"outputAspectPreset", "customOutputAspectWidth", "customOutputAspectHeight"},
         customAspect(21, 9)},
    });
}

// ---- Background and redaction look ----------------------------------------------------------

TEST(ReduceProjectSettingsBackground, SimpleSettersClampTheirValues) {
    const Fields bg{"backgroundSettings"};
    // Adapts a check on the background settings to the signature a row needs. The check is copied
    // into the returned function, which outlives this call.
    auto background = [](std::function<void(const TimelineBackgroundSettings&)> check) {
        return [=](const TimelineProject& p) { check(p.backgroundSettings); };
    };
    // Takes a pointer to a member, so one helper serves all the numeric background fields. The
    // inner function captures by copy; the outer one may refer to the local helper because it is
    // called only while that helper is still in scope.
    auto value = [&](double TimelineBackgroundSettings::*field, double expected) {
        return background([=](const auto& b) { EXPECT_DOUBLE_EQ(b.*field, expected); });
    };
    using B = TimelineBackgroundSettings;
    // Limits and fallbacks differ by field. Angles wrap into one turn: -90 gives 270, 725 gives
    // 725 - 720 = 5 and -450 gives -450 + 720 = 270. NaN gives 0 for blur but 1 for animation
    // speed and shadow, and padding and corner radius return to their defaults of 0.08 and 0.02.
    // Where the fallback equals the starting value, the field list is empty or the row first sets
    // another value.
    runRows({
        {"switching the background off", Op::SetBackgroundEnabled{.value = false}, true, bg,
         background([](const auto& b) { EXPECT_FALSE(b.isEnabled); })},
        {"the animated gradient is stored as a gradient",
         Op::SetBackgroundMode{.value = TimelineBackgroundMode::animatedGradient}, true, bg,
         background([](const auto& b) { EXPECT_EQ(b.mode, TimelineBackgroundMode::gradient); })},
        {"image mode", Op::SetBackgroundMode{.value = TimelineBackgroundMode::image}, true, bg,
         background([](const auto& b) { EXPECT_EQ(b.mode, TimelineBackgroundMode::image); })},
        {"animation on", Op::SetProceduralWallpaperAnimated{.value = true}, true, bg,
         background([](const auto& b) { EXPECT_TRUE(b.proceduralWallpaperAnimated); })},
        {"animation speed below 0.1", Op::SetProceduralWallpaperAnimationSpeed{.value = 0.01}, true,
         bg, value(&B::proceduralWallpaperAnimationSpeed, 0.1)},
        {"animation speed above 2", Op::SetProceduralWallpaperAnimationSpeed{.value = 5}, true, bg,
         value(&B::proceduralWallpaperAnimationSpeed, 2)},
        {"animation speed NaN", Op::SetProceduralWallpaperAnimationSpeed{.value = nan}, true, bg,
         value(&B::proceduralWallpaperAnimationSpeed, 1),
         [](TimelineProject& p) { p.backgroundSettings.proceduralWallpaperAnimationSpeed = 1.5; }},
        {"solid colour", Op::SetBackgroundSolidColor{.value = rgba(2, -1, nan, 0.5)}, true, bg,
         background([](const auto& b) { EXPECT_EQ(b.solidColor, rgba(1, 0, 1, 0.5)); })},
        {"radial gradient", Op::SetBackgroundGradientType{.value = TimelineGradientType::radial},
         true, bg, background([](const auto& b) {
             EXPECT_EQ(b.gradientType, TimelineGradientType::radial);
         })},
        {"negative angle wraps", Op::SetBackgroundGradientAngle{.value = -90}, true, bg,
         value(&B::gradientAngle, 270)},
        {"large angle wraps", Op::SetBackgroundGradientAngle{.value = 725}, true, bg,
         value(&B::gradientAngle, 5)},
        {"infinite angle gives 0", Op::SetBackgroundGradientAngle{.value = inf}, true, bg,
         value(&B::gradientAngle, 0)},
        {"radial centre", Op::SetBackgroundGradientRadialCenter{.x = nan, .y = -3}, true, bg,
         background([](const auto& b) {
             // A centre coordinate that is not a number gives 1, the upper limit, and not the
             // middle; one below the range gives 0. Each coordinate is cleaned separately.
             EXPECT_DOUBLE_EQ(b.gradientRadialCenterX, 1);
             EXPECT_DOUBLE_EQ(b.gradientRadialCenterY, 0);
         })},
        {"radial inversion", Op::SetBackgroundGradientRadialInverted{.value = true}, true, bg,
         background([](const auto& b) { EXPECT_TRUE(b.gradientRadialInverted); })},
        {"image path is trimmed",
         Op::SetBackgroundImageAssetPath{.value = " assets/images/bg.png\n"}, true, bg,
         background([](const auto& b) { EXPECT_EQ(b.imageAssetPath, "assets/images/bg.png"); })},
        {"a blank image path stays a blank path", Op::SetBackgroundImageAssetPath{.value = "   "},
         true, bg, background([](const auto& b) { EXPECT_EQ(b.imageAssetPath, ""); })},
        {"no image path", Op::SetBackgroundImageAssetPath{.value = std::nullopt}, true, bg,
         background([](const auto& b) { EXPECT_EQ(b.imageAssetPath, std::nullopt); }),
         [](TimelineProject& p) { p.backgroundSettings.imageAssetPath = "old.png"; }},
        {"blur NaN", Op::SetBackgroundBlur{.value = nan}, true, {}, value(&B::blur, 0)},
        {"blur above 1", Op::SetBackgroundBlur{.value = 3}, true, bg, value(&B::blur, 1)},
        {"padding above 0.24", Op::SetBackgroundPadding{.value = 0.3}, true, bg,
         value(&B::padding, 0.24)},
        {"padding NaN gives the default", Op::SetBackgroundPadding{.value = nan}, true, bg,
         value(&B::padding, 0.08), [](TimelineProject& p) { p.backgroundSettings.padding = 0.2; }},
        {"negative corner radius", Op::SetBackgroundCornerRadius{.value = -1}, true, bg,
         value(&B::cornerRadius, 0)},
        {"corner radius infinity gives the default",
         Op::SetBackgroundCornerRadius{.value = inf},
         true,
         {},
         value(&B::cornerRadius, 0.02)},
        {"shadow NaN", Op::SetBackgroundShadow{.value = nan}, true, bg, value(&B::shadow, 1)},
        {"shadow blur below 0", Op::SetBackgroundShadowBlur{.value = -2}, true, bg,
         value(&B::shadowBlur, 0)},
        {"shadow angle wraps", Op::SetBackgroundShadowAngle{.value = -450}, true, bg,
         value(&B::shadowAngle, 270)},
        {"shadow distance infinity", Op::SetBackgroundShadowDistance{.value = inf}, true, bg,
         value(&B::shadowDistance, 1)},
    });
}

TEST(ReduceProjectSettingsBackground, RedactionLookIsClamped) {
    const Fields redaction{"redactionSettings"};
    // An infinite intensity gives 1, and a NaN bleed gives its default of 0. The last row starts
    // from 0.5 because writing 0 over the default would not count as a changed field.
    runRows({
        {"on", Op::SetRedactionEnabled{.value = true}, true, redaction,
         [](const TimelineProject& p) { EXPECT_TRUE(p.redactionSettings.isEnabled); }},
        {"blur style", Op::SetRedactionStyle{.value = TimelineRedactionStyle::blur}, true,
         redaction,
         [](const TimelineProject& p) {
             EXPECT_EQ(p.redactionSettings.style, TimelineRedactionStyle::blur);
         }},
        {"intensity infinity", Op::SetRedactionIntensity{.value = inf}, true, redaction,
         [](const TimelineProject& p) { EXPECT_DOUBLE_EQ(p.redactionSettings.intensity, 1); }},
        {"bleed above 1", Op::SetRedactionBleed{.value = 2}, true, redaction,
         [](const TimelineProject& p) { EXPECT_DOUBLE_EQ(p.redactionSettings.bleed, 1); }},
        {"bleed NaN gives the default", Op::SetRedactionBleed{.value = nan}, true, redaction,
         [](const TimelineProject& p) { EXPECT_DOUBLE_EQ(p.redactionSettings.bleed, 0); },
         [](TimelineProject& p) { p.redactionSettings.bleed = 0.5; }},
    });
}

TEST(ReduceProjectSettingsBackground, WallpaperPresetsApplyTheirProceduralLook) {
    const auto amber = TimelineWallpaperImagePreset::preset("minimal-amber-waves");
    // Asserted because the lines below read through both the preset and its procedural look;
    // either one being empty would make that access undefined.
    ASSERT_TRUE(amber && amber->proceduralPreset);

    TimelineProject p = settingsProject();
    EXPECT_TRUE(reduceEdit(p, Op::SetBackgroundWallpaperPreset{.value = "minimal-amber-waves"}));
    // A reference into the project, so these checks read the stored settings after the edit.
    const auto& b = p.backgroundSettings;
    EXPECT_EQ(b.wallpaperPresetID, "minimal-amber-waves");
    // The expected look is read from the preset table instead of being written out, so changing
    // the table's colours or seed does not break this test.
    EXPECT_EQ(b.proceduralWallpaperStyle, amber->proceduralPreset->style);
    EXPECT_EQ(b.proceduralWallpaperSeed, amber->proceduralPreset->seed);
    EXPECT_EQ(b.proceduralWallpaperColors, amber->proceduralPreset->colors);
    // Picking the wallpaper also turns the background to wallpaper mode, so the choice becomes
    // visible without a second operation.
    EXPECT_EQ(b.mode, TimelineBackgroundMode::wallpaper);

    // A picture wallpaper and an unknown id change only the id.
    for (const char* id : {"nature-leaves", "no-such-wallpaper"}) {
        SCOPED_TRACE(id);
        // Each id starts from the project with the amber look. That look has to remain, since
        // neither id brings a procedural one with it.
        TimelineProject q = p;
        // Uses the template operation where the first half used the preset setter. An id that is
        // not in the table is stored and returns true; it is not refused.
        EXPECT_TRUE(reduceEdit(q, Op::ApplyProceduralWallpaperTemplate{.value = id}));
        // The expected settings are a full copy in which just the id differs, so a change to the
        // style, seed, colours or mode fails the comparison.
        TimelineBackgroundSettings expected = p.backgroundSettings;
        expected.wallpaperPresetID = id;
        EXPECT_EQ(q.backgroundSettings, expected);
    }
}

TEST(ReduceProjectSettingsBackground, ProceduralStyleColoursAndSeed) {
    TimelineProject p = settingsProject();
    p.backgroundSettings.wallpaperPresetID = "minimal-sky-mesh";

    EXPECT_TRUE(reduceEdit(
        p, Op::SetProceduralWallpaperStyle{.value = TimelineProceduralWallpaperStyle::wavyBands}));
    EXPECT_EQ(p.backgroundSettings.proceduralWallpaperStyle,
              TimelineProceduralWallpaperStyle::wavyBands);
    // A style chosen by hand no longer matches the named wallpaper, so the id becomes \"custom\".
    // The colour edit below does not do this and keeps the id.
    EXPECT_EQ(p.backgroundSettings.wallpaperPresetID, "custom");

    // One colour of an empty list: the other three come from the wallpaper's palette.
    p.backgroundSettings.wallpaperPresetID = "minimal-sky-mesh";
    p.backgroundSettings.proceduralWallpaperColors.clear();
    // Read before the edit, while the stored list is still empty and the colours come from the
    // wallpaper's palette. Afterwards the stored list would be in use and the comparison would
    // prove little.
    const auto palette = currentProceduralWallpaperColors(p);
    EXPECT_TRUE(
        reduceEdit(p, Op::SetProceduralWallpaperColor{.index = 2, .color = rgba(0.2, 3, nan, 1)}));
    auto expected = palette;
    // Index 2 is the third colour. Of the requested channels 0.2 is kept, 3 is clamped to 1 and
    // NaN becomes 1; the other three colours are the palette's.
    expected[2] = rgba(0.2, 1, 1, 1);
    EXPECT_EQ(p.backgroundSettings.proceduralWallpaperColors, expected);
    EXPECT_EQ(p.backgroundSettings.wallpaperPresetID, "minimal-sky-mesh");

    // An index outside the four colours is refused.
    for (std::int64_t index : {std::int64_t{4}, std::int64_t{-1}}) {
        // A copy per index keeps the refusals apart. The index is a signed 64-bit number, so -1
        // has to be rejected as it is; turned into an unsigned index it would be huge.
        TimelineProject q = p;
        EXPECT_FALSE(reduceEdit(
            q, Op::SetProceduralWallpaperColor{.index = index, .color = rgba(0, 0, 0, 1)}));
        EXPECT_EQ(q, p);
    }

    const double before = p.backgroundSettings.proceduralWallpaperSeed;
    EXPECT_TRUE(reduceEdit(p, Op::RegenerateProceduralWallpaperSeed{}));
    const double first = p.backgroundSettings.proceduralWallpaperSeed;
    EXPECT_TRUE(reduceEdit(p, Op::RegenerateProceduralWallpaperSeed{}));
    const double second = p.backgroundSettings.proceduralWallpaperSeed;
    // Both new seeds must lie in the range from 1 to 10000, ends included.
    for (double seed : {first, second}) {
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 10000);
    }
    // Each seed is compared with the one just before it, because pressing the button must visibly
    // change the wallpaper. Whether the second equals the original is left open.
    EXPECT_NE(first, before);
    EXPECT_NE(first, second);
}

TEST(ReduceProjectSettingsBackground, RandomisingStepsToThePaletteAfterTheNearestOne) {
    const auto& palettes = proceduralWallpaperPalettes();
    // At least three palettes are needed so that the indices 0, 1 and last are three different
    // cases.
    ASSERT_GE(palettes.size(), 3u);
    // The last index tests the wrap. With five palettes, for example, index 4 would step to (4 +
    // 1) % 5 = 0. Without the remainder the step would read past the end of the list.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, palettes.size() - 1}) {
        SCOPED_TRACE(k);
        TimelineProject p = settingsProject();
        // Storing a palette unchanged makes it the nearest match to itself, so the expected result
        // is simply the next one in the list. Nothing random is involved, and the test gives the
        // same result each time.
        p.backgroundSettings.proceduralWallpaperColors = palettes[k];
        const TimelineBackgroundSettings before = p.backgroundSettings;
        EXPECT_TRUE(reduceEdit(p, Op::RandomizeProceduralWallpaperColors{}));
        EXPECT_EQ(p.backgroundSettings.proceduralWallpaperColors,
                  palettes[(k + 1) % palettes.size()]);
        // Only the colours step on. The seed and the wallpaper id stay, so this operation and the
        // seed operation can be used independently.
        EXPECT_EQ(p.backgroundSettings.proceduralWallpaperSeed, before.proceduralWallpaperSeed);
        EXPECT_EQ(p.backgroundSettings.wallpaperPresetID, before.wallpaperPresetID);
    }
}

// The position is stored as given and the color unchecked; tests that build a list have to pass
// the stops in rising position themselves.
TimelineGradientStop stop(std::uint8_t id, TimelineRGBAColor color, double position) {
    return {fixtures::fixtureID(id), color, position};
}

// Lists positions in stored order, without sorting, so a comparison also shows whether the reducer
// kept the stops sorted.
std::vector<double> stopPositions(const TimelineProject& p) {
    std::vector<double> out;
    for (const auto& s : p.backgroundSettings.gradientStops) out.push_back(s.position);
    return out;
}

TEST(ReduceProjectSettingsBackground, GradientPresetsAndTwoColourGradients) {
    const auto& presets = TimelineBackgroundGradientPreset::all();
    const auto sunset = std::find_if(presets.begin(), presets.end(),
                                     [](const auto& p) { return p.id == "sunset"; });
    // Checked before the iterator is used, since reading through the end iterator would be
    // undefined.
    ASSERT_NE(sunset, presets.end());

    TimelineProject p = settingsProject();
    EXPECT_TRUE(reduceEdit(p, Op::SetBackgroundGradientPreset{.value = "sunset"}));
    // Stays bound to the project's settings through the later edits, so the checks after the
    // two-colour gradient read the new state through the same name.
    const auto& b = p.backgroundSettings;
    EXPECT_EQ(b.gradientPresetID, "sunset");
    EXPECT_EQ(b.gradientStart, sunset->start);
    EXPECT_EQ(b.gradientEnd, sunset->end);
    // A gradient is held twice: as a start and an end colour and as a list of stops. The preset
    // has to fill both, with stops at 0 and 1 in the same two colours.
    ASSERT_EQ(b.gradientStops.size(), 2u);
    EXPECT_EQ(b.gradientStops[0].color, sunset->start);
    EXPECT_EQ(b.gradientStops[1].color, sunset->end);
    EXPECT_EQ(stopPositions(p), (std::vector<double>{0, 1}));
    // The stops are new ones with new ids, not the default stops recoloured, so an id remembered
    // from before the preset does not point at them.
    EXPECT_NE(b.gradientStops[0].id,
              TimelineBackgroundSettings::defaultValue().gradientStops[0].id);

    TimelineProject unknown = p;
    EXPECT_TRUE(reduceEdit(unknown, Op::SetBackgroundGradientPreset{.value = "plaid"}));
    // An unknown preset keeps the sunset colours and stops and stores just the requested id, as an
    // unknown wallpaper does.
    TimelineBackgroundSettings expected = p.backgroundSettings;
    expected.gradientPresetID = "plaid";
    EXPECT_EQ(unknown.backgroundSettings, expected);

    EXPECT_TRUE(reduceEdit(
        p, Op::SetBackgroundGradient{.start = rgba(2, 0, 0, 1), .end = rgba(0, 0, nan, 1)}));
    // The colours are cleaned before both copies are written: the 2 becomes 1 and the NaN becomes
    // 1, in the start and end colours and in the stops alike.
    EXPECT_EQ(b.gradientStart, rgba(1, 0, 0, 1));
    EXPECT_EQ(b.gradientEnd, rgba(0, 0, 1, 1));
    ASSERT_EQ(b.gradientStops.size(), 2u);
    EXPECT_EQ(b.gradientStops[0].color, rgba(1, 0, 0, 1));
    EXPECT_EQ(b.gradientStops[1].color, rgba(0, 0, 1, 1));
    // Unlike a procedural style set by hand, a gradient set by hand does not change the preset id.
    EXPECT_EQ(b.gradientPresetID, "sunset");
}

TEST(ReduceProjectSettingsBackground, GradientStopEdits) {
    const auto red = rgba(1, 0, 0, 1);
    const auto green = rgba(0, 1, 0, 1);
    const auto blue = rgba(0, 0, 1, 1);
    // Builds a project in which the start and end colours agree with the first and last stop, as
    // the edits below must keep it. The list must not be empty, because front and back are read
    // from it.
    auto withStops = [](std::vector<TimelineGradientStop> stops) {
        TimelineProject p = settingsProject();
        p.backgroundSettings.gradientStops = std::move(stops);
        p.backgroundSettings.gradientStart = p.backgroundSettings.gradientStops.front().color;
        p.backgroundSettings.gradientEnd = p.backgroundSettings.gradientStops.back().color;
        return p;
    };

    {
        SCOPED_TRACE("a stop in the widest gap, in the mean colour");
        TimelineProject p = withStops({stop(1, red, 0), stop(2, blue, 1)});
        EXPECT_TRUE(reduceEdit(p, Op::AddBackgroundGradientStop{}));
        const auto& stops = p.backgroundSettings.gradientStops;
        ASSERT_EQ(stops.size(), 3u);
        // The mean of red and blue, channel by channel: (1 + 0) / 2 = 0.5 for red and for blue, 0
        // for green and 1 for alpha. The position is the middle of the gap from 0 to 1.
        EXPECT_EQ(stops[1].color, rgba(0.5, 0, 0.5, 1));
        EXPECT_DOUBLE_EQ(stops[1].position, 0.5);
    }
    {
        SCOPED_TRACE("the first of two equal gaps");
        TimelineProject p = withStops({stop(1, red, 0), stop(2, green, 0.5), stop(3, blue, 1)});
        EXPECT_TRUE(reduceEdit(p, Op::AddBackgroundGradientStop{}));
        // The gaps 0 to 0.5 and 0.5 to 1 are equally wide. The first one wins, so the new stop
        // lands at 0.25 and not at 0.75.
        EXPECT_EQ(stopPositions(p), (std::vector<double>{0, 0.25, 0.5, 1}));
    }
    {
        SCOPED_TRACE("five stops take no more");
        // A gap of 0.4 is still free between 0.6 and 1, so it is the number of stops and not a
        // lack of room that makes the reducer refuse.
        TimelineProject p = withStops({stop(1, red, 0), stop(2, red, 0.2), stop(3, red, 0.4),
                                       stop(4, red, 0.6), stop(5, blue, 1)});
        const TimelineProject before = p;
        EXPECT_FALSE(reduceEdit(p, Op::AddBackgroundGradientStop{}));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("two stops are never removed");
        // The id exists, so the refusal comes from the lower limit of two stops, the fewest that
        // form a gradient.
        TimelineProject p = withStops({stop(1, red, 0), stop(2, blue, 1)});
        const TimelineProject before = p;
        EXPECT_FALSE(reduceEdit(p, Op::RemoveBackgroundGradientStop{.id = fixtures::fixtureID(1)}));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("removing the first stop moves the start colour");
        TimelineProject p = withStops({stop(1, red, 0), stop(2, green, 0.5), stop(3, blue, 1)});
        EXPECT_TRUE(reduceEdit(p, Op::RemoveBackgroundGradientStop{.id = fixtures::fixtureID(1)}));
        EXPECT_EQ(stopPositions(p), (std::vector<double>{0.5, 1}));
        // The green stop is now first, and the start colour has to follow it. The stop keeps its
        // position of 0.5; the remaining stops are not spread out again.
        EXPECT_EQ(p.backgroundSettings.gradientStart, green);
    }
    {
        SCOPED_TRACE("an unknown stop is refused");
        // Three stops are used so that removal is allowed by count. The refusals can then only
        // come from the unknown id.
        TimelineProject p = withStops({stop(1, red, 0), stop(2, green, 0.5), stop(3, blue, 1)});
        const TimelineProject before = p;
        const Uuid ghost = fixtures::fixtureID(9);
        EXPECT_FALSE(reduceEdit(p, Op::RemoveBackgroundGradientStop{.id = ghost}));
        EXPECT_FALSE(reduceEdit(p, Op::SetBackgroundGradientStopColor{.id = ghost, .color = red}));
        EXPECT_FALSE(
            reduceEdit(p, Op::SetBackgroundGradientStopPosition{.id = ghost, .position = 0.3}));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("moving the first stop past the others reorders them");
        // Setting the first stop to position 1 ties it with the third. A stable sort keeps the
        // tied stops in their list order, first before third, so the result is 2, 1, 3.
        TimelineProject p = withStops({stop(1, red, 0), stop(2, green, 0.5), stop(3, blue, 1)});
        EXPECT_TRUE(reduceEdit(
            p, Op::SetBackgroundGradientStopPosition{.id = fixtures::fixtureID(1), .position = 1}));
        const auto& stops = p.backgroundSettings.gradientStops;
        ASSERT_EQ(stops.size(), 3u);
        // Stops on one position keep their order.
        EXPECT_EQ(
            (std::vector{stops[0].id, stops[1].id, stops[2].id}),
            (std::vector{fixtures::fixtureID(2), fixtures::fixtureID(1), fixtures::fixtureID(3)}));
        EXPECT_EQ(p.backgroundSettings.gradientStart, green);
        // The third stop is still last after the tie, so the end colour stays blue. An unstable
        // sort could put the red stop last and change it.
        EXPECT_EQ(p.backgroundSettings.gradientEnd, blue);
    }
    {
        SCOPED_TRACE("a stop position that is not a number goes to the end");
        TimelineProject p = withStops({stop(1, red, 0), stop(2, green, 0.5), stop(3, blue, 1)});
        EXPECT_TRUE(reduceEdit(p, Op::SetBackgroundGradientStopPosition{
                                      .id = fixtures::fixtureID(2), .position = nan}));
        // NaN becomes 1, so the second stop joins the third at the end. Storing the NaN itself
        // would break the sorting, because it compares false with any number.
        EXPECT_EQ(stopPositions(p), (std::vector<double>{0, 1, 1}));
    }
    {
        SCOPED_TRACE("recolouring the last stop moves the end colour");
        TimelineProject p = withStops({stop(1, red, 0), stop(2, blue, 1)});
        // The channels 0, 2, 0 and infinity are cleaned to 0, 1, 0 and 1, which is exactly the
        // green that the stop and the end colour are compared with.
        EXPECT_TRUE(reduceEdit(p, Op::SetBackgroundGradientStopColor{.id = fixtures::fixtureID(2),
                                                                     .color = rgba(0, 2, 0, inf)}));
        EXPECT_EQ(p.backgroundSettings.gradientStops[1].color, green);
        EXPECT_EQ(p.backgroundSettings.gradientEnd, green);
    }
}

// ---- Webcam picture-in-picture and camera processing ----------------------------------------

TEST(ReduceProjectSettingsWebcam, PictureInPictureOverridesAndStyle) {
    // The override fields are optional because a project may have none and use its layout's
    // values. The helper takes the field as a pointer to a member, so all overrides share it.
    auto optionalIs = [](std::optional<double> TimelineProject::*field, double expected) {
        return [=](const TimelineProject& p) {
            // Stops the check when the override is missing, since reading an empty optional is
            // undefined. The macro returns from the lambda, which works because the lambda returns
            // nothing.
            ASSERT_TRUE((p.*field).has_value());
            EXPECT_DOUBLE_EQ(*(p.*field), expected);
        };
    };
    // The counterpart for style fields that are plain numbers and always have a value.
    auto valueIs = [](double TimelineProject::*field, double expected) {
        return [=](const TimelineProject& p) { EXPECT_DOUBLE_EQ(p.*field, expected); };
    };
    using P = TimelineProject;
    // A value that is not finite takes the field's default instead of a limit: 0.28 for the size,
    // 10 for the corner radius, 1/220 for the stroke width and 8/220 for the shadow radius. Finite
    // values stop at the limits, such as 0.12 for the stroke width and 1/22 for the shadow radius.
    // Two rows first move the field away, because writing the default over itself would not show.
    runRows({
        {"size below the smallest",
         Op::SetWebcamPipSize{.value = 0.01},
         true,
         {"webcamPipSizeOverride"},
         optionalIs(&P::webcamPipSizeOverride, 0.08)},
        {"size above 1",
         Op::SetWebcamPipSize{.value = 3},
         true,
         {"webcamPipSizeOverride"},
         optionalIs(&P::webcamPipSizeOverride, 1)},
        {"size NaN",
         Op::SetWebcamPipSize{.value = nan},
         true,
         {"webcamPipSizeOverride"},
         optionalIs(&P::webcamPipSizeOverride, 0.28)},
        {"any shape text, the empty one too",
         Op::SetWebcamPipShape{.value = ""},
         true,
         {"webcamPipShapeOverride"},
         [](const TimelineProject& p) { EXPECT_EQ(p.webcamPipShapeOverride, ""); }},
        {"corner radius NaN",
         Op::SetWebcamPipCornerRadius{.value = nan},
         true,
         {"webcamPipCornerRadiusOverride"},
         optionalIs(&P::webcamPipCornerRadiusOverride, 10)},
        {"corner radius above 100",
         Op::SetWebcamPipCornerRadius{.value = 250},
         true,
         {"webcamPipCornerRadiusOverride"},
         optionalIs(&P::webcamPipCornerRadiusOverride, 100)},
        {"position NaN and far out",
         Op::SetWebcamPipPosition{.x = nan, .y = 5},
         true,
         {"webcamPipPositionX", "webcamPipPositionY"},
         [](const TimelineProject& p) {
             EXPECT_EQ(p.webcamPipPositionX, 0.5);
             // The position may reach 2, beyond the frame's 0 to 1, so 5 is clamped to 2 and not
             // to 1. A coordinate that is not a number goes to the middle at 0.5.
             EXPECT_EQ(p.webcamPipPositionY, 2);
         }},
        {"stroke off",
         Op::SetWebcamPipStrokeEnabled{.value = false},
         true,
         {"webcamPipStrokeEnabled"},
         [](const TimelineProject& p) { EXPECT_FALSE(p.webcamPipStrokeEnabled); }},
        {"stroke width infinity",
         Op::SetWebcamPipStrokeWidth{.value = inf},
         true,
         {"webcamPipStrokeWidth"},
         valueIs(&P::webcamPipStrokeWidth, 0.004545454545454545),
         [](TimelineProject& p) { p.webcamPipStrokeWidth = 0.05; }},
        {"stroke width above 0.12",
         Op::SetWebcamPipStrokeWidth{.value = 0.5},
         true,
         {"webcamPipStrokeWidth"},
         valueIs(&P::webcamPipStrokeWidth, 0.12)},
        {"stroke opacity NaN",
         Op::SetWebcamPipStrokeOpacity{.value = nan},
         true,
         {"webcamPipStrokeOpacity"},
         valueIs(&P::webcamPipStrokeOpacity, 1)},
        {"stroke colour",
         Op::SetWebcamPipStrokeColor{.value = rgba(-1, 0.5, 9, nan)},
         true,
         {"webcamPipStrokeColor"},
         [](const TimelineProject& p) { EXPECT_EQ(p.webcamPipStrokeColor, rgba(0, 0.5, 1, 1)); }},
        {"shadow off",
         Op::SetWebcamPipShadowEnabled{.value = false},
         true,
         {"webcamPipShadowEnabled"},
         [](const TimelineProject& p) { EXPECT_FALSE(p.webcamPipShadowEnabled); }},
        {"shadow radius above 1/22",
         Op::SetWebcamPipShadowRadius{.value = 1},
         true,
         {"webcamPipShadowRadius"},
         valueIs(&P::webcamPipShadowRadius, 0.045454545454545456)},
        {"shadow radius NaN",
         Op::SetWebcamPipShadowRadius{.value = nan},
         true,
         {"webcamPipShadowRadius"},
         valueIs(&P::webcamPipShadowRadius, 0.03636363636363636),
         [](TimelineProject& p) { p.webcamPipShadowRadius = 0.01; }},
        {"shadow opacity below 0",
         Op::SetWebcamPipShadowOpacity{.value = -1},
         true,
         {"webcamPipShadowOpacity"},
         valueIs(&P::webcamPipShadowOpacity, 0)},
        {"shadow offset",
         Op::SetWebcamPipShadowOffset{.x = -inf, .y = 0.7},
         true,
         {"webcamPipShadowOffsetY"},
         [](const TimelineProject& p) {
             // The horizontal offset of minus infinity gives 0, which it was already, so the row
             // lists only the vertical field. That one stops at 0.5.
             EXPECT_DOUBLE_EQ(p.webcamPipShadowOffsetX, 0);
             EXPECT_DOUBLE_EQ(p.webcamPipShadowOffsetY, 0.5);
         }},
        {"stroke width equal to the stored one still counts",
         Op::SetWebcamPipStrokeWidth{.value = 1.0 / 220},
         true,
         {},
         nullptr},
    });
}

TEST(ReduceProjectSettingsWebcam, CameraProcessing) {
    // Compares the whole settings value, so a row for one component also proves that the other
    // four were left as they were.
    auto greenScreen = [](TimelineGreenScreenSettings expected) {
        return [=](const TimelineProject& p) { EXPECT_EQ(p.greenScreenSettings, expected); };
    };
    auto colorCorrection = [](TimelineWebcamColorCorrectionSettings expected) {
        return
            [=](const TimelineProject& p) { EXPECT_EQ(p.webcamColorCorrectionSettings, expected); };
    };
    // Read from the defaults so that the rows which change one number can state the complete
    // expected settings without repeating the colour. The reset row writes the colour out in full
    // and so pins the default itself.
    const auto defaultKey = TimelineGreenScreenSettings::defaultValue().keyColor;
    const Fields gs{"greenScreenSettings"};
    const Fields cc{"webcamColorCorrectionSettings"};
    // The green-screen numbers are given in the order strength, tolerance, edge softness, spill
    // reduction. Tolerance is kept within 0.02 to 0.8 and softness within 0 to 0.3. Values that
    // are not finite give 0 for strength and spill reduction, but the defaults 0.28 and 0.1 for
    // tolerance and softness, so an infinite strength ends at 0 and not at 1.
    runRows({
        {"background removed",
         Op::SetWebcamBackgroundMode{.value = TimelineWebcamBackgroundMode::removed},
         true,
         {"webcamBackgroundMode"},
         [](const TimelineProject& p) {
             EXPECT_EQ(p.webcamBackgroundMode, TimelineWebcamBackgroundMode::removed);
         }},
        {"green screen keying leaves the background mode alone",
         Op::SetWebcamMatteMethod{.value = TimelineWebcamMatteMethod::greenScreen},
         true,
         {"webcamMatteMethod"},
         [](const TimelineProject& p) {
             // The matte method says how a background is found, the mode whether it is removed.
             // Setting the first must not switch the second on.
             EXPECT_EQ(p.webcamBackgroundMode, TimelineWebcamBackgroundMode::normal);
         }},
        {"whole green-screen settings",
         Op::SetGreenScreenSettings{.value = {rgba(2, 0.5, -1, 1), 2, 0.9, -1, nan}}, true, gs,
         greenScreen({rgba(1, 0.5, 0, 1), 1, 0.8, 0, 0})},
        {"green-screen settings that are not numbers",
         Op::SetGreenScreenSettings{.value = {rgba(nan, nan, nan, nan), inf, nan, -inf, inf}}, true,
         gs, greenScreen({rgba(1, 1, 1, 1), 0, 0.28, 0.1, 0})},
        {"key colour", Op::SetGreenScreenKeyColor{.value = rgba(0, 1, 0, 1)}, true, gs,
         greenScreen({rgba(0, 1, 0, 1), 0.45, 0.28, 0.1, 0.25})},
        {"strength NaN", Op::SetGreenScreenStrength{.value = nan}, true, gs,
         greenScreen({defaultKey, 0, 0.28, 0.1, 0.25})},
        {"tolerance below its floor", Op::SetGreenScreenTolerance{.value = 0}, true, gs,
         greenScreen({defaultKey, 0.45, 0.02, 0.1, 0.25})},
        {"tolerance above its ceiling", Op::SetGreenScreenTolerance{.value = 1}, true, gs,
         greenScreen({defaultKey, 0.45, 0.8, 0.1, 0.25})},
        {"edge softness above 0.3", Op::SetGreenScreenEdgeSoftness{.value = 0.5}, true, gs,
         greenScreen({defaultKey, 0.45, 0.28, 0.3, 0.25})},
        {"spill reduction above 1", Op::SetGreenScreenSpillReduction{.value = 7}, true, gs,
         greenScreen({defaultKey, 0.45, 0.28, 0.1, 1})},
        {"whole colour correction",
         Op::SetWebcamColorCorrectionSettings{.value = {-2, nan, 5, inf}}, true, cc,
         colorCorrection({-0.5, 1, 2, 0})},
        {"contrast above 1.5 leaves the rest", Op::SetWebcamContrast{.value = 3}, true, cc,
         colorCorrection({0.1, 1.5, 1.2, -0.3}),
         [](TimelineProject& p) {
             // All four components differ from one another and lie within their limits, so the
             // expected 1.5 for contrast is the only value that may move.
             p.webcamColorCorrectionSettings = {0.1, 1, 1.2, -0.3};
         }},
        {"one component re-clamps the others", Op::SetWebcamBrightness{.value = 0.2}, true, cc,
         colorCorrection({0.2, 1.5, 2, -1}),
         [](TimelineProject& p) {
             // The stored values are out of range and were not sent with this edit. Setting the
             // brightness cleans the whole group: contrast 7 becomes 1.5, saturation 9 becomes 2
             // and temperature -4 becomes -1.
             p.webcamColorCorrectionSettings = {0, 7, 9, -4};
         }},
        {"saturation NaN", Op::SetWebcamSaturation{.value = nan}, true, cc,
         colorCorrection({0, 1, 1, 0}),
         [](TimelineProject& p) { p.webcamColorCorrectionSettings.saturation = 0.3; }},
        {"temperature below -1", Op::SetWebcamTemperature{.value = -3}, true, cc,
         colorCorrection({0, 1, 1, -1})},
        {"crop",
         Op::SetWebcamCrop{.value = {0.6, -0.2, 0.6, nan}},
         true,
         {"webcamCrop"},
         [](const TimelineProject& p) {
             // An inset stops at 0.45, so two opposite insets take at most 0.9 and part of the
             // picture always remains. The negative inset and the NaN one both give 0, which means
             // no crop on that side.
             EXPECT_EQ(p.webcamCrop, (TimelineWebcamCropInsets{0.45, 0, 0.45, 0}));
         }},
        {"green-screen reset", Op::ResetGreenScreenSettings{}, true, gs,
         greenScreen({rgba(0, 0.69, 0.25, 1), 0.45, 0.28, 0.1, 0.25}),
         [](TimelineProject& p) {
             // Each component is set to something other than its default, so a reset that forgets
             // one of them fails the comparison.
             p.greenScreenSettings = {rgba(1, 0, 1, 1), 0.9, 0.5, 0.2, 0.7};
         }},
        {"green-screen reset of the defaults still counts",
         Op::ResetGreenScreenSettings{},
         true,
         {},
         nullptr},
        {"colour correction reset", Op::ResetWebcamColorCorrection{}, true, cc,
         colorCorrection({0, 1, 1, 0}),
         [](TimelineProject& p) {
             // As for the green screen, each of the four components starts away from its neutral
             // value, so the expected 0, 1, 1, 0 proves that the whole group was reset.
             p.webcamColorCorrectionSettings = {0.3, 0.6, 1.8, 0.5};
         }},
        {"colour correction reset of the defaults still counts",
         Op::ResetWebcamColorCorrection{},
         true,
         {},
         nullptr},
    });
}

}  // namespace
}  // namespace vexelo
