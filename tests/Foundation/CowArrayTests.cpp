#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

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
