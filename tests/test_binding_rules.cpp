#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "tests/support/Sandbox.h"

namespace
{
class BindingRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        engine = std::make_unique<Gyrex_FX_ZS2>(&params, nullptr, &zendra_test::engine_host());
        for (int k = 0; k < 24; ++k)
            engine->knob_value[k] = 0.5f;
    }
    void TearDown() override
    {
        engine.reset();
        for (VARN_HOST_PARAM* p : params)
            delete_unregistered_host_param(p);
    }
    // Takes over a letters buffer; "" for null.
    static std::string take(char* letters)
    {
        std::string s = letters != nullptr ? letters : "";
        delete[] letters;
        return s;
    }
    std::vector<VARN_HOST_PARAM*> params;
    std::unique_ptr<Gyrex_FX_ZS2> engine;
};

TEST(BindingTables, DestinationsAndTargetsAgree)
{
    // Every knob a destination drives is marked, and no other.
    int marked = 0;
    for (int k = 0; k < kKnobCount; ++k)
    {
        bool driven = false;
        for (int d = 0; d < Gyrex_FX_ZS2::kDestinationCount; ++d)
            driven = driven || Gyrex_FX_ZS2::destination_knob[d] == k;
        EXPECT_EQ(driven, Gyrex_FX_ZS2::knob_is_destination[k] == 1) << "knob " << k;
        marked += Gyrex_FX_ZS2::knob_is_destination[k];
    }
    EXPECT_EQ(marked, 69);
    // Every control a destination drives accepts drops.
    for (int d = 0; d < Gyrex_FX_ZS2::kDestinationCount; ++d)
    {
        if (Gyrex_FX_ZS2::destination_oc[d] >= 0)
        {
            EXPECT_EQ(Gyrex_FX_ZS2::oc_is_target[Gyrex_FX_ZS2::destination_oc[d]], 1) << "destination " << d;
        }
    }
    EXPECT_EQ(Gyrex_FX_ZS2::destination_knob[22], 25);
    EXPECT_EQ(Gyrex_FX_ZS2::destination_param[22], 37);
    EXPECT_EQ(Gyrex_FX_ZS2::destination_oc[26], 27);
    EXPECT_EQ(Gyrex_FX_ZS2::destination_param[26], -1);
    EXPECT_EQ(Gyrex_FX_ZS2::destination_knob[73], -1);
    EXPECT_EQ(Gyrex_FX_ZS2::destination_oc[73], -1);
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
        e.shown_lfo = c.shown_lfo;
        e.shown_envelope = c.shown_envelope;
        e.lfo_destination_drag = c.lfo_drag >= 0;
        e.drag_lfo = c.lfo_drag;
        e.envelope_destination_drag = c.envelope_drag >= 0;
        e.drag_envelope = c.envelope_drag;
        EXPECT_EQ(e.RV_Allow_LFO_Bind_Knob(c.knob), c.lfo_allowed) << "knob " << c.knob;
        EXPECT_EQ(e.RV_Allow_ADSR_Bind_Knob(c.knob), c.adsr_allowed) << "knob " << c.knob;
    }
}

TEST_F(BindingRules, ShapeAndRateControlsTakeDropsFromEarlierSourcesOnly)
{
    Gyrex_FX_ZS2& e = *engine;
    e.shown_lfo = 2;
    e.lfo_destination_drag = 1;
    e.drag_lfo = 0;
    EXPECT_TRUE(e.Allow_Bind_Other_Control(12));  // LFO C shape
    EXPECT_TRUE(e.Allow_Bind_Other_Control(17));  // LFO C rate
    EXPECT_FALSE(e.Allow_Bind_Other_Control(13)); // LFO D not shown
    EXPECT_TRUE(e.Allow_Bind_Other_Control(50));  // filter type
    EXPECT_FALSE(e.Allow_Bind_Other_Control(44)); // not a target
    e.drag_lfo = 2;
    EXPECT_FALSE(e.Allow_Bind_Other_Control(12));
    e.lfo_destination_drag = 0;
    e.envelope_destination_drag = 1;
    e.drag_envelope = 1;
    EXPECT_TRUE(e.Allow_Bind_Other_Control(12));
    e.drag_envelope = 2;
    EXPECT_FALSE(e.Allow_Bind_Other_Control(12));
}

TEST_F(BindingRules, LettersNameTheModulatingSources)
{
    Gyrex_FX_ZS2& e = *engine;
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(40)), "");
    // LFO B's second send drives destination 48 (knob 40) at a non-neutral amount.
    e.lfo_send_destination[1][1] = 48;
    e.knob_value[4] = 0.8f;
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(40)), "LFO B");
    e.lfo_send_destination[0][2] = 48;
    e.knob_value[2] = 0.1f;
    e.lfo_send_destination[4][0] = 48;
    e.knob_value[12] = 1.0f;
    e.lfo_send_destination[1][1] = 0; // destination 0 gives no letter
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(40)), "AE");
    e.knob_value[12] = 0.5f; // a neutral send gives no letter
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(40)), "LFO A");

    // Other controls are addressed as 100 + control: destination 77 drives control 50.
    e.lfo_send_destination[3][0] = 77;
    e.knob_value[9] = 0.7f;
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(150)), "LFO D");
    EXPECT_EQ(take(e.get_lfo_letters_on_knob(50)), "");

    e.envelope_send_destination[1][0] = 48;
    e.knob_value[18] = 0.9f;
    EXPECT_EQ(take(e.get_adsr_letters_on_knob(40)), "B");
    e.envelope_send_destination[0][2] = 48;
    e.knob_value[17] = 0.0f;
    EXPECT_EQ(take(e.get_adsr_letters_on_knob(40)), "AB");
}
} // namespace
