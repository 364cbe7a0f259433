// Process_OSCs per 128-sample chunk for one sounding voice: OSC 1 alone on its constant path,
// all three oscillators with the filter, OSC 1 with a frame effect and moving parameters, and the
// couplings (FM chain with per-sample pitch modulation, ring modulation).

#include "bench/bench_home.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/OwnedEngine.h"
#include "formats/options_table.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using zendra_bench::heap_bytes;

// The engine keeps its data folder under HOME; the benchmark gives it a scratch one for the run.
const zendra_bench::Bench_Home& scratch_home()
{
    // Built on the first call and destroyed at normal program exit, so every scenario shares one
    // folder and HOME is redirected once, not per benchmark.
    static zendra_bench::Bench_Home home;
    return home;
}

// The values travel as plain benchmark arguments and are cast back in BM_Process_OSCs, so their
// order sets the numbers 0 to 4 in the report.
enum Scenario
{
    kOsc1Constant,
    kThreeOscillatorsFiltered,
    kOsc1EffectMoving,
    kFmChainModulated,
    kRingModulation,
};

// Writes one sounding voice straight into the engine's records, with no note event. Members
// initialise in declaration order, so home must stay above engine.
struct Voice_Bench
{
    const zendra_bench::Bench_Home& home = scratch_home(); // before the engine looks for its folder
    zendra_test::OwnedEngine engine;

    explicit Voice_Bench(Scenario s)
    {
        Gyrex_FX_ZS2& e = *engine;
        // True for the three-oscillator, FM and ring scenarios; the two OSC 1 scenarios leave
        // controls 33 and 37 at zero.
        const bool all = s != kOsc1Constant && s != kOsc1EffectMoving;
        e.host_mirror.control_value[24] = 1.0f;
        e.host_mirror.control_value[33] = all ? 1.0f : 0.0f;
        e.host_mirror.control_value[37] = all ? 1.0f : 0.0f;
        e.host_mirror.control_value[40] = s == kThreeOscillatorsFiltered || s == kFmChainModulated ? 1.0f : 0.0f;
        e.host_mirror.control_value[36] = s == kFmChainModulated || s == kRingModulation ? 1.0f : 0.0f;
        e.host_mirror.knob_value[56] = s == kFmChainModulated ? 2.5f / 9.0f : 6.5f / 9.0f;
        e.host_mirror.knob_value[57] = 0.5f;
        e.block_state.osc2_waveform_selector = 0;
        e.block_state.osc3_waveform_selector = 2;
        e.block_state.osc1_frame_effect_selector = s == kOsc1EffectMoving ? 3 : 0;
        e.modulation.destination_record[89].value = 0.5f;

        Voice& v = e.voice_engine.voices[0];
        v.active = true;
        v.start_offset = -1;
        v.note = 57;
        // Frequency times the inverse sample rate gives cycles per sample; all three units share
        // it, so they start at the same pitch.
        const float base = e.tables.note_frequency[57] * e.block_state.inverse_sample_rate;
        for (int i = 0; i < 3; ++i)
        {
            Generator_Unit& u = v.units[i];
            u.base_increment = base;
            // Here and below, value and smoothed start equal, so no gap is left between them to be
            // smoothed out while measuring.
            u.pitch.value = u.pitch.smoothed = 0.5f;
            u.pitch.ramp2_active = true;
            u.pitch.ramp2_value = u.pitch.ramp2_output = 1.0f;
            u.pitch.mod[0] = 1.0f;
            u.level.value = u.level.smoothed = 0.5f;
            u.pan.value = u.pan.smoothed = 0.5f;
            u.effect_parameter.value = u.effect_parameter.smoothed = s == kOsc1EffectMoving ? 0.4f : 1.0f;
        }
        v.osc23_mix.value = v.osc23_mix.smoothed = 0.5f;
        v.sync_mix.value = v.sync_mix.smoothed = 0.5f;
        v.cutoff.value = v.cutoff.smoothed = 0.4f;
        v.resonance.value = v.resonance.smoothed = 0.3f;
        v.amplitude.mod[0] = 1.0f;
    }

    // What the chunk's preparation leaves in the records: ramps and per-sample tables.
    void prepare(Scenario s, long k)
    {
        Gyrex_FX_ZS2& e = *engine;
        Voice& v = e.voice_engine.voices[0];
        // Emptying the lists first keeps the appends below at slot 0; without it each chunk would
        // add another entry and the lists would grow without limit.
        for (auto& g : e.modulation.ramp_groups)
            g.modulation_count = g.ramp_count = 0;
        if (s == kOsc1EffectMoving)
        {
            Internal_Parameter& amount = v.osc1().effect_parameter;
            // The sign flips with the parity of k (k = 0 gives -0.0005, k = 1 gives +0.0005), so
            // pairs of chunks cancel and the amount hovers near 0.4 instead of drifting.
            amount.step = (k & 1) ? 0.0005f : -0.0005f;
            e.modulation.ramp_groups[2].ramp_list[e.modulation.ramp_groups[2].ramp_count++] = &amount;
            Internal_Parameter& level = v.osc1().level;
            level.modulated = true;
            level.stride = 1;
            for (int t = 0; t < 128; ++t)
                level.mod[t] = 0.001f * static_cast<float>(t);
            e.modulation.ramp_groups[2].modulation_list[e.modulation.ramp_groups[2].modulation_count++] = &level;
        }
        if (s == kFmChainModulated)
        {
            Internal_Parameter& pitch = v.osc3().pitch;
            pitch.modulated = true;
            pitch.stride = 1;
            // A rising factor from 1.0 to 1.0254 at t = 127, a different pitch for each sample.
            for (int t = 0; t < 128; ++t)
                pitch.mod[t] = 1.0f + 0.0002f * static_cast<float>(t);
            e.modulation.ramp_groups[4].modulation_list[e.modulation.ramp_groups[4].modulation_count++] = &pitch;
            v.cutoff.step = (k & 1) ? 0.0002f : -0.0002f;
            e.modulation.ramp_groups[6].ramp_list[e.modulation.ramp_groups[6].ramp_count++] = &v.cutoff;
        }
    }
};

void BM_Process_OSCs(benchmark::State& state)
{
    const Scenario s = static_cast<Scenario>(state.range(0));
    Voice_Bench b(s);
    Gyrex_FX_ZS2& e = *b.engine;
    long k = 0;
    // Warm-up: first chunks set pitches and fill the filter and player states.
    for (int i = 0; i < 8; ++i)
    {
        b.prepare(s, k++);
        e.voice_engine.Process_OSCs(0, 128, true);
    }
    // Taken after the warm-up, so memory claimed by the first chunks is not counted. The counter
    // is net growth over the whole run: memory allocated and freed again does not show.
    const double heap_before = heap_bytes();
    for (auto _ : state)
    {
        // Inside the timed loop, so filling the 128-entry tables is part of the reported time in
        // the two moving scenarios.
        b.prepare(s, k++);
        e.voice_engine.Process_OSCs(0, 128, true);
        benchmark::DoNotOptimize(e.voice_engine.voice_left);
        benchmark::ClobberMemory();
    }
    state.counters["heap_growth_bytes"] = heap_bytes() - heap_before;
    // Items are samples, so items per second divided by the sample rate tells how many times
    // faster than real time the voice renders.
    state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_Process_OSCs)
    ->ArgName("scenario")
    ->Arg(kOsc1Constant)
    ->Arg(kThreeOscillatorsFiltered)
    ->Arg(kOsc1EffectMoving)
    ->Arg(kFmChainModulated)
    ->Arg(kRingModulation);
} // namespace
