// The paired forms the voice render uses for speed compute exactly what the single forms do.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dsp/FilterInt.h"

namespace
{
// Feeds the same random stereo blocks through two separate filters and through one pair, and
// demands exactly equal floats, with no tolerance. Filter state carries over from block to block
// within a gain set, so a small divergence in one block can still surface in a later one.
TEST(RobustPairedDsp, PairedVoiceFiltersEqualTwoSingleFiltersSampleForSample)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f), unit(0.0f, 1.0f);
    // The first three rows pass a single gain each, so a mix-up between the three shows; the later
    // rows blend them.
    const float gains[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0.5f, 0, 2}, {0, 0.3f, 0.7f}, {1, 1, 1}};
    for (const auto& g : gains)
    {
        FilterInt singleL, singleR, pairL, pairR;
        for (FilterInt* f : {&singleL, &singleR, &pairL, &pairR})
            f->reset_to_note_start();
        for (int block = 0; block < 200; ++block)
        {
            // Inputs change every few blocks, as a modulated cutoff does, and sometimes repeat.
            const float cutoff = block % 7 == 3 ? 0.5f : unit(rng);
            const float resonance = block % 5 == 0 ? 0.998f : unit(rng) * 0.998f;
            const float rate = block < 100 ? 44100.0f : 96000.0f;
            // Lengths cycle through 1 to 5, so odd and even counts both occur; block 7 gives 1 + 2
            // = 3 samples.
            const long n = 1 + block % 5;
            std::vector<float> l(n), r(n);
            for (long i = 0; i < n; ++i)
            {
                l[i] = u(rng);
                r[i] = u(rng);
            }
            // Copied before any filtering, because filter() overwrites its input buffer with the
            // result.
            std::vector<float> pl = l, pr = r;
            singleL.Set(cutoff, resonance, rate);
            singleR.Set(cutoff, resonance, rate);
            singleL.filter(l.data(), g[0], nullptr, 0, g[1], nullptr, 0, g[2], nullptr, 0, n);
            singleR.filter(r.data(), g[0], nullptr, 0, g[1], nullptr, 0, g[2], nullptr, 0, n);
            FilterInt::Set_Pair(pairL, pairR, cutoff, resonance, rate);
            FilterInt::filter_pair(pairL, pairR, pl.data(), pr.data(), g[0], g[1], g[2], n);
            for (long i = 0; i < n; ++i)
            {
                ASSERT_EQ(l[i], pl[i]) << "block " << block;
                ASSERT_EQ(r[i], pr[i]) << "block " << block;
            }
            // Restarting only the right side leaves the pair's halves with different histories
            // from block 151 on; both right filters restart together so they stay comparable.
            if (block == 150) pairR.reset_to_note_start(), singleR.reset_to_note_start();
        }
        // Compares the state left after the last block, which a difference could reach without yet
        // showing in a sample.
        EXPECT_EQ(singleR.f, pairR.f);
        EXPECT_EQ(singleR.damping, pairR.damping);
        EXPECT_EQ(singleR.band, pairR.band);
    }
}
} // namespace
