#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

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

}  // namespace
}  // namespace vexelo
