/*
 * Feeds command records to the engine's dispatcher and checks what comes back: the answer records
 * it posts, and the changes to the host mirror, tables, notes and preset state. The fixture builds
 * a new engine for each test with its controls zeroed, and its run() helper passes in a batch,
 * frees it and takes over the answers. Changes made by one batch stay in the engine for the next,
 * so the steps inside a test depend on their order. The last test sends the same kind of records
 * through a real processor and editor, over the two rings between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/RuntimeTest.h"
#include "tests/support/Sandbox.h"

namespace
{
// The knobs' host parameters as the layout gives them (knob -> host index).
const int kKnobHost[kKnobCount] = {3,  4,  5,  10, 11, 12, 17, 18, 19, 24, 25, 26,  31,  32,  33,  66,  67,  68,  75,
                                   76, 77, 84, 85, 86, 0,  37, 38, 40, 41, 43, 45,  49,  50,  52,  54,  55,  57,  59,
                                   60, 61, 62, 63, 64, 65, 69, 70, 71, 72, 73, 74,  78,  79,  80,  81,  82,  83,  87,
                                   88, 89, 90, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107};

// Builds a record the dispatcher will accept, with valid already true. The defaulted arguments run
// i1, f1, i2, index, so a call that needs a later one must spell out those before it. The caller
// owns the raw pointer; in these tests it goes into a batch, which is deleted after dispatch.
COMMAND_POST* record(int code, int i1 = 0, float f1 = 0.0f, int i2 = 0, int index = 0)
{
    auto* p = new COMMAND_POST;
    p->flag = true;
    p->code = code;
    p->valid = true;
    p->i1 = i1;
    p->f1 = f1;
    p->i2 = i2;
    p->index = index;
    return p;
}

// Builds the lookups between knobs, controls and host parameters in both directions. Knob 58, for
// example, has entry 89 in kKnobHost, so knob_to_host[58] becomes 89 and host_to_knob[89] becomes
// 58. The MIDI learn test relies on that pair.
void fill_host_maps(Gyrex_FX_ZS2& e)
{
    // Every host parameter starts as -1, meaning no knob and no control, because the loops below
    // write just the entries that have one.
    for (int p = 0; p < kHostParamCount; ++p)
        e.host_mirror.host_to_knob[p] = e.host_mirror.host_to_control[p] = -1;
    for (int k = 0; k < kKnobCount; ++k)
    {
        e.host_mirror.knob_to_host[k] = kKnobHost[k];
        e.host_mirror.host_to_knob[kKnobHost[k]] = k;
    }
    // A negative oc_param marks a control without a host parameter. It must be skipped, since it
    // would otherwise be used as an array index.
    for (int c = 0; c < kControlCount; ++c)
        if (Command_Core::oc_param[c] >= 0) e.host_mirror.host_to_control[Command_Core::oc_param[c]] = c;
}

class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        engine = std::make_unique<Gyrex_FX_ZS2>(&params, nullptr, &zendra_test::engine_host());
        fill_host_maps(*engine);
        // Start from a known surface: every other control off, nothing pending.
        std::fill(std::begin(engine->host_mirror.control_value), std::end(engine->host_mirror.control_value), 0.0f);
        // Drops whatever construction left in the posting list, so that the first run() of a test
        // returns only its own answers.
        delete_all_command_posts(*engine->poster.posts);
    }
    void TearDown() override
    {
        // The engine was built with the address of params, so it is destroyed before the
        // parameters in that list are deleted.
        posted.clear();
        engine.reset();
        for (VARN_HOST_PARAM* p : params)
            delete_unregistered_host_param(p);
    }
    // Runs one batch and takes the engine's answers (freed by the fixture).
    const std::vector<COMMAND_POST*>& run(std::vector<COMMAND_POST*> batch)
    {
        // An empty batch is useful too: run({}) executes nothing and simply collects what earlier
        // direct calls into the engine have posted.
        engine->command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
        answers.clear();
        for (COMMAND_POST* p : *engine->poster.posts)
        {
            answers.push_back(p);
            // Ownership moves to posted here, while answers keeps a plain pointer. A record
            // therefore stays readable until TearDown, even after a later run() has replaced the
            // contents of answers.
            posted.emplace_back(p, &destroy);
        }
        // The list is cleared without deleting, because posted now owns these records and would
        // otherwise free them a second time.
        engine->poster.posts->clear();
        return answers;
    }
    // Deleting an unexecuted record also frees the blink tables and option lists it carries.
    static void destroy(COMMAND_POST* p) { delete_command_post(p); }
    // Codes of the last batch's answers in posting order, so comparing the whole vector checks
    // order and number as well as content.
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (COMMAND_POST* p : answers)
            out.push_back(p->code);
        return out;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (COMMAND_POST* p : answers)
            if (p->code == cmd::ValueText) out.emplace_back(p->text);
        return out;
    }
    // Gives the earliest answer with this code, or null if there is none. Tests assert on the
    // result before reading its fields where the answer itself is in question.
    const COMMAND_POST* first(int code) const
    {
        for (COMMAND_POST* p : answers)
            if (p->code == code) return p;
        return nullptr;
    }

    // Given to the engine by address at construction; the entries are deleted one by one in
    // TearDown.
    std::vector<VARN_HOST_PARAM*> params;
    std::unique_ptr<Gyrex_FX_ZS2> engine;
    // Non-owning view of the last run() only. The reference run() returns points at this member,
    // so the next run() changes what it shows.
    std::vector<COMMAND_POST*> answers;
    // Owns every answer collected during the test. The deleter is a function pointer, so it has to
    // be passed along with each record.
    std::vector<std::unique_ptr<COMMAND_POST, void (*)(COMMAND_POST*)>> posted;
};

TEST_F(Commands, DispatchSkipsNullInvalidAndForeignRecords)
{
    // A null batch pointer must be tolerated, as must an empty batch and a null entry inside a
    // batch.
    engine->command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(nullptr);
    EXPECT_TRUE(run({}).empty());

    // This record carries a code that is answered when valid, so getting exactly one answer from
    // the seven entries shows that the flag is honoured.
    COMMAND_POST* invalid = record(cmd::RequestLevelMeters);
    invalid->valid = false;
    EXPECT_EQ(
        run({nullptr, invalid, record(500), record(656), record(568), record(640), record(cmd::RequestLevelMeters)})
            .size(),
        1u);
    EXPECT_EQ(codes(), (std::vector<int>{cmd::LevelMeters}));
}

// Checks routing in both directions over the whole engine code range: a listed code without a
// handler fails, and so does a handled code missing from the list. A new command therefore needs
// an entry here. All records carry zero arguments, so each handler must mark its record even for
// those.
TEST_F(Commands, EveryListedCodeReachesAHandlerAndNoOtherDoes)
{
    std::vector<int> listed = {cmd::KnobPress,
                               cmd::KnobDrag,
                               cmd::ZoneSwitch,
                               cmd::ShowLfo,
                               cmd::ShowEnvelope,
                               cmd::LegatoLight,
                               cmd::MonoLight,
                               cmd::SetControl,
                               cmd::LfoSendDrag,
                               cmd::EnvelopeSendDrag,
                               cmd::RequestBlinkTables,
                               cmd::DragEnterKnob,
                               cmd::DragLeaveKnob,
                               cmd::DragEnterControl,
                               cmd::DragLeaveControl,
                               cmd::ChooseDestination,
                               cmd::BlinkDraggedLights,
                               cmd::PressLfoLight,
                               cmd::PressEnvelopeLight,
                               cmd::DragLfoLight,
                               cmd::DragEnvelopeLight,
                               cmd::LfoLightDragTarget,
                               cmd::EnvelopeLightDragTarget,
                               cmd::ExchangeLfos,
                               cmd::ExchangeEnvelopes,
                               cmd::RecordToFreeLfo,
                               cmd::LightsAndLfoScreen,
                               cmd::RequestTubeAnimation,
                               cmd::RefreshFrameView,
                               cmd::StepEditorPress,
                               cmd::StepEditorRightPress,
                               cmd::StepEditorDrag,
                               cmd::StepEditorRelease,
                               cmd::ModifierKeys,
                               cmd::StepArrowLeft,
                               cmd::StepArrowRight,
                               cmd::StepArrowUp,
                               cmd::StepArrowDown,
                               cmd::FrameViewLeftDown,
                               cmd::FrameViewRightDown,
                               cmd::FrameViewLeftUp,
                               cmd::FrameViewRightUp,
                               cmd::FrameViewMove,
                               cmd::FrameViewEnter,
                               cmd::FrameViewLeave,
                               cmd::SaveEffectPreset,
                               cmd::LoadEffectPreset,
                               cmd::ImportedFrames,
                               cmd::ChoosePresetFolder,
                               cmd::LoadPreset,
                               cmd::Randomize,
                               cmd::RescanPresets,
                               cmd::SavePreset,
                               cmd::ChangePage,
                               cmd::FrameOperation,
                               cmd::ImportSoundFile,
                               cmd::RandomMovie,
                               cmd::PreviousMovie,
                               cmd::NextMovie,
                               cmd::OpenMovie,
                               cmd::CleanUpSends,
                               cmd::CleanUpAndReorderSends,
                               cmd::SetOption,
                               cmd::Hold,
                               cmd::RefreshLetters,
                               cmd::ZoneClick,
                               cmd::MidiLearnEdit,
                               cmd::RequestLevelMeters};
    for (int code = kFirstEngineCode; code <= kLastEngineCode; ++code)
    {
        // A handler marks the record it ran; the mark is the proof that the code was routed.
        std::vector<COMMAND_POST*> batch{record(code)};
        // The dispatcher is called directly because run() would delete the batch before its valid
        // flag could be read.
        engine->command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        const bool handled = !batch[0]->valid;
        EXPECT_EQ(handled, std::find(listed.begin(), listed.end(), code) != listed.end()) << "code " << code;
        delete_all_command_posts(batch);
        // Collects this code's answers so that they do not pile up in the posting list. Other
        // engine state does carry over from one code to the next.
        run({});
    }
}

TEST_F(Commands, HoldSwitchHoldsAndReleases)
{
    run({record(cmd::Hold, 1)});
    EXPECT_TRUE(engine->notes.hold_on);
    EXPECT_FALSE(engine->notes.hold_release_request);
    EXPECT_TRUE(answers.empty());
    // Switching off does more than clear hold_on: it also raises a release request, which
    // switching on leaves false.
    run({record(cmd::Hold, 0)});
    EXPECT_FALSE(engine->notes.hold_on);
    EXPECT_TRUE(engine->notes.hold_release_request);
}

TEST_F(Commands, KnobDragShowsTheSnappedValueInBatchOrder)
{
    Gyrex_FX_ZS2& e = *engine;
    // With both bend ranges at zero, even a drag to 0.9 must read as 0 semitones.
    e.notes.bend_up_range = e.notes.bend_down_range = 0.0f;
    // Five drags give five texts in record order; the two for knob 62 are not merged. Its value
    // 0.5 is 3.5 sevenths and snaps up to 4/7, while 0.1 is 0.7 sevenths and goes to 1/7, which
    // gives two different delay types.
    run({record(cmd::KnobDrag, 62, 0.5f), record(cmd::KnobDrag, 62, 0.1f), record(cmd::KnobDrag, 56, 0.5f),
         record(cmd::KnobDrag, 66, 0.99f), record(cmd::KnobDrag, 74, 0.9f)});
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Delay Type : Ping-Pong High Pass", "Delay Type : Stereo Low Pass Delay",
                                        "Sync Type : OSC1 AM OSC3", "MultiFX Type : CHORUS USER (in options)",
                                        "Pitch Bend : 0 Semitone"}));
    EXPECT_EQ(e.host_mirror.knob_value[62], 0.0f); // the drag stores nothing itself
    // The preset counts as modified from the drag alone, although the stored knob value has not
    // changed.
    EXPECT_EQ(e.preset_store.preset_modified, 1);
    EXPECT_EQ(e.preset_store.preset_modified_changed, 1);

    e.command_core.modifier_alt = true;
    e.notes.bend_up_range = 36.0f;
    // 0.9 lies 0.8 of the way from the centre 0.5 to the top, and 0.8 times 36 is 28.8, shown as
    // +29. The value 1.7 is beyond the knob's range and gives the full +36.
    run({record(cmd::KnobDrag, 74, 0.9f), record(cmd::KnobDrag, 74, 1.7f)});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Pitch Bend : +29 Semitones", "Pitch Bend : +36 Semitones"}));
}

TEST_F(Commands, KnobSnappingRules)
{
    Gyrex_FX_ZS2& e = *engine;
    e.settings.options[226].on = false; // OSC SEMITONES SNAP
    e.settings.options[202].on = false; // SNAP OSC1 FRAME EFFECT KNOB
    // With the option off, a value between two semitone steps, 36.4/72, comes back unchanged.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(26, 0.5f + 0.4f / 72.0f), 0.5f + 0.4f / 72.0f);
    e.settings.options[226].on = true;
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(26, 0.5f), 0.5f);
    // 0.5 + 0.6/72 is 36.6/72, so the nearest step is 37/72.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(32, 0.5f + 0.6f / 72.0f), 37.0f / 72.0f);
    // Knob 29 ignores the semitone option, which is on at this point; it has its own option, 202.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(29, 0.22f), 0.22f);
    e.settings.options[202].on = true;
    // 0.22 times 24 is 5.28, so the value falls back to 5/24, about 0.2083.
    EXPECT_NEAR(e.command_core.Snap_Knob_Value(29, 0.22f), 5.0f / 24.0f, 1e-6);
    // Exactly between two steps, 3.5 sevenths rounds up to 4/7.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(62, 0.5f), 4.0f / 7.0f);
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(63, 0.3f), 0.3f);
    e.command_core.modifier_alt = true;
    // Alt makes a knob snap that is otherwise free: 0.3 is 4.8 sixteenths and lands on 5/16.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(63, 0.3f), 0.3125f);
    // Shift catches a synced envelope time near a sixteenth.
    e.command_core.modifier_alt = false;
    e.command_core.modifier_shift = true;
    e.host_mirror.control_value[44] = 0.5f; // envelope A, mode 2
    // 0.51 is 8.16 sixteenths, close enough to be caught at 8/16.
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(38, 0.51f), 0.5f);
    EXPECT_FLOAT_EQ(e.command_core.Snap_Knob_Value(41, 0.51f), 0.51f); // sustain is no time
}

TEST_F(Commands, KnobPressLightsUpItsDarkZoneBeforeTheText)
{
    Gyrex_FX_ZS2& e = *engine;
    e.settings.options[7].on = true; // AUTO LIGHT UP PANELS
    // The zone table and the section's switch, control 33, both start dark, so the test can see
    // that one press turns on both.
    e.tables.zone_on[3] = 0;
    e.host_mirror.control_value[33] = 0.0f;
    e.host_mirror.knob_value[31] = 0.0f;
    run({record(cmd::KnobPress, 31)});
    // The zone state has to come first, followed by the text, and one press gives exactly these
    // two answers.
    EXPECT_EQ(codes(), (std::vector<int>{cmd::ZoneState, cmd::ValueText}));
    EXPECT_EQ(answers[0]->i1, 3);
    EXPECT_EQ(answers[0]->i2, 1);
    EXPECT_EQ(e.host_mirror.control_value[33], 1.0f);
    // The text shows the stored knob value; a level of 0 reads as minus infinity.
    EXPECT_EQ(texts(), (std::vector<std::string>{"OSC 2 Level : -inf."}));
    // Out-of-range knobs are ignored.
    EXPECT_TRUE(
        run({record(cmd::KnobPress, 76), record(cmd::KnobPress, -1), record(cmd::KnobDrag, 1000, 0.5f)}).empty());
}

TEST_F(Commands, ShiftClickOnTheMidiLearnPageErasesTheLearning)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.current_page = 3;
    e.notes.learn_state = 1;
    // The learning arrays are indexed by host parameter, not by knob: knob 58 is parameter 89.
    e.notes.param_controller[89] = 20;
    e.notes.param_range_low[89] = 0.3f;
    e.command_core.modifier_shift = true;
    run({record(cmd::KnobPress, 58)});
    // Erasing resets the controller to -1 and the range to the full 0 to 1, and the press leaves
    // no parameter selected.
    EXPECT_EQ(e.notes.param_controller[89], -1);
    EXPECT_EQ(e.notes.param_range_low[89], 0.0f);
    EXPECT_EQ(e.notes.param_range_high[89], 1.0f);
    EXPECT_EQ(e.notes.learn_param, -1);
    // Without Shift the press selects; the reverb size cannot be selected.
    e.command_core.modifier_shift = false;
    e.host_mirror.knob_value[58] = 0.25f;
    run({record(cmd::KnobPress, 58)});
    EXPECT_EQ(e.notes.learn_param, 89);
    // Selecting also captures the knob's value at that moment, here 0.25.
    EXPECT_EQ(e.notes.learn_captured_value, 0.25f);
    run({record(cmd::KnobPress, 70)});
    // Pressing a knob that cannot be selected also drops the selection of 89 made just before.
    EXPECT_EQ(e.notes.learn_param, -1);
}

TEST_F(Commands, SectionSwitchesAndTheEffectsZone)
{
    Gyrex_FX_ZS2& e = *engine;
    e.host_mirror.control_value[51] = 1.0f; // delay on
    e.host_mirror.control_value[53] = 1.0f; // reverb on
    e.tables.zone_on[10] = e.tables.zone_on[11] = e.tables.zone_on[12] = 1;
    // Each switch answers twice, first for its own zone and then for the effects zone 12, which
    // stays lit while one of the effects is still on.
    run({record(cmd::ZoneSwitch, 10)}); // delay off
    ASSERT_EQ(codes(), (std::vector<int>{cmd::ZoneState, cmd::ZoneState}));
    EXPECT_EQ(answers[0]->i1, 10);
    EXPECT_EQ(answers[0]->i2, 0);
    EXPECT_EQ(answers[1]->i1, 12);
    EXPECT_EQ(answers[1]->i2, 1); // reverb still on
    // Turning an effect off also raises a request to clear it, checked here for the delay and
    // below for the reverb.
    EXPECT_TRUE(e.chain.clear_delay_request);
    EXPECT_EQ(e.host_mirror.control_value[51], 0.0f);
    run({record(cmd::ZoneSwitch, 11)}); // reverb off: nothing left on
    EXPECT_EQ(answers[1]->i2, 0);
    EXPECT_TRUE(e.chain.clear_reverb_request);
    run({record(cmd::ZoneSwitch, 2)}); // no switch: only flipped
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(e.tables.zone_on[2], 0);
    // Zone 14 lies just past 13, the highest zone these tests use, and is ignored.
    EXPECT_TRUE(run({record(cmd::ZoneSwitch, 14)}).empty());
}

TEST_F(Commands, LegatoNeverStaysOnWithoutMono)
{
    Gyrex_FX_ZS2& e = *engine;
    // Both controls start at 0 from SetUp, so turning legato on has to pull mono on with it. One
    // answer covers both lights.
    run({record(cmd::LegatoLight)});
    EXPECT_EQ(e.host_mirror.control_value[55], 1.0f);
    EXPECT_EQ(e.host_mirror.control_value[54], 1.0f);
    EXPECT_EQ(codes(), (std::vector<int>{cmd::LegatoMonoLights}));
    // Mono is on by now, so this press turns it off and must take legato along.
    run({record(cmd::MonoLight)});
    EXPECT_EQ(e.host_mirror.control_value[54], 0.0f);
    EXPECT_EQ(e.host_mirror.control_value[55], 0.0f);
}

TEST_F(Commands, HoveringAKnobDuringADragBindsAndLeavingRestores)
{
    Gyrex_FX_ZS2& e = *engine;
    e.host_mirror.knob_value[0] = 0.5f;
    e.command_core.shown_lfo = 0;
    // In this record i1 is the send and i2 starts (1) or ends (0) the drag. Starting it also sends
    // all three blink tables, so that possible targets can be shown.
    run({record(cmd::LfoSendDrag, 0, 0.0f, 1)});
    EXPECT_EQ(e.modulation.lfo_destination_drag, 1);
    EXPECT_EQ(codes(), (std::vector<int>{cmd::LfoSendDragMark, cmd::KnobBlinkTable, cmd::ControlBlinkTable,
                                         cmd::LightBlinkTable}));
    // Hovering binds at once: the send gets destination 22 and its amount, knob 0, jumps from the
    // neutral 0.5 to 1.0. Both changes are answered, so the editor can follow.
    run({record(cmd::DragEnterKnob, 25)});
    EXPECT_EQ(e.tables.lfo_send_destination[0][0], 22); // "OSC1 LEVEL"
    EXPECT_EQ(e.host_mirror.knob_value[0], 1.0f);
    ASSERT_NE(first(cmd::SendDestination), nullptr);
    EXPECT_EQ(first(cmd::SendDestination)->i1, 22);
    ASSERT_NE(first(cmd::KnobValue), nullptr);
    EXPECT_EQ(first(cmd::KnobValue)->i1, 0);
    // Leaving undoes both, back to destination 0 and amount 0.5.
    run({record(cmd::DragLeaveKnob, 25)});
    EXPECT_EQ(e.tables.lfo_send_destination[0][0], 0);
    EXPECT_EQ(e.host_mirror.knob_value[0], 0.5f);
    // The blink table of the drag marks the bound knob as modulated, with its letters.
    run({record(cmd::DragEnterKnob, 25), record(cmd::RequestBlinkTables)});
    // The table hangs on the answer record as an untyped pointer, so the cast must name the type
    // that matches the code. It stays readable because posted owns the record until TearDown.
    const auto* table = static_cast<Command_Core::Blink_Table<kKnobCount>*>(first(cmd::KnobBlinkTable)->object);
    EXPECT_EQ(table->kind[25], 1);
    EXPECT_EQ(table->blinking[25], 1);
    EXPECT_EQ(table->modulated[25], 1);
    ASSERT_NE(table->letters[25], nullptr);
    EXPECT_STREQ(table->letters[25], "LFO A");
    EXPECT_EQ(table->blinking[0], 0); // LFO A's own send is no target
    run({record(cmd::LfoSendDrag, 0, 0.0f, 0)});
    EXPECT_EQ(e.modulation.lfo_destination_drag, 0);
    EXPECT_EQ(e.tables.lfo_send_destination[0][0], 22); // the binding active at the end stays
}

TEST_F(Commands, ChoosingNaMakesTheSendNeutral)
{
    Gyrex_FX_ZS2& e = *engine;
    // The box number alone does not name the envelope: the shown one picks the row, here 1, and
    // box 4 picks send 1 in it.
    e.command_core.shown_envelope = 1;
    e.host_mirror.knob_value[19] = 0.5f;
    run({record(cmd::ChooseDestination, 46, 0.0f, 0, 4)}); // box 4: envelope B's second send
    EXPECT_EQ(e.tables.envelope_send_destination[1][1], 46);
    EXPECT_EQ(e.host_mirror.knob_value[19], 1.0f);
    // Destination 0 is the NA entry. Besides unbinding, it returns the amount knob 19 from 1.0 to
    // 0.5.
    run({record(cmd::ChooseDestination, 0, 0.0f, 0, 4)});
    EXPECT_EQ(e.tables.envelope_send_destination[1][1], 0);
    EXPECT_EQ(e.host_mirror.knob_value[19], 0.5f);
    // A destination of 91 and a box of 6 are both refused without an answer.
    EXPECT_TRUE(
        run({record(cmd::ChooseDestination, 91, 0.0f, 0, 4), record(cmd::ChooseDestination, 1, 0.0f, 0, 6)}).empty());
}

TEST_F(Commands, RefreshZonesWithEverySwitchOff)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.RV_Refresh_Zones();
    // The refresh was called directly, so an empty batch is run just to collect its posts.
    run({});
    std::vector<std::pair<int, int>> zones;
    for (COMMAND_POST* p : answers)
        zones.emplace_back(p->i1, p->i2);
    // Zone 12 appears three times because it is sent again after each of the zones 9, 10 and 11
    // that feed it.
    EXPECT_EQ(
        zones,
        (std::vector<std::pair<int, int>>{
            {1, 0}, {3, 0}, {4, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {12, 0}, {10, 0}, {12, 0}, {11, 0}, {12, 0}}));
    // These zones are absent from the answers above and stay lit even though every control is off.
    for (int z : {0, 2, 5, 13})
        EXPECT_EQ(e.tables.zone_on[z], 1) << "zone " << z;
}

TEST_F(Commands, OtherControlUpdatesAndTheFrameView)
{
    Gyrex_FX_ZS2& e = *engine;
    // An update for control 44 posts nothing.
    e.command_core.update_OC_to_GUI(44);
    EXPECT_TRUE(run({}).empty());

    std::vector<float> frames(4 * kFrameSize, 0.0f);
    // The engine's own buffer is set aside while it works on the test's vector, and must be put
    // back before that vector goes away.
    float* const own_frames = e.tables.frame_buffer;
    const int own_count = e.tables.frame_count;
    e.tables.frame_buffer = frames.data();
    e.tables.frame_count = 4;
    e.host_mirror.knob_value[28] = 1.0f;
    e.host_mirror.control_value[24] = 0.0f;
    e.command_core.update_OC_to_GUI(27);
    EXPECT_TRUE(run({}).empty()); // OSC 1 off: the redraw stays pending
    EXPECT_EQ(e.command_core.oscillator_redraw_pending, 1);
    e.host_mirror.control_value[24] = 1.0f;
    e.command_core.update_OC_to_GUI(27);
    run({});
    EXPECT_EQ(codes(), (std::vector<int>{cmd::ControlValue, cmd::FrameView}));
    EXPECT_EQ(e.command_core.shown_frame_pointer, frames.data()); // e = 4 shows frame 0
    // Knob 28 at 1.0 over four frames gives position 4.0, one past the last index 3, so the
    // display wraps to frame 0.
    EXPECT_EQ(answers[0]->f2, 4.0f);
    EXPECT_FLOAT_EQ(answers[1]->data[0], 73.4762f);
    // Everything above uses EXPECT, which carries on after a failure. An ASSERT in between would
    // return early and leave the engine pointing into freed memory.
    e.tables.frame_buffer = own_frames;
    e.tables.frame_count = own_count;
    // This still points into the local vector and would dangle once the test returns.
    e.command_core.shown_frame_pointer = nullptr;
}

TEST_F(Commands, LightBlinkTableIsNotSentOnTheMidiLearnPage)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.current_page = 3;
    // Page 3 is the MIDI learn page. The other two tables are still sent, in the same order as on
    // page 0.
    run({record(cmd::RequestBlinkTables)});
    EXPECT_EQ(codes(), (std::vector<int>{cmd::KnobBlinkTable, cmd::ControlBlinkTable}));
    e.command_core.current_page = 0;
    run({record(cmd::RequestBlinkTables), record(cmd::RequestLevelMeters)});
    EXPECT_EQ(codes(),
              (std::vector<int>{cmd::KnobBlinkTable, cmd::ControlBlinkTable, cmd::LightBlinkTable, cmd::LevelMeters}));
}

using CommandRoad = zendra_test::RuntimeTest;

TEST_F(CommandRoad, KnobPressAndDragComeBackAsValueTextsThroughThePump)
{
    ZendraSynthAudioProcessor p;
    fill_host_maps(*p.engine);
    // The editor is declared after the processor, so it is destroyed first, while the processor
    // still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    auto* e = dynamic_cast<ZendraSynthAudioProcessorEditor*>(editor.get());
    ASSERT_NE(e, nullptr);
    Executed_Codes& executed = e->root()->executed_codes;
    // The new editor received the engine's whole state, ending with every knob and control value
    // (the refresh of the initial preset load, posted during construction, comes first).
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.count(cmd::KnobValue) % kKnobCount, 0);
    EXPECT_GE(executed.count(cmd::KnobValue), kKnobCount);
    EXPECT_EQ(executed.count(cmd::LightLevel), kSelectorLightCount);
    // Forgets the initial state transfer, so that the count at the end covers only this round
    // trip.
    executed.clear();

    // The knob posts a press and a drag; the editor's pass sends them to the engine.
    p.engine->host_mirror.knob_value[62] = 0.0f;
    // The knob number is the tenth argument and, in the drag below, its value the seventh. They
    // must reach the engine as the i1 and f1 that the fixture's record() sets.
    e->POST(true, cmd::KnobPress, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, nullptr, nullptr, nullptr);
    e->POST(true, cmd::KnobDrag, 0, 0, 0, 0, 0.5f, 0, 0, 62, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(e->COMMAND_RING_Main_POST_Routine_GUI());
    EXPECT_EQ(p.editor_to_engine_ring.size(), 2u);

    // One engine pass executes both and pushes the answers at once.
    p.COMMAND_RING_Main_POST_Routine_ENGINE(false, false);
    EXPECT_EQ(p.editor_to_engine_ring.size(), 0u);
    std::vector<COMMAND_POST*> answers;
    // Draining takes the answers out of the ring, so they are pushed back below after reading; the
    // editor would otherwise have nothing to execute.
    p.engine_to_editor_ring.drain(answers);
    std::vector<std::string> texts;
    for (COMMAND_POST* r : answers)
        if (r->code == cmd::ValueText) texts.emplace_back(r->text);
    // The press reports the stored value 0, the first delay type, and the drag reports 0.5 snapped
    // to 4/7.
    EXPECT_EQ(texts, (std::vector<std::string>{"Delay Type : Simple Delay", "Delay Type : Ping-Pong High Pass"}));
    p.engine_to_editor_ring.push(answers);

    ASSERT_TRUE(e->COMMAND_RING_Main_POST_Routine_GUI());
    EXPECT_EQ(executed.count(cmd::ValueText), 2);
}
} // namespace
