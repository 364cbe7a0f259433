#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/EngineConstants.h"
#include "engine/command_pool.h"

class BlinkTablePool;

// The most elements one destination drag can show as modulated: every send of the dragging kind
// (5 LFOs x 3) drives one knob or one other control, never both, so the knob and control tables
// of one refresh carry at most this many traces between them, and each at most this many.
constexpr int kBlinkTracesPerTable = 15;
// Longest letters text ("LFO A", or up to five source letters) with its terminator.
constexpr size_t kBlinkLetterBytes = 8;

// Blink table posted with 530 (76 knobs) and 532 (56 other controls): parallel arrays, one entry
// per element. Traces (1,024 floats) are given only to modulated entries, the only ones a reader
// shows; they and the letters point into storage of this table's pool, so a reader that keeps
// one past the table copies it (or hands a taken trace back with BlinkTablePool::give_trace).
template <std::size_t N> struct BlinkTable
{
    float level[N];
    double position[N];
    float* trace[N];
    int32_t blinking[N];
    int32_t modulated[N];
    char* letters[N];
    int32_t kind[N];
    char letter_text[N][kBlinkLetterBytes];
    BlinkTablePool* pool;
};

// Posted with 534 (23 selector lights).
struct LightBlinkTable
{
    float level[kSelectorLightCount];
    int32_t blinking[kSelectorLightCount];
    int32_t modulated[kSelectorLightCount];
    int32_t kind[kSelectorLightCount];
    BlinkTablePool* pool;
};

using KnobBlinkTable = BlinkTable<kKnobCount>;
using ControlBlinkTable = BlinkTable<kControlCount>;

// The engine's blink tables and their traces, allocated with the engine. A table goes back, with
// its traces, when the record carrying it is deleted, executed or not, on whichever thread. A
// refresh that finds no table or trace free is not posted and is counted.
class BlinkTablePool
{
public:
    explicit BlinkTablePool(size_t sets);

    KnobBlinkTable* take_knob_table() noexcept;
    ControlBlinkTable* take_control_table() noexcept;
    LightBlinkTable* take_light_table() noexcept;
    float* take_trace() noexcept;

    void give(KnobBlinkTable* table) noexcept;
    void give(ControlBlinkTable* table) noexcept;
    void give(LightBlinkTable* table) noexcept;
    void give_trace(float* trace) noexcept;

    void count_drop() noexcept { drops.fetch_add(1, std::memory_order_relaxed); }
    uint64_t dropped() const noexcept { return drops.load(std::memory_order_relaxed); }
    bool all_free() const noexcept;

    FixedSlotPool knob_tables;
    FixedSlotPool control_tables;
    FixedSlotPool light_tables;
    FixedSlotPool traces;

private:
    std::atomic<uint64_t> drops{0};
};

// Refreshes in flight at once: the editor asks once per 5 ms tick and drops each table after its
// next pass, so a block of 4,096 samples at 44,100 Hz (about 19 ticks) plus the refreshes of the
// previous block fit; a longer wait drops (and counts) the surplus, which the next tick replaces.
// About 67 KB per refresh, 1.6 MB in all.
constexpr size_t kBlinkTableSets = 24;
