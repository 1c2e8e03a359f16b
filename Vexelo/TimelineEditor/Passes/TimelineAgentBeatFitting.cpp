/*
 * Measures each qualifying beat from its own time to the next qualifying beat, or to the project's
 * end, and compares that span with the beat's target. A short beat gets a frame hold at the end of
 * its span, a long one only a warning. The beats and the screen track are looked up before the
 * store is changed, so a run without either returns early. Inside the change, beat times are read
 * afresh from the edited project on each pass of the loop.
 */
#include "Vexelo/TimelineEditor/Passes/TimelineAgentBeatFitting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineGapAndHold.h"

namespace vexelo {

namespace {

// How far a beat may miss its target either way before anything is done about it.
constexpr double beatTargetTolerance = 0.12;

// Infinity would pass the test above zero, so finiteness is tested separately; otherwise the hold
// length, target minus span, would be infinite.
bool hasUsableTarget(const AgentSessionEvent& event) {
    return event.kind == AgentSessionEventKind::beat && !event.isSidechain &&
           event.targetDurationSeconds && std::isfinite(*event.targetDurationSeconds) &&
           *event.targetDurationSeconds > 0;
}

std::optional<std::string> firstScreenTrackID(const TimelineProject& project) {
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) return track.id;
    return std::nullopt;
}

// The events among `ids`, ordered by time.
std::vector<AgentSessionEvent> beatsAmong(const TimelineProject& project,
                                          const std::set<Uuid>& ids) {
    std::vector<AgentSessionEvent> beats;
    for (const AgentSessionEvent& event : project.agentEvents)
        if (ids.contains(event.id)) beats.push_back(event);
    sortAgentEventsByTime(beats);
    return beats;
}

}  // namespace

std::string formatOneDecimal(double value, const std::locale& locale) {
    // Without the L flag fmt ignores locales and writes a point, which is then replaced: 3.14
    // becomes "3.1", or "3,1" where the locale uses a comma.
    std::string text = fmt::format("{:.1f}", value);
    const char separator = std::use_facet<std::numpunct<char>>(locale).decimal_point();
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

TimelineBeatFitResult fitAgentBeatsToTargets(TimelineEditorStore& store,
                                             const std::locale& locale) {
    std::vector<AgentSessionEvent> qualifying;
    for (const AgentSessionEvent& event : store.project().agentEvents)
        if (hasUsableTarget(event)) qualifying.push_back(event);
    if (qualifying.empty()) return {};
    sortAgentEventsByTime(qualifying);

    // Without a screen track no hold can be placed, and short beats are not reported either.
    const std::optional<std::string> holdTrackID = firstScreenTrackID(store.project());
    if (!holdTrackID) return {};

    // Ids stay fixed while holds shift times, so the beats are looked up again by id.
    std::set<Uuid> qualifyingIDs;
    for (const AgentSessionEvent& beat : qualifying) qualifyingIDs.insert(beat.id);

    TimelineBeatFitResult result;
    store.changeProject(
        [&](TimelineProject& project) {
            const TimelineProject previous = project;
            for (auto beatID = qualifying.rbegin(); beatID != qualifying.rend(); ++beatID) {
                // Holds inserted for later beats have moved the events after them.
                const std::vector<AgentSessionEvent> beats = beatsAmong(project, qualifyingIDs);
                auto beat = std::find_if(beats.begin(), beats.end(),
                                         [&](const auto& e) { return e.id == beatID->id; });
                if (beat == beats.end() || !beat->targetDurationSeconds) continue;

                const double target = *beat->targetDurationSeconds;
                const double start = beat->t;
                // Only qualifying beats end a span. With such beats at 2 s and 5 s in a 9 s
                // project, the spans are 3 s and 4 s.
                const double end =
                    std::next(beat) != beats.end() ? std::next(beat)->t : project.duration;
                // A last beat placed beyond the project's duration gets a span of zero, not a
                // negative one.
                const double span = std::max(0.0, end - start);

                // For a 5 s target, a 4.9 s span is left alone because 4.88 is not above it, while
                // a 4.5 s span gets a hold of the full missing 0.5 s.
                if (target - beatTargetTolerance > span) {
                    if (insertFrameHold(project, *holdTrackID, end, target - span)) {
                        ++result.holdsInserted;
                    } else {
                        result.warnings.push_back("Could not extend beat '" + beat->label +
                                                  "' to its " + formatOneDecimal(target, locale) +
                                                  "s target.");
                    }
                } else if (span > target + beatTargetTolerance) {
                    std::string scriptBeat =
                        beat->scriptBeatID ? " [" + *beat->scriptBeatID + "]" : std::string();
                    result.warnings.push_back(
                        "Beat '" + beat->label + "'" + scriptBeat + " is " +
                        formatOneDecimal(span, locale) + "s, exceeding its " +
                        formatOneDecimal(target, locale) +
                        "s target because recorded content cannot be safely discarded.");
                }
            }
            // Only holds make an undo step; a failed hold has left the project as it was.
            if (result.holdsInserted == 0) project = previous;
        },
        TimelineProjectChangeHistory::recordUndoStep);
    // Warnings are returned even when no hold was inserted and the project was put back.
    return result;
}

}  // namespace vexelo
