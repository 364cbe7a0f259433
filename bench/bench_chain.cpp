// Cost of the engine's master chain and output meters per 128-sample stereo chunk: every section
// on (the worst case of each chunk), and every section off (the mix alone).

#include "bench/bench_home.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/OwnedEngine.h"
#include "formats/options_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr long chunk = kChunkSize;

struct Chain_Bench
{
    explicit Chain_Bench(double rate, bool sectionsOn, float multiEffectType)
    {
        engine->Set_Sample_Rate(rate);
        const float on = sectionsOn ? 1.0f : 0.0f;
        for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                      Effects_Chain::kReverbSwitch})
            engine->host_mirror.control_value[c] = on;
        const float knobs[][2] = {{60, 0.5f}, {61, 0.7f}, {62, 0.0f}, {63, 0.2f}, {64, 0.6f},
                                  {65, 1.0f}, {67, 0.5f}, {68, 0.7f}, {69, 0.5f}, {72, 0.7f}};
        for (const auto& k : knobs)
            engine->host_mirror.knob_value[static_cast<int>(k[0])] = k[1];
        engine->host_mirror.knob_value[66] = multiEffectType;
        // Silent chunks let the effect and mix records settle on the knobs.
        float* out[2] = {left, right};
        for (int k = 0; k < 64; ++k)
            engine->voice_engine.process_Less_Than_32(out, 0, chunk);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        for (float& s : source)
            s = u(rng);
        delete_all_command_posts(*engine->poster.posts);
    }

    void run_chunk()
    {
        std::copy(source.begin() + position, source.begin() + position + chunk, left);
        std::copy(source.begin() + position, source.begin() + position + chunk, right);
        position = (position + chunk) % (static_cast<long>(source.size()) - chunk);
        float* out[2] = {left, right};
        engine->chain.Master_Chain(out, 0, chunk);
        engine->chain.Output_Peak_Meters(out, 0, chunk);
        benchmark::DoNotOptimize(left[0]);
        delete_all_command_posts(*engine->poster.posts);
    }

    zendra_bench::Bench_Home home; // before the engine looks for its folder
    zendra_test::OwnedEngine engine;
    std::vector<float> source = std::vector<float>(44100);
    long position = 0;
    float left[chunk] = {};
    float right[chunk] = {};
};

void run(benchmark::State& state, double rate, bool on, float type)
{
    Chain_Bench bench(rate, on, type);
    for (auto _ : state)
        bench.run_chunk();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * chunk);
}
} // namespace

// Tube, phaser, delay, reverb and the mix at 44,100 Hz.
static void BM_MasterChainPhaserAllOn(benchmark::State& state)
{
    run(state, 44100.0, true, 0.0f);
}
BENCHMARK(BM_MasterChainPhaserAllOn);

// The user chorus (the longest multi-effect line) at 192,000 Hz.
static void BM_MasterChainChorusAllOn192k(benchmark::State& state)
{
    run(state, 192000.0, true, 1.0f);
}
BENCHMARK(BM_MasterChainChorusAllOn192k);

// Every section off: copy of the dry side and the constant mix.
static void BM_MasterChainSectionsOff(benchmark::State& state)
{
    run(state, 44100.0, false, 0.0f);
}
BENCHMARK(BM_MasterChainSectionsOff);
