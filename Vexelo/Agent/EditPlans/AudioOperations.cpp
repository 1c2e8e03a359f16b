// The audio operations: master volume, processing settings or a preset (for the project or one
// track), background music and sound effects.

#include "Vexelo/Agent/EditPlans/AudioOperations.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"

namespace vexelo {

namespace {

using AudioOp = VexelEditPlanOperationType;

// The switch has no default, so the compiler can warn when a category is added without a name. The
// empty return is reached only by a value outside the enumeration.
std::string_view soundEffectCategoryDisplayName(SoundEffectCategory category) {
    switch (category) {
        case SoundEffectCategory::transition:
            return "Transitions";
        case SoundEffectCategory::zoom:
            return "Zooms";
        case SoundEffectCategory::click:
            return "Clicks";
        case SoundEffectCategory::animation:
            return "Animations";
    }
    return {};
}

// Out-of-range volumes are clamped rather than refused, and the description reports the clamped
// value: 1.4 becomes 1.0 and reads "100%", while 0.256 is kept and reads "26%".
void compileSetMasterVolume(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const double volume = std::clamp(requireValidNumber(op.volume(), "volume"), 0.0, 1.0);
    c.appendEdit(TimelineEditOperation::SetMasterVolume{.value = volume});
    c.appendDescription(fmt::format("Set master volume to {:.0f}%", volume * 100));
}

// The sixteen direct settings, applied in field order to `settings` when present; reports
// whether any was present.
bool applyDirectAudioSettings(const VexelJSONObject& p, TimelineAudioSettings& settings) {
    bool any = false;
    // The helpers write a field only when its key is present, so absent keys leave the starting
    // value alone. Numbers are stored as read, with no range check at this point.
    auto number = [&](std::string_view key, double& field) {
        if (std::optional<double> v = optionalNumberParameter(key, p)) {
            field = *v;
            any = true;
        }
    };
    auto flag = [&](std::string_view key, bool& field) {
        // Tests presence, not the value: an explicit false is stored and counts as a setting.
        if (std::optional<bool> v = optionalBoolParameter(key, p)) {
            field = *v;
            any = true;
        }
    };
    number("volume", settings.masterVolume);
    if (std::optional<std::string> text = optionalStringParameter("stereoMode", p)) {
        // Text that names no known mode is an error here, not an absent setting.
        settings.stereoMode = requiredEnumParameter<AudioStereoMode>(text, "stereoMode");
        any = true;
    }
    flag("loudnessNormEnabled", settings.loudnessNormEnabled);
    number("targetLUFS", settings.targetLUFS);
    flag("noiseReductionEnabled", settings.noiseReductionEnabled);
    number("noiseReductionAmount", settings.noiseReductionAmount);
    flag("deHumEnabled", settings.deHumEnabled);
    if (std::optional<std::string> text = optionalStringParameter("deHumFrequency", p)) {
        settings.deHumFrequency =
            requiredEnumParameter<AudioDeHumFrequency>(text, "deHumFrequency");
        any = true;
    }
    flag("deEssEnabled", settings.deEssEnabled);
    number("deEssAmount", settings.deEssAmount);
    flag("eqEnabled", settings.eqEnabled);
    number("eqLowGain", settings.eqLowGain);
    number("eqMidGain", settings.eqMidGain);
    number("eqHighGain", settings.eqHighGain);
    flag("compressorEnabled", settings.compressorEnabled);
    number("compressorAmount", settings.compressorAmount);
    return any;
}

// Looks for the same sixteen keys that applyDirectAudioSettings reads, grouped by type. The two
// lists must be kept in step: a key known only to the other function would pass beside a preset,
// and compileSetAudio would then drop it without an error. Only presence counts, so "eqEnabled":
// false is a direct setting too.
bool hasDirectAudioSetting(const VexelJSONObject& p) {
    for (std::string_view key : {"volume", "targetLUFS", "noiseReductionAmount", "deEssAmount",
                                 "eqLowGain", "eqMidGain", "eqHighGain", "compressorAmount"})
        if (optionalNumberParameter(key, p)) return true;
    for (std::string_view key : {"stereoMode", "deHumFrequency"})
        if (optionalStringParameter(key, p)) return true;
    for (std::string_view key : {"loudnessNormEnabled", "noiseReductionEnabled", "deHumEnabled",
                                 "deEssEnabled", "eqEnabled", "compressorEnabled"})
        if (optionalBoolParameter(key, p)) return true;
    return false;
}

}  // namespace

void compileSetAudio(const VexelJSONObject& p, const TimelineProject& project,
                     std::vector<TimelineEditOperation>& edits,
                     std::vector<std::string>& descriptions) {
    // Its presence decides the scope of both paths below: the track edits when given, the project
    // edits otherwise.
    const std::optional<std::string> trackID = optionalStringParameter("trackID", p);
    std::optional<AudioPreset> preset;
    if (std::optional<std::string> text = optionalStringParameter("preset", p))
        preset = enumFromRawValue<AudioPreset>(*text);
    if (preset) {
        // Checked before any edit is pushed. The preset path returns without reading direct
        // settings, so a combination has to fail here or those settings would be lost.
        if (hasDirectAudioSetting(p))
            throwInvalidEditPlanRequest("setAudio preset cannot be combined with direct settings.");
        if (trackID)
            edits.push_back(
                TimelineEditOperation::SetTrackAudioPreset{.trackID = *trackID, .preset = *preset});
        else
            edits.push_back(TimelineEditOperation::SetAudioPreset{.value = *preset});
        descriptions.push_back(fmt::format("Apply audio preset {}", displayTitle(*preset)));
        return;
    }
    // The edit carries a whole settings value, so the fields not named must hold their current
    // values before the direct ones are laid over them. For a track with no settings of its own,
    // "eqLowGain": 3 gives the project's settings with only that gain changed, stored for that
    // track.
    TimelineAudioSettings settings = project.audioSettings;
    if (trackID) {
        auto found = project.trackAudioSettings.find(*trackID);
        if (found != project.trackAudioSettings.end()) settings = found->second;
    }
    // Changes the local copy and also reports whether there was anything to change; the call must
    // come before the edits below, which take that copy.
    if (!applyDirectAudioSettings(p, settings))
        throwInvalidEditPlanRequest("setAudio needs a preset or at least one direct setting.");
    if (trackID)
        edits.push_back(TimelineEditOperation::SetTrackAudioSettings{.trackID = *trackID,
                                                                     .settings = settings});
    else
        edits.push_back(TimelineEditOperation::SetAudioSettings{.value = settings});
    descriptions.push_back("Update audio settings");
}

namespace {

// The catalogue's style ids, or its default alone when it lists none.
std::vector<std::string> acceptedMusicStyles(const TimelineBackgroundMusicCatalogIndex& catalog) {
    if (catalog.styleIDs.empty()) return {catalog.defaultStyleID};
    return catalog.styleIDs;
}

// Sorted by id so that the messages list tracks in the same order whatever order the catalogue's
// container yields. Empty when no track has the style.
std::vector<std::string> musicTracksOfStyle(const TimelineBackgroundMusicCatalogIndex& catalog,
                                            const std::string& style) {
    std::vector<std::string> tracks;
    for (const auto& [track, trackStyle] : catalog.trackStyleIDs)
        if (trackStyle == style) tracks.push_back(track);
    std::sort(tracks.begin(), tracks.end());
    return tracks;
}

}  // namespace

// Used in the error texts, so that a refused caller sees valid choices at once. A style without
// tracks is still listed, as "ambient (no tracks)", because it is accepted as a style.
std::string backgroundMusicChoicesText(const TimelineBackgroundMusicCatalogIndex& catalog) {
    std::vector<std::string> styles;
    for (const std::string& style : acceptedMusicStyles(catalog)) {
        const std::vector<std::string> tracks = musicTracksOfStyle(catalog, style);
        styles.push_back(tracks.empty() ? style + " (no tracks)"
                                        : fmt::format("{} ({})", style, fmt::join(tracks, ", ")));
    }
    return fmt::format("{}", fmt::join(styles, "; "));
}

// Works in two stages. With a catalogue, the ids are checked and the warnings are gathered first;
// then the edits are pushed. A refused id therefore leaves the edit list as it was.
void compileSetBackgroundMusic(const VexelJSONObject& p, const TimelineProject& project,
                               const TimelineBackgroundMusicCatalogIndex* catalog,
                               std::vector<TimelineEditOperation>& edits,
                               std::vector<std::string>& descriptions,
                               std::vector<std::string>& warnings) {
    const std::size_t before = edits.size();
    const std::optional<std::string> style = optionalStringParameter("style", p);
    const std::optional<std::string> trackID = optionalStringParameter("trackID", p);
    // Comparing the optional directly makes an absent mode simply not "clear".
    const bool clear = optionalStringParameter("mode", p) == "clear";
    // An id the catalogue does not know would be dropped by the store without a word, and the
    // export would have no music: refused here, with what would do.
    if (catalog) {
        // The style is checked even with mode "clear", since its edit is still pushed in that
        // case.
        if (style) {
            const std::vector<std::string> styles = acceptedMusicStyles(*catalog);
            if (std::find(styles.begin(), styles.end(), *style) == styles.end())
                throwInvalidEditPlanRequest(
                    fmt::format("Unknown music style '{}'. Styles (with their tracks): {}.", *style,
                                backgroundMusicChoicesText(*catalog)));
        }
        // A track beside mode "clear" is not checked, because clearing wins below and the id goes
        // unused.
        if (trackID && !clear && !catalog->trackStyleIDs.contains(*trackID))
            throwInvalidEditPlanRequest(
                fmt::format("Unknown music track '{}'. Tracks by style: {}.", *trackID,
                            backgroundMusicChoicesText(*catalog)));
        // The track that will be selected once the edits are applied: none after a clear, the
        // named one if given, else the one the project already has. The style warning below
        // depends on this outcome and not only on the parameters.
        const std::optional<std::string> chosenTrack =
            clear ? std::nullopt : (trackID ? trackID : project.backgroundMusicSelection.trackID);
        // Both were named and may disagree. That is not refused: the track decides, and the
        // warning tells the caller which style results.
        if (style && trackID && !clear) {
            // The lookup cannot miss, because an unlisted track was refused above and this branch
            // excludes a clear.
            const std::string& trackStyle = catalog->trackStyleIDs.at(*trackID);
            if (trackStyle != *style)
                warnings.push_back(fmt::format(
                    "setBackgroundMusic: track '{}' is of style '{}', so the style is '{}', not "
                    "'{}'.",
                    *trackID, trackStyle, trackStyle, *style));
        } else if (style && !clear) {
            // The end iterator stands for two cases alike: no track is selected, or the selected
            // one is not in the catalogue.
            const auto kept = chosenTrack ? catalog->trackStyleIDs.find(*chosenTrack)
                                          : catalog->trackStyleIDs.end();
            // Silent when the project's current track already has the requested style. With
            // lofi-rain selected, the style "lofi" gives no warning, while "ambient" warns and
            // lists the ambient tracks to choose from.
            if (kept == catalog->trackStyleIDs.end() || kept->second != *style) {
                const std::vector<std::string> tracks = musicTracksOfStyle(*catalog, *style);
                warnings.push_back(fmt::format(
                    "setBackgroundMusic: a style alone plays no music; choose a trackID of "
                    "'{}' as well ({}).",
                    *style,
                    tracks.empty() ? std::string("it has none")
                                   : fmt::format("{}", fmt::join(tracks, ", "))));
            }
        }
    }
    // These edits do not depend on a catalogue. Without one, the style and track are passed on as
    // given.
    if (style) edits.push_back(TimelineEditOperation::SetBackgroundMusicStyle{.value = *style});
    if (clear)
        edits.push_back(TimelineEditOperation::SetBackgroundMusicTrack{.value = std::nullopt});
    else if (trackID)
        edits.push_back(TimelineEditOperation::SetBackgroundMusicTrack{.value = *trackID});
    // The volume is independent of the track, so it may come alone or even beside a clear.
    if (std::optional<double> volume = optionalNumberParameter("volume", p))
        edits.push_back(TimelineEditOperation::SetBackgroundMusicVolume{.value = *volume});
    // Compares with the size at entry, not with zero, since the caller's list may already hold
    // edits.
    if (edits.size() == before)
        throwInvalidEditPlanRequest("setBackgroundMusic needs style, track, clear, or volume.");
    descriptions.push_back("Update background music");
}

// A category narrows both values to that category; without one they go to the global switch and
// master volume. The two scopes are never mixed in one call, because the category path returns
// early.
void compileSetSoundEffects(const VexelJSONObject& p, std::vector<TimelineEditOperation>& edits,
                            std::vector<std::string>& descriptions) {
    const std::size_t before = edits.size();
    const std::optional<bool> enabled = optionalBoolParameter("enabled", p);
    const std::optional<double> volume = optionalNumberParameter("volume", p);
    std::optional<SoundEffectCategory> category;
    if (std::optional<std::string> text = optionalStringParameter("category", p))
        category = enumFromRawValue<SoundEffectCategory>(*text);
    if (category) {
        // Tests presence, so "enabled": false produces the edit that switches the category off.
        if (enabled)
            edits.push_back(TimelineEditOperation::SetSoundEffectCategoryEnabled{
                .category = *category, .enabled = *enabled});
        if (volume)
            edits.push_back(TimelineEditOperation::SetSoundEffectCategoryVolume{
                .category = *category, .volume = *volume});
        // A category alone changes nothing, so it is refused with its own message instead of
        // giving a description without an edit.
        if (edits.size() == before)
            throwInvalidEditPlanRequest("setSoundEffects category update needs enabled or volume.");
        descriptions.push_back(
            fmt::format("Update {} sound effects", soundEffectCategoryDisplayName(*category)));
        return;
    }
    if (enabled) edits.push_back(TimelineEditOperation::SetSoundEffectsEnabled{.value = *enabled});
    if (volume)
        edits.push_back(TimelineEditOperation::SetSoundEffectsMasterVolume{.value = *volume});
    // Reached only without a category, hence the wider list of accepted parameters in the message.
    if (edits.size() == before)
        throwInvalidEditPlanRequest("setSoundEffects needs enabled, volume, or category.");
    descriptions.push_back("Update sound effects");
}

namespace {

// Places a sound file of the package on the timeline as a take without webcam. The parameters, the
// position and the file are all checked before the take is built, so a refusal appends nothing.
// Here "duration" means the length of the whole sound, not of the placed part.
void compileAddAudioClip(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const std::string path = requiredTrimmedString(op.readString("path"), "path");
    requirePathInsidePackage("path", path, project);
    const double length = requireValidNumber(op.duration(), "duration");
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative lengths. The two range checks below take the same form.
    if (!(length > 0)) throwInvalidEditPlanRequest("addAudioClip.duration must be greater than 0.");
    const double sourceStart = op.readNumber("sourceStart").value_or(0);
    // The upper bound is exclusive: starting at the very end would leave a clip of length zero.
    if (!(sourceStart >= 0 && sourceStart < length))
        throwInvalidEditPlanRequest(
            "addAudioClip.sourceStart must lie inside the sound, from 0 to its duration.");
    const double at = laneTimeOrPlayhead(op, project, &c);
    // Only the minimum range length has to fit before the project's end; the clip's full length is
    // not compared with it.
    if (!(at + timelineMinimumRangeLength <= project.duration))
        throwInvalidEditPlanRequest(
            fmt::format("addAudioClip at {} leaves no room before the project's end ({}).",
                        editPlanSecondsText(at), editPlanSecondsText(project.duration)));
    // A clip of a file the package lacks would mix as silence while the plan said it was placed.
    std::error_code unreadable;
    // With the error_code overload a path that cannot be examined yields false instead of throwing
    // a filesystem_error, so it ends in the same plan error as a missing file.
    if (!std::filesystem::is_regular_file(resolvePackagePath(project.packageURL, path), unreadable))
        throwInvalidEditPlanRequest("Parameter 'path' is invalid: the package holds no file at '" +
                                    path + "'.");
    // The skipped lead is taken off the placed length: a sound of 8 seconds with sourceStart 3
    // gives a take of 5 seconds, and 3 + 5 is again the end of the file.
    TimelineVuzTake take;
    take.mediaRelativePath = path;
    take.start = at;
    // The placed clip knows the file runs to `length`, so a later trim can lengthen it.
    take.duration = length - sourceStart;
    take.includesWebcam = false;
    take.sourceStart = sourceStart;
    take.latencyOffset = 0;
    c.appendEdit(TimelineEditOperation::AddVuzTake{.value = take});
    c.appendDescription("Place sound " + path + " at " + editPlanSecondsText(at));
}

}  // namespace

// Two of the operations write to the compilation themselves; the other three work on plain lists,
// which are handed over at the end.
void compileAudioOperation(const VexelEditPlanOperation& operation,
                           EditPlanCompilation& compilation) {
    // Collects the results of the list-based compilers. If one of them throws, this local is
    // discarded and the compilation has received nothing from the operation.
    EditPlanCompileResult appended;
    switch (operation.type) {
        case AudioOp::setMasterVolume:
            return compileSetMasterVolume(operation, compilation);
        case AudioOp::addAudioClip:
            return compileAddAudioClip(operation, compilation);
        case AudioOp::setAudio:
            compileSetAudio(operation.payload, compilation.workingProject(), appended.edits,
                            appended.descriptions);
            break;
        case AudioOp::setBackgroundMusic:
            compileSetBackgroundMusic(operation.payload, compilation.workingProject(),
                                      compilation.musicCatalog(), appended.edits,
                                      appended.descriptions, appended.warnings);
            break;
        case AudioOp::setSoundEffects:
            compileSetSoundEffects(operation.payload, appended.edits, appended.descriptions);
            break;
        default:
            throwOperationOutsideFamily(operation);
    }
    // Runs only after a list-based compiler has succeeded. The elements can be moved because the
    // lists are not used again, and each list keeps its own order.
    for (TimelineEditOperation& edit : appended.edits) compilation.appendEdit(std::move(edit));
    for (std::string& d : appended.descriptions) compilation.appendDescription(std::move(d));
    for (std::string& w : appended.warnings) compilation.appendWarning(std::move(w));
}

}  // namespace vexelo
