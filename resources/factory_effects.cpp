#include "resources/factory_effects.h"

#include "formats/option_file_format.h"
#include "formats/format_sizes.h"
#include "formats/options_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Knob values that select an entry of an n-entry table (delay types: 8, multi-effect types: 24).
float pick(int entry, int entries)
{
    return (static_cast<float>(entry) + 0.5f) / static_cast<float>(entries);
}

// Multi-effect types: phasers 0..6, flangers 8..14, choruses 16..22 (the user settings between).
constexpr int kPhaser = 0, kFlanger = 8, kChorus = 16;
// Delay types.
constexpr int kSimpleDelay = 0, kStereoLowPass = 1, kPingPong = 2, kPingPongLowPass = 3, kPingPongHighPass = 4,
              kCruncher = 6;
// LFO E's first destination in the old numbering of version-1 files: 24 the multi-effect
// position, 27 the delay time.
constexpr float kOldMultiFxPosition = 24.0f;
constexpr float kOldDelayTime = 27.0f;

void multi_fx(Effect_Preset_File& p, float level, int type, float position, float feedback)
{
    p.header[kEfxMultiFxFirst + 0] = level;
    p.header[kEfxMultiFxFirst + 1] = pick(type, 24);
    p.header[kEfxMultiFxFirst + 2] = position;
    p.header[kEfxMultiFxFirst + 3] = feedback;
    p.header[kEfxMultiFxOn] = 1.0f;
}

void delay(Effect_Preset_File& p, float level, int type, float time, float feedback)
{
    p.header[kEfxDelayFirst + 0] = level;
    p.header[kEfxDelayFirst + 1] = pick(type, 8);
    p.header[kEfxDelayFirst + 2] = time;
    p.header[kEfxDelayFirst + 3] = feedback;
    p.header[kEfxDelayOn] = 1.0f;
}

void reverb(Effect_Preset_File& p, float level, float size, float color)
{
    p.header[kEfxReverbFirst + 0] = level;
    p.header[kEfxReverbFirst + 1] = size;
    p.header[kEfxReverbFirst + 2] = color;
    p.header[kEfxReverbOn] = 1.0f;
}

// LFO E moving its first destination: `depth` above the neutral send, at rate step `rate` of 44.
void lfo_e(Effect_Preset_File& p, float destination, float depth, int rate)
{
    p.header[kEfxLfoESend] = 0.5f + depth;
    p.header[kEfxLfoERate] = pick(rate, 44);
    p.header[kEfxLfoEDestination] = destination;
}

const std::vector<Factory_Effect_Preset>& table()
{
    static const std::vector<Factory_Effect_Preset> presets = {
        // Reverbs: a close room, a long bright hall, a dark short plate.
        {"Small Wooden Room", ".rvb", [](Effect_Preset_File& p) { reverb(p, 0.28f, 0.22f, 0.45f); }},
        {"Cathedral Haze", ".rvb", [](Effect_Preset_File& p) { reverb(p, 0.45f, 0.92f, 0.7f); }},
        {"Dark Plate", ".rvb", [](Effect_Preset_File& p) { reverb(p, 0.35f, 0.5f, 0.15f); }},
        // Delays, LFO E gently moving the delay time where it wobbles like tape.
        {"Slapback Echo", ".dly", [](Effect_Preset_File& p) { delay(p, 0.4f, kSimpleDelay, 0.12f, 0.1f); }},
        {"Warm Tape Echo", ".dly",
         [](Effect_Preset_File& p)
         {
             delay(p, 0.38f, kStereoLowPass, 0.42f, 0.45f);
             lfo_e(p, kOldDelayTime, 0.03f, 12);
         }},
        {"Wide Ping-Pong", ".dly", [](Effect_Preset_File& p) { delay(p, 0.35f, kPingPong, 0.35f, 0.4f); }},
        {"Dub Ping-Pong", ".dly",
         [](Effect_Preset_File& p)
         {
             delay(p, 0.45f, kPingPongLowPass, 0.6f, 0.72f);
             lfo_e(p, kOldDelayTime, 0.02f, 8);
         }},
        {"Airy Ping-Pong", ".dly", [](Effect_Preset_File& p) { delay(p, 0.3f, kPingPongHighPass, 0.28f, 0.5f); }},
        {"Crunch Repeats", ".dly", [](Effect_Preset_File& p) { delay(p, 0.42f, kCruncher, 0.25f, 0.55f); }},
        // Multi-effects, LFO E sweeping the position for the slow movers.
        {"Slow Phaser Sweep", ".mfx",
         [](Effect_Preset_File& p)
         {
             multi_fx(p, 0.6f, kPhaser + 1, 0.5f, 0.4f);
             lfo_e(p, kOldMultiFxPosition, 0.25f, 6);
         }},
        {"Jet Phaser", ".mfx", [](Effect_Preset_File& p) { multi_fx(p, 0.7f, kPhaser + 4, 0.35f, 0.75f); }},
        {"Gentle Flanger", ".mfx", [](Effect_Preset_File& p) { multi_fx(p, 0.45f, kFlanger, 0.5f, 0.3f); }},
        {"Metal Flanger", ".mfx",
         [](Effect_Preset_File& p)
         {
             multi_fx(p, 0.65f, kFlanger + 2, 0.6f, 0.85f);
             lfo_e(p, kOldMultiFxPosition, 0.2f, 10);
         }},
        {"Wide Chorus", ".mfx", [](Effect_Preset_File& p) { multi_fx(p, 0.55f, kChorus + 1, 0.5f, 0.2f); }},
        {"Ensemble Strings Chorus", ".mfx",
         [](Effect_Preset_File& p) { multi_fx(p, 0.6f, kChorus + 5, 0.45f, 0.35f); }},
        // Whole effect sections.
        {"Lush Space", ".eff",
         [](Effect_Preset_File& p)
         {
             multi_fx(p, 0.5f, kChorus + 1, 0.5f, 0.2f);
             delay(p, 0.3f, kPingPongLowPass, 0.45f, 0.5f);
             reverb(p, 0.4f, 0.85f, 0.6f);
             p.header[kEfxDryWet] = 0.6f;
             lfo_e(p, kOldDelayTime, 0.02f, 8);
         }},
        {"Lo-Fi Room", ".eff",
         [](Effect_Preset_File& p)
         {
             multi_fx(p, 0.4f, kPhaser + 2, 0.4f, 0.5f);
             delay(p, 0.3f, kCruncher, 0.2f, 0.35f);
             reverb(p, 0.3f, 0.25f, 0.3f);
             p.header[kEfxDryWet] = 0.5f;
             lfo_e(p, kOldMultiFxPosition, 0.15f, 14);
         }},
    };
    return presets;
}

// Additive cycles, normalised to a peak of 0.9.
void additive(float* out, const double* amplitudes, int harmonics)
{
    double peak = 0.0;
    std::vector<double> cycle(1024);
    for (int i = 0; i < 1024; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += amplitudes[h - 1] * std::sin(2.0 * kPi * h * i / 1024.0);
        cycle[static_cast<size_t>(i)] = v;
        peak = std::max(peak, std::fabs(v));
    }
    for (int i = 0; i < 1024; ++i)
        out[i] = static_cast<float>(peak > 0.0 ? 0.9 * cycle[static_cast<size_t>(i)] / peak : 0.0);
}

// Frame 0 a band-limited saw, frame 1 a band-limited square: the frame position morphs a bright
// buzz into a hollow reed.
void saw_to_square(int f, float* out)
{
    double a[40];
    for (int h = 1; h <= 40; ++h)
        a[h - 1] = f == 0 ? 1.0 / h : (h % 2 == 1 ? 1.0 / h : 0.0);
    additive(out, a, 40);
}

// Frame 0 a soft organ (fundamental, octave and twelfth), frame 1 all drawbars out.
void organ_drawbars(int f, float* out)
{
    double a[16] = {};
    a[0] = 1.0;
    a[1] = 0.5;
    a[2] = 0.35;
    if (f == 1)
    {
        a[3] = 0.4;
        a[5] = 0.3;
        a[7] = 0.25;
        a[9] = 0.15;
        a[11] = 0.12;
        a[15] = 0.1;
    }
    additive(out, a, 16);
}
} // namespace

void factory_effect_base(Effect_Preset_File& preset)
{
    preset = Effect_Preset_File();
    preset.version = 1;
    preset.header[kEfxLfoESend] = 0.5f;
    preset.header[kEfxLfoEMode] = 0.875f;
    preset.header[kEfxLfoEShape] = pick(0, 18);
    preset.header[kEfxLfoERate] = pick(32, 44);
    preset.header[kEfxLfoEDestination] = kOldMultiFxPosition;

    auto slots = std::make_unique<Option_type[]>(kOptionSlotCount);
    clear_option_slots(slots.get());
    define_preset_options(slots.get(), 0);
    build_option_records_of_scope(slots.get(), preset.records, 1);
}

const std::vector<Factory_Effect_Preset>& factory_effect_presets()
{
    return table();
}

const std::vector<Factory_Movie>& factory_movies()
{
    static const std::vector<Factory_Movie> movies = {{"Saw To Square", saw_to_square},
                                                      {"Organ Drawbars", organ_drawbars}};
    return movies;
}
