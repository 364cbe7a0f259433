// What any host may do to the processor's audio calls: any sample rate, block sizes that change on
// every call, zero-length blocks and buffers full of garbage. Rendered through the real processor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Patches.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Robustness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::Fuzz;
using zendra_test::Output_Check;
using zendra_test::ProcessorHarness;

// Four held notes of the heavy sound peak near 1 at every rate; a fault that feeds back, or
// divides by a vanishing rate, leaves this far behind.
constexpr float kPeakBound = 4.0f;

void play_chord(ProcessorHarness& h, int velocity = 100)
{
    for (int note : {48, 55, 60, 64})
        h.note_on(note, velocity);
}

void release_chord(ProcessorHarness& h)
{
    for (int note : {48, 55, 60, 64})
        h.note_off(note);
}

// Renders `samples` samples in blocks whose sizes the generator picks, zero-length ones included.
Output_Check render_varying(ProcessorHarness& h, int64_t samples, Fuzz& fuzz)
{
    Output_Check check;
    for (int64_t done = 0; done < samples;)
    {
        const int n = static_cast<int>(std::min<int64_t>(fuzz.block_size(), samples - done));
        h.run(n);
        check.add(h.buffer(), n, done);
        done += n;
    }
    return check;
}

TEST(RobustRates, EveryHostRateRendersFiniteBoundedSound)
{
    struct Case
    {
        double host;
        double engine; // what the engine runs at: rates below 22,050 fall back to 44,100
    };
    const Case cases[] = {{22050.0, 22050.0},   {44100.0, 44100.0},   {48000.0, 48000.0},
                          {88200.0, 88200.0},   {96000.0, 96000.0},   {176400.0, 176400.0},
                          {192000.0, 192000.0}, {1234.5678, 44100.0}, {1234567.8, 1234567.8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        ProcessorHarness h(2, c.host, 8192);
        EXPECT_EQ(h.engine().block_state.sample_rate, c.engine);
        zendra_test::patch_heavy(h.engine());
        Fuzz fuzz(11);
        play_chord(h);
        const Output_Check held = render_varying(h, static_cast<int64_t>(0.25 * c.engine), fuzz);
        release_chord(h);
        const Output_Check released = render_varying(h, static_cast<int64_t>(0.1 * c.engine), fuzz);
        EXPECT_TRUE(held.finite && released.finite)
            << "first bad sample " << held.first_bad << " / " << released.first_bad;
        EXPECT_LT(std::max(held.peak, released.peak), kPeakBound);
        EXPECT_GT(held.energy, 1e-3) << "the chord must sound";
    }
}

TEST(RobustBlocks, SizesFrom1To8192ChangingOnEveryCallStayFiniteAndBounded)
{
    for (int outputs : {2, 1})
    {
        for (uint32_t seed : {1u, 2u})
        {
            Fuzz fuzz(seed);
            SCOPED_TRACE(fuzz.label() + ", " + std::to_string(outputs) + " channels");
            ProcessorHarness h(outputs, 48000.0, 8192);
            zendra_test::patch_heavy(h.engine());
            Output_Check check;
            int64_t position = 0;
            for (int block = 0; block < 120; ++block)
            {
                const int n = fuzz.block_size();
                if (block % 20 == 0) play_chord(h, 60 + block / 4);
                if (block % 20 == 15) release_chord(h);
                h.run(n);
                check.add(h.buffer(), n, position);
                position += n;
            }
            EXPECT_TRUE(check.finite) << "first bad sample " << check.first_bad;
            EXPECT_LT(check.peak, kPeakBound);
            EXPECT_GT(check.energy, 1e-3);
        }
    }
}

// Hosts call with zero samples to hand over parameter changes or events; such a call must
// neither crash nor move the sound in time.
TEST(RobustBlocks, ZeroLengthBlocksLeaveTheSoundUnchanged)
{
    auto render = [](bool withEmptyBlocks, bool eventsInEmptyBlocks)
    {
        ProcessorHarness h(2, 44100.0, 512);
        zendra_test::patch_heavy(h.engine());
        std::vector<float> out;
        for (int block = 0; block < 60; ++block)
        {
            const bool start = block == 2, stop = block == 40;
            if (withEmptyBlocks)
            {
                if (eventsInEmptyBlocks && start) play_chord(h);
                if (eventsInEmptyBlocks && stop) release_chord(h);
                h.run(0);
                h.run(0);
            }
            if (!(withEmptyBlocks && eventsInEmptyBlocks))
            {
                if (start) play_chord(h);
                if (stop) release_chord(h);
            }
            h.run(256);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), h.buffer().getReadPointer(ch), h.buffer().getReadPointer(ch) + 256);
        }
        return out;
    };
    const std::vector<float> plain = render(false, false);
    const std::vector<float> empties = render(true, false);
    const std::vector<float> eventsEarly = render(true, true);
    ASSERT_EQ(plain.size(), empties.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        ASSERT_EQ(plain[i], empties[i]) << "sample " << i;
        ASSERT_TRUE(std::isfinite(eventsEarly[i])) << "sample " << i;
    }
    // Events handed over in an empty block take effect at the start of the next one.
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(plain[i], eventsEarly[i]) << "sample " << i;
}

// Whatever the host left in its buffer (noise, infinities, NaNs) must not reach the output.
TEST(RobustBlocks, OutputIgnoresWhatTheBufferHeld)
{
    for (int outputs : {2, 1})
    {
        SCOPED_TRACE(std::to_string(outputs) + " channels");
        auto render = [outputs](bool hostile)
        {
            ProcessorHarness h(outputs, 44100.0, 8192);
            zendra_test::patch_heavy(h.engine());
            Fuzz sizes(5), garbage(6);
            std::vector<float> out;
            for (int block = 0; block < 40; ++block)
            {
                const int n = sizes.block_size();
                if (block == 1) play_chord(h);
                if (block == 30) release_chord(h);
                if (h.buffer().getNumSamples() < n) h.buffer().setSize(outputs, n, false, false, true);
                if (hostile)
                    zendra_test::fill_hostile(h.buffer(), n, garbage);
                else
                    h.buffer().clear();
                h.run(n);
                for (int ch = 0; ch < outputs; ++ch)
                    out.insert(out.end(), h.buffer().getReadPointer(ch), h.buffer().getReadPointer(ch) + n);
            }
            return out;
        };
        const std::vector<float> clean = render(false);
        const std::vector<float> dirty = render(true);
        ASSERT_EQ(clean.size(), dirty.size());
        for (size_t i = 0; i < clean.size(); ++i)
            ASSERT_EQ(clean[i], dirty[i]) << "sample " << i;
    }
}
} // namespace
