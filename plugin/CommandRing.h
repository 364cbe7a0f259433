#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/COMMAND_POST.h"

// Single-producer single-consumer ring of record pointers. The counters run freely; the record
// pushed as number c lies in slot c & kMask. The producer writes the slot before it publishes the
// write counter (release); the consumer reads the slot after it acquires the write counter and
// only then publishes the read counter (release).
class CommandRing
{
public:
    static constexpr uint64_t kSlots = 32768;
    static constexpr uint64_t kMask = kSlots - 1;

    CommandRing() = default;
    CommandRing(const CommandRing&) = delete;
    CommandRing& operator=(const CommandRing&) = delete;

    // Producer: moves `posts` into the ring; records that do not fit are deleted. Empties `posts`.
    void push(std::vector<COMMAND_POST*>& posts);
    // Consumer: empties `batch`, then takes every record held when the drain starts, oldest first.
    void drain(std::vector<COMMAND_POST*>& batch);
    // Deletes every record still held (used when the owner dies; no other thread may use the ring).
    void delete_all();

    uint64_t size() const
    {
        return write_counter.load(std::memory_order_acquire) - read_counter.load(std::memory_order_acquire);
    }

    // Test seam: both counters start at `start` (an empty ring), so wrap-around can be exercised.
    void reset_counters_for_test(uint64_t start)
    {
        write_counter.store(start);
        read_counter.store(start);
    }

private:
    std::atomic<uint64_t> write_counter{0};
    std::atomic<uint64_t> read_counter{0};
    COMMAND_POST* slots[kSlots];
};

// More records than this in one drain: the first kOverflowDiscard are deleted unexecuted.
constexpr size_t kOverflowThreshold = 16384;
constexpr size_t kOverflowDiscard = 16383;

// Applies the overflow rule to a freshly drained batch, passing through `parking`.
void apply_overflow_rule(std::vector<COMMAND_POST*>& batch, std::vector<COMMAND_POST*>& parking);
