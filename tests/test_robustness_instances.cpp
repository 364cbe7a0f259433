// Instances as hosts make them: many created and destroyed in turn, and two rendering at once on
// their own threads. They share the data folder, the option file and the runtime's random
// generator, and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Patches.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Robustness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::ProcessorHarness;

// A patch whose sound uses no random numbers once its notes have started, so two renders of the
// same phrase agree sample for sample even while another thread draws from the generator.
void deterministic_patch(Gyrex_FX_ZS2& e)
{
    zendra_test::patch_heavy(e);
    e.settings.options[32].on = false; // OSC 1 desync
    e.settings.options[33].on = false; // OSC 2 analog desync
    e.settings.options[34].on = false; // OSC 3 analog desync
}

struct Phrase
{
    int first_note;
    int blocks;
};

// Plays a phrase of a few overlapping notes in blocks of 320 samples.
std::vector<float> play(ProcessorHarness& h, const Phrase& p)
{
    std::vector<float> out;
    for (int block = 0; block < p.blocks; ++block)
    {
        if (block % 6 == 0) h.note_on(p.first_note + block % 12, 100, block % 5);
        if (block % 6 == 4) h.note_off(p.first_note + (block - 4) % 12, 3);
        h.run(320);
        for (int ch = 0; ch < 2; ++ch)
            out.insert(out.end(), h.buffer().getReadPointer(ch), h.buffer().getReadPointer(ch) + 320);
    }
    return out;
}

std::vector<float> play_alone(const Phrase& p, void (*patch)(Gyrex_FX_ZS2&))
{
    ProcessorHarness h;
    patch(h.engine());
    return play(h, p);
}

double energy(const std::vector<float>& v)
{
    double e = 0.0;
    for (float s : v)
        e += static_cast<double>(s) * s;
    return e;
}

TEST(RobustInstances, ManyCreatedAndDestroyedInTurnRenderAlike)
{
    const Phrase phrase{48, 30};
    const std::vector<float> first = play_alone(phrase, deterministic_patch);
    ASSERT_GT(energy(first), 1e-3);
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        // Each instance reads the option file the previous one wrote when it closed.
        const std::vector<float> again = play_alone(phrase, deterministic_patch);
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ(again[i], first[i]) << "sample " << i;
    }
    // Instances that never play are cheap to make and leave nothing behind.
    for (int k = 0; k < 4; ++k)
        ZendraSynthAudioProcessor idle;
}

// Two instances on two threads, built at the same moment (both may install the data folder on
// a first start), each render their own phrase; each result equals the phrase rendered alone.
// A silent instance stays exactly silent next to a loud one.
TEST(RobustInstances, TwoThreadsRenderIndependently)
{
    const Phrase low{36, 40}, high{60, 40};
    for (bool firstStart : {false, true})
    {
        SCOPED_TRACE(firstStart ? "first start in a fresh home" : "installed data folder");
        if (firstStart) zendra_test::fresh_home();
        // The references are rendered in the same home: the global options an earlier instance
        // left in the data folder (tuning among them) belong to the sound.
        const std::vector<float> lowAlone = play_alone(low, deterministic_patch);
        const std::vector<float> highAlone = play_alone(high, deterministic_patch);
        if (firstStart) zendra_test::fresh_home(); // the two threads install it again, together
        std::vector<float> lowTogether, highTogether;
        std::thread a([&] { lowTogether = play_alone(low, deterministic_patch); });
        std::thread b([&] { highTogether = play_alone(high, deterministic_patch); });
        a.join();
        b.join();
        ASSERT_EQ(lowTogether.size(), lowAlone.size());
        ASSERT_EQ(highTogether.size(), highAlone.size());
        for (size_t i = 0; i < lowAlone.size(); ++i)
        {
            ASSERT_EQ(lowTogether[i], lowAlone[i]) << "sample " << i;
            ASSERT_EQ(highTogether[i], highAlone[i]) << "sample " << i;
        }
    }

    // With the random generator in use on both threads (noise, desync, random LFOs) the sounds
    // differ from run to run but stay finite and bounded, and an instance without notes stays
    // silent.
    std::vector<float> noisy, silent;
    auto noisyPatch = [](Gyrex_FX_ZS2& e)
    {
        zendra_test::patch_heavy(e);
        e.settings.options[32].on = e.settings.options[33].on = e.settings.options[34].on = true;
        e.host_mirror.control_value[35] = e.host_mirror.control_previous[35] =
            0.9f; // OSC 2: noise (waveform 4 of 0..4)
        e.host_mirror.control_value[10] = e.host_mirror.control_previous[10] =
            0.35f; // LFO A: the noise shape (6 of 0..17)
    };
    std::thread a([&] { noisy = play_alone(Phrase{40, 60}, noisyPatch); });
    std::thread b(
        [&]
        {
            ProcessorHarness h;
            noisyPatch(h.engine());
            for (int block = 0; block < 60; ++block)
            {
                h.run(320);
                for (int ch = 0; ch < 2; ++ch)
                    silent.insert(silent.end(), h.buffer().getReadPointer(ch), h.buffer().getReadPointer(ch) + 320);
            }
        });
    a.join();
    b.join();
    for (float s : noisy)
        ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < 32.0f);
    EXPECT_GT(energy(noisy), 1e-3);
    for (float s : silent)
        ASSERT_EQ(s, 0.0f);
}
} // namespace
