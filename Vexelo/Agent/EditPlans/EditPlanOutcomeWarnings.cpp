#include "Vexelo/Agent/EditPlans/EditPlanOutcomeWarnings.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;
using OutcomeType = VexelEditPlanOperationType;

// An end this close to the project's end counts as lying at it.
constexpr double projectEndTolerance = 0.001;
// Differences below this are rounding, not a stop.
constexpr double timeTolerance = 1e-6;
// Snapping moves an edge by at most this much; such a move was asked for.
constexpr double snapDistance = 0.03;

std::string seconds(double time) {
    return fmt::format("{:.2f} s", time);
}

const TimelineTrackClip* clipIn(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return &clip;
    return nullptr;
}

const TimelineTrack* trackIn(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return &track;
    return nullptr;
}

// ---- Splits ------------------------------------------------------------------------------

// Where a clip's edge lies, as the agent knows it: a cut, or an end of the project.
std::string edgeText(const TimelineProject& project, double edge) {
    if (edge <= timeTolerance) return "the project's start at " + seconds(0);
    if (std::abs(edge - project.duration) <= projectEndTolerance)
        return "the project's end at " + seconds(project.duration);
    return "the cut at " + seconds(edge);
}

std::string minimumText() {
    return fmt::format(
        "a split needs at least {:.2f} s between it and a cut or an end of the "
        "project",
        clipSplitMargin);
}

// A clip that spanned `at` before and still does after: the split skipped it. Its nearest edge
// is what it was too close to.
void warnSkippedSplits(std::string_view typeName, double at, const std::vector<Uuid>& candidates,
                       const TimelineProject& before, const TimelineProject& after,
                       std::vector<std::string>& warnings) {
    // Edge time -> the tracks whose clip it stopped, in the order met.
    std::map<double, std::vector<std::string>> skippedByEdge;
    bool anySplit = false;
    for (const Uuid& id : candidates) {
        const TimelineTrackClip* old = clipIn(before, id);
        const TimelineTrackClip* now = clipIn(after, id);
        if (!old || !now || !(old->start < at && at < old->end)) continue;
        if (now->end < old->end - timeTolerance) {
            anySplit = true;
            continue;
        }
        const double edge = (at - old->start) <= (old->end - at) ? old->start : old->end;
        auto& tracks = skippedByEdge[edge];
        if (std::find(tracks.begin(), tracks.end(), old->trackID) == tracks.end())
            tracks.push_back(old->trackID);
    }
    for (const auto& [edge, tracks] : skippedByEdge)
        warnings.push_back(fmt::format(
            "{} at {} was skipped on track{} '{}': it lies {} from {}, and {}.", typeName,
            seconds(at), tracks.size() == 1 ? "" : "s", fmt::join(tracks, "', '"),
            seconds(std::abs(at - edge)), edgeText(before, edge), minimumText()));
    if (!skippedByEdge.empty() || anySplit) return;
    // Nothing spanned the time: it is a cut already, or lies where no clip is.
    bool onCut = false;
    for (const Uuid& id : candidates)
        if (const TimelineTrackClip* clip = clipIn(before, id))
            onCut |= std::abs(clip->start - at) <= timeTolerance ||
                     std::abs(clip->end - at) <= timeTolerance;
    if (onCut)
        warnings.push_back(fmt::format("{} at {} made no cut: there is a cut at that time already.",
                                       typeName, seconds(at)));
}

void warnAboutSplit(const Edit::SplitClip& split, const TimelineProject& before,
                    const TimelineProject& after, std::vector<std::string>& warnings) {
    const TimelineTrackClip* clip = clipIn(before, split.id);
    if (!clip) {
        warnings.push_back(
            fmt::format("splitClip made no cut: no clip has the id {}.", split.id.uuidString()));
        return;
    }
    if (!(clip->start < split.at && split.at < clip->end)) {
        warnings.push_back(fmt::format("splitClip at {} made no cut: clip {} runs from {} to {}.",
                                       seconds(split.at), split.id.uuidString(),
                                       seconds(clip->start), seconds(clip->end)));
        return;
    }
    warnSkippedSplits("splitClip", split.at, {split.id}, before, after, warnings);
}

void warnAboutSplitAll(const Edit::SplitAllClips& split, const TimelineProject& before,
                       const TimelineProject& after, std::vector<std::string>& warnings) {
    std::vector<Uuid> ids;
    ids.reserve(before.trackClips.size());
    for (const TimelineTrackClip& clip : before.trackClips) ids.push_back(clip.id);
    warnSkippedSplits("splitAllClips", split.at, ids, before, after, warnings);
}

// ---- Range edits -------------------------------------------------------------------------

// Why the store stopped an edge of the clip where it did.
std::string rangeStopReason(const TimelineProject& after, const TimelineTrackClip& clip,
                            double limitOfMedia, bool atEnd) {
    if (atEnd) {
        std::vector<std::string> reasons;
        if (clip.end >= after.duration - projectEndTolerance)
            reasons.push_back("the project ends at " + seconds(after.duration) +
                              " (lengthen it with setProjectLength first)");
        if (std::isfinite(limitOfMedia) && clip.sourceEnd >= limitOfMedia - timeTolerance)
            reasons.push_back(
                fmt::format("its media ends {} into the file", seconds(limitOfMedia)));
        if (reasons.empty()) return "the next clip on track '" + clip.trackID + "' starts there";
        return fmt::format("{}", fmt::join(reasons, ", and "));
    }
    if (clip.sourceStart <= timeTolerance && clip.start > timeTolerance)
        return "its media starts there";
    if (clip.start <= timeTolerance) return "the project starts at 0";
    return "the previous clip on track '" + clip.trackID + "' ends there";
}

void warnAboutRange(const VexelEditPlanOperation& operation, const Edit::SetClipRange& edit,
                    const TimelineProject& after, std::vector<std::string>& warnings) {
    const TimelineTrackClip* clip = clipIn(after, edit.id);
    if (!clip) return;
    const double allowed = edit.snap ? snapDistance : timeTolerance;
    const double limit = clipSourceLimit(after, *clip);
    const std::string_view name = rawValue(operation.type);
    const bool movesStart = edit.mode != TimelineClipEditMode::trimEnd;
    const bool movesEnd = edit.mode != TimelineClipEditMode::trimStart;
    if (movesEnd && std::abs(clip->end - edit.end) > allowed && clip->end < edit.end)
        warnings.push_back(fmt::format("{}.end {} was changed to {}: {}.", name, seconds(edit.end),
                                       seconds(clip->end),
                                       rangeStopReason(after, *clip, limit, true)));
    if (movesStart && edit.mode == TimelineClipEditMode::trimStart &&
        std::abs(clip->start - edit.start) > allowed && clip->start > edit.start)
        warnings.push_back(fmt::format("{}.start {} was changed to {}: {}.", name,
                                       seconds(edit.start), seconds(clip->start),
                                       rangeStopReason(after, *clip, limit, false)));
}

// ---- Audio left short of the end ---------------------------------------------------------

// The clip of the track that ends last; null when the track has none.
const TimelineTrackClip* lastClipOfTrack(const TimelineProject& project, const std::string& id) {
    const TimelineTrackClip* last = nullptr;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == id && (!last || clip.end > last->end)) last = &clip;
    return last;
}

// Per audio track of sounds brought in (music, a voice-over): it reached the end before, and
// now its last clip stops short of the new end. The recorded sound moves with the picture it
// was recorded with; these do not. A split may have given the end to a new piece, so the track,
// not one clip id, is followed.
void warnAboutAudioShortOfTheEnd(std::span<const TimelineEditOperation> edits,
                                 const TimelineProject& before, const TimelineProject& after,
                                 std::vector<std::string>& warnings) {
    // A clip whose range or speed the operation set itself ends where it was asked to.
    std::vector<Uuid> setByTheAgent;
    for (const TimelineEditOperation& edit : edits) {
        if (const auto* range = edit.payloadIf<Edit::SetClipRange>())
            setByTheAgent.push_back(range->id);
        if (const auto* speed = edit.payloadIf<Edit::SetClipSpeed>())
            setByTheAgent.push_back(speed->id);
    }
    const double oldEnd = before.duration;
    const double newEnd = after.duration;
    for (const TimelineTrack& track : before.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        const TimelineTrackClip* old = lastClipOfTrack(before, track.id);
        if (!old || old->end < oldEnd - projectEndTolerance) continue;
        if (!old->mediaRelativePath || old->mediaRelativePath->empty()) continue;
        const TimelineTrackClip* now = lastClipOfTrack(after, track.id);
        if (!now || now->end >= newEnd - projectEndTolerance) continue;
        if (std::find(setByTheAgent.begin(), setByTheAgent.end(), now->id) != setByTheAgent.end())
            continue;
        warnings.push_back(fmt::format(
            "Audio clip {} on track '{}' reached the project's end ({}) and now ends at {}, {} "
            "before the new end ({}): retimes and ripples do not move it. Lengthen it with "
            "updateClip mode trimEnd, or move it.",
            now->id.uuidString(), track.id, seconds(oldEnd), seconds(now->end),
            seconds(newEnd - now->end), seconds(newEnd)));
    }
}

}  // namespace

bool editPlanOutcomeNeedsReview(VexelEditPlanOperationType type) {
    switch (type) {
        case OutcomeType::updateClip:
        case OutcomeType::deleteClip:
        case OutcomeType::splitClip:
        case OutcomeType::splitAllClips:
        case OutcomeType::setClipSpeed:
        case OutcomeType::insertFrameHold:
        case OutcomeType::applyAutoEditSuggestion:
            return true;
        default:
            return false;
    }
}

void appendEditOutcomeWarnings(const VexelEditPlanOperation& operation,
                               const TimelineEditOperation& edit, const TimelineProject& before,
                               const TimelineProject& after, std::vector<std::string>& warnings) {
    if (const auto* split = edit.payloadIf<Edit::SplitClip>())
        warnAboutSplit(*split, before, after, warnings);
    else if (const auto* all = edit.payloadIf<Edit::SplitAllClips>())
        warnAboutSplitAll(*all, before, after, warnings);
    else if (const auto* range = edit.payloadIf<Edit::SetClipRange>())
        warnAboutRange(operation, *range, after, warnings);
}

void appendOperationOutcomeWarnings(std::span<const TimelineEditOperation> edits,
                                    const TimelineProject& before, const TimelineProject& after,
                                    std::vector<std::string>& warnings) {
    warnAboutAudioShortOfTheEnd(edits, before, after, warnings);
}

}  // namespace vexelo
