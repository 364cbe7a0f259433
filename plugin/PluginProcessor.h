#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"
#include "engine/command_pool.h"
#include "plugin/CommandRing.h"
#include "plugin/Shell_Services.h"

class Gyrex_FX_ZS2;

// The object the framework creates for every plug-in instance. It owns the engine, the 110 host
// parameter records, both command rings and the engine side of the command pump.
class ZendraSynthAudioProcessor : public juce::AudioProcessor, public POST_COMMAND
{
public:
    ZendraSynthAudioProcessor();
    ~ZendraSynthAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // One pass of the engine side of the pump (audio thread, or the message thread under the
    // callback lock when a new editor asks for the engine's state).
    void COMMAND_RING_Main_POST_Routine_ENGINE(bool dropWithoutEditor, bool skipDrain);
    // Gathers the processor's and the engine's posts into `out`; without an editor they are
    // deleted when `dropWithoutEditor` is set.
    void COMMAND_get_ENGINE_POST_To_GUI(std::vector<COMMAND_POST*>* out, bool dropWithoutEditor);

    // Records and buffers of both directions, made before the engine and freed after it: the
    // engine's and the processor's posts come from the first, the editor's from the second.
    CommandPool engine_post_pool{kEngineToEditorPoolSizes};
    CommandPool editor_post_pool{kEditorToEnginePoolSizes};
    // Whether an editor object exists. The editor counts itself in and out on the message thread;
    // the audio thread reads this instead of the framework's active editor, whose look-up takes
    // the framework's editor lock (held around createEditor, so the two locks would invert).
    bool editor_is_open() const { return open_editors.load(std::memory_order_acquire) > 0; }
    std::atomic<int> open_editors{0};

    // What the engine asks of the framework; it outlives the engine.
    Shell_Services shell_services;
    // Framework_Host_Param records, in host index order.
    std::vector<VARN_HOST_PARAM*>* host_params = nullptr;
    CommandRing engine_to_editor_ring;
    CommandRing editor_to_engine_ring;
    std::vector<COMMAND_POST*>* batch = nullptr;
    std::vector<COMMAND_POST*>* outgoing = nullptr;
    std::vector<COMMAND_POST*>* parking = nullptr;
    Gyrex_FX_ZS2* engine = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZendraSynthAudioProcessor)
};
