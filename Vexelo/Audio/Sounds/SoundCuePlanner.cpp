/*
 * Walks the project's visual events and emits sound cues for those that pass one shared admission
 * rule. plan gathers transitions, zooms, clicks and animations, then sorts once at the end, so a
 * source may append in its own order. A source whose category volume is not above zero returns
 * before it looks at any event. Only the transition and click sources consult the catalogue; the
 * others use fixed sound ids.
 */
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "Vexelo/Audio/Sounds/SoundCueRules.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

constexpr double soundCueTimeTolerance = 0.0001;
constexpr double soundCueMinimumGain = 0.0001;

// Cues within the tolerance of each other order by id.
bool soundCuePrecedes(const SoundCue& a, const SoundCue& b) {
    // Times 1.00000 and 1.00005 count as equal here, so the ids decide.
    if (std::abs(a.time - b.time) > soundCueTimeTolerance) return a.time < b.time;
    return a.id < b.id;
}

// The tolerance makes the rule no strict weak ordering, which std::sort needs; cues are sorted
// strictly first, then an insertion pass applies the rule itself to neighbours.
void sortSoundCues(std::vector<SoundCue>& cues) {
    std::sort(cues.begin(), cues.end(), [](const SoundCue& a, const SoundCue& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.id < b.id;
    });
    for (std::size_t i = 1; i < cues.size(); ++i) {
        // Given "b" at 1.00000 and "a" at 1.00005, the strict sort leaves "b" first; this pass
        // swaps them because they lie within the tolerance.
        for (std::size_t j = i; j > 0 && soundCuePrecedes(cues[j], cues[j - 1]); --j)
            std::swap(cues[j], cues[j - 1]);
    }
}

std::string_view defaultTransitionSoundID(TimelineClipTransitionKind kind) {
    using K = TimelineClipTransitionKind;
    switch (kind) {
        case K::dissolve:
        case K::dipColor:
            return "vexel-whoosh-soft";
        case K::slide:
        case K::wipe:
            return "vexel-whoosh-slide";
        case K::blur:
        case K::pixelate:
            return "vexel-whoosh-shimmer";
        case K::flip:
        case K::whipPan:
            return "vexel-whoosh-whip";
        case K::zoom:
        case K::filmBurn:
        case K::zoomWhoosh:
        case K::warp:
            return "vexel-whoosh-deep";
    }
    // Reached by a value that no case lists; the soft whoosh then stands in.
    return "vexel-whoosh-soft";
}

// Nothing for `none`.
std::string_view animationSoundID(TimelineAnnotationAnimationKind kind, bool entrance) {
    using K = TimelineAnnotationAnimationKind;
    switch (kind) {
        case K::none:
            return {};
        case K::fade:
        case K::blur:
            // These two kinds are the only ones that sound different on entrance and exit.
            return entrance ? "tavik-confirmation-001" : "tavik-select-004";
        case K::slide:
        case K::slideFade:
        case K::scale:
            return "tavik-select-003";
        case K::pop:
        case K::bounce:
            return "tavik-confirmation-002";
    }
    return {};
}

void appendAnimationCues(std::vector<SoundCue>& cues, const TimelineProject& project,
                         const std::string& key, double startTime, double endTime,
                         const TimelineAnnotationAnimation& entrance,
                         const TimelineAnnotationAnimation& exit, double gain) {
    // An empty sound id means the kind has no sound, so no cue is made.
    if (auto sound = animationSoundID(entrance.kind, true); !sound.empty()) {
        admitSoundCue(cues, project, key + "-entrance", startTime, SoundEffectCategory::animation,
                      std::string(sound),
                      "entrance-" + std::string(animationKindName(entrance.kind)), gain);
    }
    if (auto sound = animationSoundID(exit.kind, false); !sound.empty()) {
        // The exit sound starts with the exit animation, not at the end of the item. With start 2,
        // end 5 and a duration of 0.5 it falls at 4.5; a duration of 4 would put it at 1, so it is
        // held at 2.
        const double time = exit.duration > 0 ? std::max(startTime, endTime - exit.duration)
                                              : std::max(startTime, endTime);
        admitSoundCue(cues, project, key + "-exit", time, SoundEffectCategory::animation,
                      std::string(sound), "exit-" + std::string(animationKindName(exit.kind)),
                      gain);
    }
}

// The zoom-out sound starts as the camera ramps back: earlier for deeper zooms, never before
// the segment's middle.
double zoomOutCueTime(const TimelineZoomSegment& segment, double transitionDuration) {
    const double width = segment.region.width;
    // Widths up to 0.08 go straight to the ceiling of 4, which also keeps zero and negative widths
    // out of the division.
    const double magnification = width <= 0.08 ? 4 : std::clamp(1 / width, 0.25, 4.0);
    // Depth counts doublings: width 0.5 gives magnification 2 and depth 1, width 0.25 gives depth
    // 2. The absolute value lets a width above 1 count as well.
    const double depth = std::abs(std::log2(magnification));
    // The factor stays within 0.5 to 2, so a shallow zoom still gets half the transition duration
    // as its ramp.
    double factor = depth <= 0.5 ? 0.5 : std::min(depth, 2.0);
    if (segment.source == "agentBeat") factor = std::max(factor, 1.0);
    const double ramp = std::max(0.0, transitionDuration) * factor;
    // For a segment from 10 to 14 with width 0.25 and a transition of 0.6, the ramp is 1.2 and
    // half is 2, so the cue falls at 12.8. A segment from 10 to 11 has a half of 0.5 and gets
    // 10.5.
    const double half = std::max(0.0, segment.end - segment.start) / 2;
    // The outer maximum matters for a segment that ends before it starts: half is then 0 and the
    // cue falls on the start.
    return std::max(segment.start, segment.end - std::min(half, ramp));
}

}  // namespace

void admitSoundCue(std::vector<SoundCue>& cues, const TimelineProject& project,
                   std::string_view prefix, double time, SoundEffectCategory category,
                   std::string soundID, std::string variant, double gain) {
    // The range is half open: a cue exactly at inPoint is kept, one at outPoint is dropped.
    if (!std::isfinite(time) || time < project.inPoint || time >= project.outPoint) return;
    // Written as a negation so that a NaN gain is refused too.
    if (!(gain > soundCueMinimumGain)) return;
    std::string id;
    id.reserve(prefix.size() + variant.size() + 12);
    // The id must be built before the push below, which moves the variant away.
    id.append(prefix).append("-").append(rawValue(category)).append("-").append(variant);
    cues.push_back({std::move(id), time, category, std::move(soundID), std::move(variant), gain});
}

std::string soundCueNumberText(double value) {
    char buffer[64];
    const double magnitude = std::abs(value);
    // Plain decimals between 1e-4 and 2^53, as a person would write a time; an exponent beyond.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    // Without a precision argument std::to_chars writes the shortest text that reads back exactly,
    // and it ignores the locale, so ids do not vary with the user's settings.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // Turns "3" into "3.0" and leaves "1e-05" alone. The finite test keeps the suffix off "inf"
    // and "nan".
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::vector<SoundCue> SoundCuePlanner::plan(const TimelineProject& project) {
    return plan(project, SoundEffectsCatalog::shared());
}

std::vector<SoundCue> SoundCuePlanner::plan(const TimelineProject& project,
                                            const SoundEffectsCatalog& catalog) {
    // The master switch comes first, so no catalogue lookup happens when sound effects are off.
    if (!project.soundEffectsSettings.enabled) return {};
    std::vector<SoundCue> cues = transitionCues(project, catalog);
    auto append = [&cues](std::vector<SoundCue> more) {
        cues.insert(cues.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    };
    append(zoomCues(project));
    append(clickCues(project, catalog));
    append(animationCues(project));
    sortSoundCues(cues);
    return cues;
}

std::string SoundCuePlanner::transitionSoundID(const TimelineClipTransition& transition) {
    return transitionSoundID(transition, SoundEffectsCatalog::shared());
}

std::string SoundCuePlanner::transitionSoundID(const TimelineClipTransition& transition,
                                               const SoundEffectsCatalog& catalog) {
    if (transition.soundID) {
        auto sound = catalog.track(*transition.soundID);
        // A known id of another category, such as a click, falls through to the default for the
        // kind, just as an unknown id does.
        if (sound && sound->category == SoundEffectCategory::transition) return *transition.soundID;
    }
    return std::string(defaultTransitionSoundID(transition.kind));
}

std::vector<SoundCue> SoundCuePlanner::transitionCues(const TimelineProject& project,
                                                      const SoundEffectsCatalog& catalog) {
    std::vector<SoundCue> cues;
    const double gain =
        project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::transition);
    if (!(gain > 0)) return cues;

    // Ids are meant to be unique; should two clips share one, the first wins.
    std::unordered_map<Uuid, const TimelineTrackClip*> clipsByID;
    // The map points into the project's own clips, which is sound because the project is not
    // changed during the call.
    for (const auto& clip : project.trackClips) clipsByID.emplace(clip.id, &clip);
    auto clipOf = [&](const Uuid& id) -> const TimelineTrackClip* {
        auto found = clipsByID.find(id);
        return found == clipsByID.end() ? nullptr : found->second;
    };

    for (const auto& transition : project.clipTransitions) {
        if (!transition.soundEnabled) continue;
        const TimelineTrackClip* leading = clipOf(transition.leadingClipID);
        const TimelineTrackClip* trailing = clipOf(transition.trailingClipID);
        if (!leading || !trailing) continue;
        // Both clips must lie on the transition's own track; a clip moved to another track
        // silences it.
        if (leading->trackID != transition.trackID || trailing->trackID != transition.trackID)
            continue;
        // The clips must still meet, within a millisecond. A gap or an overlap beyond that means
        // there is no cut to sound on, and NaN times fail the test as well.
        if (!(std::abs(leading->end - trailing->start) <= 0.001)) continue;
        // The clamped duration decides the start: a cut at 5 with a duration of 0.8 sounds at 4.6.
        // A cut at 0.2 would start at -0.2, and with an inPoint of 0 admitSoundCue drops that cue.
        const double duration =
            clampedClipTransitionDuration(*leading, *trailing, transition.duration);
        // Centred on the cut; the sound starts with the transition.
        admitSoundCue(cues, project, "transition-" + transition.id.uuidString(),
                      leading->end - duration / 2, SoundEffectCategory::transition,
                      transitionSoundID(transition, catalog),
                      std::string(rawValue(transition.kind)), transition.soundVolume * gain);
    }
    return cues;
}

std::vector<SoundCue> SoundCuePlanner::zoomCues(const TimelineProject& project) {
    std::vector<SoundCue> cues;
    const double gain = project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::zoom);
    if (!(gain > 0)) return cues;
    const double transitionDuration = project.zoomSettings.transitionDuration;
    for (const auto& segment : project.zoomSegments) {
        const std::string id = segment.id.uuidString();
        admitSoundCue(cues, project, "zoom-in-" + id, segment.start, SoundEffectCategory::zoom,
                      "tavik-open-003", "zoomIn", gain);
        // The test sits after the zoom-in cue, so a push-in segment still sounds when it starts
        // and lacks only the closing sound.
        if (segment.rampStyle == TimelineZoomRampStyle::pushIn) continue;
        admitSoundCue(cues, project, "zoom-out-" + id, zoomOutCueTime(segment, transitionDuration),
                      SoundEffectCategory::zoom, "tavik-close-003", "zoomOut", gain);
    }
    // Punches follow the zoom volume and sound only at their start.
    for (const auto& punch : project.punch3DSegments) {
        admitSoundCue(cues, project, "punch3d-" + punch.id.uuidString(), punch.start,
                      SoundEffectCategory::zoom, "tavik-drop-004",
                      "punch3D-" + std::string(rawValue(punch.style)), gain);
    }
    return cues;
}

std::vector<SoundCue> SoundCuePlanner::animationCues(const TimelineProject& project) {
    std::vector<SoundCue> cues;
    const double gain =
        project.soundEffectsSettings.effectiveVolume(SoundEffectCategory::animation);
    if (!(gain > 0)) return cues;
    for (const auto& annotation : project.annotations) {
        appendAnimationCues(cues, project, "annotation-" + annotation.id.uuidString(),
                            annotation.startTime, annotation.endTime, annotation.entranceAnimation,
                            annotation.exitAnimation, gain);
    }
    // The differing key prefixes keep cue ids apart even if an asset and an annotation share a
    // UUID.
    for (const auto& asset : project.visualAssets) {
        appendAnimationCues(cues, project, "visual-asset-" + asset.id.uuidString(), asset.startTime,
                            asset.endTime, asset.entranceAnimation, asset.exitAnimation, gain);
    }
    return cues;
}

}  // namespace vexelo
