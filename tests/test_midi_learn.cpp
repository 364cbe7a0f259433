// MIDI learn end to end: the MIDI-learn page's selection and edits, the engine's learn states and
// the controller arriving through the processor's MIDI, the binding kept in host state, and the
// page's own drawing and dragging.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/KNOB.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/ProcessorHarness.h"

namespace
{
using namespace zendra_test;

// The same control has two numbers here: 58 is its index among the knobs (the window's knob
// components and the engine's knob mirror), 89 its index in the per-parameter tables that hold
// controller, channel and range. Swapping them addresses a different control.
constexpr int kCutoffKnob = 58;
constexpr int kCutoffParam = 89;

// Runs a real processor with its real editor, so a test can act on the window or on the incoming
// MIDI and then look at the engine's tables. Nothing runs by itself: the test ticks the timers and
// renders the blocks by hand, in the order it needs.
class MidiLearnThroughEditor : public ::testing::Test
{
protected:
    // Declared first so that JUCE is up before the harness and the editor are built, and is shut
    // down after both are gone.
    juce::ScopedJuceInitialiser_GUI gui_init;
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;
    Scripted_Seams seams;

    void SetUp() override
    {
        // A failed cast leaves the pointer null, which the next check turns into a test failure.
        // On success the fixture owns the editor.
        editor.reset(dynamic_cast<ZendraSynthAudioProcessorEditor*>(h.processor().createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        // The editor needs several ticks before it has sent its state. The limit of 50 makes an
        // exchange that never completes fail at the assertion below instead of hanging the test.
        for (int tick = 0; tick < 50 && !editor->engine_state_sent(); ++tick)
            editor->timerCallback();
        ASSERT_TRUE(editor->engine_state_sent());
        // The window now reads its modifier keys from the fixture, so assigning `keys` acts as
        // pressing or releasing them. The change reaches the engine with the next exchange().
        window().services.modifier_keys = [this] { return keys; };
        exchange();
    }
    void TearDown() override { editor.reset(); }
    Zendra_Synth_GUI& window() { return *editor->root(); }
    // One tick of the window's timer, the pump into the engine, a block, and the pass back.
    void exchange()
    {
        window().timerCallback();
        editor->timerCallback();
        h.run(128);
        editor->timerCallback();
    }
    juce::ModifierKeys keys;
    // Press and release fall on the same point with no drag between them, so the click can select
    // the knob without turning it.
    void press_knob(int k)
    {
        KNOB& knob = *window().knob_component[k];
        knob.mouseDown(mouse_at(knob, 10, 10, kLeft));
        knob.mouseUp(mouse_at(knob, 10, 10, kLeft));
    }
    // The cutoff after one block carrying CC 74 at `value`, and the block that takes the host's
    // change into the engine.
    float cutoff_after_cc(int value)
    {
        h.controller(74, value);
        h.run(128);
        h.run(128);
        return e.host_mirror.knob_value[kCutoffKnob];
    }
};

// The learn states met on the way: 1 on entering the page, 2 once a controller has bound the
// selection, 3 while ALT is held for the range capture, then 1 again. The steps depend on each
// other, since each one works on the binding or range left by the one before.
TEST_F(MidiLearnThroughEditor, LearntControllerDrivesTheCutoffWithinItsRangeAndSurvivesHostState)
{
    MIDI_SCREEN& page = *window().midi_screen;
    // The selector just holds the request. The exchange carries it to the engine, whose answer
    // then makes the page visible.
    window().page_selector->requested_page = 3;
    exchange();
    EXPECT_EQ(e.command_core.current_page, 3);
    EXPECT_EQ(e.notes.learn_state, 1);
    // -1 means that no parameter is selected, so an arriving controller would have nothing to bind
    // to yet.
    EXPECT_EQ(e.notes.learn_param, -1);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.shown_learn_state, 1);

    press_knob(kCutoffKnob);
    exchange();
    ASSERT_EQ(e.notes.learn_param, kCutoffParam);
    EXPECT_EQ(e.notes.learn_state, 1);
    EXPECT_EQ(page.selected_param, kCutoffParam);

    // The controller arrives through the processor's MIDI and binds the selection.
    h.controller(74, 100);
    // Channels are stored from zero, so the 0 expected below is the first MIDI channel.
    h.run(128);
    EXPECT_EQ(e.notes.learn_state, 2);
    EXPECT_EQ(e.notes.param_controller[kCutoffParam], 74);
    EXPECT_EQ(e.notes.param_channel[kCutoffParam], 0);
    // What the block posted leaves with the next one.
    h.run(128);
    editor->timerCallback();
    EXPECT_EQ(page.shown_learn_state, 2);
    EXPECT_EQ(window().exchange->param_controller[kCutoffParam], 74);

    // Range capture: ALT down at 0.1, the knob moved to 0.9, ALT up.
    h.set_knob(kCutoffKnob, 0.1f);
    // The block brings the 0.1 into the engine before ALT goes down. The capture reads the knob at
    // the moment of the press, so without this block it would take the older value as the low end.
    h.run(128);
    keys = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    exchange();
    EXPECT_EQ(e.notes.learn_state, 3);
    h.set_knob(kCutoffKnob, 0.9f);
    // The same order applies at the release: 0.9 has to be in the engine before the keys change,
    // because the release fixes the high end.
    h.run(128);
    keys = juce::ModifierKeys();
    exchange();
    EXPECT_EQ(e.notes.learn_state, 1);
    EXPECT_FLOAT_EQ(e.notes.param_range_low[kCutoffParam], 0.1f);
    EXPECT_FLOAT_EQ(e.notes.param_range_high[kCutoffParam], 0.9f);

    // The page narrows the range: the low end up 10 px (+0.1), the high end down 20 px (-0.2).
    auto drag = [&](int y0, int y1)
    {
        // The height of the press picks the end of the range: 47 grabs the low end and 60 the high
        // end. The exchange runs before the release, so the edit reaches the engine while the drag
        // is still open.
        page.mouseDown(mouse_at(page, 100, static_cast<float>(y0)));
        page.mouseDrag(mouse_at(page, 100, static_cast<float>(y1)));
        exchange();
        page.mouseUp(mouse_at(page, 100, static_cast<float>(y1)));
    };
    drag(47, 37);
    drag(60, 80);
    EXPECT_NEAR(e.notes.param_range_low[kCutoffParam], 0.2f, 1e-5f);
    EXPECT_NEAR(e.notes.param_range_high[kCutoffParam], 0.7f, 1e-5f);
    // The engine answered with the new value texts.
    e.command_core.RV_Get_Sentence_To_Print(kCutoffParam, e.notes.param_range_high[kCutoffParam], 2, true);
    // The text was formatted just above by the engine itself for the stored high end, so this
    // compares the page with the engine's own wording rather than with a fixed string.
    ASSERT_NE(page.range_high_text, nullptr);
    EXPECT_STREQ(page.range_high_text.get(), e.command_core.value_text[2]);

    // The controller is mapped linearly onto the range: 0 gives the low end 0.2, 127 the high end
    // 0.7, and 32 gives 0.2 + 0.5 * 32 / 127, about 0.326.
    EXPECT_NEAR(cutoff_after_cc(0), 0.2f, 1e-4f);
    EXPECT_NEAR(cutoff_after_cc(127), 0.7f, 1e-4f);
    EXPECT_NEAR(cutoff_after_cc(32), 0.2f + 0.5f * 32.0f / 127.0f, 1e-3f);
    // Another controller leaves it alone.
    h.controller(75, 127);
    // Had controller 75 been taken for the bound one, its value 127 would have moved the cutoff to
    // 0.7 instead of leaving it at 0.326.
    h.run(128);
    h.run(128);
    EXPECT_NEAR(e.host_mirror.knob_value[kCutoffKnob], 0.2f + 0.5f * 32.0f / 127.0f, 1e-3f);

    juce::MemoryBlock state;
    h.processor().getStateInformation(state);
    // Closes the editor while its processor still exists. The reset in TearDown then finds a null
    // pointer and does nothing.
    editor.reset();

    // A fresh processor without an editor, so the binding found in it can have come from the state
    // block alone.
    ProcessorHarness second;
    second.processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    Gyrex_FX_ZS2& restored = second.engine();
    EXPECT_EQ(restored.notes.param_controller[kCutoffParam], 74);
    EXPECT_EQ(restored.notes.param_channel[kCutoffParam], 0);
    EXPECT_NEAR(restored.notes.param_range_low[kCutoffParam], 0.2f, 1e-5f);
    EXPECT_NEAR(restored.notes.param_range_high[kCutoffParam], 0.7f, 1e-5f);
    // Checks that the restored numbers also work: full controller travel must end at the restored
    // high end, not at 1.0.
    second.controller(74, 127);
    second.run(128);
    second.run(128);
    EXPECT_NEAR(restored.host_mirror.knob_value[kCutoffKnob], 0.7f, 1e-4f);
}

// --- the engine's MIDI-learn commands, run as the dispatch runs them --------------------------------

class MidiLearnCommands : public ::testing::Test
{
protected:
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();

    void SetUp() override
    {
        h.run(128);
        // The editor's refreshes are built as for an open editor.
        e.command_core.open_editor_count = nullptr;
    }
    // Builds one post and has the engine process it before returning. The post and the batch are
    // locals, so their addresses are good for the length of this call only. Each command gives the
    // numbered fields its own meaning.
    void run(int code, int i1 = 0, int i2 = 0, int i3 = 0, float f1 = 0, float f2 = 0, double d1 = 0)
    {
        COMMAND_POST post;
        post.flag = post.valid = true;
        post.code = code;
        post.i1 = i1;
        post.i2 = i2;
        post.i3 = i3;
        post.f1 = f1;
        post.f2 = f2;
        post.d1 = d1;
        std::vector<COMMAND_POST*> batch{&post};
        e.command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
    }
    // Forgets what the engine posted so far.
    void clear_posts() { delete_all_command_posts(*e.poster.posts); }
    // The order matters: entering page 3 resets the selection to -1, so the parameter is set
    // afterwards. The posts of the page change are dropped last, so the caller counts just its
    // own.
    void select(int param)
    {
        run(cmd::ChangePage, 3);
        e.notes.learn_param = param;
        clear_posts();
    }
    void TearDown() override { clear_posts(); }
};

// The low end is the knob at the ALT press and the high end the knob at the release, without
// sorting: 0.8 then 0.1 stores low 0.8 and high 0.1, which turns the controller's direction round.
// Equal values would leave a range of no width, so they give 0 to 1 instead.
TEST_F(MidiLearnCommands, RangeCaptureByAlt)
{
    struct Case
    {
        const char* what;
        float at_press, at_release, low, high;
    } cases[] = {
        {"not moved: full range", 0.4f, 0.4f, 0.0f, 1.0f},
        {"turned up", 0.25f, 0.75f, 0.25f, 0.75f},
        {"turned down: inverted", 0.8f, 0.1f, 0.8f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        select(kCutoffParam);
        // Sets by hand what an arriving controller leaves behind: a binding and state 2, from
        // which ALT starts the capture.
        e.notes.param_controller[kCutoffParam] = 74;
        e.notes.learn_state = 2;
        // Written directly into the engine's mirror, so no block is needed before the command
        // reads it.
        e.host_mirror.knob_value[kCutoffKnob] = c.at_press;
        run(cmd::ModifierKeys, 1, 0, 0);
        EXPECT_EQ(e.notes.learn_state, 3);
        // The press posts one screen update, with the new learn state in i1.
        ASSERT_EQ(h.engine_posts(cmd::MidiLearnScreen).size(), 1u);
        EXPECT_EQ(h.engine_posts(cmd::MidiLearnScreen)[0]->i1, 3);
        e.host_mirror.knob_value[kCutoffKnob] = c.at_release;
        run(cmd::ModifierKeys, 0, 0, 0);
        EXPECT_EQ(e.notes.learn_state, 1);
        EXPECT_FLOAT_EQ(e.notes.param_range_low[kCutoffParam], c.low);
        EXPECT_FLOAT_EQ(e.notes.param_range_high[kCutoffParam], c.high);
        // Each change of keys shows on the preset bar: 3 while one is held, 0 after.
        const auto display = h.engine_posts(cmd::ModifierDisplay);
        // select() emptied the list, so these two are the press and the release of this row.
        ASSERT_EQ(display.size(), 2u);
        EXPECT_EQ(display[0]->i1, 3);
        EXPECT_EQ(display[1]->i1, 0);
        // The same keys again post nothing.
        clear_posts();
        run(cmd::ModifierKeys, 0, 0, 0);
        EXPECT_TRUE(h.engine_posts(cmd::ModifierDisplay).empty());
        EXPECT_TRUE(h.engine_posts(cmd::MidiLearnScreen).empty());
    }
}

TEST_F(MidiLearnCommands, PageChangeScreenInfoAndEdits)
{
    // Page 3 twice: each entry clears the selection and tells the page.
    for (int round = 0; round < 2; ++round)
    {
        // Put back in each round so that the reset to -1 can be seen. The second round enters page
        // 3 while already on it and must still reset.
        e.notes.learn_param = kCutoffParam;
        run(cmd::ChangePage, 3);
        EXPECT_EQ(e.notes.learn_state, 1);
        EXPECT_EQ(e.notes.learn_param, -1);
        const auto screen = h.engine_posts(cmd::MidiLearnScreen);
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0]->i2, -1);
        EXPECT_EQ(h.engine_posts(cmd::ShownPage).back()->i1, 3);
        // Comes after the checks because `screen` holds pointers to the engine's posts, not copies
        // of them.
        clear_posts();
    }

    // A manual edit of a range end answers with the value texts; the others are stored silently.
    constexpr int kMasterParam = 107;
    e.notes.learn_param = kMasterParam;
    // The fields of an edit: i1 asks for an answer, i2 is the parameter, i3 the controller, f1 the
    // low end, f2 the high end and d1 the channel.
    run(cmd::MidiLearnEdit, 1, kMasterParam, 20, 0.25f, 0.5f, 3.0);
    EXPECT_EQ(e.notes.param_controller[kMasterParam], 20);
    EXPECT_EQ(e.notes.param_channel[kMasterParam], 3);
    EXPECT_FLOAT_EQ(e.notes.param_range_low[kMasterParam], 0.25f);
    EXPECT_FLOAT_EQ(e.notes.param_range_high[kMasterParam], 0.5f);
    auto screen = h.engine_posts(cmd::MidiLearnScreen);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0]->i2, kMasterParam);
    EXPECT_EQ(screen[0]->i3, 20);
    EXPECT_DOUBLE_EQ(screen[0]->d1, 3.0);
    // The answer carries the ends the other way round from the edit: f1 is the high end 0.5 and f2
    // the low end 0.25.
    EXPECT_FLOAT_EQ(screen[0]->f1, 0.5f);
    EXPECT_FLOAT_EQ(screen[0]->f2, 0.25f);
    ASSERT_NE(screen[0]->text, nullptr);
    ASSERT_NE(screen[0]->object, nullptr);
    e.command_core.RV_Get_Sentence_To_Print(kMasterParam, 0.25f, 2, true);
    // `text` holds the wording of the low end and `object` that of the high end. Both comparisons
    // read the same buffer, value_text[2], so each must directly follow its own formatting call.
    EXPECT_STREQ(screen[0]->text, e.command_core.value_text[2]);
    e.command_core.RV_Get_Sentence_To_Print(kMasterParam, 0.5f, 2, true);
    EXPECT_STREQ(static_cast<const char*>(screen[0]->object), e.command_core.value_text[2]);
    // Guards against both pointers showing one text, as would happen if the shared buffer were
    // posted twice.
    EXPECT_STRNE(screen[0]->text, static_cast<const char*>(screen[0]->object));
    clear_posts();
    // With i1 at 0 the same edit is stored but not answered.
    run(cmd::MidiLearnEdit, 0, kMasterParam, 21, 0.25f, 0.5f, 3.0);
    EXPECT_EQ(e.notes.param_controller[kMasterParam], 21);
    EXPECT_TRUE(h.engine_posts(cmd::MidiLearnScreen).empty());
    // A parameter number outside the table writes nothing.
    run(cmd::MidiLearnEdit, 1, kHostParamCount, 5, 0, 0, 0);
    // -1 is also the value for "no selection", so an edit sent without one must not reach the
    // tables.
    run(cmd::MidiLearnEdit, 1, -1, 5, 0, 0, 0);
    EXPECT_TRUE(h.engine_posts(cmd::MidiLearnScreen).empty());

    // A click on an empty area drops the selection on this page only.
    run(cmd::ZoneClick);
    EXPECT_EQ(e.notes.learn_param, -1);
    ASSERT_EQ(h.engine_posts(cmd::MidiLearnScreen).size(), 1u);
    clear_posts();
    run(cmd::ChangePage, 0);
    // Leaving for another page switches learning off, which is state -1. The selection set next is
    // then left alone by the click.
    EXPECT_EQ(e.notes.learn_state, -1);
    e.notes.learn_param = 5;
    run(cmd::ZoneClick);
    EXPECT_EQ(e.notes.learn_param, 5);
    EXPECT_TRUE(h.engine_posts(cmd::MidiLearnScreen).empty());
}

// Covers the text of a binding and which knobs and controls are posted on each page, with their
// brightness.
TEST_F(MidiLearnCommands, ControlStatesAndControllerTexts)
{
    struct Case
    {
        // The text is the controller followed by the channel counted from one, so channel 15 reads
        // (16). 128 and 129 lie above the MIDI controller numbers 0 to 127 and show letters
        // instead of a number.
        int controller, channel;
        const char* text;
    } cases[] = {{74, 0, "74 (1)"}, {128, 0, "PB (1)"}, {129, 15, "AFT (16)"}, {0, 9, "0 (10)"}};
    for (const Case& c : cases)
    {
        e.notes.param_controller[kCutoffParam] = c.controller;
        e.notes.param_channel[kCutoffParam] = c.channel;
        char* text = e.command_core.get_midi_letters_on_param(kCutoffParam);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // The caller has to give the text back. It is released through a post that carries the
        // engine's pool, the one the text belongs to.
        COMMAND_POST owner;
        owner.pool = e.poster.pool;
        release_post_text(&owner, text);
    }
    EXPECT_EQ(e.command_core.get_midi_letters_on_param(-1), nullptr);

    // On the MIDI-learn page 652 re-posts the bound knobs and the blinking selection only.
    e.notes.param_controller[kCutoffParam] = 74;
    e.notes.param_channel[kCutoffParam] = 0;
    // Parameter 90 is knob 59, next to the cutoff's 58, so the two posts expected below come in
    // knob order.
    select(90); // the resonance, unbound
    run(cmd::RefreshLetters);
    const auto knobs = h.engine_posts(cmd::KnobBlink);
    ASSERT_EQ(knobs.size(), 2u);
    EXPECT_EQ(knobs[0]->index, kCutoffKnob);
    // i2 is 1 for a knob that shows letters and 0 for one that merely blinks. i3 names the kind of
    // marking, 2 on this page; the option and envelope pages use 1 and 0.
    EXPECT_EQ(knobs[0]->i2, 1);
    EXPECT_EQ(knobs[0]->i3, 2);
    EXPECT_STREQ(knobs[0]->text, "74 (1)");
    EXPECT_EQ(knobs[1]->index, 59);
    EXPECT_EQ(knobs[1]->i2, 0);
    // The selected knob's brightness follows the engine's blink phase, so it is compared with the
    // current phase and not with a constant.
    EXPECT_FLOAT_EQ(knobs[1]->f1, e.block_state.blink_phase);
    EXPECT_TRUE(h.engine_posts(cmd::ControlBlink).empty());
    clear_posts();

    // Entering the page posts every element: the dark levels are 0.01 (knobs) and 0.51 (controls).
    run(cmd::ChangePage, 3);
    const auto all = h.engine_posts(cmd::KnobBlink);
    EXPECT_EQ(all.size(), static_cast<size_t>(kKnobCount));
    EXPECT_FLOAT_EQ(all[0]->f1, 0.01f);
    const auto controls = h.engine_posts(cmd::ControlBlink);
    ASSERT_FALSE(controls.empty());
    EXPECT_FLOAT_EQ(controls[0]->f1, 0.51f);
    clear_posts();

    // On the frame and preset pages 652 posts nothing.
    for (int page : {0, 4})
    {
        run(cmd::ChangePage, page);
        // The page change makes posts of its own. They go first, so an empty list afterwards
        // speaks for the refresh alone.
        clear_posts();
        run(cmd::RefreshLetters);
        EXPECT_TRUE(e.poster.posts->empty()) << page;
    }
}

// On the option and envelope pages 652 posts the knobs the shown sends modulate, with their
// letters and a copy of their live trace.
TEST_F(MidiLearnCommands, LettersOfModulatedKnobsOnTheOtherPages)
{
    // Send destinations have a numbering of their own: the cutoff is 75 here, while it is knob 58
    // and parameter 89 elsewhere.
    e.tables.lfo_send_destination[0][1] = 75; // LFO A's second send drives the cutoff
    // Knob 1 is the amount of this send and knob 18 that of the envelope's. Both are set away from
    // the neutral 0.5, since a send at 0.5 does not count as driving its target.
    e.host_mirror.knob_value[1] = 0.8f;
    e.tables.envelope_send_destination[1][0] = 75; // envelope B's first send as well
    e.host_mirror.knob_value[18] = 0.3f;
    struct Case
    {
        int page, kind;
        const char* letters;
    } cases[] = {{2, 1, "A"}, {1, 0, "B"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        run(cmd::ChangePage, c.page);
        clear_posts();
        run(cmd::RefreshLetters);
        const COMMAND_POST* cutoff = nullptr;
        // The list returned here is temporary, but the posts it points to stay in the engine until
        // clear_posts(), so `cutoff` can be read after the loop.
        for (const COMMAND_POST* p : h.engine_posts(cmd::KnobBlink))
            if (p->index == kCutoffKnob) cutoff = p;
        ASSERT_NE(cutoff, nullptr);
        EXPECT_EQ(cutoff->i3, c.kind);
        EXPECT_EQ(cutoff->i2, 1);
        EXPECT_FLOAT_EQ(cutoff->f1, 1.0f);
        ASSERT_NE(cutoff->text, nullptr);
        EXPECT_NE(std::string(cutoff->text).find(c.letters), std::string::npos) << cutoff->text;
        ASSERT_NE(cutoff->data, nullptr);
        // The traces lie one after another, kFrameSize floats per knob, so the cutoff's begins at
        // 58 * kFrameSize. Without a trace buffer there is nothing to compare with, and the check
        // above that data was posted has to do.
        if (e.modulation.knob_trace != nullptr)
            EXPECT_EQ(std::memcmp(cutoff->data, e.modulation.knob_trace + kCutoffKnob * kFrameSize,
                                  sizeof(float) * kFrameSize),
                      0);
        // A send at its neutral level drives nothing.
        e.host_mirror.knob_value[c.page == 2 ? 1 : 18] = 0.5f;
        clear_posts();
        run(cmd::RefreshLetters);
        for (const COMMAND_POST* p : h.engine_posts(cmd::KnobBlink))
            EXPECT_NE(p->index, kCutoffKnob);
    }
}

// --- the page itself -----------------------------------------------------------------------------

class MidiScreenPage : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    GUI_Exchange exchange;
    // The page keeps working on `exchange` through this pointer, so the exchange is declared
    // before it and destroyed after it.
    MIDI_SCREEN screen{&exchange};

    void SetUp() override
    {
        screen.setBounds(0, 0, 296, 170);
        screen.selected_param = kCutoffParam;
        screen.shown_learn_state = 2;
        exchange.param_controller[kCutoffParam] = 74;
        // 15 is the highest channel, which lets the drag rows test the upper stop.
        exchange.param_channel[kCutoffParam] = 15;
        exchange.param_range_low[kCutoffParam] = 0.0f;
        exchange.param_range_high[kCutoffParam] = 1.0f;
    }
    void drag(int x, int from_y, int to_y)
    {
        screen.mouseDown(mouse_at(screen, static_cast<float>(x), static_cast<float>(from_y)));
        screen.mouseDrag(mouse_at(screen, static_cast<float>(x), static_cast<float>(to_y)));
        screen.mouseUp(mouse_at(screen, static_cast<float>(x), static_cast<float>(to_y)));
    }
    juce::Image snapshot() { return screen.createComponentSnapshot(screen.getLocalBounds(), true, 1.0f); }
};

// Compares sizes first, so the loops never ask for a pixel outside the second image.
bool same_pixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
}

// Four pixels make one step of controller or channel, growing downwards: 8 px down turns 74 into
// 76, 4 px up turns channel 15 into 14. One pixel is 0.01 of a range end, growing upwards: 30 px
// up gives 0.3. Results are held to -1..127, 0..15 and 0..1, so 335 px up from 74 ends at -1, no
// binding.
TEST_F(MidiScreenPage, DragsEditTheMirrorsAndRaiseTheMark)
{
    // Every row starts from controller `start_controller` on channel 15 with the range 0..1.
    struct Case
    {
        const char* what;
        int start_controller, x, from_y, to_y;
        // Whether the drag must raise edit_pending. A drag back to its start still raises it,
        // because the drag itself counts and not the difference in value.
        bool pending;
        int controller, channel;
        float low, high;
    } cases[] = {
        {"controller down 8 px: +2", 74, 50, 35, 43, true, 76, 15, 0.0f, 1.0f},
        {"controller up past 0: no binding", 74, 50, 35, -300, true, -1, 15, 0.0f, 1.0f},
        {"controller far down stops at 127", 74, 50, 35, 900, true, 127, 15, 0.0f, 1.0f},
        {"channel further down stays 15", 74, 250, 35, 100, true, 74, 15, 0.0f, 1.0f},
        {"channel up 4 px", 74, 250, 35, 31, true, 74, 14, 0.0f, 1.0f},
        {"high end up stays 1", 74, 100, 60, 40, true, 74, 15, 0.0f, 1.0f},
        {"high end dragged back to its start", 74, 100, 60, 60, true, 74, 15, 0.0f, 1.0f},
        {"low end up 30 px", 74, 100, 47, 17, true, 74, 15, 0.3f, 1.0f},
        {"unbound: channel press starts nothing", -1, 250, 35, 100, false, -1, 15, 0.0f, 1.0f},
        {"unbound: range press starts nothing", -1, 100, 47, 17, false, -1, 15, 0.0f, 1.0f},
        {"unbound: the controller can be set", -1, 50, 35, 47, true, 2, 15, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The drags write into these tables, so each row sets all four values again instead of
        // starting from the last row's result.
        exchange.param_controller[kCutoffParam] = c.start_controller;
        exchange.param_channel[kCutoffParam] = 15;
        exchange.param_range_low[kCutoffParam] = 0.0f;
        exchange.param_range_high[kCutoffParam] = 1.0f;
        screen.edit_pending = false;
        drag(c.x, c.from_y, c.to_y);
        EXPECT_EQ(screen.edit_pending, c.pending);
        EXPECT_EQ(exchange.param_controller[kCutoffParam], c.controller);
        EXPECT_EQ(exchange.param_channel[kCutoffParam], c.channel);
        EXPECT_NEAR(exchange.param_range_low[kCutoffParam], c.low, 1e-6f);
        EXPECT_NEAR(exchange.param_range_high[kCutoffParam], c.high, 1e-6f);
        // The release ends every drag.
        EXPECT_EQ(screen.controller_drag.mode, -1);
        EXPECT_EQ(screen.low_drag.mode, -1);
        EXPECT_EQ(screen.high_drag.start_value, 1.0f);
    }

    // With Ctrl, or without a selection, nothing starts.
    exchange.param_controller[kCutoffParam] = 74;
    screen.edit_pending = false;
    screen.mouseDown(mouse_at(screen, 50, 35, kCtrlLeft));
    screen.mouseDrag(mouse_at(screen, 50, 80, kCtrlLeft));
    EXPECT_FALSE(screen.edit_pending);
    screen.mouseUp(mouse_at(screen, 50, 80, kCtrlLeft));
    screen.selected_param = -1;
    screen.mouseDown(mouse_at(screen, 50, 35));
    screen.mouseDrag(mouse_at(screen, 50, 80));
    EXPECT_FALSE(screen.edit_pending);
    // A drag that had started would have moved 74 by about eleven steps over its 45 px.
    EXPECT_EQ(exchange.param_controller[kCutoffParam], 74);
}

TEST_F(MidiScreenPage, ControllerOutsideTheNameTableShowsNA)
{
    // The reference: a controller whose name is "NA".
    std::strcpy(exchange.cc_name[5], "NA");
    exchange.param_controller[kCutoffParam] = 5;
    // The name is only drawn, not kept in a field, so the test compares pictures. Channel, range
    // and selection stay the same throughout, which leaves the controller's name as the one thing
    // that can differ.
    const juce::Image reference = snapshot();
    // Covers no binding, the first number after the 129 that still has a name, and values far
    // beyond it.
    for (int controller : {-1, 130, 200, 100000})
    {
        exchange.param_controller[kCutoffParam] = controller;
        EXPECT_TRUE(same_pixels(snapshot(), reference)) << controller;
    }
    std::strcpy(exchange.cc_name[5], "Foot");
    exchange.param_controller[kCutoffParam] = 5;
    // Shows that the comparison can fail at all: a different name must change the picture.
    EXPECT_FALSE(same_pixels(snapshot(), reference));
}

TEST_F(MidiScreenPage, MutationMessageFallsBackUnlessShiftAndCtrlAreHeld)
{
    juce::ModifierKeys keys{juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier};
    // Captures `keys` by reference, so the assignment further down is seen at the next drawing.
    screen.current_modifiers = [&keys] { return keys; };
    screen.shown_learn_state = 5;
    // Called for its side effect: drawing is what checks the held keys and changes the shown
    // state. With SHIFT and CTRL both down state 5 stays; with SHIFT alone the drawing puts it
    // back to 1.
    snapshot();
    EXPECT_EQ(screen.shown_learn_state, 5);
    keys = juce::ModifierKeys{juce::ModifierKeys::shiftModifier};
    snapshot();
    EXPECT_EQ(screen.shown_learn_state, 1);
}
} // namespace
