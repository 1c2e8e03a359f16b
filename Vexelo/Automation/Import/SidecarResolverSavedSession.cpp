/*
 * Lays a saved session document over a project that already has its own tracks, lengths and
 * settings. applySavedSession drives the steps in a fixed order, because later ones read what
 * earlier ones wrote: trimming and zooms need the final duration, and transitions need the final
 * clips. An absent optional field mostly leaves the project's value alone, while present lists are
 * sorted and many numbers are clamped on the way in. The path check is a separate pass over the
 * finished project that removes what points outside the package and records a notice for it.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo::SidecarResolver {

namespace {

// The floor for both the project's length and the span of a screen clip made here, so neither
// collapses to nothing.
constexpr double shortestSpan = 0.08;

// A NaN passes straight through, as each comparison with it is false. Where that matters the
// caller has to test first, as clampedColorCorrection does.
double clampedInto(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

// Stable, ascending by `key`.
template <class T, class Key>
std::vector<T> orderedBy(std::vector<T> items, Key key) {
    stableSortByOrder(items.begin(), items.end(),
                      [&](const T& a, const T& b) { return key(a) < key(b); });
    return items;
}

// An absent list leaves the field as it was, but a present and empty one clears it.
template <class T, class Key>
void replaceOrdered(CowVector<T>& field, const std::optional<std::vector<T>>& saved, Key key) {
    if (saved) field = orderedBy(*saved, key);
}

// The same rule as replaceOrdered, for lanes that take their contents through assign.
template <class Lane, class Key>
void replaceOrderedLane(Lane& field,
                        const std::optional<std::vector<typename Lane::value_type>>& saved,
                        Key key) {
    if (saved) field.assign(orderedBy(*saved, key));
}

template <class T>
void takeIfPresent(T& field, const std::optional<T>& saved) {
    if (saved) field = *saved;
}

void applyTracks(const TimelineSessionDocument& d, TimelineProject& p) {
    // The document lists hidden tracks only, so a track it does not mention becomes visible,
    // whatever its flag was before.
    const std::unordered_set<std::string> hidden(d.hiddenTrackIDs.begin(), d.hiddenTrackIDs.end());
    std::vector<TimelineTrack> tracks = p.tracks;
    for (auto& track : tracks) track.isVisible = !hidden.count(track.id);
    if (d.customTracks && !d.customTracks->empty()) {
        std::unordered_set<std::string> ids;
        for (const auto& track : tracks) ids.insert(track.id);
        for (TimelineTrack saved : *d.customTracks) {
            // The insert does two jobs: it skips a custom track whose id a project track already
            // has, and keeps just the first of two saved tracks with the same id.
            if (!ids.insert(saved.id).second) continue;
            saved.isVisible = !hidden.count(saved.id);
            tracks.push_back(std::move(saved));
        }
        // Custom tracks were appended at the end, so they have to be sorted in among the others by
        // lane rank and id.
        stableSortByOrder(tracks.begin(), tracks.end(), trackOrderLess);
    }
    p.tracks = std::move(tracks);
}

void applyLengthAndRange(const TimelineSessionDocument& d, TimelineProject& p) {
    // The source length can only grow here. With a 60 second project, a saved source length of 90
    // and a saved project length of 30, the source ends at 90 and the project goes from 60 to 90
    // and then to 30.
    if (d.sourceDuration && *d.sourceDuration > p.sourceDuration) {
        p.sourceDuration = *d.sourceDuration;
        p.duration = std::max(p.duration, *d.sourceDuration);
    }
    // An infinite or NaN length is ignored, since the range below is clamped against the duration.
    if (d.projectDuration && std::isfinite(*d.projectDuration)) {
        const double length = std::max(*d.projectDuration, shortestSpan);
        p.sourceDuration = std::max(p.sourceDuration, length);
        p.duration = length;
    }
    // The three clamps depend on the duration and then on one another, so their order matters.
    // With a duration of 30, a saved in point of 40 and out point of 50 both become 30, and the
    // playhead follows to 30. A NaN in point fails the comparison and becomes 0.
    p.inPoint = d.inPoint > 0 ? std::min(d.inPoint, p.duration) : 0;
    p.outPoint = std::min(std::max(d.outPoint, p.inPoint), p.duration);
    p.playhead = std::min(std::max(d.playhead, p.inPoint), p.outPoint);
}

void applyAudio(const TimelineSessionDocument& d, TimelineProject& p) {
    // Has to come before the audio settings, which copy the clamped result.
    if (d.masterVolume) p.masterVolume = clampedInto(*d.masterVolume, 0, 2);
    if (d.audioSettings) {
        p.audioSettings = *d.audioSettings;
        // The volume is held in two places. The project's value wins over the one inside the saved
        // audio settings, even when the document has no separate master volume.
        p.audioSettings.masterVolume = p.masterVolume;
    }
    takeIfPresent(p.trackAudioSettings, d.trackAudioSettings);
}

void applySettings(const TimelineSessionDocument& d, TimelineProject& p) {
    takeIfPresent(p.backgroundMusicSelection, d.backgroundMusicSelection);
    takeIfPresent(p.soundEffectsSettings, d.soundEffectsSettings);
    takeIfPresent(p.exportSettings, d.exportSettings);
    takeIfPresent(p.outputAspectPreset, d.outputAspectPreset);
    takeIfPresent(p.backgroundSettings, d.backgroundSettings);
    takeIfPresent(p.redactionSettings, d.redactionSettings);
    takeIfPresent(p.sourceVideoHasBakedCursor, d.sourceVideoHasBakedCursor);
    // A floor of 1 keeps zero and negative sides out of the aspect ratio.
    if (d.customOutputAspectWidth)
        p.customOutputAspectWidth = std::max(*d.customOutputAspectWidth, 1);
    if (d.customOutputAspectHeight)
        p.customOutputAspectHeight = std::max(*d.customOutputAspectHeight, 1);
}

// Older documents stored stroke and shadow sizes in points of a 220-point picture.
double strokeWidthFraction(double saved) {
    double v = std::max(0.0, saved);
    // The size of the number tells the two units apart. A saved 4 is above 0.2 and becomes 4 /
    // 220, about 0.018, while 0.15 is taken as a fraction already and is only cut to 0.12.
    if (v > 0.2) v /= 220;
    return std::min(v, 0.12);
}

// Works like strokeWidthFraction with a higher threshold: 5.5 becomes 0.025, and 11 becomes 0.05,
// which is then cut to 10 / 220, about 0.045.
double shadowRadiusFraction(double saved) {
    double v = std::max(0.0, saved);
    if (v > 0.5) v /= 220;
    return std::min(v, 10.0 / 220);
}

void applyWebcam(const TimelineSessionDocument& d, TimelineProject& p) {
    if (d.webcamPipSizeOverride)
        p.webcamPipSizeOverride = clampedInto(*d.webcamPipSizeOverride, 0.08, 1);
    if (d.webcamPipShapeOverride) p.webcamPipShapeOverride = *d.webcamPipShapeOverride;
    if (d.webcamPipCornerRadiusOverride)
        p.webcamPipCornerRadiusOverride = clampedInto(*d.webcamPipCornerRadiusOverride, 0, 100);
    // The range reaches past 0 to 1, so a position outside the picture is kept rather than pulled
    // to its edge.
    if (d.webcamPipPositionX) p.webcamPipPositionX = clampedInto(*d.webcamPipPositionX, -1, 2);
    if (d.webcamPipPositionY) p.webcamPipPositionY = clampedInto(*d.webcamPipPositionY, -1, 2);
    takeIfPresent(p.webcamPipStrokeEnabled, d.webcamPipStrokeEnabled);
    if (d.webcamPipStrokeWidth)
        p.webcamPipStrokeWidth = strokeWidthFraction(*d.webcamPipStrokeWidth);
    if (d.webcamPipStrokeOpacity)
        p.webcamPipStrokeOpacity = clampedInto(*d.webcamPipStrokeOpacity, 0, 1);
    takeIfPresent(p.webcamPipStrokeColor, d.webcamPipStrokeColor);
    takeIfPresent(p.webcamPipShadowEnabled, d.webcamPipShadowEnabled);
    if (d.webcamPipShadowRadius)
        p.webcamPipShadowRadius = shadowRadiusFraction(*d.webcamPipShadowRadius);
    if (d.webcamPipShadowOpacity)
        p.webcamPipShadowOpacity = clampedInto(*d.webcamPipShadowOpacity, 0, 1);
    if (d.webcamPipShadowOffsetX)
        p.webcamPipShadowOffsetX = clampedInto(*d.webcamPipShadowOffsetX, -0.5, 0.5);
    if (d.webcamPipShadowOffsetY)
        p.webcamPipShadowOffsetY = clampedInto(*d.webcamPipShadowOffsetY, -0.5, 0.5);
    takeIfPresent(p.webcamBackgroundMode, d.webcamBackgroundMode);
    takeIfPresent(p.webcamMatteMethod, d.webcamMatteMethod);
    if (d.greenScreenSettings)
        p.greenScreenSettings = clampedGreenScreenSettings(*d.greenScreenSettings);
    if (d.webcamColorCorrectionSettings)
        p.webcamColorCorrectionSettings = clampedColorCorrection(*d.webcamColorCorrectionSettings);
    if (d.webcamCrop) p.webcamCrop = clampedWebcamCrop(*d.webcamCrop);
}

void applyZoom(const TimelineSessionDocument& d, TimelineProject& p,
               const std::vector<TimelineZoomSegment>& freshZoomSegments) {
    // Sorted and stored first, because the fallback below builds segments from the project's
    // keyframes.
    p.zoomKeyframes = orderedBy(d.zoomKeyframes, [](const auto& k) { return k.t; });
    // A present but empty list counts as a choice: the refresh test refuses an empty saved list,
    // so zooms do not come back after all have been removed.
    if (d.zoomSegments) {
        const std::vector<TimelineZoomSegment>& chosen =
            shouldRefreshAutomaticZooms(*d.zoomSegments, freshZoomSegments, p) ? freshZoomSegments
                                                                               : *d.zoomSegments;
        p.zoomSegments = orderedBy(chosen, [](const auto& s) { return s.start; });
    } else {
        // Only for a document with no segment list at all. The conversion cuts at the project's
        // duration, so applyLengthAndRange must have run.
        p.zoomSegments = mergeNearbyZoomSegments(zoomSegmentsFromKeyframes(p.zoomKeyframes, p));
    }
    replaceOrderedLane(p.punch3DSegments, d.punch3DSegments, [](const auto& s) { return s.start; });
}

void applyCursor(const TimelineSessionDocument& d, TimelineProject& p) {
    takeIfPresent(p.cursorSettings, d.cursorSettings);
    // When the document does not say whether the video has a baked cursor but the project knows it
    // does, the synthetic one is switched off so two pointers are not drawn. This must follow the
    // line that takes the saved cursor settings, or they would overwrite it.
    if (!d.sourceVideoHasBakedCursor && p.sourceVideoHasBakedCursor)
        p.cursorSettings.syntheticCursorEnabled = false;
    replaceOrderedLane(p.cursorVisibilitySegments, d.cursorVisibilitySegments,
                       [](const auto& s) { return s.start; });
}

void applyAnnotations(const TimelineSessionDocument& d, TimelineProject& p,
                      const std::vector<TimelineAnnotation>& freshHighlights) {
    if (d.annotations) {
        std::vector<TimelineAnnotation> result;
        // A refresh replaces only the annotations with provenance. Two hand-made and three
        // outdated generated ones with four fresh highlights give six. Otherwise the saved list is
        // taken whole and the fresh highlights are not used.
        if (shouldRefreshGeneratedAnnotations(*d.annotations)) {
            for (const auto& a : *d.annotations)
                if (!a.generationProvenance) result.push_back(a);
            result.insert(result.end(), freshHighlights.begin(), freshHighlights.end());
        } else {
            result = *d.annotations;
        }
        p.annotations = orderedBy(std::move(result), [](const auto& a) { return a.startTime; });
    }
    if (d.annotationPresets) {
        std::vector<TimelineAnnotationPreset> presets = *d.annotationPresets;
        // Presets run newest first, the reverse of what orderedBy gives, hence the separate sort.
        stableSortByOrder(presets.begin(), presets.end(),
                          [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; });
        p.annotationPresets = std::move(presets);
    }
    if (d.annotationDefaultPresets) {
        p.annotationDefaultPresets = *d.annotationDefaultPresets;
        // Must follow the presets above, as it checks the default ids against the project's
        // current preset list.
        pruneDefaultPresetIDs(p);
    }
}

void applyOverlays(const TimelineSessionDocument& d, TimelineProject& p) {
    replaceOrdered(p.visualAssetLibrary, d.visualAssetLibrary,
                   [](const auto& a) { return a.importedAt; });
    replaceOrdered(p.visualAssets, d.visualAssets, [](const auto& a) { return a.startTime; });
    // This flag overrides the hidden list for the first overlays track only, so it has to be
    // applied after applyTracks.
    if (d.overlaysVisible) {
        for (auto& track : p.tracks) {
            if (track.kind != TimelineTrackKind::overlays) continue;
            track.isVisible = *d.overlaysVisible;
            break;
        }
    }
    auto byStart = [](const auto& item) { return item.start; };
    replaceOrderedLane(p.subtitleSegments, d.subtitleSegments, byStart);
    replaceOrderedLane(p.transcriptWords, d.transcriptWords, byStart);
    replaceOrdered(p.autoEditSuggestions, d.autoEditSuggestions, byStart);
    replaceOrderedLane(p.chapters, d.chapters, byStart);
    replaceOrderedLane(p.redactionDetections, d.redactionDetections, byStart);
    replaceOrderedLane(p.textReplacementOverlays, d.textReplacementOverlays, byStart);
    takeIfPresent(p.subtitleSettings, d.subtitleSettings);
    takeIfPresent(p.keyboardOverlaySettings, d.keyboardOverlaySettings);
    takeIfPresent(p.watermarkSettings, d.watermarkSettings);
    takeIfPresent(p.webcamLayoutEnabled, d.webcamLayoutEnabled);
    replaceOrderedLane(p.webcamLayoutSegments, d.webcamLayoutSegments, byStart);
}

void applyTransitions(const TimelineSessionDocument& d, TimelineProject& p) {
    if (d.clipTransitions) {
        // A transition has no time of its own, so it is ordered by the end of its leading clip.
        // One whose clip is not found gets 0 and sorts to the front. The clips must already be the
        // saved ones.
        auto seam = [&](const TimelineClipTransition& t) {
            for (const auto& clip : p.trackClips)
                if (clip.id == t.leadingClipID) return clip.end;
            return 0.0;
        };
        p.clipTransitions = orderedBy(*d.clipTransitions, seam);
    }
    // Assigned without a presence test, so the document's values replace the project's in any
    // case.
    p.introTransition = d.introTransition;
    p.outroTransition = d.outroTransition;
}

}  // namespace

// A saved item without a relative path stands for the primary recording. If the saved list has one
// it is returned as it is, which avoids a second primary; otherwise the given primary goes in
// front.
std::vector<TimelineMediaItem> mergedMediaLibrary(const std::vector<TimelineMediaItem>& saved,
                                                  const std::optional<TimelineMediaItem>& primary) {
    if (!primary) return saved;
    if (std::any_of(saved.begin(), saved.end(),
                    [](const TimelineMediaItem& item) { return !item.relativePath; }))
        return saved;
    std::vector<TimelineMediaItem> library{*primary};
    library.insert(library.end(), saved.begin(), saved.end());
    return library;
}

// Gives the screencast lane a clip when none refers to it. Does nothing for a project without a
// screencast track, and nothing on a second call, because the added clip is then found.
void ensureScreenClip(TimelineProject& p) {
    const bool hasScreenTrack = std::any_of(p.tracks.begin(), p.tracks.end(), [](const auto& t) {
        return t.kind == TimelineTrackKind::screencast;
    });
    const bool hasScreenClip = std::any_of(p.trackClips.begin(), p.trackClips.end(),
                                           [](const auto& c) { return c.trackID == "screencast"; });
    if (!hasScreenTrack || hasScreenClip) return;
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "screencast";
    clip.start = clip.sourceStart = p.inPoint;
    // Source and timeline ranges are the same, which fits a speed of 1. With in and out both at 2
    // and a duration of 10, the clip runs from 2 to 2.08; the duration caps the end.
    clip.end = clip.sourceEnd =
        std::min(p.duration, std::max({shortestSpan, p.outPoint, p.inPoint + shortestSpan}));
    clip.speed = 1;
    clip.isHold = false;
    p.trackClips.push_back(std::move(clip));
}

TimelineGreenScreenSettings clampedGreenScreenSettings(const TimelineGreenScreenSettings& s) {
    TimelineGreenScreenSettings c = s;
    c.keyColor = {clampedInto(s.keyColor.r, 0, 1), clampedInto(s.keyColor.g, 0, 1),
                  clampedInto(s.keyColor.b, 0, 1), clampedInto(s.keyColor.a, 0, 1)};
    c.strength = clampedInto(s.strength, 0, 1);
    c.tolerance = clampedInto(s.tolerance, 0.02, 0.8);
    c.edgeSoftness = clampedInto(s.edgeSoftness, 0, 0.3);
    c.spillReduction = clampedInto(s.spillReduction, 0, 1);
    return c;
}

TimelineWebcamColorCorrectionSettings clampedColorCorrection(
    const TimelineWebcamColorCorrectionSettings& s) {
    // A value that is not finite gets the fallback rather than the nearest limit: infinite
    // brightness becomes 0, not 0.5.
    auto finiteClamped = [](double v, double lo, double hi, double fallback) {
        return std::isfinite(v) ? clampedInto(v, lo, hi) : fallback;
    };
    TimelineWebcamColorCorrectionSettings c = s;
    c.brightness = finiteClamped(s.brightness, -0.5, 0.5, 0);
    c.contrast = finiteClamped(s.contrast, 0.5, 1.5, 1);
    c.saturation = finiteClamped(s.saturation, 0, 2, 1);
    c.temperature = finiteClamped(s.temperature, -1, 1, 0);
    return c;
}

// At most 0.45 goes from each side, so opposite insets together leave at least 0.1 of the width or
// height.
TimelineWebcamCropInsets clampedWebcamCrop(const TimelineWebcamCropInsets& s) {
    TimelineWebcamCropInsets c = s;
    c.left = clampedInto(s.left, 0, 0.45);
    c.top = clampedInto(s.top, 0, 0.45);
    c.right = clampedInto(s.right, 0, 0.45);
    c.bottom = clampedInto(s.bottom, 0, 0.45);
    return c;
}

// Clears default preset ids that no longer lead to a usable preset, so a later lookup does not
// meet a dangling id.
void pruneDefaultPresetIDs(TimelineProject& p) {
    using Category = TimelineAnnotationPresetCategory;
    for (Category category : {Category::titleCard, Category::lowerThird, Category::callout,
                              Category::codeSnippet, Category::stepCounter, Category::spotlight}) {
        const std::optional<Uuid> id = p.annotationDefaultPresets.presetID(category);
        if (!id) continue;
        const bool named =
            std::any_of(p.annotationPresets.begin(), p.annotationPresets.end(),
                        [&](const TimelineAnnotationPreset& preset) {
                            // The id alone is not enough: a preset that exists but belongs to
                            // another category also loses its place as default.
                            return preset.id == *id && preset.kind.category() == category;
                        });
        if (!named) p.annotationDefaultPresets.setPresetID(std::nullopt, category);
    }
}

void applySavedSession(const TimelineSessionDocument& d, TimelineProject& p,
                       const std::vector<TimelineZoomSegment>& freshZoomSegments,
                       const std::vector<TimelineAnnotation>& freshHighlights) {
    applyTracks(d, p);
    applyLengthAndRange(d, p);
    applyAudio(d, p);
    if (d.mediaLibrary && !d.mediaLibrary->empty()) {
        std::optional<TimelineMediaItem> primary;
        // The primary is the front item of the project's own library, so it must be read before
        // that library is replaced.
        if (!p.mediaLibrary.empty()) primary = p.mediaLibrary.front();
        p.mediaLibrary = mergedMediaLibrary(*d.mediaLibrary, primary);
    }
    applySettings(d, p);
    applyWebcam(d, p);
    // An empty saved list is treated like a missing one and keeps the project's clips.
    // ensureScreenClip has to look at the final list, so it comes after.
    if (d.trackClips && !d.trackClips->empty()) p.trackClips = *d.trackClips;
    ensureScreenClip(p);
    applyZoom(d, p, freshZoomSegments);
    applyCursor(d, p);
    applyAnnotations(d, p, freshHighlights);
    applyOverlays(d, p);
    applyTransitions(d, p);
    takeIfPresent(p.redactionsLaneCollapsed, d.redactionsLaneCollapsed);
    takeIfPresent(p.overlaysLaneCollapsed, d.overlaysLaneCollapsed);
    takeIfPresent(p.rippleOnSpeedChange, d.rippleOnSpeedChange);
    // Only the transition duration is taken over; the project's other zoom settings stay.
    if (d.zoomSettings) p.zoomSettings.transitionDuration = d.zoomSettings->transitionDuration;
}

void refusePathsOutsidePackage(TimelineProject& p, std::vector<SidecarResolverNotice>& notices) {
    // Resolving is done just for the exception it may throw, and the resolved path is dropped. An
    // absent path is not refused. Each refusal adds a notice, so this should run once per item.
    auto refused = [&](const std::optional<std::string>& path, std::string_view what) {
        if (!path) return false;
        try {
            resolvePackagePath(p.packageURL, *path);
            return false;
        } catch (const PackagePathError& error) {
            notices.push_back({SidecarResolverNotice::Kind::pathRefused,
                               fmt::format("The {} was left out: {}", what, error.what()),
                               {}});
            return true;
        }
    };
    // The list is copied only if some item has a path, and written back only if one was removed,
    // so an unaffected library is not replaced. Clips and tracks below follow the same pattern.
    if (std::any_of(p.mediaLibrary.begin(), p.mediaLibrary.end(),
                    [&](const auto& item) { return item.relativePath.has_value(); })) {
        std::vector<TimelineMediaItem> items = p.mediaLibrary;
        std::erase_if(items, [&](const TimelineMediaItem& item) {
            return refused(item.relativePath, fmt::format("media item \"{}\"", item.displayName));
        });
        if (items.size() != p.mediaLibrary.size()) p.mediaLibrary = std::move(items);
    }
    if (std::any_of(p.trackClips.begin(), p.trackClips.end(),
                    [](const auto& clip) { return clip.mediaRelativePath.has_value(); })) {
        std::vector<TimelineTrackClip> clips = p.trackClips;
        std::erase_if(clips, [&](const TimelineTrackClip& clip) {
            return refused(clip.mediaRelativePath, "clip of track \"" + clip.trackID + "\"");
        });
        if (clips.size() != p.trackClips.size()) p.trackClips = std::move(clips);
    }
    if (std::any_of(p.tracks.begin(), p.tracks.end(),
                    [](const auto& track) { return track.mediaRelativePath.has_value(); })) {
        std::vector<TimelineTrack> tracks = p.tracks;
        bool changed = false;
        for (auto& track : tracks) {
            // The track stays; only the file it would read from goes.
            if (refused(track.mediaRelativePath, "media of track \"" + track.id + "\"")) {
                track.mediaRelativePath.reset();
                changed = true;
            }
        }
        if (changed) p.tracks = std::move(tracks);
    }
}

}  // namespace vexelo::SidecarResolver
