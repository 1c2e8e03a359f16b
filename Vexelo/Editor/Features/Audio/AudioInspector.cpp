/*
 * Builds the five cards of the audio inspector and the small rules behind them. The cards are
 * descriptions: their rows hold closures that read the project from the store when called, and
 * their edit closures return an operation instead of changing anything themselves. Track rows find
 * their target anew through selectedAudioTrackID, so reads, edits and enabled states follow the
 * clip selection. Track settings travel as a whole record: copy the current one, change a field,
 * wrap the copy in an edit. The public functions after the card makers work on a project, settings
 * or catalog alone and need no store.
 */
#include "Vexelo/Editor/Features/Audio/AudioInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Editor/Inspector/InspectorRowMakers.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/CountedNoun.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Settings = TimelineAudioSettings;

// The ID selectedAudioTrackID gives when the project has no audio track. It is good enough for
// reading settings, and the track edits below refuse before they would use it.
constexpr std::string_view fallbackTrackID = "microphone";
constexpr std::string_view middleDot = " \u00B7 ";

bool isAudioTrack(const TimelineTrack& track) {
    return track.kind == TimelineTrackKind::audio;
}

// Cut toward zero; a value that is not finite or does not fit gives 0.
long long truncatedInteger(double value) {
    // The bound lies just under the largest long long, about 9.22e18. Casting a double outside
    // that type's range, or a NaN, is undefined behaviour, so such values must leave before the
    // cast.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return 0;
    return static_cast<long long>(std::trunc(value));
}

// Looks up the edited track and its settings on each call and returns a copy. Changing the result
// alters nothing until it goes back through trackSettingsEdit.
Settings editedSettings(const TimelineEditorStore& store) {
    const TimelineProject& project = store.project();
    return audioSettingsForTrack(project, selectedAudioTrackID(project));
}

// The refusal is a message when editing is impossible and empty when it is possible, hence the
// negation.
bool hasAudioTrack(const TimelineEditorStore& store) {
    return !audioTrackEditRefusal(store.project());
}

// Pairs the reader and the writer of the edited track's whole settings record, for the field
// helpers to build on. Both closures hold the store by reference and resolve the track when they
// run, so a row made while one track was edited acts on whichever is edited later.
InspectorRecord<Settings> editedTrack(TimelineEditorStore& store) {
    return {[&store] { return editedSettings(store); },
            [&store](Settings settings) { return trackSettingsEdit(store.project(), settings); }};
}

// A toggle of one field of the edited track's settings.
InspectorRow trackToggle(TimelineEditorStore& store, std::string label, std::string symbol,
                         bool Settings::*field, InspectorToggleSize size) {
    // The toggle is usable whenever some audio track exists. Unlike the sliders it has no gate,
    // since it is itself the switch that gates them.
    return inspectorToggleRow(std::move(label),
                              inspectorFieldToggle(editedTrack(store), field,
                                                   {.systemImage = std::move(symbol),
                                                    .size = size,
                                                    .look = InspectorToggleLook::slideRow}),
                              [&store] { return hasAudioTrack(store); });
}

// A slider of one field of the edited track's settings, usable while `gate` (when given) is on.
InspectorRow trackSlider(TimelineEditorStore& store, std::string label, std::string name,
                         double minimum, double maximum, double Settings::*field,
                         std::string (*text)(double), bool Settings::*gate) {
    // The gate is a pointer to a bool member, tested against the current settings. A null gate, as
    // for the track volume, leaves only the audio-track condition; the null test must come first
    // because a null member pointer cannot be applied.
    InspectorRow row = inspectorSliderRow(
        std::move(label), inspectorFieldSlider(editedTrack(store), field, minimum, maximum, text),
        [&store, gate] { return hasAudioTrack(store) && (!gate || editedSettings(store).*gate); });
    // Set apart from the label because labels repeat: three sliders of the advanced card are all
    // labelled "Amount" and differ only by this name. The equalizer and LUFS sliders pass an empty
    // one.
    row.name = std::move(name);
    return row;
}

// Gives trackSlider the plain one-argument function it takes as its text parameter.
std::string roundedPercent(double value) {
    return inspectorPercentText(value);
}

// A caption row that opens a group of rows. The name is derived from the title, so "Tone" becomes
// "group.Tone", and renaming a heading renames its row too.
InspectorRow groupHeading(std::string title) {
    InspectorRow row{.label = title, .name = "group." + title, .control = InspectorCaption{}};
    return row;
}

// Mixes two scopes: Master Volume edits the project and works without any audio track, while the
// volume and channel rows below it edit one track and are disabled when there is none.
InspectorCard masterOutputCard(TimelineEditorStore& store) {
    InspectorCard card{.name = "audioMasterOutput", .title = "Master Output"};
    // The text closure yields the message only while the project has no audio track and nothing
    // otherwise, so this row explains why the track rows are disabled.
    InspectorRow refusal{.name = std::string(audio_row::refusal),
                         .control = InspectorCaption{
                             .text = [&store] { return audioTrackEditRefusal(store.project()); }}};
    card.rows.push_back(std::move(refusal));
    card.rows.push_back(
        {.label = "Master Volume",
         .control = InspectorSlider{
             .minimum = 0,
             .maximum = 2,
             .value = [&store] { return store.project().masterVolume; },
             .valueText = [&store] { return truncatedPercentText(store.project().masterVolume); },
             .edit = [](double value) -> InspectorEdit { return Op::SetMasterVolume{value}; }}});
    // The label names the track edited when the cards were made; the tab makes them again when
    // another track becomes the edited one.
    const TimelineProject& project = store.project();
    // Settings::masterVolume is the track's own level, distinct from the project's masterVolume in
    // the row above, though both run from 0 to 2. The visible label varies, for example "Mic
    // Volume", but the row name stays "trackVolume".
    InspectorRow trackVolume =
        trackSlider(store, trackVolumePrefix(project, selectedAudioTrackID(project)) + " Volume",
                    "trackVolume", 0, 2, &Settings::masterVolume, roundedPercent, nullptr);
    card.rows.push_back(std::move(trackVolume));
    // The order of the options is a contract with both closures below: index 0 is stereo and index
    // 1 is mono. Reordering the options means changing the two mappings as well.
    card.rows.push_back(
        {.label = "Channel",
         .control = InspectorPicker{
             .options = {{"Stereo", "Keep separate left and right audio channels.", ""},
                         {"Mono", "Combine left and right audio into one channel.", ""}},
             .selected =
                 [&store] {
                     return editedSettings(store).stereoMode == AudioStereoMode::mono ? 1 : 0;
                 },
             .edit =
                 [&store](int index) {
                     // Starts from the track's current settings because the operation carries the
                     // complete record. Sending a fresh one with only the channel mode filled in
                     // would reset the volume, the equalizer and the rest.
                     Settings settings = editedSettings(store);
                     settings.stereoMode =
                         index == 1 ? AudioStereoMode::mono : AudioStereoMode::stereo;
                     return trackSettingsEdit(store.project(), settings);
                 }},
         .enabled = [&store] { return hasAudioTrack(store); }});
    return card;
}

// Tile positions serve as the preset's identity here: the tiles are appended in the order of
// audioPresetTiles, and both closures use their index into that same array.
InspectorCard presetsCard(TimelineEditorStore& store) {
    InspectorCard card{.name = "audioPresets", .title = "Presets"};
    InspectorPresetGrid grid{.matching = [&store]() -> std::optional<int> {
                                 // The match may be empty, and an empty optional equals no tile's
                                 // preset. The loop then falls through and the grid reports no
                                 // selection, as it also does for a preset that has no tile.
                                 const std::optional<AudioPreset> match =
                                     TimelineAudioSettings::matchingPreset(editedSettings(store));
                                 for (std::size_t i = 0; i < audioPresetTiles.size(); ++i)
                                     if (match == audioPresetTiles[i].preset) return int(i);
                                 return std::nullopt;
                             },
                             .edit =
                                 [&store](int index) {
                                     return trackPresetEdit(store.project(),
                                                            audioPresetTiles[index].preset);
                                 },
                             .unmatchedBadge = "Custom",
                             .unmatchedBadgeName = "audioPresetCustomBadge"};
    for (const AudioPresetTile& tile : audioPresetTiles)
        grid.tiles.push_back(
            {std::string(displayTitle(tile.preset)), std::string(tile.systemImage)});
    card.rows.push_back({.name = std::string(audio_row::presetTiles),
                         .control = std::move(grid),
                         .enabled = [&store] { return !audioTrackEditRefusal(store.project()); }});
    return card;
}

// The rows cover three cases. With no styles only the "No background music available." row is
// shown. With styles, the style menu and the volume appear together with either the track list or
// the "No tracks in this style." line. The closures hold the catalog by reference, so it must
// outlive the card.
InspectorCard backgroundMusicCard(TimelineEditorStore& store,
                                  const TimelineBackgroundMusicCatalog& music) {
    InspectorCard card{
        .name = "backgroundMusic", .title = "Background Music", .subtitle = "Included music."};
    card.disclosure = InspectorDisclosure{
        .section = InspectorDisclosureSectionID::audioMusicLibrary,
        .summary = [&store, &music]() -> std::optional<std::string> {
            return backgroundMusicSummary(store.project().backgroundMusicSelection, music);
        },
        .collapsedName = "backgroundMusicCollapsed",
        .expandedName = "backgroundMusicExpanded"};
    // Read once and copied into the closures, unlike the project values, which are read on each
    // call. A catalog that gains or loses its styles later needs new cards.
    const bool available = !music.styles.empty();
    card.rows.push_back({.label = "No background music available.",
                         .name = "noBackgroundMusic",
                         .control = InspectorCaption{},
                         .shown = [available] { return !available; }});
    InspectorPicker styles;
    for (const TimelineBackgroundMusicStyle& style : music.styles) {
        std::string lower = style.label;
        // The cast to unsigned char is required: std::tolower is undefined for negative values,
        // which a plain char can hold for bytes beyond ASCII. A style labelled "Calm" gives "Show
        // music tracks in the calm collection."
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        styles.options.push_back(
            {style.label, "Show music tracks in the " + lower + " collection.", ""});
    }
    // The menu shows the style the catalog resolves the stored ID to, not the raw ID.
    styles.selected = [&store, &music] {
        return shownMusicStyleIndex(store.project().backgroundMusicSelection, music);
    };
    // The menu index is a position in music.styles, matching the order in which the options were
    // added. An index outside the list makes at() throw instead of reading past the end.
    styles.edit = [&music](int index) -> InspectorEdit {
        return Op::SetBackgroundMusicStyle{music.styles.at(std::size_t(index)).id};
    };
    // A pop-up: the styles' names do not fit side by side in the inspector's width.
    styles.menu = true;
    card.rows.push_back({.label = "",
                         .name = "backgroundMusicStyle",
                         .control = std::move(styles),
                         .shown = [available] { return available; }});
    // One line per track of the shown style, made again when the style changes.
    const auto shownTracks = [&store, &music] {
        // Asks for the tracks of the currently stored style on each call. The tiles, the selection
        // mark, the edit and the two visibility tests all go through this closure, so they agree
        // on which list an index refers to.
        return music.tracks(store.project().backgroundMusicSelection.styleID);
    };
    card.rows.push_back(
        {.name = std::string(audio_row::musicTracks),
         .control = InspectorPresetGrid{
             .currentTiles =
                 [shownTracks] {
                     // The tiles keep the order of shownTracks, which the closures below rely on
                     // to turn an index back into a track.
                     std::vector<InspectorPresetTile> tiles;
                     for (const TimelineBackgroundMusicTrack& track : shownTracks()) {
                         const std::string named = track.title + " by " + track.artist;
                         tiles.push_back(
                             {.title = named,
                              .text = track.title,
                              .name = track.id,
                              .detail = track.artist,
                              .helpText = "Use " + named + " as the background music track."});
                     }
                     return tiles;
                 },
             .look = InspectorPresetLook::list,
             .matching = [&store, shownTracks]() -> std::optional<int> {
                 // The chosen ID is optional. While it is unset no track compares equal, and when
                 // it belongs to a track outside the shown style nothing in the list is marked
                 // either.
                 const std::optional<std::string>& chosen =
                     store.project().backgroundMusicSelection.trackID;
                 const std::vector<TimelineBackgroundMusicTrack> tracks = shownTracks();
                 for (std::size_t i = 0; i < tracks.size(); ++i)
                     if (tracks[i].id == chosen) return static_cast<int>(i);
                 return std::nullopt;
             },
             .edit = [shownTracks](int index) -> InspectorEdit {
                 // The list is fetched again here, so the index is interpreted against the style
                 // stored at the moment of the click. at() throws if the index no longer fits that
                 // list.
                 return Op::SetBackgroundMusicTrack{shownTracks().at(std::size_t(index)).id};
             }},
         .shown = [available, shownTracks] { return available && !shownTracks().empty(); }});
    // Its condition is the track list's with the emptiness test reversed, so exactly one of the
    // two rows is shown while there are styles.
    card.rows.push_back(
        {.label = "No tracks in this style.",
         .name = "noMusicTracks",
         .control = InspectorCaption{},
         .shown = [available, shownTracks] { return available && shownTracks().empty(); }});
    // Stays visible but disabled until a track is chosen. No minimum or maximum is given, so the
    // slider's default range applies, unlike the 0 to 2 of the master volume.
    card.rows.push_back(
        {.label = "Music Volume",
         .control =
             InspectorSlider{
                 .value = [&store] { return store.project().backgroundMusicSelection.volume; },
                 .valueText =
                     [&store] {
                         return inspectorPercentText(
                             store.project().backgroundMusicSelection.volume);
                     },
                 .edit = [](double value) -> InspectorEdit {
                     return Op::SetBackgroundMusicVolume{value};
                 }},
         .shown = [available] { return available; },
         .enabled =
             [&store] { return store.project().backgroundMusicSelection.trackID.has_value(); }});
    return card;
}

// One overall switch sits above a row per category. The switch and volume states are read live
// from the project, while the availability and the sound counts are taken from the catalog when
// the card is made.
InspectorCard soundEffectsCard(TimelineEditorStore& store, const SoundEffectsCatalog& sounds) {
    InspectorCard card{
        .name = "soundEffects", .title = "Sound Effects", .subtitle = "Auto-triggered cues."};
    card.disclosure = InspectorDisclosure{
        .section = InspectorDisclosureSectionID::audioSoundEffects,
        .summary = [&store, &sounds]() -> std::optional<std::string> {
            return soundEffectsSummary(store.project().soundEffectsSettings, sounds);
        },
        .collapsedName = "soundEffectsCollapsed",
        .expandedName = "soundEffectsExpanded"};
    const bool available = !sounds.sounds.empty();
    // Shared by the overall toggle as its state and by the SFX volume and the category rows as
    // their enabled test, so they cannot disagree about whether effects are on.
    auto effectsOn = [&store] { return store.project().soundEffectsSettings.enabled; };
    card.rows.push_back({.label = "No sound effects available.",
                         .name = "noSoundEffects",
                         .control = InspectorCaption{},
                         .shown = [available] { return !available; }});
    card.rows.push_back({.label = "Enable sound effects",
                         .control = InspectorToggle{.systemImage = "speaker.wave.2",
                                                    .isOn = effectsOn,
                                                    .edit = [](bool on) -> InspectorEdit {
                                                        return Op::SetSoundEffectsEnabled{on};
                                                    },
                                                    .look = InspectorToggleLook::slideRow},
                         .shown = [available] { return available; }});
    card.rows.push_back(
        {.label = "SFX Volume",
         .control = InspectorSlider{
             .value = [&store] { return store.project().soundEffectsSettings.masterVolume; },
             .valueText =
                 [&store] {
                     return inspectorPercentText(store.project().soundEffectsSettings.masterVolume);
                 },
             .edit = [](double value) -> InspectorEdit {
                 return Op::SetSoundEffectsMasterVolume{value};
             }},
         .shown = [available] { return available; },
         .enabled = effectsOn});
    for (const SoundEffectCategoryRow& category : soundEffectCategoryRows) {
        // The closures below capture this copy of the category, so none of them refers to the loop
        // variable after the loop has moved on.
        const SoundEffectCategory kind = category.category;
        // Returns the category's settings by value, read from the project on each call. The
        // toggle, the volume and its enabled test share it.
        auto value = [&store, kind] { return store.project().soundEffectsSettings.settings(kind); };
        // A category without an entry in the map counts as 0 sounds. Looking it up with find
        // leaves the catalog untouched, where operator[] would need a mutable map and would add an
        // entry.
        const auto found = sounds.soundsByCategory.find(kind);
        const std::size_t count = found == sounds.soundsByCategory.end() ? 0 : found->second.size();
        InspectorRow toggle{
            .label = std::string(category.title),
            .control = InspectorToggle{.systemImage = std::string(category.systemImage),
                                       .isOn = [value] { return value().enabled; },
                                       .edit = [kind](bool on) -> InspectorEdit {
                                           return Op::SetSoundEffectCategoryEnabled{kind, on};
                                       },
                                       .look = InspectorToggleLook::slideRow}};
        // The number is the row's label, a plain string, so it stays as it was when the card was
        // made. The name carries the category's title because counts can be equal between
        // categories.
        InspectorRow countRow{.label = fmt::format("{}", count),
                              .name = std::string(category.title) + " sounds",
                              .control = InspectorCaption{}};
        InspectorRow header{
            .label = "",
            .name = std::string(category.title) + " header",
            .control = InspectorGroup{.axis = InspectorGroupAxis::horizontal,
                                      .spacing = 8,
                                      .rows = {std::move(toggle), std::move(countRow)}}};
        // Tests only the category's own switch. The overall switch is tested on the enclosing row,
        // so a category keeps its own on or off state while effects as a whole are off.
        InspectorRow volume{
            .label = std::string(category.title) + " Volume",
            .control = InspectorSlider{
                .value = [value] { return value().volume; },
                .valueText = [value] { return inspectorPercentText(value().volume); },
                .edit = [kind](double v) -> InspectorEdit {
                    return Op::SetSoundEffectCategoryVolume{kind, v};
                }},
            .enabled = [value] { return value().enabled; }};
        card.rows.push_back(
            {.label = "",
             .name = std::string(category.title) + " category",
             .control =
                 InspectorGroup{.spacing = 8, .rows = {std::move(header), std::move(volume)}},
             .shown = [available] { return available; },
             .enabled = effectsOn});
    }
    return card;
}

// Each processing stage is a toggle followed by the controls it gates, which stay in place and are
// merely disabled while the stage is off. All of them edit the same settings record of the edited
// track.
InspectorCard advancedCard(TimelineEditorStore& store) {
    InspectorCard card{
        .name = "advancedAudio", .title = "Advanced Audio", .subtitle = "Processing."};
    card.disclosure = InspectorDisclosure{.section = InspectorDisclosureSectionID::audioAdvanced,
                                          .summary = [&store]() -> std::optional<std::string> {
                                              return advancedAudioSummary(editedSettings(store));
                                          },
                                          .collapsedName = "advancedAudioCollapsed",
                                          .expandedName = "advancedAudioExpanded"};
    const auto small = InspectorToggleSize::small;
    const auto regular = InspectorToggleSize::regular;
    auto& rows = card.rows;
    rows.push_back(groupHeading("Enhance (AI)"));
    rows.push_back(trackToggle(store, "Noise Reduction", "waveform.badge.minus",
                               &Settings::noiseReductionEnabled, small));
    rows.push_back(trackSlider(store, "Amount", "noiseReductionAmount", 0, 1,
                               &Settings::noiseReductionAmount, truncatedPercentText,
                               &Settings::noiseReductionEnabled));
    rows.push_back(trackToggle(store, "Remove Hum", "bolt.slash", &Settings::deHumEnabled, small));
    // Index 0 stands for 50 Hz in both directions. Whatever is not hz50 shows as index 1, and
    // whatever index is not 0 stores hz60.
    rows.push_back({.label = "",
                    .name = "deHumFrequency",
                    .control = InspectorPicker{
                        .options = {{"50 Hz", "Remove electrical hum at 50 Hz.", ""},
                                    {"60 Hz", "Remove electrical hum at 60 Hz.", ""}},
                        .selected =
                            [&store] {
                                return editedSettings(store).deHumFrequency ==
                                               AudioDeHumFrequency::hz50
                                           ? 0
                                           : 1;
                            },
                        .edit =
                            [&store](int index) {
                                // As with the channel picker, the complete current record is
                                // copied first so that only the frequency changes.
                                Settings settings = editedSettings(store);
                                settings.deHumFrequency = index == 0 ? AudioDeHumFrequency::hz50
                                                                     : AudioDeHumFrequency::hz60;
                                return trackSettingsEdit(store.project(), settings);
                            }},
                    .enabled = [&store] {
                        return hasAudioTrack(store) && editedSettings(store).deHumEnabled;
                    }});
    rows.push_back(trackToggle(store, "De-Ess", "s.circle", &Settings::deEssEnabled, small));
    rows.push_back(trackSlider(store, "Amount", "deEssAmount", 0, 1, &Settings::deEssAmount,
                               truncatedPercentText, &Settings::deEssEnabled));
    rows.push_back(groupHeading("Tone"));
    rows.push_back(
        trackToggle(store, "Equalizer", "slider.horizontal.3", &Settings::eqEnabled, regular));
    // The three bands share the range of -12 to 12 dB and the equalizer's switch. They have
    // distinct labels, so they do without a row name.
    rows.push_back(trackSlider(store, "Low (200 Hz)", "", -12, 12, &Settings::eqLowGain, gainText,
                               &Settings::eqEnabled));
    rows.push_back(trackSlider(store, "Mid (1 kHz)", "", -12, 12, &Settings::eqMidGain, gainText,
                               &Settings::eqEnabled));
    rows.push_back(trackSlider(store, "High (4 kHz)", "", -12, 12, &Settings::eqHighGain, gainText,
                               &Settings::eqEnabled));
    rows.push_back(groupHeading("Dynamics"));
    rows.push_back(
        trackToggle(store, "Compressor", "waveform.path", &Settings::compressorEnabled, small));
    rows.push_back(trackSlider(store, "Amount", "compressorAmount", 0, 1,
                               &Settings::compressorAmount, truncatedPercentText,
                               &Settings::compressorEnabled));
    rows.push_back(groupHeading("Loudness"));
    rows.push_back(trackToggle(store, "Normalize Loudness", "speaker.wave.3",
                               &Settings::loudnessNormEnabled, regular));
    // The slider moves continuously between -24 and -6, but its text shows a whole number cut
    // toward zero, the same rule the target capsules below use to decide which one is selected.
    rows.push_back(trackSlider(store, "Target LUFS", "", -24, -6, &Settings::targetLUFS, lufsText,
                               &Settings::loudnessNormEnabled));
    // The capsules are shortcuts for the slider above: both write targetLUFS. The first target
    // that matches is marked, and none is while the slider stands between targets.
    InspectorPresetGrid targets{.look = InspectorPresetLook::capsules,
                                .matching = [&store]() -> std::optional<int> {
                                    const double lufs = editedSettings(store).targetLUFS;
                                    for (std::size_t i = 0; i < loudnessTargets.size(); ++i)
                                        if (isLoudnessTargetSelected(loudnessTargets[i], lufs))
                                            return int(i);
                                    return std::nullopt;
                                },
                                .edit =
                                    [&store](int index) {
                                        return loudnessTargetEdit(store.project(),
                                                                  loudnessTargets[index]);
                                    }};
    // Appended in the order of loudnessTargets, because the closures above index that array with
    // the tile's position.
    for (const LoudnessTarget& target : loudnessTargets)
        targets.tiles.push_back(
            {.title = std::string(target.title), .text = loudnessTargetLabel(target)});
    rows.push_back({.name = std::string(audio_row::loudnessTargets),
                    .control = std::move(targets),
                    .enabled = [&store] {
                        return hasAudioTrack(store) && editedSettings(store).loudnessNormEnabled;
                    }});
    return card;
}

}  // namespace

std::vector<TimelineTrack> audioTracks(const TimelineProject& project) {
    std::vector<TimelineTrack> tracks;
    for (const TimelineTrack& track : project.tracks)
        if (isAudioTrack(track)) tracks.push_back(track);
    return tracks;
}

// Decides which track the inspector edits. The selected clip's track wins if it is an audio track;
// otherwise the first audio track in project order is used, and with none at all the fallback ID.
// The result therefore need not name an existing track.
std::string selectedAudioTrackID(const TimelineProject& project) {
    if (project.selectedClipID) {
        // A selection counts only if the clip is found, its track is found and that track is
        // audio. Selecting a clip on a track of another kind, or holding an ID that is no longer
        // in the project, falls through to the first audio track.
        const auto clip = std::find_if(
            project.trackClips.begin(), project.trackClips.end(),
            [&](const TimelineTrackClip& c) { return c.id == *project.selectedClipID; });
        if (clip != project.trackClips.end()) {
            const auto track =
                std::find_if(project.tracks.begin(), project.tracks.end(),
                             [&](const TimelineTrack& t) { return t.id == clip->trackID; });
            if (track != project.tracks.end() && isAudioTrack(*track)) return track->id;
        }
    }
    for (const TimelineTrack& track : project.tracks)
        if (isAudioTrack(track)) return track.id;
    return std::string(fallbackTrackID);
}

// A track that has no stored entry reads as the default settings, and the lookup does not create
// one. The fallback ID passes through here in the same way.
TimelineAudioSettings audioSettingsForTrack(const TimelineProject& project,
                                            std::string_view trackID) {
    const auto found = project.trackAudioSettings.find(std::string(trackID));
    return found == project.trackAudioSettings.end() ? TimelineAudioSettings::defaultValue()
                                                     : found->second;
}

// Only an audio track's source gives a specific word. An unknown ID, a track of another kind or
// any other source ends in "Track".
std::string trackVolumePrefix(const TimelineProject& project, std::string_view trackID) {
    for (const TimelineTrack& track : project.tracks) {
        if (!isAudioTrack(track) || track.id != trackID) continue;
        if (track.source == "microphone") return "Mic";
        if (track.source == "system") return "System";
        break;
    }
    return "Track";
}

// First means first in the project's clip list; the clips' times are not compared. Empty when the
// track has no clip.
std::optional<Uuid> firstClipOnTrack(const TimelineProject& project, std::string_view trackID) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == trackID) return clip.id;
    return std::nullopt;
}

// Empty means that editing is allowed. One audio track anywhere in the project is enough, since
// selectedAudioTrackID then finds one to edit.
std::optional<std::string> audioTrackEditRefusal(const TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (isAudioTrack(track)) return std::nullopt;
    return std::string(noAudioTrackMessage);
}

// Chooses the target track itself, so the settings passed in should have been read from the same
// project for the edited track. Returning no edit when there is no audio track keeps settings from
// being stored under the fallback ID.
InspectorEdit trackSettingsEdit(const TimelineProject& project, TimelineAudioSettings settings) {
    if (audioTrackEditRefusal(project)) return std::nullopt;
    return Op::SetTrackAudioSettings{selectedAudioTrackID(project), std::move(settings)};
}

// Never rounds up: 0.999 becomes 99.9 and shows as "99%". A fraction that is not finite shows as
// "0%".
std::string truncatedPercentText(double fraction) {
    return fmt::format("{}%", truncatedInteger(fraction * 100));
}

// The plus in the format forces a sign on gains as well as cuts, so 3 gives "+3 dB" and -6 gives
// "-6 dB". A value that is not finite is shown as zero.
std::string gainText(double decibels) {
    return fmt::format("{:+.0f} dB", std::isfinite(decibels) ? decibels : 0.0);
}

// Cutting toward zero moves negative levels up, so -14.9 shows as "-14 LUFS".
std::string lufsText(double targetLUFS) {
    return fmt::format("{} LUFS", truncatedInteger(targetLUFS));
}

std::string loudnessTargetLabel(const LoudnessTarget& target) {
    return fmt::format("{} {}", target.title, target.lufs);
}

// The finite test is needed because truncatedInteger turns NaN and infinity into 0, which would
// match a target of 0. With a target of -14, any level above -15 and up to -14 selects it, in step
// with the number lufsText shows.
bool isLoudnessTargetSelected(const LoudnessTarget& target, double targetLUFS) {
    return std::isfinite(targetLUFS) && truncatedInteger(targetLUFS) == target.lufs;
}

// Sends only the preset's identity and the track, not a settings record, so applying the preset is
// left to the operation. It refuses under the same condition as trackSettingsEdit.
InspectorEdit trackPresetEdit(const TimelineProject& project, AudioPreset preset) {
    if (audioTrackEditRefusal(project)) return std::nullopt;
    return Op::SetTrackAudioPreset{selectedAudioTrackID(project), preset};
}

// Needs no refusal check of its own: without an audio track the copy made here holds the fallback
// ID's settings, and trackSettingsEdit then drops it.
InspectorEdit loudnessTargetEdit(const TimelineProject& project, const LoudnessTarget& target) {
    Settings settings = audioSettingsForTrack(project, selectedAudioTrackID(project));
    // Choosing a target also turns normalisation on, so the edit takes effect even when it is made
    // while the stage is off.
    settings.loudnessNormEnabled = true;
    settings.targetLUFS = target.lufs;
    return trackSettingsEdit(project, std::move(settings));
}

// Names the active stages in a fixed order, whatever order they were turned on in: noise reduction
// and EQ give "Active: noise reduction, EQ." With none active the line describes what the card
// offers instead.
std::string advancedAudioSummary(const TimelineAudioSettings& settings) {
    std::vector<std::string_view> names;
    if (settings.noiseReductionEnabled) names.push_back("noise reduction");
    if (settings.deHumEnabled) names.push_back("de-hum");
    if (settings.deEssEnabled) names.push_back("de-ess");
    if (settings.eqEnabled) names.push_back("EQ");
    if (settings.compressorEnabled) names.push_back("compressor");
    if (settings.loudnessNormEnabled) names.push_back("loudness");
    if (names.empty()) return "Noise reduction, EQ, compressor, and loudness controls.";
    return fmt::format("Active: {}.", fmt::join(names, ", "));
}

// A category's own switch survives the overall one being off, so both must be on for it to count
// as active.
bool isSoundEffectCategoryActive(const SoundEffectsSettings& settings,
                                 SoundEffectCategory category) {
    return settings.enabled && settings.settings(category).enabled;
}

// The order of the tests matters: an empty catalog reports "Unavailable" even if effects are
// switched on, and "Off" hides the categories' own states.
std::string soundEffectsSummary(const SoundEffectsSettings& settings,
                                const SoundEffectsCatalog& catalog) {
    if (catalog.sounds.empty()) return "Unavailable";
    if (!settings.enabled) return "Off";
    // Counts over the rows the card shows, so a category without a row is not included. A count of
    // zero is still reported with the volume, since the overall switch is on.
    const auto active =
        std::count_if(soundEffectCategoryRows.begin(), soundEffectCategoryRows.end(),
                      [&](const SoundEffectCategoryRow& row) {
                          return isSoundEffectCategoryActive(settings, row.category);
                      });
    return countedNoun(active, "category", "categories") + std::string(middleDot) +
           inspectorPercentText(settings.masterVolume);
}

// Reads "None" whenever the catalog returns no track for the stored ID, so the null test must come
// before the title is used. Otherwise title, artist and volume are joined by middle dots.
std::string backgroundMusicSummary(const TimelineBackgroundMusicSelection& selection,
                                   const TimelineBackgroundMusicCatalog& catalog) {
    if (catalog.styles.empty()) return "Unavailable";
    const TimelineBackgroundMusicTrack* track = catalog.track(selection.trackID);
    if (!track) return "None";
    return fmt::format("{}{}{}{}{}", track->title, middleDot, track->artist, middleDot,
                       inspectorPercentText(selection.volume));
}

// Turns the stored style ID into a menu position. If the resolved ID is not in the list, the first
// position is used; with an empty list that 0 points at nothing, but the card hides the menu then.
int shownMusicStyleIndex(const TimelineBackgroundMusicSelection& selection,
                         const TimelineBackgroundMusicCatalog& catalog) {
    const std::string resolved = catalog.resolvedStyleID(selection.styleID);
    for (std::size_t i = 0; i < catalog.styles.size(); ++i)
        if (catalog.styles[i].id == resolved) return static_cast<int>(i);
    return 0;
}

// Returns the cards in the order they appear here. Their closures keep references to the store and
// both catalogs, which must outlive the cards. Making the cards changes nothing in the project, so
// they can be made again whenever a value fixed at that time, such as the track volume's label or
// a sound count, is out of date.
std::vector<InspectorCard> audioInspectorCards(TimelineEditorStore& store,
                                               const SoundEffectsCatalog& sounds,
                                               const TimelineBackgroundMusicCatalog& music) {
    std::vector<InspectorCard> cards;
    cards.push_back(masterOutputCard(store));
    cards.push_back(presetsCard(store));
    cards.push_back(backgroundMusicCard(store, music));
    cards.push_back(soundEffectsCard(store, sounds));
    cards.push_back(advancedCard(store));
    return cards;
}

}  // namespace vexelo
