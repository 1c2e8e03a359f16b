// The undo history of ripple cuts on a ten-minute project as it stands after editing: hundreds of
// clips on the screen, camera and microphone tracks (the recording was cut into pieces), zooms,
// overlays, subtitles, privacy items and the recorded lanes of a real recording. 200 ripple cuts
// through the store, each one undo step: the memory the 200 snapshots hold against one project
// measured in the same run (goal at most 1.5x), and the time of each cut (goal p90 at most 1 ms).
// The cuts fall at uneven places and lengths, so no time comes out round.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

// In seconds. The track pieces and the recorded events scale with it, but the loops with fixed
// spacing further down (20 × 30 s, 60 × 10 s, 150 × 4 s) are laid out for 600, so changing it
// alone leaves those lists covering a different span.
constexpr double length = 600;

// Bytes the allocator has handed out and not got back, mapped blocks included.
std::size_t heapInUse() {
    // uordblks covers the blocks handed out from the arenas, and hblkhd the large blocks that
    // malloc maps on their own. Without the second term, a long list that got its own mapping
    // would not show in the differences taken below.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A fixed sequence in 0…1, so every run cuts the same places.
struct Sequence {
    // Each new Sequence starts from this same state, so the draws depend only on how many were
    // made before.
    unsigned long long state = 0x9e3779b97f4a7c15ull;
    double next() {
        // The unsigned product wraps modulo 2^64, which is part of the generator and well defined.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the upper 53 bits, as many as a double holds exactly, so the division by
        // 2^53 gives at least 0 and stays below 1.
        return double(state >> 11) / double(1ull << 53);
    }
};

TimelineTrack track(std::string id, TimelineTrackKind kind,
                    std::optional<std::string> source = std::nullopt) {
    return TimelineTrack{std::move(id), kind, std::move(source), true, true, true, std::nullopt};
}

// The region drifts right by 0.001 a sample, so no two samples of a detection are alike: sample 0
// stands at x = 0.1 and sample 59 at 0.159.
TimelineRedactionSample sampleAt(double t, std::size_t i) {
    TimelineRedactionSample s;
    s.t = t;
    s.region = {0.1 + 0.001 * double(i), 0.2, 0.3, 0.05};
    s.source = TimelineRedactionSampleSource::tracked;
    return s;
}

TimelineProject tenMinuteEditedProject() {
    // Lists that are not assigned or cleared below keep what this call put in them, and the
    // push_back loops add to that.
    TimelineProject p = makeNewRecordingProject(bench::recordingOfHours(length / 3600));
    p.packageURL = "/tmp/bench.vexelo";
    p.mediaURL = "/tmp/bench.vexelo/recording.mov";
    p.tracks = {track("screen", TimelineTrackKind::screencast, "Display"),
                track("zoom", TimelineTrackKind::zoom),
                track("overlays", TimelineTrackKind::overlays),
                track("redactions", TimelineTrackKind::redactions),
                track("webcam", TimelineTrackKind::webcam, "Camera"),
                track("microphone", TimelineTrackKind::audio, "Microphone"),
                track("music", TimelineTrackKind::audio, "Music"),
                track("subtitles", TimelineTrackKind::subtitles),
                track("cursor", TimelineTrackKind::cursor),
                track("keystrokes", TimelineTrackKind::keystrokes)};
    sortTracksByLaneOrder(p.tracks);

    // 150 pieces a track, 4 s each, kept from a longer source with a second cut between pieces.
    Sequence random;
    // Emptied first, so that the project ends up with exactly the 450 pieces and the one music
    // clip added here.
    p.trackClips.clear();
    constexpr int pieces = 150;
    for (const char* trackID : {"screen", "webcam", "microphone"})
        for (int i = 0; i < pieces; ++i) {
            TimelineTrackClip c;
            c.id = Uuid::random();
            c.trackID = trackID;
            // A piece's end and the next one's start come from the same expression, so they are
            // the same double and the pieces meet without a gap or an overlap.
            c.start = length * i / pieces;
            c.end = length * (i + 1) / pieces;
            // Each piece starts one more second later in its source than on the timeline. Piece 2
            // reads source 10…14 and piece 3, at 12 on the timeline, reads 15…19, so the second
            // between them is skipped. The last piece ends at 749 in the source.
            c.sourceStart = c.start + i * 1.0;
            c.sourceEnd = c.sourceStart + (c.end - c.start);
            p.trackClips.push_back(c);
        }
    TimelineTrackClip music;
    music.id = Uuid::random();
    music.trackID = "music";
    music.end = music.sourceEnd = 180;
    music.mediaRelativePath = "assets/media/music.m4a";
    p.trackClips.push_back(music);
    sortTrackClips(p);
    for (int k = 0; k < 20; ++k) {
        TimelineClipTransition dissolve;
        dissolve.id = Uuid::random();
        dissolve.trackID = "screen";
        // Clips are picked by their index after the sort, so the order sortTrackClips leaves
        // decides which ids are joined. The last pass reads indices 133 and 134 of the 451 clips.
        dissolve.leadingClipID = p.trackClips[std::size_t(7 * k)].id;
        dissolve.trailingClipID = p.trackClips[std::size_t(7 * k + 1)].id;
        dissolve.duration = 0.4;
        p.clipTransitions.push_back(dissolve);
    }

    p.contextEvents =
        bench::spreadOver<TimelineContextEvent>(length, 40, [](std::size_t i, double t) {
            TimelineContextEvent e;
            e.id = Uuid::random();
            e.t = t;
            e.appName = i % 2 ? "Editor" : "Terminal";
            return e;
        });
    p.ideEvents =
        bench::spreadOver<IDERecordedEventPayload>(length, 500, [](std::size_t i, double t) {
            IDERecordedEventPayload e;
            e.t = t;
            e.type = i % 4 ? "cursorMove" : "selection";
            e.file = "/src/module" + std::to_string(i % 17) + ".cpp";
            return e;
        });
    p.browserEvents =
        bench::spreadOver<BrowserRecordedEventPayload>(length, 100, [](std::size_t, double t) {
            BrowserRecordedEventPayload e;
            e.source = "vexel.chrome";
            e.type = "event";
            e.eventType = "click";
            e.t = t;
            return e;
        });
    p.agentEvents = bench::spreadOver<AgentSessionEvent>(length, 200, [](std::size_t i, double t) {
        AgentSessionEvent e;
        e.id = Uuid::random();
        e.t = t;
        e.endT = t + 2;
        e.label = "Bash";
        e.sourceUUID = "tool-" + std::to_string(i);
        return e;
    });

    for (int k = 0; k < 20; ++k) {
        TimelineZoomKeyframe keyframe;
        keyframe.id = Uuid::random();
        keyframe.t = 30.0 * k + 15.3;
        keyframe.region = {0.25, 0.25, 0.5, 0.5};
        p.zoomKeyframes.push_back(keyframe);
    }
    for (int k = 0; k < 60; ++k) {
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        // Segments last 4 s and start 10 s apart, so they never overlap: 2.7…6.7, then 12.7…16.7,
        // up to 592.7…596.7.
        zoom.start = 10.0 * k + 2.7;
        zoom.end = zoom.start + 4;
        zoom.region = {0.25, 0.25, 0.5, 0.5};
        // Each segment owns a list of its own, with both targets inside the segment's time.
        zoom.cameraPath = {
            TimelineZoomCameraPathTarget{Uuid::random(), zoom.start + 1, {0.1, 0.1, 0.5, 0.5}},
            TimelineZoomCameraPathTarget{Uuid::random(), zoom.start + 3, {0.4, 0.4, 0.5, 0.5}}};
        p.zoomSegments.push_back(zoom);
    }
    for (int k = 0; k < 12; ++k) {
        TimelinePunch3DSegment punch;
        punch.id = Uuid::random();
        punch.start = 50.0 * k + 21.1;
        punch.end = punch.start + 2;
        p.punch3DSegments.push_back(punch);
    }
    for (int k = 0; k < 15; ++k)
        p.cursorVisibilitySegments.push_back(
            {Uuid::random(), 40.0 * k + 11.9, 40.0 * k + 17.2, k % 2 == 0});
    for (int k = 0; k < 40; ++k) {
        TimelineAnnotation a;
        a.id = Uuid::random();
        a.kind.value = TitleCardStyle{.text = "Step " + std::to_string(k), .fontSize = 48};
        a.startTime = 15.0 * k + 3.4;
        a.endTime = a.startTime + 4;
        p.annotations.push_back(a);
    }
    for (int k = 0; k < 12; ++k) {
        TimelineVisualAsset asset;
        asset.id = Uuid::random();
        asset.startTime = 50.0 * k + 33.3;
        asset.endTime = asset.startTime + 6;
        p.visualAssets.push_back(asset);
    }
    for (int k = 0; k < 8; ++k)
        p.chapters.push_back({Uuid::random(), 75.0 * k, "Chapter " + std::to_string(k + 1)});
    // A cue every 4 s, ten words each.
    for (int k = 0; k < 150; ++k) {
        const double start = 4.0 * k;
        std::string text;
        for (int j = 0; j < 10; ++j) {
            // The words run on from cue to cue and start over after 97: cue 9 holds word90 to
            // word96, then word0 to word2.
            const std::string word = "word" + std::to_string((k * 10 + j) % 97);
            text += (j ? " " : "") + word;
            // Words start 0.36 s apart and last 0.34 s. The tenth ends 3.58 s into the cue, just
            // inside its 3.6 s.
            p.transcriptWords.push_back(
                {Uuid::random(), start + 0.36 * j, start + 0.36 * j + 0.34, word});
        }
        p.subtitleSegments.push_back({Uuid::random(), start, start + 3.6, text});
    }
    for (int k = 0; k < 20; ++k) {
        TimelineAutoEditSuggestion s;
        s.id = Uuid::random();
        s.start = 30.0 * k + 20.6;
        s.end = s.start + 3;
        s.summary = "Suggestion " + std::to_string(k);
        p.autoEditSuggestions.push_back(s);
    }
    for (int k = 0; k < 20; ++k) {
        TimelineRedactionDetection d;
        d.id = Uuid::random();
        d.start = 30.0 * k + 5.2;
        d.end = d.start + 6;
        d.representativeTime = d.start + 3;
        d.region = {0.1, 0.2, 0.3, 0.05};
        d.origin = TimelineRedactionOrigin::ocr;
        std::vector<TimelineRedactionSample> samples;
        // Sixty samples 0.1 s apart, the last 5.9 s after the start and so within the detection's
        // 6 s.
        for (std::size_t i = 0; i < 60; ++i) samples.push_back(sampleAt(d.start + 0.1 * i, i));
        d.samples = std::move(samples);
        p.redactionDetections.push_back(d);
    }
    for (int k = 0; k < 6; ++k) {
        TimelineWebcamLayoutSegment layout;
        layout.id = Uuid::random();
        layout.start = 100.0 * k + 50;
        layout.end = layout.start + 20;
        p.webcamLayoutSegments.push_back(layout);
    }
    for (int k = 0; k < 4; ++k)
        p.webcamPresentationSegments.push_back({Uuid::random(), 150.0 * k, true, k % 2 == 1});
    return p;
}

// Where the history's bytes go: each list's share, measured by letting go of it in every
// snapshot and in the project reached (what is left is the snapshot records themselves).
// `project` still holds the unedited lists, so what the history shares with it is not counted.
// The snapshots are read out of the history first: they hold its lists, and the history is gone.
void printBreakdown(std::vector<TimelineProject> history, TimelineProject current,
                    std::size_t historyBytes, int cuts) {
    std::printf("where the bytes go (KB a cut):\n");
    std::size_t counted = 0;
    // Storage shared by several snapshots is freed only when the last holder lets go, so clearing
    // the list everywhere between two heap readings counts each shared block once.
    const auto measure = [&](const char* name, auto clear) {
        const std::size_t before = heapInUse();
        for (TimelineProject& snapshot : history) clear(snapshot);
        clear(current);
        const std::size_t freed = before - heapInUse();
        // Added even when the list is too small to be printed, so the printed lines can sum to
        // slightly less than the total.
        counted += freed;
        // The threshold applies to the bytes of all cuts together, while the figure shown is per
        // cut: 2048 bytes over 200 cuts prints as 0.0.
        if (freed >= 1024) std::printf("  %-28s %6.1f\n", name, double(freed) / cuts / 1024);
    };
// The included list file expands this once for each project list it names, with the member's name
// as the label.
#define VEXELO_PROJECT_LIST(member) measure(#member, [](TimelineProject& p) { p.member = {}; });
#include "Vexelo/Model/TimelineProjectLists.def"
#undef VEXELO_PROJECT_LIST
// The recorded lanes are named by hand. A list measured neither here nor above falls into the last
// line's remainder.
#define VEXELO_RECORDED(member) measure(#member, [](TimelineProject& p) { p.member = {}; });
    VEXELO_RECORDED(activityPoints)
    VEXELO_RECORDED(keystrokeEvents)
    VEXELO_RECORDED(contextEvents)
    VEXELO_RECORDED(ideEvents)
    VEXELO_RECORDED(browserEvents)
    VEXELO_RECORDED(agentEvents)
    VEXELO_RECORDED(cursorSamples)
    VEXELO_RECORDED(clickEvents)
    VEXELO_RECORDED(scrollEvents)
#undef VEXELO_RECORDED
    std::printf("  %-28s %6.1f\n", "snapshot records and the rest",
                double(historyBytes > counted ? historyBytes - counted : 0) / cuts / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const bool breakdown = argc > 1 && std::string(argv[1]) == "--breakdown";
    Logger::setMinimumLevel(LogLevel::fault);  // the bench store has no preset library folder

    // Read before the project exists, so that the next reading gives the project's own size.
    const std::size_t empty = heapInUse();
    const TimelineProject project = tenMinuteEditedProject();
    const std::size_t projectBytes = heapInUse() - empty;

    constexpr int cuts = 200;
    std::vector<double> seconds;
    std::size_t historyBytes = 0;
    // Declared outside the store's block, as is `reached`, so that the copies outlive the store.
    std::vector<TimelineProject> history;
    TimelineProject reached;
    {
        TimelineEditorStore store(project, TimelineEditorStoreEnvironment{});
        Sequence random;
        // Read once the store is built, so its own starting state is not charged to the history.
        // `project` stays alive throughout, so lists still shared with it add nothing either.
        const std::size_t before = heapInUse();
        for (int i = 0; i < cuts; ++i) {
            // Read again on each pass, because the cuts shorten the project.
            const double duration = store.project().duration;
            // The start lies between 2% and 98% of the duration, 12…588 s at first. Even if all
            // 200 cuts took the full 1.2 s, 360 s would remain and the 2% margin would be 7.2 s,
            // so a cut never reaches past the end.
            const double at = 0.02 * duration + 0.96 * duration * random.next();
            const double cut = 0.3 + 0.9 * random.next();
            // The clock starts after the random draws, so only the store's change is timed.
            const auto start = std::chrono::steady_clock::now();
            store.changeProject([&](TimelineProject& p) { rippleDeleteRange(p, at, at + cut); },
                                TimelineProjectChangeHistory::recordUndoStep);
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // Must come before the snapshots are copied out for the breakdown, whose records would
        // count as history.
        historyBytes = heapInUse() - before;
        if (store.undoStack().size() != TimelineEditorStore::maxHistoryDepth)
            std::printf("unexpected undo depth %zu\n", store.undoStack().size());
        std::printf("after the cuts: %zu clips, %.1f s\n", store.project().trackClips.size(),
                    store.project().duration);
        bench::keep(store);
        if (breakdown) {
            // The copies have to be taken while the store is alive, since its undo stack goes with
            // it at the end of this block.
            history.assign(store.undoStack().begin(), store.undoStack().end());
            reached = store.project();
        }
    }
    // Moved, not copied: a second holder left here would keep the lists alive, and clearing them
    // in printBreakdown would free nothing.
    if (breakdown) printBreakdown(std::move(history), std::move(reached), historyBytes, cuts);

    std::printf("ten-minute edited project: %zu clips, one project holds %zu bytes\n",
                project.trackClips.size(), projectBytes);
    // The text spells out 200, so it has to change together with `cuts`. As an example, 6 MB of
    // history against a 4 MB project prints 1.50x and 30.7 KB a cut.
    std::printf(
        "200 ripple cuts through the store: 200 undo snapshots hold %zu bytes = %.2fx one project "
        "(goal at most 1.5x), %.1f KB a cut\n",
        historyBytes, double(historyBytes) / double(projectBytes),
        double(historyBytes) / cuts / 1024);
    std::printf("one cut: p50 %.3f ms, p90 %.3f ms, max %.3f ms (goal p90 at most 1 ms)\n",
                bench::percentile(seconds, 0.5) * 1e3, bench::percentile(seconds, 0.9) * 1e3,
                bench::percentile(seconds, 1.0) * 1e3);
}
