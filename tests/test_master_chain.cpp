// The master effect chain and output stage, driven through the engine: the chunk's summed voices
// go in, and what leaves the chain (and the meters) is measured as a listener would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dsp/flanger.h"
#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "engine/command_codes.h"
#include "formats/options_table.h"
#include "tests/support/ChainKnob.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Noise bursts of 40 ms every 250 ms at the given rate, the same on both channels unless `wide`.
Stereo bursts(double rate, double seconds, float amplitude = 0.5f, bool wide = false)
{
    const size_t n = static_cast<size_t>(rate * seconds);
    Stereo s{std::vector<float>(n), std::vector<float>(n)};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-amplitude, amplitude);
    const size_t period = static_cast<size_t>(rate * 0.25), on = static_cast<size_t>(rate * 0.04);
    for (size_t i = 0; i < n; ++i)
    {
        if (i % period >= on) continue;
        s.left[i] = u(rng);
        s.right[i] = wide ? u(rng) : s.left[i];
    }
    return s;
}

Stereo silence(size_t n)
{
    return Stereo{std::vector<float>(n), std::vector<float>(n)};
}

float peak(const std::vector<float>& v, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

bool all_finite(const Stereo& s)
{
    auto finite = [](const std::vector<float>& v)
    { return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); }); };
    return finite(s.left) && finite(s.right);
}

// Largest difference between two signals, relative to the larger peak of the two.
float relative_difference(const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d / std::max({peak(a), peak(b), 1e-30f});
}

// One engine with its chain set to a known state: every section off, dry/wet 1.0, master level
// 0.5 (unity), no unison, neutral preamp and cabinet, the effect knobs at audible settings.
class Chain_Rig
{
public:
    explicit Chain_Rig(double rate = 44100.0)
    {
        engine->Set_Sample_Rate(rate);
        Gyrex_FX_ZS2& e = *engine;
        for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                      Effects_Chain::kReverbSwitch})
            e.host_mirror.control_value[c] = 0.0f;
        knob(60, 0.5f);  // tube level
        knob(61, 0.8f);  // delay level
        knob(62, 0.0f);  // delay type
        knob(63, 0.05f); // delay time
        knob(64, 0.6f);  // delay feedback
        knob(65, 1.0f);  // multi-effect level
        knob(66, 0.0f);  // multi-effect type
        knob(67, 0.3f);  // multi-effect position
        knob(68, 0.7f);  // multi-effect feedback
        knob(69, 0.6f);  // reverb level
        knob(71, 0.5f);  // reverb colour
        knob(72, 1.0f);  // dry/wet
        knob(75, 0.5f);  // master level
        option(kOptUnison, 0);
        e.settings.options[kOptUnisonLevelCompensation].on = true;
        option(kOptPreampLevel, 50);
        option(kOptLowHighCabinetMix, 0);
        option(kOptLowCabinetFrequency, 5000);
        option(kOptHighCabinetFrequency, 5000);
        e.block_state.host_tempo = 120.0;
        e.voice_engine.output_meter_left = e.voice_engine.output_meter_right = 0.0f;
        e.chain.tube_meter = 0.0f;
        drop_posts();
    }

    void knob(int k, float v) { zendra_test::settle_chain_knob(*engine, k, v); }
    void section(int control, float v)
    {
        engine->host_mirror.control_value[control] = engine->host_mirror.control_previous[control] = v;
    }
    void option(int slot, int v) { engine->settings.options[slot].int_value = v; }

    // All four sections on.
    void all_on()
    {
        for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                      Effects_Chain::kReverbSwitch})
            section(c, 1.0f);
    }

    // Runs `in` through the chain and the output meters chunk by chunk, as the chunk renderer
    // does after summing the voices.
    Stereo render(const Stereo& in, long chunk = kChunkSize)
    {
        Stereo out = in;
        float* channels[2] = {out.left.data(), out.right.data()};
        const long total = static_cast<long>(in.size());
        for (long offset = 0; offset < total; offset += chunk)
        {
            const long n = std::min(chunk, total - offset);
            engine->chain.Master_Chain(channels, offset, n);
            engine->chain.Output_Peak_Meters(channels, offset, n);
        }
        return out;
    }

    // The block's clear requests, in the block's order.
    void clear_all()
    {
        engine->chain.Clear_Reverb_Buffers();
        engine->chain.Clear_Delay_Lines();
        engine->chain.Clear_Multi_Effect_Lines();
    }

    int count_posts(int code) const
    {
        return static_cast<int>(std::count_if(engine->poster.posts->begin(), engine->poster.posts->end(),
                                              [code](const COMMAND_POST* p) { return p->code == code; }));
    }
    const COMMAND_POST* last_post(int code) const
    {
        for (auto it = engine->poster.posts->rbegin(); it != engine->poster.posts->rend(); ++it)
            if ((*it)->code == code) return *it;
        return nullptr;
    }
    void drop_posts() { delete_all_command_posts(*engine->poster.posts); }

    zendra_test::OwnedEngine engine;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kSwitches[] = {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                             Effects_Chain::kReverbSwitch};

TEST(MasterChain, SectionsOffPassTheSignalThroughAtAnyDryWet)
{
    const Stereo in = bursts(44100.0, 0.3, 0.5f, true);
    for (float switchValue : {0.0f, 0.99f, kNaN})
        for (float wet : {0.0f, 0.3f, 1.0f})
        {
            Chain_Rig rig;
            for (int c : kSwitches)
                rig.section(c, switchValue);
            rig.knob(72, wet);
            const Stereo out = rig.render(in);
            EXPECT_LT(relative_difference(out.left, in.left), 1e-6f) << switchValue << " " << wet;
            EXPECT_LT(relative_difference(out.right, in.right), 1e-6f) << switchValue << " " << wet;
        }
}

TEST(MasterChain, EachSectionIsOnOnlyAtExactlyOne)
{
    const Stereo in = bursts(44100.0, 0.3);
    for (int c : kSwitches)
    {
        auto run = [&](float v)
        {
            Chain_Rig rig;
            rig.section(c, v);
            return rig.render(in);
        };
        const Stereo on = run(1.0f);
        const Stereo almost = run(0.99f);
        EXPECT_GT(relative_difference(on.left, in.left), 0.05f) << "control " << c;
        EXPECT_EQ(almost.left, in.left) << "control " << c;
        EXPECT_EQ(almost.right, in.right) << "control " << c;
    }
}

TEST(MasterChain, ASectionSwitchedOffKeepsItsTailAndAClearRemovesIt)
{
    const size_t chunk = 4410;
    Stereo in = silence(3 * chunk);
    in.left[0] = in.right[0] = 1.0f;
    for (bool clear : {false, true})
    {
        Chain_Rig rig;
        rig.section(Effects_Chain::kReverbSwitch, 1.0f);
        Stereo first{std::vector<float>(in.left.begin(), in.left.begin() + chunk),
                     std::vector<float>(in.right.begin(), in.right.begin() + chunk)};
        rig.render(first);
        rig.section(Effects_Chain::kReverbSwitch, 0.0f);
        const Stereo off = rig.render(silence(chunk));
        EXPECT_EQ(peak(off.left), 0.0f);
        if (clear) rig.engine->chain.Clear_Reverb_Buffers();
        rig.section(Effects_Chain::kReverbSwitch, 1.0f);
        const Stereo back = rig.render(silence(chunk));
        if (clear)
            EXPECT_LT(peak(back.left), 1e-6f);
        else
            EXPECT_GT(peak(back.left), 1e-3f);
    }
}

TEST(MasterChain, DryWetAndMasterLevelMixWetAgainstTheTubeOutput)
{
    const Stereo in = bursts(44100.0, 0.5, 0.4f, true);
    auto run = [&](float wet, float master)
    {
        Chain_Rig rig;
        rig.all_on();
        rig.knob(72, wet);
        rig.knob(75, master);
        return rig.render(in);
    };
    const Stereo wetOnly = run(1.0f, 0.5f);
    const Stereo dryOnly = run(0.0f, 0.5f);
    // The dry side is the tube's output, so it differs from the input but not by the wet effects.
    EXPECT_GT(relative_difference(dryOnly.left, in.left), 0.05f);
    EXPECT_GT(relative_difference(wetOnly.left, dryOnly.left), 0.05f);

    struct Case
    {
        float wet, master;
    };
    for (const Case c : {Case{0.25f, 0.75f}, Case{0.6f, 1.0f}, Case{1.0f, 0.25f}, Case{0.5f, 0.0f}})
    {
        const Stereo out = run(c.wet, c.master);
        std::vector<float> expectLeft(in.size()), expectRight(in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            expectLeft[i] = (wetOnly.left[i] * c.wet + dryOnly.left[i] * (1.0f - c.wet)) * c.master * 2.0f;
            expectRight[i] = (wetOnly.right[i] * c.wet + dryOnly.right[i] * (1.0f - c.wet)) * c.master * 2.0f;
        }
        const float scale = std::max(peak(wetOnly.left), peak(dryOnly.left));
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_NEAR(out.left[i], expectLeft[i], 1e-5f * scale) << c.wet << " " << c.master << " at " << i;
            ASSERT_NEAR(out.right[i], expectRight[i], 1e-5f * scale) << c.wet << " " << c.master << " at " << i;
        }
    }
}

TEST(MasterChain, UnisonCompensationDividesTheOutput)
{
    struct Case
    {
        int unison;
        bool compensation;
        float gain;
    };
    const Stereo in = bursts(44100.0, 0.1);
    for (const Case c : {Case{0, true, 1.0f}, Case{3, true, 0.25f}, Case{3, false, 1.0f}, Case{15, true, 1.0f / 16.0f}})
    {
        Chain_Rig rig;
        rig.option(kOptUnison, c.unison);
        rig.engine->settings.options[kOptUnisonLevelCompensation].on = c.compensation;
        const Stereo out = rig.render(in);
        EXPECT_NEAR(peak(out.left), peak(in.left) * c.gain, 1e-6f) << c.unison << " " << c.compensation;
    }
}

TEST(MasterChain, PreampScalesOnlyTheTubeInput)
{
    Stereo in = bursts(44100.0, 0.2, 0.1f, true);
    Stereo doubled = in;
    for (size_t i = 0; i < in.size(); ++i)
    {
        doubled.left[i] *= 2.0f;
        doubled.right[i] *= 2.0f;
    }
    auto run = [](const Stereo& signal, int preamp, bool tube)
    {
        Chain_Rig rig;
        rig.knob(60, 0.0f); // the lowest drive keeps the tube out of hard clipping
        rig.option(kOptPreampLevel, preamp);
        rig.section(Effects_Chain::kTubeSwitch, tube ? 1.0f : 0.0f);
        return rig.render(signal);
    };
    const Stereo loud = run(in, 100, true);
    EXPECT_LT(relative_difference(loud.left, run(doubled, 50, true).left), 1e-5f);
    EXPECT_GT(relative_difference(loud.left, run(in, 50, true).left), 0.01f);
    EXPECT_EQ(run(in, 100, false).left, in.left);
}

// Out-of-range and non-number type knobs select a bounded type: below 0 and NaN the first,
// above 1 the last (the user type).
TEST(MasterChain, TypeKnobsOutsideTheirRangeSelectTheNearestType)
{
    const Stereo in = bursts(44100.0, 0.3, 0.4f, true);
    struct Case
    {
        int section, knob;
        float value, same_as;
    };
    for (const Case c :
         {Case{Effects_Chain::kMultiEffectSwitch, 66, -0.4f, 0.0f},
          Case{Effects_Chain::kMultiEffectSwitch, 66, kNaN, 0.0f},
          Case{Effects_Chain::kMultiEffectSwitch, 66, 1.7f, 1.0f}, Case{Effects_Chain::kDelaySwitch, 62, -0.3f, 0.0f},
          Case{Effects_Chain::kDelaySwitch, 62, kNaN, 0.0f}, Case{Effects_Chain::kDelaySwitch, 62, 2.0f, 1.0f}})
    {
        auto run = [&](float v)
        {
            Chain_Rig rig;
            rig.section(c.section, 1.0f);
            rig.option(kOptUserChorusSeparation, 40);
            rig.option(kOptUserDelayLeftShift, 60);
            rig.knob(c.knob, v);
            return rig.render(in);
        };
        const Stereo out = run(c.value);
        ASSERT_TRUE(all_finite(out));
        EXPECT_EQ(out.left, run(c.same_as).left) << c.knob << " " << c.value;
        EXPECT_EQ(out.right, run(c.same_as).right) << c.knob << " " << c.value;
    }
}

// The stereo offset of a multi-effect type moves the left position down and the right one up by
// half of it: a centred type keeps a mono input mono, an offset one widens it.
TEST(MasterChain, MultiEffectStereoOffsetWidensAMonoInput)
{
    const Stereo in = bursts(44100.0, 0.3, 0.4f, false);
    struct Case
    {
        float knob;
        int chorus_separation;
        bool mono;
    };
    // 16 / 23.5: chorus without offset; 17 / 23.5: chorus with offset 0.05; 1.0: the user chorus.
    for (const Case c :
         {Case{16.2f / 23.5f, 0, true}, Case{17.2f / 23.5f, 0, false}, Case{1.0f, 0, true}, Case{1.0f, 40, false}})
    {
        Chain_Rig rig;
        rig.section(Effects_Chain::kMultiEffectSwitch, 1.0f);
        rig.knob(66, c.knob);
        rig.option(kOptUserChorusSeparation, c.chorus_separation);
        const Stereo out = rig.render(in);
        if (c.mono)
            EXPECT_EQ(out.left, out.right) << c.knob;
        else
            EXPECT_GT(relative_difference(out.left, out.right), 0.01f) << c.knob;
    }
}

// "MultiFX Type" 0.5 is flanger type 11: offset 0.09 around the position, depth 0.1 x the host
// rate / 44,100, positive polarity. Two stand-alone lines at the host rate driven that way must
// sound the same.
TEST(MasterChain, FlangerTypeGetsItsOffsetAndTheHostRateDepth)
{
    const double rate = 96000.0;
    const Stereo in = bursts(rate, 0.3, 0.4f, true);
    Chain_Rig rig(rate);
    rig.section(Effects_Chain::kMultiEffectSwitch, 1.0f);
    rig.knob(66, 0.5f);
    const Stereo out = rig.render(in);

    flanger left(static_cast<float>(rate)), right(static_cast<float>(rate));
    Stereo expect = in;
    const float zero[kChunkSize] = {};
    const float depth = 0.1f * static_cast<float>(rate / 44100.0);
    const float half = 0.09f * 0.5f;
    for (size_t offset = 0; offset < in.size(); offset += kChunkSize)
    {
        const long n = static_cast<long>(std::min<size_t>(kChunkSize, in.size() - offset));
        left.filter(expect.left.data() + offset, 0.3f - half, zero, 0, 0.7f, zero, 0, 1.0f, zero, 0, depth, 1.0f, n);
        right.filter(expect.right.data() + offset, 0.3f + half, zero, 0, 0.7f, zero, 0, 1.0f, zero, 0, depth, 1.0f, n);
    }
    EXPECT_LT(relative_difference(out.left, expect.left), 1e-6f);
    EXPECT_LT(relative_difference(out.right, expect.right), 1e-6f);
}

// The delay's bar follows the host tempo: an impulse comes back after time x four beats.
TEST(MasterChain, DelayEchoFollowsTempoAndRate)
{
    struct Case
    {
        double rate, tempo;
    };
    for (const Case c : {Case{44100.0, 120.0}, Case{96000.0, 90.0}})
    {
        Chain_Rig rig(c.rate);
        rig.section(Effects_Chain::kDelaySwitch, 1.0f);
        rig.engine->block_state.host_tempo = c.tempo;
        rig.knob(63, 0.125f); // half a beat
        rig.knob(64, 0.0f);
        rig.knob(61, 1.0f);
        const size_t echo = static_cast<size_t>(0.125 * 60.0 / c.tempo * c.rate * 4.0);
        Stereo in = silence(echo * 2);
        in.left[0] = in.right[0] = 0.5f;
        const Stereo out = rig.render(in);
        const auto loudest = std::max_element(out.left.begin() + 64, out.left.end(),
                                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_NEAR(static_cast<double>(loudest - out.left.begin()), static_cast<double>(echo), 3.0) << c.rate;
        EXPECT_GT(std::fabs(*loudest), 0.05f);
    }
}

TEST(MasterChain, LongRendersStayFiniteAndClearRequestsSilenceTheTails)
{
    for (double rate : {44100.0, 96000.0, 192000.0})
    {
        auto heavy = [](Chain_Rig& rig)
        {
            rig.all_on();
            rig.knob(60, 1.0f);
            rig.knob(61, 1.0f);
            rig.knob(62, 1.0f); // user delay type
            rig.knob(63, 0.9f);
            rig.knob(64, 1.0f);
            rig.knob(66, 1.0f); // user chorus: the longest multi-effect delay
            rig.knob(67, 1.0f);
            rig.knob(68, 1.0f);
            rig.knob(69, 1.0f);
            rig.knob(72, 0.7f);
            rig.knob(75, 1.0f);
            rig.option(kOptUserChorusSeparation, 100);
            rig.option(kOptUserDelayPreDistortion, 100);
            rig.option(kOptUserDelayLeftShift, 100);
        };
        Chain_Rig rig(rate);
        heavy(rig);
        const Stereo out = rig.render(bursts(rate, 20.0, 1.0f, true));
        ASSERT_TRUE(all_finite(out)) << rate;
        EXPECT_LT(peak(out.left), 100.0f) << rate;
        EXPECT_GT(peak(out.left, out.size() - static_cast<size_t>(rate)), 0.01f) << rate;

        // Without a clear the echoes (1.8 s apart, full feedback) ring on; after the three
        // clears only the tube's DC blocker letting go of its last offset remains, below -74 dB.
        const size_t window = static_cast<size_t>(rate * 2.5);
        Chain_Rig reference(rate);
        heavy(reference);
        reference.render(bursts(rate, 3.0, 1.0f, true));
        const Stereo ringing = reference.render(silence(window));
        EXPECT_GT(peak(ringing.left, kChunkSize), 0.01f) << rate;
        EXPECT_GT(peak(ringing.right, kChunkSize), 0.01f) << rate;

        rig.clear_all();
        const Stereo tail = rig.render(silence(window));
        ASSERT_TRUE(all_finite(tail)) << rate;
        EXPECT_LT(peak(tail.left, kChunkSize), 2e-4f) << rate;
        EXPECT_LT(peak(tail.right, kChunkSize), 2e-4f) << rate;
    }
}

TEST(MasterChain, AfterLoadResetSilencesEveryEffect)
{
    Chain_Rig rig;
    rig.all_on();
    rig.knob(64, 0.9f);
    rig.render(bursts(44100.0, 1.0, 0.8f, true));
    rig.engine->chain.Reset_Effects_After_Load();
    const Stereo tail = rig.render(silence(44100));
    EXPECT_LT(peak(tail.left, kChunkSize), 1e-6f);
    EXPECT_LT(peak(tail.right, kChunkSize), 1e-6f);
}

TEST(MasterChain, OutputMetersHoldPeaksAndFallWithTime)
{
    struct Case
    {
        double rate;
        long chunk;
        float held, input_peak, expected;
    };
    for (const Case c : {
             Case{44100.0, 128, 0.5f, 0.0f, 0.5f - 0.01024f}, // a silent chunk
             Case{96000.0, 128, 0.5f, 0.0f, 0.5f - 0.01024f * 44100.0f / 96000.0f},
             Case{44100.0, 44, 0.5f, 0.0f, 0.5f - 8e-5f * 44.0f},
             Case{44100.0, 128, 0.5f, 0.8f, 0.8f},            // rises to the chunk's peak
             Case{44100.0, 128, 0.2f, 1.7f, 1.0f},            // at most 1
             Case{44100.0, 128, 0.0101f, 0.0f, 0.0f},         // falls below 0.0001: reads 0
             Case{44100.0, 128, 0.6f, 0.3f, 0.6f - 0.01024f}, // a quieter chunk does not pull it down
         })
    {
        Chain_Rig rig(c.rate);
        rig.engine->voice_engine.output_meter_left = rig.engine->voice_engine.output_meter_right = c.held;
        Stereo in = silence(static_cast<size_t>(c.chunk));
        in.left[static_cast<size_t>(c.chunk / 2)] = -c.input_peak;
        in.right[3] = c.input_peak * 0.5f;
        rig.render(in, c.chunk);
        EXPECT_NEAR(rig.engine->voice_engine.output_meter_left, c.expected, 1e-6f)
            << c.rate << " " << c.held << " " << c.input_peak;
    }

    // The meters follow the mixed output, so the master level shows in them.
    Chain_Rig rig;
    rig.knob(75, 0.25f);
    Stereo in = silence(128);
    in.left[10] = 0.8f;
    in.right[20] = -0.4f;
    rig.render(in);
    EXPECT_FLOAT_EQ(rig.engine->voice_engine.output_meter_left, 0.4f);
    EXPECT_FLOAT_EQ(rig.engine->voice_engine.output_meter_right, 0.2f);
}

TEST(MasterChain, TubeMeterFollowsTheTubeAndPostsOnRequest)
{
    Chain_Rig rig;
    rig.section(Effects_Chain::kTubeSwitch, 1.0f);
    rig.knob(60, 1.0f);
    Stereo loud = silence(128);
    std::fill(loud.left.begin(), loud.left.end(), 0.3f);
    std::fill(loud.right.begin(), loud.right.end(), 0.3f);
    rig.render(loud);
    const float held = rig.engine->chain.tube_meter;
    EXPECT_GT(held, 0.3f);
    EXPECT_LE(held, 1.0f);

    // Silence: the held level falls by 2.34375e-5 per sample, then stops at 0.
    rig.render(silence(128));
    EXPECT_NEAR(rig.engine->chain.tube_meter, held - 2.34375e-5f * 128.0f, 1e-6f);
    rig.render(silence(44100 * 2));
    EXPECT_LT(rig.engine->chain.tube_meter, 1e-6f);

    // A tube level of 0 shows nothing, however loud the input.
    rig.knob(60, 0.0f);
    rig.render(loud);
    EXPECT_EQ(rig.engine->chain.tube_meter, 0.0f);

    rig.knob(60, 1.0f);
    rig.render(loud);
    rig.drop_posts();
    rig.engine->tables.zone_on[Effects_Chain::kTubeZone] = 1;
    rig.engine->chain.tube_meter_request = true;
    rig.engine->chain.frame_view_refresh_request = true;
    rig.render(loud);
    ASSERT_EQ(rig.count_posts(cmd::TubeAnimation), 1);
    EXPECT_EQ(rig.count_posts(cmd::FrameBackground), 1);
    EXPECT_FLOAT_EQ(rig.last_post(cmd::TubeAnimation)->f1, rig.engine->chain.tube_meter);
    EXPECT_EQ(rig.last_post(cmd::TubeAnimation)->i1, 1);
    EXPECT_FALSE(rig.engine->chain.tube_meter_request);
    EXPECT_FALSE(rig.engine->chain.frame_view_refresh_request);
    rig.render(loud);
    EXPECT_EQ(rig.count_posts(cmd::TubeAnimation), 1);
    EXPECT_EQ(rig.count_posts(cmd::FrameBackground), 1);
}
} // namespace

namespace
{
// A master-level move inside a chunk is applied sample by sample at the record's slew, so a
// change never clicks; the record's modulation table adds to it per sample.
TEST(MasterChain, AMovingMasterLevelRampsPerSample)
{
    Chain_Rig rig;
    Gyrex_FX_ZS2& e = *rig.engine;
    Internal_Parameter& master =
        e.modulation.destination_record[Effects_Chain::kChainCode[Effects_Chain::kChainMasterLevel]];
    // What the knob feed leaves for a knob turned from 0.5 to 1.0: the record heads for 1.0 at
    // its slew and is listed in the mix's ramp group.
    e.host_mirror.knob_value[75] = 1.0f;
    master.value = 1.0f;
    master.smoothed = 0.5f;
    master.slew = 0.00015f;
    master.output = &e.host_mirror.knob_previous[75];
    e.modulation.ramp_groups[10].ramp_list[0] = &master;
    e.modulation.ramp_groups[10].ramp_count = 1;

    Stereo in = silence(4096);
    std::fill(in.left.begin(), in.left.end(), 0.25f);
    std::fill(in.right.begin(), in.right.end(), 0.25f);
    const Stereo out = rig.render(in);
    EXPECT_FLOAT_EQ(out.left[0], 0.25f);
    float largestStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(out.left[i] - out.left[i - 1]));
    EXPECT_NEAR(largestStep, 0.25f * 2.0f * 0.00015f, 1e-6f);
    EXPECT_FLOAT_EQ(out.left.back(), 0.5f);
    EXPECT_EQ(out.left, out.right);

    // A per-sample modulation of the master level (an LFO or envelope send) shows in the output.
    master.stride = 1;
    for (int i = 0; i < kChunkSize; ++i)
        master.mod[i] = i < 64 ? -0.25f : 0.0f;
    Stereo chunk = silence(kChunkSize);
    std::fill(chunk.left.begin(), chunk.left.end(), 0.25f);
    chunk.right = chunk.left;
    float* channels[2] = {chunk.left.data(), chunk.right.data()};
    e.chain.Master_Chain(channels, 0, kChunkSize);
    EXPECT_FLOAT_EQ(chunk.left[10], 0.25f * (1.0f - 0.25f) * 2.0f);
    EXPECT_FLOAT_EQ(chunk.left[100], 0.5f);
}

// Through the processor: the block executes the clear requests before it renders, the chunks
// run the chain and the meters, and a steady chain allocates nothing.
class Chain_Processor
{
public:
    explicit Chain_Processor(double rate) : harness(2, rate, 512), rate(rate)
    {
        Gyrex_FX_ZS2& e = harness.engine();
        for (int c : kSwitches)
            e.host_mirror.control_value[c] = e.host_mirror.control_previous[c] = 1.0f;
        const float knobs[][2] = {{60, 1.0f}, {61, 1.0f}, {62, 1.0f}, {63, 0.9f}, {64, 1.0f}, {65, 1.0f},
                                  {66, 1.0f}, {67, 1.0f}, {68, 1.0f}, {69, 1.0f}, {72, 0.7f}, {75, 1.0f}};
        for (const auto& k : knobs)
            e.host_mirror.knob_value[static_cast<int>(k[0])] = k[1];
        e.settings.options[kOptUserChorusSeparation].int_value = 100;
        e.settings.options[kOptUserDelayPreDistortion].int_value = 100;
        // Let the effect and mix records settle on the knobs.
        harness.run_blocks(512, static_cast<int>(rate / 512.0));
    }

    // Plays a signal into the chain as the summed voices of a few seconds would.
    void excite(double seconds)
    {
        Stereo in = bursts(rate, seconds, 1.0f, true);
        float* channels[2] = {in.left.data(), in.right.data()};
        for (long offset = 0; offset < static_cast<long>(in.size()); offset += kChunkSize)
            harness.engine().chain.Master_Chain(channels, offset,
                                                std::min<long>(kChunkSize, static_cast<long>(in.size()) - offset));
    }

    // Renders `seconds` of blocks and returns the peak after the first chunk, and whether every
    // sample was finite.
    float tail_peak(double seconds, bool& finite)
    {
        float p = 0.0f;
        finite = true;
        const int blocks = static_cast<int>(seconds * rate / 512.0);
        for (int b = 0; b < blocks; ++b)
        {
            harness.run(512);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* s = harness.buffer().getReadPointer(ch);
                for (int i = b == 0 ? kChunkSize : 0; i < 512; ++i)
                {
                    finite = finite && std::isfinite(s[i]);
                    p = std::max(p, std::fabs(s[i]));
                }
            }
        }
        return p;
    }

    zendra_test::ProcessorHarness harness;
    double rate;
};

TEST(MasterChainThroughTheProcessor, TailsRingOnStayFiniteAndClearRequestsSilenceThem)
{
    for (double rate : {44100.0, 96000.0, 192000.0})
    {
        bool finite = false;
        Chain_Processor ringing(rate);
        ringing.excite(3.0);
        EXPECT_GT(ringing.tail_peak(20.0, finite), 0.01f) << rate;
        EXPECT_TRUE(finite) << rate;

        Chain_Processor cleared(rate);
        cleared.excite(3.0);
        Gyrex_FX_ZS2& e = cleared.harness.engine();
        e.chain.clear_reverb_request = e.chain.clear_delay_request = e.chain.clear_multi_effect_request = true;
        // What remains is the tube's DC blocker letting go of its last offset, below -74 dB.
        EXPECT_LT(cleared.tail_peak(2.5, finite), 2e-4f) << rate;
        EXPECT_TRUE(finite) << rate;
        EXPECT_FALSE(e.chain.clear_reverb_request || e.chain.clear_delay_request || e.chain.clear_multi_effect_request);
    }
}

TEST(MasterChainThroughTheProcessor, MetersFallPerChunkAndTheTubeRequestPostsOnce)
{
    Chain_Processor p(44100.0);
    Gyrex_FX_ZS2& e = p.harness.engine();
    e.voice_engine.output_meter_left = e.voice_engine.output_meter_right = 0.5f;
    e.chain.tube_meter_request = true;
    p.harness.run(300); // chunks of 128, 128 and 44 samples, all silent
    EXPECT_NEAR(e.voice_engine.output_meter_left, 0.5f - 8e-5f * 300.0f, 1e-6f);
    EXPECT_NEAR(e.voice_engine.output_meter_right, 0.5f - 8e-5f * 300.0f, 1e-6f);
    EXPECT_EQ(p.harness.engine_posts(cmd::TubeAnimation).size(), 1u);
    EXPECT_FALSE(e.chain.tube_meter_request);
}

TEST(MasterChainThroughTheProcessor, ASteadyChainAllocatesNothing)
{
    Chain_Processor p(96000.0);
    p.excite(1.0);
    p.harness.run(512); // the pump's first pass after the excitation
    zendra_test::AllocationCounter allocations;
    p.harness.run_blocks(512, 200);
    EXPECT_EQ(allocations.count(), 0);
}
} // namespace
