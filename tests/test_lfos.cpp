#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
using zendra_test::rate_control;
using zendra_test::shape_control;
float mode_control(int mode)
{
    return (static_cast<float>(mode) + 0.5f) / 4.0f;
}

class Lfos : public zendra_test::SharedEngineSuite
{
protected:
    void SetUp() override
    {
        Gyrex_FX_ZS2& g = *engine;
        zendra_test::neutral_modulation_surface(g);
        for (int k = 0; k < 5; ++k)
        {
            g.host_mirror.control_value[5 + k] = mode_control(0);
            g.host_mirror.control_value[10 + k] = shape_control(3);
            g.host_mirror.control_value[15 + k] = rate_control(32);
            g.preset_store.lfo_phase_shift[k] = 0.0f;
        }
        for (Internal_Parameter& r : g.modulation.destination_record)
        {
            r.value = 0.0f;
            r.mod[0] = 0.0f;
        }
        g.modulation.destination_record[89].value = 0.5f; // pitch bend centred
        g.modulation.lfo_speeder_modulation = 0.0f;
        g.settings.options[kOptTrueLfo].on = false;
        g.host_mirror.control_value[24] = 1.0f;
        g.voice_engine.shown_voice = 0;
        g.modulation.Reset_Chaos_Generators();

        Voice& v = g.voice_engine.voices[0];
        v.active = true;
        v.note = 69;
        v.glide_offset = 0.0;
        v.start_offset = 0;
        v.osc1().base_increment = 440.0f / 44100.0f;
        for (int s = 0; s < 15; ++s)
        {
            v.lfo_send[s].smoothed = 0.5f;
            v.lfo_send[s].step = 0.0f;
            v.lfo_send[s].modulated = false;
        }
        for (int k = 0; k < 5; ++k)
        {
            v.lfo(k).phase.value = 0.0f;
            v.lfo(k).base_increment = 0.01f;
        }
    }

    // LFO k of voice 0 with send 1 at `amount` (-0.5..0.5 around the neutral send) to `code`.
    static void route(int k, int code, float amount, int send = 0)
    {
        engine->tables.lfo_send_destination[k][send] = code;
        engine->host_mirror.knob_value[3 * k + send] = 0.5f + amount;
        engine->voice_engine.voices[0].lfo_send[3 * k + send].smoothed = 0.5f + amount;
    }

    // One chunk of LFO k's sends on voice 0 into freshly reset records; the phase then advances.
    static void chunk(int k, long n = 128)
    {
        Gyrex_FX_ZS2& g = *engine;
        Voice& v = g.voice_engine.voices[0];
        for (auto& group : g.modulation.ramp_groups)
            group.modulation_count = group.ramp_count = 0;
        for (Internal_Parameter* r : {&v.cutoff, &v.resonance, &v.osc1().pitch, &v.osc1().level})
        {
            r->modulated = false;
            r->stride = 0;
            r->mod[0] = r == &v.osc1().pitch ? 1.0f : 0.0f;
            r->display_sum = 0.0f;
        }
        g.modulation.IP_LFO_Send_Step(0, k, n);
        float& phase = v.lfo(k).phase.value;
        phase += v.lfo(k).base_increment * static_cast<float>(n);
        phase -= std::floor(phase);
    }
};

TEST_F(Lfos, BarSyncedPeriodsFollowTempoSignatureAndRate)
{
    struct
    {
        double tempo;
        double ratio;
        float rate;
        double period; // samples
        double rate_hz = 44100.0;
    } cases[] = {
        {120.0, 1.0, rate_control(20), 5512.5},           // 1/16 bar at 120 BPM
        {60.0, 1.0, rate_control(20), 11025.0},           // the same rate after a tempo change
        {120.0, 0.75, rate_control(32), 66150.0},         // one bar of 3/4
        {120.0, 1.0, 1.0f, 32.0 * 88200.0},               // the top of the knob is index 43: 32 bars
        {1000.0, 0.05, rate_control(11), -1.0},           // below 5 samples: the increment is kept
        {120.0, 1.0, rate_control(20), 12000.0, 96000.0}, // the same rate at 96 kHz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << " ratio " << c.ratio << " rate " << c.rate);
        SetUp();
        Gyrex_FX_ZS2& g = *engine;
        g.Set_Sample_Rate(c.rate_hz);
        g.block_state.host_tempo = c.tempo;
        g.block_state.time_signature_ratio = c.ratio;
        g.host_mirror.control_value[15 + 1] = c.rate;
        route(1, 75, 0.25f);
        chunk(1);
        const float increment = g.voice_engine.voices[0].lfo(1).base_increment;
        if (c.period < 0.0)
            EXPECT_EQ(increment, 0.01f);
        else
        {
            EXPECT_FLOAT_EQ(increment, static_cast<float>(1.0 / c.period));
            EXPECT_DOUBLE_EQ(g.modulation.lfo_trace_period[1], std::max(5000.0, c.period));
        }
    }
}

TEST_F(Lfos, NoteTiedRatesFollowTheNoteAndOnlyFiveAndTenTheSpeeder)
{
    struct
    {
        int rate;
        float speeder;
        double cycles_of_note; // one LFO cycle in cycles of the played note
    } cases[] = {
        {4, 0.0f, 4.0},        {5, 0.0f, 4.0}, {0, 0.0f, 1.0},
        {9, 0.0f, 8.0},        {4, 1.0f, 4.0}, // index 4 ignores the speeder
        {5, 1.0f, 4.0 / 33.0},                 // 32 x 1^3 + 1
        {10, 0.5f, 8.0 / 5.0},                 // 32 x 0.125 + 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " speeder " << c.speeder);
        SetUp();
        Gyrex_FX_ZS2& g = *engine;
        g.host_mirror.control_value[15] = rate_control(c.rate);
        g.modulation.destination_record[1].value = c.speeder;
        route(0, 75, 0.25f);
        chunk(0);
        const double note_increment = 440.0 / 44100.0;
        EXPECT_NEAR(g.voice_engine.voices[0].lfo(0).base_increment, note_increment / c.cycles_of_note, 1e-7);
    }
}

TEST_F(Lfos, AdditiveSendsScaleTheShapeByTheAmount)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[15] = rate_control(20); // 5,512.5 samples
    route(0, 75, 0.25f);
    g.voice_engine.voices[0].lfo(0).phase.value = 0.25f;
    chunk(0);
    const float* mod = g.voice_engine.voices[0].cutoff.mod;
    EXPECT_TRUE(g.voice_engine.voices[0].cutoff.modulated);
    const double dx = 1024.0 / 5512.5;
    for (int i : {0, 50, 127})
    {
        const double x = 256.0 + i * dx;
        EXPECT_NEAR(mod[i], 0.25 * std::sin(x / 1024.0 * 2.0 * M_PI), 2e-3) << i;
    }

    // UNI modes lift the shape by 1: the square's low half contributes 0 and its high half 2a.
    SetUp();
    g.host_mirror.control_value[5] = 1.0f; // the top of the mode knob counts as "VOICE UNI."
    g.host_mirror.control_value[10] = shape_control(5);
    route(0, 75, 0.25f);
    g.voice_engine.voices[0].lfo(0).phase.value = 0.1f;
    chunk(0);
    EXPECT_NEAR(g.voice_engine.voices[0].cutoff.mod[10], 0.0f, 1e-6f);
    g.voice_engine.voices[0].lfo(0).phase.value = 0.6f;
    chunk(0);
    EXPECT_NEAR(g.voice_engine.voices[0].cutoff.mod[10], 0.5f, 1e-6f);

    // A neutral send still activates its destination but adds nothing.
    SetUp();
    route(0, 75, 0.0f);
    chunk(0);
    EXPECT_TRUE(g.voice_engine.voices[0].cutoff.modulated);
    EXPECT_EQ(g.voice_engine.voices[0].cutoff.mod[64], 0.0f);
}

TEST_F(Lfos, StepSequenceShapesPlayTheLfosSteps)
{
    Gyrex_FX_ZS2& g = *engine;
    for (int i = 0; i < 16; ++i)
        g.tables.lfo_step[2][i] = (i % 5) * 0.25f - 0.5f;
    g.tables.Init_Frame_To_Basic_Shape(1.0f, &g.tables.lfo_shape_bank[2][11], 12, 2); // "STEP SEQUENCER": plain steps
    g.host_mirror.control_value[12] = shape_control(11);
    g.host_mirror.control_value[17] = rate_control(43); // slow: each chunk stays inside one step
    route(2, 75, 0.5f);
    for (int step : {0, 3, 7, 14})
    {
        g.voice_engine.voices[0].lfo(2).phase.value = (step + 0.5f) / 16.0f;
        chunk(2);
        EXPECT_NEAR(g.voice_engine.voices[0].cutoff.mod[64], g.tables.lfo_step[2][step] * 0.5f, 1e-5f) << step;
    }
}

TEST_F(Lfos, PitchSendsMultiplyBySemitoneRatios)
{
    // A UNI square at its high half (shape value 2) with +0.5 sends 72 semitones: a ratio of 64.
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[5] = mode_control(2);
    g.host_mirror.control_value[10] = shape_control(5);
    route(0, 23, 0.5f);
    g.voice_engine.voices[0].lfo(0).phase.value = 0.7f;
    chunk(0);
    EXPECT_NEAR(g.voice_engine.voices[0].osc1().pitch.mod[0], 64.0f, 0.01f);
    EXPECT_NEAR(g.voice_engine.voices[0].osc1().pitch.mod[127], 64.0f, 0.01f);

    // A bipolar sine at its crest with +1/12 sends six semitones up.
    SetUp();
    route(0, 23, 1.0f / 12.0f);
    g.host_mirror.control_value[15] = rate_control(43); // slow: the chunk stays at the crest
    g.voice_engine.voices[0].lfo(0).phase.value = 0.25f;
    chunk(0);
    EXPECT_NEAR(g.voice_engine.voices[0].osc1().pitch.mod[64], std::sqrt(2.0f), 1e-3f);
}

TEST_F(Lfos, TheNoteSequencerShapeModulatesNothing)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[10] = shape_control(17);
    route(0, 75, 0.25f);
    chunk(0);
    EXPECT_FALSE(g.voice_engine.voices[0].cutoff.modulated);
}

TEST_F(Lfos, ChaosStaysInRangeMovesSmoothlyAndVisitsBothSides)
{
    Gyrex_FX_ZS2& g = *engine;
    g.voice_engine.random_generator.seed(1234u);
    const double period = 2000.0;
    float low = 1.0f, high = -1.0f, largest_step = 0.0f;
    float previous = g.modulation.Get_Chaos(0, 2, period);
    for (int i = 0; i < 400000; ++i)
    {
        const float y = g.modulation.Get_Chaos(0, 2, period);
        ASSERT_GE(y, -1.0f);
        ASSERT_LE(y, 1.0f);
        low = std::min(low, y);
        high = std::max(high, y);
        largest_step = std::max(largest_step, std::fabs(y - previous));
        previous = y;
    }
    // Half-cosine segments of 0.25 to 0.75 periods from the last value: no jumps.
    EXPECT_LE(largest_step, 4.0 * M_PI / period + 1e-4);
    EXPECT_LT(low, -0.3f);
    EXPECT_GT(high, 0.3f);
}

TEST_F(Lfos, ChaosInVoiceModesReplaysTheFirstSendForTheOthers)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[5] = mode_control(1); // "VOICE BI."
    g.host_mirror.control_value[10] = shape_control(4);
    g.host_mirror.control_value[15] = rate_control(11);
    route(0, 75, 0.4f, 0);
    route(0, 76, 0.4f, 1);
    for (int c = 0; c < 20; ++c)
        chunk(0);
    const Voice& v = g.voice_engine.voices[0];
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(v.cutoff.mod[i], v.resonance.mod[i]) << i;
    EXPECT_NE(v.cutoff.mod[0], v.cutoff.mod[127]);
}

TEST_F(Lfos, NoiseStaysWithinTheAmount)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[10] = shape_control(6);
    route(0, 75, 0.5f);
    chunk(0);
    const float* mod = g.voice_engine.voices[0].cutoff.mod;
    const auto [lo, hi] = std::minmax_element(mod, mod + 128);
    EXPECT_GE(*lo, -0.5f);
    EXPECT_LT(*hi, 0.5f);
    EXPECT_LT(*lo, *hi);
}
} // namespace

// --- through the processor --------------------------------------------------------------------
namespace
{
using zendra_test::ProcessorHarness;

struct Vibrato : zendra_test::HarnessTest
{
    int voice = -1;

    // LFO A: a bipolar sine on "OSC1 COARSE" at `depth` semitones, rate bucket `rate`.
    void SetUp() override
    {
        h.make_playable();
        for (auto& row : e.tables.lfo_send_destination)
            for (int32_t& d : row)
                d = 0;
        set_control(24, 1.0f);
        const float knobs[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}; // instant attack, full sustain
        for (int p = 0; p < 6; ++p)
            set_knob(38 + p, knobs[p]);
        set_knob(24, 0.0f); // no speeder
        set_knob(74, 0.5f); // bend centred
    }
    void route(int rate, float depth, float mode = mode_control(0))
    {
        set_control(5, mode);
        set_control(10, shape_control(3));
        set_control(15, rate_control(rate));
        e.tables.lfo_send_destination[0][0] = 23;
        set_knob(0, 0.5f + depth / 72.0f);
    }
    void start(int note = 69)
    {
        h.note_on(note, 100);
        h.run(128);
        for (int v = 0; v < kVoiceCount; ++v)
            if (e.voice_engine.voices[v].active && e.voice_engine.voices[v].note == note) voice = v;
        ASSERT_GE(voice, 0);
    }
    // The voice's pitch offset in semitones, sample by sample, over `blocks` chunks of 128.
    std::vector<double> pitch_track(int blocks)
    {
        std::vector<double> track;
        for (int b = 0; b < blocks; ++b)
        {
            h.run(128);
            const float* mod = e.voice_engine.voices[voice].osc1().pitch.mod;
            for (int i = 0; i < 128; ++i)
                track.push_back(12.0 * std::log2(static_cast<double>(mod[i])));
        }
        return track;
    }
    // Mean distance between upward zero crossings (samples) and the peak deviation.
    static void measure(const std::vector<double>& track, double& period, double& depth)
    {
        std::vector<double> crossings;
        for (size_t i = 1; i < track.size(); ++i)
            if (track[i - 1] < 0.0 && track[i] >= 0.0)
                crossings.push_back(static_cast<double>(i - 1) + track[i - 1] / (track[i - 1] - track[i]));
        period = crossings.size() >= 2 ? (crossings.back() - crossings.front()) / (crossings.size() - 1) : 0.0;
        depth = 0.0;
        for (double s : track)
            depth = std::max(depth, std::fabs(s));
    }
};

TEST_F(Vibrato, ASyncedSineOnPitchGivesItsPeriodAndDepthAndFollowsTheTempo)
{
    route(20, 6.0f); // 1/16 bar: 5,512.5 samples at 120 BPM; six semitones
    start();
    double period = 0.0, depth = 0.0;
    measure(pitch_track(400), period, depth);
    EXPECT_NEAR(period, 5512.5, 2.0);
    EXPECT_NEAR(depth, 6.0, 0.02);

    h.play_head().bpm = 90.0; // the same rate a third slower
    pitch_track(4);
    measure(pitch_track(400), period, depth);
    EXPECT_NEAR(period, 5512.5 * 120.0 / 90.0, 3.0);
    EXPECT_NEAR(depth, 6.0, 0.02);
}

TEST_F(Vibrato, ModulationAllocatesNothingOnceRunning)
{
    // Every generator busy: LFOs on pitch, cutoff, an envelope time and a send; chaos and noise.
    route(20, 6.0f);
    e.tables.lfo_send_destination[1][0] = 75;
    e.tables.lfo_send_destination[2][0] = 46;
    e.tables.lfo_send_destination[3][0] = 52;
    for (int k : {3, 6, 9})
        set_knob(k, 0.7f);
    set_control(11, shape_control(4));
    set_control(12, shape_control(6));
    e.tables.envelope_send_destination[1][0] = 76;
    set_knob(18, 0.8f);
    start();
    h.run_blocks(128, 20);
    zendra_test::AllocationCounter counter;
    h.run_blocks(128, 50);
    EXPECT_EQ(counter.count(), 0);
}

// The pitch a listener hears: one sine voice through the whole road, its period measured from
// the output's upward zero crossings.
TEST_F(Vibrato, TheRenderedToneSwingsAtTheLfosRateAndDepth)
{
    set_control(24, 0.0f); // OSC 1 off
    set_control(33, 1.0f); // OSC 2 on: a sine
    set_control(35, 0.3f);
    set_control(37, 0.0f); // OSC 3 off
    set_control(36, 0.0f); // no sync
    set_control(40, 0.0f); // no filter
    for (int c : {26, 51, 52, 53})
        set_control(c, 0.0f); // no tube, delay, multi-effect or reverb
    set_knob(31, 1.0f);
    set_knob(37, 0.0f);
    set_knob(72, 0.0f); // dry
    route(20, 6.0f);
    e.tables.lfo_send_destination[0][0] = 36; // "OSC2 COARSE"
    start(69);
    std::vector<float> out;
    for (int b = 0; b < 800; ++b)
    {
        h.run(128);
        const float* left = h.buffer().getReadPointer(0);
        out.insert(out.end(), left, left + 128);
    }
    // Instantaneous pitch (semitones from 440 Hz) at each zero crossing.
    std::vector<double> at, semitones;
    double last = -1.0;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
        {
            const double x = static_cast<double>(i - 1) + out[i - 1] / (out[i - 1] - out[i]);
            if (last >= 0.0)
            {
                at.push_back(0.5 * (x + last));
                semitones.push_back(12.0 * std::log2(44100.0 / (x - last) / 440.0));
            }
            last = x;
        }
    ASSERT_GT(semitones.size(), 500u);
    const auto [lo, hi] = std::minmax_element(semitones.begin(), semitones.end());
    EXPECT_NEAR(*hi, 6.0, 0.1);
    EXPECT_NEAR(*lo, -6.0, 0.1);
    // The vibrato's period from the pitch track's upward crossings of its centre.
    std::vector<double> rises;
    for (size_t i = 1; i < semitones.size(); ++i)
        if (semitones[i - 1] < 0.0 && semitones[i] >= 0.0) rises.push_back(at[i]);
    ASSERT_GE(rises.size(), 10u);
    EXPECT_NEAR((rises.back() - rises.front()) / (rises.size() - 1), 5512.5, 10.0);
}

TEST_F(Vibrato, ANoteTiedRateFollowsThePlayedNote)
{
    route(0, 1.0f); // 4 x 0.25: one LFO cycle per cycle of the note
    start(33);      // 55 Hz: 801.8 samples
    double period = 0.0, depth = 0.0;
    measure(pitch_track(100), period, depth);
    EXPECT_NEAR(period, 44100.0 / 55.0, 1.0);
    EXPECT_NEAR(depth, 1.0, 0.02);
}

TEST_F(Vibrato, ARetriggeredLfoStartsItsCycleAtTheNotesFirstSample)
{
    route(20, 6.0f, mode_control(1)); // "VOICE BI.": the phase restarts with every note
    const long offset = 100000;       // far beyond one period of 5,512.5 samples
    e.voice_engine.processMIDI_Notes(69, 144, 100, offset, -1);
    int v = -1;
    for (int i = 0; i < kVoiceCount; ++i)
        if (e.voice_engine.voices[i].active && e.voice_engine.voices[i].note == 69) v = i;
    ASSERT_GE(v, 0);
    const double expected = 1.0 - (offset / 5512.5 - std::floor(offset / 5512.5));
    const float phase = e.voice_engine.voices[v].lfo(0).phase.value;
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
    EXPECT_NEAR(phase, expected, 1e-4);
}
} // namespace
