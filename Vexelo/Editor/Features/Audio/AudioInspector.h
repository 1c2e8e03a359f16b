#pragma once

// The Audio tab of the inspector without its widgets: the project's audio tracks and the one the
// tab edits (it follows the clip selection), the cards' row tables (the card kit's convention:
// getters read the store when called, setters read it again and return the one edit) and the
// texts the cards show. Per-track edits need a real audio track: without one they are refused
// and the tab says why, so nothing is stored under a track that does not exist.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/SoundEffectsSettings.h"
#include "Vexelo/Model/TimelineAudioSettings.h"

namespace vexelo {

class TimelineEditorStore;
struct SoundEffectsCatalog;
struct TimelineBackgroundMusicCatalog;
struct TimelineBackgroundMusicSelection;
struct TimelineProject;
struct TimelineTrack;

// --- The tracks
// The tracks of kind audio, in project order.
std::vector<TimelineTrack> audioTracks(const TimelineProject& project);
// The selected clip's track when it is an audio track, else the first audio track, else
// "microphone".
std::string selectedAudioTrackID(const TimelineProject& project);
// The track's stored settings, else the default ones.
TimelineAudioSettings audioSettingsForTrack(const TimelineProject& project,
                                            std::string_view trackID);
// "Mic", "System" or "Track", by the exact source of the track with that id.
std::string trackVolumePrefix(const TimelineProject& project, std::string_view trackID);
// The first clip on the track, which selecting makes the track the edited one.
std::optional<Uuid> firstClipOnTrack(const TimelineProject& project, std::string_view trackID);

inline constexpr std::string_view noAudioTrackMessage =
    "This project has no audio track. Record with a microphone or system audio to adjust it.";
// The message when a per-track edit would have no track to go to; none when it can be made.
std::optional<std::string> audioTrackEditRefusal(const TimelineProject& project);
// The edit that stores `settings` under the edited track; none (refused) without an audio track.
InspectorEdit trackSettingsEdit(const TimelineProject& project, TimelineAudioSettings settings);

// --- Texts
// value × 100 cut toward zero, then "%" (non-finite or huge values give "0%").
std::string truncatedPercentText(double fraction);
// "%+.0f dB".
std::string gainText(double decibels);
// targetLUFS cut toward zero, then " LUFS".
std::string lufsText(double targetLUFS);

struct LoudnessTarget {
    std::string_view title;
    int lufs = 0;
};
inline constexpr std::array<LoudnessTarget, 3> loudnessTargets{
    {{"Broadcast", -23}, {"Podcast", -16}, {"YouTube", -14}}};
// "Podcast -16".
std::string loudnessTargetLabel(const LoudnessTarget& target);
bool isLoudnessTargetSelected(const LoudnessTarget& target, double targetLUFS);

// The preset's settings for the edited track, keeping its volume (the store puts it in); none
// without an audio track.
InspectorEdit trackPresetEdit(const TimelineProject& project, AudioPreset preset);
// Normalisation on at the target's loudness; none without an audio track.
InspectorEdit loudnessTargetEdit(const TimelineProject& project, const LoudnessTarget& target);

// "Active: noise reduction, loudness." or the fixed text when every stage is off.
std::string advancedAudioSummary(const TimelineAudioSettings& settings);

// The presets' tiles in case order, titled with displayTitle.
struct AudioPresetTile {
    AudioPreset preset;
    std::string_view systemImage;
};
inline constexpr std::array<AudioPresetTile, 5> audioPresetTiles{{
    {AudioPreset::raw, "waveform"},
    {AudioPreset::podcastVoice, "mic.fill"},
    {AudioPreset::cleanVoiceover, "person.wave.2.fill"},
    {AudioPreset::screencast, "display"},
    {AudioPreset::interview, "person.2.fill"},
}};

struct SoundEffectCategoryRow {
    SoundEffectCategory category;
    std::string_view title;
    std::string_view systemImage;
};
inline constexpr std::array<SoundEffectCategoryRow, 4> soundEffectCategoryRows{{
    {SoundEffectCategory::transition, "Transitions", "rectangle.2.swap"},
    {SoundEffectCategory::zoom, "Zooms", "plus.magnifyingglass"},
    {SoundEffectCategory::click, "Clicks", "cursorarrow.click"},
    {SoundEffectCategory::animation, "Animations", "sparkles"},
}};

bool isSoundEffectCategoryActive(const SoundEffectsSettings& settings,
                                 SoundEffectCategory category);
// "Unavailable", "Off" or "<n> categories · <percent>".
std::string soundEffectsSummary(const SoundEffectsSettings& settings,
                                const SoundEffectsCatalog& catalog);
// "Unavailable", "None" or "<title> · <artist> · <percent>".
std::string backgroundMusicSummary(const TimelineBackgroundMusicSelection& selection,
                                   const TimelineBackgroundMusicCatalog& catalog);
// The index of the style the picker shows: the resolved style, else the first.
int shownMusicStyleIndex(const TimelineBackgroundMusicSelection& selection,
                         const TimelineBackgroundMusicCatalog& catalog);

// --- The cards
enum class AudioCardKind { masterOutput, presets, backgroundMusic, soundEffects, advanced };

// The object names of rows the tab's tests look for.
namespace audio_row {
inline constexpr std::string_view refusal = "audioTrackRefusal";
inline constexpr std::string_view presetTiles = "audioPresetTiles";
inline constexpr std::string_view musicTracks = "backgroundMusicTracks";
inline constexpr std::string_view loudnessTargets = "loudnessTargets";
}  // namespace audio_row

// The five cards below the track row, in the tab's order. The catalogues outlive the cards.
std::vector<InspectorCard> audioInspectorCards(TimelineEditorStore& store,
                                               const SoundEffectsCatalog& sounds,
                                               const TimelineBackgroundMusicCatalog& music);

}  // namespace vexelo
