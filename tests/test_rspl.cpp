// The band-limited resampler layer (dsp/rspl): mip-map building, pitch and position units, alias
// rejection, continuity across the loop seam, calls and pitch changes, the one-shot (import) use.

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr long cycle_len = 1024;
constexpr long pitch_one_octave = rspl::ResamplerFlt::PITCH_PER_OCTAVE;
constexpr double pos_unit = double(int64_t(1) << rspl::ResamplerFlt::POS_FRAC_BITS);

enum class Wave
{
    falling_saw,
    sine,
    square,
    triangle
};

std::vector<float> make_cycle(Wave w)
{
    std::vector<float> c(static_cast<size_t>(cycle_len));
    for (long i = 0; i < cycle_len; ++i)
    {
        const double u = double(i) / double(cycle_len);
        double v = 0.0;
        switch (w)
        {
        case Wave::falling_saw:
            v = 1.0 - 2.0 * u;
            break;
        case Wave::sine:
            v = std::sin(2.0 * pi * u);
            break;
        case Wave::square:
            v = (u < 0.5) ? 1.0 : -1.0;
            break;
        case Wave::triangle:
            v = (u < 0.25) ? 4.0 * u : (u < 0.75) ? 2.0 - 4.0 * u : 4.0 * u - 4.0;
            break;
        }
        c[size_t(i)] = float(v);
    }
    return c;
}

// One oscillator player set up the way the engine does it: a 1,024-sample cycle, 12 levels, 12 guard
// samples each side, bound, buffers cleared, pitch 0. Not copyable: the resampler points at the others.
struct Player
{
    rspl::InterpPack interp;
    rspl::MipMapFlt mip_map;
    rspl::ResamplerFlt resampler;

    explicit Player(Wave w)
    {
        const std::vector<float> cycle = make_cycle(w);
        EXPECT_TRUE(mip_map.init_sample(cycle_len, 12, 12, 12));
        EXPECT_TRUE(mip_map.fill_sample(cycle.data(), cycle_len));
        resampler.set_interp(interp);
        resampler.set_sample(mip_map);
        resampler.clear_buffers();
        resampler.set_pitch(0);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::vector<float> render(long n)
    {
        std::vector<float> out(static_cast<size_t>(n));
        resampler.interpolate_block(out.data(), n);
        return out;
    }
};

long pitch_of_octaves(double octaves)
{
    return std::lround(octaves * double(pitch_one_octave));
}

double step_of_pitch(long pitch)
{
    return std::exp2(double(pitch) / double(pitch_one_octave));
}

void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> wl = std::polar(1.0, -2.0 * pi / double(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Power spectrum (bins 0 .. n/2) of a Blackman-Harris windowed block (sidelobes below -92 dB, main lobe
// +-4 bins).
std::vector<double> power_spectrum(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * pi * double(i) / double(n);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = x[i] * w;
    }
    fft(a);
    std::vector<double> p(n / 2 + 1);
    for (size_t i = 0; i <= n / 2; ++i)
        p[i] = std::norm(a[i]);
    return p;
}

// Rising zero crossings, linearly interpolated: cycles per sample over the whole block.
double measure_frequency(const std::vector<float>& x)
{
    double first = -1.0;
    double last = -1.0;
    long count = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = double(i - 1) + double(x[i - 1]) / double(x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2) return 0.0;
    return double(count - 1) / (last - first);
}

struct AliasReport
{
    double alias_energy_db; // everything in 0 .. 0.4535 fs that is not a harmonic, vs the fundamental
    double worst_alias_db;  // the largest such bin, vs the largest fundamental bin
};

// Harmonics of the cycle are k * f0 for k = 1 .. 511 (a 1,024-sample cycle holds no more); everything
// else below 0.4535 fs (20 kHz at 44.1 kHz) is alias or interpolation image.
AliasReport measure_alias(const std::vector<float>& x, double f0)
{
    const std::vector<double> p = power_spectrum(x);
    const long n = long(x.size());
    const long half_mask = 6;
    std::vector<char> harmonic(p.size(), 0);
    for (long b = 0; b <= half_mask; ++b)
        harmonic[size_t(b)] = 1; // DC
    for (long k = 1; k < cycle_len / 2; ++k)
    {
        const double f = double(k) * f0;
        if (f > 0.5) break;
        const long c = std::lround(f * double(n));
        for (long b = c - half_mask; b <= c + half_mask; ++b)
            if (b >= 0 && b < long(p.size())) harmonic[size_t(b)] = 1;
    }
    double fund = 0.0;
    double fund_peak = 0.0;
    const long c = std::lround(f0 * double(n));
    for (long b = c - half_mask; b <= c + half_mask; ++b)
    {
        fund += p[size_t(b)];
        fund_peak = std::max(fund_peak, p[size_t(b)]);
    }
    double alias = 0.0;
    double alias_peak = 0.0;
    const long limit = long(0.4535 * double(n));
    for (long b = 0; b < limit; ++b)
    {
        if (harmonic[size_t(b)]) continue;
        alias += p[size_t(b)];
        alias_peak = std::max(alias_peak, p[size_t(b)]);
    }
    return {10.0 * std::log10(alias / fund + 1e-30), 10.0 * std::log10(alias_peak / fund_peak + 1e-30)};
}

struct HeapUse
{
    size_t in_use = 0;
    size_t mapped = 0;
};

HeapUse heap_use()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 mi = mallinfo2();
    return {mi.uordblks, mi.hblkhd};
#else
    return {};
#endif
}

} // namespace

TEST(RsplInterpPack, KernelPhasesSumToOneAndDecimatorHasUnityGain)
{
    rspl::InterpPack interp;
    // A constant table must come out constant at every fraction: each phase (and every blend of two
    // neighbouring phases) sums to 1.
    std::vector<float> ones(32, 1.0f);
    for (uint64_t f = 0; f < (uint64_t(1) << 32); f += 0x01234567u)
        EXPECT_NEAR(interp.interpolate(ones.data() + 16, uint32_t(f)), 1.0f, 2e-6f);
    double dc = 0.5;
    for (int j = 0; j < rspl::InterpPack::HB_NBR_PAIRS; ++j)
        dc += 2.0 * interp.use_halfband_taps()[j];
    EXPECT_NEAR(dc, 1.0, 1e-6);
}

TEST(RsplMipMap, RejectsInvalidArgumentsAndUnfilledUse)
{
    rspl::MipMapFlt mm;
    const std::vector<float> cycle = make_cycle(Wave::sine);
    EXPECT_FALSE(mm.fill_sample(cycle.data(), cycle_len)); // not initialised
    EXPECT_FALSE(mm.init_sample(1000, 12, 12, 12));        // a loop must be a power of two
    EXPECT_FALSE(mm.init_sample(0, 12, 12, 12));
    EXPECT_FALSE(mm.init_sample(cycle_len, -1, 12, 12));
    EXPECT_FALSE(mm.init_sample(cycle_len, 12, 12, 0));
    ASSERT_TRUE(mm.init_sample(cycle_len, 12, 12, 12));
    EXPECT_FALSE(mm.is_ready());
    EXPECT_FALSE(mm.fill_sample(cycle.data(), 512)); // other length
    EXPECT_TRUE(mm.fill_sample(cycle.data(), cycle_len));
    EXPECT_TRUE(mm.is_ready());
    EXPECT_TRUE(mm.is_looped());
    // 12 levels asked; a 1,024-sample cycle has 11 meaningful ones (the last holds only DC).
    EXPECT_EQ(mm.get_nbr_levels(), 11);

    float impulse[41];
    rspl::MipMapFlt::make_halfband_impulse(impulse, 41);
    EXPECT_FALSE(mm.init_sample(100, 80, 80, 24, nullptr, 41));
    EXPECT_FALSE(mm.init_sample(100, 80, 80, 24, impulse, 1));
    EXPECT_TRUE(mm.init_sample(100, 80, 80, 24, impulse, 41));
    EXPECT_FALSE(mm.is_looped());
    EXPECT_EQ(mm.get_nbr_levels(), 7); // floor(log2(100)) + 1
}

TEST(RsplMipMap, LevelsKeepOnlyTheHarmonicsBelowTheirNyquist)
{
    const std::vector<float> saw = make_cycle(Wave::falling_saw);
    rspl::MipMapFlt mm;
    ASSERT_TRUE(mm.init_sample(cycle_len, 12, 12, 12));
    ASSERT_TRUE(mm.fill_sample(saw.data(), cycle_len));
    // The cycle's own harmonics c_h = X[h] / 1024.
    std::vector<std::complex<double>> x(saw.begin(), saw.end());
    fft(x);
    for (int l = 0; l < mm.get_nbr_levels(); ++l)
    {
        const long n = mm.get_level_len(l);
        ASSERT_EQ(n, (2 * cycle_len) >> l);
        const float* d = mm.use_level_data(l);
        // One loop of the level is 2x oversampled: its bin h is the cycle's harmonic h, kept exactly
        // (magnitude and phase) below the level's Nyquist and absent above it.
        const long kmax = ((cycle_len / 2) - 1) >> l;
        std::vector<std::complex<double>> a(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            a[size_t(i)] = d[i];
        fft(a);
        for (long h = 0; h <= n / 2; ++h)
        {
            const std::complex<double> got = a[size_t(h)] / double(n);
            if (h > kmax)
                EXPECT_LT(std::abs(got), 2e-6) << "level " << l << " bin " << h;
            else
                EXPECT_LT(std::abs(got - x[size_t(h)] / double(cycle_len)), 2e-6) << "level " << l << " bin " << h;
        }
        // The guards repeat the loop.
        for (long k = 1; k <= rspl::InterpPack::TAPS_BEFORE; ++k)
            EXPECT_EQ(d[-k], d[n - k]);
        for (long k = 0; k <= rspl::InterpPack::TAPS_AFTER; ++k)
            EXPECT_EQ(d[n + k], d[k % n]);
    }
}

TEST(RsplMipMap, FillSampleAndRenderingDoNotAllocate)
{
    auto p = std::make_unique<Player>(Wave::falling_saw);
    const std::vector<float> square = make_cycle(Wave::square);
    std::vector<float> out(128);
    p->resampler.interpolate_block(out.data(), 128);

    // Another thread of the test process could allocate meanwhile, so a clean attempt out of five is
    // enough; an allocation of ours would show in every attempt.
    bool clean = false;
    for (int attempt = 0; attempt < 5 && !clean; ++attempt)
    {
        const HeapUse before = heap_use();
        ASSERT_TRUE(p->mip_map.fill_sample(square.data(), cycle_len));
        p->resampler.set_sample(p->mip_map);
        p->resampler.clear_buffers();
        for (long pitch : {0L, 300000L, -200000L, 62000L})
        {
            p->resampler.set_pitch(pitch);
            p->resampler.set_playback_pos(700);
            p->resampler.interpolate_block(out.data(), 128);
            p->resampler.interpolate_block(out.data(), 4);
        }
        const HeapUse after = heap_use();
        clean = before.in_use == after.in_use && before.mapped == after.mapped;
    }
    EXPECT_TRUE(clean);
}

TEST(RsplResampler, PitchZeroPlaysOneCycleSamplePerOutput)
{
    Player p(Wave::sine);
    const std::vector<float> cycle = make_cycle(Wave::sine);
    const std::vector<float> out = p.render(3 * cycle_len);
    for (long i = 0; i < 3 * cycle_len; ++i)
        ASSERT_NEAR(out[size_t(i)], cycle[size_t(i % cycle_len)], 2e-5) << i;

    p.resampler.set_playback_pos(256);
    const std::vector<float> after = p.render(4);
    EXPECT_NEAR(after[0], cycle[256], 2e-5);
    EXPECT_NEAR(after[3], cycle[259], 2e-5);

    // One octave up: the period is 512 samples.
    p.resampler.set_pitch(pitch_one_octave);
    p.resampler.set_playback_pos(0);
    const std::vector<float> up = p.render(1024);
    for (long i = 0; i < 512; ++i)
        ASSERT_NEAR(up[size_t(i)], up[size_t(i + 512)], 2e-5) << i;
    EXPECT_NEAR(up[128], 1.0f, 2e-4); // a quarter of the cycle
}

TEST(RsplResampler, FrequencyWithinOneTenthOfACentFromMinus3To7Octaves)
{
    Player p(Wave::sine);
    const double octaves[] = {-5.32, -3.0, -2.5, -1.7, -1.0, -0.3, 0.0,  0.37, 0.9,  1.0,
                              1.93,  2.5,  3.0,  3.61, 4.2,  5.0,  5.95, 6.5,  6.99, 7.0};
    for (double oct : octaves)
    {
        const long pitch = pitch_of_octaves(oct);
        p.resampler.set_pitch(pitch);
        p.resampler.set_playback_pos(0);
        const long n = 1L << 18;
        p.render(64); // leave the phase-reset region out of the measurement
        const std::vector<float> out = p.render(n);
        const double expected = step_of_pitch(pitch) / double(cycle_len);
        const double measured = measure_frequency(out);
        ASSERT_GT(measured, 0.0) << oct;
        const double cents = 1200.0 * std::log2(measured / expected);
        EXPECT_LT(std::fabs(cents), 0.1) << "octaves " << oct << ": " << cents << " cents";
    }
}

TEST(RsplResampler, SawAliasesStay60dBBelowTheFundamentalUpToTheTopOfTheKeyboard)
{
    Player p(Wave::falling_saw);
    // -3 .. +7 octaves, plus the top of the keyboard: MIDI note 127 at 44.1 kHz is 8.19 octaves above the
    // cycle's own rate, and the fundamental stays below 0.4535 fs up to about 8.86 octaves. Pitches sit off
    // exact octaves so that aliases would not fall on harmonics; several are inside the level blend zone.
    const double octaves[] = {-3.0, -2.3, -1.13, -0.41, 0.13, 0.5, 0.93, 1.6, 2.2,  2.95, 3.3,
                              4.1,  4.9,  5.5,   5.97,  6.17, 6.9, 7.3,  7.6, 8.19, 8.7};
    for (double oct : octaves)
    {
        const long pitch = pitch_of_octaves(oct);
        p.resampler.set_pitch(pitch);
        p.resampler.set_playback_pos(0);
        p.render(256);
        const std::vector<float> out = p.render(1L << 18);
        const AliasReport r = measure_alias(out, step_of_pitch(pitch) / double(cycle_len));
        // The requirement is 60 dB; the design gives about 80, so 70 catches a regression.
        EXPECT_LT(r.alias_energy_db, -70.0) << "octaves " << oct;
        EXPECT_LT(r.worst_alias_db, -70.0) << "octaves " << oct;
    }
}

TEST(RsplResampler, HarmonicsKeepTheirLevelAcrossLevelsAndTheBlend)
{
    // No timbre step when a glide crosses a mip-map level: every harmonic below 0.44 fs keeps the cycle's
    // own amplitude within 0.05 dB, on both sides of an octave boundary and inside the blend zone.
    Player p(Wave::falling_saw);
    const std::vector<float> saw = make_cycle(Wave::falling_saw);
    std::vector<std::complex<double>> x(saw.begin(), saw.end());
    fft(x);
    const long n = 1L << 14;
    std::vector<double> window(static_cast<size_t>(n));
    double window_sum = 0.0;
    for (long i = 0; i < n; ++i)
    {
        const double t = 2.0 * pi * double(i) / double(n);
        window[size_t(i)] = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        window_sum += window[size_t(i)];
    }
    for (double oct : {2.80, 2.86, 2.88, 2.93, 2.97, 2.999, 3.0, 3.04, 5.87, 5.95, 6.02})
    {
        const long pitch = pitch_of_octaves(oct);
        p.resampler.set_pitch(pitch);
        p.resampler.set_playback_pos(0);
        p.render(64);
        const std::vector<float> out = p.render(n);
        const double f0 = step_of_pitch(pitch) / double(cycle_len);
        for (long k = 1; double(k) * f0 < 0.44; ++k)
        {
            std::complex<double> acc = 0.0;
            const std::complex<double> rot = std::polar(1.0, -2.0 * pi * double(k) * f0);
            std::complex<double> w = 1.0;
            for (long i = 0; i < n; ++i)
            {
                acc += double(out[size_t(i)]) * window[size_t(i)] * w;
                w *= rot;
            }
            const double got = 2.0 * std::abs(acc) / window_sum;
            const double expected = 2.0 * std::abs(x[size_t(k)]) / double(cycle_len);
            EXPECT_LT(std::fabs(20.0 * std::log10(got / expected)), 0.05) << "octaves " << oct << " harmonic " << k;
        }
    }
}

TEST(RsplResampler, AboveTheAudibleBandTheOutputFadesToSilence)
{
    Player p(Wave::falling_saw);
    // Multiplier 1,023 (the oscillators' maximum) and beyond Nyquist: only the cycle's DC may remain.
    const double dc = 1.0 / double(cycle_len); // mean of the falling saw table
    for (double x : {600.0, 800.0, 1023.0})
    {
        p.resampler.set_pitch(std::lround(std::log2(x) * double(pitch_one_octave)));
        p.resampler.set_playback_pos(0);
        const std::vector<float> out = p.render(4096);
        for (float v : out)
            ASSERT_NEAR(v, dc, 2e-3) << x;
    }
}

TEST(RsplResampler, NoDiscontinuityAtTheLoopSeam)
{
    // A sine cycle played over many loops must match the ideal phase-continuous sine everywhere, seams
    // included; starts near the end of the cycle put the seam inside the look-ahead at once.
    Player p(Wave::sine);
    for (double oct : {-3.0, -0.7, 0.0, 0.37, 0.95, 2.2, 4.97, 7.0})
    {
        for (long start : {0L, 1000L, 1023L})
        {
            const long pitch = pitch_of_octaves(oct);
            p.resampler.set_pitch(pitch);
            p.resampler.set_playback_pos(start);
            const long n = 20000;
            const std::vector<float> out = p.render(n);
            const double step = double(int64_t(std::llround(step_of_pitch(pitch) * pos_unit))) / pos_unit;
            double worst = 0.0;
            for (long i = 0; i < n; ++i)
            {
                const double phase = std::fmod(double(start) + double(i) * step, double(cycle_len));
                worst = std::max(worst, std::fabs(out[size_t(i)] - std::sin(2.0 * pi * phase / double(cycle_len))));
            }
            // What is left is float rounding and the 0.003 dB passband ripple (3.5e-4); a seam or guard fault
            // would show as an error of the order of the per-sample change (up to 0.8 at 7 octaves).
            EXPECT_LT(worst, 5e-4) << "octaves " << oct << " start " << start;
        }
    }
}

TEST(RsplResampler, CallLengthsDoNotChangeTheOutput)
{
    for (double oct : {-2.2, 0.0, 0.61, 1.9, 6.3})
    {
        Player whole(Wave::falling_saw);
        Player split(Wave::falling_saw);
        const long pitch = pitch_of_octaves(oct);
        whole.resampler.set_pitch(pitch);
        split.resampler.set_pitch(pitch);
        whole.resampler.set_playback_pos(333);
        split.resampler.set_playback_pos(333);

        const long lengths[] = {1, 4, 16, 128, 1, 1, 128, 4, 16};
        long total = 0;
        for (int rep = 0; rep < 30; ++rep)
            for (long len : lengths)
                total += len;
        const std::vector<float> ref = whole.render(total);
        std::vector<float> got;
        for (int rep = 0; rep < 30; ++rep)
            for (long len : lengths)
            {
                const std::vector<float> part = split.render(len);
                got.insert(got.end(), part.begin(), part.end());
            }
        ASSERT_EQ(got.size(), ref.size());
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_EQ(got[i], ref[i]) << "octaves " << oct << " sample " << i;
        EXPECT_EQ(whole.resampler.get_playback_pos_fixed(), split.resampler.get_playback_pos_fixed());
    }
}

TEST(RsplResampler, PositionCarriesOverBetweenCallsAndPitchChanges)
{
    Player p(Wave::triangle);
    const int64_t loop = int64_t(cycle_len) << rspl::ResamplerFlt::POS_FRAC_BITS;
    auto step_fixed = [](long pitch) { return int64_t(std::llround(step_of_pitch(pitch) * pos_unit)); };

    p.resampler.set_playback_pos(100);
    EXPECT_EQ(p.resampler.get_playback_pos_fixed(), int64_t(100) << rspl::ResamplerFlt::POS_FRAC_BITS);

    // The position advances by exactly one step per sample, wraps at the loop, and keeps its fraction
    // across pitch changes (once the changes have travelled through the 23-sample look-ahead).
    const long pitches[] = {pitch_of_octaves(0.37), pitch_of_octaves(-1.21), pitch_of_octaves(3.3)};
    int64_t expected = p.resampler.get_playback_pos_fixed();
    for (long pitch : pitches)
    {
        p.resampler.set_pitch(pitch);
        p.render(rspl::ResamplerFlt::DECIMATOR_DELAY);
        expected = p.resampler.get_playback_pos_fixed();
        p.render(1000);
        expected = (expected + 1000 * (step_fixed(pitch) % loop)) % loop;
        EXPECT_EQ(p.resampler.get_playback_pos_fixed(), expected);
    }

    // A second player started at that position continues with the same samples.
    Player q(Wave::triangle);
    q.resampler.set_pitch(pitches[2]);
    q.resampler.set_playback_pos_fixed(p.resampler.get_playback_pos_fixed());
    const std::vector<float> a = p.render(500);
    const std::vector<float> b = q.render(500);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-5) << i;

    // Integer positions are taken modulo the cycle.
    q.resampler.set_playback_pos(-1);
    EXPECT_EQ(q.resampler.get_playback_pos_fixed(), int64_t(1023) << rspl::ResamplerFlt::POS_FRAC_BITS);
    q.resampler.set_playback_pos(1024 + 5);
    EXPECT_EQ(q.resampler.get_playback_pos_fixed(), int64_t(5) << rspl::ResamplerFlt::POS_FRAC_BITS);
}

TEST(RsplResampler, PitchChangesEveryFourSamplesStayOnThePhaseTrajectory)
{
    // The FM loop changes the pitch before every sub-block of 4. The output must follow the phase that the
    // steps add up to (as heard through the look-ahead), with no step or click at the changes.
    Player p(Wave::sine);
    p.resampler.set_pitch(pitch_of_octaves(1.0));
    p.resampler.set_playback_pos(0);
    double worst = 0.0;
    double worst_jump = 0.0;
    float prev = 0.0f;
    for (long block = 0; block < 4000; ++block)
    {
        const double oct = 1.0 + 0.8 * std::sin(2.0 * pi * double(block) / 37.0);
        p.resampler.set_pitch(pitch_of_octaves(oct));
        for (int k = 0; k < 4; ++k)
        {
            const double centre = double(p.resampler.get_playback_pos_fixed()) / pos_unit;
            float v = 0.0f;
            p.resampler.interpolate_block(&v, 1);
            worst = std::max(worst, std::fabs(v - std::sin(2.0 * pi * centre / double(cycle_len))));
            if (block > 0 || k > 0) worst_jump = std::max(worst_jump, double(std::fabs(v - prev)));
            prev = v;
        }
    }
    EXPECT_LT(worst, 1e-3);
    // At most 3.5 octaves of step 2^1.8 * 2 pi / 1024 per sample: 0.043; anything near 0.1 would be a click.
    EXPECT_LT(worst_jump, 0.05);
}

TEST(RsplResampler, FullScaleCyclesStayNearMinus1To1)
{
    // Smooth cycles stay within their range (plus the 0.003 dB passband ripple). A naive saw or square holds a
    // full-scale jump between two samples; its band-limited reconstruction overshoots by up to about 14 % of the 2.0
    // jump.
    struct Case
    {
        Wave wave;
        double bound;
    };
    for (const Case c : {Case{Wave::sine, 1.001}, Case{Wave::triangle, 1.001}, Case{Wave::falling_saw, 1.30},
                         Case{Wave::square, 1.30}})
    {
        Player p(c.wave);
        double peak = 0.0;
        for (double oct : {-4.0, -1.3, -0.4, 0.0, 0.21, 0.95, 2.6, 5.1, 7.7, 9.2})
        {
            p.resampler.set_pitch(pitch_of_octaves(oct));
            p.resampler.set_playback_pos(17);
            for (float v : p.render(1L << 14))
                peak = std::max(peak, double(std::fabs(v)));
        }
        EXPECT_LT(peak, c.bound) << int(c.wave);
        EXPECT_GT(peak, 0.9) << int(c.wave);
    }
}

TEST(RsplResampler, ExtremePitchesAndPositionsStayFinite)
{
    Player looped(Wave::square);
    float impulse[41];
    rspl::MipMapFlt::make_halfband_impulse(impulse, 41);
    const std::vector<float> cycle = make_cycle(Wave::square);
    rspl::InterpPack interp;
    rspl::MipMapFlt one_shot;
    ASSERT_TRUE(one_shot.init_sample(cycle_len, 80, 80, 24, impulse, 41));
    ASSERT_TRUE(one_shot.fill_sample(cycle.data(), cycle_len));
    rspl::ResamplerFlt shot;
    shot.set_interp(interp);
    shot.set_sample(one_shot);

    const long octave = pitch_one_octave;
    const long pitches[] = {-40 * octave, -24 * octave, -9 * octave, 12 * octave, 24 * octave, 40 * octave};
    const int64_t positions[] = {INT64_MIN, -(int64_t(1) << 50), -1, 0, int64_t(1) << 50, INT64_MAX};
    std::vector<float> out(300);
    for (rspl::ResamplerFlt* r : {&looped.resampler, &shot})
        for (long pitch : pitches)
            for (int64_t pos : positions)
            {
                r->set_pitch(pitch);
                r->set_playback_pos_fixed(pos);
                r->interpolate_block(out.data(), 300);
                r->set_playback_pos(long(pos >> 20));
                r->interpolate_block(out.data(), 17);
                for (float v : out)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2.0f) << pitch << " " << pos;
            }
    EXPECT_EQ(looped.resampler.get_pitch(), 24 * octave); // clamped
}

TEST(RsplResampler, UnboundOrUnfilledWritesSilence)
{
    rspl::ResamplerFlt r;
    std::vector<float> out(64, 7.0f);
    r.interpolate_block(out.data(), 64);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);

    rspl::InterpPack interp;
    rspl::MipMapFlt mm;
    ASSERT_TRUE(mm.init_sample(cycle_len, 12, 12, 12));
    r.set_interp(interp);
    r.set_sample(mm); // not filled yet
    std::fill(out.begin(), out.end(), 7.0f);
    r.interpolate_block(out.data(), 64);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(RsplResampler, OneShotResamplesAPeriodIntoA1024SampleFrame)
{
    // The import worker's use: one period of L samples, copied three times, resampled at
    // round(log2(L / 1024) * 65536) from position 0 into 3,072 outputs; the middle 1,024 are the frame.
    // Two impulses of the worker's format (centre and right half, 41 values): our Kaiser half-band, and a
    // plain windowed-sinc low-pass at 0.245 of the rate, whose even taps are not zero.
    float halfband[41];
    rspl::MipMapFlt::make_halfband_impulse(halfband, 41);
    float lowpass[41];
    for (int k = 0; k < 41; ++k)
    {
        const double x = 2.0 * 0.245 * double(k);
        const double sinc = (k == 0) ? 1.0 : std::sin(pi * x) / (pi * x);
        lowpass[k] = float(2.0 * 0.245 * sinc * (0.54 + 0.46 * std::cos(pi * double(k) / 41.0)));
    }
    EXPECT_NE(lowpass[2], 0.0f);
    auto shape = [](double u)
    { return 0.6 * std::sin(2.0 * pi * u) + 0.3 * std::sin(6.0 * pi * u + 0.4) + 0.1 * std::cos(14.0 * pi * u); };
    for (const float* impulse : {halfband, lowpass})
        for (long period : {37L, 100L, 613L, 1024L, 2500L, 9000L})
        {
            std::vector<float> buffer(static_cast<size_t>(3 * period));
            for (long i = 0; i < 3 * period; ++i)
                buffer[size_t(i)] = float(shape(double(i % period) / double(period)));
            rspl::InterpPack interp;
            rspl::MipMapFlt mm;
            ASSERT_TRUE(mm.init_sample(3 * period, 80, 80, 24, impulse, 41));
            ASSERT_TRUE(mm.fill_sample(buffer.data(), 3 * period));
            rspl::ResamplerFlt r;
            r.set_interp(interp);
            r.set_sample(mm);
            const long pitch = std::lround(std::log2(double(period) / 1024.0) * double(pitch_one_octave));
            r.set_pitch(pitch);
            r.set_playback_pos(0);
            std::vector<float> out(3072);
            r.interpolate_block(out.data(), 3072);

            const double step = step_of_pitch(pitch);
            double worst = 0.0;
            for (long i = 1024; i < 2048; ++i)
            {
                const double u = double(i) * step / double(period);
                worst = std::max(worst, std::fabs(out[size_t(i)] - shape(u - std::floor(u))));
            }
            // Harmonic 7 of a 37-sample period sits at 0.19 of the source rate: well inside the passband.
            EXPECT_LT(worst, 2e-3) << "period " << period;
            // Well past the end of the three copies (and of the filters' tails) the one-shot sample is silent.
            r.set_playback_pos(4 * period + 8192);
            r.interpolate_block(out.data(), 64);
            for (long i = 0; i < 64; ++i)
                ASSERT_EQ(out[size_t(i)], 0.0f) << "period " << period;
        }
}

TEST(RsplResampler, EngineSetUpOf128PlayersIsCheapAndPlays)
{
    // The engine's players: 16 voices x 4 waveforms x 2 oscillators, each with its own objects.
    const Wave waves[] = {Wave::falling_saw, Wave::sine, Wave::square, Wave::triangle};
    std::vector<std::unique_ptr<Player>> players;
    for (int v = 0; v < 16; ++v)
        for (int osc = 0; osc < 2; ++osc)
            for (Wave w : waves)
                players.push_back(std::make_unique<Player>(w));
    ASSERT_EQ(players.size(), 128u);
    std::vector<float> out(128);
    for (auto& p : players)
    {
        EXPECT_EQ(p->resampler.get_pitch(), 0);
        p->resampler.interpolate_block(out.data(), 128);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
    }
}
