#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vexelo/Foundation/ProcessMemory.h"

namespace vexelo {
namespace {

void* touchedBlock(std::size_t bytes) {
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    if (block) block[bytes / 2] = 1;
    return const_cast<char*>(block);
}

// Whether the whole pages inside `bytes` from `start` are all resident, or none are.
enum class Residency { all, none, some };
Residency residencyInside(void* start, std::size_t bytes) {
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(start) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(start) + bytes) / page * page;
    std::vector<unsigned char> pages((end - first) / page);
    if (pages.empty() || ::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return Residency::some;
    std::size_t resident = 0;
    for (unsigned char p : pages) resident += p & 1;
    return resident == pages.size() ? Residency::all
           : resident == 0          ? Residency::none
                                    : Residency::some;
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

TEST(ProcessMemory, FreedHeapPagesGoBackToTheKernelWhenAsked) {
    keepLargeBuffersOutOfTheHeap();
    // Blocks under the mapping threshold, fully written, then freed below a block still in use:
    // the heap can neither shrink past them nor trim them at its top.
    constexpr std::size_t blockBytes = 256 * 1024;
    constexpr int blockCount = 16;
    std::vector<char*> blocks;
    for (int i = 0; i < blockCount; ++i) {
        auto* block = static_cast<char*>(std::malloc(blockBytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, blockBytes);
        blocks.push_back(block);
    }
    void* inUse = touchedBlock(blockBytes);
    ASSERT_NE(inUse, nullptr);
    for (char* block : blocks) std::free(block);
    // Leaves the first and last pages, which hold the free chunks' bookkeeping.
    void* inside = blocks[blockCount / 2];

    EXPECT_EQ(residencyInside(inside, blockBytes), Residency::all);
    returnFreeHeapMemory();
    EXPECT_EQ(residencyInside(inside, blockBytes), Residency::none);
    std::free(inUse);
}

}  // namespace
}  // namespace vexelo
