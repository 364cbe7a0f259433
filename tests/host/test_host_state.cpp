// The host's state as a VST3 host stores and restores it with a project.
#include "tests/host/Vst3Fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
class HostStateVst3 : public Vst3Fixture
{
protected:
    // A middle C held over `blocks` blocks of 512 samples; all output samples in order.
    static std::vector<float> render(juce::AudioPluginInstance& plugin, int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
            plugin.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + 512);
        }
        return out;
    }
    static juce::MemoryBlock state_of(juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation(block);
        return block;
    }
    // The plug-in's own chunk inside the state the VST3 host keeps.
    static juce::MemoryBlock component_state(const juce::MemoryBlock& block)
    {
        juce::MemoryBlock out;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize())))
            if (auto* component = xml->getChildByName("IComponent")) out.fromBase64Encoding(component->getAllSubText());
        return out;
    }
    // Where the preset image begins inside the wrapper's chunk: its version 16 and one frame.
    static size_t preset_start(const juce::MemoryBlock& block)
    {
        const uint8_t head[8] = {16, 0, 0, 0, 1, 0, 0, 0};
        const auto* bytes = static_cast<const uint8_t*>(block.getData());
        for (size_t i = 0; i + 187281 <= block.getSize(); ++i)
            if (std::memcmp(bytes + i, head, 8) == 0) return i;
        return block.getSize();
    }
    static int temporary_files()
    {
        int count = 0;
        const juce::File presets =
            juce::File(juce::String(home())).getChildFile("Music/ZendraSynth Arvend Data/Presets");
        for (const auto& entry : juce::RangedDirectoryIterator(presets, false, "*Host *.zdr", juce::File::findFiles))
            count += entry.getFile().exists() ? 1 : 0;
        return count;
    }
};

TEST_F(HostStateVst3, AStateSavedFromOneInstanceRestoresAnotherThatRendersAndSavesTheSame)
{
    auto a = load();
    ASSERT_NE(a, nullptr);
    a->prepareToPlay(44100.0, 512);
    const juce::MemoryBlock state = state_of(*a);
    // The VST3 wrapper stores the plug-in's image inside its own chunk: at least a whole preset.
    ASSERT_GT(state.getSize(), 187281u);
    const std::vector<float> sound_a = render(*a, 40);
    a->releaseResources();

    auto b = load();
    ASSERT_NE(b, nullptr);
    b->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Saved again before playing: a played note becomes the note sequencer's key.
    const juce::MemoryBlock saved_again = state_of(*b);
    b->prepareToPlay(44100.0, 512);
    const std::vector<float> sound_b = render(*b, 40);
    EXPECT_EQ(sound_a, sound_b);
    for (float v : sound_b)
        ASSERT_TRUE(std::isfinite(v));
    // Byte for byte, but for the record naming the file the sound came from: A's sound came
    // from "Cubic Bass", B's from A's state.
    juce::MemoryBlock expected = component_state(state);
    juce::MemoryBlock again = component_state(saved_again);
    ASSERT_EQ(again.getSize(), expected.getSize());
    const size_t start = preset_start(expected);
    ASSERT_LT(start, expected.getSize());
    // The preset with its indices and 10 zero bytes (the wrapper may add data of its own behind).
    const size_t image_size = 187281u + 4096u + 8u + 10u;
    ASSERT_GE(expected.getSize() - start, image_size);
    const auto* tail = static_cast<const uint8_t*>(expected.getData()) + start + image_size - 10;
    EXPECT_TRUE(std::all_of(tail, tail + 10, [](uint8_t v) { return v == 0; }));
    for (juce::MemoryBlock* block : {&expected, &again})
        std::memset(static_cast<char*>(block->getData()) + start + 50065 + 233 * 268, 0, 268);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(temporary_files(), 0);
    b->releaseResources();
}

TEST_F(HostStateVst3, EmptyOrRandomStatesLeaveAWorkingInstance)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const juce::MemoryBlock before = state_of(*plugin);
    std::mt19937 random(11);
    std::vector<char> noise(250000);
    for (char& v : noise)
        v = static_cast<char>(random());
    plugin->setStateInformation(nullptr, 0);
    plugin->setStateInformation(noise.data(), static_cast<int>(noise.size()));
    plugin->setStateInformation(noise.data(), 3);
    plugin->prepareToPlay(44100.0, 512);
    for (float v : render(*plugin, 8))
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(state_of(*plugin).getSize(), before.getSize());
    EXPECT_EQ(temporary_files(), 0);
    plugin->releaseResources();
}
} // namespace
