/*
 * Plans cuts, speed-ups and zooms from the agent session through the planner interface, then
 * either installs them as suggestions or carries them out at once. Both ways share
 * makeAgentAutoEditSuggestions, which only reads the project, and both keep suggestions of other
 * origins ahead of the new ones. Carrying them out happens in a single store change that puts a
 * copy of the project back as soon as clips overlap, and otherwise ends by fitting the duration to
 * the screen clips.
 */
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSuggestions.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSuggestionApply.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

constexpr double clipOverlapTolerance = 0.0001;

bool hasBeatEvents(const TimelineProject& project) {
    return std::any_of(
        project.agentEvents.begin(), project.agentEvents.end(),
        [](const AgentSessionEvent& e) { return e.kind == AgentSessionEventKind::beat; });
}

// The suggestions of other origins than the agent session, in their order.
std::vector<TimelineAutoEditSuggestion> suggestionsOfOtherOrigins(const TimelineProject& project) {
    // Having a source is what marks a suggestion as the agent session's. A planned one without it
    // would be kept as foreign on the next run and pile up.
    std::vector<TimelineAutoEditSuggestion> kept;
    for (const TimelineAutoEditSuggestion& suggestion : project.autoEditSuggestions)
        if (!suggestion.source) kept.push_back(suggestion);
    return kept;
}

}  // namespace

std::vector<TimelineAutoEditSuggestion> makeAgentAutoEditSuggestions(
    const TimelineProject& project, const TimelineAgentPlanning& planning) {
    const std::vector<AgentSessionEvent> events = project.agentEvents.toVector();
    const std::vector<TimelineKeystrokeEvent> keys = project.keystrokeEvents.toVector();

    // A session with declared beats is paced by its beats, any other by its idle stretches.
    std::vector<TimelineAutoEditSuggestion> suggestions =
        hasBeatEvents(project)
            ? planning.beatPlan(project).cutSuggestions
            : planning.pacingPlan(events, project.activityPoints.toVector(), keys);

    // The two kinds of typing episode are never mixed: one confirmed episode is enough to leave
    // out those found from the keys alone.
    std::vector<TimelineAgentPlanning::Episode> typing =
        planning.confirmedTypingEpisodes(keys, events);
    if (typing.empty()) typing = planning.typingEpisodes(keys);
    // Shared by all typing episodes, so each call sees the zooms accepted before it and the order
    // of episodes matters. Response zooms are planned without it.
    std::vector<TimelineAgentZoomRange> acceptedZooms;
    for (const TimelineAgentPlanning::Episode& episode : typing)
        if (auto zoom = planning.keyboardZoomSuggestion(episode, project, acceptedZooms))
            suggestions.push_back(std::move(*zoom));

    for (const TimelineAgentPlanning::Episode& episode : planning.responseEpisodes(events))
        if (auto zoom = planning.responseZoomSuggestion(episode, project))
            suggestions.push_back(std::move(*zoom));

    // Sorting also makes the front element the earliest suggestion, which is the one the callers
    // select.
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return suggestions;
}

std::vector<TimelineAutoEditSuggestion> regenerateAgentSuggestions(
    TimelineEditorStore& store, const TimelineAgentPlanning& planning) {
    std::vector<TimelineAutoEditSuggestion> planned =
        makeAgentAutoEditSuggestions(store.project(), planning);
    std::vector<TimelineAutoEditSuggestion> installed = suggestionsOfOtherOrigins(store.project());
    installed.insert(installed.end(), planned.begin(), planned.end());
    store.apply(Op::SetAutoEditSuggestions{std::move(installed)});
    // An empty plan clears the selection, even when suggestions of other origins remain. The list
    // is installed first so that the selected id is already in it.
    store.apply(Op::SelectAutoEditSuggestion{
        planned.empty() ? std::nullopt : std::optional<Uuid>(planned.front().id)});
    return planned;
}

int applyAgentPacingSuggestions(TimelineEditorStore& store, const TimelineAgentPlanning& planning) {
    return applyAgentPacingSuggestions(store, planning, applyAutoEditSuggestion);
}

int applyAgentPacingSuggestions(TimelineEditorStore& store, const TimelineAgentPlanning& planning,
                                const TimelineSuggestionApplier& applySuggestion) {
    std::vector<TimelineAutoEditSuggestion> planned =
        makeAgentAutoEditSuggestions(store.project(), planning);
    // Returning here leaves the suggestions of an earlier run in place, unlike
    // regenerateAgentSuggestions, which removes them.
    if (planned.empty()) return 0;

    int applied = 0;
    // One change of the store: a pass that backs out leaves the project equal to what it was,
    // which records nothing and keeps the revision.
    store.changeProject(
        [&](TimelineProject& project) {
            const TimelineProject previous = project;
            // The suggestions have to be in the project before the loop, because the applier is
            // given only an id to find each one by.
            std::vector<TimelineAutoEditSuggestion> installed = suggestionsOfOtherOrigins(project);
            installed.insert(installed.end(), planned.begin(), planned.end());
            project.autoEditSuggestions = std::move(installed);
            project.selectedAutoEditSuggestionID = planned.front().id;

            // From the end of the timeline backwards, so each application leaves the times of
            // the suggestions still to come where they were planned.
            std::vector<TimelineAutoEditSuggestion> order = planned;
            // Suggestions at 2 to 4 s, 10 to 12 s and 10 to 15 s are applied as 10 to 15, 10 to
            // 12, then 2 to 4; at equal starts the one that ends later goes first.
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                if (a.start != b.start) return a.start > b.start;
                return a.end > b.end;
            });
            for (const TimelineAutoEditSuggestion& suggestion : order) {
                if (applySuggestion(project, suggestion.id)) ++applied;
                if (hasOverlappingClips(project, clipOverlapTolerance)) {
                    // This also brings back the previous suggestion list and selection. The count
                    // is reset because it lives outside the callback.
                    project = previous;
                    applied = 0;
                    return;
                }
            }
            fitDurationToScreenClips(project);
        },
        TimelineProjectChangeHistory::recordUndoStep);
    return applied;
}

void fitDurationToScreenClips(TimelineProject& project) {
    // A clip belongs to the first track with its id.
    std::map<std::string, TimelineTrackKind> trackKinds;
    // emplace keeps the entry already there, so a later track with a repeated id does not replace
    // the first one's kind.
    for (const TimelineTrack& track : project.tracks) trackKinds.emplace(track.id, track.kind);

    std::optional<double> latestEnd;
    for (const TimelineTrackClip& clip : project.trackClips) {
        auto kind = trackKinds.find(clip.trackID);
        if (kind == trackKinds.end() || kind->second != TimelineTrackKind::screencast) continue;
        latestEnd = latestEnd ? std::max(*latestEnd, clip.end) : clip.end;
    }
    if (!latestEnd) return;

    // With screen clips ending at 12 and 30 s and an audio clip at 40 s, duration and out point
    // become 30 s; an in point at 35 s moves to 30 s and a playhead at 10 s stays. Duration is set
    // first because the lines below read it.
    project.duration = std::max(timelineMinimumRangeLength, *latestEnd);
    project.outPoint = project.duration;
    project.inPoint = std::min(project.duration, project.inPoint);
    project.playhead = std::min(project.duration, project.playhead);
}

}  // namespace vexelo
