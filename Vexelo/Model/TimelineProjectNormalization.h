#pragma once

// The rules that bring a project, one of its settings records or one of its lanes into range:
// times inside the project, lanes in time order, settings inside their intervals, no number
// that is not finite. TimelineProject::normalized runs them all in one fixed order; the
// renderer, the reducer and the editor store call single ones. Every function is pure: its
// result depends on its arguments alone, it never changes them, never fails and reports
// nothing. Normalising a normalised project changes nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// What normalisation reads of the background-music catalogue. The catalogue itself is loaded
// from the application's resources above the model; whoever opens, edits or saves a project
// hands this index of it in (TimelineProject::normalized, the editor store's environment).
struct TimelineBackgroundMusicCatalogIndex {
    std::vector<std::string> styleIDs;
    // The manifest's first style; "lofi" when no manifest could be read.
    std::string defaultStyleID = "lofi";
    // Track id -> the id of the style the track belongs to.
    std::unordered_map<std::string, std::string> trackStyleIDs;

    // `styleID` when a style has exactly that id, else the default style id.
    std::string resolvedStyleID(const std::string& styleID) const;
};

// ---- Text ----------------------------------------------------------------------------------

// trimmedWhitespaceAndNewlines (Foundation/UTF8.h) is how every label and path of a project
// is stored.

// ---- Time ranges -------------------------------------------------------------------------

// The project length the rules clamp into: `duration`, or 0 when negative or not finite.
double clampingDuration(const TimelineProject& project);
// The source length clip times clamp into: `sourceDuration`, or 0 when negative or not finite.
double clampingSourceDuration(const TimelineProject& project);
// How far into its media a clip may reach, as the clip normalisation bounds it: the length the
// clip was made with, else the library's length of its file, else (a clip of the recording)
// the clamping source length; infinity when the length of its file is not known.
double clipSourceLimit(const TimelineProject& project, const TimelineTrackClip& clip);

struct TimelineTimeRange {
    double start = 0;
    double end = 0;
    bool operator==(const TimelineTimeRange&) const = default;
};

// Both ends inside 0…D in order; a range shorter than `minimumLength` grows at its end and,
// where the project ends first, moves back from there.
TimelineTimeRange normalizedBothEndsRange(double start, double end, double duration,
                                          double minimumLength);
// As above, but a short range only grows at its end, and stays short at the project's end.
TimelineTimeRange normalizedEndOnlyRange(double start, double end, double duration,
                                         double minimumLength);

// ---- Settings ----------------------------------------------------------------------------

// 2 to 5 stops in ascending position; an empty list becomes start colour at 0 and end colour
// at 1, a single stop is followed by the end colour at 1. Added stops get ids made from the
// stop before them (or a fixed one), so the same stops always come out the same.
std::vector<TimelineGradientStop> normalizedGradientStops(
    const std::vector<TimelineGradientStop>& stops, const TimelineRGBAColor& gradientStart,
    const TimelineRGBAColor& gradientEnd);
// Exactly four clamped colours, completed from the wallpaper's own palette.
std::vector<TimelineRGBAColor> normalizedProceduralWallpaperColors(
    const std::vector<TimelineRGBAColor>& colors, std::string_view wallpaperPresetID);
TimelineNormalizedRect normalizedWatermarkFrame(const TimelineNormalizedRect& frame);

// ---- Tracks, clips and transitions ---------------------------------------------------------

// The tracks that hold lane items rather than media clips.
std::vector<TimelineTrack> laneTracks(const std::vector<TimelineTrack>& tracks);
std::vector<TimelineTrackClip> removingClipsOnTracks(
    const std::vector<TimelineTrackClip>& clips, const std::unordered_set<std::string>& trackIDs);
// Source times are clamped to the length of the clip's own media: the media-library item its
// `mediaRelativePath` names, or the recording's `sourceDuration` for clips without one.
std::vector<TimelineTrackClip> normalizedTrackClips(const std::vector<TimelineTrackClip>& clips,
                                                    const TimelineProject& project,
                                                    double minimumLength);

double clampedClipTransitionDuration(const TimelineTrackClip& leading,
                                     const TimelineTrackClip& trailing, double requested);
// The transition made valid against `clips`, or nothing when its clips are missing, sit on
// another track or do not touch.
std::optional<TimelineClipTransition> sanitizedClipTransition(
    const TimelineClipTransition& transition, const std::vector<TimelineTrackClip>& clips);
// Each of `transitions` made valid against `clips`, in order, without those that are not.
std::vector<TimelineClipTransition> sanitizedClipTransitions(
    const std::vector<TimelineClipTransition>& transitions,
    const std::vector<TimelineTrackClip>& clips);

double clampedBoundaryTransitionDuration(const TimelineProject& project, double requested);
TimelineBoundaryTransition normalizedBoundaryTransition(
    const TimelineBoundaryTransition& transition, TimelineBoundaryTransitionEdge edge,
    const TimelineProject& project);

std::unordered_map<std::string, std::vector<TimelineTrackClip>> clipsByTrack(
    const std::vector<TimelineTrackClip>& clips);
// Whether two clips of one track overlap by more than `tolerance` seconds.
bool hasOverlappingClips(const TimelineProject& project, double tolerance);

// ---- Zoom ----------------------------------------------------------------------------------

// Width and height into 0.08…4, the origin so that the region covers the frame or lies in it.
TimelineNormalizedRect normalizedZoomRegion(const TimelineNormalizedRect& region);
std::vector<TimelineZoomSegment> normalizedZoomSegments(
    const std::vector<TimelineZoomSegment>& segments, const TimelineProject& project,
    double minimumLength);
std::vector<TimelineZoomCameraPathTarget> normalizedCameraPath(
    const std::vector<TimelineZoomCameraPathTarget>& targets, double segmentStart,
    double segmentEnd);
// `segments` sorted by start. User-edited segments win over manual ones and manual ones over
// automatic ones; between equals the earlier wins. A losing segment keeps the part of its range
// before a later winner or after an earlier one, and is dropped when less than
// `minimumLength` of it remains. The result is sorted and free of overlaps.
std::vector<TimelineZoomSegment> resolvedZoomSegmentOverlaps(
    const std::vector<TimelineZoomSegment>& segments, double minimumLength);
std::vector<TimelineZoomKeyframe> normalizedZoomKeyframes(
    const std::vector<TimelineZoomKeyframe>& keyframes);

// ---- Other lanes ---------------------------------------------------------------------------

// Shares the input's storage when no point changes.
RecordedLane<TimelineActivityPoint> normalizedActivityPoints(
    const RecordedLane<TimelineActivityPoint>& points, const TimelineProject& project);
std::vector<TimelinePunch3DSegment> normalizedPunch3DSegments(
    const std::vector<TimelinePunch3DSegment>& segments, const TimelineProject& project);
std::vector<TimelineCursorVisibilitySegment> normalizedCursorVisibilitySegments(
    const std::vector<TimelineCursorVisibilitySegment>& segments, const TimelineProject& project);
std::vector<TimelineAnnotation> normalizedAnnotations(
    const std::vector<TimelineAnnotation>& annotations, const TimelineProject& project,
    double minimumLength);

TimelineVisualAssetLibraryItem normalizedVisualAssetLibraryItem(
    const TimelineVisualAssetLibraryItem& item);
std::vector<TimelineVisualAssetLibraryItem> importedVisualAssetLibraryItems(
    const std::vector<TimelineVisualAssetLibraryItem>& items);
std::vector<TimelineVisualAsset> visualAssetsWithLibraryItem(
    const std::vector<TimelineVisualAsset>& assets, const std::unordered_set<Uuid>& libraryItemIDs);
std::vector<TimelineVisualAsset> normalizedVisualAssets(
    const std::vector<TimelineVisualAsset>& assets, const TimelineProject& project);

std::vector<TimelineSubtitleSegment> normalizedTimedTexts(
    const std::vector<TimelineSubtitleSegment>& segments, const TimelineProject& project,
    double minimumLength);
std::vector<TimelineTranscriptWord> normalizedTimedTexts(
    const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project,
    double minimumLength);
// Whether normalizedTimedTexts and removingEmptyTexts would leave every item as it is; read in
// place, without copying an item.
bool timedTextsAreNormalized(const TimelineSubtitleLane& segments, const TimelineProject& project,
                             double minimumLength);
bool timedTextsAreNormalized(const TimelineTranscriptLane& words, const TimelineProject& project,
                             double minimumLength);
std::vector<TimelineSubtitleSegment> removingEmptyTexts(
    const std::vector<TimelineSubtitleSegment>& segments);
std::vector<TimelineTranscriptWord> removingEmptyTexts(
    const std::vector<TimelineTranscriptWord>& words);

TimelineAutoEditSuggestion normalizedAutoEditSuggestion(
    const TimelineAutoEditSuggestion& suggestion, const TimelineProject& project,
    double minimumLength);
std::vector<TimelineAutoEditSuggestion> removingSuggestionsWithoutSummary(
    const std::vector<TimelineAutoEditSuggestion>& suggestions);

// Shares the input's storage when no sample changes.
CowArray<TimelineRedactionSample> normalizedRedactionSamples(
    const CowArray<TimelineRedactionSample>& samples, const TimelineProject& project);
TimelineRedactionDetection normalizedRedactionDetection(const TimelineRedactionDetection& detection,
                                                        const TimelineProject& project,
                                                        double minimumLength);
std::vector<TimelineRedactionDetection> removingDetectionsWithoutSummary(
    const std::vector<TimelineRedactionDetection>& detections);
std::vector<Uuid> knownDismissedDetectionIDs(const std::vector<Uuid>& dismissedIDs,
                                             const std::unordered_set<Uuid>& detectionIDs);
TimelineTextReplacementOverlay normalizedTextReplacementOverlay(
    const TimelineTextReplacementOverlay& overlay, const TimelineProject& project,
    double minimumLength);

std::vector<TimelineWebcamLayoutSegment> normalizedWebcamLayoutSegments(
    const std::vector<TimelineWebcamLayoutSegment>& segments, const TimelineProject& project,
    double minimumLength);

}  // namespace vexelo
