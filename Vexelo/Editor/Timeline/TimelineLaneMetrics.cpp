/*
 * Answers whether a track gets a row, how tall that row is and what it is called, and formats the
 * lengths and event names shown in lanes. The row rules are looked up in the lane-kind table and
 * then checked against the project where they depend on its settings. Sorting tracks works on a
 * copy, while keystroke events are sorted in place.
 */
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/AgentEventsLaneLayout.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneKinds.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

constexpr double ideLaneHeight = 28;

// Whole seconds, halves away from zero; the caller has made d finite and non-negative.
long long roundedSeconds(double d) {
    return static_cast<long long>(std::round(d));
}

std::string capitalisedWords(std::string_view text) {
    std::string out(text);
    bool startOfWord = true;
    for (char& c : out) {
        // The character functions are undefined for negative char values, which bytes outside
        // ASCII can have, hence the cast.
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            startOfWord = true;
            continue;
        }
        // The rest of each word is lowered, so "PAGE load" becomes "Page Load". Only white space
        // parts words; an underscore stays within one.
        c = static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
        startOfWord = false;
    }
    return out;
}

}  // namespace

bool isLaneShown(const TimelineProject& project, const TimelineTrack& track) {
    // The track's own flag comes before the kind's rule, so a hidden track has no row whatever its
    // kind.
    if (!track.isVisible) return false;
    switch (timelineLaneKind(track.kind).shown) {
        case TimelineLaneShown::always:
            return true;
        case TimelineLaneShown::never:
        case TimelineLaneShown::asScreenLaneStrip:
            return false;
        case TimelineLaneShown::whileWebcamLayoutsOn:
            return project.webcamLayoutEnabled;
    }
    return true;
}

bool laneHoldsClips(TimelineTrackKind kind) {
    return timelineLaneKind(kind).holdsClips;
}

double laneHeight(const TimelineProject& project, const TimelineTrack& track,
                  const TimelineLaneRowsHeight& rows) {
    // An empty function skips the question, and an answer of none falls through to the kind's
    // fixed height. Any height returned is used as it is, without a limit.
    if (rows)
        if (const std::optional<double> height = rows(project, track.kind)) return *height;
    switch (timelineLaneKind(track.kind).height) {
        case TimelineLaneRowHeight::clips:
            return TimelineEditorMetrics::primaryRowHeight;
        case TimelineLaneRowHeight::editorEvents:
            return ideLaneHeight;
        case TimelineLaneRowHeight::agentChips:
            return AgentEventChip::laneHeight;
        case TimelineLaneRowHeight::secondary:
            return TimelineEditorMetrics::secondaryRowHeight;
    }
    return TimelineEditorMetrics::secondaryRowHeight;
}

std::string laneTitle(const TimelineTrack& track) {
    const TimelineLaneKind& lane = timelineLaneKind(track.kind);
    // A title computed from the track wins over the kind's fixed title; the raw id is the last
    // resort.
    if (lane.titleOfTrack) return lane.titleOfTrack(track);
    return lane.title ? lane.title : track.id;
}

std::string formatSegmentDuration(double start, double end) {
    double d = end - start;
    // Infinite lengths are not finite times either; show them as nothing rather than overflow.
    if (!(d >= 0) || !std::isfinite(d)) d = 0;
    const long long r = roundedSeconds(d);
    char text[48];
    // The branches test the unrounded length, so 59.6 stays in the seconds form and reads "60s",
    // not "1:00".
    if (d >= 3600) {
        // For 3725 s the hours are 1, the minutes 62 - 60 = 2 and the seconds 5, giving "1:02:05".
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", r / 3600, r / 60 - 60 * (r / 3600),
                      r % 60);
    } else if (d >= 60) {
        std::snprintf(text, sizeof text, "%lld:%02lld", r / 60, r % 60);
    } else if (d >= 10) {
        std::snprintf(text, sizeof text, "%llds", r);
    } else {
        // Below ten seconds the unrounded length is printed, so tenths survive: 2.34 gives "2.3s".
        std::snprintf(text, sizeof text, "%.1fs", d);
    }
    return text;
}

void sortKeystrokeEventsByTime(std::vector<TimelineKeystrokeEvent>& events) {
    stableSortIfNeeded(events, [](const auto& a, const auto& b) { return a.t < b.t; });
}

std::string browserEventCategoryTitle(const BrowserRecordedEventPayload& event) {
    // Recognised types get fixed titles, with focus and input sharing one; only unrecognised types
    // reach the fallbacks below.
    if (const std::optional<BrowserEventKind> kind = parseBrowserEventType(event.eventType)) {
        switch (*kind) {
            case BrowserEventKind::pageReady:
                return "Page";
            case BrowserEventKind::click:
                return "Click";
            case BrowserEventKind::focus:
            case BrowserEventKind::input:
                return "Input";
            case BrowserEventKind::selection:
                return "Selection";
            case BrowserEventKind::routeChange:
                return "Route";
            case BrowserEventKind::scrollStop:
                return "Scroll";
            case BrowserEventKind::modalOpen:
                return "Modal";
        }
    }
    if (event.eventType.empty()) return "Event";
    return capitalisedWords(event.eventType);
}

bool precedesInLaneOrder(const TimelineTrack& a, const TimelineTrack& b) {
    const int rankA = laneOrderRank(a.kind);
    const int rankB = laneOrderRank(b.kind);
    if (rankA != rankB) return rankA < rankB;
    // Tracks of equal rank are ordered by id, so their order does not depend on how the project
    // stores them.
    return a.id < b.id;
}

std::vector<TimelineTrack> sortTracksInLaneOrder(std::span<const TimelineTrack> tracks) {
    // The span only borrows the caller's tracks, so they are copied before sorting.
    std::vector<TimelineTrack> sorted(tracks.begin(), tracks.end());
    sortTracksByLaneOrder(sorted);
    return sorted;
}

}  // namespace vexelo
