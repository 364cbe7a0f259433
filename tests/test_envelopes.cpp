#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
class Envelopes : public zendra_test::SharedEngineSuite
{
protected:
    void SetUp() override
    {
        Gyrex_FX_ZS2& g = *engine;
        zendra_test::neutral_modulation_surface(g);
        for (int k = 0; k < 5; ++k)
            g.host_mirror.control_value[10 + k] = 0.0f; // no LFO plays the note sequencer
        for (int e = 0; e < 3; ++e)
        {
            g.host_mirror.control_value[44 + e] = 0.0f; // type 0: velocity, 16-second unit
            g.settings.options[kOptAhdsrAMinimumTime + e].int_value = 0;
            for (int p = 0; p < 6; ++p)
                g.host_mirror.knob_value[38 + 6 * e + p] = 0.0f;
        }
        g.host_mirror.control_value[24] = 1.0f;
        for (Voice& v : g.voice_engine.voices)
            v.active = false;
        g.voice_engine.shown_voice = 0;
        // Envelope A drives the amplifier at full send.
        g.tables.envelope_send_destination[0][0] = 73;
        g.host_mirror.knob_value[15] = 1.0f;
    }

    // Starts voice 0 on `note` with every envelope from its knobs.
    static void start(int note = 60, float velocity = 1.0f, long offset = 0)
    {
        Gyrex_FX_ZS2& g = *engine;
        Voice& v = g.voice_engine.voices[0];
        v.active = true;
        v.releasing = false;
        v.note = note;
        v.velocity = velocity;
        v.start_offset = offset;
        for (int e = 0; e < 3; ++e)
        {
            Envelope_Unit& env = v.envelopes[e];
            env.stage = 0;
            env.gate = true;
            env.start_offset = offset;
            env.release_start = 0;
            env.level_scale = 1.0f;
            env.hold_counter = 0;
            env.output.value = 0.0f;
            for (int p = 0; p < 5; ++p)
            {
                g.modulation.destination_record[46 + 9 * e + p].value = g.host_mirror.knob_value[38 + 6 * e + p];
                g.modulation.destination_record[46 + 9 * e + p].mod[0] = 0.0f;
                g.modulation.Envelope_Rate_Update(e, p);
            }
        }
    }

    static void release(long offset)
    {
        for (Envelope_Unit& env : engine->voice_engine.voices[0].envelopes)
        {
            env.gate = false;
            env.release_start = offset;
        }
    }

    // One chunk of the voice's preparation; returns envelope e's linear output.
    static std::vector<float> chunk(int e = 0, long n = 128)
    {
        Gyrex_FX_ZS2& g = *engine;
        g.modulation.Empty_Ramp_Groups();
        g.modulation.IP_Prepare_Interpolations(0, n, true);
        const float* out = g.voice_engine.voices[0].envelopes[e].output.mod;
        return std::vector<float>(out, out + n);
    }

    // One-sample chunks until envelope e leaves the stage it is in now; the count of them.
    static long run_stage(int e, long limit = 400000)
    {
        Envelope_Unit& env = engine->voice_engine.voices[0].envelopes[e];
        const int stage = env.stage;
        for (long calls = 1; calls <= limit; ++calls)
        {
            chunk(e, 1);
            if (env.stage != stage) return calls;
        }
        return -1;
    }
};

TEST_F(Envelopes, StageLengthsInSamplesFollowKnobRateAndType)
{
    struct
    {
        double rate;
        float type;    // other control 44
        int parameter; // 0 attack, 1 hold, 2 decay (sustain 0), 4 release
        float knob;
        int minimum; // "AHDSR A MINIMUM TIME IN SAMPLES"
        double expected;
    } cases[] = {
        {44100.0, 0.0f, 0, 0.5f, 0, 44100.0}, // 0.5^4 x 16 s = 1 s
        {96000.0, 0.0f, 0, 0.5f, 0, 96000.0},
        {44100.0, 0.0f, 0, 0.0f, 350, 350.0}, // the minimum time
        {96000.0, 0.0f, 0, 0.0f, 350, 762.0}, // scaled with the rate
        {44100.0, 0.0f, 0, 0.0f, 0, 1.0},     // no minimum: one sample
        {44100.0, 0.4f, 0, 0.5f, 0, 5512.5},  // TYPE SYNC, 120 BPM: 0.0625 x one bar of 2 s
        {96000.0, 0.4f, 0, 0.5f, 0, 12000.0},
        {44100.0, 0.0f, 1, 0.5f, 0, 44100.0}, // hold
        {96000.0, 0.6f, 1, 0.5f, 0, 12000.0}, // hold, synced (type 3)
        {44100.0, 0.0f, 2, 0.5f, 0, 44100.0}, // decay from 1 to a sustain of 0
        {96000.0, 0.4f, 2, 0.75f, 0, 0.31640625 * 2.0 * 96000.0},
        {44100.0, 0.0f, 4, 0.5f, 0, 44100.0}, // release from 1
        {96000.0, 0.4f, 4, 0.5f, 0, 12000.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " type " << c.type << " parameter " << c.parameter
                                        << " knob " << c.knob);
        SetUp();
        Gyrex_FX_ZS2& g = *engine;
        g.Set_Sample_Rate(c.rate);
        g.host_mirror.control_value[44] = c.type;
        g.settings.options[kOptAhdsrAMinimumTime].int_value = c.minimum;
        g.host_mirror.knob_value[38 + c.parameter] = c.knob;
        g.host_mirror.knob_value[41] = c.parameter == 4 ? 1.0f : 0.0f; // a full sustain before the release test
        start();
        Envelope_Unit& env = g.voice_engine.voices[0].envelopes[0];
        // Each measured stage starts inside the one-sample chunk that enters it.
        chunk(0, 1);
        long measured = 0;
        if (c.parameter == 0) measured = 1 + (env.stage == 2 ? run_stage(0) : 0);
        if (c.parameter == 1)
        {
            ASSERT_EQ(env.stage, 3);
            measured = run_stage(0);
            EXPECT_EQ(env.stage, 4);
        }
        if (c.parameter == 2)
        {
            chunk(0, 1);
            ASSERT_EQ(env.stage, 4);
            measured = 1 + run_stage(0);
            EXPECT_EQ(env.stage, 5);
            chunk(0, 1);
            EXPECT_EQ(env.stage, 1) << "a sustain of 0 ends the envelope";
        }
        if (c.parameter == 4)
        {
            for (int i = 0; i < 3 && env.stage != 5; ++i)
                chunk(0, 1);
            ASSERT_EQ(env.stage, 5);
            release(0);
            chunk(0, 1);
            ASSERT_EQ(env.stage, 6);
            measured = 1 + run_stage(0);
            EXPECT_EQ(env.stage, 1);
        }
        // The level runs in single precision: its sum of steps drifts by well under 0.1 %.
        EXPECT_NEAR(static_cast<double>(measured), c.expected, 1.5 + c.expected * 0.001);
    }
}

TEST_F(Envelopes, TheAmplitudeEnvelopeEndsItsVoiceAndNoOtherDoes)
{
    Gyrex_FX_ZS2& g = *engine;
    // Envelope B (short) sends to the cutoff, envelope A (longer) to the amplifier.
    g.tables.envelope_send_destination[1][0] = 75;
    g.host_mirror.knob_value[18] = 1.0f;
    g.host_mirror.knob_value[38 + 6] = 0.05f; // B attack: a few samples
    g.host_mirror.knob_value[38 + 2] = 0.3f;  // A decay toward sustain 0: 0.3^4 x 16 s = 5,715 samples
    g.host_mirror.knob_value[38 + 6 + 2] = 0.05f;
    start();
    for (int i = 0; i < 5 && g.voice_engine.voices[0].envelopes[1].stage != 1; ++i)
        chunk();
    EXPECT_EQ(g.voice_engine.voices[0].envelopes[1].stage, 1);
    EXPECT_TRUE(g.voice_engine.voices[0].active) << "envelope B reaches no amplifier";
    for (int i = 0; i < 50 && g.voice_engine.voices[0].envelopes[0].stage != 1; ++i)
        chunk();
    EXPECT_EQ(g.voice_engine.voices[0].envelopes[0].stage, 1);
    EXPECT_FALSE(g.voice_engine.voices[0].active);
}

TEST_F(Envelopes, AnEnvelopeWithNeutralSendsDoesNotRunAndKeepsItsVoice)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.knob_value[15] = 0.5f;
    g.host_mirror.knob_value[40] = 0.05f; // would end at once if it ran
    start();
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<float> out = chunk();
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    }
    EXPECT_EQ(g.voice_engine.voices[0].envelopes[0].stage, 0);
    EXPECT_EQ(g.voice_engine.voices[0].envelopes[0].output.value, 0.0f);
    EXPECT_TRUE(g.voice_engine.voices[0].active);
}

TEST_F(Envelopes, ANoteOffInsideTheAttackReleasesFromTheReachedLevel)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.knob_value[38] = 0.5f; // 1 s attack
    g.host_mirror.knob_value[42] = 0.5f; // 1 s release
    start();
    for (int i = 0; i < 100; ++i)
        chunk();
    release(40);
    const std::vector<float> out = chunk();
    Envelope_Unit& env = g.voice_engine.voices[0].envelopes[0];
    EXPECT_EQ(env.stage, 7);
    const float attack_step = out[39] - out[38];
    EXPECT_NEAR(attack_step, 1.0f / 44100.0f, 1e-6f);
    // The linear output carries on from the attack level and falls from there.
    EXPECT_NEAR(out[40], out[39] + attack_step, 1e-4f);
    EXPECT_LT(out[41], out[40]);
    EXPECT_LT(out[127], out[40]);
    EXPECT_GT(out[127], 0.0f);
}

TEST_F(Envelopes, LevelScaleFollowsVelocityOrKey)
{
    struct
    {
        float type;
        float k;
        int note;
        float velocity;
        float expected_peak;
    } cases[] = {
        {0.0f, 1.0f, 60, 0.5f, 0.5f},  // velocity
        {0.0f, 0.0f, 60, 0.5f, 1.0f},  // no velocity response
        {0.2f, 1.0f, 127, 0.2f, 1.0f}, // key: note 127 is full scale
        {0.2f, 0.5f, 0, 1.0f, 0.5f},   // key: half response at note 0
        {0.8f, 1.0f, 60, 0.1f, 1.0f},  // type 4: full scale
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " K " << c.k);
        SetUp();
        Gyrex_FX_ZS2& g = *engine;
        g.host_mirror.control_value[44] = c.type;
        g.host_mirror.knob_value[43] = c.k;
        g.host_mirror.knob_value[41] = 1.0f; // full sustain: the peak lasts
        start(c.note, c.velocity);
        chunk();
        chunk();
        EXPECT_NEAR(g.voice_engine.voices[0].envelopes[0].output.mod[127], c.expected_peak, 1e-3f);
    }
}

TEST_F(Envelopes, SustainKnobZeroEndsTheVoiceWhenTheDecayArrives)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.knob_value[40] = 0.1f; // 70 samples of decay
    g.host_mirror.knob_value[41] = 0.0f;
    start();
    chunk();
    EXPECT_EQ(g.voice_engine.voices[0].envelopes[0].stage, 1);
    EXPECT_FALSE(g.voice_engine.voices[0].active);
}
} // namespace

// --- through the processor --------------------------------------------------------------------
namespace
{
using zendra_test::ProcessorHarness;

struct EnvelopeSound : zendra_test::HarnessTest
{
    void SetUp() override
    {
        h.make_playable();
        for (auto& row : e.tables.lfo_send_destination)
            for (int32_t& d : row)
                d = 0;
        set_control(44, 0.0f);
        const float knobs[6] = {0.2f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f}; // A, H, D, S, R, vel/key
        for (int p = 0; p < 6; ++p)
            set_knob(38 + p, knobs[p]);
    }
    int voice_of(int note)
    {
        for (int v = 0; v < kVoiceCount; ++v)
            if (e.voice_engine.voices[v].active && e.voice_engine.voices[v].note == note) return v;
        return -1;
    }
};

TEST_F(EnvelopeSound, AVoiceEndsWhenItsAmplitudeEnvelopeEnds)
{
    // Attack 0.2^4 x 16 s = 1,129 samples, decay 0.3^4 x 16 s = 5,715 samples to a sustain of 0.
    h.note_on(60, 100);
    h.run(128);
    const int v = voice_of(60);
    ASSERT_GE(v, 0);
    std::vector<float> amplitude;
    long ended_at = -1;
    for (int block = 1; block < 80 && ended_at < 0; ++block)
    {
        for (int i = 0; i < 128; ++i)
            amplitude.push_back(e.voice_engine.voices[v].amplitude.mod[i]);
        h.run(128);
        if (!e.voice_engine.voices[v].active) ended_at = 128L * (block + 1);
    }
    ASSERT_GT(ended_at, 0);
    EXPECT_GE(ended_at, 1129 + 5715);
    EXPECT_LE(ended_at, 1129 + 5715 + 128);
    // The contribution rises to full level at the end of the attack and falls to 0 by the end.
    const auto peak = std::max_element(amplitude.begin(), amplitude.end());
    EXPECT_NEAR(*peak, 1.0f, 1e-3f);
    EXPECT_NEAR(static_cast<double>(peak - amplitude.begin()), 1129.0, 3.0);
    EXPECT_LT(amplitude.back(), 0.05f);
}

// What a listener hears: one sine voice through the whole road, its level from the output.
TEST_F(EnvelopeSound, TheOutputFollowsTheEnvelopesCurvesAndFallsSilent)
{
    set_control(24, 0.0f); // OSC 2 alone, a sine, without filter, sync or effects
    set_control(33, 1.0f);
    set_control(35, 0.3f);
    set_control(37, 0.0f);
    set_control(36, 0.0f);
    set_control(40, 0.0f);
    for (int c : {26, 51, 52, 53})
        set_control(c, 0.0f);
    set_knob(31, 1.0f);
    set_knob(37, 0.0f);
    set_knob(72, 0.0f);
    h.note_on(81, 100); // 880 Hz: 50 samples a cycle
    std::vector<float> out;
    for (int b = 0; b < 70; ++b)
    {
        h.run(128);
        const float* left = h.buffer().getReadPointer(0);
        out.insert(out.end(), left, left + 128);
    }
    // Peak level of the 100 samples (two cycles) around sample t.
    auto level = [&](long t)
    {
        float peak = 0.0f;
        for (long i = std::max(0L, t - 50); i < t + 50; ++i)
            peak = std::max(peak, std::fabs(out[static_cast<size_t>(i)]));
        return peak;
    };
    const float top = level(1129);
    ASSERT_GT(top, 0.05f);
    // The attack's curve is L^2, the decay's 2^(10 (L - 1)); each window's loudest sample lies at
    // its edge nearest the envelope's peak.
    const double attack_edge = (565.0 + 50.0) / 1129.0;
    EXPECT_NEAR(level(565) / top, attack_edge * attack_edge, 0.02);
    const double decay_edge = 1.0 - (2857.0 - 50.0) / 5715.0;
    EXPECT_NEAR(level(1129 + 2857) / top, std::exp2(10.0 * (decay_edge - 1.0)), 0.004);
    EXPECT_LT(level(1129 + 5000), level(1129 + 2857));
    // After the envelope's end (1,129 + 5,715 samples) the voice is gone and the output silent.
    for (size_t i = 1129 + 5715 + 128; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(EnvelopeSound, ANoteOffEndsTheVoiceAfterItsRelease)
{
    set_knob(41, 1.0f); // full sustain
    set_knob(42, 0.3f); // 5,715-sample release
    h.note_on(64, 100);
    h.run_blocks(128, 100);
    const int v = voice_of(64);
    ASSERT_GE(v, 0);
    h.note_off(64, 0);
    long blocks = 0;
    while (e.voice_engine.voices[v].active && blocks < 100)
    {
        h.run(128);
        ++blocks;
    }
    EXPECT_FALSE(e.voice_engine.voices[v].active);
    EXPECT_NEAR(static_cast<double>(blocks * 128), 5715.0, 130.0);
}
} // namespace
