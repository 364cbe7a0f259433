#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
class BindingRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int k = 0; k < 24; ++k)
            engine->host_mirror.knob_value[k] = 0.5f;
    }
    // Takes over a letters buffer; "" for null.
    static std::string take(char* letters)
    {
        std::string s = letters != nullptr ? letters : "";
        delete[] letters;
        return s;
    }
    zendra_test::OwnedEngine engine;
};

TEST(BindingTables, DestinationsAndTargetsAgree)
{
    // Every knob a destination drives is marked, and no other.
    int marked = 0;
    for (int k = 0; k < kKnobCount; ++k)
    {
        bool driven = false;
        for (int d = 0; d < Engine_Tables::kDestinationCount; ++d)
            driven = driven || Command_Core::destination_knob[d] == k;
        EXPECT_EQ(driven, Command_Core::knob_is_destination[k] == 1) << "knob " << k;
        marked += Command_Core::knob_is_destination[k];
    }
    EXPECT_EQ(marked, 69);
    // Every control a destination drives accepts drops.
    for (int d = 0; d < Engine_Tables::kDestinationCount; ++d)
    {
        if (Command_Core::destination_oc[d] >= 0)
        {
            EXPECT_EQ(Command_Core::oc_is_target[Command_Core::destination_oc[d]], 1) << "destination " << d;
        }
    }
    EXPECT_EQ(Command_Core::destination_knob[22], 25);
    EXPECT_EQ(Command_Core::destination_param[22], 37);
    EXPECT_EQ(Command_Core::destination_oc[26], 27);
    EXPECT_EQ(Command_Core::destination_param[26], -1);
    EXPECT_EQ(Command_Core::destination_knob[73], -1);
    EXPECT_EQ(Command_Core::destination_oc[73], -1);
}

TEST_F(BindingRules, WhichSourceMayBindWhichKnob)
{
    Gyrex_FX_ZS2& e = *engine;
    struct Case
    {
        int shown_lfo, shown_envelope;
        int lfo_drag;      // dragged LFO, -1 none
        int envelope_drag; // dragged envelope, -1 none
        int knob;
        bool lfo_allowed, adsr_allowed;
    };
    const Case cases[] = {
        {1, 0, -1, -1, 6, false, false}, // LFO C's send while LFO B is shown
        {2, 0, 0, -1, 6, true, false},   // LFO C shown, LFO A dragged
        {2, 0, 2, -1, 6, false, true},   // an LFO never modulates its own sends; envelope A may
        {0, 1, -1, 0, 44, false, true},  // envelope A onto envelope B's attack
        {0, 1, -1, 1, 44, true, false},  // envelope B onto its own attack
        {0, 1, 3, 1, 44, false, false},  // LFO D onto envelope B: only envelopes at or above the LFO
        {0, 2, 2, 2, 50, true, false},   // LFO C onto envelope C
        {3, 2, -1, 2, 9, false, true},   // envelope C onto LFO D's send while LFO D is shown
        {2, 2, -1, 2, 9, false, false},  // LFO D not shown
        {0, 0, 0, 0, 25, true, true},    // a knob of no LFO or envelope
    };
    for (const Case& c : cases)
    {
        e.command_core.shown_lfo = c.shown_lfo;
        e.command_core.shown_envelope = c.shown_envelope;
        e.modulation.lfo_destination_drag = c.lfo_drag >= 0;
        e.modulation.drag_lfo = c.lfo_drag;
        e.modulation.envelope_destination_drag = c.envelope_drag >= 0;
        e.modulation.drag_envelope = c.envelope_drag;
        EXPECT_EQ(e.command_core.RV_Allow_LFO_Bind_Knob(c.knob), c.lfo_allowed) << "knob " << c.knob;
        EXPECT_EQ(e.command_core.RV_Allow_ADSR_Bind_Knob(c.knob), c.adsr_allowed) << "knob " << c.knob;
    }
}

TEST_F(BindingRules, ShapeAndRateControlsTakeDropsFromEarlierSourcesOnly)
{
    Gyrex_FX_ZS2& e = *engine;
    e.command_core.shown_lfo = 2;
    e.modulation.lfo_destination_drag = 1;
    e.modulation.drag_lfo = 0;
    EXPECT_TRUE(e.command_core.Allow_Bind_Other_Control(12));  // LFO C shape
    EXPECT_TRUE(e.command_core.Allow_Bind_Other_Control(17));  // LFO C rate
    EXPECT_FALSE(e.command_core.Allow_Bind_Other_Control(13)); // LFO D not shown
    EXPECT_TRUE(e.command_core.Allow_Bind_Other_Control(50));  // filter type
    EXPECT_FALSE(e.command_core.Allow_Bind_Other_Control(44)); // not a target
    e.modulation.drag_lfo = 2;
    EXPECT_FALSE(e.command_core.Allow_Bind_Other_Control(12));
    e.modulation.lfo_destination_drag = 0;
    e.modulation.envelope_destination_drag = 1;
    e.modulation.drag_envelope = 1;
    EXPECT_TRUE(e.command_core.Allow_Bind_Other_Control(12));
    e.modulation.drag_envelope = 2;
    EXPECT_FALSE(e.command_core.Allow_Bind_Other_Control(12));
}

TEST_F(BindingRules, LettersNameTheModulatingSources)
{
    Gyrex_FX_ZS2& e = *engine;
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(40)), "");
    // LFO B's second send drives destination 48 (knob 40) at a non-neutral amount.
    e.tables.lfo_send_destination[1][1] = 48;
    e.host_mirror.knob_value[4] = 0.8f;
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(40)), "LFO B");
    e.tables.lfo_send_destination[0][2] = 48;
    e.host_mirror.knob_value[2] = 0.1f;
    e.tables.lfo_send_destination[4][0] = 48;
    e.host_mirror.knob_value[12] = 1.0f;
    e.tables.lfo_send_destination[1][1] = 0; // destination 0 gives no letter
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(40)), "AE");
    e.host_mirror.knob_value[12] = 0.5f; // a neutral send gives no letter
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(40)), "LFO A");

    // Other controls are addressed as 100 + control: destination 77 drives control 50.
    e.tables.lfo_send_destination[3][0] = 77;
    e.host_mirror.knob_value[9] = 0.7f;
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(150)), "LFO D");
    EXPECT_EQ(take(e.command_core.get_lfo_letters_on_knob(50)), "");

    e.tables.envelope_send_destination[1][0] = 48;
    e.host_mirror.knob_value[18] = 0.9f;
    EXPECT_EQ(take(e.command_core.get_adsr_letters_on_knob(40)), "B");
    e.tables.envelope_send_destination[0][2] = 48;
    e.host_mirror.knob_value[17] = 0.0f;
    EXPECT_EQ(take(e.command_core.get_adsr_letters_on_knob(40)), "AB");
}
} // namespace
