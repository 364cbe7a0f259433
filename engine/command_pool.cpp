/*
 * Hands out command records and their buffers from memory reserved once at construction, so taking
 * and giving need neither a lock nor the heap. Each pool chains its free slots by index behind one
 * atomic head. The command pool joins four such pools, and the mailbox passes objects to whoever
 * calls its freeing method.
 */
#include "engine/command_pool.h"

#include <cstring>
#include <new>

#include "engine/COMMAND_POST.h"

namespace
{
constexpr size_t kSlabAlignment = 16;

uint64_t pack(uint64_t tag, uint32_t index)
{
    return (tag << 32) | index;
}
} // namespace

// The stride rounds the slot size up to 16, so 20 bytes take 32. The extra byte and the minimum of
// one link keep both allocations non-empty when count is 0.
FixedSlotPool::FixedSlotPool(size_t slot_count, size_t slot_bytes)
    : count(slot_count < 0xFFFFFFFFu ? slot_count : 0xFFFFFFFEu), bytes(slot_bytes),
      stride((slot_bytes + kSlabAlignment - 1) / kSlabAlignment * kSlabAlignment),
      slab(static_cast<unsigned char*>(::operator new (count* stride + 1, std::align_val_t{kSlabAlignment}))),
      next(new std::atomic<uint32_t>[count == 0 ? 1 : count]), head(pack(0, count == 0 ? kNone : 0)),
      free_slots(static_cast<int64_t>(count))
{
    for (size_t i = 0; i < count; ++i)
        next[i].store(i + 1 < count ? static_cast<uint32_t>(i + 1) : kNone, std::memory_order_relaxed);
    // Every page is written here, so the audio thread's first use of a slot never waits for the
    // system to supply it.
    std::memset(slab, 0, count * stride + 1);
}

FixedSlotPool::~FixedSlotPool()
{
    ::operator delete (slab, std::align_val_t{kSlabAlignment});
}

// Pops the first free slot, or returns null when none is left. The acquire pairs with the release
// in give, so the previous owner's writes are finished before the slot is reused.
void* FixedSlotPool::take() noexcept
{
    uint64_t h = head.load(std::memory_order_acquire);
    for (;;)
    {
        const uint32_t index = static_cast<uint32_t>(h);
        if (index == kNone) return nullptr;
        // A stale read here is harmless: the exchange below fails unless the head is unchanged,
        // and its tag changes with every take and give.
        const uint32_t after = next[index].load(std::memory_order_relaxed);
        if (head.compare_exchange_weak(h, pack((h >> 32) + 1, after), std::memory_order_acquire,
                                       std::memory_order_acquire))
        {
            free_slots.fetch_sub(1, std::memory_order_relaxed);
            return slab + static_cast<size_t>(index) * stride;
        }
    }
}

// Accepts slot starts only: with stride 32, offset 64 passes and 70 does not. It does not tell
// whether the slot is taken.
bool FixedSlotPool::owns(const void* p) const noexcept
{
    const auto* c = static_cast<const unsigned char*>(p);
    if (c < slab || c >= slab + count * stride) return false;
    return static_cast<size_t>(c - slab) % stride == 0;
}

// Returns false for a pointer from elsewhere and changes nothing. Give each taken slot back once
// only, or it would be in the list twice.
bool FixedSlotPool::give(void* slot) noexcept
{
    if (!owns(slot)) return false;
    const auto index = static_cast<uint32_t>(static_cast<size_t>(static_cast<unsigned char*>(slot) - slab) / stride);
    uint64_t h = head.load(std::memory_order_relaxed);
    // The link is written before the head publishes the slot, and again after each failed
    // exchange, which reloads h.
    do
        next[index].store(static_cast<uint32_t>(h), std::memory_order_relaxed);
    while (!head.compare_exchange_weak(h, pack((h >> 32) + 1, index), std::memory_order_release,
                                       std::memory_order_relaxed));
    free_slots.fetch_add(1, std::memory_order_relaxed);
    return true;
}

CommandPool::CommandPool(const CommandPoolSizes& sizes)
    : records(sizes.records, sizeof(COMMAND_POST)), texts(sizes.texts, sizes.text_bytes),
      small_data(sizes.small_data, sizes.small_data_floats * sizeof(float)),
      large_data(sizes.large_data, sizes.large_data_floats * sizeof(float))
{
}

COMMAND_POST* CommandPool::take_record() noexcept
{
    void* slot = records.take();
    if (slot == nullptr) return nullptr;
    auto* post = new (slot) COMMAND_POST;
    post->pool = this;
    return post;
}

void CommandPool::give_record(COMMAND_POST* post) noexcept
{
    if (post == nullptr) return;
    // The destructor must come first: once given back, the slot may already belong to another
    // thread.
    post->~COMMAND_POST();
    records.give(post);
}

char* CommandPool::take_text() noexcept
{
    return static_cast<char*>(texts.take());
}

// A request that fits a small slot falls back to a large one when the small pool is empty; null
// means neither could serve it.
float* CommandPool::take_data(size_t floats) noexcept
{
    if (floats * sizeof(float) <= small_data.slot_bytes())
        if (void* slot = small_data.take()) return static_cast<float*>(slot);
    if (floats * sizeof(float) <= large_data.slot_bytes()) return static_cast<float*>(large_data.take());
    return nullptr;
}

// Each pool refuses pointers it does not own, so trying them in turn finds the right one.
bool CommandPool::give_buffer(void* buffer) noexcept
{
    return texts.give(buffer) || small_data.give(buffer) || large_data.give(buffer);
}

bool CommandPool::all_free() const noexcept
{
    return records.available() == records.capacity() && texts.available() == texts.capacity() &&
           small_data.available() == small_data.capacity() && large_data.available() == large_data.capacity();
}

namespace
{
// A slot being filled: taken, not yet readable.
void* const kClaimed = reinterpret_cast<void*>(static_cast<uintptr_t>(1));
} // namespace

// Returns false when no slot is free, and the object then stays with the caller.
bool Post_Object_Mailbox::hand_over(int32_t code, void* object) noexcept
{
    if (object == nullptr) return true;
    for (Slot& slot : slots)
    {
        void* expected = nullptr;
        if (!slot.object.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
            continue;
        // Written before the release store, so a reader that sees the object also sees its code.
        slot.code = code;
        slot.object.store(object, std::memory_order_release);
        handed.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Run this from one thread at a time, since two callers could load and free the same object. A
// slot still being filled waits for the next call.
int Post_Object_Mailbox::free_handed_over(void (*free_object)(int32_t, void*))
{
    int freed = 0;
    for (Slot& slot : slots)
    {
        void* object = slot.object.load(std::memory_order_acquire);
        if (object == nullptr || object == kClaimed) continue;
        free_object(slot.code, object);
        // Emptied last, because a writer may claim the slot and replace its code at once.
        slot.object.store(nullptr, std::memory_order_release);
        ++freed;
    }
    return freed;
}
