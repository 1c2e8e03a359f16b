#pragma once

// What makes a copy-on-write list of T packable for the undo history (see CowArray.h): declared
// apart, so that an item type's header says how its lists pack right beside the type, before
// any list of it is made.
//
// A specialisation gives `Times`, the fields that edits re-time (a ripple cut moves them on every
// later item), read by `times(item)` and written by `setTimes(item, times)`; a packed list shares
// every other field between versions.

namespace vexelo {

template <class T>
struct CowPacking;

}  // namespace vexelo
