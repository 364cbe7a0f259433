#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct COMMAND_POST;

// A fixed set of equal slots carved from one block allocated at construction. take() and give()
// never allocate, never lock and may be called from any number of threads at once: the free slots
// form a stack of indices whose head carries a tag that changes with every exchange, so a slot
// taken and given back between another thread's read and its exchange cannot be mistaken for the
// head it read.
class FixedSlotPool
{
public:
    FixedSlotPool(size_t slot_count, size_t slot_bytes);
    ~FixedSlotPool();
    FixedSlotPool(const FixedSlotPool&) = delete;
    FixedSlotPool& operator=(const FixedSlotPool&) = delete;

    // A free slot (its content is whatever the last user left), or null when all are in use.
    void* take() noexcept;
    // Returns a slot; false (and nothing done) when `slot` is not the start of one of ours.
    bool give(void* slot) noexcept;
    bool owns(const void* p) const noexcept;

    size_t capacity() const noexcept { return count; }
    size_t slot_bytes() const noexcept { return bytes; }
    // Free slots now; exact when no other thread is taking or giving.
    size_t available() const noexcept { return static_cast<size_t>(free_slots.load(std::memory_order_relaxed)); }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    size_t count;
    size_t bytes;  // usable bytes of a slot
    size_t stride; // bytes rounded up to the slab's alignment
    unsigned char* slab;
    std::unique_ptr<std::atomic<uint32_t>[]> next; // next free index, per slot
    std::atomic<uint64_t> head;                    // tag << 32 | index of the first free slot
    std::atomic<int64_t> free_slots;
};

// Heap objects of records that die unexecuted on a thread that must not free them (the audio
// thread), handed over to the one thread that frees them. Any number of threads may hand over at
// once, without a lock: a slot is claimed by exchanging its empty mark for a claim mark, then
// filled and published; the freeing thread takes every published slot and empties it.
class Post_Object_Mailbox
{
public:
    static constexpr size_t kSlots = 256;

    // False (and nothing kept) when every slot is taken.
    bool hand_over(int32_t code, void* object) noexcept;
    // Frees what was handed over through `free_object` (code, object); returns how many.
    int free_handed_over(void (*free_object)(int32_t, void*));
    // Objects handed over so far.
    uint64_t handed_over() const noexcept { return handed.load(std::memory_order_relaxed); }
    // Objects that found no slot and were freed where they died.
    uint64_t overflowed() const noexcept { return overflows.load(std::memory_order_relaxed); }
    void count_overflow() noexcept { overflows.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Slot
    {
        std::atomic<void*> object{nullptr};
        int32_t code = 0;
    };
    Slot slots[kSlots];
    std::atomic<uint64_t> handed{0};
    std::atomic<uint64_t> overflows{0};
};

// How many records and buffers one direction of the command traffic keeps ready.
struct CommandPoolSizes
{
    size_t records;
    size_t texts;
    size_t text_bytes;
    size_t small_data;
    size_t small_data_floats;
    size_t large_data;
    size_t large_data_floats;
};

// The records of one direction (engine to editor, or editor to engine) with the text and float
// buffers they carry. Every record taken here knows its pool, so deleting it from whichever
// thread returns it, with its buffers. A post that finds its pool empty is dropped and counted.
class CommandPool
{
public:
    explicit CommandPool(const CommandPoolSizes& sizes);
    CommandPool(const CommandPool&) = delete;
    CommandPool& operator=(const CommandPool&) = delete;

    // A cleared record that belongs to this pool, or null when none is free.
    COMMAND_POST* take_record() noexcept;
    void give_record(COMMAND_POST* post) noexcept;

    // A text slot of text_capacity() bytes, or null.
    char* take_text() noexcept;
    size_t text_capacity() const noexcept { return texts.slot_bytes(); }
    // The smallest float slot that holds `floats` values, or null (none free, or too many).
    float* take_data(size_t floats) noexcept;
    // Returns a text or float buffer taken here; false when it is not one of ours.
    bool give_buffer(void* buffer) noexcept;

    void count_drop() noexcept { drops.fetch_add(1, std::memory_order_relaxed); }
    uint64_t dropped() const noexcept { return drops.load(std::memory_order_relaxed); }

    // Where the heap objects of this pool's records go when a record is deleted unexecuted; null
    // (the default) frees them on the deleting thread.
    void set_mailbox(Post_Object_Mailbox* box) noexcept { mailbox_.store(box, std::memory_order_release); }
    Post_Object_Mailbox* mailbox() const noexcept { return mailbox_.load(std::memory_order_acquire); }

    // True when every record and buffer is back.
    bool all_free() const noexcept;

    FixedSlotPool records;
    FixedSlotPool texts;
    FixedSlotPool small_data;
    FixedSlotPool large_data;

private:
    std::atomic<uint64_t> drops{0};
    std::atomic<Post_Object_Mailbox*> mailbox_{nullptr};
};

// Engine to editor, per block at most: about 20 editor ticks answered (539, 505, 525, 540, 559,
// 509 lights and three blink tables each), a knob drag's 501 texts and frame views, 110 host
// echoes (503) and the note posts (553); a few hundred records. 8,192 records cover many such
// blocks waiting for a message thread that is held up; 512 texts of 256 bytes hold the longest
// engine text (a 255-byte path or name plus its terminator); 256 slots of 320 floats hold frame
// views (298 points) and 128 slots of 1,024 floats the LFO shapes (525).
constexpr CommandPoolSizes kEngineToEditorPoolSizes{8192, 512, 256, 256, 320, 128, 1024};
// Editor to engine: seven commands per 5 ms tick and a drag's stream, drained every block; 4,096
// records outlast an audio thread held up for over two seconds. Texts are paths of up to 1,024
// bytes (effect-preset paths are the longest the editor sends).
constexpr CommandPoolSizes kEditorToEnginePoolSizes{4096, 64, 1024, 16, 320, 16, 1024};
