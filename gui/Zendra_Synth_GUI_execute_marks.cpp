// The executor's cases that fan out over many children: control values, zone states and the
// modulation marks (blink tables, traces, letters).
#include "gui/Zendra_Synth_GUI.h"

#include <algorithm>
#include <cmath>

#include "engine/blink_tables.h"
#include "engine/command_codes.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/ENV_SCREEN_Draw.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/Frame_View_Animation.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/Frame_View_Background.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/ZONE.h"
#include "gui/post_take.h"

namespace
{
constexpr int kTracePoints = LFO_Graphic_Visualizer::kTracePoints;
constexpr size_t kLetterBytes = 256;

// Splits 0 to 1 into equal steps, with the clamp covering the top end: for 18 steps, 0.5 gives 9,
// while 1.0 gives 18 and is brought back to 17.
int index_of(float value, int steps)
{
    return std::clamp(static_cast<int>(value * static_cast<float>(steps)), 0, steps - 1);
}

// Lights first..first+count-1 off, then light first+n on and selected. The selected mark is the
// light's own, apart from the drop-target mark a drag sets and clears.
void light_one(OC_LFO_LIGHT* const* lights, int first, int count, int n)
{
    // With first 8, count 5 and n 2, lights 8 to 12 are visited and only light 10 is turned on.
    // Missing lights are skipped.
    for (int l = first; l < first + count; ++l)
        if (lights[l] != nullptr) lights[l]->show_selected(l == first + n, l == first + n ? 1.0f : 0.0f);
}

void light_switch(OC_LFO_LIGHT* light, bool on)
{
    if (light != nullptr) light->show_selected(on, on ? 1.0f : 0.0f);
}

int group_position(float v, int top, float offset)
{
    if (v >= 1.0f) return top;
    if (v <= 0.0f) return 0;
    return std::clamp(static_cast<int>(std::floor((v + offset) * static_cast<float>(top))), 0, top);
}

// Shared by the control and light refreshes. It leaves the selected state to show_selected, and it
// only clears hovered, never sets it, so a light that stops blinking cannot stay highlighted as a
// drop target.
void set_light_marks(OC_LFO_LIGHT* light, bool blinking, float level, int kind)
{
    if (light == nullptr) return;
    light->marked = blinking;
    if (!blinking) light->hovered = false;
    light->blink_phase = level;
    light->drag_kind = kind;
    light->repaint();
}
} // namespace

// Stores a control's new value in its selector, if it has one, and then updates the other widgets
// that show the same control. The switch runs whether or not a selector exists, because some
// controls are shown by lights or by the frame number.
void Zendra_Synth_GUI::execute_control_value(const COMMAND_POST& post)
{
    const int c = post.i1;
    if (c < 0 || c >= kControls) return;
    const float v = post.f1;
    if (OC_SEL* selector = oc_selector[c])
    {
        selector->value = v;
        // Each range covers five LFOs in order, so subtracting its first number gives the LFO,
        // counted from zero: control 12 is the shape of LFO 2, control 7 its mode and control 17
        // its rate.
        const bool shape = c >= 10 && c <= 14, mode = c >= 5 && c <= 9, rate = c >= 15 && c <= 19;
        if (shape) selector->shape_index = index_of(v, 18);
        if (mode) selector->mode_index = index_of(v, 4);
        if (rate) selector->rate_bucket = index_of(v, 44);
        if (shape || mode || rate) selector->repaint();
        selector->repaint();
        // The LFO screen shows one LFO at a time, so it takes the new index only when the control
        // belongs to shown_lfo. A change to another LFO stays in its selector.
        if (lfo_screen != nullptr)
        {
            if (shape && c - 10 == shown_lfo)
                lfo_screen->shape_index = std::min(selector->shape_index, 17);
            else if (mode && c - 5 == shown_lfo)
                lfo_screen->type_index = std::min(selector->mode_index, 3);
            else if (rate && c - 15 == shown_lfo)
                lfo_screen->rate_index = std::min(selector->rate_bucket, 43);
            if ((shape && c - 10 == shown_lfo) || (mode && c - 5 == shown_lfo) || (rate && c - 15 == shown_lfo))
                lfo_screen->repaint();
        }
        if (c >= 44 && c <= 46 && env_screen != nullptr && env_screen->draw != nullptr)
        {
            env_screen->draw->time_mode = static_cast<int>(v * 5.0f);
            env_screen->draw->repaint();
        }
    }
    switch (c)
    {
    case 27:
        if (frame_number != nullptr)
        {
            // The frame count travels in f2 beside the position in f1, and a count of zero is
            // shown as 1 here and in the info bar.
            const int count = static_cast<int>(post.f2);
            frame_number->frame_count = count == 0 ? 1 : count;
            frame_number->repaint();
            frame_number->frame_position = v;
            frame_number->repaint();
        }
        if (info_bar != nullptr)
        {
            info_bar->frame_position = v;
            const int count = static_cast<int>(post.f2);
            info_bar->frame_count = count <= 0 ? 1 : count;
            info_bar->repaint();
        }
        break;
    case 29:
        if (main_screen != nullptr && main_screen->frame_draw_tools != nullptr)
        {
            // The tool number comes from i3, not from the control value.
            main_screen->frame_draw_tools->selected_tool = post.i3;
            main_screen->frame_draw_tools->repaint();
        }
        break;
    case 35:
        // Lights 8 to 12 stand for the five positions of control 35: a value of 0.4 gives position
        // 2 and so turns on light 10.
        light_one(light_component, 8, 5, group_position(v, 4, 0.125f));
        break;
    case 39:
        light_one(light_component, 13, 5, group_position(v, 4, 0.125f));
        break;
    case 50:
        // Three lights need a step of one half and so an offset of 0.25: a value of 0.5 becomes
        // 0.75 * 2 = 1.5, which gives position 1 and light 19.
        light_one(light_component, 18, 3, group_position(v, 2, 0.25f));
        break;
    case 54:
        // The light numbers run opposite to the control numbers: 54 drives light 22 and 55 drives
        // light 21. A value of exactly 0.5 counts as off.
        light_switch(light_component[22], v > 0.5f);
        break;
    case 55:
        light_switch(light_component[21], v > 0.5f);
        break;
    default:
        break;
    }
}

// Passes a zone's on or off state to its own widgets, then to the lights, knobs and selectors that
// the exchange's tables assign to it. A child is found only through those tables, so its entry
// must be right for it to follow its zone.
void Zendra_Synth_GUI::execute_zone_state(int zone, bool state)
{
    if (zone < 0 || zone >= kZones) return;
    // Zone 1 is the oscillator, whose state is also kept in this class and shown by the large
    // view, the small preview and the info bar.
    if (zone == 1)
    {
        oscillator_on = state;
        if (main_screen != nullptr && main_screen->frame_view_background != nullptr &&
            main_screen->frame_view_background->frame_view != nullptr)
            main_screen->frame_view_background->frame_view->view_enabled = state;
        if (small_preview != nullptr) small_preview->preview_enabled = state;
        if (info_bar != nullptr)
        {
            info_bar->oscillator_on = state;
            info_bar->repaint();
        }
    }
    if (zone_component[zone] != nullptr)
    {
        zone_component[zone]->on = state;
        zone_component[zone]->repaint();
    }
    if (zone_switch[zone] != nullptr)
    {
        zone_switch[zone]->on = state;
        zone_switch[zone]->repaint();
    }
    for (int l = 0; l < kSelectorLights; ++l)
        if (exchange->light_zone[l] == zone && light_component[l] != nullptr)
        {
            light_component[l]->zone_active = state;
            light_component[l]->repaint();
        }
    // Only knobs 25 to 72 are searched, and only controls 5 to 49 in the next loop. A child
    // outside these ranges does not change here, whatever zone its table entry holds.
    for (int k = 25; k <= 72; ++k)
        if (exchange->knob_zone[k] == zone && knob_component[k] != nullptr)
        {
            knob_component[k]->zone_on = state;
            knob_component[k]->repaint();
        }
    for (int c = 5; c <= 49; ++c)
        if (exchange->oc_zone[c] == zone && oc_selector[c] != nullptr)
        {
            oc_selector[c]->zone_on = state;
            oc_selector[c]->repaint();
        }
    // Control 27 is shown by frame_number, so its zone entry is tested once more for that widget.
    if (exchange->oc_zone[27] == zone && frame_number != nullptr)
    {
        frame_number->section_enabled = state;
        frame_number->repaint();
    }
}

// Brings an overlay in line with one blink entry: a trace with letters, letters alone, or hidden.
// It returns true only when there is a trace and trace_follow is set, so a caller that gets true
// may read b.trace[entry]. The overlay itself may be null.
bool Zendra_Synth_GUI::apply_overlay(LFO_Graphic_Visualizer* overlay, const Blink& b, int& entry)
{
    entry = 0;
    if (b.modulated == 1 && b.trace != nullptr)
    {
        // Positions count from 1, so position 1 reads entry 0, and position 0 would give -1 and is
        // clamped to 0. The entry is worked out even without an overlay, since the caller reads
        // the trace with it.
        entry = std::clamp(static_cast<int>(b.position) - 1, 0, kTracePoints - 1);
        if (overlay != nullptr)
        {
            overlay->letters = post_take::copy_text(b.letters, kLetterBytes);
            // The buffer is allocated on first need and then reused. The copy always takes
            // kTracePoints values, so b.trace must hold at least that many.
            if (overlay->trace == nullptr) overlay->trace.reset(new float[kTracePoints]);
            std::copy(b.trace, b.trace + kTracePoints, overlay->trace.get());
            overlay->position = entry;
            overlay->kind = b.kind;
            overlay->repaint();
            overlay->setVisible(true);
        }
        return trace_follow;
    }
    if (b.modulated == 1)
    {
        // Modulation without a trace shows letters only on page 3. On other pages the overlay is
        // left as it is, neither refreshed nor hidden.
        if (shown_page == 3 && overlay != nullptr)
        {
            overlay->letters = post_take::copy_text(b.letters, kLetterBytes);
            // Dropping the old trace leaves only the letters to show; the next entry with a trace
            // allocates a new buffer.
            overlay->trace.reset();
            overlay->position = 0;
            overlay->kind = b.kind;
            overlay->repaint();
            overlay->setVisible(true);
        }
        return false;
    }
    if (overlay != nullptr) overlay->setVisible(false);
    return false;
}

void Zendra_Synth_GUI::apply_knob_blink(int k, const Blink& b)
{
    if (k < 0 || k >= kKnobSlots) return;
    KNOB* knob = knob_component[k];
    if (knob != nullptr)
    {
        knob->blinking = b.blinking == 1;
        if (!knob->blinking) knob->drop_hover = false;
        knob->blink_level = b.level;
        knob->drag_kind = b.kind;
        knob->repaint();
    }
    // The overlay is updated even when the knob is missing, so the null check comes after this
    // call.
    int entry = 0;
    const bool follow = apply_overlay(knob_overlay[k].get(), b, entry);
    if (knob == nullptr) return;
    // The flag is written on every refresh, so a knob stops showing the traced value as soon as
    // following ends. Its own value is not touched here, so nothing has to be restored.
    knob->trace_value_shown = follow;
    if (follow) knob->trace_value = std::clamp(b.trace[entry], 0.0f, 1.0f);
    knob->repaint();
}

// Applies a blink entry to whatever shows the control: its selector first, otherwise the frame
// number or a group of lights. Other controls without a selector are ignored, overlay included.
void Zendra_Synth_GUI::apply_control_blink(int c, const Blink& b)
{
    if (c < 0 || c >= kControls) return;
    if (OC_SEL* selector = oc_selector[c])
    {
        selector->modulated = b.modulated == 1;
        selector->blinking = b.blinking == 1;
        if (!selector->blinking) selector->drop_hover = false;
        selector->blink_level = b.level;
        selector->drag_kind = b.kind;
        selector->repaint();
        int entry = 0;
        if (apply_overlay(oc_overlay[c].get(), b, entry))
        {
            // The selector shows the modulated value and keeps its own for when the trace stops.
            if (!selector->trace_value_shown) selector->saved_value = selector->value;
            selector->value = std::clamp(b.trace[entry], 0.0f, 1.0f);
            selector->trace_value_shown = true;
            selector->repaint();
        }
        else if (selector->trace_value_shown)
        {
            selector->trace_value_shown = false;
            selector->value = selector->saved_value;
            selector->repaint();
        }
        return;
    }
    const bool blinking = b.blinking == 1;
    if (c == 27)
    {
        if (frame_number == nullptr) return;
        frame_number->modulated_mark = b.modulated == 1;
        frame_number->blinking_mark = blinking;
        if (!blinking) frame_number->drop_hover = false;
        frame_number->blink_level = b.level;
        frame_number->drag_kind = b.kind;
        frame_number->repaint();
    }
    else if (c == 35 || c == 39 || c == 50)
    {
        // These are the same light groups that execute_control_value uses, 8 to 12, 13 to 17 and
        // 18 to 20, and the two methods must agree on them.
        const int first = c == 35 ? 8 : (c == 39 ? 13 : 18);
        const int count = c == 50 ? 3 : 5;
        for (int l = first; l < first + count; ++l)
            set_light_marks(light_component[l], blinking, b.level, b.kind);
    }
    else
        return;
    // The result and the entry go unused here, because these widgets do not display a value taken
    // from the trace.
    int entry = 0;
    apply_overlay(oc_overlay[c].get(), b, entry);
}

void Zendra_Synth_GUI::apply_light_blink(int l, const Blink& b)
{
    if (l < 0 || l >= kSelectorLights) return;
    // Lights show marks only while a send or a light is dragged.
    const bool dragging = destination_drag || lfo_slot_drag;
    // Outside a drag the call still goes through with everything at zero, which clears marks left
    // from the last drag and also the light's hovered flag.
    set_light_marks(light_component[l], dragging && b.blinking == 1, dragging ? b.level : 0.0f, dragging ? b.kind : 0);
}

// Handles both forms of refresh: a table covering all children of one kind, or a single record for
// the child in post.index. Both are turned into a Blink, so the apply methods need not know which
// form arrived.
void Zendra_Synth_GUI::execute_blink_post(COMMAND_POST& post)
{
    // The trace and letters in this Blink are borrowed from the record, so it may be used only
    // while the record still holds them.
    const auto from_record = [&post]
    {
        Blink b;
        b.blinking = post.i1;
        b.modulated = post.i2;
        b.level = post.f1;
        b.kind = post.i3;
        b.position = post.d1;
        b.trace = post.data;
        b.letters = post.text;
        return b;
    };
    // One generic lambda serves the knob and control tables because their arrays have the same
    // names. It copies the trace and letter pointers, not their contents, so the result must not
    // outlive the table.
    const auto from_table = [](const auto& t, int i)
    {
        Blink b;
        b.blinking = t.blinking[i];
        b.modulated = t.modulated[i];
        b.level = t.level[i];
        b.kind = t.kind[i];
        b.position = t.position[i];
        b.trace = t.trace[i];
        b.letters = t.letters[i];
        return b;
    };
    switch (post.code)
    {
    case cmd::KnobBlinkTable:
    {
        // The overlays copy what they keep; the table goes back to its pool with its traces.
        post_take::Taken_Object table(post);
        if (const auto* t = table.get<KnobBlinkTable>())
            for (int k = 0; k < kKnobSlots; ++k)
                apply_knob_blink(k, from_table(*t, k));
        break;
    }
    case cmd::ControlBlinkTable:
    {
        // The braces of the case limit how long the table is held: it stays until the loop has
        // applied each entry and is let go before the switch ends.
        post_take::Taken_Object table(post);
        if (const auto* t = table.get<ControlBlinkTable>())
            for (int c = 0; c < kControls; ++c)
                apply_control_blink(c, from_table(*t, c));
        break;
    }
    case cmd::LightBlinkTable:
    {
        post_take::Taken_Object table(post);
        if (const auto* t = table.get<LightBlinkTable>())
            for (int l = 0; l < kSelectorLights; ++l)
            {
                // Position, trace and letters are not filled in, and apply_light_blink does not
                // read them.
                Blink b;
                b.blinking = t->blinking[l];
                b.modulated = t->modulated[l];
                b.level = t->level[l];
                b.kind = t->kind[l];
                apply_light_blink(l, b);
            }
        break;
    }
    case cmd::KnobBlink:
        // The index is passed on unchecked, as each apply method tests its own range and ignores a
        // number outside it.
        apply_knob_blink(post.index, from_record());
        break;
    case cmd::ControlBlink:
        apply_control_blink(post.index, from_record());
        break;
    case cmd::LightBlink:
        apply_light_blink(post.index, from_record());
        break;
    default:
        break;
    }
    // A single refresh's trace and letters were copied where they are shown; the record frees
    // them with itself.
}
