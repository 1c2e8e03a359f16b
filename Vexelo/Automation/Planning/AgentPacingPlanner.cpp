/*
 * Proposes cuts and speed-ups for the slow stretches of an agent session. `plan` gathers four
 * kinds of suggestion: long tool runs, streamed responses, waits between a prompt and its answer,
 * and gaps in which nothing happens. Tool runs and waits of 40 seconds or more are cut when
 * `hasActivityBetween` finds nothing inside, and otherwise sped up. The response and wait steps
 * need time-ordered main-line events, which `sortedMainLine` supplies. The result is ordered by
 * time, but suggestions of different kinds are not checked against each other and may overlap.
 */
#include "Vexelo/Automation/Planning/AgentPacingPlanner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "Vexelo/Automation/Planning/SuggestionNumbers.h"

namespace vexelo::AgentPacingPlanner {

namespace {

std::string pacingLowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The later of `t` and a finite `endT`.
double pacingEventEnd(const AgentSessionEvent& event) {
    if (event.endT && std::isfinite(*event.endT)) return std::max(event.t, *event.endT);
    return event.t;
}

// Sidechain events, and events without a finite positive time, do not start a pacing suggestion of
// their own.
bool isMainLine(const AgentSessionEvent& event, AgentSessionEventKind kind) {
    return event.kind == kind && std::isfinite(event.t) && event.t > 0 && !event.isSidechain;
}

// Tool uses and assistant turns fall under the default, so agent work alone does not prevent a
// cut.
bool isMeaningfulEventKind(AgentSessionEventKind kind) {
    switch (kind) {
        case AgentSessionEventKind::prompt:
        case AgentSessionEventKind::fileEdit:
        case AgentSessionEventKind::decision:
        case AgentSessionEventKind::error:
        case AgentSessionEventKind::hookBlock:
            return true;
        default:
            return false;
    }
}

// Whether anything meaningful happens strictly inside (a, b).
bool hasActivityBetween(double a, double b, const std::vector<AgentSessionEvent>& events,
                        const std::vector<TimelineActivityPoint>& points,
                        const std::vector<TimelineKeystrokeEvent>& keys) {
    // Both bounds are excluded, so an event exactly on the edge of a proposed cut does not block
    // it. A NaN time compares false and counts as outside.
    const auto inside = [&](double t) { return a < t && t < b; };
    for (const TimelineKeystrokeEvent& key : keys)
        if (inside(key.t)) return true;
    for (const TimelineActivityPoint& point : points)
        if (inside(point.t) && !pacingLowercased(point.source).starts_with("agent")) return true;
    // Tests the start time alone, so an event that began before the span and is still running does
    // not count. Sidechain events do count here.
    for (const AgentSessionEvent& event : events)
        if (inside(event.t) && isMeaningfulEventKind(event.kind)) return true;
    return false;
}

// Lengths under 12 seconds get double speed; the caller picks the speeds for 12 up to 24 seconds
// and for 24 and over.
double speedForLength(double d, double band12, double band24) {
    if (d >= 24) return band24;
    if (d >= 12) return band12;
    return 2;
}

TimelineAutoEditSuggestion pacingSuggestion(const Uuid& id, TimelineAutoEditSuggestionKind kind,
                                            double start, double end) {
    TimelineAutoEditSuggestion suggestion;
    suggestion.id = id;
    suggestion.kind = kind;
    suggestion.start = start;
    suggestion.end = end;
    suggestion.source = TimelineAutoEditSuggestionSource::agentSession;
    return suggestion;
}

std::vector<AgentSessionEvent> sortedMainLine(const std::vector<AgentSessionEvent>& events,
                                              AgentSessionEventKind kind) {
    std::vector<AgentSessionEvent> result;
    for (const AgentSessionEvent& event : events)
        if (isMainLine(event, kind)) result.push_back(event);
    stableSortByOrder(result.begin(), result.end(),
                      [](const auto& a, const auto& b) { return a.t < b.t; });
    return result;
}

}  // namespace

// Looks for the words anywhere in the lowercased name, so a tool name with a prefix or suffix
// still matches. Without a tool name the label is searched instead.
bool isSubstantiveTool(const AgentSessionEvent& event) {
    const std::string name = pacingLowercased(event.toolName ? *event.toolName : event.label);
    static constexpr std::array<std::string_view, 6> bookkeeping = {"vexelo_start_recording",
                                                                    "vexelo_stop_recording",
                                                                    "vexelo_ping",
                                                                    "toolsearch",
                                                                    "askquestion",
                                                                    "exitplanmode"};
    return std::none_of(bookkeeping.begin(), bookkeeping.end(), [&](std::string_view word) {
        return name.find(word) != std::string::npos;
    });
}

std::optional<TimelineAutoEditSuggestion> longRunningToolSuggestion(
    const AgentSessionEvent& event, const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes) {
    if (!isMainLine(event, AgentSessionEventKind::toolUse) || event.isError ||
        !isSubstantiveTool(event))
        return std::nullopt;
    const double end = pacingEventEnd(event);
    const double d = end - event.t;
    // Also drops events without a usable end, whose length is zero.
    if (d < 3) return std::nullopt;

    std::optional<double> speed;
    if (d >= 40) {
        // Two seconds at each end stay, showing the tool start and finish. A quiet run from 100 to
        // 150 is cut from 102 to 148 with confidence 0.92.
        if (!hasActivityBetween(event.t + 2, end - 2, events, activityPoints, keystrokes)) {
            TimelineAutoEditSuggestion cut = pacingSuggestion(
                event.id, TimelineAutoEditSuggestionKind::cut, event.t + 2, end - 2);
            cut.summary = "Cut inactive middle of " + event.label;
            cut.reasons = {"Long-running Claude Code tool",
                           "No keyboard, pointer, IDE, browser, decision, or error activity in "
                           "the removed middle"};
            cut.confidence = std::min(0.82 + d / 500, 0.96);
            return cut;
        }
        // Activity inside rules out a cut, so the whole run, ends included, plays at 12 times
        // speed.
        speed = 12;
    }
    TimelineAutoEditSuggestion speedUp =
        pacingSuggestion(event.id, TimelineAutoEditSuggestionKind::speedUp, event.t, end);
    // Below 40 seconds the length decides: 10 seconds plays at 2, 15 at 4 and 30 at 8.
    speedUp.suggestedSpeed = speed ? *speed : speedForLength(d, 4, 8);
    speedUp.summary = "Speed up " + event.label;
    speedUp.reasons = {"Long-running Claude Code tool",
                       "Duration: " + roundedSecondsText(d) + " seconds"};
    // An 8 second run gets 0.78; from about 21 seconds the cap of 0.94 holds.
    speedUp.confidence = std::min(0.68 + d / 80, 0.94);
    return speedUp;
}

std::optional<TimelineAutoEditSuggestion> responseStreamingSuggestion(
    const AgentSessionEvent& earlier, const AgentSessionEvent& later) {
    // Time order alone is not enough: the later turn must name the earlier one as its parent,
    // otherwise the wait between them may have another cause.
    if (!later.parentUUID || *later.parentUUID != earlier.sourceUUID) return std::nullopt;
    const double d = later.t - earlier.t;
    // The length test also rejects turns passed in reverse order, whose difference is negative.
    if (!std::isfinite(d) || d < 3) return std::nullopt;
    TimelineAutoEditSuggestion speedUp =
        pacingSuggestion(later.id, TimelineAutoEditSuggestionKind::speedUp, earlier.t, later.t);
    // Gentler than for tools: 3 and 4 times speed where a tool run would get 4 and 8.
    speedUp.suggestedSpeed = speedForLength(d, 3, 4);
    speedUp.summary = "Speed up Claude response generation";
    speedUp.reasons = {"Claude response streamed over " + roundedSecondsText(d) + " seconds"};
    speedUp.confidence = std::min(0.7 + d / 100, 0.9);
    return speedUp;
}

std::optional<TimelineAutoEditSuggestion> thinkingSuggestion(
    const AgentSessionEvent& prompt, const std::vector<AgentSessionEvent>& sortedPrompts,
    const std::vector<AgentSessionEvent>& sortedTurns, const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes) {
    if (!std::isfinite(prompt.t)) return std::nullopt;
    // The list is sorted, so the first later prompt is the nearest. Prompts at the same time are
    // passed over.
    std::optional<double> nextPrompt;
    for (const AgentSessionEvent& other : sortedPrompts)
        if (other.t > prompt.t) {
            nextPrompt = other.t;
            break;
        }
    // Takes the first turn after the prompt and before the next one. A prompt followed by another
    // before any answer gets no suggestion, since the wait would span both.
    const AgentSessionEvent* answer = nullptr;
    for (const AgentSessionEvent& turn : sortedTurns)
        if (prompt.t < turn.t && (!nextPrompt || turn.t < *nextPrompt)) {
            answer = &turn;
            break;
        }
    if (!answer) return std::nullopt;

    const double d = answer->t - prompt.t;
    if (d < 4) return std::nullopt;
    // The margins leave the prompt and the first output at normal speed. A prompt at 10 answered
    // at 60 gives the span 10.75 to 59.25.
    const double start = prompt.t + 0.75;
    const double end = answer->t - 0.75;
    if (end - start < 2) return std::nullopt;

    // The threshold uses the full wait, not the trimmed span. The 50 second wait above is cut with
    // confidence 0.9 if quiet, or played at 12 times speed if not.
    if (d >= 40 && !hasActivityBetween(start, end, events, activityPoints, keystrokes)) {
        TimelineAutoEditSuggestion cut =
            pacingSuggestion(prompt.id, TimelineAutoEditSuggestionKind::cut, start, end);
        cut.summary = "Cut inactive Claude thinking";
        cut.reasons = {"No response output for " + roundedSecondsText(d) + " seconds",
                       "No keyboard, pointer, IDE, browser, decision, or error activity in the "
                       "removed span"};
        cut.confidence = std::min(0.8 + d / 500, 0.95);
        return cut;
    }
    TimelineAutoEditSuggestion speedUp =
        pacingSuggestion(prompt.id, TimelineAutoEditSuggestionKind::speedUp, start, end);
    speedUp.suggestedSpeed = d >= 40 ? 12 : speedForLength(d, 4, 8);
    speedUp.summary = "Compress Claude thinking";
    speedUp.reasons = {"No response output for " + roundedSecondsText(d) +
                       " seconds after the prompt"};
    speedUp.confidence = std::min(0.72 + d / 120, 0.9);
    return speedUp;
}

std::vector<TimelineAutoEditSuggestion> inactiveGapSuggestions(
    const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes) {
    std::vector<AttentionBoundary> boundaries;
    for (const AgentSessionEvent& event : events) {
        if (!std::isfinite(event.t) || event.t <= 0 || event.isSidechain) continue;
        // An event with a length adds both its start and its end under one id, which lets the loop
        // below recognise the stretch between them.
        boundaries.push_back({event.id, event.t});
        if (event.endT && std::isfinite(*event.endT) && *event.endT > event.t)
            boundaries.push_back({event.id, *event.endT});
    }
    // Points from agent sources split gaps here, although `hasActivityBetween` ignores them.
    for (const TimelineActivityPoint& point : activityPoints)
        if (std::isfinite(point.t)) boundaries.push_back({point.id, point.t});
    for (const TimelineKeystrokeEvent& key : keystrokes)
        if (std::isfinite(key.t)) boundaries.push_back({key.id, key.t});
    stableSortByOrder(boundaries.begin(), boundaries.end(),
                      [](const auto& a, const auto& b) { return a.t < b.t; });

    std::vector<TimelineAutoEditSuggestion> cuts;
    for (std::size_t i = 1; i < boundaries.size(); ++i) {
        const AttentionBoundary& a = boundaries[i - 1];
        const AttentionBoundary& b = boundaries[i];
        // Neighbours with one owner are the start and end of the same event, so the time between
        // them is its running time and not an idle gap.
        if (a.ownerID == b.ownerID) continue;
        const double gap = b.t - a.t;
        if (gap < 12) continue;
        // Keeps 1.5 seconds after the last boundary and 1 before the next. Boundaries at 20 and 40
        // give a cut from 21.5 to 39 with confidence of about 0.89.
        const double start = a.t + 1.5;
        const double end = b.t - 1;
        if (end - start < 9.5) continue;
        // Sidechain events were left out of the boundaries, so a sidechain file edit, for example,
        // can still lie inside the span and is caught only here.
        if (hasActivityBetween(start, end, events, activityPoints, keystrokes)) continue;
        TimelineAutoEditSuggestion cut =
            pacingSuggestion(Uuid::random(), TimelineAutoEditSuggestionKind::cut, start, end);
        cut.summary = "Cut inactive gap";
        cut.reasons = {"Nothing meaningful happens for " + roundedSecondsText(gap) + " seconds",
                       "Keeps context before the next keyboard, pointer, IDE, browser, or Claude "
                       "event"};
        cut.confidence = std::min(0.82 + gap / 300, 0.96);
        cuts.push_back(std::move(cut));
    }
    return cuts;
}

std::vector<TimelineAutoEditSuggestion> plan(
    const std::vector<AgentSessionEvent>& events,
    const std::vector<TimelineActivityPoint>& activityPoints,
    const std::vector<TimelineKeystrokeEvent>& keystrokes) {
    std::vector<TimelineAutoEditSuggestion> result;
    for (const AgentSessionEvent& event : events)
        if (auto s = longRunningToolSuggestion(event, events, activityPoints, keystrokes))
            result.push_back(std::move(*s));

    // Streaming is judged on neighbouring turns, so they must be in time order before the loop
    // pairs them.
    const std::vector<AgentSessionEvent> turns =
        sortedMainLine(events, AgentSessionEventKind::assistantTurn);
    for (std::size_t i = 1; i < turns.size(); ++i)
        if (auto s = responseStreamingSuggestion(turns[i - 1], turns[i]))
            result.push_back(std::move(*s));

    const std::vector<AgentSessionEvent> prompts =
        sortedMainLine(events, AgentSessionEventKind::prompt);
    for (const AgentSessionEvent& prompt : prompts)
        if (auto s = thinkingSuggestion(prompt, prompts, turns, events, activityPoints, keystrokes))
            result.push_back(std::move(*s));

    for (TimelineAutoEditSuggestion& cut :
         inactiveGapSuggestions(events, activityPoints, keystrokes))
        result.push_back(std::move(cut));

    // The kinds were appended one after another; this interleaves them by start, with the shorter
    // span first when starts are equal.
    stableSortByOrder(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    });
    return result;
}

}  // namespace vexelo::AgentPacingPlanner
