/*
 * Fills the engine's lookup, name and default-value tables, builds the starting OSC 1 frames and
 * puts a voice into its initial state. The constant arrays here are the source: names are copied
 * into fixed-size slots, and defaults go both to the engine's own tables and to the host mirror,
 * which holds the current values. The curve and pitch tables are computed by loops whose rounding
 * and entry caps belong together. Starting values are written in layers, defaults first, then the
 * initial sound, then the copies used as previous values, so that order must hold. The frame
 * buffers are raw arrays, owned through a create and free pair.
 */
#include "formats/destination_names.h"
#include "engine/host/host_mirror.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Display name and short (upper-case) name of each host parameter, in host-index order.
const char* const kHostParamNames[kHostParamCount][2] = {
    {"LFO Speeder", "LFO SPEEDER"},
    {"LFO A Rate", "LFO A RATE"},
    {"LFO A Shape", "LFO A SHAPE"},
    {"LFO A Send 1", "LFO A SEND 1"},
    {"LFO A Send 2", "LFO A SEND 2"},
    {"LFO A Send 3", "LFO A SEND 3"},
    {"", "RESERVED"},
    {"", "RESERVED"},
    {"LFO B Rate", "LFO B RATE"},
    {"LFO B Shape", "LFO B SHAPE"},
    {"LFO B Send 1", "LFO B SEND 1"},
    {"LFO B Send 2", "LFO B SEND 2"},
    {"LFO B Send 3", "LFO B SEND 3"},
    {"", "RESERVED"},
    {"", "RESERVED"},
    {"LFO C Rate", "LFO C RATE"},
    {"LFO C Shape", "LFO C SHAPE"},
    {"LFO C Send 1", "LFO C SEND 1"},
    {"LFO C Send 2", "LFO C SEND 2"},
    {"LFO C Send 3", "LFO C SEND 3"},
    {"", "RESERVED"},
    {"", "RESERVED"},
    {"LFO D Rate", "LFO D RATE"},
    {"LFO D Shape", "LFO D SHAPE"},
    {"LFO D Send 1", "LFO D SEND 1"},
    {"LFO D Send 2", "LFO D SEND 2"},
    {"LFO D Send 3", "LFO D SEND 3"},
    {"", "RESERVED"},
    {"", "RESERVED"},
    {"LFO E Rate", "LFO E RATE"},
    {"LFO E Shape", "LFO E SHAPE"},
    {"LFO E Send 1", "LFO E SEND 1"},
    {"LFO E Send 2", "LFO E SEND 2"},
    {"LFO E Send 3", "LFO E SEND 3"},
    {"", "RESERVED"},
    {"", "RESERVED"},
    {"", ""},
    {"OSC 1 Level", "OSC1 LEVEL"},
    {"OSC 1 Coarse", "OSC1 COARSE"},
    {"OSC 1 Fine", "OSC1 FINE"},
    {"OSC 1 Pan", "OSC1 PAN"},
    {"OSC 1 Start", "OSC1 START"},
    {"OSC 1 Frame Effect", "OSC1 FX"},
    {"OSC 1 Effect Range Parameter", "OSC1 FX P."},
    {"OSC 1 Frame Draw Mode", "OSC1 D.MODE"},
    {"OSC 1 Frame Draw Size", "OSC1 D.SIZE"},
    {"OSC 1 X", "OSC1 X"},
    {"OSC 1 Y", "OSC1 Y"},
    {"OSC 1 Pressure", "OSC1 PRES."},
    {"OSC 2 Level", "OSC2 LEVEL"},
    {"OSC 2 Coarse", "OSC2 COARSE"},
    {"OSC 2 Fine", "OSC2 FINE"},
    {"OSC 2 Pan", "OSC2 PAN"},
    {"OSC 2 WaveForm", "OSC2 WAVE"},
    {"OSC 3 Level", "OSC3 LEVEL"},
    {"OSC 3 Coarse", "OSC3 COARSE"},
    {"OSC 3 Fine", "OSC3 FINE"},
    {"OSC 3 Pan", "OSC3 PAN"},
    {"OSC 3 WaveForm", "OSC3 WAVE"},
    {"OSC 2/3 Mix", "OSC2/3 MIX"},
    {"Envelope A Attack", "ENV.A ATTACK"},
    {"Envelope A Hold", "ENV.A HOLD"},
    {"Envelope A Decay", "ENV.A DECAY"},
    {"Envelope A Sustain", "ENV.A SUSTAIN"},
    {"Envelope A Release", "ENV.A RELEASE"},
    {"Envelope A Vel/Key", "ENV.A VELKEY"},
    {"Envelope A Send 1", "ENV.A SEND 1"},
    {"Envelope A Send 2", "ENV.A SEND 2"},
    {"Envelope A Send 3", "ENV.A SEND 3"},
    {"Envelope B Attack", "ENV.B ATTACK"},
    {"Envelope B Hold", "ENV.B HOLD"},
    {"Envelope B Decay", "ENV.B DECAY"},
    {"Envelope B Sustain", "ENV.B SUSTAIN"},
    {"Envelope B Release", "ENV.B RELEASE"},
    {"Envelope B Vel/Key", "ENV.B VELKEY"},
    {"Envelope B Send 1", "ENV.B SEND 1"},
    {"Envelope B Send 2", "ENV.B SEND 2"},
    {"Envelope B Send 3", "ENV.B SEND 3"},
    {"Envelope C Attack", "ENV.C ATTACK"},
    {"Envelope C Hold", "ENV.C HOLD"},
    {"Envelope C Decay", "ENV.C DECAY"},
    {"Envelope C Sustain", "ENV.C SUSTAIN"},
    {"Envelope C Release", "ENV.C RELEASE"},
    {"Envelope C Vel/Key", "ENV.C VELKEY"},
    {"Envelope C Send 1", "ENV.C SEND 1"},
    {"Envelope C Send 2", "ENV.C SEND 2"},
    {"Envelope C Send 3", "ENV.C SEND 3"},
    {"Sync Type", "SYNC TYPE"},
    {"Sync Mix", "SYNC MIX"},
    {"Cutoff Frequency", "CUTOFF"},
    {"Resonance", "RESONANCE"},
    {"Filter Type", "FILTER TYPE"},
    {"Tube Level", "TUBE LEVEL"},
    {"Delay Level", "DELAY LEVEL"},
    {"Delay Type", "DELAY TYPE"},
    {"Delay Time", "DELAY TIME"},
    {"Delay Feedback", "DELAY FBK"},
    {"MultiFX Level", "MULTIFX LEVEL"},
    {"MultiFX Type", "MULTIFX TYPE"},
    {"MultiFX Pos", "MULTIFX POS"},
    {"MultiFX Feedback", "MULTIFX FBK"},
    {"Reverb Level", "REVERB LEVEL"},
    {"Reverb Size", "REVERB SIZE"},
    {"Reverb Color", "REVERB COLOR"},
    {"Main Effect Dry/Wet", "DRY/WET"},
    {"Portamento", "PORTAMENTO"},
    {"Pitch Bend", "PITCH BEND"},
    {"Master Level", "MASTER LEVEL"},
    {"MONO", "MASTER MONO"},
    {"LEGATO", "MASTER LEGATO"},
};

// Knob defaults, knobs 0..75.
const float kKnobDefaults[kKnobCount] = {
    0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, // LFO sends
    0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, // LFO E, envelope sends
    0.0f,                                                                         // LFO speeder
    0.5008f,                                                                      // OSC 1 level
    0.5f,    0.5f, 0.0f, 1.0f, 0.1f, 0.5008f, 0.5f, 0.5f,                         // OSC 2
    0.5008f, 0.5f, 0.5f,                                                          // OSC 3
    0.5f,                                                                         // OSC 2/3 mix
    0.0f,    0.0f, 1.0f, 1.0f, 0.0f, 1.0f,                                        // envelope A
    0.0f,    0.0f, 1.0f, 1.0f, 0.0f, 1.0f,                                        // envelope B
    0.0f,    0.0f, 1.0f, 1.0f, 0.0f, 1.0f,                                        // envelope C
    0.0f,    0.0f, 1.0f, 0.0f,                                              // sync type, sync mix, cutoff, resonance
    0.0f,    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, // tube .. reverb size
    0.5f,    0.5f, 0.0f, 0.5f, 0.5f,                                        // colour, dry/wet, portamento, bend, master
};

// Other-control defaults, controls 0..55.
const float kControlDefaults[kControlCount] = {
    0,         0, 0, 0, 0,                            // 0..4
    1,         1, 1, 1, 1,                            // 5..9 LFO modes
    0,         0, 0, 0, 0,                            // 10..14 LFO shapes
    0,         0, 0, 0, 0,                            // 15..19 LFO rates
    0,         0, 0, 0,                               // 20..23
    1,                                                // 24 OSC 1 switch
    0.5f,                                             // 25 OSC 1 fine
    0,         0,                                     // 26, 27
    0.283333f,                                        // 28 OSC 1 frame effect
    0,         0, 0, 0, 0,                            // 29..33
    0.5f,      0, 0, 0,                               // 34 OSC 2 fine, 35 waveform, 36, 37
    0.5f,      0, 0,                                  // 38 OSC 3 fine, 39 waveform, 40
    1,                                                // 41
    0,         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 42..55
};

// Bounded copy into a zero-terminated slot.
void copy_name(char* slot, const char* text, size_t size)
{
    // snprintf writes at most size - 1 characters plus the terminating zero, so a name that is too
    // long is cut instead of overrunning its slot. The text must not be null. Passing it through
    // "%s" keeps a percent sign in a name from being read as a format.
    std::snprintf(slot, size, "%s", text);
}
} // namespace

// Overwrites the listed fields one by one and releases nothing. For parameters and envelope
// outputs only the value member is set, so whatever else those objects hold stays as it was. A
// field added to the voice needs its own line here if it must start from a known state.
void Voice::Reset_For_Init()
{
    active = false;
    releasing = false;
    restart_pending = false;
    start_offset = -1;
    note = 60;
    glide_offset = 0.0;
    glide_step = 0.0;
    velocity = 1.0f;
    // Each unit only forgets its frame pointer; the frames themselves are not deleted here.
    for (Generator_Unit& unit : units)
        unit.frames = nullptr;
    envelope_flag = 0;
    for (Envelope_Unit& envelope : envelopes)
        envelope.output.value = 0.0f;
    // These starting values are independent of kKnobDefaults: cutoff starts at 0.5 here but at 1.0
    // in that table, and sync mix at 0.5 against 0.0. Changing one place does not change the
    // other.
    cutoff.value = 0.5f;
    resonance.value = 0.0f;
    osc23_mix.value = 0.5f;
    param_block_word = 0;
    for (Internal_Parameter& send : lfo_send)
        send.value = 0.0f;
    for (Internal_Parameter& send : envelope_send)
        send.value = 0.0f;
    amplitude.value = 0.5f;
    snap_frequency = 0.5f;
    sync_mix.value = 0.5f;
    // The filter pointers are cleared without a delete, so a filter that still exists must be
    // reachable from some other owner before this runs.
    filter_left = nullptr;
    filter_right = nullptr;
    age = 0;
    osc2_pitch_key = 0;
    osc3_pitch_key = 0;
    tail_word = 0;
    detune = 0.0f;
    last_note_flag = false;
    // Assigning a fresh object resets the whole steal record, including members added to its type
    // later.
    steal = Voice_Steal();
}

// Each loop has two stops: the end of its argument range and the size of its table. The second
// matters because adding a rounded step many times drifts, and the drift could otherwise produce
// one value too many and write past the end.
void Engine_Tables::build_lookup_tables()
{
    // The loops accumulate their argument exactly as written (single or double precision): the
    // entry counts depend on it.
    sustain_curve[0] = 0.5f;
    // Entry 0 is set by hand because the logarithm of 0 is minus infinity. The loop then starts at
    // entry 1 with 1 + 0.1 x ln(0.01), about 0.54, and reaches about 1.0 at entry 100. The entries
    // above 100 give an interpolating read at x = 1 an upper neighbour.
    int count = 0;
    for (float a = 0.01f; a <= 1.1f && count < kCurveTableSize - 1; a += 0.01f)
        sustain_curve[1 + count++] = logf(a) * 0.1f + 1.0f;

    // The value doubles for each 0.1 added to the argument: 0 gives 2^-10, 0.5 gives 2^-5 = 1/32
    // and 1 gives 1.
    count = 0;
    for (float a = 0.0f; a <= 1.1f && count < kCurveTableSize; a += 0.01f)
        decay_curve[count++] = exp2f((a - 1.0f) * 10.0f);

    // The factor is 1/12 in single precision, so twelve steps make an octave: k = 12 fills entry
    // 92 with 2, k = 0 fills entry 80 with 1 and k = -12 fills entry 68 with 0.5.
    for (int k = -80; k <= 80; ++k)
        pitch_ratio_table[k + 80] = exp2f(static_cast<float>(k) * 0.0833333358f);
    pitch_ratio_table[kPitchRatioCount] = pitch_ratio_table[kPitchRatioCount - 1];

    // Entry i holds the multiplier i / 40 as a pitch in 1/65,536 octave. Multiplier 0 has no
    // pitch; entry 0 takes the pitch of the smallest multiplier the oscillators hand over (0.01),
    // so that interpolating below 0.025 keeps falling instead of jumping back up.
    const double pitch_scale = 17.31234059231 * 5461.333333333333;
    // The scale is close to 65,536 / ln 2, so a doubled multiplier adds 65,536. Adding 0.5 before
    // floor rounds to the nearest whole number for negative pitches too. Entry 0 comes to about
    // -435,400, below entry 1 at about -348,800, which keeps the table rising from its first
    // entry.
    resampler_pitch_table[0] = std::floor(std::log(0.01) * pitch_scale + 0.5);
    count = 1;
    // Multiplier 1 lands on entry 40 with pitch 0, and multiplier 2 on entry 80 with about 65,536.
    // The count cap ends the table at entry 4,079, a multiplier of about 101.975, just before the
    // loop's own limit of 102.
    for (double a = 0.025; a <= 102.0 && count < kResamplerPitchCount; a += 0.025)
        resampler_pitch_table[count++] = std::floor(std::log(a) * pitch_scale + 0.5);

    count = 0;
    // The exponent is 6 x a, so the table runs from 2^-9 to about 2^9. An exact step of 0.0001
    // would give 30,001 values, while the table has 29,998 entries; changing the float type or the
    // step moves every argument relative to its index.
    for (float a = -1.5f; a <= 1.5f && count < kFinePitchCount; a += 0.0001f)
        fine_pitch_table[count++] = exp2f(a * 72.0f * 0.0833333358f);
}

void Engine_Tables::fill_name_tables()
{
    // Reserved host indices keep their place, so the position in the array is the host index.
    // Index 6, for example, gets an empty display name and the short name "RESERVED", while index
    // 36 is empty in both.
    for (int p = 0; p < kHostParamCount; ++p)
    {
        copy_name(display_name[p], kHostParamNames[p][0], kNameSlotSize);
        copy_name(short_name[p], kHostParamNames[p][1], kNameSlotSize);
    }

    // Every controller gets a plain numbered name first, so numbers without a description, such as
    // 3, still read "CC 3". The described names must be copied after this loop, or it would
    // overwrite them.
    for (int n = 0; n < 128; ++n)
        std::snprintf(controller_name[n], kNameSlotSize, "CC %d", n);
    const struct
    {
        int number;
        const char* name;
    } described[] = {
        {0, "CC 0 (Bank Select MSB)"},   {1, "CC 1 (Modulation wheel)"},
        {2, "CC 2 (Breath Controller)"}, {4, "CC 4 (Foot Controller)"},
        {5, "CC 5 (Portamento Time)"},   {6, "CC 6 (Data Entry MSB)"},
        {7, "CC 7 (Main Volume)"},       {10, "CC 10 (Pan)"},
        {11, "CC 11 (Expression)"},      {32, "CC 32 (Bank Select LSB)"},
        {38, "CC 38 (Data Entry LSB)"},  {64, "CC 64 (Damper Pedal)"},
        {65, "CC 65 (Portamento)"},      {66, "CC 66 (Sustenuto Pedal)"},
        {67, "CC 67 (Soft Pedal)"},      {68, "CC 68 (Global Coarse)"},
        {69, "CC 69 (Global Fine)"},     {121, "CC 121 (Reset all controllers)"},
        {123, "CC 123 (All Notes Off)"},
    };
    for (const auto& entry : described)
        copy_name(controller_name[entry.number], entry.name, kNameSlotSize);
    // Slots 128 and 129 lie just past the 128 controller numbers, which lets pitch bend and
    // aftertouch share one index range with them.
    copy_name(controller_name[128], "Pitch Bend", kNameSlotSize);
    copy_name(controller_name[129], "AfterTouch", kNameSlotSize);

    // The loop below reads one name per destination, so a list of another length must stop the
    // build instead of reading past its end or dropping names.
    static_assert(sizeof(kDestinationNames) / sizeof(kDestinationNames[0]) == kDestinationCount,
                  "one name per destination");
    for (int d = 0; d < kDestinationCount; ++d)
        copy_name(destination_name[d], kDestinationNames[d], kNameSlotSize);
}

// Writes the defaults and the current values together, then changes only the current values in the
// host mirror. The default tables therefore keep the plain defaults, not the initial sound: knob
// 15 has default 0.5 but starts at 1.0.
void Engine_Tables::set_default_values()
{
    for (int k = 0; k < kKnobCount; ++k)
    {
        knob_default[k] = kKnobDefaults[k];
        host_mirror.knob_value[k] = kKnobDefaults[k];
        knob_host_copy[k] = kKnobDefaults[k];
        knob_int_slot[k] = -1;
    }
    for (int c = 0; c < kControlCount; ++c)
    {
        control_default[c] = kControlDefaults[c];
        host_mirror.control_value[c] = kControlDefaults[c];
        control_host_copy[c] = kControlDefaults[c];
        control_int_slot[c] = -1;
    }

    // The initial sound differs from the defaults: envelope A drives the amplifier, the effects
    // are dialled in, the LFOs run in mode 3, on shape slot 0 and rate step 32 of 44.
    host_mirror.knob_value[15] = 1.0f;
    // Within the effects group, knobs 60, 62 and 66 are not listed and so stay at their default of
    // 0.
    host_mirror.knob_value[61] = 0.6f;
    host_mirror.knob_value[63] = 0.2f;
    host_mirror.knob_value[64] = 0.5f;
    host_mirror.knob_value[65] = 1.0f;
    host_mirror.knob_value[67] = 0.3f;
    host_mirror.knob_value[68] = 1.0f;
    host_mirror.knob_value[69] = 0.5f;
    host_mirror.knob_value[70] = 0.5f;
    for (int k = 0; k < kLfoCount; ++k)
    {
        // Each choice is stored as the middle of its band, (index + 0.5) / count, so float
        // rounding cannot tip it into a neighbour. Mode 3 of four is 3.5 / 4 = 0.875, shape slot 0
        // of 18 is about 0.028 and rate step 32 of 44 is 32.5 / 44, about 0.739.
        host_mirror.control_value[5 + k] = 0.875f;
        host_mirror.control_value[10 + k] = (0.0f + 0.5f) / 18.0f;
        host_mirror.control_value[15 + k] = (32.0f + 0.5f) / 44.0f;
    }
    host_mirror.control_value[29] = 0.1f;
    // No ramp toward the initial values in the first chunk.
    for (int k = 0; k < kKnobCount; ++k)
        host_mirror.knob_previous[k] = host_mirror.knob_value[k];
    // Both copies to the previous values must come after the last change to the current ones. A
    // starting value set below this point would differ from its previous value and cause a ramp in
    // the first chunk.
    for (int c = 0; c < kControlCount; ++c)
        host_mirror.control_previous[c] = host_mirror.control_value[c];

    for (int lfo = 0; lfo < kLfoCount; ++lfo)
    {
        for (float& step : lfo_step[lfo])
            step = 0.0f;
        for (float& step : lfo_fine_step[lfo])
            step = 0.0f;
        for (int32_t& destination : lfo_send_destination[lfo])
            destination = 0;
        for (int s = 0; s < kSequenceCount; ++s)
        {
            // All 16 steps are in use for each of the 129 keys, yet nothing sounds, because every
            // note is negative. Writing a note of 0 or more is enough to make a step play, at
            // octave 0, velocity 127 and without portamento.
            seq_pattern_length[lfo][s] = 16;
            for (int i = 0; i < kLfoStepCount; ++i)
            {
                seq_note[lfo][s][i] = -1; // silent
                seq_octave[lfo][s][i] = 0;
                seq_flag[lfo][s][i] = -1;
                seq_velocity[lfo][s][i] = 127;
            }
        }
    }
}

// Allocates new buffers without releasing earlier ones, so free_frame_set must run first if a
// frame set already exists.
void Engine_Tables::create_frame_set()
{
    frame_capacity = 1;
    frame_count = 1;
    // With a capacity of 1 this makes room for two frames, the second being the extra one that
    // interpolating readers touch.
    const size_t floats = static_cast<size_t>(frame_capacity + 1) * kFrameSize;
    frame_buffer = new float[floats]();
    frame_work_buffer = new float[floats]();
    Frame sine;
    Init_Frame_To_Basic_Shape(1.0f, &sine, 0, 0);
    // The bound is inclusive so that the extra frame is filled as well. Left at zero, it would
    // make a read that interpolates past the last frame fade towards silence.
    for (int f = 0; f <= frame_capacity; ++f)
    {
        std::memcpy(frame_buffer + static_cast<size_t>(f) * kFrameSize, sine, sizeof(Frame));
        std::memcpy(frame_work_buffer + static_cast<size_t>(f) * kFrameSize, sine, sizeof(Frame));
    }
}

// May run before create_frame_set or twice in a row, since delete[] on a null pointer does
// nothing. Clearing the pointers and both counts together keeps a capacity from describing buffers
// that are gone.
void Engine_Tables::free_frame_set()
{
    delete[] frame_buffer;
    delete[] frame_work_buffer;
    frame_buffer = nullptr;
    frame_work_buffer = nullptr;
    frame_capacity = 0;
    frame_count = 0;
}
