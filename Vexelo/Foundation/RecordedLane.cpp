/*
 * Sorts indices, not items, calling back through `less` with the caller's `context`; entry k of
 * the result is the index of the item that belongs at place k.
 */
#include "Vexelo/Foundation/RecordedLane.h"

#include <numeric>

namespace vexelo {

std::vector<std::size_t> stableSortedOrder(std::size_t count,
                                           bool (*less)(const void* context, std::size_t,
                                                        std::size_t),
                                           const void* context) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Starting from ascending indices keeps ties in their original order: keys 5, 3, 5 give 1, 0,
    // 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(context, a, b); });
    return order;
}

}  // namespace vexelo
