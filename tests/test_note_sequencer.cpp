/*
 * Checks the note sequencer at two levels. The first group writes tempo, rate, clock and held key
 * straight into a shared engine, calls the step length, schedule and clock functions one at a
 * time, and reads the pending notes and their sample offsets. The second group runs whole blocks
 * through the processor and works out when notes start from the velocity posts and the offset the
 * sequencer kept. Because the first group shares its engine, its fixture has to put the sequencer
 * state back before each test. Expected lengths assume 44,100 Hz, and 120 BPM unless a test
 * changes the tempo.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
using zendra_test::rate_control;
// About 0.972, the middle of the last of eighteen equal slices of the control's range, so rounding
// cannot push it into the neighbouring shape.
constexpr float kSequencerShape = 17.5f / 18.0f;

// Per LFO k, control 10 + k holds the shape and control 15 + k the rate. The tests write these
// mirrors directly, without going through the host.
class NoteSequencer : public zendra_test::SharedEngineSuite
{
protected:
    void SetUp() override
    {
        Gyrex_FX_ZS2& g = *engine;
        // The vector holds raw pointers, so the posts are deleted first and the vector is then
        // cleared to keep no pointer to a deleted post.
        delete_all_command_posts(*g.poster.posts);
        g.poster.posts->clear();
        g.Set_Sample_Rate(44100.0);
        g.block_state.host_tempo = 120.0;
        // Equal to the host tempo, so that a clock advance does not rescale until a test makes the
        // two differ.
        g.block_state.previous_tempo = 120.0;
        g.modulation.held_note = -1;
        for (int k = 0; k < 5; ++k)
        {
            g.host_mirror.control_value[10 + k] = 0.0f;
            g.host_mirror.control_value[15 + k] = rate_control(32); // sixteenths
            g.modulation.lfo_rate_record(k).mod[0] = 0.0f;
            g.modulation.sequence_key[k] = 0;
            g.modulation.seq_position[k] = 0;
            g.modulation.seq_step[k] = 0;
            g.modulation.seq_current_note[k] = -1;
            g.modulation.seq_pending_on[k] = g.modulation.seq_pending_off[k] = -1;
            for (int s = 0; s < 129; ++s)
            {
                // A sequence is found in two steps: sequence_key selects an entry here, and that
                // entry is the index of the pattern. With zeros throughout, every key leads to
                // pattern 0.
                g.preset_store.seq_key_pattern[k][s] = 0;
                g.tables.seq_pattern_length[k][s] = 4;
                for (int i = 0; i < 16; ++i)
                {
                    // Each step transposes by its own number, so with 60 held, step 0 sounds 60
                    // and step 1 sounds 61. Sixteen steps are filled although the length is 4.
                    g.tables.seq_note[k][s][i] = static_cast<int8_t>(i);
                    g.tables.seq_octave[k][s][i] = 0;
                    g.tables.seq_flag[k][s][i] = -1;
                    g.tables.seq_velocity[k][s][i] = 100;
                }
            }
        }
        g.command_core.shown_lfo = 0;
    }
};

TEST_F(NoteSequencer, StepLengthIsASixteenthTimesTheRateFactor)
{
    // Lengths are cut to whole samples, not rounded: 5,512.5 x 7 = 38,587.5 gives 38,587, and
    // 5,512.5 / 4 = 1,378.125 gives 1,378. In the last row, 12/44 of modulation moves bucket 26 up
    // by twelve to 38, hence factor 7 again.
    struct
    {
        float rate;
        float rate_modulation;
        int64_t length;
    } cases[] = {
        {rate_control(32), 0.0f, 5512}, // 60 / 120 x 44,100 x 0.25 = 5,512.5
        {rate_control(0), 0.0f, 5512},  // buckets 0..5 play sixteenths
        {rate_control(5), 0.0f, 5512},
        {rate_control(40), 0.0f, 5512}, // so do 40..44
        {1.0f, 0.0f, 5512},
        {rate_control(38), 0.0f, 38587},          // factor 7
        {rate_control(26), 0.0f, 1378},           // factor 1/4
        {rate_control(11), 0.0f, 43},             // factor 1/128
        {rate_control(26), 12.0f / 44.0f, 38587}, // the rate record's modulation moves the bucket
    };
    Gyrex_FX_ZS2& g = *engine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        g.host_mirror.control_value[16] = c.rate;
        g.modulation.lfo_rate_record(1).mod[0] = c.rate_modulation;
        EXPECT_EQ(g.modulation.Note_Sequencer_Step_Length(1), c.length);
    }
}

TEST_F(NoteSequencer, AStepFiresWhenItsBoundaryFallsInTheChunk)
{
    // With steps of 5,512 samples, a chunk owns the boundaries after its clock up to and including
    // clock + n, and the offset is the distance to it, 1 to n. From 11,000 the boundary at 11,024
    // is 24 away. From 5,384 it is exactly 128 away and fires; the following chunk starts on it
    // and, like clock 0, does not fire it again.
    struct
    {
        int64_t clock;
        long n;
        int64_t offset; // -1: no step in this chunk
    } cases[] = {
        {5500, 128, 12}, {-128, 128, 128}, {0, 128, -1}, {5384, 128, 128},
        {5383, 128, -1}, {11000, 128, 24}, {5511, 1, 1}, {5510, 1, -1},
    };
    Gyrex_FX_ZS2& g = *engine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "clock " << c.clock << " chunk " << c.n);
        // Called by hand because a step that fires leaves pending notes and a moved step index
        // behind, which would carry over into the next case.
        SetUp();
        g.host_mirror.control_value[10] = kSequencerShape;
        g.modulation.held_note = 60;
        g.modulation.seq_position[0] = c.clock;
        g.modulation.Note_Sequencer_Schedule(c.n);
        if (c.offset < 0)
            EXPECT_EQ(g.modulation.seq_pending_on[0], -1);
        else
        {
            EXPECT_EQ(g.modulation.seq_pending_on[0], 60);
            EXPECT_EQ(g.modulation.seq_on_offset[0], c.offset);
            // The off offset equals the on offset: an old note ends at the sample where the new
            // one begins.
            EXPECT_EQ(g.modulation.seq_off_offset[0], c.offset);
        }
    }
}

TEST_F(NoteSequencer, StepsTransposeFromTheHeldKeyRestAndWrap)
{
    Gyrex_FX_ZS2& g = *engine;
    // Index 2 is used for the shape, the key and the tables alike, and key 7 leads to pattern 3,
    // so mixing up LFO, key and pattern would read the fixture's default steps instead.
    g.host_mirror.control_value[10 + 2] = kSequencerShape; // LFO C
    g.command_core.shown_lfo = 2;
    g.modulation.sequence_key[2] = 7;
    g.preset_store.seq_key_pattern[2][7] = 3;
    g.tables.seq_pattern_length[2][3] = 3;
    g.tables.seq_note[2][3][0] = 5;
    g.tables.seq_octave[2][3][0] = 2;
    g.tables.seq_velocity[2][3][0] = 90;
    g.tables.seq_flag[2][3][0] = 40;
    // As a signed byte this is -128, a value that marks a rest and is not added to the held key.
    g.tables.seq_note[2][3][1] = static_cast<int8_t>(0x80); // a rest
    g.tables.seq_note[2][3][2] = 10;
    g.tables.seq_octave[2][3][2] = 1;
    g.modulation.held_note = 60;

    struct
    {
        int held;
        int on;
        int off;
        int step_after;
    } steps[] = {
        {60, 89, -1, 1},   // 60 + 5 + 24, nothing to end yet
        {60, -1, -1, 2},   // the rest: the note goes on sounding
        {120, 127, 89, 0}, // 120 + 10 + 12 clamped; the step wraps at the sequence length
    };
    for (const auto& s : steps)
    {
        g.modulation.held_note = s.held;
        g.modulation.seq_position[2] = -1; // a boundary one sample into the chunk
        g.modulation.seq_pending_on[2] = g.modulation.seq_pending_off[2] = -1;
        // Read before the call, because scheduling already moves seq_step on to the following
        // step, while the display shows the one just played.
        const int played = g.modulation.seq_step[2];
        g.modulation.Note_Sequencer_Schedule(128);
        EXPECT_EQ(g.modulation.seq_pending_on[2], s.on);
        EXPECT_EQ(g.modulation.seq_pending_off[2], s.off);
        EXPECT_EQ(g.modulation.seq_step[2], s.step_after);
        EXPECT_EQ(g.modulation.shown_step, played);
        EXPECT_EQ(g.modulation.Get_Sequencer_Step(2), played); // what the LFO page shows
        // LFO A does not have the sequencer shape, so it has no step to show.
        EXPECT_EQ(g.modulation.Get_Sequencer_Step(0), -1);
    }
    // Step 0 is played once more to see that its own velocity and flag travel with the note. The
    // held key is still 120 here, which has no bearing on either value.
    g.modulation.seq_pending_on[2] = g.modulation.seq_pending_off[2] = -1;
    g.modulation.seq_step[2] = 0;
    g.modulation.seq_position[2] = -1;
    g.modulation.Note_Sequencer_Schedule(128);
    EXPECT_EQ(g.modulation.seq_pending_velocity[2], 90);
    EXPECT_EQ(g.modulation.seq_pending_glide[2], 40);

    // A sequence of length 0 plays its step 0 at every boundary.
    g.tables.seq_pattern_length[2][3] = 0;
    g.modulation.seq_step[2] = 0;
    for (int i = 0; i < 3; ++i)
    {
        g.modulation.seq_position[2] = -1;
        g.modulation.Note_Sequencer_Schedule(128);
        EXPECT_EQ(g.modulation.seq_step[2], 0);
    }
}

TEST_F(NoteSequencer, NoKeyOrNoSequencerShapePlaysNothing)
{
    Gyrex_FX_ZS2& g = *engine;
    // A boundary is due one sample into the chunk, so a missing shape or a missing key is the only
    // thing that can keep the step from firing. The step index must not move either.
    g.modulation.seq_position[0] = -1;
    g.modulation.held_note = 60;
    g.modulation.Note_Sequencer_Schedule(128); // shape is not the sequencer
    EXPECT_EQ(g.modulation.seq_pending_on[0], -1);
    g.host_mirror.control_value[10] = kSequencerShape;
    g.modulation.held_note = -1;
    g.modulation.Note_Sequencer_Schedule(128);
    EXPECT_EQ(g.modulation.seq_pending_on[0], -1);
    EXPECT_EQ(g.modulation.seq_step[0], 0);
}

TEST_F(NoteSequencer, StepsShorterThanOneSampleAreSkipped)
{
    Gyrex_FX_ZS2& g = *engine;
    g.host_mirror.control_value[10] = kSequencerShape;
    g.host_mirror.control_value[15] = rate_control(11); // 1/128 of a sixteenth
    // A sixteenth is then 60 / 1,000,000 x 44,100 x 0.25 = 0.66 samples, and 1/128 of that is cut
    // to 0, which leaves no usable distance between boundaries.
    g.block_state.host_tempo = 1.0e6;
    g.modulation.held_note = 60;
    g.modulation.seq_position[0] = -1;
    EXPECT_LT(g.modulation.Note_Sequencer_Step_Length(0), 1);
    g.modulation.Note_Sequencer_Schedule(128);
    EXPECT_EQ(g.modulation.seq_pending_on[0], -1);
}

TEST_F(NoteSequencer, ClocksAdvanceByTheChunkAndRescaleOnATempoChange)
{
    Gyrex_FX_ZS2& g = *engine;
    g.modulation.seq_position[0] = 1000;
    g.modulation.seq_position[4] = -333;
    g.modulation.Note_Sequencer_Clock_Advance(128);
    EXPECT_EQ(g.modulation.seq_position[0], 1128);
    EXPECT_EQ(g.modulation.seq_position[4], -205);
    // At 90 BPM a sixteenth is 7,350 samples, so the clock is stretched by 120 / 90 to keep its
    // place within the step: 1,128 of 5,512 and 1,504 of 7,350 are the same fraction. The stretch
    // comes before the chunk is added; the other order would give 1,562 instead of 1,548. For the
    // negative clock, -205 x 4 / 3 = -273.3 becomes -273.
    g.block_state.previous_tempo = 120.0;
    g.block_state.host_tempo = 90.0;
    g.modulation.Note_Sequencer_Clock_Advance(44);
    EXPECT_EQ(g.modulation.seq_position[0], 1504 + 44); // 1128 x 120 / 90
    EXPECT_EQ(g.modulation.seq_position[4], -273 + 44); // truncated toward zero
}
} // namespace

// --- through the processor --------------------------------------------------------------------
namespace
{
using zendra_test::ProcessorHarness;

struct SequencerSound : zendra_test::HarnessTest
{
    void SetUp() override
    {
        h.make_playable();
        // Clears all five shapes first, so that LFO A alone runs as a sequencer.
        for (int k = 0; k < 5; ++k)
            set_control(10 + k, 0.0f);
        set_control(10, kSequencerShape); // LFO A plays sixteenths
        set_control(15, rate_control(32));
        e.command_core.shown_lfo = 0;
        // Every entry points to pattern 5, so the result does not depend on which sequence key is
        // selected.
        for (int s = 0; s < 129; ++s)
            e.preset_store.seq_key_pattern[0][s] = 5;
        e.tables.seq_pattern_length[0][5] = 4;
        // The steps are the held key, a rest, a fifth up and an octave up. The velocity at the
        // rest's position is never heard.
        const int8_t notes[4] = {0, static_cast<int8_t>(0x80), 7, 12};
        const uint8_t velocities[4] = {100, 100, 60, 127};
        for (int i = 0; i < 4; ++i)
        {
            e.tables.seq_note[0][5][i] = notes[i];
            e.tables.seq_octave[0][5][i] = 0;
            e.tables.seq_flag[0][5][i] = -1;
            e.tables.seq_velocity[0][5][i] = velocities[i];
        }
    }
};

TEST_F(SequencerSound, PlaysItsStepsAtTheHostsSixteenthsWithRestsAndVelocities)
{
    // Every note start posts its velocity (553); the sequencer keeps the sample offset it used.
    struct Start
    {
        int64_t sample;
        int note;
        float velocity;
    };
    std::vector<Start> starts;
    h.note_on(60, 100);
    for (int block = 0; block < 200; ++block)
    {
        // Emptied before each block, so the posts read afterwards belong to this block alone. A
        // block is much shorter than a step, so it holds at most one start, and the offset and
        // current note read after it are those of that start.
        delete_all_command_posts(*e.poster.posts);
        e.poster.posts->clear();
        h.run(128);
        for (const COMMAND_POST* post : h.engine_posts(cmd::NoteVelocity))
            starts.push_back({128 * block + e.modulation.seq_on_offset[0], e.modulation.seq_current_note[0], post->f1});
    }
    // 200 blocks are 25,600 samples: steps at 1 + k x 5,512 for k = 0..4, the second a rest.
    ASSERT_EQ(starts.size(), 4u);
    // The fourth start is step 0 again, after the wrap at length 4. The next step would come at
    // sample 27,561, after the last block.
    const Start expected[4] = {{1, 60, 100.0f / 127.0f},
                               {1 + 2 * 5512, 67, 60.0f / 127.0f},
                               {1 + 3 * 5512, 72, 1.0f},
                               {1 + 4 * 5512, 60, 100.0f / 127.0f}};
    // From the second start on, the host's step number is i + 1 because the rest used up number 1.
    // Cutting 5,512.5 to 5,512 loses half a sample per step, 2 samples by step 4, which the
    // tolerance of 3 covers.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].sample, expected[i].sample);
        EXPECT_EQ(starts[i].note, expected[i].note);
        EXPECT_FLOAT_EQ(starts[i].velocity, expected[i].velocity);
        // Each step stays within a sample of the host's sixteenth (5,512.5 samples at 120 BPM).
        EXPECT_NEAR(static_cast<double>(starts[i].sample - 1), 5512.5 * (i == 0 ? 0 : i + 1), 3.0);
    }
    // The rest let the first note sound on; the next step ended it.
    int sounding = 0;
    // An open gate is required as well as an active voice, so a voice that is only fading out is
    // not counted.
    for (const Voice& v : e.voice_engine.voices)
        sounding += (v.active && v.envelopes[0].gate) ? 1 : 0;
    EXPECT_EQ(sounding, 1);
}
TEST_F(SequencerSound, StepsStretchWhenTheHostSlowsDown)
{
    std::vector<int64_t> starts;
    h.note_on(60, 100);
    for (int block = 0; block < 400; ++block)
    {
        // Changed between two blocks, so the new tempo holds from the first sample of block 100
        // and the sequencer's clock has to be stretched in the middle of a step.
        if (block == 100) h.play_head().bpm = 60.0; // from sample 12,800 on
        delete_all_command_posts(*e.poster.posts);
        e.poster.posts->clear();
        h.run(128);
        if (!h.engine_posts(cmd::NoteVelocity).empty()) starts.push_back(128 * block + e.modulation.seq_on_offset[0]);
    }
    // Notes at 1 and 11,025 (the rest between) at 120 BPM; from the change on, a sixteenth is
    // 11,025 samples.
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 1);
    EXPECT_EQ(starts[1], 1 + 2 * 5512);
    // The gap before starts[2] lies partly in the old tempo, so the comparison begins with the
    // next one. The second rest falls within the 51,200 samples, but the note after it does not,
    // so no gap is doubled by a rest.
    for (size_t i = 3; i < starts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), 11025.0, 2.0) << i;
}
} // namespace
