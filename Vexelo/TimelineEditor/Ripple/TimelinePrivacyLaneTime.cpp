#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineRecordedFrame.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

constexpr double positiveInfinity = std::numeric_limits<double>::infinity();

// One piece of a map from old timeline time to new. A linear piece sends the old times
// [from, to) to t × scale + offset; a held piece sends the one old time `from` to the whole of
// from…heldUntil (a frame hold).
struct MapPiece {
    double from = -positiveInfinity;
    double to = positiveInfinity;
    double scale = 1;
    double offset = 0;
    bool held = false;
    double heldUntil = 0;
    // Whether what covers the end of this piece and the start of the next stays one item.
    bool joinsNext = true;

    double image(double t) const { return held ? from : t * scale + offset; }
    double imageEnd() const { return held ? heldUntil : to * scale + offset; }
    bool contains(double t) const { return held ? t == from : (t >= from && t < to); }
    bool isIdentity() const { return !held && scale == 1 && offset == 0; }
};

// The pieces in order of their old times; old time between two pieces was cut out.
struct TimeMap {
    std::vector<MapPiece> pieces;

    // A cut-out time lands on the seam that closed over it.
    double point(double t) const {
        if (!std::isfinite(t)) return t;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].contains(t)) return pieces[i].image(t);
            if (t < pieces[i].from) return pieces[i].image(pieces[i].from);
        }
        return pieces.empty() ? t : pieces.back().imageEnd();
    }

    std::optional<std::size_t> pieceContaining(double t) const {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].contains(t)) return i;
        return std::nullopt;
    }
};

// How the renderers read the samples: a redaction holds each sample's region until the next, a
// text replacement moves its box linearly between samples.
enum class SampleReading { held, interpolated };

TimelineNormalizedRect lerp(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b,
                            double u) {
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.width + (b.width - a.width) * u,
            a.height + (b.height - a.height) * u};
}

// The samples of one item in time order (times that are not finite left out, they show nowhere).
class SampleTrack {
public:
    explicit SampleTrack(const CowArray<TimelineRedactionSample>& samples, SampleReading reading)
        : m_reading(reading) {
        for (const auto& s : samples)
            if (std::isfinite(s.t)) m_sorted.push_back(&s);
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const auto* a, const auto* b) { return a->t < b->t; });
    }

    bool empty() const { return m_sorted.empty(); }
    bool anyBefore(double t) const { return !m_sorted.empty() && m_sorted.front()->t < t; }
    bool anyAfter(double t) const { return !m_sorted.empty() && m_sorted.back()->t > t; }
    bool anyAtOrAfter(double t) const { return !m_sorted.empty() && m_sorted.back()->t >= t; }
    bool anyAt(double t) const {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), t,
                                   [](const auto* s, double v) { return s->t < v; });
        return it != m_sorted.end() && (*it)->t == t;
    }

    // The region the renderer draws at `t`, as a tracked sample at time `at`.
    TimelineRedactionSample sampleAt(double t, double at) const {
        auto after = std::lower_bound(m_sorted.begin(), m_sorted.end(), t,
                                      [](const auto* s, double v) { return s->t < v; });
        auto beforeEnd = std::upper_bound(m_sorted.begin(), m_sorted.end(), t,
                                          [](double v, const auto* s) { return v < s->t; });
        const TimelineRedactionSample* before =
            beforeEnd == m_sorted.begin() ? nullptr : *std::prev(beforeEnd);
        const TimelineRedactionSample* next = after == m_sorted.end() ? nullptr : *after;
        TimelineRedactionSample out;
        out.t = at;
        out.source = TimelineRedactionSampleSource::tracked;
        if (!before) {
            out.region = m_sorted.front()->region;
            out.confidence = m_sorted.front()->confidence;
            return out;
        }
        out.region = before->region;
        out.confidence = before->confidence;
        if (m_reading == SampleReading::interpolated && next) {
            double gap = next->t - before->t;
            if (gap > 0.000001)
                out.region =
                    lerp(before->region, next->region, std::clamp((t - before->t) / gap, 0.0, 1.0));
        }
        return out;
    }

private:
    SampleReading m_reading;
    std::vector<const TimelineRedactionSample*> m_sorted;
};

struct Part {
    std::size_t piece;
    double imageStart;
    double imageEnd;
};

// The parts of start…end (a point when they are equal) that each piece carries. A held piece
// carries an item that shows its frame, ends included.
std::vector<Part> partsOf(const TimeMap& map, double start, double end) {
    std::vector<Part> parts;
    for (std::size_t i = 0; i < map.pieces.size(); ++i) {
        const MapPiece& p = map.pieces[i];
        if (p.held) {
            if (start <= p.from && p.from <= end) parts.push_back({i, p.from, p.heldUntil});
            continue;
        }
        double lo = std::max(start, p.from);
        double hi = std::min(end, p.to);
        if (lo < hi || (start == end && p.contains(start)))
            parts.push_back({i, p.image(lo), p.image(hi)});
    }
    return parts;
}

// Consecutive parts that the map keeps together become one item.
std::vector<std::vector<Part>> groupsOf(const TimeMap& map, const std::vector<Part>& parts) {
    std::vector<std::vector<Part>> groups;
    for (const Part& part : parts) {
        bool joins = !groups.empty() && groups.back().back().piece + 1 == part.piece &&
                     map.pieces[groups.back().back().piece].joinsNext;
        if (!joins) groups.emplace_back();
        groups.back().push_back(part);
    }
    return groups;
}

// The samples of one item after the map, for the pieces of one group: each piece's own samples
// moved with it, plus samples at its edges wherever the region there came from a sample that
// does not come along, so every frame keeps the region it had.
CowArray<TimelineRedactionSample> samplesOfGroup(const CowArray<TimelineRedactionSample>& samples,
                                                 const SampleTrack& track, SampleReading reading,
                                                 const TimeMap& map,
                                                 const std::vector<Part>& group) {
    std::vector<TimelineRedactionSample> out;
    auto addBoundary = [&](TimelineRedactionSample s) {
        if (!out.empty() && out.back().t == s.t && out.back().region == s.region) return;
        out.push_back(s);
    };
    const bool interpolated = reading == SampleReading::interpolated;
    for (std::size_t k = 0; k < group.size(); ++k) {
        const MapPiece& piece = map.pieces[group[k].piece];
        if (track.empty()) break;
        if (piece.held) {
            addBoundary(track.sampleAt(piece.from, piece.from));
            continue;
        }
        // Leading edge: unless the previous piece runs on into this one seamlessly, the region at
        // `from` came from a sample before it.
        const MapPiece* previous = k > 0 ? &map.pieces[group[k - 1].piece] : nullptr;
        bool seamless = previous && !previous->held && previous->to == piece.from &&
                        previous->imageEnd() == piece.image(piece.from);
        if (std::isfinite(piece.from) && !seamless && !track.anyAt(piece.from) &&
            track.anyBefore(piece.from) && (!interpolated || track.anyAfter(piece.from)))
            addBoundary(track.sampleAt(piece.from, piece.image(piece.from)));
        for (const auto& s : samples) {
            if (!std::isfinite(s.t) || !piece.contains(s.t)) continue;
            TimelineRedactionSample moved = s;
            moved.t = piece.image(s.t);
            out.push_back(moved);
        }
        // Trailing edge: a moving box heads for the region at `to`, whichever piece holds the
        // sample that gives it.
        if (interpolated && std::isfinite(piece.to) && track.anyBefore(piece.to) &&
            track.anyAtOrAfter(piece.to))
            addBoundary(track.sampleAt(piece.to, piece.imageEnd()));
    }
    return CowArray<TimelineRedactionSample>(std::move(out));
}

template <class Item>
SampleReading readingOf() {
    if constexpr (std::is_same_v<Item, TimelineTextReplacementOverlay>)
        return SampleReading::interpolated;
    else
        return SampleReading::held;
}

// Whether the map leaves the item exactly where it is: all of it lies in one piece that does not
// move, and so do the frames its times name.
template <class Item>
bool mapLeavesItem(const TimeMap& map, const Item& item) {
    auto index = map.pieceContaining(item.start);
    if (!index || !map.pieces[*index].isIdentity()) return false;
    const MapPiece& piece = map.pieces[*index];
    bool nextHeld = *index + 1 < map.pieces.size() && map.pieces[*index + 1].held;
    if (!(item.end < piece.to || (item.end == piece.to && !nextHeld))) return false;
    if (map.point(item.representativeTime) != item.representativeTime) return false;
    return !item.anchorTime || map.point(*item.anchorTime) == *item.anchorTime;
}

// The items that cover, after the map, the frames `item` covered: none when all of them were cut
// out, one normally, several when its frames no longer lie together. With `asCopies` every item
// gets a new id and the reference frame of a piece (see below) is its own.
template <class Item>
std::vector<Item> mappedItems(const TimeMap& map, const Item& item, bool asCopies) {
    const SampleReading reading = readingOf<Item>();
    auto groups = groupsOf(map, partsOf(map, item.start, item.end));
    std::vector<Item> out;
    if (groups.empty()) return out;
    SampleTrack track(item.samples, reading);

    // The piece that holds the reference frame (or the drawn-on frame) keeps that time, moved
    // with it; without one the first piece does. Any other piece gets a reference frame of its
    // own, inside it, and no drawn-on frame, so that re-tracking it starts from its own frames.
    auto groupHolding = [&](double t) -> std::optional<std::size_t> {
        auto piece = map.pieceContaining(t);
        for (std::size_t g = 0; piece && g < groups.size(); ++g)
            for (const Part& part : groups[g])
                if (part.piece == *piece) return g;
        if (asCopies) return std::nullopt;
        return std::size_t{0};
    };
    const auto representativeGroup = groupHolding(item.representativeTime);
    const auto anchorGroup =
        item.anchorTime ? groupHolding(*item.anchorTime) : std::optional<std::size_t>{};

    for (std::size_t g = 0; g < groups.size(); ++g) {
        Item piece = item;
        if (g > 0 || asCopies) piece.id = Uuid::random();
        double start = positiveInfinity;
        double end = -positiveInfinity;
        for (const Part& part : groups[g]) {
            start = std::min(start, part.imageStart);
            end = std::max(end, part.imageEnd);
        }
        piece.start = start;
        piece.end = end;
        piece.samples = samplesOfGroup(item.samples, track, reading, map, groups[g]);
        if (piece.samples == item.samples) piece.samples = item.samples;  // keep sharing
        double representative = map.point(item.representativeTime);
        if (representativeGroup == g) {
            piece.representativeTime = representative;
        } else {
            piece.representativeTime = std::clamp(representative, start, end);
            if (!piece.samples.empty())
                piece.region = SampleTrack(piece.samples, reading)
                                   .sampleAt(piece.representativeTime, piece.representativeTime)
                                   .region;
        }
        if (item.anchorTime)
            piece.anchorTime =
                anchorGroup == g ? std::optional(map.point(*item.anchorTime)) : std::nullopt;
        out.push_back(std::move(piece));
    }
    return out;
}

// The map of the one linear piece that holds every time of the item (read through `at`, its
// slice's map), its end before the piece's: mappedItems would move each of them by that map and
// add no sample, so the item can move without being read. None otherwise.
template <class Item>
std::optional<LaneTimeMap> linearPieceMap(const TimeMap& map, const Item& stored,
                                          const LaneTimeMap& at) {
    const auto index = map.pieceContaining(at(stored.start));
    if (!index || map.pieces[*index].held) return std::nullopt;
    const MapPiece& piece = map.pieces[*index];
    const auto inside = [&](double t) { return piece.from <= t && t < piece.to; };
    if (!(at(stored.end) < piece.to) || !inside(at(stored.representativeTime)) ||
        (stored.anchorTime && !inside(at(*stored.anchorTime))))
        return std::nullopt;
    for (const auto& sample : stored.samples)
        if (!inside(at(sample.t))) return std::nullopt;
    return LaneTimeMap{piece.scale, piece.offset};
}

// Stretches of a movie's seconds shorter than this are what float error leaves at a seam.
constexpr double boundSecondsTolerance = 0.001;

using SecondsRanges = std::vector<TimelineSampleTimeRange>;

SecondsRanges intersectedSeconds(const SecondsRanges& ranges, const SecondsRanges& within) {
    SecondsRanges out;
    for (const TimelineSampleTimeRange& r : ranges)
        for (const TimelineSampleTimeRange& w : within) {
            const double lo = std::max(r.lowerBound, w.lowerBound);
            const double hi = std::min(r.upperBound, w.upperBound);
            const bool point = r.lowerBound == r.upperBound && lo == hi;
            if (hi - lo > boundSecondsTolerance || point) out.push_back({lo, hi});
        }
    return out;
}

SecondsRanges subtractedSeconds(const SecondsRanges& ranges, const SecondsRanges& taken) {
    SecondsRanges out;
    for (const TimelineSampleTimeRange& r : ranges) {
        SecondsRanges left = {r};
        for (const TimelineSampleTimeRange& t : taken) {
            SecondsRanges next;
            for (const TimelineSampleTimeRange& piece : left) {
                if (t.upperBound < piece.lowerBound || t.lowerBound > piece.upperBound) {
                    next.push_back(piece);
                    continue;
                }
                if (t.lowerBound - piece.lowerBound > boundSecondsTolerance)
                    next.push_back({piece.lowerBound, t.lowerBound});
                if (piece.upperBound - t.upperBound > boundSecondsTolerance)
                    next.push_back({t.upperBound, piece.upperBound});
            }
            left = std::move(next);
        }
        out.insert(out.end(), left.begin(), left.end());
    }
    return out;
}

// A bound redaction hides its movie's seconds wherever they are shown, so pieces that all kept
// the whole binding would each draw over the others' frames too: the secret drawn twice, with a
// remove button per piece, and removing one piece would leave its frames hidden by the others.
// Each later piece is bound to the seconds its own span shows in `project` now (the clips laid
// out as the edit leaves them); the first keeps the rest, so no frame the redaction hid is left
// uncovered. A piece whose span shows nothing of the movie keeps the whole binding.
void separateBoundPieces(const TimelineProject& project, const TimelineRedactionDetection& original,
                         std::vector<TimelineRedactionDetection>& pieces) {
    if (pieces.size() < 2 || !original.sourceMedia || !original.sourceRanges) return;
    SecondsRanges taken;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        TimelineRedactionDetection rebound = boundToRecordedFrames(project, pieces[i]);
        if (rebound.sourceMedia != original.sourceMedia || !rebound.sourceRanges) continue;
        SecondsRanges own = intersectedSeconds(*rebound.sourceRanges, *original.sourceRanges);
        if (own.empty()) continue;
        taken.insert(taken.end(), own.begin(), own.end());
        rebound.sourceRanges = std::move(own);
        pieces[i] = std::move(rebound);
    }
    SecondsRanges rest = subtractedSeconds(*original.sourceRanges, taken);
    if (!rest.empty()) pieces.front().sourceRanges = std::move(rest);
}

template <class Item>
std::vector<Item> mappedLaneItems(const TimelineProject& project, const TimeMap& map,
                                  const Item& item) {
    std::vector<Item> pieces = mappedItems(map, item, false);
    if constexpr (std::is_same_v<Item, TimelineRedactionDetection>)
        separateBoundPieces(project, item, pieces);
    return pieces;
}

// Items that move by one piece's map keep their arrays; only those the map splits, clips or
// gives boundary samples are read and rebuilt.
template <class Item, class Timing>
bool mapLane(const TimelineProject& project, RecordedLane<Item, Timing>& lane, const TimeMap& map) {
    const bool changed = lane.retimeEach(
        [&](const Item& stored, const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
            const double start = at(stored.start), end = at(stored.end);
            if (!std::isfinite(start) || !std::isfinite(end) || !(start <= end))
                return LaneTimeMap{};
            if (auto linear = linearPieceMap(map, stored, at)) return linear;
            Item item = stored;
            if (!at.isIdentity()) Timing::retime(item, at);
            if (mapLeavesItem(map, item)) return LaneTimeMap{};
            auto mapped = mappedItems(map, item, false);
            if (mapped.size() == 1 && mapped.front() == item) return LaneTimeMap{};
            return std::nullopt;
        },
        [&](Item item, std::vector<Item>& out) {
            for (Item& m : mappedLaneItems(project, map, item)) out.push_back(std::move(m));
        });
    if (changed) sortByStartIfNeeded(lane);
    return changed;
}

bool mapPrivacyLanes(TimelineProject& project, const TimeMap& map) {
    bool changed = mapLane(project, project.redactionDetections, map);
    changed = mapLane(project, project.textReplacementOverlays, map) || changed;
    return changed;
}

// The copies go in by start after the items already there, which keep their slices. Only the
// items that reach into a copied piece are read: the lane grows with every copy, and reading
// all of it for each one made repeated duplicates cost the square of their count.
template <class Lane>
bool copyIntoLane(Lane& lane, const TimeMap& map) {
    using Item = typename Lane::value_type;
    const auto reaches = [&](double start, double end) {
        return std::any_of(map.pieces.begin(), map.pieces.end(), [&](const MapPiece& p) {
            return p.held ? start <= p.from && p.from <= end : start <= p.to && end >= p.from;
        });
    };
    // Items that start after every piece reach none of them.
    double latest = -positiveInfinity;
    for (const MapPiece& p : map.pieces) latest = std::max(latest, p.held ? p.from : p.to);
    const std::size_t end = lane.isSortedByTime() ? lane.upperBoundTime(latest) : lane.size();
    std::vector<std::size_t> reaching;
    std::size_t index = 0;
    lane.forEachStoredBefore(end, [&](const Item& stored, const LaneTimeMap& at) {
        const double start = at(stored.start), end = at(stored.end);
        if (std::isfinite(start) && std::isfinite(end) && start <= end && reaches(start, end))
            reaching.push_back(index);
        ++index;
    });
    std::vector<Item> copies;
    for (const std::size_t i : reaching)
        for (Item& copy : mappedItems(map, lane[i], true)) copies.push_back(std::move(copy));
    if (copies.empty()) return false;
    lane.merge(Lane(std::move(copies)));
    return true;
}

bool allFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A new time from the caller's function, or the old one when the function gives none.
double remapped(const std::function<double(double)>& f, double t) {
    if (!std::isfinite(t)) return t;
    double mapped = f(t);
    return std::isfinite(mapped) ? mapped : t;
}

template <class Item>
Item remappedItem(const std::function<double(double)>& f, const Item& item) {
    Item mapped = item;
    double start = remapped(f, item.start);
    double end = remapped(f, item.end);
    mapped.start = std::min(start, end);
    mapped.end = std::max(start, end);
    mapped.representativeTime = remapped(f, item.representativeTime);
    if (item.anchorTime) mapped.anchorTime = remapped(f, *item.anchorTime);
    std::vector<TimelineRedactionSample> samples = item.samples.elements();
    for (auto& s : samples) s.t = remapped(f, s.t);
    if (samples != item.samples.elements()) mapped.samples = CowArray(std::move(samples));
    return mapped;
}

// Any function: each item is read, and only those it changes are rebuilt.
template <class Item, class Timing>
bool remapLane(RecordedLane<Item, Timing>& lane, const std::function<double(double)>& f) {
    const bool changed = lane.retimeEach(
        [&](const Item& stored, const LaneTimeMap& at) -> std::optional<LaneTimeMap> {
            Item item = stored;
            if (!at.isIdentity()) Timing::retime(item, at);
            if (remappedItem(f, item) == item) return LaneTimeMap{};
            return std::nullopt;
        },
        [&](Item item, std::vector<Item>& out) { out.push_back(remappedItem(f, item)); });
    if (changed) sortByStartIfNeeded(lane);
    return changed;
}

}  // namespace

bool cutPrivacyLanes(TimelineProject& project, double start, double end, bool ripple) {
    if (!ripple || !allFinite({start, end}) || !(end > start)) return false;
    TimeMap map;
    map.pieces.push_back({.to = start});
    map.pieces.push_back({.from = end, .offset = -(end - start)});
    return mapPrivacyLanes(project, map);
}

bool movePrivacyLanes(TimelineProject& project, double sourceStart, double sourceEnd,
                      double destinationStart) {
    if (!allFinite({sourceStart, sourceEnd, destinationStart}) || !(sourceEnd > sourceStart) ||
        destinationStart == sourceStart)
        return false;
    // The moved frames now play over the destination, so what covered the destination's old
    // frames goes there (a clip only moves into empty time on its track); everything else keeps
    // its frames. No piece runs on into the next: the frames on either side of the span, of the
    // destination and the span itself no longer lie together.
    const double destinationEnd = destinationStart + (sourceEnd - sourceStart);
    std::vector<std::pair<double, double>> covered = {{sourceStart, sourceEnd},
                                                      {destinationStart, destinationEnd}};
    std::sort(covered.begin(), covered.end());
    if (covered[1].first <= covered[0].second) {
        covered[0].second = std::max(covered[0].second, covered[1].second);
        covered.pop_back();
    }
    TimeMap map;
    double from = -positiveInfinity;
    for (const auto& [lo, hi] : covered) {
        if (from < lo) map.pieces.push_back({.from = from, .to = lo, .joinsNext = false});
        from = hi;
    }
    map.pieces.push_back({.from = from, .joinsNext = false});
    map.pieces.push_back({.from = sourceStart,
                          .to = sourceEnd,
                          .offset = destinationStart - sourceStart,
                          .joinsNext = false});
    std::sort(map.pieces.begin(), map.pieces.end(),
              [](const MapPiece& a, const MapPiece& b) { return a.from < b.from; });
    return mapPrivacyLanes(project, map);
}

bool copyPrivacyLanes(TimelineProject& project, double sourceStart, double sourceEnd,
                      double destinationStart) {
    if (!allFinite({sourceStart, sourceEnd, destinationStart}) || !(sourceEnd > sourceStart))
        return false;
    TimeMap map;
    map.pieces.push_back(
        {.from = sourceStart, .to = sourceEnd, .offset = destinationStart - sourceStart});
    bool changed = copyIntoLane(project.redactionDetections, map);
    changed = copyIntoLane(project.textReplacementOverlays, map) || changed;
    return changed;
}

bool insertTimeInPrivacyLanes(TimelineProject& project, double at, double duration) {
    if (!allFinite({at, duration}) || !(duration > 0)) return false;
    TimeMap map;
    map.pieces.push_back({.to = at});
    map.pieces.push_back({.from = at, .offset = duration});
    return mapPrivacyLanes(project, map);
}

bool holdFrameInPrivacyLanes(TimelineProject& project, double at, double duration) {
    if (!allFinite({at, duration}) || !(duration > 0)) return false;
    TimeMap map;
    map.pieces.push_back({.to = at});
    map.pieces.push_back({.from = at, .to = at, .held = true, .heldUntil = at + duration});
    map.pieces.push_back({.from = at, .offset = duration});
    return mapPrivacyLanes(project, map);
}

bool remapPrivacyLanes(TimelineProject& project,
                       const std::function<double(double)>& timelineRemap) {
    if (!timelineRemap) return false;
    bool changed = remapLane(project.redactionDetections, timelineRemap);
    changed = remapLane(project.textReplacementOverlays, timelineRemap) || changed;
    return changed;
}

bool remapPrivacyLanesForSpeedChange(TimelineProject& project, bool ripple, double start,
                                     double end, double speed) {
    if (!allFinite({start, end, speed}) || !(end > start) || !(speed > 0)) return false;
    const double newEnd = start + (end - start) / speed;
    TimeMap map;
    map.pieces.push_back({.to = start});
    map.pieces.push_back(
        {.from = start, .to = end, .scale = 1 / speed, .offset = start - start / speed});
    map.pieces.push_back({.from = end, .offset = ripple ? newEnd - end : 0});
    return mapPrivacyLanes(project, map);
}

bool retimePrivacyLanes(TimelineProject& project, const std::vector<TimelineRetimedSpan>& spans,
                        double shiftAfter) {
    if (spans.empty() || !std::isfinite(shiftAfter)) return false;
    double previousEnd = -positiveInfinity;
    for (const TimelineRetimedSpan& span : spans) {
        if (!allFinite({span.from, span.to, span.newStart, span.newEnd}) ||
            !(span.to > span.from) || !(span.newEnd > span.newStart) || span.from < previousEnd)
            return false;
        previousEnd = span.to;
    }
    TimeMap map;
    map.pieces.push_back({.to = spans.front().from});
    for (const TimelineRetimedSpan& span : spans) {
        const double scale = (span.newEnd - span.newStart) / (span.to - span.from);
        map.pieces.push_back({.from = span.from,
                              .to = span.to,
                              .scale = scale,
                              .offset = span.newStart - span.from * scale});
    }
    map.pieces.push_back({.from = spans.back().to, .offset = shiftAfter});
    return mapPrivacyLanes(project, map);
}

}  // namespace vexelo
