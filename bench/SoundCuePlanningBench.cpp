// The cost of planning a project's sound cues, which the preview does on every playback tick:
// an hour-long project with a click every 0.4 s, a selection after every tenth click, a zoom
// every 12 s, a transition every minute and an animated annotation every 20 s. The baseline is
// a bare sort of as many (time, id) pairs as the plan yields, the one step no planner avoids.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace {

using namespace vexelo;

// Writes n into the last four bytes, highest byte first: 258 gives 1 in byte 14 and 2 in byte 15.
// Bytes 6 and 8 carry the marks of a version 4 UUID. Different numbers give different IDs, and
// each run gets the same ones.
Uuid benchID(std::uint32_t n) {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(n >> (8 * (3 - i)));
    bytes[6] = 0x40;
    bytes[8] = 0x80;
    return Uuid(bytes);
}

TimelineProject hourProject() {
    constexpr double hour = 3600;
    TimelineProject p;
    p.inPoint = 0;
    p.outPoint = hour;
    for (auto category : allCases<SoundEffectCategory>())
        p.soundEffectsSettings.categorySettings[category] = {true, 0.5};
    p.zoomSettings.transitionDuration = 0.6;
    // One counter serves clips, transitions, zooms and annotations, so no two of them share an ID.
    std::uint32_t n = 1;

    std::vector<TimelineClickEvent> clicks;
    std::vector<BrowserRecordedEventPayload> events;
    for (double t = 0.2; t < hour; t += 0.4) {
        clicks.push_back({t, 0.5, 0.5});
        // Tested after the push, so the first selection follows the tenth click: click at 3.8 s,
        // selection at 4.1 s, next click at 4.2 s. The hour holds 9,000 clicks and 900 selections.
        if (clicks.size() % 10 == 0) {
            BrowserRecordedEventPayload selection;
            selection.eventType = "selection";
            selection.t = t + 0.3;
            events.push_back(selection);
        }
    }
    p.clickEvents = clicks;
    p.browserEvents = events;

    std::vector<TimelineTrackClip> clips;
    std::vector<TimelineClipTransition> transitions;
    for (int minute = 0; minute < 60; ++minute) {
        TimelineTrackClip clip;
        clip.id = benchID(n++);
        clip.trackID = "screen";
        clip.start = clip.sourceStart = minute * 60.0;
        clip.end = clip.sourceEnd = minute * 60.0 + 60;
        // The first clip has nothing before it, so 60 clips give 59 transitions. The new clip is
        // pushed only after this block, which is why the last one in the list is still its
        // predecessor.
        if (!clips.empty()) {
            TimelineClipTransition t;
            t.id = benchID(n++);
            t.trackID = "screen";
            t.leadingClipID = clips.back().id;
            t.trailingClipID = clip.id;
            t.kind = TimelineClipTransitionKind::slide;
            t.duration = 0.6;
            transitions.push_back(t);
        }
        clips.push_back(clip);
    }
    p.trackClips = clips;
    p.clipTransitions = transitions;

    std::vector<TimelineZoomSegment> zooms;
    // Gives 300 zooms of 4 s, the last from 3589 to 3593 s.
    for (double t = 1; t + 4 < hour; t += 12) {
        TimelineZoomSegment z;
        z.id = benchID(n++);
        z.start = t;
        z.end = t + 4;
        z.region = {0.25, 0.25, 0.5, 0.5};
        zooms.push_back(z);
    }
    p.zoomSegments = zooms;

    std::vector<TimelineAnnotation> annotations;
    // Gives 180 annotations of 5 s, the last from 3585 to 3590 s.
    for (double t = 5; t + 5 < hour; t += 20) {
        TimelineAnnotation a;
        a.id = benchID(n++);
        a.startTime = t;
        a.endTime = t + 5;
        a.entranceAnimation.kind = TimelineAnnotationAnimationKind::fade;
        a.exitAnimation.kind = TimelineAnnotationAnimationKind::pop;
        a.exitAnimation.duration = 0.5;
        annotations.push_back(a);
    }
    p.annotations = annotations;
    return p;
}

}  // namespace

int main() {
    const TimelineProject project = hourProject();
    const SoundEffectsCatalog& catalog = SoundEffectsCatalog::shared();
    // An untimed plan sets the size of the baseline, so the sort handles as many entries as the
    // planner returns.
    const std::size_t cueCount = SoundCuePlanner::plan(project, catalog).size();

    const double planSeconds = bench::bestCPUSeconds(20, [&] {
        auto cues = SoundCuePlanner::plan(project, catalog);
        bench::keep(cues);
    });

    std::vector<std::pair<double, std::string>> pairs;
    // The multiplication scatters the times so that the input isn't already in order: with 10,000
    // cues the first three factors are 0, 7919 and 5838. As 7919 is prime, the times are all
    // different unless the count is a multiple of it, and then the time alone decides the order.
    for (std::size_t i = 0; i < cueCount; ++i)
        pairs.emplace_back(static_cast<double>((i * 7919) % cueCount) * 0.37,
                           "click-" + std::to_string(i) + "-click-vexel-click-001");
    const double sortSeconds = bench::bestCPUSeconds(20, [&] {
        // Each run needs a fresh copy, or later runs would sort a list already in order. The
        // copying is part of the baseline's time.
        auto copy = pairs;
        std::sort(copy.begin(), copy.end());
        bench::keep(copy);
    });

    std::printf("sound cue planning, one-hour project: %zu cues (catalogue of %zu sounds)\n",
                cueCount, catalog.sounds.size());
    std::printf("  plan:                       %8.3f ms per call\n", planSeconds * 1e3);
    std::printf("  baseline, sort of %zu pairs: %8.3f ms\n", cueCount, sortSeconds * 1e3);
    std::printf("  ratio plan / baseline:      %8.2f\n", planSeconds / sortSeconds);
    // A 60 Hz tick lasts about 16.7 ms, so a plan of 1 ms prints 6.0 %.
    std::printf("  share of a 60 Hz tick:      %8.1f %%\n", planSeconds / (1.0 / 60) * 100);
    return 0;
}
