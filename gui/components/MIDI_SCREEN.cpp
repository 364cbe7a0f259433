/*
 * Shows the help text and MIDI binding for the selected parameter and lets the mouse edit that
 * binding. paint picks its text by shown_learn_state, while mouseDown records which field was
 * pressed along with its starting value. mouseDrag then writes new values straight into the
 * exchange tables and raises edit_pending, and mouseUp ends the drag. The drag handlers do not
 * look at the learn state, only at the selection and the pressed position.
 */
#include "gui/components/MIDI_SCREEN.h"

#include <algorithm>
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
    // The limit of 16 is fixed here, so out must have room for 16 bytes whatever the value.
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
    // Indexes the table unchecked, so callers must first make sure that exchange is set and
    // selected_param is in range; paint_binding has the same precondition.
    return juce::String(exchange->param_name[selected_param]) + " Assigned to :";
}

void MIDI_SCREEN::paint_binding(juce::Graphics& g)
{
    const int controller = exchange->param_controller[selected_param];
    // The temporary string lives until the call returns, which keeps its raw pointer valid for the
    // drawing.
    RV_Print(g, header_line().toRawUTF8(), 3, 16);
    // Names exist for 0 to 129, so the two entries above the drag limit of 127 can still be shown;
    // -1 prints as NA.
    RV_Print(g, controller >= 0 && controller < 130 ? exchange->cc_name[controller] : "NA", 3, 30);
    char number[16];
    // Channels are stored from 0 and shown from 1: stored 9 reads "Channel 10".
    RV_itoa(exchange->param_channel[selected_param] + 1, number);
    RV_Print(g, (juce::String("Channel ") + juce::String(number)).toRawUTF8(), 198, 30);
    // Either range text may still be null, in which case only its label is printed.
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
    // States not listed here leave just the background, and states 2 and 3 do the same without a
    // selection.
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
            // An unbound parameter gets its own layout, since it has no channel or range to show.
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
    {
        RV_Print(g, "Mutations on LFO C D E have been generated. Release", 3, 114);
        RV_Print(g, "CTRL+SHIFT to go back to MIDI LEARN.", 3, 124);
        // The engine leaves the mutation state once either key is up without telling the page.
        const juce::ModifierKeys keys = current_modifiers ? current_modifiers() : juce::ModifierKeys();
        shift_seen = keys.isShiftDown();
        ctrl_seen = keys.isCtrlDown();
        // Takes effect at the next paint, as this one has already drawn the mutation message.
        if (!(shift_seen && ctrl_seen)) shown_learn_state = 1;
        return;
    }
    default:
        return;
    }
}

// --- mouse -----------------------------------------------------------------------------------------

void MIDI_SCREEN::mouseDown(const juce::MouseEvent& e)
{
    // Other presses return before the repaint and start no drag.
    if (!e.mods.isLeftButtonDown() || e.mods.isCtrlDown()) return;
    if (exchange != nullptr && has_selection())
    {
        const int p = selected_param;
        const int x = e.x, y = e.y;
        // Without a controller, only the controller field can be dragged; channel and range become
        // editable once a binding exists.
        const bool bound = exchange->param_controller[p] != -1;
        auto start = [y](Drag& d, float value)
        {
            d.mode = 1;
            d.start_value = value;
            d.start_y = y;
        };
        // The bands follow the text lines printed at y = 30, 44 and 58. They do not overlap, so a
        // press starts at most one drag.
        if (y >= 29 && y <= 41 && x >= 2 && x <= 192)
            start(controller_drag, static_cast<float>(exchange->param_controller[p]));
        else if (y >= 29 && y <= 41 && x >= 193 && x <= 295 && bound)
            start(channel_drag, static_cast<float>(exchange->param_channel[p]));
        else if (y >= 42 && y <= 53 && x >= 2 && x <= 295 && bound)
            start(low_drag, exchange->param_range_low[p]);
        else if (y >= 54 && y <= 67 && x >= 2 && x <= 295 && bound)
            start(high_drag, exchange->param_range_high[p]);
    }
    repaint();
}

void MIDI_SCREEN::mouseDrag(const juce::MouseEvent& e)
{
    // The selection is checked again because it can change between press and drag, and p indexes
    // the tables directly.
    if (exchange == nullptr || !has_selection()) return;
    const int p = selected_param;
    const int y = e.y;
    // Four pixels per step, moving down raises the number (arithmetic shift: floor division).
    auto stepped = [y](const Drag& d) { return static_cast<int>(d.start_value) - ((d.start_y - y) >> 2); };
    auto ranged = [y](const Drag& d)
    { return std::clamp(d.start_value + static_cast<float>(d.start_y - y) * 0.01f, 0.0f, 1.0f); };
    if (controller_drag.mode == 1)
    {
        // Each event works from the start value, so steps do not accumulate. From 10, moving down
        // 1 to 4 pixels gives 11, moving up 1 to 3 leaves 10, and moving up 4 gives 9.
        const int c = stepped(controller_drag);
        // Below 0 is "no binding"; pitch bend and channel pressure come only from learning.
        exchange->param_controller[p] = c < 0 ? -1 : std::min(c, 127);
        edit_pending = true;
        repaint();
    }
    if (channel_drag.mode == 1)
    {
        // Stored channels stay within 0..15, however far the pointer travels.
        exchange->param_channel[p] = std::clamp(stepped(channel_drag), 0, 15);
        edit_pending = true;
        repaint();
    }
    // The range texts come back with the engine's answer; no repaint here.
    if (low_drag.mode == 1)
    {
        // Here moving up raises the value, by 0.01 per pixel: 20 pixels up from 0.5 gives 0.7.
        exchange->param_range_low[p] = ranged(low_drag);
        edit_pending = true;
    }
    if (high_drag.mode == 1)
    {
        exchange->param_range_high[p] = ranged(high_drag);
        edit_pending = true;
    }
}

void MIDI_SCREEN::end_drags()
{
    // A default Drag has mode -1, which is what stops mouseDrag from writing; the other fields are
    // read only while mode is 1.
    controller_drag = Drag{};
    channel_drag = Drag{};
    low_drag = Drag{};
    high_drag = Drag{-1, 1.0f, 0};
}

void MIDI_SCREEN::mouseUp(const juce::MouseEvent&)
{
    end_drags();
}
