// How long the audio thread can stall while the message thread (or the host's thread) works on
// the same instance. The heavy sound plays 16 voices at 44,100 Hz on a host-like audio thread:
// blocks of 128 samples paced at their real period (2.90 ms), each under the processor's callback
// lock as the plug-in wrappers take it; a block's time runs from the moment it asks for the lock
// to the end of processBlock, so any wait for the lock counts.
//
//   handoff_steady            nothing else happens: the steady block cost beside the others
//                             (mean_block_us, the mean block of the windows);
//   handoff_editor_open       the editor is created, ticked ten times (5 ms apart, as its timer
//                             does) and deleted again (framework:1 through createEditorIfNeeded,
//                             as a host opens it, under the framework's editor lock; framework:0
//                             through createEditor);
//   handoff_preset_load       a preset chosen in the editor (command 633 through the editor-to-
//                             engine ring) that changes the OSC 2 and OSC 3 analog-defect level;
//   handoff_preset_save       a preset saved from the editor (command 636 through the ring);
//   handoff_state_save        getStateInformation on the host's thread;
//   handoff_state_restore     setStateInformation of that image;
//   handoff_rescan            a folder rescan (command 635 through the ring).
// frames:8191 gives the loaded presets and the state the largest frame set; frames:0 keeps the
// sound's own.
//
// Counters: worst_block_us, the slowest block in any of the windows (the manual time is the
// slowest block of each window), worst_block_share, that over the block's period (1.0 = a
// dropout), and worst_lock_wait_us, the longest a block waited for the callback lock in them. lock_hold_us: the longest
// single stretch for which the message-thread call held the callback lock (measured with the audio thread idle, by a
// thread that probes the lock with tryEnter and times each stretch during which the probe failed), so a block can never
// wait longer than that for it.

#include "bench/bench_support.h"
#include "engine/command_codes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/preset_image.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Patches.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100.0;
constexpr int kBlock = 128;
constexpr int kVoices = 16;
constexpr double kBlockSeconds = kBlock / kRate;

double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void pause_for(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The host's audio thread: paced blocks under the callback lock, the worst one of each window.
class Host_Audio_Thread
{
public:
    explicit Host_Audio_Thread(zendra_bench::Bench_Processor& processor) : p(processor), thread([this] { run(); }) {}
    ~Host_Audio_Thread()
    {
        running = false;
        thread.join();
    }
    Host_Audio_Thread(const Host_Audio_Thread&) = delete;
    Host_Audio_Thread& operator=(const Host_Audio_Thread&) = delete;

    void begin_window()
    {
        worst_ns = 0;
        worst_wait_ns = 0;
        total_ns = 0;
        window_blocks = 0;
        measuring = true;
    }
    // Mean block time of the last window.
    double mean_seconds() const
    {
        return window_blocks > 0 ? static_cast<double>(total_ns.load()) * 1e-9 / static_cast<double>(window_blocks)
                                 : 0.0;
    }
    double end_window()
    {
        measuring = false;
        return static_cast<double>(worst_ns.load()) * 1e-9;
    }
    // The longest wait for the callback lock of the last window.
    double worst_wait_seconds() const { return static_cast<double>(worst_wait_ns.load()) * 1e-9; }
    // Idles the thread (it takes no lock while idle) and returns once no block is running.
    void set_idle(bool idle)
    {
        idle_requested = idle;
        while (idle && !idling)
            std::this_thread::yield();
    }
    // The 16 notes again at the next block (a preset load or a state restore silences them).
    void retrigger() { retrigger_requested = true; }
    int64_t blocks() const { return block_count.load(); }

private:
    void run()
    {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlockSeconds));
        Clock::time_point next = Clock::now();
        while (running)
        {
            if (idle_requested)
            {
                idling = true;
                pause_for(0.0005);
                next = Clock::now();
                continue;
            }
            idling = false;
            std::this_thread::sleep_until(next);
            next += period;
            if (Clock::now() > next) next = Clock::now(); // fell behind: no catch-up burst
            const Clock::time_point start = Clock::now();
            Clock::time_point locked;
            {
                const juce::ScopedLock lock(p.processor.getCallbackLock());
                locked = Clock::now();
                if (retrigger_requested.exchange(false))
                    for (int v = 0; v < kVoices; ++v)
                        p.midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, static_cast<juce::uint8>(100)), 0);
                p.processor.processBlock(p.buffer, p.midi);
                p.midi.clear();
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            if (measuring)
            {
                const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(locked - start).count();
                if (wait > worst_wait_ns) worst_wait_ns = wait;
                if (ns > worst_ns) worst_ns = ns;
                total_ns += ns;
                ++window_blocks;
            }
            ++block_count;
        }
        idling = true;
    }

    zendra_bench::Bench_Processor& p;
    std::atomic<bool> running{true};
    std::atomic<bool> idle_requested{false};
    std::atomic<bool> idling{false};
    std::atomic<bool> measuring{false};
    std::atomic<bool> retrigger_requested{false};
    std::atomic<int64_t> worst_ns{0};
    std::atomic<int64_t> worst_wait_ns{0};
    std::atomic<int64_t> total_ns{0};
    std::atomic<int64_t> window_blocks{0};
    std::atomic<int64_t> block_count{0};
    std::thread thread;
};

// Probes the callback lock from a third thread; the longest stretch in which the probe found it
// taken, from the last free probe to the next one.
class Lock_Probe
{
public:
    explicit Lock_Probe(const juce::CriticalSection& callbackLock) : lock(callbackLock), thread([this] { run(); })
    {
        while (!probing)
            std::this_thread::yield();
    }
    double stop()
    {
        running = false;
        thread.join();
        return longest;
    }

private:
    void run()
    {
        Clock::time_point lastFree = Clock::now();
        bool sawTaken = false;
        while (running)
        {
            probing = true;
            if (lock.tryEnter())
            {
                lock.exit();
                const Clock::time_point now = Clock::now();
                if (sawTaken) longest = std::max(longest, seconds_between(lastFree, now));
                lastFree = now;
                sawTaken = false;
            }
            else
                sawTaken = true;
        }
    }

    const juce::CriticalSection& lock;
    std::atomic<bool> running{true};
    std::atomic<bool> probing{false};
    double longest = 0.0;
    std::thread thread;
};

// A record from the editor to the engine, pushed into the ring as the editor's timer pushes its
// posts (this thread is the ring's only producer while no editor is open). It comes from the
// editor's pool, as the editor's records do, so the audio thread gives it back without a free.
void post_to_engine(ZendraSynthAudioProcessor& processor, int code, int i1, const std::string& text)
{
    POST_COMMAND poster;
    poster.set_pool(&processor.editor_post_pool);
    char* copy = text.empty() ? nullptr : poster.new_post_text(text.c_str(), text.size(), text.size() + 1);
    poster.POST(false, code, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, i1, 0, 0, nullptr, copy, nullptr);
    std::vector<COMMAND_POST*> posts;
    poster.fill_all_posts(&posts);
    processor.editor_to_engine_ring.push(posts);
}

// The engine's sound as a preset file, with the analog-defect level `defect` (0..200) on OSC 2 and
// OSC 3 and, when `frames` is above 0, that many frames of a moving wave.
void write_preset(Gyrex_FX_ZS2& e, const std::string& path, int defect, int frames)
{
    const int keep2 = e.settings.options[35].int_value, keep3 = e.settings.options[36].int_value;
    e.settings.options[35].int_value = e.settings.options[36].int_value = defect;
    auto image = std::make_unique<Preset_Image>();
    e.preset_store.Fill_Preset_Image(*image, true);
    e.settings.options[35].int_value = keep2;
    e.settings.options[36].int_value = keep3;
    if (frames > 0)
    {
        image->frame_count = frames;
        image->frames.assign(static_cast<size_t>(frames) * kPresetFrameSize, 0.0f);
        for (size_t i = 0; i < image->frames.size(); ++i)
            image->frames[i] = std::sin(0.0061f * static_cast<float>(i % kPresetFrameSize) *
                                        (1.0f + static_cast<float>(i / kPresetFrameSize) * 1e-3f));
    }
    const std::vector<uint8_t> bytes = encode_preset_image(*image);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One instance playing the heavy sound with 16 held voices on a host audio thread.
struct Handoff_Rig
{
    explicit Handoff_Rig(int frames) : p(kRate, kBlock)
    {
        Gyrex_FX_ZS2& e = *p.processor.engine;
        zendra_test::patch_heavy(e);
        if (frames > 0)
        {
            // The frame set arrives as a user's preset brings it: loaded, then played.
            const std::string big = home.path + "/frames.zdr";
            write_preset(e, big, 0, frames);
            post_to_engine(p.processor, cmd::LoadPreset, -1, big);
            p.run_seconds(1.0);
            zendra_test::patch_heavy(e);
        }
        preset_defect = home.path + "/defect-high.zdr";
        preset_plain = home.path + "/defect-none.zdr";
        write_preset(e, preset_defect, 150, frames);
        write_preset(e, preset_plain, 0, frames);
        for (int v = 0; v < kVoices; ++v)
            p.midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, static_cast<juce::uint8>(100)), 0);
        p.run_seconds(0.5);
        audio = std::make_unique<Host_Audio_Thread>(p);
        pause_for(0.2);
    }
    ~Handoff_Rig() { audio.reset(); }

    // Runs `work` on this thread inside a window that stays open `after` seconds longer; returns
    // the worst block of the window.
    double window(const std::function<void()>& work, double after)
    {
        audio->begin_window();
        work();
        pause_for(after);
        return audio->end_window();
    }
    // The longest single hold of the callback lock by `work`, with the audio thread idle.
    double lock_hold(const std::function<void()>& work)
    {
        audio->set_idle(true);
        Lock_Probe probe(p.processor.getCallbackLock());
        work();
        const double held = probe.stop();
        audio->set_idle(false);
        return held;
    }
    // Restarts the notes and lets them sound before the next window.
    void replay()
    {
        audio->retrigger();
        pause_for(0.1);
    }

    zendra_bench::Bench_Home home;
    juce::ScopedJuceInitialiser_GUI runtime;
    zendra_bench::Bench_Processor p;
    std::unique_ptr<Host_Audio_Thread> audio;
    std::string preset_defect, preset_plain;
};

void report(benchmark::State& state, double worst, double hold)
{
    state.counters["worst_block_us"] = worst * 1e6;
    state.counters["worst_block_share"] = worst / kBlockSeconds;
    if (hold >= 0.0) state.counters["lock_hold_us"] = hold * 1e6;
}

// The common loop: each iteration runs `work` in a window that stays open `after` seconds longer
// (the manual time is the window's worst block); with `hold` it runs `work` once more with the
// audio thread idle to time its hold of the callback lock, with `replay` the notes restart.
struct Call_Plan
{
    double after;
    bool hold;
    bool replay;
};

void measure_calls(benchmark::State& state, Handoff_Rig& rig, const std::function<void()>& work, Call_Plan plan)
{
    double worst = 0.0, mean = 0.0, held = plan.hold ? 0.0 : -1.0, wait = 0.0;
    for (auto _ : state)
    {
        const double w = rig.window(work, plan.after);
        state.SetIterationTime(w);
        worst = std::max(worst, w);
        wait = std::max(wait, rig.audio->worst_wait_seconds());
        mean += rig.audio->mean_seconds();
        state.PauseTiming();
        if (plan.hold) held = std::max(held, rig.lock_hold(work));
        if (plan.replay) rig.replay();
        state.ResumeTiming();
    }
    report(state, worst, held);
    state.counters["worst_lock_wait_us"] = wait * 1e6;
    state.counters["mean_block_us"] = mean / static_cast<double>(std::max<int64_t>(1, state.iterations())) * 1e6;
}

void handoff_steady(benchmark::State& state)
{
    Handoff_Rig rig(0);
    measure_calls(state, rig, [] {}, {0.2, false, false});
}

// Stops the benchmark with a message when the audio thread makes no progress: with the editor
// lock taken around createEditor and the callback lock around each block, the two threads can
// wait for each other for ever.
class Stall_Watchdog
{
public:
    explicit Stall_Watchdog(const Host_Audio_Thread& audio)
        : thread(
              [this, &audio]
              {
                  int64_t seen = audio.blocks();
                  for (int quiet = 0; running; pause_for(0.1))
                  {
                      const int64_t now = audio.blocks();
                      quiet = now == seen ? quiet + 1 : 0;
                      seen = now;
                      if (quiet >= 30)
                      {
                          std::fprintf(stderr, "handoff_editor_open: no audio block for 3 s: the audio thread and the "
                                               "editor open wait for each other (lock-order inversion)\n");
                          std::fflush(stderr);
                          std::_Exit(3);
                      }
                  }
              })
    {
    }
    ~Stall_Watchdog()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running{true};
    std::thread thread;
};

void handoff_editor_open(benchmark::State& state)
{
    const bool viaFramework = state.range(0) != 0;
    Handoff_Rig rig(static_cast<int>(state.range(1)));
    Stall_Watchdog watchdog(*rig.audio);
    ZendraSynthAudioProcessor& processor = rig.p.processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    auto open = [&]
    {
        editor.reset(viaFramework ? processor.createEditorIfNeeded() : processor.createEditor());
        for (int tick = 0; tick < 10; ++tick)
        {
            pause_for(0.005);
            if (auto* timer = dynamic_cast<juce::Timer*>(editor.get())) timer->timerCallback();
        }
    };
    auto close = [&] { editor.reset(); };
    double worst = 0.0, worstClose = 0.0, hold = 0.0, wait = 0.0;
    for (auto _ : state)
    {
        const double w = rig.window(open, 0.05);
        wait = std::max(wait, rig.audio->worst_wait_seconds());
        worstClose = std::max(worstClose, rig.window(close, 0.05));
        state.SetIterationTime(w);
        worst = std::max(worst, w);
        state.PauseTiming();
        hold = std::max(hold, rig.lock_hold(open));
        hold = std::max(hold, rig.lock_hold(close));
        state.ResumeTiming();
    }
    report(state, worst, hold);
    state.counters["worst_close_block_us"] = worstClose * 1e6;
    state.counters["worst_lock_wait_us"] = wait * 1e6;
}

void handoff_preset_load(benchmark::State& state)
{
    Handoff_Rig rig(static_cast<int>(state.range(0)));
    bool high = true; // the level alternates, so every load changes it
    auto load = [&]
    {
        post_to_engine(rig.p.processor, cmd::LoadPreset, -1, high ? rig.preset_defect : rig.preset_plain);
        high = !high;
    };
    measure_calls(state, rig, load, {0.4, false, true});
}

// A preset saved from the editor (command 636): the sound is copied on the audio thread, its
// frames and the file on the file thread.
void handoff_preset_save(benchmark::State& state)
{
    Handoff_Rig rig(static_cast<int>(state.range(0)));
    const std::string path = rig.home.path + "/saved.zdr";
    measure_calls(state, rig, [&] { post_to_engine(rig.p.processor, cmd::SavePreset, 0, path); }, {0.2, false, false});
}

void handoff_state_save(benchmark::State& state)
{
    Handoff_Rig rig(static_cast<int>(state.range(0)));
    juce::MemoryBlock image;
    measure_calls(state, rig, [&] { rig.p.processor.getStateInformation(image); }, {0.05, true, false});
    state.counters["image_bytes"] = static_cast<double>(image.getSize());
}

void handoff_state_restore(benchmark::State& state)
{
    Handoff_Rig rig(static_cast<int>(state.range(0)));
    juce::MemoryBlock image;
    rig.p.processor.getStateInformation(image); // the host's thread may call it during playback
    auto restore = [&] { rig.p.processor.setStateInformation(image.getData(), static_cast<int>(image.getSize())); };
    measure_calls(state, rig, restore, {0.4, true, true});
}

void handoff_rescan(benchmark::State& state)
{
    Handoff_Rig rig(static_cast<int>(state.range(0)));
    measure_calls(state, rig, [&] { post_to_engine(rig.p.processor, cmd::RescanPresets, 0, {}); }, {0.1, false, false});
}

// The sound's own frame set and the largest one, timed by the worst block of each window.
void over_frame_sets(benchmark::internal::Benchmark* b)
{
    b->ArgName("frames")->Arg(0)->Arg(8191)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
} // namespace

BENCHMARK(handoff_steady)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK(handoff_editor_open)
    ->ArgNames({"framework", "frames"})
    ->ArgsProduct({{0, 1}, {0, 8191}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK(handoff_preset_load)->Apply(over_frame_sets)->Iterations(10);
BENCHMARK(handoff_preset_save)->Apply(over_frame_sets)->Iterations(10);
BENCHMARK(handoff_state_save)->Apply(over_frame_sets)->Iterations(10);
BENCHMARK(handoff_state_restore)->Apply(over_frame_sets)->Iterations(10);
BENCHMARK(handoff_rescan)->Apply(over_frame_sets)->Iterations(20);
