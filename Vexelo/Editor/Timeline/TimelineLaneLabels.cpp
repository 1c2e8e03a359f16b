#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"

#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace {

std::string_view trimmedPath(const std::optional<std::string>& path) {
    if (!path) return {};
    return trimmedWhitespaceAndNewlinesView(*path);
}

}  // namespace

std::string laneCollapseChevronSymbol(bool collapsed) {
    return collapsed ? "chevron.right" : "chevron.down";
}

TimelineLaneColorRole laneColorRole(TimelineTrackKind kind) {
    switch (kind) {
        case TimelineTrackKind::screencast:
            return TimelineLaneColorRole::screencast;
        case TimelineTrackKind::zoom:
        case TimelineTrackKind::punch3D:
            return TimelineLaneColorRole::zoom;
        case TimelineTrackKind::webcam:
        case TimelineTrackKind::webcamPresentation:
        case TimelineTrackKind::webcamStyle:
        case TimelineTrackKind::webcamLayout:
            return TimelineLaneColorRole::webcam;
        case TimelineTrackKind::audio:
            return TimelineLaneColorRole::audio;
        case TimelineTrackKind::unknown:
            return TimelineLaneColorRole::fallback;
        default:
            return TimelineLaneColorRole::metadata;
    }
}

std::string laneSymbolName(const TimelineTrack& track) {
    switch (track.kind) {
        case TimelineTrackKind::screencast:
            return "rectangle.inset.filled";
        case TimelineTrackKind::zoom:
            return "magnifyingglass";
        case TimelineTrackKind::punch3D:
            return "cube.transparent";
        case TimelineTrackKind::overlays:
            return "square.on.square";
        case TimelineTrackKind::cursor:
            return "cursorarrow";
        case TimelineTrackKind::keystrokes:
            return "keyboard";
        case TimelineTrackKind::context:
            return "sparkles";
        case TimelineTrackKind::ide:
            return "dot.radiowaves.left.and.right";
        case TimelineTrackKind::browser:
            return "globe";
        case TimelineTrackKind::agent:
            return "terminal";
        case TimelineTrackKind::webcam:
            return "camera";
        case TimelineTrackKind::webcamPresentation:
            return "eye";
        case TimelineTrackKind::webcamStyle:
            return "camera.metering.spot";
        case TimelineTrackKind::webcamLayout:
            return "camera.viewfinder";
        case TimelineTrackKind::audio:
            if (track.id == "vuz_audio" || track.source == "microphone") return "mic.fill";
            if (track.source == "system") return "speaker.wave.2.fill";
            return "waveform";
        case TimelineTrackKind::subtitles:
            return "captions.bubble.fill";
        case TimelineTrackKind::redactions:
            return "hand.raised.fill";
        case TimelineTrackKind::unknown:
            break;
    }
    return "questionmark.square";
}

std::string hideLaneTooltip(const TimelineTrack& track) {
    return "Hide the " + laneTitle(track) +
           " lane. Bring it back from the eye menu above the lane headers.";
}

bool laneCanCollapse(TimelineTrackKind kind) {
    return kind == TimelineTrackKind::redactions || kind == TimelineTrackKind::overlays;
}

bool isLaneCollapsed(const TimelineProject& project, TimelineTrackKind kind) {
    if (kind == TimelineTrackKind::redactions) return project.redactionsLaneCollapsed;
    if (kind == TimelineTrackKind::overlays) return project.overlaysLaneCollapsed;
    return false;
}

std::string laneCollapseTooltip(TimelineTrackKind kind, bool collapsed) {
    if (kind == TimelineTrackKind::redactions) {
        return collapsed ? "Expand the redactions lane to trim start / end on each block."
                         : "Collapse the redactions lane.";
    }
    if (kind == TimelineTrackKind::overlays) {
        return collapsed ? "Expand the overlays lane to edit annotations and imported assets."
                         : "Collapse the overlays lane.";
    }
    return {};
}

std::optional<TimelineEditOperation> laneCollapseToggle(TimelineTrackKind kind) {
    if (kind == TimelineTrackKind::redactions)
        return TimelineEditOperation(TimelineEditOperation::ToggleRedactionsLaneCollapsed{});
    if (kind == TimelineTrackKind::overlays)
        return TimelineEditOperation(TimelineEditOperation::ToggleOverlaysLaneCollapsed{});
    return std::nullopt;
}

bool isListedHiddenLane(const TimelineProject& project, const TimelineTrack& track) {
    if (track.isVisible) return false;
    TimelineTrack shown = track;
    shown.isVisible = true;
    return isLaneShown(project, shown);
}

std::vector<TimelineTrack> hiddenLaneTracks(const TimelineProject& project) {
    std::vector<TimelineTrack> hidden;
    for (TimelineTrack& track :
         sortTracksInLaneOrder({project.tracks.data(), project.tracks.size()})) {
        if (isListedHiddenLane(project, track)) hidden.push_back(std::move(track));
    }
    return hidden;
}

const TimelineMediaItem* mediaItemForClip(const TimelineProject& project,
                                          const TimelineTrackClip& clip) {
    const std::string_view path = trimmedPath(clip.mediaRelativePath);
    for (const TimelineMediaItem& item : project.mediaLibrary) {
        if (path.empty()) {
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
    if (path.empty()) return fallback;
    return "media:" + std::string(path);
}

}  // namespace vexelo
