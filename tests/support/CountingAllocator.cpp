/*
 * Replaces the global new and delete operators with versions that count calls per thread and pass
 * the work to the C heap. Each operator forwards to one of the four helpers below, which update
 * the counters that the two query functions return. The counters only grow, so a caller reads them
 * before and after a stretch of code and takes the difference.
 */
#include "tests/support/CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace
{
// A block counts as freed on the thread that deletes it, which may not be the one that allocated
// it.
thread_local int64_t allocations = 0;
thread_local int64_t frees = 0;

void counted_free(void* p) noexcept
{
    if (p != nullptr) ++frees;
    std::free(p);
}

void* counted(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would be mistaken for exhausted memory, so one byte is
    // requested.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* counted_aligned(std::size_t size, std::size_t alignment)
{
    ++allocations;
    // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 become 128, and
    // 0 bytes become 64.
    const std::size_t rounded = ((size == 0 ? 1 : size) + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded)) return p;
    throw std::bad_alloc();
}

void* counted_or_null(std::size_t size) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

int64_t zendra_test::allocations_on_this_thread()
{
    return allocations;
}

int64_t zendra_test::frees_on_this_thread()
{
    return frees;
}

// Every allocation of the process is counted per thread; the counts are only read.
void* operator new(std::size_t size)
{
    return counted(size);
}
void* operator new[](std::size_t size)
{
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_or_null(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return counted_aligned(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return counted_aligned(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept
{
    counted_free(p);
}
void operator delete[](void* p) noexcept
{
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    counted_free(p);
}
// free also takes blocks from aligned_alloc, so the aligned forms share the plain helper.
void operator delete(void* p, std::align_val_t) noexcept
{
    counted_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    counted_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    counted_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    counted_free(p);
}
