#include <algorithm>
#include <unordered_set>

#include "Vexelo/Automation/Import/SidecarResolver.h"

namespace vexelo::SidecarResolver {

namespace {

// An event this little before a clip's first frame still belongs to it.
constexpr double clipEntryTolerance = 0.000001;

struct ScreenClipMap {
    std::vector<TimelineTrackClip> clips;  // in `start` order

    static double placed(const TimelineTrackClip& c, double s) {
        // An event within the entry tolerance lands on the clip's first frame.
        return c.start + std::max(0.0, c.end - c.start) * std::max(0.0, s - c.sourceStart) /
                             (c.sourceEnd - c.sourceStart);
    }

    // Timeline time of recording time `s`: through the first clip showing it, none when no clip
    // does or that clip shows no span of the movie.
    std::optional<double> point(double s) const {
        for (const auto& c : clips) {
            if (!(c.sourceStart - clipEntryTolerance <= s && s < c.sourceEnd)) continue;
            if (!(c.sourceEnd - c.sourceStart > 0)) return std::nullopt;
            return placed(c, s);
        }
        return std::nullopt;
    }

    // An event that lasts: each end through the clip showing it; an end in a part no clip shows
    // moves to the nearest shown edge inside the event, as a ripple cut clips it.
    std::optional<std::pair<double, double>> range(double s, double e) const {
        std::optional<double> start = point(s);
        std::optional<double> end;
        for (const auto& c : clips) {
            if (c.sourceStart - clipEntryTolerance <= e && e <= c.sourceEnd &&
                c.sourceEnd - c.sourceStart > 0) {
                end = placed(c, e);
                break;
            }
        }
        const TimelineTrackClip* first = nullptr;
        const TimelineTrackClip* last = nullptr;
        for (const auto& c : clips) {
            if (!(c.sourceEnd - c.sourceStart > 0) || c.sourceEnd <= s || c.sourceStart >= e)
                continue;
            if (!first || c.sourceStart < first->sourceStart) first = &c;
            if (!last || c.sourceEnd > last->sourceEnd) last = &c;
        }
        if (!start && first) start = first->start;
        if (!end && last) end = std::max(last->start, last->end);
        if (!start || !end || !(*end > *start)) return std::nullopt;
        return std::pair{*start, *end};
    }
};

template <class Item, class Time, class Place>
std::vector<Item> remapped(const std::vector<Item>& items, Time time, Place place) {
    std::vector<Item> kept;
    kept.reserve(items.size());
    for (const Item& item : items) {
        std::optional<Item> moved = place(item);
        if (moved) kept.push_back(std::move(*moved));
    }
    stableSortByOrder(kept.begin(), kept.end(),
                      [&](const Item& a, const Item& b) { return time(a) < time(b); });
    return kept;
}

// Items with one time `t`.
template <class Lane>
void remapPointLane(Lane& lane, const ScreenClipMap& map) {
    using Item = typename Lane::value_type;
    std::vector<Item> items(lane.begin(), lane.end());
    lane.assign(remapped(
        items, [](const Item& i) { return i.t; },
        [&](const Item& i) -> std::optional<Item> {
            const auto t = map.point(i.t);
            if (!t) return std::nullopt;
            Item moved = i;
            moved.t = *t;
            return moved;
        }));
}

void remapBrowserEvents(CowArray<BrowserRecordedEventPayload>& lane, const ScreenClipMap& map) {
    using Item = BrowserRecordedEventPayload;
    // An event the extension sent without a time has none to move; it is kept first.
    lane.assign(remapped(
        std::vector<Item>(lane.begin(), lane.end()), [](const Item& i) { return i.t.value_or(0); },
        [&](const Item& i) -> std::optional<Item> {
            if (!i.t) return i;
            const auto t = map.point(*i.t);
            if (!t) return std::nullopt;
            Item moved = i;
            moved.t = *t;
            return moved;
        }));
}

void remapAgentEvents(AgentEventLane& lane, const ScreenClipMap& map) {
    using Item = AgentSessionEvent;
    lane.assign(remapped(
        lane.toVector(), [](const Item& i) { return i.t; },
        [&](const Item& i) -> std::optional<Item> {
            Item moved = i;
            if (i.endT && *i.endT > i.t) {
                const auto r = map.range(i.t, *i.endT);
                if (!r) return std::nullopt;
                moved.t = r->first;
                moved.endT = r->second;
                return moved;
            }
            const auto t = map.point(i.t);
            if (!t) return std::nullopt;
            moved.t = *t;
            return moved;
        }));
}

}  // namespace

void remapRecordedEvents(TimelineProject& project) {
    std::unordered_set<std::string> screenTracks;
    for (const auto& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.insert(track.id);
    ScreenClipMap map;
    for (const auto& clip : project.trackClips)
        if (screenTracks.count(clip.trackID)) map.clips.push_back(clip);
    if (map.clips.empty()) return;
    stableSortByOrder(map.clips.begin(), map.clips.end(),
                      [](const auto& a, const auto& b) { return a.start < b.start; });

    remapPointLane(project.activityPoints, map);
    remapPointLane(project.cursorSamples, map);
    remapPointLane(project.clickEvents, map);
    remapPointLane(project.scrollEvents, map);
    // Every other recorded lane follows the same clips, so no lane stays at recording time
    // while the picture is at timeline time.
    remapPointLane(project.keystrokeEvents, map);
    remapPointLane(project.contextEvents, map);
    remapPointLane(project.ideEvents, map);
    remapBrowserEvents(project.browserEvents, map);
    remapAgentEvents(project.agentEvents, map);
    remapPointLane(project.webcamPresentationSegments, map);
    remapPointLane(project.webcamStyleKeyframes, map);
}

}  // namespace vexelo::SidecarResolver
