/*
 * Applies project-wide setting requests to the project in place: one overload per request type,
 * each writing the sanitised payload into the matching fields. The returned flag says whether the
 * request counts as an edit of the document, so a refused request and a pure playhead move both
 * give false. The two background music overloads take the whole edit context, because they consult
 * its optional music catalogue; the others need only the project. Several values are held in two
 * places or depend on one another, such as the master volume and the trim range with the playhead,
 * and those are written together.
 */
#include <algorithm>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceProjectSettingsCases.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo {

namespace project_settings {

// ---- Playhead, trim range and project length ----------------------------------------------

bool reduce(TimelineProject& project, const Op::SetPlayhead& payload) {
    project.playhead = clampedTimelineTime(project, payload.value);
    // Moving the playhead is view state, never an edit of the document.
    return false;
}

bool reduce(TimelineProject& project, const Op::SetTrimRange& payload) {
    // Both ends are brought onto the timeline before they are compared, so the inversion test sees
    // the values that will be stored. With in 8 and out 5 on a longer timeline, the range becomes
    // 8 to 8 and the playhead lands on 8.
    const double in = clampedTimelineTime(project, payload.inPoint);
    const double out = clampedTimelineTime(project, payload.outPoint);
    // An inverted request collapses to an empty range at its in point.
    const double end = in <= out ? out : in;
    project.inPoint = in;
    project.outPoint = end;
    // A NaN playhead would slip through the max and come out of the min as the end of the range,
    // so a playhead that is not finite starts from the in point instead.
    const double playhead = std::isfinite(project.playhead) ? project.playhead : in;
    project.playhead = std::min(end, std::max(playhead, in));
    return true;
}

bool reduce(TimelineProject& project, const Op::SetProjectLength& payload) {
    const double requested = payload.value;
    // NaN, infinity and anything at or below the minimum all give the minimum length, so the
    // duration is never zero or negative as long as that minimum is positive.
    const double length = std::isfinite(requested) && requested > timelineMinimumRangeLength
                              ? requested
                              : timelineMinimumRangeLength;
    // The source range only ever grows here, so a later length refresh cannot undo the request.
    project.sourceDuration = std::max(project.sourceDuration, length);
    project.duration = length;
    // The out point moves to the new end even if the trim stopped earlier: a trim of 2 to 6
    // becomes 2 to 8 for a length of 8. The in point and playhead are only pulled back when they
    // lie beyond the new end.
    project.outPoint = length;
    project.inPoint = std::min(project.inPoint, length);
    project.playhead = std::min(project.playhead, length);
    return true;
}

// ---- Audio, background music and sound effects ----------------------------------------------

bool reduce(TimelineProject& project, const Op::SetMasterVolume& payload) {
    const double gain = clampedOr(payload.value, 0, 2, 1);
    // The master volume is held both on the project and inside its audio settings, so a change
    // must write both or the two drift apart.
    project.masterVolume = gain;
    project.audioSettings.masterVolume = gain;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetAudioSettings& payload) {
    project.audioSettings = payload.value.normalized();
    // Read back from the normalised settings, not from the payload, so the project's copy matches
    // what was really stored.
    project.masterVolume = project.audioSettings.masterVolume;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetAudioPreset& payload) {
    // A preset is a sound, not a level: the current volume stays.
    TimelineAudioSettings settings = TimelineAudioSettings::presetSettings(payload.value);
    // The level is carried over before normalising, so it passes through the same checks as the
    // rest of the preset.
    settings.masterVolume = project.audioSettings.masterVolume;
    project.audioSettings = settings.normalized();
    return true;
}

bool reduce(TimelineProject& project, const Op::SetTrackAudioSettings& payload) {
    // The first settings for a track create its entry; later ones replace the entry as a whole.
    project.trackAudioSettings[payload.trackID] = payload.settings.normalized();
    return true;
}

bool reduce(TimelineProject& project, const Op::SetTrackAudioPreset& payload) {
    double volume = TimelineAudioSettings::defaultValue().masterVolume;
    // Looking the track up with find avoids creating an entry just to read it. A track without
    // settings takes the default volume, and one that has them keeps its own level under the new
    // preset.
    if (auto existing = project.trackAudioSettings.find(payload.trackID);
        existing != project.trackAudioSettings.end())
        volume = existing->second.masterVolume;
    TimelineAudioSettings settings = TimelineAudioSettings::presetSettings(payload.preset);
    settings.masterVolume = volume;
    project.trackAudioSettings[payload.trackID] = settings.normalized();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetBackgroundMusicStyle& payload) {
    auto& selection = context.project.backgroundMusicSelection;
    const TimelineBackgroundMusicCatalogIndex* catalog = context.musicCatalog;
    // Without the catalogue no style can be told from an unknown one, so the request stands.
    selection.styleID = catalog ? catalog->resolvedStyleID(payload.value) : payload.value;
    // A chosen track must belong to the chosen style, so it is dropped when the catalogue lists it
    // under another one. The comparison uses the resolved style, not the requested one. A track
    // the catalogue does not list stays selected.
    if (catalog && selection.trackID) {
        auto track = catalog->trackStyleIDs.find(*selection.trackID);
        if (track != catalog->trackStyleIDs.end() && track->second != selection.styleID)
            selection.trackID.reset();
    }
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetBackgroundMusicTrack& payload) {
    auto& selection = context.project.backgroundMusicSelection;
    // No track is a valid choice: it clears the track and leaves the style alone, and it needs no
    // catalogue.
    if (!payload.value) {
        selection.trackID.reset();
        return true;
    }
    const TimelineBackgroundMusicCatalogIndex* catalog = context.musicCatalog;
    // Unlike a style, a track cannot be taken on trust, because its style has to come from the
    // catalogue. Without a catalogue, or with an unknown track, the selection stays untouched.
    if (!catalog) return false;
    auto track = catalog->trackStyleIDs.find(*payload.value);
    if (track == catalog->trackStyleIDs.end()) return false;
    selection.styleID = track->second;
    selection.trackID = track->first;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetBackgroundMusicVolume& payload) {
    project.backgroundMusicSelection.volume = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetSoundEffectsEnabled& payload) {
    project.soundEffectsSettings.enabled = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetSoundEffectsMasterVolume& payload) {
    project.soundEffectsSettings.masterVolume = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetSoundEffectCategoryEnabled& payload) {
    auto& effects = project.soundEffectsSettings;
    // The entry is rewritten whole below, so the category's volume is copied out first and put
    // back beside the new flag.
    const SoundEffectCategorySettings current = effects.settings(payload.category);
    effects.categorySettings[payload.category] = {payload.enabled, current.volume};
    return true;
}

bool reduce(TimelineProject& project, const Op::SetSoundEffectCategoryVolume& payload) {
    auto& effects = project.soundEffectsSettings;
    const SoundEffectCategorySettings current = effects.settings(payload.category);
    effects.categorySettings[payload.category] = {current.enabled,
                                                  clampedOr(payload.volume, 0, 1, 0)};
    return true;
}

// ---- Export and output aspect ---------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetExportContainer& payload) {
    project.exportSettings.container = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetExportCodec& payload) {
    project.exportSettings.codec = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetExportFPS& payload) {
    project.exportSettings.fps = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetExportQuality& payload) {
    project.exportSettings.quality = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetExportResolutionPreset& payload) {
    // The custom size stays, so choosing custom again brings the last one back.
    project.exportSettings.resolutionPreset = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetCustomExportResolution& payload) {
    auto& settings = project.exportSettings;
    // Each side is limited on its own, so the requested proportions need not survive. Switching
    // the preset to custom in the same step is what selects this size.
    settings.customWidth = limitedInteger(payload.width, 16, 8192);
    settings.customHeight = limitedInteger(payload.height, 16, 8192);
    settings.resolutionPreset = TimelineExportResolutionPreset::custom;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetExportSubtitleOptions& payload) {
    project.exportSettings.burnsInSubtitles = payload.burnsIn;
    project.exportSettings.writesSubtitleSidecar = payload.writesSidecar;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetOutputAspectPreset& payload) {
    project.outputAspectPreset = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetCustomOutputAspect& payload) {
    // The lower limit of 1 keeps a zero out of either side of the ratio. The export resolution is
    // a separate setting and does not change here.
    project.customOutputAspectWidth = limitedInteger(payload.width, 1, 10000);
    project.customOutputAspectHeight = limitedInteger(payload.height, 1, 10000);
    project.outputAspectPreset = TimelineOutputAspectPreset::custom;
    return true;
}

}  // namespace project_settings

}  // namespace vexelo
