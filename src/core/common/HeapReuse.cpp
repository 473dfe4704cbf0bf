#include "common/HeapReuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Blocks up to this size come from the heap (see keepFreedMemoryForReuse).
constexpr qint64 LargestHeapBlock = qint64(32) << 20;

} // namespace

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB come from the heap rather than a mapping of their
    // own, and up to 128 MB freed at the heap's top stay in the process.
    mallopt(M_MMAP_THRESHOLD, int(LargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void prepareHeapFor(qint64 bytes)
{
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // One block taken and given back at once: it joins the heap's free
    // space, from which the small blocks that follow are cut, its pages
    // present. A block that the heap would map on its own is never reused.
    bytes = std::min(bytes, LargestHeapBlock - 2 * 4096);
    if (bytes < (qint64(1) << 20))
        return;
    char* block = static_cast<char*>(std::malloc(size_t(bytes)));
    if (!block)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + std::uintptr_t(bytes)) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
