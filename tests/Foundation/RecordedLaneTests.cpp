/*
 * Tests a lane of timed items that is edited without copying them: slices refer to ranges of
 * shared base arrays, each with a time map, and chunks group the slices. A plain vector edited
 * item by item serves as the reference, and long random runs must keep both in step. Other tests
 * compare the addresses of arrays and chunks before and after an edit to show what was shared and
 * what was rebuilt. The rest cover searching, equality, the sorted state, edits at their edges and
 * the search for numbers that are not finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/RecordedLane.h"

namespace vexelo {
namespace recorded_lane_tests {

// The id tells items apart when their times are equal, so tests can check order and not only
// times. x is a payload that edits leave alone; some tests put a NaN there to make an item unequal
// to itself.
struct Sample {
    double t = 0;
    int id = 0;
    double x = 0;

    bool operator==(const Sample&) const = default;
    // Takes in the same fields that equality compares, so equal samples hash alike.
    void hashInto(Hasher& h) const {
        h.combine(t);
        h.combine(id);
        h.combine(x);
    }
};

using Lane = RecordedLane<Sample>;

// Standard algorithms such as std::lower_bound step through weaker iterators one item at a time;
// this keeps that slowdown from slipping in unnoticed.
static_assert(std::random_access_iterator<Lane::const_iterator>);

// Ids follow the order of the list, not of the times, so an unsorted list shows afterwards where
// its items went.
std::vector<Sample> samples(std::initializer_list<double> times) {
    std::vector<Sample> out;
    int id = 0;
    for (double t : times) out.push_back({t, id++, 0});
    return out;
}

// Each time is i * step and not a running sum, so rounding does not build up over long lanes.
// firstID keeps the items of two lanes apart once they are merged.
std::vector<Sample> evenSamples(int count, double step, int firstID = 0) {
    std::vector<Sample> out;
    for (int i = 0; i < count; ++i) out.push_back({i * step, firstID + i, 0});
    return out;
}

// Two slices cut from one array count once here. An edit that copied items into a new array would
// add an address to the set.
std::set<const void*> bases(const Lane& lane) {
    std::set<const void*> out;
    for (const auto& slice : lane.slices()) out.insert(slice.base.get());
    return out;
}

// ---- The reference: every edit applied to the stored times one by one ------------------------

struct Reference {
    std::vector<Sample> items;

    void stableSort() {
        std::stable_sort(items.begin(), items.end(),
                         [](const Sample& a, const Sample& b) { return a.t < b.t; });
    }
    // The range is half open: an item at start goes, one at end stays and lands on start. Erasing
    // 1 to 3 from 0, 1, 2, 3, 4 leaves 0, 1, 2. Later items move by one amount and none ends up
    // before start, so sorted items need no new sort.
    void erase(double start, double end) {
        std::vector<Sample> out;
        for (Sample s : items) {
            if (start <= s.t && s.t < end) continue;
            if (s.t >= end) s.t = s.t - (end - start);
            out.push_back(s);
        }
        items = out;
    }
    void remove(double start, double end) {
        erase_if(items, [&](const Sample& s) { return start <= s.t && s.t < end; });
    }
    // A negative delta can carry items past earlier ones, hence the sort. Moving 0, 1, 2, 3, 4
    // from 3 on by -2.5 turns 3 into 0.5 and 4 into 1.5, which gives 0, 0.5, 1, 1.5, 2.
    void shift(double at, double delta) {
        for (Sample& s : items)
            if (s.t >= at) s.t += delta;
        stableSort();
    }
    // Items strictly between start and end spread out from start; those at or after end move by
    // newEnd - end, or stay when the tail stays. With 1, 3 and 0.5, newEnd is 2, so 2 becomes 1.5,
    // 3 becomes 2 and 4 becomes 3. A slow-down with a fixed tail can push items past later ones,
    // so a sort follows.
    void scale(double start, double end, double factor, LaneTail tail) {
        const double newEnd = start + (end - start) * factor;
        for (Sample& s : items) {
            if (s.t <= start) continue;
            if (s.t < end)
                s.t = start + (s.t - start) * factor;
            else if (tail == LaneTail::follows)
                s.t = s.t - end + newEnd;
        }
        stableSort();
    }
    // Adding the other items at the back before a stable sort leaves them behind the items already
    // here when times are equal.
    void merge(const std::vector<Sample>& other) {
        items.insert(items.end(), other.begin(), other.end());
        stableSort();
    }
};

// Ids must match exactly, which pins the order among equal times. Times may differ by 1e-9,
// because a lane combines time maps while the reference rounds each stored time again at every
// edit.
void expectMatches(const Lane& lane, const Reference& ref, int step) {
    ASSERT_EQ(lane.size(), ref.items.size()) << "after edit " << step;
    ASSERT_TRUE(lane.isSortedByTime()) << "after edit " << step;
    std::size_t i = 0;
    double previous = -std::numeric_limits<double>::infinity();
    for (const Sample& s : lane) {
        ASSERT_EQ(s.id, ref.items[i].id) << "item " << i << " after edit " << step;
        ASSERT_NEAR(s.t, ref.items[i].t, 1e-9) << "item " << i << " after edit " << step;
        ASSERT_LE(previous, s.t) << "item " << i << " after edit " << step;
        previous = s.t;
        ++i;
    }
}

class RecordedLaneRandomEdits : public ::testing::TestWithParam<unsigned> {};

// Hundreds of random cuts, removals, gaps, pulls back, speed changes and merges, each checked
// against the reference; compaction happens along the way.
TEST_P(RecordedLaneRandomEdits, AgreeWithEditsAppliedOneByOne) {
    std::mt19937_64 rng(GetParam());
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };

    std::vector<Sample> initial;
    double t = 0;
    for (int i = 0; i < 3000; ++i) initial.push_back({t += uniform(0.001, 0.6), i, 0});
    Lane lane(initial);
    Reference ref{initial};
    int nextID = 3000;
    std::size_t mostSlices = 0, mostChunks = 0;
    const double bound = 64;

    for (int step = 0; step < 600; ++step) {
        // Ranges may begin before time 0 or up to 10 past the last item, so edits that miss the
        // items at either end are drawn too.
        const double span = lane.empty() ? 100 : lane.back().t + 10;
        const double start = uniform(-5, span);
        const double end = start + uniform(0.01, span * 0.04);
        switch (std::uniform_int_distribution<>(0, 8)(rng)) {
            case 0:
                lane.eraseTimeRange(start, end);
                ref.erase(start, end);
                break;
            case 1:
                lane.removeTimeRange(start, end);
                ref.remove(start, end);
                break;
            case 2: {
                const double delta = uniform(-30, 30);
                lane.shiftFrom(start, delta);
                ref.shift(start, delta);
                break;
            }
            case 3:
            case 4: {
                const double factor = uniform(0.5, 2);
                // Parity of the step picks the tail, so both kinds occur over a run.
                const LaneTail tail = step % 2 ? LaneTail::follows : LaneTail::stays;
                lane.scaleRange(start, end, factor, tail);
                ref.scale(start, end, factor, tail);
                break;
            }
            case 5: {
                std::vector<Sample> other;
                // The merged items start at the edit's own time, usually in the middle of the
                // lane, and step by 0 to 1, so they interleave with what is there. Fresh ids from
                // nextID keep every item distinct.
                double at = start;
                const int count = std::uniform_int_distribution<>(1, 300)(rng);
                for (int i = 0; i < count; ++i) other.push_back({at += uniform(0, 1), nextID++, 1});
                lane.merge(Lane(other));
                ref.merge(other);
                break;
            }
            case 6: {
                // Refill what the cuts took, so the lane keeps thousands of items.
                std::vector<Sample> other;
                // span lies beyond the last item, so the appended items keep the lane in order
                // without a sort on either side.
                double at = span;
                for (int i = 0; i < 200; ++i)
                    other.push_back({at += uniform(0.01, 0.5), nextID++, 2});
                lane.append(Lane(other));
                ref.items.insert(ref.items.end(), other.begin(), other.end());
                break;
            }
            case 7: {
                const Sample item{start, nextID++, 3};
                lane.insertByTime(item);
                // upper_bound places the item after those with the same time, which is the place
                // insertByTime must choose as well.
                const auto at = std::upper_bound(ref.items.begin(), ref.items.end(), item.t,
                                                 [](double t, const Sample& s) { return t < s.t; });
                ref.items.insert(at, item);
                break;
            }
            case 8: {
                // Taking only ids divisible by 3 leaves survivors inside the range, which breaks
                // slices into small pieces instead of trimming one stretch.
                const auto goes = [&](const Sample& s) {
                    return start <= s.t && s.t < end && s.id % 3 == 0;
                };
                erase_if(lane, goes);
                erase_if(ref.items, goes);
                break;
            }
        }
        mostChunks = std::max(mostChunks, lane.chunks().size());
        mostSlices = std::max(mostSlices, lane.slices().size());
        // A slice costs a snapshot its share of the chunk list.
        const double sliceShare =
            double(sizeof(Lane::ChunkRef) + sizeof(std::uint32_t)) / double(Lane::chunkSlices);
        // The allowed number of slices is 64 or, for larger lanes, the square root of the item
        // bytes over a slice's share. The root passes 64 once that quotient passes 4096.
        ASSERT_LE(static_cast<double>(lane.slices().size()),
                  std::max(bound, std::sqrt(lane.size() * sizeof(Sample) / sliceShare)));
        expectMatches(lane, ref, step);
    }
    // Guards the test itself: a lane that stayed in a few slices and chunks would have agreed with
    // the reference without exercising the hard paths.
    EXPECT_GT(mostSlices, 20u);
    EXPECT_GT(mostChunks, 2u);
}

// Fixed seeds let a failing run be repeated with the same edits.
INSTANTIATE_TEST_SUITE_P(Seeds, RecordedLaneRandomEdits, ::testing::Values(1u, 7u, 42u, 2024u));

// ---- Sharing --------------------------------------------------------------------------------

TEST(RecordedLane, CutSharesTheRecordingWithEarlierCopies) {
    const Lane recorded(evenSamples(1000, 0.01));
    // Both addresses are taken before any edit, to show later that the lanes still read this array
    // and that its storage did not move.
    const void* recording = recorded.slices()[0].base.get();
    const Sample* storage = recorded.slices()[0].base->data();

    Lane lane = recorded;
    std::vector<Lane> snapshots;
    std::mt19937_64 rng(3);
    for (int i = 0; i < 30; ++i) {
        snapshots.push_back(lane);
        const double start = std::uniform_real_distribution<>(0, lane.back().t)(rng);
        // start lies before the last item, so that item is either dropped or pulled back and the
        // cut must report a change.
        ASSERT_TRUE(lane.eraseTimeRange(start, start + 0.055));

        // Only the slices the cut touched are new ranges; the rest are the copy's own.
        const Lane& before = snapshots.back();
        int newRanges = 0;
        for (const auto& slice : lane.slices()) {
            const bool known =
                std::any_of(before.slices().begin(), before.slices().end(), [&](const auto& old) {
                    return old.base == slice.base && old.begin == slice.begin &&
                           old.end == slice.end;
                });
            newRanges += known ? 0 : 1;
        }
        // A cut inside one slice leaves its two ends; one across a seam trims two slices.
        EXPECT_LE(newRanges, 2) << "cut " << i;
        EXPECT_EQ(bases(lane), std::set<const void*>{recording});
    }
    // The thirty cuts on a copy must leave the first lane, its storage and the first snapshot
    // untouched.
    EXPECT_EQ(recorded.slices()[0].base->data(), storage);
    EXPECT_EQ(recorded, Lane(evenSamples(1000, 0.01)));
    EXPECT_EQ(snapshots.front(), recorded);
    EXPECT_EQ(snapshots[0].size(), 1000u);
    EXPECT_LT(lane.size(), snapshots[10].size());
}

TEST(RecordedLane, GapSpeedChangeAndMergeCopyNoItem) {
    const Lane recorded(evenSamples(600, 1.0 / 60));
    const Lane placed(evenSamples(120, 1.0 / 60, 1000));
    Lane lane = recorded;
    // Opens a gap from 4 to 6. Halving 1 to 3 below then pulls everything after 3 back by 1, so
    // the gap runs from 3 to 5. The 120 placed items span just under 2 seconds and fit inside it
    // once moved by 3.
    ASSERT_TRUE(lane.shiftFrom(4, 2));
    ASSERT_TRUE(lane.scaleRange(1, 3, 0.5, LaneTail::follows));
    Lane media = placed;
    ASSERT_TRUE(media.shiftFrom(0, 3));  // into the gap, now 3…5
    lane.merge(media);
    EXPECT_EQ(lane.size(), 720u);
    // Exactly the two arrays recorded at the start remain, so neither the edits nor the merge
    // wrote items to a third one.
    EXPECT_EQ(bases(lane), (std::set<const void*>{recorded.slices()[0].base.get(),
                                                  placed.slices()[0].base.get()}));
    // The last recorded item before the gap now sits just below 3, so the first item found at 3 is
    // the first placed one.
    EXPECT_EQ(lane[lane.lowerBoundTime(3)].id, 1000);
    EXPECT_TRUE(lane.isSortedByTime());
}

// A lane cut in many places, as an edited hour's pointer samples are: long enough that its
// slices stay well under the count that flattens it.
Lane laneOfManySlices(std::vector<Sample> items = evenSamples(50000, 0.02)) {
    // Each cut starts 3 seconds after the one before, inside the long last slice, and splits it in
    // two: 60 cuts leave 61 slices. The last one starts at 182, well within the 1000 seconds of
    // the default items.
    Lane lane(std::move(items));
    for (int i = 0; i < 60; ++i) lane.eraseTimeRange(5.0 + 3 * i, 5.05 + 3 * i);
    return lane;
}

// Comparing addresses is sound only while the older lane is alive: it keeps its chunks allocated,
// so a new chunk cannot reuse one of their addresses. The tests below keep a copy called before
// for this.
std::set<const void*> chunkSet(const Lane& lane) {
    std::set<const void*> out;
    for (const auto& ref : lane.chunks()) out.insert(ref.chunk.get());
    return out;
}

TEST(RecordedLane, CutCopiesOnlyTheChunksItTouches) {
    Lane lane = laneOfManySlices();
    ASSERT_GT(lane.chunks().size(), 4u);
    // Starts from the lane's own items after the setup cuts, so only the edits made from here on
    // are compared.
    Reference ref{lane.toVector()};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 40; ++i) {
        const Lane before = lane;
        const double start = std::uniform_real_distribution<>(0, lane.back().t)(rng);
        ASSERT_TRUE(lane.eraseTimeRange(start, start + 0.25));
        ref.erase(start, start + 0.25);
        const std::set<const void*> old = chunkSet(before);
        std::size_t fresh = 0;
        for (const auto& chunk : chunkSet(lane)) fresh += old.contains(chunk) ? 0 : 1;
        // The chunk cut into, and the one after it when too few slices are left to stand alone
        // or the cut crosses a seam.
        EXPECT_LE(fresh, 2u) << "cut " << i;
        // At least three chunks must be shared with the earlier copy; a lane rebuilt almost whole
        // could not meet this.
        EXPECT_GE(lane.chunks().size(), fresh + 3) << "cut " << i;
        expectMatches(lane, ref, i);
    }
}

// Item by item with a map of its own, as lanes whose items hold nested times are cut: a chunk
// whose items all move by one map moves whole, so a cut copies only what it touches there too;
// a chunk whose items move apart is rebuilt, each item where its map puts it.
TEST(RecordedLane, ItemByItemEditMovesChunksMovedAlikeWhole) {
    Lane lane = laneOfManySlices();
    ASSERT_GT(lane.chunks().size(), 4u);
    Reference ref{lane.toVector()};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 30; ++i) {
        const Lane before = lane;
        const double start = std::uniform_real_distribution<>(0, lane.back().t)(rng);
        const double end = start + 0.25;
        // The first callback gets the stored item with the map already in force, so it has to
        // apply that map to learn the item's present time. It returns the further map to apply:
        // the default one leaves the item in place, {1, -(end - start)} pulls it back. Without a
        // map the item goes to the second callback, which puts nothing out, so it is dropped.
        ASSERT_TRUE(lane.retimeEach(
            [&](const Sample& stored, const LaneTimeMap& map) -> std::optional<LaneTimeMap> {
                const double t = map(stored.t);
                if (t < start) return LaneTimeMap{};
                if (t >= end) return LaneTimeMap{1, -(end - start)};
                return std::nullopt;
            },
            [](Sample, std::vector<Sample>&) {}));
        ref.erase(start, end);
        const std::set<const void*> old = chunkSet(before);
        std::size_t fresh = 0;
        for (const auto& chunk : chunkSet(lane)) fresh += old.contains(chunk) ? 0 : 1;
        EXPECT_LE(fresh, 2u) << "cut " << i;
        expectMatches(lane, ref, i);
    }

    // Every other item moves: nothing moves alike, and each item still lands where its map says.
    const Lane before = lane;
    // Odd ids move by 1e-4 and even ones stay, so neighbours within a chunk need different maps
    // and no chunk can move whole.
    ASSERT_TRUE(lane.retimeEach(
        [](const Sample& stored, const LaneTimeMap&) -> std::optional<LaneTimeMap> {
            return stored.id % 2 ? LaneTimeMap{1, 1e-4} : LaneTimeMap{};
        },
        [](Sample, std::vector<Sample>&) {}));
    for (Sample& s : ref.items)
        if (s.id % 2) s.t += 1e-4;
    expectMatches(lane, ref, 30);
    // Not one chunk of the earlier copy may still be in use, as each of them held items that moved
    // apart.
    EXPECT_TRUE(std::ranges::none_of(lane.chunks(), [&](const auto& ref) {
        return chunkSet(before).contains(ref.chunk.get());
    }));
}

TEST(RecordedLane, SharedChunksCompareWithoutReadingTheirItems) {
    // Every item holds a NaN, which never equals itself: only the shortcuts find these equal.
    std::vector<Sample> items = evenSamples(50000, 0.02);
    for (Sample& s : items) s.x = std::nan("");
    const Lane recorded = laneOfManySlices(std::move(items));
    ASSERT_GT(recorded.chunks().size(), 4u);
    Lane a = recorded, b = recorded;
    // Each rebuilds the chunk it cuts into on its own; the later ones both re-time alike.
    a.eraseTimeRange(40, 41);
    b.eraseTimeRange(40, 41);
    // Without this the comparison could succeed on shared storage alone. Since it fails, equality
    // has to be found chunk by chunk and slice by slice.
    ASSERT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a, b);
}

TEST(RecordedLane, RecordingAppendsInPlaceUntilCopied) {
    Lane lane;
    for (int i = 0; i < 100; ++i) lane.push_back({i * 0.1, i, 0});
    EXPECT_EQ(lane.slices().size(), 1u);
    // The copy now shares the array, so the next append may not extend it in place: the two new
    // items form a second slice, and the snapshot still ends at its hundredth item.
    const Lane snapshot = lane;
    lane.push_back({10.0, 100, 0});
    lane.push_back({10.1, 101, 0});
    EXPECT_EQ(snapshot.size(), 100u);
    EXPECT_EQ(lane.size(), 102u);
    EXPECT_EQ(lane.slices().size(), 2u);
    EXPECT_EQ(lane.back().id, 101);
    EXPECT_TRUE(lane.isSortedByTime());
    // push_back adds the item at the end whatever its time. 5 after 10.1 breaks the order, and the
    // lane has to know it.
    lane.push_back({5, 102, 0});
    EXPECT_FALSE(lane.isSortedByTime());
}

// Appends to a last chunk held alone, shared with a copy, cut so that its slices read an array
// other slices share, and copied before every append: each reads what a plain array would, and
// leaves every earlier copy as it was.
TEST(RecordedLane, AppendsLeaveEarlierCopiesAsTheyWere) {
    // Two cuts leave three slices on one array, so the last slice is not the only reader of its
    // storage when appending begins.
    Lane cut(evenSamples(300, 0.1));
    cut.eraseTimeRange(10, 10.55);
    cut.eraseTimeRange(20.05, 20.3);
    const Lane shared(evenSamples(50, 0.1));
    const struct {
        const char* name;
        Lane lane;
        bool copyEachTime;
    } cases[] = {
        {"empty", Lane(), false},
        {"array of its own", Lane(evenSamples(50, 0.1)), false},
        {"shared with a copy", shared, false},
        {"cut", cut, false},
        {"copied before every append", cut, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lane lane = c.lane;
        // The two vectors run in step: copied[k] holds the plain items that copies[k] had when it
        // was taken, to compare after the last append.
        std::vector<Lane> copies{lane};
        std::vector<std::vector<Sample>> copied{lane.toVector()};
        std::vector<Sample> expected = lane.toVector();
        for (int i = 0; i < 200; ++i) {
            // From 100 on, the times lie beyond those of every starting lane, so appending keeps
            // the order.
            const Sample s{100.0 + i * 0.25, 9000 + i, 0};
            lane.push_back(s);
            expected.push_back(s);
            if (c.copyEachTime) {
                copies.push_back(lane);
                copied.push_back(expected);
            }
        }
        EXPECT_EQ(lane.toVector(), expected);
        ASSERT_EQ(lane.size(), expected.size());
        // Reads by index, which has to find the slice for each position, where the next check
        // walks the iterators from slice to slice.
        for (std::size_t i = 0; i < expected.size(); i += 7) EXPECT_EQ(lane[i], expected[i]);
        EXPECT_EQ(std::vector<Sample>(lane.begin(), lane.end()), expected);
        EXPECT_TRUE(lane.isSortedByTime());
        // With a copy taken after each append, 200 appends could leave as many slices of one item;
        // the limit shows that they are gathered along the way.
        EXPECT_LT(lane.slices().size(), 70u);
        for (std::size_t k = 0; k < copies.size(); ++k) EXPECT_EQ(copies[k].toVector(), copied[k]);
    }
    EXPECT_EQ(shared.toVector(), evenSamples(50, 0.1));
}

// ---- Reading ----------------------------------------------------------------------------------

TEST(RecordedLane, BinarySearchOverSeveralSlices) {
    const std::vector<Sample> items = samples({0, 1, 1, 1, 2, 5, 5, 9});
    // Slices seams between the equal times, as cuts and merges leave them.
    Lane lane(std::vector<Sample>(items.begin(), items.begin() + 2));
    lane.append(Lane(std::vector<Sample>(items.begin() + 2, items.begin() + 6)));
    lane.append(Lane(std::vector<Sample>(items.begin() + 6, items.end())));
    // The seams fall at positions 2 and 6, inside the run of 1s and between the two 5s. For 1 the
    // bounds are 1 and 4, so the equal items start in one slice and end in the next; for 5 they
    // are 5 and 7.
    ASSERT_EQ(lane.slices().size(), 3u);
    auto before = [](const Sample& s, double t) { return s.t < t; };
    auto after = [](double t, const Sample& s) { return t < s.t; };
    for (double t : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 9.0, 10.0}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(lane.lowerBoundTime(t),
                  std::lower_bound(items.begin(), items.end(), t, before) - items.begin());
        EXPECT_EQ(lane.upperBoundTime(t),
                  std::upper_bound(items.begin(), items.end(), t, after) - items.begin());
        // The standard algorithms work on the lane's iterators too.
        EXPECT_EQ(std::lower_bound(lane.begin(), lane.end(), t, before) - lane.begin(),
                  static_cast<std::ptrdiff_t>(lane.lowerBoundTime(t)));
    }
    EXPECT_EQ(Lane().lowerBoundTime(1), 0u);
}

TEST(RecordedLane, IteratorsWalkBothWaysAcrossSlices) {
    Lane lane(evenSamples(10, 1));
    // Drops ids 3 and 4 and pulls the rest back by 2, so ids 5 to 9 sit at 3 to 7. The shift from
    // 6 then moves ids 8 and 9 to 7 and 8. The times become 0, 1, 2, 3, 4, 5, 7, 8.
    lane.eraseTimeRange(3, 5);
    lane.shiftFrom(6, 1);
    ASSERT_GE(lane.slices().size(), 3u);
    std::vector<int> forward, backward;
    for (auto it = lane.begin(); it != lane.end(); ++it) forward.push_back(it->id);
    // Steps back before reading, since end() refers to no item.
    for (auto it = lane.end(); it != lane.begin();) backward.push_back((--it)->id);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(backward, forward);
    EXPECT_EQ((lane.begin() + 5)->t, 5.0);
    EXPECT_EQ(lane.begin()[6].id, 8);
    EXPECT_EQ(lane.end() - lane.begin(), 8);
    EXPECT_EQ(lane.front().id, 0);
    EXPECT_EQ(lane.back().t, 8.0);
}

TEST(RecordedLane, EqualityAndHashByValue) {
    const Lane base(evenSamples(50, 0.5));
    Lane cut = base;
    cut.eraseTimeRange(10, 12);
    const Lane flat(cut.toVector());
    ASSERT_GT(cut.slices().size(), flat.slices().size());

    Lane changed = cut;
    // After the cut the times are still multiples of 0.5, so the range holds one item, the one at
    // 20.
    changed.removeTimeRange(20, 20.25);

    struct Row {
        const char* name;
        Lane a;
        Lane b;
        bool equal;
    };
    const Row rows[] = {
        {"copies", base, base, true},
        {"same items in other slices", cut, flat, true},
        {"one item fewer", cut, changed, false},
        {"one time moved", base,
         [&] {
             // Only the last item, at 24.5, moves. A difference of a millionth must still count,
             // so equality allows no tolerance.
             Lane l = base;
             l.shiftFrom(24.5, 1e-6);
             return l;
         }(),
         false},
        {"both empty", Lane(), Lane(std::vector<Sample>{}), true},
        {"empty and not", Lane(), base, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a == row.b, row.equal);
        // Only equal lanes are bound to hash alike; for different ones a shared hash would be
        // allowed, so nothing is checked.
        if (row.equal) {
            EXPECT_EQ(hashValue(row.a), hashValue(row.b));
        }
    }
    // The hash depends on the items alone: how they are sliced, or whether a lane or a CowArray
    // holds them, must not show.
    EXPECT_EQ(hashValue(cut), hashValue(CowArray<Sample>(cut.toVector())));
}

TEST(RecordedLane, SharedSlicesCompareWithoutReadingTheirItems) {
    // A NaN never equals itself, so only the shortcut can find these equal.
    std::vector<Sample> items = evenSamples(20, 1);
    // One NaN lies on each side of the cut below, so both remaining slices have to be recognised
    // as shared.
    items[3].x = std::nan("");
    items[15].x = std::nan("");
    const Lane recorded(items);
    Lane a = recorded, b = recorded;
    a.eraseTimeRange(8, 10);
    b.eraseTimeRange(8, 10);
    EXPECT_EQ(a, b);
    // The flattened copy has an array of its own, so its items are read and the NaNs make it
    // unequal.
    EXPECT_FALSE(Lane(a.toVector()) == b);
}

// ---- Edits: the rules at their edges --------------------------------------------------------

TEST(RecordedLane, EditsAtTheEdges) {
    // edit returns whether the lane changed, and changed is the answer expected; times is what
    // must be left of 0, 1, 2, 3, 4. Lambdas without captures convert to the plain function
    // pointer.
    struct Row {
        const char* name;
        bool (*edit)(Lane&);
        bool changed;
        std::vector<double> times;
    };
    // Ranges include their start and leave out their end. In the slow-down of 0 to 2 by 2.5, the
    // item at 1 goes to 2.5 while the one at 2 counts as later and stays, so the two change
    // places. The cut from 1.2 to 1.7 holds no item but still pulls 2 back to 1.5.
    const Row rows[] = {
        {"cut drops its start, keeps its end, pulls the rest back",
         [](Lane& l) { return l.eraseTimeRange(1, 3); },
         true,
         {0, 1, 2}},
        {"cut after the last item",
         [](Lane& l) { return l.eraseTimeRange(5, 6); },
         false,
         {0, 1, 2, 3, 4}},
        {"empty cut", [](Lane& l) { return l.eraseTimeRange(2, 2); }, false, {0, 1, 2, 3, 4}},
        {"cut over nothing still pulls back",
         [](Lane& l) { return l.eraseTimeRange(1.2, 1.7); },
         true,
         {0, 1, 1.5, 2.5, 3.5}},
        {"removal keeps later times",
         [](Lane& l) { return l.removeTimeRange(1, 3); },
         true,
         {0, 3, 4}},
        {"removal over nothing",
         [](Lane& l) { return l.removeTimeRange(1.2, 1.7); },
         false,
         {0, 1, 2, 3, 4}},
        {"gap moves items at its time",
         [](Lane& l) { return l.shiftFrom(2, 0.5); },
         true,
         {0, 1, 2.5, 3.5, 4.5}},
        {"gap after the end", [](Lane& l) { return l.shiftFrom(4.5, 1); }, false, {0, 1, 2, 3, 4}},
        {"pull back past earlier items",
         [](Lane& l) { return l.shiftFrom(3, -2.5); },
         true,
         {0, 0.5, 1, 1.5, 2}},
        {"speed-up with ripple",
         [](Lane& l) { return l.scaleRange(1, 3, 0.5, LaneTail::follows); },
         true,
         {0, 1, 1.5, 2, 3}},
        {"slow-down without ripple passes later items",
         [](Lane& l) { return l.scaleRange(0, 2, 2.5, LaneTail::stays); },
         true,
         {0, 2, 2.5, 3, 4}},
        {"same speed",
         [](Lane& l) { return l.scaleRange(1, 3, 1, LaneTail::follows); },
         false,
         {0, 1, 2, 3, 4}},
        {"no speed",
         [](Lane& l) { return l.scaleRange(1, 3, 0, LaneTail::follows); },
         false,
         {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lane lane(samples({0, 1, 2, 3, 4}));
        const Lane before = lane;
        EXPECT_EQ(row.edit(lane), row.changed);
        std::vector<double> times;
        for (const Sample& s : lane) times.push_back(s.t);
        EXPECT_EQ(times, row.times);
        EXPECT_TRUE(lane.isSortedByTime());
        // An edit that changes nothing must also leave the slices as they were, without splitting
        // or rebuilding them.
        if (!row.changed) {
            EXPECT_TRUE(std::equal(lane.slices().begin(), lane.slices().end(),
                                   before.slices().begin(), before.slices().end()));
        }
    }
}

TEST(RecordedLane, LaneOutOfOrderIsEditedItemByItem) {
    // As decoded: not sorted, and one time is not a number.
    Lane lane(samples({3, 1, std::nan(""), 4, 2}));
    EXPECT_FALSE(lane.isSortedByTime());
    // Drops 3 and 2, keeps 1, and turns 4 into 2. The NaN lies in no range and passes through
    // unchanged. The survivors keep their stored order, so the ids read 1, 2, 3.
    EXPECT_TRUE(lane.eraseTimeRange(1.5, 3.5));
    std::vector<int> ids;
    for (const Sample& s : lane) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lane[2].t, 2.0);
    EXPECT_TRUE(std::isnan(lane[1].t));
    // A NaN is never before anything: no order to restore, yet still edited item by item.
    Lane withNaN(samples({1, 2, std::nan("")}));
    EXPECT_FALSE(withNaN.sortByTime());
    EXPECT_FALSE(withNaN.isSortedByTime());
    EXPECT_TRUE(withNaN.eraseTimeRange(0, 1.5));
    EXPECT_EQ(withNaN.size(), 2u);

    Lane unordered(samples({2, 0, 1}));
    EXPECT_TRUE(unordered.sortByTime());
    EXPECT_TRUE(unordered.isSortedByTime());
    EXPECT_EQ(unordered.front().id, 1);
    // The second call finds nothing to move and says so.
    EXPECT_FALSE(unordered.sortByTime());
    // The lane merged in is itself out of order, with -1 at its end, yet the result must be
    // sorted.
    unordered.merge(Lane(samples({0.5, 5, -1})));
    EXPECT_EQ(unordered.size(), 6u);
    EXPECT_EQ(unordered.front().t, -1.0);
    EXPECT_TRUE(unordered.isSortedByTime());
}

TEST(RecordedLane, OneItemPutInTellsWhetherTheLaneStaysInOrder) {
    // Many items, so the neighbours of the edited place lie in other slices and chunks.
    struct Row {
        const char* name;
        std::function<void(Lane&)> edit;
        bool sorted;
    };
    const std::vector<Row> rows = {
        {"insert between its neighbours",
         [](Lane& l) {
             l.insert(100, {99.5, -1, 0});
         },
         true},
        {"insert equal to both neighbours",
         [](Lane& l) {
             l.insert(100, {99, -1, 0});
         },
         true},
        {"insert before an earlier item",
         [](Lane& l) {
             l.insert(100, {50, -1, 0});
         },
         false},
        {"insert after a later item",
         [](Lane& l) {
             l.insert(100, {150, -1, 0});
         },
         false},
        {"insert first and last",
         [](Lane& l) {
             // Covers the two ends, where an inserted item has one neighbour to be compared with
             // instead of two.
             l.insert(0, {-1, -1, 0});
             l.insert(l.size(), {1e6, -2, 0});
         },
         true},
        {"insert a NaN",
         [](Lane& l) {
             l.insert(100, {std::nan(""), -1, 0});
         },
         false},
        {"set within its neighbours",
         [](Lane& l) {
             l.set(100, {100.5, -1, 0});
         },
         true},
        {"set past the next item",
         [](Lane& l) {
             // Position 101 holds the time 101, so 101.5 at position 100 passes it.
             l.set(100, {101.5, -1, 0});
         },
         false},
        {"set the last item later",
         [](Lane& l) {
             l.set(l.size() - 1, {1e6, -1, 0});
         },
         true},
        {"insert by time",
         [](Lane& l) {
             l.insertByTime({50, -1, 0});
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lane lane;
        // Adding the items one at a time through insert also tests that the sorted state survives
        // 300 single insertions.
        for (int i = 0; i < 300; ++i) lane.insert(lane.size(), {double(i), i, 0});
        row.edit(lane);
        // Works out the order from the times themselves, independently of what the lane reports. A
        // NaN fails the comparison with either neighbour and so counts as out of order.
        bool inOrder = true;
        for (std::size_t i = 1; i < lane.size(); ++i)
            inOrder = inOrder && lane.timeAt(i - 1) <= lane.timeAt(i);
        EXPECT_EQ(inOrder, row.sorted);
        EXPECT_EQ(lane.isSortedByTime(), row.sorted);
    }
    // A lane out of order stays so whatever goes in.
    Lane unordered(samples({2, 0, 1}));
    // The new item fits after its neighbour, but the 2 before the 0 remains, so looking at the
    // neighbours alone must not turn the lane sorted again.
    unordered.insert(3, {5, 9, 0});
    EXPECT_FALSE(unordered.isSortedByTime());
}

TEST(RecordedLane, MergeKeepsTheLaneFirstOnEqualTimes) {
    Lane lane(samples({0, 1, 2}));
    std::vector<Sample> other = {{1, 10, 0}, {2, 11, 0}, {3, 12, 0}};
    // At 1 and at 2 both lanes have an item; ids 1 and 2 come before 10 and 11.
    lane.merge(Lane(other));
    std::vector<int> ids;
    for (const Sample& s : lane) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 10, 2, 11, 12}));
}

TEST(RecordedLane, FinelyInterleavedMergeIsCopiedOnce) {
    Lane lane(evenSamples(2000, 1));
    std::vector<Sample> between;
    // Each item falls halfway between two of the lane's, so sharing would take a slice for every
    // single item, 4000 in all. The merge has to write one new array instead, which is why one
    // slice is expected.
    for (int i = 0; i < 2000; ++i) between.push_back({i + 0.5, 5000 + i, 0});
    lane.merge(Lane(between));
    EXPECT_EQ(lane.size(), 4000u);
    EXPECT_EQ(lane.slices().size(), 1u);
    EXPECT_EQ(lane[1].id, 5000);
    EXPECT_TRUE(lane.isSortedByTime());
}

TEST(RecordedLane, CompactionFlattensManySlices) {
    Lane lane(evenSamples(500, 1));
    const void* recording = lane.slices()[0].base.get();
    std::size_t most = 0;
    for (int i = 0; i < 100; ++i) {
        // Removes the single item at i * 4 + 1 and moves nothing, so each call splits one slice
        // and adds one. After 63 calls there are 64 slices; the next split would pass the limit
        // and the lane is flattened, after which the count grows again from one.
        lane.removeTimeRange(i * 4 + 0.5, i * 4 + 1.5);
        most = std::max(most, lane.slices().size());
    }
    EXPECT_EQ(most, 64u);
    EXPECT_LT(lane.slices().size(), 64u);
    EXPECT_EQ(lane.size(), 400u);
    // Flattening wrote the remaining items to a new array, so no slice reads the first one any
    // more.
    EXPECT_FALSE(bases(lane).contains(recording));
}

struct Span {
    double start = 0;
    double end = 0;
    bool operator==(const Span&) const = default;
};

TEST(RecordedLane, EveryTimeFieldIsRetimed) {
    RecordedLane<Span, FieldTiming<&Span::start, &Span::end>> lane(
        std::vector<Span>{{0, 1}, {2, 3}, {4, 6}});
    // An item's start picks the map, which then applies to both fields. The span from 4 to 6
    // starts inside the range, so its end is doubled as well: 1 + (6 - 1) * 2 = 11, although 6
    // lies past the range. The span from 2 to 3 becomes 3 to 5. The cut then drops the span at 0
    // and takes 0.5 off the others.
    lane.scaleRange(1, 5, 2, LaneTail::follows);
    lane.eraseTimeRange(0, 0.5);
    EXPECT_EQ(lane.toVector(), (std::vector<Span>{{2.5, 4.5}, {6.5, 10.5}}));
    // Searching goes by the first field named in the timing: one span starts at or before 2.5.
    EXPECT_EQ(lane.upperBoundTime(2.5), 1u);
}

// ---- Finite numbers ---------------------------------------------------------------------------

struct Reading {
    double t = 0;
    double level = 0;
    bool operator==(const Reading&) const = default;
    bool hasNonFiniteNumber() const { return !std::isfinite(t) || !std::isfinite(level); }
    bool replaceNonFiniteNumbers() {
        // Has to be asked before the fields are replaced, as nothing would be left to find
        // afterwards.
        const bool changed = hasNonFiniteNumber();
        if (!std::isfinite(t)) t = 0;
        if (!std::isfinite(level)) level = 0;
        return changed;
    }
};
using ReadingLane = RecordedLane<Reading>;

ReadingLane readings(int count, double start = 0, double step = 1) {
    std::vector<Reading> items;
    for (int i = 0; i < count; ++i) items.push_back({start + i * step, 0.5});
    return ReadingLane(std::move(items));
}

// What a lane's base arrays learn once must never hide a number that is not finite: one in the
// items, one that a slice's map makes, or one appended after the check.
TEST(RecordedLane, NonFiniteNumbersAreFoundThroughWhatBaseArraysLearn) {
    ReadingLane lane = readings(100);
    EXPECT_FALSE(hasNonFiniteNumber(lane));
    lane.eraseTimeRange(10, 20);
    lane.shiftFrom(50, 3);
    EXPECT_FALSE(hasNonFiniteNumber(lane));

    ReadingLane withNaN = readings(50);
    withNaN.set(30, {30, std::nan("")});
    // The cut comes before the NaN, so its item is now read through a slice that also carries a
    // time map.
    withNaN.eraseTimeRange(5, 8);
    EXPECT_TRUE(hasNonFiniteNumber(withNaN));
    EXPECT_TRUE(replaceNonFiniteNumbers(withNaN));
    EXPECT_FALSE(hasNonFiniteNumber(withNaN));

    // Finite times that a speed change carries out of range.
    ReadingLane far = readings(4, 1e307, 1e307);
    EXPECT_FALSE(hasNonFiniteNumber(far));
    // The stored times stay finite, but the map multiplies them by 100, and even 1e307 then
    // exceeds the largest double. Looking at the base array alone would miss this.
    ASSERT_TRUE(far.scaleRange(0, 1.7e308, 100, LaneTail::follows));
    EXPECT_TRUE(hasNonFiniteNumber(far));

    // Recording appends into the array that was already checked.
    ReadingLane recording;
    for (int i = 0; i < 10; ++i) recording.push_back({i * 0.1, 1});
    EXPECT_FALSE(hasNonFiniteNumber(recording));
    recording.push_back({1.0, std::numeric_limits<double>::infinity()});
    // Confirms that the infinity went into the array already found finite; in a slice of its own
    // it would not test what was remembered.
    ASSERT_EQ(recording.slices().size(), 1u);
    EXPECT_TRUE(hasNonFiniteNumber(recording));
}

// The index sort must be a drop-in for std::stable_sort: equal keys keep their order, and even a
// comparison that is not a strict order (NaN times) leaves the items where std::stable_sort
// leaves them.
TEST(StableSortByOrder, GivesTheOrderOfStdStableSort) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(7);
    for (const std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 300u, 5000u}) {
        for (const bool withNaN : {false, true}) {
            std::vector<Sample> items;
            for (std::size_t i = 0; i < n; ++i) {
                // Only 40 different times, so longer inputs hold many equal keys and a sort that
                // is not stable would show.
                double t = static_cast<double>(random() % 40);
                if (withNaN && random() % 9 == 0) t = nan;
                items.push_back({t, static_cast<int>(i), 0});
            }
            const auto earlier = [](const Sample& a, const Sample& b) { return a.t < b.t; };
            std::vector<Sample> expected = items;
            std::stable_sort(expected.begin(), expected.end(), earlier);
            stableSortByOrder(items.begin(), items.end(), earlier);
            // Ids are the items' first positions, so comparing them checks the exact arrangement.
            // Comparing the samples would fail on a NaN even in the right place.
            std::vector<int> ids, expectedIDs;
            for (const Sample& s : items) ids.push_back(s.id);
            for (const Sample& s : expected) expectedIDs.push_back(s.id);
            EXPECT_EQ(ids, expectedIDs) << n << (withNaN ? " with NaN" : "");
        }
    }
}

}  // namespace recorded_lane_tests
}  // namespace vexelo
