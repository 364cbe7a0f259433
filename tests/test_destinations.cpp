/*
 * Routes LFO and envelope sends to destination codes and checks which record receives the
 * modulation, how much of it, and when it is withheld. The first fixture puts a shared engine into
 * a known state; its tests set sends with route_lfo(), run one chunk with prepare() and compare
 * the record's table with numbers worked out by hand. The second fixture plays a note through the
 * processor and judges the same routing by the level of the sound. Engine state outlives a single
 * run in both, so each run first resets what it depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"
#include "tests/support/SharedEngine.h"

namespace
{
using zendra_test::rate_control;
using zendra_test::shape_control;

// The tests share one engine, so whatever one of them routes or switches stays until SetUp()
// overwrites it. A field that a new test changes and SetUp() does not restore can leak into the
// tests after it.
class Destinations : public zendra_test::SharedEngineSuite
{
protected:
    // Also called in the middle of tests to return to the baseline, so it must work on an engine
    // that has already been routed and prepared.
    void SetUp() override
    {
        Gyrex_FX_ZS2& g = *engine;
        // Comes first, because the lines below override parts of this neutral state.
        zendra_test::neutral_modulation_surface(g);
        // Every LFO a unipolar square in its high half: shape value 2 for the whole chunk.
        for (int k = 0; k < 5; ++k)
        {
            // Controls lie in banks of five, one per LFO: from 5 the mode, from 10 the shape, from
            // 15 the rate.
            g.host_mirror.control_value[5 + k] = 0.875f;
            g.host_mirror.control_value[10 + k] = shape_control(5);
            g.host_mirror.control_value[15 + k] = rate_control(43);
        }
        // Replacing the whole record also drops its `modulated` flag, which the cases expecting no
        // modulation check.
        for (Internal_Parameter& r : g.modulation.destination_record)
        {
            r = Internal_Parameter();
        }
        g.modulation.destination_record[89].value = 0.5f;
        g.modulation.lfo_speeder_modulation = 0.0f;
        // These switches start on, so a destination is withheld only where a case turns its
        // section off; 24 belongs to OSC 1 and 53 to the reverb.
        for (int c : {24, 33, 37, 51, 52, 53})
            g.host_mirror.control_value[c] = 1.0f;
        // "Sync Mix" at 0 leaves the OSC 1 switch alone to decide whether that oscillator is in
        // use.
        g.host_mirror.knob_value[57] = 0.0f;
        for (int e = 0; e < 3; ++e)
        {
            g.host_mirror.control_value[44 + e] = 0.0f;
            g.host_mirror.knob_value[43 + 6 * e] = 0.0f; // level scale 1
        }
        // Voice 0 is the shown one and voice 1 the other, which is the distinction the engine
        // record cases need.
        g.voice_engine.shown_voice = 0;
        g.command_core.current_page = 0; // no traces
        g.modulation.lfo_destination_drag = 0;
        g.modulation.envelope_destination_drag = 0;
        for (int v = 0; v < 2; ++v)
        {
            Voice& voice = g.voice_engine.voices[v];
            voice.active = true;
            voice.restart_pending = false;
            voice.note = 69;
            voice.start_offset = 0;
            voice.osc1().base_increment = 440.0f / 44100.0f;
            // Fresh records remove the smoothed amounts and modulation left by earlier routes.
            for (Internal_Parameter& s : voice.lfo_send)
                s = Internal_Parameter();
            for (Internal_Parameter& s : voice.envelope_send)
                s = Internal_Parameter();
            for (int k = 0; k < 5; ++k)
                voice.lfo(k).phase.value = 0.7f;
        }
    }

    // Send s of LFO k at `amount` (around the neutral 0.5) to `code`.
    static void route_lfo(int k, int s, int code, float amount)
    {
        Gyrex_FX_ZS2& g = *engine;
        // The code alone selects the target; the record, its ramp group and the conditions for
        // writing it follow from it.
        g.tables.lfo_send_destination[k][s] = code;
        // An LFO owns three neighbouring send knobs: send 2 of LFO 3 is knob 3 x 3 + 2 = 11. The
        // envelope sends follow from knob 15.
        g.host_mirror.knob_value[3 * k + s] = 0.5f + amount;
        // With the smoothed value already at the knob's value there is nothing left to glide, so
        // sample 0 carries the full amount.
        for (int v = 0; v < 2; ++v)
            g.voice_engine.voices[v].lfo_send[3 * k + s].smoothed = 0.5f + amount;
    }

    // The voice's preparation for one chunk, as the renderer runs it after the knob feed.
    static void prepare(int voice, long n = 128)
    {
        Gyrex_FX_ZS2& g = *engine;
        // The groups keep their lists between calls; without this, records from an earlier
        // prepare() would still be found by listed().
        g.modulation.Empty_Ramp_Groups();
        g.modulation.IP_Prepare_Interpolations(voice, n, voice == g.voice_engine.shown_voice);
    }

    static bool listed(int group, const Internal_Parameter* r, int* times = nullptr)
    {
        // Matches by address, so a record with equal contents elsewhere does not count. `times`
        // receives the number of entries, which reveals a record listed twice.
        const auto& g = engine->modulation.ramp_groups[group];
        int count = 0;
        for (int i = 0; i < g.modulation_count; ++i)
            count += g.modulation_list[i] == r ? 1 : 0;
        if (times != nullptr) *times = count;
        return count > 0;
    }
};

TEST_F(Destinations, EachClassReceivesItsContributionUnderItsConditions)
{
    // LFO B sends +0.25 x 2 = +0.5 per sample (additive) or 36 semitones (pitch).
    struct Case
    {
        const char* what;
        int code;
        // The voice that is prepared, which need not be the owner of the record: code 90 is tried
        // with the shown voice and with the other one.
        int voice;
        std::function<void(Gyrex_FX_ZS2&)> setup;
        std::function<Internal_Parameter&(Gyrex_FX_ZS2&)> record;
        // Index of the ramp group whose list must contain the record.
        int group;
        float expected; // NAN: the record stays unmodulated
    };
    // Turns a voice member into an accessor on the engine. The explicit return type keeps it a
    // reference; a deduced one would return a copy, whose address is in no list.
    auto voice0 = [](auto member)
    {
        return [member](Gyrex_FX_ZS2& g) -> Internal_Parameter& { return member(g.voice_engine.voices[0]); };
    };
    auto none = [](Gyrex_FX_ZS2&) {};
    // A pitch record holds a frequency factor, not semitones: 36 semitones are three octaves, so
    // 8.0 is 2 to the power of 3. The other expected values are plain sums.
    const std::vector<Case> cases = {
        {"voice additive", 75, 0, none, voice0([](Voice& v) -> Internal_Parameter& { return v.cutoff; }), 6, 0.5f},
        {"voice pitch", 36, 0, none, voice0([](Voice& v) -> Internal_Parameter& { return v.osc2().pitch; }), 3, 8.0f},
        {"voice send record", 52, 0, none, voice0([](Voice& v) -> Internal_Parameter& { return v.envelope_send[0]; }),
         7, 0.5f},
        {"amplifier", 73, 0, none, voice0([](Voice& v) -> Internal_Parameter& { return v.amplitude; }), 7, 0.5f},
        {"engine record, shown voice", 90, 0, none,
         [](Gyrex_FX_ZS2& g) -> Internal_Parameter& { return g.modulation.destination_record[90]; }, 7, 0.5f},
        {"engine record, other voice", 90, 1, none,
         [](Gyrex_FX_ZS2& g) -> Internal_Parameter& { return g.modulation.destination_record[90]; }, 7, NAN},
        {"OSC 1 switched off", 22, 0, [](Gyrex_FX_ZS2& g) { g.host_mirror.control_value[24] = 0.0f; },
         voice0([](Voice& v) -> Internal_Parameter& { return v.osc1().level; }), 2, NAN},
        {"OSC 1 off but sync in use", 22, 0,
         [](Gyrex_FX_ZS2& g)
         {
             g.host_mirror.control_value[24] = 0.0f;
             g.host_mirror.knob_value[57] = 0.3f; // "Sync Mix" above 0
         },
         voice0([](Voice& v) -> Internal_Parameter& { return v.osc1().level; }), 2, 0.5f},
        {"reverb off", 85, 0, [](Gyrex_FX_ZS2& g) { g.host_mirror.control_value[53] = 0.0f; },
         [](Gyrex_FX_ZS2& g) -> Internal_Parameter& { return g.modulation.destination_record[85]; }, 7, NAN},
        {"reverb on", 85, 0, none,
         [](Gyrex_FX_ZS2& g) -> Internal_Parameter& { return g.modulation.destination_record[85]; }, 7, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture ran this once for the whole test; repeating it per case removes the route
        // and switches of the case before.
        SetUp();
        Gyrex_FX_ZS2& g = *engine;
        c.setup(g);
        route_lfo(1, 0, c.code, 0.25f);
        prepare(c.voice);
        Internal_Parameter& r = c.record(g);
        // NAN is unequal even to itself, so an ordinary comparison could not pick out these cases.
        if (std::isnan(c.expected))
        {
            EXPECT_FALSE(r.modulated);
            continue;
        }
        EXPECT_TRUE(r.modulated);
        // A stride of 1 means one table entry per sample, so indices 0 and 127 below are the two
        // ends of the 128-sample chunk.
        EXPECT_EQ(r.stride, 1);
        EXPECT_TRUE(listed(c.group, &r));
        EXPECT_NEAR(r.mod[0], c.expected, 1e-3f);
        EXPECT_NEAR(r.mod[127], c.expected, 1e-3f);
    }
}

TEST_F(Destinations, CodesOutsideTheTableDoNothing)
{
    Gyrex_FX_ZS2& g = *engine;
    // 91 lies just past "MASTER LEVEL" at 90. The amounts are not neutral, so an accepted code
    // would leave an entry in some group.
    route_lfo(1, 0, 91, 0.25f);
    route_lfo(1, 1, -4, 0.25f);
    g.tables.envelope_send_destination[0][0] = 1000;
    // The first envelope send at full amount, for the same reason.
    g.host_mirror.knob_value[15] = 1.0f;
    prepare(0);
    for (const auto& group : g.modulation.ramp_groups)
        EXPECT_EQ(group.modulation_count, 0);
}

TEST_F(Destinations, TwoSendsIntoOneRecordAddAndListItOnce)
{
    Gyrex_FX_ZS2& g = *engine;
    route_lfo(1, 0, 75, 0.25f);
    // Another LFO and another send slot, adding 0.1 x 2 = 0.2 to the 0.5 of the first.
    route_lfo(3, 2, 75, 0.1f);
    prepare(0);
    int times = 0;
    listed(6, &g.voice_engine.voices[0].cutoff, &times);
    EXPECT_EQ(times, 1);
    EXPECT_NEAR(g.voice_engine.voices[0].cutoff.mod[10], 0.5f + 0.2f, 1e-5f);
}

TEST_F(Destinations, EnvelopeLevelSendsNeverDriveTheLevelBelowZero)
{
    Gyrex_FX_ZS2& g = *engine;
    Voice& v = g.voice_engine.voices[0];
    g.tables.envelope_send_destination[0][0] = 73;
    // Send knobs are neutral at 0.5, so 0 pulls down as far as the send can.
    g.host_mirror.knob_value[15] = 0.0f; // a full negative send
    v.envelope_send[0].value = 0.0f;
    v.amplitude.value = 0.3f;
    Envelope_Unit& env = v.envelopes[0];
    env.stage = 5; // sustain at full level
    env.gate = true;
    env.sustain.value = 1.0f;
    env.output.value = 1.0f;
    prepare(0);
    for (int i = 0; i < 128; ++i)
        ASSERT_GE(v.amplitude.value + v.amplitude.mod[i], 0.0f) << i;
    // The pull is far larger than the level of 0.3 but is held at -0.3, which brings the sum to
    // exactly zero and no lower.
    EXPECT_NEAR(v.amplitude.mod[0], -0.3f, 1e-6f);
}

TEST_F(Destinations, AnLfoOnAnEnvelopeSendLeavesThatEnvelopesAmountAlone)
{
    Gyrex_FX_ZS2& g = *engine;
    Voice& v = g.voice_engine.voices[0];
    g.tables.envelope_send_destination[0][0] = 75;
    // 0.25 above neutral, doubled, with the envelope at full level: the cutoff receives 0.5.
    g.host_mirror.knob_value[15] = 0.75f;
    v.envelope_send[0].value = 0.75f;
    Envelope_Unit& env = v.envelopes[0];
    env.stage = 5;
    env.gate = true;
    env.sustain.value = 1.0f;
    env.output.value = 1.0f;
    prepare(0);
    const float alone = v.cutoff.mod[0];
    EXPECT_NEAR(alone, 0.5f, 1e-3f);
    // The envelope's amount is its send knob alone: an LFO routed to "ENV A SEND 1" writes the
    // send record's table, which the envelope does not add.
    route_lfo(0, 0, 52, -0.125f);
    prepare(0);
    // Shows that the LFO did write its table, so an unchanged cutoff is not the result of an idle
    // route. Had the envelope added it, -0.125 x 2 would have brought 0.75 down to the neutral 0.5
    // and the cutoff's share to 0.
    EXPECT_TRUE(v.envelope_send[0].modulated);
    EXPECT_NEAR(v.cutoff.mod[0], alone, 1e-6f);
}

TEST_F(Destinations, FrameStartFoldsTheModulationAtTheNotesFirstSample)
{
    Gyrex_FX_ZS2& g = *engine;
    Voice& v = g.voice_engine.voices[0];
    g.host_mirror.control_value[10] = shape_control(0); // rising saw: the table varies over the chunk
    g.host_mirror.control_value[15] = rate_control(11);
    route_lfo(0, 0, 27, 0.25f);
    v.restart_pending = true;
    // The note begins at sample 40 of the chunk, so entry 40 is the one to be folded in, not entry
    // 0.
    v.start_offset = 40;
    v.osc1().frame_start.value = 0.1f;
    prepare(0);
    EXPECT_FLOAT_EQ(v.osc1().frame_start.value, 0.1f + v.osc1().frame_start.mod[40]);
    // On a flat table any index would satisfy the check above; this confirms that the entries
    // differ.
    EXPECT_NE(v.osc1().frame_start.mod[40], v.osc1().frame_start.mod[0]);
}

TEST_F(Destinations, TheSpeederAndEnvelopeTimesReadTheirModulation)
{
    Gyrex_FX_ZS2& g = *engine;
    route_lfo(1, 0, 1, 0.25f);
    prepare(0);
    EXPECT_TRUE(g.modulation.lfo_speeder_written);
    EXPECT_NEAR(g.modulation.lfo_speeder_modulation, 0.5f, 1e-5f);

    // LFO B on "ENV A ATTACK": the attack knob 0 plus 0.5 gives a one-second attack in every voice.
    SetUp();
    g.settings.options[38].int_value = 0;
    g.host_mirror.control_value[44] = 0.0f;
    route_lfo(1, 0, 46, 0.25f);
    prepare(0);
    // The value is an increment per sample: 1/44,100 needs 44,100 samples from 0 to 1, one second.
    // Voice 1 must have it too, although prepare() ran for voice 0 alone.
    EXPECT_NEAR(g.voice_engine.voices[0].envelopes[0].attack.value, 1.0f / 44100.0f, 1e-9f);
    EXPECT_NEAR(g.voice_engine.voices[1].envelopes[0].attack.value, 1.0f / 44100.0f, 1e-9f);
}

TEST_F(Destinations, ValueTracesFollowTheShownVoiceAndAdvanceCyclically)
{
    Gyrex_FX_ZS2& g = *engine;
    g.command_core.current_page = 1;                    // the envelope page: LFO and envelope traces
    g.host_mirror.control_value[16] = rate_control(11); // 689 samples; the traces use at least 5,000
    route_lfo(1, 0, 75, 0.25f);
    g.voice_engine.voices[0].cutoff.value = 0.2f;
    // The write position carries over from earlier tests, so it is compared relative to its start.
    const int start = g.modulation.knob_trace_position[58];
    prepare(1);
    EXPECT_EQ(g.modulation.knob_trace_position[58], start) << "only the shown voice writes traces";
    prepare(0);
    ASSERT_NE(g.modulation.knob_trace, nullptr);
    // The LFO's trace period is at least 5,000 samples: 128 / 5,000 x 1,024 = 26.2 entries.
    EXPECT_EQ(g.modulation.knob_trace_position[58], (start + 27) % 1024);
    // The traces lie one after another, 1,024 entries each. The newest 27 may wrap round the end
    // of their own trace, hence the modulo below.
    const float* trace = g.modulation.knob_trace + 58 * 1024;
    // The trace shows the modulated value: the cutoff's 0.2 plus the LFO's 0.5.
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(trace[(start + i) % 1024], 0.7f, 1e-5f) << i;

    g.command_core.current_page = 0; // the oscillator page shows no traces
    prepare(0);
    EXPECT_EQ(g.modulation.knob_trace_position[58], (start + 27) % 1024);
}
} // namespace

// --- through the processor --------------------------------------------------------------------
namespace
{
using zendra_test::ProcessorHarness;

// play() renders a note and swing() reduces it to its loudest and quietest peak. Comparing the two
// as a ratio cancels every constant gain on the way to the output.
struct DestinationSound : zendra_test::HarnessTest
{
    // One sine voice (OSC 2) without filter or effects, sustained; LFO A a bipolar square of a
    // quarter bar (22,050 samples) sending `amount` to `code`.
    std::vector<float> play(int code, float amount)
    {
        h.make_playable();
        for (Voice& v : e.voice_engine.voices)
            v.active = false; // nothing left from an earlier play
        // Routes from an earlier play() would add their own movement, so the whole table is
        // cleared before one send is set.
        for (auto& row : e.tables.lfo_send_destination)
            for (int32_t& d : row)
                d = 0;
        set_control(24, 0.0f);
        set_control(33, 1.0f);
        set_control(35, 0.3f);
        set_control(37, 0.0f);
        set_control(36, 0.0f);
        set_control(40, 0.0f);
        for (int c : {26, 51, 52, 53})
            set_control(c, 0.0f);
        set_knob(31, 0.5f);
        set_knob(37, 0.0f);
        set_knob(72, 0.0f);
        set_knob(75, 0.5f);
        // The envelope holds a steady level, which leaves the LFO as the cause of level changes.
        const float envelope[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        for (int p = 0; p < 6; ++p)
            set_knob(38 + p, envelope[p]);
        set_control(5, 0.125f);         // "SYNC BI."
        set_control(10, 5.5f / 18.0f);  // "SQUARE"
        set_control(15, 26.5f / 44.0f); // a quarter bar
        e.tables.lfo_send_destination[0][0] = code;
        set_knob(0, 0.5f + amount);
        h.note_on(81, 100);
        std::vector<float> out;
        // 400 x 128 = 51,200 samples cover more than two LFO periods, so both halves of the square
        // are heard.
        for (int b = 0; b < 400; ++b)
        {
            h.run(128);
            // The samples are copied out block by block, before the next run.
            const float* left = h.buffer().getReadPointer(0);
            out.insert(out.end(), left, left + 128);
        }
        return out;
    }
    // Loudest and quietest 500-sample window peaks after the first 2,000 samples.
    static std::pair<float, float> swing(const std::vector<float>& out)
    {
        float loud = 0.0f, quiet = 1e9f;
        // A window of 500 is short against the 11,025-sample half period. One that straddles a
        // step reports the louder side, and enough others lie wholly in the quiet half.
        for (size_t start = 2000; start + 500 <= out.size(); start += 500)
        {
            float peak = 0.0f;
            for (size_t i = start; i < start + 500; ++i)
                peak = std::max(peak, std::fabs(out[i]));
            loud = std::max(loud, peak);
            quiet = std::min(quiet, peak);
        }
        return {loud, quiet};
    }
};

TEST_F(DestinationSound, LevelSendsOfAVoiceAndOfTheMasterMoveTheOutputLevel)
{
    // "MASTER LEVEL" (an engine record read by the final mix): 2 x (0.5 +- 0.125), a ratio of 5/3.
    auto [loud, quiet] = swing(play(90, 0.125f));
    // Guards the division below; silence would otherwise give a meaningless ratio.
    ASSERT_GT(quiet, 0.0f);
    EXPECT_NEAR(loud / quiet, 5.0f / 3.0f, 0.02f);

    // "OSC2 LEVEL" (the voice's own record): 0.5 +- 0.125 on the oscillator's level.
    std::tie(loud, quiet) = swing(play(35, 0.125f));
    ASSERT_GT(quiet, 0.0f);
    EXPECT_NEAR(loud / quiet, 5.0f / 3.0f, 0.02f);

    // A neutral send leaves the level steady.
    std::tie(loud, quiet) = swing(play(90, 0.0f));
    // The send is still routed to code 90 here; its knob at 0.5 is what makes it contribute
    // nothing.
    EXPECT_NEAR(loud / quiet, 1.0f, 0.01f);
}
} // namespace
