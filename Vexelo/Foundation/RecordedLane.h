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
#include <array>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/CountedRef.h"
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

// The order that sorts `count` items stably by `less(context, i, j)` on their indices: one sort
// compiled for every item type, where a std::stable_sort of the items themselves generates its
// merge code again for each type.
std::vector<std::size_t> stableSortedOrder(std::size_t count,
                                           bool (*less)(const void* context, std::size_t,
                                                        std::size_t),
                                           const void* context);

// The order std::stable_sort(first, last, less) gives (its comparisons run on indices), with the
// items moved once into place.
template <class It, class Less>
void stableSortByOrder(It first, It last, Less less) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n < 2) return;
    const auto compare = [&](std::size_t a, std::size_t b) {
        return static_cast<bool>(less(first[a], first[b]));
    };
    using Compare = decltype(compare);
    const std::vector<std::size_t> order = stableSortedOrder(
        n,
        [](const void* context, std::size_t a, std::size_t b) {
            return (*static_cast<const Compare*>(context))(a, b);
        },
        &compare);
    std::vector<typename std::iterator_traits<It>::value_type> sorted;
    sorted.reserve(n);
    for (const std::size_t i : order) sorted.push_back(std::move(first[i]));
    std::move(sorted.begin(), sorted.end(), first);
}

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

// Lanes index their items in 32 bits: a lane or base array longer than that is refused.
inline std::uint32_t laneIndex(std::size_t i) {
    if (i > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("recorded lane too long");
    return static_cast<std::uint32_t>(i);
}

// A base array. It stays as it is once a second slice or lane reads it (recording appends only
// while one lane owns it), so what a save learns of it once holds for every later edit: whether
// all of its numbers are finite, and the largest magnitude of a time a map moves.
template <class T>
class RecordedLaneItems : public std::vector<T>, public RefCounted {
public:
    struct FiniteSummary {
        bool allFinite = false;
        double largestTime = 0;
    };

    RecordedLaneItems() = default;
    RecordedLaneItems(std::size_t count, T item) : std::vector<T>(count, std::move(item)) {}
    explicit RecordedLaneItems(std::vector<T>&& items) : std::vector<T>(std::move(items)) {}

    template <class... Args>
    static CountedRef<RecordedLaneItems> make(Args&&... args) {
        return CountedRef<RecordedLaneItems>::adopt(
            new RecordedLaneItems(std::forward<Args>(args)...));
    }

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
    CountedRef<RecordedLaneItems<T>> base;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    LaneTimeMap map;

    std::size_t size() const { return end - begin; }
    bool operator==(const RecordedLaneSlice&) const = default;
};

// A run of neighbouring slices of a lane. Lanes and their copies share chunks, and a chunk is not
// changed while shared, so an edit copies only the chunks it cuts into; the others it keeps, and
// re-times them by their lane's map of the chunk. `ends()[s]` is the index in the chunk just
// after slice s.
template <class T>
class RecordedLaneChunk : public RefCounted {
    using Layout = TrailingArrays<RecordedLaneChunk, RecordedLaneSlice<T>, std::uint32_t>;

public:
    using Slice = RecordedLaneSlice<T>;

    // A chunk of the `count` slices from `first` on (moved from a move iterator).
    template <class It>
    static CountedRef<RecordedLaneChunk> make(It first, std::size_t count) {
        RecordedLaneChunk* chunk = Layout::allocate(count, count, laneIndex(count));
        Slice* slices = Layout::as(chunk);
        std::uint32_t* ends = Layout::bs(chunk, count);
        std::uint32_t n = 0;
        for (std::size_t s = 0; s < count; ++s, ++first) {
            new (slices + s) Slice(*first);
            ends[s] = n = laneIndex(n + slices[s].size());
        }
        return CountedRef<RecordedLaneChunk>::adopt(chunk);
    }
    static void destroy(const RecordedLaneChunk* chunk) { Layout::destroy(chunk, chunk->m_count); }

    std::span<const Slice> slices() const { return {Layout::as(this), m_count}; }
    std::span<const std::uint32_t> ends() const { return {Layout::bs(this, m_count), m_count}; }
    std::size_t size() const { return ends().back(); }

    // The last slice grown by one item of its array, by a lane that alone holds the chunk.
    void growLastSlice() {
        ++Layout::as(this)[m_count - 1].end;
        ++Layout::bs(this, m_count)[m_count - 1];
    }

private:
    template <class, class, class>
    friend struct TrailingArrays;
    explicit RecordedLaneChunk(std::uint32_t count) : m_count(count) {}
    std::uint32_t m_count;
};

// A chunk as a lane reads it: each slice through its own map, then through `map`.
template <class T>
struct RecordedLaneChunkRef {
    CountedRef<RecordedLaneChunk<T>> chunk;
    LaneTimeMap map;

    bool operator==(const RecordedLaneChunkRef&) const = default;
};

template <class T, class Timing = PointTiming<T>>
class RecordedLane {
    struct Pieces;
    // Where a lane index lies: chunk c, slice s in it, and the lane indices [start, end) of the
    // slice. Past the last item it is {chunk count, 0, size, size}.
    struct Place {
        std::size_t c = 0;
        std::size_t s = 0;
        std::size_t start = 0;
        std::size_t end = 0;
    };

public:
    using value_type = T;
    using Slice = RecordedLaneSlice<T>;
    using Chunk = RecordedLaneChunk<T>;
    using ChunkRef = RecordedLaneChunkRef<T>;

    // Slices fill a chunk up to twice this many, and a chunk shorter than half of it takes its
    // neighbour's slices in when an edit rebuilds it.
    static constexpr std::size_t chunkSlices = 8;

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

        const T operator*() const {
            T item = (*m_base)[m_offset + m_index];
            if (!m_map.isIdentity()) Timing::retime(item, m_map);
            return item;
        }
        Arrow operator->() const { return Arrow{**this}; }
        const T operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++() {
            if (++m_index == m_place.end) {
                m_place = m_lane->nextPlace(m_place);
                load();
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        const_iterator& operator--() {
            if (m_index == m_place.start) {
                m_place = m_lane->previousPlace(m_place);
                load();
            }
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
            if (m_index < m_place.start || m_index >= m_place.end) {
                m_place = m_lane->placeOf(m_index);
                load();
            }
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
            : m_lane(lane), m_index(index), m_place(lane->placeOf(index)) {
            load();
        }

        // The current slice's array and map, read once per slice rather than once per item.
        void load() {
            if (!m_lane->m_pieces || m_place.c == m_lane->m_pieces->chunks().size()) return;
            const Slice& slice = m_lane->sliceAt(m_place);
            m_base = slice.base.get();
            m_offset = slice.begin - m_place.start;
            m_map = m_lane->mapAt(m_place);
        }

        const RecordedLane* m_lane = nullptr;
        std::size_t m_index = 0;
        Place m_place;
        const RecordedLaneItems<T>* m_base = nullptr;
        // The array index of item i is m_offset + i (wrapping below the slice's start).
        std::size_t m_offset = 0;
        LaneTimeMap m_map;
    };

    // The lane's slices in order, each read with its whole map (its own, then its chunk's).
    class SliceRange {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using iterator_concept = std::forward_iterator_tag;
            using value_type = Slice;
            using difference_type = std::ptrdiff_t;
            using reference = Slice;
            using pointer = void;

            iterator() = default;
            Slice operator*() const {
                const ChunkRef& ref = m_pieces->chunks()[m_c];
                Slice slice = ref.chunk->slices()[m_s];
                slice.map = slice.map.then(ref.map);
                return slice;
            }
            iterator& operator++() {
                if (++m_s == m_pieces->chunks()[m_c].chunk->slices().size()) {
                    ++m_c;
                    m_s = 0;
                }
                return *this;
            }
            iterator operator++(int) {
                auto old = *this;
                ++*this;
                return old;
            }
            bool operator==(const iterator& o) const { return m_c == o.m_c && m_s == o.m_s; }

        private:
            friend class SliceRange;
            iterator(const Pieces* pieces, std::size_t c) : m_pieces(pieces), m_c(c) {}
            const Pieces* m_pieces = nullptr;
            std::size_t m_c = 0;
            std::size_t m_s = 0;
        };

        std::size_t size() const { return m_pieces ? m_pieces->sliceCount : 0; }
        bool empty() const { return size() == 0; }
        iterator begin() const { return iterator(m_pieces, 0); }
        iterator end() const {
            return iterator(m_pieces, m_pieces ? m_pieces->chunks().size() : 0);
        }
        Slice operator[](std::size_t k) const {
            std::size_t c = 0;
            while (k >= m_pieces->chunks()[c].chunk->slices().size())
                k -= m_pieces->chunks()[c++].chunk->slices().size();
            auto it = iterator(m_pieces, c);
            it.m_s = k;
            return *it;
        }

    private:
        friend class RecordedLane;
        explicit SliceRange(const Pieces* pieces) : m_pieces(pieces) {}
        const Pieces* m_pieces = nullptr;
    };

    RecordedLane() = default;
    RecordedLane(std::vector<T> items) { assign(std::move(items)); }
    RecordedLane(std::initializer_list<T> items) : RecordedLane(std::vector<T>(items)) {}

    // ---- Reading ------------------------------------------------------------------------------

    std::size_t size() const { return m_pieces ? m_pieces->ends().back() : 0; }
    bool empty() const { return size() == 0; }
    // Read by value; const, so that a write to a field of the copy fails to build (items change
    // through set, update and the edits below).
    const T operator[](std::size_t i) const { return itemIn(placeOf(i), i); }
    const T front() const { return (*this)[0]; }
    const T back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The ordering time of item i, without copying the item.
    double timeAt(std::size_t i) const { return timeIn(placeOf(i), i); }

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
        std::size_t start = 0;
        for (std::size_t c = 0; m_pieces && c < m_pieces->chunks().size(); ++c)
            for (const Slice& slice : m_pieces->chunks()[c].chunk->slices()) {
                for (std::size_t i = slice.begin; i < slice.end; ++i)
                    if (pred((*slice.base)[i])) return start + (i - slice.begin);
                start += slice.size();
            }
        return start;
    }

    std::vector<T> toVector() const;

    // Whether both are one and the same piece list, as copies of an unedited lane are.
    bool sharesStorageWith(const RecordedLane& other) const { return m_pieces == other.m_pieces; }

    SliceRange slices() const { return SliceRange(m_pieces.get()); }

    // The chunks in order: what an edit copied shows as a chunk that no earlier copy holds.
    std::span<const ChunkRef> chunks() const {
        if (!m_pieces) return {};
        return m_pieces->chunks();
    }

    // By value; chunks and slices that two lanes share at the same place are skipped unread.
    bool operator==(const RecordedLane& other) const;

    // Hashes like a plain array of the same items.
    void hashInto(Hasher& h) const;

    // ---- Editing ------------------------------------------------------------------------------
    // Each edit returns whether an item was dropped or re-timed; an edit that changes nothing
    // keeps the lane's slices.

    // Ripple cut: items with start <= time < end go, later ones move back by end - start.
    bool eraseTimeRange(double start, double end);

    // Items with start <= time < end go; the rest keep their times.
    bool removeTimeRange(double start, double end);

    // Items at or after `at` move by `delta` (a gap or a held frame). A move back past earlier
    // items leaves the lane in time order, the earlier items first on equal times.
    bool shiftFrom(double at, double delta);

    // Speed change of start…end: times inside become start + (time - start) * factor; times at
    // or after `end` follow the range's new end or stay. Items a slow-down without ripple carries
    // past later ones are merged back into time order, the range's items first on equal times.
    bool scaleRange(double start, double end, double factor, LaneTail tail);

    // Takes `other`'s items into the lane: the result is a stable sort by time of this lane's
    // items followed by `other`'s, built from runs of both without copying when both are sorted.
    void merge(const RecordedLane& other);

    // `other`'s items after this lane's, as they are.
    void append(const RecordedLane& other);

    // Recording appends in place while the lane alone reads its last chunk and that chunk's last
    // base array.
    void push_back(T item);

    // Item by item, where an edit is not one map per slice: items from `tailFrom` on all move by
    // `tail` and are re-timed as whole slices; before it, each item for which
    // `touches(stored, map)` holds (the item as its array keeps it, and the map it is read
    // through) is read and handed to `edit(item, out)`, whose pushes into `out` replace it (none
    // drops it). The other items stay in their slices. Returns whether an item was touched or
    // moved.
    template <class Touches, class Edit>
    bool rewrite(std::size_t tailFrom, const LaneTimeMap& tail, Touches touches, Edit edit) {
        const std::size_t n = size();
        tailFrom = std::min(tailFrom, n);
        bool changed = tailFrom < n && !tail.isIdentity();
        auto fresh = RecordedLaneItems<T>::make();
        Builder out = builder();
        // Items before `run` are in `out`.
        std::size_t run = 0;
        for (Place p = placeOf(0); p.start < tailFrom; p = nextPlace(p)) {
            const Slice& slice = sliceAt(p);
            const LaneTimeMap map = mapAt(p);
            for (std::size_t i = p.start, stop = std::min(tailFrom, p.end); i < stop; ++i) {
                const T& stored = (*slice.base)[slice.begin + (i - p.start)];
                if (!touches(stored, map)) continue;
                appendRange(out, run, i, {});
                T item = stored;
                if (!map.isIdentity()) Timing::retime(item, map);
                const std::size_t from = fresh->size();
                edit(std::move(item), *fresh);
                out.pushSlice(sliceOf(fresh, from, fresh->size()));
                run = i + 1;
                changed = true;
            }
        }
        if (!changed) return false;
        appendRange(out, run, tailFrom, {});
        appendRange(out, tailFrom, n, tail);
        // The new items keep the lane's order when it had one; adopt checks where slices meet.
        bool sorted = isSortedByTime();
        for (std::size_t i = 0; sorted && i < fresh->size(); ++i) {
            const double t = Timing::time((*fresh)[i]);
            sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time((*fresh)[i - 1])));
        }
        fresh->shrink_to_fit();
        adopt(out, sorted);
        return true;
    }

    // Item by item with a map of its own: `classify(stored, map)` (the item as its array keeps
    // it, and the map it is read through) gives the map that re-times the item on top of that,
    // which keeps it in its array (neighbours under one map share a slice), or none to hand the
    // item, read, to `edit(item, out)`, whose pushes into `out` replace it (none drops it). For
    // edits whose map differs between items, such as one that moves items with nested times only
    // when all of their times lie on one side of a cut. Returns whether an item was touched or
    // moved.
    template <class Classify, class Edit>
    bool retimeEach(Classify classify, Edit edit) {
        const std::size_t n = size();
        bool changed = false;
        auto fresh = RecordedLaneItems<T>::make();
        Builder out = builder();
        // Items before `run` are in `out`; those from it on are kept as they are so far.
        std::size_t run = 0;
        // A chunk's items are classified first: when all move by one map (as a cut moves every
        // item after it) the chunk moves whole, still shared, instead of being rebuilt.
        std::vector<std::optional<LaneTimeMap>> maps;
        const std::size_t chunkCount = m_pieces ? m_pieces->chunks().size() : 0;
        for (std::size_t c = 0; c < chunkCount; ++c) {
            const ChunkRef& ref = m_pieces->chunks()[c];
            maps.clear();
            bool alike = true;
            for (const Slice& slice : ref.chunk->slices()) {
                const LaneTimeMap sliceMap =
                    ref.map.isIdentity() ? slice.map : slice.map.then(ref.map);
                for (std::size_t at = slice.begin; at < slice.end; ++at) {
                    maps.push_back(classify((*slice.base)[at], sliceMap));
                    alike = alike && maps.back() && *maps.back() == *maps.front();
                }
            }
            if (alike && maps.front()->isIdentity()) continue;
            changed = true;
            if (alike) {
                appendRange(out, run, chunkStart(c), {});
                out.pushChunk(ChunkRef{ref.chunk, ref.map.then(*maps.front())});
                run = m_pieces->ends()[c];
                continue;
            }
            std::size_t i = chunkStart(c), k = 0;
            for (const Slice& slice : ref.chunk->slices()) {
                const LaneTimeMap sliceMap =
                    ref.map.isIdentity() ? slice.map : slice.map.then(ref.map);
                for (std::size_t at = slice.begin; at < slice.end; ++at, ++i, ++k) {
                    const std::optional<LaneTimeMap>& map = maps[k];
                    if (map && map->isIdentity()) continue;
                    appendRange(out, run, i, {});
                    run = i + 1;
                    if (map) {
                        out.pushSlice(sliceOf(slice.base, at, at + 1, sliceMap.then(*map)));
                        continue;
                    }
                    T item = (*slice.base)[at];
                    if (!sliceMap.isIdentity()) Timing::retime(item, sliceMap);
                    const std::size_t from = fresh->size();
                    edit(std::move(item), *fresh);
                    out.pushSlice(sliceOf(fresh, from, fresh->size()));
                }
            }
        }
        if (!changed) return false;
        appendRange(out, run, n, {});
        bool sorted = true;
        for (std::size_t i = 0; sorted && i < fresh->size(); ++i) {
            const double t = Timing::time((*fresh)[i]);
            sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time((*fresh)[i - 1])));
        }
        fresh->shrink_to_fit();
        // Each slice keeps its order under a map, so the lane is sorted when slices meet in order.
        adopt(out, sorted && isSortedByTime());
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
    // it is read through, for reads of a few fields without copying items.
    template <class Visit>
    void forEachStored(Visit visit) const {
        forEachStoredBefore(size(), visit);
    }

    // The same for the items before index `end` only.
    template <class Visit>
    void forEachStoredBefore(std::size_t end, Visit visit) const {
        if (!m_pieces) return;
        std::size_t start = 0;
        for (const ChunkRef& ref : m_pieces->chunks())
            for (const Slice& slice : ref.chunk->slices()) {
                if (start >= end) return;
                const LaneTimeMap map = ref.map.isIdentity() ? slice.map : slice.map.then(ref.map);
                const std::size_t last = slice.begin + std::min(slice.size(), end - start);
                for (std::size_t i = slice.begin; i < last; ++i) visit((*slice.base)[i], map);
                start += slice.size();
            }
    }

    // Item i changed by `change(item)` and put back, its neighbours left in their slices.
    template <class Change>
    void update(std::size_t i, Change change) {
        T item = (*this)[i];
        change(item);
        set(i, std::move(item));
    }

    // Item i read as its array keeps it, with the map it is read through: for reads of fields a
    // map does not touch, or of a few times, without copying the item.
    std::pair<const T&, LaneTimeMap> storedAt(std::size_t i) const {
        const Place p = placeOf(i);
        return {storedIn(p, i), mapAt(p)};
    }

    // Item i replaced by `item`, its neighbours left in their slices.
    void set(std::size_t i, T item);

    // `item` before item i (at the end when i is size()), its neighbours left in their slices.
    void insert(std::size_t i, T item);

    // `item` where a stable sort by time puts an item appended last: after the items whose time is
    // not after its, its neighbours left in their slices.
    void insertByTime(T item);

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

    void assign(std::vector<T> items);

    void clear() { m_pieces.reset(); }

    // Stable sort by time; false when no item is before an earlier one (a NaN time is never
    // before anything, so it alone does not count as out of order).
    bool sortByTime();

private:
    // The chunk list, one block: `ends()[c]` is the lane index just after chunk c.
    class Pieces : public RefCounted {
        using Layout = TrailingArrays<Pieces, ChunkRef, std::uint32_t>;

    public:
        // A list of `chunks` (moved in unless const), with room for `extra` more at the end,
        // which the caller fills.
        template <class Ref>
        static CountedRef<Pieces> make(std::span<Ref> chunks, std::span<const std::uint32_t> ends,
                                       std::size_t extra = 0) {
            const std::size_t count = chunks.size() + extra;
            Pieces* p = Layout::allocate(count, count, laneIndex(count));
            ChunkRef* refs = Layout::as(p);
            std::uint32_t* to = Layout::bs(p, count);
            for (std::size_t c = 0; c < chunks.size(); ++c) {
                if constexpr (!std::is_const_v<Ref>)
                    new (refs + c) ChunkRef(std::move(chunks[c]));
                else
                    new (refs + c) ChunkRef(chunks[c]);
                to[c] = ends[c];
            }
            for (std::size_t c = chunks.size(); c < count; ++c) {
                new (refs + c) ChunkRef();
                to[c] = 0;
            }
            return CountedRef<Pieces>::adopt(p);
        }
        static void destroy(const Pieces* p) { Layout::destroy(p, p->m_count); }

        std::span<const ChunkRef> chunks() const { return {Layout::as(this), m_count}; }
        std::span<const std::uint32_t> ends() const { return {Layout::bs(this, m_count), m_count}; }
        // For a lane that alone holds the list.
        std::span<ChunkRef> mutableChunks() { return {Layout::as(this), m_count}; }
        std::span<std::uint32_t> mutableEnds() { return {Layout::bs(this, m_count), m_count}; }

        std::uint32_t sliceCount = 0;
        bool sorted = true;

    private:
        template <class, class, class>
        friend struct TrailingArrays;
        explicit Pieces(std::uint32_t count) : m_count(count) {}
        std::uint32_t m_count;
    };

    static Slice sliceOf(CountedRef<RecordedLaneItems<T>> base, std::size_t begin, std::size_t end,
                         const LaneTimeMap& map = {}) {
        return Slice{std::move(base), laneIndex(begin), laneIndex(end), map};
    }

    // Collects an edit's result: slices pushed one by one gather into new chunks, and whole
    // chunks pushed are kept as they are, re-timed by their map.
    class Builder {
    public:
        explicit Builder(std::size_t chunksHint) {
            m_chunks.reserve(chunksHint);
            m_ends.reserve(chunksHint);
        }

        // Joins a slice to the last one when it continues it.
        void pushSlice(Slice slice) {
            if (slice.size() == 0) return;
            if (m_openCount > 0) {
                Slice& last = m_open[m_openCount - 1];
                if (last.base == slice.base && last.end == slice.begin && last.map == slice.map) {
                    last.end = slice.end;
                    return;
                }
            }
            m_open[m_openCount++] = std::move(slice);
            if (m_openCount == m_open.size()) seal(chunkSlices);
        }

        void pushChunk(ChunkRef ref) {
            if (m_openCount > 0 && m_openCount < chunkSlices / 2) {
                // Too few loose slices for a chunk of their own: this chunk's join them.
                for (const Slice& slice : ref.chunk->slices()) {
                    Slice piece = slice;
                    piece.map = piece.map.then(ref.map);
                    pushSlice(std::move(piece));
                }
                return;
            }
            seal(m_openCount);
            m_size += ref.chunk->size();
            m_sliceCount += ref.chunk->slices().size();
            m_ends.push_back(laneIndex(m_size));
            m_chunks.push_back(std::move(ref));
        }

        // Null when nothing was pushed.
        CountedRef<Pieces> finish() {
            seal(m_openCount);
            if (m_chunks.empty()) return nullptr;
            // Chunks of a few slices each, as many appends of short lanes leave them, are
            // gathered again.
            if (m_chunks.size() > m_sliceCount / (chunkSlices / 4) + 4) regroup();
            CountedRef<Pieces> p = Pieces::make(std::span<ChunkRef>(m_chunks), m_ends);
            p->sliceCount = laneIndex(m_sliceCount);
            return p;
        }

    private:
        // The first `count` loose slices as a new chunk.
        void seal(std::size_t count) {
            if (count == 0) return;
            const auto first = m_open.begin();
            const auto last = first + static_cast<std::ptrdiff_t>(count);
            CountedRef<Chunk> chunk = Chunk::make(std::make_move_iterator(first), count);
            const std::size_t n = chunk->size();
            std::move(last, first + static_cast<std::ptrdiff_t>(m_openCount), first);
            m_openCount -= count;
            m_size += n;
            m_sliceCount += count;
            m_ends.push_back(laneIndex(m_size));
            m_chunks.push_back(ChunkRef{std::move(chunk), {}});
        }

        void regroup() {
            std::vector<ChunkRef> chunks = std::move(m_chunks);
            m_chunks.clear();
            m_ends.clear();
            m_size = m_sliceCount = 0;
            for (const ChunkRef& ref : chunks)
                for (const Slice& slice : ref.chunk->slices()) {
                    Slice piece = slice;
                    piece.map = piece.map.then(ref.map);
                    pushSlice(std::move(piece));
                }
            seal(m_openCount);
        }

        std::vector<ChunkRef> m_chunks;
        std::vector<std::uint32_t> m_ends;
        // Slices not yet in a chunk: the first m_openCount.
        std::array<Slice, 2 * chunkSlices> m_open;
        std::size_t m_openCount = 0;
        std::size_t m_size = 0;
        std::size_t m_sliceCount = 0;
    };

    // The chunk list copied, with room for `extra` chunks at its end.
    CountedRef<Pieces> piecesCopy(std::size_t extra) const {
        CountedRef<Pieces> p = Pieces::make(m_pieces->chunks(), m_pieces->ends(), extra);
        p->sliceCount = m_pieces->sliceCount;
        p->sorted = m_pieces->sorted;
        return p;
    }

    Builder builder(std::size_t extraChunks = 0) const {
        return Builder((m_pieces ? m_pieces->chunks().size() : 0) + extraChunks + 2);
    }

    // Each slice costs every snapshot of the lane its share of the chunk list (snapshots share
    // the chunks an edit did not touch), while flattening costs one copy of the items: past
    // about sqrt(items' bytes / a slice's share) slices the second is the cheaper.
    // Items with nested times (Timing::retimesNestedTimes) hold most of their bytes outside the
    // item, and a flatten would copy every nested array re-timed: such a lane is never flattened
    // for its slices, which cannot outnumber its items.
    static std::size_t compactionBound(std::size_t n) {
        if constexpr (requires { Timing::retimesNestedTimes; }) return std::max<std::size_t>(64, n);
        constexpr double sliceShare =
            double(sizeof(ChunkRef) + sizeof(std::uint32_t)) / double(chunkSlices);
        const double balance = std::sqrt(static_cast<double>(n) * sizeof(T) / sliceShare);
        return std::max<std::size_t>(64, static_cast<std::size_t>(balance));
    }

    std::size_t chunkStart(std::size_t c) const { return c == 0 ? 0 : m_pieces->ends()[c - 1]; }

    Place placeOf(std::size_t i) const {
        if (!m_pieces) return {};
        const auto& ends = m_pieces->ends();
        const auto c =
            static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), i) - ends.begin());
        if (c == ends.size()) return {c, 0, ends.back(), ends.back()};
        const std::size_t base = chunkStart(c);
        const auto& local = m_pieces->chunks()[c].chunk->ends();
        const auto s = static_cast<std::size_t>(
            std::upper_bound(local.begin(), local.end(), i - base) - local.begin());
        return {c, s, base + (s == 0 ? 0 : local[s - 1]), base + local[s]};
    }
    Place firstPlaceOfChunk(std::size_t c) const {
        if (c == m_pieces->chunks().size()) return {c, 0, size(), size()};
        const std::size_t base = chunkStart(c);
        return {c, 0, base, base + m_pieces->chunks()[c].chunk->ends()[0]};
    }
    // The slice after / before the one at `p`.
    Place nextPlace(const Place& p) const {
        const Chunk& chunk = *m_pieces->chunks()[p.c].chunk;
        if (p.s + 1 < chunk.slices().size())
            return {p.c, p.s + 1, p.end, p.end + (chunk.ends()[p.s + 1] - chunk.ends()[p.s])};
        return firstPlaceOfChunk(p.c + 1);
    }
    Place previousPlace(const Place& p) const {
        const std::size_t c = p.s > 0 ? p.c : p.c - 1;
        const Chunk& chunk = *m_pieces->chunks()[c].chunk;
        const std::size_t s = p.s > 0 ? p.s - 1 : chunk.slices().size() - 1;
        return {c, s, p.start - chunk.slices()[s].size(), p.start};
    }

    const Slice& sliceAt(const Place& p) const {
        return m_pieces->chunks()[p.c].chunk->slices()[p.s];
    }
    LaneTimeMap mapAt(const Place& p) const {
        const ChunkRef& ref = m_pieces->chunks()[p.c];
        const LaneTimeMap& own = ref.chunk->slices()[p.s].map;
        return ref.map.isIdentity() ? own : own.then(ref.map);
    }
    const T& storedIn(const Place& p, std::size_t i) const {
        const Slice& slice = sliceAt(p);
        return (*slice.base)[slice.begin + (i - p.start)];
    }
    T itemIn(const Place& p, std::size_t i) const {
        T item = storedIn(p, i);
        const LaneTimeMap map = mapAt(p);
        if (!map.isIdentity()) Timing::retime(item, map);
        return item;
    }
    double timeIn(const Place& p, std::size_t i) const {
        return mapAt(p)(Timing::time(storedIn(p, i)));
    }

    // `f(slice, map)` for each slice in order, with the map its items are read through.
    template <class F>
    void forEachSlice(F f) const {
        if (!m_pieces) return;
        for (const ChunkRef& ref : m_pieces->chunks())
            for (const Slice& slice : ref.chunk->slices())
                f(slice, ref.map.isIdentity() ? slice.map : slice.map.then(ref.map));
    }

    // The first index at or after `from` whose time satisfies `pred`, which turns true once and
    // stays true: over the chunks' last items, then their slices' last items, then inside one
    // slice.
    template <class Pred>
    std::size_t firstIndexWhere(std::size_t from, Pred pred) const {
        const std::size_t n = size();
        if (from >= n) return n;
        const std::span<const ChunkRef> chunks = m_pieces->chunks();
        const Place at = placeOf(from);
        const auto mapOf = [](const ChunkRef& ref, const Slice& slice) {
            return ref.map.isIdentity() ? slice.map : slice.map.then(ref.map);
        };
        const auto lastTime = [&](const ChunkRef& ref, const Slice& slice) {
            return mapOf(ref, slice)(Timing::time((*slice.base)[slice.end - 1]));
        };
        std::size_t lo = at.c, hi = chunks.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const ChunkRef& ref = chunks[mid];
            if (pred(lastTime(ref, ref.chunk->slices().back())))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == chunks.size()) return n;
        const std::size_t c = lo;
        const ChunkRef& ref = chunks[c];
        const std::span<const Slice> slices = ref.chunk->slices();
        std::size_t slo = c == at.c ? at.s : 0, shi = slices.size() - 1;
        while (slo < shi) {
            const std::size_t mid = slo + (shi - slo) / 2;
            if (pred(lastTime(ref, slices[mid])))
                shi = mid;
            else
                slo = mid + 1;
        }
        const std::span<const std::uint32_t> ends = ref.chunk->ends();
        const std::size_t start = chunkStart(c) + (slo == 0 ? 0 : ends[slo - 1]);
        const Slice& slice = slices[slo];
        const LaneTimeMap map = mapOf(ref, slice);
        const T* stored = slice.base->data() + slice.begin;
        // Indices into the slice from here on.
        std::size_t first = std::max(from, start) - start, last = slice.size() - 1;
        while (first < last) {
            const std::size_t mid = first + (last - first) / 2;
            if (pred(map(Timing::time(stored[mid]))))
                last = mid;
            else
                first = mid + 1;
        }
        return start + first;
    }

    // Items [from, to) into `out`, their times then through `map`: chunks the range covers go
    // whole, the others slice by slice.
    void appendRange(Builder& out, std::size_t from, std::size_t to, const LaneTimeMap& map) const;

    RecordedLane part(std::size_t from, std::size_t to, const LaneTimeMap& map) const;

    // Takes what `out` collected as the lane. A lane said to be sorted is checked where slices
    // meet (maps keep order inside a slice), then flattened when it has grown too many slices.
    void adopt(Builder& out, bool sorted);
    // The same for an edit that knows whether the result is sorted (one item put in among
    // neighbours it was compared with), without the walk over every slice.
    void adoptKnowingOrder(Builder& out, bool sorted);
    // Whether time `t` at lane index i keeps a sorted lane sorted, with the items before i and
    // from `next` on around it.
    bool fitsInOrder(std::size_t i, std::size_t next, double t) const {
        if (!isSortedByTime() || std::isnan(t)) return false;
        return (i == 0 || timeAt(i - 1) <= t) && (next >= size() || t <= timeAt(next));
    }

    void flatten();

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
    static RecordedLane merged(const RecordedLane& a, const RecordedLane& b);

    // Null when empty; never holds an empty chunk or slice. Shared between copies and not
    // changed while shared.
    CountedRef<Pieces> m_pieces;
};

// The larger members are defined out of the class: not inline, so that a lane type declared
// `extern template` (the model's lanes, at the end of TimelineProject.h) is compiled once, in
// the .cpp that instantiates it, instead of again in every file that copies, compares or records.

template <class T, class Timing>
std::vector<T> RecordedLane<T, Timing>::toVector() const {
    std::vector<T> out;
    out.reserve(size());
    forEachSlice([&](const Slice& slice, const LaneTimeMap& map) {
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            out.push_back((*slice.base)[i]);
            if (!map.isIdentity()) Timing::retime(out.back(), map);
        }
    });
    return out;
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::operator==(const RecordedLane& other) const {
    if (m_pieces == other.m_pieces) return true;
    const std::size_t n = size();
    if (n != other.size()) return false;
    Place pa = placeOf(0), pb = other.placeOf(0);
    for (std::size_t i = 0; i < n;) {
        while (pa.end <= i) pa = nextPlace(pa);
        while (pb.end <= i) pb = other.nextPlace(pb);
        if (pa.s == 0 && pb.s == 0 && pa.start == i && pb.start == i &&
            m_pieces->chunks()[pa.c] == other.m_pieces->chunks()[pb.c]) {
            i = m_pieces->ends()[pa.c];
            pa = firstPlaceOfChunk(pa.c + 1);
            pb = other.firstPlaceOfChunk(pb.c + 1);
            continue;
        }
        const Slice& x = sliceAt(pa);
        const Slice& y = other.sliceAt(pb);
        const LaneTimeMap xm = mapAt(pa), ym = other.mapAt(pb);
        if (pa.start == i && pb.start == i && x.base == y.base && x.begin == y.begin &&
            x.end == y.end && xm == ym) {
            i = pa.end;
            continue;
        }
        // Items stored equal under one map read equal; only others are read out.
        for (const std::size_t stop = std::min(pa.end, pb.end); i < stop; ++i) {
            const T& u = (*x.base)[x.begin + (i - pa.start)];
            const T& v = (*y.base)[y.begin + (i - pb.start)];
            if (xm == ym && u == v) continue;
            if (xm.isIdentity() && ym.isIdentity()) return false;
            if (!(itemIn(pa, i) == other.itemIn(pb, i))) return false;
        }
    }
    return true;
}

template <class T, class Timing>
void RecordedLane<T, Timing>::hashInto(Hasher& h) const {
    h.combineWord(size());
    for (const T& item : *this) h.combine(item);
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::eraseTimeRange(double start, double end) {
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
    Builder out = builder();
    appendRange(out, 0, i0, {});
    appendRange(out, i1, n, shift);
    adopt(out, true);
    return true;
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::removeTimeRange(double start, double end) {
    if (!(end > start) || empty()) return false;
    if (!isSortedByTime())
        return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
            if (start <= t && t < end) return std::nullopt;
            return LaneTimeMap{};
        });
    const std::size_t n = size(), i0 = lowerBoundTime(start), i1 = lowerBoundTime(end);
    if (i0 == i1) return false;
    Builder out = builder();
    appendRange(out, 0, i0, {});
    appendRange(out, i1, n, {});
    adopt(out, true);
    return true;
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::shiftFrom(double at, double delta) {
    if (std::isnan(at) || !std::isfinite(delta) || delta == 0 || empty()) return false;
    const LaneTimeMap shift{1, delta};
    if (!isSortedByTime())
        return rebuildByRule([&](double t) -> std::optional<LaneTimeMap> {
            return t >= at ? shift : LaneTimeMap{};
        });
    const std::size_t n = size(), i0 = lowerBoundTime(at);
    if (i0 == n) return false;
    if (delta > 0) {
        Builder out = builder();
        appendRange(out, 0, i0, {});
        appendRange(out, i0, n, shift);
        adopt(out, true);
    } else {
        *this = merged(part(0, i0, {}), part(i0, n, shift));
    }
    return true;
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::scaleRange(double start, double end, double factor, LaneTail tail) {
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
        Builder out = builder();
        appendRange(out, 0, i0, {});
        appendRange(out, i0, i1, inside);
        appendRange(out, i1, n, after);
        adopt(out, true);
    } else {
        RecordedLane lane = part(0, i0, {});
        lane.append(merged(part(i0, i1, inside), part(i1, n, {})));
        *this = std::move(lane);
    }
    return true;
}

template <class T, class Timing>
void RecordedLane<T, Timing>::merge(const RecordedLane& other) {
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
    stableSortByOrder(items.begin(), items.end(),
                      [](const T& a, const T& b) { return Timing::time(a) < Timing::time(b); });
    assign(std::move(items));
}

template <class T, class Timing>
void RecordedLane<T, Timing>::append(const RecordedLane& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    Builder out = builder(other.chunks().size());
    appendRange(out, 0, size(), {});
    other.appendRange(out, 0, other.size(), {});
    adopt(out, isSortedByTime() && other.isSortedByTime());
}

template <class T, class Timing>
void RecordedLane<T, Timing>::push_back(T item) {
    const double t = Timing::time(item);
    const bool sorted =
        isSortedByTime() && !std::isnan(t) && (empty() || !(t < timeAt(size() - 1)));
    if (!m_pieces) {
        assign(std::vector<T>{std::move(item)});
        return;
    }
    const std::uint32_t grownSize = laneIndex(size() + 1);
    if (m_pieces.use_count() > 1) m_pieces = piecesCopy(0);
    Pieces& p = *m_pieces;
    p.sorted = sorted;
    ChunkRef& last = p.mutableChunks().back();
    if (last.chunk.use_count() == 1 && last.map.isIdentity()) {
        Chunk& chunk = *last.chunk;
        const Slice& slice = chunk.slices().back();
        if (slice.map.isIdentity() && slice.base.use_count() == 1 &&
            slice.end == slice.base->size()) {
            laneIndex(slice.base->size() + 1);
            slice.base->append(std::move(item));
            chunk.growLastSlice();
            p.mutableEnds().back() = grownSize;
            return;
        }
        if (chunk.slices().size() < 2 * chunkSlices) {
            std::vector<Slice> slices(chunk.slices().begin(), chunk.slices().end());
            slices.push_back(sliceOf(RecordedLaneItems<T>::make(1, std::move(item)), 0, 1));
            last.chunk = Chunk::make(std::make_move_iterator(slices.begin()), slices.size());
            p.mutableEnds().back() = grownSize;
            ++p.sliceCount;
            if (p.sliceCount > compactionBound(size())) flatten();
            return;
        }
    }
    CountedRef<Pieces> grown = piecesCopy(1);
    const Slice fresh = sliceOf(RecordedLaneItems<T>::make(1, std::move(item)), 0, 1);
    grown->mutableChunks().back() = ChunkRef{Chunk::make(&fresh, 1), {}};
    grown->mutableEnds().back() = grownSize;
    ++grown->sliceCount;
    m_pieces = std::move(grown);
    if (m_pieces->sliceCount > compactionBound(size())) flatten();
}

template <class T, class Timing>
void RecordedLane<T, Timing>::set(std::size_t i, T item) {
    const std::size_t n = size();
    const bool sorted = fitsInOrder(i, i + 1, Timing::time(item));
    Builder out = builder();
    appendRange(out, 0, i, {});
    out.pushSlice(Slice{RecordedLaneItems<T>::make(1, std::move(item)), 0, 1, {}});
    appendRange(out, i + 1, n, {});
    adoptKnowingOrder(out, sorted);
}

template <class T, class Timing>
void RecordedLane<T, Timing>::insert(std::size_t i, T item) {
    const std::size_t n = size();
    const bool sorted = fitsInOrder(i, i, Timing::time(item));
    Builder out = builder();
    appendRange(out, 0, i, {});
    out.pushSlice(Slice{RecordedLaneItems<T>::make(1, std::move(item)), 0, 1, {}});
    appendRange(out, i, n, {});
    adoptKnowingOrder(out, sorted);
}

template <class T, class Timing>
void RecordedLane<T, Timing>::insertByTime(T item) {
    const double t = Timing::time(item);
    if (isSortedByTime() && !std::isnan(t))
        insert(upperBoundTime(t), std::move(item));
    else
        push_back(std::move(item));
}

template <class T, class Timing>
void RecordedLane<T, Timing>::assign(std::vector<T> items) {
    if (items.empty()) {
        m_pieces.reset();
        return;
    }
    bool sorted = true;
    for (std::size_t i = 0; i < items.size() && sorted; ++i) {
        const double t = Timing::time(items[i]);
        sorted = !std::isnan(t) && (i == 0 || !(t < Timing::time(items[i - 1])));
    }
    const std::uint32_t n = laneIndex(items.size());
    const Slice slice = sliceOf(RecordedLaneItems<T>::make(std::move(items)), 0, n);
    CountedRef<Pieces> p = Pieces::make(std::span<const ChunkRef>(), {}, 1);
    p->mutableChunks()[0] = ChunkRef{Chunk::make(&slice, 1), {}};
    p->mutableEnds()[0] = n;
    p->sliceCount = 1;
    p->sorted = sorted;
    m_pieces = std::move(p);
}

template <class T, class Timing>
bool RecordedLane<T, Timing>::sortByTime() {
    if (isSortedByTime()) return false;
    const auto earlier = [](const T& a, const T& b) { return Timing::time(a) < Timing::time(b); };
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
    stableSortByOrder(items.begin(), items.end(), earlier);
    assign(std::move(items));
    return true;
}

template <class T, class Timing>
RecordedLane<T, Timing> RecordedLane<T, Timing>::part(std::size_t from, std::size_t to,
                                                      const LaneTimeMap& map) const {
    Builder out = builder();
    appendRange(out, from, to, map);
    RecordedLane lane;
    lane.adopt(out, isSortedByTime());
    return lane;
}

template <class T, class Timing>
void RecordedLane<T, Timing>::adopt(Builder& out, bool sorted) {
    m_pieces = out.finish();
    if (!m_pieces) return;
    double previous = 0;
    bool first = true;
    forEachSlice([&](const Slice& slice, const LaneTimeMap& map) {
        if (!sorted) return;
        if (!first && !(previous <= map(Timing::time((*slice.base)[slice.begin])))) sorted = false;
        previous = map(Timing::time((*slice.base)[slice.end - 1]));
        first = false;
    });
    m_pieces->sorted = sorted;
    if (m_pieces->sliceCount > compactionBound(size())) flatten();
}

template <class T, class Timing>
void RecordedLane<T, Timing>::adoptKnowingOrder(Builder& out, bool sorted) {
    m_pieces = out.finish();
    if (!m_pieces) return;
    m_pieces->sorted = sorted;
    if (m_pieces->sliceCount > compactionBound(size())) flatten();
}

template <class T, class Timing>
void RecordedLane<T, Timing>::flatten() {
    const bool sorted = isSortedByTime();
    assign(toVector());
    m_pieces->sorted = sorted;
}

template <class T, class Timing>
void RecordedLane<T, Timing>::appendRange(Builder& out, std::size_t from, std::size_t to,
                                          const LaneTimeMap& map) const {
    if (from >= to) return;
    const Pieces& pieces = *m_pieces;
    for (Place p = placeOf(from); p.c < pieces.chunks().size() && p.start < to;) {
        const ChunkRef& ref = pieces.chunks()[p.c];
        const std::size_t start = chunkStart(p.c), end = pieces.ends()[p.c];
        if (from <= start && end <= to) {
            out.pushChunk(ChunkRef{ref.chunk, ref.map.then(map)});
            p = firstPlaceOfChunk(p.c + 1);
            continue;
        }
        const std::size_t a = std::max(from, p.start), b = std::min(to, p.end);
        Slice piece = ref.chunk->slices()[p.s];
        piece.begin += static_cast<std::uint32_t>(a - p.start);
        piece.end = piece.begin + static_cast<std::uint32_t>(b - a);
        piece.map = piece.map.then(ref.map).then(map);
        out.pushSlice(std::move(piece));
        p = nextPlace(p);
    }
}

template <class T, class Timing>
RecordedLane<T, Timing> RecordedLane<T, Timing>::merged(const RecordedLane& a,
                                                        const RecordedLane& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const std::size_t na = a.size(), nb = b.size();
    const std::size_t runLimit = compactionBound(na + nb);
    Builder out = a.builder(b.chunks().size());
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
    // Runs of two sorted lanes taken in time order: sorted without a look at every slice.
    RecordedLane lane;
    lane.adoptKnowingOrder(out, true);
    return lane;
}

}  // namespace vexelo
