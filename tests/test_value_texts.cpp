/*
 * Checks the text shown for a parameter: first the bare number formatters, then whole sentences
 * made of name, unit and value. The sentence tests set engine state such as controls, tempo or
 * MIDI learn, ask for a text and compare it exactly. State set within a test carries over to its
 * later calls, so the order of the lines matters there, while each test starts with a new engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
class ValueTexts : public ::testing::Test
{
protected:
    // The sentence is written to text slot 0 and returned as a string copy, so a later call cannot
    // change an earlier result. With valueOnly the name and any prefix are left out.
    std::string text(int param, float value, bool valueOnly = false)
    {
        engine->command_core.RV_Get_Sentence_To_Print(param, value, 0, valueOnly);
        return engine->command_core.value_text[0];
    }
    zendra_test::OwnedEngine engine;
};

// Two decimals are cut, not rounded: 12.349 gives 12.34 where rounding would give 12.35. The sign
// survives even when the digits left are all zero.
TEST(ValueTextFormatters, TruncateAndSign)
{
    char out[32];
    EXPECT_STREQ(Command_Core::RV_ecvt(out, 0.5), "0.50");
    EXPECT_STREQ(Command_Core::RV_ecvt(out, 12.349), "12.34");
    EXPECT_STREQ(Command_Core::RV_ecvt(out, -0.004), "-0.00");
    EXPECT_STREQ(Command_Core::RV_ecvt(out, 3300.0), "3300.00");
    EXPECT_STREQ(Command_Core::RV_itoa(0, out), "0");
    EXPECT_STREQ(Command_Core::RV_itoa(-37, out), "-37");
    EXPECT_STREQ(Command_Core::RV_itoa_plus(12, out), "+12");
    EXPECT_STREQ(Command_Core::RV_itoa_plus(0, out), "0");
    EXPECT_STREQ(Command_Core::RV_itoa_plus(-3, out), "-3");
    // Out-of-range magnitudes stay within eight digits instead of overflowing.
    EXPECT_STREQ(Command_Core::RV_ecvt(out, 1e30), "999999.99");
}

TEST_F(ValueTexts, UnitsAndNamesByKind)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.shown_envelope = 0;
    e.command_core.shown_lfo = 1;
    e.host_mirror.control_value[16] = 0.5f;  // LFO B rate
    e.host_mirror.control_value[11] = 0.2f;  // LFO B shape
    e.host_mirror.control_value[25] = 1.0f;  // OSC 1 fine
    e.host_mirror.control_value[28] = 0.5f;  // frame effect
    e.host_mirror.control_value[29] = 0.95f; // draw mode
    e.host_mirror.knob_value[58] = 0.5f;     // cutoff knob, so the filter is on
    // Inverts Hz = 0.2 + 0.22 * 44100 * value^2, giving about 0.213 for 440.3 Hz. The extra 0.3 Hz
    // keeps float rounding from dropping the truncated display to 439.
    const float at_440 = std::sqrt((440.3f - 0.2f) / (0.22f * 44100.0f));
    const float at_1000 = std::sqrt((1000.5f - 0.2f) / (0.22f * 44100.0f));
    struct Case
    {
        int param;
        float value;
        const char* expected;
    };
    // The expected texts follow from the scaling. Sends map 0.75 to (0.75 - 0.5) * 200 = 50 %, and
    // coarse tune maps 1/72 above the centre to one semitone. Attack is 16 * value^4 seconds, so
    // 0.3 gives 129.6 ms, cut to 129. Levels are gains in dB: a gain of 2 is 6.02 and a gain of
    // 0.5 is -6.02.
    const Case cases[] = {
        {43, 0.5f, "OSC 1 Effect Range Parameter : 50.00 %"},
        {3, 0.75f, "LFO A Send 1 : 50.00 %"},
        {59, 0.0f, "OSC 2/3 Mix : -100.00 %"},
        {37, 0.0f, "OSC 1 Level : -inf."},
        {107, 1.0f, "Master Level : 6.02 dB"},
        {37, 0.5f, "OSC 1 Level : -6.02 dB"},
        {38, 0.5f + 1.0f / 72.0f, "OSC 1 Coarse : +1 Semitone"},
        {38, 0.5f, "OSC 1 Coarse : 0 Semitone"},
        {38, 1.0f, "OSC 1 Coarse : +36 Semitones"},
        {39, 0.0f, "OSC 1 Fine : +50"}, // from its control, not from the value
        {40, 0.5f, "OSC 1 Pan : --- CENTER ---"},
        {40, 0.501f, "OSC 1 Pan : --- CENTER ---"},
        {40, 0.0f, "OSC 1 Pan : 100 % Left"},
        {40, 1.0f, "OSC 1 Pan : 100 % Right"},
        {60, 0.5f, "Envelope A Attack : 1.00 seconds"},
        {60, 0.3f, "Envelope A Attack : 129 milliseconds"},
        {60, 0.0f, "Envelope A Attack : 0 millisecond"},
        {69, 0.5f, ""}, // envelope B is not shown
        {89, at_440, "Cutoff Frequency : 440 Hz (A3)"},
        {89, at_1000, "Cutoff Frequency : 1000 Hz (B4+12 Hz)"},
        {1, 0.0f, "LFO A Rate : 16 DOT."}, // always the shown LFO
        {9, 0.0f, "LFO B Shape : SINE"},
        {42, 0.0f, "OSC 1 Frame Effect : MIRROR"},
        {44, 0.0f, "OSC 1 Frame Draw Mode : PENCIL"},
        {87, 0.5f, "Sync Type : OSC1 AM OSC3"},
        {94, 4.0f / 7.0f, "Delay Type : Ping-Pong High Pass"},
        {98, 1.0f, "MultiFX Type : CHORUS USER (in options)"},
        {0, 0.0f, "LFO Speeder : 100.00 %"},
        {0, 1.0f, "LFO Speeder : 3300.00 %"},
        {106, 1.0f, "Pitch Bend : +36 Semitones"},
        {106, 0.5f, "Pitch Bend : 0 Semitone"},
        {106, 0.0f, "Pitch Bend : -36 Semitones"},
        {108, 1.0f, ""},
        {36, 1.0f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.param, c.value), c.expected) << "param " << c.param << " value " << c.value;

    // Changed after the table has run, because its LFO rows depend on the earlier control values.
    e.host_mirror.control_value[16] = 1.0f;
    EXPECT_EQ(text(8, 0.0f), "LFO B Rate : 32 BARS");
    // The added 0.01 keeps the product with 18 at about 17.18, clear of the step edge, so
    // truncation gives slot 17.
    e.host_mirror.control_value[11] = 17.0f / 18.0f + 0.01f;
    EXPECT_EQ(text(9, 0.0f), "LFO B Shape : NOTE SEQUENCER");
    // Low pass with the cutoff fully open and no resonance is no filter at all.
    e.host_mirror.knob_value[58] = 1.0f;
    e.host_mirror.knob_value[59] = 0.0f;
    // The passed 0.5 would be about 2425 Hz; the two knobs set above decide that no frequency is
    // shown.
    EXPECT_EQ(text(89, 0.5f), "Cutoff Frequency : FILTER OFF");
}

TEST_F(ValueTexts, TempoCountsInSixteenthsAt120Bpm)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.shown_envelope = 0;
    e.host_mirror.control_value[44] = 0.5f; // envelope A time mode 2: synced
    // The delay value spans 4 seconds: 0.1905 * 4000 = 762 ms, split into 3 units of 250 ms and a
    // rest of 12 ms.
    EXPECT_EQ(text(95, 0.1905f), "Delay Time: 3 16ths and 12 ms (762 ms)");
    EXPECT_EQ(text(95, 0.1905f, true), "3 16ths and 12 ms (762 ms)");
    // The synced attack keeps the fourth-power curve: 16 * 0.5^4 = 1 unit, and the full value
    // gives 16.
    EXPECT_EQ(text(60, 0.5f), "Envelope A Attack (Sync) : 1 16th (250 ms)");
    EXPECT_EQ(text(60, 1.0f), "Envelope A Attack (Sync) : 16 16ths (4.00 sec)");
    EXPECT_EQ(text(105, 1.0f), "Portamento: 16 16ths (4.00 sec)");
}

TEST_F(ValueTexts, InvalidTempoOrRatioKeepsTheLastValidOne)
{
    Gyrex_FX_ZS2& e = *engine;
    // Before any valid tempo: 120 BPM.
    e.block_state.host_tempo = 0.0;
    EXPECT_EQ(text(95, 0.1905f), "Delay Time: 3 16ths and 12 ms (762 ms)");
    e.block_state.host_tempo = 60.0;
    // Half the tempo doubles the unit to 500 ms and the total to 1524 ms, which leaves 3 units and
    // 24 ms.
    EXPECT_EQ(text(95, 0.1905f), "Delay Time: 3 16ths and 24 ms (1.52 sec)");
    e.block_state.host_tempo = 0.0;
    e.block_state.time_signature_ratio = 0.0;
    EXPECT_EQ(text(95, 0.1905f), "Delay Time: 3 16ths and 24 ms (1.52 sec)");
    // NaN needs a case of its own, because a test for tempo <= 0 is false for it.
    e.block_state.host_tempo = std::nan("");
    e.block_state.time_signature_ratio = -1.0;
    EXPECT_EQ(text(95, 0.1905f), "Delay Time: 3 16ths and 24 ms (1.52 sec)");
}

TEST_F(ValueTexts, LearnPrefixOnlyWhileAParameterWaitsForAController)
{
    Gyrex_FX_ZS2& e = *engine;
    e.notes.learn_state = 1;
    e.notes.learn_param = 5;
    // The prefix depends on whether learn_param has a controller, not on the parameter being
    // printed, here 40.
    EXPECT_EQ(text(40, 0.5f), "Ready to learn MIDI on OSC 1 Pan : --- CENTER ---");
    EXPECT_EQ(text(40, 0.5f, true), "--- CENTER ---");
    // Parameter 108 has no sentence, so the prefix stands alone.
    EXPECT_EQ(text(108, 1.0f), "Ready to learn MIDI on ");
    e.notes.param_controller[5] = 7;
    EXPECT_EQ(text(40, 0.5f), "OSC 1 Pan : --- CENTER ---");
    // Taking the controller away again leaves the learn state as the one reason for the missing
    // prefix.
    e.notes.param_controller[5] = -1;
    e.notes.learn_state = 2;
    EXPECT_EQ(text(40, 0.5f), "OSC 1 Pan : --- CENTER ---");
    // Out-of-range parameters leave the slot empty.
    EXPECT_EQ(text(110, 0.5f), "");
    EXPECT_EQ(text(-1, 0.5f), "");
}
} // namespace
