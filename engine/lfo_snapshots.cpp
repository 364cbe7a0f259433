/*
 * Constructs every snapshot once up front; later takes and gives pass the same objects around
 * without constructing or clearing them.
 */
#include "engine/lfo_snapshots.h"

#include <new>
#include <type_traits>
#include <vector>

static_assert(std::is_trivially_copyable<LFO_All_Data>::value, "snapshots are plain values");
static_assert(std::is_trivially_destructible<LFO_All_Data>::value, "snapshots die with the slab");

LfoSnapshotPool::LfoSnapshotPool(size_t count) : slots(count, sizeof(LFO_All_Data))
{
    std::vector<LFO_All_Data*> built;
    built.reserve(count);
    while (void* slot = slots.take())
    {
        auto* snapshot = new (slot) LFO_All_Data();
        snapshot->pool = this;
        built.push_back(snapshot);
    }
    // Slots go back only after the loop has drained the pool; giving one back inside it would let
    // take() succeed forever.
    for (LFO_All_Data* snapshot : built)
        slots.give(snapshot);
}

LFO_All_Data* LfoSnapshotPool::take() noexcept
{
    return static_cast<LFO_All_Data*>(slots.take());
}

void LfoSnapshotPool::give(LFO_All_Data* snapshot) noexcept
{
    if (snapshot != nullptr) slots.give(snapshot);
}
