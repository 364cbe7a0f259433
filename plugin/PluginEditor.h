#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"

class ZendraSynthAudioProcessor;
class Zendra_Synth_GUI;

// The window the host shows. It draws nothing itself: the root GUI component covers it, and a
// 5 ms timer runs the editor side of the command pump.
class ZendraSynthAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::FileDragAndDropTarget,
                                        public juce::Timer,
                                        public POST_COMMAND
{
public:
    static constexpr int kWidth = 850;
    static constexpr int kHeight = 558;

    explicit ZendraSynthAudioProcessorEditor(ZendraSynthAudioProcessor& processor);
    ~ZendraSynthAudioProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

    // One editor-side pass; false when the processor is suspended and nothing was done.
    bool COMMAND_RING_Main_POST_Routine_GUI();
    // Exchange with the root component: its batch in, every posting control's records out.
    void COMMAND_send_and_get_All_POST();

    Zendra_Synth_GUI* root() const { return gui.get(); }
    // Whether the engine has posted its whole state for this editor (done once per editor).
    bool engine_state_sent() const { return engine_start_done.load(std::memory_order_acquire); }

    std::vector<COMMAND_POST*>* outgoing = nullptr;
    std::vector<COMMAND_POST*>* batch = nullptr;
    std::vector<COMMAND_POST*>* parking = nullptr;

private:
    // Timer ticks that only try the callback lock before one waits for it. A tick is never inside
    // the framework's editor lock, so waiting there cannot invert the lock order.
    static constexpr int kStartTriesBeforeWaiting = 4;

    // Has the engine post its whole state and pushes it at once, under the callback lock, unless
    // that was done already. Without `mayWait` it only tries the lock; false when it was busy.
    bool run_engine_start(bool mayWait);

    ZendraSynthAudioProcessor& owner;
    std::unique_ptr<Zendra_Synth_GUI> gui;
    std::atomic<bool> engine_start_done{false};
    int engine_start_misses = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZendraSynthAudioProcessorEditor)
};
