/*
 * Answers planner calls from fields a test fills in beforehand and records how some of them were
 * called. The overridden methods are const, so the records are mutable. Episode lists are built
 * from plain ints, and the two zoom methods unwrap the int again to look up a suggestion in a map;
 * a number without an entry yields no suggestion. The records add up over the object's life and
 * are never reset here, so a test that runs a pass twice sees both runs. Two free functions build
 * suggestions and events with fresh random ids.
 */
#pragma once

// A scripted stand-in for the agent planners: each method answers what the test set up and
// notes how it was called, so the store's passes can be checked on their own.

#include <map>
#include <optional>
#include <vector>

#include "Vexelo/TimelineEditor/Passes/TimelineAgentPlanning.h"

namespace vexelo::fixtures {

// Episodes are plain numbers; a suggestion is scripted per episode number.
struct ScriptedAgentPlanning : TimelineAgentPlanning {
    std::vector<TimelineAgentWindowTake> takes;
    TimelineAgentBeatPlan plan;
    std::vector<TimelineAutoEditSuggestion> pacing;
    std::vector<int> confirmedTyping;
    std::vector<int> typing;
    std::map<int, TimelineAutoEditSuggestion> keyboardZooms;
    std::vector<int> responses;
    std::map<int, TimelineAutoEditSuggestion> responseZooms;

    // How the planners were called.
    mutable int beatPlanCalls = 0;
    mutable int pacingCalls = 0;
    mutable int typingCalls = 0;
    // Whole copies, so a test can inspect the project as it stood at the moment of the call even
    // after the pass has changed it further.
    mutable std::vector<TimelineProject> beatPlanProjects;
    // The number of accepted zooms handed to each keyboard-zoom call, in call order.
    mutable std::vector<std::size_t> acceptedZoomsSeen;
    mutable std::vector<int> keyboardEpisodesAsked;

    std::vector<TimelineAgentWindowTake> windowTakes(
        const std::vector<AgentSessionEvent>&) const override {
        return takes;
    }
    TimelineAgentBeatPlan beatPlan(const TimelineProject& project) const override {
        ++beatPlanCalls;
        beatPlanProjects.push_back(project);
        return plan;
    }
    std::vector<TimelineAutoEditSuggestion> pacingPlan(
        const std::vector<AgentSessionEvent>&, const std::vector<TimelineActivityPoint>&,
        const std::vector<TimelineKeystrokeEvent>&) const override {
        ++pacingCalls;
        return pacing;
    }
    std::vector<Episode> confirmedTypingEpisodes(
        const std::vector<TimelineKeystrokeEvent>&,
        const std::vector<AgentSessionEvent>&) const override {
        return episodes(confirmedTyping);
    }
    std::vector<Episode> typingEpisodes(const std::vector<TimelineKeystrokeEvent>&) const override {
        ++typingCalls;
        return episodes(typing);
    }
    std::optional<TimelineAutoEditSuggestion> keyboardZoomSuggestion(
        const Episode& episode, const TimelineProject&,
        std::vector<TimelineAgentZoomRange>& acceptedZooms) const override {
        // Throws std::bad_any_cast if the episode holds anything but an int, so it must come from
        // the lists built by episodes().
        const int n = std::any_cast<int>(episode);
        keyboardEpisodesAsked.push_back(n);
        // The count is taken before this call adds its own range. Starting from an empty list, a
        // first accepted episode records 0 and the next records 1; a declined episode adds
        // nothing.
        acceptedZoomsSeen.push_back(acceptedZooms.size());
        auto found = keyboardZooms.find(n);
        if (found == keyboardZooms.end()) return std::nullopt;
        acceptedZooms.push_back({found->second.start, found->second.end});
        return found->second;
    }
    std::vector<Episode> responseEpisodes(const std::vector<AgentSessionEvent>&) const override {
        return episodes(responses);
    }
    std::optional<TimelineAutoEditSuggestion> responseZoomSuggestion(
        const Episode& episode, const TimelineProject&) const override {
        auto found = responseZooms.find(std::any_cast<int>(episode));
        if (found == responseZooms.end()) return std::nullopt;
        return found->second;
    }

private:
    static std::vector<Episode> episodes(const std::vector<int>& numbers) {
        // The range constructor converts each int to an Episode, keeping order and duplicates.
        return std::vector<Episode>(numbers.begin(), numbers.end());
    }
};

inline TimelineAutoEditSuggestion agentSuggestion(TimelineAutoEditSuggestionKind kind, double start,
                                                  double end) {
    TimelineAutoEditSuggestion s;
    s.id = Uuid::random();
    s.kind = kind;
    s.start = start;
    s.end = end;
    s.summary = "planned";
    s.source = TimelineAutoEditSuggestionSource::agentSession;
    return s;
}

inline AgentSessionEvent agentEvent(AgentSessionEventKind kind, double t, std::string label,
                                    std::string sourceUUID) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = t;
    e.kind = kind;
    e.label = std::move(label);
    e.sourceUUID = std::move(sourceUUID);
    return e;
}

}  // namespace vexelo::fixtures
