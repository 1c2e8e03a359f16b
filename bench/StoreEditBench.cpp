// The editor store on a project holding an hour of recording: the time of one setting edit
// through the store (copy, reduce, selection sync, undo snapshot); the memory held by 200 undo
// snapshots after 200 setting edits (they share the recorded arrays, so they must cost far less
// than a project each) and after 200 ripple cuts (each snapshot keeps of each lane the chunk of
// slices the cut made, and of the clip list and the other lists a cut re-times the items it
// touched and a shift for the times it moved; RippleHistoryBench measures it on a ten-minute edited
// project with hundreds of clips); and a ripple deletion across every lane at two lane sizes, whose
// time should grow in proportion to the items.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

TimelineProject projectOfOneHour() {
    return makeNewRecordingProject(bench::recordingOfHours(1));
}

// Bytes the allocator has handed out and not got back, mapped blocks included.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TimelineEditorStore makeStore(const TimelineProject& project) {
    return TimelineEditorStore(project, TimelineEditorStoreEnvironment{});
}

// A project whose every lane (clips on three tracks, every recorded, editable, webcam, subtitle,
// suggestion and privacy lane) holds `perLane` items, one a second.
TimelineProject projectWithLanesOf(std::size_t perLane) {
    TimelineProject p;
    const double length = double(perLane);
    p.sourceDuration = p.duration = p.outPoint = length;
    p.tracks = {
        TimelineTrack{"screen", TimelineTrackKind::screencast, {}, true, true, true, {}},
        TimelineTrack{"webcam", TimelineTrackKind::webcam, {}, true, true, true, {}},
        TimelineTrack{"microphone", TimelineTrackKind::audio, "Microphone", true, true, true, {}}};
    std::vector<TimelineActivityPoint> activity;
    std::vector<TimelineCursorSample> samples;
    std::vector<TimelineClickEvent> clicks;
    std::vector<TimelineScrollEvent> scrolls;
    std::vector<TimelineKeystrokeEvent> keys;
    std::vector<TimelineContextEvent> contexts;
    std::vector<IDERecordedEventPayload> ide;
    std::vector<AgentSessionEvent> agent;
    for (std::size_t i = 0; i < perLane; ++i) {
        const double t = double(i);
        for (const char* track : {"screen", "webcam", "microphone"}) {
            TimelineTrackClip c;
            c.id = Uuid::random();
            c.trackID = track;
            c.start = c.sourceStart = t;
            c.end = c.sourceEnd = t + 1;
            p.trackClips.push_back(c);
        }
        const double mid = t + 0.5;
        activity.push_back({Uuid::random(), mid, 0.5, 0.5, 1, "cursor"});
        samples.push_back({mid, 0.5, 0.5, 1, SyntheticCursorKind::arrow});
        clicks.push_back({mid, 0.5, 0.5});
        TimelineScrollEvent scroll;
        scroll.id = Uuid::random();
        scroll.t = mid;
        scrolls.push_back(scroll);
        keys.push_back({Uuid::random(), mid, 0, "A", false});
        TimelineContextEvent context;
        context.id = Uuid::random();
        context.t = mid;
        contexts.push_back(context);
        IDERecordedEventPayload event;
        event.t = mid;
        event.type = "cursorMove";
        ide.push_back(event);
        AgentSessionEvent a;
        a.id = Uuid::random();
        a.t = t;
        a.endT = t + 0.8;
        agent.push_back(a);
        p.cursorVisibilitySegments.push_back({Uuid::random(), t + 0.1, t + 0.9, true});
        TimelineZoomKeyframe keyframe;
        keyframe.id = Uuid::random();
        keyframe.t = mid;
        p.zoomKeyframes.push_back(keyframe);
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = t + 0.1;
        zoom.end = t + 0.9;
        zoom.cameraPath = {TimelineZoomCameraPathTarget{Uuid::random(), mid, {0, 0, 1, 1}}};
        p.zoomSegments.push_back(zoom);
        TimelinePunch3DSegment punch;
        punch.id = Uuid::random();
        punch.start = t + 0.1;
        punch.end = t + 0.9;
        p.punch3DSegments.push_back(punch);
        TimelineAnnotation annotation;
        annotation.id = Uuid::random();
        annotation.startTime = t + 0.1;
        annotation.endTime = t + 0.9;
        p.annotations.push_back(annotation);
        TimelineVisualAsset asset;
        asset.id = Uuid::random();
        asset.startTime = t + 0.1;
        asset.endTime = t + 0.9;
        p.visualAssets.push_back(asset);
        p.chapters.push_back({Uuid::random(), t, "Chapter"});
        p.webcamPresentationSegments.push_back({Uuid::random(), t, true, false});
        TimelineWebcamStyleKeyframe style;
        style.id = Uuid::random();
        style.t = t;
        p.webcamStyleKeyframes.push_back(style);
        TimelineWebcamLayoutSegment layout;
        layout.id = Uuid::random();
        layout.start = t + 0.1;
        layout.end = t + 0.9;
        p.webcamLayoutSegments.push_back(layout);
        p.subtitleSegments.push_back({Uuid::random(), t + 0.1, t + 0.9, "words"});
        p.transcriptWords.push_back({Uuid::random(), t + 0.1, t + 0.9, "word"});
        TimelineAutoEditSuggestion suggestion;
        suggestion.id = Uuid::random();
        suggestion.start = t + 0.1;
        suggestion.end = t + 0.9;
        p.autoEditSuggestions.push_back(suggestion);
        TimelineRedactionSample sample;
        sample.t = mid;
        sample.region = {0.1, 0.1, 0.2, 0.1};
        TimelineRedactionDetection redaction;
        redaction.id = Uuid::random();
        redaction.start = t + 0.1;
        redaction.end = t + 0.9;
        redaction.representativeTime = mid;
        redaction.origin = TimelineRedactionOrigin::manual;
        redaction.samples = {sample};
        p.redactionDetections.push_back(redaction);
        TimelineTextReplacementOverlay replacement;
        replacement.id = Uuid::random();
        replacement.start = t + 0.1;
        replacement.end = t + 0.9;
        replacement.representativeTime = mid;
        replacement.samples = {sample};
        p.textReplacementOverlays.push_back(replacement);
    }
    p.activityPoints = std::move(activity);
    p.cursorSamples = std::move(samples);
    p.clickEvents = std::move(clicks);
    p.scrollEvents = std::move(scrolls);
    p.keystrokeEvents = std::move(keys);
    p.contextEvents = std::move(contexts);
    p.ideEvents = std::move(ide);
    p.agentEvents = std::move(agent);
    // Clip order: by track id, then start.
    std::stable_sort(p.trackClips.begin(), p.trackClips.end(),
                     [](const auto& a, const auto& b) { return a.trackID < b.trackID; });
    return p;
}

// Best time of one ripple deletion of a range near the middle, each run on a fresh copy.
double rippleDeletionSeconds(const TimelineProject& project) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        TimelineProject copy = project;
        const double middle = project.duration / 2;
        const auto start = std::chrono::steady_clock::now();
        const bool removed = rippleDeleteRange(copy, middle + 0.25, middle + 10.25);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!removed) std::printf("the ripple deletion was refused\n");
        bench::keep(copy);
        best = std::min(best, s);
    }
    return best;
}

}  // namespace

int main() {
    Logger::setMinimumLevel(LogLevel::fault);  // the bench stores have no preset library folder

    const std::size_t empty = heapInUse();
    const TimelineProject project = projectOfOneHour();
    const std::size_t projectBytes = heapInUse() - empty;

    // Setting edits through the store's entry and the real reducer: the time of one, and what
    // 200 of them leave in the undo history.
    constexpr int edits = 200;
    struct SettingEdits {
        double seconds;
        std::size_t historyBytes;
    };
    auto settingEdits = [&](const TimelineProject& source) {
        SettingEdits result{};
        {
            TimelineEditorStore store = makeStore(source);
            int n = 0;
            result.seconds = bench::bestSeconds(5, [&] {
                for (int i = 0; i < edits; ++i)
                    store.apply(
                        TimelineEditOperation::SetSubtitleFontSize{.value = 20 + ++n * 1e-6});
            });
            if (store.undoStack().size() != TimelineEditorStore::maxHistoryDepth)
                std::printf("unexpected undo depth %zu\n", store.undoStack().size());
        }
        TimelineEditorStore store = makeStore(source);
        const std::size_t before = heapInUse();
        for (int i = 1; i <= edits; ++i)
            store.apply(TimelineEditOperation::SetSubtitleFontSize{.value = 20 + i * 1e-3});
        result.historyBytes = heapInUse() - before;
        bench::keep(store);
        return result;
    };
    const SettingEdits plainSettings = settingEdits(project);
    const double editSeconds = plainSettings.seconds;
    const std::size_t settingHistoryBytes = plainSettings.historyBytes;

    // 200 ripple cuts of 1 s spread over the hour, each one undo step.
    struct Cuts {
        double seconds;
        std::size_t historyBytes;
    };
    auto rippleCuts = [&](const TimelineProject& source) {
        TimelineEditorStore store = makeStore(source);
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < edits; ++i) {
            const double at = 10.0 + 15.0 * i;
            store.changeProject([&](TimelineProject& p) { rippleDeleteRange(p, at, at + 1); },
                                TimelineProjectChangeHistory::recordUndoStep);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t bytes = heapInUse() - before;
        if (store.undoStack().size() != TimelineEditorStore::maxHistoryDepth)
            std::printf("unexpected undo depth %zu\n", store.undoStack().size());
        bench::keep(store);
        return Cuts{seconds, bytes};
    };
    const Cuts plainCuts = rippleCuts(project);
    const std::size_t cutHistoryBytes = plainCuts.historyBytes;
    const double cutSeconds = plainCuts.seconds;

    // The same on the edited hour the edit case table builds.
    const std::size_t beforeEdited = heapInUse();
    const TimelineProject edited = editcases::editedHourProject();
    const std::size_t editedBytes = heapInUse() - beforeEdited;
    const Cuts editedCuts = rippleCuts(edited);
    const SettingEdits editedSettings = settingEdits(edited);

    std::printf("one hour of recording: one project holds %zu bytes\n", projectBytes);
    std::printf("one setting edit through the store: %.2f us\n", editSeconds / edits * 1e6);
    std::printf(
        "200 undo snapshots after 200 setting edits: %zu bytes = %.4fx one project "
        "(goal under 1.2x)\n",
        settingHistoryBytes, double(settingHistoryBytes) / double(projectBytes));
    std::printf(
        "200 undo snapshots after 200 ripple cuts: %zu bytes = %.1fx one project "
        "(%.1f ms a cut through the store)\n",
        cutHistoryBytes, double(cutHistoryBytes) / double(projectBytes), cutSeconds / edits * 1e3);

    std::printf("edited hour: one project holds %zu bytes\n", editedBytes);
    std::printf(
        "edited hour: one setting edit through the store: %.2f us (goal at most 50 us); 200 undo "
        "snapshots after 200 setting edits: %zu bytes = %.4fx one project (goal at most 1.2x)\n",
        editedSettings.seconds / edits * 1e6, editedSettings.historyBytes,
        double(editedSettings.historyBytes) / double(editedBytes));
    std::printf(
        "edited hour, 200 ripple cuts through the store: %.2f ms a cut; 200 undo snapshots: %zu "
        "bytes = %.2fx one project\n",
        editedCuts.seconds / edits * 1e3, editedCuts.historyBytes,
        double(editedCuts.historyBytes) / double(editedBytes));

    // Ripple deletion across every lane at two sizes: linear means the time per item stays.
    double perItem[2];
    const std::size_t sizes[2] = {10000, 20000};
    for (int k = 0; k < 2; ++k) {
        const TimelineProject lanes = projectWithLanesOf(sizes[k]);
        const double s = rippleDeletionSeconds(lanes);
        perItem[k] = s / double(sizes[k]);
        std::printf(
            "ripple deletion across every lane, %zu items a lane: %.2f ms (%.1f ns an item "
            "of a lane)\n",
            sizes[k], s * 1e3, perItem[k] * 1e9);
    }
    std::printf("time per item at twice the items: %.2fx (1.0 is linear)\n",
                perItem[1] / perItem[0]);
}
