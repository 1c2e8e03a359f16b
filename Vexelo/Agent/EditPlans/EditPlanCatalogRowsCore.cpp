// The catalogue rows of the project, clip, suggestion and audio operations.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"

namespace vexelo {

namespace {

using CoreRow = VexelEditPlanOperationType;
using Shared = VexelSharedOperationParameters;
// These constants serve one builder each. The suggestion builder needs its category nowhere else
// and declares it locally.
constexpr VexelOperationCategory projectCategory = VexelOperationCategory::project;
constexpr VexelOperationCategory clipsCategory = VexelOperationCategory::clips;
constexpr VexelOperationCategory audioCategory = VexelOperationCategory::audio;

// Makes one sentence from a member name and its texts: fps with 24, 30 and 60 gives "fps: 24, 30,
// 60." An empty list would still yield the name, a colon and a full stop.
std::string valueNote(std::string_view name, const std::vector<std::string>& values) {
    return fmt::format("{}: {}.", name, fmt::join(values, ", "));
}

// The margin is read from the splitting code's own constant, so the text follows when that value
// changes. It is shown with two decimals: 0.1 reads as 0.10 s, while a margin of 0.004 would read
// as 0.00 s.
std::string splitMarginNote() {
    return fmt::format(
        "A split needs at least {:.2f} s between it and an existing cut or either end of the "
        "project; a closer one is skipped with a warning naming the cut.",
        clipSplitMargin);
}

// Gives each volume parameter in this file the same name and the same range, 0 to 1, so 1.5 is out
// of range in all of them. Only the description varies.
VexelOperationParameter unitVolume(const char* description) {
    return boundedParameter(plainParameter("volume", "number", description), 0, 1);
}

}  // namespace

// Required parameters come before optional ones in each call below, and notes come last. A rule
// that ties several parameters together, such as end after start, fits neither list and is
// therefore written as a note.
VexelOperationCatalogEntry ProjectAndTrimCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        case CoreRow::setPlayhead:
            return makeCatalogEntry(type, projectCategory, "Move the playhead.", {Shared::time()},
                                    {}, {});
        case CoreRow::setTrimRange:
            return makeCatalogEntry(
                type, projectCategory, "Set the export in and out points.",
                {Shared::start(), Shared::end()}, {},
                {"End must be after start.",
                 "This only bounds the export; it does not remove media or change clip "
                 "timings."});
        case CoreRow::setOutputAspect:
            // The custom sizes are needed for one preset value only. Requiring them would demand
            // them for every other preset too, so they are optional and the note carries the
            // condition.
            return makeCatalogEntry(
                type, projectCategory, "Set the output aspect ratio.",
                {stringParameter("outputAspectPreset", "Aspect preset.",
                                 outputAspectPresetValues())},
                {plainParameter("customOutputAspectWidth", "integer", "Custom aspect width."),
                 plainParameter("customOutputAspectHeight", "integer", "Custom aspect height.")},
                {"Both custom dimensions are required when the preset is custom."});
        case CoreRow::setExportSettings:
            // The settings travel as one object, so this row has a single parameter and no place
            // for allowed values per member; the notes list them instead. The shape check
            // isExportSettingsValue asks only for texts and integral numbers, which makes these
            // notes the place where a caller learns which texts and rates to send.
            return makeCatalogEntry(
                type, projectCategory, "Replace the export settings.",
                {plainParameter("exportSettings", "exportSettings",
                                "Object with container, codec, fps, quality, resolutionPreset, "
                                "and optional custom dimensions and subtitle export options.")},
                {},
                {valueNote("container", exportContainerValues()),
                 valueNote("codec", exportCodecValues()), valueNote("fps", {"24", "30", "60"}),
                 valueNote("quality", exportQualityValues()),
                 valueNote("resolutionPreset", exportResolutionPresetValues())});
        case CoreRow::setProjectLength:
            // duration is the new total, not an amount to add: sending 90 for a project of 60
            // seconds asks for 90, which leaves 30 seconds of empty tail.
            return makeCatalogEntry(
                type, projectCategory, "Set the total project duration.",
                {plainParameter("duration", "seconds", "New project length.")}, {},
                {"Extending the project adds empty tail; it does not stretch existing clips."});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry ClipCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        case CoreRow::updateClip:
            // Only the clip is required, as any one of start, end or speed is enough, a condition
            // the first note states. The mode note matters most to callers: with mode left out, a
            // new start of 12 for a clip at 10 to 20 seconds slides it to 12 to 22 instead of
            // cutting its head. Adjacent literals are joined without a separator, so each broken
            // line must keep its trailing space.
            return makeCatalogEntry(
                type, clipsCategory, "Change a clip's range, its speed, or both.",
                {plainParameter("clipID", "uuid", "Clip to edit.")},
                {plainParameter("start", "seconds", "New start time."),
                 plainParameter("end", "seconds", "New end time."),
                 plainParameter("speed", "number", "Playback speed multiplier."), Shared::mode(),
                 plainParameter(
                     "snap", "boolean",
                     "Snap the new edges to neighbouring clips and markers. Defaults to false.")},
                {"At least one of start, end, or speed is required.",
                 "This does not ripple. Trimming a clip's head leaves a gap where the trimmed "
                 "media was and the project duration is unchanged, so chapters, zooms, and "
                 "annotations downstream stay at their original times.",
                 "To remove dead air and pull everything after it earlier, use deleteClip with "
                 "mode ripple on the clip you want gone, or split first and ripple-delete the "
                 "piece.",
                 "Omitting mode means move, which slides the whole clip rather than trimming an "
                 "edge.",
                 "A range edit keeps the clip's speed: lengthening a clip plays more of its media, "
                 "up to where the file ends (the edge stops there, with a warning); only speed "
                 "changes the pitch."});
        case CoreRow::deleteClip:
            // mode is declared in place with just two texts, not taken from Shared::mode() as in
            // updateClip, because deleting has its own meanings for it. The explicit vector type
            // makes the two literals two elements of the list. Leaving mode out keeps the gap, so
            // downstream times change only on request.
            return makeCatalogEntry(
                type, clipsCategory, "Delete a clip, optionally closing the gap it leaves.",
                {plainParameter("clipID", "uuid", "Clip to delete.")},
                {stringParameter("mode",
                                 "lift leaves a gap and preserves every downstream time; ripple "
                                 "closes the gap and shifts all later content earlier.",
                                 std::vector<std::string>{"lift", "ripple"})},
                {"Defaults to lift. Pass ripple explicitly when you want the timeline to get "
                 "shorter.",
                 "Ripple deleting a screencast clip also retimes chapters, zooms, 3D punches, "
                 "annotations, visual assets, cursor data, and agent beats so they stay attached "
                 "to the footage they annotate."});
        case CoreRow::splitClip:
            // time is optional here, while setPlayhead requires it. The note comes from the same
            // function as in splitAllClips, so both rows quote the same margin.
            return makeCatalogEntry(type, clipsCategory, "Split one clip in two.",
                                    {plainParameter("clipID", "uuid", "Clip to split.")},
                                    {Shared::time()}, {splitMarginNote()});
        case CoreRow::splitAllClips:
            // No clip or track is named because the split applies to all tracks, which leaves the
            // required list empty and makes this operation valid without any parameter.
            return makeCatalogEntry(type, clipsCategory, "Split every track at one time.", {},
                                    {Shared::time()}, {splitMarginNote()});
        case CoreRow::mergeAdjacentClips:
            // The two names fix the order: the clip that comes first in time goes in leftClipID,
            // and the two must touch.
            return makeCatalogEntry(type, clipsCategory, "Merge two touching clips back into one.",
                                    {plainParameter("leftClipID", "uuid", "Earlier clip."),
                                     plainParameter("rightClipID", "uuid", "Later clip.")},
                                    {}, {});
        case CoreRow::duplicateClip:
            return makeCatalogEntry(type, clipsCategory, "Duplicate a clip.",
                                    {plainParameter("clipID", "uuid", "Clip to duplicate.")}, {},
                                    {});
        case CoreRow::setClipSpeed:
            // The limits are stated in the text and the parameter carries no bounds, because a
            // value beyond them is described as clamped, not refused: 20 becomes 12 and 0.1
            // becomes 0.2. What happens to later clips depends on a setting changed by another
            // operation, so the same request can give different timelines.
            return makeCatalogEntry(
                type, clipsCategory, "Set a clip's playback speed.",
                {plainParameter("clipID", "uuid", "Clip to retime."),
                 plainParameter("speed", "number",
                                "Speed multiplier; 1 is normal. Clamped to 0.2-12.")},
                {}, {"Whether later clips shift is governed by setRippleOnSpeedChange."});
        case CoreRow::insertFrameHold:
            // The length can be given in two ways, and both are optional: time 4 with end 6.5
            // means a hold of 2.5 seconds, and with neither duration nor end it lasts 1 second.
            // trackID is a plain text, not a uuid, because tracks have names such as vuz_audio.
            return makeCatalogEntry(
                type, clipsCategory, "Freeze a frame for a moment, pushing later content later.",
                {stringParameter("trackID", "Track to hold on.")},
                {Shared::time(),
                 plainParameter("duration", "seconds",
                                "Hold length. Defaults to 1 second, or to end minus time when end "
                                "is given."),
                 plainParameter("end", "seconds",
                                "End of the hold, as an alternative to duration.")},
                {});
        case CoreRow::setRippleOnSpeedChange:
            // The state is sent outright, so repeating the request changes nothing further, unlike
            // the track toggle below.
            return makeCatalogEntry(
                type, clipsCategory, "Control whether speed changes push later clips.",
                {plainParameter("enabled", "boolean", "Whether speed changes push later clips.")},
                {}, {});
        case CoreRow::toggleTrackVisibility:
            // Since no wanted state is passed, the result depends on the current one; a caller
            // that repeats the request after an unclear answer may undo it.
            return makeCatalogEntry(
                type, clipsCategory, "Show or hide a track.",
                {stringParameter("trackID", "Track to toggle.")}, {},
                {"This is a toggle, not a setter: sending it twice restores the original state."});
        default:
            // Reached for a type that belongs to another family, and also for a clip type that was
            // given no case here. As the call does not return, the function needs no value after
            // the switch.
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry SuggestionCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::suggestions;
    switch (type) {
        case CoreRow::applyAutoEditSuggestion:
            // The ID cannot be made up by the caller, so the note names the tools that hand it
            // out. The tool names are plain text and must be kept equal to the real ones.
            return makeCatalogEntry(
                type, category, "Apply one auto-edit suggestion.",
                {plainParameter("suggestionID", "uuid", "Suggestion to apply.")}, {},
                {"Suggestion IDs come from vexelo_run_smart_trim and vexelo_run_filler_analysis, "
                 "and are listed in vexelo_get_timeline."});
        case CoreRow::dismissAutoEditSuggestion:
            return makeCatalogEntry(
                type, category, "Dismiss one auto-edit suggestion.",
                {plainParameter("suggestionID", "uuid", "Suggestion to dismiss.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry AudioCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        case CoreRow::setMasterVolume:
            return makeCatalogEntry(type, audioCategory, "Set the project master volume.",
                                    {unitVolume("Volume, 0-1.")}, {}, {});
        case CoreRow::setAudio: {
            // These two helpers only shorten the long list below by fixing the type word; they
            // capture nothing and add no bounds.
            auto number = [](const char* name, const char* description) {
                return plainParameter(name, "number", description);
            };
            auto flag = [](const char* name, const char* description) {
                return plainParameter(name, "boolean", description);
            };
            // Nothing is required on its own, so an empty request satisfies both lists and only
            // the note rules it out. The same note excludes mixtures: a preset sent along with
            // eqLowGain is not accepted, whereas several direct settings may go together. trackID
            // narrows the scope and is no setting itself.
            return makeCatalogEntry(
                type, audioCategory, "Apply an audio preset or change audio processing settings.",
                {},
                {stringParameter("preset", "Audio preset.", audioPresetValues()),
                 unitVolume("Master volume."),
                 stringParameter("stereoMode", "Stereo mode.", stereoModeValues()),
                 flag("loudnessNormEnabled", "Whether loudness normalization is enabled."),
                 number("targetLUFS", "Target loudness in LUFS."),
                 flag("noiseReductionEnabled", "Whether noise reduction is enabled."),
                 number("noiseReductionAmount", "Noise reduction amount."),
                 flag("deHumEnabled", "Whether de-hum is enabled."),
                 stringParameter("deHumFrequency", "De-hum frequency.", deHumFrequencyValues()),
                 flag("deEssEnabled", "Whether de-essing is enabled."),
                 number("deEssAmount", "De-essing amount."),
                 flag("eqEnabled", "Whether equalization is enabled."),
                 number("eqLowGain", "Low-band gain."), number("eqMidGain", "Mid-band gain."),
                 number("eqHighGain", "High-band gain."),
                 flag("compressorEnabled", "Whether compression is enabled."),
                 number("compressorAmount", "Compression amount."),
                 stringParameter("trackID",
                                 "Scope the change to one track instead of the whole project.")},
                {"At least one setting is required. A preset cannot be combined with direct "
                 "settings."});
        }
        case CoreRow::setBackgroundMusic:
            // Clearing is a mode with one allowed text, not an empty trackID, so leaving the track
            // out can still mean that only the volume changes.
            return makeCatalogEntry(
                type, audioCategory,
                "Choose or clear the background music track and set its level.", {},
                {stringParameter("style", "Music style ID."),
                 stringParameter("trackID", "Track ID to play."),
                 stringParameter("mode", "Pass clear to remove the track.",
                                 std::vector<std::string>{"clear"}),
                 unitVolume("Volume, 0-1.")},
                {"At least one of style, track, clear, or volume is required."});
        case CoreRow::setSoundEffects:
            // category only selects the scope, so sending it alone changes nothing and the note
            // asks for enabled or volume as well. Without it, the same two parameters act on the
            // global settings.
            return makeCatalogEntry(
                type, audioCategory,
                "Toggle sound effects or set their level, globally or per category.", {},
                {stringParameter("category",
                                 "Category to scope the change to. Omit it to change global "
                                 "settings.",
                                 soundEffectCategoryValues()),
                 plainParameter("enabled", "boolean", "Whether the effects play."),
                 unitVolume("Volume, 0-1.")},
                {"At least one of enabled or volume is required."});
        case CoreRow::addAudioClip:
            // duration is the length of the whole file, not of the clip to place. With a file of
            // 30 seconds and sourceStart 5, 25 seconds are left to play; placed at 50 in a project
            // of 60 seconds, the clip ends at 60 after 10 of them. A later trimEnd can then
            // lengthen it up to the file's end. Whatever the dub track holds in that range is
            // replaced, so placing a clip there can remove earlier audio.
            return makeCatalogEntry(
                type, audioCategory,
                "Place a sound the project holds, such as one vexelo_import_asset copied in "
                "without placing it, on the audio timeline.",
                {stringParameter("path",
                                 "The sound's path in the package: the relativePath that "
                                 "vexelo_import_asset answers under importedAudio."),
                 plainParameter("duration", "seconds",
                                "Length of the sound file, as vexelo_import_asset answers it.")},
                {Shared::time(),
                 plainParameter("sourceStart", "seconds",
                                "Where in the file the clip begins. Defaults to 0.")},
                {"The clip goes on the dub track (vuz_audio) and replaces what that track holds "
                 "in its range. It ends by the project's end; updateClip mode trimEnd lengthens "
                 "it later, up to the end of the file."});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo
