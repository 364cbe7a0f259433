// A host and a keyboard at their worst: random values for random host parameters every block,
// random MIDI, odd transports, and damaged state images, all while notes play.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// Random settings may stack 16 voices, full resonance, the tube and full effect feedback at the
// master level's top (twice unity); the sound may get loud (the fuzz peaks near 1), but a value
// past this comes from a fault.
constexpr float kFuzzPeakBound = 32.0f;

void hold_notes(ProcessorHarness& h, Fuzz& fuzz, int count)
{
    for (int k = 0; k < count; ++k)
        h.note_on(fuzz.integer(24, 96), fuzz.integer(1, 127), 0, 1);
}

// One block of host chaos: a few host parameters jump, random MIDI arrives, and now and then the
// transport misbehaves.
void host_chaos(ProcessorHarness& h, Fuzz& fuzz, int n)
{
    auto& params = h.processor().getParameters();
    const int changes = fuzz.integer(0, 6);
    for (int k = 0; k < changes; ++k)
        params[fuzz.integer(0, params.size() - 1)]->setValue(fuzz.host_value());
    if (n > 0)
    {
        juce::MidiBuffer midi;
        zendra_test::add_random_midi(midi, n, fuzz, fuzz.integer(0, 4));
        for (const juce::MidiMessageMetadata event : midi)
            h.add_raw(event.getMessage(), event.samplePosition);
    }
    zendra_test::FixedPlayHead& head = h.play_head();
    switch (fuzz.integer(0, 40))
    {
    case 0:
        head.bpm = fuzz.integer(20, 999);
        break;
    case 1:
        head.bpm = fuzz.chance(0.5) ? 0.0 : std::numeric_limits<double>::quiet_NaN();
        break;
    case 2:
        head.sample_position = fuzz.integer(-100000, 100000000);
        break;
    case 3:
        head.numerator = fuzz.integer(0, 32);
        head.denominator = fuzz.integer(0, 32);
        break;
    case 4:
        head.report_position = !head.report_position;
        break;
    default:
        break;
    }
}

TEST(RobustFuzz, RandomHostParametersAndMidiEveryBlockWhileNotesPlay)
{
    for (uint32_t seed : {101u, 202u, 303u})
    {
        Fuzz fuzz(seed);
        SCOPED_TRACE(fuzz.label());
        ProcessorHarness h(2, fuzz.chance(0.5) ? 44100.0 : 96000.0, 8192);
        zendra_test::patch_heavy(h.engine());
        // A few learned controllers, so random controllers also move parameters inside blocks.
        Gyrex_FX_ZS2& e = h.engine();
        for (int k = 0; k < 6; ++k)
        {
            const int index = fuzz.integer(0, kHostParamCount - 1);
            e.notes.param_controller[index] = fuzz.integer(0, 127);
            e.notes.param_channel[index] = 0;
            e.notes.param_range_high[index] = 1.0f;
        }
        hold_notes(h, fuzz, 8);
        Output_Check check;
        int64_t position = 0;
        for (int block = 0; block < 250; ++block)
        {
            const int n = std::min(fuzz.block_size(), 1024);
            if (block % 40 == 39) hold_notes(h, fuzz, 8); // all-notes-off may have silenced them
            host_chaos(h, fuzz, n);
            h.run(n);
            check.add(h.buffer(), n, position);
            position += n;
            ASSERT_TRUE(check.finite) << "block " << block << ", first bad sample " << check.first_bad;
        }
        EXPECT_LT(check.peak, kFuzzPeakBound);
        EXPECT_GT(check.energy, 1e-3) << "the fuzz must make sound";
    }
}

std::vector<uint8_t> state_of(ZendraSynthAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(bytes, bytes + block.getSize());
}

// Plays a short phrase and returns what it rendered; the same calls on two instances in the same
// state give the same samples.
std::vector<float> phrase(ProcessorHarness& h)
{
    std::vector<float> out;
    h.note_on(57, 100);
    h.note_on(64, 90, 17);
    for (int block = 0; block < 12; ++block)
    {
        if (block == 8)
        {
            h.note_off(57);
            h.note_off(64);
        }
        h.run(384);
        for (int ch = 0; ch < 2; ++ch)
            out.insert(out.end(), h.buffer().getReadPointer(ch), h.buffer().getReadPointer(ch) + 384);
    }
    return out;
}

// Damaged images (empty, random, cut short, bit-flipped) leave an instance that still renders
// finite, bounded sound and that, handed a good image afterwards, plays exactly as an instance
// that only ever received good images.
TEST(RobustState, DamagedImagesLeaveAWorkingInstance)
{
    std::vector<uint8_t> good;
    {
        ProcessorHarness source;
        zendra_test::patch_heavy(source.engine());
        source.processor().getParameters()[89]->setValue(0.3f); // a changed cutoff travels too
        source.run(256);
        good = state_of(source.processor());
    }
    Fuzz fuzz(77);
    const std::vector<zendra_test::Damaged_Image> images = zendra_test::damaged_images(good, fuzz);

    ProcessorHarness damaged, reference;
    for (const zendra_test::Damaged_Image& image : images)
    {
        SCOPED_TRACE(image.kind);
        damaged.processor().setStateInformation(image.bytes.data(), static_cast<int>(image.bytes.size()));
        reference.processor().setStateInformation(good.data(), static_cast<int>(good.size()));
        const std::vector<float> out = phrase(damaged);
        phrase(reference);
        float peak = 0.0f;
        for (float s : out)
        {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LT(peak, kFuzzPeakBound);
        // A damaged image may not spoil the next one: the state it took is saved and restored.
        const std::vector<uint8_t> after = state_of(damaged.processor());
        damaged.processor().setStateInformation(after.data(), static_cast<int>(after.size()));
    }
    damaged.processor().setStateInformation(good.data(), static_cast<int>(good.size()));
    reference.processor().setStateInformation(good.data(), static_cast<int>(good.size()));
    const std::vector<float> a = phrase(damaged);
    const std::vector<float> b = phrase(reference);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
    if (good.size() > 100000) EXPECT_GT(std::fabs(*std::max_element(a.begin(), a.end())), 1e-3f);
}
} // namespace
