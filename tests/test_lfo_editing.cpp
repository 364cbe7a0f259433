/*
 * Checks how the editor's commands change an engine's LFOs and envelopes: showing one, exchanging
 * two by dragging their lights, moving the used ones up, turning a recorded knob movement into an
 * LFO, and setting light levels. The fixture starts from a neutral engine; a test then writes its
 * tables and host values directly and sends command records through the dispatch. Answers pile up
 * in the fixture until they are forgotten, so a count covers the commands run since then. LFO
 * state is judged by snapshots taken before and after a command. Answers can hold snapshots from
 * the engine's pool and must be released before the engine goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/lfo_snapshots.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
using zendra_test::shape_control;

// Equality is bitwise and field by field: padding between fields cannot spoil it, and a float that
// differs in its last bit counts as a change. A field added to the record is compared only once it
// is named here too.
bool same_snapshot(const LFO_All_Data& a, const LFO_All_Data& b)
{
#define SAME(field) (std::memcmp(&a.field, &b.field, sizeof a.field) == 0)
    return SAME(send_amount) && SAME(type) && SAME(shape) && SAME(rate) && SAME(phase_offset) && SAME(destination) &&
           SAME(step) && SAME(fine_step) && SAME(pattern_length) && SAME(note) && SAME(octave) && SAME(step_flag) &&
           SAME(velocity) && SAME(current_key) && SAME(key_pattern);
#undef SAME
}

// An engine on its own with the editor's commands run straight through its dispatch.
class LfoEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        e = std::make_unique<zendra_test::OwnedEngine>();
        Gyrex_FX_ZS2& g = engine();
        for (auto& row : g.tables.lfo_send_destination)
            for (int32_t& d : row)
                d = 0;
        for (auto& row : g.tables.envelope_send_destination)
            for (int32_t& d : row)
                d = 0;
        // 0.5 is the neutral position of a send. Knobs 0 to 14 are the LFO sends (3 * LFO + send)
        // and 15 to 23 the envelope sends (15 + 3 * envelope + send), so no send acts until a test
        // moves one.
        for (int k = 0; k < 24; ++k)
            g.host_mirror.knob_value[k] = 0.5f;
        // Shape 0 matters because some shapes mark an LFO as used even without a destination, as
        // the note sequencer does in the recorder test.
        for (int l = 0; l < 5; ++l)
            g.host_mirror.control_value[10 + l] = shape_control(0);
        g.command_core.shown_lfo = 0;
        g.command_core.shown_envelope = 0;
        g.command_core.current_page = 0;
        // Posts left from construction would otherwise be drained by the first run and counted
        // among its answers.
        e->discard_posts();
    }
    void TearDown() override
    {
        // The answers go first: deleting a record gives its snapshot back to a pool inside the
        // engine, which must still exist then.
        answers.clear();
        e->discard_posts();
        e.reset();
    }
    Gyrex_FX_ZS2& engine() { return **e; }

    // Runs one record through the dispatch and keeps the engine's answers.
    void run(int code, int i1 = 0, int i2 = 0, int i3 = 0)
    {
        // The record is on the heap because delete_all_command_posts frees it after the dispatch.
        auto* p = new COMMAND_POST;
        p->flag = true;
        p->code = code;
        p->valid = true;
        p->i1 = i1;
        p->i2 = i2;
        p->i3 = i3;
        std::vector<COMMAND_POST*> batch{p};
        engine().COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
        // Answers are appended to those of earlier runs. Each takes ownership of its record, with
        // the deleter that also releases what the record carries.
        for (COMMAND_POST* a : e->drain())
            answers.emplace_back(a, &delete_command_post);
    }
    // The pointers are borrowed from the kept answers: they outlive the returned vector but dangle
    // after forget_answers.
    std::vector<const COMMAND_POST*> posts(int code) const
    {
        std::vector<const COMMAND_POST*> out;
        for (const auto& a : answers)
            if (a->code == code) out.push_back(a.get());
        return out;
    }
    void forget_answers() { answers.clear(); }

    // Gives every field of LFO `lfo` values of its own.
    void fill_lfo(int lfo, float base)
    {
        // For LFO 2 and base 0.3 this sets knobs 6 to 8 to 0.30, 0.31 and 0.32 and the
        // destinations to 30, 31 and 32. Two LFOs filled with different bases therefore differ in
        // their sends, and an exchange that does nothing is noticed.
        Gyrex_FX_ZS2& g = engine();
        for (int j = 0; j < 3; ++j)
        {
            g.host_mirror.knob_value[3 * lfo + j] = base + 0.01f * j;
            g.tables.lfo_send_destination[lfo][j] = static_cast<int>(base * 100) + j;
        }
        // Selector values as the host's choice parameters hold them (item / (items - 1)).
        const int item = static_cast<int>(base * 10);
        // With base 0.3 the item is 3, which gives 3/3, 3/17 and 23/43 for selectors of 4, 18 and
        // 44 items. The shape is not wrapped, so a base of 1.8 or more would pass the end of its
        // list.
        g.host_mirror.control_value[5 + lfo] = (item % 4) / 3.0f;
        g.host_mirror.control_value[10 + lfo] = item / 17.0f;
        g.host_mirror.control_value[15 + lfo] = (item + 20) / 43.0f;
        g.preset_store.lfo_phase_shift[lfo] = base / 4;
        for (int i = 0; i < 16; ++i)
            g.tables.lfo_step[lfo][i] = base - i * 0.01f;
        for (int i = 0; i < 140; ++i)
            g.tables.lfo_fine_step[lfo][i] = base - i * 0.001f;
        for (int p = 0; p < 129; ++p)
        {
            // Lengths stay within 1 to 16, the steps a pattern has, and the key's pattern number
            // within 0 to 128, the patterns there are.
            g.tables.seq_pattern_length[lfo][p] = static_cast<uint8_t>(1 + (p + lfo) % 16);
            g.preset_store.seq_key_pattern[lfo][p] = (p * 7 + lfo) % 129;
            for (int s = 0; s < 16; ++s)
            {
                // The LFO number shifts each table, so equal cells differ between LFOs. For LFO 2,
                // pattern 3, step 5: note 10, octave -2, flag 1, velocity 17. Notes stay in 0 to
                // 12, octaves in -2 to 2 and velocities in 0 to 127.
                g.tables.seq_note[lfo][p][s] = static_cast<int8_t>((p + s + lfo) % 13);
                g.tables.seq_octave[lfo][p][s] = static_cast<int8_t>((p + lfo) % 5 - 2);
                g.tables.seq_flag[lfo][p][s] = (s + lfo) % 2 ? 1 : -1;
                g.tables.seq_velocity[lfo][p][s] = static_cast<uint8_t>((p * s + lfo) % 128);
            }
        }
        g.modulation.sequence_key[lfo] = 40 + lfo;
    }
    LFO_All_Data snapshot(int lfo)
    {
        // Value-initialised, so that two snapshots do not differ by leftover stack contents. The
        // result is a copy and keeps the old state while later commands change the engine.
        LFO_All_Data s{};
        engine().command_core.RV_Function_Store_LFO(&s, lfo);
        return s;
    }

    // Declared before the answers on purpose to keep: members are destroyed in reverse order, so
    // the answers are gone before the engine even without TearDown.
    std::unique_ptr<zendra_test::OwnedEngine> e;
    std::vector<std::unique_ptr<COMMAND_POST, void (*)(COMMAND_POST*)>> answers;
};

// --- selection, exchange, compaction ----------------------------------------------------------------

TEST_F(LfoEditing, ShowingAnLfoPostsItsSnapshotShapeSelectionAndSendBoxes)
{
    fill_lfo(2, 0.3f);
    run(cmd::ShowLfo, 2);
    ASSERT_EQ(posts(cmd::LfoSnapshot).size(), 1u);
    const auto* snap = static_cast<const LFO_All_Data*>(posts(cmd::LfoSnapshot)[0]->object);
    // The posted snapshot is compared with one taken now, which holds because showing an LFO does
    // not alter it.
    EXPECT_TRUE(same_snapshot(*snap, snapshot(2)));
    EXPECT_EQ(posts(cmd::LfoShape).size(), 1u);
    ASSERT_EQ(posts(cmd::ShownLfo).size(), 1u);
    EXPECT_EQ(posts(cmd::ShownLfo)[0]->i1, 2);
    EXPECT_EQ(posts(cmd::SendDestination).size(), 6u);
    EXPECT_EQ(engine().command_core.shown_lfo, 2);
    // Deleting the records gives every snapshot back to the engine's pool.
    forget_answers();
    EXPECT_TRUE(engine().command_core.lfo_snapshots.all_free());
}

// Follows a whole drag: press, start, two moves of the target, release. The light passes over B on
// its way to C, and only the last target may be exchanged.
TEST_F(LfoEditing, DraggingLightAOntoLightCSwapsEveryFieldAndShowsC)
{
    fill_lfo(0, 0.2f);
    fill_lfo(2, 0.6f);
    // B is kept as a witness that the light passed on the way leaves its LFO alone.
    const LFO_All_Data a = snapshot(0), c = snapshot(2), b = snapshot(1);
    run(cmd::PressLfoLight, 0);
    run(cmd::DragLfoLight, 0);
    ASSERT_EQ(posts(cmd::LightDragMark).size(), 1u);
    EXPECT_EQ(posts(cmd::LightDragMark)[0]->i1, 1);
    run(cmd::LfoLightDragTarget, 1);
    run(cmd::LfoLightDragTarget, 2);
    // Drops the mark posted when the drag began, so that the single mark counted below is the one
    // that ends it.
    forget_answers();
    run(cmd::ExchangeLfos);
    EXPECT_TRUE(same_snapshot(snapshot(0), c));
    EXPECT_TRUE(same_snapshot(snapshot(2), a));
    EXPECT_TRUE(same_snapshot(snapshot(1), b));
    EXPECT_EQ(engine().command_core.shown_lfo, 2);
    // -1 stands for no drag; a source or target left over would take part in the next exchange.
    EXPECT_EQ(engine().modulation.lfo_drag_source, -1);
    EXPECT_EQ(engine().modulation.lfo_drag_target, -1);
    ASSERT_EQ(posts(cmd::LightDragMark).size(), 1u);
    EXPECT_EQ(posts(cmd::LightDragMark)[0]->i1, 0);
    // The six send knobs are echoed with their new values.
    int echoed = 0;
    for (const COMMAND_POST* p : posts(cmd::KnobValue))
        if (p->i1 == 0)
        {
            // Knob 0 is the first send of A, which now holds C's 0.6. The value is passed on
            // unchanged, so exact equality is right.
            EXPECT_EQ(p->f1, c.send_amount[0]);
            ++echoed;
        }
    EXPECT_EQ(echoed, 1);
}

TEST_F(LfoEditing, AnIdleOrSelfDragOrOneOnTheLearnPageExchangesNothing)
{
    fill_lfo(1, 0.2f);
    fill_lfo(3, 0.7f);
    const LFO_All_Data b = snapshot(1), d = snapshot(3);
    run(cmd::DragLfoLight, 1);
    run(cmd::LfoLightDragTarget, 1);
    forget_answers();
    run(cmd::ExchangeLfos);
    // Source and target are both B: the drag still ends and its mark is cleared, but nothing is
    // exchanged and no snapshot is posted.
    EXPECT_TRUE(same_snapshot(snapshot(1), b));
    ASSERT_EQ(posts(cmd::LightDragMark).size(), 1u);
    EXPECT_EQ(posts(cmd::LightDragMark)[0]->i1, 0);
    EXPECT_TRUE(posts(cmd::LfoSnapshot).empty());

    // On page 3 the drag never starts: the source stays at -1 and none of the three commands posts
    // an answer.
    engine().command_core.current_page = 3;
    forget_answers();
    run(cmd::DragLfoLight, 1);
    run(cmd::LfoLightDragTarget, 3);
    run(cmd::ExchangeLfos);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(engine().modulation.lfo_drag_source, -1);
    EXPECT_TRUE(same_snapshot(snapshot(3), d));
}

TEST_F(LfoEditing, EnvelopeLightsExchangeTheirKnobsSendsAndTimeMode)
{
    Gyrex_FX_ZS2& g = engine();
    for (int j = 0; j < 6; ++j)
    {
        // Each envelope has six knobs from 38 + 6 * envelope on, so 38 belongs to the first and 50
        // to the third.
        g.host_mirror.knob_value[38 + j] = 0.1f + 0.01f * j;
        g.host_mirror.knob_value[50 + j] = 0.6f + 0.01f * j;
    }
    g.host_mirror.knob_value[15] = 0.9f;
    g.host_mirror.knob_value[21] = 0.2f;
    // The two destinations sit in different send slots. After the exchange each is in its own slot
    // of the other envelope, which shows that whole rows move and not just the first send.
    g.tables.envelope_send_destination[0][0] = 73;
    g.tables.envelope_send_destination[2][1] = 75;
    g.host_mirror.control_value[44] = 0.25f;
    g.host_mirror.control_value[46] = 0.75f;
    run(cmd::DragEnvelopeLight, 0);
    run(cmd::EnvelopeLightDragTarget, 2);
    run(cmd::ExchangeEnvelopes);
    for (int j = 0; j < 6; ++j)
    {
        EXPECT_FLOAT_EQ(g.host_mirror.knob_value[38 + j], 0.6f + 0.01f * j);
        EXPECT_FLOAT_EQ(g.host_mirror.knob_value[50 + j], 0.1f + 0.01f * j);
    }
    EXPECT_EQ(g.host_mirror.knob_value[15], 0.2f);
    EXPECT_EQ(g.host_mirror.knob_value[21], 0.9f);
    EXPECT_EQ(g.tables.envelope_send_destination[0][1], 75);
    EXPECT_EQ(g.tables.envelope_send_destination[2][0], 73);
    EXPECT_EQ(g.host_mirror.control_value[44], 0.75f);
    EXPECT_EQ(g.command_core.shown_envelope, 2);
    ASSERT_EQ(posts(cmd::ShownEnvelope).size(), 1u);
    EXPECT_EQ(posts(cmd::ShownEnvelope)[0]->i1, 2);
}

TEST_F(LfoEditing, ReorderMovesTheUsedLfosUpInOrderAndShowsA)
{
    Gyrex_FX_ZS2& g = engine();
    // B uses its first send (knob 3) and D its third (knob 11 = 3 * 3 + 2). They move to A and B
    // but keep their slots, so D's amount ends in knob 5 = 3 * 1 + 2; the shapes move along.
    g.tables.lfo_send_destination[1][0] = 75;
    g.host_mirror.knob_value[3] = 0.8f;
    g.tables.lfo_send_destination[3][2] = 23;
    g.host_mirror.knob_value[11] = 0.3f;
    g.host_mirror.control_value[11] = 4 / 17.0f;
    g.host_mirror.control_value[13] = 6 / 17.0f;
    // A send at 0.5 without a controller is cleaned up before the compaction.
    g.tables.lfo_send_destination[2][0] = 40;
    // Starts on the last LFO, so that showing A at the end is a real change.
    g.command_core.shown_lfo = 4;
    run(cmd::CleanUpAndReorderSends);
    EXPECT_EQ(g.tables.lfo_send_destination[0][0], 75);
    EXPECT_EQ(g.host_mirror.knob_value[0], 0.8f);
    EXPECT_EQ(g.host_mirror.control_value[10], 4 / 17.0f);
    EXPECT_EQ(g.tables.lfo_send_destination[1][2], 23);
    EXPECT_EQ(g.host_mirror.knob_value[5], 0.3f);
    EXPECT_EQ(g.host_mirror.control_value[11], 6 / 17.0f);
    for (int l = 2; l < 5; ++l)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(g.tables.lfo_send_destination[l][j], 0) << l;
    EXPECT_EQ(g.command_core.shown_lfo, 0);
}

// --- the knob recorder ---------------------------------------------------------------------------

TEST_F(LfoEditing, ARecordedCutoffGestureBecomesAFineStepLfoOfOneBar)
{
    Gyrex_FX_ZS2& g = engine();
    const int param = Command_Core::destination_param[75]; // "CUTOFF"
    ASSERT_EQ(g.host_mirror.host_to_knob[param], 58);
    g.tables.lfo_send_destination[0][1] = 30;            // LFO A is used: the first free one is B
    g.host_mirror.control_value[12] = shape_control(17); // C holds a note sequence: used as well
    // Samples carry the number of their take, and the take to use is one below this counter: 4
    // here. The samples marked 3 are ignored.
    g.block_state.recorder_gesture_number = 5;
    for (int k = 0; k < kFrameSize; ++k)
    {
        g.block_state.recorder_gesture[k] = k < 512 ? 4.0f : 3.0f; // an older take elsewhere
        g.block_state.recorder_value[k] = k < 256 ? 0.2f + 0.4f * k / 256.0f : 0.6f - 0.4f * (k - 256) / 256.0f;
        // Were the older take counted, its 0.95 would raise the maximum, move the centre from 0.4
        // to 0.575 and flatten the curve.
        if (k >= 512) g.block_state.recorder_value[k] = 0.95f;
        g.block_state.recorder_in_step[k] = 1.0f;
    }
    // Names the parameter last moved, which the recorder takes as the one to route and to set.
    g.host_mirror.last_host_index = param;
    run(cmd::RecordToFreeLfo);

    const auto [lo, hi] = std::minmax_element(g.tables.lfo_fine_step[1], g.tables.lfo_fine_step[1] + 140);
    EXPECT_NEAR(*lo, -1.0f, 1e-3f);
    EXPECT_NEAR(*hi, 1.0f, 0.06f); // the last slot of each group of 7.3 slots is kept
    // The empty half of the bar holds the line between the ends of the take: the curve's minimum.
    EXPECT_NEAR(g.tables.lfo_fine_step[1][100], -1.0f, 0.01f);
    EXPECT_EQ(g.tables.lfo_send_destination[1][0], 75);
    // The take runs from 0.2 to 0.6. Its centre 0.4 becomes the knob's value, and half its span,
    // 0.2, is added to the neutral 0.5 as the send amount. The curve is scaled to fill -1 to 1.
    EXPECT_NEAR(g.host_mirror.knob_value[3], 0.7f, 1e-3f);
    EXPECT_NEAR(g.host_mirror.knob_value[58], 0.4f, 1e-3f);
    // "STEP SEQUENCER FINE", "1 BAR" and "SYNC BI." (recorded in step with the host), as the
    // host's choice parameters hold them.
    EXPECT_EQ(static_cast<int>(g.host_mirror.control_value[11] * 18.0f), 16);
    // Item i of n is held as i / (n - 1) and found again as the whole part of value * n: 32/43 *
    // 44 is 32.7, which gives 32.
    EXPECT_EQ(static_cast<int>(g.host_mirror.control_value[16] * 44.0f), 32);
    EXPECT_EQ(static_cast<int>(g.host_mirror.control_value[6] * 4.0f), 0);
    // A used recording is forgotten, so the same command run again does not fill a second LFO.
    EXPECT_EQ(g.host_mirror.last_host_index, -1);
    EXPECT_EQ(g.command_core.shown_lfo, 1);
}

TEST_F(LfoEditing, TheRecorderWarnsWithoutActivityOrAFreeLfoAndKeepsAStillTake)
{
    Gyrex_FX_ZS2& g = engine();
    g.host_mirror.last_host_index = -1;
    run(cmd::RecordToFreeLfo);
    EXPECT_EQ(posts(cmd::NoKnobActivity).size(), 1u);
    EXPECT_TRUE(posts(cmd::LfoSnapshot).empty());

    // A take without movement leaves the LFO as it was and the parameter recorded.
    forget_answers();
    // Again one above the samples' mark of 0, so the whole buffer is the current take and its
    // range is zero: there is no movement to scale.
    g.block_state.recorder_gesture_number = 1;
    for (int k = 0; k < kFrameSize; ++k)
    {
        g.block_state.recorder_gesture[k] = 0.0f;
        g.block_state.recorder_value[k] = 0.3f;
    }
    g.host_mirror.last_host_index = Command_Core::destination_param[75];
    run(cmd::RecordToFreeLfo);
    EXPECT_EQ(g.tables.lfo_send_destination[0][0], 0);
    // The parameter must survive for the next step too: without it the last run would report
    // missing activity before a missing free LFO.
    EXPECT_EQ(g.host_mirror.last_host_index, Command_Core::destination_param[75]);

    forget_answers();
    // Only the third send is set, so a destination in any slot is enough to make an LFO count as
    // used.
    for (int l = 0; l < 5; ++l)
        g.tables.lfo_send_destination[l][2] = 75;
    run(cmd::RecordToFreeLfo);
    EXPECT_EQ(posts(cmd::NoFreeLfo).size(), 1u);
    EXPECT_EQ(answers.size(), 1u);
}

// --- light levels ----------------------------------------------------------------------------------

TEST_F(LfoEditing, LightLevelsFollowSelectionActivityAndSelectors)
{
    Gyrex_FX_ZS2& g = engine();
    // In silence the lights have fixed levels: 1 for the shown one, 0.18 for one that acts, 0.53
    // for a note sequencer and 0 for the rest.
    g.voice_engine.sound_active = false;
    g.tables.lfo_send_destination[1][0] = 75; // B acts
    g.host_mirror.knob_value[3] = 0.7f;
    g.tables.lfo_send_destination[3][0] = 75;            // D routed but neutral
    g.host_mirror.control_value[12] = shape_control(17); // C: note sequencer
    g.tables.envelope_send_destination[1][2] = 75;
    g.host_mirror.knob_value[20] = 0.9f;
    g.host_mirror.control_value[35] = 0.45f; // OSC 2 waveform position 2
    g.host_mirror.control_value[39] = 0.95f; // OSC 3 position 4
    g.host_mirror.control_value[50] = 0.5f;  // band pass
    g.host_mirror.control_value[55] = 1.0f;
    g.host_mirror.control_value[54] = 0.0f;
    // Being shown outranks the other states: C goes from 0.53 to 1 when selected, and B from 0.18
    // to 1.
    struct
    {
        int shown_lfo, shown_envelope;
        float lfo[5], envelope[3];
    } cases[] = {
        {0, 0, {1.0f, 0.18f, 0.53f, 0.0f, 0.0f}, {1.0f, 0.18f, 0.0f}},
        {2, 1, {0.0f, 0.18f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {1, 2, {0.0f, 1.0f, 0.53f, 0.0f, 0.0f}, {0.0f, 0.18f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        run(cmd::ShowLfo, c.shown_lfo);
        run(cmd::ShowEnvelope, c.shown_envelope);
        run(cmd::LightsAndLfoScreen);
        // The levels lie in one array: 0 to 4 for the LFOs, 5 to 7 for the envelopes, then the
        // selectors from 8 on.
        const float* level = g.command_core.selector_light_target;
        for (int k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(level[k], c.lfo[k]) << "LFO " << k << " shown " << c.shown_lfo;
        for (int e = 0; e < 3; ++e)
            EXPECT_FLOAT_EQ(level[5 + e], c.envelope[e]) << "envelope " << e;
    }
    const float* level = g.command_core.selector_light_target;
    // A waveform selector has five lights: 0.45 * 5 gives position 2, so light 8 + 2 is on, and
    // 0.95 * 5 gives position 4, so light 13 + 4 is on.
    EXPECT_EQ(std::vector<float>(level + 8, level + 23),
              (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(LfoEditing, WhileNotesPlayAnActiveLightFollowsItsLfoShape)
{
    Gyrex_FX_ZS2& g = engine();
    g.tables.lfo_send_destination[1][0] = 75;
    g.host_mirror.knob_value[3] = 0.7f;
    g.host_mirror.control_value[11] = shape_control(5); // square
    g.voice_engine.sound_active = true;
    g.voice_engine.shown_voice = 3;
    // Entries 100 and 900 of the 1024 lie in different halves of the square, so the two levels
    // differ; the check below keeps the test from passing on a flat table.
    const float square_high = g.tables.lfo_shape_bank[1][5][100];
    const float square_low = g.tables.lfo_shape_bank[1][5][900];
    ASSERT_NE(square_high, square_low);
    // The extra half keeps a phase in the middle of its table entry, away from rounding at the
    // edges. The third phase has run through two whole cycles and must read entry 100 again, as
    // only the fraction counts.
    for (const float phase : {100.5f / 1024.0f, 900.5f / 1024.0f, 2.0f + 100.5f / 1024.0f})
    {
        // The light follows the voice being shown, here 3; the LFOs' units in a voice start at 3,
        // so B is unit 4.
        g.voice_engine.voices[3].units[3 + 1].phase.value = phase;
        g.command_core.RV_Update_LFO_Light_State_STRAIGHT();
        const float table = phase < 0.5f || phase > 2.0f ? square_high : square_low;
        EXPECT_FLOAT_EQ(g.command_core.selector_light_target[1], std::min(1.0f, (table + 1.0f) / 2.0f)) << phase;
    }
    // With the animation off, the acting light falls back to its fixed 0.18 although notes still
    // play.
    g.command_core.light_animation = 0;
    g.command_core.RV_Update_LFO_Light_State_STRAIGHT();
    EXPECT_FLOAT_EQ(g.command_core.selector_light_target[1], 0.18f);
}
} // namespace
