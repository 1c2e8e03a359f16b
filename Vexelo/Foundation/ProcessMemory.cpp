#include "Vexelo/Foundation/ProcessMemory.h"

#include <malloc.h>

namespace vexelo {

namespace {
// Smaller than a 1080p luma plane, larger than the audio and row buffers that come and go often.
constexpr int largeAllocationBytes = 1 << 20;
}  // namespace

void keepLargeBuffersOutOfTheHeap() {
    // Setting the threshold also stops glibc from moving it (and the trim threshold) later.
    ::mallopt(M_MMAP_THRESHOLD, largeAllocationBytes);
}

}  // namespace vexelo
