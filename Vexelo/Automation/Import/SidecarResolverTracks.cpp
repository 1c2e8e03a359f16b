/*
 * Builds a project's lanes and starting clips from recorded telemetry, and derives display values
 * from recorded events and keyframes. Tracks come from the sidecar's descriptors, are completed
 * with lanes for missing kinds and are sorted by one shared order; the clips are then made from
 * the tracks that have content. The visibility flags set at that point are provisional:
 * refreshTrackVisibility overwrites them from what the project holds when called, so it has to run
 * again after lanes or clips change.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <numeric>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/PackagePath.h"

namespace vexelo::SidecarResolver {

namespace {

using Kind = TimelineTrackKind;

bool hasTrackOfKind(const std::vector<TimelineTrack>& tracks, Kind kind) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const TimelineTrack& t) { return t.kind == kind; });
}

TimelineTrack addedLane(std::string id, Kind kind, std::string source, bool hasContent,
                        bool editable, bool isVisible) {
    return TimelineTrack{std::move(id), kind,      std::move(source), hasContent,
                         editable,      isVisible, std::nullopt};
}

// Prompts and decisions weigh most and errors come next; kinds not named here fall to the lowest
// weight, 0.35.
double agentPointWeight(AgentSessionEventKind kind) {
    switch (kind) {
        case AgentSessionEventKind::prompt:
        case AgentSessionEventKind::decision:
            return 1.0;
        case AgentSessionEventKind::error:
            return 0.95;
        case AgentSessionEventKind::fileEdit:
            return 0.85;
        case AgentSessionEventKind::toolUse:
            return 0.55;
        default:
            return 0.35;
    }
}

}  // namespace

// Lower ranks come first. Kinds may share a rank, and trackOrderLess then separates them by id.
int laneRank(TimelineTrackKind kind) {
    switch (kind) {
        case Kind::screencast:
            return 0;
        case Kind::zoom:
            return 1;
        case Kind::punch3D:
            return 2;
        case Kind::overlays:
            return 3;
        case Kind::redactions:
            return 4;
        case Kind::webcam:
            return 5;
        case Kind::webcamLayout:
            return 6;
        case Kind::audio:
            return 7;
        case Kind::subtitles:
            return 8;
        case Kind::ide:
        case Kind::browser:
        case Kind::agent:
            return 9;
        case Kind::cursor:
        case Kind::keystrokes:
        case Kind::context:
        case Kind::webcamPresentation:
        case Kind::webcamStyle:
        case Kind::unknown:
            return 10;
    }
    // Reached only by a value that matches no enumerator; it sorts last with the unknown kind.
    return 10;
}

// The id breaks ties so the order does not depend on how the tracks came in: \"agent\" comes
// before \"ide\", both of rank 9.
bool trackOrderLess(const TimelineTrack& a, const TimelineTrack& b) {
    const int ra = laneRank(a.kind), rb = laneRank(b.kind);
    if (ra != rb) return ra < rb;
    return a.id < b.id;
}

std::optional<TimelineTrack> trackFromDescriptor(const TimelineTrackPayload& descriptor) {
    // A kind string that is not recognised becomes unknown and still gets a lane, so its track is
    // not lost.
    const Kind kind = enumFromRawValue<Kind>(descriptor.kind).value_or(Kind::unknown);
    // These recorded lists are drawn elsewhere; they get no lane of their own.
    if (kind == Kind::webcamStyle || kind == Kind::cursor || kind == Kind::context ||
        kind == Kind::webcamPresentation)
        return std::nullopt;
    // The content flag is passed twice on purpose of position: the second one is the initial
    // visibility, so an empty track starts hidden.
    return TimelineTrack{descriptor.id,       kind,
                         descriptor.source,   descriptor.hasContent,
                         descriptor.editable, descriptor.hasContent,
                         std::nullopt};
}

std::vector<TimelineTrack> defaultTracks(const RecordingTelemetrySidecar& sidecar) {
    std::vector<TimelineTrack> tracks;
    for (const auto& descriptor : sidecar.tracks)
        if (auto track = trackFromDescriptor(descriptor)) tracks.push_back(std::move(*track));

    if (!hasTrackOfKind(tracks, Kind::screencast)) {
        // The title is preferred to the type, and the source stays empty when the sidecar has
        // neither.
        std::optional<std::string> source =
            sidecar.captureSourceTitle ? sidecar.captureSourceTitle : sidecar.captureSourceType;
        tracks.insert(tracks.begin(), TimelineTrack{"screencast", Kind::screencast, source, true,
                                                    true, true, std::nullopt});
    }
    // Browser events count as well, because they are shown on the ide lane; a recording with
    // browser events alone still gets that lane.
    const bool editorActivity = (sidecar.ideEvents && !sidecar.ideEvents->empty()) ||
                                (sidecar.browserEvents && !sidecar.browserEvents->empty());
    if (!hasTrackOfKind(tracks, Kind::keystrokes) && !sidecar.keyEvents.empty())
        tracks.push_back(addedLane("keystrokes", Kind::keystrokes, "keyboard", true, true, true));
    if (!hasTrackOfKind(tracks, Kind::ide) && editorActivity)
        tracks.push_back(addedLane("ide", Kind::ide, "editor", true, false, true));
    if (!hasTrackOfKind(tracks, Kind::redactions))
        tracks.push_back(addedLane("redactions", Kind::redactions, "manual", true, true, false));
    if (!hasTrackOfKind(tracks, Kind::punch3D))
        tracks.push_back(addedLane("punch_3d", Kind::punch3D, "manual", false, true, false));
    if (!hasTrackOfKind(tracks, Kind::overlays))
        tracks.push_back(addedLane("overlays", Kind::overlays, "manual", true, true, false));
    if (!hasTrackOfKind(tracks, Kind::subtitles))
        tracks.push_back(addedLane("subtitles", Kind::subtitles, "generated", true, true, false));
    // Must stay above the step that adds \"vuz_webcam\". At this point a webcam track can only
    // come from a descriptor; below it there would be one in each project, and so a layout lane
    // too.
    if (hasTrackOfKind(tracks, Kind::webcam) && !hasTrackOfKind(tracks, Kind::webcamLayout))
        tracks.push_back(
            addedLane("webcam_layout", Kind::webcamLayout, "manual", true, true, false));
    // This lane and the webcam one below are marked as having no content, so defaultClips makes no
    // clip for them, while isTrackVisible keeps them shown by their ids.
    if (!hasTrackOfKind(tracks, Kind::audio))
        tracks.push_back(addedLane("vuz_audio", Kind::audio, "vuz", false, true, true));
    if (!hasTrackOfKind(tracks, Kind::webcam))
        tracks.push_back(addedLane("vuz_webcam", Kind::webcam, "vuz", false, true, true));

    stableSortByOrder(tracks.begin(), tracks.end(), trackOrderLess);
    return tracks;
}

TimelineTrack agentTrack() {
    return addedLane("agent", Kind::agent, "claude-code", true, false, true);
}

std::vector<TimelineTrackClip> defaultClips(const TimelineProject& project) {
    // Written as a negation so that a NaN duration gives no clips, just as zero or a negative one
    // does.
    if (!(project.duration > 0)) return {};
    // Keeps the clips at least 0.08 long: in 3 and out 3.05 end at 3.08, while in 3 and out 10 end
    // at 10.
    const double end =
        project.outPoint > project.inPoint + 0.08 ? project.outPoint : project.inPoint + 0.08;
    std::vector<TimelineTrackClip> clips;
    for (const auto& track : project.tracks) {
        if (!track.hasContent) continue;
        // Only these kinds get clips; the other lanes show events or segments that the project
        // keeps in separate lists.
        if (track.kind != Kind::screencast && track.kind != Kind::webcam &&
            track.kind != Kind::audio && track.kind != Kind::unknown)
            continue;
        TimelineTrackClip clip;
        // The ids are random, so two calls on the same project give clips that do not match by id.
        clip.id = Uuid::random();
        clip.trackID = track.id;
        clip.start = clip.sourceStart = project.inPoint;
        clip.end = clip.sourceEnd = end;
        clip.speed = 1;
        clip.isHold = false;
        clips.push_back(std::move(clip));
    }
    return clips;
}

bool isTrackVisible(const TimelineTrack& track, const TimelineProject& p,
                    const std::set<std::string>& withClips, bool webcamMovieExists) {
    const bool hasClip = withClips.count(track.id) > 0;
    switch (track.kind) {
        case Kind::screencast:
        case Kind::audio:
            // The audio lane added by default shows even without a clip; the others here need one.
            return track.id == "vuz_audio" || hasClip;
        case Kind::zoom:
            // Without a recorded pointer (an imported movie) no zoom can be proposed: the lane
            // shows from the start, for the zooms the user makes by hand.
            return !p.zoomSegments.empty() || p.cursorSamples.empty();
        case Kind::punch3D:
            return !p.punch3DSegments.empty();
        case Kind::overlays:
            return !p.annotations.empty() || !p.visualAssets.empty();
        case Kind::cursor:
            return !p.cursorSamples.empty() || !p.clickEvents.empty() ||
                   !p.cursorVisibilitySegments.empty();
        case Kind::keystrokes:
            return !p.keystrokeEvents.empty();
        case Kind::context:
            return !p.contextEvents.empty();
        case Kind::ide:
            return !p.ideEvents.empty() || !p.browserEvents.empty();
        case Kind::browser:
            // Browser events make the ide lane visible instead, as the case above shows.
            return false;
        case Kind::agent:
            return !p.agentEvents.empty();
        case Kind::webcam:
            // A recorded webcam lane needs both a clip and the movie file, since a clip alone has
            // no picture to show.
            return track.id == "vuz_webcam" || (hasClip && webcamMovieExists);
        case Kind::webcamPresentation:
            return !p.webcamPresentationSegments.empty();
        case Kind::webcamStyle:
            return !p.webcamStyleKeyframes.empty();
        case Kind::webcamLayout:
            return p.webcamLayoutEnabled && !p.webcamLayoutSegments.empty();
        case Kind::subtitles:
            return !p.subtitleSegments.empty();
        case Kind::redactions:
            // Detections of other origins do not open the lane; a manual one or a text replacement
            // does.
            return !p.textReplacementOverlays.empty() ||
                   std::any_of(p.redactionDetections.begin(), p.redactionDetections.end(),
                               [](const TimelineRedactionDetection& d) {
                                   return d.origin == TimelineRedactionOrigin::manual;
                               });
        case Kind::unknown:
            return hasClip || track.hasContent;
    }
    return track.hasContent;
}

void refreshTrackVisibility(TimelineProject& project) {
    std::set<std::string> withClips;
    for (const auto& clip : project.trackClips) withClips.insert(clip.trackID);
    // Only a regular file inside the package: its readers refuse a link leading out and
    // anything else.
    bool webcamMovie = false;
    // A refused path and a file that cannot be examined both end as no movie rather than as an
    // error: the first throws and is caught, the second goes into the error code. symlink_status
    // looks at the link itself, so a link in the final place is not a regular file.
    try {
        std::error_code ec;
        webcamMovie = std::filesystem::is_regular_file(std::filesystem::symlink_status(
            resolvePackagePath(project.packageURL, "webcam.mov"), ec));
    } catch (const PackagePathError&) {
        webcamMovie = false;
    }
    // The flags are set on a copy while isTrackVisible reads the project, and the list is then
    // replaced in one step.
    std::vector<TimelineTrack> tracks = project.tracks;
    for (auto& track : tracks)
        track.isVisible = isTrackVisible(track, project, withClips, webcamMovie);
    project.tracks = std::move(tracks);
}

std::vector<TimelineActivityPoint> agentActivityPoints(
    const std::vector<AgentSessionEvent>& agentEvents) {
    std::vector<TimelineActivityPoint> points;
    points.reserve(agentEvents.size());
    for (const auto& event : agentEvents) {
        std::string kind(rawValue(event.kind));
        // The capital joins the kind to its prefix, so a raw value of \"prompt\" would give
        // \"agentPrompt\". toupper needs the unsigned cast because a negative char is undefined
        // for it.
        if (!kind.empty())
            kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
        points.push_back(
            {event.id, event.t, 0.5, 0.5, agentPointWeight(event.kind), "agent" + kind});
    }
    return points;
}

TimelineCursorSettings cursorSettings(bool syntheticOverlay,
                                      const std::vector<AgentSessionEvent>& agentEvents) {
    TimelineCursorSettings settings = TimelineCursorSettings::defaultValue();
    settings.syntheticCursorEnabled = syntheticOverlay;
    // With the overlay off, or with no beat event, the default idle settings stay as they are.
    if (syntheticOverlay &&
        std::any_of(agentEvents.begin(), agentEvents.end(), [](const AgentSessionEvent& e) {
            return e.kind == AgentSessionEventKind::beat;
        })) {
        settings.hideWhenIdle = true;
        settings.idleTimeout = 0.75;
    }
    return settings;
}

std::pair<double, double> webcamPipCenter(const TimelineWebcamStyleKeyframe& k,
                                          double sourceAspectRatio) {
    auto inUnit = [](const std::optional<double>& v) { return v && *v >= 0 && *v <= 1; };
    // A stored position counts only if both coordinates are present and within 0 to 1. If either
    // fails, both are dropped and the named corner is used.
    if (inUnit(k.positionX) && inUnit(k.positionY)) return {*k.positionX, *k.positionY};
    // A name that matches none of these corners ends up at the bottom right.
    const bool left = k.position == "topLeft" || k.position == "bottomLeft";
    const bool top = k.position == "topLeft" || k.position == "topRight";
    // NaN compares false both ways, so it is taken as the smallest ratio and size.
    const double a = sourceAspectRatio >= 0.1 ? std::min(sourceAspectRatio, 10.0) : 0.1;
    const double s = k.size >= 0.08 ? k.size : 0.08;
    // The size is a share of the picture's longer side. At a ratio of 0.5 and size 0.2, f is 2 and
    // the box takes 0.4 of the width, which equals 0.2 of the height.
    const double f = a >= 1 ? 1 : 1 / a;
    const double hw = f * s / 2;
    // Half the height as a share of the picture's height, for a box whose height is 0.5625 of its
    // width. At 16:9 and size 0.2, both halves come to 0.1.
    const double hh = a * f * s * 0.5625 / 2;
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double x = left ? 0.03 + hw : 0.97 - hw;
    // The margin is 0.03 of the width, so it is scaled by the ratio to look the same vertically.
    // The 16:9 example gives about (0.87, 0.85) at the bottom right and (0.13, 0.15) at the top
    // left.
    const double y = top ? 0.03 * a + hh : 1 - 0.03 * a - hh;
    // In a very narrow picture the box can be wider than the picture and push its centre outside,
    // so the result is held within 0 to 1.
    return {unit(x), unit(y)};
}

}  // namespace vexelo::SidecarResolver
