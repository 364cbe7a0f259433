// The editor's executor driven with hand-made engine records: what each code sets on the
// window's children, batch order, and which records it skips.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/command_codes.h"
#include "engine/option_lists.h"
#include "engine/send_folder_and_preset_list.h"
#include "gui/ProgressBarThread.h"
#include "engine/frames_analysis/import_job.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/ENV_SCREEN_Bar.h"
#include "gui/components/ENV_SCREEN_Draw.h"
#include "gui/components/FRAME_NUMBER.h"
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
#include "gui/components/MASTER_LIGHT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "gui/components/Tube_Animation.h"
#include "gui/components/ZONE.h"
#include "tests/support/EditorRecords.h"

using zendra_test::heap_text;
using zendra_test::Record_Batch;

namespace
{
// Fixture for all the tests below. The base class supplies `window` and `params`; a test fills a
// Record_Batch, passes it through the executor on its own thread and then reads the window's
// children directly, so no message loop has to run in between.
class EditorExecutor : public zendra_test::Quiet_Window_Test
{
protected:
    // The executor gets the address of the batch's vector, and the batch outlives the call. The
    // tests rely on that: after the pass they still read `valid` and `object` in the records to
    // see which ones were handled or taken over.
    void run(Record_Batch& batch) { window->COMMAND_execute_GUI_POST(&batch.posts); }
    Frame_View_Animation& frame_view() { return *window->main_screen->frame_view_background->frame_view; }
};

// Puts each kind of record into one batch, so a wrong skip would also disturb the records after
// it. By index: 0 and 1 are two values for knob 5, 2 is a stale record, 3 is null, 4 to 12 are
// codes without a handler and 13 is the repaint. The later of the two knob values has to win.
TEST_F(EditorExecutor, AppliesRecordsInBatchOrderAndSkipsWhatItDoesNotHandle)
{
    // The vector holds pointers, so references such as `first` stay good while further records are
    // added.
    Record_Batch batch;
    auto& first = batch.add(cmd::KnobValue);
    first.i1 = 5;
    first.f1 = 0.2f;
    auto& second = batch.add(cmd::KnobValue);
    second.i1 = 5;
    second.f1 = 0.7f;
    // Arrives with `valid` already false, so its 0.9 must not reach knob 6 and it must not be
    // counted among the executed codes.
    auto& stale = batch.add(cmd::KnobValue);
    stale.i1 = 6;
    stale.f1 = 0.9f;
    stale.valid = false;
    batch.posts.push_back(nullptr);
    const int skipped[] = {504, 511, 516, 521, 529, 537, 555, 500, 565}; // 562 reports a failed save
    for (int code : skipped)
        batch.add(code);
    batch.add(548); // the frame background repaint, handled as 550
    // Taken before the pass because the test assumes nothing about the knob's starting value; the
    // stale record would have changed it to 0.9.
    const float knob6_before = window->knob_component[6]->value;
    run(batch);

    EXPECT_FLOAT_EQ(window->knob_component[5]->value, 0.7f);
    EXPECT_FLOAT_EQ(window->knob_component[6]->value, knob6_before);
    // The executor clears `valid` in a record it has handled, while a record with a code it does
    // not know keeps the flag. The checks below use this to tell the two apart.
    EXPECT_FALSE(first.valid);
    EXPECT_FALSE(second.valid);
    // Starts at 4 because two knob records, the stale one and the null come first. It stops before
    // the last record, the repaint, which is handled and so must have lost its flag.
    for (size_t i = 4; i < 4 + std::size(skipped); ++i)
        EXPECT_TRUE(batch.posts[i]->valid) << batch.posts[i]->code;
    EXPECT_FALSE(batch.posts.back()->valid);
    // Every record that arrived valid is recorded, in order.
    EXPECT_EQ(window->executed_codes.in_order(0), cmd::KnobValue);
    // Two and not three: the stale knob record is left out. Code 504 is counted although nothing
    // handled it, so the list records what arrived valid, not what had an effect.
    EXPECT_EQ(window->executed_codes.count(cmd::KnobValue), 2);
    EXPECT_EQ(window->executed_codes.count(504), 1);

    // An empty batch and a null vector are both accepted, and neither may leave the walk flag set,
    // as a set flag would turn away the next pass.
    Record_Batch empty;
    window->COMMAND_execute_GUI_POST(&empty.posts);
    window->COMMAND_execute_GUI_POST(nullptr);
    EXPECT_FALSE(window->walk_in_progress());
}

// One case per code: the records made, then what the children show.
struct Code_Case
{
    // `what` names the case in failure output. `make` gets the window as well as the batch, and
    // `check` runs after the pass while the batch is still alive.
    const char* what;
    std::function<void(Zendra_Synth_GUI&, Record_Batch&)> make;
    std::function<void(Zendra_Synth_GUI&)> check;
};

// Runs the table of cases, each on a window of its own, and requires every record in a case to be
// handled. To cover a new code, add an entry; the loop at the end needs no change.
TEST_F(EditorExecutor, EachCodeSetsItsChildren)
{
    const Code_Case cases[] = {
        {"501 value text", [](auto&, auto& b) { b.add(cmd::ValueText).text = heap_text("12.5 %"); },
         [](auto& w)
         {
             EXPECT_STREQ(w.info_bar->info_text.get(), "12.5 %");
             // The check follows the pass directly with no timer tick in between, so the countdown
             // still has its full starting value.
             EXPECT_EQ(w.info_text_countdown, 200);
         }},
        {"502 modified", [](auto&, auto& b) { b.add(cmd::PresetModified).i1 = 1; },
         [](auto& w)
         {
             EXPECT_TRUE(w.preset_modified);
             EXPECT_TRUE(w.preset_chooser->modified_mark);
             EXPECT_TRUE(w.info_bar->preset_modified);
         }},
        {"503 envelope knob",
         [](auto&, auto& b)
         {
             // The envelope drawing keeps its own copy of the knob values under the same index.
             // Both have to change, or the curve would be drawn from an old value.
             auto& r = b.add(cmd::KnobValue);
             r.i1 = 44;
             r.f1 = 0.3f;
         },
         [](auto& w)
         {
             EXPECT_FLOAT_EQ(w.knob_component[44]->value, 0.3f);
             EXPECT_FLOAT_EQ(w.env_screen->draw->knob_copy[44], 0.3f);
         }},
        {"505 frame position with no frame count",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::ControlValue);
             r.i1 = 27;
             r.f1 = 0.4f;
             // A frame count of zero must come out as 1 in both displays, while the position in
             // `f1` is passed on unchanged.
             r.f2 = 0.0f;
         },
         [](auto& w)
         {
             EXPECT_EQ(w.frame_number->frame_count, 1);
             EXPECT_FLOAT_EQ(w.frame_number->frame_position, 0.4f);
             EXPECT_EQ(w.info_bar->frame_count, 1);
             EXPECT_FLOAT_EQ(w.info_bar->frame_position, 0.4f);
         }},
        {"505 draw tool",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::ControlValue);
             r.i1 = 29;
             r.i3 = 7;
         },
         [](auto& w) { EXPECT_EQ(w.main_screen->frame_draw_tools->selected_tool, 7); }},
        {"505 envelope time mode",
         [](auto&, auto& b)
         {
             // The record carries the control's value and not the mode: 0.5 has to come out as
             // time mode 2.
             auto& r = b.add(cmd::ControlValue);
             r.i1 = 45;
             r.f1 = 0.5f;
         },
         [](auto& w) { EXPECT_EQ(w.env_screen->draw->time_mode, 2); }},
        {"506 destination of send slot 4",
         [](auto&, auto& b)
         {
             // For this code `index` is the send slot, `i1` the destination and `i2` the active
             // flag.
             auto& r = b.add(cmd::SendDestination);
             r.index = 4;
             r.i1 = 33;
             r.i2 = 1;
         },
         [](auto& w)
         {
             // Goes through all the boxes, because a record for slot 4 must leave the boxes of
             // other slots at destination 0 and inactive, as they are in a new window.
             for (DESTINATION* box : w.destination_box)
             {
                 EXPECT_EQ(box->destination, box->send_slot() == 4 ? 33 : 0) << box->box;
                 EXPECT_EQ(box->active, box->send_slot() == 4) << box->box;
             }
         }},
        {"508 shown LFO", [](auto&, auto& b) { b.add(cmd::ShownLfo).i1 = 3; },
         [](auto& w)
         {
             // Each LFO has three knobs in a row, starting at three times its index. For LFO 3
             // that is 9 to 11, and the rest of 0 to 14 must be hidden.
             EXPECT_EQ(w.shown_lfo, 3);
             EXPECT_EQ(w.oc_selector[12]->shown_lfo, 3);
             for (int k = 0; k <= 14; ++k)
                 EXPECT_EQ(w.knob_component[k]->isVisible(), k >= 9 && k <= 11) << k;
             for (DESTINATION* box : w.destination_box)
                 EXPECT_EQ(box->shown_lfo, 3);
         }},
        {"509 light level",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::LightLevel);
             r.i1 = 16;
             r.f1 = 0.6f;
         },
         [](auto& w) { EXPECT_FLOAT_EQ(w.light_component[16]->level, 0.6f); }},
        {"510 shown envelope", [](auto&, auto& b) { b.add(cmd::ShownEnvelope).i1 = 2; },
         [](auto& w)
         {
             EXPECT_EQ(w.shown_envelope, 2);
             EXPECT_EQ(w.env_screen->bar->envelope, 2);
             EXPECT_EQ(w.env_screen->draw->envelope, 2);
             // Knob 50 belongs to the envelope now shown and knob 38 does not, so the pair proves
             // both the showing and the hiding.
             EXPECT_TRUE(w.knob_component[50]->isVisible());
             EXPECT_FALSE(w.knob_component[38]->isVisible());
             EXPECT_EQ(w.destination_box[0]->shown_envelope, 2);
         }},
        {"523 zone 1 on",
         [](auto&, auto& b)
         {
             // `i1` is the zone and `i2` its new state. Zone 1 also drives the oscillator flags,
             // the frame view and the small preview, so one record has to reach all of them.
             auto& r = b.add(cmd::ZoneState);
             r.i1 = 1;
             r.i2 = 1;
         },
         [](auto& w)
         {
             EXPECT_TRUE(w.oscillator_on);
             EXPECT_TRUE(w.info_bar->oscillator_on);
             EXPECT_TRUE(w.main_screen->frame_view_background->frame_view->view_enabled);
             EXPECT_TRUE(w.small_preview->preview_enabled);
             EXPECT_TRUE(w.zone_component[1]->on);
             EXPECT_TRUE(w.zone_switch[1]->on);
             EXPECT_FALSE(w.zone_component[3]->on);
             // The expected state comes from the exchange's own tables. With zone 1 alone switched
             // on, a knob or light is active exactly when its table entry is 1, and those of other
             // zones stay off.
             for (int k = 25; k <= 72; ++k)
                 EXPECT_EQ(w.knob_component[k]->zone_on, w.exchange->knob_zone[k] == 1) << k;
             for (int l = 0; l < 23; ++l)
                 EXPECT_EQ(w.light_component[l]->zone_active, w.exchange->light_zone[l] == 1) << l;
             EXPECT_TRUE(w.frame_number->section_enabled);
         }},
        {"525 shape shows the LFO boxes",
         [](auto&, auto& b)
         {
             // The shape is 1024 floats. Only the last one is set to a value other than zero, so
             // finding it again at index 1023 shows that the array arrived to its end.
             auto& r = b.add(cmd::LfoShape);
             r.data = new float[1024]();
             r.data[1023] = -0.5f;
             r.i1 = 0;
         },
         [](auto& w)
         {
             ASSERT_NE(w.lfo_screen->shape, nullptr);
             EXPECT_FLOAT_EQ(w.lfo_screen->shape[1023], -0.5f);
             // The send slot decides which boxes show: slots 0 to 2 are hidden, and those from 3
             // up are visible.
             for (DESTINATION* box : w.destination_box)
                 EXPECT_EQ(box->isVisible(), box->send_slot() > 2) << box->box;
         }},
        {"526 send drag", [](auto&, auto& b) { b.add(cmd::LfoSendDragMark).i1 = 1; },
         [](auto& w)
         {
             EXPECT_TRUE(w.destination_drag);
             EXPECT_TRUE(w.info_bar->drag_hint);
             // Comparing the whole list proves that the window posts this one request and nothing
             // else. The light drag case below expects the same request but sets a different flag.
             EXPECT_EQ(zendra_test::codes_of(zendra_test::take_posted(w)), std::vector<int>{cmd::RequestBlinkTables});
         }},
        {"528 light drag", [](auto&, auto& b) { b.add(cmd::LightDragMark).i1 = 1; },
         [](auto& w)
         {
             EXPECT_TRUE(w.lfo_slot_drag);
             EXPECT_FALSE(w.destination_drag);
             EXPECT_EQ(zendra_test::codes_of(zendra_test::take_posted(w)), std::vector<int>{cmd::RequestBlinkTables});
         }},
        {"539 LFO cursor",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::LfoScreen);
             r.i1 = 4;
             r.i2 = 20;
             r.f1 = 0.25f;
             r.f2 = 0.01f;
             r.i3 = 1;
         },
         [](auto& w)
         {
             EXPECT_EQ(w.lfo_animation->shape_index, 4);
             EXPECT_EQ(w.lfo_animation->rate_index, 20);
             EXPECT_FLOAT_EQ(w.lfo_animation->phase, 0.25f);
             EXPECT_FLOAT_EQ(w.lfo_animation->speed, 0.01f);
             EXPECT_TRUE(w.lfo_animation->visible);
         }},
        {"540 frame drawing",
         [](auto&, auto& b)
         {
             // Two runs of 149 points, each counting 0 to 148. Point 200 is therefore 200 - 149 =
             // 51, which shows that the second run arrived as well.
             auto& r = b.add(cmd::FrameView);
             r.data = new float[298];
             for (int i = 0; i < 298; ++i)
                 r.data[i] = static_cast<float>(i % 149);
             r.i1 = 3;
             r.i2 = 1;
             r.i3 = 1;
             r.f1 = 10.0f;
             r.f2 = 20.0f;
             r.f3 = 2.0f;
         },
         [](auto& w)
         {
             Frame_View_Animation& v = *w.main_screen->frame_view_background->frame_view;
             ASSERT_NE(v.points, nullptr);
             EXPECT_FLOAT_EQ(v.points[200], 51.0f);
             EXPECT_EQ(v.pen_tool, 3);
             EXPECT_TRUE(v.pen_shown);
             EXPECT_FLOAT_EQ(v.pen_y, 20.0f);
             EXPECT_EQ(w.main_screen->frame_draw_tools->selected_tool, 3);
             // Miniature value 10 samples point int(10 x 298 / 35) = 85.
             EXPECT_TRUE(w.small_preview->has_points);
             // Point 85 lies in the first run, so its value is 85. Scaled from the range 0 to 148
             // down to the miniature's 35, it becomes 85 x 35 / 148, about 20.1.
             EXPECT_NEAR(w.small_preview->preview_points[10], 85.0f * 35.0f / 148.0f, 1e-4f);
         }},
        {"542 effect-presets folder",
         [](auto&, auto& b) { b.add(cmd::EffectPresetsFolder).text = heap_text("/fx/", 512); },
         [](auto& w) { EXPECT_STREQ(w.save_folder_path, "/fx/"); }},
        {"543 movies folder", [](auto&, auto& b) { b.add(cmd::MoviesFolder).text = heap_text("/movies/", 512); },
         [](auto& w) { EXPECT_STREQ(w.main_screen->frame_draw_tools->movies_path.get(), "/movies/"); }},
        {"547 preset loaded",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::PresetLoaded);
             r.i1 = 4;
             r.text = heap_text("Glass Bells");
         },
         [](auto& w)
         {
             EXPECT_EQ(w.preset_chooser->preset_index, 4);
             EXPECT_EQ(w.preset_chooser->shown_preset_name, "Glass Bells");
             EXPECT_EQ(w.preset_screen->list->selected_index, 4);
             EXPECT_STREQ(w.info_bar->preset_name.get(), "Glass Bells");
         }},
        {"549 tube",
         [](auto&, auto& b)
         {
             auto& r = b.add(cmd::TubeAnimation);
             r.f1 = 0.8f;
             r.i1 = 1;
         },
         [](auto& w)
         {
             EXPECT_FLOAT_EQ(w.tube_display->tube_level, 0.8f);
             EXPECT_TRUE(w.tube_display->tube_active);
         }},
        {"552 553 554 558 559 561",
         [](auto&, auto& b)
         {
             // Six codes share one batch, as they set different children and cannot hide each
             // other's effect.
             b.add(cmd::EnvelopeZoom).f1 = 27.0f;
             b.add(cmd::NoteVelocity).f1 = 0.5f;
             b.add(cmd::SoundActive).i1 = 1;
             b.add(cmd::ModifierDisplay).i1 = 3;
             auto& meters = b.add(cmd::LevelMeters);
             meters.f1 = 0.25f;
             meters.f2 = 0.75f;
             b.add(cmd::HoldLight).i1 = 1;
         },
         [](auto& w)
         {
             EXPECT_FLOAT_EQ(w.env_screen->draw->pixels_per_second, 27.0f);
             EXPECT_TRUE(w.trace_follow);
             EXPECT_EQ(w.preset_screen->bar->button_mode, 3);
             for (MASTER_LIGHT* light : w.master_light)
             {
                 EXPECT_FLOAT_EQ(light->level_left, 0.25f);
                 EXPECT_FLOAT_EQ(light->level_right, 0.75f);
             }
             EXPECT_TRUE(w.hold_button->hold_state);
         }},
        {"557 MIDI learn",
         [](auto&, auto& b)
         {
             // The two pairs run in opposite order: `f1` is the upper end of the range and `f2`
             // the lower, but `text` is the label of the lower end and `object` that of the upper.
             // The channel travels as a double in `d1` and ends up as the integer 3.
             auto& r = b.add(cmd::MidiLearnScreen);
             r.i1 = 2;
             r.i2 = 17;
             r.d1 = 3.0;
             r.f1 = 0.9f;
             r.f2 = 0.1f;
             r.i3 = 74;
             r.text = heap_text("10 %");
             r.object = heap_text("90 %");
         },
         [](auto& w)
         {
             EXPECT_EQ(w.exchange->param_channel[17], 3);
             EXPECT_FLOAT_EQ(w.exchange->param_range_low[17], 0.1f);
             EXPECT_FLOAT_EQ(w.exchange->param_range_high[17], 0.9f);
             EXPECT_EQ(w.exchange->param_controller[17], 74);
             EXPECT_EQ(w.midi_screen->shown_learn_state, 2);
             EXPECT_EQ(w.midi_screen->selected_param, 17);
             EXPECT_STREQ(w.midi_screen->range_low_text.get(), "10 %");
             EXPECT_STREQ(w.midi_screen->range_high_text.get(), "90 %");
         }},
    };
    for (const Code_Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new window for each case, separate from the fixture's own. Checks such as "all other
        // boxes are 0" hold only if no earlier case has left anything behind.
        auto w = zendra_test::quiet_window(params);
        Record_Batch batch;
        c.make(*w, batch);
        w->COMMAND_execute_GUI_POST(&batch.posts);
        for (COMMAND_POST* p : batch.posts)
            EXPECT_FALSE(p->valid) << p->code;
        c.check(*w);
    }
}

// Checks how a control's value becomes an index or picks one light of a group, including the upper
// end, where 1.0 must give the last entry and not one past it.
TEST_F(EditorExecutor, ControlValuesPickIndicesAndLightGroups)
{
    const auto control = [this](int c, float v)
    {
        Record_Batch batch;
        auto& r = batch.add(cmd::ControlValue);
        r.i1 = c;
        r.f1 = v;
        run(batch);
    };
    // Shape selector of LFO C (control 12): 18 shapes; the LFO screen follows only its own LFO.
    window->lfo_screen->shape_index = 1;
    // The window does not show LFO 2 yet, so the selector moves to the last shape, 17, while the
    // LFO screen keeps the 1 set above.
    control(12, 1.0f);
    EXPECT_EQ(window->oc_selector[12]->shape_index, 17);
    EXPECT_EQ(window->lfo_screen->shape_index, 1);
    window->shown_lfo = 2;
    // With LFO 2 shown, the same control moves both, and 0.5 gives shape 9. Controls 7 and 17
    // below belong to this LFO too and set the screen's type and rate.
    control(12, 0.5f);
    EXPECT_EQ(window->oc_selector[12]->shape_index, 9);
    EXPECT_EQ(window->lfo_screen->shape_index, 9);
    control(7, 1.0f);
    EXPECT_EQ(window->oc_selector[7]->mode_index, 3);
    EXPECT_EQ(window->lfo_screen->type_index, 3);
    control(17, 0.5f);
    EXPECT_EQ(window->oc_selector[17]->rate_bucket, 22);
    EXPECT_EQ(window->lfo_screen->rate_index, 22);

    // `first` and `count` give the range of lights a control owns, and `lit` is the one that must
    // be on, or -1 when the whole group must be dark.
    struct Group
    {
        int control;
        float value;
        int first, count, lit;
    };
    // For control 35 with lights 8 to 12, 0.0 lights the first and both 0.9 and 1.0 light the
    // last. Control 54 has a single light, which is still dark at 0.5 and on at 0.6.
    const Group groups[] = {
        {35, 0.0f, 8, 5, 8},   {35, 0.5f, 8, 5, 10},  {35, 0.7f, 8, 5, 11},  {35, 0.9f, 8, 5, 12},
        {35, 1.0f, 8, 5, 12},  {39, 0.3f, 13, 5, 14}, {50, 0.5f, 18, 3, 19}, {50, 0.8f, 18, 3, 20},
        {54, 0.6f, 22, 1, 22}, {54, 0.5f, 22, 1, -1}, {55, 0.9f, 21, 1, 21},
    };
    for (const Group& g : groups)
    {
        // Half level is neither on nor off. After the record, 1.0 or 0.0 proves that a light was
        // written, and 0.5 that it was left alone.
        for (OC_LFO_LIGHT* light : window->light_component)
            light->level = 0.5f;
        control(g.control, g.value);
        for (int l = g.first; l < g.first + g.count; ++l)
            EXPECT_FLOAT_EQ(window->light_component[l]->level, l == g.lit ? 1.0f : 0.0f)
                << "control " << g.control << " value " << g.value << " light " << l;
        EXPECT_FLOAT_EQ(window->light_component[0]->level, 0.5f); // other lights untouched
    }
}

TEST_F(EditorExecutor, PageSwitchShowsOneContainer)
{
    // The array order is the page numbering, so the index is compared with the page number
    // directly.
    juce::Component* pages[] = {window->main_screen, window->env_screen, window->option_screen, window->midi_screen,
                                window->preset_screen};
    // Pages 7 and -1 have no container. The number is still stored and passed on, and all five
    // containers end up hidden.
    for (int page : {0, 1, 2, 3, 4, 7, -1})
    {
        Record_Batch batch;
        batch.add(cmd::ShownPage).i1 = page;
        run(batch);
        EXPECT_EQ(window->shown_page, page);
        EXPECT_EQ(window->page_selector->shown_page, page);
        EXPECT_EQ(window->info_bar->page, page);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(pages[p]->isVisible(), p == page) << "page " << page << " container " << p;
    }
}

// The alert is replaced by a function that runs in the middle of the walk. That makes it possible
// to try a second pass from inside the first, as may happen while a message box is open.
TEST_F(EditorExecutor, KnobRecorderWarningIsShownWithoutWaiting)
{
    int alerts = 0;
    juce::String title, message;
    Record_Batch batch, nested;
    nested.add(cmd::KnobValue).f1 = 0.9f;
    window->services.alert = [&](juce::MessageBoxIconType icon, const juce::String& t, const juce::String& m)
    {
        EXPECT_EQ(icon, juce::MessageBoxIconType::WarningIcon);
        ++alerts;
        title = t;
        message = m;
        // A pass that comes meanwhile finds the walk in progress and starts none of its own.
        EXPECT_TRUE(window->walk_in_progress());
        // This call must return without touching its record. If it ran, the nested record would
        // lose its `valid` flag, which is checked after the outer pass.
        window->COMMAND_execute_GUI_POST(&nested.posts);
    };
    batch.add(cmd::NoKnobActivity);
    batch.add(cmd::KnobValue).f1 = 0.4f; // the walk goes on past the alert
    run(batch);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(title, "Warning");
    EXPECT_TRUE(message.startsWith("No knob activity ! First move a knob"));
    // Both knob records leave `i1` at 0 and so aim at knob 0. The outer record's 0.4 must be
    // there, not the nested 0.9.
    EXPECT_FLOAT_EQ(window->knob_component[0]->value, 0.4f);
    EXPECT_TRUE(nested.posts[0]->valid);
    EXPECT_FALSE(window->walk_in_progress());
}

// Covers two sources of names: a folder path, which the window lists from disk itself, and a
// ready-made listing object. The second half shows which preset name is displayed for each kind of
// current index.
TEST_F(EditorExecutor, PresetFoldersAreListedFromDiskAndListsShowTheCurrentPreset)
{
    // This only picks an unused name. The directory comes into being with its first subfolder, as
    // createDirectory also makes missing parents.
    const juce::File presets = juce::File::createTempFile("presets");
    for (const char* folder : {"beta", "Alpha", ".hidden", "Keys 2"})
        ASSERT_TRUE(presets.getChildFile(folder).createDirectory());
    ASSERT_TRUE(presets.getChildFile("loose.zdr").create());
    // The path needs its closing slash, as the folder name is appended to it directly: the listed
    // path is expected as base + "Alpha/".
    const juce::String base = presets.getFullPathName() + "/";
    PRESET_CHOOSER& chooser = *window->preset_chooser;
    {
        Record_Batch batch;
        auto& r = batch.add(cmd::PresetsFolder);
        r.text = heap_text(base.toRawUTF8(), 512);
        r.i1 = -1;
        r.i2 = 3;
        run(batch);
    }
    // Three of the five entries count; the hidden folder and the loose file are left out. The
    // order ignores case, since a plain byte comparison would put "Keys 2" before "beta".
    EXPECT_EQ(chooser.folder_count, 3);
    EXPECT_STREQ(chooser.folder_names[0], "Alpha");
    EXPECT_STREQ(chooser.folder_names[1], "beta");
    EXPECT_STREQ(chooser.folder_names[2], "Keys 2");
    // The record's folder index of -1 ends up as the first folder, while the preset index 3 is
    // taken as it is.
    EXPECT_EQ(chooser.folder_index, 0);
    EXPECT_EQ(chooser.preset_index, 3);
    EXPECT_EQ(chooser.shown_folder_name, "Alpha");
    EXPECT_EQ(juce::String(chooser.listed_folder_path), base + "Alpha/");
    EXPECT_EQ(juce::String(window->preset_screen->list->base_path.get()), base);

    // A path that does not exist leaves the folders but still reaches the list.
    {
        Record_Batch batch;
        batch.add(cmd::PresetsFolder).text = heap_text("/nowhere/at/all/", 512);
        run(batch);
    }
    EXPECT_EQ(chooser.folder_count, 3);
    EXPECT_STREQ(window->preset_screen->list->base_path.get(), "/nowhere/at/all/");
    presets.deleteRecursively();

    struct Case
    {
        // `current` is the listing's preset index, `text` the optional name in the record, and
        // `shown` the name expected afterwards.
        int current;
        const char* text;
        const char* shown; // null: unchanged
    };
    // Index 1 lies in the list, so its entry "Bell" wins over the record's text. With -2 the name
    // comes from neither the record nor the list. With -1 the record's text is used if there is
    // one. Index 7 is past the three presets and, like -1 without text, changes nothing.
    const Case cases[] = {{1, "ignored", "Bell"},
                          {-2, nullptr, "From Host"},
                          {-1, "Engine Name", "Engine Name"},
                          {-1, nullptr, nullptr},
                          {7, nullptr, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        // Known values in both places before each pass; without them, "unchanged" could not be
        // told from a name left over by the previous case.
        chooser.shown_preset_name = "before";
        window->info_bar->preset_name.free();
        // Made on the heap because the window takes it over during the pass. Do not use `lists`
        // after run(); the record's pointer is null by then.
        auto* lists = new send_folder_and_preset_list();
        *lists->preset_names = {"Air", "Bell", "Choir"};
        *lists->folder_names = {"Pads", "Keys"};
        lists->folder_name = "Keys";
        lists->preset_count = 3;
        lists->folder_index = 1;
        lists->preset_index = c.current;
        Record_Batch batch;
        auto& r = batch.add(cmd::PresetListing);
        r.object = lists;
        if (c.text != nullptr) r.text = heap_text(c.text);
        run(batch);
        EXPECT_EQ(r.object, nullptr);
        EXPECT_EQ(chooser.preset_count, 3);
        EXPECT_EQ(chooser.folder_count, 2);
        EXPECT_STREQ(chooser.preset_names[2], "Choir");
        EXPECT_EQ(chooser.shown_folder_name, "Keys");
        EXPECT_EQ(window->preset_screen->list->preset_count, 3);
        EXPECT_STREQ(window->preset_screen->list->folder_names[1], "Keys");
        // The title is put together from the folder name and the preset count of the listing.
        EXPECT_STREQ(window->preset_screen->bar->title_text.get(), "Keys (3)");
        EXPECT_EQ(chooser.shown_preset_name, c.shown != nullptr ? c.shown : "before");
        if (c.shown != nullptr)
            EXPECT_STREQ(window->info_bar->preset_name.get(), c.shown);
        else
            EXPECT_EQ(window->info_bar->preset_name.get(), nullptr);
    }
}

// The pass must copy the options into the exchange and then give the list back to its pool. Going
// from on to off in the second round also proves that tooltips already set are removed again.
TEST_F(EditorExecutor, OptionListFillsTheMirrorAndSwitchesTooltips)
{
    // A pool with a single list: the second round's take() succeeds only if the first pass has
    // returned it.
    OptionListPool lists(1);
    std::vector<Option_type> table(512);
    table[GUI_Exchange::kShowTips].in_use = 1;
    table[GUI_Exchange::kShowTips].on = true;
    table[12].int_value = 42;
    for (bool on : {true, false})
    {
        table[GUI_Exchange::kShowTips].on = on;
        OptionList* list = lists.take();
        ASSERT_NE(list, nullptr);
        fill_option_list(*list, table.data());
        Record_Batch batch;
        auto& r = batch.add(cmd::OptionList);
        r.object = list;
        r.i1 = 77;
        run(batch);
        EXPECT_TRUE(lists.all_free());
        EXPECT_EQ(window->exchange->option[12].int_value, 42);
        EXPECT_EQ(window->exchange->option_line_count, 77);
        EXPECT_EQ(window->tooltips_on, on);
        EXPECT_EQ(window->knob_component[0]->getTooltip().isNotEmpty(), on);
    }
}

// A worker that makes one frame and finishes.
struct One_Frame_Worker : ProgressBarThread
{
    // Kept only so that the test can compare the pointer; run() never uses the job, so the test is
    // free to delete it while the thread may still be running.
    void* job = nullptr;
    void take_job(void* j) override { job = j; }
    // The flag is cleared last and with release order, so a thread that reads it as false with
    // acquire order also sees the frames and their count.
    void run() override
    {
        frames = new float[2 * 1024]();
        // A marker at the start of the second 1024 values, looked up again in the posted array.
        frames[1024] = 0.5f;
        frame_count = 1;
        started.store(false, std::memory_order_release);
    }
};

// Follows a worker through its life: a record starts it, a second record is turned away while it
// exists, and the timer collects its frames once it has ended. Two modes are run because the
// command posted after the frames depends on the mode.
TEST_F(EditorExecutor, WorkerStartsWithoutWaitingAndTheTimerCollectsIt)
{
    One_Frame_Worker* made = nullptr;
    int makes = 0;
    // The window owns the worker it gets here. `made` is a bare pointer and must not be used once
    // the timer has collected the worker.
    window->services.make_worker = [&]
    {
        ++makes;
        auto w = std::make_unique<One_Frame_Worker>();
        made = w.get();
        return w;
    };
    for (int mode : {3, 5})
    {
        SCOPED_TRACE(mode);
        // Job records are the engine's heap objects: the first goes to the worker, the window frees
        // the dropped one.
        auto* job = new Import_Job();
        Record_Batch batch;
        auto& start = batch.add(cmd::StartWorker);
        start.object = job;
        start.i1 = mode;
        // In the same batch as the first, so the worker surely still exists when this record is
        // reached. One make and an unchanged thread mode show that it had no effect.
        auto& again = batch.add(cmd::StartWorker); // dropped: a worker exists
        again.object = new Import_Job();
        again.i1 = 4;
        makes = 0;
        run(batch);
        EXPECT_EQ(makes, 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->job, job);
        delete job;
        EXPECT_EQ(made->mode, mode);
        EXPECT_EQ(window->thread_mode, mode);
        EXPECT_EQ(window->import_thread, made);
        // Both pointers are cleared, for the job passed to the worker and for the dropped one, so
        // neither can be released a second time through its record.
        EXPECT_EQ(start.object, nullptr);
        EXPECT_EQ(again.object, nullptr);
        // Without this wait the timer call below could find the worker still running and have
        // nothing to collect.
        ASSERT_TRUE(made->waitForThreadToExit(5000));

        window->timerCallback();
        const auto posted = zendra_test::take_posted(*window);
        ASSERT_GE(posted.size(), 1u);
        EXPECT_EQ(posted[0].code, cmd::ImportedFrames);
        EXPECT_EQ(posted[0].i1, 1);
        ASSERT_NE(posted[0].object, nullptr);
        EXPECT_FLOAT_EQ(static_cast<float*>(posted[0].object)[1024], 0.5f);
        // Taking the posted commands makes the test the receiver of the frame array, so it has to
        // free it.
        delete[] static_cast<float*>(posted[0].object);
        EXPECT_EQ(posted[1].code, mode == 5 ? cmd::ChoosePresetFolder : cmd::ModifierKeys);
        if (mode == 5) EXPECT_EQ(posted[1].i1, 0);
        // The slot has to be empty and the mode back at -1, or the start record of the next round
        // would be dropped.
        EXPECT_EQ(window->import_thread, nullptr);
        EXPECT_EQ(window->thread_mode, -1);
    }
}
} // namespace
