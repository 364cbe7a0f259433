// The window's 5 ms timer, ticked by hand: which commands each tick posts for the fixed
// refreshes and the requests children left, the rescan marker, the value-text timeout and the
// order in which competing requests are served.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/command_codes.h"
#include "gui/ProgressBarThread.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/Frame_View_Animation.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/Frame_View_Background.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "gui/components/TQ_Button.h"
#include "tests/support/EditorRecords.h"

using zendra_test::codes_of;
using zendra_test::heap_text;
using zendra_test::Posted;
using zendra_test::Record_Batch;

namespace
{
// Every test follows one path: it leaves a flag or value on the window or one of its children,
// runs the timer callback, then drains the posted commands and compares codes, fields and what was
// cleared. These five codes come with each tick in this order, so the fixture's helper filters
// them out and a test sees only the posts its own request caused. Dialogs, pointer, file deletion
// and menus go through the window's replaceable services, which lets a test record a call or hold
// back its answer. State carries over between ticks, so the number and order of ticks are part of
// each check.
const std::vector<int> kFixed = {cmd::ModifierKeys, cmd::RequestLevelMeters, cmd::RequestTubeAnimation,
                                 cmd::RefreshFrameView, cmd::LightsAndLfoScreen};

// Gives each test a fresh window and the helper that separates a request's posts from the routine
// ones. Tests that check the fixed posts themselves call the timer directly instead.
class EditorTimer : public zendra_test::Quiet_Window_Test
{
protected:
    // One tick; the posts besides the five fixed ones.
    std::vector<Posted> tick()
    {
        // Draining right after the callback keeps one tick's posts from being counted with the
        // next tick's.
        window->timerCallback();
        std::vector<Posted> all = zendra_test::take_posted(*window);
        std::vector<Posted> extra;
        size_t fixed = 0;
        // Matches the fixed codes as an ordered subsequence: the counter moves on only when the
        // next expected code turns up. A fixed code seen a second time is therefore returned as an
        // extra post, and extras may stand before, between or after the fixed ones.
        for (const Posted& p : all)
            if (fixed < kFixed.size() && p.code == kFixed[fixed])
                ++fixed;
            else
                extra.push_back(p);
        // A missing refresh, or one out of order, leaves the counter below five and fails here, in
        // whichever test ticked.
        EXPECT_EQ(fixed, kFixed.size());
        return extra;
    }
    Frame_View_Animation& frame_view() { return *window->main_screen->frame_view_background->frame_view; }
    Frame_Draw_Tools& tools() { return *window->main_screen->frame_draw_tools; }
};

TEST_F(EditorTimer, EveryTickPostsTheFixedRefreshesWithTheModifierKeys)
{
    // Alt and shift are down and the third key is up, so the first post must carry 1, 0, 1. A
    // mixed pattern shows that the middle field is not simply copied from its neighbours.
    window->services.modifier_keys = []
    { return juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier); };
    window->timerCallback();
    std::vector<Posted> posted = zendra_test::take_posted(*window);
    EXPECT_EQ(codes_of(posted), kFixed);
    EXPECT_EQ(posted[0].i1, 1);
    EXPECT_EQ(posted[0].i2, 0);
    EXPECT_EQ(posted[0].i3, 1);

    // Page 2 adds one refresh after the five, and the vectors are compared whole, so its place at
    // the end is checked too.
    window->shown_page = 2;
    window->timerCallback();
    std::vector<int> expected = kFixed;
    expected.push_back(cmd::RefreshLetters);
    EXPECT_EQ(codes_of(zendra_test::take_posted(*window)), expected);
}

// A child's pending request, what the tick posts for it, and the field left cleared.
struct Request_Case
{
    // Named in the failure trace, since all the cases run through the same loop.
    const char* what;
    // Runs on a window made for this case alone, before its single tick.
    std::function<void(Zendra_Synth_GUI&)> leave;
    // Fields left out at the end of a row take their defaults and are still compared, so a row
    // with just a code also demands index 0, zero values and empty text. An empty list means the
    // request must be swallowed without a post.
    std::vector<Posted> expected; // code, index, i1, i2, i3, d1, f1, f2, text
    // Called after the tick on the same window. A request that stayed set would be posted again on
    // the next tick.
    std::function<bool(Zendra_Synth_GUI&)> cleared;
};

TEST_F(EditorTimer, PendingRequestsBecomeCommands)
{
    // Takes the window as an argument because each case has its own. The spelled-out reference
    // return matters: plain deduction would try to copy the component.
    const auto view = [](Zendra_Synth_GUI& w) -> Frame_View_Animation&
    { return *w.main_screen->frame_view_background->frame_view; };
    // Builds the setup step for one action number. The number is captured by value because the
    // returned function runs long after this call has ended.
    const auto tool = [](int a)
    { return [a](Zendra_Synth_GUI& w) { w.main_screen->frame_draw_tools->pending_action = a; }; };
    // The idle value is -1, not 0, and unknown action numbers must come back to it as well.
    const auto tool_cleared = [](Zendra_Synth_GUI& w) { return w.main_screen->frame_draw_tools->pending_action == -1; };
    const Request_Case cases[] = {
        {"frame view press and move",
         [&](auto& w)
         {
             // Press and move are pending together: the press must be posted first, and both posts
             // carry the same position, with shift as 1 in i3.
             view(w).mouse_event = view(w).left_down = view(w).mouse_moved = view(w).shift_held = true;
             view(w).mouse_x = 10;
             view(w).mouse_y = 20;
         },
         {{cmd::FrameViewLeftDown, 0, 10, 20, 1}, {cmd::FrameViewMove, 0, 10, 20, 1}},
         [&](auto& w) { return !view(w).mouse_event && !view(w).left_down && !view(w).mouse_moved; }},
        {"step editor drag",
         [](auto& w)
         {
             // The child names the command itself through its mouse code. The position is posted 2
             // higher on each axis: 5, 7 becomes 7, 9.
             w.lfo_animation->mouse_pending = true;
             w.lfo_animation->mouse_code = cmd::StepEditorDrag;
             w.lfo_animation->mouse_x = 5;
             w.lfo_animation->mouse_y = 7;
         },
         {{cmd::StepEditorDrag, 0, 7, 9}},
         [](auto& w) { return !w.lfo_animation->mouse_pending; }},
        {"hold",
         [](auto& w)
         {
             // The click flag triggers the post and the state travels in i1. Only the click flag
             // is consumed.
             w.hold_button->hold_clicked = true;
             w.hold_button->hold_state = true;
         },
         {{cmd::Hold, 0, 1}},
         [](auto& w) { return !w.hold_button->hold_clicked; }},
        {"frame slider",
         [](auto& w)
         {
             // The slider acts as knob 28, so that number stands in both index and i1, with the
             // value in f1.
             w.info_bar->slider_moved = true;
             w.info_bar->slider_value = 0.25f;
         },
         {{cmd::KnobDrag, 28, 28, 0, 0, 0.0, 0.25f}},
         [](auto& w) { return !w.info_bar->slider_moved; }},
        {"frame slider without a value",
         [](auto& w)
         {
             // A value of -1 means there is nothing to send. The moved flag is still cleared, or
             // the same empty request would return on every tick.
             w.info_bar->slider_moved = true;
             w.info_bar->slider_value = -1.0f;
         },
         {},
         [](auto& w) { return !w.info_bar->slider_moved; }},
        {"arrow up",
         [](auto& w) { w.arrow_pad->direction = 3; },
         {{cmd::StepArrowUp}},
         [](auto& w) { return w.arrow_pad->direction == 0; }},
        {"arrow out of range",
         [](auto& w) { w.arrow_pad->direction = 5; },
         {},
         [](auto& w) { return w.arrow_pad->direction == 0; }},
        {"page",
         [](auto& w) { w.page_selector->requested_page = 2; },
         {{cmd::ChangePage, 0, 2}},
         [](auto& w) { return w.page_selector->requested_page == -1; }},
        {"folder changed in the chooser",
         [](auto& w)
         {
             // The chosen folder's index travels in i1, while the index field stays 0.
             w.preset_chooser->folder_changed = true;
             w.preset_chooser->folder_index = 3;
         },
         {{cmd::ChoosePresetFolder, 0, 3}},
         [](auto& w) { return !w.preset_chooser->folder_changed; }},
        {"MIDI-learn range drag",
         [](auto& w)
         {
             // The edit is gathered from the shared tables at the selected parameter: i2 is the
             // parameter 7, i3 its controller 11, d1 its channel 2, and f1 and f2 the low and high
             // ends of the range. With a drag of mode 1, i1 arrives as 1.
             w.midi_screen->edit_pending = true;
             w.midi_screen->selected_param = 7;
             w.midi_screen->low_drag.mode = 1;
             w.exchange->param_channel[7] = 2;
             w.exchange->param_range_low[7] = 0.125f;
             w.exchange->param_range_high[7] = 0.75f;
             w.exchange->param_controller[7] = 11;
         },
         {{cmd::MidiLearnEdit, 0, 1, 7, 11, 2.0, 0.125f, 0.75f}},
         [](auto& w) { return !w.midi_screen->edit_pending; }},
        {"MIDI-learn edit without a parameter",
         [](auto& w)
         {
             // With -1 selected there is no table entry to read, so the edit is dropped and its
             // flag cleared.
             w.midi_screen->edit_pending = true;
             w.midi_screen->selected_param = -1;
         },
         {},
         [](auto& w) { return !w.midi_screen->edit_pending; }},
        {"drags",
         [](auto& w)
         {
             // With both drags on, one tick posts the two blink commands in this order.
             w.destination_drag = true;
             w.lfo_slot_drag = true;
         },
         {{cmd::RequestBlinkTables}, {cmd::BlinkDraggedLights}},
         [](auto& w) { return w.destination_drag; }}, // a drag state stays until the engine ends it
        {"draw tool",
         [](auto& w)
         {
             // Action 1 sends the draw size as control 29, again with the number in both index and
             // i1.
             w.main_screen->frame_draw_tools->pending_action = 1;
             w.main_screen->frame_draw_tools->draw_size_value = 0.35f;
         },
         {{cmd::SetControl, 29, 29, 0, 0, 0.0, 0.35f}},
         tool_cleared},
        {"frame operation", tool(105), {{cmd::FrameOperation, 5}}, tool_cleared},
        {"movie file",
         [](auto& w)
         {
             // From 1000 up the action holds a movie's index: 1003 gives 3. The path is read from
             // the tool's own buffer at the tick. Frame operations count from 100 in the same way,
             // so 105 gives 5.
             w.main_screen->frame_draw_tools->pending_action = 1003;
             std::strcpy(w.main_screen->frame_draw_tools->movie_path, "/movies/Spin.zmv");
         },
         {{cmd::OpenMovie, 3, 0, 0, 0, 0.0, 0.0f, 0.0f, "/movies/Spin.zmv"}},
         tool_cleared},
        {"no tool action", tool(304), {}, tool_cleared},
        {"tool action below the operations", tool(50), {}, tool_cleared},
        {"negative tool action", tool(-7), {}, tool_cleared},
    };
    for (const Request_Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new window for each case keeps one request from leaking into the next.
        auto w = zendra_test::quiet_window(params);
        c.leave(*w);
        // The tick helper works on the fixture's window, so the case's window takes that place for
        // one tick. Swapping back before the assertions means an early return leaves the fixture
        // with its own window, and the cleared check still has the case's.
        window.swap(w);
        const std::vector<Posted> got = tick();
        window.swap(w);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            const Posted &g = got[i], &x = c.expected[i];
            EXPECT_EQ(g.code, x.code);
            EXPECT_EQ(g.index, x.index);
            EXPECT_EQ(g.i1, x.i1);
            EXPECT_EQ(g.i2, x.i2);
            EXPECT_EQ(g.i3, x.i3);
            EXPECT_DOUBLE_EQ(g.d1, x.d1);
            EXPECT_FLOAT_EQ(g.f1, x.f1);
            EXPECT_FLOAT_EQ(g.f2, x.f2);
            EXPECT_EQ(g.text, x.text);
        }
        EXPECT_TRUE(c.cleared(*w));
    }
}

TEST_F(EditorTimer, MovieStepsReuseTheLastToolIndex)
{
    // Action 105 leaves 5 as the remembered index, which the movie steps below have no number of
    // their own to replace.
    tools().pending_action = 105;
    EXPECT_EQ(tick()[0].index, 5);
    for (int step = 0; step < 4; ++step)
    {
        // Actions 300 to 303 map onto four consecutive command codes starting at the random one,
        // so reordering those codes would break this mapping.
        tools().pending_action = 300 + step;
        const std::vector<Posted> got = tick();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, cmd::RandomMovie + step);
        EXPECT_EQ(got[0].index, 5);
        EXPECT_TRUE(got[0].text.empty());
    }
    // An import asks for a file; the command comes when one is chosen.
    std::function<void(const juce::String&)> chosen;
    // The stub keeps the callback instead of calling it, so the test decides when the file is
    // picked.
    window->services.choose_sound_file = [&](std::function<void(const juce::String&)> c) { chosen = c; };
    // Imports count from 200, so 202 means index 2.
    tools().pending_action = 202;
    EXPECT_TRUE(tick().empty());
    // Calling an empty std::function throws, so the test stops here if the chooser was never
    // opened.
    ASSERT_TRUE(chosen);
    chosen("/sounds/Choir.wav");
    // Drained without a tick: the callback posts the command itself, and another tick would mix in
    // the five fixed posts.
    const std::vector<Posted> late = zendra_test::take_posted(*window);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].code, cmd::ImportSoundFile);
    EXPECT_EQ(late[0].index, 2);
    EXPECT_EQ(late[0].text, "/sounds/Choir.wav");
    // The import also replaces the remembered index, 5 until now, so a following movie step would
    // carry 2.
    EXPECT_EQ(window->last_tool_index, 2);
}

TEST_F(EditorTimer, RescanMarkerIsLookedForEvery77TicksAndAnsweredOnlyWhenDeleted)
{
    // This only picks an unused name in the temp folder; the next line makes it a directory.
    const juce::File music = juce::File::createTempFile("music");
    ASSERT_TRUE(music.createDirectory());
    const juce::File marker = music.getChildFile("ZendraSynth Arvend Data").getChildFile("needfolderrefresh.txt");
    // Creating the file also creates the missing data folder above it.
    ASSERT_TRUE(marker.create());
    window->services.music_folder = [music] { return music; };
    // Deletes for real at first, so the marker's disappearance can be checked on disk.
    window->services.delete_file = [](const juce::File& f) { return f.deleteFile(); };
    // Runs one tick and returns how many rescans it posted, so a doubled post would show as 2.
    const auto rescans = [this]
    {
        int n = 0;
        for (const Posted& p : tick())
            n += p.code == cmd::RescanPresets;
        return n;
    };

    EXPECT_EQ(rescans(), 1); // the first tick looks
    EXPECT_FALSE(marker.exists());
    ASSERT_TRUE(marker.create());
    // The new marker lies there from the first of these ticks but must not be noticed before the
    // period is over. At 5 ms a tick, 77 ticks are about 385 ms.
    for (int t = 2; t <= 77; ++t)
        ASSERT_EQ(rescans(), 0) << "tick " << t;
    EXPECT_EQ(rescans(), 1); // the 78th: 77 ticks after the first
    EXPECT_FALSE(marker.exists());

    // A marker that cannot be deleted asks for nothing.
    ASSERT_TRUE(marker.create());
    // Three full periods include three looks, each finding the marker and failing to delete it.
    // Posting anyway would start a rescan at every look.
    window->services.delete_file = [](const juce::File&) { return false; };
    for (int t = 0; t < 77 * 3; ++t)
        ASSERT_EQ(rescans(), 0);
    EXPECT_TRUE(marker.exists());
    // A folder of that name is no marker.
    window->services.delete_file = [](const juce::File& f) { return f.deleteFile(); };
    // The file has to go before a folder can take its name. Deletion works again by now, so the
    // silence that follows must come from the marker being a folder.
    ASSERT_TRUE(marker.deleteFile());
    ASSERT_TRUE(marker.createDirectory());
    // Any 77 ticks in a row include exactly one look, wherever the counter stands.
    for (int t = 0; t < 77; ++t)
        ASSERT_EQ(rescans(), 0);
    music.deleteRecursively();
}

TEST_F(EditorTimer, ValueTextIsBlankedOnThe201stTickAndCountersStayBounded)
{
    // Sends the text as a posted command, because it is the handling of that command that starts
    // the count.
    const auto value_text = [this](const char* s)
    {
        Record_Batch batch;
        batch.add(cmd::ValueText).text = heap_text(s);
        window->COMMAND_execute_GUI_POST(&batch.posts);
    };
    value_text("0.50");
    for (int t = 1; t <= 150; ++t)
        tick();
    // 150 ticks are already used up. Without a restart the new text would vanish on its 51st tick,
    // as 150 + 51 = 201.
    value_text("0.75"); // restarts the count
    // The text must survive 200 ticks, one second at 5 ms each.
    for (int t = 1; t <= 200; ++t)
        tick();
    ASSERT_NE(window->info_bar->info_text.get(), nullptr);
    EXPECT_STREQ(window->info_bar->info_text.get(), "0.75");
    tick();
    // Blanked means a null pointer, not an empty string, so a reader of this field has to test for
    // null.
    EXPECT_EQ(window->info_bar->info_text.get(), nullptr);

    // Long after, neither count has run away.
    for (int t = 0; t < 5000; ++t)
    {
        // Posts are freed on every pass, or thousands would pile up in the queue.
        window->timerCallback();
        delete_all_command_posts(*window->posts);
        // The countdown rests at -1 once the text is gone. If it went on falling it would in time
        // overflow.
        ASSERT_GE(window->info_text_countdown, -1);
        // The counter wraps within one marker period; 5000 ticks take it round about 64 times.
        ASSERT_GE(window->tick_counter, 0);
        ASSERT_LT(window->tick_counter, Zendra_Synth_GUI::kMarkerCheckTicks);
    }
}

TEST_F(EditorTimer, OneRootButtonPerTickAndPresetRequestsWaitTheirTurn)
{
    // All the stubs write to one list, so the order across different services can be checked, not
    // just each call.
    std::vector<juce::String> served;
    Gui_Services& s = window->services;
    s.effect_preset_menu = [&](int kind) { served.push_back("menu " + juce::String(kind)); };
    s.folder_up = [&] { served.push_back("folder up"); };
    s.save_preset = [&] { served.push_back("save"); };
    s.old_preset_warning = [&](const juce::String& path) { served.push_back("warning " + path); };

    // Four requests are pending at once: two root buttons, a bar code and a preset load. The ticks
    // below serve them one at a time in that order.
    window->overlay_button[0]->clicked = true;
    window->overlay_button[3]->clicked = true;
    window->preset_screen->bar->code_pending = true;
    window->preset_screen->bar->pending_code = 626;
    window->preset_screen->list->load_requested = true;
    window->preset_screen->list->selected_index = 6;
    window->preset_screen->list->load_path = "/presets/Pads/Glass.zdr";

    // The lowest button wins and ends the serving for this tick; the other three requests stay as
    // they were.
    EXPECT_EQ(codes_of(tick()), std::vector<int>{cmd::RecordToFreeLfo});
    EXPECT_TRUE(window->overlay_button[3]->clicked);
    EXPECT_TRUE(served.empty());

    // Button 3 opens menu 2 through a service, so no command is posted.
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(served, std::vector<juce::String>{"menu 2"});
    EXPECT_TRUE(window->preset_screen->bar->code_pending); // the bar's click was not lost

    // With no button waiting, the bar's code 626 is served and moves one folder up, while the load
    // still waits behind it.
    tick();
    EXPECT_EQ(served.back(), "folder up");
    EXPECT_TRUE(window->preset_screen->list->load_requested);

    // The load posts the list index and the path, and the same path goes to the warning service.
    const std::vector<Posted> load = tick();
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].code, cmd::LoadPreset);
    EXPECT_EQ(load[0].i1, 6);
    EXPECT_EQ(load[0].text, "/presets/Pads/Glass.zdr");
    EXPECT_EQ(served.back(), "warning /presets/Pads/Glass.zdr");

    // The delay menu waits for the effect-presets folder; the click is consumed all the same.
    window->overlay_button[2]->clicked = true;
    // The save is asked for together with the button, which uses up the first tick even though no
    // menu opens. The save is therefore served on the second.
    window->preset_chooser->save_requested = true;
    tick();
    EXPECT_FALSE(window->overlay_button[2]->clicked);
    EXPECT_EQ(served.back(), "warning /presets/Pads/Glass.zdr");
    tick();
    EXPECT_EQ(served.back(), "save");
}

TEST_F(EditorTimer, FinishedWorkerIsCollectedOnce)
{
    for (int mode : {3, 5})
    {
        SCOPED_TRACE(mode);
        // The thread is never really started; its flag is set by hand, so the moment it finishes
        // is under the test's control. The window takes the pointer over and the test does not
        // delete it.
        auto* worker = new ProgressBarThread();
        // Zero-filled by the trailing parentheses. Ownership goes from the worker to the posted
        // command and from there to whoever receives it.
        worker->frames = new float[1024 * 3]();
        worker->frame_count = 2;
        worker->started = true;
        window->import_thread = worker;
        // The mode decides what follows the frames: 5 adds a folder command, 3 does not.
        window->thread_mode = mode;
        EXPECT_TRUE(tick().empty()); // still running
        // Dropping this flag is the only sign of completion the timer gets here.
        worker->started = false;
        const std::vector<Posted> got = tick();
        ASSERT_EQ(got.size(), mode == 5 ? 2u : 1u);
        EXPECT_EQ(got[0].code, cmd::ImportedFrames);
        EXPECT_EQ(got[0].i1, 2);
        EXPECT_NE(got[0].object, nullptr);
        // The test receives the command in the engine's place, so it frees the buffer. The cast is
        // needed because the array must be deleted as the float array it was allocated as.
        delete[] static_cast<float*>(got[0].object);
        if (mode == 5) EXPECT_EQ(got[1].code, cmd::ChoosePresetFolder);
        // Pointer and mode are both reset, so the tick below finds nothing to collect and cannot
        // post the same frames twice.
        EXPECT_EQ(window->import_thread, nullptr);
        EXPECT_EQ(window->thread_mode, -1);
        EXPECT_TRUE(tick().empty());
    }
}

TEST_F(EditorTimer, SmallPreviewShowsOffTheFramePageWhileSoundAndOsc1Are)
{
    struct Case
    {
        int page;
        bool follow, osc, visible;
    };
    // The first row meets all three conditions and each later row breaks exactly one: page 0,
    // follow off, oscillator off. Because the preview starts out shown, the second row also proves
    // that a tick hides it again.
    const Case cases[] = {
        {1, true, true, true}, {0, true, true, false}, {2, false, true, false}, {3, true, false, false}};
    for (const Case& c : cases)
    {
        window->shown_page = c.page;
        window->trace_follow = c.follow;
        window->oscillator_on = c.osc;
        // The result is dropped on purpose, as page 2 adds its own refresh to the extra posts.
        tick();
        EXPECT_EQ(window->small_preview->isVisible(), c.visible) << c.page << c.follow << c.osc;
    }
}
} // namespace
