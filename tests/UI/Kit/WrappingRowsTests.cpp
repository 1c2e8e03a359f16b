/*
 * Checks the arithmetic of row wrapping on plain sizes, with no widgets involved. The first test
 * splits lists of widths into rows and compares them in the reduced form that shape() builds; the
 * second checks the total size and where each child is placed.
 */
#include <gtest/gtest.h>

#include "Vexelo/UI/Kit/WrappingRows.h"

namespace vexelo {
namespace wrapping_rows_tests {

using W = WrappingRows;

// Gives all items one height, since the row test compares widths only.
std::vector<W::Size> widths(std::initializer_list<double> values, double height = 20) {
    std::vector<W::Size> sizes;
    for (double value : values) sizes.push_back({value, height});
    return sizes;
}

// Each row as the widths of its items, then the row's width.
std::vector<std::pair<std::vector<double>, double>> shape(const std::vector<W::Row>& rows) {
    std::vector<std::pair<std::vector<double>, double>> out;
    for (const auto& row : rows) {
        std::vector<double> items;
        for (const auto& item : row.items) items.push_back(item.size.width);
        out.emplace_back(items, row.width);
    }
    return out;
}

TEST(WrappingRowsTests, Rows) {
    struct Row {
        const char* name;
        std::vector<W::Size> children;
        double width;
        std::vector<std::pair<std::vector<double>, double>> rows;
    };
    // The gap is 10, so 40 + 10 + 50 just fills 100 and breaks at 99. A row's width counts the
    // gaps between its items but none after the last.
    const std::vector<Row> rows = {
        {"exactly fitting stays", widths({40, 50, 30}), 100, {{{40, 50}, 100}, {{30}, 30}}},
        {"one point less wraps", widths({40, 50, 30}), 99, {{{40}, 40}, {{50, 30}, 90}}},
        {"too wide stands alone", widths({150, 20}), 100, {{{150}, 150}, {{20}, 20}}},
        {"no width: one per row", widths({10, 10}), 0, {{{10}, 10}, {{10}, 10}}},
        {"negative width likewise", widths({10, 10}), -5, {{{10}, 10}, {{10}, 10}}},
        {"no children", {}, 100, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(shape(W::rows(row.children, row.width, 10)), row.rows) << row.name;
}

TEST(WrappingRowsTests, SizeAndPlacement) {
    const W layout{10, 4};
    const std::vector<W::Size> children = {{40, 20}, {50, 30}, {30, 10}};
    // Without a width limit all children share one row: 40 + 10 + 50 + 10 + 30 is 140, and the
    // tallest sets the height.
    EXPECT_EQ(layout.sizeThatFits(children, std::nullopt), (W::Size{140, 30}));
    // A given width is returned as it is, not shrunk to the widest row's 90; with no children it
    // is kept too, at height 0.
    EXPECT_EQ(layout.sizeThatFits(children, 99), (W::Size{99, 54}));
    EXPECT_EQ(layout.sizeThatFits({}, std::nullopt), (W::Size{0, 0}));
    EXPECT_EQ(layout.sizeThatFits({}, 80), (W::Size{80, 0}));

    // Rows [40] (20 high) and [50, 30] (30 high): the 10-point child sits 10 below its row's top.
    const auto points = layout.placements(children, {5, 7}, 99);
    // The origin (5, 7) is added to each point. The second row starts at 7 + 20 + 4 = 31, and its
    // second child at x = 5 + 50 + 10 = 65.
    const std::vector<W::Point> expected = {{5, 7}, {5, 31}, {65, 41}};
    EXPECT_EQ(points, expected);
}

}  // namespace wrapping_rows_tests
}  // namespace vexelo
