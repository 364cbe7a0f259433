#include "engine/blink_tables.h"

#include <new>

namespace
{
template <typename Table> Table* take_from(FixedSlotPool& slots, BlinkTablePool* owner) noexcept
{
    void* slot = slots.take();
    if (slot == nullptr) return nullptr;
    auto* table = new (slot) Table;
    table->pool = owner;
    return table;
}

template <std::size_t N> void give_traces(BlinkTablePool& pool, BlinkTable<N>* table) noexcept
{
    for (std::size_t i = 0; i < N; ++i)
    {
        pool.give_trace(table->trace[i]);
        table->trace[i] = nullptr;
    }
}
} // namespace

BlinkTablePool::BlinkTablePool(size_t sets)
    : knob_tables(sets, sizeof(KnobBlinkTable)), control_tables(sets, sizeof(ControlBlinkTable)),
      light_tables(sets, sizeof(LightBlinkTable)),
      traces(sets * kBlinkTracesPerTable, sizeof(float) * static_cast<size_t>(kFrameSize))
{
}

KnobBlinkTable* BlinkTablePool::take_knob_table() noexcept
{
    return take_from<KnobBlinkTable>(knob_tables, this);
}

ControlBlinkTable* BlinkTablePool::take_control_table() noexcept
{
    return take_from<ControlBlinkTable>(control_tables, this);
}

LightBlinkTable* BlinkTablePool::take_light_table() noexcept
{
    return take_from<LightBlinkTable>(light_tables, this);
}

float* BlinkTablePool::take_trace() noexcept
{
    return static_cast<float*>(traces.take());
}

void BlinkTablePool::give_trace(float* trace) noexcept
{
    if (trace != nullptr) traces.give(trace);
}

void BlinkTablePool::give(KnobBlinkTable* table) noexcept
{
    if (table == nullptr) return;
    give_traces(*this, table);
    knob_tables.give(table);
}

void BlinkTablePool::give(ControlBlinkTable* table) noexcept
{
    if (table == nullptr) return;
    give_traces(*this, table);
    control_tables.give(table);
}

void BlinkTablePool::give(LightBlinkTable* table) noexcept
{
    if (table != nullptr) light_tables.give(table);
}

bool BlinkTablePool::all_free() const noexcept
{
    return knob_tables.available() == knob_tables.capacity() &&
           control_tables.available() == control_tables.capacity() &&
           light_tables.available() == light_tables.capacity() && traces.available() == traces.capacity();
}
