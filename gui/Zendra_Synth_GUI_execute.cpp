// The editor's half of the command protocol: each engine record of a batch applied to the
// window's children, in batch order.
#include "gui/Zendra_Synth_GUI.h"

#include "engine/lfo_snapshots.h"

#include <algorithm>
#include <cmath>

#include "engine/command_codes.h"
#include "formats/bounded_text.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/ENV_SCREEN_Bar.h"
#include "gui/components/ENV_SCREEN_Draw.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/Frame_View_Animation.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/Frame_View_Background.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/MASTER_LIGHT.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "gui/components/Tube_Animation.h"
#include "gui/post_take.h"

namespace
{
// The engine's frame-background repaint that precedes a frame change; handled as 550 is.
constexpr int kFrameBackgroundRepaint = 548;
// Engine texts: value texts and names are at most 256 bytes, paths 512.
constexpr size_t kTextBytes = 256;
// Must stay equal to the size of the save_folder_path buffer, which is allocated with it.
constexpr size_t kPathBytes = 512;

void repaint_child(juce::Component* c)
{
    if (c != nullptr) c->repaint();
}

// The 27 knobs, 15 to 23 and 38 to 55, whose values the envelope drawing mirrors in knob_copy. It
// also serves as the range check for that array, as it is false for negative and too large
// numbers.
bool is_envelope_knob(int k)
{
    return (k >= 15 && k <= 23) || (k >= 38 && k <= 55);
}

// Finds a box by the slot it reports at this moment, not by its place in the array. Null when no
// box reports the slot, and callers then leave the display unchanged.
DESTINATION* box_of_slot(DESTINATION* const* boxes, int slot)
{
    for (int i = 0; i < Zendra_Synth_GUI::kDestinations; ++i)
        if (boxes[i] != nullptr && boxes[i]->send_slot() == slot) return boxes[i];
    return nullptr;
}
} // namespace

void Zendra_Synth_GUI::COMMAND_execute_GUI_POST(std::vector<COMMAND_POST*>* batch)
{
    // A walk never runs inside another: no case waits in a modal loop, and the editor's pump skips
    // its pass while `walking` is set.
    if (batch == nullptr || walking) return;
    const auto count = static_cast<int32_t>(batch->size());
    if (count <= 0) return;
    walking = true;
    // The limit is the size at the start, so records appended during the walk are left for a later
    // one. The second test stops the loop early should the batch shrink.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < batch->size(); ++i)
    {
        COMMAND_POST* post = (*batch)[static_cast<size_t>(i)];
        if (post == nullptr || !post->valid) continue;
        // Recorded before the range test below, so the record of codes also holds editor codes
        // that the executor passes over.
        executed_codes.add(post->code);
        if (post->code < cmd::ValueText || post->code > cmd::PresetSaveFailed) continue;
        // The flag is cleared only for a record that was carried out, so walking the same batch
        // again does not apply it twice. A skipped record stays valid.
        if (execute_post(*post)) post->valid = false;
    }
    walking = false;
}

// Applies one record to the children it concerns. A missing child is not a failure: the case
// leaves out that part and still returns true, and only a code without a case returns false. The
// record is not const because some cases take its text or data over.
bool Zendra_Synth_GUI::execute_post(COMMAND_POST& post)
{
    switch (post.code)
    {
    case cmd::ValueText:
        if (info_bar != nullptr)
        {
            info_bar->info_text = post_take::text(post, kTextBytes);
            info_bar->repaint();
        }
        // Each value text sets the countdown back to 200, so a new text gets its full time
        // whatever was left of the previous one.
        info_text_countdown = 200;
        return true;
    case cmd::PresetModified:
        preset_modified = post.i1 == 1;
        if (preset_chooser != nullptr)
        {
            preset_chooser->modified_mark = preset_modified;
            preset_chooser->repaint();
        }
        if (info_bar != nullptr)
        {
            info_bar->preset_modified = preset_modified;
            info_bar->repaint();
        }
        return true;
    case cmd::KnobValue:
        if (post.i1 >= 0 && post.i1 < kKnobSlots && knob_component[post.i1] != nullptr)
        {
            knob_component[post.i1]->value = post.f1;
            knob_component[post.i1]->repaint();
        }
        // Tested apart from the knob itself, so the drawing's copy is kept up to date even when
        // the window has no component for that knob.
        if (is_envelope_knob(post.i1) && env_screen != nullptr && env_screen->draw != nullptr)
        {
            env_screen->draw->knob_copy[post.i1] = post.f1;
            env_screen->draw->repaint();
        }
        return true;
    case cmd::ControlValue:
        execute_control_value(post);
        return true;
    case cmd::SendDestination:
        // The record names a send slot in index, while i1 and i2 carry its destination and active
        // state. A slot that no box shows at present is ignored.
        if (DESTINATION* box = box_of_slot(destination_box, post.index))
        {
            box->destination = post.i1;
            box->active = post.i2 == 1;
            box->repaint();
        }
        return true;
    case cmd::SendActive:
        if (DESTINATION* box = box_of_slot(destination_box, post.index))
        {
            box->active = post.i2 == 1;
            box->repaint();
        }
        return true;
    case cmd::ShownLfo:
        // Stored before the visibility call further down, which shows the send knobs and selectors
        // of the LFO held in shown_lfo and would otherwise pick the previous one.
        shown_lfo = post.i1;
        for (int c = 5; c <= 19; ++c)
            if (oc_selector[c] != nullptr)
            {
                oc_selector[c]->shown_lfo = post.i1;
                oc_selector[c]->repaint();
            }
        LFO_Set_Visible_Or_Invisible();
        for (int l = 0; l <= 4; ++l)
            repaint_child(light_component[l]);
        // The boxes only receive the new number here; this loop asks for no repaint of them.
        for (DESTINATION* box : destination_box)
            if (box != nullptr) box->shown_lfo = post.i1;
        return true;
    case cmd::LightLevel:
        if (post.i1 >= 0 && post.i1 < kSelectorLights && light_component[post.i1] != nullptr)
        {
            light_component[post.i1]->level = post.f1;
            light_component[post.i1]->repaint();
        }
        return true;
    case cmd::ShownEnvelope:
        // As with the LFO, the member is set before the visibility call that depends on it. The
        // bar and the drawing keep copies of their own and are each tested, since either can be
        // absent.
        shown_envelope = post.i1;
        if (env_screen != nullptr)
        {
            if (env_screen->bar != nullptr)
            {
                env_screen->bar->envelope = post.i1;
                env_screen->bar->repaint();
            }
            if (env_screen->draw != nullptr)
            {
                env_screen->draw->envelope = post.i1;
                env_screen->draw->repaint();
            }
        }
        ADHSR_Set_Visible_Or_Invisible();
        for (DESTINATION* box : destination_box)
            if (box != nullptr) box->shown_envelope = post.i1;
        return true;
    case cmd::LegatoMonoLights:
        repaint_child(light_component[21]);
        repaint_child(light_component[22]);
        return true;
    case cmd::ZoneState:
        execute_zone_state(post.i1, post.i2 == 1);
        return true;
    case cmd::LfoSnapshot:
        // The screen keeps the newest snapshot and frees the one it held.
        if (lfo_screen != nullptr)
        {
            if (void* snapshot = post_take::object(post))
            {
                // The old snapshot is freed only once a new one is in hand, so a record without an
                // object leaves the present one in place. From here on the screen owns the new
                // snapshot.
                post_take::object_free(cmd::LfoSnapshot, lfo_screen->lfo_data);
                auto* data = static_cast<LFO_All_Data*>(snapshot);
                lfo_screen->lfo_data = data;
                // Turns 0..1 values into list indices. The type 0.5 gives 2, while 1.0 gives 4,
                // which is one past the end and is clamped to 3. In the same way a rate of 1.0
                // gives 44 and becomes 43, and a shape of 1.0 gives 18 and becomes 17.
                lfo_screen->type_index = std::clamp(static_cast<int>(data->type * 4.0f), 0, 3);
                lfo_screen->rate_index = std::clamp(static_cast<int>(data->rate * 44.0f), 0, 43);
                lfo_screen->shape_index = std::clamp(static_cast<int>(data->shape * 18.0f), 0, 17);
            }
            lfo_screen->repaint();
        }
        return true;
    case cmd::LfoShape:
        if (lfo_screen != nullptr)
        {
            post_take::data_into(post, lfo_screen->shape, LFO_SCREEN::kShapePoints);
            lfo_screen->repaint();
        }
        // The record also decides whether the boxes showing slots 0 to 2 are visible; this happens
        // with or without an LFO screen.
        for (int slot = 0; slot <= 2; ++slot)
            if (DESTINATION* box = box_of_slot(destination_box, slot)) box->setVisible(post.i1 == 1);
        return true;
    case cmd::LfoSendDragMark:
    case cmd::EnvelopeSendDragMark:
        // Both kinds of send drag share one flag. Fresh blink tables are requested at the start
        // and at the end of a drag, as the request does not depend on i1.
        destination_drag = post.i1 == 1;
        POST(true, cmd::RequestBlinkTables, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        if (info_bar != nullptr)
        {
            info_bar->drag_hint = destination_drag;
            info_bar->repaint();
        }
        return true;
    case cmd::LightDragMark:
        // A separate flag from destination_drag, and the information bar gets no drag hint for it.
        lfo_slot_drag = post.i1 == 1;
        POST(true, cmd::RequestBlinkTables, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        return true;
    case cmd::KnobBlinkTable:
    case cmd::KnobBlink:
    case cmd::ControlBlinkTable:
    case cmd::ControlBlink:
    case cmd::LightBlinkTable:
    case cmd::LightBlink:
        execute_blink_post(post);
        return true;
    case cmd::NoKnobActivity:
        // Marked as done before the alert is raised, so the record no longer counts as pending
        // while the message is on screen. The walk clears the flag again on return, which changes
        // nothing.
        post.valid = false;
        if (services.alert)
            services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Warning"),
                           juce::translate("No knob activity ! First move a knob (or any controller), then press "
                                           "this button to store the knob movements as a LFO."));
        return true;
    case cmd::NoFreeLfo:
        // Nothing is displayed, but returning true marks the record as handled.
        return true;
    case cmd::LfoScreen:
        if (lfo_animation != nullptr)
        {
            lfo_animation->shape_index = post.i1;
            lfo_animation->rate_index = post.i2;
            lfo_animation->phase = post.f1;
            lfo_animation->speed = post.f2;
            lfo_animation->visible = post.i3 == 1;
            lfo_animation->repaint();
        }
        return true;
    case cmd::FrameView:
        execute_frame_drawing(post);
        return true;
    case cmd::FramePen:
        if (main_screen != nullptr && main_screen->frame_view_background != nullptr)
            if (Frame_View_Animation* view = main_screen->frame_view_background->frame_view.get())
            {
                view->pen_x = post.f1;
                view->pen_y = post.f2;
                view->pen_size = post.f3;
                view->pen_shown = post.i2 == 1;
                view->repaint();
            }
        return true;
    case cmd::EffectPresetsFolder:
        if (post.text != nullptr)
        {
            // The new buffer is zeroed and filled before the old one is deleted, so
            // save_folder_path never points at freed memory. A record without text keeps the
            // folder set earlier. The effect-preset menus and their save dialog read this path.
            auto* path = new char[kPathBytes]();
            post_take::text_into(post, path, kPathBytes);
            delete[] save_folder_path;
            save_folder_path = path;
        }
        return true;
    case cmd::MoviesFolder:
        if (main_screen != nullptr && main_screen->frame_draw_tools != nullptr && post.text != nullptr)
            main_screen->frame_draw_tools->movies_path = post_take::text(post, kPathBytes);
        return true;
    case cmd::OptionPathText:
        if (option_screen != nullptr)
            post_take::text_into(post, option_screen->chosen_path, sizeof(option_screen->chosen_path));
        return true;
    case cmd::PresetsFolder:
        execute_folder_listing(post);
        return true;
    case cmd::PresetListing:
        execute_preset_lists(post);
        return true;
    case cmd::PresetLoaded:
        if (preset_chooser != nullptr)
        {
            // The chooser copies the name and leaves the text in the record, because the
            // information bar takes it further down. Keep the take last, or the chooser could find
            // no text. The length is bounded to 256 bytes before the conversion.
            preset_chooser->preset_index = post.i1;
            preset_chooser->shown_preset_name =
                post.text != nullptr
                    ? juce::String::fromUTF8(post.text, static_cast<int>(bounded_text_length(post.text, kTextBytes)))
                    : juce::String();
            preset_chooser->repaint();
        }
        if (preset_screen != nullptr && preset_screen->list != nullptr)
        {
            // The list receives the same index as the chooser, so both mark the same preset.
            preset_screen->list->selected_index = post.i1;
            preset_screen->list->repaint();
        }
        if (info_bar != nullptr)
        {
            info_bar->preset_name = post_take::text(post, kTextBytes);
            info_bar->repaint();
        }
        return true;
    case kFrameBackgroundRepaint:
    case cmd::FrameBackground:
        if (main_screen != nullptr) repaint_child(main_screen->frame_view_background.get());
        return true;
    case cmd::TubeAnimation:
        if (tube_display != nullptr)
        {
            tube_display->tube_level = post.f1;
            tube_display->repaint();
            // Setting this after repaint() is harmless: JUCE only marks the area there and paints
            // later from the message loop, when both values are in place.
            tube_display->tube_active = post.i1 == 1;
        }
        return true;
    case cmd::ShownPage:
        execute_page(post.i1);
        return true;
    case cmd::EnvelopeZoom:
        if (env_screen != nullptr && env_screen->draw != nullptr)
        {
            env_screen->draw->pixels_per_second = post.f1;
            env_screen->draw->repaint();
        }
        return true;
    case cmd::NoteVelocity:
        // The envelope drawing keeps no velocity.
        return true;
    case cmd::SoundActive:
        // Only stored here; no child is repainted for it.
        trace_follow = post.i1 == 1;
        return true;
    case cmd::OptionList:
        execute_options(post);
        return true;
    case cmd::MidiLearnScreen:
        execute_midi_learn(post);
        return true;
    case cmd::ModifierDisplay:
        if (preset_screen != nullptr && preset_screen->bar != nullptr)
        {
            preset_screen->bar->button_mode = post.i1;
            preset_screen->bar->repaint();
        }
        return true;
    case cmd::LevelMeters:
        // Both lights receive the same left and right pair.
        for (MASTER_LIGHT* light : master_light)
            if (light != nullptr)
            {
                light->level_left = post.f1;
                light->level_right = post.f2;
                light->repaint();
            }
        return true;
    case cmd::StartWorker:
        execute_worker_start(post);
        return true;
    case cmd::HoldLight:
        if (hold_button != nullptr)
        {
            const bool state = post.i1 == 1;
            // Repaints only on a real change, so repeated records with the same state cost no
            // drawing.
            if (state != hold_button->hold_state)
            {
                hold_button->hold_state = state;
                hold_button->repaint();
            }
        }
        return true;
    case cmd::PresetSaveFailed:
        execute_save_failure(post);
        return true;
    default:
        // 504, 511-521, 529, 537 and 555 carry nothing for the editor.
        return false;
    }
}

// Updates three views of one drawing: the large frame view, the miniature and the tool bar. The
// miniature samples the large view's points, so those must be filled in first.
void Zendra_Synth_GUI::execute_frame_drawing(COMMAND_POST& post)
{
    Frame_View_Animation* view = nullptr;
    if (main_screen != nullptr && main_screen->frame_view_background != nullptr)
        view = main_screen->frame_view_background->frame_view.get();
    constexpr int kPoints = Frame_View_Animation::kPoints;
    if (view != nullptr)
    {
        // The step changes only together with new points, so the view never pairs old points with
        // a new step. The pen fields below are updated either way.
        if (post_take::data_into(post, view->points, kPoints)) view->point_step = post.i3;
        view->pen_tool = post.i1;
        view->pen_x = post.f1;
        view->pen_y = post.f2;
        view->pen_size = post.f3;
        view->pen_shown = post.i2 == 1;
    }
    else
        post_take::drop_data(post);
    // The miniature samples the drawing every 298 / 35 points, scaled from 148 to 35 pixels.
    if (small_preview != nullptr && view != nullptr && view->points != nullptr)
    {
        // Kept as a double so that the fraction of 298 / 35, about 8.51, adds up instead of being
        // lost: the samples fall on points 0, 8, 17, 25, 34 and so on. The modulo keeps the index
        // inside the array. A value of 74 becomes 17.5.
        double x = 0.0;
        for (float& value : small_preview->preview_points)
        {
            value = view->points[static_cast<size_t>(static_cast<int>(x) % kPoints)] * 35.0f / 148.0f;
            x += 298.0 / 35.0;
        }
        small_preview->has_points = true;
    }
    repaint_child(view);
    if (main_screen != nullptr && main_screen->frame_draw_tools != nullptr)
    {
        // The same i1 that set the view's pen tool, so the bar highlights the tool in use. It is
        // applied even without a frame view.
        main_screen->frame_draw_tools->selected_tool = post.i1;
        main_screen->frame_draw_tools->repaint();
    }
}

// Shows one page and hides the other four. The selector, the information bar and shown_page take
// the number as it came, even one outside 0 to 4.
void Zendra_Synth_GUI::execute_page(int page)
{
    if (page_selector != nullptr)
    {
        page_selector->shown_page = page;
        page_selector->repaint();
    }
    if (info_bar != nullptr)
    {
        info_bar->page = page;
        info_bar->repaint();
    }
    shown_page = page;
    // The order is the page number: 0 oscillator, 1 envelope, 2 options, 3 MIDI learn, 4 presets.
    // A new page needs its place here and a wider range test below.
    juce::Component* pages[] = {main_screen, env_screen, option_screen, midi_screen, preset_screen};
    // All are hidden first, so there are never two pages visible and the previous page need not be
    // known.
    for (juce::Component* p : pages)
        if (p != nullptr) p->setVisible(false);
    // An unknown number or a page that was not created ends here with all pages hidden.
    if (page < 0 || page > 4 || pages[page] == nullptr) return;
    pages[page]->setVisible(true);
    pages[page]->repaint();
    if (page == 4) repaint_child(preset_chooser);
}

// Puts a name that is not part of a record into the information bar. The name is copied, limited
// to 256 bytes, so the caller keeps its own text.
void Zendra_Synth_GUI::set_info_preset_name(const char* name)
{
    if (info_bar == nullptr) return;
    info_bar->preset_name = post_take::copy_text(name, kTextBytes);
    info_bar->repaint();
}
