/*
 * These tests send MIDI messages through the plugin processor and check what they leave behind in
 * the engine: tuning options, queued parameter changes, learned controller bindings and modifier
 * flags. Most of them set bindings or options straight in engine state, queue messages at sample
 * offsets, render a block and then read that state back. Order matters, because messages act only
 * when a block is rendered, and the change queue must be read before the next block empties it.
 */
#include <gtest/gtest.h>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::ProcessorHarness;

struct Midi : zendra_test::HarnessTest
{
    void SetUp() override { h.make_playable(); }

    // Learns controller `id` on channel 0 for host index `index` with the given range.
    void learn(int index, int id, float low, float high)
    {
        // Writes the binding directly, so no learn state is involved. Stored channels count from
        // 0, so 0 here matches MIDI channel 1.
        e.notes.param_controller[index] = id;
        e.notes.param_channel[index] = 0;
        e.notes.param_range_low[index] = low;
        e.notes.param_range_high[index] = high;
    }
    // The value a learned controller queued for host index `index` in the last block.
    float queued_value(int index)
    {
        for (int64_t i = 0; i < e.notes.scheduled_change_count; ++i)
            if (e.notes.scheduled_changes[i].index == index) return e.notes.scheduled_changes[i].value;
        ADD_FAILURE() << "nothing queued for " << index;
        return -1.0f;
    }
};

TEST_F(Midi, TuningControllersFollowTheirOption)
{
    struct Case
    {
        int controller, value, coarse, fine;
    };
    // The expected values fit a scale over 127 rounded down: value * 24 / 127 - 12 for controller
    // 68 and value * 100 / 127 - 50 for 69. Value 63 on 68 gives -0.09 and so -1, where cutting
    // towards zero would give 0.
    const Case cases[] = {
        {68, 0, -12, 0},  {68, 1, -12, 0},  {68, 63, -1, 0},  {68, 64, 0, 0},   {68, 65, 0, 0},
        {68, 126, 11, 0}, {68, 127, 12, 0}, {69, 0, 0, -50},  {69, 1, 0, -50},  {69, 63, 0, -1},
        {69, 64, 0, 0},   {69, 65, 0, 1},   {69, 126, 0, 49}, {69, 127, 0, 50},
    };
    // With the option on, value 0 would give -12, so a coarse tuning still at 0 shows that the
    // message had no effect.
    h.controller(68, 0);
    h.run(32);
    EXPECT_EQ(e.settings.options[219].int_value, 0) << "the option is off";
    e.settings.options[221].on = true;
    for (const Case& c : cases)
    {
        // Each controller may move only its own option. Clearing both keeps a result of the
        // previous case from passing for this one.
        e.settings.options[219].int_value = 0;
        e.settings.options[220].int_value = 0;
        h.controller(c.controller, c.value, 3);
        h.run(128);
        EXPECT_EQ(e.settings.options[219].int_value, c.coarse) << c.controller << " = " << c.value;
        EXPECT_EQ(e.settings.options[220].int_value, c.fine) << c.controller << " = " << c.value;
    }
    // The chunk renderer turns both into one pitch offset in semitones.
    e.settings.options[219].int_value = -3;
    e.settings.options[220].int_value = 25;
    h.run(128);
    // -3 semitones plus 25 hundredths of a semitone is -2.75.
    EXPECT_FLOAT_EQ(e.voice_engine.global_tuning, -2.75f);
}

TEST_F(Midi, LearnedControllersMapOntoTheirRange)
{
    struct Case
    {
        int index; // host index
        int id;    // 0..127 control change, 128 pitch bend, 129 channel pressure
        float low, high;
        int value;
        float expect;
    };
    // A bipolar mapping has its middle fixed at 0.5, not at the middle of the range: the lower
    // half runs from low to 0.5 and the upper half from 0.5 to high. For 0.2 to 0.7, value 32
    // gives about 0.351 and 96 about 0.602. Value 64 must give exactly 0.5, although 64/127 is
    // slightly more than half. The linear mapping gives about 0.452 for the same 64.
    const Case cases[] = {
        {106, 128, 0.0f, 1.0f, 0, 0.0f},
        {106, 128, 0.0f, 1.0f, 64, 0.5f},
        {106, 128, 0.0f, 1.0f, 127, 1.0f},
        {106, 128, 0.2f, 0.7f, 32, 0.2f + 0.3f * 64.0f / 127.0f},
        {40, 128, 0.2f, 0.7f, 96, 0.5f + 0.2f * 2.0f * (96.0f / 127.0f - 0.5f)}, // pitch bend is bipolar anywhere
        {106, 20, 0.2f, 0.7f, 64, 0.5f},                                         // index 106 is bipolar for any id
        {89, 20, 0.2f, 0.7f, 64, 0.2f + 0.5f * 64.0f / 127.0f},                  // linear elsewhere
        {89, 20, 1.0f, 0.0f, 127, 0.0f},                                         // an inverted range
        {92, 129, 0.0f, 0.5f, 127, 0.5f},                                        // channel pressure
        {93, 64, 0.0f, 1.0f, 100, 100.0f / 127.0f}, // controllers 64, 68, 69, 123 map as well
    };
    for (const Case& c : cases)
    {
        // A new processor for each case, since a binding left from an earlier one could answer the
        // same controller and queue a second change.
        ProcessorHarness g;
        Gyrex_FX_ZS2& en = g.engine();
        en.notes.param_controller[c.index] = c.id;
        en.notes.param_channel[c.index] = 0;
        en.notes.param_range_low[c.index] = c.low;
        en.notes.param_range_high[c.index] = c.high;
        auto send = [&](int channel, int offset)
        {
            if (c.id == 128)
                g.pitch_bend_msb(c.value, offset, channel);
            else if (c.id == 129)
                g.add_raw(juce::MidiMessage::channelPressureChange(channel, c.value), offset);
            else
                g.controller(c.id, c.value, offset, channel);
        };
        send(1, 10);
        send(2, 11); // another channel reaches nothing
        g.run(128);
        // One change from two messages proves that channel 2 was filtered out. The assertion stops
        // here on failure because the next checks read entry 0.
        ASSERT_EQ(en.notes.scheduled_change_count, 1) << c.index << "/" << c.id;
        EXPECT_EQ(en.notes.scheduled_changes[0].index, c.index);
        EXPECT_NEAR(en.notes.scheduled_changes[0].value, c.expect, 1e-6) << c.index << "/" << c.id << " = " << c.value;
    }
}

TEST_F(Midi, ALearnedControllerReachesTheEngineAtItsChunk)
{
    learn(101, 7, 0.0f, 1.0f); // "Reverb Level" = knob 69
    struct Case
    {
        int block, offset;
        bool rampsInLastChunk; // applied at the start of the block's last chunk
    };
    // Offsets 128 and 129 mark the border: a change at 128 still belongs to the first chunk of 128
    // samples, one at 129 to the second.
    const Case cases[] = {{256, 0, false}, {256, 100, false}, {256, 128, false}, {256, 129, true}, {256, 200, true}};
    for (const Case& c : cases)
    {
        // The previous case left the knob at 1. Resetting the value and its predecessor together
        // puts it at rest, so a later increment can come only from this case's message.
        e.host_mirror.knob_value[69] = e.host_mirror.knob_previous[69] = 0.0f;
        h.run(128);
        h.controller(7, 127, c.offset);
        h.run(c.block);
        EXPECT_EQ(e.host_mirror.knob_value[69], 1.0f) << c.offset;
        // The knob ramps over the chunk after the change: a non-zero increment in the last chunk
        // means the change came at its start.
        EXPECT_EQ(e.host_mirror.knob_increment[69] != 0.0f, c.rampsInLastChunk) << c.offset;
    }
}

TEST_F(Midi, TheQueueKeepsAtMost511ChangesPerBlock)
{
    learn(101, 7, 0.0f, 1.0f);
    // All 600 messages fall inside the one block of 1024, so 89 of them find no place in the
    // queue.
    for (int i = 1; i <= 600; ++i)
        h.controller(7, i % 128, i);
    h.run(1024);
    EXPECT_EQ(e.notes.scheduled_change_count, 511);
    h.run(64);
    EXPECT_EQ(e.notes.scheduled_change_count, 0) << "emptied at the start of every block";
}

TEST_F(Midi, LearningTakesTheFirstControllerForTheSelection)
{
    // State 1 waits for a controller. Binding one moves it to 2, while a message that binds
    // nothing leaves it at 1.
    e.notes.learn_state = 1;
    e.notes.learn_param = 89;
    h.controller(20, 50, 0, 3);
    h.run(64);
    EXPECT_EQ(e.notes.param_controller[89], 20);
    // The message came on channel 3, stored counting from 0.
    EXPECT_EQ(e.notes.param_channel[89], 2);
    EXPECT_EQ(e.notes.param_range_low[89], 0.0f);
    EXPECT_EQ(e.notes.param_range_high[89], 1.0f);
    EXPECT_EQ(e.notes.learn_state, 2);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 50.0f / 127.0f) << "mapped right after the learn";

    // An index that already has a controller learns nothing.
    e.notes.learn_state = 1;
    h.controller(21, 10, 0, 3);
    h.run(64);
    EXPECT_EQ(e.notes.param_controller[89], 20);
    EXPECT_EQ(e.notes.learn_state, 1);

    // Without a selection and without Ctrl+Shift nothing is learned.
    e.notes.learn_param = -1;
    h.controller(22, 10);
    h.run(64);
    for (int i = 0; i < kHostParamCount; ++i)
        ASSERT_NE(e.notes.param_controller[i], 22);
    EXPECT_EQ(e.notes.learn_state, 1);
}

// The bindings are drawn at random, so the test checks bounds instead of exact values. One
// controller message binds three sends on each of LFOs 2 to 4, at host indices 17 to 19, 24 to 26
// and 31 to 33.
TEST_F(Midi, RandomBindingOfLfosCToEWithCtrlAndShift)
{
    e.notes.learn_state = 1;
    e.notes.learn_param = -1;
    e.command_core.modifier_ctrl = e.command_core.modifier_shift = true;
    e.host_mirror.control_value[24] = 0.0f; // OSC 1 off: its destinations are not drawn
    h.controller(30, 64, 0, 5);
    h.run(64);
    EXPECT_EQ(e.notes.learn_state, 5);
    for (int lfo = 2; lfo <= 4; ++lfo)
    {
        const float shape = e.host_mirror.control_value[10 + lfo] * 18.0f;
        EXPECT_LE(shape, 9.01f);
        for (int s = 0; s < 3; ++s)
        {
            const int index = 7 * lfo + 3 + s;
            EXPECT_EQ(e.notes.param_controller[index], 30);
            EXPECT_EQ(e.notes.param_channel[index], 4);
            EXPECT_EQ(e.notes.param_range_low[index], 0.5f);
            // The high end may be drawn below the low end of 0.5, which gives an inverted range.
            EXPECT_GE(e.notes.param_range_high[index], 0.0f);
            EXPECT_LT(e.notes.param_range_high[index], 1.0f);
            const int d = e.tables.lfo_send_destination[lfo][s];
            EXPECT_TRUE(d >= 0 && d < 88 && d != 31 && d != 32 && d != 33 && d != 34 && d != 73) << d;
            EXPECT_FALSE(d >= 22 && d <= 31) << "OSC 1 is off";
        }
    }
    h.run(64);
    EXPECT_EQ(e.notes.learn_state, 5) << "held while Ctrl and Shift are down";
    // Letting go of one of the two keys is enough to return to waiting, at the next block.
    e.command_core.modifier_shift = false;
    h.run(64);
    EXPECT_EQ(e.notes.learn_state, 1);
}

TEST_F(Midi, ModifierKeysArriveWithCommand608)
{
    COMMAND_POST post;
    post.code = cmd::ModifierKeys;
    post.valid = true;
    // The three fields carry Alt, Ctrl and Shift in this order.
    post.i1 = 1;
    post.i2 = 1;
    post.i3 = 0;
    // The batch points to an object on the stack, so the call must not delete the posts it is
    // given.
    std::vector<COMMAND_POST*> batch{&post};
    e.command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
    EXPECT_TRUE(e.command_core.modifier_alt);
    EXPECT_TRUE(e.command_core.modifier_ctrl);
    EXPECT_FALSE(e.command_core.modifier_shift);
}

TEST_F(Midi, MessagesOfOtherLengthsAndTypesAreIgnored)
{
    const juce::uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    h.add_raw(juce::MidiMessage(sysex, sizeof(sysex)), 0);
    // Polyphonic aftertouch has three bytes like a note-on, so length alone cannot reject it. Read
    // as a note it would start key 60, which the voice check below would catch.
    h.add_raw(juce::MidiMessage::aftertouchChange(1, 60, 100), 1);
    h.add_raw(juce::MidiMessage::programChange(1, 5), 2);
    h.add_raw(juce::MidiMessage(0xF8), 3); // one-byte clock
    h.run(128);
    for (const Voice& v : e.voice_engine.voices)
        EXPECT_FALSE(v.active);
    EXPECT_EQ(e.notes.scheduled_change_count, 0);
}
} // namespace
