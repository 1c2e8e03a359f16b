#pragma once

// A time-ordered lane of recorded items kept as a piece table: the recorded arrays stay
// immutable and shared, and the lane is a short list of slices of them, each with a time map
// applied when an item is read. An edit re-times or drops whole slices, so a ripple cut splits
// at most two slices and copies no item, and every undo snapshot keeps sharing the recording.
// Lanes of edited items with thousands of entries (transcript words, subtitles) use the same
// shape: an edit that is not one map per slice rewrites only the items it touches (`rewrite`).
// So do lanes whose items carry nested times (tracked samples, camera targets): their Timing
// re-times those too, and an edit moves an item in its slice when all of its times lie where one
// map moves them (`retimeEach`, `mapEach`), rebuilding only the items it cuts through.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// time' = time * scale + offset.
struct LaneTimeMap {
    double scale = 1;
    double offset = 0;

    double operator()(double t) const { return t * scale + offset; }
    // This map, then `next`.
    LaneTimeMap then(const LaneTimeMap& next) const {
        return {scale * next.scale, offset * next.scale + next.offset};
    }
    bool isIdentity() const { return scale == 1 && offset == 0; }
    bool operator==(const LaneTimeMap&) const = default;
};

// Items with one time `t`.
// A Timing also says the largest magnitude of the times it moves (`largestTime`), so a check
// that every number of a lane is finite can tell from its maps alone that re-timed items stay so.
template <class T>
struct PointTiming {
    static double time(const T& item) { return item.t; }
    static void retime(T& item, const LaneTimeMap& map) { item.t = map(item.t); }
    static double largestTime(const T& item) { return std::abs(item.t); }
};

// Items with several time fields; the first orders the lane and decides cuts, every one is
// re-timed alike.
template <auto Key, auto... Others>
struct FieldTiming {
    template <class T>
    static double time(const T& item) {
        return item.*Key;
    }
    template <class T>
    static void retime(T& item, const LaneTimeMap& map) {
        item.*Key = map(item.*Key);
        ((item.*Others = map(item.*Others)), ...);
    }
    template <class T>
    static double largestTime(const T& item) {
        return std::max({std::abs(item.*Key), std::abs(item.*Others)...});
    }
};

// What a range edit does to the items after the range.
enum class LaneTail { follows, stays };

// A base array. It stays as it is once a second slice or lane reads it (recording appends only
// while one lane owns it), so what a save learns of it once holds for every later edit: whether
// all of its numbers are finite, and the largest magnitude of a time a map moves.
template <class T>
class RecordedLaneItems : public std::vector<T> {
public:
    struct FiniteSummary {
        bool allFinite = false;
        double largestTime = 0;
    };

    RecordedLaneItems() = default;
    RecordedLaneItems(std::size_t count, T item) : std::vector<T>(count, std::move(item)) {}
    explicit RecordedLaneItems(std::vector<T>&& items) : std::vector<T>(std::move(items)) {}

    void append(T item) {
        this->push_back(std::move(item));
        m_known.store(false, std::memory_order_relaxed);
    }

    // `learn(items)` gives the summary the first time; readers on several threads may both learn
    // it, and learn the same.
    template <class Learn>
    FiniteSummary finiteSummary(Learn learn) const {
        if (m_known.load(std::memory_order_acquire))
            return {m_allFinite.load(std::memory_order_relaxed),
                    m_largestTime.load(std::memory_order_relaxed)};
        const FiniteSummary summary = learn(static_cast<const std::vector<T>&>(*this));
        m_allFinite.store(summary.allFinite, std::memory_order_relaxed);
        m_largestTime.store(summary.largestTime, std::memory_order_relaxed);
        m_known.store(true, std::memory_order_release);
        return summary;
    }

private:
    mutable std::atomic<bool> m_known{false};
    mutable std::atomic<bool> m_allFinite{false};
    mutable std::atomic<double> m_largestTime{0};
};

// Items [begin, end) of a base array, read through `map`. Equal slices read equal items.
template <class T>
struct RecordedLaneSlice {
    std::shared_ptr<RecordedLaneItems<T>> base;
    std::size_t begin = 0;
    std::size_t end = 0;
    LaneTimeMap map;

    std::size_t size() const { return end - begin; }
    bool operator==(const RecordedLaneSlice&) const = default;
};

template <class T, class Timing = PointTiming<T>>
class RecordedLane {
public:
    using value_type = T;
    using Slice = RecordedLaneSlice<T>;

    // Random access; items are read by value, with their slice's map applied.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        // Const, so that a write to a field of an item read out fails to build instead of
        // changing a copy.
        using reference = const T;
        using pointer = void;

        struct Arrow {
            T value;
            const T* operator->() const { return &value; }
        };

        const_iterator() = default;

        const T operator*() const { return m_lane->itemIn(m_slice, m_index); }
        Arrow operator->() const { return Arrow{**this}; }
        const T operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++() {
            if (++m_index == m_lane->m_pieces->ends[m_slice]) ++m_slice;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        const_iterator& operator--() {
            if (m_index == m_lane->sliceStart(m_slice)) --m_slice;
            --m_index;
            return *this;
        }
        const_iterator operator--(int) {
            auto old = *this;
            --*this;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            m_slice = m_lane->sliceOf(m_index);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_index) -
                   static_cast<difference_type>(b.m_index);
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }
        auto operator<=>(const const_iterator& o) const { return m_index <=> o.m_index; }

    private:
        friend class RecordedLane;
        const_iterator(const RecordedLane* lane, std::size_t index)
            : m_lane(lane), m_index(index), m_slice(lane->sliceOf(index)) {}

        const RecordedLane* m_lane = nullptr;
        std::size_t m_index = 0;
        std::size_t m_slice = 0;
    };

    RecordedLane() = default;
    RecordedLane(std::vector<T> items) { assign(std::move(items)); }
    RecordedLane(std::initializer_list<T> items) : RecordedLane(std::vector<T>(items)) {}

    // ---- Reading ------------------------------------------------------------------------------

    std::size_t size() const { return m_pieces ? m_pieces->ends.back() : 0; }
    bool empty() const { return size() == 0; }
    // Read by value; const, so that a write to a field of the copy fails to build (items change
    // through set, update and the edits below).
    const T operator[](std::size_t i) const { return itemIn(sliceOf(i), i); }
    const T front() const { return (*this)[0]; }
    const T back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The ordering time of item i, without copying the item.
    double timeAt(std::size_t i) const { return timeIn(sliceOf(i), i); }

    // The first index whose time is not before `t` / is after `t` (size() when none). The lane
    // must be in time order.
    std::size_t lowerBoundTime(double t) const {
        return firstIndexWhere(0, [t](double x) { return !(x < t); });
    }
    std::size_t upperBoundTime(double t) const {
        return firstIndexWhere(0, [t](double x) { return t < x; });
    }

    // Whether the times never decrease and none is NaN. Edits keep it; a lane decoded or pushed
    // out of order is edited item by item until it is sorted again.
    bool isSortedByTime() const { return !m_pieces || m_pieces->sorted; }

    // The first index whose item satisfies `pred` as its array keeps it, before its slice's map
    // (size() when none): for fields no edit re-times, such as ids, without copying items.
    template <class Pred>
    std::size_t indexOfStored(Pred pred) const {
        for (std::size_t s = 0; s < slices().size(); ++s) {
            const Slice& slice = m_pieces->slices[s];
            for (std::size_t i = slice.begin; i < slice.end; ++i)
                if (pred((*slice.base)[i])) return sliceStart(s) + (i - slice.begin);
        }
        return size();
    }

    std::vector<T> toVector() const {
        std::vector<T> out;
        out.reserve(size());
        for (std::size_t s = 0; m_pieces && s < m_pieces->slices.size(); ++s) {
            const Slice& slice = m_pieces->slices[s];
            for (std::size_t i = slice.begin; i < slice.end; ++i) {
                out.push_back((*slice.base)[i]);
                if (!slice.map.isIdentity()) Timing::retime(out.back(), slice.map);
            }
        }
        return out;
    }

    // Whether both are one and the same piece list, as copies of an unedited lane are.
    bool sharesStorageWith(const RecordedLane& other) const { return m_pieces == other.m_pieces; }

    std::span<const Slice> slices() const {
        if (!m_pieces) return {};
        return m_pieces->slices;
    }

    // By value; slices that two lanes share at the same place are skipped unread.
    bool operator==(const RecordedLane& other) const {
        if (m_pieces == other.m_pieces) return true;
        const std::size_t n = size();
        if (n != other.size()) return false;
        const Pieces& a = *m_pieces;
        const Pieces& b = *other.m_pieces;
        std::size_t sa = 0, sb = 0;
        for (std::size_t i = 0; i < n;) {
            while (a.ends[sa] <= i) ++sa;
            while (b.ends[sb] <= i) ++sb;
            if (sliceStart(sa) == i && other.sliceStart(sb) == i && a.slices[sa] == b.slices[sb]) {
                i = a.ends[sa];
                continue;
            }
            // Items stored equal under one map read equal; only others are read out.
            const Slice& x = a.slices[sa];
            const Slice& y = b.slices[sb];
            for (const std::size_t stop = std::min(a.ends[sa], b.ends[sb]); i < stop; ++i) {
                const T& u = (*x.base)[x.begin + (i - sliceStart(sa))];
                const T& v = (*y.base)[y.begin + (i - other.sliceStart(sb))];
                if (x.map == y.map && u == v) continue;
                if (x.map.isIdentity() && y.map.isIdentity()) return false;
                if (!(itemIn(sa, i) == other.itemIn(sb, i))) return false;
            }
        }
        return true;
    }

    // Hashes like a plain array of the same items.
    void hashInto(Hasher& h) const {
        h.combineWord(size());
        for (const T& item : *this) h.combine(item);
    }

    // ---- Editing ------------------------------------------------------------------------------
    // Each edit returns whether an item was dropped or re-timed; an edit that changes nothing
    // keeps the lane's slices.

    // Ripple cut: items with start <= time < end go, later ones move back by end - start.
    bool eraseTimeRange(double start, double end) {
        if (!(end > start) || empty()) return false;
        const LaneTimeMap shift{1, -(end - start)};
        if (!isSortedByTime())
            return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
                if (start <= t && t < end) return std::nullopt;
                if (t >= end) return shift;
                return LaneTimeMap{};
            });
        const std::size_t n = size(), i0 = lowerBoundTime(start), i1 = lowerBoundTime(end);
        if (i0 == n) return false;
        std::vector<Slice> out;
        appendRange(out, 0, i0, {});
        appendRange(out, i1, n, shift);
        adopt(std::move(out), true);
        return true;
    }

    // Items with start <= time < end go; the rest keep their times.
    bool removeTimeRange(double start, double end) {
        if (!(end > start) || empty()) return false;
        if (!isSortedByTime())
            return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
                if (start <= t && t < end) return std::nullopt;
                return LaneTimeMap{};
            });
        const std::size_t n = size(), i0 = lowerBoundTime(start), i1 = lowerBoundTime(end);
        if (i0 == i1) return false;
        std::vector<Slice> out;
        appendRange(out, 0, i0, {});
        appendRange(out, i1, n, {});
        adopt(std::move(out), true);
        return true;
    }

    // Items at or after `at` move by `delta` (a gap or a held frame). A move back past earlier
    // items leaves the lane in time order, the earlier items first on equal times.
    bool shiftFrom(double at, double delta) {
        if (std::isnan(at) || !std::isfinite(delta) || delta == 0 || empty()) return false;
        const LaneTimeMap shift{1, delta};
        if (!isSortedByTime())
            return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
                return t >= at ? shift : LaneTimeMap{};
            });
        const std::size_t n = size(), i0 = lowerBoundTime(at);
        if (i0 == n) return false;
        if (delta > 0) {
            std::vector<Slice> out;
            appendRange(out, 0, i0, {});
            appendRange(out, i0, n, shift);
            adopt(std::move(out), true);
        } else {
            *this = merged(part(0, i0, {}), part(i0, n, shift));
        }
        return true;
    }

    // Speed change of start…end: times inside become start + (time - start) * factor; times at
    // or after `end` follow the range's new end or stay. Items a slow-down without ripple carries
    // past later ones are merged back into time order, the range's items first on equal times.
    bool scaleRange(double start, double end, double factor, LaneTail tail) {
        if (!(end > start) || !(factor > 0) || !std::isfinite(factor) || empty()) return false;
        const double newEnd = start + (end - start) * factor;
        const LaneTimeMap inside{factor, start - start * factor};
        const LaneTimeMap after =
            tail == LaneTail::follows ? LaneTimeMap{1, newEnd - end} : LaneTimeMap{};
        if (!isSortedByTime())
            return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
                if (t <= start) return LaneTimeMap{};
                return t < end ? inside : after;
            });
        const std::size_t n = size(), i0 = upperBoundTime(start), i1 = lowerBoundTime(end);
        const bool changed = (i1 > i0 && factor != 1) || (i1 < n && !after.isIdentity());
        if (!changed) return false;
        if (tail == LaneTail::follows || factor <= 1) {
            std::vector<Slice> out;
            appendRange(out, 0, i0, {});
            appendRange(out, i0, i1, inside);
            appendRange(out, i1, n, after);
            adopt(std::move(out), true);
        } else {
            RecordedLane lane = part(0, i0, {});
            lane.append(merged(part(i0, i1, inside), part(i1, n, {})));
            *this = std::move(lane);
        }
        return true;
    }

    // Takes `other`'s items into the lane: the result is a stable sort by time of this lane's
    // items followed by `other`'s, built from runs of both without copying when both are sorted.
    void merge(const RecordedLane& other) {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        if (isSortedByTime() && other.isSortedByTime()) {
            *this = merged(*this, other);
            return;
        }
        std::vector<T> items = toVector();
        for (const T& item : other) items.push_back(item);
        std::stable_sort(items.begin(), items.end(),
                         [](const T& a, const T& b) { return Timing::time(a) < Timing::time(b); });
        assign(std::move(items));
    }

    // `other`'s items after this lane's, as they are.
    void append(const RecordedLane& other) {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        std::vector<Slice> out(m_pieces->slices.begin(), m_pieces->slices.end());
        for (const Slice& slice : other.m_pieces->slices) pushSlice(out, slice);
        adopt(std::move(out), isSortedByTime() && other.isSortedByTime());
    }

    // Recording appends in place while the lane is the sole owner of its last base array.
    void push_back(T item) {
        const double t = Timing::time(item);
        const bool sorted =
            isSortedByTime() && !std::isnan(t) && (empty() || !(t < timeAt(size() - 1)));
        if (!m_pieces) {
            assign(std::vector<T>{std::move(item)});
            return;
        }
        if (m_pieces.use_count() > 1) m_pieces = std::make_shared<Pieces>(*m_pieces);
        Pieces& p = *m_pieces;
        p.sorted = sorted;
        Slice& last = p.slices.back();
        if (last.map.isIdentity() && last.base.use_count() == 1 && last.end == last.base->size()) {
            last.base->append(std::move(item));
            ++last.end;
            ++p.ends.back();
            return;
        }
        p.slices.push_back(
            Slice{std::make_shared<RecordedLaneItems<T>>(1, std::move(item)), 0, 1, {}});
        p.ends.push_back(p.ends.back() + 1);
        if (p.slices.size() > compactionBound(size())) flatten();
    }

    // Item by item, where an edit is not one map per slice: items from `tailFrom` on all move by
    // `tail` and are re-timed as whole slices; before it, each item for which
    // `touches(stored, map)` holds (the item as its array keeps it, and its slice's map) is read
    // and handed to `edit(item, out)`, whose pushes into `out` replace it (none drops it). The
    // other items stay in their slices. Returns whether an item was touched or moved.
    template <class Touches, class Edit>
    bool rewrite(std::size_t tailFrom, const LaneTimeMap& tail, Touches touches, Edit edit) {
        const std::size_t n = size();
        tailFrom = std::min(tailFrom, n);
        bool changed = tailFrom < n && !tail.isIdentity();
        auto fresh = std::make_shared<RecordedLaneItems<T>>();
        std::vector<Slice> out;
        for (std::size_t s = 0; s < slices().size() && sliceStart(s) < tailFrom; ++s) {
            const Slice& slice = m_pieces->slices[s];
            const std::size_t start = sliceStart(s), stop = std::min(tailFrom, m_pieces->ends[s]);
            std::size_t run = start;
            for (std::size_t i = start; i < stop; ++i) {
                const T& stored = (*slice.base)[slice.begin + (i - start)];
                if (!touches(stored, slice.map)) continue;
                pushPart(out, slice, start, run, i);
                T item = stored;
                if (!slice.map.isIdentity()) Timing::retime(item, slice.map);
                const std::size_t from = fresh->size();
                edit(std::move(item), *fresh);
                pushSlice(out, Slice{fresh, from, fresh->size(), {}});
                run = i + 1;
                changed = true;
            }
            pushPart(out, slice, start, run, stop);
        }
        if (!changed) return false;
        appendRange(out, tailFrom, n, tail);
        // The new items keep the lane's order when it had one; adopt checks where slices meet.
        bool sorted = isSortedByTime();
        for (std::size_t i = 0; sorted && i < fresh->size(); ++i) {
            const double t = Timing::time((*fresh)[i]);
            sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time((*fresh)[i - 1])));
        }
        fresh->shrink_to_fit();
        adopt(std::move(out), sorted);
        return true;
    }

    // Item by item with a map of its own: `classify(stored, map)` (the item as its array keeps
    // it, and its slice's map) gives the map that re-times the item on top of its slice's, which
    // keeps it in its array (neighbours under one map share a slice), or none to hand the item,
    // read, to `edit(item, out)`, whose pushes into `out` replace it (none drops it). For edits
    // whose map differs between items, such as one that moves items with nested times only when
    // all of their times lie on one side of a cut. Returns whether an item was touched or moved.
    template <class Classify, class Edit>
    bool retimeEach(Classify classify, Edit edit) {
        bool changed = false;
        auto fresh = std::make_shared<RecordedLaneItems<T>>();
        std::vector<Slice> out;
        for (std::size_t s = 0; s < slices().size(); ++s) {
            const Slice& slice = m_pieces->slices[s];
            for (std::size_t i = slice.begin; i < slice.end; ++i) {
                const T& stored = (*slice.base)[i];
                const std::optional<LaneTimeMap> map = classify(stored, slice.map);
                if (map) {
                    changed = changed || !map->isIdentity();
                    pushSlice(out, Slice{slice.base, i, i + 1, slice.map.then(*map)});
                    continue;
                }
                T item = stored;
                if (!slice.map.isIdentity()) Timing::retime(item, slice.map);
                const std::size_t from = fresh->size();
                edit(std::move(item), *fresh);
                pushSlice(out, Slice{fresh, from, fresh->size(), {}});
                changed = true;
            }
        }
        if (!changed) return false;
        bool sorted = true;
        for (std::size_t i = 0; sorted && i < fresh->size(); ++i) {
            const double t = Timing::time((*fresh)[i]);
            sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time((*fresh)[i - 1])));
        }
        fresh->shrink_to_fit();
        // Each slice keeps its order under a map, so the lane is sorted when slices meet in order.
        adopt(std::move(out), sorted && isSortedByTime());
        return true;
    }

    // Item by item through `change(item)`, which gives the item's replacement, or none to drop
    // it; an item for which `moves(stored, map)` gives a map moves by it unread, and must be one
    // that `change` would move every time of by that map. Items `change` leaves equal stay in
    // their slices. Returns whether an item was dropped, replaced or moved.
    template <class Moves, class Change>
    bool mapEach(Moves moves, Change change) {
        return retimeEach(
            [&](const T& stored, const LaneTimeMap& map) -> std::optional<LaneTimeMap> {
                if (std::optional<LaneTimeMap> moved = moves(stored, map)) return moved;
                T item = stored;
                if (!map.isIdentity()) Timing::retime(item, map);
                const std::optional<T> changed = change(item);
                if (changed && *changed == item) return LaneTimeMap{};
                return std::nullopt;
            },
            [&](T item, std::vector<T>& out) {
                if (std::optional<T> changed = change(item)) out.push_back(std::move(*changed));
            });
    }

    // `visit(stored, map)` for each item in order: the item as its array keeps it and the map
    // its slice reads it through, for reads of a few fields without copying items.
    template <class Visit>
    void forEachStored(Visit visit) const {
        for (const Slice& slice : slices())
            for (std::size_t i = slice.begin; i < slice.end; ++i)
                visit((*slice.base)[i], slice.map);
    }

    // Item i changed by `change(item)` and put back, its neighbours left in their slices.
    template <class Change>
    void update(std::size_t i, Change change) {
        T item = (*this)[i];
        change(item);
        set(i, std::move(item));
    }

    // Item i read as its array keeps it, with the map its slice reads it through: for reads of
    // fields a map does not touch, or of a few times, without copying the item.
    std::pair<const T&, LaneTimeMap> storedAt(std::size_t i) const {
        const std::size_t s = sliceOf(i);
        const Slice& slice = m_pieces->slices[s];
        return {(*slice.base)[slice.begin + (i - sliceStart(s))], slice.map};
    }

    // Item i replaced by `item`, its neighbours left in their slices.
    void set(std::size_t i, T item) {
        const std::size_t n = size();
        std::vector<Slice> out;
        appendRange(out, 0, i, {});
        out.push_back(Slice{std::make_shared<RecordedLaneItems<T>>(1, std::move(item)), 0, 1, {}});
        appendRange(out, i + 1, n, {});
        adopt(std::move(out), isSortedByTime());
    }

    // `item` before item i (at the end when i is size()), its neighbours left in their slices.
    void insert(std::size_t i, T item) {
        const std::size_t n = size();
        std::vector<Slice> out;
        appendRange(out, 0, i, {});
        out.push_back(Slice{std::make_shared<RecordedLaneItems<T>>(1, std::move(item)), 0, 1, {}});
        appendRange(out, i, n, {});
        adopt(std::move(out), isSortedByTime());
    }

    // `item` where a stable sort by time puts an item appended last: after the items whose time is
    // not after its, its neighbours left in their slices.
    void insertByTime(T item) {
        const double t = Timing::time(item);
        if (isSortedByTime() && !std::isnan(t))
            insert(upperBoundTime(t), std::move(item));
        else
            push_back(std::move(item));
    }

    // Drops the items `pred` holds for; returns how many went.
    template <class Pred>
    friend std::size_t erase_if(RecordedLane& lane, Pred pred) {
        std::size_t erased = 0;
        lane.rewrite(
            lane.size(), {},
            [&](const T& stored, const LaneTimeMap& map) {
                if (map.isIdentity()) return static_cast<bool>(pred(stored));
                T item = stored;
                Timing::retime(item, map);
                return static_cast<bool>(pred(item));
            },
            [&](T, std::vector<T>&) { ++erased; });
        return erased;
    }

    // Drops the items for which `pred` holds as their arrays keep them, before their slices'
    // maps (for fields no edit re-times, such as ids); returns how many went.
    template <class Pred>
    std::size_t removeStoredIf(Pred pred) {
        std::size_t erased = 0;
        rewrite(
            size(), {}, [&](const T& stored, const LaneTimeMap&) { return pred(stored); },
            [&](T, std::vector<T>&) { ++erased; });
        return erased;
    }

    void assign(std::vector<T> items) {
        if (items.empty()) {
            m_pieces.reset();
            return;
        }
        bool sorted = true;
        for (std::size_t i = 0; i < items.size() && sorted; ++i) {
            const double t = Timing::time(items[i]);
            sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time(items[i - 1])));
        }
        const std::size_t n = items.size();
        auto p = std::make_shared<Pieces>();
        p->slices.push_back(
            Slice{std::make_shared<RecordedLaneItems<T>>(std::move(items)), 0, n, {}});
        p->ends.push_back(n);
        p->sorted = sorted;
        m_pieces = std::move(p);
    }

    void clear() { m_pieces.reset(); }

    // Stable sort by time; false when no item is before an earlier one (a NaN time is never
    // before anything, so it alone does not count as out of order).
    bool sortByTime() {
        if (isSortedByTime()) return false;
        const auto earlier = [](const T& a, const T& b) {
            return Timing::time(a) < Timing::time(b);
        };
        // Times only, without reading items out.
        bool inOrder = true;
        double previous = 0;
        forEachStored([&, first = true](const T& stored, const LaneTimeMap& map) mutable {
            const double t = map(Timing::time(stored));
            if (!first && t < previous) inOrder = false;
            previous = t;
            first = false;
        });
        if (inOrder) return false;
        std::vector<T> items = toVector();
        std::stable_sort(items.begin(), items.end(), earlier);
        assign(std::move(items));
        return true;
    }

private:
    struct Pieces {
        std::vector<Slice> slices;
        // ends[s]: the lane index just after slice s.
        std::vector<std::size_t> ends;
        bool sorted = true;
    };

    // Each slice costs every snapshot of the lane its bytes, while flattening costs one copy of
    // the items: past about sqrt(items' bytes / slice bytes) slices the second is the cheaper.
    // Items with nested times (Timing::retimesNestedTimes) hold most of their bytes outside the
    // item, and a flatten would copy every nested array re-timed: such a lane is never flattened
    // for its slices, which cannot outnumber its items.
    static std::size_t compactionBound(std::size_t n) {
        if constexpr (requires { Timing::retimesNestedTimes; }) return std::max<std::size_t>(64, n);
        const double balance = std::sqrt(static_cast<double>(n) * sizeof(T) / sizeof(Slice));
        return std::max<std::size_t>(64, static_cast<std::size_t>(balance));
    }

    std::size_t sliceOf(std::size_t i) const {
        if (!m_pieces) return 0;
        const auto& ends = m_pieces->ends;
        return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), i) -
                                        ends.begin());
    }
    std::size_t sliceStart(std::size_t s) const { return s == 0 ? 0 : m_pieces->ends[s - 1]; }

    T itemIn(std::size_t s, std::size_t i) const {
        const Slice& slice = m_pieces->slices[s];
        T item = (*slice.base)[slice.begin + (i - sliceStart(s))];
        if (!slice.map.isIdentity()) Timing::retime(item, slice.map);
        return item;
    }
    double timeIn(std::size_t s, std::size_t i) const {
        const Slice& slice = m_pieces->slices[s];
        return slice.map(Timing::time((*slice.base)[slice.begin + (i - sliceStart(s))]));
    }

    // The first index at or after `from` whose time satisfies `pred`, which turns true once and
    // stays true: over the slices' last items, then inside one slice.
    template <class Pred>
    std::size_t firstIndexWhere(std::size_t from, Pred pred) const {
        const std::size_t n = size();
        if (from >= n) return n;
        const auto& ends = m_pieces->ends;
        std::size_t lo = sliceOf(from), hi = ends.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (pred(timeIn(mid, ends[mid] - 1)))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == ends.size()) return n;
        const std::size_t s = lo;
        std::size_t first = std::max(from, sliceStart(s)), last = ends[s] - 1;
        while (first < last) {
            const std::size_t mid = first + (last - first) / 2;
            if (pred(timeIn(s, mid)))
                last = mid;
            else
                first = mid + 1;
        }
        return first;
    }

    // Joins a slice to the last one when it continues it.
    static void pushSlice(std::vector<Slice>& out, Slice slice) {
        if (slice.size() == 0) return;
        if (!out.empty()) {
            Slice& last = out.back();
            if (last.base == slice.base && last.end == slice.begin && last.map == slice.map) {
                last.end = slice.end;
                return;
            }
        }
        out.push_back(std::move(slice));
    }

    // Items [a, b) of `slice`, which starts at lane index `start`.
    static void pushPart(std::vector<Slice>& out, const Slice& slice, std::size_t start,
                         std::size_t a, std::size_t b) {
        if (a >= b) return;
        Slice piece = slice;
        piece.begin += a - start;
        piece.end = piece.begin + (b - a);
        pushSlice(out, std::move(piece));
    }

    // Slices reading items [from, to), their times then through `map`.
    void appendRange(std::vector<Slice>& out, std::size_t from, std::size_t to,
                     const LaneTimeMap& map) const {
        if (from >= to) return;
        const auto& slices = m_pieces->slices;
        for (std::size_t s = sliceOf(from); s < slices.size() && sliceStart(s) < to; ++s) {
            const std::size_t start = sliceStart(s);
            const std::size_t a = std::max(from, start), b = std::min(to, m_pieces->ends[s]);
            Slice piece = slices[s];
            piece.begin += a - start;
            piece.end = piece.begin + (b - a);
            piece.map = piece.map.then(map);
            pushSlice(out, std::move(piece));
        }
    }

    RecordedLane part(std::size_t from, std::size_t to, const LaneTimeMap& map) const {
        std::vector<Slice> out;
        appendRange(out, from, to, map);
        RecordedLane lane;
        lane.adopt(std::move(out), isSortedByTime());
        return lane;
    }

    // Takes `slices` as the lane. A lane said to be sorted is checked where slices meet (maps
    // keep order inside a slice), then flattened when it has grown too many slices.
    void adopt(std::vector<Slice> slices, bool sorted) {
        if (slices.empty()) {
            m_pieces.reset();
            return;
        }
        auto p = std::make_shared<Pieces>();
        p->ends.reserve(slices.size());
        std::size_t n = 0;
        for (const Slice& slice : slices) p->ends.push_back(n += slice.size());
        p->slices = std::move(slices);
        m_pieces = std::move(p);
        for (std::size_t s = 1; sorted && s < m_pieces->slices.size(); ++s) {
            const std::size_t at = m_pieces->ends[s - 1];
            sorted = timeIn(s - 1, at - 1) <= timeIn(s, at);
        }
        m_pieces->sorted = sorted;
        if (m_pieces->slices.size() > compactionBound(n)) flatten();
    }

    void flatten() {
        const bool sorted = isSortedByTime();
        assign(toVector());
        m_pieces->sorted = sorted;
    }

    // Item by item, for lanes out of time order: `rule` maps an item's time to the map for all
    // of its times, or to none when the item goes.
    template <class Rule>
    bool rebuildByRule(Rule rule) {
        std::vector<T> out;
        out.reserve(size());
        bool changed = false;
        for (T item : *this) {
            const std::optional<LaneTimeMap> map = rule(Timing::time(item));
            if (!map) {
                changed = true;
                continue;
            }
            if (!map->isIdentity()) {
                Timing::retime(item, *map);
                changed = true;
            }
            out.push_back(std::move(item));
        }
        if (changed) assign(std::move(out));
        return changed;
    }

    // A stable merge of two sorted lanes (a's items first on equal times) from alternating runs
    // of each; when they interleave finely, the items are copied into one array instead.
    static RecordedLane merged(const RecordedLane& a, const RecordedLane& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        const std::size_t na = a.size(), nb = b.size();
        const std::size_t runLimit = compactionBound(na + nb);
        std::vector<Slice> out;
        std::size_t i = 0, j = 0, runs = 0;
        while (i < na && j < nb && runs <= runLimit) {
            const double bt = b.timeAt(j);
            const std::size_t ia = a.firstIndexWhere(i, [bt](double x) { return bt < x; });
            if (ia > i) ++runs;
            a.appendRange(out, i, ia, {});
            i = ia;
            if (i == na) break;
            const double at = a.timeAt(i);
            const std::size_t jb = b.firstIndexWhere(j, [at](double x) { return !(x < at); });
            if (jb > j) ++runs;
            b.appendRange(out, j, jb, {});
            j = jb;
        }
        if (runs > runLimit) {
            std::vector<T> items;
            items.reserve(na + nb);
            std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(items),
                       [](const T& x, const T& y) { return Timing::time(x) < Timing::time(y); });
            RecordedLane lane;
            lane.assign(std::move(items));
            return lane;
        }
        a.appendRange(out, i, na, {});
        b.appendRange(out, j, nb, {});
        RecordedLane lane;
        lane.adopt(std::move(out), true);
        return lane;
    }

    // Null when empty; never holds an empty slice. Shared between copies and not changed while
    // shared.
    std::shared_ptr<Pieces> m_pieces;
};

}  // namespace vexelo
