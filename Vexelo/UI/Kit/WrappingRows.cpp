/*
 * Breaks a list of sizes into rows greedily, then measures or positions those rows. Both
 * sizeThatFits and placements go through rows(), so for the same width and spacing they agree on
 * where each row ends. Nothing is kept between calls, and children keep their order.
 */
#include "Vexelo/UI/Kit/WrappingRows.h"

#include <algorithm>
#include <limits>

namespace vexelo {

std::vector<WrappingRows::Row> WrappingRows::rows(const std::vector<Size>& children,
                                                  double maximumWidth, double horizontalSpacing) {
    // A negative or NaN width becomes 0, which still yields rows, since the first child of a row
    // is accepted whatever its width.
    const double limit = maximumWidth > 0 ? maximumWidth : 0;
    std::vector<Row> result;
    Row current;
    for (std::size_t index = 0; index < children.size(); ++index) {
        const Size& child = children[index];
        // An exact fit stays: with limit 100 and spacing 10, widths 40 and 50 fill 100, and a
        // following 30 would reach 140, so it opens a new row.
        if (!current.items.empty() && limit < current.width + horizontalSpacing + child.width) {
            result.push_back(std::move(current));
            current = Row{};
        }
        current.width =
            current.items.empty() ? child.width : current.width + horizontalSpacing + child.width;
        current.height = std::max(current.height, child.height);
        current.items.push_back({index, child});
    }
    // The loop stores a row only when the next one starts, so the last is still open here. No
    // children means no rows, not one blank row.
    if (!children.empty()) result.push_back(std::move(current));
    return result;
}

WrappingRows::Size WrappingRows::sizeThatFits(const std::vector<Size>& children,
                                              std::optional<double> proposedWidth) const {
    const auto broken = rows(children, proposedWidth.value_or(std::numeric_limits<double>::max()),
                             horizontalSpacing);
    Size size;
    if (proposedWidth) {
        size.width = *proposedWidth;
    } else {
        for (const Row& row : broken) size.width = std::max(size.width, row.width);
    }
    for (std::size_t i = 0; i < broken.size(); ++i)
        size.height += broken[i].height + (i > 0 ? verticalSpacing : 0);
    return size;
}

std::vector<WrappingRows::Point> WrappingRows::placements(const std::vector<Size>& children,
                                                          Point origin, double boundsWidth) const {
    std::vector<Point> points(children.size());
    double y = origin.y;
    for (const Row& row : rows(children, boundsWidth, horizontalSpacing)) {
        double x = origin.x;
        for (const RowItem& item : row.items) {
            // The stored index puts the point back in the child's own slot. A child 10 high in a
            // row 30 high sits 10 below the row's top.
            points[item.index] = {x, y + (row.height - item.size.height) * 0.5};
            x += item.size.width + horizontalSpacing;
        }
        y += row.height + verticalSpacing;
    }
    return points;
}

}  // namespace vexelo
