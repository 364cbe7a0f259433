// Costs that come in one piece rather than per sample:
//   deferred_preset_load  the 128-sample chunk in which a preset chosen in the editor is loaded
//                         on the audio thread (after its fade-out), with 8 voices held;
//   state_save            getStateInformation of the heavy sound (host thread);
//   state_restore         setStateInformation of that image (host thread).
// Each reports its time also as a share of a 128-sample chunk and of a 512-sample block at
// 44,100 Hz (chunk_share, block512_share): above 1 the call cannot fit into one block.
// voice_chunk_per_sync_model: one held voice with all three oscillators and the coupling of
// model 0..8, every effect off, through the processor in blocks of 128 (one chunk per block).

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Patches.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double kChunkSeconds = 128.0 / 44100.0;
constexpr double kBlockSeconds = 512.0 / 44100.0;

void shares(benchmark::State& state, double seconds)
{
    state.counters["chunk_share"] = seconds / kChunkSeconds;
    state.counters["block512_share"] = seconds / kBlockSeconds;
}

void hold_voices(zendra_bench::Bench_Processor& p, int voices)
{
    for (int v = 0; v < voices; ++v)
        p.midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, static_cast<juce::uint8>(100)), 0);
}

void deferred_preset_load(benchmark::State& state)
{
    zendra_bench::Bench_Home home;
    zendra_bench::Bench_Processor p(44100.0, 128);
    Gyrex_FX_ZS2& e = *p.processor.engine;
    zendra_test::patch_heavy(e);
    hold_voices(p, 8);
    p.run_seconds(0.5);
    const std::string path = std::string(e.data_folder.presets_folder_path) + "Bass Acoustic" + "/" + "Cubic Bass.zdr";
    double total = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        e.preset_store.Request_Deferred_Preset_Load(path.c_str(), false);
        // The fade-out chunks before the load are not counted; the chunk that loads is.
        double seconds = 0.0;
        for (int guard = 0; guard < 64 && e.preset_store.pending_load; ++guard)
        {
            const Clock::time_point start = Clock::now();
            p.run();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
        total += seconds;
        worst = std::max(worst, seconds);
        state.PauseTiming();
        zendra_test::patch_heavy(e);
        hold_voices(p, 8);
        p.run_seconds(0.05);
        state.ResumeTiming();
    }
    shares(state, total / static_cast<double>(std::max<int64_t>(1, state.iterations())));
    state.counters["worst_chunk_share"] = worst / kChunkSeconds;
}

// The heavy sound in a processor at 44,100 Hz after one block of 512: what the host saves and restores.
struct Saved_Sound
{
    Saved_Sound()
    {
        zendra_test::patch_heavy(*p.processor.engine);
        p.run();
    }

    zendra_bench::Bench_Home home;
    zendra_bench::Bench_Processor p{44100.0, 512};
};

// Times `call` once an iteration (the benchmarks use manual time), runs `after` untimed, and
// reports the mean time as shares.
template <typename Call, typename After> void time_each(benchmark::State& state, Call&& call, After&& after)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        call();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        after();
    }
    shares(state, total / static_cast<double>(std::max<int64_t>(1, state.iterations())));
}

void state_save(benchmark::State& state)
{
    Saved_Sound sound;
    juce::MemoryBlock image;
    time_each(
        state, [&] { sound.p.processor.getStateInformation(image); }, [] {});
    state.counters["image_bytes"] = static_cast<double>(image.getSize());
}

void state_restore(benchmark::State& state)
{
    Saved_Sound sound;
    juce::MemoryBlock image;
    sound.p.processor.getStateInformation(image);
    time_each(
        state, [&] { sound.p.processor.setStateInformation(image.getData(), static_cast<int>(image.getSize())); },
        [&]
        {
            state.PauseTiming();
            sound.p.run(); // the pump hands over what the restore posted
            state.ResumeTiming();
        });
}

void voice_chunk_per_sync_model(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    zendra_bench::Bench_Home home;
    zendra_bench::Bench_Processor p(44100.0, 128);
    Gyrex_FX_ZS2& e = *p.processor.engine;
    zendra_test::patch_heavy(e);
    for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                  Effects_Chain::kReverbSwitch})
        e.host_mirror.control_value[c] = e.host_mirror.control_previous[c] = 0.0f;
    // The model's band of the sync-type knob, at its middle.
    e.host_mirror.knob_value[56] = e.host_mirror.knob_previous[56] = (static_cast<float>(model) + 0.5f) / 9.0f;
    hold_voices(p, 1);
    p.run_seconds(0.5);
    for (auto _ : state)
        p.run();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 128);
}
} // namespace

BENCHMARK(deferred_preset_load)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(state_save)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(state_restore)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(voice_chunk_per_sync_model)->ArgName("model")->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
