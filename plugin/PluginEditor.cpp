#include "plugin/PluginEditor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginProcessor.h"

ZendraSynthAudioProcessorEditor::ZendraSynthAudioProcessorEditor(ZendraSynthAudioProcessor& processor)
    : juce::AudioProcessorEditor(processor), owner(processor)
{
    // What the editor and its controls post comes from the processor's pool, which outlives the
    // records left in the editor-to-engine ring when the editor closes.
    set_pool(&processor.editor_post_pool);
    gui = std::make_unique<Zendra_Synth_GUI>(processor.host_params);
    gui->set_pool(&processor.editor_post_pool);
    addAndMakeVisible(gui.get());
    gui->setBounds(0, 0, kWidth, kHeight);
    startTimer(5);
    setSize(kWidth, kHeight);
    setResizable(false, false);

    outgoing = new std::vector<COMMAND_POST*>();
    batch = new std::vector<COMMAND_POST*>();
    parking = new std::vector<COMMAND_POST*>();

    {
        // The engine's posters and the engine-to-editor producer belong to the audio thread:
        // hold the callback lock so no block runs while the state is posted and pushed.
        const juce::ScopedLock lock(processor.getCallbackLock());
        if (processor.engine != nullptr)
            processor.engine->Create_And_Send_Message_To_Create_GUI(true);
        // The framework makes this editor the active one only after createEditor returns, so
        // the state posts must not be dropped for want of an editor here.
        processor.COMMAND_RING_Main_POST_Routine_ENGINE(false, true);
    }
    timerCallback();
}

ZendraSynthAudioProcessorEditor::~ZendraSynthAudioProcessorEditor()
{
    stopTimer();
    {
        const juce::ScopedLock lock(owner.getCallbackLock());
        owner.COMMAND_get_ENGINE_POST_To_GUI(owner.outgoing, true);
    }
    COMMAND_send_and_get_All_POST();
    delete_all_command_posts(*batch);
    delete batch;
    delete_all_command_posts(*outgoing);
    delete outgoing;
    delete parking;
    batch = outgoing = parking = nullptr;
    gui.reset();
    delete_all_command_posts(*posts);
}

void ZendraSynthAudioProcessorEditor::paint(juce::Graphics&) {}

void ZendraSynthAudioProcessorEditor::resized()
{
    if (gui != nullptr)
        gui->setBounds(0, 0, kWidth, kHeight);
}

void ZendraSynthAudioProcessorEditor::timerCallback() { COMMAND_RING_Main_POST_Routine_GUI(); }

bool ZendraSynthAudioProcessorEditor::COMMAND_RING_Main_POST_Routine_GUI()
{
    if (owner.isSuspended())
        return false;
    owner.engine_to_editor_ring.drain(*batch);
    apply_overflow_rule(*batch, *parking);
    delete_all_command_posts(*outgoing);
    COMMAND_send_and_get_All_POST();
    delete_all_command_posts(*batch);
    owner.editor_to_engine_ring.push(*outgoing);
    return true;
}

void ZendraSynthAudioProcessorEditor::COMMAND_send_and_get_All_POST()
{
    fill_all_posts(outgoing);
    if (gui == nullptr)
        return;
    gui->COMMAND_execute_GUI_POST(batch);

    auto drain = [this](POST_COMMAND* poster) {
        if (poster != nullptr)
            poster->fill_all_posts(outgoing);
    };
    drain(gui.get());
    for (POST_COMMAND* knob : gui->knob_posters)
        drain(knob);
    for (POST_COMMAND* selector : gui->mode_selector_posters)
        drain(selector);
    for (POST_COMMAND* destination : gui->destination_posters)
        drain(destination);
    drain(gui->frame_number_poster);
    for (POST_COMMAND* light : gui->selector_light_posters)
        drain(light);
    for (int i = 0; i < Zendra_Synth_GUI::kZones; ++i)
    {
        drain(gui->zone_posters[i]);
        drain(gui->switch_posters[i]);
    }
    drain(gui->option_page_poster);
    drain(gui->preset_chooser_poster);
}

// Dropped files are not taken yet.
bool ZendraSynthAudioProcessorEditor::isInterestedInFileDrag(const juce::StringArray&) { return false; }
void ZendraSynthAudioProcessorEditor::filesDropped(const juce::StringArray&, int, int) {}
void ZendraSynthAudioProcessorEditor::fileDragEnter(const juce::StringArray&, int, int) {}
void ZendraSynthAudioProcessorEditor::fileDragExit(const juce::StringArray&) {}
