#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "formats/options_table.h"

#include <cmath>

// The randomizer: a new random sound in one step. Knobs and selectors take seeded draws within
// playable bounds, one to five LFOs from LFO A on get random sends (never to a destination that
// would feed back into the LFO itself or its predecessors), every MIDI-learn binding is removed,
// and the editor and host are refreshed as after a load.

namespace
{
// The nine section on/off switches keep their state.
bool is_section_switch(int c)
{
    return c == 24 || c == 26 || c == 33 || c == 36 || c == 37 || c == 40 || c == 51 || c == 52 || c == 53;
}

// Destinations LFO i (0..4) may not drive: the speeder, the frame start, the pen, portamento and
// the master level for all; for LFO B-E also the parameters of LFO B up to itself and of the
// envelopes before it.
bool forbidden_destination(int lfo, int d)
{
    if (d == 1 || d == 27 || (d >= 31 && d <= 34) || d == 88 || d == 90) return true;
    if (lfo < 1) return false;
    static const int kLastEnvelopeCode[] = {54, 63, 72, 72};
    return (d >= 2 && d <= 5 * lfo + 1) || (d >= 46 && d <= kLastEnvelopeCode[lfo - 1]);
}

// v on an n-point grid of 0..1 (nearest; halves round up).
float snap_to(float v, float n)
{
    return std::floor(v * n + 0.5f) / n;
}
} // namespace

float Command_Core::Seeded_Draw(int s, int c)
{
    int64_t x = s;
    const int64_t modulus = static_cast<int64_t>(c) + 50000;
    const int repeats = c % ((c % 50) + 8);
    for (int i = 0; i < repeats; ++i)
        x = (355 * x + 4315380) % modulus;
    return static_cast<float>(x % 10000) / 10000.0f;
}

void Command_Core::Command_634_Randomize(COMMAND_POST*)
{
    ClockGenerator clock(seed_clock_ms());
    const int s = clock.nextInt(5566204);
    Randomize_Sound(s, clock);
}

void Command_Core::Randomize_Sound(int s, ClockGenerator& clock)
{
    randomizer_seed = s;
    float* knob = host_mirror.knob_value;
    float* oc = host_mirror.control_value;

    // Knobs 0..72 (portamento, pitch bend and the master level are never drawn).
    for (int k = 0; k <= 72; ++k)
        knob[k] = Seeded_Draw(s, 17 * k);
    // Coarse tunings: whole octaves, or semitones (or free) on one seed in four.
    for (const int k : {26, 32, 35})
    {
        if (s % 4 != 0)
            knob[k] = snap_to(knob[k], 6.0f);
        else if (settings.Get_Option_Switch(kOptOscSemitonesSnap))
            knob[k] = snap_to(knob[k], 72.0f);
    }
    for (const int k : {58, 59, 27, 33, 36, 37})
        knob[k] = knob[k] * 0.5f + 0.25f;
    for (const int k : {25, 31, 34, 57})
        knob[k] = knob[k] * 0.5f + 0.15f;
    knob[16] = knob[17] = 0.5f;

    // Selectors; the LFO shapes stay among the basic shapes 0..9.
    for (int c = 0; c <= 53; ++c)
    {
        if (is_section_switch(c)) continue;
        oc[c] = Seeded_Draw(s, 17 * c + 17000);
        if (c >= 10 && c <= 14) oc[c] *= 0.5555556f;
    }
    if (oc[24] == 0.0f && oc[33] == 0.0f && oc[37] == 0.0f)
    {
        // The panels follow: the refresh below writes every section switch from its zone.
        oc[24] = oc[33] = 1.0f;
        tables.zone_on[1] = tables.zone_on[3] = 1;
    }

    // Routings start empty (envelope A keeps its own) and no controller stays learnt.
    for (auto& row : tables.lfo_send_destination)
        for (int32_t& d : row)
            d = 0;
    for (int e = 1; e < 3; ++e)
        for (int32_t& d : tables.envelope_send_destination[e])
            d = 0;
    for (int p = 0; p < kHostParamCount; ++p)
    {
        notes.param_controller[p] = -1;
        notes.param_channel[p] = 0;
        notes.param_range_low[p] = 0.0f;
        notes.param_range_high[p] = 1.0f;
    }

    for (int i = 0; i <= s % 5; ++i)
    {
        const int sends = 1 + clock.nextInt(3);
        for (int j = 0; j < sends; ++j)
        {
            int d = static_cast<int>(Seeded_Draw(s, 17 * (i + 200 + j)) * 75.0f);
            // Every LFO has far more allowed codes than forbidden ones; the bound only guarantees an end.
            for (int r = 0; forbidden_destination(i, d); ++r)
                d = r < 100000 ? static_cast<int>(Seeded_Draw(s, 17 * (i + 200 + j + 456 + r)) * 75.0f) : 0;
            tables.lfo_send_destination[i][j] = d;
        }
    }
    tables.lfo_send_destination[0][0] = 26; // OSC1 FRAME
    for (int i = 0; i < Engine_Tables::kLfoCount; ++i)
        for (const int32_t d : tables.lfo_send_destination[i])
            if (d == 25) oc[5 + i] = 1.0f / 3.0f; // a pan LFO runs per voice

    for (const int k : {38, 39, 42, 44, 45, 50, 51, 72, 74})
        knob[k] = tables.knob_default[k];
    knob[15] = 1.0f;
    knob[28] = 0.5f;

    // As after a load: the host and the editor follow, analog tables are rebuilt off this thread.
    host_mirror.HOST_PARAM_update_value_after_preset_load();
    preset_store.Init_Some_After_Load();
    Update_All_Black_Zone();
    lfo_screen_repaint();
    refresh_all_destination();
    redraw_oscillator(false);
}
