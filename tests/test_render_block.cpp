#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
using zendra_test::ProcessorHarness;

// A learned controller queued at offset d counts down by each chunk's length until it fires, so
// the entries left in the queue after a block reveal the chunk lengths the block was cut into.
TEST(RenderBlock, BlocksAreCutIntoChunksOf128AndARemainder)
{
    struct Case
    {
        int block;
        int offset;
        int64_t remaining; // offset - the lengths of the chunks up to the one that fired it
    };
    const Case cases[] = {
        {300, 200, 200 - 128 - 128}, // fires at the start of the second chunk
        {300, 299, 299 - 128 - 128 - 44},
        {300, 100, 100 - 128},
        {300, 128, 0},
        {128, 127, 127 - 128},
        {4096, 4095, 4095 - 32 * 128},
        {1, 0, 0}, // offset 0 is applied at once and never queued
    };
    for (const Case& c : cases)
    {
        ProcessorHarness h;
        Gyrex_FX_ZS2& e = h.engine();
        e.notes.param_controller[101] = 7;
        e.notes.param_channel[101] = 0;
        e.notes.param_range_high[101] = 1.0f;
        h.controller(7, 127, c.offset);
        h.run(c.block);
        if (c.offset == 0)
        {
            EXPECT_EQ(e.notes.scheduled_change_count, 0);
            continue;
        }
        ASSERT_EQ(e.notes.scheduled_change_count, 1) << c.block << "/" << c.offset;
        EXPECT_EQ(e.notes.scheduled_changes[0].index, 101);
        EXPECT_EQ(e.notes.scheduled_changes[0].offset, c.remaining) << "block " << c.block << " offset " << c.offset;
        EXPECT_FLOAT_EQ(e.notes.scheduled_changes[0].value, 1.0f);
    }
}

TEST(RenderBlock, AnyBlockSizeRendersSilenceOverTheWholeBufferAndEmptiesTheMidi)
{
    for (int outputs : {2, 1})
    {
        ProcessorHarness h(outputs, 44100.0, 70000);
        h.make_playable();
        // 70,000 samples exceed the 65,536-sample scratch of a mono block.
        for (int n : {1, 13, 128, 300, 4096, 70000})
        {
            for (int ch = 0; ch < outputs; ++ch)
                for (int i = 0; i < n; ++i)
                    h.buffer().setSample(ch, i, 0.25f);
            // The note of the block before would still sound; each block's own note starts on its
            // last sample at level 0.
            for (Voice& v : h.engine().voice_engine.voices)
                v.active = false;
            juce::AudioBuffer<float> block(h.buffer().getArrayOfWritePointers(), outputs, n);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)90), n - 1);
            h.processor().processBlock(block, midi);
            EXPECT_TRUE(midi.isEmpty());
            for (int ch = 0; ch < outputs; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(block.getSample(ch, i), 0.0f) << outputs << " channels, block " << n << ", sample " << i;
        }
    }
}

TEST(RenderBlock, TransportFollowsASteadyHostAndKeepsTheLastGoodTempo)
{
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    auto& head = h.play_head();

    h.run(512);
    EXPECT_EQ(e.block_state.host_tempo, 120.0);
    EXPECT_EQ(e.block_state.time_signature_ratio, 1.0);
    h.run(512);
    EXPECT_FALSE(e.block_state.free_running_flag);
    EXPECT_DOUBLE_EQ(e.block_state.host_position, 1024.0);

    struct Case
    {
        double bpm;
        int numerator, denominator;
        double expectTempo;
        double expectRatio;
    };
    const Case cases[] = {
        {90.0, 3, 4, 90.0, 0.75},
        {0.0, 4, 4, 90.0, 1.0}, // a host_tempo of 0 keeps the last good one
        {std::numeric_limits<double>::quiet_NaN(), 6, 8, 90.0, 0.75},
        {std::numeric_limits<double>::infinity(), 0, 4, 90.0, 0.75}, // a zero numerator is no ratio
        {-60.0, 4, 0, 90.0, 0.75},                                   // denominator 0: unchanged
        {1000.5, 4, 4, 90.0, 1.0},
        {1000.0, 7, 8, 1000.0, 0.875},
        {1.0, 4, 4, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        head.bpm = c.bpm;
        head.numerator = c.numerator;
        head.denominator = c.denominator;
        h.run(256);
        EXPECT_EQ(e.block_state.host_tempo, c.expectTempo) << c.bpm;
        EXPECT_EQ(e.block_state.time_signature_ratio, c.expectRatio) << c.numerator << "/" << c.denominator;
        EXPECT_TRUE(std::isfinite(e.block_state.host_position));
    }

    // A jump makes the block free-running; the next steady block follows the host again.
    head.bpm = 120.0;
    head.sample_position += 10000;
    h.run(256);
    EXPECT_TRUE(e.block_state.free_running_flag);
    h.run(256);
    EXPECT_FALSE(e.block_state.free_running_flag);
    EXPECT_DOUBLE_EQ(e.block_state.host_position, static_cast<double>(head.sample_position));

    // Without a play head: 120 BPM, ratio 1.0, free running.
    h.remove_play_head();
    const double before = e.block_state.free_running_position;
    h.run(100);
    EXPECT_TRUE(e.block_state.free_running_flag);
    EXPECT_EQ(e.block_state.host_tempo, 120.0);
    EXPECT_EQ(e.block_state.time_signature_ratio, 1.0);
    EXPECT_DOUBLE_EQ(e.block_state.free_running_position, before + 100.0);
}

TEST(RenderBlock, BlockSelectorsAreClampedToTheirRanges)
{
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    struct Case
    {
        float fx, wave2, wave3;
        int expectFx, expectWave2, expectWave3;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0, 0, 0},
        {0.5f, 0.5f, 0.39f, 4, 2, 1},
        {1.0f, 1.0f, 1.0f, 8, 4, 4},
        {-0.3f, -1.0f, 7.0f, 0, 0, 4},
    };
    for (const Case& c : cases)
    {
        e.host_mirror.control_value[28] = c.fx;
        e.host_mirror.control_value[35] = c.wave2;
        e.host_mirror.control_value[39] = c.wave3;
        h.run(64);
        EXPECT_EQ(e.block_state.osc1_frame_effect_selector, c.expectFx) << c.fx;
        EXPECT_EQ(e.block_state.osc2_waveform_selector, c.expectWave2) << c.wave2;
        EXPECT_EQ(e.block_state.osc3_waveform_selector, c.expectWave3) << c.wave3;
    }
}

TEST(RenderBlock, KnobRecorderFillsTheBarFromTheLastSlotAndEndsGestures)
{
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    // 120 BPM, 4/4: one bar is 88,200 samples, 1,024 slots of about 86 samples. Blocks without
    // a change run the countdown down; the block after it reaches 0 ends the gesture (idle, -1).
    for (int i = 0; i < 100 && e.block_state.recorder_countdown != -1; ++i)
        h.run(441);
    ASSERT_EQ(e.block_state.recorder_countdown, -1);
    const int64_t startSlot = e.block_state.recorder_last_slot;
    const float startValue = e.block_state.recorder_previous_value;

    e.host_mirror.last_host_index = 89;
    e.host_mirror.last_host_value = 0.8f;
    h.run(441);
    EXPECT_EQ(e.block_state.recorder_countdown, 16000);
    const int64_t endSlot = e.block_state.recorder_last_slot;
    const int64_t filled = (endSlot - startSlot + 1024) % 1024;
    ASSERT_GE(filled, 5); // 441 samples are about 5 slots
    for (int64_t k = 0; k < filled; ++k)
    {
        const int64_t s = (startSlot + k) % 1024;
        EXPECT_EQ(e.block_state.recorder_host_index[s], 89.0f);
        EXPECT_EQ(e.block_state.recorder_in_step[s], 1.0f);
        EXPECT_NEAR(e.block_state.recorder_value[s], startValue + (0.8f - startValue) * k / filled, 1e-5);
    }

    const int32_t gesture = e.block_state.recorder_gesture_number;
    h.run_blocks(4096, 4); // 16,384 samples without a change: the countdown reaches 0
    EXPECT_EQ(e.block_state.recorder_countdown, 0);
    h.run(441);
    EXPECT_EQ(e.block_state.recorder_gesture_number, gesture + 1);
    EXPECT_EQ(e.block_state.recorder_countdown, -1);
}

TEST(RenderBlock, HostChangesReachTheEngineInTheSameBlockAndEnginePushesDoNotComeBack)
{
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    auto params = h.processor().getParameters();
    ASSERT_EQ(params.size(), kHostParamCount);
    h.run(64); // the first block applies what the construction did not push

    // A float parameter moved by the host: the engine has it after the next block, once.
    params[89]->setValueNotifyingHost(0.3f); // "CUTOFF" = knob 58
    e.host_mirror.last_host_index = -1;
    h.run(64);
    EXPECT_NEAR(e.host_mirror.knob_value[58], 0.3f, 1e-6);
    EXPECT_EQ(e.host_mirror.last_host_index, 89);
    e.host_mirror.last_host_index = -1;
    h.run(64);
    EXPECT_EQ(e.host_mirror.last_host_index, -1) << "a value already exchanged passes nothing";

    // Choice parameters arrive as index / (count - 1).
    struct Case
    {
        int index, choice, control;
        float expect;
    };
    const Case cases[] = {{91, 1, 50, 0.5f}, {91, 2, 50, 1.0f}, {91, 0, 50, 0.0f}, {108, 1, 54, 1.0f}};
    for (const Case& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(params[c.index]);
        ASSERT_NE(choice, nullptr);
        *choice = c.choice;
        h.run(64);
        EXPECT_EQ(e.host_mirror.control_value[c.control], c.expect) << c.index << " at " << c.choice;
    }

    // An engine push reaches the host and is not applied back by the next block.
    e.host_mirror.set_knob(true, 58, 0.25f);
    EXPECT_NEAR(params[89]->getValue(), 0.25f, 1e-6);
    e.host_mirror.knob_value[58] = 0.6f; // were the push applied back, the knob would return to 0.25
    e.host_mirror.last_host_index = -1;
    h.run(64);
    EXPECT_EQ(e.host_mirror.last_host_index, -1);
    EXPECT_EQ(e.host_mirror.knob_value[58], 0.6f);
}

// A host that stores NaN in a float parameter (the framework's range clamp lets NaN through)
// changes nothing in the engine: the knob keeps its last value, the sound stays finite, and the
// next real value is applied again. The framework itself clamps an infinity to the range's end and
// snaps a NaN given to a choice to one of its steps, so those arrive as ordinary values.
TEST(RenderBlock, NonFiniteHostValuesKeepTheEnginesLastValue)
{
    ProcessorHarness h;
    h.make_playable();
    Gyrex_FX_ZS2& e = h.engine();
    auto params = h.processor().getParameters();
    h.note_on(57, 100);
    h.run(256);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto finite_output = [&]
    {
        for (int ch = 0; ch < h.buffer().getNumChannels(); ++ch)
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(h.buffer().getSample(ch, i))) return false;
        return true;
    };

    struct Case
    {
        int index;    // host index
        int knob;     // the knob it mirrors
        float before; // a real value the host set first
        float bad;    // then this, through setValue (quietly) or setValueNotifyingHost
        bool quietly;
        float expect; // what the engine holds afterwards
        float after;  // the next real value, applied again
    };
    const Case cases[] = {
        {89, 58, 0.3f, kNaN, false, 0.3f, 0.25f}, // CUTOFF, a float with a skewed range
        {89, 58, 0.4f, kNaN, true, 0.4f, 0.25f},   {3, 0, 0.7f, kNaN, false, 0.7f, 0.25f}, // LFO A send 1
        {89, 58, 0.3f, kInf, true, 1.0f, 0.25f}, // clamped by the framework before the block
        {89, 58, 0.3f, -kInf, false, 0.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        params[c.index]->setValueNotifyingHost(c.before);
        h.run(256);
        const float* slot = &e.host_mirror.knob_value[c.knob];
        ASSERT_NEAR(*slot, c.before, 1e-6) << c.index;

        e.host_mirror.last_host_index = -1;
        if (c.quietly)
            params[c.index]->setValue(c.bad);
        else
            params[c.index]->setValueNotifyingHost(c.bad);
        for (int block = 0; block < 4; ++block)
        {
            h.run(256);
            ASSERT_TRUE(finite_output()) << c.index << " = " << c.bad;
        }
        EXPECT_NEAR(*slot, c.expect, 1e-6) << c.index << " = " << c.bad;
        if (std::isnan(c.bad))
        {
            EXPECT_EQ(e.host_mirror.last_host_index, -1) << "a NaN is no host change";
        }

        params[c.index]->setValueNotifyingHost(c.after);
        h.run(256);
        EXPECT_NEAR(*slot, c.after, 1e-6) << "the next real value of " << c.index;
    }

    auto* choice = params[91]; // a three-way choice: the engine sees one of its steps
    choice->setValueNotifyingHost(kNaN);
    h.run(256);
    EXPECT_TRUE(e.host_mirror.control_value[50] == 0.0f || e.host_mirror.control_value[50] == 0.5f ||
                e.host_mirror.control_value[50] == 1.0f)
        << e.host_mirror.control_value[50];
    EXPECT_TRUE(finite_output());

    // Learned controllers and scheduled changes reach the engine through the same setter.
    for (float bad : {kNaN, kInf, -kInf})
    {
        e.host_mirror.my_setParameter_from_HOST(89, bad);
        EXPECT_NEAR(e.host_mirror.knob_value[58], 0.25f, 1e-6);
    }
}

TEST(RenderBlock, WithAnEditorOpenTheBlockPostsLightsAndTheDisplayState)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    h.run(128);
    e.command_core.selector_light_level[2] = 1.0f;
    e.command_core.selector_light_target[2] = 0.0f;
    e.preset_store.preset_modified = 1;
    e.preset_store.preset_modified_changed = 1;

    // Without an editor the chunks alone move the light, and nothing is posted for it.
    h.run(128);
    const float perChunk = 1.0f - e.command_core.selector_light_level[2];
    EXPECT_NEAR(perChunk, 9.375e-5f * 128.0f, 1e-6);
    EXPECT_TRUE(h.engine_posts(cmd::LightLevel).empty());
    EXPECT_EQ(e.preset_store.preset_modified_changed, 1);

    std::unique_ptr<juce::AudioProcessorEditor> editor(h.processor().createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    const float before = e.command_core.selector_light_level[2];
    h.run(128);
    EXPECT_NEAR(before - e.command_core.selector_light_level[2], 2.0f * perChunk, 1e-6)
        << "block and chunk both decay it";
    // The new editor's start recomputes every light; light 2 stays dark and only falls.
    std::vector<const COMMAND_POST*> lights;
    for (const COMMAND_POST* p : h.engine_posts(cmd::LightLevel))
        if (p->i1 == 2) lights.push_back(p);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->f1, before - perChunk) << "the block posts its own step, before the chunks";
    const auto display = h.engine_posts(cmd::PresetModified);
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]->i1, 1);
    EXPECT_EQ(e.preset_store.preset_modified_changed, 0);
    editor.reset();
}

TEST(RenderBlock, SteadyBlocksWithoutChangesAllocateNothing)
{
    ProcessorHarness h;
    h.make_playable();
    h.note_on(60, 100, 10);
    h.note_on(67, 100, 20);
    h.run_blocks(300, 4); // warm-up: note starts post and the pump deletes the posts
    for (int n : {300, 128, 1, 4096})
    {
        zendra_test::AllocationCounter counter;
        h.run_blocks(n, 3);
        EXPECT_EQ(counter.count(), 0) << "block " << n;
    }
}
} // namespace
