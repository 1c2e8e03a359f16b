// The project's media library and putting its items on the timeline, and the voice-over takes
// that live on their own audio and camera tracks. Placing an item adds a screen clip, a
// companion audio clip and the pointer, click, scroll, key and application events recorded with
// the item; a take overwrites what its tracks held in its range.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSplitting.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceProjectSettingsCases.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"

namespace vexelo::project_settings {

namespace {

// An item this short has nothing to show.
constexpr double shortestPlaceableMedia = 0.0001;
// Events this close outside a clip's source range still belong to it.
constexpr double eventTimeTolerance = 0.0001;
constexpr double slowestMergeSpeed = 0.0001;

const std::string vuzAudioTrackID = "vuz_audio";
const std::string vuzWebcamTrackID = "vuz_webcam";

void finiteOrNone(std::optional<double>& value) {
    if (value && !std::isfinite(*value)) value.reset();
}

// ---- Numbers of recorded events -------------------------------------------------------------
// Recorded media may carry readings that are not numbers; none of them may reach the project.
// An event without a usable time is dropped, any other reading becomes 0 (or none when
// optional).

template <class Event>
std::optional<Event> sanitizedEvent(Event event) {
    if (!std::isfinite(event.t)) return std::nullopt;
    if constexpr (std::is_same_v<Event, TimelineCursorSample>) {
        event.x = finiteOr(event.x, 0);
        event.y = finiteOr(event.y, 0);
        event.activity = finiteOr(event.activity, 0);
    } else if constexpr (std::is_same_v<Event, TimelineClickEvent>) {
        event.x = finiteOr(event.x, 0);
        event.y = finiteOr(event.y, 0);
    } else if constexpr (std::is_same_v<Event, TimelineScrollEvent>) {
        event.deltaXPoints = finiteOr(event.deltaXPoints, 0);
        event.deltaYPoints = finiteOr(event.deltaYPoints, 0);
    }
    return event;
}

void sanitizeRect(std::optional<RectPayload>& rect) {
    if (!rect) return;
    rect->x = finiteOr(rect->x, 0);
    rect->y = finiteOr(rect->y, 0);
    rect->width = finiteOr(rect->width, 0);
    rect->height = finiteOr(rect->height, 0);
}

template <>
std::optional<BrowserRecordedEventPayload> sanitizedEvent(BrowserRecordedEventPayload event) {
    finiteOrNone(event.occurredAt);
    finiteOrNone(event.t);
    finiteOrNone(event.interactionWeight);
    if (auto& v = event.viewport) {
        for (auto* field : {&v->width, &v->height, &v->devicePixelRatio, &v->scrollX, &v->scrollY,
                            &v->screenX, &v->screenY, &v->outerWidth, &v->outerHeight})
            finiteOrNone(*field);
    }
    if (auto& e = event.element) {
        for (auto* rect :
             {&e->bounds, &e->visibleBounds, &e->contextBounds, &e->contextVisibleBounds})
            sanitizeRect(*rect);
    }
    if (auto& s = event.selection) {
        for (auto* rect :
             {&s->bounds, &s->visibleBounds, &s->contextBounds, &s->contextVisibleBounds})
            sanitizeRect(*rect);
    }
    if (event.scroll) {
        finiteOrNone(event.scroll->deltaX);
        finiteOrNone(event.scroll->deltaY);
    }
    return event;
}

// The list with every event sanitised; its storage is kept when no event needed a change.
template <class Event>
void sanitizeEvents(CowArray<Event>& events) {
    std::optional<std::vector<Event>> rebuilt;
    for (std::size_t i = 0; i < events.size(); ++i) {
        std::optional<Event> clean = sanitizedEvent(events[i]);
        // A NaN never equals itself, so any event that held one counts as changed.
        const bool same = clean && *clean == events[i];
        if (!rebuilt && same) continue;
        if (!rebuilt) rebuilt.emplace(events.begin(), events.begin() + i);
        if (clean) rebuilt->push_back(std::move(*clean));
    }
    if (rebuilt) events.assign(std::move(*rebuilt));
}

TimelineMediaItem sanitizedMediaItem(TimelineMediaItem item) {
    item.duration = finiteOr(item.duration, 0);
    auto& imported = item.importedAt.timeIntervalSinceReferenceDate;
    imported = finiteOr(imported, 0);
    if (item.captureMetadata) finiteOrNone(item.captureMetadata->frameRate);
    if (auto& telemetry = item.telemetry) {
        sanitizeEvents(telemetry->cursorSamples);
        sanitizeEvents(telemetry->clickEvents);
        sanitizeEvents(telemetry->scrollEvents);
        sanitizeEvents(telemetry->keystrokeEvents);
        sanitizeEvents(telemetry->contextEvents);
        sanitizeEvents(telemetry->ideEvents);
        sanitizeEvents(telemetry->browserEvents);
    }
    return item;
}

// ---- List orders -----------------------------------------------------------------------------

// Items without a file first, then by import date; stable.
void sortMediaLibrary(CowVector<TimelineMediaItem>& library) {
    std::stable_sort(library.begin(), library.end(),
                     [](const TimelineMediaItem& a, const TimelineMediaItem& b) {
                         if (a.relativePath.has_value() != b.relativePath.has_value())
                             return !a.relativePath.has_value();
                         return a.importedAt < b.importedAt;
                     });
}

void sortTracksAndClips(TimelineProject& project) {
    sortTracksByLaneOrder(project.tracks);
    sortTrackClips(project);
}

// ---- Placing library items -----------------------------------------------------------------

// A library item that can go on the timeline, with the path its clips store.
struct PlaceableMedia {
    TimelineMediaItem item;
    std::string path;
};

std::optional<PlaceableMedia> placeableMedia(const TimelineProject& project, const Uuid& id) {
    auto found = std::find_if(project.mediaLibrary.begin(), project.mediaLibrary.end(),
                              [&](const TimelineMediaItem& item) { return item.id == id; });
    if (found == project.mediaLibrary.end() || !found->relativePath) return std::nullopt;
    std::string path = trimmedWhitespaceAndNewlines(*found->relativePath);
    if (path.empty()) return std::nullopt;
    if (!std::isfinite(found->duration) || !(found->duration > shortestPlaceableMedia))
        return std::nullopt;
    return PlaceableMedia{*found, std::move(path)};
}

TimelineTrackClip mediaClip(const std::string& trackID, double start, double end,
                            double sourceLength, const std::string& path) {
    return TimelineTrackClip{.id = Uuid::random(),
                             .trackID = trackID,
                             .start = start,
                             .end = end,
                             .sourceStart = 0,
                             .sourceEnd = sourceLength,
                             .speed = 1,
                             .isHold = false,
                             .mediaRelativePath = path,
                             .sourceIdentifier = std::nullopt,
                             .sourceLabel = std::nullopt};
}

// The first screencast track, made when the project has none.
std::string ensureScreencastTrack(TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) return track.id;
    project.tracks.push_back(TimelineTrack{.id = "screencast",
                                           .kind = TimelineTrackKind::screencast,
                                           .source = "recording.mov",
                                           .hasContent = true,
                                           .editable = true,
                                           .isVisible = true,
                                           .mediaRelativePath = std::nullopt});
    sortTracksByLaneOrder(project.tracks);
    return "screencast";
}

// The item's sound, on the first audio track when there is one.
void addCompanionAudioClip(TimelineProject& project, const std::string& path, double start,
                           double end, double sourceLength) {
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        project.trackClips.push_back(mediaClip(track.id, start, end, sourceLength, path));
        return;
    }
}

// The item's events that fall inside the clip's source range, at their place on the timeline.
template <class Event, class Timing>
void mergeEvents(RecordedLane<Event, Timing>& lane, const CowArray<Event>& recorded,
                 const TimelineTrackClip& clip) {
    std::vector<Event> kept;
    for (const Event& event : recorded) {
        if (!(clip.sourceStart - eventTimeTolerance <= event.t &&
              event.t <= clip.sourceEnd + eventTimeTolerance))
            continue;
        std::optional<Event> placed = sanitizedEvent(event);
        if (!placed) continue;
        placed->t =
            (event.t - clip.sourceStart) / std::max(clip.speed, slowestMergeSpeed) + clip.start;
        if constexpr (requires { placed->id; }) placed->id = Uuid::random();
        kept.push_back(std::move(*placed));
    }
    if (kept.empty()) return;
    const auto earlier = [](const Event& a, const Event& b) { return a.t < b.t; };
    std::stable_sort(kept.begin(), kept.end(), earlier);
    // The lane's items go first on equal times, as in a stable sort of the whole lane; the
    // recorded slices stay shared.
    lane.merge(RecordedLane<Event, Timing>(std::move(kept)));
}

void mergeMediaTelemetry(TimelineProject& project, const TimelineMediaItem& item,
                         const TimelineTrackClip& clip) {
    if (!item.telemetry) return;
    const TimelineMediaTelemetry& telemetry = *item.telemetry;
    mergeEvents(project.cursorSamples, telemetry.cursorSamples, clip);
    mergeEvents(project.clickEvents, telemetry.clickEvents, clip);
    mergeEvents(project.scrollEvents, telemetry.scrollEvents, clip);
    mergeEvents(project.keystrokeEvents, telemetry.keystrokeEvents, clip);
    mergeEvents(project.contextEvents, telemetry.contextEvents, clip);
}

// Adds the item's clips from `start`, selects the screen clip and keeps the clip order. The
// caller has made room and settles the project's length.
TimelineTrackClip placeMedia(TimelineProject& project, const PlaceableMedia& media,
                             const std::string& trackID, double start) {
    const double length = media.item.duration;
    TimelineTrackClip clip = mediaClip(trackID, start, start + length, length, media.path);
    project.trackClips.push_back(clip);
    addCompanionAudioClip(project, media.path, clip.start, clip.end, length);
    mergeMediaTelemetry(project, media.item, clip);
    return clip;
}

void selectPlacedClip(TimelineProject& project, const TimelineTrackClip& clip) {
    selectTimelineItem(project, TimelineSelectionItem::clip(clip.id));
    sortTrackClips(project);
}

// The project grows to hold the new end; the source range grows with it, so that a later
// length refresh does not cut the placed media off again.
void lengthenProjectTo(TimelineProject& project, double end) {
    project.duration = std::max(project.duration, end);
    project.outPoint = std::max(project.outPoint, project.duration);
    project.sourceDuration = std::max(project.sourceDuration, project.duration);
}

// ---- Voice-over tracks -----------------------------------------------------------------------

void upsertTrack(TimelineProject& project, const std::string& id, TimelineTrackKind kind,
                 const std::string& source, bool isVisible) {
    for (TimelineTrack& track : project.tracks) {
        if (track.id != id) continue;
        track.isVisible = isVisible;
        return;
    }
    project.tracks.push_back(TimelineTrack{.id = id,
                                           .kind = kind,
                                           .source = source,
                                           .hasContent = true,
                                           .editable = true,
                                           .isVisible = isVisible,
                                           .mediaRelativePath = std::nullopt});
}

// Cuts rangeStart…rangeEnd out of the track's clips; what remains of a clip on either side
// survives when it is at least 0.08 s long, the left part under the clip's id.
void clearTrackRange(TimelineProject& project, const std::string& trackID, double rangeStart,
                     double rangeEnd) {
    std::vector<TimelineTrackClip> result;
    result.reserve(project.trackClips.size() + 1);
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (clip.trackID != trackID || clip.start >= rangeEnd || clip.end <= rangeStart) {
            result.push_back(clip);
            continue;
        }
        const double span = std::max(clip.end - clip.start, 0.0001);
        const double source = std::max(clip.sourceEnd - clip.sourceStart, 0.0);
        if (clip.start < rangeStart && rangeStart - clip.start >= timelineMinimumRangeLength) {
            TimelineTrackClip left = clip;
            left.end = rangeStart;
            left.sourceEnd =
                clip.sourceStart + source * clampedNaNTo((rangeStart - clip.start) / span, 0, 1, 0);
            result.push_back(std::move(left));
        }
        if (clip.end > rangeEnd && clip.end - rangeEnd >= timelineMinimumRangeLength) {
            TimelineTrackClip right = clip;
            right.id = Uuid::random();
            right.start = rangeEnd;
            right.sourceStart =
                clip.sourceStart + source * clampedNaNTo((rangeEnd - clip.start) / span, 0, 1, 0);
            result.push_back(std::move(right));
        }
    }
    project.trackClips = std::move(result);
}

TimelineTrackClip takeClip(const std::string& trackID, double start, double end, double sourceStart,
                           const std::string& path) {
    TimelineTrackClip clip = mediaClip(trackID, start, end, 0, path);
    clip.sourceStart = sourceStart;
    clip.sourceEnd = sourceStart + (end - start);
    return clip;
}

// A time of a take brought onto the timeline: not finite gives 0.
double takeTime(const TimelineProject& project, double time) {
    if (!std::isfinite(time) || time < 0) return 0;
    return std::min(time, project.duration);
}

}  // namespace

// ---- Cases -----------------------------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::AddMediaItem& payload) {
    TimelineMediaItem item = sanitizedMediaItem(payload.value);
    auto& library = project.mediaLibrary;
    auto existing = std::find_if(library.begin(), library.end(),
                                 [&](const TimelineMediaItem& m) { return m.id == item.id; });
    if (existing != library.end())
        *existing = std::move(item);
    else
        library.push_back(std::move(item));
    sortMediaLibrary(library);
    return true;
}

bool reduce(TimelineProject& project, const Op::AppendMediaItemToTimeline& payload) {
    const auto media = placeableMedia(project, payload.value);
    if (!media) return false;
    const std::string trackID = ensureScreencastTrack(project);
    std::optional<double> lastEnd;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == trackID) lastEnd = std::max(lastEnd.value_or(clip.end), clip.end);
    const double start = std::max(lastEnd.value_or(project.duration), 0.0);
    const TimelineTrackClip clip = placeMedia(project, *media, trackID, start);
    lengthenProjectTo(project, clip.end);
    selectPlacedClip(project, clip);
    return true;
}

bool reduce(TimelineProject& project, const Op::InsertMediaItemAtPlayhead& payload) {
    const auto media = placeableMedia(project, payload.value);
    if (!media) return false;
    const std::string trackID = ensureScreencastTrack(project);
    const double at = clampedTimelineTime(project, project.playhead);
    const double length = media->item.duration;
    // Everything from the playhead on moves later by the item's length, the end of the project
    // included, so nothing that was in the project is pushed out of it.
    const double lengthenedEnd = std::max(project.duration, at) + length;
    splitAllClips(project, at);
    rippleInsertGap(project, at, length);
    const TimelineTrackClip clip = placeMedia(project, *media, trackID, at);
    lengthenProjectTo(project, lengthenedEnd);
    project.playhead = at;
    selectPlacedClip(project, clip);
    return true;
}

bool reduce(TimelineProject& project, const Op::AddVuzTake& payload) {
    const TimelineVuzTake& take = payload.value;
    const std::string path = trimmedWhitespaceAndNewlines(take.mediaRelativePath);
    if (path.empty() || !(take.duration > shortestPlaceableMedia)) return false;
    const double start = takeTime(project, take.start + take.latencyOffset);
    // A take is cut at the project's end; it never lengthens the project.
    const double end = takeTime(project, start + take.duration);
    if (end - start < timelineMinimumRangeLength) return false;
    const double sourceStart =
        std::isfinite(take.sourceStart) && take.sourceStart > 0 ? take.sourceStart : 0;

    // The take's file runs at least to the end of what was taken, so a clip cut at the
    // project's end can be lengthened again as far as that.
    const double mediaDuration = sourceStart + take.duration;
    upsertTrack(project, vuzAudioTrackID, TimelineTrackKind::audio, "vuz", true);
    clearTrackRange(project, vuzAudioTrackID, start, end);
    TimelineTrackClip audio = takeClip(vuzAudioTrackID, start, end, sourceStart, path);
    audio.mediaDuration = mediaDuration;
    project.trackClips.push_back(audio);
    TimelineSelectionSet selection{TimelineSelectionItem::clip(audio.id)};
    if (take.includesWebcam) {
        upsertTrack(project, vuzWebcamTrackID, TimelineTrackKind::webcam, "vuz", true);
        clearTrackRange(project, vuzWebcamTrackID, start, end);
        TimelineTrackClip webcam = takeClip(vuzWebcamTrackID, start, end, sourceStart, path);
        webcam.mediaDuration = mediaDuration;
        project.trackClips.push_back(webcam);
        selection.insert(TimelineSelectionItem::clip(webcam.id));
    }
    project.selectedTimelineItems = std::move(selection);
    setPrimarySelection(project, TimelineSelectionItem::clip(audio.id));
    sortTracksAndClips(project);
    project.sourceDuration = std::max(project.sourceDuration, end);
    refreshProjectDuration(project);
    return true;
}

bool reduce(TimelineProject& project, const Op::RemoveVuzTake& payload) {
    const std::string path = trimmedWhitespaceAndNewlines(payload.mediaRelativePath);
    if (path.empty()) return false;
    auto& clips = project.trackClips;
    auto removed = std::remove_if(clips.begin(), clips.end(), [&](const TimelineTrackClip& clip) {
        return clip.mediaRelativePath == path;
    });
    if (removed == clips.end()) return false;
    clips.erase(removed, clips.end());

    auto& selection = project.selectedTimelineItems;
    erase_if(selection, [&](const TimelineSelectionItem& item) {
        const auto* clip = std::get_if<TimelineSelectionItem::Clip>(&item.value);
        return clip && std::none_of(clips.begin(), clips.end(), [&](const TimelineTrackClip& c) {
                   return c.id == clip->value;
               });
    });
    setPrimarySelection(project, selection.empty()
                                     ? std::nullopt
                                     : std::optional<TimelineSelectionItem>(*selection.begin()));
    sortTracksAndClips(project);
    refreshProjectDuration(project);
    return true;
}

}  // namespace vexelo::project_settings
