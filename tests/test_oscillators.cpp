// The voice render heard from one voice: pitch of every oscillator and waveform, the couplings'
// spectra, OSC 1 frame interpolation and frame effects, mixing, filter, amplitude, the voice start
// inside a chunk, and finiteness over every knob at the note extremes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "dsp/FilterInt.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "formats/options_table.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/SoundingEngine.h"

using zendra_test::Magnitude_At;
using zendra_test::Measure_Frequency;
using zendra_test::SoundingEngine;

namespace
{
constexpr double kPi = 3.14159265358979323846;

double note_hz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

float coarse_knob(float semitones)
{
    return 0.5f + semitones / 72.0f;
}

std::vector<float> sine_frame()
{
    std::vector<float> f(kFrameSize);
    for (int i = 0; i < kFrameSize; ++i)
        f[size_t(i)] = static_cast<float>(std::sin(2.0 * kPi * i / kFrameSize));
    return f;
}

std::vector<float> square_frame()
{
    std::vector<float> f(kFrameSize);
    for (int i = 0; i < kFrameSize; ++i)
        f[size_t(i)] = i < kFrameSize / 2 ? 1.0f : -1.0f;
    return f;
}

float peak(const std::vector<float>& x, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

// Which single oscillator sounds: 1 = OSC 1 (its sine frame), 2 / 3 = OSC 2 / OSC 3 with `wave`.
struct Pitch_Case
{
    int osc;
    int wave;
    int note;
    double rate;
    float coarse_semitones; // on the sounding oscillator's coarse knob
    float fine;             // its fine control (0.5 = none)
    float bend;             // pitch-bend value (0.5 = none), with a 2-semitone range both ways
    double expected_offset; // semitones above the note
    // Whole semitones are exact; between them the semitone table is read linearly, which is up
    // to 0.72 cent off at the half semitone.
    double tolerance_cents = 0.5;
};

class OscillatorPitch : public ::testing::TestWithParam<Pitch_Case>
{
};

TEST_P(OscillatorPitch, FundamentalWithinHalfACentOfTheNote)
{
    const Pitch_Case& c = GetParam();
    SoundingEngine se(c.osc == 1, c.osc == 2, c.osc == 3);
    Gyrex_FX_ZS2& e = se.engine();
    e.Set_Sample_Rate(c.rate);
    e.block_state.osc2_waveform_selector = c.osc == 2 ? c.wave : 1;
    e.block_state.osc3_waveform_selector = c.osc == 3 ? c.wave : 1;
    const int coarseKnob[4] = {0, 26, 32, 35};
    const int fineControl[4] = {0, 25, 34, 38};
    e.host_mirror.knob_value[coarseKnob[c.osc]] = e.host_mirror.knob_previous[coarseKnob[c.osc]] =
        coarse_knob(c.coarse_semitones);
    e.host_mirror.control_value[fineControl[c.osc]] = c.fine;
    e.host_mirror.knob_value[74] = e.host_mirror.knob_previous[74] = c.bend;
    e.settings.options[kOptPitchBendUp].int_value = 2;
    e.settings.options[kOptPitchBendDown].int_value = -2;

    se.Start_Note(0, c.note);
    // The same span in seconds at every rate (about 1.6 s), enough for the lowest notes.
    const auto out = se.Render(0, std::max(72000L, static_cast<long>(1.63 * c.rate)));
    const double expected = note_hz(c.note + c.expected_offset);
    const double measured = Measure_Frequency(out.left, c.rate, expected);
    const double error = cents(measured, expected);
    std::printf("[ pitch ] osc %d wave %d note %3d rate %6.0f: %10.4f Hz, %+.4f cent\n", c.osc, c.wave, c.note, c.rate,
                measured, error);
    EXPECT_LT(std::fabs(error), c.tolerance_cents) << "measured " << measured << " Hz, expected " << expected << " Hz";
}

std::vector<Pitch_Case> pitch_cases()
{
    std::vector<Pitch_Case> cases;
    // Every waveform over the keyboard, OSC 1 from its frame and OSC 2 / OSC 3 from the players.
    for (int note : {21, 33, 45, 57, 69, 81, 93, 105, 117, 127})
    {
        cases.push_back({1, 0, note, 44100.0, 0.0f, 0.5f, 0.5f, 0.0});
        for (int wave = 0; wave < 4; ++wave)
            cases.push_back({2, wave, note, 44100.0, 0.0f, 0.5f, 0.5f, 0.0});
        cases.push_back({3, 1, note, 44100.0, 0.0f, 0.5f, 0.5f, 0.0});
    }
    // The lowest notes play from the frame directly; other rates; coarse, fine and bend.
    cases.push_back({1, 0, 0, 44100.0, 0.0f, 0.5f, 0.5f, 0.0});
    // Every oscillator from the bottom of the keyboard to the top at every host rate.
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
        for (int note : {0, 6, 12, 24, 36, 60, 96, 127})
            for (int osc : {1, 2, 3})
                cases.push_back({osc, 1, note, rate, 0.0f, 0.5f, 0.5f, 0.0});
    for (int osc : {1, 2, 3})
    {
        cases.push_back({osc, 1, 60, 96000.0, 0.0f, 0.5f, 0.5f, 0.0});
        cases.push_back({osc, 1, 64, 48000.0, 0.0f, 0.5f, 0.5f, 0.0});
        cases.push_back({osc, 1, 57, 44100.0, 12.0f, 0.5f, 0.5f, 12.0});
        cases.push_back({osc, 1, 81, 44100.0, -36.0f, 0.5f, 0.5f, -36.0});
        cases.push_back({osc, 1, 69, 44100.0, 0.0f, 1.0f, 0.5f, 0.5, 0.75});
        cases.push_back({osc, 1, 69, 44100.0, 0.0f, 0.0f, 0.5f, -0.5, 0.75});
        cases.push_back({osc, 1, 69, 44100.0, 0.0f, 0.5f, 1.0f, 2.0});
        cases.push_back({osc, 1, 69, 44100.0, 0.0f, 0.5f, 0.0f, -2.0});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OscillatorPitch, ::testing::ValuesIn(pitch_cases()));

// A glide from an octave below rises to the note and stops exactly on it.
TEST(OscillatorGlide, RisesToTheNoteAndStops)
{
    SoundingEngine se(true, false, false);
    se.Start_Note(0, 69);
    se.voice(0).glide_offset = -12.0;
    se.voice(0).glide_step = 12.0 / (0.1 * 44100.0); // 0.1 s
    const auto out = se.Render(0, 90000).left;
    EXPECT_EQ(se.voice(0).glide_offset, 0.0);
    // Rising zero crossings in the first 20 ms: about 220 Hz, well below the note.
    int crossings = 0;
    for (size_t i = 1; i < 882; ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f) ++crossings;
    EXPECT_LE(crossings, 6);
    const std::vector<float> tail(out.begin() + 8820, out.end());
    EXPECT_LT(std::fabs(cents(Measure_Frequency(tail, 44100.0, 440.0), 440.0)), 0.5);
}

// --- couplings -----------------------------------------------------------------------------------

// OSC 3 (sine, 440 Hz) is the carrier; the modulator is OSC 1 or OSC 2 a fifth higher (659 Hz).
struct Sync_Render
{
    std::vector<float> out;
    double carrier, sum, difference, modulator;
};

Sync_Render render_sync(int model, bool syncOn, float amount, bool carrierHeard)
{
    SoundingEngine se(false, false, carrierHeard);
    Gyrex_FX_ZS2& e = se.engine();
    se.Set_Frames({sine_frame()});
    e.block_state.osc2_waveform_selector = 1;
    e.block_state.osc3_waveform_selector = 1;
    e.host_mirror.control_value[36] = e.host_mirror.control_previous[36] = syncOn ? 1.0f : 0.0f;
    e.host_mirror.knob_value[56] = e.host_mirror.knob_previous[56] = (static_cast<float>(model) + 0.5f) / 9.0f;
    e.host_mirror.knob_value[57] = e.host_mirror.knob_previous[57] = amount;
    // In the chain OSC 1 modulates OSC 2 from an octave above, so that OSC 2 keeps no 0 Hz part
    // that would move OSC 3's mean pitch.
    e.host_mirror.knob_value[26] = e.host_mirror.knob_previous[26] = coarse_knob(model == 2 ? 19.0f : 7.0f);
    e.host_mirror.knob_value[32] = e.host_mirror.knob_previous[32] = coarse_knob(7.0f);
    se.Start_Note(0, 69);
    Sync_Render r;
    r.out = se.Render(0, 32768).left;
    const double fc = 440.0, fm = note_hz(76.0);
    r.carrier = Magnitude_At(r.out, 44100.0, fc);
    r.sum = Magnitude_At(r.out, 44100.0, fc + fm);
    r.difference = Magnitude_At(r.out, 44100.0, fm - fc);
    r.modulator = Magnitude_At(r.out, 44100.0, fm);
    return r;
}

struct Sync_Case
{
    int model;
    const char* what;
};

class FrequencyModulation : public ::testing::TestWithParam<Sync_Case>
{
};
class SyncProducts : public ::testing::TestWithParam<Sync_Case>
{
};

// Frequency modulation leaves the carrier and adds sidebands at carrier +- modulator; without the
// sync section the carrier plays alone.
TEST_P(FrequencyModulation, AddsSidebands)
{
    const Sync_Case& c = GetParam();
    const Sync_Render plain = render_sync(c.model, false, 1.0f, true);
    const Sync_Render fm = render_sync(c.model, true, 1.0f, true);
    EXPECT_LT(plain.sum, 1e-3 * plain.carrier);
    EXPECT_LT(plain.difference, 1e-3 * plain.carrier);
    EXPECT_GT(fm.sum, 0.05 * fm.carrier) << c.what;
    EXPECT_GT(fm.difference, 0.05 * fm.carrier) << c.what;
    EXPECT_GT(fm.carrier, 0.5 * plain.carrier) << c.what;
    // The switched-off modulator is computed but not heard.
    EXPECT_LT(fm.modulator, 0.05 * fm.carrier) << c.what;
}

// Ring modulation gives sum and difference without the carrier; amplitude modulation keeps the
// carrier. Both sound at the sync amount even with both oscillators switched off.
TEST_P(SyncProducts, GiveSumAndDifference)
{
    const Sync_Case& c = GetParam();
    const float a = 0.8f;
    const Sync_Render r = render_sync(c.model, true, a, false);
    const bool amplitude = c.model == 3 || c.model == 4;
    // a x s_m x s_c of two unit sines: a / 2 at sum and difference.
    EXPECT_NEAR(r.sum, 0.5 * a, 0.06) << c.what;
    EXPECT_NEAR(r.difference, 0.5 * a, 0.06) << c.what;
    if (amplitude)
        EXPECT_NEAR(r.carrier, a, 0.08) << c.what;
    else
        EXPECT_LT(r.carrier, 0.01) << c.what;
    EXPECT_LT(r.modulator, 0.01) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, FrequencyModulation,
                         ::testing::Values(Sync_Case{0, "OSC2 FM OSC3"}, Sync_Case{1, "OSC1 FM OSC3"},
                                           Sync_Case{2, "OSC1 FM OSC2,OSC2 FM OSC3"}));
INSTANTIATE_TEST_SUITE_P(Table, SyncProducts,
                         ::testing::Values(Sync_Case{3, "OSC2 AM OSC3"}, Sync_Case{4, "OSC1 AM OSC3"},
                                           Sync_Case{6, "OSC2 RM OSC3"}, Sync_Case{7, "OSC1 RM OSC3"}));

TEST(SyncSection, ZeroAmountOrPanelOffForcesNothing)
{
    for (bool panel : {true, false})
    {
        SoundingEngine se(false, false, false);
        Gyrex_FX_ZS2& e = se.engine();
        e.host_mirror.control_value[36] = panel ? 1.0f : 0.0f;
        e.host_mirror.control_value[40] = 1.0f; // filter on, not neutral: still not run
        e.host_mirror.knob_value[58] = e.host_mirror.knob_previous[58] = 0.3f;
        e.host_mirror.knob_value[56] = e.host_mirror.knob_previous[56] = 1.0f; // model 8
        e.host_mirror.knob_value[57] = e.host_mirror.knob_previous[57] = panel ? 0.0f : 0.7f;
        se.Start_Note(0, 60);
        const float lowBefore = se.voice(0).filter_left->low;
        const auto out = se.Render(0, 1024);
        EXPECT_EQ(peak(out.left), 0.0f);
        EXPECT_EQ(peak(out.right), 0.0f);
        EXPECT_EQ(se.voice(0).osc3_pitch_key, 0) << "OSC 3 must not be computed";
        EXPECT_EQ(se.voice(0).filter_left->low, lowBefore);
    }
}

// --- OSC 1 frames --------------------------------------------------------------------------------

// Third-to-first harmonic ratio of (1 - u) sine + u square.
double expected_h3_ratio(double u)
{
    return u * 4.0 / (3.0 * kPi) / ((1.0 - u) + u * 4.0 / kPi);
}

TEST(Osc1Frames, PositionInterpolatesBetweenTwoFrames)
{
    const double f = note_hz(45);
    for (float u : {0.0f, 0.25f, 0.5f, 0.75f, 0.999f})
    {
        SoundingEngine se(true, false, false);
        se.Set_Frames({sine_frame(), square_frame()});
        se.engine().host_mirror.knob_value[28] = se.engine().host_mirror.knob_previous[28] = u;
        se.Start_Note(0, 45);
        const auto out = se.Render(0, 32768).left;
        const double ratio = Magnitude_At(out, 44100.0, 3.0 * f) / Magnitude_At(out, 44100.0, f);
        EXPECT_NEAR(ratio, expected_h3_ratio(u), 0.01) << "position " << u;
    }

    // Without interpolation between frames the position picks frame 0 until frame 1 is reached.
    SoundingEngine se(true, false, false);
    se.engine().settings.options[kOptInterpolateFrames].on = false;
    se.Set_Frames({sine_frame(), square_frame()});
    se.engine().host_mirror.knob_value[28] = se.engine().host_mirror.knob_previous[28] = 0.75f;
    se.Start_Note(0, 45);
    const auto out = se.Render(0, 32768).left;
    EXPECT_LT(Magnitude_At(out, 44100.0, 3.0 * f), 1e-3);
}

TEST(Osc1Frames, SweepMovesSmoothlyFromSineToSquare)
{
    SoundingEngine se(true, false, false);
    se.Set_Frames({sine_frame(), square_frame()});
    se.Start_Note(0, 45);
    const long chunks = 512;
    const auto out = se.Render(0, chunks * 128, 128,
                               [&](Gyrex_FX_ZS2& e, int, long, long chunk) {
                                   e.host_mirror.knob_value[28] =
                                       std::min(0.999f, static_cast<float>(chunk) / static_cast<float>(chunks));
                               });
    ASSERT_TRUE(zendra_test::All_Finite(out.left));
    const double f = note_hz(45);
    double previous = -1.0;
    const long window = 4096;
    for (long start = 0; start + window <= long(out.left.size()); start += window)
    {
        std::vector<float> part(out.left.begin() + start, out.left.begin() + start + window);
        const double ratio = Magnitude_At(part, 44100.0, 3.0 * f, 0) / Magnitude_At(part, 44100.0, f, 0);
        const double centre = (static_cast<double>(start) + window / 2.0) / (chunks * 128.0);
        EXPECT_NEAR(ratio, expected_h3_ratio(centre), 0.02) << "window at " << start;
        EXPECT_GT(ratio, previous - 0.005) << "window at " << start;
        previous = ratio;
    }
    EXPECT_LE(peak(out.left), se.engine().host_mirror.knob_value[25] + 1e-5f);
}

TEST(Osc1Frames, OneFrameIgnoresPositionAndPhaseWraps)
{
    SoundingEngine se(true, false, false);
    se.Set_Frames({sine_frame()});
    se.engine().host_mirror.knob_value[28] = se.engine().host_mirror.knob_previous[28] = 0.7f;
    se.Start_Note(0, 69);
    const auto out = se.Render(0, 32768).left;
    const double level = se.engine().host_mirror.knob_value[25];
    EXPECT_NEAR(Magnitude_At(out, 44100.0, 440.0), level, 0.01);
    EXPECT_GE(se.voice(0).osc1().phase.value, 0.0f);
    EXPECT_LT(se.voice(0).osc1().phase.value, 1.0f);
}

// Every frame effect over its whole amount range keeps the oscillator finite and within the frame's
// range.
TEST(Osc1Frames, EveryEffectStaysFiniteAndBounded)
{
    for (int type = 0; type <= 8; ++type)
    {
        SoundingEngine se(true, false, false);
        Gyrex_FX_ZS2& e = se.engine();
        se.Set_Frames({sine_frame(), square_frame()});
        e.block_state.osc1_frame_effect_selector = type;
        se.Start_Note(0, 60);
        const long chunks = 300;
        const auto out = se.Render(0, chunks * 128, 128,
                                   [&](Gyrex_FX_ZS2& eng, int v, long n, long chunk)
                                   {
                                       const float amount = static_cast<float>(chunk % 100) / 99.0f;
                                       eng.host_mirror.knob_value[29] = amount;
                                       eng.host_mirror.knob_value[28] =
                                           static_cast<float>(chunk) / static_cast<float>(chunks);
                                       if (chunk >= 200)
                                           se.Modulate(eng.voice_engine.voices[v].osc1().effect_parameter, 2, -0.5f, n);
                                   });
        ASSERT_TRUE(zendra_test::All_Finite(out.left)) << "type " << type;
        EXPECT_LE(peak(out.left), e.host_mirror.knob_value[25] + 1e-5f) << "type " << type;
        EXPECT_GT(peak(out.left), 0.1f) << "type " << type;
    }
}

TEST(Osc1Frames, SampleEffectsShapeTheSample)
{
    // Amplitude steps at amount 0: q = 1.1, so 0.5 becomes trunc(0.825) / 1.1 - 0.25 = -0.25; the
    // sine frame turns into a few levels only.
    SoundingEngine se(true, false, false);
    Gyrex_FX_ZS2& e = se.engine();
    se.Set_Frames({sine_frame()});
    e.block_state.osc1_frame_effect_selector = 6;
    e.host_mirror.knob_value[29] = e.host_mirror.knob_previous[29] = 0.0f;
    se.Start_Note(0, 60);
    se.Render(0, 2048);
    std::vector<float> levels(e.voice_engine.osc1_out, e.voice_engine.osc1_out + 128);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    EXPECT_LE(levels.size(), 3u);
    EXPECT_GE(levels.front(), -1.0f);
    EXPECT_LE(levels.back(), 1.0f);
}

// --- frame effects of the phase ------------------------------------------------------------------

TEST(FramePhaseEffects, ResultStaysInTheCycle)
{
    SoundingEngine se(true, false, false);
    Gyrex_FX_ZS2& e = se.engine();
    for (int type = 1; type <= 5; ++type)
    {
        e.block_state.osc1_frame_effect_selector = type;
        for (float amount : {0.0f, 0.001f, 0.01f, 0.1f, 0.2499f, 0.25f, 0.37f, 0.5f, 0.9f, 0.999f, 1.0f})
            for (int cycle = 0; cycle < 3; ++cycle)
                for (int i = 0; i < 1000; ++i)
                {
                    const float phase = static_cast<float>(i) / 1000.0f;
                    const float r = e.voice_engine.RV_Process_Effect_Phase_no_verif(phase, amount, 16);
                    // Within the cycle up to rounding; the oscillator clamps the rest.
                    ASSERT_TRUE(r >= -1e-6f && r <= 1.0f + 1e-6f)
                        << "type " << type << " amount " << amount << " phase " << phase << " gives " << r;
                }
    }
}

TEST(FramePhaseEffects, BendsAndWindows)
{
    SoundingEngine se(true, false, false);
    Gyrex_FX_ZS2& e = se.engine();

    // Types outside 1..5 return the phase and leave the slot alone.
    for (int type : {0, 6, 7, 8})
    {
        e.block_state.osc1_frame_effect_selector = type;
        e.voice_engine.previous_phase[3] = 0.123f;
        EXPECT_EQ(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.7f, 0.3f, 3), 0.7f);
        EXPECT_EQ(e.voice_engine.previous_phase[3], 0.123f);
    }

    // Bends: amount 0.001 is almost a^16; amount 1 stops at 0.999, never the identity.
    e.block_state.osc1_frame_effect_selector = 1;
    EXPECT_NEAR(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.9f, 0.001f, 4),
                0.999f * std::pow(0.9f, 16.0f) + 0.0009f, 1e-6);
    EXPECT_NE(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.5f, 1.0f, 4), 0.5f);
    e.block_state.osc1_frame_effect_selector = 2;
    EXPECT_NE(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.5f, 1.0f, 4), 0.5f);

    // Amount 1.0 of the mirror reads the fold table's entry 0: a window of 1/102.
    e.block_state.osc1_frame_effect_selector = 3;
    float highest = 0.0f;
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int i = 0; i < 1000; ++i)
        {
            const float r = e.voice_engine.RV_Process_Effect_Phase_no_verif(i / 1000.0f, 1.0f, 5);
            if (cycle == 1) highest = std::max(highest, r);
        }
    EXPECT_NEAR(highest, 1.0f / 102.0f, 1e-6);

    // A new width waits for the phase to cross the window's lower edge.
    e.block_state.osc1_frame_effect_selector = 4;
    const int s = 6;
    EXPECT_FLOAT_EQ(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.3f, 0.5f, s), 0.3f);    // window [0, 0.5]
    EXPECT_NEAR(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.6f, 0.25f, s), 0.4f, 1e-6); // still mirrored at 0.5
    EXPECT_FLOAT_EQ(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.05f, 0.25f, s), 0.05f); // crossed: [0, 0.25]
    EXPECT_NEAR(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.3f, 0.25f, s), 0.2f, 1e-6);
    // The wrap repeats the window instead of mirroring it.
    e.block_state.osc1_frame_effect_selector = 5;
    EXPECT_NEAR(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.3f, 0.25f, s), 0.05f, 1e-6);
    // A phase on the upper edge is returned as it is.
    EXPECT_FLOAT_EQ(e.voice_engine.RV_Process_Effect_Phase_no_verif(0.25f, 0.25f, s), 0.25f);
}

// --- voice start, mixing, filter, amplitude ------------------------------------------------------

TEST(VoiceStart, OffsetBeyondTheChunkOnlyCountsDown)
{
    SoundingEngine se;
    se.Start_Note(0, 60, 300);
    se.engine().voice_engine.voice_left[5] = 1.0f;
    se.engine().voice_engine.Process_OSCs(0, 128, true);
    EXPECT_EQ(se.voice(0).start_offset, 172);
    EXPECT_EQ(se.voice(0).age, 300);
    EXPECT_EQ(peak(std::vector<float>(se.engine().voice_engine.voice_left, se.engine().voice_engine.voice_left + 128)),
              0.0f);
}

TEST(VoiceStart, CyclesBeginAtTheFirstSample)
{
    SoundingEngine se(false, true, false);
    Gyrex_FX_ZS2& e = se.engine();
    e.block_state.osc2_waveform_selector = 1; // sine
    se.Start_Note(0, 69, 37);
    const auto out = se.Render(0, 128);
    for (int t = 0; t < 37; ++t)
        ASSERT_EQ(out.left[size_t(t)], 0.0f) << t;
    // The sine starts at phase 0: near 0 and rising.
    EXPECT_NEAR(e.voice_engine.osc2_out[37], 0.0f, 0.02f);
    EXPECT_GT(e.voice_engine.osc2_out[38], e.voice_engine.osc2_out[37]);
    EXPECT_GT(e.voice_engine.osc2_out[40], 0.1f);
    EXPECT_EQ(se.voice(0).start_offset, -1);
}

TEST(VoiceStart, DesyncStartsAtRandomPhases)
{
    SoundingEngine se(true, true, false);
    Gyrex_FX_ZS2& e = se.engine();
    e.settings.options[kOptOsc2AnalogDesync].on = true;
    e.settings.options[kOptOsc1Desync].on = true;
    e.block_state.osc2_waveform_selector = 1;
    int osc2Away = 0;
    int osc1Away = 0;
    // Each note start reseeds the generator from the note and the time: vary the note.
    for (int trial = 0; trial < 8; ++trial)
    {
        se.Start_Note(0, 60 + trial, 37);
        se.Render(0, 128);
        if (std::fabs(e.voice_engine.osc2_out[37]) > 0.1f) ++osc2Away;
        if (std::fabs(e.voice_engine.osc1_out[37]) > 0.1f) ++osc1Away;
    }
    EXPECT_GE(osc2Away, 3);
    EXPECT_GE(osc1Away, 3);
}

TEST(Mixing, PanAndMixWeights)
{
    struct Row
    {
        float pan2, mix;
        double left2, right2, left3; // expected magnitudes over the level, OSC 2 at 440, OSC 3 at 659
    };
    const Row rows[] = {
        {0.5f, 0.5f, 1.0, 1.0, 1.0}, // centre: both full
        {0.0f, 0.5f, 1.0, 0.0, 1.0}, // OSC 2 hard left
        {1.0f, 0.5f, 0.0, 1.0, 1.0}, // OSC 2 hard right
        {0.5f, 1.0f, 0.0, 0.0, 1.0}, // mix fully to OSC 3
        {0.5f, 0.0f, 1.0, 1.0, 0.0}, // mix fully to OSC 2
        {0.5f, 0.75f, 0.5, 0.5, 1.0},
    };
    for (const Row& r : rows)
    {
        SoundingEngine se(false, true, true);
        Gyrex_FX_ZS2& e = se.engine();
        e.block_state.osc2_waveform_selector = e.block_state.osc3_waveform_selector = 1;
        e.host_mirror.knob_value[33] = e.host_mirror.knob_previous[33] = r.pan2;
        e.host_mirror.knob_value[37] = e.host_mirror.knob_previous[37] = r.mix;
        e.host_mirror.knob_value[35] = e.host_mirror.knob_previous[35] = coarse_knob(7.0f);
        se.Start_Note(0, 69);
        const auto out = se.Render(0, 32768);
        const double level = e.host_mirror.knob_value[31];
        EXPECT_NEAR(Magnitude_At(out.left, 44100.0, 440.0), r.left2 * level, 0.02) << r.pan2 << " " << r.mix;
        EXPECT_NEAR(Magnitude_At(out.right, 44100.0, 440.0), r.right2 * level, 0.02) << r.pan2 << " " << r.mix;
        EXPECT_NEAR(Magnitude_At(out.left, 44100.0, note_hz(76)), r.left3 * level, 0.02) << r.pan2 << " " << r.mix;
    }
}

TEST(Mixing, NoiseWaveformIsWhiteNoiseInRange)
{
    SoundingEngine se(false, true, false);
    Gyrex_FX_ZS2& e = se.engine();
    e.block_state.osc2_waveform_selector = 4;
    se.Start_Note(0, 60);
    std::vector<float> noise;
    se.Render(0, 128 * 64, 128,
              [&](Gyrex_FX_ZS2&, int, long, long chunk)
              {
                  if (chunk > 0) noise.insert(noise.end(), e.voice_engine.osc2_out, e.voice_engine.osc2_out + 128);
              });
    const auto [lo, hi] = std::minmax_element(noise.begin(), noise.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 32767.0f / 16384.0f - 1.0f);
    const double mean = std::accumulate(noise.begin(), noise.end(), 0.0) / double(noise.size());
    double var = 0.0;
    for (float s : noise)
        var += (s - mean) * (s - mean);
    var /= double(noise.size());
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(var), 1.0 / std::sqrt(3.0), 0.03); // uniform over -1..1
}

// The heard noise: the voice output carries white noise at level x 1/sqrt(3), with equal power in
// every band up to Nyquist, and the same seed after a note start replays the same samples.
TEST(Mixing, NoiseWaveformSoundsFlatAndReplaysItsSeed)
{
    SoundingEngine se(false, true, false);
    Gyrex_FX_ZS2& e = se.engine();
    e.block_state.osc2_waveform_selector = 4;
    e.host_mirror.control_value[40] = e.host_mirror.control_previous[40] = 0.0f; // filter off
    e.host_mirror.knob_value[33] = e.host_mirror.knob_previous[33] = 0.5f;       // OSC 2 centred
    e.host_mirror.knob_value[37] = e.host_mirror.knob_previous[37] = 0.5f;       // OSC 2/3 mix: both full
    auto render = [&](uint32_t seed)
    {
        se.Start_Note(0, 60);
        e.voice_engine.random_generator.seed(seed);
        return se.Render(0, 128 * 512).left;
    };
    const std::vector<float> heard = render(777u);
    EXPECT_EQ(render(777u), heard);
    EXPECT_NE(render(778u), heard);

    // Skip the first chunk, where the level may still be settling.
    const std::vector<float> x(heard.begin() + 128, heard.end());
    double power = 0.0;
    for (float s : x)
        power += double(s) * s;
    const double level = e.host_mirror.knob_value[31];
    EXPECT_NEAR(std::sqrt(power / double(x.size())), level / std::sqrt(3.0), 0.02 * level);

    // Averaged periodogram of 512-sample segments, in 8 bands of 32 bins (bins 1..256).
    constexpr int kSegment = 512;
    std::vector<double> bin_power(kSegment / 2 + 1, 0.0);
    const int segments = static_cast<int>(x.size()) / kSegment;
    std::vector<double> cosine(kSegment), sine(kSegment);
    for (int n = 0; n < kSegment; ++n)
    {
        cosine[size_t(n)] = std::cos(2.0 * kPi * n / kSegment);
        sine[size_t(n)] = std::sin(2.0 * kPi * n / kSegment);
    }
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= kSegment / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int n = 0; n < kSegment; ++n)
            {
                const double v = x[size_t(s * kSegment + n)];
                re += v * cosine[size_t((k * n) % kSegment)];
                im -= v * sine[size_t((k * n) % kSegment)];
            }
            bin_power[size_t(k)] += re * re + im * im;
        }
    double band[8] = {};
    for (int k = 1; k <= kSegment / 2; ++k)
        band[(k - 1) / 32] += bin_power[size_t(k)];
    const double mean = std::accumulate(std::begin(band), std::end(band), 0.0) / 8.0;
    for (int b = 0; b < 8; ++b)
        EXPECT_NEAR(band[b] / mean, 1.0, 0.1) << "band " << b;
}

TEST(VoiceFilter, NeutralLowPassIsBitIdenticalAndCutoffDarkens)
{
    auto render = [](bool filterOn, float type, float cutoff, float resonance)
    {
        SoundingEngine se(false, true, false);
        Gyrex_FX_ZS2& e = se.engine();
        e.block_state.osc2_waveform_selector = 0; // saw
        e.host_mirror.control_value[40] = filterOn ? 1.0f : 0.0f;
        e.host_mirror.control_value[50] = type;
        e.host_mirror.knob_value[58] = e.host_mirror.knob_previous[58] = cutoff;
        e.host_mirror.knob_value[59] = e.host_mirror.knob_previous[59] = resonance;
        se.Start_Note(0, 45);
        return se.Render(0, 16384).left;
    };
    const auto off = render(false, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(render(true, 0.0f, 1.0f, 0.0f), off);
    const double f = note_hz(45);
    const auto low = render(true, 0.0f, 0.15f, 0.0f);
    EXPECT_LT(Magnitude_At(low, 44100.0, 20 * f), 0.1 * Magnitude_At(off, 44100.0, 20 * f));
    const auto high = render(true, 0.8f, 0.3f, 0.0f);
    EXPECT_LT(Magnitude_At(high, 44100.0, f), 0.1 * Magnitude_At(off, 44100.0, f));
    ASSERT_TRUE(zendra_test::All_Finite(render(true, 0.5f, 0.5f, 0.998f)));
}

TEST(Amplitude, EnvelopeTableScalesTheVoice)
{
    auto render = [](float amplitude, bool ramp)
    {
        SoundingEngine se(true, true, false);
        se.amplitude = amplitude;
        se.Start_Note(0, 60);
        return se.Render(0, 1024, 128,
                         [&](Gyrex_FX_ZS2& e, int v, long n, long)
                         {
                             if (!ramp) return;
                             Internal_Parameter& amp = e.voice_engine.voices[v].amplitude;
                             amp.stride = 1;
                             for (long t = 0; t < n; ++t)
                                 amp.mod[t] = static_cast<float>(t) / 127.0f;
                         });
    };
    const auto full = render(1.0f, false);
    EXPECT_EQ(peak(render(0.0f, false).left), 0.0f);
    const auto half = render(0.5f, false);
    const auto ramped = render(1.0f, true);
    ASSERT_GT(peak(full.left), 0.1f);
    for (size_t t = 0; t < full.left.size(); ++t)
    {
        ASSERT_FLOAT_EQ(half.left[t], 0.5f * full.left[t]) << t;
        ASSERT_FLOAT_EQ(ramped.right[t], full.right[t] * static_cast<float>(t % 128) / 127.0f) << t;
    }
}

TEST(PitchKey, PairsOfPitchAndWaveformNeverCollideOrMatchTheNoteStart)
{
    // The old sum p + w made (p, w) and (p - 1, w + 1) equal and (-w, w) equal to a note start's 0.
    for (long p : {-435412L, -1L, 0L, 1L, 2L, 655359L})
        for (int w = 0; w < 4; ++w)
        {
            EXPECT_GT(Voice_Engine::Osc_Pitch_Key(p, w), 0);
            if (w < 3)
            {
                EXPECT_NE(Voice_Engine::Osc_Pitch_Key(p, w), Voice_Engine::Osc_Pitch_Key(p - 1, w + 1));
            }
        }
    // A voice restarted on another note takes the new note's pitch at once.
    SoundingEngine se(false, true, false);
    se.engine().block_state.osc2_waveform_selector = 1;
    se.Start_Note(0, 57);
    se.Render(0, 4096);
    se.Start_Note(0, 69);
    const auto out = se.Render(0, 72000).left;
    EXPECT_LT(std::fabs(cents(Measure_Frequency(out, 44100.0, 440.0), 440.0)), 0.5);
}

// With an analog defect each voice plays its own variant of the waveform: the timbre differs from
// voice to voice, the pitch does not.
TEST(AnalogDefect, VoicesDifferInTimbreNotInPitch)
{
    SoundingEngine se(false, true, false);
    Gyrex_FX_ZS2& e = se.engine();
    e.block_state.osc2_waveform_selector = 3; // triangle
    e.tables.Refill_Resampler_Players(0, 1.5f);
    std::vector<std::vector<double>> harmonics;
    for (int v : {0, 1, 2})
    {
        se.Start_Note(v, 57);
        const auto out = se.Render(v, 72000).left;
        EXPECT_LT(std::fabs(cents(Measure_Frequency(out, 44100.0, 220.0), 220.0)), 0.5) << "voice " << v;
        EXPECT_LE(peak(out, 4096), 1.5f * e.host_mirror.knob_value[31]) << "voice " << v;
        std::vector<double> h;
        for (int k = 1; k <= 8; ++k)
            h.push_back(Magnitude_At(out, 44100.0, 220.0 * k));
        harmonics.push_back(h);
        e.voice_engine.voices[v].active = false;
    }
    auto distance = [&](int a, int b)
    {
        double d = 0.0;
        for (size_t k = 0; k < harmonics[0].size(); ++k)
            d += std::fabs(harmonics[size_t(a)][k] - harmonics[size_t(b)][k]);
        return d;
    };
    EXPECT_GT(distance(0, 1), 0.01);
    EXPECT_GT(distance(1, 2), 0.01);

    // Without the defect every voice plays the same cycle.
    e.tables.Refill_Resampler_Players(0, 0.0f);
    std::vector<float> first;
    for (int v : {0, 1})
    {
        se.Start_Note(v, 57);
        const auto out = se.Render(v, 4096).left;
        if (v == 0)
            first = out;
        else
            EXPECT_EQ(out, first);
        e.voice_engine.voices[v].active = false;
    }
}

// --- through the processor ---------------------------------------------------------------------

// A MIDI note through the host's block call reaches the voice render: OSC 1 and OSC 2 (its
// waveform chosen by the block selector) play the note's pitch, and the output stays finite.
// Once the amplitude envelope drives the amplifier the output itself is measured too.
TEST(ThroughTheProcessor, MidiNotePlaysItsPitch)
{
    zendra_test::ProcessorHarness h;
    h.make_playable();
    Gyrex_FX_ZS2& e = h.engine();
    e.settings.options[kOptGlobalCoarse].int_value = 0; // the global tuning at its defaults
    e.settings.options[kOptGlobalFineTune].int_value = 0;
    e.host_mirror.control_value[33] = 1.0f; // OSC 2 on
    e.host_mirror.control_value[35] = 0.3f; // OSC 2 WaveForm: sine
    h.note_on(69, 100);
    std::vector<float> osc1, osc2, left;
    for (int block = 0; block < 600; ++block)
    {
        h.run(128);
        osc1.insert(osc1.end(), e.voice_engine.osc1_out, e.voice_engine.osc1_out + 128);
        osc2.insert(osc2.end(), e.voice_engine.osc2_out, e.voice_engine.osc2_out + 128);
        const float* out = h.buffer().getReadPointer(0);
        left.insert(left.end(), out, out + 128);
    }
    EXPECT_EQ(e.block_state.osc2_waveform_selector, 1);
    EXPECT_LT(std::fabs(cents(Measure_Frequency(osc1, 44100.0, 440.0), 440.0)), 0.5);
    EXPECT_LT(std::fabs(cents(Measure_Frequency(osc2, 44100.0, 440.0), 440.0)), 0.5);
    EXPECT_GT(Magnitude_At(osc2, 44100.0, 440.0), 0.9);
    ASSERT_TRUE(zendra_test::All_Finite(left));
    if (peak(left) > 0.0f)
    {
        EXPECT_LT(std::fabs(cents(Measure_Frequency(left, 44100.0, 440.0), 440.0)), 0.5);
    }
}

// --- every knob and control at the note extremes -------------------------------------------------

TEST(Finiteness, EveryKnobAndControlAtNoteExtremes)
{
    for (int note : {0, 127})
    {
        SoundingEngine se(true, true, true);
        Gyrex_FX_ZS2& e = se.engine();
        se.Set_Frames({sine_frame(), square_frame(), sine_frame()});
        for (int c : {36, 40})
            e.host_mirror.control_value[c] = 1.0f; // sync and filter on
        e.host_mirror.knob_value[57] = 0.5f;
        e.settings.options[kOptFilterSnapsHarmonics].on = true;
        se.Start_Note(0, note);
        auto selectors = [](Gyrex_FX_ZS2& eng)
        {
            eng.block_state.osc1_frame_effect_selector =
                std::clamp(static_cast<int>(eng.host_mirror.control_value[28] / 0.1111111f), 0, 8);
            eng.block_state.osc2_waveform_selector =
                std::clamp(static_cast<int>(eng.host_mirror.control_value[35] * 5.0f), 0, 4);
            eng.block_state.osc3_waveform_selector =
                std::clamp(static_cast<int>(eng.host_mirror.control_value[39] * 5.0f), 0, 4);
        };
        for (int kind = 0; kind < 2; ++kind)
        {
            const int count = kind == 0 ? kKnobCount : kControlCount;
            for (int i = 0; i < count; ++i)
            {
                float& slot = kind == 0 ? e.host_mirror.knob_value[i] : e.host_mirror.control_value[i];
                const float saved = slot;
                for (float value : {0.0f, 0.37f, 1.0f, 0.5f})
                {
                    slot = value;
                    const auto out =
                        se.Render(0, 300, 128, [&](Gyrex_FX_ZS2& eng, int, long, long) { selectors(eng); });
                    ASSERT_TRUE(zendra_test::All_Finite(out.left) && zendra_test::All_Finite(out.right))
                        << (kind == 0 ? "knob " : "control ") << i << " = " << value << " at note " << note;
                }
                if (kind == 1 && (i == 24 || i == 33 || i == 37 || i == 36 || i == 40))
                    slot = saved; // keep the sections on for the other parameters
            }
        }
    }
}
// The same sweep through the host parameters and the block call, every section on, sounding notes
// 0 and 127 held: the oscillators' signals and the output stay finite.
TEST(Finiteness, EveryHostParameterThroughTheProcessor)
{
    zendra_test::ProcessorHarness h;
    h.make_playable();
    Gyrex_FX_ZS2& e = h.engine();
    for (int c : {24, 33, 36, 37, 40})
        e.host_mirror.control_value[c] = 1.0f;
    e.host_mirror.knob_value[57] = 0.5f;
    h.note_on(0, 127);
    h.note_on(127, 127);
    h.run(256);
    auto finite = [&](int n)
    {
        const auto& out = h.buffer();
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(out.getSample(ch, i))) return false;
        for (const float* b : {e.voice_engine.osc1_out, e.voice_engine.osc2_out, e.voice_engine.osc3_out})
            for (int i = 0; i < 128; ++i)
                if (!std::isfinite(b[i])) return false;
        return true;
    };
    for (int p = 0; p < kHostParamCount; ++p)
    {
        if (p == 108 || p == 109) continue; // MONO and LEGATO re-route the notes, not the sound
        for (float value : {0.0f, 0.37f, 1.0f, 0.5f})
        {
            e.host_mirror.my_setParameter_from_HOST(p, value);
            h.run(300);
            ASSERT_TRUE(finite(300)) << "host parameter " << p << " = " << value;
        }
    }
}
} // namespace
