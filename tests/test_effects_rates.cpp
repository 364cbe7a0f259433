// The master effects at every host rate: each must sound as it does at 44,100 Hz (reverb decay,
// delay times, cabinet response, phaser sweep), and the tube's oversampled clip must neither
// alias nor leave DC. Measured on rendered output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "dsp/Phaser.h"
#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ChainKnob.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

// Blackman-Harris-windowed amplitude of the component at hz.
double amplitude_at(const std::vector<float>& x, double hz, double rate)
{
    const size_t n = x.size();
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double ph = 2.0 * pi * hz * static_cast<double>(i) / rate;
        re += w * x[i] * std::cos(ph);
        im += w * x[i] * std::sin(ph);
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

// A band-limited falling saw (every harmonic below Nyquist), amplitude about `amp`.
std::vector<float> saw(size_t n, double hz, double amp, double rate, double phase = 0.0)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (int k = 1; k * hz < rate * 0.5; ++k)
            s += std::sin(k * (2.0 * pi * hz * static_cast<double>(i) / rate + phase)) / k;
        v[i] = static_cast<float>(amp * 2.0 / pi * s);
    }
    return v;
}

void run_tube(distortion& d, std::vector<float>& y, float level, float mix, double lowHz = 5000.0,
              double highHz = 5000.0)
{
    for (size_t i = 0; i < y.size(); i += 128)
        d.filter(y.data() + i, level, nullptr, 0, static_cast<long>(std::min<size_t>(128, y.size() - i)), mix, lowHz,
                 highHz);
}
} // namespace

// A saw at note 96 (2,093 Hz) driven into the clip: every component below 5 kHz that is not a
// harmonic stays 60 dB under the fundamental; two detuned saws leave no DC offset.
TEST(TubeAtEveryRate, AliasesBelowFiveKilohertzStaySixtyDecibelsDownAndNoDcRemains)
{
    const double f0 = 2093.004522;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (float level : {0.0f, 0.4f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, level " << level);
            distortion d(rate);
            const size_t settle = static_cast<size_t>(rate * 0.1);
            std::vector<float> y = saw(settle + 32768, f0, 0.3, rate);
            run_tube(d, y, level, 0.0f);
            const std::vector<float> tail(y.begin() + static_cast<long>(settle), y.end());
            const double fundamental = amplitude_at(tail, f0, rate);
            ASSERT_GT(fundamental, 0.05);
            double worst = 0.0;
            for (double hz = 40.0; hz < 5000.0; hz += 10.0)
            {
                if (std::fabs(hz - f0) < 60.0 || std::fabs(hz - 2.0 * f0) < 60.0) continue;
                worst = std::max(worst, amplitude_at(tail, hz, rate));
            }
            EXPECT_LT(20.0 * std::log10(worst / fundamental), -60.0);
        }

    // Two saws 3 Hz apart, hard clipped: the offset the clip leaves is blocked.
    distortion d;
    std::vector<float> a = saw(88200, 110.0, 0.3, 44100.0), b = saw(88200, 113.0, 0.3, 44100.0, 1.0);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    run_tube(d, a, 1.0f, 0.0f);
    for (size_t from = 44100; from + 14700 <= a.size(); from += 14700) // windows of one beat
    {
        double mean = 0.0;
        for (size_t i = from; i < from + 14700; ++i)
            mean += a[i];
        EXPECT_LT(std::fabs(mean / 14700.0), 0.005) << from;
    }
}

// Small tones (below the clip) measure the cabinet: at every rate its gain up to 16 kHz lies
// within 1 dB of the gain at 44,100 Hz, for the low section, the mirrored one and a blend.
TEST(TubeAtEveryRate, CabinetResponseMatchesFortyFourPointOneKilohertzUpToSixteenKilohertz)
{
    struct Cabinet
    {
        float mix;
        double low, high;
    } cabinets[] = {{0.0f, 5000.0, 5000.0}, {1.0f, 5000.0, 5000.0}, {0.0f, 1500.0, 5000.0}, {0.4f, 2000.0, 9000.0}};
    auto gain = [](double rate, const Cabinet& c, double hz)
    {
        distortion d(rate);
        const size_t n = static_cast<size_t>(rate * 0.25);
        std::vector<float> y(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = static_cast<float>(0.001 * std::sin(2.0 * pi * hz * static_cast<double>(i) / rate));
        run_tube(d, y, 0.0f, c.mix, c.low, c.high);
        const std::vector<float> tail(y.begin() + static_cast<long>(n / 2), y.end());
        return amplitude_at(tail, hz, rate) / 0.002;
    };
    for (const Cabinet& c : cabinets)
        for (double hz : {100.0, 1000.0, 3000.0, 6000.0, 10000.0, 13000.0, 16000.0})
        {
            const double reference = gain(44100.0, c, hz);
            for (double rate : kRates)
                EXPECT_NEAR(20.0 * std::log10(gain(rate, c, hz) / reference), 0.0, 1.0)
                    << "mix " << c.mix << " corners " << c.low << "/" << c.high << " at " << hz << " Hz, " << rate;
        }
}

// The phaser's first notch sits at the same frequency at every rate as at 44,100 Hz, for a sweep
// position low, middle and high, without and with feedback.
TEST(PhaserAtEveryRate, NotchStaysAtItsFrequency)
{
    auto first_notch = [](double rate, float position, float feedback)
    {
        Phaser p(350.0f, 3550.0f, static_cast<float>(rate));
        const size_t settle = static_cast<size_t>(rate * 0.3); // the level reaches 1 in 10,000 / 44,100 s
        const size_t n = static_cast<size_t>(rate * 0.2);
        std::vector<float> y(settle + n, 0.0f);
        y[settle] = 1.0f;
        for (size_t i = 0; i < y.size(); i += 128)
            p.filter(y.data() + i, position, nullptr, 0, feedback, nullptr, 0, 1.0f, nullptr, 0,
                     static_cast<long>(std::min<size_t>(128, y.size() - i)));
        auto gain = [&](double hz)
        {
            std::complex<double> h = 0.0;
            const std::complex<double> step = std::polar(1.0, -2.0 * pi * hz / rate);
            std::complex<double> z = 1.0;
            for (size_t i = 0; i < n; ++i, z *= step)
                h += static_cast<double>(y[settle + i]) * z;
            return std::abs(h);
        };
        double previous = gain(80.0), hz = 80.0 * 1.01;
        double current = gain(hz);
        for (; hz < 10000.0; hz *= 1.01)
        {
            const double next = gain(hz * 1.01);
            if (current < previous && current <= next && current < 0.2) break;
            previous = current;
            current = next;
        }
        // Refine around the coarse minimum.
        double best = hz, bestGain = current;
        for (double f = hz / 1.01; f < hz * 1.01; f *= 1.0005)
            if (const double g = gain(f); g < bestGain)
            {
                bestGain = g;
                best = f;
            }
        return best;
    };
    // With feedback the first notch lies high (6-9 kHz), where the loop's delay of one 44,100 Hz
    // sample and the stages' phase at that frequency both move it.
    const struct
    {
        float feedback, position;
    } cases[] = {{0.0f, 0.1f}, {0.0f, 0.5f}, {0.0f, 0.9f}, {0.7f, 0.6f}, {0.7f, 0.9f}};
    for (const auto& c : cases)
    {
        const double reference = first_notch(44100.0, c.position, c.feedback);
        ASSERT_LT(reference, 9500.0) << "no notch at position " << c.position << " feedback " << c.feedback;
        for (double rate : kRates)
            EXPECT_NEAR(first_notch(rate, c.position, c.feedback) / reference, 1.0, 0.02)
                << "position " << c.position << " feedback " << c.feedback << " at " << rate << " (44.1 kHz notch "
                << reference << " Hz)";
    }
}

namespace
{
// An engine whose chain has every section off but the one a test turns on, fully wet.
class Rate_Rig
{
public:
    explicit Rate_Rig(double rate) : rate(rate)
    {
        engine->Set_Sample_Rate(rate);
        for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                      Effects_Chain::kReverbSwitch})
            engine->host_mirror.control_value[c] = 0.0f;
        knob(72, 1.0f); // dry/wet
        knob(75, 0.5f); // master level: unity
        engine->settings.options[kOptUnison].int_value = 0;
        engine->block_state.host_tempo = 120.0;
    }
    void knob(int k, float v) { zendra_test::settle_chain_knob(*engine, k, v); }
    // The left channel's response to a unit impulse, `seconds` long.
    std::vector<float> impulse_response(double seconds) { return render(seconds, 1.0f); }
    // `seconds` of silence through the chain.
    void silence(double seconds) { render(seconds, 0.0f); }

    // The left channel's output for an impulse of `height` in both channels.
    std::vector<float> render(double seconds, float height)
    {
        const size_t n = static_cast<size_t>(seconds * rate);
        std::vector<float> left(n, 0.0f), right(n, 0.0f);
        left[0] = right[0] = height;
        float* channels[2] = {left.data(), right.data()};
        for (size_t offset = 0; offset < n; offset += kChunkSize)
            engine->chain.Master_Chain(channels, static_cast<long>(offset),
                                       static_cast<long>(std::min<size_t>(kChunkSize, n - offset)));
        return left;
    }

    double rate;
    zendra_test::OwnedEngine engine;
};

// RT60 in seconds from the Schroeder decay of an impulse response: the -5 to -35 dB span, doubled.
double rt60(const std::vector<float>& h, double rate)
{
    std::vector<double> decay(h.size());
    double sum = 0.0;
    for (size_t i = h.size(); i-- > 0;)
    {
        sum += static_cast<double>(h[i]) * h[i];
        decay[i] = sum;
    }
    auto crossing = [&](double db)
    {
        const double level = decay[0] * std::pow(10.0, db / 10.0);
        for (size_t i = 0; i < decay.size(); ++i)
            if (decay[i] < level) return static_cast<double>(i) / rate;
        return static_cast<double>(decay.size()) / rate;
    };
    return 2.0 * (crossing(-35.0) - crossing(-5.0));
}
} // namespace

// The reverb decays as long at every rate as at 44,100 Hz, and "Reverb Size" turned while
// playing stretches it by the diffusers' length law k x 3 x (size + 5): from knob 0 (size 2) to
// knob 1 (size 22) by 27 / 7 on the left channel.
TEST(ReverbAtEveryRate, DecayTimeMatchesAndFollowsTheSizeKnob)
{
    auto measure = [](double rate, float sizeKnob, double seconds)
    {
        Rate_Rig rig(rate);
        rig.engine->host_mirror.control_value[Effects_Chain::kReverbSwitch] = 1.0f;
        rig.knob(69, 1.0f); // fully wet
        rig.knob(71, 0.5f);
        rig.impulse_response(0.01); // one chunk with the engine's own size
        rig.knob(70, sizeKnob);
        rig.engine->chain.Clear_Reverb_Buffers();
        rig.silence(0.05); // the crossfade to the new size
        return rt60(rig.impulse_response(seconds), rate);
    };
    struct Size
    {
        float knob;
        double seconds; // long enough for the decay to fall 35 dB
        double reference = 0.0;
    } sizes[] = {{0.0f, 6.0}, {0.5f, 12.0}, {1.0f, 20.0}};
    for (Size& s : sizes)
    {
        s.reference = measure(44100.0, s.knob, s.seconds);
        for (double rate : kRates)
        {
            if (rate == 44100.0) continue;
            EXPECT_NEAR(measure(rate, s.knob, s.seconds) / s.reference, 1.0, 0.05)
                << rate << " Hz, size knob " << s.knob << " (44.1 kHz RT60 " << s.reference << " s)";
        }
    }
    EXPECT_GT(sizes[1].reference, 4.0);
    EXPECT_NEAR(sizes[2].reference / sizes[0].reference, 27.0 / 7.0, 0.05 * 27.0 / 7.0);
}

// One bar at 120 BPM is two seconds: the echo of "Delay Time" t comes back after exactly
// 2 t seconds at every rate, one full bar included (384,000 samples at 192 kHz).
TEST(DelayAtEveryRate, EchoTimeIsExact)
{
    for (double rate : kRates)
        for (float time : {0.125f, 1.0f})
        {
            Rate_Rig rig(rate);
            rig.engine->host_mirror.control_value[Effects_Chain::kDelaySwitch] = 1.0f;
            rig.knob(62, 0.0f); // plain echo, no shift
            rig.knob(61, 1.0f); // fully wet
            rig.knob(64, 0.0f);
            rig.knob(63, time);
            const double expected = 2.0 * time * rate;
            const std::vector<float> h = rig.impulse_response(2.0 * time + 0.05);
            const auto loudest =
                std::max_element(h.begin(), h.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            EXPECT_EQ(static_cast<double>(loudest - h.begin()), expected) << rate << " time " << time;
            EXPECT_NEAR(*loudest, 1.0f, 1e-4f) << rate << " time " << time;
        }
}

// A host that changes the rate in prepareToPlay gets buffers sized there: the blocks that follow
// allocate nothing, with every section on.
TEST(EffectsAtEveryRate, ARateChangeInPrepareToPlayLeavesTheBlocksAllocationFree)
{
    zendra_test::ProcessorHarness harness(2, 44100.0, 512);
    for (int c : {Effects_Chain::kTubeSwitch, Effects_Chain::kDelaySwitch, Effects_Chain::kMultiEffectSwitch,
                  Effects_Chain::kReverbSwitch})
        harness.set_control(c, 1.0f);
    harness.set_knob(70, 0.2f);
    harness.make_playable();
    harness.run_blocks(512, 20);
    harness.processor().prepareToPlay(192000.0, 512);
    harness.note_on(60, 100);
    harness.run(512);
    harness.set_knob(70, 0.9f); // a size change while playing crossfades, it does not allocate
    harness.run(512);
    zendra_test::AllocationCounter allocations;
    harness.run_blocks(512, 400);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(harness.engine().chain.delay_left->line.size(), 2097152u); // 5.94 s at 192 kHz
}
