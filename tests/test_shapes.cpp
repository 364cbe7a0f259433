/*
 * Checks the engine's waveform tables against values worked out by hand: the LFO shape banks, the
 * oscillator tables compared with them, the step-driven frames, the analog warp and the frames
 * posted to the GUI. The tests work on one engine shared by the suite, so what one leaves in the
 * tables or the post list is there for the next. The post list is therefore emptied before each
 * test, and tests that write steps or control values do so before building a frame and write them
 * again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
class Shapes : public zendra_test::SharedEngineSuite
{
protected:
    // Runs before each test. The last test expects exactly one post after its first send, so
    // leftovers from earlier work on the shared engine would break its counts.
    void SetUp() override
    {
        delete_all_command_posts(*engine->poster.posts);
        engine->poster.posts->clear();
    }
};

TEST_F(Shapes, EveryLfoShapeFrameStaysInRangeAndHitsItsKeyPoints)
{
    // slot, sample, expected value (tolerance 1e-5).
    struct
    {
        int slot;
        int sample;
        float value;
    } points[] = {
        {0, 0, -1.0f},
        {0, 512, 0.0f},
        {0, 1023, -1.0f + 1023.0f * 2.0f / 1024.0f}, // "SAW"
        {1, 0, 1.0f},
        {1, 1023, 1.0f - 1023.0f * 2.0f / 1024.0f}, // "INV.SAW"
        {2, 0, -1.0f},
        {2, 256, 0.0f},
        {2, 512, 1.0f},
        {2, 768, 0.0f}, // "TRIANGLE"
        {3, 0, 0.0f},
        {3, 256, 1.0f},
        {3, 512, 0.0f},
        {3, 768, -1.0f}, // "SINE"
        {4, 0, 0.0f},
        {4, 700, 0.0f}, // "CHAOS"
        {5, 0, -1.0f},
        {5, 511, -1.0f},
        {5, 512, 1.0f},
        {5, 1023, 1.0f}, // "SQUARE"
        {7, 0, -1.0f},
        {7, 1023, 1.0f - 2.0f * std::sqrt(1.0f - (1023.0f / 1024) * (1023.0f / 1024))}, // "LOG"
        {8, 0, 1.0f},
        {8, 1023, 1.0f - 2.0f * std::sqrt(1.0f - (1.0f / 1024) * (1.0f / 1024))}, // "INVERSED LOG"
        {9, 512, 1.0f},
        {9, 0, -1.0f}, // "TRIANGLE LOG"
        {10, 0, -1.0f},
        {10, 512, 1.0f}, // "ELLIPSE"
    };
    // The ramps divide by 1024, not 1023, so sample 1023 stops one step short of the end value:
    // slot 0 ends at -1 + 2046/1024 = 0.998 and the wrap to sample 0 completes the cycle. Slot 6
    // is noise and has no key points; its spread is checked below.
    const Frame* bank = engine->tables.lfo_shape_bank[2];
    for (const auto& p : points)
        EXPECT_NEAR(bank[p.slot][p.sample], p.value, 1e-5f) << "slot " << p.slot << " sample " << p.sample;

    for (int lfo = 0; lfo < 5; ++lfo)
        for (int slot = 0; slot < 18; ++slot)
        {
            const float* f = engine->tables.lfo_shape_bank[lfo][slot];
            const auto [lo, hi] = std::minmax_element(f, f + kFrameSize);
            EXPECT_GE(*lo, -1.0f) << lfo << "/" << slot;
            EXPECT_LE(*hi, 1.0f) << lfo << "/" << slot;
        }
    // Noise fills the range rather than sitting still.
    const float* noise = engine->tables.lfo_shape_bank[0][6];
    const auto [lo, hi] = std::minmax_element(noise, noise + kFrameSize);
    EXPECT_LT(*lo, -0.9f);
    EXPECT_GT(*hi, 0.9f);
    // The five banks share the fixed shapes; the OSC tables are falling saw, sine, square, triangle, noise.
    EXPECT_EQ(std::memcmp(engine->tables.lfo_shape_bank[0][9], engine->tables.lfo_shape_bank[4][9], sizeof(Frame)), 0);
    // Entry w is the LFO slot whose frame oscillator waveform w must match byte for byte, so
    // oscillator 0, the falling saw, equals slot 1. Noise has to be the very frame held in bank 0,
    // not another random one.
    const int osc_slots[5] = {1, 3, 5, 2, 6};
    for (int w = 0; w < 5; ++w)
    {
        EXPECT_EQ(std::memcmp(engine->tables.osc2_waveform_table[w], engine->tables.lfo_shape_bank[0][osc_slots[w]],
                              sizeof(Frame)),
                  0)
            << w;
        EXPECT_EQ(
            std::memcmp(engine->tables.osc3_waveform_table[w], engine->tables.osc2_waveform_table[w], sizeof(Frame)), 0)
            << w;
    }
}

TEST_F(Shapes, FixedShapesAreCachedWhateverTheCycles)
{
    for (int type = 0; type <= 10; ++type)
        EXPECT_TRUE(engine->tables.shape_cache_built[type]) << type;
    // Type numbers are not slot numbers: type 3 is expected to give the rising saw of slot 0.
    // Asking for 2 cycles must still return that single-cycle frame.
    Frame twice;
    engine->tables.Init_Frame_To_Basic_Shape(2.0f, &twice, 3, 0);
    EXPECT_EQ(std::memcmp(twice, engine->tables.lfo_shape_bank[0][0], sizeof(Frame)), 0);
    // Out-of-range types and LFOs leave the frame as it was.
    Frame untouched;
    // 0.25 is a marker to show whether a rejected call wrote to the frame. The three calls try a
    // type past the end, an LFO index past the five banks and a negative type.
    std::fill(untouched, untouched + kFrameSize, 0.25f);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &untouched, 18, 0);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &untouched, 12, 5);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &untouched, -1, 0);
    EXPECT_EQ(untouched[0], 0.25f);
    EXPECT_EQ(untouched[1023], 0.25f);
}

TEST_F(Shapes, StepShapesFollowTheLfosSteps)
{
    const int lfo = 1;
    // 16 steps share 1024 samples, so step k covers samples 64k to 64k + 63. The 140 fine points
    // are 1024 / 140 = 7.314 samples apart.
    float saved_steps[16];
    float saved_fine[140];
    std::memcpy(saved_steps, engine->tables.lfo_step[lfo], sizeof(saved_steps));
    std::memcpy(saved_fine, engine->tables.lfo_fine_step[lfo], sizeof(saved_fine));
    for (int k = 0; k < 16; ++k)
        engine->tables.lfo_step[lfo][k] = (k % 2 == 0) ? 0.5f : -0.5f;
    for (int k = 0; k < 140; ++k)
        engine->tables.lfo_fine_step[lfo][k] = k == 1 ? 1.0f : 0.0f;

    Frame f;
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 12, lfo); // plain steps
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[63], 0.5f);
    EXPECT_EQ(f[64], -0.5f);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 14, lfo); // falling within each step
    EXPECT_EQ(f[64], -0.5f);
    // The fall heads for -1, so halfway through a step that starts at -0.5 the value is -0.75.
    EXPECT_NEAR(f[64 + 32], -0.75f, 1e-6f);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 15, lfo); // hold half a step, then fall
    EXPECT_EQ(f[32], 0.5f);
    // After 32 held samples the remaining 32 fall from 0.5 to -1. A further 16 samples cover half
    // of that 1.5 drop and give -0.25.
    EXPECT_NEAR(f[32 + 16], 0.5f + 16.0f * -1.5f / 32.0f, 1e-6f);
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 16, lfo); // soft: linear toward the next step
    // Halfway from step 0 at 0.5 to step 1 at -0.5.
    EXPECT_NEAR(f[32], 0.0f, 1e-6f);
    EXPECT_NEAR(f[15 * 64 + 63], -0.5f + 63.0f / 64.0f, 1e-6f);  // the last step leads back to step 0
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 11, lfo); // fine: point 1 at sample 7
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[7], 1.0f);
    // Three samples after the peak at sample 7, on the way down to point 2 at 0: 1 - 3 / 7.314 =
    // 0.59.
    EXPECT_NEAR(f[10], 1.0f - 3.0f / 7.3142858f, 1e-6f);

    // Starting every step at 0.9 makes the rise hit the cap inside the step: sample 51 is still
    // below 1, and from 52 on the value must be exactly 1.
    for (int k = 0; k < 16; ++k)
        engine->tables.lfo_step[lfo][k] = 0.9f;
    engine->tables.Init_Frame_To_Basic_Shape(1.0f, &f, 13, lfo); // rising, capped at 1
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_LT(f[k * 64 + 51], 1.0f) << k;
        for (int j = 52; j < 64; ++j)
            ASSERT_EQ(f[k * 64 + j], 1.0f) << k << "/" << j;
    }

    std::memcpy(engine->tables.lfo_step[lfo], saved_steps, sizeof(saved_steps));
    std::memcpy(engine->tables.lfo_fine_step[lfo], saved_fine, sizeof(saved_fine));
}

TEST_F(Shapes, AnalogDefect)
{
    const float* saw = engine->tables.osc2_waveform_table[0];
    Frame out;
    Engine_Tables::Transform_Table_To_Analogic_Table(saw, out, 0.0f, 81);
    EXPECT_EQ(std::memcmp(out, saw, sizeof(Frame)), 0);

    // Amount 0 in place.
    Frame in_place;
    // Source and destination are the same array here, so the function has to cope with overlap at
    // amount 0.
    std::memcpy(in_place, saw, sizeof(Frame));
    Engine_Tables::Transform_Table_To_Analogic_Table(in_place, in_place, 0.0f, 81);
    EXPECT_EQ(std::memcmp(in_place, saw, sizeof(Frame)), 0);

    for (float amount : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f})
        for (int seed : {80, 97, 143, -5})
        {
            Engine_Tables::Transform_Table_To_Analogic_Table(saw, out, amount, seed);
            EXPECT_TRUE(std::all_of(out, out + kFrameSize, [](float v) { return std::isfinite(v); }))
                << amount << "/" << seed;
            if (amount > 1.0f) continue; // the harmonic mix may leave -1..1
            // Without the harmonic mix the warp only interpolates between source samples.
            const auto [lo, hi] = std::minmax_element(out, out + kFrameSize);
            EXPECT_GE(*lo, -1.0f) << amount << "/" << seed;
            EXPECT_LE(*hi, 1.0f) << amount << "/" << seed;
            // At phase 0 the warp stays at 0 for positive exponents, so the first sample is kept.
            EXPECT_EQ(out[0], saw[0]) << amount << "/" << seed;
        }

    // Amount 1, seed 80: a pure phase warp. x = 80 x 15341 mod 4568 = 3056, so
    // e1 = 3056 / 4568 x 1.5 + 0.5 and e2 = 3056 / 620 x 1.5 + 0.5.
    Engine_Tables::Transform_Table_To_Analogic_Table(saw, out, 1.0f, 80);
    const float e1 = 3056.0f / 4568.0f * 1.5f + 0.5f;
    const float e2 = 3056.0f / 620.0f * 1.5f + 0.5f;
    const int i = 512;
    const float u = i / 1024.0f;
    // At u = 0.5 both powers weigh the same. With e1 = 1.504 and e2 = 7.894, p is about 182.7, so
    // the output lies between source samples 182 and 183, about 73 % of the way to the second.
    const float p = 1024.0f * ((1.0f - u) * std::pow(u, e1) + u * std::pow(u, e2));
    const float r = p - std::floor(p);
    const int f = static_cast<int>(std::floor(p));
    EXPECT_NEAR(out[i], (1.0f - r) * saw[f] + r * saw[f + 1], 1e-6f);
    // The warp differs from seed to seed, so the voices' players do not sound alike.
    Frame other;
    Engine_Tables::Transform_Table_To_Analogic_Table(saw, other, 1.0f, 81);
    EXPECT_NE(std::memcmp(out, other, sizeof(Frame)), 0);
}

TEST_F(Shapes, SendNewLfoFramePostsACopyOfTheCurrentSlot)
{
    const int lfo = 3;
    const float saved = engine->host_mirror.control_value[10 + lfo];
    auto& posts = *engine->poster.posts;

    engine->tables.lfo_step[lfo][0] = 0.75f;
    // The control value picks one of 18 slots, and the added half aims at the middle of slot 11's
    // range, away from rounding at its edges.
    engine->host_mirror.control_value[10 + lfo] = (11 + 0.5f) / 18.0f; // "STEP SEQUENCER": rebuilt from the steps
    engine->tables.send_new_lfo_frame_to_gui(lfo);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->code, cmd::LfoShape);
    EXPECT_EQ(posts[0]->index, lfo);
    EXPECT_EQ(posts[0]->i1, 1);
    ASSERT_NE(posts[0]->data, nullptr);
    EXPECT_EQ(posts[0]->data[0], 0.75f);
    // Step 0 fills samples 0 to 63, so sample 63 shows that the bank's own frame was rebuilt as
    // well as the posted one.
    EXPECT_EQ(engine->tables.lfo_shape_bank[lfo][11][63], 0.75f);
    // The post must hold its own copy, so that rebuilding the bank later cannot change a frame
    // still waiting to be read.
    EXPECT_NE(posts[0]->data, engine->tables.lfo_shape_bank[lfo][11]);

    engine->host_mirror.control_value[10 + lfo] = 1.0f; // "NOTE SEQUENCER"
    engine->tables.send_new_lfo_frame_to_gui(lfo);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1]->i1, 0);

    engine->host_mirror.control_value[10 + lfo] = -3.0f; // a damaged preset value reads slot 0
    engine->tables.send_new_lfo_frame_to_gui(lfo);
    ASSERT_EQ(posts.size(), 3u);
    // -1 is the first sample of the rising saw in slot 0.
    EXPECT_EQ(posts[2]->data[0], -1.0f);

    // LFO indices outside 0 to 4 must post nothing, so the count stays at 3.
    engine->tables.send_new_lfo_frame_to_gui(5);
    engine->tables.send_new_lfo_frame_to_gui(-1);
    EXPECT_EQ(posts.size(), 3u);

    engine->tables.lfo_step[lfo][0] = 0.0f;
    engine->host_mirror.control_value[10 + lfo] = saved;
}
} // namespace
