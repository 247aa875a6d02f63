// SPDX-License-Identifier: GPL-3.0-or-later
#include "startheap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Mq::Platform::Memory {

namespace {

// The kernel's huge page size on x86-64 and arm64 with 4 KB pages.
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
// Reserved ahead: more than the start-up uses, well below the large-block limit, so the reserving
// block itself comes from the heap.
constexpr std::size_t Reserve = std::size_t(30) << 20;

} // namespace

StartHeap PrepareStartHeap()
{
    StartHeap result;
#if defined(__GLIBC__)
    // The allocator raises both limits to these values by itself once a large block is freed;
    // set now, the reserve below is neither mapped apart nor trimmed back when freed.
    result.largeBlocksInHeap = mallopt(M_MMAP_THRESHOLD, int(LargeBlockLimit)) == 1 &&
                               mallopt(M_TRIM_THRESHOLD, int(2 * LargeBlockLimit)) == 1;
    if (!result.largeBlocksInHeap)
        return result;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // One block grows the heap; the allocator writes only its header, before the old end, and
    // the header of the free rest, after the block: the pages between stay untouched, so each
    // 2 MB of them can be given a huge page on its first touch.
    void *volatile block = std::malloc(Reserve);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (end + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t to = (start + Reserve) & ~(HugePage - 1);
    if (block && start < from && from < to &&
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) == 0) {
        result.hugeBegin = reinterpret_cast<void *>(from);
        result.hugeBytes = to - from;
    }
    // The block begins below the first huge page, where up to 2 MB of small pages would take the
    // next blocks at a fault per 4 KB. Shrunk to end just below the huge page, it gives the rest
    // back as the heap's free end, and is held for the whole run: never touched, it costs no
    // memory. (Held where the compiler cannot see it unused, or it drops the shrinking.)
    [[maybe_unused]] static void *volatile skipped = nullptr;
    if (result.hugeBegin && from - start >= 64)
        skipped = std::realloc(block, from - start - 16);
    else
        std::free(block);
#endif
    return result;
}

} // namespace Mq::Platform::Memory
