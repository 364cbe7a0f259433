#pragma once

#include <cstdint>

namespace zendra_test
{
// Heap allocations made so far on the calling thread. Counting replaces the global operator new
// of the binary that links tests/support/CountingAllocator.cpp (the tests and the benchmarks).
int64_t allocations_on_this_thread();
// Heap blocks freed so far on the calling thread (null pointers not counted).
int64_t frees_on_this_thread();
} // namespace zendra_test
