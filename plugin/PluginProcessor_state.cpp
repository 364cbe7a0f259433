#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"

void ZendraSynthAudioProcessor::getStateInformation(juce::MemoryBlock& /*destData*/) {}

void ZendraSynthAudioProcessor::setStateInformation(const void* /*data*/, int /*sizeInBytes*/) {}
