/*
 * Finds stretches in which the agent answered over several linked assistant turns and proposes a
 * slight zoom for one of them. The session's events are first reduced to chains of turns; a chain
 * is then judged against the project. It yields nothing if it is too short, if neither a terminal
 * nor an agent window was in front at its midpoint, or if a zoom from the same source already
 * overlaps it. No state is kept between calls, so episodes can be judged in whatever order the
 * caller likes.
 */
#include "Vexelo/Automation/Planning/AgentResponseZoomPlanner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Vexelo/Automation/Planning/AgentKeyboardZoomPlanner.h"
#include "Vexelo/Automation/Planning/SuggestionNumbers.h"
#include "Vexelo/Model/TerminalContext.h"
#include "Vexelo/Model/ZoomFrameFit.h"

namespace vexelo::AgentResponseZoomPlanner {

namespace {

// In seconds. A chain of exactly this length still qualifies.
constexpr double shortestResponse = 3;

bool namesAgentWindow(const std::optional<std::string>& text) {
    if (!text) return false;
    std::string lower = *text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("claude") != std::string::npos ||
           lower.find("anthropic") != std::string::npos;
}

}  // namespace

std::vector<ResponseEpisode> responseEpisodes(const std::vector<AgentSessionEvent>& events) {
    std::vector<const AgentSessionEvent*> turns;
    // The finite check also keeps NaN times out of the sort below, which needs a strict order.
    for (const AgentSessionEvent& event : events)
        if (event.kind == AgentSessionEventKind::assistantTurn && std::isfinite(event.t) &&
            event.t > 0 && !event.isSidechain)
            turns.push_back(&event);
    // Stable, so turns with the same time stay in session order and a parent listed before its
    // answer still precedes it.
    std::stable_sort(turns.begin(), turns.end(),
                     [](const auto* a, const auto* b) { return a->t < b->t; });
    if (turns.size() < 2) return {};

    std::vector<ResponseEpisode> episodes;
    const AgentSessionEvent* previous = turns.front();
    const AgentSessionEvent* chainStart = nullptr;
    // Turns A at 2, B at 5 answering A, C at 9 answering B and D at 12 answering none of them give
    // one episode, 2 to 9, under A's id.
    for (std::size_t i = 1; i < turns.size(); ++i) {
        const AgentSessionEvent* turn = turns[i];
        // The parent must be the turn directly before in time; an answer to an older turn ends the
        // chain.
        if (turn->parentUUID && *turn->parentUUID == previous->sourceUUID) {
            if (!chainStart) chainStart = previous;
        } else if (chainStart) {
            episodes.push_back({chainStart->id, chainStart->t, previous->t});
            chainStart = nullptr;
        }
        previous = turn;
    }
    // A chain that reaches the last turn has no later turn to close it, so it is closed here.
    if (chainStart) episodes.push_back({chainStart->id, chainStart->t, previous->t});
    return episodes;
}

bool agentWindowIsFrontmost(const RecordedLane<TimelineContextEvent>& contextEvents, double time) {
    const std::optional<TimelineContextEvent> context =
        AgentKeyboardZoomPlanner::contextInForce(contextEvents, time);
    if (!context) return false;
    if (isTerminalContext(context->appBundleID, context->appName, context->appCategory,
                          context->windowTitle))
        return true;
    return namesAgentWindow(context->appBundleID) || namesAgentWindow(context->appName) ||
           namesAgentWindow(context->windowTitle);
}

std::optional<TimelineAutoEditSuggestion> suggestion(const ResponseEpisode& episode,
                                                     const TimelineProject& project) {
    const double length = episode.end - episode.start;
    if (!std::isfinite(length) || !std::isfinite(project.duration) || length < shortestResponse)
        return std::nullopt;
    // One instant decides for the whole episode: 10 to 20 is judged by the context in force at 15.
    if (!agentWindowIsFrontmost(project.contextEvents, (episode.start + episode.end) / 2))
        return std::nullopt;
    // Segments that merely touch the episode at one end do not count as overlapping.
    for (const TimelineZoomSegment& segment : project.zoomSegments)
        if (segment.source == "agentResponse" && segment.end > episode.start &&
            segment.start < episode.end)
            return std::nullopt;

    TimelineAutoEditSuggestion result;
    result.id = episode.id;
    result.kind = TimelineAutoEditSuggestionKind::zoom;
    result.start = episode.start;
    // The zoom holds half a second past the last turn but stays inside the project: an end of 59.8
    // in a project of 60 becomes 60, not 60.3.
    result.end = std::min(episode.end + 0.5, project.duration);
    result.summary = "Slightly zoom into Claude\u2019s response";
    result.reasons = {"Claude streamed a response for " + roundedSecondsText(length) + " seconds",
                      "Keeps most of the terminal visible while improving text readability"};
    // Ten seconds give 0.82; from 18 seconds on the value stays at 0.9.
    result.confidence = std::min(length / 100 + 0.72, 0.9);
    result.source = TimelineAutoEditSuggestionSource::agentSession;
    result.suggestedRegion = fitZoomFrame(0.4166666666666667, 0.58, 0.8333333333333334,
                                          project.outputAspectRatio(), project.sourceAspectRatio);
    result.zoomTarget = TimelineAutoEditZoomTarget::claudeResponse;
    return result;
}

}  // namespace vexelo::AgentResponseZoomPlanner
