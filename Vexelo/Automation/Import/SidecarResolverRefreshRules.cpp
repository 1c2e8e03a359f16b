/*
 * Decides when saved automatic zooms and generated annotations give way to fresh ones, and turns
 * zoom keyframes into segments. Both refresh tests judge a saved list as a whole: a single item
 * that counts as edited or current is enough to keep it. The keyframe conversion and the merge are
 * two halves of one path, the first giving keyframes a length and the second folding close
 * neighbours together. Results come back by value, so the caller decides what to store.
 */
#include <algorithm>

#include "Vexelo/Automation/Import/SidecarAutomaticSpotlights.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"

namespace vexelo::SidecarResolver {

namespace {

// A text shorter than the prefix compares unequal instead of throwing, because compare cuts the
// count to the length there is.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isBrowserZoomSource(const std::string& source) {
    return startsWith(source, "browser") || startsWith(source, "auto.browser");
}

// A segment the user has not touched and an automatic planner made.
bool looksAutomaticAndUntouched(const TimelineZoomSegment& s, double projectDuration) {
    // Provenance settles the question alone when present; source and length count only without it.
    if (const auto& p = s.generationProvenance)
        return p->kind == TimelineZoomGenerationKind::automatic && !p->isUserEdited;
    // For the length test below, a 20 second project needs an activity zoom longer than 10
    // seconds, and a 100 second one longer than 45.
    if (startsWith(s.source, "auto.")) return true;
    // Older whole-recording activity zooms carried no provenance, only their length.
    return s.source == "activity" && s.end - s.start > std::max(10.0, 0.45 * projectDuration);
}

// A freshly made segment: the look a keyframe or a merge starts with.
TimelineZoomSegment plainZoomSegment(const Uuid& id, double start, double end, std::string source,
                                     float confidence, const TimelineNormalizedRect& region,
                                     TimelineInterpolation interpolation) {
    TimelineZoomSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.source = std::move(source);
    s.confidence = confidence;
    s.region = region;
    s.interpolation = interpolation;
    s.rampStyle = TimelineZoomRampStyle::holdInOut;
    s.curve = TimelineZoomCurve::smooth;
    s.textClarityEnabled = false;
    return s;
}

}  // namespace

bool shouldRefreshAutomaticZooms(const std::vector<TimelineZoomSegment>& saved,
                                 const std::vector<TimelineZoomSegment>& fresh,
                                 const TimelineProject& project) {
    if (saved.empty() || fresh.empty()) return false;
    // One segment that looks edited or hand-made keeps the whole saved list, so a refresh can't
    // discard a user's work.
    for (const auto& s : saved)
        if (!looksAutomaticAndUntouched(s, project.duration)) return false;
    return std::any_of(saved.begin(), saved.end(), [&](const TimelineZoomSegment& s) {
        // Without provenance there is no version to compare, so the counts decide: 2 saved against
        // 3 fresh refreshes, 3 against 3 does not.
        if (!s.generationProvenance) return saved.size() < fresh.size();
        const auto& version = s.generationProvenance->version;
        // Provenance that lacks a version counts as outdated.
        return !version || *version < automaticZoomGenerationVersion;
    });
}

bool shouldRefreshGeneratedAnnotations(const std::vector<TimelineAnnotation>& saved) {
    bool anyGenerated = false;
    for (const auto& a : saved) {
        // Annotations without provenance are passed over, unlike zooms, since a refresh leaves
        // them in place.
        if (!a.generationProvenance) continue;
        anyGenerated = true;
        if (a.generationProvenance->isUserEdited ||
            a.generationProvenance->version >= automaticSpotlightGenerationVersion)
            return false;
    }
    // Stays false for an empty list or one with only hand-made annotations.
    return anyGenerated;
}

std::vector<TimelineZoomSegment> zoomSegmentsFromKeyframes(
    const std::vector<TimelineZoomKeyframe>& keyframes, const TimelineProject& project) {
    std::vector<TimelineZoomSegment> segments;
    segments.reserve(keyframes.size());
    // A keyframe has a time but no end, so it gets 4.5 seconds, cut at the project's end: one at 8
    // in a 10 second project runs from 8 to 10.
    for (const auto& k : keyframes)
        segments.push_back(plainZoomSegment(k.id, k.t, std::min(k.t + 4.5, project.duration),
                                            k.source, k.confidence, k.region, k.interpolation));
    return segments;
}

std::vector<TimelineZoomSegment> mergeNearbyZoomSegments(
    std::vector<TimelineZoomSegment> segments) {
    // Sorting by start lets the loop compare just the running segment with the next one.
    stableSortByOrder(segments.begin(), segments.end(),
                      [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimelineZoomSegment> merged;
    if (segments.empty()) return merged;
    TimelineZoomSegment current = segments.front();
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const TimelineZoomSegment& next = segments[i];
        const double gap = next.start - current.end;
        const bool browserPair =
            isBrowserZoomSource(current.source) && isBrowserZoomSource(next.source);
        const double limit = browserPair ? 0.15 : 4.5;
        // Overlapping segments have a negative gap and merge. With 0 to 4.5 and 6 to 10.5 the gap
        // is 1.5: an ordinary pair merges, a browser pair stays apart. A gap equal to the limit
        // also stays apart.
        if (!(gap < limit)) {
            merged.push_back(std::move(current));
            current = next;
            continue;
        }
        // Regions are averaged by length, so the longer zoom pulls harder: 2 seconds at x 0.2 and
        // 6 seconds at x 0.6 give 0.25 * 0.2 + 0.75 * 0.6 = 0.5. The floor on the total avoids
        // dividing by zero.
        const double currentLength = current.end - current.start;
        const double nextLength = next.end - next.start;
        const double total = std::max(0.001, currentLength + nextLength);
        const double wc = currentLength / total;
        const double wn = nextLength / total;
        const TimelineNormalizedRect region{
            current.region.x * wc + next.region.x * wn,
            current.region.y * wc + next.region.y * wn,
            current.region.width * wc + next.region.width * wn,
            current.region.height * wc + next.region.height * wn,
        };
        // The first segment's id, source and interpolation survive. The later end is taken because
        // the next segment may lie wholly inside this one. The rest starts from the plain look, so
        // provenance is not carried over.
        current = plainZoomSegment(current.id, current.start, std::max(current.end, next.end),
                                   current.source, std::max(current.confidence, next.confidence),
                                   region, current.interpolation);
    }
    merged.push_back(std::move(current));
    return merged;
}

}  // namespace vexelo::SidecarResolver
