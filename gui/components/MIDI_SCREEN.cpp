#include "gui/components/MIDI_SCREEN.h"

#include <cstdio>

#include "gui/components/paint_support.h"

MIDI_SCREEN::MIDI_SCREEN(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

MIDI_SCREEN::~MIDI_SCREEN()
{
    background_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void MIDI_SCREEN::RV_itoa(int value, char* out)
{
    std::snprintf(out, 16, "%d", value);
}

void MIDI_SCREEN::RV_Print(juce::Graphics& g, const char* text, int x, int y)
{
    if (text == nullptr || text[0] == 0) return;
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(12.0f, true, 0.8f));
    g.drawText(gui_paint::latin1(text), x, y, 296, 200,
               juce::Justification::topLeft | juce::Justification::horizontallyJustified, true);
}

juce::String MIDI_SCREEN::header_line() const
{
    return juce::String(exchange->param_name[selected_param]) + " Assigned to :";
}

void MIDI_SCREEN::paint_binding(juce::Graphics& g)
{
    const int controller = exchange->param_controller[selected_param];
    RV_Print(g, header_line().toRawUTF8(), 3, 16);
    RV_Print(g, controller >= 0 && controller < 130 ? exchange->cc_name[controller] : "NA", 3, 30);
    char number[16];
    RV_itoa(exchange->param_channel[selected_param] + 1, number);
    RV_Print(g, (juce::String("Channel ") + juce::String(number)).toRawUTF8(), 198, 30);
    RV_Print(g, (juce::String("Range MIN:  ") + (range_low_text != nullptr ? range_low_text.get() : "")).toRawUTF8(), 3,
             44);
    RV_Print(g, (juce::String("Range MAX:  ") + (range_high_text != nullptr ? range_high_text.get() : "")).toRawUTF8(),
             3, 58);
}

void MIDI_SCREEN::paint(juce::Graphics& g)
{
    background_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    gui_paint::blit(g, background_image, 0, 0, getWidth(), getHeight(), 0, 79);
    if (exchange == nullptr) return;
    const bool selected = selected_param >= 0 && selected_param < GUI_Exchange::kParams;
    switch (shown_learn_state)
    {
    case 1:
        if (!selected)
        {
            RV_Print(g, "Click on any Control for MIDI LEARN (SHIFT+Click to remove)", 3, 90);
            RV_Print(g, "Please Choose an element to assign, then move a MIDI", 3, 112);
            RV_Print(g, "controller.", 3, 123);
            RV_Print(g, "or keep CTRL+SHIFT pressed and move a MIDI controller", 3, 145);
            RV_Print(g, "to generate a global Random Mutate using LFO C-D-E.", 3, 156);
        }
        else if (exchange->param_controller[selected_param] == -1)
        {
            RV_Print(g, "Please Move MIDI Controller to assign it to :", 3, 90);
            RV_Print(g, exchange->param_name[selected_param], 3, 101);
            RV_Print(g, header_line().toRawUTF8(), 3, 16);
            RV_Print(g, "You can also manually set the MIDI controller number,", 3, 123);
            RV_Print(g, "channel, and range values above.", 3, 134);
            RV_Print(g, "NA", 3, 30);
        }
        else
        {
            paint_binding(g);
            RV_Print(g, "Shift-Click on the knob/control to Remove the Current", 3, 90);
            RV_Print(g, "Assignment.", 3, 101);
        }
        return;
    case 2:
        if (!selected) return;
        paint_binding(g);
        RV_Print(g, "NOTE: Fast Method for Range Assign:", 3, 90);
        RV_Print(g, "Set the knob/control to desired minimum value, then", 3, 112);
        RV_Print(g, "Press ALT, move and release ALT on the maximum value.", 3, 123);
        RV_Print(g, "You can also manually move the ranges.", 3, 134);
        return;
    case 3:
        if (!selected) return;
        RV_Print(g, "MINIMUM RANGE STORED", 3, 114);
        RV_Print(g, "Now Set the knob/control to desired maximum value,", 3, 124);
        RV_Print(g, "then Release ALT to finish.", 3, 134);
        return;
    case 5:
        RV_Print(g, "Mutations on LFO C D E have been generated. Release", 3, 114);
        RV_Print(g, "CTRL+SHIFT to go back to MIDI LEARN.", 3, 124);
        return;
    default:
        return;
    }
}
