// Master effects (tube, phaser, flanger/chorus, delay, reverb), driven the way the master chain
// drives them (128-sample chunks, value + modulation pointer + step) and judged by their sound.

#include "dsp/cwaveguide.h"
#include "dsp/distortion.h"
#include "dsp/flanger.h"
#include "dsp/Phaser.h"
#include "dsp/reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Stands in for a modulation table: with a step of 0 the effects read this one zero for every
// sample, so it must outlive the calls that take its address.
const float zero_mod = 0.0f;

using Process = std::function<void(float*, long)>;

// Runs buf through process in chunks of 128, as the chunk renderer does.
void run_chunks(std::vector<float>& buf, const Process& process, size_t chunk = 128)
{
    // Works in place, and the last chunk may be shorter: 300 samples run as 128, 128 and 44.
    for (size_t i = 0; i < buf.size(); i += chunk)
        process(buf.data() + i, static_cast<long>(std::min(chunk, buf.size() - i)));
}

// The phase comes from the index, so rounding does not build up over long signals. Each call
// starts again at phase 0.
std::vector<float> sine(size_t n, double hz, double amp, double rate = 44100.0)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(amp * std::sin(2.0 * pi * hz * static_cast<double>(i) / rate));
    return v;
}

std::vector<float> noise(size_t n, float amp, unsigned seed)
{
    // A fixed seed gives the same samples on each call, which the comparisons of two runs need.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    std::vector<float> v(n);
    for (float& s : v)
        s = u(rng);
    return v;
}

// Amplitude of the component at hz in x[from .. from + len), Hann-windowed.
double amplitude_at(const std::vector<float>& x, size_t from, size_t len, double hz, double rate = 44100.0)
{
    // Correlates with a cosine and a sine, so the phase of the component does not matter. The
    // caller must keep from + len within x and len at 2 or more, as nothing here checks either.
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < len; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(len - 1));
        const double ph = 2.0 * pi * hz * static_cast<double>(i) / rate;
        re += w * x[from + i] * std::cos(ph);
        im += w * x[from + i] * std::sin(ph);
        wsum += w;
    }
    // Dividing by the window's sum and doubling returns the plain amplitude: a steady sine of
    // amplitude 0.1 reads as about 0.1.
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

double energy(const std::vector<float>& x, size_t from, size_t len)
{
    double e = 0.0;
    // Unlike amplitude_at(), a range that runs past the end is cut short rather than read.
    for (size_t i = from; i < from + len && i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

bool all_finite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN with the
    // same bits.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

size_t first_above(const std::vector<float>& x, float threshold, size_t from = 0)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) return i;
    // The length means "not found". Callers also test an upper limit, so a missing echo fails
    // there.
    return x.size();
}

// ---- tube ----

Process tube(distortion& d, float level, float mix, double lowHz = 5000.0, double highHz = 5000.0)
{
    // The stage is held by reference and must outlive the returned function; its filter state
    // carries on from call to call. The settings are copied.
    return [&d, level, mix, lowHz, highHz](float* b, long n)
    { d.filter(b, level, &zero_mod, 0, n, mix, lowHz, highHz); };
}

// Energy of harmonics 2..15 relative to the fundamental, in the settled second half.
double harmonic_ratio(const std::vector<float>& y, double f0)
{
    const size_t from = y.size() / 2, len = y.size() / 2;
    const double fundamental = amplitude_at(y, from, len, f0);
    double h = 0.0;
    // The highest harmonic asked for at 441 Hz is 6,615 Hz, well below half the sample rate.
    for (int k = 2; k <= 15; ++k)
    {
        const double a = amplitude_at(y, from, len, f0 * k);
        h += a * a;
    }
    // The harmonics' amplitudes add as squares, so the result is an amplitude ratio that does not
    // depend on their phases.
    return std::sqrt(h) / fundamental;
}
} // namespace

TEST(DspTube, HarmonicsGrowWithDrive)
{
    // 441 Hz: a period of exactly 100 samples; harmonics up to the 15th stay below the cabinet.
    const double f0 = 441.0;
    // Lower than any ratio, so the first level has nothing to beat.
    double previous = -1.0;
    std::vector<double> ratios;
    for (float level : {0.0f, 0.2f, 0.4f, 0.7f, 1.0f})
    {
        // A new stage per level keeps the filter history of one drive out of the next.
        distortion d;
        std::vector<float> y = sine(8820, f0, 0.05);
        run_chunks(y, tube(d, level, 0.0f));
        ASSERT_TRUE(all_finite(y));
        const double r = harmonic_ratio(y, f0);
        ratios.push_back(r);
        // The small allowance covers neighbouring levels that are both nearly clean.
        EXPECT_GE(r, previous - 1e-3) << "level " << level;
        previous = r;
    }
    EXPECT_LT(ratios.front(), 0.01); // 0.05 x 2: below the clip, clean
    EXPECT_GT(ratios.back(), 0.25);  // 0.05 x 242: a clipped, square-like wave
    // Staying level would satisfy the loop; this demands real growth between drive levels 0.2 and
    // 1.
    EXPECT_GT(ratios.back(), ratios[1] + 0.2);
}

TEST(DspTube, LowCabinetPassesLowsAtThreeQuartersAndDarkensHighs)
{
    // Small tones stay below the clip (drive 2 at level 0), so this is the cabinet's response;
    // a settled DC input is removed by the blocker after the clip.
    auto gain = [](double hz)
    {
        distortion t;
        std::vector<float> s = sine(16384, hz, 0.001);
        run_chunks(s, tube(t, 0.0f, 0.0f));
        // The reference is the input's 0.001 times the drive of 2, which leaves the cabinet's own
        // gain. The first half of the run is skipped as settling time.
        return amplitude_at(s, 8192, 8192, hz) / 0.002;
    };
    EXPECT_NEAR(gain(200.0), 0.75, 0.01);
    EXPECT_LT(gain(6000.0), 0.5 * gain(200.0));

    distortion d;
    // One second of constant input, long enough for the blocker to settle.
    std::vector<float> y(44100, 0.4f);
    run_chunks(y, tube(d, 0.0f, 0.0f));
    EXPECT_LT(std::fabs(y.back()), 1e-3f);
}

TEST(DspTube, SectionNotInUseKeepsItsStateBitExact)
{
    for (float used : {0.0f, 1.0f})
    {
        // Mix exactly 0 steps only the low section, exactly 1 only the mirrored one.
        distortion a, fresh;
        std::vector<float> y = noise(1000, 0.02f, 1);
        run_chunks(y, tube(a, 0.3f, used));
        // The unused section is compared with that of a stage that never ran. Stepping it with
        // silence would already move its ring position and fail the last check.
        const butterworth& idle = used == 0.0f ? a.high : a.low;
        const butterworth& reference = used == 0.0f ? fresh.high : fresh.low;
        EXPECT_EQ(0, std::memcmp(idle.x_history, reference.x_history, sizeof idle.x_history)) << "mix " << used;
        EXPECT_EQ(0, std::memcmp(idle.y_history, reference.y_history, sizeof idle.y_history)) << "mix " << used;
        EXPECT_EQ(idle.position, reference.position);
    }
}

TEST(DspTube, ClearBuffersSoundsLikeANewStage)
{
    distortion used, fresh;
    std::vector<float> excite = noise(3000, 0.5f, 3);
    // Fills both sections' histories, since a mix of 0.4 uses the two together.
    run_chunks(excite, tube(used, 0.8f, 0.4f, 2000.0, 7000.0));
    used.Clear_Buffers();
    // Both stages receive the same input and settings, so state that survived the clearing would
    // show up as a difference in bits.
    std::vector<float> a = noise(2000, 0.1f, 4), b = a;
    run_chunks(a, tube(used, 0.8f, 0.4f, 2000.0, 7000.0));
    run_chunks(b, tube(fresh, 0.8f, 0.4f, 2000.0, 7000.0));
    EXPECT_TRUE(same_bits(a, b));
}

TEST(DspTube, CabinetFrequencyIsKeptInsideItsRange)
{
    struct Case
    {
        // `used` is the frequency that `asked` must be turned into: at least 100 Hz, at most 0.45
        // x 44,100 = 19,845 Hz. NaN has no nearest limit and becomes 5,000 Hz.
        double asked, used;
    } cases[] = {{0.0, 100.0},
                 {-300.0, 100.0},
                 {22050.0, 0.45 * 44100.0},
                 {1e9, 0.45 * 44100.0},
                 {std::numeric_limits<double>::quiet_NaN(), 5000.0},
                 {std::numeric_limits<double>::infinity(), 0.45 * 44100.0}};
    const std::vector<float> input = noise(3000, 0.01f, 5);
    for (const Case& c : cases)
    {
        distortion a, b;
        std::vector<float> ya = input, yb = input;
        run_chunks(ya, tube(a, 0.5f, 0.5f, c.asked, c.asked));
        // The second stage is given the limit directly, so identical output proves which frequency
        // the first one used.
        run_chunks(yb, tube(b, 0.5f, 0.5f, c.used, c.used));
        EXPECT_TRUE(all_finite(ya)) << c.asked;
        EXPECT_TRUE(same_bits(ya, yb)) << c.asked;
    }
}

TEST(DspTube, LongRunsStayFinite)
{
    // The section's ring position stays inside its 128-slot ring however long the stage runs.
    distortion d;
    std::vector<float> y = sine(441000, 220.0, 0.5);
    // 127 shares no factor with the ring's 128 slots, so chunk boundaries fall on changing ring
    // positions instead of the same one.
    run_chunks(y, tube(d, 1.0f, 0.5f), 127);
    EXPECT_TRUE(all_finite(y));
    EXPECT_GE(d.low.position, 0);
    EXPECT_LT(d.low.position, butterworth::ring_size);
}

// ---- phaser, flanger, chorus ----

namespace
{
// The phaser is held by reference and keeps its level ramp and history between calls, so a
// settling run and a measuring run can follow each other. All three modulation inputs are fed the
// constant zero.
Process phaser(Phaser& p, float position, float feedback, float level)
{
    return [&p, position, feedback, level](float* b, long n)
    { p.filter(b, position, &zero_mod, 0, feedback, &zero_mod, 0, level, &zero_mod, 0, n); };
}

// Depth and polarity have no modulation input and hold for a whole chunk; the other three values
// are passed with the constant zero.
Process flange(flanger& f, float position, float feedback, float level, float depth, float polarity)
{
    return [&f, position, feedback, level, depth, polarity](float* b, long n)
    { f.filter(b, position, &zero_mod, 0, feedback, &zero_mod, 0, level, &zero_mod, 0, depth, polarity, n); };
}

// Gain of a settled phaser at hz.
double phaser_gain(float position, double hz)
{
    Phaser p(350.0f, 3550.0f);
    std::vector<float> settle(12000, 0.0f); // the level needs 10,000 samples to reach 1
    run_chunks(settle, phaser(p, position, 0.0f, 1.0f));
    // Continues with the same phaser, whose level has reached 1 during the silence.
    std::vector<float> y = sine(16384, hz, 0.1);
    run_chunks(y, phaser(p, position, 0.0f, 1.0f));
    return amplitude_at(y, 8192, 8192, hz) / 0.1;
}
} // namespace

TEST(DspMultiEffect, LevelZeroReturnsTheDrySignalExactly)
{
    // A level of 0 has to leave the input's bits alone, even while strong feedback keeps the
    // effect's own line busy.
    const std::vector<float> input = noise(5000, 0.9f, 6);
    Phaser p(350.0f, 3550.0f);
    std::vector<float> a = input;
    run_chunks(a, phaser(p, 0.7f, 1.0f, 0.0f));
    EXPECT_TRUE(same_bits(a, input));

    flanger f;
    std::vector<float> b = input;
    run_chunks(b, flange(f, 0.7f, 0.9f, 0.0f, 0.8f, -1.0f));
    EXPECT_TRUE(same_bits(b, input));
}

TEST(DspMultiEffect, LevelRampsByOneTenThousandthPerSample)
{
    // Constant input 1 through an inverting flanger without feedback: once the short line holds
    // the signal the echo is -1 and the output 1 - 2 x level shows the level in use.
    flanger f;
    std::vector<float> y(12000, 1.0f);
    // The delay is 0.1 x 4,096 x 0.05 + 1, about 21.5 samples, so the line fills early. At sample
    // 999 the level is 0.1 and the output 1 - 0.2 = 0.8; the check solves this for the level.
    run_chunks(y, flange(f, 0.05f, 0.0f, 1.0f, 0.1f, -1.0f));
    // Sample t (after the first few hundred, when the line holds the signal) has level (t + 1) x 1e-4.
    for (size_t t : {1000u, 5000u, 9000u})
        EXPECT_NEAR((1.0f - y[t]) / 2.0f, (t + 1) * 1e-4, 2e-4) << t;
    EXPECT_NEAR(y.back(), -1.0f, 1e-3f); // fully wet after 10,000 samples
}

TEST(DspPhaser, NotchMovesUpWithPosition)
{
    auto deepest = [](float position)
    {
        double bestHz = 0.0, best = 1e9;
        // Steps of a twenty-fourth of an octave are fine enough to land close to a notch.
        // phaser_gain() builds and settles a new phaser for each, which makes this a slow test.
        for (double hz = 60.0; hz < 8000.0; hz *= std::pow(2.0, 1.0 / 24.0))
        {
            const double g = phaser_gain(position, hz);
            if (g < best)
            {
                best = g;
                bestHz = hz;
            }
        }
        return std::make_pair(bestHz, best);
    };
    const auto low = deepest(0.1f), high = deepest(0.9f);
    EXPECT_LT(low.second, 0.15);
    EXPECT_LT(high.second, 0.15);
    // Sets a minimum distance as well as a direction: the high position's deepest notch must lie
    // half as high again.
    EXPECT_GT(high.first, 1.5 * low.first);
    // Away from the notches the dry and all-passed signals add up to about twice the input.
    EXPECT_GT(phaser_gain(0.1f, 30.0), 1.8);
}

TEST(DspMultiEffect, StableAtFullFeedback)
{
    // Full-scale noise for one second gives the feedback loop time to run away if its gain reached
    // 1.
    const std::vector<float> input = noise(44100, 1.0f, 7);
    for (float position : {0.0f, 0.5f, 1.0f})
    {
        Phaser p(340.0f, 3500.0f);
        std::vector<float> a = input;
        run_chunks(a, phaser(p, position, 5.0f, 1.0f)); // feedback used as 0.9
        flanger f;
        std::vector<float> b = input;
        run_chunks(b, flange(f, position, 5.0f, 1.0f, 0.1f, 1.0f)); // feedback used as 0.95
        for (const auto* y : {&a, &b})
        {
            ASSERT_TRUE(all_finite(*y));
            // The comparison uses magnitudes, so a large negative sample counts as the peak too.
            const float peak = std::fabs(
                *std::max_element(y->begin(), y->end(), [](float u, float v) { return std::fabs(u) < std::fabs(v); }));
            // With feedback 0.95 a steady input of 1 builds up to about 1 / (1 - 0.95) = 20 in the
            // line, 21 with the dry signal. The limit leaves room above that and still catches a
            // loop that grows.
            EXPECT_LT(peak, 40.0f) << "position " << position;
        }
    }
}

TEST(DspFlanger, ImpulseReturnsAfterTheDelay)
{
    struct Case
    {
        const char* name;
        float depth, position, polarity;
        // At position 0 the floor of 0.05 applies: 0.1 x 4,096 x 0.05 + 1 is about 21.5 samples
        // instead of 1. The last case asks for 40,961 and is held at 16,380.
        double delay; // depth x 4,096 x max(position, 0.05) + 1, at most 16,380
    } cases[] = {
        {"flanger 44.1k", 0.1f, 0.5f, 1.0f, 0.1 * 4096 * 0.5 + 1},
        {"flanger position 0", 0.1f, 0.0f, 1.0f, 0.1 * 4096 * 0.05 + 1},
        {"chorus 44.1k", 0.8f, 1.0f, -1.0f, 0.8 * 4096 + 1},
        {"chorus 96k", 0.8f * 96000.0f / 44100.0f, 1.0f, 1.0f, 0.8 * 96000.0 / 44100.0 * 4096 + 1},
        {"chorus 192k", 0.8f * 192000.0f / 44100.0f, 1.0f, 1.0f, 0.8 * 192000.0 / 44100.0 * 4096 + 1},
        {"beyond the ring", 10.0f, 1.0f, 1.0f, 16380.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        flanger f;
        // 11,000 samples of silence bring the level to 1 while the line stays empty, so what
        // follows comes from the impulse alone.
        std::vector<float> settle(11000, 0.0f);
        run_chunks(settle, flange(f, c.position, 0.0f, 1.0f, c.depth, c.polarity));
        std::vector<float> y(20000, 0.0f);
        y[0] = 1.0f;
        run_chunks(y, flange(f, c.position, 0.0f, 1.0f, c.depth, c.polarity));
        ASSERT_TRUE(all_finite(y));
        size_t peak = 1;
        // Sample 0 holds the dry impulse, so the search starts after it.
        for (size_t i = 1; i < y.size(); ++i)
            if (std::fabs(y[i]) > std::fabs(y[peak])) peak = i;
        EXPECT_LE(std::fabs(static_cast<double>(peak) - c.delay), 1.0);
        // Multiplying by the polarity makes an inverted echo positive. The height may fall short
        // of 1, because a delay between two samples spreads the echo over its neighbours.
        EXPECT_GT(y[peak] * c.polarity, 0.5f);
        // Nothing before the echo except the cubic read's leading taps (at most two samples).
        const size_t onset = first_above(y, 1e-6f, 1);
        // A delay of 205.8 samples, for example, allows an onset from 204 to 205.
        EXPECT_GE(static_cast<double>(onset), std::ceil(c.delay) - 2.0);
        EXPECT_LE(static_cast<double>(onset), c.delay);
    }
}

TEST(DspFlanger, FeedbackEchoesDecayAndAreCapped)
{
    // 0.1 x 4,096 x 0.244140625 + 1 = 101 samples: echoes land on whole samples.
    auto echoes = [](float feedback)
    {
        flanger f;
        std::vector<float> settle(11000, 0.0f);
        run_chunks(settle, flange(f, 0.244140625f, feedback, 1.0f, 0.1f, 1.0f));
        std::vector<float> y(1000, 0.0f);
        y[0] = 1.0f;
        run_chunks(y, flange(f, 0.244140625f, feedback, 1.0f, 0.1f, 1.0f));
        return y;
    };
    // The fed-back sample enters the line one sample later, so echo k lands at 101 k + k - 1.
    const std::vector<float> half = echoes(0.5f);
    // Echo 1 lands at sample 101 with height 1, echo 2 at 203 with 0.5, echo 3 at 305 with 0.25.
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(half[static_cast<size_t>(102 * k - 1)], std::pow(0.5, k - 1), 1e-3) << "echo " << k;
    // A feedback above the limit must behave exactly like the limit, not merely stay stable.
    EXPECT_TRUE(same_bits(echoes(7.0f), echoes(0.95f)));
}

// ---- delay ----

namespace
{
Process delay_line(cwaveguide& w, float time, float feedback, float level, const delay_type_settings& type,
                   float smoothSpeed, double period)
{
    // The line is held by reference, while the type settings are copied, so a temporary may be
    // passed for them.
    return [&w, time, feedback, level, type, smoothSpeed, period](float* b, long n)
    {
        // Starts as false for each chunk, so nothing stored in it carries over to the next.
        bool restart = false;
        w.filter(b, time, &zero_mod, 0, feedback, &zero_mod, 0, level, &zero_mod, 0, type.preDistortion, type.postGain,
                 type.filterFrequency, type.filterType, smoothSpeed, period, &restart, n);
    };
}

double bar_in_samples(double bpm, double rate)
{
    // Four beats to the bar: 120 BPM at 44.1 kHz gives 0.5 x 44,100 x 4 = 88,200 samples.
    return 60.0 / bpm * rate * 4.0;
}
} // namespace

TEST(DspDelay, ImpulseReturnsAtTheExpectedSample)
{
    const delay_user_options user; // option defaults
    for (int type = 0; type < 8; ++type)
        for (double bpm : {60.0, 120.0, 174.0})
            for (double rate : {44100.0, 96000.0})
            {
                const delay_type_settings s = delay_type_settings_for(type, user);
                const float time = 0.2f + s.leftShift / 2.0f; // left channel, "Delay Time" 0.2
                const double period = bar_in_samples(bpm, rate);
                // Without a channel shift, time 0.2 of an 88,200-sample bar is 17,640 samples.
                const double expected = period * static_cast<double>(time);
                SCOPED_TRACE("type " + std::to_string(type) + " bpm " + std::to_string(bpm) + " rate " +
                             std::to_string(rate) + " expected " + std::to_string(expected));
                // There is no settling run here: a new line has to begin at its target time and
                // level, not glide towards them.
                cwaveguide w;
                // The margin of 400 samples leaves room for a late echo to be seen and reported.
                std::vector<float> y(static_cast<size_t>(expected) + 400, 0.0f);
                y[0] = 1.0f;
                run_chunks(y, delay_line(w, time, 0.0f, 1.0f, s, delay_smooth_speed(0), period));
                ASSERT_TRUE(all_finite(y));
                // Level 1: no dry signal, nothing until the echo; the cubic read spreads it over
                // the neighbouring samples, the echo filter over a few more.
                const size_t onset = first_above(y, 1e-5f);
                EXPECT_GE(static_cast<double>(onset), expected - 2.0);
                EXPECT_LE(static_cast<double>(onset), expected + 4.0);
            }
}

TEST(DspDelay, FeedbackEchoesDecay)
{
    const delay_user_options user;
    const double period = bar_in_samples(120.0, 44100.0);
    for (int type = 0; type < 8; ++type)
    {
        SCOPED_TRACE("type " + std::to_string(type));
        const delay_type_settings s = delay_type_settings_for(type, user);
        const float time = 0.1f + s.leftShift / 2.0f;
        const size_t d = static_cast<size_t>(period * static_cast<double>(time));
        cwaveguide w;
        std::vector<float> y(d * 40, 0.0f);
        // 64 samples are short against the spacing, 8,820 samples at time 0.1 without a shift, so
        // successive echoes stay apart.
        for (size_t i = 0; i < 64; ++i) // a short burst
            y[i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
        run_chunks(y, delay_line(w, time, 0.3f, 1.0f, s, delay_smooth_speed(0), period));
        ASSERT_TRUE(all_finite(y));
        // Windows are one delay long and open 8 samples early, so that the leading edge of an
        // echo, spread by the interpolated read, is counted with its own echo.
        double previous = energy(y, d - 8, d);
        EXPECT_GT(previous, 0.0);
        for (size_t k = 2; k <= 6; ++k)
        {
            const double e = energy(y, d * k - 8, d);
            EXPECT_LT(e, previous) << "echo " << k;
            previous = e;
        }
        // By the 38th echo the tail must have died away; a loop that merely fell for the first few
        // echoes and then held would fail here.
        EXPECT_LT(energy(y, d * 38, d), 1e-6 * energy(y, d - 8, d));
    }
}

TEST(DspDelay, TimeChangeGlidesWithBoundedPitchBend)
{
    // A steady 1 kHz tone, fully wet; the time drops from half a bar to a quarter bar. While the
    // delay shortens by at most smoothSpeed x 2 samples per sample the echo's pitch rises by at
    // most that factor, then returns to 1 kHz.
    const double period = bar_in_samples(120.0, 44100.0);
    const delay_type_settings plain = delay_type_settings_for(0, delay_user_options{});
    const float speed = delay_smooth_speed(0); // 0.1
    cwaveguide w;
    // Longer than the starting delay of 44,100 samples, so the line is full of tone when the time
    // changes.
    std::vector<float> settle = sine(60000, 1000.0, 0.5);
    run_chunks(settle, delay_line(w, 0.5f, 0.0f, 1.0f, plain, speed, period));
    std::vector<float> y = sine(600000, 1000.0, 0.5);
    // sine() starts at phase 0; the offset of 60,000 avoids a jump in the tone, which would
    // disturb the count of crossings.
    for (size_t i = 0; i < y.size(); ++i) // continue the tone's phase
        y[i] = static_cast<float>(0.5 * std::sin(2.0 * pi * 1000.0 * static_cast<double>(i + 60000) / 44100.0));
    run_chunks(y, delay_line(w, 0.25f, 0.0f, 1.0f, plain, speed, period));
    ASSERT_TRUE(all_finite(y));

    auto frequency = [&y](size_t from, size_t len)
    {
        int crossings = 0;
        for (size_t i = from + 1; i < from + len; ++i)
            if ((y[i - 1] < 0.0f) != (y[i] < 0.0f)) ++crossings;
        // A sine changes sign twice per period, so half the crossings per second is the frequency.
        return crossings / 2.0 / (static_cast<double>(len) / 44100.0);
    };
    // The delay has 22,050 samples to lose at no more than 0.2 per sample, which takes at least
    // 110,250 samples. The first 4,410 therefore lie wholly within the glide.
    const double gliding = frequency(0, 4410);
    EXPECT_GT(gliding, 1050.0);
    // With a speed of 0.1 the limit is 1,200 Hz, plus 10 Hz for the coarse count over a tenth of a
    // second.
    EXPECT_LT(gliding, 1000.0 * (1.0 + 2.0 * speed) + 10.0);
    // The last second of the run, measured after the glide has ended.
    EXPECT_NEAR(frequency(y.size() - 44100, 44100), 1000.0, 2.0);
}

TEST(DspDelay, TargetsBeyondTheLineAreHeldAtItsEnd)
{
    // 20 BPM at 44.1 kHz: a bar is 529,200 samples; time 0.6 asks for 317,520.
    const delay_type_settings plain = delay_type_settings_for(0, delay_user_options{});
    cwaveguide w;
    // Just long enough to contain an echo from the end of the line; an onset equal to this length
    // would mean that none came.
    std::vector<float> y(262400, 0.0f);
    y[0] = 1.0f;
    run_chunks(y, delay_line(w, 0.6f, 0.0f, 1.0f, plain, 0.1f, bar_in_samples(20.0, 44100.0)));
    const size_t onset = first_above(y, 1e-5f);
    // The accepted range ends just below 2 to the power of 18, which is 262,144.
    EXPECT_GE(onset, 262138u);
    EXPECT_LE(onset, 262141u);
}

TEST(DspDelay, HostileTimesStayInsideTheLine)
{
    const delay_type_settings plain = delay_type_settings_for(3, delay_user_options{});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        float time;
        // The period scales the time, so a bad value reaches the target delay: 0.5 x -88,200 asks
        // for -44,100 samples. NaN fails every ordering comparison and can slip through a limit
        // that handles the other values, so it is tried in both inputs.
        double period;
    } cases[] = {{0.5f, nan}, {0.5f, inf}, {0.5f, -88200.0}, {std::numeric_limits<float>::quiet_NaN(), 88200.0}};
    for (const Case& c : cases)
    {
        cwaveguide w;
        std::vector<float> y = noise(20000, 0.5f, 8);
        run_chunks(y, delay_line(w, c.time, 0.5f, 0.5f, plain, 0.1f, c.period));
        EXPECT_TRUE(all_finite(y)) << c.time << " " << c.period;
    }
}

TEST(DspDelay, ClearSilencesTheEchoes)
{
    const delay_type_settings s = delay_type_settings_for(1, delay_user_options{});
    cwaveguide w;
    std::vector<float> y = noise(30000, 0.5f, 9);
    // Feedback of 0.8 keeps strong echoes in the line at the moment it is cleared.
    run_chunks(y, delay_line(w, 0.2f, 0.8f, 1.0f, s, 0.1f, 88200.0));
    w.Clear_Buffers();
    std::vector<float> after(40000, 0.0f);
    run_chunks(after, delay_line(w, 0.2f, 0.8f, 1.0f, s, 0.1f, 88200.0));
    // Exact zeros are required, so neither the line nor the echo filter may keep even a faint
    // remainder.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));
}

TEST(DspEffectTypes, KnobsSelectBoundedTypes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct DelayCase
    {
        float knob;
        // The knob spreads over types 0 to 7 and is rounded down: 0.93 x 7 = 6.51 gives 6, so the
        // last type needs a full turn. Values outside 0 to 1 take the nearest end, and NaN takes
        // type 0.
        int type;
    } delays[] = {{0.0f, 0}, {0.93f, 6}, {1.0f, 7}, {-0.5f, 0}, {3.0f, 7}, {nan, 0}};
    for (const DelayCase& c : delays)
        EXPECT_EQ(c.type, delay_type_index(c.knob)) << c.knob;

    struct FxCase
    {
        float knob;
        // The same rule with 24 types: 0.5 x 23 = 11.5 gives 11.
        int type;
    } effects[] = {{0.0f, 0}, {0.5f, 11}, {1.0f, 23}, {-1.0f, 0}, {1.5f, 23}, {nan, 0}};
    for (const FxCase& c : effects)
        EXPECT_EQ(c.type, multi_effect_type_index(c.knob)) << c.knob;

    // The first option is out of range on purpose; type 7 below shows where it is limited.
    const multi_effect_user_options fxUser{-250, 40, 30, true};
    const multi_effect_settings t11 = multi_effect_settings_for(11, 44100.0, fxUser);
    EXPECT_EQ(multi_effect_kind::flanger, t11.kind);
    EXPECT_FLOAT_EQ(0.09f, t11.stereo_offset);
    EXPECT_FLOAT_EQ(0.1f, t11.depth);
    EXPECT_FLOAT_EQ(-1.0f, multi_effect_settings_for(21, 44100.0, fxUser).polarity);
    EXPECT_FLOAT_EQ(1.0f, multi_effect_settings_for(20, 44100.0, fxUser).polarity);
    EXPECT_FLOAT_EQ(-1.0f, multi_effect_settings_for(23, 44100.0, fxUser).polarity);
    EXPECT_FLOAT_EQ(-1.0f, multi_effect_settings_for(7, 44100.0, fxUser).stereo_offset); // -250 held at -100
    const multi_effect_settings below = multi_effect_settings_for(-3, 96000.0, fxUser);  // reads entry 0
    EXPECT_EQ(multi_effect_kind::phaser, below.kind);
    EXPECT_FLOAT_EQ(0.0f, below.stereo_offset);

    delay_user_options user;
    user.post_gain_attenuation = -1; // would divide by zero
    user.filter_frequency = 0;
    const delay_type_settings u = delay_type_settings_for(7, user);
    // An unusable attenuation leaves the gain at 1, and a filter frequency of 0 is raised to 0.01,
    // so neither reaches the delay as a zero divisor or a stopped filter.
    EXPECT_FLOAT_EQ(1.0f, u.postGain);
    EXPECT_FLOAT_EQ(0.01f, u.filterFrequency);
    EXPECT_FLOAT_EQ(20.0f, delay_type_settings_for(5, user).preDistortion);
    // A negative type must read the first entry instead of memory in front of the table.
    EXPECT_FLOAT_EQ(delay_type_settings_for(0, user).filterFrequency,
                    delay_type_settings_for(-4, user).filterFrequency);
}

// ---- reverb ----

namespace
{
Process reverb_run(reverb& r, float level, float color)
{
    return [&r, level, color](float* b, long n) { r.filter(b, level, &zero_mod, 0, color, 0.0f, n); };
}

// The engine's pair for the default knobs ("Reverb Color" 0.5, "Reverb Size" 0.5).
std::unique_ptr<reverb> left_reverb()
{
    // Works out to 0.72 and 12.
    return std::make_unique<reverb>(44100.0, 0.5 * 0.5 + 0.47, 0.5 * 20 + 2);
}
std::unique_ptr<reverb> right_reverb()
{
    // Works out to 0.64 and 13; the offsets from the left channel are what make the two tails
    // differ.
    return std::make_unique<reverb>(44100.0, 0.5 * 0.5 + 0.47 - 0.08, 0.5 * 20 + 3);
}
} // namespace

TEST(DspReverb, ImpulseDecaysAndTheChannelsDiffer)
{
    auto l = left_reverb(), r = right_reverb();
    std::vector<float> yl(32 * 8192, 0.0f), yr;
    yl[0] = 0.5f;
    // Copied before either reverb runs, so both channels receive the same impulse.
    yr = yl;
    run_chunks(yl, reverb_run(*l, 1.0f, 0.5f));
    run_chunks(yr, reverb_run(*r, 1.0f, 0.5f));
    ASSERT_TRUE(all_finite(yl));
    ASSERT_TRUE(all_finite(yr));

    // The diffusers first build the tail up (a few windows), then its energy falls window by
    // window until it is gone.
    const size_t window = 8192, windows = yl.size() / window;
    for (const auto* y : {&yl, &yr})
    {
        std::vector<double> e(windows);
        for (size_t w = 0; w < windows; ++w)
            e[w] = energy(*y, w * window, window);
        const size_t peak = static_cast<size_t>(std::max_element(e.begin(), e.end()) - e.begin());
        EXPECT_LE(peak, 6u); // within about 1.1 s
        // Strictly falling: two windows of complete silence would also fail, so the tail has to
        // last to the end of the 262,144 samples.
        for (size_t w = peak + 1; w < windows; ++w)
            EXPECT_LT(e[w], e[w - 1]) << "window " << w;
        // A slow fall would satisfy the loop above; this requires the tail to lose at least 40 dB
        // from its peak.
        EXPECT_LT(e.back(), 1e-4 * e[peak]);
    }

    double diff = 0.0, total = 0.0;
    for (size_t i = 0; i < yl.size(); ++i)
    {
        diff += (yl[i] - yr[i]) * static_cast<double>(yl[i] - yr[i]);
        total += static_cast<double>(yl[i]) * yl[i];
    }
    // Equal channels would give 0 and unrelated ones of similar strength about twice the total, so
    // half the total rules out near copies.
    EXPECT_GT(diff, 0.5 * total);
}

TEST(DspReverb, LevelSetsDryAndWet)
{
    const std::vector<float> input = noise(10000, 0.5f, 10);
    auto a = left_reverb();
    std::vector<float> dry = input;
    run_chunks(dry, reverb_run(*a, 0.0f, 0.5f));
    EXPECT_TRUE(same_bits(dry, input));

    // Separate reverbs with the same settings, because a second run through one of them would
    // start with the first one's tail.
    auto b = left_reverb(), c = left_reverb();
    std::vector<float> wet = input, louder = input;
    run_chunks(wet, reverb_run(*b, 1.0f, 0.5f));
    run_chunks(louder, reverb_run(*c, 2.0f, 0.5f));
    // Level 1: no dry at all, and the shortest tap is 12 samples old.
    EXPECT_TRUE(std::all_of(wet.begin(), wet.begin() + 12, [](float v) { return v == 0.0f; }));
    // Together with the zeros before it, this fixes the shortest tap at exactly 12 samples.
    EXPECT_NE(0.0f, wet[12]);
    // Doubling a float is exact, so the two runs can be compared without a tolerance. It also
    // shows that the level is applied outside the feedback, which would otherwise not scale by
    // exactly 2.
    for (size_t i = 0; i < wet.size(); ++i)
        ASSERT_EQ(2.0f * wet[i], louder[i]) << i; // above 1 the wet grows, the dry stays 0
}

TEST(DspReverb, ColourDarkensOrBrightensTheTail)
{
    auto brightness = [](float colour)
    {
        auto r = left_reverb();
        // The fixed seed gives all three colours the same noise, so the ratios differ through the
        // colour alone.
        std::vector<float> y = noise(44100, 0.3f, 11);
        run_chunks(y, reverb_run(*r, 1.0f, colour));
        double lowBand = 0.0, highBand = 0.0;
        // Both bands are sampled at six frequencies, in the second half of the run where the tail
        // has built up.
        for (double hz = 100.0; hz < 400.0; hz += 50.0)
            lowBand += amplitude_at(y, 22050, 22050, hz);
        for (double hz = 6000.0; hz < 9000.0; hz += 500.0)
            highBand += amplitude_at(y, 22050, 22050, hz);
        // A ratio of the two bands removes the overall loudness, which may change with the colour
        // as well.
        return highBand / lowBand;
    };
    const double dark = brightness(0.0f), neutral = brightness(0.5f), bright = brightness(1.0f);
    EXPECT_LT(dark, 0.5 * neutral);
    EXPECT_GT(bright, 1.5 * neutral);
}

TEST(DspReverb, ClearRemovesTheTail)
{
    auto r = left_reverb();
    std::vector<float> y = noise(20000, 0.5f, 12);
    run_chunks(y, reverb_run(*r, 1.0f, 0.5f));
    r->Clear_Buffers();
    std::vector<float> after(40000, 0.0f);
    run_chunks(after, reverb_run(*r, 1.0f, 0.5f));
    // The input is silent, so any sound here would be left over from before the clearing; even the
    // smallest remainder fails.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));
}
