// SPDX-License-Identifier: GPL-3.0-or-later
// The heap the start-up fills, set up before it allocates.
#pragma once

#include <cstddef>

namespace Mq::Platform::Memory {

// What PrepareStartHeap did: the part of the heap given to huge pages, and whether blocks up to
// the large-block limit now come from the heap.
struct StartHeap
{
    void *hugeBegin = nullptr;
    std::size_t hugeBytes = 0;
    bool largeBlocksInHeap = false;
};

// True where a sanitizer's allocator takes the place of the C library's: it has no heap to
// prepare.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
inline constexpr bool SanitizerAllocator = true;
#else
inline constexpr bool SanitizerAllocator = false;
#endif
#else
inline constexpr bool SanitizerAllocator = false;
#endif

// Blocks up to this size come from the heap rather than a mapping of their own.
inline constexpr std::size_t LargeBlockLimit = std::size_t(32) << 20;

// Start-up fills some 15 MB of heap in small blocks, and each new 4 KB page costs a page fault:
// on a virtual machine that is 10 us or more, several percent of the start. This reserves the
// heap ahead in one step and has the kernel back it with 2 MB pages, one fault each. It also
// sets the large-block limit and the trim threshold to the values the allocator settles on
// anyway after its first large block is freed, so large blocks come from the same heap. Call it
// first thing in main(), once; later heap growth is as before. Does nothing off glibc.
StartHeap PrepareStartHeap();

} // namespace Mq::Platform::Memory
