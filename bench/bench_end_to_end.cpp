// The plug-in as a host runs it: processBlock of the real processor with held voices on a light
// and a heavy sound. Besides the time per block each case reports
//   rtf            audio seconds rendered per CPU second (the real-time factor; 1 = one full core),
//   core_load_pct  the share of one core the case keeps busy (100 / rtf),
//   worst_block    the slowest block measured, as a share of the block's duration,
//   allocs_block   heap allocations per block on the audio thread (0 in steady state).
// voice_cost renders a case with and without its voices in alternation and reports what each
// voice adds to a block (us_per_voice) and to a core's load (core_pct_per_voice).

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Patches.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The arguments of a case: heavy (0/1), sample rate, block size, held voices.
struct Case
{
    explicit Case(const benchmark::State& state)
        : heavy(state.range(0) != 0), rate(static_cast<double>(state.range(1))),
          block(static_cast<int>(state.range(2))), voices(static_cast<int>(state.range(3)))
    {
    }
    void patch(zendra_bench::Bench_Processor& p) const
    {
        if (heavy)
            zendra_test::patch_heavy(*p.processor.engine);
        else
            zendra_test::patch_light(*p.processor.engine);
    }

    bool heavy;
    double rate;
    int block;
    int voices;
};

void end_to_end(benchmark::State& state)
{
    const Case args(state);

    zendra_bench::Bench_Home home;
    zendra_bench::Bench_Processor p(args.rate, args.block);
    args.patch(p);
    // Held notes spread over the keyboard; one second lets attacks settle and effect lines fill.
    for (int v = 0; v < args.voices; ++v)
        p.midi.addEvent(juce::MidiMessage::noteOn(1, 36 + 3 * v, static_cast<juce::uint8>(100)), 0);
    p.run_seconds(1.0);

    double worst = 0.0, measured = 0.0;
    const int64_t allocationsBefore = zendra_bench::allocations_on_this_thread();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        p.run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        measured += seconds;
    }
    const int64_t allocations = zendra_bench::allocations_on_this_thread() - allocationsBefore;

    int sounding = 0;
    for (const Voice& v : p.processor.engine->voice_engine.voices)
        sounding += v.active ? 1 : 0;
    const double blockSeconds = args.block / args.rate;
    const double audio = static_cast<double>(state.iterations()) * blockSeconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * args.block);
    state.counters["rtf"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.counters["core_load_pct"] = 100.0 * measured / std::max(audio, 1e-12);
    state.counters["worst_block"] = worst / blockSeconds;
    state.counters["allocs_block"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["voices_on"] = sounding;
    state.SetLabel(std::string(args.heavy ? "heavy" : "light"));
}

// Marginal cost per voice: two instances of the same case, one with no voice and one with
// `voices`, rendered in alternation so both see the same machine; the difference per block is
// divided by the voice count.
void voice_cost(benchmark::State& state)
{
    const Case args(state);

    zendra_bench::Bench_Home home;
    zendra_bench::Bench_Processor idle(args.rate, args.block), busy(args.rate, args.block);
    args.patch(idle);
    args.patch(busy);
    for (int v = 0; v < args.voices; ++v)
        busy.midi.addEvent(juce::MidiMessage::noteOn(1, 36 + 3 * v, static_cast<juce::uint8>(100)), 0);
    idle.run_seconds(1.0);
    busy.run_seconds(1.0);

    double idleSeconds = 0.0, busySeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point a = Clock::now();
        idle.run();
        const Clock::time_point b = Clock::now();
        busy.run();
        const Clock::time_point c = Clock::now();
        idleSeconds += std::chrono::duration<double>(b - a).count();
        busySeconds += std::chrono::duration<double>(c - b).count();
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["us_idle_block"] = 1e6 * idleSeconds / n;
    state.counters["us_block"] = 1e6 * busySeconds / n;
    state.counters["us_per_voice"] = 1e6 * (busySeconds - idleSeconds) / n / args.voices;
    // The same per second of audio: the share of a core one voice costs.
    state.counters["core_pct_per_voice"] =
        100.0 * (busySeconds - idleSeconds) / n / args.voices / (args.block / args.rate);
    state.SetLabel(std::string(args.heavy ? "heavy" : "light"));
}

void end_to_end_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"heavy", "rate", "block", "voices"});
    for (int heavy : {0, 1})
        for (int rate : {44100, 96000})
            for (int block : {64, 512})
                for (int voices : {0, 1, 4, 8, 16})
                    b->Args({heavy, rate, block, voices});
}

void voice_cost_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"heavy", "rate", "block", "voices"});
    for (int heavy : {0, 1})
        for (int rate : {44100, 96000})
            for (int block : {64, 512})
                b->Args({heavy, rate, block, 16});
}
} // namespace

BENCHMARK(end_to_end)->Apply(end_to_end_cases)->Unit(benchmark::kMicrosecond);
// A fixed workload for instruction counts (valgrind --tool=callgrind, see README.md): the heavy
// sound idle and with 16 voices, the light one with 16, each one second of warm-up then 300
// blocks of 512 samples at 44,100 Hz.
BENCHMARK(end_to_end)
    ->Name("fixed_work")
    ->ArgNames({"heavy", "rate", "block", "voices"})
    ->Args({1, 44100, 512, 0})
    ->Args({1, 44100, 512, 16})
    ->Args({0, 44100, 512, 16})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(voice_cost)->Apply(voice_cost_cases)->Unit(benchmark::kMicrosecond);
