#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/CountedRef.h"
#include "Vexelo/Foundation/CowArray.h"

namespace vexelo {
namespace {

TEST(CowArray, CopiesShareUntilChanged) {
    CowArray<int> a{1, 2, 3};
    CowArray<int> b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));
    EXPECT_EQ(a, b);

    b.push_back(4);
    EXPECT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 4u);
    EXPECT_NE(a, b);

    // A sole owner changes in place.
    const int* before = b.elements().data();
    b.mutableElements()[0] = 9;
    EXPECT_EQ(before, b.elements().data());
    EXPECT_EQ(a[0], 1);
}

TEST(CowArray, EqualityByElementsAcrossStorages) {
    CowArray<double> a{0.0, 1.0};
    CowArray<double> b{-0.0, 1.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    EXPECT_EQ(CowArray<int>(), CowArray<int>(std::vector<int>{}));
    EXPECT_NE(CowArray<int>{1}, CowArray<int>{2});
}

TEST(CowArray, EmptyNeedsNoStorage) {
    CowArray<int> a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.begin(), a.end());
    a.mutableElements().push_back(1);
    EXPECT_EQ(a.size(), 1u);
    a.clear();
    EXPECT_TRUE(a.empty());
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST(CowVector, ReadsShareWritesCloneOnce) {
    CowVector<int> a{1, 2, 3};
    const CowVector<int> snapshot = a;
    // Reading through a const view never clones.
    int sum = 0;
    for (int v : std::as_const(a)) sum += v;
    EXPECT_EQ(sum, 6);
    EXPECT_TRUE(a.sharesStorageWith(snapshot));

    a[0] = 9;
    EXPECT_FALSE(a.sharesStorageWith(snapshot));
    EXPECT_EQ(snapshot[0], 1);
    // Once sole owner, further writes stay in place.
    const int* storage = std::as_const(a).data();
    a[1] = 7;
    EXPECT_EQ(storage, std::as_const(a).data());
    a.push_back(4);
    a.back() = 5;
    EXPECT_EQ(a, (std::vector<int>{9, 7, 3, 5}));
    EXPECT_EQ(snapshot, (std::vector<int>{1, 2, 3}));
}

// A list copied off an undo snapshot to grow is copied once, with room for what it gains: a
// copy that grew afterwards would move again and keep about twice its size in the history.
TEST(CowVector, ACloneMadeToGrowHasRoomForTheGrowth) {
    std::vector<int> items(1000);
    struct Row {
        const char* name;
        void (*change)(CowVector<int>&);
        std::size_t size;
        std::size_t capacity;
    };
    const Row rows[] = {
        {"push_back", [](CowVector<int>& v) { v.push_back(1); }, 1001, 1001},
        {"emplace_back", [](CowVector<int>& v) { v.emplace_back(1); }, 1001, 1001},
        {"insert one", [](CowVector<int>& v) { v.insert(v.cbegin() + 5, 1); }, 1001, 1001},
        {"insert three",
         [](CowVector<int>& v) {
             const int three[] = {1, 2, 3};
             v.insert(v.cbegin(), std::begin(three), std::end(three));
         },
         1003, 1003},
        {"reserve", [](CowVector<int>& v) { v.reserve(1006); }, 1000, 1006},
        {"resize", [](CowVector<int>& v) { v.resize(1002); }, 1002, 1002},
        {"a write in place", [](CowVector<int>& v) { v[3] = 1; }, 1000, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CowVector<int> v(items);
        const CowVector<int> snapshot = v;
        row.change(v);
        EXPECT_EQ(v.size(), row.size);
        EXPECT_EQ(v.elements().capacity(), row.capacity);
        EXPECT_EQ(snapshot, items);
    }
}

TEST(CowVector, PositionsTakenBeforeACloneNameTheSameElements) {
    struct Row {
        const char* name;
        std::function<void(CowVector<int>&)> edit;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"erase one", [](CowVector<int>& v) { v.erase(std::as_const(v).begin() + 1); }, {1, 3, 4}},
        {"erase range",
         [](CowVector<int>& v) {
             v.erase(std::as_const(v).begin() + 1, std::as_const(v).begin() + 3);
         },
         {1, 4}},
        {"insert",
         [](CowVector<int>& v) { v.insert(std::as_const(v).begin() + 2, 7); },
         {1, 2, 7, 3, 4}},
        {"sort",
         [](CowVector<int>& v) { std::sort(v.begin(), v.end(), std::greater<>()); },
         {4, 3, 2, 1}},
        {"remove_if then erase",
         [](CowVector<int>& v) {
             v.erase(std::remove_if(v.begin(), v.end(), [](int x) { return x % 2 == 0; }), v.end());
         },
         {1, 3}},
    };
    for (const Row& row : rows) {
        CowVector<int> v{1, 2, 3, 4};
        const CowVector<int> shared = v;
        row.edit(v);
        EXPECT_EQ(v, row.expected) << row.name;
        EXPECT_EQ(shared, (std::vector<int>{1, 2, 3, 4})) << row.name;
    }
}

TEST(CowVector, EqualityAndHashFollowElements) {
    CowVector<double> a{0.0, 1.0};
    CowVector<double> b{-0.0, 1.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    EXPECT_EQ(CowVector<int>(), CowVector<int>(std::vector<int>{}));
    EXPECT_NE(CowVector<int>{1}, CowVector<int>{2});
}

}  // namespace
}  // namespace vexelo

// ---- Packing for the undo history -------------------------------------------------------------

namespace vexelo {

struct PackedClip {
    int id = 0;
    double start = 0;
    double end = 0;
    std::string label;
    bool operator==(const PackedClip&) const = default;
};

template <>
struct CowPacking<PackedClip> : CowFieldPacking<&PackedClip::start, &PackedClip::end> {};

namespace {

using Clips = CowVector<PackedClip>;

std::vector<PackedClip> evenClips(int count) {
    std::vector<PackedClip> clips;
    for (int i = 0; i < count; ++i)
        clips.push_back({i, i * 1.25, i * 1.25 + 1.1, "clip " + std::to_string(i)});
    return clips;
}

// What a ripple cut does to a clip list: clips inside go, one across is split, later ones move.
void rippleCut(std::vector<PackedClip>& clips, double s, double e, int& nextID) {
    const double length = e - s;
    std::vector<PackedClip> out;
    for (PackedClip c : clips) {
        if (c.start >= s && c.end <= e) continue;
        if (c.start < s && c.end > e) {
            PackedClip right = c;
            right.id = nextID++;
            right.start = e - length;
            right.end -= length;
            c.end = s;
            out.push_back(c);
            out.push_back(right);
            continue;
        }
        if (c.start >= e) {
            c.start -= length;
            c.end -= length;
        }
        out.push_back(c);
    }
    clips = std::move(out);
}

// A fixed sequence in 0…1, so every run cuts the same places.
struct Sequence {
    unsigned long long state = 0x9e3779b97f4a7c15ull;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
};

std::set<const PackedClip*> packedItems(const Clips& list) {
    std::set<const PackedClip*> items;
    for (const auto& piece : list.packedList()->pieces())
        for (const auto& item : *piece.items) items.insert(item.get());
    return items;
}

// Every version of a list edited many ways, each packed against the one before and then held
// packed only, reads back as it was.
TEST(CowVectorPacking, EveryPackedVersionReadsBackAsItWas) {
    const std::vector<std::pair<const char*, std::function<void(std::vector<PackedClip>&, int&)>>>
        edits = {
            {"ripple cut", [](auto& v, int& id) { rippleCut(v, 40.3, 41.17, id); }},
            {"cut at the start", [](auto& v, int& id) { rippleCut(v, 0, 3.3, id); }},
            {"cut of many", [](auto& v, int& id) { rippleCut(v, 10.1, 160.7, id); }},
            {"relabel one", [](auto& v, int&) { v[v.size() / 3].label = "renamed"; }},
            {"insert at the front",
             [](auto& v, int& id) {
                 v.insert(v.begin(), {id++, 0, 1, ""});
             }},
            {"remove the last", [](auto& v, int&) { v.pop_back(); }},
            {"reverse", [](auto& v, int&) { std::reverse(v.begin(), v.end()); }},
            {"append",
             [](auto& v, int& id) {
                 v.push_back({id++, 900, 901, "new"});
             }},
            {"clear", [](auto& v, int&) { v.clear(); }},
            {"refill", [](auto& v, int&) { v = evenClips(70); }},
        };
    Clips current(evenClips(300));
    std::vector<std::pair<Clips, std::vector<PackedClip>>> history;
    int nextID = 1000;
    for (int round = 0; round < 3; ++round)
        for (const auto& [name, edit] : edits) {
            SCOPED_TRACE(name);
            Clips before = current;
            std::vector<PackedClip> expected = current.elements();
            edit(current.mutableElements(), nextID);
            if (!before.isPacked()) before.keepPacked(nullptr);
            current.keepPacked(&before);
            before.releaseUnpacked();
            EXPECT_EQ(current.packedList()->size(), current.size());
            history.emplace_back(std::move(before), std::move(expected));
        }
    for (auto& [packed, expected] : history) {
        EXPECT_EQ(packed.size(), expected.size());
        // A copy reads on its own; the original after it.
        const Clips copy = packed;
        EXPECT_EQ(copy.elements(), expected);
        EXPECT_EQ(packed, expected);
    }
}

TEST(CowVectorPacking, ARippleCutSharesEveryItemItOnlyMoved) {
    std::vector<PackedClip> items = evenClips(400);
    Clips before(items);
    before.keepPacked(nullptr);
    int nextID = 1000;
    rippleCut(items, 250.3, 250.8, nextID);
    Clips after(items);
    after.keepPacked(&before);

    const auto old = packedItems(before);
    const auto now = packedItems(after);
    std::size_t fresh = 0;
    for (const PackedClip* item : now) fresh += !old.contains(item);
    // Only the part after the cut is new: the clip cut short and every later one differ from
    // what they were in their times alone.
    EXPECT_EQ(fresh, 1u);
    // The times of the pieces before the cut are shared too.
    EXPECT_EQ(before.packedList()->pieces()[0].times, after.packedList()->pieces()[0].times);
    EXPECT_NE(before.packedList()->pieces().back().times,
              after.packedList()->pieces().back().times);
    // Many small cuts keep the pieces near their size, not one a cut.
    for (int i = 0; i < 100; ++i) {
        Clips previous = after;
        rippleCut(items, 3.1 * i + 0.4, 3.1 * i + 0.9, nextID);
        after = Clips(items);
        after.keepPacked(&previous);
    }
    EXPECT_LT(after.packedList()->pieces().size(),
              2 * items.size() / CowPackedList<PackedClip>::pieceItems + 4);
    EXPECT_EQ(after.packedList()->unpacked(), items);
}

// One item more or less keeps the pieces after it where they were: only the piece around the
// change is new, whatever the change does to the times after it.
TEST(CowVectorPacking, AnItemInsertedOrRemovedCostsThePieceAroundIt) {
    const std::vector<std::pair<const char*, std::function<void(std::vector<PackedClip>&, int&)>>>
        edits = {
            {"split one clip", [](auto& v, int& id) { rippleCut(v, 100.3, 100.4, id); }},
            {"cut one clip out", [](auto& v, int& id) { rippleCut(v, 99.9, 101.5, id); }},
            {"insert one clip",
             [](auto& v, int& id) {
                 v.insert(v.begin() + 131, {id++, 5, 6, "new"});
             }},
            {"remove one clip", [](auto& v, int&) { v.erase(v.begin() + 77); }},
        };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        std::vector<PackedClip> items = evenClips(400);
        Clips before(items);
        before.keepPacked(nullptr);
        int nextID = 1000;
        edit(items, nextID);
        Clips after(items);
        after.keepPacked(&before);
        std::set<const void*> old;
        for (const auto& piece : before.packedList()->pieces()) old.insert(piece.items.get());
        std::size_t fresh = 0;
        for (const auto& piece : after.packedList()->pieces()) {
            fresh += !old.contains(piece.items.get());
            EXPECT_LT(piece.items->size(), 2 * CowPackedList<PackedClip>::pieceItems);
        }
        EXPECT_EQ(fresh, 1u);
        EXPECT_EQ(after.packedList()->unpacked(), items);
    }
}

// Later pieces hold their times as the earlier run less the cut's length, and read back bit for
// bit: a time the subtraction does not give (another shift, a zero's sign, NaN) is held as it is.
TEST(CowVectorPacking, MovedTimesAreHeldAsAShiftOfTheEarlierRunAndReadBackExactly) {
    const auto bits = [](const std::vector<PackedClip>& clips) {
        std::vector<std::uint64_t> out;
        for (const PackedClip& c : clips) {
            out.push_back(std::bit_cast<std::uint64_t>(c.start));
            out.push_back(std::bit_cast<std::uint64_t>(c.end));
        }
        return out;
    };
    std::vector<PackedClip> items = evenClips(200);
    items[150].start = std::numeric_limits<double>::quiet_NaN();
    items[151].end = 0.7;
    Clips before(items);
    before.keepPacked(nullptr);
    std::vector<std::pair<Clips, std::vector<PackedClip>>> versions;
    int nextID = 1000;
    Sequence cuts;
    for (int i = 0; i < 80; ++i) {
        const double s = 1 + 150 * cuts.next(), length = 0.1 + cuts.next();
        rippleCut(items, s, s + length, nextID);
        // Some moves no one subtraction gives: one clip further, one end to a negative zero.
        if (i % 7 == 0) items[items.size() / 2].end -= 0.013;
        if (i % 11 == 0) items.back().start = -0.0;
        Clips after(items);
        after.keepPacked(&before);
        versions.emplace_back(before, before.elements());
        before.releaseUnpacked();
        before = after;
    }
    std::size_t shifted = 0;
    for (const auto& [packed, expected] : versions) {
        const auto& pieces = packed.packedList()->pieces();
        for (const auto& piece : pieces) shifted += piece.times->base != nullptr;
        EXPECT_EQ(bits(packed.packedList()->unpacked()), bits(expected));
    }
    EXPECT_EQ(bits(before.packedList()->unpacked()), bits(items));
    // Most versions shift most of the pieces after their cut.
    EXPECT_GT(shifted, versions.size() * 2);

    // A cut in the gap after the first clip: every later piece is the same run less its length.
    std::vector<PackedClip> even = evenClips(160);
    Clips a(even);
    a.keepPacked(nullptr);
    rippleCut(even, 1.13, 1.21, nextID);
    Clips b(even);
    b.keepPacked(&a);
    const auto& was = a.packedList()->pieces();
    const auto& now = b.packedList()->pieces();
    ASSERT_EQ(was.size(), now.size());
    std::size_t held = 0;
    for (std::size_t c = 0; c < now.size(); ++c) {
        EXPECT_EQ(now[c].items, was[c].items);
        EXPECT_EQ(now[c].times->base, was[c].times);
        held += now[c].times->heldCount();
    }
    // The first clip did not move; of the others, few if any lie where one subtraction of the
    // shift read off a moved clip does not put them.
    EXPECT_GE(held, 1u);
    EXPECT_LT(held, now.size());
    EXPECT_EQ(bits(b.packedList()->unpacked()), bits(even));
}

// A cut's subtraction rounds to each time's own precision: items past a power of two move by a
// shift a bit apart from those before it. The shift that gives most items is the one held, even
// when the first items moved by the other.
TEST(CowVectorPacking, APieceAcrossAPowerOfTwoIsHeldAsTheShiftMostOfItMovedBy) {
    std::vector<PackedClip> items{{0, 0, 0.5, "before the cut"}};
    for (int i = 0; i < 15; ++i) items.push_back({i + 1, 255 + 0.5 * i, 255.4 + 0.5 * i, ""});
    Clips before(items);
    before.keepPacked(nullptr);
    ASSERT_EQ(before.packedList()->pieces().size(), 1u);
    const double s = 1, e = 1.318309886183812;
    int nextID = 100;
    rippleCut(items, s, e, nextID);
    // The two sides of 256 moved by different shifts.
    ASSERT_NE(255.0 - items[1].start, 257.0 - items[5].start);
    Clips after(items);
    after.keepPacked(&before);
    const auto& times = after.packedList()->pieces()[0].times;
    EXPECT_EQ(times->base, before.packedList()->pieces()[0].times);
    // The clip before the cut and the three that end up below 256.
    EXPECT_EQ(times->heldCount(), 4u);
    EXPECT_EQ(after.packedList()->unpacked(), items);
}

// A list's first packed copy takes no copy of its items but points into the list; a change of
// the list afterwards clones it, so the copy held packed only still reads what it held.
TEST(CowVectorPacking, TheFirstPackedCopyPointsIntoTheListAndAChangeLeavesItAlone) {
    Clips list(evenClips(40));
    const PackedClip* stored = &list.elements()[7];
    const PackedClip* kept = &list.elements()[3];
    list.keepPacked(nullptr);
    EXPECT_TRUE(packedItems(list).contains(stored));
    Clips snapshot = list;
    snapshot.releaseUnpacked();
    list[7].label = "changed";
    list.push_back({99, 60, 61, "added"});
    EXPECT_EQ(stored->label, "clip 7");
    EXPECT_EQ(snapshot.elements(), evenClips(40));
    EXPECT_EQ(list[7].label, "changed");
    // Packed against the first copy, a later one shares the items the edit left.
    list.keepPacked(&snapshot);
    EXPECT_TRUE(packedItems(list).contains(kept));
    EXPECT_FALSE(packedItems(list).contains(stored));
    EXPECT_EQ(list.packedList()->unpacked(), list.elements());
}

TEST(CowVectorPacking, AChangeDropsThePackedCopyAndSharingFollowsIt) {
    Clips a(evenClips(50));
    a.keepPacked(nullptr);
    Clips b = a;
    EXPECT_TRUE(b.sharesStorageWith(a));
    b.releaseUnpacked();
    // Packed only, it still shares with what holds the same packed copy.
    EXPECT_TRUE(b.sharesStorageWith(a));
    EXPECT_EQ(b.size(), 50u);
    b[3].label = "changed";
    EXPECT_FALSE(b.isPacked());
    EXPECT_FALSE(b.sharesStorageWith(a));
    EXPECT_NE(a, b);
    EXPECT_EQ(a[3].label, "clip 3");

    // Two packed-only lists of equal items built apart compare equal; an emptied one is empty.
    Clips c(evenClips(50));
    c.keepPacked(nullptr);
    c.releaseUnpacked();
    Clips d = a;
    d.releaseUnpacked();
    EXPECT_EQ(c, d);
    d.clear();
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(d.isPacked());
    EXPECT_TRUE(d.sharesStorageWith(Clips{}));
}

// A block with its array, counted in itself, as packed lists and recorded lanes keep their parts.
struct CountedNames : RefCounted {
    using Layout = TrailingArrays<CountedNames, std::string>;
    static inline int destroyed = 0;

    static CountedRef<CountedNames> make(const std::vector<std::string>& names) {
        CountedNames* block = Layout::allocate(names.size(), 0, names.size());
        std::uninitialized_copy(names.begin(), names.end(), Layout::as(block));
        return CountedRef<CountedNames>::adopt(block);
    }
    static void destroy(const CountedNames* block) {
        ++destroyed;
        Layout::destroy(block, block->count);
    }
    std::span<const std::string> names() const { return {Layout::as(this), count}; }

    explicit CountedNames(std::size_t n) : count(n) {}
    std::size_t count;
};

// Let go of once, with its last reference, also when copies come and go on several threads.
TEST(CountedRef, LetsGoOfItsObjectOnceWithTheLastReference) {
    CountedNames::destroyed = 0;
    {
        CountedRef<CountedNames> made =
            CountedNames::make({"a name too long to be held inside the string", "b", ""});
        const CountedRef<const CountedNames> read = made;
        EXPECT_EQ(made.use_count(), 2u);
        EXPECT_EQ(read.get(), made.get());
        CountedRef<CountedNames> moved = std::move(made);
        EXPECT_FALSE(made);
        EXPECT_EQ(moved.use_count(), 2u);
        ASSERT_EQ(read->names().size(), 3u);
        EXPECT_EQ(read->names()[0], "a name too long to be held inside the string");
        EXPECT_EQ(read->names()[2], "");

        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([read] {
                for (int i = 0; i < 20000; ++i) {
                    CountedRef<const CountedNames> copy = read;
                    CountedRef<const CountedNames> other = std::move(copy);
                }
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(read.use_count(), 2u);
        moved.reset();
        EXPECT_EQ(CountedNames::destroyed, 0);
        EXPECT_EQ(read.use_count(), 1u);
    }
    EXPECT_EQ(CountedNames::destroyed, 1);
}

}  // namespace
}  // namespace vexelo
