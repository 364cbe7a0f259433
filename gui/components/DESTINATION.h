#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "formats/destination_names.h"

#include <functional>

#include "engine/COMMAND_POST.h"
#include "gui/GUI_Exchange.h"

// The box naming the destination of one modulation send (boxes 21-23 the shown LFO's sends,
// 47-49 the shown envelope's). It posts drags and menu choices; the engine's answers set it.
class DESTINATION : public juce::Component, public juce::SettableTooltipClient, public POST_COMMAND
{
public:
    static constexpr int kDestinationCount = kModulationDestinationCount;

    DESTINATION(int box, GUI_Exchange* exchange);
    ~DESTINATION() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The destination menus of the LFO boxes (by the shown LFO) and of the envelope boxes (by the
    // shown envelope): item id = destination + 1. Shown without waiting; `chosen` receives the
    // destination, or -1 when the menu is dismissed.
    void RV_Function_LFO_DEST_Menu(std::function<void(int)> chosen);
    void RV_Function_ADSR_DEST_Menu(std::function<void(int)> chosen);
    // The menu tree itself: whole submenus greyed by the shown LFO (lfo_menu) or envelope.
    static juce::PopupMenu destination_menu(bool lfo_menu, int shown);

    // Name of destination d, "out" outside 0..90.
    static const char* destination_name(int d);
    bool is_lfo_box() const { return box >= 21 && box <= 23; }
    int send_slot() const { return is_lfo_box() ? box - 21 : box - 44; }

    int box = 0;
    int destination = 0;
    bool hover = false;
    bool active = false;
    juce::Image skin;
    int shown_lfo = 0;
    int shown_envelope = 0;
};
