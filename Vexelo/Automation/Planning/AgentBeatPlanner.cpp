/*
 * Turns the beats of an agent session into chapters, zooms and edit suggestions. `plan` takes the
 * filtered, time-ordered beats and tool uses, writes a chapter for each beat, then gives each beat
 * with a finite region a zoom that starts just before its action ends, or folds it into the
 * previous zoom as a camera move. The suggestions come last because `idleGapCuts` must leave the
 * finished zooms alone. `pauseCompressions` takes its place when no usable tool use exists.
 * Nothing is kept between calls, and the project is only read.
 */
#include "Vexelo/Automation/Planning/AgentBeatPlanner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/ZoomFrameFit.h"

namespace vexelo::AgentBeatPlanner {

namespace {

// A limit for `userPerceivedPrefix`; the other constants here are seconds on the recording's
// timeline.
constexpr std::size_t beatChapterTitleLength = 100;
constexpr double beatZoomLength = 4.5;
constexpr double beatZoomLeadIn = 0.35;
constexpr double beatCameraMoveDelay = 0.9;
constexpr double shortestIdleGapCut = 1.25;
constexpr double shortestBeatPause = 2.5;

// The event's end: the later of `t` and a finite `endT`.
double beatEventEnd(const AgentSessionEvent& event) {
    // An end before the start is ignored, so t = 5 with endT = 3 ends at 5 and an event never has
    // negative length.
    if (event.endT && std::isfinite(*event.endT)) return std::max(event.t, *event.endT);
    return event.t;
}

bool hasFiniteRegion(const AgentSessionEvent& event) {
    // A NaN compares false with both bounds, so std::clamp would hand it on and it would reach the
    // zoom frame.
    if (!event.region) return false;
    const RectPayload& r = *event.region;
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height);
}

double beatZoomFactor(const RectPayload& region) {
    const double m = std::max(region.width, region.height);
    // Keeps a zero side out of the division; a tiny, empty or negative region gets the strongest
    // zoom.
    if (m <= 0.01) return 2.2;
    return std::clamp(0.68 / m, 1.25, 2.2);
}

TimelineNormalizedRect beatFrame(const RectPayload& region, const TimelineProject& project) {
    const double side = 1 / beatZoomFactor(region);
    const double left = std::clamp(region.x + region.width / 2 - side / 2, 0.0, 1 - side);
    const double top = std::clamp(region.y + region.height / 2 - side / 2, 0.0, 1 - side);
    return fitZoomFrame(left + side / 2, top + side / 2, side, project.outputAspectRatio(),
                        project.sourceAspectRatio);
}

std::string lowercasedSource(const std::string& text) {
    std::string lower = text;
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

TimelineAutoEditSuggestion beatPlanSuggestion(TimelineAutoEditSuggestionKind kind, double start,
                                              double end) {
    TimelineAutoEditSuggestion suggestion;
    suggestion.id = Uuid::random();
    suggestion.kind = kind;
    suggestion.start = start;
    suggestion.end = end;
    suggestion.source = TimelineAutoEditSuggestionSource::agentSession;
    return suggestion;
}

}  // namespace

std::vector<AgentSessionEvent> beats(const TimelineProject& project) {
    std::vector<AgentSessionEvent> result;
    for (const AgentSessionEvent& event : project.agentEvents)
        if (event.kind == AgentSessionEventKind::beat && !event.isSidechain &&
            std::isfinite(event.t))
            result.push_back(event);
    // The finite-time filter has to run first: a NaN time would break the ordering that the sort
    // relies on.
    stableSortByOrder(result.begin(), result.end(),
                      [](const auto& a, const auto& b) { return a.t < b.t; });
    return result;
}

// Keeps tool uses that succeeded and have a measurable length. A session whose tool uses all fail
// this test counts as one without tools, which switches `plan` from gap cuts to pause speed-ups.
std::vector<AgentSessionEvent> toolUses(const TimelineProject& project) {
    std::vector<AgentSessionEvent> result;
    for (const AgentSessionEvent& event : project.agentEvents)
        if (event.kind == AgentSessionEventKind::toolUse && std::isfinite(event.t) && event.t > 0 &&
            !event.isError && !event.isSidechain && beatEventEnd(event) > event.t)
            result.push_back(event);
    stableSortByOrder(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a.t != b.t) return a.t < b.t;
        return beatEventEnd(a) < beatEventEnd(b);
    });
    return result;
}

Plan plan(const TimelineProject& project) {
    const std::vector<AgentSessionEvent> beatList = beats(project);
    const std::vector<AgentSessionEvent> tools = toolUses(project);
    const double duration = project.duration;

    Plan result;
    for (const AgentSessionEvent& beat : beatList)
        result.chapters.push_back(
            {beat.id, beat.t, userPerceivedPrefix(beat.label, beatChapterTitleLength)});

    // Without a finite length there is nothing to time zooms or cuts against.
    if (!std::isfinite(duration) || duration < 0) return result;

    // Needs the beats in time order, because each beat's window ends where the next begins and
    // only the last segment is tested for overlap.
    for (std::size_t i = 0; i < beatList.size(); ++i) {
        const AgentSessionEvent& beat = beatList[i];
        if (!hasFiniteRegion(beat)) continue;

        // A tool use belongs to the beat whose window it starts in, even if it ends later. The
        // last window reaches just past the duration so that a tool starting exactly at the end
        // still counts.
        const double windowEnd = i + 1 < beatList.size() ? beatList[i + 1].t : duration + 0.001;
        double toolEnd = beat.t;
        bool anyTool = false;
        for (const AgentSessionEvent& tool : tools) {
            if (tool.t < beat.t || tool.t >= windowEnd) continue;
            toolEnd = anyTool ? std::max(toolEnd, beatEventEnd(tool)) : beatEventEnd(tool);
            anyTool = true;
        }
        const double ownEnd = beat.endT && std::isfinite(*beat.endT) ? *beat.endT : beat.t;
        // The action is over when the beat and its tools are all done. A beat at 10 ending at 11,
        // with a tool ending at 14, completes at 14, and its zoom runs from 13.65 to 18.15.
        const double actionEnd = std::min(std::max({ownEnd, beat.t, toolEnd}), duration);

        const TimelineNormalizedRect frame = beatFrame(*beat.region, project);

        const double s0 = std::max(0.0, actionEnd - beatZoomLeadIn);
        const double e1 = std::min(s0 + beatZoomLength, duration);
        // Near the end of the recording the zoom slides back to keep its full length: with a
        // duration of 16 and an action ending at 14, it becomes 11.5 to 16 instead of 13.65 to 16.
        // A recording shorter than 4.5 seconds gets a zoom over its whole length.
        const double start = e1 - s0 < beatZoomLength ? std::max(0.0, e1 - beatZoomLength) : s0;
        const double end = std::min(std::max(e1, start + beatZoomLength), duration);

        // Overlapping zooms become one segment that keeps the first beat's id and region, while
        // later frames join its camera path. Zooms that merely touch stay separate.
        if (!result.zoomSegments.empty() && result.zoomSegments.back().end > start) {
            TimelineZoomSegment& last = result.zoomSegments.back();
            last.end = std::max(last.end, end);
            // The action may end before the segment starts, when an earlier beat had a long end of
            // its own, hence the maximum. With a segment from 13.65 to 18.15 and a next action
            // ending at 17, the end grows to 21.15 and the move is set at 17.9.
            const double moveAt =
                std::min(std::max(last.start, actionEnd) + beatCameraMoveDelay, last.end);
            last.cameraPath.push_back(
                {beat.id, moveAt, frame, beatCameraMoveDelay, TimelineZoomCurve::smooth});
            continue;
        }

        TimelineZoomSegment segment;
        // Taking the beat's id gives the zoom the same id each time the project is planned, unlike
        // the suggestions, whose ids are random.
        segment.id = beat.id;
        segment.start = start;
        segment.end = end;
        segment.source = "agentBeat";
        segment.confidence = 1.0f;
        segment.region = frame;
        segment.interpolation = TimelineInterpolation::easeInOut;
        segment.rampStyle = TimelineZoomRampStyle::holdInOut;
        segment.curve = TimelineZoomCurve::smooth;
        segment.textClarityEnabled = false;
        segment.generationProvenance = TimelineZoomGenerationProvenance{
            TimelineZoomGenerationKind::automatic, 2,
            std::string("Frame the element declared by the performing agent"),
            "agentBeat:" + beat.sourceUUID, false};
        result.zoomSegments.push_back(std::move(segment));
    }

    result.suggestions = tools.empty() ? pauseCompressions(beatList)
                                       : idleGapCuts(project, beatList, tools, result.zoomSegments);
    return result;
}

// Collects a padded range around everything worth seeing, merges the ranges and cuts what lies
// between them.
std::vector<TimelineAutoEditSuggestion> idleGapCuts(
    const TimelineProject& project, const std::vector<AgentSessionEvent>& beats,
    const std::vector<AgentSessionEvent>& toolUses,
    const std::vector<TimelineZoomSegment>& zoomSegments) {
    const double duration = project.duration;
    if (!std::isfinite(duration)) return {};

    std::vector<ProtectedRange> ranges;
    // Limiting a range that lies wholly outside the recording leaves it empty or reversed, and
    // `mergeProtectedRanges` then drops it.
    const auto protect = [&](double start, double end) {
        if (std::isfinite(start) && std::isfinite(end))
            ranges.push_back({std::max(0.0, start), std::min(end, duration)});
    };
    for (const AgentSessionEvent& beat : beats) protect(beat.t - 0.25, beat.t + 0.8);
    for (const AgentSessionEvent& tool : toolUses)
        protect(tool.t - 0.15, beatEventEnd(tool) + 0.35);
    for (const TimelineZoomSegment& segment : zoomSegments) protect(segment.start, segment.end);
    for (const TimelineKeystrokeEvent& key : project.keystrokeEvents)
        protect(key.t - 0.15, key.t + 0.35);
    for (const TimelineActivityPoint& point : project.activityPoints) {
        const std::string source = lowercasedSource(point.source);
        // Points from these sources do not count as user input, so they do not hold a gap open.
        if (source.starts_with("agent") || source.ends_with("context")) continue;
        protect(point.t - 0.15, point.t + 0.35);
    }

    const std::vector<ProtectedRange> merged = mergeProtectedRanges(std::move(ranges));
    // With nothing to protect, the sweep below would propose cutting the whole recording.
    if (merged.empty()) return {};

    std::vector<TimelineAutoEditSuggestion> cuts;
    const auto cut = [&](double start, double end) {
        TimelineAutoEditSuggestion suggestion =
            beatPlanSuggestion(TimelineAutoEditSuggestionKind::cut, start, end);
        suggestion.summary = "Cut idle demo gap";
        suggestion.reasons = {
            "No declared beat, visible interaction, zoom hold, or recorded user input occurs in "
            "this interval"};
        suggestion.confidence = 0.98;
        cuts.push_back(std::move(suggestion));
    };
    // Sweeps from the end of one range to the start of the next. Ranges 3 to 5 and 5.5 to 9 in a
    // 12 second recording give cuts 0 to 3 and 9 to 12; the half second between them is too short.
    double cursor = 0;
    for (const ProtectedRange& range : merged) {
        if (range.start - cursor >= shortestIdleGapCut) cut(cursor, range.start);
        cursor = std::max(cursor, range.end);
    }
    if (duration - cursor >= shortestIdleGapCut) cut(cursor, duration);
    return cuts;
}

std::vector<ProtectedRange> mergeProtectedRanges(std::vector<ProtectedRange> ranges) {
    // The negated comparison also removes ranges with a NaN bound, which must not reach the sort.
    std::erase_if(ranges, [](const ProtectedRange& r) { return !(r.end > r.start); });
    stableSortByOrder(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    });
    std::vector<ProtectedRange> merged;
    for (const ProtectedRange& range : ranges) {
        // Sorting by start makes the last merged range the only one that can meet the next. Ranges
        // 1 to 3, 3 to 4 and 6 to 7 become 1 to 4 and 6 to 7. The maximum keeps a contained range
        // from shortening its container.
        if (!merged.empty() && range.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

// Expects beats in time order and leaves 0.8 seconds after one beat and 0.6 before the next at
// normal speed. A beat ending at 10 followed by one at 14 gives 10.8 to 13.4, just long enough at
// 2.6 seconds.
std::vector<TimelineAutoEditSuggestion> pauseCompressions(
    const std::vector<AgentSessionEvent>& beats) {
    std::vector<TimelineAutoEditSuggestion> result;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const double start = beatEventEnd(beats[i - 1]) + 0.8;
        const double end = beats[i].t - 0.6;
        // Overlapping beats give a negative length and are skipped here too.
        if (!(end - start >= shortestBeatPause)) continue;
        TimelineAutoEditSuggestion suggestion =
            beatPlanSuggestion(TimelineAutoEditSuggestionKind::speedUp, start, end);
        suggestion.suggestedSpeed = 3;
        suggestion.summary = "Compress the pause between demo beats";
        suggestion.reasons = {"The performing agent declared no editorial action in this interval"};
        suggestion.confidence = 0.82;
        result.push_back(std::move(suggestion));
    }
    return result;
}

}  // namespace vexelo::AgentBeatPlanner
