/*
 * Finds stretches of terminal typing and proposes a zoom for each. Both episode finders work on
 * the same filtered, sorted plain keys: one counts keys in a window before each prompt, the other
 * splits the keys wherever a pause is too long. `suggestion` then turns one episode into a zoom,
 * provided that a terminal was in front and the range is free. The caller passes the same
 * `acceptedRanges` to successive calls, so the order of episodes decides which of two overlapping
 * ones wins.
 */
#include "Vexelo/Automation/Planning/AgentKeyboardZoomPlanner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Vexelo/Model/TerminalContext.h"
#include "Vexelo/Model/ZoomFrameFit.h"

namespace vexelo::AgentKeyboardZoomPlanner {

namespace {

// This and the next three constants are in seconds.
constexpr double promptLookBack = 45;
constexpr double keyAfterPromptSlack = 0.35;
constexpr double burstKeyGap = 1.1;
constexpr double terminalZoomLength = 4.5;

// Plain keys (shortcuts never count) with a finite time, in time order.
std::vector<TimelineKeystrokeEvent> typedKeys(const std::vector<TimelineKeystrokeEvent>& keys) {
    std::vector<TimelineKeystrokeEvent> typed;
    for (const TimelineKeystrokeEvent& key : keys)
        if (!key.hasModifiers && std::isfinite(key.t)) typed.push_back(key);
    stableSortByOrder(typed.begin(), typed.end(),
                      [](const auto& a, const auto& b) { return a.t < b.t; });
    return typed;
}

std::string keyboardReasonCount(int count) {
    return std::to_string(count) + "-key terminal typing burst";
}

}  // namespace

std::vector<TypingEpisode> confirmedTypingEpisodes(
    const std::vector<TimelineKeystrokeEvent>& keystrokes,
    const std::vector<AgentSessionEvent>& events) {
    const std::vector<TimelineKeystrokeEvent> keys = typedKeys(keystrokes);
    // Points into `events` rather than copying, so the pointers hold only while the caller's
    // vector is unchanged, which covers this call.
    std::vector<const AgentSessionEvent*> prompts;
    for (const AgentSessionEvent& event : events)
        if (event.kind == AgentSessionEventKind::prompt && std::isfinite(event.t) && event.t > 0)
            prompts.push_back(&event);
    std::stable_sort(prompts.begin(), prompts.end(),
                     [](const auto* a, const auto* b) { return a->t < b->t; });
    if (keys.empty() || prompts.empty()) return {};

    std::vector<TypingEpisode> episodes;
    double previousPrompt = 0;
    for (const AgentSessionEvent* prompt : prompts) {
        // The window opens at the previous prompt or 45 seconds back, whichever is later. Prompts
        // at 20 and 100 search (0, 20.35] and (55, 100.35]; the slack admits keys stamped slightly
        // after the prompt.
        const double lower = std::max(previousPrompt, prompt->t - promptLookBack);
        const double upper = prompt->t + keyAfterPromptSlack;
        int count = 0;
        double first = 0;
        for (const TimelineKeystrokeEvent& key : keys) {
            if (!(lower < key.t && key.t <= upper)) continue;
            if (count == 0) first = key.t;
            ++count;
        }
        // Fewer than three keys is not taken as typing. The episode ends at the prompt, not at the
        // last key.
        if (count > 2) episodes.push_back({prompt->id, first, prompt->t, count, true});
        // Moves on even when the prompt gave no episode, so its keys are not credited to the next
        // one.
        previousPrompt = prompt->t;
    }
    return episodes;
}

std::vector<TypingEpisode> typingEpisodes(const std::vector<TimelineKeystrokeEvent>& keystrokes) {
    const std::vector<TimelineKeystrokeEvent> keys = typedKeys(keystrokes);
    std::vector<TypingEpisode> episodes;
    std::size_t groupStart = 0;
    // Runs one step past the last key so that the final burst is closed too. Keys at 1.0, 1.5, 2.0
    // and 4.0 give one episode from 1.0 to 2.0; the key at 4.0 stands alone and is dropped.
    for (std::size_t i = 1; i <= keys.size(); ++i) {
        if (i < keys.size() && keys[i].t - keys[i - 1].t <= burstKeyGap) continue;
        const std::size_t count = i - groupStart;
        if (count >= 3)
            episodes.push_back({keys[groupStart].id, keys[groupStart].t, keys[i - 1].t,
                                static_cast<int>(count), false});
        groupStart = i;
    }
    return episodes;
}

std::optional<TimelineContextEvent> contextInForce(
    const RecordedLane<TimelineContextEvent>& contextEvents, double time) {
    if (!std::isfinite(time)) return std::nullopt;
    std::optional<TimelineContextEvent> latest;
    std::optional<TimelineContextEvent> nearest;
    for (const TimelineContextEvent& event : contextEvents) {
        if (!std::isfinite(event.t)) continue;
        if (event.t <= time) {
            // Keeps the running latest, so the lane need not be sorted; the strict comparison
            // leaves the first of equal times in place.
            if (!latest || event.t > latest->t) latest = event;
        } else if (!nearest || std::abs(event.t - time) < std::abs(nearest->t - time)) {
            nearest = event;
        }
    }
    return latest ? latest : nearest;
}

bool terminalIsFrontmost(const RecordedLane<TimelineContextEvent>& contextEvents, double time) {
    const std::optional<TimelineContextEvent> context = contextInForce(contextEvents, time);
    return context && isTerminalContext(context->appBundleID, context->appName,
                                        context->appCategory, context->windowTitle);
}

std::optional<TimelineAutoEditSuggestion> suggestion(const TypingEpisode& episode,
                                                     const TimelineProject& project,
                                                     AcceptedRanges& acceptedRanges) {
    if (!std::isfinite(episode.start) || !std::isfinite(episode.end) ||
        !std::isfinite(project.duration))
        return std::nullopt;
    // The context is sampled once, at the middle of the episode.
    if (!terminalIsFrontmost(project.contextEvents, (episode.start + episode.end) / 2))
        return std::nullopt;

    // Starts 0.45 seconds before the typing and lasts at least 4.5. An episode from 10 to 12 asks
    // for 9.55 to 14.05, one from 10 to 20 for 9.55 to 20.8.
    const double s = std::max(episode.start - 0.45, 0.0);
    const double e =
        std::min(std::max(episode.end + 0.8, s + terminalZoomLength), project.duration);
    // Too close to the end of the recording there is no zoom; unlike a beat zoom, the range does
    // not slide back.
    if (e - s < terminalZoomLength) return std::nullopt;

    // Planning again must not stack a second zoom on a keyboard zoom already in the project. Zooms
    // from other sources do not block, and ranges that only touch are allowed.
    for (const TimelineZoomSegment& segment : project.zoomSegments)
        if (segment.source == "agentKeyboardInput" && segment.end > s && segment.start < e)
            return std::nullopt;
    for (const auto& [a, b] : acceptedRanges)
        if (b > s && a < e) return std::nullopt;
    // Recorded only after every check has passed, so a rejected episode does not block a later
    // one.
    acceptedRanges.emplace_back(s, e);

    TimelineAutoEditSuggestion result;
    result.id = episode.id;
    result.kind = TimelineAutoEditSuggestionKind::zoom;
    result.start = s;
    result.end = e;
    result.summary = "Zoom into terminal input";
    result.reasons = {keyboardReasonCount(episode.keyCount),
                      episode.isConfirmedSubmission
                          ? "Claude received the command at the end of this input"
                          : "Terminal prompts are framed near the bottom of the window"};
    // Five keys give 0.91 when confirmed and 0.81 when not. The cap is reached at 11 and 21 keys.
    result.confidence =
        std::min(episode.keyCount / 100.0 + (episode.isConfirmedSubmission ? 0.86 : 0.76), 0.97);
    result.source = TimelineAutoEditSuggestionSource::agentSession;
    // Before fitting to the aspect ratios, this centre and side span 0 to 0.667 across and 0.333
    // to 1 down, the lower left of the picture.
    result.suggestedRegion =
        fitZoomFrame(0.3333333333333333, 0.6666666666666667, 0.6666666666666666,
                     project.outputAspectRatio(), project.sourceAspectRatio);
    result.zoomTarget = TimelineAutoEditZoomTarget::terminalInput;
    return result;
}

}  // namespace vexelo::AgentKeyboardZoomPlanner
