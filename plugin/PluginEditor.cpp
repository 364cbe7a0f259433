#include "plugin/PluginEditor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginProcessor.h"

ZendraSynthAudioProcessorEditor::ZendraSynthAudioProcessorEditor(ZendraSynthAudioProcessor& shell)
    : juce::AudioProcessorEditor(shell), owner(shell)
{
    // What the editor and its controls post comes from the processor's pool, which outlives the
    // records left in the editor-to-engine ring when the editor closes.
    set_pool(&shell.editor_post_pool);
    gui = std::make_unique<Zendra_Synth_GUI>(shell.host_params);
    gui->for_each_poster([&shell](POST_COMMAND& poster) { poster.set_pool(&shell.editor_post_pool); });
    addAndMakeVisible(gui.get());
    gui->setBounds(0, 0, kWidth, kHeight);
    startTimer(5);
    setSize(kWidth, kHeight);
    setResizable(false, false);

    outgoing = new std::vector<COMMAND_POST*>();
    batch = new std::vector<COMMAND_POST*>();
    parking = new std::vector<COMMAND_POST*>();
    owner.open_editors.fetch_add(1, std::memory_order_acq_rel);

    // The framework holds its editor lock around createEditor, so the callback lock is only tried
    // here. When a block holds it, the timer's next ticks send the state; blocks run meanwhile
    // already push their posts, as this editor counts as open.
    run_engine_start(false);
    COMMAND_RING_Main_POST_Routine_GUI();
}

ZendraSynthAudioProcessorEditor::~ZendraSynthAudioProcessorEditor()
{
    stopTimer();
    {
        // The framework may hold its editor lock while it deletes the editor: never wait here.
        // When a block holds the callback lock, the posts stay with the engine and that block's
        // successor deletes them, as no editor is open by then.
        const juce::ScopedTryLock lock(owner.getCallbackLock());
        if (lock.isLocked()) owner.COMMAND_get_ENGINE_POST_To_GUI(owner.outgoing, true);
    }
    owner.open_editors.fetch_sub(1, std::memory_order_acq_rel);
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

bool ZendraSynthAudioProcessorEditor::run_engine_start(bool mayWait)
{
    if (engine_start_done.load(std::memory_order_acquire)) return true;
    const juce::CriticalSection& callbackLock = owner.getCallbackLock();
    // The engine's posters and the engine-to-editor producer belong to the audio thread: no
    // block may run while the state is posted and pushed.
    const juce::ScopedTryLock tried(callbackLock);
    if (!tried.isLocked() && !mayWait) return false;
    const juce::ScopedLock waited(callbackLock); // re-entrant: free when the try succeeded
    if (owner.engine != nullptr) owner.engine->Create_And_Send_Message_To_Create_GUI(true);
    // This editor becomes the framework's active one only after createEditor returns; the state
    // posts must not be dropped for want of an editor.
    owner.COMMAND_RING_Main_POST_Routine_ENGINE(false, true);
    engine_start_done.store(true, std::memory_order_release);
    return true;
}

void ZendraSynthAudioProcessorEditor::paint(juce::Graphics&) {}

void ZendraSynthAudioProcessorEditor::resized()
{
    if (gui != nullptr) gui->setBounds(0, 0, kWidth, kHeight);
}

void ZendraSynthAudioProcessorEditor::timerCallback()
{
    if (!engine_state_sent() && !run_engine_start(engine_start_misses >= kStartTriesBeforeWaiting))
        ++engine_start_misses;
    COMMAND_RING_Main_POST_Routine_GUI();
}

bool ZendraSynthAudioProcessorEditor::COMMAND_RING_Main_POST_Routine_GUI()
{
    if (owner.isSuspended()) return false;
    // A batch being walked stays untouched until the walk ends.
    if (gui != nullptr && gui->walk_in_progress()) return false;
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
    if (gui == nullptr) return;
    gui->COMMAND_execute_GUI_POST(batch);

    gui->for_each_poster([this](POST_COMMAND& poster) { poster.fill_all_posts(outgoing); });
}

namespace
{
enum class Drop_Kind
{
    none,
    archive,
    sound
};

Drop_Kind classify_drop(const juce::StringArray& files)
{
    if (files.size() != 1) return Drop_Kind::none;
    // Only the name counts: a folder named like a file is taken as one, and nothing checks that
    // the file exists.
    const juce::File file(files[0]);
    const juce::String extension = file.getFileExtension();
    if (extension.equalsIgnoreCase(juce::translate(".zip")) &&
        file.getFileName().equalsIgnoreCase(juce::translate("ZendraSynth Arvend Data.zip")))
        return Drop_Kind::archive;
    const juce::String lower = extension.toLowerCase();
    if (lower == juce::translate(".wav") || lower == juce::translate(".aif") || lower == juce::translate(".aiff"))
        return Drop_Kind::sound;
    return Drop_Kind::none;
}

// Sound files dropped on the window import like the frame tools' "Import Simply Like a Sampler
// (Looped)...".
constexpr int kDroppedSoundImportMode = 2;
constexpr size_t kDroppedPathBytes = 256;
} // namespace

bool ZendraSynthAudioProcessorEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    return classify_drop(files) != Drop_Kind::none;
}

void ZendraSynthAudioProcessorEditor::filesDropped(const juce::StringArray& files, int, int)
{
    switch (classify_drop(files))
    {
    case Drop_Kind::archive:
    {
        juce::String path = files[0];
        if (gui != nullptr) gui->extract_ZendraSynth_data(path);
        break;
    }
    case Drop_Kind::sound:
    {
        const juce::String& path = files[0];
        char* text = new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kDroppedPathBytes);
        if (text == nullptr) return;
        POST(true, cmd::ImportSoundFile, kDroppedSoundImportMode, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
        break;
    }
    case Drop_Kind::none:
        break;
    }
}

void ZendraSynthAudioProcessorEditor::fileDragEnter(const juce::StringArray&, int, int) {}
void ZendraSynthAudioProcessorEditor::fileDragExit(const juce::StringArray&) {}
