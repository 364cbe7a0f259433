#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"

void ZendraSynthAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/)
{
    juce::ScopedNoDenormals noDenormals;
    COMMAND_RING_Main_POST_Routine_ENGINE(true, false);
    buffer.clear();
}
