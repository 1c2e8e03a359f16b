/*
 * Repairs a project field by field on one working copy and returns that copy, leaving the project
 * it is called on as it was. The steps hand results to one another through the copy, so their
 * order matters: the time frame comes first because later steps clamp against it, parents such as
 * clips and library images come before what refers to them, and selections come last. The recorded
 * lanes mostly take one path: copied to a vector, normalised, written back only if something
 * differs, then put in time order. A sweep near the end replaces non-finite numbers that no
 * earlier step has dealt with.
 */
#include "Vexelo/Model/TimelineProjectNormalization.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalizationDetail.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"

namespace vexelo {

using namespace normalization;

namespace {

// Scans from the front and stops at the first match; an empty lane holds no id. The overload below
// does the same for recorded lanes, so the generic selection check at the end of `normalized` can
// call one name for both kinds.
template <class T>
bool laneHoldsID(const CowVector<T>& lane, const Uuid& id) {
    return std::any_of(lane.begin(), lane.end(), [&](const T& item) { return item.id == id; });
}

template <class T, class Timing>
bool laneHoldsID(const RecordedLane<T, Timing>& lane, const Uuid& id) {
    // A search without a match gives an index that is not below the size, hence the comparison. An
    // id does not depend on time, so the elements can be searched in their stored form.
    return lane.indexOfStored([&](const T& item) { return item.id == id; }) < lane.size();
}

// Takes `items` only when they differ, so an unchanged lane keeps its slices.
template <class Lane, class T>
void assignIfChanged(Lane& lane, std::vector<T> items) {
    // The sizes must be compared first: this form of `std::equal` takes no end for the lane, so it
    // would read past a shorter one and accept a longer one that merely starts with `items`. The
    // comparison goes by position, so the same elements in another order count as a change.
    if (items.size() == lane.size() && std::equal(items.begin(), items.end(), lane.begin())) return;
    lane.assign(std::move(items));
}

}  // namespace

TimelineProject TimelineProject::normalized(
    const TimelineBackgroundMusicCatalogIndex* musicCatalog) const {
    // All steps read and write `p`, never `*this`. A helper that is given `p` therefore sees the
    // results of the steps before it, and moving a step changes what its helpers see.
    TimelineProject p = *this;

    // 1. Time frame. The two lengths are otherwise kept, but one that is not finite would
    // make every time below unclampable and the project unsavable.
    if (!std::isfinite(p.duration)) p.duration = 0;
    // Both length helpers read `p`, so they need the finite `duration` from the line above, and
    // `clampingDuration` also sees the new source length.
    p.sourceDuration = clampingSourceDuration(p);
    const double D = clampingDuration(p);
    p.inPoint = clampedOr(p.inPoint, 0, D, 0);
    // Raising the out point to the in point keeps the range from being reversed. With D = 10, an
    // in point of 4 and an out point of 2 give 4 and 4: an empty range, in which the playhead can
    // only be 4.
    p.outPoint = std::max(clampedOr(p.outPoint, 0, D, 0), p.inPoint);
    // Needs both final points, since they are its bounds and the lower must not exceed the upper.
    // A NaN playhead goes to the in point.
    p.playhead = clampedNaNTo(p.playhead, p.inPoint, p.outPoint, p.inPoint);

    // 2. Audio.
    p.masterVolume = clampedOr(p.masterVolume, 0, 2, 1);
    p.audioSettings = p.audioSettings.normalized();
    // The master volume is held twice, and the project's own field wins. Copying it after
    // `normalized()` makes the two agree whatever that call did to the nested one.
    p.audioSettings.masterVolume = p.masterVolume;
    // Bound by reference, so the settings change in place while the track ids stay. These entries
    // do not take over the project's master volume.
    for (auto& [trackID, settings] : p.trackAudioSettings) settings = settings.normalized();
    if (musicCatalog)
        p.backgroundMusicSelection = p.backgroundMusicSelection.normalized(*musicCatalog);
    else
        p.backgroundMusicSelection.volume = clampedOr(p.backgroundMusicSelection.volume, 0, 1, 0);

    // 3. Output frame.
    p.sourceAspectRatio = clampedOr(p.sourceAspectRatio, 0.1, 10, 16.0 / 9.0);
    // A side that is not set stays unset. The lower bound turns 0 into 1, so a width ÷ height
    // ratio never divides by zero.
    if (p.customOutputAspectWidth)
        p.customOutputAspectWidth = std::clamp(*p.customOutputAspectWidth, 1, 10000);
    if (p.customOutputAspectHeight)
        p.customOutputAspectHeight = std::clamp(*p.customOutputAspectHeight, 1, 10000);
    // The custom preset needs both sides. With only one set the preset falls back to the source,
    // but the stored side is kept.
    if (p.outputAspectPreset == TimelineOutputAspectPreset::custom &&
        (!p.customOutputAspectWidth || !p.customOutputAspectHeight))
        p.outputAspectPreset = TimelineOutputAspectPreset::source;
    auto& exportSettings = p.exportSettings;
    // Same pattern as the output frame with narrower bounds: 10000 becomes 8192 and 4 becomes 16,
    // and a custom preset lacking a side again falls back to the source.
    if (exportSettings.customWidth)
        exportSettings.customWidth = std::clamp(*exportSettings.customWidth, 16, 8192);
    if (exportSettings.customHeight)
        exportSettings.customHeight = std::clamp(*exportSettings.customHeight, 16, 8192);
    if (exportSettings.resolutionPreset == TimelineExportResolutionPreset::custom &&
        (!exportSettings.customWidth || !exportSettings.customHeight))
        exportSettings.resolutionPreset = TimelineExportResolutionPreset::source;

    // 4. to 6. Background, redaction settings, webcam picture-in-picture.
    p.backgroundSettings = normalizedBackgroundSettings(p.backgroundSettings);
    // The dismissed detection ids within these settings are filtered much later, once the
    // detections themselves are final.
    p.redactionSettings = normalizedRedactionSettings(p.redactionSettings);
    // Unlike its neighbours this edits `p` directly, as its values are separate fields of the
    // project and not one settings struct.
    normalizeWebcamPictureInPicture(p);

    // 7. Tracks and clips.
    std::unordered_set<std::string> laneTrackIDs;
    // Gathers the ids of the tracks that `laneTracks` picks out; clips on those tracks are removed
    // before the rest are normalised. Transitions are checked against the resulting clips, so this
    // has to stay ahead of them.
    for (const TimelineTrack& track : laneTracks(p.tracks)) laneTrackIDs.insert(track.id);
    p.trackClips = normalizedTrackClips(removingClipsOnTracks(p.trackClips, laneTrackIDs), p,
                                        rangeLaneOf<TimelineTrackClip>().minimumLength);

    // 8. Transitions.
    p.clipTransitions = sanitizedClipTransitions(p.clipTransitions, p.trackClips);
    if (p.introTransition)
        p.introTransition = normalizedBoundaryTransition(*p.introTransition,
                                                         TimelineBoundaryTransitionEdge::intro, p);
    if (p.outroTransition)
        p.outroTransition = normalizedBoundaryTransition(*p.outroTransition,
                                                         TimelineBoundaryTransitionEdge::outro, p);
    // Checked after the transitions are sanitised, or the selection could keep the id of one that
    // was just dropped.
    if (p.selectedClipTransitionID && !laneHoldsID(p.clipTransitions, *p.selectedClipTransitionID))
        p.selectedClipTransitionID.reset();

    // 10. to 13. Zoom, activity, 3D punch.
    {
        const double minimumLength = rangeLaneOf<TimelineZoomSegment>().minimumLength;
        std::vector<TimelineZoomSegment> segments =
            normalizedZoomSegments(p.zoomSegments.toVector(), p, minimumLength);
        // Normalising can move starts, so the sort comes after it and the overlap step receives
        // the segments in start order. A stable sort keeps segments with equal starts in their
        // previous order, so the outcome is repeatable.
        stableSortBy(segments, [](const TimelineZoomSegment& s) { return s.start; });
        // The same minimum length goes to both the normalising and the overlap step, so that one
        // does not leave a segment the other would find too short.
        assignIfChanged(p.zoomSegments, resolvedZoomSegmentOverlaps(segments, minimumLength));
    }
    p.activityPoints = normalizedActivityPoints(p.activityPoints, p);
    // A lane that knows it is in time order needs no reading.
    if (!p.activityPoints.isSortedByTime())
        p.activityPoints =
            sortedBy(p.activityPoints, [](const TimelineActivityPoint& a) { return a.t; });
    // Compared before sorting, while the vector still follows the lane's order. A lane with
    // nothing to repair thus counts as unchanged even if it is out of order, and the sort below
    // deals with the order alone.
    assignIfChanged(p.punch3DSegments, normalizedPunch3DSegments(p.punch3DSegments.toVector(), p));
    p.punch3DSegments.sortByTime();

    // 14. to 16. Cursor, cursor visibility, annotations.
    p.cursorSettings = normalizedCursorSettings(p.cursorSettings);
    assignIfChanged(p.cursorVisibilitySegments,
                    normalizedCursorVisibilitySegments(p.cursorVisibilitySegments.toVector(), p));
    p.cursorVisibilitySegments.sortByTime();
    assignIfChanged(p.annotations,
                    normalizedAnnotations(p.annotations.toVector(), p,
                                          rangeLaneOf<TimelineAnnotation>().minimumLength));
    p.annotations.sortByTime();

    // 17., 18. Image library and placed images.
    for (auto& item : p.visualAssetLibrary) item = normalizedVisualAssetLibraryItem(item);
    p.visualAssetLibrary = importedVisualAssetLibraryItems(p.visualAssetLibrary);
    stableSortBy(p.visualAssetLibrary,
                 [](const TimelineVisualAssetLibraryItem& i) { return i.importedAt; });
    // Collected only after the library has its final items, so a placed image whose library item
    // was dropped goes in this same pass.
    std::unordered_set<Uuid> libraryIDs;
    for (const auto& item : p.visualAssetLibrary) libraryIDs.insert(item.id);
    assignIfChanged(p.visualAssets,
                    normalizedVisualAssets(
                        visualAssetsWithLibraryItem(p.visualAssets.toVector(), libraryIDs), p));
    p.visualAssets.sortByTime();

    // 19., 20. Subtitles and transcript.
    // Lanes the steps would leave as they are are only read, not copied.
    {
        const double minimumLength = rangeLaneOf<TimelineSubtitleSegment>().minimumLength;
        // The check has to be at least as strict as the steps it lets the lane skip, the removal
        // of empty texts included: whatever it accepts is kept unrepaired.
        if (!timedTextsAreNormalized(p.subtitleSegments, p, minimumLength))
            assignIfChanged(p.subtitleSegments,
                            removingEmptyTexts(normalizedTimedTexts(p.subtitleSegments.toVector(),
                                                                    p, minimumLength)));
    }
    // Stands outside the condition, so a lane that skipped the rewrite is put in time order too.
    p.subtitleSegments.sortByTime();
    if (!timedTextsAreNormalized(p.transcriptWords, p, timelineMinimumRangeLength))
        assignIfChanged(p.transcriptWords,
                        removingEmptyTexts(normalizedTimedTexts(p.transcriptWords.toVector(), p,
                                                                timelineMinimumRangeLength)));
    p.transcriptWords.sortByTime();

    // 21. to 23. Suggestions, redaction detections, text replacements.
    for (auto& s : p.autoEditSuggestions)
        s = normalizedAutoEditSuggestion(s, p,
                                         rangeLaneOf<TimelineAutoEditSuggestion>().minimumLength);
    // Runs after the loop, so each summary is judged as normalising left it.
    p.autoEditSuggestions = removingSuggestionsWithoutSummary(p.autoEditSuggestions);
    stableSortBy(p.autoEditSuggestions,
                 [](const TimelineAutoEditSuggestion& s) { return s.start; });
    {
        std::vector<TimelineRedactionDetection> detections = p.redactionDetections.toVector();
        for (auto& d : detections)
            d = normalizedRedactionDetection(
                d, p, rangeLaneOf<TimelineRedactionDetection>().minimumLength);
        // Works on a vector because every detection is rewritten one by one; the lane is touched
        // only if a value changed or a detection fell out.
        assignIfChanged(p.redactionDetections, removingDetectionsWithoutSummary(detections));
        p.redactionDetections.sortByTime();
    }
    {
        std::vector<TimelineTextReplacementOverlay> overlays = p.textReplacementOverlays.toVector();
        for (auto& o : overlays)
            o = normalizedTextReplacementOverlay(
                o, p, rangeLaneOf<TimelineTextReplacementOverlay>().minimumLength);
        // No overlay is dropped here, unlike the detections above, so the count stays the same and
        // only changed values cause an assignment.
        assignIfChanged(p.textReplacementOverlays, std::move(overlays));
        p.textReplacementOverlays.sortByTime();
    }

    // 24., 25. Subtitle style, keyboard overlay, watermark.
    p.subtitleSettings = normalizedSubtitleSettings(p.subtitleSettings);
    p.keyboardOverlaySettings = normalizedKeyboardOverlaySettings(p.keyboardOverlaySettings);
    p.watermarkSettings = normalizedWatermarkSettings(p.watermarkSettings);

    // 26. to 30. Dismissed detections; the selections are judged at the end.
    std::unordered_set<Uuid> detectionIDs;
    // Reads the ids from the stored elements, since times play no part here. It must follow the
    // detection step, so that a dismissed id whose detection has just been removed is not taken
    // for a known one.
    for (std::size_t i = 0; i < p.redactionDetections.size(); ++i)
        detectionIDs.insert(p.redactionDetections.storedAt(i).first.id);
    p.redactionSettings.dismissedDetectionIDs =
        knownDismissedDetectionIDs(p.redactionSettings.dismissedDetectionIDs, detectionIDs);

    // 31., 32. Zoom keyframes and webcam layout.
    p.zoomKeyframes = normalizedZoomKeyframes(p.zoomKeyframes);
    stableSortBy(p.zoomKeyframes, [](const TimelineZoomKeyframe& k) { return k.t; });
    assignIfChanged(
        p.webcamLayoutSegments,
        normalizedWebcamLayoutSegments(p.webcamLayoutSegments.toVector(), p,
                                       rangeLaneOf<TimelineWebcamLayoutSegment>().minimumLength));
    p.webcamLayoutSegments.sortByTime();

    // 33. Every number the steps above leave alone gets a finite value: one that is not finite
    // could not be saved, and would make every later save fail.
    p.agentClockOffset = finiteOr(p.agentClockOffset, 0);
    // Calls `replaceNonFiniteNumbers` once for each listed member, in list order; the tuple is
    // needed because the member pointers differ in type. A new field holding floating-point
    // numbers must be added here unless a step above already makes it finite, as happens with
    // `inPoint` or `masterVolume`.
    std::apply([&](auto... member) { (replaceNonFiniteNumbers(p.*member), ...); },
               std::tuple{&TimelineProject::mediaLibrary,
                          &TimelineProject::tracks,
                          &TimelineProject::trackClips,
                          &TimelineProject::clipTransitions,
                          &TimelineProject::introTransition,
                          &TimelineProject::outroTransition,
                          &TimelineProject::zoomKeyframes,
                          &TimelineProject::zoomSegments,
                          &TimelineProject::punch3DSegments,
                          &TimelineProject::activityPoints,
                          &TimelineProject::webcamPresentationSegments,
                          &TimelineProject::webcamStyleKeyframes,
                          &TimelineProject::webcamLayoutSegments,
                          &TimelineProject::keystrokeEvents,
                          &TimelineProject::contextEvents,
                          &TimelineProject::ideEvents,
                          &TimelineProject::browserEvents,
                          &TimelineProject::agentEvents,
                          &TimelineProject::chapters,
                          &TimelineProject::audioSettings,
                          &TimelineProject::trackAudioSettings,
                          &TimelineProject::backgroundMusicSelection,
                          &TimelineProject::soundEffectsSettings,
                          &TimelineProject::exportSettings,
                          &TimelineProject::backgroundSettings,
                          &TimelineProject::redactionSettings,
                          &TimelineProject::greenScreenSettings,
                          &TimelineProject::webcamColorCorrectionSettings,
                          &TimelineProject::webcamCrop,
                          &TimelineProject::cursorSettings,
                          &TimelineProject::zoomSettings,
                          &TimelineProject::cursorSamples,
                          &TimelineProject::clickEvents,
                          &TimelineProject::scrollEvents,
                          &TimelineProject::cursorVisibilitySegments,
                          &TimelineProject::annotations,
                          &TimelineProject::annotationPresets,
                          &TimelineProject::annotationDefaultPresets,
                          &TimelineProject::visualAssetLibrary,
                          &TimelineProject::visualAssets,
                          &TimelineProject::subtitleSegments,
                          &TimelineProject::transcriptWords,
                          &TimelineProject::autoEditSuggestions,
                          &TimelineProject::redactionDetections,
                          &TimelineProject::textReplacementOverlays,
                          &TimelineProject::subtitleSettings,
                          &TimelineProject::keyboardOverlaySettings,
                          &TimelineProject::watermarkSettings});

    // The editor event is named by a signature made from its time, so it is found again only
    // once the times are final.
    if (p.selectedIDEEventSignature) {
        // Refers to the string inside the optional, so it must not be used after the reset below.
        const std::string& signature = *p.selectedIDEEventSignature;
        bool found = std::any_of(
            p.ideEvents.begin(), p.ideEvents.end(),
            [&](const IDERecordedEventPayload& e) { return e.selectionSignature() == signature; });
        if (!found) p.selectedIDEEventSignature.reset();
    }

    // Each lane's selection is judged against the lane as its step left it.
    forEachRangeLane([&](const auto& lane) {
        // The lane table names the selection field by member pointer; taking a reference makes the
        // reset act on `p` itself. An empty selection skips the search.
        std::optional<Uuid>& selected = p.*lane.selectedID;
        if (selected && !laneHoldsID(lane.items(p), *selected)) selected.reset();
    });

    // The multi-selection is judged last, against the lanes as they are saved: judged earlier,
    // an item that a later step drops would only be cleared by the next normalisation.
    erase_if(p.selectedTimelineItems,
             [&](const TimelineSelectionItem& item) { return !p.containsSelectionItem(item); });

    return p;
}

}  // namespace vexelo
