#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/command_pool.h"

class LfoSnapshotPool;

// One LFO's whole settings, as posted with 524 and used for exchanges: its three send amounts
// (0.5 = no effect), type, shape and rate controls (0..1), phase offset (0 <= v < 1), the three
// send destinations (0 = none), the 16 steps and 140 fine steps (-1..1) and its note-sequencer
// tables (129 patterns of 16 steps, the key that selects one and the pattern of each key).
struct LFO_All_Data
{
    float send_amount[3];
    float type;
    float shape;
    float rate;
    float phase_offset;
    int32_t destination[3];
    float step[16];
    float fine_step[140];
    uint8_t pattern_length[129];
    int8_t note[129][16];
    int8_t octave[129][16];
    int8_t step_flag[129][16];
    uint8_t velocity[129][16];
    int32_t current_key;
    int32_t key_pattern[129];
    // The pool a posted snapshot goes back to (null for one on a stack).
    LfoSnapshotPool* pool;
};

// The snapshots the engine posts, allocated with the engine: taking and giving never allocate and
// never lock. The editor keeps the latest one it received and hands the one before back (through
// free_post_object with code 524); a record deleted unexecuted hands its snapshot back itself.
class LfoSnapshotPool
{
public:
    explicit LfoSnapshotPool(size_t count);
    LfoSnapshotPool(const LfoSnapshotPool&) = delete;
    LfoSnapshotPool& operator=(const LfoSnapshotPool&) = delete;

    // A snapshot whose content is the last user's, or null when all are in flight.
    LFO_All_Data* take() noexcept;
    void give(LFO_All_Data* snapshot) noexcept;
    bool all_free() const noexcept { return slots.available() == slots.capacity(); }

private:
    FixedSlotPool slots;
};

// Snapshots in flight at once: one kept by the editor, the ones of a few blocks' worth of shows
// in the ring. A show that finds none free is posted again by the next light refresh (601).
constexpr size_t kLfoSnapshotSets = 8;
