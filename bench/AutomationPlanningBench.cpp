// The zoom planner and the smart edit analyzer over one hour of recorded activity, against one
// clustering pass over the same points (the least the planner must do) and one read of the lanes
// the analyzer measures.

#include <cmath>
#include <cstdio>
#include <random>

#include "BenchUtil.h"
#include "Vexelo/Automation/Planning/TimelineSmartEditAnalyzer.h"
#include "Vexelo/Automation/Planning/ZoomPlanner.h"
#include "Vexelo/Model/TimelineActivityFixation.h"
#include "Vexelo/Model/TimelineProject.h"

using namespace vexelo;

namespace {

constexpr double hour = 3600;

// An hour of work: bursts of typing and clicks at a few spots, pointer samples ten times a
// second, scrolls now and then, editor events and spoken words.
TimelineProject hourOfActivity() {
    // The fixed seed gives every run of a build the same hour, so timings can be compared. An
    // added or removed draw shifts all the random values after it and so changes the data.
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(0, 1);
    TimelineProject project;
    project.duration = hour;
    std::vector<TimelineActivityPoint> points;
    std::vector<TimelineKeystrokeEvent> keys;
    std::vector<TimelineClickEvent> clicks;
    std::vector<TimelineCursorSample> cursor;
    std::vector<IDERecordedEventPayload> editor;
    std::vector<TimelineTranscriptWord> words;
    double spotX = 0.5, spotY = 0.5;
    // Steps a tenth of a second at a time, about 36,000 steps, so every lane is filled in rising
    // time order.
    for (double t = 0; t < hour; t += 0.1) {
        // One step in a hundred moves the spot, about every 10 seconds on average. Between moves
        // the activity stays in one place, which gives the clustering something to group.
        if (unit(random) < 0.01) {
            spotX = unit(random);
            spotY = unit(random);
        }
        // Position within the current minute; it decides which activity can occur. Typing takes
        // seconds 0 to 20, clicks 20 to 30, words 40 to 45 and scrolls 50 to 60.
        const double phase = std::fmod(t, 60);
        cursor.push_back({t, spotX, spotY, phase < 40 ? 1.0 : 0.0});
        points.push_back({Uuid(), t, spotX + 0.01 * unit(random), spotY, 0.3, "cursor"});
        // Random numbers are drawn only when the phase test passes. Here 200 steps a minute at 0.6
        // give about 120 keys, each with a matching point.
        if (phase < 20 && unit(random) < 0.6) {
            keys.push_back({Uuid(), t, 0, "a", false});
            points.push_back({Uuid(), t, spotX, spotY, 1.0, "typing"});
        }
        // About five clicks a minute: 100 steps at 0.05.
        if (phase >= 20 && phase < 30 && unit(random) < 0.05) {
            clicks.push_back({t, spotX, spotY});
            points.push_back({Uuid(), t, spotX, spotY, 1.0, "click"});
        }
        // Scroll points sit at the centre instead of the current spot, about two a minute.
        if (phase >= 50 && unit(random) < 0.02)
            points.push_back({Uuid(), t, 0.5, 0.5, 0.5, "scroll"});
        if (phase < 30 && unit(random) < 0.05) {
            IDERecordedEventPayload e;
            e.t = t;
            e.type = "selection";
            e.isFocused = true;
            e.language = "cpp";
            e.selectedStartLine = 10;
            e.selectedEndLine = 12;
            editor.push_back(e);
        }
        // A word lasts 0.08 s, less than the 0.1 s step, so neighbouring words never overlap.
        if (phase >= 40 && phase < 45 && unit(random) < 0.3)
            words.push_back({Uuid(), t, t + 0.08, "word"});
    }
    project.activityPoints = points;
    project.keystrokeEvents = keys;
    project.clickEvents = clicks;
    project.cursorSamples = cursor;
    project.ideEvents = editor;
    project.transcriptWords = words;
    return project;
}

}  // namespace

int main() {
    const TimelineProject project = hourOfActivity();
    // Copied out once before any clock starts, so the baseline and the planner work on the same
    // vector and neither pays for reading the lane.
    const std::vector<TimelineActivityPoint> points = project.activityPoints.toVector();
    std::vector<double> boundaries;
    // Every five minutes from 300 to 3300, eleven in all; the end of the hour is left out.
    for (double b = 300; b < hour; b += 300) boundaries.push_back(b);

    const double cluster = bench::bestSeconds(5, [&] {
        bench::keep(
            TimelineActivityFixation::cluster(points, std::nullopt, std::nullopt, 0.9, false));
    });
    std::size_t planned = 0;
    // The count is taken inside the timed body but printed afterwards.
    const double plan = bench::bestSeconds(5, [&] {
        const auto candidates = ZoomPlanner::plan(points, {}, boundaries, hour);
        planned = candidates.size();
        bench::keep(candidates);
    });
    std::printf("zoom planner, one hour: %zu activity points, %zu candidates\n", points.size(),
                planned);
    std::printf("  one clustering pass (baseline)  %8.2f ms\n", cluster * 1e3);
    std::printf("  ZoomPlanner::plan                %8.2f ms  (%.2fx the baseline)\n", plan * 1e3,
                plan / cluster);

    // Copies out six lanes, the ones hourOfActivity fills, as the cost the analyzer is compared
    // with.
    const double readLanes = bench::bestSeconds(5, [&] {
        bench::keep(project.keystrokeEvents.toVector());
        bench::keep(project.clickEvents.toVector());
        bench::keep(project.activityPoints.toVector());
        bench::keep(project.cursorSamples.toVector());
        bench::keep(project.ideEvents.toVector());
        bench::keep(project.transcriptWords.toVector());
    });
    std::printf("smart edit analyzer, one hour without a movie (windows only):\n");
    std::printf("  reading the measured lanes once (baseline)  %8.2f ms\n", readLanes * 1e3);
    // Smaller windows mean more of them over the hour: 0.25 s gives 14,400 and 2 s gives 1,800,
    // which shows how the time grows with the count.
    for (double window : {0.25, 0.4, 0.75, 2.0}) {
        std::size_t suggestions = 0;
        const double analyse = bench::bestSeconds(3, [&] {
            const auto result = TimelineSmartEditAnalyzer::analyze(project, {}, window);
            suggestions = result.size();
            bench::keep(result);
        });
        // The window count is worked out here from the hour and the window length; the analyzer
        // does not report it.
        std::printf(
            "  window %.2f s: %6.0f windows  %8.2f ms  (%.2fx the baseline)  %zu suggestions\n",
            window, std::ceil(hour / window), analyse * 1e3, analyse / readLanes, suggestions);
    }
    return 0;
}
