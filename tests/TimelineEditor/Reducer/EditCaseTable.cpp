// The edit vocabulary at work: a project as it stands after an afternoon of editing an hour-long
// recording, and one operation per edit case whose payload names what that project holds, so
// every case does its real work. The reducer benchmark times these cases; the case sweep checks
// them.

#include "EditCaseTable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BenchProjects.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo::editcases {

namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;

// Times in this table are in seconds. The constant is the length of the recording, and dividing by
// it turns seconds into the hours that bench::recordingOfHours takes, so a 60 s movie asks for
// 1/60 of an hour.
constexpr double hour = 3600;

// The id is what joins a track to its clips: clip() stores the same string in trackID, and a track
// and its clips match by equal text alone. Lanes with no recorded source leave the third argument
// out and get nullopt.
TimelineTrack track(std::string id, TimelineTrackKind kind,
                    std::optional<std::string> source = std::nullopt) {
    // The fields are filled by position, so this line has to follow the member order of
    // TimelineTrack.
    return TimelineTrack{std::move(id), kind, std::move(source), true, true, true, std::nullopt};
}

// Makes a clip that plays its source at normal speed. The id is random, so later code cannot name
// a clip by a fixed id and finds it by its track and its place in p.trackClips instead.
TimelineTrackClip clip(const std::string& trackID, double start, double end, double sourceStart,
                       std::optional<std::string> media = std::nullopt) {
    TimelineTrackClip c;
    c.id = Uuid::random();
    c.trackID = trackID;
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    // The source span gets the length of the timeline span. A clip from 1200 to 1800 that starts
    // at 1260 in the source ends at 1860 there.
    c.sourceEnd = sourceStart + (end - start);
    c.mediaRelativePath = std::move(media);
    return c;
}

// Spreads count samples evenly from start to end, with both ends included, so there are count - 1
// steps: 60 samples over 6 s lie about 0.102 s apart. A count of zero gives an empty list.
std::vector<TimelineRedactionSample> trackedSamples(double start, double end, std::size_t count) {
    std::vector<TimelineRedactionSample> samples;
    for (std::size_t i = 0; i < count; ++i) {
        TimelineRedactionSample s;
        // A single sample sits at start. Without that branch the division by count - 1 would be 0
        // / 0, and a NaN time would get into the project.
        s.t = count > 1 ? start + (end - start) * double(i) / double(count - 1) : start;
        // The region drifts by 0.001 a sample, so neighbouring samples differ as those of a moving
        // target do. The longest track made here has 150 samples and ends at 0.1 + 0.149 = 0.249.
        s.region = {0.1 + 0.001 * double(i), 0.2, 0.3, 0.05};
        s.source = TimelineRedactionSampleSource::tracked;
        samples.push_back(s);
    }
    return samples;
}

// Builds a detection of either origin, and the origin matters later: makeEditCases sorts
// detections into scanned and drawn ones by it, and takes the items for the manual trim and the
// replacement from the drawn ones.
TimelineRedactionDetection redaction(double start, double end, TimelineRedactionOrigin origin,
                                     std::size_t sampleCount) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.kind = TimelineRedactionKind::custom;
    d.start = start;
    d.end = end;
    // The middle of the range: a detection from 15 to 21 is represented by time 18.
    d.representativeTime = (start + end) / 2;
    // Equal to the region of sample 0 from trackedSamples, so the detection and the start of its
    // track agree.
    d.region = {0.1, 0.2, 0.3, 0.05};
    d.summary = "API key";
    d.preview = "sk-…";
    d.samples = trackedSamples(start, end, sampleCount);
    d.confidence = 0.9;
    d.origin = origin;
    return d;
}

// The overlay counterpart of redaction(): the same midpoint rule and the same sample spacing, but
// no origin, as overlays are picked by index in the table. A sampleCount of 1 gives an overlay
// whose one sample lies at its start.
TimelineTextReplacementOverlay textReplacement(double start, double end, std::size_t sampleCount) {
    TimelineTextReplacementOverlay o;
    o.id = Uuid::random();
    o.start = start;
    o.end = end;
    o.representativeTime = (start + end) / 2;
    o.region = {0.2, 0.6, 0.3, 0.05};
    o.sourceText = "jane@example.com";
    o.replacementText = "user@example.com";
    o.samples = trackedSamples(start, end, sampleCount);
    o.confidence = 0.9;
    return o;
}

TimelineAnnotation titleCard(double start, double end, std::string text) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    // The kind holds one of several styles. The row that renames an annotation reads it back with
    // std::get<TitleCardStyle>, which throws if another style is held, so the annotations of this
    // project have to stay title cards.
    a.kind.value = TitleCardStyle{.text = std::move(text),
                                  .fontFamily = "Inter",
                                  .fontSize = 48,
                                  .fontWeight = TimelineAnnotationFontWeight::regular,
                                  .textColor = {1, 1, 1, 1},
                                  .backgroundColor = {0, 0, 0, 1},
                                  .backgroundOpacity = 0.6,
                                  .cornerRadius = 12,
                                  .paddingH = 24,
                                  .paddingV = 12};
    a.startTime = start;
    a.endTime = end;
    a.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    return a;
}

// Makes a preset that carries a look but no text. Its font, colours, corner and padding differ
// from those titleCard() gives, so applying a preset to one of the project's annotations has
// something to change.
TimelineAnnotationPreset titleCardPreset(std::string name, double fontSize, double updatedAt) {
    TimelineAnnotationPreset preset;
    preset.id = Uuid::random();
    preset.name = std::move(name);
    preset.kind.value =
        TimelineTitleCardPresetStyle{.fontFamily = "Georgia",
                                     .fontSize = fontSize,
                                     .fontWeight = TimelineAnnotationFontWeight::bold,
                                     .textColor = {0.1, 0.1, 0.1, 1},
                                     .backgroundColor = {1, 0.9, 0.6, 1},
                                     .backgroundOpacity = 0.9,
                                     .cornerRadius = 4,
                                     .paddingH = 16,
                                     .paddingV = 8};
    // Both dates start out equal. The callers pass different values of updatedAt, which tells the
    // presets apart by date as well as by name.
    preset.createdAt = preset.updatedAt = Date{updatedAt};
    return preset;
}

// A movie of the media library with the input recorded beside it.
TimelineMediaItem importedMovie(std::string path, double length, double density) {
    TimelineMediaItem item;
    item.id = Uuid::random();
    item.relativePath = std::move(path);
    item.kind = TimelineMediaItemKind::imported;
    item.displayName = "Demo";
    item.originalFilename = "demo.mov";
    item.duration = length;
    item.naturalWidth = 1920;
    item.naturalHeight = 1080;
    // The input lanes are generated for the movie's own length and thinned by the same density as
    // the main recording: 90 s becomes 0.025 of an hour. Passing seconds here would ask for
    // thousands of hours of events.
    const TimelineRecordingImportValues recorded = bench::recordingOfHours(length / hour, density);
    TimelineMediaTelemetry telemetry;
    // Telemetry takes plain vectors while the generated recording holds its events in lanes, so
    // the four input lanes are copied out one by one.
    telemetry.cursorSamples = recorded.cursorSamples.toVector();
    telemetry.clickEvents = recorded.clickEvents.toVector();
    telemetry.scrollEvents = recorded.scrollEvents.toVector();
    telemetry.keystrokeEvents = recorded.keystrokeEvents.toVector();
    item.telemetry = std::move(telemetry);
    item.importedAt = Date{7.0e8};
    return item;
}

}  // namespace

// The recording after an afternoon of editing. The screen, camera and microphone tracks hold six
// clips each, 600 s long: clips 0 and 1 continue each other in the source, clips 1 and 2 and
// clips 3 and 4 meet where a minute of the source was cut, and a dissolve joins 3 and 4.
TimelineProject editedHourProject(double density) {
    // The lanes the recording adds beside the bench recording, at the same share of their rate.
    auto share = [density](std::size_t count) {
        // Scales a full-rate count by the density, rounds to the nearest whole number and keeps at
        // least one, so no lane added here is asked for zero events. At a density of 0.05, 240
        // becomes 12 and 3000 becomes 150.
        return std::max<std::size_t>(
            1, static_cast<std::size_t>(std::llround(double(count) * density)));
    };
    // The new project is the base for everything below. Tracks, the media library and the
    // transitions are assigned over it and the clips are cleared first, while lanes filled with
    // push_back are added to whatever the base already holds.
    TimelineProject p = makeNewRecordingProject(bench::recordingOfHours(1, density));
    p.packageURL = "/tmp/bench.vexelo";
    p.mediaURL = "/tmp/bench.vexelo/recording.mov";
    // Lies 5.25 s into the fourth 600 s piece, away from any seam, so the rows that split or
    // insert at the playhead meet the inside of a clip and not its edge.
    p.playhead = 1805.25;

    // The lanes made with bench::spreadOver share one pattern: it is given the length, the count
    // and a function that turns an index and a time into one event. What varies between events is
    // derived from the index, so it is the same in every run apart from the random ids.
    p.contextEvents =
        bench::spreadOver<TimelineContextEvent>(hour, share(240), [](std::size_t i, double t) {
            TimelineContextEvent e;
            e.id = Uuid::random();
            e.t = t;
            e.appName = i % 2 ? "Editor" : "Terminal";
            e.appCategory = i % 2 ? "editor" : "terminal";
            return e;
        });
    p.ideEvents =
        bench::spreadOver<IDERecordedEventPayload>(hour, share(3000), [](std::size_t i, double t) {
            IDERecordedEventPayload e;
            e.t = t;
            e.type = i % 4 ? "cursorMove" : "selection";
            e.file = "/src/module" + std::to_string(i % 17) + ".cpp";
            e.language = "cpp";
            e.cursorLine = std::int64_t(i % 400);
            return e;
        });
    p.browserEvents =
        bench::spreadOver<BrowserRecordedEventPayload>(hour, share(600), [](std::size_t, double t) {
            BrowserRecordedEventPayload e;
            e.source = "vexel.chrome";
            e.type = "event";
            e.eventType = "click";
            e.t = t;
            return e;
        });
    p.agentEvents =
        bench::spreadOver<AgentSessionEvent>(hour, share(1200), [](std::size_t i, double t) {
            AgentSessionEvent e;
            e.id = Uuid::random();
            e.t = t;
            // An agent event has an end as well as a start, so code that shifts t has a second
            // time to keep in step with it.
            e.endT = t + 2;
            e.kind = AgentSessionEventKind::toolUse;
            e.label = "Bash";
            // Built from the index, so the value is unique within the lane, whatever the density.
            e.sourceUUID = "tool-" + std::to_string(i);
            return e;
        });

    // The primary recording has to come first in the library and the imported movie second:
    // makeEditCases takes the item at index 1 as the one to append and insert.
    TimelineMediaItem primary;
    primary.id = Uuid::random();
    primary.relativePath = "recording.mov";
    primary.kind = TimelineMediaItemKind::primary;
    primary.displayName = "Recording";
    // 3600 s of timeline plus the 120 s that were cut. The last clip starts at 3120 in the source
    // and runs for 600 s, so it ends exactly at 3720.
    primary.duration = 3720;
    p.mediaLibrary = {primary, importedMovie("assets/media/demo.mov", 60, density)};

    // The ids are repeated as plain strings further down: screen, webcam and microphone get the
    // six pieces, and music, vuz_audio and vuz_webcam get one clip each. A renamed track has to be
    // renamed there and in the rows of makeEditCases too.
    p.tracks = {track("screen", TimelineTrackKind::screencast, "Display"),
                track("zoom", TimelineTrackKind::zoom),
                track("punch_3d", TimelineTrackKind::punch3D),
                track("overlays", TimelineTrackKind::overlays),
                track("redactions", TimelineTrackKind::redactions),
                track("webcam", TimelineTrackKind::webcam, "Camera"),
                track("webcam_layout", TimelineTrackKind::webcamLayout),
                track("microphone", TimelineTrackKind::audio, "Microphone"),
                track("music", TimelineTrackKind::audio, "Music"),
                track("vuz_audio", TimelineTrackKind::audio, "vuz"),
                track("vuz_webcam", TimelineTrackKind::webcam, "vuz"),
                track("subtitles", TimelineTrackKind::subtitles),
                track("cursor", TimelineTrackKind::cursor),
                track("keystrokes", TimelineTrackKind::keystrokes),
                track("ide", TimelineTrackKind::ide),
                track("agent", TimelineTrackKind::agent)};
    // The list above is written by hand, so the editor's own lane order is applied to it
    // afterwards.
    sortTracksByLaneOrder(p.tracks);

    // Where each 600 s piece starts in the source: two minutes were cut, at 1200 and at 2400.
    const std::array<double, 6> sourceStarts{0, 600, 1260, 1860, 2520, 3120};
    // The clips of the base project are dropped, since they would overlap the pieces laid out
    // next.
    p.trackClips.clear();
    // The three tracks are cut at the same places, so picture, camera and sound stay together.
    // Piece 1 ends at 1200 in the source and piece 2 starts at 1260; piece 3 ends at 2460 and
    // piece 4 starts at 2520. Across the other three seams the source runs on without a break.
    for (const char* trackID : {"screen", "webcam", "microphone"})
        for (std::size_t i = 0; i < sourceStarts.size(); ++i)
            p.trackClips.push_back(
                clip(trackID, 600.0 * double(i), 600.0 * double(i + 1), sourceStarts[i]));
    p.trackClips.push_back(clip("music", 0, 180, 0, "assets/media/music.m4a"));
    // The sound and the camera clip of this take share one media path and one range. The row that
    // removes a take names it by that path, so the path here and the one in that row must stay the
    // same.
    p.trackClips.push_back(clip("vuz_audio", 300, 360, 0, "assets/vuz/take-1.m4a"));
    p.trackClips.push_back(clip("vuz_webcam", 300, 360, 0, "assets/vuz/take-1.m4a"));
    // Clips are looked up by their position among the clips of a track, both just below and in
    // clipIDs, so the order has to be settled before the first lookup.
    sortTrackClips(p);

    // Returns the clip by value, so the result outlives the local list of pointers. The index is
    // not checked: it has to be below 6, the number of screen clips.
    auto screenClip = [&](std::size_t i) {
        std::vector<const TimelineTrackClip*> screen;
        for (const auto& c : p.trackClips)
            if (c.trackID == "screen") screen.push_back(&c);
        return *screen[i];
    };
    TimelineClipTransition dissolve;
    dissolve.id = Uuid::random();
    dissolve.trackID = "screen";
    // The transition names the two clips by id, and they must touch: clip 3 ends at 2400 and clip
    // 4 starts there. This is one of the two seams where source was cut; the other, at 1200, is
    // left free for the row that adds a transition.
    dissolve.leadingClipID = screenClip(3).id;
    dissolve.trailingClipID = screenClip(4).id;
    dissolve.kind = TimelineClipTransitionKind::dissolve;
    dissolve.duration = 0.45;
    dissolve.easing = TimelineAnnotationEasing::easeInOut;
    dissolve.color = {0, 0, 0, 1};
    dissolve.intensity = 1;
    p.clipTransitions = {dissolve};
    TimelineBoundaryTransition intro;
    intro.edge = TimelineBoundaryTransitionEdge::intro;
    intro.kind = TimelineClipTransitionKind::dissolve;
    intro.duration = 0.8;
    // Only the intro is set. The rows that select and delete a boundary transition need it to be
    // there, and the row that sets an outro then adds at the empty end.
    p.introTransition = intro;

    for (int k = 0; k < 40; ++k) {
        TimelineZoomKeyframe keyframe;
        keyframe.id = Uuid::random();
        // Keyframes lie at 45, 135 and so on up to 3555.
        keyframe.t = 90.0 * k + 45;
        keyframe.source = "auto";
        keyframe.region = {0.25, 0.25, 0.5, 0.5};
        p.zoomKeyframes.push_back(keyframe);
    }
    // Segments of 4 s start at 10, 40, 70 and so on up to 3580, which leaves 26 s free between
    // neighbours. The rows rely on that room: segment 60 ends at 1814 and segment 61 starts at
    // 1840, so a new zoom at 1815 falls between them.
    for (int k = 0; k < 120; ++k) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = 30.0 * k + 10;
        zoom.end = zoom.start + 4;
        // Every third segment, beginning with the first, is manual: 40 manual ones and 80
        // automatic ones.
        zoom.source = k % 3 ? "auto" : "manual";
        zoom.region = {0.25, 0.25, 0.5, 0.5};
        // Camera targets hold timeline times, not offsets, so an edit that moves a segment has to
        // move them as well. One lies 1 s after the start and one 1 s before the end, which puts
        // one on either side of a split in the middle.
        zoom.cameraPath = {
            TimelineZoomCameraPathTarget{Uuid::random(), zoom.start + 1, {0.1, 0.1, 0.5, 0.5}},
            TimelineZoomCameraPathTarget{Uuid::random(), zoom.start + 3, {0.4, 0.4, 0.5, 0.5}}};
        p.zoomSegments.push_back(zoom);
    }
    // Punches of 2 s start at 70 and then every 150 s up to 3520. Entry and exit take 0.4 s each
    // and leave 1.2 s between them, and the row that adds a punch at 1500 falls between those at
    // 1420 and 1570.
    for (int k = 0; k < 24; ++k) {
        TimelinePunch3DSegment punch;
        punch.id = Uuid::random();
        punch.start = 150.0 * k + 70;
        punch.end = punch.start + 2;
        punch.style = TimelinePunch3DStyle::tiltRight;
        punch.intensity = 0.6;
        punch.entryDuration = 0.4;
        punch.exitDuration = 0.4;
        punch.perspective = 1500;
        p.punch3DSegments.push_back(punch);
    }
    // Ranges of 8 s start at 30 and then every 120 s, and the flag is true for even indices. The
    // row that adds a range from 1000 to 1010 fits between 998 and 1110.
    for (int k = 0; k < 30; ++k)
        p.cursorVisibilitySegments.push_back(
            {Uuid::random(), 120.0 * k + 30, 120.0 * k + 38, k % 2 == 0});

    // Title cards of 4 s start at 20 and then every 60 s. The row that adds one from 1630 to 1634
    // fits between the cards that end at 1584 and start at 1640.
    for (int k = 0; k < 60; ++k)
        p.annotations.push_back(
            titleCard(60.0 * k + 20, 60.0 * k + 24, "Step " + std::to_string(k)));
    p.annotationPresets = {titleCardPreset("Warm", 40, 7.1e8), titleCardPreset("Large", 64, 7.2e8),
                           titleCardPreset("Quiet", 28, 7.3e8)};
    // The rows pick presets by index (0 to apply and make the default, 1 to delete, 2 to rename),
    // so the lane is put in its kept order before anyone indexes it.
    sortAnnotationPresets(p);
    for (int i = 0; i < 4; ++i) {
        TimelineVisualAssetLibraryItem item;
        item.id = Uuid::random();
        item.originalFilename = "logo" + std::to_string(i) + ".png";
        item.relativePath = "assets/visual-asset-logo" + std::to_string(i) + ".png";
        item.contentTypeIdentifier = "public.png";
        item.pixelWidth = 512;
        item.pixelHeight = 512;
        item.importedAt = Date{7.0e8 + i};
        p.visualAssetLibrary.push_back(item);
    }
    for (int k = 0; k < 24; ++k) {
        TimelineVisualAsset asset;
        asset.id = Uuid::random();
        // The placed images take the four library items in turn, so each item is used six times.
        // Deleting a library item therefore concerns an image in use: item 1 belongs to images 1,
        // 5, 9 and so on. The library has to be filled before this loop.
        asset.assetID = p.visualAssetLibrary[std::size_t(k) % 4].id;
        // Images of 6 s start at 100 and then every 150 s, which leaves 1606 to 1750 free for the
        // image that one of the rows places at 1720.
        asset.startTime = 150.0 * k + 100;
        asset.endTime = asset.startTime + 6;
        asset.frame = {0.7, 0.05, 0.2, 0.2};
        p.visualAssets.push_back(asset);
    }
    // Titles count from 1 while indices count from 0: chapter index 3 is called Chapter 4 and lies
    // at 900 s.
    for (int k = 0; k < 12; ++k)
        p.chapters.push_back({Uuid::random(), 300.0 * k, "Chapter " + std::to_string(k + 1)});

    // A cue every 4 s, ten words each.
    for (int k = 0; k < 900; ++k) {
        const double start = 4.0 * k;
        std::string text;
        for (int j = 0; j < 10; ++j) {
            // The counter runs on from cue to cue and wraps after 97 different words, so text
            // repeats without every cue being alike. Cue 9 reads word90 to word96, then word0,
            // word1 and word2.
            const std::string word = "word" + std::to_string((k * 10 + j) % 97);
            text += (j ? " " : "") + word;
            // A word lasts 0.34 s in a step of 0.36 s. The tenth starts 3.24 s into the cue and
            // ends at 3.58, just inside the cue's 3.6 s, so the words stay within their cue and do
            // not overlap.
            p.transcriptWords.push_back(
                {Uuid::random(), start + 0.36 * j, start + 0.36 * j + 0.34, word});
        }
        p.subtitleSegments.push_back({Uuid::random(), start, start + 3.6, text});
    }

    for (int k = 0; k < 40; ++k) {
        TimelineAutoEditSuggestion s;
        s.id = Uuid::random();
        s.start = 90.0 * k + 60;
        s.summary = "Suggestion " + std::to_string(k);
        s.reasons = {"Idle pointer"};
        s.confidence = 0.8;
        // The kinds alternate by index: 0, 3, 6 are cuts, 1, 4, 7 are speed-ups and 2, 5, 8 are
        // zooms. The suggested speed and region are filled in just for the kind that uses them.
        // The rows depend on this pattern when they pick suggestions by index.
        switch (k % 3) {
            case 0:
                s.kind = TimelineAutoEditSuggestionKind::cut;
                s.end = s.start + 3;
                break;
            case 1:
                s.kind = TimelineAutoEditSuggestionKind::speedUp;
                s.end = s.start + 10;
                s.suggestedSpeed = 2;
                break;
            default:
                s.kind = TimelineAutoEditSuggestionKind::zoom;
                s.end = s.start + 5;
                s.suggestedRegion = TimelineNormalizedRect{0.2, 0.2, 0.4, 0.4};
                break;
        }
        p.autoEditSuggestions.push_back(s);
    }

    // Redactions found by the scan, tracked over 6 s, and regions drawn by hand, tracked over 5 s.
    std::vector<TimelineRedactionDetection> redactions;
    // Scanned detections start at 15 and then every 100 s up to 3515. The drawn ones start at 330
    // and then every 600 s, so no two detections share a start and none overlap.
    for (int k = 0; k < 36; ++k)
        redactions.push_back(
            redaction(100.0 * k + 15, 100.0 * k + 21, TimelineRedactionOrigin::ocr, 60));
    for (int k = 0; k < 6; ++k)
        redactions.push_back(
            redaction(600.0 * k + 330, 600.0 * k + 335, TimelineRedactionOrigin::manual, 30));
    // The two groups were appended one after the other and have to be merged by start: the first
    // drawn region, at 330, belongs between the scanned ones at 315 and 415.
    std::stable_sort(redactions.begin(), redactions.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    p.redactionDetections = std::move(redactions);
    // Overlays of 6 s start at 120 and then every 300 s up to 3420, which leaves the stretch from
    // 1626 to 1920 free for the overlays that the rows add at 1755 and 1780.
    for (int k = 0; k < 12; ++k)
        p.textReplacementOverlays.push_back(textReplacement(300.0 * k + 120, 300.0 * k + 126, 60));

    // One item for each 600 s piece, on the piece's first frame. An edit that moves the pieces
    // must carry these along, so they test the rule for times that fall exactly on a seam.
    for (int k = 0; k < 6; ++k)
        p.webcamPresentationSegments.push_back({Uuid::random(), 600.0 * k, true, k % 2 == 1});
    // The keyframes lie at 0, 1200 and 2400, so the second and third sit on the two seams where
    // source was cut. The position alternates, which puts the middle one in another corner than
    // its neighbours.
    for (int k = 0; k < 3; ++k) {
        TimelineWebcamStyleKeyframe style;
        style.id = Uuid::random();
        style.t = 1200.0 * k;
        style.shape = "circle";
        style.position = k % 2 ? "topLeft" : "bottomRight";
        style.size = 0.2;
        style.opacity = 1;
        p.webcamStyleKeyframes.push_back(style);
    }
    // Segments kept from an earlier session with the layout lane off.
    p.webcamLayoutEnabled = false;
    // Segments of 20 s start at 50 and then every 300 s. Those with index 3, 7 and 11 fill the
    // frame, and the rows move number 3 and duplicate number 7, so both kinds of layout are
    // edited.
    for (int k = 0; k < 12; ++k) {
        TimelineWebcamLayoutSegment layout;
        layout.id = Uuid::random();
        layout.start = 300.0 * k + 50;
        layout.end = layout.start + 20;
        layout.positionX = 0.8;
        layout.positionY = 0.8;
        layout.size = 0.25;
        layout.shape = "circle";
        layout.isFullFrame = k % 4 == 3;
        p.webcamLayoutSegments.push_back(layout);
    }

    // The rows for the music style, track and volume each ask for something other than these three
    // values. A style or volume changed here must stay different from what those rows set, or they
    // would change nothing.
    p.backgroundMusicSelection = {"ambient", "ambient-01", 0.18};
    auto& background = p.backgroundSettings;
    // Three stops, so that there is a middle one to recolour, to move from 0.5 to 0.35 and to
    // remove, with the stops at 0 and 1 left standing.
    background.gradientStops = {{Uuid::random(), {0.1, 0.1, 0.4, 1}, 0},
                                {Uuid::random(), {0.4, 0.1, 0.5, 1}, 0.5},
                                {Uuid::random(), {0.9, 0.5, 0.3, 1}, 1}};
    // These two values are set by hand so that the rows which reset the green screen and the
    // colour correction start from edited settings. The rows for strength (0.7) and brightness
    // (0.15) ask for other values than these.
    p.greenScreenSettings.strength = 0.6;
    p.webcamColorCorrectionSettings.brightness = 0.1;
    return p;
}

namespace {

// ---- The cases ---------------------------------------------------------------------------------

template <class T>
const T& at(const CowVector<T>& lane, std::size_t i) {
    // Gives a reference into the lane, so it holds only as long as the project's lane is left
    // alone. The rows copy what they need into their payloads at once.
    return lane.at(i);
}

// A recorded lane works out an item when it is asked for, so the item comes back by value and a
// reference would be left dangling. With both overloads, the rows can write at(lane, i) without
// knowing which sort of lane they read.
template <class T, class Timing>
T at(const RecordedLane<T, Timing>& lane, std::size_t i) {
    return lane[i];
}

// Lists the clips of one track in the order of p.trackClips, which editedHourProject has sorted.
// An unknown track gives an empty list, and a later at() on it then throws.
std::vector<Uuid> clipIDs(const TimelineProject& p, const std::string& trackID) {
    std::vector<Uuid> ids;
    for (const auto& c : p.trackClips)
        if (c.trackID == trackID) ids.push_back(c.id);
    return ids;
}

// An opaque colour, with alpha fixed at 1.
TimelineRGBAColor color(double r, double g, double b) {
    return {r, g, b, 1};
}

}  // namespace

// Builds one row for each edit case, and the row's place in the list must equal the operation's
// case number, which the sweep checks for all rows. A new case therefore goes in at its number,
// not at the end. Payloads carry ids read from p, so the rows work on that project or a copy of
// it. Rows do not build on each other: each is meant to start from the project afresh, and several
// may name the same item. The density has to leave more than 100 IDE events.
std::vector<EditCase> makeEditCases(const TimelineProject& p, double density) {
    std::vector<EditCase> cases;
    // The optional setup holds operations to apply before the edit itself, such as the selection
    // that a delete acts on. Keeping them apart lets the edit be compared with the project just
    // before it.
    auto add = [&](Op operation, std::vector<Op> setup = {}) {
        cases.push_back(EditCase{std::move(setup), std::move(operation)});
    };
    // Six ids, of the clips that start at 0, 600, 1200, 1800, 2400 and 3000. Index n below means
    // the clip starting at 600 n.
    const std::vector<Uuid> screen = clipIDs(p, "screen");
    const auto& zooms = p.zoomSegments;
    const auto& punches = p.punch3DSegments;
    const auto& keyframes = p.zoomKeyframes;
    const auto& visibility = p.cursorVisibilitySegments;
    const auto& annotations = p.annotations;
    const auto& assets = p.visualAssets;
    const auto& subtitles = p.subtitleSegments;
    const auto& layouts = p.webcamLayoutSegments;
    const auto& replacements = p.textReplacementOverlays;
    const auto& background = p.backgroundSettings;
    const auto& subtitleStyle = p.subtitleSettings;
    // The detections are split by origin because the manual trim and the replacement act on drawn
    // regions, while the scan's own results are dismissed, deleted and labelled. Both lists keep
    // the order of the lane: scanned 2 starts at 215 and drawn 0 at 330.
    std::vector<TimelineRedactionDetection> scanned;
    std::vector<TimelineRedactionDetection> drawn;
    for (const auto& d : p.redactionDetections)
        (d.origin == TimelineRedactionOrigin::manual ? drawn : scanned).push_back(d);
    // Points into the project, which outlives this function's use of it.
    const TimelineAnnotationPreset* titlePreset = &p.annotationPresets.front();
    const Uuid importedMedia = p.mediaLibrary.at(1).id;

    // Playhead, length, audio, media and sound: 0 to 19
    add(Op::SetPlayhead{.value = 1800.5});
    // Both ends move inwards from the full 0 to 3600, so the in point and the out point are both
    // put to work.
    add(Op::SetTrimRange{.inPoint = 12, .outPoint = 3550});
    // Shorter than the 3600 s that the clips fill, so the new length falls 300 s into the last
    // pieces.
    add(Op::SetProjectLength{.value = 3300});
    add(Op::SetMasterVolume{.value = 0.8});
    // A preset with one value altered afterwards, so the row hands over settings of its own and
    // does not merely repeat the row that sets a preset.
    TimelineAudioSettings podcast =
        TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
    podcast.masterVolume = 0.9;
    add(Op::SetAudioSettings{.value = podcast});
    add(Op::SetAudioPreset{.value = AudioPreset::cleanVoiceover});
    add(Op::SetTrackAudioSettings{
        .trackID = "microphone",
        .settings = TimelineAudioSettings::presetSettings(AudioPreset::interview)});
    add(Op::SetTrackAudioPreset{.trackID = "microphone", .preset = AudioPreset::podcastVoice});
    add(Op::AddMediaItem{.value = importedMovie("assets/media/second.mov", 90, density)});
    add(Op::AppendMediaItemToTimeline{.value = importedMedia});
    add(Op::InsertMediaItemAtPlayhead{.value = importedMedia});
    // The new take covers 900 to 1020 and includes the camera, well clear of the existing take at
    // 300 to 360.
    add(Op::AddVuzTake{.value = {.mediaRelativePath = "assets/vuz/take-2.m4a",
                                 .start = 900,
                                 .duration = 120,
                                 .includesWebcam = true,
                                 .sourceStart = 0,
                                 .latencyOffset = 0.05}});
    add(Op::RemoveVuzTake{.mediaRelativePath = "assets/vuz/take-1.m4a"});
    add(Op::SetBackgroundMusicStyle{.value = "cinematic"});
    add(Op::SetBackgroundMusicTrack{.value = std::nullopt});
    add(Op::SetBackgroundMusicVolume{.value = 0.3});
    // Switches are set to the opposite of what the project holds, here and in the rows further
    // down. A fixed true or false would become an edit that does nothing as soon as a default
    // changed.
    add(Op::SetSoundEffectsEnabled{.value = !p.soundEffectsSettings.enabled});
    add(Op::SetSoundEffectsMasterVolume{.value = 0.42});
    add(Op::SetSoundEffectCategoryEnabled{
        .category = SoundEffectCategory::click,
        .enabled = !p.soundEffectsSettings.settings(SoundEffectCategory::click).enabled});
    add(Op::SetSoundEffectCategoryVolume{.category = SoundEffectCategory::zoom, .volume = 0.33});

    // Export and output shape: 20 to 28
    const auto& exportSettings = p.exportSettings;
    // The same idea for choices: the row takes the usual value unless the project already has it,
    // and then takes another. With mp4 in place it asks for mov, and with anything else it asks
    // for mp4. The four rows after it work alike.
    add(Op::SetExportContainer{.value = exportSettings.container == TimelineExportContainer::mp4
                                            ? TimelineExportContainer::mov
                                            : TimelineExportContainer::mp4});
    add(Op::SetExportCodec{.value = exportSettings.codec == TimelineExportCodec::hevc
                                        ? TimelineExportCodec::h264
                                        : TimelineExportCodec::hevc});
    add(Op::SetExportFPS{.value = exportSettings.fps == TimelineExportFPS::fps30
                                      ? TimelineExportFPS::fps24
                                      : TimelineExportFPS::fps30});
    add(Op::SetExportQuality{.value = exportSettings.quality == TimelineExportQuality::medium
                                          ? TimelineExportQuality::low
                                          : TimelineExportQuality::medium});
    add(Op::SetExportResolutionPreset{.value = exportSettings.resolutionPreset ==
                                                       TimelineExportResolutionPreset::aspect1080p
                                                   ? TimelineExportResolutionPreset::aspect720p
                                                   : TimelineExportResolutionPreset::aspect1080p});
    add(Op::SetCustomExportResolution{.width = 1280, .height = 720});
    add(Op::SetExportSubtitleOptions{.burnsIn = !exportSettings.burnsInSubtitles,
                                     .writesSidecar = true});
    add(Op::SetOutputAspectPreset{.value = TimelineOutputAspectPreset::ratio9x16});
    add(Op::SetCustomOutputAspect{.width = 4, .height = 5});

    // Background: 29 to 54
    std::string pictureWallpaper;
    std::string proceduralWallpaper;
    // Finds the first picture wallpaper and the first procedural one in the list of presets. The
    // current preset is skipped, since choosing it again would change nothing.
    for (const auto& preset : TimelineWallpaperImagePreset::all()) {
        if (preset.id == background.wallpaperPresetID) continue;
        // A reference to whichever of the two strings this preset belongs to, so one test below
        // fills both and later presets leave the first find alone.
        std::string& slot = preset.proceduralPreset ? proceduralWallpaper : pictureWallpaper;
        if (slot.empty()) slot = preset.id;
    }
    std::string gradientPreset;
    // The same search for gradients: the first preset other than the current one wins, and the
    // emptiness check keeps later ones from replacing it.
    for (const auto& preset : TimelineBackgroundGradientPreset::all())
        if (preset.id != background.gradientPresetID && gradientPreset.empty())
            gradientPreset = preset.id;
    add(Op::SetBackgroundEnabled{.value = !background.isEnabled});
    add(Op::SetBackgroundMode{.value = background.mode == TimelineBackgroundMode::color
                                           ? TimelineBackgroundMode::gradient
                                           : TimelineBackgroundMode::color});
    add(Op::SetBackgroundWallpaperPreset{.value = pictureWallpaper});
    add(Op::ApplyProceduralWallpaperTemplate{.value = proceduralWallpaper});
    add(Op::SetProceduralWallpaperStyle{
        .value = background.proceduralWallpaperStyle == TimelineProceduralWallpaperStyle::wavyBands
                     ? TimelineProceduralWallpaperStyle::organicBlobs
                     : TimelineProceduralWallpaperStyle::wavyBands});
    add(Op::SetProceduralWallpaperColor{.index = 2, .color = color(0.9, 0.2, 0.3)});
    add(Op::SetProceduralWallpaperAnimated{.value = !background.proceduralWallpaperAnimated});
    add(Op::SetProceduralWallpaperAnimationSpeed{.value = 1.5});
    add(Op::SetBackgroundGradientPreset{.value = gradientPreset});
    add(Op::SetBackgroundSolidColor{.value = color(0.1, 0.2, 0.3)});
    add(Op::SetBackgroundGradient{.start = color(0.2, 0.1, 0.6), .end = color(0.9, 0.6, 0.2)});
    add(Op::SetBackgroundGradientType{.value =
                                          background.gradientType == TimelineGradientType::radial
                                              ? TimelineGradientType::linear
                                              : TimelineGradientType::radial});
    // Set relative to the current angle, so the value differs whatever the project starts with.
    // The font size, padding and corner rows of the subtitles do the same.
    add(Op::SetBackgroundGradientAngle{.value = background.gradientAngle + 30});
    add(Op::SetBackgroundGradientRadialCenter{.x = 0.3, .y = 0.7});
    add(Op::SetBackgroundGradientRadialInverted{.value = !background.gradientRadialInverted});
    // The three rows that follow all act on this one stop. That works because every row starts
    // from the same project, so the removal does not take the stop away from the others.
    const Uuid middleStop = background.gradientStops.at(1).id;
    add(Op::SetBackgroundGradientStopColor{.id = middleStop, .color = color(0.2, 0.8, 0.4)});
    add(Op::SetBackgroundGradientStopPosition{.id = middleStop, .position = 0.35});
    add(Op::RemoveBackgroundGradientStop{.id = middleStop});
    add(Op::SetBackgroundImageAssetPath{.value = "assets/background.png"});
    add(Op::SetBackgroundBlur{.value = 0.4});
    add(Op::SetBackgroundPadding{.value = 0.12});
    add(Op::SetBackgroundCornerRadius{.value = 0.05});
    add(Op::SetBackgroundShadow{.value = 0.6});
    add(Op::SetBackgroundShadowBlur{.value = 0.3});
    add(Op::SetBackgroundShadowAngle{.value = 210});
    // Picks a value on the other side of 0.5 from the current one: 0.6 leads to 0.2, while 0.5 or
    // less leads to 0.7. The distance changes by at least 0.2 either way.
    add(Op::SetBackgroundShadowDistance{.value = background.shadowDistance > 0.5 ? 0.2 : 0.7});

    // Redaction settings: 55 to 58
    add(Op::SetRedactionEnabled{.value = !p.redactionSettings.isEnabled});
    add(Op::SetRedactionStyle{.value = p.redactionSettings.style == TimelineRedactionStyle::blur
                                           ? TimelineRedactionStyle::pixelate
                                           : TimelineRedactionStyle::blur});
    add(Op::SetRedactionIntensity{.value = 0.55});
    add(Op::SetRedactionBleed{.value = 0.15});

    // Webcam picture-in-picture, keying and camera correction: 59 to 84
    add(Op::SetWebcamPipSize{.value = 0.22});
    add(Op::SetWebcamPipShape{.value = "roundedRect"});
    add(Op::SetWebcamPipCornerRadius{.value = 24});
    add(Op::SetWebcamPipPosition{.x = 0.85, .y = 0.8});
    add(Op::SetWebcamPipStrokeEnabled{.value = !p.webcamPipStrokeEnabled});
    add(Op::SetWebcamPipStrokeWidth{.value = 0.01});
    add(Op::SetWebcamPipStrokeOpacity{.value = 0.5});
    add(Op::SetWebcamPipStrokeColor{.value = color(1, 1, 1)});
    add(Op::SetWebcamPipShadowEnabled{.value = !p.webcamPipShadowEnabled});
    add(Op::SetWebcamPipShadowRadius{.value = 0.02});
    add(Op::SetWebcamPipShadowOpacity{.value = 0.5});
    add(Op::SetWebcamPipShadowOffset{.x = 0.01, .y = 0.02});
    add(Op::SetWebcamBackgroundMode{.value = TimelineWebcamBackgroundMode::blurred});
    add(Op::SetWebcamMatteMethod{.value = TimelineWebcamMatteMethod::greenScreen});
    add(Op::SetGreenScreenSettings{.value = {color(0, 0, 1), 0.5, 0.3, 0.12, 0.4}});
    add(Op::SetGreenScreenKeyColor{.value = color(0.1, 0.8, 0.2)});
    add(Op::SetGreenScreenStrength{.value = 0.7});
    add(Op::SetGreenScreenTolerance{.value = 0.35});
    add(Op::SetGreenScreenEdgeSoftness{.value = 0.2});
    add(Op::SetGreenScreenSpillReduction{.value = 0.5});
    add(Op::SetWebcamColorCorrectionSettings{.value = {0.05, 1.1, 1.2, 0.05}});
    add(Op::SetWebcamBrightness{.value = 0.15});
    add(Op::SetWebcamContrast{.value = 1.2});
    add(Op::SetWebcamSaturation{.value = 0.8});
    add(Op::SetWebcamTemperature{.value = -0.1});
    add(Op::SetWebcamCrop{.value = {0.05, 0.05, 0.05, 0.1}});

    // Selection and clips: 85 to 98
    add(Op::SelectTimelineItem{.value = Item::clip(screen.at(3))});
    add(Op::ToggleTimelineItemSelection{.value = Item::annotation(at(annotations, 10).id)});
    // Four items from different lanes, all within clip 2 (1200 to 1800): zoom 40 starts at 1210,
    // subtitle 300 at 1200 and annotation 20 at 1220.
    add(Op::SelectTimelineItems{.value = {Item::clip(screen.at(2)),
                                          Item::zoomSegment(at(zooms, 40).id),
                                          Item::subtitleSegment(at(subtitles, 300).id),
                                          Item::annotation(at(annotations, 20).id)}});
    // A zoom segment and a gap of the zoom lane among them: the later segments move, with their
    // camera targets.
    add(Op::DeleteSelectedTimelineItems{.mode = TimelineDeleteMode::ripple},
        {Op::SelectTimelineItems{.value = {Item::clip(screen.at(2)),
                                           Item::annotation(at(annotations, 40).id),
                                           Item::zoomSegment(at(zooms, 60).id),
                                           Item::gap({TimelineGapLane::zoomSegment, std::nullopt,
                                                      at(zooms, 80).end, at(zooms, 81).start})}}});
    add(Op::SelectClip{.value = screen.at(4)});
    // Trims the front of clip 3 from 1800 to 1802 and repeats its present end, 2400, since the
    // mode moves the start alone.
    add(Op::SetClipRange{.id = screen.at(3),
                         .start = 1802,
                         .end = 2400,
                         .snap = true,
                         .mode = TimelineClipEditMode::trimStart});
    // This time falls inside clip 4 of the screen, camera and microphone tracks at once, so there
    // are three clips to split. The music and the take have ended long before.
    add(Op::SplitAllClips{.at = 2712.4});
    add(Op::SplitClip{.id = screen.at(1), .at = 901.7, .mode = TimelineSplitMode::blade});
    // Clips 0 and 1 touch on the timeline and also in the source, where one ends at 600 and the
    // other starts. The clips on either side of 1200 would not do, as a minute of source is
    // missing between them.
    add(Op::MergeAdjacentClips{.leftID = screen.at(0), .rightID = screen.at(1)});
    // The operation names no clip, so the setup has to select one first. Clip 4 is also the
    // trailing side of the dissolve, which brings a transition into the deletion.
    add(Op::DeleteSelectedClip{.mode = TimelineDeleteMode::ripple},
        {Op::SelectClip{.value = screen.at(4)}});
    add(Op::DuplicateClip{.id = screen.at(5)});
    // The clip shows 600 s of source, which takes 300 s at double speed, and it is the leading
    // side of the dissolve as well.
    add(Op::SetClipSpeed{.id = screen.at(3), .speed = 2});
    // The time lies inside screen clip 3, 305.3 s after its start, so the held frame has picture
    // on both sides.
    add(Op::InsertFrameHold{.trackID = "screen", .at = 2105.3, .duration = 2});
    add(Op::SetRippleOnSpeedChange{.value = !p.rippleOnSpeedChange});

    // Transitions and track visibility: 99 to 106
    TimelineClipTransition transition = p.clipTransitions.at(0);
    // The seam between clips 1 and 2, which has no transition yet. The seam at 2400 already
    // carries the dissolve.
    add(Op::AddClipTransition{.seamTime = 1200});
    // Works on a copy that keeps the id and both clip ids, so the update finds the dissolve it is
    // to replace. The copy is changed after the row above is built and before the row that uses
    // it.
    transition.kind = TimelineClipTransitionKind::slide;
    transition.duration = 0.6;
    add(Op::UpdateClipTransition{.value = transition});
    add(Op::SelectClipTransition{.value = transition.id});
    add(Op::DeleteClipTransition{.id = transition.id});
    // Goes to the end that the project leaves empty, while the select and delete rows below act on
    // the intro it has.
    TimelineBoundaryTransition outro;
    outro.edge = TimelineBoundaryTransitionEdge::outro;
    outro.kind = TimelineClipTransitionKind::dipColor;
    outro.duration = 1;
    outro.color = color(0, 0, 0);
    outro.intensity = 1;
    add(Op::SetBoundaryTransition{.value = outro});
    add(Op::SelectBoundaryTransition{.value = TimelineBoundaryTransitionEdge::intro});
    add(Op::DeleteBoundaryTransition{.edge = TimelineBoundaryTransitionEdge::intro});
    add(Op::ToggleTrackVisibility{.id = "webcam"});

    // Zoom segments and camera keyframes: 107 to 125
    add(Op::AddZoomSegment{.at = 1815, .source = "manual"});
    // Both ends move by 1 s, from 1210 to 1214 on to 1211 to 1215. As the length is kept, the
    // sweep expects the camera targets to move by the same second. The rows from here on take a
    // segment each, 40 to 57.
    add(Op::SetZoomSegmentRange{.id = at(zooms, 40).id,
                                .start = at(zooms, 40).start + 1,
                                .end = at(zooms, 40).end + 1,
                                .mode = TimelineClipEditMode::move});
    add(Op::UpdateZoomSegmentRegion{.id = at(zooms, 41).id, .region = {0.2, 0.2, 0.5, 0.5}});
    add(Op::UpdateZoomSegmentInterpolation{.id = at(zooms, 42).id,
                                           .interpolation = TimelineInterpolation::linear});
    add(Op::SetZoomSegmentManualCenter{.id = at(zooms, 43).id, .x = 0.4, .y = 0.6});
    add(Op::SetZoomSegmentRampStyle{.id = at(zooms, 44).id,
                                    .style = TimelineZoomRampStyle::pushIn});
    add(Op::SetZoomSegmentCurve{.id = at(zooms, 45).id, .curve = TimelineZoomCurve::spring});
    add(Op::SetZoomSegmentTransitionDuration{.id = at(zooms, 46).id, .duration = 0.7});
    add(Op::SetZoomSegmentTextClarity{.id = at(zooms, 47).id, .enabled = true});
    // Placed 2 s into the segment, halfway between the existing targets at 1 s and 3 s, so the new
    // one has to be put between them.
    add(Op::AddZoomCameraKeyframe{.segmentID = at(zooms, 48).id, .t = at(zooms, 48).start + 2});
    // Moves the first target from 1 s to 1.5 s after the start, so it stays ahead of the second
    // one at 3 s.
    add(Op::MoveZoomCameraKeyframe{.segmentID = at(zooms, 49).id,
                                   .id = at(zooms, 49).cameraPath.at(0).id,
                                   .t = at(zooms, 49).start + 1.5});
    add(Op::UpdateZoomCameraKeyframeRegion{.segmentID = at(zooms, 50).id,
                                           .id = at(zooms, 50).cameraPath.at(1).id,
                                           .region = {0.3, 0.3, 0.4, 0.4}});
    add(Op::SetZoomCameraKeyframeEase{
        .segmentID = at(zooms, 51).id, .id = at(zooms, 51).cameraPath.at(1).id, .duration = 0.5});
    add(Op::SetZoomCameraKeyframeCurve{.segmentID = at(zooms, 52).id,
                                       .id = at(zooms, 52).cameraPath.at(0).id,
                                       .curve = TimelineZoomCurve::snappy});
    add(Op::DeleteZoomCameraKeyframe{.segmentID = at(zooms, 53).id,
                                     .id = at(zooms, 53).cameraPath.at(0).id});
    add(Op::SelectZoomSegment{.value = at(zooms, 54).id});
    add(Op::DeleteZoomSegment{.id = at(zooms, 55).id});
    add(Op::DuplicateZoomSegment{.id = at(zooms, 56).id});
    // Cuts the 4 s segment in the middle, with one camera target in each half.
    add(Op::SplitZoomSegment{.id = at(zooms, 57).id, .at = at(zooms, 57).start + 2});

    // 3D punch segments: 126 to 137
    add(Op::AddPunch3DSegment{.at = 1500, .style = TimelinePunch3DStyle::tiltLeft});
    // Lengthens punch 5 from 820 to 822 into 820 to 823.5. The start is passed unchanged, as the
    // mode trims the end.
    add(Op::SetPunch3DSegmentRange{.id = at(punches, 5).id,
                                   .start = at(punches, 5).start,
                                   .end = at(punches, 5).end + 1.5,
                                   .mode = TimelineClipEditMode::trimEnd});
    add(Op::UpdatePunch3DSegmentStyle{.id = at(punches, 6).id,
                                      .style = TimelinePunch3DStyle::parallax});
    add(Op::UpdatePunch3DSegmentIntensity{.id = at(punches, 7).id, .intensity = 0.9});
    add(Op::UpdatePunch3DSegmentEntryDuration{.id = at(punches, 8).id, .duration = 0.3});
    add(Op::UpdatePunch3DSegmentExitDuration{.id = at(punches, 9).id, .duration = 0.3});
    add(Op::UpdatePunch3DSegmentPerspective{.id = at(punches, 10).id, .perspective = 2000});
    add(Op::UpdatePunch3DSegmentLateralOffset{.id = at(punches, 11).id, .offset = 0.1});
    add(Op::UpdatePunch3DSegmentInterpolation{.id = at(punches, 12).id,
                                              .interpolation = TimelineInterpolation::linear});
    add(Op::SelectPunch3DSegment{.value = at(punches, 13).id});
    add(Op::DeletePunch3DSegment{.id = at(punches, 14).id});
    add(Op::DuplicatePunch3DSegment{.id = at(punches, 15).id});

    // Zoom keyframes: 138 to 144
    add(Op::AddZoomKeyframe{.value = 1234.5});
    // Moves the keyframe from 945 to 947, far from its neighbours at 855 and 1035, so its place in
    // the lane does not change.
    add(Op::MoveZoomKeyframe{.id = at(keyframes, 10).id, .t = at(keyframes, 10).t + 2});
    add(Op::UpdateZoomKeyframeRegion{.id = at(keyframes, 11).id, .region = {0.1, 0.1, 0.6, 0.6}});
    add(Op::UpdateZoomInterpolation{.id = at(keyframes, 12).id,
                                    .interpolation = TimelineInterpolation::linear});
    add(Op::SelectZoomKeyframe{.value = at(keyframes, 13).id});
    add(Op::DeleteZoomKeyframe{.id = at(keyframes, 14).id});
    add(Op::DuplicateZoomKeyframe{.id = at(keyframes, 15).id});

    // Cursor and zoom settings, cursor visibility: 145 to 152
    TimelineCursorSettings cursor = p.cursorSettings;
    cursor.cursorScale += 0.4;
    add(Op::SetCursorSettings{.value = cursor});
    // Names one field and leaves the others at their defaults, so this row replaces the zoom
    // settings as a whole and is not an edit of the project's present ones.
    add(Op::SetZoomSettings{.value = {.transitionDuration = 0.8}});
    add(Op::AddCursorVisibilitySegment{.start = 1000, .end = 1010, .hidesCursor = true});
    add(Op::SetCursorVisibilitySegmentRange{.id = at(visibility, 5).id,
                                            .start = at(visibility, 5).start,
                                            .end = at(visibility, 5).end + 4,
                                            .mode = TimelineClipEditMode::trimEnd});
    add(Op::UpdateCursorVisibilitySegment{.id = at(visibility, 6).id,
                                          .hidesCursor = !at(visibility, 6).hidesCursor});
    add(Op::SelectCursorVisibilitySegment{.value = at(visibility, 7).id});
    add(Op::DeleteCursorVisibilitySegment{.id = at(visibility, 8).id});
    // Splits the range from 1110 to 1118 at 1114, into two halves of 4 s.
    add(Op::SplitCursorVisibilitySegment{.id = at(visibility, 9).id,
                                         .at = at(visibility, 9).start + 4});

    // Annotations and annotation presets: 153 to 163
    add(Op::AddAnnotation{.value = titleCard(1630, 1634, "A new step")});
    TimelineAnnotation edited = at(annotations, 11);
    // Changes the text inside the copied style and leaves the id alone, so the update finds
    // annotation 11. std::get throws if the annotation is not a title card.
    std::get<TitleCardStyle>(edited.kind.value).text = "Renamed step";
    add(Op::UpdateAnnotation{.value = edited});
    add(Op::DeleteAnnotation{.id = at(annotations, 12).id});
    add(Op::DuplicateAnnotation{.id = at(annotations, 13).id});
    add(Op::SelectAnnotation{.value = at(annotations, 14).id});
    add(Op::SetAnnotationRange{.id = at(annotations, 15).id,
                               .start = at(annotations, 15).startTime + 2,
                               .end = at(annotations, 15).endTime + 2,
                               .mode = TimelineClipEditMode::move});
    add(Op::AddAnnotationPreset{.value = titleCardPreset("Bold", 56, 7.4e8)});
    // Takes the rename from a copy with its id kept. The new date is later than that of any preset
    // in the project, so the row also shows whether the lane is still in its kept order after an
    // update.
    TimelineAnnotationPreset renamed = p.annotationPresets.at(2);
    renamed.name = "Quieter";
    renamed.updatedAt = Date{7.5e8};
    add(Op::UpdateAnnotationPreset{.value = renamed});
    add(Op::DeleteAnnotationPreset{.id = p.annotationPresets.at(1).id});
    add(Op::SetDefaultAnnotationPreset{.category = TimelineAnnotationPresetCategory::titleCard,
                                       .presetID = titlePreset->id});
    add(Op::ApplyAnnotationPreset{.annotationID = at(annotations, 16).id,
                                  .presetID = titlePreset->id});

    // Images on the overlays lane: 164 to 171
    TimelineVisualAssetLibraryItem libraryItem = p.visualAssetLibrary.at(0);
    // The copy of item 0 needs an id of its own, or the library would hold two items with the same
    // one. The content type and pixel size are kept from the original.
    libraryItem.id = Uuid::random();
    libraryItem.originalFilename = "diagram.png";
    libraryItem.relativePath = "assets/visual-asset-diagram.png";
    libraryItem.importedAt = Date{7.6e8};
    add(Op::AddVisualAssetLibraryItem{.value = libraryItem});
    add(Op::DeleteVisualAssetLibraryItem{.id = p.visualAssetLibrary.at(1).id});
    // Starts from image 0 to inherit a valid library reference, then gets a new id and a free
    // stretch of the lane, from 1720 to 1726.
    TimelineVisualAsset placed = at(assets, 0);
    placed.id = Uuid::random();
    placed.startTime = 1720;
    placed.endTime = 1726;
    add(Op::AddVisualAsset{.value = placed});
    TimelineVisualAsset moved = at(assets, 3);
    moved.frame = {0.05, 0.7, 0.2, 0.2};
    add(Op::UpdateVisualAsset{.value = moved});
    add(Op::DeleteVisualAsset{.id = at(assets, 4).id});
    add(Op::DuplicateVisualAsset{.id = at(assets, 5).id});
    add(Op::SelectVisualAsset{.value = at(assets, 6).id});
    // Moves the start of image 7 a second earlier, from 1150 to 1149, and keeps the end. The image
    // before it ends at 1006, so there is room.
    add(Op::SetVisualAssetRange{.id = at(assets, 7).id,
                                .start = at(assets, 7).startTime - 1,
                                .end = at(assets, 7).endTime,
                                .mode = TimelineClipEditMode::trimStart});

    // Subtitles, transcript, suggestions and their selection: 172 to 187. The list cases get
    // what a new transcription or scan hands over: every item anew.
    std::vector<TimelineSubtitleSegment> retranscribed = subtitles.toVector();
    for (auto& s : retranscribed) {
        s.id = Uuid::random();
        // The text is altered along with the ids, so all 900 cues differ in what they say as well.
        s.text += ".";
    }
    add(Op::SetSubtitleSegments{.value = std::move(retranscribed)});
    std::vector<TimelineTranscriptWord> words = p.transcriptWords.toVector();
    for (auto& w : words) w.id = Uuid::random();
    add(Op::SetTranscriptWords{.value = std::move(words)});
    // This list is a plain vector in the project and is copied directly, where the lanes around it
    // need toVector(). Start and end shift by the same 5 s, so the lengths stay as they were.
    std::vector<TimelineAutoEditSuggestion> suggestions = p.autoEditSuggestions;
    for (auto& s : suggestions) {
        s.id = Uuid::random();
        s.start += 5;
        s.end += 5;
    }
    add(Op::SetAutoEditSuggestions{.value = std::move(suggestions)});
    std::vector<TimelineRedactionDetection> rescanned = p.redactionDetections.toVector();
    // The new detection is appended last although it starts at 1745 and others start as late as
    // 3515, so this list arrives out of time order.
    rescanned.push_back(redaction(1745, 1751, TimelineRedactionOrigin::ocr, 60));
    add(Op::SetRedactionDetections{.value = std::move(rescanned)});
    std::vector<TimelineTextReplacementOverlay> retracked = replacements.toVector();
    retracked.push_back(textReplacement(1755, 1761, 60));
    add(Op::SetTextReplacementOverlays{.value = std::move(retracked)});
    // Lies within cue 250, which runs from 1000 to 1003.6, so the added line overlaps a cue that
    // is already there.
    add(Op::AddSubtitleSegment{.start = 1001, .end = 1003.5, .text = "An added line"});
    add(Op::UpdateSubtitleSegmentText{.id = at(subtitles, 100).id, .text = "Corrected words"});
    // Shortens cue 101 from 404 to 407.6 so that it ends at 407.1.
    add(Op::UpdateSubtitleSegmentRange{.id = at(subtitles, 101).id,
                                       .start = at(subtitles, 101).start,
                                       .end = at(subtitles, 101).end - 0.5,
                                       .mode = TimelineClipEditMode::trimEnd});
    add(Op::DeleteSubtitleSegment{.id = at(subtitles, 102).id});
    add(Op::SelectSubtitleSegment{.value = at(subtitles, 103).id});
    add(Op::SelectAutoEditSuggestion{.value = p.autoEditSuggestions.at(3).id});
    add(Op::SelectRedactionDetection{.value = scanned.at(3).id});
    add(Op::SelectTextReplacementOverlay{.value = at(replacements, 3).id});
    // IDE events have no id in this table and are picked by their signature. Index 100 exists only
    // if more than 100 events were made: a density of 0.05 gives 150, while 0.03 would give 90.
    add(Op::SelectIDEEvent{.value = p.ideEvents[100].selectionSignature()});
    // Suggestion 0 is a cut of 3 s inside the first screen clip.
    add(Op::ApplyAutoEditSuggestion{.id = p.autoEditSuggestions.at(0).id});
    // Suggestion 5 is a zoom, from 510 to 515, so this row and the one above cover two different
    // kinds.
    add(Op::DismissAutoEditSuggestion{.id = p.autoEditSuggestions.at(5).id});

    // Chapters and the agent clock: 188 to 191
    add(Op::AddChapter{.value = {Uuid::random(), 1700, "Deep dive"}});
    // Copies the chapter at 900 s and changes the title alone, so the id still matches. The row
    // after it deletes the next chapter, at 1200 s.
    TimelineChapter chapter = p.chapters[3];
    chapter.title = "Set-up";
    add(Op::UpdateChapter{.value = chapter});
    add(Op::DeleteChapter{.id = p.chapters[4].id});
    // Shifts the agent lane against the picture on purpose, which is why the sweep leaves this
    // case out of its check that recorded items follow their frames.
    add(Op::SetAgentClockOffset{.value = 1.5});

    // Privacy items and watermark: 192 to 209
    add(Op::DismissRedactionDetection{.id = scanned.at(2).id});
    TimelineRedactionDetection drawnNow =
        redaction(1770, 1770.1, TimelineRedactionOrigin::manual, 2);
    // Keeps the first sample alone, as a region just drawn has not been tracked yet. The new list
    // is built in full before it replaces the old one, so reading samples[0] here is in order.
    drawnNow.samples = std::vector<TimelineRedactionSample>{drawnNow.samples[0]};
    add(Op::InsertManualRedaction{.value = drawnNow});
    // The result of tracking drawn region 0 for longer: 330 to 339 in place of 335, with 150
    // samples in place of 30. It has a fresh id, so the row passes the id of the region to replace
    // beside it.
    TimelineRedactionDetection trackedResult =
        redaction(drawn.at(0).start, drawn.at(0).end + 4, TimelineRedactionOrigin::manual, 150);
    add(Op::ReplaceRedactionDetection{.id = drawn.at(0).id, .detection = trackedResult});
    add(Op::DeleteRedactionDetection{.id = scanned.at(6).id});
    add(Op::SetRedactionUserLabel{.id = scanned.at(7).id, .label = "Password"});
    // Lasts 0.1 s and has one sample, at 1780, so it takes the branch of trackedSamples that
    // avoids dividing by zero.
    add(Op::InsertTextReplacementOverlay{.value = textReplacement(1780, 1780.1, 1)});
    // Covers the same 420 to 426 as the overlay it replaces, but with 150 samples in place of 60,
    // so the range stays and the track changes.
    TimelineTextReplacementOverlay retrackedOverlay =
        textReplacement(at(replacements, 1).start, at(replacements, 1).end, 150);
    add(Op::ReplaceTextReplacementOverlay{.id = at(replacements, 1).id,
                                          .overlay = retrackedOverlay});
    add(Op::DeleteTextReplacementOverlay{.id = at(replacements, 2).id});
    add(Op::SetTextReplacementUserLabel{.id = at(replacements, 4).id, .label = "Email"});
    add(Op::SetTextReplacementReplacementText{.id = at(replacements, 5).id,
                                              .text = "someone@example.org"});
    TimelineTextReplacementStyleOverrides overrides;
    overrides.fontSize = 18;
    overrides.textColor = color(0.9, 0.9, 0.9);
    add(Op::SetTextReplacementStyleOverrides{.id = at(replacements, 6).id, .overrides = overrides});
    add(Op::SetWatermarkSettings{
        .value = {true, "assets/logo.png", TimelineNormalizedRect{0.75, 0.05, 0.2, 0.1}, 0.6}});
    add(Op::SetWatermarkEnabled{.value = !p.watermarkSettings.isEnabled});
    add(Op::SetWatermarkImageAssetPath{.value = "assets/logo.png"});
    add(Op::SetWatermarkFrame{.value = {0.05, 0.05, 0.2, 0.1}});
    add(Op::SetWatermarkOpacity{.value = 0.5});
    // Widens overlay 7 by 1 s at both ends, from 2220 to 2226 out to 2219 to 2227. Its samples
    // cover the old range alone, so the new ends lie beyond the tracked part.
    add(Op::TrimTextReplacement{.id = at(replacements, 7).id,
                                .start = at(replacements, 7).start - 1,
                                .end = at(replacements, 7).end + 1});
    // Moves the start of drawn region 1 from 930 to 930.5. Its samples lie about 0.17 s apart, so
    // the first three fall before the new start.
    add(Op::TrimManualRedaction{
        .id = drawn.at(1).id, .start = drawn.at(1).start + 0.5, .end = drawn.at(1).end});

    // Subtitle style and keystroke overlay: 210 to 231
    add(Op::SetSubtitleFontFamily{.value = subtitleStyle.fontFamily ==
                                                   TimelineTextReplacementFontFamily::rounded
                                               ? TimelineTextReplacementFontFamily::serif
                                               : TimelineTextReplacementFontFamily::rounded});
    add(Op::SetSubtitleFontSize{.value = subtitleStyle.fontSize + 4});
    // Goes to heavy if the weight is already bold, and to bold from anything else, so the weight
    // changes either way.
    add(Op::SetSubtitleFontWeight{.value = subtitleStyle.fontWeight == "bold" ? "heavy" : "bold"});
    add(Op::SetSubtitleTextColor{.value = color(1, 0.9, 0.2)});
    add(Op::SetSubtitleBackgroundEnabled{.value = !subtitleStyle.backgroundEnabled});
    add(Op::SetSubtitleBackgroundColor{.value = color(0.1, 0.1, 0.3)});
    add(Op::SetSubtitleBackgroundOpacity{.value = 0.4});
    add(Op::SetSubtitlePosition{.value = subtitleStyle.position == SubtitlePosition::top
                                             ? SubtitlePosition::center
                                             : SubtitlePosition::top});
    add(Op::SetSubtitleVerticalOffset{.value = 0.05});
    add(Op::SetSubtitleBackgroundPadding{.value = subtitleStyle.backgroundPadding + 2});
    add(Op::SetSubtitleCornerRadius{.value = subtitleStyle.cornerRadius + 2});
    add(Op::SetSubtitleMaxWidth{.value = 0.7});
    add(Op::SetSubtitleStrokeEnabled{.value = !subtitleStyle.strokeEnabled});
    add(Op::SetSubtitleStrokeColor{.value = color(0.2, 0.2, 0.2)});
    add(Op::SetSubtitleStrokeWidth{.value = 2});
    add(Op::SetSubtitleShadowEnabled{.value = !subtitleStyle.shadowEnabled});
    add(Op::SetSubtitleShadowColor{.value = color(0.1, 0, 0.2)});
    add(Op::SetSubtitleShadowRadius{.value = subtitleStyle.shadowRadius + 2});
    add(Op::SetSubtitleShadowOpacity{.value = 0.3});
    add(Op::SetSubtitleShadowOffset{.x = 2, .y = 5});
    add(Op::ApplySubtitleStylePreset{.value = TimelineSubtitleStylePreset::bold});
    // Copies the present settings and changes two of them, so the remaining fields go back in as
    // they were.
    TimelineKeyboardOverlaySettings keys = p.keyboardOverlaySettings;
    keys.isEnabled = !keys.isEnabled;
    keys.scale = 1.2;
    add(Op::SetKeyboardOverlaySettings{.value = keys});

    // Webcam layout lane: 232 to 239
    add(Op::SetWebcamLayoutEnabled{.value = !p.webcamLayoutEnabled});
    add(Op::AddWebcamLayoutSegment{.at = 1750});
    // Moves the segment by 5 s, from 950 to 970 on to 955 to 975, with its length kept. The next
    // one starts at 1250, so nothing is in the way.
    add(Op::SetWebcamLayoutSegmentRange{.id = at(layouts, 3).id,
                                        .start = at(layouts, 3).start + 5,
                                        .end = at(layouts, 3).end + 5,
                                        .mode = TimelineClipEditMode::move});
    // A copy with the id kept, resized from 0.25 to 0.35.
    TimelineWebcamLayoutSegment resized = at(layouts, 4);
    resized.size = 0.35;
    add(Op::UpdateWebcamLayoutSegment{.value = resized});
    add(Op::SelectWebcamLayoutSegment{.value = at(layouts, 5).id});
    add(Op::DeleteWebcamLayoutSegment{.id = at(layouts, 6).id});
    add(Op::DuplicateWebcamLayoutSegment{.id = at(layouts, 7).id});
    // Splits the segment from 2450 to 2470 in the middle, at 2460.
    add(Op::SplitWebcamLayoutSegment{.id = at(layouts, 8).id, .at = at(layouts, 8).start + 10});

    // Cases without payload: 240 to 250
    add(Op::RandomizeProceduralWallpaperColors{});
    add(Op::RegenerateProceduralWallpaperSeed{});
    add(Op::AddBackgroundGradientStop{});
    // This reset and the next act on the strength of 0.6 and the brightness of 0.1 that
    // editedHourProject sets.
    add(Op::ResetGreenScreenSettings{});
    add(Op::ResetWebcamColorCorrection{});
    // The setup selects three items first, so that there is a selection to clear.
    add(Op::ClearTimelineSelection{},
        {Op::SelectTimelineItems{.value = {Item::clip(screen.at(2)),
                                           Item::zoomSegment(at(zooms, 40).id),
                                           Item::subtitleSegment(at(subtitles, 300).id)}}});
    // The playhead (1805.25) lies inside screen clip 3.
    add(Op::SplitSelectedClipAtPlayhead{}, {Op::SelectClip{.value = screen.at(3)}});
    // Needs no selection: the playhead at 1805.25 lies in the fourth clip of the screen, camera
    // and microphone tracks, so all three have a clip to split.
    add(Op::SplitAllClipsAtPlayhead{});
    add(Op::ToggleRedactionsLaneCollapsed{});
    add(Op::ToggleOverlaysLaneCollapsed{});
    add(Op::ApplyShortsTemplate{});
    return cases;
}

}  // namespace vexelo::editcases
