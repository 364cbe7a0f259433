/*
 * Drives the engine's editing functions without an editor window and checks the tables, knobs and
 * controls they change. Most tests wrap a mouse or key action in a command post, let the engine
 * process it and collect the posts it sends back; the pen shapes and the randomizer are also
 * called directly. Commands build on state left by earlier ones: modifier keys hold for later
 * presses, and a drag draws only between a press and a release. Random results are made repeatable
 * by pinning the clock or passing a fixed seed, so the tests can check rules over several seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/random_source.h"
#include "formats/options_table.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
using zendra_test::shape_control;

// Gives each test its own engine, showing LFO 0 on page 0 with zone 1 on and the LFO sends
// cleared. The frame view commands need that page and zone, and the cleared sends keep a quantised
// step from touching a send amount unless a test asks for it.
class Editing : public ::testing::Test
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
        g.command_core.shown_lfo = 0;
        g.command_core.current_page = 0;
        g.tables.zone_on[1] = 1;
        // Drops the posts made during construction and setup, so the first drain returns answers
        // to the test's own command.
        e->discard_posts();
    }
    void TearDown() override
    {
        // Collected answers and posts still queued are released while the engine exists, and the
        // engine goes last.
        answers.clear();
        e->discard_posts();
        e.reset();
    }
    Gyrex_FX_ZS2& engine() { return **e; }
    // Sends one command through the engine's message handler as a batch of one, on the calling
    // thread, so its effects are visible on return. The post is heap-allocated because
    // delete_all_command_posts frees it afterwards. The answers are added to those of earlier
    // runs.
    void run(int code, int i1 = 0, int i2 = 0, int i3 = 0)
    {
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
        for (COMMAND_POST* a : e->drain())
            answers.emplace_back(a, &delete_command_post);
    }
    // Counts over the answers collected since the last clear, not just those of the latest
    // command.
    int count(int code) const
    {
        return static_cast<int>(
            std::count_if(answers.begin(), answers.end(), [code](const auto& a) { return a->code == code; }));
    }
    // Alt travels in the first argument and Shift in the third. The state lasts until the next
    // call, so both flags are sent together and one call can release one key while pressing the
    // other.
    void keys(bool alt, bool shift) { run(cmd::ModifierKeys, alt ? 1 : 0, 0, shift ? 1 : 0); }
    float* steps() { return engine().tables.lfo_step[0]; }

    std::unique_ptr<zendra_test::OwnedEngine> e;
    // Each answer is owned with delete_command_post as its deleter, so clearing the vector returns
    // the posts in the way their type requires.
    std::vector<std::unique_ptr<COMMAND_POST, void (*)(COMMAND_POST*)>> answers;
};

// --- step sequencer ---------------------------------------------------------------------------------

TEST_F(Editing, AFastStrokeFillsTheSkippedStepsOnAStraightLine)
{
    // Control 10 selects the shape of LFO 0, and the shape decides which table a press edits: 11
    // and 12 use the sixteen steps, 16 the fine steps and 17 the note sequencer.
    engine().host_mirror.control_value[10] = shape_control(11);
    std::fill(steps(), steps() + 16, 0.25f);
    run(cmd::StepEditorPress, 18, 91); // step 2 at the bottom: -1
    EXPECT_EQ(count(cmd::LfoSnapshot), 1);
    run(cmd::StepEditorDrag, 77, 0); // step 9 at the top: +1
    run(cmd::StepEditorRelease);
    EXPECT_FLOAT_EQ(steps()[2], -1.0f);
    EXPECT_FLOAT_EQ(steps()[9], 1.0f);
    // Seven intervals span the rise from -1 to +1, so each step adds 2/7: step 3 lands near -0.714
    // and step 8 near 0.714.
    for (int m = 3; m <= 8; ++m)
        EXPECT_NEAR(steps()[m], -1.0f + (m - 2) * 2.0f / 7.0f, 1e-5f) << m;
    // The steps on both sides of the stroke keep 0.25, so the line does not run past its end
    // points.
    EXPECT_EQ(steps()[1], 0.25f);
    EXPECT_EQ(steps()[10], 0.25f);
    // After the release a drag draws nothing.
    run(cmd::StepEditorDrag, 103, 0);
    EXPECT_EQ(steps()[12], 0.25f);
}

TEST_F(Editing, ModifierKeysQuantiseDrawnLevels)
{
    Gyrex_FX_ZS2& g = engine();
    g.host_mirror.control_value[10] = shape_control(16); // fine steps
    // With Alt held, height 45 gives exactly 0. A straight mapping of 0 to 91 onto +1 to -1 would
    // give about 0.01 there.
    keys(true, false);
    run(cmd::StepEditorPress, 10, 91);
    EXPECT_FLOAT_EQ(g.tables.lfo_fine_step[0][10], -1.0f);
    run(cmd::StepEditorPress, 20, 45);
    EXPECT_FLOAT_EQ(g.tables.lfo_fine_step[0][20], 0.0f);
    // Shift: a scale grid, and a send to a coarse tuning becomes one semitone per level.
    g.tables.lfo_send_destination[0][1] = 36;
    g.host_mirror.knob_value[1] = 0.6f;
    keys(false, true);
    run(cmd::StepEditorPress, 30, 45);
    // The press on the step also rewrites the send amount, here from 0.6 to 0.75, because send 1
    // now points at destination 36.
    EXPECT_EQ(g.host_mirror.knob_value[1], 0.75f);
    // Levels are counted in eighteenths and the grid is uneven: 2 falls to 1, 3 rises to 4 and 5
    // falls back to 4.
    struct
    {
        float in, out;
    } grid[] = {{0.0f, 0.0f},
                {2.0f / 18.0f, 1.0f / 18.0f},
                {3.0f / 18.0f, 4.0f / 18.0f},
                {5.0f / 18.0f, 4.0f / 18.0f},
                {-16.0f / 18.0f, -15.0f / 18.0f},
                {1.0f, 1.0f}};
    for (const auto& c : grid)
        EXPECT_NEAR(g.command_core.RV_Function_Quantize_LFO_SSEQ_Value(c.in + 0.001f), c.out, 1e-6f) << c.in;
}

TEST_F(Editing, NoteSequencerCellsAndRandomPatterns)
{
    Gyrex_FX_ZS2& g = engine();
    g.host_mirror.control_value[10] = shape_control(17);
    // The pattern being edited is looked up from the last key: key 60 is mapped to pattern 7, so
    // the presses below must change pattern 7.
    g.modulation.sequence_key[0] = 60;
    g.preset_store.seq_key_pattern[0][60] = 7;
    int8_t* note = g.tables.seq_note[0][7];
    note[3] = -1;
    // What a press does depends on the cell: on a rest it sets a note from the height, on a
    // sounding note it makes a rest. The same column therefore goes from -1 to 12, back to -1, and
    // then to 0.
    run(cmd::StepEditorPress, 6 + 3 * 8, 11); // a rest becomes the top note
    EXPECT_EQ(note[3], 12);
    run(cmd::StepEditorPress, 6 + 3 * 8, 40); // a note becomes a rest
    EXPECT_EQ(note[3], -1);
    run(cmd::StepEditorPress, 6 + 3 * 8, 75);
    EXPECT_EQ(note[3], 0);
    g.tables.seq_octave[0][7][3] = 2;
    // A press lower down acts on the octave instead of the note. From the top value 2 it wraps to
    // -2.
    run(cmd::StepEditorPress, 6 + 3 * 8, 80); // the octave cycles round
    EXPECT_EQ(g.tables.seq_octave[0][7][3], -2);
    run(cmd::StepEditorRightPress, 6 + 5 * 8 + 3);
    EXPECT_EQ(g.tables.seq_pattern_length[0][7], 6);

    const std::set<int> even = {3, 4, 6, 8, 12, 16};
    const std::set<int> scale = {-1, 0, 1, 3, 5, 6, 7, 8, 10};
    for (int64_t seconds = 1700000000; seconds < 1700000020; ++seconds)
    {
        // The random pattern is seeded from the clock in seconds, so pinning twenty successive
        // seconds gives twenty repeatable patterns.
        pin_seed_clock(seconds);
        run(cmd::StepEditorPress, 100, 0);
        EXPECT_TRUE(even.count(g.tables.seq_pattern_length[0][7])) << seconds;
        EXPECT_GE(note[0], 0) << "the pattern starts with a sounding step";
        for (int k = 0; k < 16; ++k)
        {
            EXPECT_TRUE(scale.count(note[k]));
            EXPECT_GE(g.tables.seq_octave[0][7][k], -2);
            EXPECT_LE(g.tables.seq_octave[0][7][k], 2);
            EXPECT_TRUE(g.tables.seq_flag[0][7][k] == 1 || g.tables.seq_flag[0][7][k] == -1);
            // The velocity floor of 17 applies to sounding steps only. A rest, stored as -1, is
            // not checked.
            if (note[k] >= 0) EXPECT_GE(g.tables.seq_velocity[0][7][k], 17);
        }
    }
    pin_seed_clock(-1);
}

TEST_F(Editing, ArrowsShiftRotateAndTransposeByShapeClass)
{
    Gyrex_FX_ZS2& g = engine();
    // Basic shape: the phase offset, wrapping.
    g.preset_store.lfo_phase_shift[0] = 0.0f;
    // Each left press adds 1/16 to the phase, so eight presses reach 0.5. One right press from 0
    // wraps to 15/16, and the up arrow moves by a finer 1/256.
    for (int i = 0; i < 8; ++i)
        run(cmd::StepArrowLeft);
    EXPECT_FLOAT_EQ(g.preset_store.lfo_phase_shift[0], 0.5f);
    g.preset_store.lfo_phase_shift[0] = 0.0f;
    // Clears the snapshots caused by the eight left presses, so the count below belongs to the
    // right press alone.
    answers.clear();
    run(cmd::StepArrowRight);
    EXPECT_EQ(count(cmd::LfoSnapshot), 1);
    EXPECT_FLOAT_EQ(g.preset_store.lfo_phase_shift[0], 15.0f / 16.0f);
    run(cmd::StepArrowUp);
    EXPECT_FLOAT_EQ(g.preset_store.lfo_phase_shift[0], 15.0f / 16.0f + 1.0f / 256.0f);

    // Steps: rotation and lift, limited to the range.
    g.host_mirror.control_value[10] = shape_control(12);
    // A rising ramp makes rotation visible: after one left press step 0 holds 1/16 and step 15
    // holds the old step 0. The right press undoes this before the lift is tested.
    for (int i = 0; i < 16; ++i)
        steps()[i] = i / 16.0f;
    run(cmd::StepArrowLeft);
    EXPECT_FLOAT_EQ(steps()[0], 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(steps()[15], 0.0f);
    run(cmd::StepArrowRight);
    EXPECT_FLOAT_EQ(steps()[0], 0.0f);
    run(cmd::StepArrowUp);
    EXPECT_FLOAT_EQ(steps()[0], 0.125f);
    // The lift adds 0.125, which would take step 15 from 0.9375 to 1.0625, so it is held at 1.
    EXPECT_FLOAT_EQ(steps()[15], 1.0f);

    // Note sequencer: a semitone up or down with the octave carried, rests kept.
    g.host_mirror.control_value[10] = shape_control(17);
    const int p = g.preset_store.seq_key_pattern[0][std::clamp(g.modulation.sequence_key[0], 0, 128)];
    int8_t* note = g.tables.seq_note[0][p];
    int8_t* octave = g.tables.seq_octave[0][p];
    // Steps 0 and 1 sit at the octave limits. Going up from note 11 wraps to 0 and normally
    // carries into the octave, as step 3 shows, but at octave 2 only the note wraps.
    note[0] = 11, octave[0] = 2;
    note[1] = 0, octave[1] = -2;
    note[2] = -1;
    note[3] = 11, octave[3] = 0;
    run(cmd::StepArrowUp);
    EXPECT_EQ(note[0], 0);
    EXPECT_EQ(octave[0], 2);
    EXPECT_EQ(note[2], -1);
    EXPECT_EQ(note[3], 0);
    EXPECT_EQ(octave[3], 1);
    // Two presses down undo the earlier press up and then go one further: step 1 returns from 1 to
    // 0, then wraps to 11 while its octave stays at the lower limit of -2.
    run(cmd::StepArrowDown);
    run(cmd::StepArrowDown);
    EXPECT_EQ(note[1], 11);
    EXPECT_EQ(octave[1], -2);
}

// --- frame pen --------------------------------------------------------------------------------------

struct PenTool : Editing
{
    float* frame() { return engine().tables.frame_buffer; }
    void SetUp() override
    {
        Editing::SetUp();
        ASSERT_NE(frame(), nullptr);
        // The ramp gives each sample its own value, so an untouched sample can be recognised by
        // its index.
        for (int k = 0; k < kFrameSize; ++k)
            frame()[k] = k / 2048.0f; // 0 .. 0.5
    }
    // Selects the tool through control 29 and draws once, bypassing the mouse commands. The added
    // 0.05 aims at the middle of the tool's tenth, 0.45 for tool 4, so float rounding cannot slip
    // into the neighbouring tool. Height y stands for level 2y - 1: 1 is +1, 0.75 is +0.5 and 0 is
    // -1.
    void pen(int tool, float x, float y, float size)
    {
        engine().host_mirror.control_value[29] = tool / 10.0f + 0.05f;
        engine().command_core.RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(x, y, size, 0.0f, 0);
    }
};

TEST_F(PenTool, WindowsClipAtTheFrameEndsAndTheCentreMoves)
{
    // x = 0 with D = 0.05: window 0..51, centre at sample 25; the ramp climbs to J and falls back.
    pen(2, 0.0f, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(frame()[0], 0.0f);
    // The climb takes 25 samples from 0 to 1, so sample 24 has reached 24/25. The way down ends on
    // the frame's own value at sample 51, which leaves no jump at the window's edge.
    EXPECT_NEAR(frame()[24], 24.0f / 25.0f, 1e-5f);
    EXPECT_FLOAT_EQ(frame()[25], 1.0f);
    EXPECT_NEAR(frame()[51], 51.0f / 2048.0f, 1e-5f);
    EXPECT_FLOAT_EQ(frame()[52], 52.0f / 2048.0f);

    // x = 1: the window ends at 1023; a fill reaches it and leaves sample G - 1.
    pen(4, 1.0f, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(frame()[1023], -1.0f);
    // The window reaches back 51 samples from 1023, so 972 is the first one filled and 971 keeps
    // its ramp value.
    EXPECT_FLOAT_EQ(frame()[972], -1.0f);
    EXPECT_FLOAT_EQ(frame()[971], 971.0f / 2048.0f);

    // A pen wider than the frame fills all of it; tool 0 draws nothing.
    pen(4, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(std::all_of(frame(), frame() + kFrameSize, [](float v) { return v == 0.5f; }));
    pen(0, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(frame()[500], 0.5f);
}

TEST_F(PenTool, StampSmoothLineNoiseAndBump)
{
    Gyrex_FX_ZS2& g = engine();
    // The stroke's starting frame is set by hand, because pen() skips the press command that would
    // copy it.
    for (int k = 0; k < kFrameSize; ++k)
        g.command_core.stroke_start_frame[k] = std::sin(k * 0.01f);
    pen(7, 0.5f, 0.0f, 1.0f); // the stroke's first frame, inverted
    for (int k : {0, 300, 1023})
        EXPECT_FLOAT_EQ(frame()[k], -std::sin(k * 0.01f)) << k;
    // The height acts as a gain from -1 to +1 on the starting frame, so the middle gives zero.
    pen(7, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(frame()[300], 0.0f);

    // Smoothing near x = 0 reaches round the end of the frame.
    std::fill(frame(), frame() + kFrameSize, 0.0f);
    frame()[1020] = 1.0f;
    // At size 0.1 the window spans about 102 samples. Even if it lay wholly before the end of the
    // frame it would start near 922, so sample 900 must stay as it is.
    frame()[900] = 0.7f; // outside the window
    pen(8, 0.0f, 0.5f, 0.1f);
    EXPECT_LT(frame()[1020], 0.1f);
    EXPECT_EQ(frame()[900], 0.7f);

    // The line tool joins the previous point: to the right from its left edge, to the left from
    // its right edge.
    std::fill(frame(), frame() + kFrameSize, 0.0f);
    pen(9, 0.3f, 1.0f, 0.0f);
    // The next pen call overwrites line_left, so the old edge is kept here to find the middle of
    // the joined line.
    const int left = g.command_core.line_left;
    pen(9, 0.5f, 0.0f, 0.0f);
    const int middle = (left + g.command_core.line_left) / 2;
    EXPECT_NEAR(frame()[middle], 0.0f, 0.02f); // halfway between +1 and -1
    EXPECT_GT(frame()[left + 2], 0.9f);
    const int right = g.command_core.line_right;
    pen(9, 0.4f, 1.0f, 0.0f);
    EXPECT_NEAR(frame()[(g.command_core.line_right + right) / 2], 0.0f, 0.05f);

    // Noise stays within a tenth around the frame; a bump peaks at J in its centre.
    std::fill(frame(), frame() + kFrameSize, 0.2f);
    pen(6, 0.5f, 1.0f, 0.1f);
    // The band is 0.1 wide in total, hence at most 0.05 to either side of 0.2. This has to be
    // checked before the bump below changes the frame.
    for (int k = 0; k < kFrameSize; ++k)
        ASSERT_LE(std::fabs(frame()[k] - 0.2f), 0.05f) << k;
    pen(1, 0.5f, 1.0f, 0.1f);
    EXPECT_NEAR(frame()[512], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(frame()[300], 0.2f);
}

TEST_F(PenTool, FrameViewCommandsStartStrokesAndDragTheSize)
{
    Gyrex_FX_ZS2& g = engine();
    // Off the synth page or with OSC 1 dark the pen stays up.
    g.command_core.current_page = 1;
    run(cmd::FrameViewLeftDown, 100, 50);
    g.command_core.current_page = 0;
    g.tables.zone_on[1] = 0;
    run(cmd::FrameViewLeftDown, 100, 50);
    // One check covers both refused presses: had either put the pen down, the pressure would no
    // longer be 0.
    EXPECT_EQ(g.command_core.pen_pressure, 0.0f);
    g.tables.zone_on[1] = 1;
    run(cmd::FrameViewLeftDown, 100, 50);
    EXPECT_EQ(g.command_core.pen_pressure, 1.0f);
    // The press copies the current frame as the stroke's start, so sample 700 still shows the ramp
    // from the setup.
    EXPECT_FLOAT_EQ(g.command_core.stroke_start_frame[700], 700.0f / 2048.0f);
    run(cmd::FrameViewMove, 148, 73);
    // Positions are taken at pixel centres, hence the added half, and scaled by a view of 298 by
    // 148. The vertical axis is flipped so that the top of the view is 1.
    EXPECT_NEAR(g.command_core.pen_target_raw_x, 148.5f / 298.0f, 1e-6f);
    EXPECT_NEAR(g.command_core.pen_target_y, 1.0f - 73.5f / 148.0f, 1e-6f);
    run(cmd::FrameViewLeftUp);
    EXPECT_EQ(g.command_core.pen_pressure, 0.0f);
    // The value -1 lies outside the pen's 0 to 1 range, so it cannot be mistaken for a real
    // previous point.
    EXPECT_EQ(g.voice_engine.pen_previous_x, -1.0f);

    g.host_mirror.knob_value[30] = 0.1f;
    run(cmd::FrameViewRightDown, 0, 10);
    run(cmd::FrameViewMove, 0, 110);
    // Dragging 100 pixels down adds 100/225, giving about 0.544.
    EXPECT_NEAR(g.host_mirror.knob_value[30], 0.1f + 100.0f / 225.0f, 1e-6f);
    run(cmd::FrameViewMove, 0, 110, 1); // Shift: fine
    // The fine drag is measured from the value at the press, not from the last move: 0.1 + 0.01
    // gives 0.11, although the knob stood at 0.544 just before.
    EXPECT_NEAR(g.host_mirror.knob_value[30], 0.1f + 100.0f / 10000.0f, 1e-6f);
    EXPECT_EQ(count(cmd::KnobValue), 2);
    run(cmd::FrameViewRightUp);
    run(cmd::FrameViewMove, 0, 200);
    EXPECT_NEAR(g.host_mirror.knob_value[30], 0.11f, 1e-6f);
}

// --- randomizer -------------------------------------------------------------------------------------

TEST_F(Editing, SeededDrawsAreReproducibleAndInRange)
{
    // With a second argument of 0 the draw is the seed's last four digits divided by 10000, so
    // 123456 gives 0.3456. This also explains the upper bound of 0.9999 below.
    EXPECT_EQ(Command_Core::Seeded_Draw(123456, 0), 0.3456f);
    for (int c : {1, 17, 170, 17000, 17 * 953})
    {
        const float d = Command_Core::Seeded_Draw(98765, c);
        EXPECT_EQ(d, Command_Core::Seeded_Draw(98765, c));
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 0.9999f);
    }
    // The clock generator: 48-bit state, top 32 bits out.
    ClockGenerator a(42), b(42);
    EXPECT_EQ(a.nextInt(5566204), b.nextInt(5566204));
    ClockGenerator c(1);
    // The seed enters the state unchanged, so for seed 1 the first state is simply the multiplier
    // plus 11. java.util.Random uses the same constants but scrambles its seed first, so its
    // results differ.
    EXPECT_EQ(c.next(), 384748u); // (25214903917 + 11) >> 16
}

TEST_F(Editing, RandomSoundsKeepTheirInvariants)
{
    Gyrex_FX_ZS2& g = engine();
    // Lists the destinations a random send must avoid. The first group holds for each LFO; the
    // ranges grow with the LFO's number and do not apply to LFO 0. For LFO 1 they are 2 to 6 and
    // 46 to 54.
    auto forbidden = [](int lfo, int d)
    {
        if (d == 1 || d == 27 || (d >= 31 && d <= 34) || d == 88 || d == 90) return true;
        const int last_envelope[] = {0, 54, 63, 72, 72};
        return lfo > 0 && ((d >= 2 && d <= 5 * lfo + 1) || (d >= 46 && d <= last_envelope[lfo]));
    };
    const int kOtherSwitches[] = {26, 36, 40, 51, 52, 53};
    // The seeds cover different remainders by 5 and by 4, which the checks below depend on.
    // 5566203 is the largest seed the randomizer command can draw.
    for (int s : {0, 5, 10, 13, 4000001, 2222222, 5566203, 777, 31415, 27182})
    {
        SCOPED_TRACE(s);
        // Two markers: the controller assignments must all be reset to -1, while the envelope send
        // set to 60 must survive.
        g.notes.param_controller[40] = 7;
        g.tables.envelope_send_destination[0][2] = 60;
        for (int zone : {1, 3, 4})
            g.tables.zone_on[zone] = 0;
        g.command_core.Update_All_Black_Zone(); // the three oscillator switches off
        float switches[6];
        for (int i = 0; i < 6; ++i)
            switches[i] = g.host_mirror.control_value[kOtherSwitches[i]];
        g.host_mirror.knob_value[75] = 0.33f;
        ClockGenerator clock(s);
        g.command_core.Randomize_Sound(s, clock);
        e->discard_posts();
        EXPECT_EQ(g.tables.lfo_send_destination[0][0], 26);
        for (int l = 0; l < 5; ++l)
            for (int j = 0; j < 3; ++j)
            {
                const int d = g.tables.lfo_send_destination[l][j];
                EXPECT_FALSE(forbidden(l, d)) << "LFO " << l << " send " << j << " -> " << d;
                EXPECT_GE(d, 0);
                EXPECT_LT(d, 75);
                // The seed's remainder by 5 is the last LFO that gets sends. Seed 13 gives 3, so
                // the sends of LFO 4 must be 0.
                if (l > s % 5) EXPECT_EQ(d, 0);
                if (d == 25) EXPECT_FLOAT_EQ(g.host_mirror.control_value[5 + l], 1.0f / 3.0f);
            }
        EXPECT_TRUE(std::all_of(g.notes.param_controller, g.notes.param_controller + kHostParamCount,
                                [](int c) { return c == -1; }));
        EXPECT_EQ(g.tables.envelope_send_destination[0][2], 60);
        EXPECT_EQ(g.host_mirror.control_value[24], 1.0f); // three silent oscillators: 1 and 2 come on
        EXPECT_EQ(g.host_mirror.control_value[33], 1.0f);
        EXPECT_EQ(g.host_mirror.control_value[37], 0.0f);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(g.host_mirror.control_value[kOtherSwitches[i]], switches[i]);
        EXPECT_EQ(g.host_mirror.knob_value[75], 0.33f);
        EXPECT_EQ(g.host_mirror.knob_value[15], 1.0f);
        EXPECT_EQ(g.host_mirror.knob_value[16], 0.5f);
        EXPECT_EQ(g.host_mirror.knob_value[28], 0.5f);
        for (int c = 10; c < 15; ++c)
            EXPECT_LT(g.host_mirror.control_value[c] * 18.0f, 10.0f);
        for (int k : {58, 59, 27})
        {
            EXPECT_GE(g.host_mirror.knob_value[k], 0.25f);
            EXPECT_LE(g.host_mirror.knob_value[k], 0.75f);
        }
        // The three coarse tunings must land on whole sixths of the knob range. Multiples of four
        // are left out because they may keep the raw draw; in this list that is only seed 0.
        if (s % 4 != 0)
            for (int k : {26, 32, 35})
                EXPECT_NEAR(std::round(g.host_mirror.knob_value[k] * 6.0f), g.host_mirror.knob_value[k] * 6.0f, 1e-5f);
    }
    // One seed in four leaves the coarse tunings as drawn when the semitone snap is off.
    g.settings.options[kOptOscSemitonesSnap].on = false;
    ClockGenerator clock(1);
    g.command_core.Randomize_Sound(4000000, clock);
    e->discard_posts();
    // The check runs only if the option still reads as off. The expected value is the draw for 17
    // times the knob number, taken from the same seed.
    if (!g.settings.Get_Option_Switch(kOptOscSemitonesSnap))
        EXPECT_EQ(g.host_mirror.knob_value[26], Command_Core::Seeded_Draw(4000000, 17 * 26));
}

TEST_F(Editing, TheRandomizerCommandSeedsFromTheMillisecondClock)
{
    Gyrex_FX_ZS2& g = engine();
    pin_seed_clock_ms(1767225600123);
    run(cmd::Randomize);
    const int first = g.command_core.randomizer_seed;
    const float knob = g.host_mirror.knob_value[58];
    // With the clock still pinned to the same millisecond, a second run must give the same seed
    // and the same knob value.
    run(cmd::Randomize);
    EXPECT_EQ(g.command_core.randomizer_seed, first);
    EXPECT_EQ(g.host_mirror.knob_value[58], knob);
    // Repeats the seed's derivation independently: a generator started from the milliseconds draws
    // a number below 5566204.
    ClockGenerator expected(1767225600123);
    EXPECT_EQ(first, expected.nextInt(5566204));
    pin_seed_clock_ms(1767225600124);
    run(cmd::Randomize);
    EXPECT_NE(g.command_core.randomizer_seed, first);
    pin_seed_clock_ms(-1);
    // The editor hears of the whole new sound.
    EXPECT_GE(count(cmd::KnobValue), 3 * kKnobCount);
}
} // namespace
