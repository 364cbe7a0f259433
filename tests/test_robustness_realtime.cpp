// The audio thread's promise to a host: once notes are held and nothing changes, a block
// allocates nothing, whatever the sound, the rate or the block size.
#include <gtest/gtest.h>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/Patches.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
TEST(RobustRealtime, SteadyBlocksAllocateNothing)
{
    struct Case
    {
        bool heavy;
        double rate;
        int block;
        int voices;
    };
    const Case cases[] = {
        {false, 44100.0, 64, 1}, {true, 44100.0, 512, 16}, {true, 96000.0, 64, 8}, {true, 44100.0, 300, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.heavy ? "heavy" : "light") + " " + std::to_string(c.rate) + " Hz, block " +
                     std::to_string(c.block) + ", " + std::to_string(c.voices) + " voices");
        zendra_test::ProcessorHarness h(2, c.rate, c.block);
        if (c.heavy)
            zendra_test::patch_heavy(h.engine());
        else
            zendra_test::patch_light(h.engine());
        for (int v = 0; v < c.voices; ++v)
            h.note_on(36 + 3 * v, 100);
        // Let the pump hand over what the start posted and the attacks settle.
        h.run_blocks(c.block, static_cast<int>(0.5 * c.rate / c.block));
        zendra_test::AllocationCounter allocations;
        h.run_blocks(c.block, static_cast<int>(0.25 * c.rate / c.block));
        EXPECT_EQ(allocations.count(), 0);
    }
}
} // namespace
