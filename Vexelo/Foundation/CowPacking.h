#pragma once

// What makes a copy-on-write list of T packable for the undo history (see CowArray.h): declared
// apart, so that an item type's header says how its lists pack right beside the type, before
// any list of it is made.
//
// A specialisation gives `Times`, the fields that edits re-time (a ripple cut moves them on every
// later item), read by `times(item)` and written by `setTimes(item, times)`; a packed list shares
// every other field between versions.

#include <array>
#include <cstddef>

namespace vexelo {

template <class T>
struct CowPacking;

// The Times of items whose re-timed fields are the doubles `Fields`.
template <auto... Fields>
struct CowFieldPacking {
    using Times = std::array<double, sizeof...(Fields)>;
    template <class T>
    static Times times(const T& item) {
        return {item.*Fields...};
    }
    template <class T>
    static void setTimes(T& item, const Times& times) {
        std::size_t i = 0;
        ((item.*Fields = times[i++]), ...);
    }
};

}  // namespace vexelo
