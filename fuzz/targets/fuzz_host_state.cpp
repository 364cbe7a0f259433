// The state a host hands back when it reopens a project: setStateInformation on a processor with
// no editor, then a note played through processBlock and the state read back, as a host does
// when it saves the project again.
#include "plugin/PluginProcessor.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace
{
constexpr int kBlock = 128;

ZendraSynthAudioProcessor* processor = nullptr;

void play_block(juce::AudioBuffer<float>& buffer, const juce::MidiMessage* message)
{
    juce::MidiBuffer midi;
    if (message != nullptr) midi.addEvent(*message, 0);
    buffer.clear();
    processor->processBlock(buffer, midi);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < kBlock; ++i)
        {
            const float v = buffer.getSample(ch, i);
            if (!std::isfinite(v) || std::fabs(v) > 1.0e4f)
                zendra_fuzz::finding("the processor's output is not a number or runs away");
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zendra_fuzz::sandbox_home();
    // Kept for the whole process, as a host keeps a plug-in it loaded.
    static juce::ScopedJuceInitialiser_GUI* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(framework);
    processor = new ZendraSynthAudioProcessor();
    processor->setPlayConfigDetails(0, 2, 44100.0, kBlock);
    processor->prepareToPlay(44100.0, kBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return 0;
    processor->setStateInformation(data, static_cast<int>(size));

    juce::AudioBuffer<float> buffer(2, kBlock);
    const juce::MidiMessage on = juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100));
    const juce::MidiMessage off = juce::MidiMessage::noteOff(1, 60);
    play_block(buffer, &on);
    play_block(buffer, nullptr);
    play_block(buffer, &off);

    juce::MemoryBlock state;
    processor->getStateInformation(state);
    if (state.getSize() < 4) zendra_fuzz::finding("the state read back is shorter than 4 bytes");
    return 0;
}
