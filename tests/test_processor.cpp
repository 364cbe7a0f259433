/*
 * Questions the plugin processor through the calls a host makes and compares its answers with
 * fixed values. Each test builds its own processor, so no state passes between tests. The sample
 * rate test also looks behind the interface, at the engine's block_state, to see what
 * prepareToPlay stored there. The audio test sets the channel layout and prepares the processor
 * before it sends blocks.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Sandbox.h"

namespace
{
using Set = juce::AudioChannelSet;

TEST(Processor, IdentityAndFrameworkAnswers)
{
    ZendraSynthAudioProcessor p;
    EXPECT_EQ(p.getName(), "QELV ZendraSynth Arvend");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(p.getNumPrograms(), 1);
    // With a single program, selecting number 3 has no effect and the current one stays 0.
    p.setCurrentProgram(3);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(5), "Default");
    EXPECT_EQ(p.getBusCount(true), 0);
    // This has to hold before bus 0 is used, since getBus returns null for an index that does not
    // exist.
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getBus(false, 0)->getDefaultLayout(), Set::stereo());
}

TEST(Processor, BusLayoutRule)
{
    struct Case
    {
        Set input;
        Set output;
        bool supported;
    };
    // Accepted outputs are mono or stereo, and an input may not be wider than the output: mono to
    // stereo passes, stereo to mono fails.
    const Case cases[] = {
        {Set::disabled(), Set::mono(), true},
        {Set::disabled(), Set::stereo(), true},
        {Set::disabled(), Set::create5point1(), false},
        {Set::mono(), Set::mono(), true},
        {Set::mono(), Set::stereo(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::stereo(), false},
        {Set::disabled(), Set::disabled(), false},
    };
    ZendraSynthAudioProcessor p;
    for (const Case& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled input adds no bus at all, while a disabled output is still added as a bus.
        if (!c.input.isDisabled()) layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add(Set::mono());
    EXPECT_TRUE(p.isBusesLayoutSupported(noInputBus));
}

TEST(Processor, SampleRateReachesTheEngine)
{
    ZendraSynthAudioProcessor p;
    Gyrex_FX_ZS2& e = *p.engine;
    EXPECT_EQ(e.block_state.sample_rate, 44100.0);
    // The factor is about 1/44100, so the ratio is just under 1 at 44100 and about 1.0884 at
    // 48000.
    EXPECT_DOUBLE_EQ(e.block_state.sample_rate_ratio, 44100.0 * 2.267573696e-5);

    p.prepareToPlay(48000.0, 512);
    EXPECT_EQ(e.block_state.sample_rate, 48000.0);
    EXPECT_EQ(e.block_state.inverse_sample_rate, 1.0f / 48000.0f);
    EXPECT_EQ(e.block_state.sample_rate_ratio, 48000.0 * 2.267573696e-5);
    EXPECT_EQ(e.block_state.inverse_sample_rate_ratio, 1.0 / (48000.0 * 2.267573696e-5));

    p.prepareToPlay(0.0, 512); // ignored
    EXPECT_EQ(e.block_state.sample_rate, 48000.0);
    p.prepareToPlay(11025.0, 512); // too low: the reference rate
    EXPECT_EQ(e.block_state.sample_rate, 44100.0);
    EXPECT_EQ(e.block_state.sample_rate_ratio, 44100.0 * 2.267573696e-5);
    // Comparisons with NaN are false, so a plain lower limit would let it through to the engine.
    p.prepareToPlay(std::numeric_limits<double>::quiet_NaN(), 512);
    EXPECT_EQ(e.block_state.sample_rate, 44100.0);
}

TEST(Processor, BlocksOfAnySizeAreSilentWithoutNotes)
{
    ZendraSynthAudioProcessor p;
    p.setPlayConfigDetails(0, 2, 44100.0, 4096);
    p.prepareToPlay(44100.0, 4096);
    // One processor takes all the sizes in turn, up to the 4096 it was prepared for, so state left
    // by one block must not sound in the next.
    for (int size : {1, 13, 128, 300, 4096})
    {
        juce::AudioBuffer<float> buffer(2, size);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                buffer.setSample(ch, i, 0.5f); // what the host left in the buffer must not leak out
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_EQ(buffer.getSample(ch, i), 0.0f) << "no note was played; block size " << size;
    }
}
} // namespace
