#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

struct LFO_All_Data;

// The display of the shown LFO: its waveform over the panel, the bipolar band and the type
// label. The engine's snapshots and shapes arrive through the window's executor.
class LFO_SCREEN : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr int kShapePoints = 1024;

    explicit LFO_SCREEN(GUI_Exchange* exchange);
    ~LFO_SCREEN() override;

    void paint(juce::Graphics& g) override;

    juce::Image skin, key_background, fill_strips, atlas;
    GUI_Exchange* exchange = nullptr;
    int shape_index = 0;
    int rate_index = 0;
    int type_index = 0;
    // Latest snapshot of the shown LFO: held for the note-sequencer view, released by its owner
    // (the snapshot type belongs to the engine).
    LFO_All_Data* lfo_data = nullptr;

private:
    void paint_note_sequencer(juce::Graphics& g);

public:
    std::unique_ptr<float[]> shape; // latest 1,024-point shape (-1..1), null before the first
    float phase_offset = 0.0f;      // 0..1, of the basic shapes
};
