/*
 * Brings the timed lanes of a project into range: times into the project's length, fractions into
 * 0…1, other numbers between fixed limits, and text trimmed. The functions return new values and
 * leave the project unchanged. Normalizing and dropping are separate steps: trimming comes first
 * and the removing functions then filter on empty text, so the other order would keep items whose
 * text is only blanks. Several steps are arranged so that a second pass over the result changes
 * nothing.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"

namespace vexelo {

using namespace normalization;

namespace {

// The ranged-item steps shared by suggestions, detections and text replacements.
TimelineTimeRange rangedItemRange(double start, double end, const TimelineProject& project,
                                  double minimumLength) {
    return normalizedEndOnlyRange(start, end, project.duration, minimumLength);
}

// Stands in when an item has no samples, so that nearestSample has something to find. It gets full
// confidence, and its source marks it as an anchor.
TimelineRedactionSample anchorSample(double t, const TimelineNormalizedRect& region) {
    // The region is clamped as a sample's region is, so that a second pass finds it in range.
    return {t, unitRect(region), 1.0, TimelineRedactionSampleSource::anchor};
}

// The first sample whose time is nearest to `t`; the list is not empty.
const TimelineRedactionSample& nearestSample(const CowArray<TimelineRedactionSample>& samples,
                                             double t) {
    std::size_t best = 0;
    double bestDistance = std::abs(samples[0].t - t);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        double d = std::abs(samples[i].t - t);
        // The strict comparison keeps the earlier sample on a tie: with times 1 and 3 and t = 2
        // both are 1 away, and the sample at 1 wins.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // The reference is into the caller's list and holds only while that list is left unchanged.
    return samples[best];
}

CowArray<TimelineRedactionSample> normalizedSortedSamples(
    const CowArray<TimelineRedactionSample>& samples, const TimelineProject& project) {
    // Clamping comes before sorting because it can alter the order: a time that is not finite
    // becomes 0 and belongs at the front, and a NaN key would leave the sort without a consistent
    // order.
    return sortedBy(normalizedRedactionSamples(samples, project),
                    [](const TimelineRedactionSample& s) { return s.t; });
}

TimelineTextReplacementStyle normalizedReplacementStyle(TimelineTextReplacementStyle style) {
    // The limits for size, opacity, padding and radius are the same as in
    // normalizedStyleOverrides, so a change to one belongs in the other.
    style.fontSize = clampedNaNTo(style.fontSize, 0.008, 0.16, 0.008);
    style.textColor = style.textColor.clamped();
    style.backgroundColor = style.backgroundColor.clamped();
    style.backgroundOpacity = clampedOr(style.backgroundOpacity, 0, 1, 0);
    style.padding = clampedNaNTo(style.padding, 0, 0.04, 0);
    style.cornerRadius = clampedNaNTo(style.cornerRadius, 0, 0.04, 0);
    return style;
}

TimelineTextReplacementStyleOverrides normalizedStyleOverrides(
    TimelineTextReplacementStyleOverrides o) {
    // An override that is not a number overrides nothing.
    o.fontSize = clampedNaNToNone(o.fontSize, 0.008, 0.16);
    if (o.textColor) o.textColor = o.textColor->clamped();
    if (o.backgroundColor) o.backgroundColor = o.backgroundColor->clamped();
    if (o.backgroundOpacity) o.backgroundOpacity = clampedOr(*o.backgroundOpacity, 0, 1, 0);
    o.padding = clampedNaNToNone(o.padding, 0, 0.04);
    o.cornerRadius = clampedNaNToNone(o.cornerRadius, 0, 0.04);
    o.offsetX = clampedNaNToNone(o.offsetX, -0.2, 0.2);
    o.offsetY = clampedNaNToNone(o.offsetY, -0.2, 0.2);
    return o;
}

// Shared by subtitles and transcript words, which both have a start, an end and a text. Items
// whose text trims to nothing stay in the list, so the result has the length and order of the
// input; withoutEmptyTexts drops them.
template <class Timed>
std::vector<Timed> normalizedTexts(const std::vector<Timed>& items, const TimelineProject& project,
                                   double minimumLength) {
    std::vector<Timed> result = items;
    for (Timed& item : result) {
        auto r = normalizedEndOnlyRange(item.start, item.end, project.duration, minimumLength);
        item.start = r.start;
        item.end = r.end;
        item.text = trimmedWhitespaceAndNewlines(item.text);
    }
    return result;
}

// Answers in place whether normalizedTexts followed by withoutEmptyTexts would leave the lane as
// it is, and stops at the first item that would change.
template <class Lane>
bool textsAreNormalized(const Lane& lane, const TimelineProject& project, double minimumLength) {
    for (const auto& slice : lane.slices()) {
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            const auto& stored = (*slice.base)[i];
            const double start = slice.map(stored.start);
            const double end = slice.map(stored.end);
            const TimelineTimeRange r =
                normalizedEndOnlyRange(start, end, project.duration, minimumLength);
            // Written as a negated equality so that a NaN time, which equals nothing, counts as
            // not normalized. Trimming only removes characters, so equal sizes mean there are no
            // blanks at the ends; " a" trims from 2 to 1 and fails.
            if (!(r.start == start && r.end == end) || stored.text.empty() ||
                trimmedWhitespaceAndNewlinesView(stored.text).size() != stored.text.size())
                return false;
        }
    }
    return true;
}

template <class Timed>
std::vector<Timed> withoutEmptyTexts(const std::vector<Timed>& items) {
    std::vector<Timed> result;
    result.reserve(items.size());
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const Timed& item) { return !item.text.empty(); });
    return result;
}

}  // namespace

// ---- Other lanes -----------------------------------------------------------------------------

RecordedLane<TimelineActivityPoint> normalizedActivityPoints(
    const RecordedLane<TimelineActivityPoint>& points, const TimelineProject& project) {
    const double D = clampingDuration(project);
    auto normalizedPoint = [&](TimelineActivityPoint p) {
        p.t = clampedOr(p.t, 0, D, 0);
        p.x = clampedOr(p.x, 0, 1, 0);
        p.y = clampedOr(p.y, 0, 1, 0);
        // No upper bound, but an infinite weight could not be saved or compared.
        if (!(p.weight >= 0) || std::isinf(p.weight)) p.weight = 0;
        return p;
    };
    // Whether normalizedPoint leaves the point at `t` as it is. Read in place, slice by slice:
    // the hour's points are nearly always in range already, and a copy of each, its tag with it,
    // made a save of nine hours' points wait a tenth of a second.
    const auto isNormal = [&](double t, const TimelineActivityPoint& p) {
        // A NaN fails these comparisons and so counts as out of range. The tests must accept
        // exactly what normalizedPoint leaves alone, or a lane would be rebuilt on each pass or
        // keep a point that needed changing.
        return clampedOr(t, 0, D, 0) == t && clampedOr(p.x, 0, 1, 0) == p.x &&
               clampedOr(p.y, 0, 1, 0) == p.y && p.weight >= 0 && !std::isinf(p.weight);
    };
    bool changed = false;
    for (const auto& slice : points.slices()) {
        const auto& stored = *slice.base;
        for (std::size_t i = slice.begin; i < slice.end && !changed; ++i)
            changed = !isNormal(slice.map(stored[i].t), stored[i]);
        if (changed) break;
    }
    // A lane already in range, or an empty one, comes back as it was given. Otherwise all points
    // go into a new lane, those in range included.
    if (!changed) return points;
    std::vector<TimelineActivityPoint> result;
    result.reserve(points.size());
    for (const TimelineActivityPoint& p : points) result.push_back(normalizedPoint(p));
    return RecordedLane<TimelineActivityPoint>(std::move(result));
}

std::vector<TimelinePunch3DSegment> normalizedPunch3DSegments(
    const std::vector<TimelinePunch3DSegment>& segments, const TimelineProject& project) {
    std::vector<TimelinePunch3DSegment> result = segments;
    for (TimelinePunch3DSegment& s : result) {
        TimelineTimeRange r = normalizedBothEndsRange(
            s.start, s.end, project.duration, rangeLaneOf<TimelinePunch3DSegment>().minimumLength);
        s.start = r.start;
        s.end = r.end;
        s.intensity = clampedOr(s.intensity, 0, 1, 0);
        // Taken after the range has been normalized, as the two durations have to fit the final
        // length.
        const double L = std::max(0.0, s.end - s.start);
        // The argument order matters: std::min(NaN, L) returns NaN, which the next line turns into
        // 0. With L first the result would be L, a ramp over the whole segment.
        s.entryDuration = std::min(s.entryDuration, L);
        if (!(s.entryDuration >= 0)) s.entryDuration = 0;
        s.exitDuration = std::min(s.exitDuration, L);
        if (!(s.exitDuration >= 0)) s.exitDuration = 0;
        double sum = s.entryDuration + s.exitDuration;
        // When the two overlap they shrink in proportion. With L = 2, an entry of 3 has been cut
        // to 2; with an exit of 1 the sum is 3, so both are scaled by 2/3, to about 1.33 and 0.67.
        if (sum > L && sum > 0) {
            s.entryDuration = std::min(s.entryDuration * (L / sum), L);
            s.exitDuration = std::min(s.exitDuration * (L / sum), L);
            // Rounding can leave the scaled pair a hair above L, which the next pass would
            // scale again.
            for (int i = 0; i < 8 && s.entryDuration + s.exitDuration > L; ++i)
                s.exitDuration =
                    std::max(0.0, s.exitDuration - ((s.entryDuration + s.exitDuration) - L));
            // If eight corrections still leave a rounding excess, the exit takes what the entry
            // leaves, which is not negative because the entry was capped at L.
            if (s.entryDuration + s.exitDuration > L) s.exitDuration = L - s.entryDuration;
        }
        s.perspective = clampedNaNTo(s.perspective, 400, 4000, 400);
        s.lateralOffset = clampedNaNTo(s.lateralOffset, -0.25, 0.25, 0);
    }
    return result;
}

std::vector<TimelineCursorVisibilitySegment> normalizedCursorVisibilitySegments(
    const std::vector<TimelineCursorVisibilitySegment>& segments, const TimelineProject& project) {
    std::vector<TimelineCursorVisibilitySegment> result = segments;
    for (TimelineCursorVisibilitySegment& s : result) {
        TimelineTimeRange r =
            normalizedBothEndsRange(s.start, s.end, project.duration,
                                    rangeLaneOf<TimelineCursorVisibilitySegment>().minimumLength);
        s.start = r.start;
        s.end = r.end;
    }
    return result;
}

std::vector<TimelineAnnotation> normalizedAnnotations(
    const std::vector<TimelineAnnotation>& annotations, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineAnnotation> result = annotations;
    for (TimelineAnnotation& a : result) {
        TimelineTimeRange r =
            normalizedEndOnlyRange(a.startTime, a.endTime, project.duration, minimumLength);
        a.startTime = r.start;
        a.endTime = r.end;
        a.position.x = clampedOr(a.position.x, 0, 1, 0);
        a.position.y = clampedOr(a.position.y, 0, 1, 0);
    }
    return result;
}

TimelineVisualAssetLibraryItem normalizedVisualAssetLibraryItem(
    const TimelineVisualAssetLibraryItem& item) {
    TimelineVisualAssetLibraryItem r = item;
    r.originalFilename = trimmedWhitespaceAndNewlines(item.originalFilename);
    r.relativePath = trimmedWhitespaceAndNewlines(item.relativePath);
    r.contentTypeIdentifier = trimmedWhitespaceAndNewlines(item.contentTypeIdentifier);
    // An unknown size stays unknown, while 0 or a negative one becomes 1. The type is spelled out
    // because std::max needs both arguments to be of one type and the literal is an int.
    if (r.pixelWidth) r.pixelWidth = std::max<std::int64_t>(1, *r.pixelWidth);
    if (r.pixelHeight) r.pixelHeight = std::max<std::int64_t>(1, *r.pixelHeight);
    // The library is sorted by this date; one that is not finite can be neither sorted nor saved.
    if (!std::isfinite(r.importedAt.timeIntervalSinceReferenceDate)) r.importedAt = Date{0};
    return r;
}

// Expects paths already trimmed by normalizedVisualAssetLibraryItem; a path of blanks alone is not
// empty before that and would be kept.
std::vector<TimelineVisualAssetLibraryItem> importedVisualAssetLibraryItems(
    const std::vector<TimelineVisualAssetLibraryItem>& items) {
    std::vector<TimelineVisualAssetLibraryItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const TimelineVisualAssetLibraryItem& i) { return !i.relativePath.empty(); });
    return result;
}

// Keeps the placements whose assetID is in the set, in their order. The set should be taken from
// the library after its own filtering, or placements of dropped items remain.
std::vector<TimelineVisualAsset> visualAssetsWithLibraryItem(
    const std::vector<TimelineVisualAsset>& assets,
    const std::unordered_set<Uuid>& libraryItemIDs) {
    std::vector<TimelineVisualAsset> result;
    std::copy_if(assets.begin(), assets.end(), std::back_inserter(result),
                 [&](const TimelineVisualAsset& a) { return libraryItemIDs.contains(a.assetID); });
    return result;
}

std::vector<TimelineVisualAsset> normalizedVisualAssets(
    const std::vector<TimelineVisualAsset>& assets, const TimelineProject& project) {
    std::vector<TimelineVisualAsset> result = assets;
    for (TimelineVisualAsset& a : result) {
        TimelineTimeRange r =
            normalizedEndOnlyRange(a.startTime, a.endTime, project.duration,
                                   rangeLaneOf<TimelineVisualAsset>().minimumLength);
        a.startTime = r.start;
        a.endTime = r.end;
        TimelineNormalizedRect& f = a.frame;
        f.x = clampedOr(f.x, 0, 1, 0);
        f.y = clampedOr(f.y, 0, 1, 0);
        f.width = clampedNaNTo(f.width, 0.04, 1, 0.04);
        f.height = clampedNaNTo(f.height, 0.04, 1, 0.04);
        // A frame over the edge is moved and keeps its size: x 0.9 with width 0.3 reaches 1.2, so
        // x becomes 0.7. This has to follow the clamping of the sizes.
        if (f.x + f.width > 1) f.x = std::max(0.0, 1 - f.width);
        if (f.y + f.height > 1) f.y = std::max(0.0, 1 - f.height);
    }
    return result;
}

std::vector<TimelineSubtitleSegment> normalizedTimedTexts(
    const std::vector<TimelineSubtitleSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    return normalizedTexts(segments, project, minimumLength);
}

std::vector<TimelineTranscriptWord> normalizedTimedTexts(
    const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project,
    double minimumLength) {
    return normalizedTexts(words, project, minimumLength);
}

bool timedTextsAreNormalized(const TimelineSubtitleLane& segments, const TimelineProject& project,
                             double minimumLength) {
    return textsAreNormalized(segments, project, minimumLength);
}

bool timedTextsAreNormalized(const TimelineTranscriptLane& words, const TimelineProject& project,
                             double minimumLength) {
    return textsAreNormalized(words, project, minimumLength);
}

std::vector<TimelineSubtitleSegment> removingEmptyTexts(
    const std::vector<TimelineSubtitleSegment>& segments) {
    return withoutEmptyTexts(segments);
}

std::vector<TimelineTranscriptWord> removingEmptyTexts(
    const std::vector<TimelineTranscriptWord>& words) {
    return withoutEmptyTexts(words);
}

TimelineAutoEditSuggestion normalizedAutoEditSuggestion(
    const TimelineAutoEditSuggestion& suggestion, const TimelineProject& project,
    double minimumLength) {
    TimelineAutoEditSuggestion s = suggestion;
    TimelineTimeRange r = rangedItemRange(s.start, s.end, project, minimumLength);
    s.start = r.start;
    s.end = r.end;
    // A speed that is not a number suggests nothing; without one a speed-up plays at 2x.
    s.suggestedSpeed = clampedNaNToNone(s.suggestedSpeed, 0.2, 12);
    if (s.suggestedRegion) s.suggestedRegion = unitRect(*s.suggestedRegion);
    s.summary = trimmedWhitespaceAndNewlines(s.summary);
    // Reasons that trim to nothing are left out at once. A suggestion with an empty summary is
    // still returned, for removingSuggestionsWithoutSummary to drop.
    std::vector<std::string> reasons;
    for (const std::string& reason : s.reasons)
        if (std::string t = trimmedWhitespaceAndNewlines(reason); !t.empty())
            reasons.push_back(std::move(t));
    s.reasons = std::move(reasons);
    s.confidence = clampedOr(s.confidence, 0, 1, 0);
    return s;
}

std::vector<TimelineAutoEditSuggestion> removingSuggestionsWithoutSummary(
    const std::vector<TimelineAutoEditSuggestion>& suggestions) {
    std::vector<TimelineAutoEditSuggestion> result;
    std::copy_if(suggestions.begin(), suggestions.end(), std::back_inserter(result),
                 [](const TimelineAutoEditSuggestion& s) { return !s.summary.empty(); });
    return result;
}

CowArray<TimelineRedactionSample> normalizedRedactionSamples(
    const CowArray<TimelineRedactionSample>& samples, const TimelineProject& project) {
    const double D = clampingDuration(project);
    auto normalizedSample = [&](TimelineRedactionSample s) {
        s.t = clampedOr(s.t, 0, D, 0);
        s.region = unitRect(s.region);
        s.confidence = clampedOr(s.confidence, 0, 1, 0);
        return s;
    };
    // The whole normalized sample is compared with the stored one, so the check cannot disagree
    // with the rebuild below. One difference rebuilds the list; with none, or with an empty list,
    // the given one is returned.
    auto changed =
        std::find_if(samples.begin(), samples.end(),
                     [&](const TimelineRedactionSample& s) { return !(normalizedSample(s) == s); });
    if (changed == samples.end()) return samples;
    std::vector<TimelineRedactionSample> result;
    result.reserve(samples.size());
    for (const TimelineRedactionSample& s : samples) result.push_back(normalizedSample(s));
    return CowArray<TimelineRedactionSample>(std::move(result));
}

TimelineRedactionDetection normalizedRedactionDetection(const TimelineRedactionDetection& detection,
                                                        const TimelineProject& project,
                                                        double minimumLength) {
    const double D = clampingDuration(project);
    TimelineRedactionDetection d = detection;
    TimelineTimeRange r = rangedItemRange(d.start, d.end, project, minimumLength);
    d.start = r.start;
    d.end = r.end;
    d.representativeTime = clampedOr(d.representativeTime, 0, D, 0);
    d.samples = normalizedSortedSamples(d.samples, project);
    if (d.samples.empty()) d.samples = {anchorSample(d.representativeTime, d.region)};
    // Region and time are taken from the same sample, so they agree, and a second pass starts from
    // a time that a sample has exactly. The reference points into d.samples, which must not be
    // replaced until both are read.
    const TimelineRedactionSample& nearest = nearestSample(d.samples, d.representativeTime);
    d.region = nearest.region;
    // This time may lie outside start and end, as a sample need only lie within the project; the
    // text replacement overlay clamps its own.
    d.representativeTime = nearest.t;
    d.summary = trimmedWhitespaceAndNewlines(d.summary);
    d.preview = trimmedWhitespaceAndNewlines(d.preview);
    d.canonicalValue = trimmedPresent(d.canonicalValue);
    d.confidence = clampedOr(d.confidence, 0, 1, 0);
    return d;
}

// Looks at the summary alone, so a detection with a preview but no summary is dropped as well.
std::vector<TimelineRedactionDetection> removingDetectionsWithoutSummary(
    const std::vector<TimelineRedactionDetection>& detections) {
    std::vector<TimelineRedactionDetection> result;
    std::copy_if(detections.begin(), detections.end(), std::back_inserter(result),
                 [](const TimelineRedactionDetection& d) { return !d.summary.empty(); });
    return result;
}

// Order and repeats among the remaining IDs are kept; an ID without a detection is forgotten.
std::vector<Uuid> knownDismissedDetectionIDs(const std::vector<Uuid>& dismissedIDs,
                                             const std::unordered_set<Uuid>& detectionIDs) {
    std::vector<Uuid> result;
    std::copy_if(dismissedIDs.begin(), dismissedIDs.end(), std::back_inserter(result),
                 [&](const Uuid& id) { return detectionIDs.contains(id); });
    return result;
}

TimelineTextReplacementOverlay normalizedTextReplacementOverlay(
    const TimelineTextReplacementOverlay& overlay, const TimelineProject& project,
    double minimumLength) {
    const double D = clampingDuration(project);
    TimelineTextReplacementOverlay o = overlay;
    TimelineTimeRange r = rangedItemRange(o.start, o.end, project, minimumLength);
    o.start = r.start;
    o.end = r.end;
    o.representativeTime = clampedOr(o.representativeTime, 0, D, 0);
    o.samples = normalizedSortedSamples(o.samples, project);
    if (o.samples.empty()) o.samples = {anchorSample(o.representativeTime, o.region)};
    // The search starts from the time as it will be clamped, so that the sample chosen here is
    // also the nearest to the time it leaves behind.
    const TimelineRedactionSample& nearest =
        nearestSample(o.samples, std::clamp(o.representativeTime, o.start, o.end));
    o.region = nearest.region;
    // For example, with a range of 2 to 5, a time of 9 and samples at 1, 4 and 8, the search
    // starts from 5 and takes 4. Starting from 9 it would take 8 and leave the time 5, from which
    // the next pass would take 4. std::clamp needs a start not above the end, so the range has to
    // be settled first.
    o.representativeTime = std::clamp(nearest.t, o.start, o.end);
    o.sourceText = trimmedPresent(o.sourceText);
    o.userLabel = trimmedPresent(o.userLabel);
    if (o.lockedRegion) o.lockedRegion = unitRect(*o.lockedRegion);
    o.sampledStyle = normalizedReplacementStyle(o.sampledStyle);
    o.styleOverrides = normalizedStyleOverrides(o.styleOverrides);
    o.confidence = clampedOr(o.confidence, 0, 1, 0);
    return o;
}

std::vector<TimelineWebcamLayoutSegment> normalizedWebcamLayoutSegments(
    const std::vector<TimelineWebcamLayoutSegment>& segments, const TimelineProject& project,
    double minimumLength) {
    std::vector<TimelineWebcamLayoutSegment> result = segments;
    for (TimelineWebcamLayoutSegment& s : result) {
        TimelineTimeRange r =
            normalizedBothEndsRange(s.start, s.end, project.duration, minimumLength);
        s.start = r.start;
        s.end = r.end;
        s.positionX = clampedOr(s.positionX, 0, 1, 0);
        s.positionY = clampedOr(s.positionY, 0, 1, 0);
        s.opacity = clampedOr(s.opacity, 0, 1, 0);
        s.size = clampedNaNTo(s.size, 0.08, 1, 0.08);
        // No upper bound, but an infinite radius could not be saved.
        if (!(s.cornerRadius >= 0) || std::isinf(s.cornerRadius)) s.cornerRadius = 0;
        // Each transition is limited on its own to at most 2, whatever the segment's length; the
        // 3D segments above instead fit the pair to theirs.
        s.transitionInDuration = clampedNaNTo(s.transitionInDuration, 0, 2, 0);
        s.transitionOutDuration = clampedNaNTo(s.transitionOutDuration, 0, 2, 0);
    }
    return result;
}

}  // namespace vexelo
