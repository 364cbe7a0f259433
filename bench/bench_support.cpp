/*
 * Forwards the per-thread allocation count, keeping the counting allocator's header out of
 * bench_support.h.
 */
#include "bench/bench_support.h"

#include "tests/support/CountingAllocator.h"

int64_t zendra_bench::allocations_on_this_thread()
{
    return zendra_test::allocations_on_this_thread();
}
