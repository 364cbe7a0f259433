// Cost of each filter and master effect per 128-sample chunk, one channel, with a noise input.

#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "dsp/FilterInt.h"
#include "dsp/flanger.h"
#include "dsp/Phaser.h"
#include "dsp/reverb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr long chunk = 128;
const float zero_mod = 0.0f;

// A second of noise, read chunk by chunk so every iteration filters fresh material.
class Source
{
public:
    Source() : samples(44032)
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        for (float& s : samples)
            s = u(rng);
    }

    void next(float* out)
    {
        std::copy(samples.begin() + static_cast<long>(offset), samples.begin() + static_cast<long>(offset) + chunk,
                  out);
        offset = (offset + chunk) % samples.size();
    }

private:
    std::vector<float> samples;
    size_t offset = 0;
};

void finish(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * chunk);
}

// Runs `process(buf)` on a fresh chunk of noise every iteration.
template <typename Process> void run_chunks(benchmark::State& state, Process&& process)
{
    Source src;
    float buf[chunk];
    for (auto _ : state)
    {
        src.next(buf);
        process(buf);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    finish(state);
}
} // namespace

// The voice path while the cutoff moves: coefficients every 4 samples, one output.
static void BM_FilterModulatedCutoff(benchmark::State& state)
{
    FilterInt filt;
    float cutoff = 0.2f, step = 0.0005f;
    run_chunks(state,
               [&](float* buf)
               {
                   for (long i = 0; i < chunk; i += 4)
                   {
                       cutoff += step;
                       if (cutoff > 0.9f || cutoff < 0.1f) step = -step;
                       filt.Set(cutoff, 0.7f, 44100.0f, 2, false);
                       filt.filter(buf + i, 1.0f, &zero_mod, 0, 0.0f, &zero_mod, 0, 0.0f, &zero_mod, 0, 4);
                   }
               });
}
BENCHMARK(BM_FilterModulatedCutoff);

static void BM_FilterStaticCutoff(benchmark::State& state)
{
    FilterInt filt;
    run_chunks(state,
               [&](float* buf)
               {
                   filt.Set(0.5f, 0.7f, 44100.0f, 2, false);
                   filt.filter(buf, 1.0f, &zero_mod, 0, 0.0f, &zero_mod, 0, 0.0f, &zero_mod, 0, chunk);
               });
}
BENCHMARK(BM_FilterStaticCutoff);

// Arg: cabinet mix in percent (0 low section only, 50 both sections).
static void BM_Tube(benchmark::State& state)
{
    distortion tube;
    const float mix = static_cast<float>(state.range(0)) * 0.01f;
    run_chunks(state, [&](float* buf) { tube.filter(buf, 0.6f, &zero_mod, 0, chunk, mix, 5000.0, 5000.0); });
}
BENCHMARK(BM_Tube)->Arg(0)->Arg(50);

static void BM_Phaser(benchmark::State& state)
{
    Phaser phaser(350.0f, 3550.0f);
    run_chunks(state, [&](float* buf)
               { phaser.filter(buf, 0.3f, &zero_mod, 0, 1.0f, &zero_mod, 0, 1.0f, &zero_mod, 0, chunk); });
}
BENCHMARK(BM_Phaser);

// Arg 0: flanger (depth 0.1, polarity +1); arg 1: chorus (depth 0.8, polarity -1).
static void BM_FlangerChorus(benchmark::State& state)
{
    auto fx = std::make_unique<flanger>();
    const bool chorus = state.range(0) == 1;
    const float depth = chorus ? 0.8f : 0.1f, polarity = chorus ? -1.0f : 1.0f;
    // A per-sample position sweep, as an LFO send would give.
    float sweep[chunk];
    for (long i = 0; i < chunk; ++i)
        sweep[i] = 0.2f * static_cast<float>(i) / chunk;
    run_chunks(state, [&](float* buf)
               { fx->filter(buf, 0.3f, sweep, 1, 0.6f, &zero_mod, 0, 1.0f, &zero_mod, 0, depth, polarity, chunk); });
}
BENCHMARK(BM_FlangerChorus)->Arg(0)->Arg(1);

// Arg: delay type 0 (plain), 1 (echo filter), 5 (echo filter and saturated feedback).
static void BM_Delay(benchmark::State& state)
{
    auto line = std::make_unique<cwaveguide>();
    const delay_type_settings type = delay_type_settings_for(static_cast<int>(state.range(0)), delay_user_options{});
    const double period = 60.0 / 120.0 * 44100.0 * 4.0;
    bool restart = false;
    run_chunks(state,
               [&](float* buf)
               {
                   line->filter(buf, 0.2f, &zero_mod, 0, 0.5f, &zero_mod, 0, 0.6f, &zero_mod, 0, type.preDistortion,
                                type.postGain, type.filterFrequency, type.filterType, delay_smooth_speed(0), period,
                                &restart, chunk);
               });
}
BENCHMARK(BM_Delay)->Arg(0)->Arg(1)->Arg(5);

static void BM_Reverb(benchmark::State& state)
{
    auto rv = std::make_unique<reverb>(44100.0, 0.72, 12.0);
    run_chunks(state, [&](float* buf) { rv->filter(buf, 0.5f, &zero_mod, 0, 0.5f, 0.0f, chunk); });
}
BENCHMARK(BM_Reverb);
