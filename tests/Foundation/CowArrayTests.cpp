#include <gtest/gtest.h>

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
