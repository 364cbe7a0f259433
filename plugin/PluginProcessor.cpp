#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginEditor.h"
#include "plugin/host_parameters.h"

ZendraSynthAudioProcessor::ZendraSynthAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    batch = new std::vector<COMMAND_POST*>();
    outgoing = new std::vector<COMMAND_POST*>();
    parking = new std::vector<COMMAND_POST*>();
    // Room for the most records each can hold, so the pump never grows them on the audio thread.
    batch->reserve(CommandRing::kSlots);
    parking->reserve(CommandRing::kSlots); // the overflow rule swaps it with the batch
    outgoing->reserve(engine_post_pool.records.capacity());
    set_pool(&engine_post_pool, true);
    host_params = new std::vector<VARN_HOST_PARAM*>();

    engine = new Gyrex_FX_ZS2(host_params, &engine_post_pool, &shell_services);
    engine->command_core.open_editor_count = &open_editors;

    // The engine built the records in host index order, so framework indices equal host indices.
    for (VARN_HOST_PARAM* record : *host_params)
        if (record != nullptr)
            if (juce::AudioProcessorParameter* parameter = framework_record(*record).parameter())
                addParameter(parameter);
}

ZendraSynthAudioProcessor::~ZendraSynthAudioProcessor()
{
    for (VARN_HOST_PARAM*& record : *host_params)
    {
        delete record;
        record = nullptr;
    }
    delete host_params;
    host_params = nullptr;

    delete_all_command_posts(*outgoing);
    delete_all_command_posts(*batch);
    delete_all_command_posts(*parking);
    delete batch;
    delete outgoing;
    delete parking;
    batch = outgoing = parking = nullptr;

    // Records still in the rings are never executed; free them with their buffers. No editor
    // exists any more (the framework deletes it first), so no other thread touches the rings.
    engine_to_editor_ring.delete_all();
    editor_to_engine_ring.delete_all();

    delete engine; // writes the global option file
    engine = nullptr;

    delete_all_command_posts(*posts);
}

const juce::String ZendraSynthAudioProcessor::getName() const
{
    return "QELV ZendraSynth Arvend";
}

void ZendraSynthAudioProcessor::prepareToPlay(double sampleRate, int /*samplesPerBlock*/)
{
    if (engine != nullptr) engine->Set_Sample_Rate(sampleRate);
}

void ZendraSynthAudioProcessor::releaseResources() {}
double ZendraSynthAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool ZendraSynthAudioProcessor::acceptsMidi() const
{
    return true;
}
bool ZendraSynthAudioProcessor::producesMidi() const
{
    return false;
}
bool ZendraSynthAudioProcessor::isMidiEffect() const
{
    return false;
}
bool ZendraSynthAudioProcessor::hasEditor() const
{
    return true;
}
int ZendraSynthAudioProcessor::getNumPrograms()
{
    return 1;
}
int ZendraSynthAudioProcessor::getCurrentProgram()
{
    return 0;
}
void ZendraSynthAudioProcessor::setCurrentProgram(int) {}
// VST3 hosts and validators treat an unnamed program as an error.
const juce::String ZendraSynthAudioProcessor::getProgramName(int)
{
    return "Default";
}
void ZendraSynthAudioProcessor::changeProgramName(int, const juce::String&) {}

bool ZendraSynthAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const juce::AudioChannelSet input =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainInputChannelSet();
    const juce::AudioChannelSet output =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.getMainOutputChannelSet();
    const bool outputMonoOrStereo = output == mono || output == stereo;

    if (input.isDisabled()) return outputMonoOrStereo;
    if (input == mono) return outputMonoOrStereo;
    if (input == stereo) return output == stereo;
    return false;
}

juce::AudioProcessorEditor* ZendraSynthAudioProcessor::createEditor()
{
    return new ZendraSynthAudioProcessorEditor(*this);
}

void ZendraSynthAudioProcessor::COMMAND_RING_Main_POST_Routine_ENGINE(bool dropWithoutEditor, bool skipDrain)
{
    if (!skipDrain)
    {
        editor_to_engine_ring.drain(*batch);
        apply_overflow_rule(*batch, *parking);
        if (engine != nullptr) engine->COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(batch);
        delete_all_command_posts(*batch);
        // Posts a closing editor gathered but never received: an editor opened since takes them
        // ahead of everything newer, otherwise they go unexecuted.
        if (!editor_is_open()) delete_all_command_posts(*outgoing);
    }
    COMMAND_get_ENGINE_POST_To_GUI(outgoing, dropWithoutEditor);
    engine_to_editor_ring.push(*outgoing);
}

void ZendraSynthAudioProcessor::COMMAND_get_ENGINE_POST_To_GUI(std::vector<COMMAND_POST*>* out, bool dropWithoutEditor)
{
    if (out == nullptr) return;
    fill_all_posts(out);
    if (engine != nullptr) engine->poster.fill_all_posts(out);
    if (dropWithoutEditor && !out->empty() && !editor_is_open()) delete_all_command_posts(*out);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZendraSynthAudioProcessor();
}
