// The built VST3 module seen from a host: loaded through JUCE's own hosting classes.
#include "tests/host/Vst3Fixture.h"

namespace
{
using Vst3Host = Vst3Fixture;

TEST_F(Vst3Host, DescribesItselfAsAStereoSynthWithMidiIn)
{
    // load fills the description, which is what a host knows from scanning; the later checks ask
    // the live instance for the same layout.
    juce::PluginDescription d;
    auto plugin = load(&d);
    ASSERT_NE(plugin, nullptr) << "cannot load " << ZENDRA_VST3_PATH;
    EXPECT_EQ(d.name, "QELV ZendraSynth Arvend");
    EXPECT_EQ(d.manufacturerName, "QELV");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_TRUE(d.category.contains("Instrument")) << d.category;
    EXPECT_TRUE(d.category.contains("Synth")) << d.category;
    EXPECT_EQ(d.version, "1.7.5");
    EXPECT_EQ(d.numInputChannels, 0);
    EXPECT_EQ(d.numOutputChannels, 2);

    // The argument selects the direction: true counts input buses, false output buses.
    EXPECT_EQ(plugin->getBusCount(true), 0);
    EXPECT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    // The VST3 wrapper publishes a program list only for more than one program; the single
    // program, where a host sees it, carries a name.
    EXPECT_LE(plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1) EXPECT_FALSE(plugin->getProgramName(0).isEmpty());
}

TEST_F(Vst3Host, ProcessesBlocksOfSeveralSizes)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    // Prepared once for 4096, the largest size in the list; the smaller blocks follow without
    // preparing again, as a host may do.
    plugin->setPlayConfigDetails(0, 2, 44100.0, 4096);
    plugin->prepareToPlay(44100.0, 4096);
    for (int size : {1, 64, 300, 512, 4096})
    {
        juce::AudioBuffer<float> buffer(2, size);
        buffer.clear();
        juce::MidiBuffer midi;
        // No notes are sent, so this covers the idle path only.
        plugin->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
    }
    plugin->releaseResources();
    plugin.reset();
}
} // namespace

namespace
{
using Vst3FirstStart = Vst3Fixture;

TEST_F(Vst3FirstStart, LoadingInstallsTheDataFolderAndClosingWritesTheOptions)
{
    const juce::File data =
        juce::File(juce::String(home())).getChildFile("Music").getChildFile("ZendraSynth Arvend Data");
    // A precondition: the home folder must be fresh, or the checks below could pass on folders
    // left by an earlier run.
    ASSERT_FALSE(data.exists());
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(data.getChildFile("Presets").getChildFile("Bass Acoustic").isDirectory());
    EXPECT_TRUE(data.getChildFile("Effect Presets").isDirectory());
    EXPECT_TRUE(data.getChildFile("Movies").isDirectory());
    // The sibling path lies in Music, next to the data folder, so no archive may remain there
    // after installing.
    EXPECT_FALSE(data.getSiblingFile("ZendraSynth Arvend Data.zip").exists());
    const juce::File options = data.getChildFile("option.sys");
    ASSERT_TRUE(options.existsAsFile());
    // The size must be a whole multiple of 268 bytes: 536 passes, 537 does not.
    EXPECT_EQ(options.getSize() % 268, 0);

    // Loading has already written this file, so it is deleted first; its return after the reset
    // then proves that closing wrote it.
    options.deleteFile();
    plugin.reset();
    EXPECT_TRUE(options.existsAsFile()) << "closing an instance writes the global options";
}
} // namespace
