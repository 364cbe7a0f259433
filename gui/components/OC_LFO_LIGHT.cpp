/*
 * Implements a small light whose index decides what a press does: select an LFO or envelope, set a
 * parameter to a fixed position, or toggle it. Dragging and releasing an LFO or envelope light
 * posts the commands for exchanging two of them. While marked, a 10 ms timer reports the pointer
 * over this light as a drop target. The selected state and level come in through show_selected, so
 * a press does not change the light's own look.
 */
#include "gui/components/OC_LFO_LIGHT.h"

#include <cmath>

#include "gui/components/control_params.h"
#include "gui/components/control_posts.h"
#include "gui/components/control_seams.h"
#include "gui/components/paint_support.h"

OC_LFO_LIGHT::OC_LFO_LIGHT(int light, GUI_Exchange* shared, VARN_HOST_PARAM* record)
    : param(record), exchange(shared), index(light)
{
    // The index is checked before the zone table is read; an out-of-range light simply stays
    // undimmable.
    if (exchange != nullptr && index >= 0 && index < GUI_Exchange::kLights)
        dimmable = zone_is_dimmable(exchange->light_zone[index]);
    setBounds(getX(), getY(), 600, 400);
    startTimer(10);
}

OC_LFO_LIGHT::~OC_LFO_LIGHT()
{
    // Stopped first so that no tick can reach a partly destroyed light.
    stopTimer();
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

float OC_LFO_LIGHT::position_value(int light)
{
    // Two groups of five share the steps 0, 0.25, 0.5, 0.75 and 1: light 15 gives (15 - 8) % 5 =
    // 2, hence 0.5.
    if (light >= 8 && light <= 17) return static_cast<float>((light - 8) % 5) * 0.25f;
    if (light >= 18 && light <= 20) return static_cast<float>(light - 18) * 0.5f;
    // Real positions lie in 0..1, so mouseDown can use the sign to tell whether a light has one.
    return -1.0f;
}

int OC_LFO_LIGHT::drop_control(int light)
{
    if (light >= 8 && light <= 12) return 35;
    if (light >= 13 && light <= 17) return 39;
    if (light >= 18 && light <= 20) return 50;
    return -1;
}

void OC_LFO_LIGHT::show_selected(bool is_selected, float new_level)
{
    selected = is_selected;
    level = new_level;
    repaint();
}

void OC_LFO_LIGHT::mouseDown(const juce::MouseEvent& e)
{
    if (is_lfo_light())
    {
        // LFO lights send their index as it is; envelope lights 5 to 7 subtract 5 and send 0 to 2.
        post_control(*this, cmd::PressLfoLight, index, 0);
        post_control(*this, cmd::ShowLfo, 0, index);
    }
    else if (is_envelope_light())
    {
        post_control(*this, cmd::PressEnvelopeLight, index - 5, 0);
        post_control(*this, cmd::ShowEnvelope, 0, index - 5);
    }
    else if (position_value(index) >= 0.0f)
        control_params::set_in_gesture(param, position_value(index));
    else if (index == 21 || index == 22)
    {
        // Toggles from what the engine last reported, not from a drop-target mark.
        control_params::set_in_gesture(param, selected ? 0.0f : 1.0f);
        post_control(*this, index == 21 ? cmd::LegatoLight : cmd::MonoLight);
    }

    const juce::ModifierKeys& m = e.mods;
    // The press above has already been posted by now, so opening the menu also shows the LFO it
    // was opened on.
    if (!is_lfo_light() || !(m.isRightButtonDown() || (m.isCtrlDown() && m.isLeftButtonDown()))) return;
    juce::PopupMenu menu;
    menu.addItem(1001, juce::translate("Unusued Destinations Clean Up"), true, false);
    menu.addItem(1002, juce::translate("ReOrder"), true, false);
    // The menu's answer can arrive after the light is deleted; the safe pointer then reads null
    // and nothing is posted.
    juce::Component::SafePointer<OC_LFO_LIGHT> self(this);
    control_seams::show_menu(menu,
                             [self](int chosen)
                             {
                                 if (self == nullptr) return;
                                 if (chosen == 1001) post_control(*self, cmd::CleanUpSends, 0, 1000);
                                 if (chosen == 1002) post_control(*self, cmd::CleanUpAndReorderSends, 0, 1001);
                             });
}

void OC_LFO_LIGHT::mouseDrag(const juce::MouseEvent& e)
{
    // Posts again on every drag event, not just on the first one.
    if (!e.mods.isLeftButtonDown() || !(is_lfo_light() || is_envelope_light())) return;
    if (is_lfo_light())
        post_control(*this, cmd::DragLfoLight, index, index);
    else
        post_control(*this, cmd::DragEnvelopeLight, index - 5, index - 5);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void OC_LFO_LIGHT::mouseUp(const juce::MouseEvent&)
{
    // Sent on each release, even after a plain click with no drag.
    if (is_lfo_light())
        post_control(*this, cmd::ExchangeLfos);
    else if (is_envelope_light())
        post_control(*this, cmd::ExchangeEnvelopes);
    else
        return;
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void OC_LFO_LIGHT::timerCallback()
{
    if (!marked) return;
    if (control_seams::pointer_inside(*this))
    {
        // A dragged light counts only over lights of its own group: kind 8 over LFO lights, kind 9
        // over envelope lights.
        if (drag_kind == 8 && is_lfo_light())
            post_control(*this, cmd::LfoLightDragTarget, index, index);
        else if (drag_kind == 9 && is_envelope_light())
            post_control(*this, cmd::EnvelopeLightDragTarget, index - 5, index - 5);
        else if (drag_kind == 0 || drag_kind == 1)
        {
            // A send dragged over a selector light shows that LFO or envelope.
            if (is_lfo_light())
                post_control(*this, cmd::ShowLfo, 0, index);
            else if (is_envelope_light())
                post_control(*this, cmd::ShowEnvelope, 0, index - 5);
            else if (drop_control(index) >= 0)
            {
                // Kept so that the later leave message names the same control; over light 10 this
                // is 35.
                hover_control = drop_control(index);
                post_control(*this, cmd::DragEnterControl, hover_control, hover_control);
                hovered = true;
            }
        }
    }
    else if (hovered)
    {
        // Clearing hovered makes this a single message, whereas the reports above repeat on each
        // tick while the pointer stays inside.
        post_control(*this, cmd::DragLeaveControl, hover_control, hover_control);
        hovered = false;
    }
}

void OC_LFO_LIGHT::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10013_png);
    const int column = 16 * index;
    const float a = level * 5.0f;
    // Level 0.5 gives a = 2.5, so the frames at rows 32 and 48 mix evenly. From level 0.8 upward f
    // is 1 and only the last frame, at row 80, is drawn.
    const int b = static_cast<int>(std::floor(a));
    const float f = b > 3 ? 1.0f : a - static_cast<float>(b);
    const auto row = [](int frame) { return frame >= 5 ? 80 : 16 * frame; };
    if (f != 1.0f) gui_paint::blit(g, image, 0, 0, 16, 16, column, row(b));
    if (f != 0.0f)
    {
        g.setOpacity(f);
        gui_paint::blit(g, image, 0, 0, 16, 16, column, row(b + 1));
        g.setOpacity(1.0f);
    }
    // Drawn after the frames so that it dims them, but before the drop mark, which stays undimmed.
    if (dimmable && !zone_active && exchange != nullptr && exchange->option_on(GUI_Exchange::kMaskUnusedPanels))
        gui_paint::zone_veil(g, 16, 16);
    if (marked)
    {
        const juce::Colour c = drag_kind == 8 || drag_kind == 9 ? juce::Colour(0xffffc0cb) : juce::Colour(0xff87ec80);
        // The blink moves the opacity around a base of 0.15: curve values 0, 0.5 and 1 give 0.04,
        // 0.26 and 0.48.
        const float o = (2.0f * gui_paint::blink_curve(blink_phase) - 0.5f) * 2.0f * 0.11f;
        g.setColour(c.withAlpha(juce::jlimit(0.0f, 1.0f, o + 0.15f)));
        g.fillEllipse(1.5f, 1.5f, 12.0f, 12.0f);
    }
}
