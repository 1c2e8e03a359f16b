#pragma once

#include <cstddef>
#include <cstdint>

namespace vexelo {

// Makes every large allocation (a frame, a plane, an encoder picture) come straight from the
// kernel and go back to it when freed. By default glibc raises its mapping threshold after the
// first large free, and later frames are then carved out of the per-thread heaps, where they
// fragment: a long export's resident memory grows slowly with its length. The heaps keep the
// small memory freed at their top for reuse instead of handing it back to the kernel after every
// frame and paging it in again. Call once, early in main, before threads start.
void keepLargeBuffersOutOfTheHeap();

// Hands the free pages the heaps keep (above) back to the kernel. Each thread's heap otherwise
// stays as large as it ever was: call after a phase that freed much (a mix, the readers'
// opening) and now and then in a long task, whose heaps creep up with it.
void returnFreeHeapMemory();

// `length` bytes mapped on their own, zero-filled, in large pages where the kernel gives them;
// paged in now when `populate`, else one fault at a time as first written. For frame-sized
// buffers: taking their pages one 4 KiB fault at a time costs many times more (tens of
// milliseconds for a 4K frame on a virtual machine). Null when nothing can be mapped.
std::uint8_t* mapLargeBuffer(std::size_t length, bool populate);
void unmapLargeBuffer(void* buffer, std::size_t length);

}  // namespace vexelo
