#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/random_source.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HarnessTest.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

// The editor's modulation commands heard and seen through the real processor: each command goes
// through the editor-to-engine ring and is executed at the start of the next block.
namespace
{
struct ModulationEditing : zendra_test::HarnessTest
{
    void SetUp() override
    {
        zendra_test::sandbox_home();
        h.make_playable();
        for (auto& row : e.tables.lfo_send_destination)
            for (int32_t& d : row)
                d = 0;
        for (int k = 0; k < 15; ++k)
            set_knob(k, 0.5f);
        const float envelope[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}; // instant attack, full sustain
        for (int p = 0; p < 6; ++p)
            set_knob(38 + p, envelope[p]);
        set_knob(24, 0.0f); // no speeder
        set_knob(74, 0.5f); // bend centred
        for (int c : {26, 36, 40, 51, 52, 53})
            set_control(c, 0.0f); // no tube, sync, filter, multi-effect, delay or reverb
        set_knob(72, 0.0f);       // dry
    }
    // One sine voice: OSC 2 alone at full level.
    void sine_voice()
    {
        set_control(24, 0.0f);
        set_control(33, 1.0f);
        set_control(35, 0.3f);
        set_control(37, 0.0f);
        set_knob(31, 1.0f);
        set_knob(37, 0.0f);
    }
    // A command as the editor's pass sends it.
    void send(int code, int i1 = 0, int i2 = 0, int i3 = 0, const char* text = nullptr)
    {
        POST_COMMAND own;
        own.set_pool(&h.processor().editor_post_pool);
        char* copy = text != nullptr ? own.new_post_text(text, std::strlen(text), std::strlen(text) + 1) : nullptr;
        own.POST(true, code, 0, 0, 0, 0, 0, 0, 0, i1, i2, i3, nullptr, copy, nullptr);
        std::vector<COMMAND_POST*> posts;
        own.fill_all_posts(&posts);
        h.processor().editor_to_engine_ring.push(posts);
    }
    std::vector<float> render(int blocks, int n = 128)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            h.run(n);
            const float* left = h.buffer().getReadPointer(0);
            out.insert(out.end(), left, left + n);
        }
        return out;
    }
    // Mean pitch (semitones from 440 Hz) of samples a..b from the upward zero crossings.
    static double semitones(const std::vector<float>& out, size_t a, size_t b)
    {
        double first = -1.0, last = -1.0;
        int periods = -1;
        for (size_t i = std::max<size_t>(a, 1); i < b && i < out.size(); ++i)
            if (out[i - 1] < 0.0f && out[i] >= 0.0f)
            {
                last = static_cast<double>(i - 1) + out[i - 1] / (out[i - 1] - out[i]);
                if (first < 0.0) first = last;
                ++periods;
            }
        if (periods < 1) return -100.0;
        return 12.0 * std::log2(44100.0 * periods / (last - first) / 440.0);
    }
    int voice_of(int note) const
    {
        for (int v = 0; v < kVoiceCount; ++v)
            if (e.voice_engine.voices[v].active && e.voice_engine.voices[v].note == note) return v;
        return -1;
    }
};

TEST_F(ModulationEditing, ADrawnStepSequencePlaysItsStepsOnTheHostsSixteenths)
{
    sine_voice();
    set_control(5, 0.0f);                     // SYNC BI.
    set_control(10, 11.0f / 17.0f);           // STEP SEQUENCER
    set_control(15, 32.0f / 43.0f);           // 1 BAR: a step per sixteenth
    e.tables.lfo_send_destination[0][0] = 36; // OSC2 COARSE
    set_knob(0, 0.75f);                       // one level of 1/18 is one semitone
    send(cmd::ShowLfo, 0);
    h.run(128);

    // Each step drawn with Alt, on the 37-level grid: level i is i - 18 semitones.
    const int melody[16] = {0, 3, 7, 12, 7, 3, 0, -5, 0, 5, 9, 12, 9, 5, 0, -12};
    send(cmd::ModifierKeys, 1, 0, 0);
    for (int k = 0; k < 16; ++k)
    {
        const int level = 18 + melody[k];
        const int y = static_cast<int>(std::lround(91.0 * (1.0 - (level + 0.5) / 36.5)));
        send(cmd::StepEditorPress, static_cast<int>(k * 8.5 + 4), y);
        send(cmd::StepEditorRelease);
    }
    send(cmd::ModifierKeys, 0, 0, 0);
    h.run(128);
    for (int k = 0; k < 16; ++k)
        ASSERT_FLOAT_EQ(e.tables.lfo_step[0][k], melody[k] / 18.0f) << k;

    // From the start of a bar: the steps follow the host position, one per 5,512.5 samples.
    while (h.play_head().sample_position % 88200 != 0)
        h.run(static_cast<int>(std::min<int64_t>(128, 88200 - h.play_head().sample_position % 88200)));
    h.note_on(69, 100);
    const std::vector<float> out = render(2 * 88200 / 128);
    for (int bar = 0; bar < 2; ++bar)
        for (int k = 0; k < 16; ++k)
        {
            const size_t start = static_cast<size_t>(bar * 88200 + k * 5512.5);
            EXPECT_NEAR(semitones(out, start + 1400, start + 5300), melody[k], 0.05) << "bar " << bar << " step " << k;
        }
}

TEST_F(ModulationEditing, ADestinationDraggedOntoTheCutoffMovesItAtTheLfosRate)
{
    set_control(40, 1.0f);          // filter on
    set_control(5, 0.0f);           // SYNC BI.
    set_control(10, 3.0f / 17.0f);  // sine
    set_control(15, 20.0f / 43.0f); // 1/16 bar: 5,512.5 samples
    set_knob(0, 0.8f);
    send(cmd::ShowLfo, 0);
    send(cmd::LfoSendDrag, 0, 1);
    send(cmd::DragEnterKnob, 58);
    send(cmd::LfoSendDrag, 0, 0);
    h.run(128);
    ASSERT_EQ(e.tables.lfo_send_destination[0][0], 75);
    ASSERT_NE(e.host_mirror.knob_value[0], 0.5f);

    h.note_on(57, 100);
    h.run(128);
    const int v = voice_of(57);
    ASSERT_GE(v, 0);
    std::vector<double> track;
    for (int b = 0; b < 400; ++b)
    {
        h.run(128);
        const Internal_Parameter& cutoff = e.voice_engine.voices[v].cutoff;
        for (int i = 0; i < 128; ++i)
            track.push_back(cutoff.modulated ? cutoff.mod[i] : 0.0);
    }
    std::vector<double> rises;
    for (size_t i = 1; i < track.size(); ++i)
        if (track[i - 1] < 0.0 && track[i] >= 0.0) rises.push_back(static_cast<double>(i));
    ASSERT_GE(rises.size(), 5u);
    EXPECT_NEAR((rises.back() - rises.front()) / (rises.size() - 1), 5512.5, 2.0);
    const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
    EXPECT_GT(*hi - *lo, 0.1);
}

TEST_F(ModulationEditing, ExchangingLightsAAndCSwapsTheLfosForTheHostAndTheEar)
{
    e.tables.lfo_send_destination[2][0] = 75;
    set_knob(6, 0.9f);
    set_control(12, 5.0f / 17.0f);
    set_control(17, 20.0f / 43.0f);
    e.tables.lfo_step[2][3] = 0.25f;
    const int host_a = e.host_mirror.knob_to_host[0];
    const int host_c = e.host_mirror.knob_to_host[6];
    send(cmd::PressLfoLight, 0);
    send(cmd::ShowLfo, 0);
    send(cmd::DragLfoLight, 0);
    send(cmd::LfoLightDragTarget, 2);
    send(cmd::ExchangeLfos);
    h.run(128);
    EXPECT_EQ(e.tables.lfo_send_destination[0][0], 75);
    EXPECT_EQ(e.tables.lfo_send_destination[2][0], 0);
    EXPECT_EQ(e.host_mirror.control_value[10], 5.0f / 17.0f);
    EXPECT_EQ(e.tables.lfo_step[0][3], 0.25f);
    EXPECT_EQ(e.command_core.shown_lfo, 2);
    const auto& params = h.processor().getParameters();
    EXPECT_NEAR(params[host_a]->getValue(), 0.9f, 1e-6f);
    EXPECT_NEAR(params[host_c]->getValue(), 0.5f, 1e-6f);
    // The next blocks keep the exchanged values: the host hands back what the engine plays.
    h.run_blocks(128, 3);
    EXPECT_EQ(e.host_mirror.knob_value[0], 0.9f);
    EXPECT_EQ(e.host_mirror.knob_value[6], 0.5f);
}

// The selector lights as the editor receives them (509), with an editor open.
struct ModulationLights : ModulationEditing
{
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float level[kSelectorLightCount] = {};

    void SetUp() override
    {
        ModulationEditing::SetUp();
        editor.reset(h.processor().createEditor());
        drain();
    }
    void TearDown() override
    {
        drain();
        editor.reset();
    }
    // Takes the engine's answers out of the ring, keeping the newest level of each light.
    void drain()
    {
        std::vector<COMMAND_POST*> answers;
        h.processor().engine_to_editor_ring.drain(answers);
        for (const COMMAND_POST* p : answers)
            if (p->code == cmd::LightLevel && p->index >= 0 && p->index < kSelectorLightCount) level[p->index] = p->f1;
        delete_all_command_posts(answers);
    }
    void tick()
    {
        send(cmd::LightsAndLfoScreen);
        h.run(128);
        h.run(128); // the levels of a block leave with the next one
        drain();
    }
};

TEST_F(ModulationLights, TheLightsFollowTheSelectionAndFadeOut)
{
    e.tables.lfo_send_destination[1][0] = 75;
    set_knob(3, 0.7f);
    send(cmd::ShowLfo, 0);
    tick();
    EXPECT_EQ(level[0], 1.0f);
    EXPECT_FLOAT_EQ(level[1], 0.18f);
    EXPECT_EQ(level[2], 0.0f);

    send(cmd::ShowLfo, 2);
    tick();
    EXPECT_EQ(level[2], 1.0f); // at once
    // The light left behind fades by 9.375e-5 per sample: one block after the switch.
    EXPECT_NEAR(level[0], 1.0f - 128 * 9.375e-5f, 1e-4f);
    for (int i = 0; i < 50; ++i)
        tick();
    EXPECT_EQ(level[0], 0.0f);
    EXPECT_FLOAT_EQ(level[1], 0.18f);
    EXPECT_EQ(level[2], 1.0f);
}

TEST_F(ModulationEditing, APenStrokeChangesTheNextChunkAndAReplacedFrameSetIsNeverTouched)
{
    set_control(24, 1.0f); // OSC 1 alone, playing its one sine frame
    set_control(33, 0.0f);
    set_control(37, 0.0f);
    set_knob(25, 1.0f);
    h.processor().getParameters()[Command_Core::oc_param[29]]->setValueNotifyingHost(0.44f); // fill
    set_knob(30, 1.0f);                                                                      // wider than the frame
    h.run(128);
    ASSERT_EQ(static_cast<int>(e.host_mirror.control_value[29] * 10.0f), 4);
    h.note_on(69, 100);
    const std::vector<float> before = render(40);
    const float loud = *std::max_element(before.begin() + 2048, before.end());
    ASSERT_GT(loud, 0.1f);

    send(cmd::FrameViewLeftDown, 149, 73);
    send(cmd::FrameViewMove, 149, 73);
    render(2);
    const std::vector<float> after = render(4);
    const float level = 2.0f * (1.0f - 73.5f / 148.0f) - 1.0f;
    for (int k = 0; k < kFrameSize; ++k)
        ASSERT_FLOAT_EQ(e.tables.frame_buffer[k], level) << k;
    const auto [lo, hi] = std::minmax_element(after.begin(), after.end());
    EXPECT_LT(*hi - *lo, 0.02f * loud) << "the flattened frame plays no tone";

    // A preset with a larger frame set replaces the buffers while the pen is down; the stroke
    // goes on in the new set only.
    const float* old_frames = e.tables.frame_buffer;
    const std::string big = zendra_test::write_preset_variant(e, "big.zdr", 58, 0.5f, 0, 64).string();
    send(cmd::LoadPreset, -1, 0, 0, big.c_str());
    for (int i = 0; i < 6; ++i)
    {
        zendra_test::wait_for_file_thread(e);
        render(4);
    }
    ASSERT_EQ(e.tables.frame_count, 64);
    ASSERT_NE(e.tables.frame_buffer, old_frames);
    h.note_on(69, 100);
    send(cmd::FrameViewLeftDown, 149, 20);
    send(cmd::FrameViewMove, 149, 20);
    const std::vector<float> more = render(40);
    EXPECT_TRUE(std::all_of(more.begin(), more.end(), [](float s) { return std::isfinite(s); }));
    const int shown = static_cast<int>(64 * e.host_mirror.knob_value[28]) % 64;
    EXPECT_FLOAT_EQ(e.tables.frame_buffer[static_cast<size_t>(shown) * kFrameSize + 500],
                    2.0f * (1.0f - 20.5f / 148.0f) - 1.0f);
    send(cmd::FrameViewLeftUp);
    h.run(128);
}

TEST_F(ModulationEditing, ARandomSoundFromAFixedClockKeepsItsInvariantsAndPlays)
{
    for (const int64_t ms : {1767225600123ll, 1767225601999ll, 1767225777777ll})
    {
        SCOPED_TRACE(ms);
        e.notes.param_controller[90] = 12;
        pin_seed_clock_ms(ms);
        send(cmd::Randomize);
        h.run(128);
        pin_seed_clock_ms(-1);
        ClockGenerator clock(ms);
        EXPECT_EQ(e.command_core.randomizer_seed, clock.nextInt(5566204));
        EXPECT_EQ(e.tables.lfo_send_destination[0][0], 26);
        EXPECT_TRUE(std::all_of(e.notes.param_controller, e.notes.param_controller + kHostParamCount,
                                [](int c) { return c == -1; }));
        for (int l = 0; l < 5; ++l)
            for (const int32_t d : e.tables.lfo_send_destination[l])
                EXPECT_TRUE(d != 1 && d != 27 && !(d >= 31 && d <= 34) && d != 88 && d != 90) << d;
        // The host holds the new sound.
        const auto& params = h.processor().getParameters();
        const int cutoff = e.host_mirror.knob_to_host[58];
        EXPECT_NEAR(params[cutoff]->getValue(), e.host_mirror.knob_value[58], 1e-4f);

        h.note_on(60, 100);
        h.note_on(67, 90);
        const std::vector<float> out = render(700);
        h.note_off(60);
        h.note_off(67);
        render(100);
        float peak = 0.0f;
        for (float s : out)
        {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LT(peak, 8.0f);
    }
}
} // namespace
