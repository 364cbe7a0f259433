/*
 * Passes record pointers from one thread to another without a lock, and thins out batches that
 * grew too large. The producer pushes, the consumer drains and then applies the overflow rule; a
 * record that is given up on the way is deleted on the spot.
 */
#include "plugin/CommandRing.h"

#include <algorithm>

void CommandRing::push(std::vector<COMMAND_POST*>& posts)
{
    const size_t n = posts.size();
    uint64_t write = write_counter.load(std::memory_order_relaxed);
    const uint64_t read = read_counter.load(std::memory_order_acquire);
    // Free slots: with read at 0 and write at 32760, 8 remain. The consumer can only raise read
    // meanwhile, so this may be too low but never too high.
    const uint64_t room = read + kSlots - write;
    const size_t m = static_cast<size_t>(std::min<uint64_t>(n, room));

    for (size_t i = 0; i < m; ++i)
    {
        COMMAND_POST* post = posts[i];
        if (post == nullptr) continue;
        if (write - read_counter.load(std::memory_order_acquire) >= kSlots)
        {
            delete_command_post(post);
            continue;
        }
        slots[write & kMask] = post;
        ++write;
        write_counter.store(write, std::memory_order_release);
    }
    // What does not fit is dropped at the producer.
    for (size_t i = m; i < n; ++i)
        delete_command_post(posts[i]);
    posts.clear();
}

void CommandRing::drain(std::vector<COMMAND_POST*>& batch)
{
    batch.clear();
    uint64_t read = read_counter.load(std::memory_order_relaxed);
    const uint64_t write = write_counter.load(std::memory_order_acquire);
    const uint64_t k = write - read;
    for (uint64_t i = 0; i < k; ++i)
    {
        batch.push_back(slots[read & kMask]);
        ++read;
        read_counter.store(read, std::memory_order_release);
    }
}

void CommandRing::delete_all()
{
    uint64_t read = read_counter.load(std::memory_order_relaxed);
    const uint64_t write = write_counter.load(std::memory_order_acquire);
    for (; read != write; ++read)
        delete_command_post(slots[read & kMask]);
    read_counter.store(read, std::memory_order_release);
}

void apply_overflow_rule(std::vector<COMMAND_POST*>& batch, std::vector<COMMAND_POST*>& parking)
{
    // 16384 records pass untouched; of 16385 the oldest 16383 are deleted and the newest 2 stay.
    if (batch.size() <= kOverflowThreshold) return;
    parking.clear();
    for (size_t i = 0; i < batch.size(); ++i)
    {
        if (i < kOverflowDiscard)
            delete_command_post(batch[i]);
        else
            parking.push_back(batch[i]);
    }
    // `parking` now holds the old pointers, some already deleted; clearing it forgets them without
    // touching the records.
    batch.swap(parking);
    parking.clear();
}
