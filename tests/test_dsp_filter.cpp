// Voice filter, measured as a listener would: sine probes through the filter, the gain read from
// a windowed single-bin DFT of the settled output.

#include "dsp/FilterInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

enum class Mode
{
    low_pass,
    band_pass,
    high_pass
};

const char* mode_name(Mode m)
{
    return m == Mode::low_pass ? "LP" : (m == Mode::band_pass ? "BP" : "HP");
}

// Runs buf through the filter in engine-sized chunks of 128 with one output enabled.
void run(FilterInt& filt, Mode mode, std::vector<float>& buf)
{
    const float zero = 0.0f;
    const float lp = mode == Mode::low_pass ? 1.0f : 0.0f;
    const float bp = mode == Mode::band_pass ? 1.0f : 0.0f;
    const float hp = mode == Mode::high_pass ? 1.0f : 0.0f;
    for (size_t i = 0; i < buf.size(); i += 128)
    {
        const long n = static_cast<long>(std::min<size_t>(128, buf.size() - i));
        filt.filter(buf.data() + i, lp, &zero, 0, bp, &zero, 0, hp, &zero, 0, n);
    }
}

// True when two buffers hold the same samples to the bit.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Runs two filters over copies of one input; true when they answer alike to the bit.
bool answer_alike(FilterInt& x, FilterInt& y, Mode mode, const std::vector<float>& input)
{
    std::vector<float> a = input, b = input;
    run(x, mode, a);
    run(y, mode, b);
    return same_bits(a, b);
}

// Amplitude of the component at hz in x[from..], Hann-windowed.
double amplitude_at(const std::vector<float>& x, size_t from, double hz, double rate)
{
    const size_t n = x.size() - from;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1));
        const double ph = 2.0 * pi * hz * static_cast<double>(i + from) / rate;
        re += w * x[i + from] * std::cos(ph);
        im += w * x[i + from] * std::sin(ph);
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

// Steady-state gain of a fresh filter at hz; amplitude 0.01 keeps the cubic band damping and
// the input clip out of the way, so this is the small-signal response.
double gain_at(float cutoff, float resonance, float rate, Mode mode, double hz)
{
    FilterInt filt;
    filt.Set(cutoff, resonance, rate, 2, false);
    const double amp = 0.01;
    // Long enough for a few hundred periods of the lowest probe and for high-Q ringing to settle.
    const size_t settle = 32768, measure = 32768;
    std::vector<float> buf(settle + measure);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<float>(amp * std::sin(2.0 * pi * hz * static_cast<double>(i) / rate));
    run(filt, mode, buf);
    return amplitude_at(buf, settle, hz, rate) / amp;
}

// The coefficient is about 2 sin(pi x hz / (2 x 44,100)), so the state-variable loop's corner lies
// at half the mapped frequency 0.22 x 44,100 x cutoff^2 + 0.2 (clamped to 41 .. 10,000 Hz), at
// every rate.
double corner_hz(float cutoff, float /*rate*/)
{
    const double mapped = 0.22 * 44100.0 * cutoff * cutoff + 0.2;
    return std::clamp(mapped, 41.0, 10000.0) / 2.0;
}
} // namespace

TEST(DspFilter, MagnitudeResponseByTypeCutoffAndResonance)
{
    for (float rate : {44100.0f, 96000.0f})
        for (Mode mode : {Mode::low_pass, Mode::band_pass, Mode::high_pass})
            for (float cutoff : {0.2f, 0.4f, 0.6f})
                for (float resonance : {0.0f, 0.5f, 0.8f})
                {
                    SCOPED_TRACE(std::string(mode_name(mode)) + " rate " + std::to_string(rate) + " cutoff " +
                                 std::to_string(cutoff) + " resonance " + std::to_string(resonance));
                    const double fc = corner_hz(cutoff, rate);
                    if (mode == Mode::low_pass)
                    {
                        const double pass = gain_at(cutoff, resonance, rate, mode, fc / 4.0);
                        EXPECT_GT(pass, 0.7);
                        EXPECT_LT(pass, 1.4);
                        EXPECT_LT(gain_at(cutoff, resonance, rate, mode, fc * 2.0), 0.5); // below -6 dB
                    }
                    else if (mode == Mode::high_pass)
                    {
                        const double pass = gain_at(cutoff, resonance, rate, mode, fc * 4.0);
                        EXPECT_GT(pass, 0.7);
                        EXPECT_LT(pass, 1.4);
                        EXPECT_LT(gain_at(cutoff, resonance, rate, mode, fc / 2.0), 0.5);
                    }
                    else
                    {
                        // Sweep in sixth-octave steps over +-3 octaves: the peak lies near the corner.
                        double bestHz = 0.0, best = -1.0;
                        for (int k = -18; k <= 18; ++k)
                        {
                            const double hz = fc * std::pow(2.0, k / 6.0);
                            const double g = gain_at(cutoff, resonance, rate, mode, hz);
                            if (g > best)
                            {
                                best = g;
                                bestHz = hz;
                            }
                        }
                        EXPECT_LE(std::fabs(std::log2(bestHz / fc)), 0.5);
                        EXPECT_GT(best, 2.0 * gain_at(cutoff, resonance, rate, mode, fc / 8.0));
                        EXPECT_GT(best, 2.0 * gain_at(cutoff, resonance, rate, mode, fc * 8.0));
                    }
                }
}

TEST(DspFilter, ResonanceRaisesThePeakAtTheCorner)
{
    const float rate = 44100.0f, cutoff = 0.4f;
    const double fc = corner_hz(cutoff, rate);
    const double flat = gain_at(cutoff, 0.0f, rate, Mode::low_pass, fc);
    const double resonant = gain_at(cutoff, 0.8f, rate, Mode::low_pass, fc);
    EXPECT_LT(flat, 0.8);            // heavily damped, no peak
    EXPECT_GT(resonant, 4.0 * flat); // a clear resonance peak
}

TEST(DspFilter, StaysFiniteAndBoundedAtTheExtremes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
        for (float cutoff : {0.0f, 1.0f})
            for (float resonance : {0.0f, 0.998f})
                for (Mode mode : {Mode::low_pass, Mode::band_pass, Mode::high_pass})
                    for (int signal = 0; signal < 2; ++signal)
                    {
                        SCOPED_TRACE(std::string(mode_name(mode)) + " rate " + std::to_string(rate) + " cutoff " +
                                     std::to_string(cutoff) + " resonance " + std::to_string(resonance) +
                                     (signal == 0 ? " noise" : " square"));
                        FilterInt filt;
                        filt.Set(cutoff, resonance, rate, 2, false);
                        std::vector<float> buf(static_cast<size_t>(rate)); // one second
                        for (size_t i = 0; i < buf.size(); ++i)
                            buf[i] = signal == 0 ? noise(rng) : ((i / 441) % 2 == 0 ? 5.0f : -5.0f);
                        run(filt, mode, buf);
                        float peak = 0.0f;
                        bool finite = true;
                        for (float v : buf)
                        {
                            finite = finite && std::isfinite(v);
                            peak = std::max(peak, std::fabs(v));
                        }
                        EXPECT_TRUE(finite);
                        EXPECT_LT(peak, 50.0f);
                    }
}

TEST(DspFilter, InputBeyondFullScaleIsClippedFirst)
{
    for (Mode mode : {Mode::low_pass, Mode::band_pass, Mode::high_pass})
    {
        FilterInt a, b;
        a.Set(0.5f, 0.6f, 44100.0f, 2, false);
        b.Set(0.5f, 0.6f, 44100.0f, 2, false);
        std::vector<float> loud(1000), full(1000);
        for (size_t i = 0; i < loud.size(); ++i)
        {
            loud[i] = (i / 100) % 2 == 0 ? 3.0f : -7.5f;
            full[i] = (i / 100) % 2 == 0 ? 1.0f : -1.0f;
        }
        run(a, mode, loud);
        run(b, mode, full);
        EXPECT_TRUE(same_bits(loud, full)) << mode_name(mode);
    }
}

TEST(DspFilter, AllGainsZeroLeavesSignalAndStateUntouched)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    std::vector<float> first(300), middle(77), last(300);
    for (auto* v : {&first, &middle, &last})
        for (float& s : *v)
            s = noise(rng);

    FilterInt paused, straight;
    paused.Set(0.45f, 0.7f, 44100.0f, 2, false);
    straight.Set(0.45f, 0.7f, 44100.0f, 2, false);

    std::vector<float> a1 = first, b1 = first;
    run(paused, Mode::band_pass, a1);
    run(straight, Mode::band_pass, b1);

    const std::vector<float> untouched = middle;
    const float zero = 0.0f;
    paused.filter(middle.data(), 0.0f, &zero, 0, 0.0f, &zero, 0, 0.0f, &zero, 0, static_cast<long>(middle.size()));
    EXPECT_TRUE(same_bits(middle, untouched));

    // The paused filter continues exactly where it stopped.
    EXPECT_TRUE(answer_alike(paused, straight, Mode::band_pass, last));
}

TEST(DspFilter, NoteStartResetSoundsLikeANewFilter)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> excite(2000), probe(2000);
    for (float& s : excite)
        s = noise(rng);
    for (float& s : probe)
        s = noise(rng);

    FilterInt used;
    used.Set(0.3f, 0.9f, 44100.0f, 2, false);
    run(used, Mode::low_pass, excite);
    used.reset_to_note_start();
    used.Set(0.3f, 0.9f, 44100.0f, 2, false); // same inputs as before: must still recompute

    FilterInt fresh;
    fresh.Set(0.3f, 0.9f, 44100.0f, 2, false);

    EXPECT_TRUE(answer_alike(used, fresh, Mode::low_pass, probe));
}

TEST(DspFilter, SilenceAfterSoundLeavesNoDenormals)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (Mode mode : {Mode::low_pass, Mode::band_pass, Mode::high_pass})
    {
        FilterInt filt;
        filt.Set(0.3f, 0.5f, 44100.0f, 2, false);
        std::vector<float> buf(100000, 0.0f);
        for (size_t i = 0; i < 4410; ++i)
            buf[i] = noise(rng);
        run(filt, mode, buf);
        // The tail falls to silence (exact zeros or a residue far below audibility) and never
        // through the slow denormal range.
        for (size_t i = 4410; i < buf.size(); ++i)
            ASSERT_NE(FP_SUBNORMAL, std::fpclassify(buf[i])) << mode_name(mode) << " sample " << i;
        for (size_t i = buf.size() - 1000; i < buf.size(); ++i)
            ASSERT_LT(std::fabs(buf[i]), 1e-20f) << mode_name(mode) << " sample " << i;
    }
}
