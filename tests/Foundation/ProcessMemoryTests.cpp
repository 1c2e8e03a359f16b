#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "Vexelo/Foundation/ProcessMemory.h"

namespace vexelo {
namespace {

void* touchedBlock(std::size_t bytes) {
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    if (block) block[bytes / 2] = 1;
    return const_cast<char*>(block);
}

TEST(ProcessMemory, AFrameAllocatedAfterAnotherWasFreedIsStillMappedOnItsOwn) {
    keepLargeBuffersOutOfTheHeap();
    constexpr std::size_t frameBytes = 1920 * 1080 * 4;
    // Freeing a mapped block is what would raise glibc's threshold past a frame's size.
    std::free(touchedBlock(frameBytes));

    const std::size_t mappedBefore = mallinfo2().hblks;
    void* next = touchedBlock(frameBytes);
    const std::size_t mappedWith = mallinfo2().hblks;
    std::free(next);
    const std::size_t mappedAfter = mallinfo2().hblks;

    ASSERT_NE(next, nullptr);
    EXPECT_EQ(mappedWith, mappedBefore + 1);
    EXPECT_EQ(mappedAfter, mappedBefore);
}

TEST(ProcessMemory, SmallBuffersFreedAtTheHeapTopStayWithTheHeap) {
    // From glibc's own default, whatever the environment tuned.
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    keepLargeBuffersOutOfTheHeap();
    // A frame's worth of row and packet buffers, each under the mapping threshold.
    constexpr std::size_t blockBytes = 256 * 1024;
    constexpr int blockCount = 32;
    std::vector<void*> blocks;
    for (int i = 0; i < blockCount; ++i) blocks.push_back(touchedBlock(blockBytes));
    const std::size_t heapWith = mallinfo2().arena;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
    const std::size_t heapAfter = mallinfo2().arena;

    for (void* block : blocks) ASSERT_NE(block, nullptr);
    // Given back, the next frame would page all of it in again.
    EXPECT_GE(heapAfter + blockBytes, heapWith);
}

}  // namespace
}  // namespace vexelo
