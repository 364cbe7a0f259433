#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/GUI_Exchange.h"

// The four-way arrow pad that shifts or transposes the shown LFO; a press leaves a direction for
// the window's timer (0 none, 1 left, 2 right, 3 up, 4 down).
class C_LFO_Arrows : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit C_LFO_Arrows(GUI_Exchange* exchange);
    ~C_LFO_Arrows() override;
    // A left or right press picks the arrow by which axis the press lies further out on.
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The direction a press at (x, y) in a w x h pad picks: the centre and the diagonals count as
    // up or down.
    static int direction_at(int x, int y, int w, int h);

    juce::Image image;
    int direction = 0;
    GUI_Exchange* exchange = nullptr;
};
