#include "Vexelo/Foundation/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>

namespace vexelo {

namespace {
// Smaller than a 1080p luma plane, larger than the audio and row buffers that come and go often.
constexpr int largeAllocationBytes = 1 << 20;
// Free memory a heap keeps at its top before giving it back. Setting the mapping threshold by
// hand freezes this at glibc's 128 KiB, so the heaps handed back, and then paged in again one 4
// KiB fault at a time, the memory of the buffers under the mapping threshold frame after frame (a
// 4K export took a third more page faults). Large buffers are mapped on their own and not held
// here.
constexpr int keptHeapTopBytes = 64 << 20;
}  // namespace

void keepLargeBuffersOutOfTheHeap() {
    // Setting the threshold also stops glibc from moving it (and the trim threshold) later.
    ::mallopt(M_MMAP_THRESHOLD, largeAllocationBytes);
    ::mallopt(M_TRIM_THRESHOLD, keptHeapTopBytes);
}

void returnFreeHeapMemory() {
    ::malloc_trim(0);
}

std::uint8_t* mapLargeBuffer(std::size_t length, bool populate) {
    void* buffer =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) return nullptr;
        // Both are only advice: without them the pages still come zeroed, one fault at a time.
        // Large pages also let an untouched part read as one shared zero page every 2 MB.
#ifdef MADV_HUGEPAGE
    ::madvise(buffer, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (populate) ::madvise(buffer, length, MADV_POPULATE_WRITE);
#else
    (void)populate;
#endif
    return static_cast<std::uint8_t*>(buffer);
}

void unmapLargeBuffer(void* buffer, std::size_t length) {
    ::munmap(buffer, length);
}

}  // namespace vexelo
