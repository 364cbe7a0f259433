/*
 * Compares the engine's lookup tables, start values, idle voices and waveform players with values
 * worked out independently in the tests. The tests of the suite share one engine, whose data is
 * freed and initialised again once before the first of them, so they see the state Init_All_Data
 * leaves and not that of a loaded preset. They must therefore leave that state as they find it;
 * the resampler test alone moves something, the pitch and position of the players it reads, and
 * sets both before use. The last test frees the data itself and so works on an engine of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "dsp/rspl/ResamplerFlt.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
// One engine for the suite, put back into its freshly initialised state (construction goes on to
// load a preset, which changes the knobs).
class Tables : public zendra_test::SharedEngineSuite
{
protected:
    // The base call comes first because it provides the engine used in the next two lines. Freeing
    // before initialising replaces the data built during construction instead of initialising on
    // top of it.
    static void SetUpTestSuite()
    {
        SharedEngineSuite::SetUpTestSuite();
        engine->Free_All_Data();
        engine->Init_All_Data();
    }
};

// Compares neighbours within the first count entries; count must not exceed N, and a count of 0 or
// 1 passes. The comparison is written as a negated greater-than so that a NaN fails too, since
// every ordered comparison with NaN is false.
template <typename T, size_t N> bool strictly_increasing(const T (&table)[N], size_t count = N)
{
    for (size_t i = 1; i < count; ++i)
        if (!(table[i] > table[i - 1])) return false;
    return true;
}

TEST_F(Tables, PitchTablesHoldTheirAnchorsAndRiseMonotonically)
{
    const Gyrex_FX_ZS2& e = *engine;
    // Entry i holds 2^((i - 80) / 12), so index 80 is no transposition and index 160 is 2^(80/12),
    // about 101.594.
    EXPECT_EQ(e.tables.pitch_ratio_table[80], 1.0f);
    EXPECT_EQ(e.tables.pitch_ratio_table[160], 101.59368896484375f);
    // Entries 0 and 160 lie 80 semitones below and above the centre, so their ratios are
    // reciprocal.
    EXPECT_NEAR(e.tables.pitch_ratio_table[0] * e.tables.pitch_ratio_table[160], 1.0f, 1e-6f);
    EXPECT_NEAR(e.tables.pitch_ratio_table[92], 2.0f, 1e-6f); // one octave up
    // An interpolating read at exactly +80 semitones touches the entry behind the last one.
    EXPECT_EQ(e.tables.pitch_ratio_table[161], e.tables.pitch_ratio_table[160]);
    // The count of 161 stops at entry 160. Entry 161 repeats it and would fail a strict
    // comparison.
    EXPECT_TRUE(strictly_increasing(e.tables.pitch_ratio_table, 161));

    ASSERT_EQ(Engine_Tables::kResamplerPitchCount, 4080);
    // From entry 1 on, the index times 0.025 is the ratio and the entry is log2(ratio) * 65536, so
    // 65536 units make an octave. Entry 1 gives log2(0.025) = -5.3219, which scales to -348778 as
    // a whole number.
    EXPECT_EQ(e.tables.resampler_pitch_table[1], -348778.0);                              // ratio 0.025
    EXPECT_EQ(e.tables.resampler_pitch_table[40], 0.0);                                   // ratio 1.0
    EXPECT_EQ(e.tables.resampler_pitch_table[80], 65536.0);                               // ratio 2.0, one octave
    EXPECT_NEAR(e.tables.resampler_pitch_table[4079], std::log2(101.975) * 65536.0, 1.0); // the last computed entry
    // Entry 0 continues the curve downward (the pitch of multiplier 0.01), so the slowest
    // multipliers play lower than 0.025, not higher.
    EXPECT_NEAR(e.tables.resampler_pitch_table[0], std::log2(0.01) * 65536.0, 1.0);
    EXPECT_TRUE(strictly_increasing(e.tables.resampler_pitch_table));

    ASSERT_EQ(Engine_Tables::kFinePitchCount, 29998);
    // The argument starts at -1.5, grows by about 0.0001 per entry and spans six octaves per unit.
    // Entry 0 is therefore 2^-9, and entry 15000 has an argument near 0 and a ratio near 1.
    EXPECT_NEAR(e.tables.fine_pitch_table[0], std::exp2(-1.5 * 6.0), 1e-6);
    // Neighbouring entries differ by a factor of about 1.0004 here, so the tolerance allows the
    // accumulated argument to be off by roughly two steps.
    EXPECT_NEAR(e.tables.fine_pitch_table[15000], 1.0f, 1e-3f);
    // Filled to the end: the accumulated argument ends just below 1.5, about nine octaves up.
    EXPECT_NEAR(e.tables.fine_pitch_table[29997], 512.0f, 2.0f);
    EXPECT_TRUE(strictly_increasing(e.tables.fine_pitch_table));
}

TEST_F(Tables, CurveAndNoteTables)
{
    const Gyrex_FX_ZS2& e = *engine;
    // The other entries follow 1 + 0.1 * ln(i / 100), which has no finite value at 0. The fixed
    // 0.5 still lies below entry 1, about 0.5395, so the curve keeps rising.
    EXPECT_EQ(e.tables.sustain_curve[0], 0.5f);
    EXPECT_NEAR(e.tables.sustain_curve[1], 1.0f + 0.1f * std::log(0.01f), 1e-6f);
    EXPECT_NEAR(e.tables.sustain_curve[100], 1.0f, 1e-5f);
    EXPECT_NEAR(e.tables.sustain_curve[110], 1.0f + 0.1f * std::log(1.1f), 1e-5f); // all 110 computed entries present
    EXPECT_TRUE(strictly_increasing(e.tables.sustain_curve));

    // The curve doubles every ten entries: 2^((i - 100) / 10) gives 2^-10 at entry 0, 1 at entry
    // 100 and 2 at entry 110.
    EXPECT_EQ(e.tables.decay_curve[0], 1.0f / 1024.0f);
    EXPECT_NEAR(e.tables.decay_curve[100], 1.0f, 1e-5f);
    EXPECT_NEAR(e.tables.decay_curve[110], 2.0f, 1e-4f);
    EXPECT_TRUE(strictly_increasing(e.tables.decay_curve));

    EXPECT_EQ(e.tables.note_frequency[69], 440.0f);
    EXPECT_EQ(e.tables.note_frequency[57], 220.0f);
    // Note 9 lies five octaves below note 69: 440 / 32 = 13.75, which a float holds exactly.
    EXPECT_EQ(e.tables.note_frequency[9], 13.75f);
    EXPECT_TRUE(strictly_increasing(e.tables.note_frequency));
    // A threshold is the midpoint in Hz between a note and the next one, here about (440 + 466.16)
    // / 2 = 453.08.
    EXPECT_EQ(e.tables.note_threshold[69], (e.tables.note_frequency[69] + e.tables.note_frequency[70]) / 2.0f);
    // The last note has no upper neighbour to average with, so its threshold is its own frequency.
    // That is why the loop below stops at note 126.
    EXPECT_EQ(e.tables.note_threshold[127], e.tables.note_frequency[127]);
    for (int n = 0; n < 127; ++n)
        ASSERT_TRUE(e.tables.note_frequency[n] < e.tables.note_threshold[n] &&
                    e.tables.note_threshold[n] < e.tables.note_frequency[n + 1])
            << n;
}

TEST_F(Tables, NameTables)
{
    const Gyrex_FX_ZS2& e = *engine;
    // The rows sample both ends of the tables and some entries between. Indices 128 and 129 follow
    // the 128 MIDI controller numbers and stand for pitch bend and aftertouch.
    struct
    {
        const char* actual;
        const char* expected;
    } cases[] = {
        {e.tables.controller_name[0], "CC 0 (Bank Select MSB)"},
        {e.tables.controller_name[3], "CC 3"},
        {e.tables.controller_name[64], "CC 64 (Damper Pedal)"},
        {e.tables.controller_name[127], "CC 127"},
        {e.tables.controller_name[128], "Pitch Bend"},
        {e.tables.controller_name[129], "AfterTouch"},
        {e.tables.display_name[0], "LFO Speeder"},
        {e.tables.display_name[89], "Cutoff Frequency"},
        {e.tables.display_name[104], "Main Effect Dry/Wet"},
        {e.tables.display_name[109], "LEGATO"},
        {e.tables.short_name[59], "OSC2/3 MIX"},
        {e.tables.short_name[104], "DRY/WET"},
        {e.tables.short_name[109], "MASTER LEGATO"},
        {e.tables.destination_name[0], "NA"},
        {e.tables.destination_name[73], "AMP."},
        {e.tables.destination_name[90], "MASTER LEVEL"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.actual, c.expected);

    // From parameter 1 on there are five blocks of seven whose last two indices are reserved: 6
    // and 7, 13 and 14, up to 34 and 35. Index 36 follows them and has no short name either.
    for (int p : {6, 7, 13, 14, 20, 21, 27, 28, 34, 35, 36})
    {
        EXPECT_STREQ(e.tables.display_name[p], "") << p;
        EXPECT_STREQ(e.tables.short_name[p], p == 36 ? "" : "RESERVED") << p;
    }
    // Strictly less, because the slot must also hold the terminating zero.
    for (int p = 0; p < kHostParamCount; ++p)
        EXPECT_LT(std::strlen(e.tables.short_name[p]), size_t(kNameSlotSize));
}

TEST_F(Tables, DefaultAndInitialValues)
{
    const Gyrex_FX_ZS2& e = *engine;
    // Knob 15 shows that default, live value and host copy are separate: the live value starts at
    // 1.0 while the other two hold 0.5.
    EXPECT_EQ(e.tables.knob_default[15], 0.5f);
    EXPECT_EQ(e.host_mirror.knob_value[15], 1.0f);
    EXPECT_EQ(e.tables.knob_host_copy[15], 0.5f);
    struct
    {
        int knob;
        float def, value;
    } knobs[] = {{0, 0.5f, 0.5f},  {24, 0.0f, 0.0f}, {25, 0.5008f, 0.5008f}, {29, 1.0f, 1.0f}, {30, 0.1f, 0.1f},
                 {40, 1.0f, 1.0f}, {58, 1.0f, 1.0f}, {61, 0.0f, 0.6f},       {63, 0.0f, 0.2f}, {64, 0.0f, 0.5f},
                 {65, 0.0f, 1.0f}, {66, 0.0f, 0.0f}, {67, 0.0f, 0.3f},       {68, 0.0f, 1.0f}, {69, 0.0f, 0.5f},
                 {70, 0.0f, 0.5f}, {71, 0.5f, 0.5f}, {73, 0.0f, 0.0f},       {75, 0.5f, 0.5f}};
    for (const auto& k : knobs)
    {
        EXPECT_EQ(e.tables.knob_default[k.knob], k.def) << k.knob;
        EXPECT_EQ(e.host_mirror.knob_value[k.knob], k.value) << k.knob;
    }
    // Stepped controls start in the middle of a step. With 32.5 / 44, multiplying by 44 and
    // truncating gives 32 even after float rounding, whereas 32 / 44 could land just below and
    // give 31.
    struct
    {
        int control;
        float def, value;
    } controls[] = {{5, 1.0f, 0.875f}, {12, 0.0f, 0.5f / 18.0f}, {19, 0.0f, 32.5f / 44.0f},
                    {24, 1.0f, 1.0f},  {25, 0.5f, 0.5f},         {28, 0.283333f, 0.283333f},
                    {29, 0.0f, 0.1f},  {38, 0.5f, 0.5f},         {41, 1.0f, 1.0f},
                    {55, 0.0f, 0.0f}};
    for (const auto& c : controls)
    {
        EXPECT_EQ(e.tables.control_default[c.control], c.def) << c.control;
        EXPECT_EQ(e.host_mirror.control_value[c.control], c.value) << c.control;
    }
    // Shape slot 0 and rate step 32 of 44, read back the way the LFOs select them.
    EXPECT_EQ(static_cast<int>(e.host_mirror.control_value[10] * 18.0f), 0);
    EXPECT_EQ(static_cast<int>(e.host_mirror.control_value[15] * 44.0f), 32);
    // ASSERT ends the test at the first wrong entry instead of reporting one failure per knob.
    for (int k = 0; k < kKnobCount; ++k)
        ASSERT_EQ(e.tables.knob_int_slot[k], -1);
    for (int c = 0; c < kControlCount; ++c)
        ASSERT_EQ(e.tables.control_int_slot[c], -1);

    for (int lfo = 0; lfo < 5; ++lfo)
        for (int s = 0; s < 129; s += 64)
        {
            EXPECT_EQ(e.tables.seq_pattern_length[lfo][s], 16);
            EXPECT_EQ(e.tables.seq_note[lfo][s][15], -1);
            EXPECT_EQ(e.tables.seq_octave[lfo][s][0], 0);
            EXPECT_EQ(e.tables.seq_flag[lfo][s][7], -1);
            EXPECT_EQ(e.tables.seq_velocity[lfo][s][3], 127);
        }
    for (uint8_t zone : e.tables.zone_on)
        EXPECT_EQ(zone, 1);
    EXPECT_EQ(e.block_state.sample_rate, 44100.0);
    // The constant is a rounded 1 / 44100, so the product falls short of 1 by about 6e-11. An
    // exact comparison with 1.0 would fail.
    EXPECT_EQ(e.block_state.sample_rate_ratio, 44100.0 * 2.267573696e-5);
}

// No test of this suite plays a note, so the voices still hold what initialisation gave them.
TEST_F(Tables, VoicesAreFreeWithOnlyTheResetTargetsSet)
{
    for (const Voice& v : engine->voice_engine.voices)
    {
        EXPECT_FALSE(v.active);
        EXPECT_FALSE(v.releasing);
        EXPECT_FALSE(v.restart_pending);
        EXPECT_EQ(v.start_offset, -1);
        EXPECT_EQ(v.note, 60);
        EXPECT_EQ(v.velocity, 1.0f);
        EXPECT_EQ(v.snap_frequency, 0.5f);
        EXPECT_EQ(v.cutoff.value, 0.5f);
        EXPECT_EQ(v.resonance.value, 0.0f);
        EXPECT_EQ(v.osc23_mix.value, 0.5f);
        EXPECT_EQ(v.amplitude.value, 0.5f);
        EXPECT_EQ(v.sync_mix.value, 0.5f);
        EXPECT_EQ(v.lfo_send[14].value, 0.0f);
        EXPECT_EQ(v.age, 0);
        for (const Generator_Unit& u : v.units)
        {
            EXPECT_EQ(u.frames, nullptr);
            for (const Internal_Parameter* r : {&u.pitch, &u.phase, &u.level, &u.effect_parameter})
            {
                EXPECT_FALSE(r->modulated);
                EXPECT_EQ(r->value, 0.0f);
                EXPECT_EQ(r->smoothed, 0.0f);
                EXPECT_EQ(r->output, nullptr);
                // A high index is read so that clearing just the start of the array could be
                // noticed.
                EXPECT_EQ(r->mod[127], 0.0f);
            }
        }
        for (const Envelope_Unit& env : v.envelopes)
            EXPECT_EQ(env.output.value, 0.0f);
    }
}

TEST_F(Tables, InitialFrameSetIsOneSineFrame)
{
    const Gyrex_FX_ZS2& e = *engine;
    ASSERT_NE(e.tables.frame_buffer, nullptr);
    ASSERT_NE(e.tables.frame_work_buffer, nullptr);
    EXPECT_EQ(e.tables.frame_count, 1);
    EXPECT_EQ(e.tables.frame_buffer[0], 0.0f);
    // The peak at 256 and the trough at 768 are a quarter and three quarters of a 1024-sample
    // period.
    EXPECT_NEAR(e.tables.frame_buffer[256], 1.0f, 1e-6f);
    EXPECT_NEAR(e.tables.frame_buffer[768], -1.0f, 1e-6f);
    // With a frame count of 1, sizeof(Frame) bytes cover the whole set.
    EXPECT_EQ(std::memcmp(e.tables.frame_buffer, e.tables.frame_work_buffer, sizeof(Frame)), 0);
}

TEST_F(Tables, ResamplerPlayersLoopTheirWaveformsAtPitchZero)
{
    // Every player of both oscillators plays its own cycle (no analog defect at creation) one
    // sample per output sample, so two periods read back the table twice.
    for (int osc = 0; osc < 2; ++osc)
        for (int w = 0; w < 4; ++w)
        {
            rspl::ResamplerFlt* player = engine->tables.resampler_player[osc][7][w];
            ASSERT_NE(player, nullptr);
            const Frame& table =
                osc == 0 ? engine->tables.osc2_waveform_table[w] : engine->tables.osc3_waveform_table[w];
            std::vector<float> out(2 * kFrameSize);
            // Pitch is in the log2 units of resampler_pitch_table, where 0 means ratio 1. Pitch
            // and position are both set because the player is shared and keeps its state.
            player->set_pitch(0);
            player->set_playback_pos(0);
            player->interpolate_block(out.data(), static_cast<long>(out.size()));
            // The largest deviation counts, not an average, so a single bad sample at the loop
            // seam is enough to fail.
            double error = 0.0;
            for (size_t i = 0; i < out.size(); ++i)
                error = std::max(error, static_cast<double>(std::fabs(out[i] - table[i % kFrameSize])));
            // The square and the saw jump: the band-limited cycle rings near the edges.
            EXPECT_LT(error, w == 1 || w == 3 ? 0.01 : 0.35) << "osc " << osc << " waveform " << w;
        }
}

TEST(TablesLifecycle, RepeatedInitialisationAndTeardownReleaseEverything)
{
    // Run under the sanitizer build this catches leaks and double frees of the tables' buffers.
    zendra_test::OwnedEngine engine;
    engine->Free_All_Data();
    EXPECT_EQ(engine->tables.frame_buffer, nullptr);
    for (float* cached : engine->tables.shape_cache)
        EXPECT_EQ(cached, nullptr);
    // Initialising after a teardown has to start over: the frame count is 1 again and does not add
    // up.
    engine->Init_All_Data();
    EXPECT_EQ(engine->tables.frame_count, 1);
}
} // namespace
