#include "fuzz/support/fuzz_engine.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/block_entry.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace zendra_fuzz
{
namespace
{
constexpr int kBlock = 128;
// 80 dB above full scale: no setting of the knobs reaches this; a value this large is a runaway
// (a gain or a feedback without bound), not a loud sound.
constexpr float kRunaway = 1.0e4f;

void play_block(Gyrex_FX_ZS2& engine, const uint8_t* midi, int midiSize)
{
    static float left[kBlock];
    static float right[kBlock];
    float* out[2] = {left, right};
    Host_Block_Input input;
    input.samples = kBlock;
    const juce::ScopedNoDenormals no_denormals;
    engine.begin_block(input);
    engine.begin_events();
    if (midi != nullptr) engine.midi_event(midi, midiSize, 0);
    engine.render(out, kBlock, false);
    engine.end_block();
    for (int i = 0; i < kBlock; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]) || std::fabs(left[i]) > kRunaway ||
            std::fabs(right[i]) > kRunaway)
        {
            std::fprintf(stderr, "sample %d: %g %g\n", i, static_cast<double>(left[i]), static_cast<double>(right[i]));
            finding("the engine's output is not a number or runs away");
        }
}
} // namespace

Gyrex_FX_ZS2& fuzz_engine()
{
    // Kept for the whole process (reachable, so no leak report).
    static std::vector<VARN_HOST_PARAM*>* params = new std::vector<VARN_HOST_PARAM*>();
    static Gyrex_FX_ZS2* engine = []
    {
        sandbox_home();
        auto* e = new Gyrex_FX_ZS2(params, nullptr, nullptr);
        e->Set_Sample_Rate(44100.0);
        e->file_jobs.file_jobs_synchronous = true;
        drop_posts(*e);
        return e;
    }();
    return *engine;
}

void play_and_check(Gyrex_FX_ZS2& engine, int note)
{
    const uint8_t on[3] = {0x90, static_cast<uint8_t>(note & 0x7f), 100};
    const uint8_t off[3] = {0x80, static_cast<uint8_t>(note & 0x7f), 0};
    play_block(engine, on, 3);
    play_block(engine, nullptr, 0);
    play_block(engine, off, 3);
    drop_posts(engine);
}

void drop_posts(Gyrex_FX_ZS2& engine)
{
    std::vector<COMMAND_POST*> posts;
    engine.poster.fill_all_posts(&posts);
    delete_all_command_posts(posts);
}
} // namespace zendra_fuzz
