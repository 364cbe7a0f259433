// Resampler block calls at several pitches and call lengths, the FM sub-block pattern (pitch change
// before every call), phase resets, and the mip-map build that a preset load runs 64 times.

#include "bench/bench_home.h"
#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{

constexpr long cycle_len = 1024;

std::vector<float> falling_saw()
{
    std::vector<float> c(static_cast<size_t>(cycle_len));
    for (long i = 0; i < cycle_len; ++i)
        c[size_t(i)] = 1.0f - 2.0f * float(i) / float(cycle_len);
    return c;
}

using zendra_bench::heap_bytes;

struct Player
{
    rspl::InterpPack interp;
    rspl::MipMapFlt mip_map;
    rspl::ResamplerFlt resampler;

    Player()
    {
        const std::vector<float> cycle = falling_saw();
        mip_map.init_sample(cycle_len, 12, 12, 12);
        mip_map.fill_sample(cycle.data(), cycle_len);
        resampler.set_interp(interp);
        resampler.set_sample(mip_map);
        resampler.clear_buffers();
        resampler.set_pitch(0);
    }
};

long pitch_from_arg(int64_t hundredths_of_octave)
{
    return long(hundredths_of_octave) * rspl::ResamplerFlt::PITCH_PER_OCTAVE / 100;
}

// Args: pitch in 1/100 octave, call length in samples.
void BM_rspl_interpolate_block(benchmark::State& state)
{
    Player p;
    p.resampler.set_pitch(pitch_from_arg(state.range(0)));
    const long n = long(state.range(1));
    std::vector<float> out(static_cast<size_t>(n));
    const double heap_before = heap_bytes();
    for (auto _ : state)
    {
        p.resampler.interpolate_block(out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["heap_growth_bytes"] = heap_bytes() - heap_before;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
// -3 octaves, 0, +0.95 (inside a level blend), +5 octaves, +8.19 (MIDI note 127 at 44.1 kHz).
BENCHMARK(BM_rspl_interpolate_block)
    ->ArgNames({"pitch_cents_oct", "len"})
    ->ArgsProduct({{-300, 0, 95, 500, 819}, {1, 4, 16, 128}});

// FM sub-blocks: a new pitch before every call of `len` samples, 128 samples per chunk.
void BM_rspl_fm_sub_blocks(benchmark::State& state)
{
    Player p;
    const long n = long(state.range(0));
    std::vector<float> out(128);
    long k = 0;
    for (auto _ : state)
    {
        for (long done = 0; done < 128; done += n)
        {
            const long pitch = 2 * rspl::ResamplerFlt::PITCH_PER_OCTAVE + ((k * 7919) % 60000) - 30000;
            ++k;
            p.resampler.set_pitch(pitch);
            p.resampler.interpolate_block(out.data() + done, std::min<long>(n, 128 - done));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_rspl_fm_sub_blocks)->ArgName("len")->Arg(4)->Arg(16);

// Note-start phase reset (refills the 47-pair look-ahead).
void BM_rspl_set_playback_pos(benchmark::State& state)
{
    Player p;
    p.resampler.set_pitch(3 * rspl::ResamplerFlt::PITCH_PER_OCTAVE);
    long pos = 0;
    for (auto _ : state)
    {
        p.resampler.set_playback_pos(pos);
        pos = (pos + 97) & (cycle_len - 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_rspl_set_playback_pos);

// One player rebuild's DSP part on a preset load (a load that changes an analog defect level rebuilds 64 per
// oscillator, on the file thread).
void BM_rspl_fill_sample(benchmark::State& state)
{
    rspl::MipMapFlt mm;
    mm.init_sample(cycle_len, 12, 12, 12);
    const std::vector<float> cycle = falling_saw();
    const double heap_before = heap_bytes();
    for (auto _ : state)
    {
        mm.fill_sample(cycle.data(), cycle_len);
        benchmark::ClobberMemory();
    }
    state.counters["heap_growth_bytes"] = heap_bytes() - heap_before;
}
BENCHMARK(BM_rspl_fill_sample)->Unit(benchmark::kMicrosecond);

// The import worker's per-period job: a 3 x 2,500-sample one-shot, 24 levels, 3,072 outputs.
void BM_rspl_import_period(benchmark::State& state)
{
    const long period = 2500;
    std::vector<float> buffer(static_cast<size_t>(3 * period));
    for (long i = 0; i < 3 * period; ++i)
        buffer[size_t(i)] = float(std::sin(6.283185307179586 * double(i % period) / double(period)));
    float impulse[41];
    rspl::MipMapFlt::make_halfband_impulse(impulse, 41);
    std::vector<float> out(3072);
    for (auto _ : state)
    {
        rspl::InterpPack interp;
        rspl::MipMapFlt mm;
        mm.init_sample(3 * period, 80, 80, 24, impulse, 41);
        mm.fill_sample(buffer.data(), 3 * period);
        rspl::ResamplerFlt r;
        r.set_interp(interp);
        r.set_sample(mm);
        r.set_pitch(std::lround(std::log2(double(period) / 1024.0) * 65536.0));
        r.set_playback_pos(0);
        r.interpolate_block(out.data(), 3072);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_rspl_import_period)->Unit(benchmark::kMicrosecond);

} // namespace
