#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>
#include <cstdio>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::ProcessorHarness;

int active_count(Gyrex_FX_ZS2& e)
{
    int n = 0;
    for (const Voice& v : e.voice_engine.voices)
        n += v.active ? 1 : 0;
    return n;
}

// Voices that sound and are not releasing, as (voice index) for a note; -1 when none.
int held_voice_of(Gyrex_FX_ZS2& e, int note)
{
    for (int i = 0; i < kVoiceCount; ++i)
        if (e.voice_engine.voices[i].active && !e.voice_engine.voices[i].releasing &&
            e.voice_engine.voices[i].note == note)
            return i;
    return -1;
}

bool gates_closed(const Voice& v)
{
    for (const Envelope_Unit& env : v.envelopes)
        if (env.gate) return false;
    return true;
}

struct Playable : zendra_test::HarnessTest
{
    void SetUp() override { h.make_playable(); }

    // Hands one message to the MIDI parser as the block does before its chunks, so that what the
    // note handler set up can be read before any chunk renders (and moves) it.
    void parse(const juce::MidiMessage& m, int offset = 0)
    {
        e.notes.MIDI_Process_Event(m.getRawData(), m.getRawDataSize(), offset);
    }
};

juce::MidiMessage on(int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity));
}
juce::MidiMessage off(int note)
{
    return juce::MidiMessage::noteOff(1, note);
}

TEST_F(Playable, SemitoneRatiosStayInsideTheirTable)
{
    const float top = e.tables.pitch_ratio_table[160];
    EXPECT_EQ(e.voice_engine.Semitone_Ratio(0.0), 1.0f);
    EXPECT_FLOAT_EQ(e.voice_engine.Semitone_Ratio(12.0), 2.0f);
    EXPECT_FLOAT_EQ(e.voice_engine.Semitone_Ratio(-12.0), 0.5f);
    EXPECT_FLOAT_EQ(e.voice_engine.Semitone_Ratio(6.5),
                    0.5f * (e.tables.pitch_ratio_table[86] + e.tables.pitch_ratio_table[87]));
    EXPECT_EQ(e.voice_engine.Semitone_Ratio(80.0), top) << "+80 reads the last entry";
    EXPECT_EQ(e.voice_engine.Semitone_Ratio(127.0), top);
    EXPECT_EQ(e.voice_engine.Semitone_Ratio(-500.0), e.tables.pitch_ratio_table[0]);

    // A glide from the top key down to the bottom one starts 127 semitones up: clamped to +80.
    e.host_mirror.knob_value[73] = 0.5f;
    h.note_on(127, 100);
    h.run(128);
    parse(on(0));
    const int v = held_voice_of(e, 0);
    ASSERT_GE(v, 0);
    EXPECT_DOUBLE_EQ(e.voice_engine.voices[v].glide_offset, 127.0);
    EXPECT_TRUE(std::isfinite(e.modulation.voice_record(v, Modulation::kOsc1Pitch).ramp2_value));
}

TEST_F(Playable, AllocationStealsTheOldestHeldVoiceOfThePolyphonyLimit)
{
    struct Case
    {
        const char* name;
        int poly;
        int firstCursor; // last_allocated_voice before the first note
        int notes;       // notes at offsets 0, 1, 2, ... in one block
        int lastVoice;   // voice of the last note
        int victim;      // voice stolen by the last note (-1 none)
        bool waits;      // no free voice: the note waits for the victim's fade
    };
    const Case cases[] = {
        {"16 voices, 17 notes: the oldest fades and the note waits for it", 16, 0, 17, 1, 1, true},
        {"polyphony 8: the search wraps at 16 and finds voice 8", 8, 15, 9, 8, 0, false},
        {"polyphony 8, within the limit", 8, 15, 8, 7, -1, false},
        {"a polyphony option of 0 counts as 2", 0, 15, 3, 2, 0, false},
        {"a polyphony option above 16 counts as 16", 40, 0, 17, 1, 1, true},
    };
    for (const Case& c : cases)
    {
        ProcessorHarness g;
        g.make_playable();
        Gyrex_FX_ZS2& en = g.engine();
        en.settings.options[28].int_value = c.poly;
        en.voice_engine.last_allocated_voice = c.firstCursor;
        for (int i = 0; i + 1 < c.notes; ++i)
            g.note_on(40 + i, 100, i);
        g.run(300);
        const int note = 40 + c.notes - 1;
        const juce::MidiMessage last = on(note);
        const long offset = c.notes - 1;
        en.notes.MIDI_Process_Event(last.getRawData(), last.getRawDataSize(), offset);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(en.voice_engine.last_allocated_voice, c.lastVoice);
        const Voice& played = en.voice_engine.voices[c.lastVoice];
        EXPECT_EQ(c.waits ? played.steal.note : played.note, note);
        EXPECT_TRUE(played.active);
        EXPECT_EQ(played.releasing, c.waits);
        int releasing = 0;
        for (int v = 0; v < kVoiceCount; ++v)
            if (en.voice_engine.voices[v].releasing)
            {
                ++releasing;
                EXPECT_EQ(v, c.victim);
                // The fade starts at the new note's sample and lasts 3 ms.
                EXPECT_EQ(en.voice_engine.voices[v].steal.length, 132);
                EXPECT_EQ(en.voice_engine.voices[v].steal.due, offset + 132);
                EXPECT_FALSE(gates_closed(en.voice_engine.voices[v])) << "the fade alone ends the stolen note";
            }
        EXPECT_EQ(releasing, c.victim < 0 ? 0 : 1);
        // After the fade the victim is free, or plays the note that waited for it.
        g.run(300);
        if (c.victim >= 0)
        {
            const Voice& after = en.voice_engine.voices[c.victim];
            EXPECT_EQ(after.active, c.waits);
            EXPECT_FALSE(after.releasing);
            EXPECT_EQ(after.steal.length, 0);
            if (c.waits) EXPECT_EQ(after.note, note);
        }
    }
}

TEST_F(Playable, StealingPrefersTheQuietestReleasedVoiceThenTheOldestHeldOne)
{
    e.settings.options[28].int_value = 16;
    e.host_mirror.knob_value[42] = e.host_mirror.knob_previous[42] = 0.3f; // a release of 0.3^4 x 16 s: still sounding
    for (int i = 0; i < 16; ++i)
        h.note_on(40 + i, 100, i);
    h.run(300);
    h.note_off(45, 0); // two released voices, the one released earlier is quieter
    h.run(3000);
    h.note_off(50, 0);
    h.run(300);
    const int early = held_voice_of(e, 45);
    const int late = held_voice_of(e, 50);
    ASSERT_GE(early, 0);
    ASSERT_GE(late, 0);
    ASSERT_LT(e.voice_engine.voices[early].envelopes[0].output.value,
              e.voice_engine.voices[late].envelopes[0].output.value);
    parse(on(70), 10);
    EXPECT_EQ(e.voice_engine.voices[early].steal.note, 70);
    EXPECT_TRUE(e.voice_engine.voices[early].releasing);
    EXPECT_FALSE(e.voice_engine.voices[late].releasing);

    // With no released voice left, the oldest held one (the first note) is taken.
    ProcessorHarness g;
    g.make_playable();
    Gyrex_FX_ZS2& en = g.engine();
    en.settings.options[28].int_value = 16;
    for (int i = 0; i < 16; ++i)
        g.note_on(40 + i, 100, 15 - i); // the last key pressed sounds first
    g.run(300);
    const int oldest = held_voice_of(en, 55);
    ASSERT_GE(oldest, 0);
    const juce::MidiMessage m = on(70);
    en.notes.MIDI_Process_Event(m.getRawData(), m.getRawDataSize(), 5);
    EXPECT_EQ(en.voice_engine.voices[oldest].steal.note, 70);
}

TEST_F(Playable, CappedAgesStealTheLowerNumberedVoice)
{
    e.settings.options[28].int_value = 2;
    e.voice_engine.last_allocated_voice = 15;
    h.note_on(60, 100);
    h.note_on(62, 100);
    h.run(64);
    e.voice_engine.voices[0].age = 60000;
    e.voice_engine.voices[1].age = 55000;
    h.note_on(64, 100);
    h.run(64);
    EXPECT_TRUE(e.voice_engine.voices[0].releasing);
    EXPECT_FALSE(e.voice_engine.voices[1].releasing);
}

TEST_F(Playable, MonoStealsTheHeldVoiceAndLegatoRetriggersIt)
{
    e.host_mirror.knob_value[73] = 0.5f; // portamento: half a bar of four beats
    h.note_on(60, 100);
    h.run(128);
    const int first = held_voice_of(e, 60);
    ASSERT_GE(first, 0);

    e.host_mirror.control_value[54] = 1.0f; // MONO
    h.note_on(64, 90);
    h.run(128);
    EXPECT_TRUE(e.voice_engine.voices[first].releasing);
    const int second = held_voice_of(e, 64);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);

    e.host_mirror.control_value[54] = 0.0f;
    e.host_mirror.control_value[55] = 1.0f; // LEGATO
    e.voice_engine.voices[second].envelopes[0].stage = 5;
    e.voice_engine.voices[second].glide_offset = 0.0; // the glide from 60 has ended
    parse(on(67, 90));
    EXPECT_EQ(held_voice_of(e, 67), second) << "the held voice is retriggered, no new voice";
    const Voice& v = e.voice_engine.voices[second];
    EXPECT_EQ(v.envelopes[0].stage, 5);
    EXPECT_TRUE(v.envelopes[0].gate);
    EXPECT_DOUBLE_EQ(v.glide_offset, 64.0 - 67.0);
    EXPECT_DOUBLE_EQ(v.glide_step, 3.0 / ((240.0 / 120.0) * 44100.0 * 0.5));
    EXPECT_EQ(e.voice_engine.glide_from_note, 67);

    // Note-off under LEGATO releases 129 samples after the event.
    parse(off(67), 20);
    EXPECT_TRUE(gates_closed(v));
    EXPECT_EQ(v.envelopes[1].release_start, 20 + 129);
    EXPECT_TRUE(v.active) << "the voice ends through its release";

    // LEGATO with no held voice is a normal start (the stolen voice may have finished its fast
    // release meanwhile, so the new note is looked for rather than counted).
    e.voice_engine.voices[second].releasing = true;
    h.note_on(69, 90);
    h.run(128);
    const int fresh = held_voice_of(e, 69);
    EXPECT_GE(fresh, 0);
    EXPECT_NE(fresh, second);
}

TEST_F(Playable, GlideStartsFromTheLastNoteUnlessTheChunkBeforeWasSilent)
{
    struct Case
    {
        bool staysOnLastNote;
        bool soundBefore;
        double expectOffset;
    };
    const Case cases[] = {{true, true, -4.0}, {false, true, -4.0}, {true, false, -4.0}, {false, false, 0.0}};
    for (const Case& c : cases)
    {
        ProcessorHarness g;
        g.make_playable();
        Gyrex_FX_ZS2& en = g.engine();
        en.settings.options[216].on = c.staysOnLastNote;
        en.host_mirror.knob_value[73] = en.host_mirror.knob_previous[73] = 0.25f; // at rest: no ramp within the chunk
        g.note_on(60, 100);
        g.run(128);
        if (!c.soundBefore)
        {
            for (Voice& v : en.voice_engine.voices)
                v.active = false; // the amplitude envelope has ended
            g.run(128);
        }
        const juce::MidiMessage second = on(64);
        en.notes.MIDI_Process_Event(second.getRawData(), second.getRawDataSize(), 0);
        const int v = held_voice_of(en, 64);
        ASSERT_GE(v, 0);
        SCOPED_TRACE(::testing::Message() << "stays " << c.staysOnLastNote << " sound " << c.soundBefore);
        EXPECT_DOUBLE_EQ(en.voice_engine.voices[v].glide_offset, c.expectOffset);
        if (c.expectOffset != 0.0)
        {
            EXPECT_DOUBLE_EQ(en.voice_engine.voices[v].glide_step, 4.0 / (2.0 * 44100.0 * 0.25));
        }
    }
}

TEST_F(Playable, NoteOffReleasesEveryVoiceOfTheNoteAndVelocityZeroIsANoteOff)
{
    h.note_on(60, 100, 0);
    h.note_on(60, 100, 3);
    h.note_on(62, 100, 5);
    h.run(256);
    ASSERT_EQ(active_count(e), 3);
    parse(juce::MidiMessage(0x90, 60, 0), 40);
    parse(off(70), 41); // a note nobody plays changes nothing
    int released = 0;
    for (const Voice& v : e.voice_engine.voices)
        if (v.active && v.note == 60)
        {
            EXPECT_TRUE(gates_closed(v));
            EXPECT_EQ(v.envelopes[2].release_start, 40);
            EXPECT_FALSE(v.last_note_flag);
            ++released;
        }
    EXPECT_EQ(released, 2);
    EXPECT_FALSE(gates_closed(e.voice_engine.voices[held_voice_of(e, 62)]));
}

TEST_F(Playable, SustainHoldsReleasesUntilThePedalRises)
{
    e.settings.options[241].on = true;
    h.controller(64, 127, 0);
    h.note_on(60, 100, 1);
    h.note_off(60, 2);
    h.run(128);
    ASSERT_EQ(h.engine_posts(cmd::HoldLight).size(), 1u);
    EXPECT_EQ(h.engine_posts(cmd::HoldLight)[0]->i1, 1);
    const int v = held_voice_of(e, 60);
    ASSERT_GE(v, 0);
    EXPECT_FALSE(gates_closed(e.voice_engine.voices[v]));
    EXPECT_EQ(e.notes.held_mark[60], 1);

    delete_all_command_posts(*e.poster.posts);
    parse(juce::MidiMessage::controllerEvent(1, 64, 0), 50);
    EXPECT_TRUE(gates_closed(e.voice_engine.voices[v]));
    EXPECT_EQ(e.voice_engine.voices[v].envelopes[0].release_start, 50);
    EXPECT_EQ(e.notes.held_mark[60], -1);
    ASSERT_EQ(h.engine_posts(cmd::HoldLight).size(), 1u);
    EXPECT_EQ(h.engine_posts(cmd::HoldLight)[0]->i1, 0);

    // Presses and lets go of `note` within one block of 128; gives the voice that still holds it, or -1.
    auto press_and_let_go = [&](int note, int offOffset)
    {
        h.note_on(note, 100);
        h.note_off(note, offOffset);
        h.run(128);
        return held_voice_of(e, note);
    };

    // The editor's switch: the release waits for the next block's MIDI and happens at offset 0.
    e.notes.hold_on = true;
    const int w = press_and_let_go(62, 30);
    ASSERT_GE(w, 0);
    EXPECT_FALSE(gates_closed(e.voice_engine.voices[w]));
    e.notes.hold_on = false;
    e.notes.hold_release_request = true;
    e.notes.MIDI_After_Events();
    EXPECT_TRUE(gates_closed(e.voice_engine.voices[w]));
    EXPECT_EQ(e.voice_engine.voices[w].envelopes[0].release_start, 0);
    EXPECT_FALSE(e.notes.hold_release_request);

    // The same through the editor's hold switch (command 651): the block that executes it releases.
    auto hold = [&](int on)
    {
        auto* post = new COMMAND_POST;
        post->code = cmd::Hold;
        post->valid = true;
        post->i1 = on;
        std::vector<COMMAND_POST*> posts{post};
        h.processor().editor_to_engine_ring.push(posts);
    };
    hold(1);
    const int x = press_and_let_go(64, 10);
    ASSERT_GE(x, 0);
    EXPECT_FALSE(gates_closed(e.voice_engine.voices[x]));
    hold(0);
    h.run(128);
    EXPECT_TRUE(gates_closed(e.voice_engine.voices[x]));
    EXPECT_FALSE(e.notes.hold_release_request);
}

TEST_F(Playable, UnisonStacksDetunedVoicesOnFreeVoicesOnly)
{
    e.settings.options[209].int_value = 2;
    e.settings.options[212].int_value = 10;
    const juce::MidiMessage note = on(60);
    e.notes.MIDI_Process_Event(note.getRawData(), note.getRawDataSize(), 17);
    ASSERT_EQ(active_count(e), 3);
    float detunes[3];
    int found = 0;
    for (const Voice& v : e.voice_engine.voices)
        if (v.active)
        {
            EXPECT_EQ(v.start_offset, 17);
            detunes[found++] = v.detune;
        }
    EXPECT_FLOAT_EQ(detunes[0], 0.0f);
    EXPECT_FLOAT_EQ(detunes[1], 0.1f);
    EXPECT_FLOAT_EQ(detunes[2], 0.2f);

    // With 15 voices busy only one unison voice finds room.
    ProcessorHarness g;
    g.make_playable();
    Gyrex_FX_ZS2& en = g.engine();
    en.settings.options[28].int_value = 16;
    for (int i = 0; i < 14; ++i)
        g.note_on(30 + i, 100, i);
    g.run(128);
    en.settings.options[209].int_value = 3;
    g.note_on(80, 100);
    g.run(128);
    EXPECT_EQ(active_count(en), 16);
}

TEST_F(Playable, ANoteWithoutAnAmplitudeRouteStartsNothing)
{
    e.tables.envelope_send_destination[0][0] = 75;
    h.note_on(60, 127);
    h.run(128);
    EXPECT_EQ(active_count(e), 0);
    ASSERT_EQ(h.engine_posts(cmd::NoteVelocity).size(), 1u);
    EXPECT_FLOAT_EQ(h.engine_posts(cmd::NoteVelocity)[0]->f1, 1.0f);

    // A stored unison count far beyond 15 stacks at most 15 more starts.
    e.settings.options[209].int_value = 1000000;
    h.note_on(62, 127);
    h.run(128);
    EXPECT_EQ(h.engine_posts(cmd::NoteVelocity).size(), 16u);
    EXPECT_EQ(active_count(e), 0);
    e.settings.options[209].int_value = 0;

    e.tables.envelope_send_destination[0][0] = 73;
    e.host_mirror.knob_value[15] = e.host_mirror.knob_previous[15] = 0.5f; // routed, but at no amount
    h.note_on(60, 127);
    h.run(128);
    EXPECT_EQ(active_count(e), 0);
}

TEST_F(Playable, PanicOnController123ClosesEveryGate)
{
    h.note_on(60, 100);
    h.note_on(64, 100);
    h.run(128);
    h.controller(123, 0, 5);
    h.run(128);
    for (const Voice& v : e.voice_engine.voices)
        if (v.active)
        {
            EXPECT_FALSE(gates_closed(v)) << "the option is off";
        }
    e.settings.options[236].on = true;
    parse(juce::MidiMessage::controllerEvent(1, 123, 0), 5);
    for (const Voice& v : e.voice_engine.voices)
        if (v.active)
        {
            EXPECT_TRUE(gates_closed(v));
            EXPECT_EQ(v.envelopes[0].release_start, 0);
        }
}

TEST_F(Playable, MonoNoteStackResoundsThePreviousKey)
{
    e.host_mirror.control_value[54] = 1.0f;
    h.note_on(60, 100);
    h.note_on(64, 80);
    h.note_on(67, 70);
    h.run(128);
    EXPECT_EQ(e.notes.stack_count, 3);

    h.note_off(67);
    h.run(128);
    int v = held_voice_of(e, 64);
    ASSERT_GE(v, 0) << "E resounds";
    EXPECT_FLOAT_EQ(e.voice_engine.voices[v].velocity, 80.0f / 127.0f);
    EXPECT_EQ(held_voice_of(e, 67), -1);

    h.note_off(60);
    h.run(128);
    EXPECT_EQ(held_voice_of(e, 64), v) << "releasing a key below the top changes nothing";
    EXPECT_FALSE(gates_closed(e.voice_engine.voices[v]));

    h.note_on(64, 50); // pressed again: keeps its slot, takes the new velocity
    h.run(128);
    EXPECT_EQ(e.notes.stack_count, 1);
    EXPECT_EQ(e.notes.note_velocity[64], 50);

    h.note_off(64);
    h.run(128);
    EXPECT_EQ(e.notes.stack_count, 0);
    for (const Voice& voice : e.voice_engine.voices)
        if (voice.active && voice.note == 64 && !voice.releasing)
        {
            EXPECT_TRUE(gates_closed(voice));
        }
}

TEST_F(Playable, ASilentChunkEmptiesTheNoteStackSoNoReleasedKeySoundsAgain)
{
    e.host_mirror.control_value[54] = 1.0f;
    for (int note : {60, 62, 64, 65, 67, 69})
        h.note_on(note, 100);
    h.run(128);
    ASSERT_EQ(e.notes.stack_count, 6);
    for (Voice& v : e.voice_engine.voices)
        v.active = false; // the amplitude envelope has ended
    h.run(128);
    EXPECT_EQ(e.notes.stack_count, 0);
    EXPECT_EQ(std::count(std::begin(e.notes.note_stack), std::end(e.notes.note_stack), 200), 128);

    h.note_on(72, 100);
    h.run(128);
    EXPECT_EQ(e.notes.stack_count, 1);
    h.note_off(72);
    h.run(128);
    for (int i = 0; i < kVoiceCount; ++i)
        if (e.voice_engine.voices[i].active)
        {
            EXPECT_TRUE(e.voice_engine.voices[i].note == 72 && gates_closed(e.voice_engine.voices[i]))
                << "voice " << i << " plays " << e.voice_engine.voices[i].note;
        }
}

TEST_F(Playable, SkippedVoicesCountDownAndStartInTheirChunk)
{
    // A unison delay can put a voice's start chunks ahead; drive the engine chunk by chunk.
    e.voice_engine.processMIDI_Notes(62, 144, 100, 300, -1);
    const int v = held_voice_of(e, 62);
    ASSERT_GE(v, 0);
    float left[128], right[128];
    float* out[2] = {left, right};
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_EQ(e.voice_engine.voices[v].start_offset, 172);
    EXPECT_TRUE(e.voice_engine.voices[v].restart_pending);
    e.voice_engine.process_Less_Than_32(out, 0, 44); // a short chunk still counts down by 128
    EXPECT_EQ(e.voice_engine.voices[v].start_offset, 44);
    EXPECT_EQ(e.voice_engine.voices[v].envelopes[0].start_offset, 44);
    EXPECT_EQ(e.voice_engine.voices[v].age, 44);
    e.voice_engine.process_Less_Than_32(out, 0, 128);
    EXPECT_FALSE(e.voice_engine.voices[v].restart_pending) << "rendered in the third chunk";
}
// Energy above 5 kHz per 128-sample window: a fourth-order Butterworth high-pass (two biquads).
std::vector<double> high_band_energy(const std::vector<float>& x)
{
    std::vector<double> y(x.begin(), x.end());
    for (double q : {0.54119610, 1.30656296})
    {
        const double w = 2.0 * 3.14159265358979 * 5000.0 / 44100.0;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y)
        {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    std::vector<double> windows;
    for (size_t start = 0; start + 128 <= y.size(); start += 128)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + 128; ++i)
            sum += y[i] * y[i];
        windows.push_back(sum);
    }
    return windows;
}

// Sixteen held voices and a seventeenth note in the middle of a block: the voice it takes stays
// untouched up to the note's own sample, falls silent about 3 ms later, the note starts then, and
// the steal adds no click.
TEST_F(Playable, AStealFadesFromTheNotesOwnSampleWithoutAClick)
{
    constexpr int kBlock = 4096;
    constexpr int kAt = 1000; // the new note's sample in its block
    auto play = [](bool steal, int* victim, int64_t* age)
    {
        auto g = std::make_unique<ProcessorHarness>();
        g->make_playable();
        Gyrex_FX_ZS2& en = g->engine();
        en.settings.options[28].int_value = 16;
        for (int id : {32, 33, 34})
            en.settings.options[id].on = false; // no random start phases: both renders stay identical
        for (int c : {24, 37, 36, 26, 51, 52, 53})
            g->set_control(c, 0.0f); // OSC 2 alone (a saw), no sync, no effects
        g->set_control(33, 1.0f);
        g->set_control(35, 0.0f);
        g->set_knob(31, 0.7f);
        // Through a low-pass about 2.5 octaves below 5 kHz: a steady sound with little high band,
        // so that a cut would show.
        g->set_control(40, 1.0f);
        g->set_control(50, 0.0f);
        g->set_knob(58, 0.3f);
        for (int i = 0; i < 16; ++i)
            g->note_on(40 + i, 100, 0);
        std::vector<float> out;
        for (int b = 0; b < 12; ++b)
        {
            if (b == 10 && steal) g->note_on(70, 100, kAt);
            g->run(kBlock);
            if (b == 10 && victim != nullptr)
                for (int v = 0; v < kVoiceCount; ++v)
                    if (en.voice_engine.voices[v].note == 70)
                    {
                        *victim = v;
                        *age = en.voice_engine.voices[v].age; // counts down from the note's start sample
                    }
            const float* left = g->buffer().getReadPointer(0);
            out.insert(out.end(), left, left + kBlock);
        }
        return out;
    };
    int victim = -1;
    int64_t age = 0;
    const std::vector<float> held = play(false, nullptr, nullptr);
    const std::vector<float> stolen = play(true, &victim, &age);
    ASSERT_GE(victim, 0) << "the note plays on the stolen voice";
    EXPECT_EQ(age, kAt + 132 - kBlock) << "the note starts when the fade ends, 132 samples (3 ms) late";
    const size_t at = 10 * kBlock + kAt;
    for (size_t i = 0; i < at; ++i)
        ASSERT_EQ(stolen[i], held[i]) << "nothing changes before the note's sample (" << i << ")";
    double changed = 0.0;
    for (size_t i = at; i < at + 132; ++i)
        changed += std::fabs(stolen[i] - held[i]);
    EXPECT_GT(changed, 0.0) << "the fade begins at the note's sample";

    // The high band while the voice is stolen and the new note begins, against the steady sound.
    const std::vector<double> steady = high_band_energy(held);
    const std::vector<double> during = high_band_energy(stolen);
    double reference = 0.0, worst = 0.0;
    for (size_t w = 4 * kBlock / 128; w < at / 128; ++w)
        reference = std::max(reference, steady[w]);
    for (size_t w = at / 128 - 1; w < (at + 132) / 128 + 8; ++w)
        worst = std::max(worst, during[w]);
    ASSERT_GT(reference, 0.0);
    const double rise = 10.0 * std::log10(worst / reference);
    std::printf("[ steal ] high band during the steal %+.2f dB against the steady sound\n", rise);
    EXPECT_LE(rise, 1.0);
}

} // namespace
