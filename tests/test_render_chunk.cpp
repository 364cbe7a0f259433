/*
 * Drives the engine one chunk at a time and looks at what each chunk leaves behind: ramp lists,
 * modulation buffers, chunk settings, posts, lights, envelope zoom, stereo delay and pen. A
 * changed knob becomes a per-sample increment; Knob_Feed copies it into a record's step and lists
 * the record in a ramp group, and Interpolate_Once then moves value, smoothed and the target of
 * output. Tests either play whole blocks through the harness or call process_Less_Than_32 directly
 * to see the state right after a single chunk. Voice records are reached by voice index, so those
 * tests start a note first and stop if no voice sounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::ProcessorHarness;

// The buffers hold 128 samples, the longest chunk the tests ask for, and out points into the
// fixture itself. SetUp makes the engine playable before every test, so a note_on in a test body
// can sound.
struct Chunk : zendra_test::HarnessTest
{
    float left[128] = {};
    float right[128] = {};
    float* out[2] = {left, right};
    void SetUp() override { h.make_playable(); }

    // Matches by address, not by content, and looks only at the first ramp_count entries; pointers
    // left behind that count are not treated as listed.
    bool listed(int group, const Internal_Parameter* record)
    {
        const auto& g = e.modulation.ramp_groups[group];
        return std::find(g.ramp_list, g.ramp_list + g.ramp_count, record) != g.ramp_list + g.ramp_count;
    }
    int sounding_voice()
    {
        // Returns the lowest active index, which is unambiguous here because the tests using it
        // start at most one note.
        for (int i = 0; i < kVoiceCount; ++i)
            if (e.voice_engine.voices[i].active) return i;
        return -1;
    }
    // Middle C at velocity 100 for `samples` samples; the voice that sounds it (-1: none).
    int play_middle_c(int samples)
    {
        h.note_on(60, 100);
        h.run(samples);
        return sounding_voice();
    }
};

// --- Internal_Parameter stepping --------------------------------------------------------------

TEST_F(Chunk, InterpolateOnceRampsClampsAndSlews)
{
    struct Case
    {
        // step is added to value at each stepping; slew limits how far smoothed may move towards
        // value in the same stepping.
        float value, step, smoothed, slew;
        int steps;
        float expectValue, expectSmoothed;
    };
    // In the first row value goes 0.97, 0.99 and is then held at 1, so five steps are more than
    // enough. In the third row value rests at 0.8 while smoothed covers 10 x 0.01 and gets from
    // 0.5 to 0.6, still short of its target.
    const Case cases[] = {
        {0.95f, 0.02f, 0.95f, 1.0f, 5, 1.0f, 1.0f},  // the ramp stops at 1 and smoothed follows
        {0.05f, -0.02f, 0.05f, 1.0f, 5, 0.0f, 0.0f}, // and at 0
        {0.8f, 0.0f, 0.5f, 0.01f, 10, 0.8f, 0.6f},   // slewing by exactly the slew per step
        {0.5f, 0.0f, 0.8f, 0.01f, 10, 0.5f, 0.7f},
    };
    for (const Case& c : cases)
    {
        Internal_Parameter r;
        r.value = c.value;
        r.step = c.step;
        r.smoothed = c.smoothed;
        r.slew = c.slew;
        // -1 lies outside the 0..1 range of smoothed, so a stepping that failed to write through
        // output could not pass unnoticed.
        float sink = -1.0f;
        r.output = &sink;
        // The group stores the bare address of a local record, so the lists are emptied before
        // each new record is entered; otherwise Interpolate_Once would also step entries from
        // earlier.
        e.modulation.Empty_Ramp_Groups();
        e.modulation.ramp_groups[3].ramp_list[e.modulation.ramp_groups[3].ramp_count++] = &r;
        for (int i = 0; i < c.steps; ++i)
            e.modulation.Interpolate_Once(3);
        EXPECT_NEAR(r.value, c.expectValue, 1e-5);
        EXPECT_NEAR(r.smoothed, c.expectSmoothed, 1e-5);
        EXPECT_EQ(sink, r.smoothed) << "every stepping writes through output";
    }

    // 0.3 below with slew 0.01: lands exactly on value, never beyond.
    Internal_Parameter r;
    r.value = 0.7f;
    r.smoothed = 0.4f;
    r.slew = 0.01f;
    e.modulation.Empty_Ramp_Groups();
    e.modulation.ramp_groups[2].ramp_list[e.modulation.ramp_groups[2].ramp_count++] = &r;
    int steps = 0;
    // Ends only on exact equality, so smoothed has to land on value rather than hover around it;
    // the limit of 100 keeps a failure from looping forever. The distance 0.3 at 0.01 per step
    // takes 30 steps, and the bounds of 29 and 31 leave room for float rounding.
    while (r.smoothed != r.value && steps < 100)
    {
        e.modulation.Interpolate_Once(2);
        ++steps;
        ASSERT_LE(r.smoothed, r.value);
    }
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 31);

    // A second ramp with slew 1 reaches its value at the first stepping; it is not clamped.
    Internal_Parameter pitch;
    // From 1.0 to 1.8 is 0.8, less than the slew of 1, so one stepping arrives, and at a value
    // above 1. From 1.8 to 3.5 is 1.7, so the next stepping covers only 1 and stops at 2.8.
    pitch.ramp2_active = true;
    pitch.ramp2_value = 1.8f;
    pitch.ramp2_output = 1.0f;
    pitch.ramp2_slew = 1.0f;
    pitch.slew = 1.0f;
    e.modulation.Empty_Ramp_Groups();
    e.modulation.ramp_groups[2].ramp_list[e.modulation.ramp_groups[2].ramp_count++] = &pitch;
    e.modulation.Interpolate_Once(2);
    EXPECT_EQ(pitch.ramp2_output, 1.8f);
    pitch.ramp2_value = 3.5f;
    e.modulation.Interpolate_Once(2);
    EXPECT_EQ(pitch.ramp2_output, 2.8f) << "further away it moves by exactly the slew";
}

TEST_F(Chunk, ReadIndexAdvancesForModulatedVoiceRecordsOnly)
{
    const int v = play_middle_c(128);
    ASSERT_GE(v, 0);
    e.modulation.Empty_Ramp_Groups();
    Internal_Parameter& voiceRecord = e.modulation.voice_record(v, Modulation::kCutoff);
    // Preparation clears modulated and stride on the voice's records, as the end of this test
    // shows, so it has to come before the activation and not after it.
    e.modulation.IP_Prepare_Interpolations(v, 64, true);
    e.modulation.IP_Activate_Record(voiceRecord, 6, 0.0f, 64);
    Internal_Parameter& engineRecord = e.modulation.destination_record[83];
    // Only the growth of the count is checked, so the test does not depend on what the group
    // already lists.
    const int32_t listedBefore = e.modulation.ramp_groups[7].modulation_count;
    e.modulation.IP_Activate_Record(engineRecord, 7, 0.0f, 64);
    e.modulation.IP_Activate_Record(engineRecord, 7, 0.0f, 64); // listed once
    EXPECT_EQ(e.modulation.ramp_groups[7].modulation_count, listedBefore + 1);
    for (int i = 0; i < 10; ++i)
    {
        e.modulation.Interpolate_Once(6);
        e.modulation.Interpolate_Once(7);
    }
    // Both records were activated and both groups stepped ten times, yet only the one belonging to
    // a voice moves through its modulation buffer.
    EXPECT_EQ(voiceRecord.read_index, 10);
    EXPECT_EQ(engineRecord.read_index, 0);

    // A preparation resets what it owns; one for a voice beyond 15 does nothing.
    voiceRecord.modulated = true;
    e.modulation.IP_Prepare_Interpolations(16, 64, true);
    EXPECT_TRUE(voiceRecord.modulated);
    e.modulation.IP_Prepare_Interpolations(v, 64, false);
    EXPECT_FALSE(voiceRecord.modulated);
    EXPECT_EQ(voiceRecord.stride, 0);
    EXPECT_TRUE(engineRecord.modulated) << "only the shown voice's preparation resets engine records";
    EXPECT_EQ(e.modulation.voice_record(v, Modulation::kOsc2Pitch).mod[0], 1.0f);
}

// --- knob feed ---------------------------------------------------------------------------------

TEST_F(Chunk, KnobFeedListsEachRecordInItsGroupWithItsSlew)
{
    const int v = play_middle_c(256); // past the note start: records settled on their knobs
    ASSERT_GE(v, 0);
    struct Row
    {
        int knob;
        int group;
        float slew;
        Internal_Parameter* record;
    };
    // Each row pairs a knob with the group that must list its record and the slew the feed must
    // give it. Several knobs feed records in the voice, others feed engine-wide destination
    // records.
    const Row rows[] = {
        {0, 8, 0.00005f, &e.modulation.voice_record(v, Modulation::kLfoSend0)},
        {14, 8, 0.00005f, &e.modulation.voice_record(v, Modulation::kLfoSend0 + 14)},
        {23, 8, 0.00005f, &e.modulation.voice_record(v, Modulation::kEnvSend0 + 8)},
        {24, 7, 0.01f, &e.modulation.destination_record[1]},
        {25, 2, 0.00015f, &e.modulation.voice_record(v, Modulation::kOsc1Level)},
        {26, 2, 1.0f, &e.modulation.voice_record(v, Modulation::kOsc1Pitch)},
        {27, 2, 0.01f, &e.modulation.voice_record(v, Modulation::kOsc1Pan)},
        {28, 1, 0.00005f, &e.modulation.voice_record(v, Modulation::kOsc1FrameStart)},
        {29, 2, 0.00005f, &e.modulation.voice_record(v, Modulation::kOsc1Effect)},
        {31, 3, 0.00015f, &e.modulation.voice_record(v, Modulation::kOsc2Level)},
        {32, 3, 1.0f, &e.modulation.voice_record(v, Modulation::kOsc2Pitch)},
        {35, 4, 1.0f, &e.modulation.voice_record(v, Modulation::kOsc3Pitch)},
        {36, 4, 0.01f, &e.modulation.voice_record(v, Modulation::kOsc3Pan)},
        {37, 3, 0.00015f, &e.modulation.voice_record(v, Modulation::kOsc23Mix)},
        {57, 5, 0.01f, &e.modulation.voice_record(v, Modulation::kSyncMix)},
        {58, 6, 0.00015f, &e.modulation.voice_record(v, Modulation::kCutoff)},
        {59, 6, 0.01f, &e.modulation.voice_record(v, Modulation::kResonance)},
        {60, 7, 0.01f, &e.modulation.destination_record[78]},
        {63, 7, 0.01f, &e.modulation.destination_record[83]},
        {69, 7, 0.01f, &e.modulation.destination_record[85]},
        {72, 10, 0.01f, &e.modulation.destination_record[87]},
        {73, 7, 0.01f, &e.modulation.destination_record[88]},
        {74, 7, 0.0003f, &e.modulation.destination_record[89]},
        {75, 10, 0.00015f, &e.modulation.destination_record[90]},
    };
    for (const Row& r : rows)
    {
        const float before = e.host_mirror.knob_value[r.knob];
        // The new value is at least 0.2 away from the old one, so the step is never zero, and both
        // directions can occur. From 0.5 to 0.7, for example, the step is 0.2 / 128 = 0.0015625
        // per sample.
        const float after = before > 0.5f ? 0.2f : 0.7f;
        e.host_mirror.knob_value[r.knob] = after;
        // Called directly rather than through a block, so that exactly one chunk has passed and
        // the lists it filled can still be read.
        e.voice_engine.process_Less_Than_32(out, 0, 128);
        SCOPED_TRACE(::testing::Message() << "knob " << r.knob);
        EXPECT_TRUE(listed(r.group, r.record));
        EXPECT_FLOAT_EQ(r.record->slew, r.slew);
        EXPECT_FLOAT_EQ(r.record->ramp2_slew, r.slew);
        EXPECT_FLOAT_EQ(r.record->step, (after - before) / 128.0f);
        // Stepping the record therefore updates the knob's previous value as well.
        EXPECT_EQ(r.record->output, &e.host_mirror.knob_previous[r.knob]);
        // Group 1 is stepped over the whole chunk by the renderer itself: the value has moved on by
        // the whole change (clamped). The other groups are stepped where they are read.
        if (r.group == 1)
        {
            // The feed starts value at the new knob value and the 128 steps add the change once
            // more: from 0 to 0.7 this gives 1.4, clamped to 1.
            EXPECT_FLOAT_EQ(r.record->value, std::clamp(after + (after - before), 0.0f, 1.0f));
        }
        EXPECT_EQ(e.host_mirror.knob_previous[r.knob], after) << "previous = value after the chunk";
        // With previous equal to the knob, the second chunk has no change left to ramp. It also
        // brings the knob to rest before the next row is tried.
        e.voice_engine.process_Less_Than_32(out, 0, 128);
        EXPECT_EQ(e.host_mirror.knob_increment[r.knob], 0.0f) << "a change ramps over exactly one chunk";
    }
}

TEST_F(Chunk, CoarseKnobsDriveTheSecondRampAndSnapWithinTheirThreshold)
{
    const int v = play_middle_c(256);
    ASSERT_GE(v, 0);
    Internal_Parameter& pitch = e.modulation.voice_record(v, Modulation::kOsc2Pitch);
    const float mainValue = pitch.value;
    // Value and increment are set independently and Knob_Feed is called without a chunk around it,
    // so it can be told which of the two reaches ramp2_value and which reaches step.
    e.host_mirror.knob_value[32] = 0.7f;
    e.host_mirror.knob_increment[32] = 0.001f;
    e.modulation.Empty_Ramp_Groups();
    e.modulation.Knob_Feed(v);
    EXPECT_EQ(pitch.ramp2_value, 0.7f);
    EXPECT_EQ(pitch.value, mainValue) << "the main value moves only by the increment";
    EXPECT_EQ(pitch.step, 0.001f);
    EXPECT_TRUE(listed(3, &pitch));

    // At rest: a second ramp within 0.0003 of its target snaps and is not listed; a level within
    // 0.000015 snaps too.
    e.host_mirror.knob_increment[32] = 0.0f;
    // 0.0002 off is inside the 0.0003 threshold. For the level below, value already equals the
    // knob and only smoothed is off, by 0.00001 against 0.000015, so the snap of smoothed is what
    // gets tested.
    pitch.ramp2_output = 0.7f - 0.0002f;
    Internal_Parameter& level = e.modulation.voice_record(v, Modulation::kOsc2Level);
    e.host_mirror.knob_increment[31] = 0.0f;
    level.value = e.host_mirror.knob_value[31];
    level.smoothed = e.host_mirror.knob_value[31] - 0.00001f;
    e.modulation.Empty_Ramp_Groups();
    e.modulation.Knob_Feed(v);
    EXPECT_EQ(pitch.ramp2_output, 0.7f);
    EXPECT_EQ(level.smoothed, e.host_mirror.knob_value[31]);
    EXPECT_FALSE(listed(3, &pitch));
    EXPECT_FALSE(listed(3, &level));
}

TEST_F(Chunk, EnvelopeKnobsAreCopiedAndKnobsWithoutARecordListNothing)
{
    h.note_on(60, 100);
    h.run(256);
    e.host_mirror.knob_value[40] = 0.33f; // "Env.A Decay"
    e.host_mirror.knob_value[30] = 0.9f;  // "OSC 1 Frm Draw Size"
    e.host_mirror.knob_value[56] = 0.9f;  // "Sync Type"
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    // Exact equality after one chunk: the envelope knob is copied whole, without a ramp or slew.
    EXPECT_EQ(e.modulation.destination_record[48].value, 0.33f);
    // The oscillators list their pitch records when they start the chunk's ratio ramp; the knob
    // feed lists nothing here.
    int listedCount = 0;
    for (const auto& g : e.modulation.ramp_groups)
        for (int32_t i = 0; i < g.ramp_count; ++i)
            if (!g.ramp_list[i]->ramp2_active) ++listedCount;
    EXPECT_EQ(listedCount, 0);
}

TEST_F(Chunk, AKnobRampOf0_2To0_6GivesItsIncrementForOneChunk)
{
    // Setting previous along with the value keeps this from counting as a change, so the block
    // runs at rest and the later ramp starts from exactly 0.2.
    e.host_mirror.knob_value[58] = e.host_mirror.knob_previous[58] = 0.2f;
    h.run(128);
    e.host_mirror.knob_value[58] = 0.6f;
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    // (0.6 - 0.2) / 128 = 0.003125.
    EXPECT_FLOAT_EQ(e.host_mirror.knob_increment[58], 0.003125f);
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_EQ(e.host_mirror.knob_increment[58], 0.0f);
}

TEST_F(Chunk, ANoteStartMakesEveryFedRecordJumpToItsKnob)
{
    // Previous is set too, so there is no increment that could carry the records to the knobs.
    // Cutoff's slew of 0.00015 would also move smoothed by only 0.0192 in 128 samples, so reaching
    // 0.9 takes the jump of a note start.
    e.host_mirror.knob_value[58] = e.host_mirror.knob_previous[58] = 0.9f;
    e.host_mirror.knob_value[32] = e.host_mirror.knob_previous[32] = 0.75f;
    const int v = play_middle_c(128);
    ASSERT_GE(v, 0);
    EXPECT_EQ(e.modulation.voice_record(v, Modulation::kCutoff).value, 0.9f);
    EXPECT_EQ(e.modulation.voice_record(v, Modulation::kCutoff).smoothed, 0.9f);
    EXPECT_EQ(e.modulation.voice_record(v, Modulation::kOsc2Pitch).smoothed, 0.75f);
    EXPECT_FALSE(e.voice_engine.voices[v].restart_pending);
}

TEST_F(Chunk, GroupOneStepsTheFrameStartBackwardsOverTheChunk)
{
    const int v = play_middle_c(128);
    ASSERT_GE(v, 0);
    Internal_Parameter& start = e.modulation.voice_record(v, Modulation::kOsc1FrameStart);
    Internal_Parameter& position = e.modulation.voice_record(v, Modulation::kOsc1FramePosition);
    e.host_mirror.knob_value[28] = 0.5f; // from 0
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    // A stride of 1 means the buffer holds a separate value for each sample; 0 is what a reset
    // record has.
    EXPECT_EQ(start.stride, 1);
    EXPECT_LT(start.mod[127], start.mod[0]) << "the first step lands in the last entry";
    // smoothed follows value at the slew of 0.00005 per sample, far below the step.
    EXPECT_NEAR(start.mod[127], 0.00005f, 1e-7);
    // The last of the 128 steps is stored in entry 0: 128 x 0.00005 = 0.0064, while value itself
    // has moved by 0.5 / 128 per sample.
    EXPECT_NEAR(start.mod[0], 128 * 0.00005f, 1e-6);
    // The frame position takes the varying start (wrapped into 0..1).
    EXPECT_EQ(position.stride, 1);
    EXPECT_EQ(position.mod[5], start.mod[5]);
    EXPECT_EQ(position.value, 0.0f);
}

TEST_F(Chunk, FramePositionWrapsHugeAndNonFiniteSumsAtOnce)
{
    const int v = play_middle_c(128);
    ASSERT_GE(v, 0);
    Internal_Parameter& start = e.modulation.voice_record(v, Modulation::kOsc1FrameStart);
    Internal_Parameter& position = e.modulation.voice_record(v, Modulation::kOsc1FramePosition);
    // Sums of start and modulation that a loop of single subtractions would take ages (or
    // forever) to bring back into 0..1.
    start.stride = 1;
    position.stride = 0;
    // 1.25 and 3.5 wrap to 0.25 and 0.5. At 1.0e9 a float is too coarse for subtracting 1 to
    // change it, and infinity never shrinks either. For the last three only the range is checked,
    // and a NaN result would fail both comparisons.
    const float sums[] = {1.25f, 3.5f, 1.0e9f, std::numeric_limits<float>::infinity(), std::nanf("")};
    for (int i = 0; i < 128; ++i)
        start.mod[i] = sums[i % 5];
    e.modulation.Osc1_Frame_Start_Update(v, 128);
    EXPECT_FLOAT_EQ(position.mod[0], 0.25f);
    EXPECT_FLOAT_EQ(position.mod[1], 0.5f);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(position.mod[i] >= 0.0f && position.mod[i] < 1.0f) << i << ": " << position.mod[i];
}

TEST_F(Chunk, SilentChunksKeepTheEffectRecordsRampingAndRestTheVoices)
{
    // Lets the knobs settle first, so that the two changed below are the only ones that could list
    // a record.
    h.run(128);
    ASSERT_EQ(sounding_voice(), -1);
    e.host_mirror.knob_value[69] = 0.8f; // "Reverb Level"
    e.host_mirror.knob_value[62] = 0.8f; // "Delay Type": no record
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_TRUE(listed(7, &e.modulation.destination_record[85]));
    // Exactly one entry: the knob without a record adds nothing, and no other effect record is
    // being ramped.
    EXPECT_EQ(e.modulation.ramp_groups[7].ramp_count, 1);
    EXPECT_FALSE(e.modulation.destination_record[85].modulated);
}

// --- the chunk frame -------------------------------------------------------------------------

TEST_F(Chunk, SoundActivityIsPostedOnItsTransitionsOnly)
{
    h.note_on(60, 100, 5);
    // The block spans two chunks with the note sounding, yet a single post is expected because the
    // state changes only once.
    h.run(256);
    auto posts = h.engine_posts(cmd::SoundActive);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->i1, 1);
    EXPECT_TRUE(e.voice_engine.sound_active);
    h.run(256);
    EXPECT_TRUE(h.engine_posts(cmd::SoundActive).empty());
    // Switching the voices off directly makes the engine silent at once, without waiting for a
    // release.
    for (Voice& v : e.voice_engine.voices)
        v.active = false;
    h.run(256);
    posts = h.engine_posts(cmd::SoundActive);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->i1, 0);
    EXPECT_FALSE(e.voice_engine.sound_active);
}

TEST_F(Chunk, ChunkSettingsFollowTheOptions)
{
    struct Case
    {
        bool fmInterp;
        int bendUp, bendDown;
        int64_t fm;
        float up, down;
    };
    // The downward bend is stored as a negative option but arrives as a positive range, -36
    // becoming 36. The filter's sub-block stays at 4 in both cases, while the FM one depends on
    // the option.
    const Case cases[] = {{true, 12, -36, 4, 12.0f, 36.0f}, {false, 36, -1, 16, 36.0f, 1.0f}};
    for (const Case& c : cases)
    {
        e.settings.options[229].on = c.fmInterp;
        e.settings.options[222].int_value = c.bendUp;
        e.settings.options[223].int_value = c.bendDown;
        e.voice_engine.process_Less_Than_32(out, 0, 20);
        EXPECT_EQ(e.voice_engine.fm_sub_block, c.fm);
        EXPECT_EQ(e.voice_engine.filter_sub_block, 4);
        EXPECT_EQ(e.notes.bend_up_range, c.up);
        EXPECT_EQ(e.notes.bend_down_range, c.down);
    }
}

TEST_F(Chunk, SelectorLightsFallAtTheirRateAndJumpUp)
{
    e.command_core.selector_light_level[3] = 1.0f;
    e.command_core.selector_light_target[3] = 0.0f;
    e.command_core.selector_light_level[4] = 0.2f;
    e.command_core.selector_light_target[4] = 0.9f;
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_FLOAT_EQ(e.command_core.selector_light_level[3],
                    1.0f - 9.375e-5f * 128.0f * static_cast<float>(44100.0 / e.block_state.sample_rate));
    // Only falling is gradual; a target above the level is taken over within one chunk.
    EXPECT_EQ(e.command_core.selector_light_level[4], 0.9f);
    int chunks = 1;
    while (e.command_core.selector_light_level[3] > 0.0f && chunks < 1000)
    {
        e.voice_engine.process_Less_Than_32(out, 0, 128);
        ++chunks;
    }
    // A full fall takes 1 / 9.375e-5, about 10,667 samples or 83.3 chunks. The light therefore
    // reaches 0 in the 84th, at about 0.244 s against 0.242 s, and the tolerance of 0.01 s covers
    // this rounding up to whole chunks.
    EXPECT_NEAR(chunks * 128 / 44100.0, 1.0 / (9.375e-5 * 44100.0), 0.01);
}

TEST_F(Chunk, EnvelopeZoomSettlesAndStopsPosting)
{
    e.command_core.current_page = 1;
    // All six knobs are zeroed together with their previous values, so the zoom heads for one
    // fixed target instead of following a ramp.
    for (int k = 38; k <= 43; ++k)
        e.host_mirror.knob_value[k] = e.host_mirror.knob_previous[k] = 0.0f;
    int posted = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Direct chunk calls leave their posts in the list, so it is emptied before each one;
        // otherwise the same post would be counted again in every later round.
        delete_all_command_posts(*e.poster.posts);
        e.voice_engine.process_Less_Than_32(out, 0, 128);
        posted += static_cast<int>(h.engine_posts(cmd::EnvelopeZoom).size());
    }
    EXPECT_NEAR(e.voice_engine.env_zoom[0], 296.0f / 1.08f, 1e-3);
    // Equality has to be exact, since the smoothed zoom must truly arrive for the posting to end,
    // as the last chunk below confirms.
    EXPECT_EQ(e.voice_engine.env_zoom_smoothed, e.voice_engine.env_zoom[0]);
    EXPECT_GT(posted, 10);
    EXPECT_LT(posted, 2000);
    delete_all_command_posts(*e.poster.posts);
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_TRUE(h.engine_posts(cmd::EnvelopeZoom).empty());
}

TEST_F(Chunk, StereoSpreadDelaysTheRightChannel)
{
    struct Case
    {
        int setting;
        int delay;
    };
    // A setting of 100 gives a delay of only 99 samples, while the smaller settings are used as
    // they are.
    for (const Case c : {Case{100, 99}, Case{10, 10}, Case{0, 0}})
    {
        e.settings.options[242].int_value = c.setting;
        // Samples count up from 1, so the zeros of the delay cannot be mistaken for input. Four
        // chunks of 128 make the delayed samples cross chunk borders.
        std::vector<float> input(512), output;
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(i + 1);
        for (size_t at = 0; at < input.size(); at += 128)
        {
            float block[128];
            std::copy(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(at) + 128, block);
            e.voice_engine.Chunk_Stereo_Spread(block, 128);
            output.insert(output.end(), block, block + 128);
        }
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < static_cast<size_t>(c.delay) ? 0.0f : input[i - c.delay])
                << "setting " << c.setting << " sample " << i;
    }
}

TEST_F(Chunk, ThePenJumpsToItsFirstPointAndFollowsItsTarget)
{
    // The first chunk with pressure puts the pen on its target without smoothing, so a stroke does
    // not begin with a line from an old position.
    e.command_core.pen_pressure = 1.0f;
    e.command_core.pen_target_x = 0.3f;
    e.command_core.pen_target_y = 0.6f;
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_EQ(e.voice_engine.pen_x, 0.3f);
    EXPECT_EQ(e.voice_engine.pen_previous_y, 0.6f);
    e.command_core.pen_pressure = 0.0f;
    e.command_core.pen_target_x = 0.9f;
    e.host_mirror.knob_value[30] = 1.0f;
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    // After the first point each chunk covers 3 % of the remaining distance: 0.3 + 0.6 x 0.03 =
    // 0.318. This holds with the pressure back at 0.
    EXPECT_NEAR(e.voice_engine.pen_x, 0.3f + 0.6f * 0.03f, 1e-6);
    EXPECT_EQ(e.command_core.pen_size, 1.0f);
}
} // namespace
