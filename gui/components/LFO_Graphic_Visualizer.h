#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "gui/GUI_Exchange.h"

// The small overlay beside a modulated knob or control: one cycle of the modulating signal from
// its current point and the letters of its sources. Index = knob, or 100 + control.
class LFO_Graphic_Visualizer : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kTracePoints = 1024;

    LFO_Graphic_Visualizer(int index, GUI_Exchange* exchange);
    ~LFO_Graphic_Visualizer() override;
    void paint(juce::Graphics& g) override;

    // Point u (1..38) of the drawn cycle: the trace read linearly between its points, starting at
    // `position` and wrapping past the end.
    float trace_value(int u) const;

    std::unique_ptr<juce::DropShadowEffect> shadow;
    GUI_Exchange* exchange = nullptr;
    std::unique_ptr<float[]> trace; // 0..1
    int position = 0;
    int kind = -1;
    juce::HeapBlock<char> letters; // zero-terminated, null when none
    int index = 0;
};
