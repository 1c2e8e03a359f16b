/*
 * Checks the Audio tab's logic without any widgets: which track is edited, the texts shown, and
 * the edits made by the rows of the inspector cards. Tests build a store and its cards, find rows
 * by card and row name, and push values through the setInspector helpers, then read the result
 * back from the store's project. Cards are built once per test and reused after edits, so their
 * rows have to reflect the store's current state and not the state at the time they were built.
 * Track edits go to the track of the selected clip, with a fallback when that names no audio
 * track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioTestCatalogs.h"
#include "Vexelo/Editor/Features/Audio/AudioInspector.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using namespace audio_test;
using Op = TimelineEditOperation;

// Returns a reference into the given vector, so the cards must outlive it. A missing name throws,
// which ends the test with a failure instead of reading a card that is not there.
const InspectorCard& cardNamed(const std::vector<InspectorCard>& cards, std::string_view name) {
    for (const InspectorCard& card : cards)
        if (card.name == name) return card;
    throw std::out_of_range(std::string(name));
}

// Finds the row within one card, so equal row names in different cards cannot be confused. The
// reference is valid as long as the cards are.
const InspectorRow& rowNamed(const std::vector<InspectorCard>& cards, std::string_view card,
                             std::string_view row) {
    const InspectorRow* found = findInspectorRow(cardNamed(cards, card), row);
    if (!found) throw std::out_of_range(std::string(row));
    return *found;
}

TEST(AudioInspectorTests, TheEditedTrackFollowsTheClipSelection) {
    TimelineProject p = twoAudioTrackProject();
    std::vector<std::string> ids;
    for (const TimelineTrack& t : audioTracks(p)) ids.push_back(t.id);
    // Project order is kept, and the screencast and webcam tracks are left out.
    EXPECT_EQ(ids, (std::vector<std::string>{"system", "microphone"}));

    // With no clip selected the first audio track is edited.
    EXPECT_EQ(selectedAudioTrackID(p), "system");
    // The fixture's clips are screen, system and microphone, so index 2 is the microphone's clip.
    p.selectedClipID = p.trackClips[2].id;
    EXPECT_EQ(selectedAudioTrackID(p), "microphone");
    p.selectedClipID = p.trackClips[0].id;  // a screen clip
    EXPECT_EQ(selectedAudioTrackID(p), "system");
    p.selectedClipID = Uuid::random();  // names no clip
    EXPECT_EQ(selectedAudioTrackID(p), "system");
    // The clip is still found here, but its track ID leads nowhere, so the lookup has to check the
    // track as well as the clip.
    p.trackClips[2].trackID = "gone";
    p.selectedClipID = p.trackClips[2].id;  // its track is missing
    EXPECT_EQ(selectedAudioTrackID(p), "system");

    // An entry equal to the default is still the track's entry; others get the default.
    TimelineAudioSettings loud;
    loud.masterVolume = 1.5;
    p.trackAudioSettings["microphone"] = loud;
    // Settings are stored per track: the microphone's entry must not leak into the system track,
    // which has none and reads as the default.
    EXPECT_EQ(audioSettingsForTrack(p, "microphone").masterVolume, 1.5);
    EXPECT_EQ(audioSettingsForTrack(p, "system"), TimelineAudioSettings::defaultValue());

    TimelineProject silent;
    silent.tracks = {track("screen", TimelineTrackKind::screencast)};
    EXPECT_TRUE(audioTracks(silent).empty());
    // Without any audio track an ID is still returned, though it names no track. Callers therefore
    // need the refusal below to know that an edit cannot go ahead.
    EXPECT_EQ(selectedAudioTrackID(silent), "microphone");
    EXPECT_EQ(audioTrackEditRefusal(silent), std::string(noAudioTrackMessage));
    // An empty result means that editing is allowed.
    EXPECT_FALSE(audioTrackEditRefusal(p));
}

// The prefix needs both an audio track and a source spelled exactly "microphone" or "system".
// Track c has "Mic" as its source and e is a webcam, so both fall back to "Track", as does an ID
// that names no track.
TEST(AudioInspectorTests, TrackVolumePrefixTakesOnlyTheExactSource) {
    TimelineProject p;
    p.tracks = {track("a", TimelineTrackKind::audio, "microphone"),
                track("b", TimelineTrackKind::audio, "system"),
                track("c", TimelineTrackKind::audio, "Mic"), track("d", TimelineTrackKind::audio),
                track("e", TimelineTrackKind::webcam, "microphone")};
    const std::pair<const char*, const char*> cases[] = {{"a", "Mic"},   {"b", "System"},
                                                         {"c", "Track"}, {"d", "Track"},
                                                         {"e", "Track"}, {"none", "Track"}};
    for (const auto& [id, prefix] : cases) EXPECT_EQ(trackVolumePrefix(p, id), prefix) << id;
}

TEST(AudioInspectorTests, ValueTextsCutRoundAndGuardNonFiniteValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Percentages are cut, not rounded: 0.29 × 100 is slightly below 29 in floating point and
    // reads 28%, and 12.6 reads 12%. NaN and values too large for an integer read 0%, since
    // converting them would be undefined.
    const std::pair<double, const char*> percents[] = {
        {0.29, "28%"}, {1, "100%"}, {0.126, "12%"}, {nan, "0%"}, {1e300, "0%"}};
    for (const auto& [value, text] : percents) EXPECT_EQ(truncatedPercentText(value), text);
    // The sign survives when the number becomes zero: -0.4 reads "-0 dB" and 0.4 reads "+0 dB".
    // NaN is shown as a plain zero gain.
    const std::pair<double, const char*> gains[] = {
        {0.4, "+0 dB"}, {-0.4, "-0 dB"}, {12, "+12 dB"}, {nan, "+0 dB"}};
    for (const auto& [value, text] : gains) EXPECT_EQ(gainText(value), text);
    // The half goes towards zero, giving -16 and not -17.
    EXPECT_EQ(lufsText(-16.5), "-16 LUFS");
    EXPECT_EQ(lufsText(nan), "0 LUFS");
    EXPECT_EQ(loudnessTargetLabel(loudnessTargets[1]), "Podcast -16");

    // Which target button is selected, by the target loudness.
    const std::pair<double, const char*> selections[] = {
        {-16.5, "Podcast"}, {-16.99, "Podcast"},  {-16, "Podcast"}, {-17, ""},
        {-18, ""},          {-23.4, "Broadcast"}, {-14, "YouTube"}, {nan, ""}};
    // A target matches over a range: -16 down to -16.99 all select Podcast, while -17 already
    // selects nothing. NaN must match no target. An empty title stands for no selected button.
    for (const auto& [lufs, title] : selections) {
        std::string selected;
        for (const LoudnessTarget& target : loudnessTargets)
            if (isLoudnessTargetSelected(target, lufs)) selected = target.title;
        EXPECT_EQ(selected, title) << lufs;
    }
}

TEST(AudioInspectorTests, AdvancedSummaryListsStagesInTheFixedOrder) {
    TimelineAudioSettings s;
    // With all stages off the text describes what the section offers instead of listing active
    // stages.
    EXPECT_EQ(advancedAudioSummary(s), "Noise reduction, EQ, compressor, and loudness controls.");
    s.loudnessNormEnabled = true;
    EXPECT_EQ(advancedAudioSummary(s), "Active: loudness.");
    // Set in the reverse of the listed order, to show that the text follows its own fixed order.
    s.compressorEnabled = s.eqEnabled = s.deEssEnabled = s.deHumEnabled = s.noiseReductionEnabled =
        true;
    EXPECT_EQ(advancedAudioSummary(s),
              "Active: noise reduction, de-hum, de-ess, EQ, compressor, loudness.");
}

TEST(AudioInspectorTests, SoundAndMusicSummaries) {
    const SoundEffectsCatalog sounds = soundCatalog();
    SoundEffectsSettings effects;
    effects.masterVolume = 0.65;
    // Each entry holds the on flag and then the volume. Clicks alone are on, which gives the "1
    // category" below.
    effects.categorySettings = {{SoundEffectCategory::transition, {false, 0.55}},
                                {SoundEffectCategory::zoom, {false, 0.45}},
                                {SoundEffectCategory::click, {true, 0.6}},
                                {SoundEffectCategory::animation, {false, 0.4}}};
    // An empty catalogue wins over the settings: with no sounds to play, their state does not
    // matter.
    EXPECT_EQ(soundEffectsSummary(effects, SoundEffectsCatalog{}), "Unavailable");
    EXPECT_EQ(soundEffectsSummary(effects, sounds), "1 category \u00B7 65%");
    effects.categorySettings.clear();  // missing entries count as on
    EXPECT_EQ(soundEffectsSummary(effects, sounds), "4 categories \u00B7 65%");
    effects.enabled = false;
    EXPECT_EQ(soundEffectsSummary(effects, sounds), "Off");
    // The clicks have no entry here and would count as on, but the master switch overrules every
    // category.
    EXPECT_FALSE(isSoundEffectCategoryActive(effects, SoundEffectCategory::click));

    const TimelineBackgroundMusicCatalog music = musicCatalog();
    TimelineBackgroundMusicSelection selection{.styleID = "lofi"};
    EXPECT_EQ(backgroundMusicSummary(selection, TimelineBackgroundMusicCatalog{}), "Unavailable");
    // A style alone is no music. The summary needs a track, and one the catalogue knows: "gone"
    // also reads "None".
    EXPECT_EQ(backgroundMusicSummary(selection, music), "None");
    selection.trackID = "gone";
    EXPECT_EQ(backgroundMusicSummary(selection, music), "None");
    // The selection's style is still "lofi". The track is found by its ID, whatever style is set.
    selection.trackID = "jazz-1";
    EXPECT_EQ(backgroundMusicSummary(selection, music), "Blue Step \u00B7 Ana \u00B7 18%");
    EXPECT_EQ(shownMusicStyleIndex({.styleID = "jazz"}, music), 1);
    // A style the catalogue does not know falls back to the first one, so the picker has something
    // to show.
    EXPECT_EQ(shownMusicStyleIndex({.styleID = "polka"}, music), 0);
}

// No clip is selected, so all edits here go to the system track. A preset replaces the processing
// fields but leaves the volume, and the matching ignores the volume in turn.
TEST(AudioInspectorTests, PresetsReplaceTheProcessingAndMatchWhateverTheVolume) {
    TimelineProject p = twoAudioTrackProject();
    TimelineEditorStore store(p);
    const SoundEffectsCatalog sounds = soundCatalog();
    const TimelineBackgroundMusicCatalog music = musicCatalog();
    const auto cards = audioInspectorCards(store, sounds, music);
    // Reads the store's project anew at each call, so it can be used before and after every edit.
    auto edited = [&] { return audioSettingsForTrack(store.project(), "system"); };

    // A track without an entry has the default settings, and these count as the raw preset.
    EXPECT_EQ(TimelineAudioSettings::matchingPreset(edited()), AudioPreset::raw);
    // Moved off its default first, so that a preset that overwrote the volume would be noticed.
    ASSERT_TRUE(
        setInspectorSlider(store, rowNamed(cards, "audioMasterOutput", "trackVolume"), 1.5));
    ASSERT_TRUE(store.apply(*trackPresetEdit(store.project(), AudioPreset::podcastVoice)));
    EXPECT_EQ(edited().masterVolume, 1.5);
    EXPECT_EQ(edited().stereoMode, AudioStereoMode::mono);
    // The control is a variant whose alternatives follow the order of InspectorRowKind. The kind's
    // number can therefore be compared with the index, and the two orders must stay in step.
    EXPECT_EQ(rowNamed(cards, "audioMasterOutput", "Channel").control.index(),
              std::size_t(InspectorRowKind::picker));
    EXPECT_EQ(std::get<InspectorPicker>(rowNamed(cards, "audioMasterOutput", "Channel").control)
                  .selected(),
              1);
    EXPECT_EQ(TimelineAudioSettings::matchingPreset(edited()), AudioPreset::podcastVoice);
    // The edit creates an entry for the edited track alone.
    EXPECT_FALSE(store.project().trackAudioSettings.contains("microphone"));

    // The volume never breaks the match; any processing change does.
    ASSERT_TRUE(
        setInspectorSlider(store, rowNamed(cards, "audioMasterOutput", "trackVolume"), 0.4));
    EXPECT_EQ(TimelineAudioSettings::matchingPreset(edited()), AudioPreset::podcastVoice);
    // One changed equalizer gain is enough: a preset matches only when the whole processing
    // agrees.
    ASSERT_TRUE(setInspectorSlider(store, rowNamed(cards, "advancedAudio", "Low (200 Hz)"), 3));
    EXPECT_EQ(TimelineAudioSettings::matchingPreset(edited()), std::nullopt);

    ASSERT_TRUE(store.apply(*trackPresetEdit(store.project(), AudioPreset::screencast)));
    // Index 2 is the -14 LUFS target. The preset and the target buttons must agree on it, or no
    // button would light up after choosing the preset.
    EXPECT_TRUE(isLoudnessTargetSelected(loudnessTargets[2], edited().targetLUFS));
}

TEST(AudioInspectorTests, TrackControlsWriteOneFieldOfTheCurrentSettings) {
    TimelineProject p = twoAudioTrackProject();
    // Selecting the microphone's clip sends the edits away from the first audio track, so one that
    // ignored the selection would show up as a "system" entry.
    p.selectedClipID = p.trackClips[2].id;
    TimelineEditorStore store(p);
    const SoundEffectsCatalog sounds = soundCatalog();
    const TimelineBackgroundMusicCatalog music = musicCatalog();
    const auto cards = audioInspectorCards(store, sounds, music);
    const InspectorRow& loudness = rowNamed(cards, "advancedAudio", "Normalize Loudness");
    const InspectorRow& targets = rowNamed(cards, "advancedAudio", audio_row::loudnessTargets);
    // The targets have no effect while normalization is off, so their row starts disabled.
    EXPECT_FALSE(isInspectorRowEnabled(targets));

    ASSERT_TRUE(setInspectorToggle(store, loudness, true));
    TimelineAudioSettings expected = TimelineAudioSettings::defaultValue();
    expected.loudnessNormEnabled = true;
    // The new entry is the default with one field changed. Comparing the whole struct also catches
    // any other field being written.
    EXPECT_EQ(store.project().trackAudioSettings.at("microphone"), expected);
    EXPECT_TRUE(isInspectorRowEnabled(targets));

    // Two quick edits of different fields are both kept.
    ASSERT_TRUE(
        setInspectorSlider(store, rowNamed(cards, "audioMasterOutput", "trackVolume"), 0.5));
    ASSERT_TRUE(setInspectorPicker(store, rowNamed(cards, "audioMasterOutput", "Channel"), 1));
    // Both edits used cards built before either was made. Had a row written back settings captured
    // at that time, the channel edit would have reset the volume.
    const TimelineAudioSettings stored = store.project().trackAudioSettings.at("microphone");
    EXPECT_EQ(stored.masterVolume, 0.5);
    EXPECT_EQ(stored.stereoMode, AudioStereoMode::mono);
    EXPECT_TRUE(stored.loudnessNormEnabled);

    // Choosing a target writes the loudness and leaves the switch on.
    ASSERT_TRUE(store.apply(*loudnessTargetEdit(store.project(), loudnessTargets[2])));
    EXPECT_EQ(store.project().trackAudioSettings.at("microphone").targetLUFS, -14);
    EXPECT_TRUE(store.project().trackAudioSettings.at("microphone").loudnessNormEnabled);
    EXPECT_FALSE(store.project().trackAudioSettings.contains("system"));

    // A stage turned off keeps its amount, shown on a disabled slider.
    const InspectorRow& amount = rowNamed(cards, "advancedAudio", "deEssAmount");
    EXPECT_FALSE(isInspectorRowEnabled(amount));
    // The text comes from the stored amount, not from the switch, so turning the stage on again
    // finds the same value.
    EXPECT_EQ(inspectorSliderLook(amount).valueText, "30%");
}

TEST(AudioInspectorTests, WithoutAnAudioTrackEveryTrackEditIsRefused) {
    TimelineProject p;
    p.duration = 5;
    p.outPoint = 5;
    p.tracks = {track("screen", TimelineTrackKind::screencast)};
    TimelineEditorStore store(p);
    const SoundEffectsCatalog sounds = soundCatalog();
    const TimelineBackgroundMusicCatalog music = musicCatalog();
    const auto cards = audioInspectorCards(store, sounds, music);

    const InspectorRow& refusal = rowNamed(cards, "audioMasterOutput", audio_row::refusal);
    EXPECT_EQ(std::get<InspectorCaption>(refusal.control).text(), std::string(noAudioTrackMessage));
    // The row stays in place when there is no track. Its label takes the neutral prefix, as no
    // source is known.
    EXPECT_EQ(inspectorSliderLook(rowNamed(cards, "audioMasterOutput", "trackVolume")).label,
              "Track Volume");
    EXPECT_FALSE(
        setInspectorSlider(store, rowNamed(cards, "audioMasterOutput", "trackVolume"), 1.5));
    EXPECT_FALSE(setInspectorToggle(store, rowNamed(cards, "advancedAudio", "Equalizer"), true));
    EXPECT_FALSE(setInspectorPicker(store, rowNamed(cards, "audioMasterOutput", "Channel"), 1));
    // Edits that cannot be made come back empty instead of aimed at the fallback ID. Applying one
    // would leave settings for a track that does not exist.
    EXPECT_FALSE(trackPresetEdit(store.project(), AudioPreset::podcastVoice));
    EXPECT_FALSE(loudnessTargetEdit(store.project(), loudnessTargets[0]));
    EXPECT_TRUE(store.project().trackAudioSettings.empty());
    // A refused edit must leave no undo step either, or the user would undo something that never
    // happened.
    EXPECT_TRUE(store.undoStack().empty());

    // The project-wide controls still work.
    EXPECT_TRUE(
        setInspectorSlider(store, rowNamed(cards, "audioMasterOutput", "Master Volume"), 0.5));
    // The master volume is a field of the project and not of a track, so the missing audio track
    // does not matter.
    EXPECT_EQ(store.project().masterVolume, 0.5);
    EXPECT_EQ(inspectorSliderLook(rowNamed(cards, "audioMasterOutput", "Master Volume")).valueText,
              "50%");
}

TEST(AudioInspectorTests, SoundEffectRowsShowDefaultsAndCreateEntries) {
    TimelineProject p = twoAudioTrackProject();
    // With no entries stored, the rows must supply each category's own default volume and count it
    // as on.
    p.soundEffectsSettings.categorySettings.clear();
    TimelineEditorStore store(p);
    const SoundEffectsCatalog sounds = soundCatalog();
    const TimelineBackgroundMusicCatalog music = musicCatalog();
    const auto cards = audioInspectorCards(store, sounds, music);
    const std::pair<const char*, const char*> defaults[] = {{"Transitions Volume", "55%"},
                                                            {"Zooms Volume", "45%"},
                                                            {"Clicks Volume", "60%"},
                                                            {"Animations Volume", "40%"}};
    for (const auto& [label, text] : defaults)
        EXPECT_EQ(inspectorSliderLook(rowNamed(cards, "soundEffects", label)).valueText, text);
    EXPECT_EQ(findInspectorRow(cardNamed(cards, "soundEffects"), "Clicks sounds")->label, "2");
    // Zero is shown as a count too: a category without sounds keeps its row as long as the
    // catalogue has any sound.
    EXPECT_EQ(findInspectorRow(cardNamed(cards, "soundEffects"), "Animations sounds")->label, "0");

    ASSERT_TRUE(setInspectorSlider(store, rowNamed(cards, "soundEffects", "Zooms Volume"), 0.3));
    const SoundEffectCategorySettings zoom =
        store.project().soundEffectsSettings.categorySettings.at(SoundEffectCategory::zoom);
    // Moving the slider creates the missing entry. It has to be created switched on, because an
    // absent entry counted as on and a volume change must not silence the category.
    EXPECT_TRUE(zoom.enabled);
    EXPECT_EQ(zoom.volume, 0.3);
    ASSERT_TRUE(setInspectorToggle(store, rowNamed(cards, "soundEffects", "Zooms"), false));
    EXPECT_FALSE(isInspectorRowEnabled(rowNamed(cards, "soundEffects", "Zooms Volume")));
    // Switching the category off keeps the volume just set.
    EXPECT_EQ(inspectorSliderLook(rowNamed(cards, "soundEffects", "Zooms Volume")).valueText,
              "30%");

    ASSERT_TRUE(
        setInspectorToggle(store, rowNamed(cards, "soundEffects", "Enable sound effects"), false));
    // The master switch disables the controls below it, whatever each category's own switch says.
    EXPECT_FALSE(isInspectorRowEnabled(rowNamed(cards, "soundEffects", "SFX Volume")));
    EXPECT_FALSE(isInspectorRowEnabled(rowNamed(cards, "soundEffects", "Clicks category")));

    // Without sounds the card says so and offers no controls.
    const auto bare = audioInspectorCards(store, SoundEffectsCatalog{}, music);
    // Both rows exist in the card whether or not they are displayed, so the test asks for their
    // visibility instead of looking for missing rows.
    EXPECT_TRUE(isInspectorRowShown(rowNamed(bare, "soundEffects", "noSoundEffects")));
    EXPECT_FALSE(isInspectorRowShown(rowNamed(bare, "soundEffects", "SFX Volume")));
}

TEST(AudioInspectorTests, MusicStylePickerAndVolumeFollowTheSelection) {
    const TimelineBackgroundMusicCatalog music = musicCatalog();
    TimelineProject p = twoAudioTrackProject();
    // Starts with a style the catalogue does not have, to check that the picker falls back to the
    // first option.
    p.backgroundMusicSelection = {.styleID = "polka", .trackID = std::nullopt, .volume = 0.18};
    // The store gets its own index of the catalogue, with which it can relate tracks and styles
    // when the selection is edited.
    TimelineEditorStore store(
        p, {.musicCatalog =
                std::make_shared<TimelineBackgroundMusicCatalogIndex>(music.normalizationIndex())});
    const SoundEffectsCatalog sounds = soundCatalog();
    const auto cards = audioInspectorCards(store, sounds, music);
    const InspectorRow& style = rowNamed(cards, "backgroundMusic", "backgroundMusicStyle");
    const InspectorRow& volume = rowNamed(cards, "backgroundMusic", "Music Volume");
    // Refers to the control inside the cards, and selected() is asked again after each edit below,
    // so it has to follow the store.
    const auto& picker = std::get<InspectorPicker>(style.control);
    ASSERT_EQ(picker.options.size(), 3u);
    EXPECT_EQ(picker.options[2].helpText, "Show music tracks in the ambient collection.");
    EXPECT_EQ(picker.selected(), 0);
    EXPECT_FALSE(isInspectorRowEnabled(volume));
    EXPECT_EQ(inspectorSliderLook(volume).valueText, "18%");

    // Only the track is set here, yet the style picker moves to index 1, since "jazz-1" belongs to
    // the jazz style.
    ASSERT_TRUE(store.apply(Op::SetBackgroundMusicTrack{std::string("jazz-1")}));
    EXPECT_EQ(picker.selected(), 1);
    EXPECT_TRUE(isInspectorRowEnabled(volume));
    // Another style drops the track; its own keeps it.
    ASSERT_TRUE(setInspectorPicker(store, style, 0));
    EXPECT_FALSE(store.project().backgroundMusicSelection.trackID);
}

}  // namespace
}  // namespace vexelo
