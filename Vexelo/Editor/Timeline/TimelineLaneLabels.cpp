/*
 * Produces the texts and symbols for lane headers and clips, and the list of lanes that can be
 * brought back. Most answers come from the lane-kind table, looked up by track kind, with the
 * track or project filling in what varies. The hidden-lane list relies on the same row rule that
 * lays out the timeline, so the two agree on which lanes exist. Clip titles and waveform keys both
 * start from trimmed paths, so surrounding blanks make no difference.
 */
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

// The view points into the caller's string and must not outlive it. A missing path and a blank one
// both come back empty.
std::string_view trimmedPath(const std::optional<std::string>& path) {
    if (!path) return {};
    return trimmedWhitespaceAndNewlinesView(*path);
}

// The lane the cursor-visibility strip lies on.
bool hasScreenLane(const TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast && isLaneShown(project, track)) return true;
    return false;
}

}  // namespace

std::string laneCollapseChevronSymbol(bool collapsed) {
    return collapsed ? "chevron.right" : "chevron.down";
}

TimelineLaneColorRole laneColorRole(TimelineTrackKind kind) {
    return timelineLaneKind(kind).color;
}

std::string laneSymbolName(const TimelineTrack& track) {
    const TimelineLaneKind& lane = timelineLaneKind(track.kind);
    // A symbol chosen per track takes precedence over the kind's fixed one.
    return lane.symbolOfTrack ? lane.symbolOfTrack(track) : lane.symbol;
}

std::string laneWordsTitle(const TimelineTrack& track) {
    std::string title;
    // The kinds whose header title is their track's id.
    switch (track.kind) {
        case TimelineTrackKind::zoom:
            return "Zoom";
        case TimelineTrackKind::punch3D:
            return "3D Punch";
        case TimelineTrackKind::cursor:
            return "Cursor Visibility";
        case TimelineTrackKind::context:
            return "Context";
        case TimelineTrackKind::webcamLayout:
            return "Webcam Layout";
        default:
            title = laneTitle(track);
    }
    // Tested before the loop, which would turn this id into "Voiceover".
    if (title == "voiceover") return "Voice-over";
    // Words start with a capital; underscores part them.
    bool wordStart = true;
    // Only ASCII a to z is raised and other letters stay as they are: "computer_audio" becomes
    // "Computer Audio", and capitals inside a word survive.
    for (char& c : title) {
        if (c == '_') c = ' ';
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        wordStart = c == ' ';
    }
    return title;
}

std::string hideLaneTooltip(const TimelineTrack& track) {
    // The header's own words where it has them; a name made of an id reads as words.
    const TimelineLaneKind& lane = timelineLaneKind(track.kind);
    // Without a title of either sort, laneTitle would give the bare track id, so the worded form
    // is used.
    const std::string title =
        lane.title || lane.titleOfTrack ? laneTitle(track) : laneWordsTitle(track);
    return "Hide the " + title + " lane. Bring it back from the eye menu above the lane headers.";
}

bool laneCanCollapse(TimelineTrackKind kind) {
    return timelineLaneKind(kind).collapse != nullptr;
}

bool isLaneCollapsed(const TimelineProject& project, TimelineTrackKind kind) {
    const TimelineLaneCollapse* collapse = timelineLaneKind(kind).collapse;
    // The table holds a pointer to the project's bool member, so each collapsible kind reads its
    // own flag; kinds without a collapse entry count as open.
    return collapse && project.*collapse->collapsed;
}

std::string laneCollapseTooltip(TimelineTrackKind kind, bool collapsed) {
    const TimelineLaneCollapse* collapse = timelineLaneKind(kind).collapse;
    if (!collapse) return {};
    // The text names what a click will do, so a collapsed lane offers to expand.
    return collapsed ? collapse->expandTooltip : collapse->collapseTooltip;
}

std::optional<TimelineEditOperation> laneCollapseToggle(TimelineTrackKind kind) {
    const TimelineLaneCollapse* collapse = timelineLaneKind(kind).collapse;
    if (!collapse) return std::nullopt;
    return collapse->toggle();
}

bool isListedHiddenLane(const TimelineProject& project, const TimelineTrack& track) {
    if (track.isVisible) return false;
    // The strip has no row of its own, so isLaneShown would refuse it even when visible. It counts
    // when it is the track the strip lookup picks and a screen lane is there to carry it.
    if (timelineLaneKind(track.kind).shown == TimelineLaneShown::asScreenLaneStrip)
        return cursorVisibilityStripTrack(project)->id == track.id && hasScreenLane(project);
    // isLaneShown refuses hidden tracks at once, so the question is put to a copy marked visible;
    // the project stays as it is.
    TimelineTrack shown = track;
    shown.isVisible = true;
    return isLaneShown(project, shown);
}

std::vector<TimelineTrack> hiddenLaneTracks(const TimelineProject& project) {
    std::vector<TimelineTrack> hidden;
    for (TimelineTrack& track :
         sortTracksInLaneOrder({project.tracks.data(), project.tracks.size()})) {
        // The loop runs over a sorted copy, so moving tracks out of it leaves the project's own
        // tracks intact.
        if (isListedHiddenLane(project, track)) hidden.push_back(std::move(track));
    }
    // An empty strip that has never been shown or hidden shows nothing: it is listed as the
    // track that showing it makes.
    if (!cursorVisibilityStripTrack(project) && !isCursorVisibilityStripShown(project) &&
        hasScreenLane(project)) {
        TimelineTrack strip;
        strip.id = cursorVisibilityStripTrackID;
        strip.kind = TimelineTrackKind::cursor;
        strip.editable = true;
        strip.isVisible = false;
        hidden.push_back(std::move(strip));
        // The made-up strip was appended last, so the list is sorted again to put it in its lane's
        // place.
        hidden = sortTracksInLaneOrder({hidden.data(), hidden.size()});
    }
    return hidden;
}

const TimelineMediaItem* mediaItemForClip(const TimelineProject& project,
                                          const TimelineTrackClip& clip) {
    const std::string_view path = trimmedPath(clip.mediaRelativePath);
    for (const TimelineMediaItem& item : project.mediaLibrary) {
        if (path.empty()) {
            // Only an entry with no path at all is the primary recording; one whose path is
            // present but blank matches no clip. The first match wins, and the pointer is valid
            // only while the media library is unchanged.
            if (!item.relativePath) return &item;
        } else if (item.relativePath && trimmedPath(item.relativePath) == path) {
            return &item;
        }
    }
    return nullptr;
}

std::string clipDisplayTitle(const TimelineProject& project, const TimelineTrackClip& clip,
                             const TimelineTrack& track) {
    if (track.kind == TimelineTrackKind::screencast) {
        const std::string_view label = trimmedPath(clip.sourceLabel);
        if (!label.empty()) return std::string(label);
    }
    // Clips on these three kinds never take the media's name: a screencast clip without a source
    // label, like any webcam or audio clip, shows the lane's title.
    const bool mediaTitled = track.kind != TimelineTrackKind::screencast &&
                             track.kind != TimelineTrackKind::webcam &&
                             track.kind != TimelineTrackKind::audio;
    if (mediaTitled) {
        if (const TimelineMediaItem* item = mediaItemForClip(project, clip))
            return item->displayName;
    }
    return laneTitle(track);
}

std::string clipWaveformKey(const TimelineTrackClip& clip, const std::string& fallback) {
    const std::string_view path = trimmedPath(clip.mediaRelativePath);
    // Clips with the same trimmed path get the same key, while those without one share whatever
    // key the caller passes.
    if (path.empty()) return fallback;
    return "media:" + std::string(path);
}

}  // namespace vexelo
