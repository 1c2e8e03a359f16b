#pragma once

namespace vexelo {

// Makes every large allocation (a frame, a plane, an encoder picture) come straight from the
// kernel and go back to it when freed. By default glibc raises its mapping threshold after the
// first large free, and later frames are then carved out of the per-thread heaps, where they
// fragment: a long export's resident memory grows slowly with its length. The heaps keep the
// small memory freed at their top for reuse instead of handing it back to the kernel after every
// frame and paging it in again. Call once, early in main, before threads start.
void keepLargeBuffersOutOfTheHeap();

}  // namespace vexelo
