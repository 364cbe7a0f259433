// The engine's random generator: its draws cover 0..2^31-1 uniformly in every way the engine reads
// them (the whole draw, its low 15 or 10 bits, its remainder by 100), successive draws are
// uncorrelated and do not cycle, and a seed gives one reproducible sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/random_source.h"

namespace
{
struct View
{
    const char* name;
    int bins;                           // distinct values the engine's formula can see
    std::function<int(int32_t)> bin_of; // 0..bins-1
};

// The ways the engine turns a draw into a value: noise and chaos (& 0x7FFF), desync (& 1023),
// unison spread (% 100), the random binding (% 88, % 10, % 3) and the whole draw.
const View kViews[] = {
    {"whole draw, 64 bins", 64, [](int32_t d) { return static_cast<int>(d >> 25); }},
    {"& 0x7FFF, 64 bins", 64, [](int32_t d) { return (d & 0x7FFF) >> 9; }},
    {"& 0x7FFF lowest bits, 64 bins", 64, [](int32_t d) { return d & 63; }},
    {"& 1023", 1024, [](int32_t d) { return d & 1023; }},
    {"% 100", 100, [](int32_t d) { return d % 100; }},
    {"% 88", 88, [](int32_t d) { return d % 88; }},
    {"% 3", 3, [](int32_t d) { return d % 3; }},
};

// Whether `counts` pass a chi-square test against a uniform spread at the 1-in-10,000 level (the
// quantile by the Wilson-Hilferty approximation). The seeds are fixed, so the verdict is too.
bool looks_uniform(const std::vector<int64_t>& counts, int64_t draws)
{
    const double expected = static_cast<double>(draws) / static_cast<double>(counts.size());
    double chi = 0.0;
    for (int64_t c : counts)
        chi += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
    const double k = static_cast<double>(counts.size() - 1);
    const double z = 3.719; // one-sided 99.99 %
    const double limit = k * std::pow(1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k)), 3.0);
    return chi < limit;
}
} // namespace

TEST(RandomSource, EveryViewOfADrawIsUniform)
{
    constexpr int64_t kDraws = 1 << 21;
    for (const View& view : kViews)
    {
        RandomSource random(2024u);
        std::vector<int64_t> counts(static_cast<size_t>(view.bins), 0);
        for (int64_t i = 0; i < kDraws; ++i)
            ++counts[static_cast<size_t>(view.bin_of(random.next()))];
        EXPECT_TRUE(looks_uniform(counts, kDraws)) << view.name;
    }
}

TEST(RandomSource, DrawsSpanTheRangeWithUniformMeanAndVariance)
{
    RandomSource random(7u);
    constexpr int kDraws = 1 << 20;
    int32_t lo = RandomSource::kMax, hi = 0;
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < kDraws; ++i)
    {
        const int32_t d = random.next();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, RandomSource::kMax);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        const double u = static_cast<double>(d) / RandomSource::kMax;
        sum += u;
        squares += u * u;
    }
    const double mean = sum / kDraws;
    EXPECT_NEAR(mean, 0.5, 0.002);
    EXPECT_NEAR(squares / kDraws - mean * mean, 1.0 / 12.0, 0.001);
    EXPECT_LT(lo, RandomSource::kMax / 100000); // both ends of 0..2^31-1 are reached
    EXPECT_GT(hi, RandomSource::kMax - RandomSource::kMax / 100000);
}

TEST(RandomSource, SuccessiveDrawsAreUncorrelatedAndDoNotCycle)
{
    RandomSource random(99u);
    constexpr int kDraws = 1 << 22;
    std::vector<int32_t> draws(kDraws);
    for (int32_t& d : draws)
        d = random.next();

    // The noise oscillator's 15-bit samples at lags up to one chunk: the autocorrelation of white
    // noise is 0 within about 3 / sqrt(n).
    std::vector<double> x(kDraws);
    for (int i = 0; i < kDraws; ++i)
        x[static_cast<size_t>(i)] = static_cast<double>(draws[static_cast<size_t>(i)] & 0x7FFF) / 16384.0 - 1.0;
    double power = 0.0;
    for (double v : x)
        power += v * v;
    for (int lag : {1, 2, 3, 4, 7, 16, 64, 127, 128, 1024})
    {
        double sum = 0.0;
        for (int i = 0; i + lag < kDraws; ++i)
            sum += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i + lag)];
        EXPECT_LT(std::fabs(sum / power), 0.003) << "lag " << lag;
    }

    // The first four draws never come back as a run within four million draws.
    for (int i = 1; i + 4 <= kDraws; ++i)
        ASSERT_FALSE(std::equal(draws.begin(), draws.begin() + 4, draws.begin() + i)) << "cycle of " << i;
}

TEST(RandomSource, ASeedGivesOneReproducibleSequence)
{
    auto sequence = [](RandomSource random)
    {
        std::vector<int32_t> out(1000);
        for (int32_t& d : out)
            d = random.next();
        return out;
    };
    EXPECT_EQ(sequence(RandomSource(12345u)), sequence(RandomSource(12345u)));
    EXPECT_NE(sequence(RandomSource(12345u)), sequence(RandomSource(12346u)));
    EXPECT_EQ(sequence(RandomSource()), sequence(RandomSource(1u))); // unseeded = seed 1

    RandomSource reseeded(5u);
    reseeded.next();
    reseeded.seed(12345u);
    EXPECT_EQ(sequence(reseeded), sequence(RandomSource(12345u)));

    // Note starts seed with nearby numbers (note x 7 + offset + time): the first draw after each of
    // 20,000 consecutive seeds is still spread uniformly.
    constexpr int kSeeds = 20000;
    std::vector<int64_t> counts(16, 0);
    for (uint32_t s = 1700000000u; s < 1700000000u + kSeeds; ++s)
        ++counts[static_cast<size_t>(RandomSource(s).next() >> 27)];
    EXPECT_TRUE(looks_uniform(counts, kSeeds));
}
