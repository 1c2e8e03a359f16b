#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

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
