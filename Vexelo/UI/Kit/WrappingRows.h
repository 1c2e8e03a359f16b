#pragma once

// Flowing children left to right and starting a new row when the next one no longer fits, the
// way words wrap; each child keeps its ideal size. Kept apart from WrappingRowLayout so it is
// checked without a screen.

#include <optional>
#include <vector>

namespace vexelo {

struct WrappingRows {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct RowItem {
        std::size_t index = 0;
        Size size;
        bool operator==(const RowItem&) const = default;
    };
    struct Row {
        std::vector<RowItem> items;
        // The items' widths with one spacing between neighbours.
        double width = 0;
        // The tallest item's.
        double height = 0;
        bool operator==(const Row&) const = default;
    };

    double horizontalSpacing = 0;
    double verticalSpacing = 0;

    // A child wider than `maximumWidth` gets a row of its own and overflows it.
    static std::vector<Row> rows(const std::vector<Size>& children, double maximumWidth,
                                 double horizontalSpacing);
    // The proposed width when there is one, else the widest row's; the rows' heights with the
    // vertical spacing between them.
    Size sizeThatFits(const std::vector<Size>& children, std::optional<double> proposedWidth) const;
    // Each child's top-left corner within bounds of this width starting at `origin`; rows start
    // at the left edge and items are centred vertically in their row.
    std::vector<Point> placements(const std::vector<Size>& children, Point origin,
                                  double boundsWidth) const;
};

}  // namespace vexelo
