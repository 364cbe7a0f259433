// Command traffic through the real processor with an editor open: the worst an editor asks for
// in one block is answered without a dropped post, and the audio thread neither allocates nor
// frees; the blink tables of a destination drag come from the engine's pool and go back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/Patches.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
// One drag refresh: the knob table, the control table and (off the MIDI-learn page) the lights.
class BlinkTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        engine = std::make_unique<Gyrex_FX_ZS2>(&params);
        delete_all_command_posts(*engine->poster.posts);
    }
    void TearDown() override
    {
        delete_all_command_posts(*engine->poster.posts);
        engine.reset();
        for (VARN_HOST_PARAM* p : params)
            delete_unregistered_host_param(p);
    }
    void run(int code, int i1 = 0, int i2 = 0)
    {
        std::vector<COMMAND_POST*> batch{new COMMAND_POST};
        batch[0]->code = code;
        batch[0]->valid = true;
        batch[0]->i1 = i1;
        batch[0]->i2 = i2;
        engine->COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
    }
    std::vector<const COMMAND_POST*> posted(int code) const
    {
        std::vector<const COMMAND_POST*> out;
        for (const COMMAND_POST* p : *engine->poster.posts)
            if (p->code == code) out.push_back(p);
        return out;
    }

    std::vector<VARN_HOST_PARAM*> params;
    std::unique_ptr<Gyrex_FX_ZS2> engine;
};

TEST_F(BlinkTables, RefreshesTakeTablesFromThePoolUntilItIsDryAndDeletingGivesThemBack)
{
    Gyrex_FX_ZS2& e = *engine;
    BlinkTablePool& pool = e.blink_tables;
    e.shown_lfo = 0;
    e.knob_value[0] = 0.5f;
    run(582, 0, 1);           // LFO A's first send is dragged
    run(585, 25);             // over knob 25: bound to it, so knob 25 is modulated
    e.IP_Decide_Trace_Mode(); // the renderer's trace pointers
    for (int i = 0; i < kFrameSize; ++i)
        e.value_trace[25][i] = static_cast<float>(i) / kFrameSize;
    delete_all_command_posts(*e.poster.posts);
    ASSERT_TRUE(pool.all_free());

    const int extra = 2;
    for (size_t i = 0; i < kBlinkTableSets + extra; ++i)
        run(584);
    ASSERT_EQ(posted(530).size(), kBlinkTableSets);
    EXPECT_EQ(posted(532).size(), kBlinkTableSets);
    EXPECT_EQ(posted(534).size(), kBlinkTableSets);
    EXPECT_EQ(pool.dropped(), 3u * extra);

    // Only the modulated knob carries a trace: a copy of its live trace, in the pool's storage.
    const auto* table = static_cast<const KnobBlinkTable*>(posted(530).front()->object);
    EXPECT_EQ(table->pool, &pool);
    EXPECT_EQ(table->modulated[25], 1);
    ASSERT_NE(table->trace[25], nullptr);
    EXPECT_TRUE(pool.traces.owns(table->trace[25]));
    EXPECT_NE(table->trace[25], e.knob_trace + 25 * kFrameSize);
    EXPECT_EQ(table->trace[25][512], 0.5f);
    EXPECT_STREQ(table->letters[25], "LFO A");
    EXPECT_EQ(table->trace[24], nullptr);
    EXPECT_EQ(table->letters[24], nullptr);
    EXPECT_EQ(pool.traces.available(), pool.traces.capacity() - kBlinkTableSets);

    delete_all_command_posts(*e.poster.posts);
    EXPECT_TRUE(pool.all_free());
}

// A host playing 4,096-sample blocks at 44,100 Hz (93 ms, about 18 editor ticks per block) while
// the user drags a knob during a destination drag, the host automates every parameter and notes
// keep arriving.
class CommandTraffic : public ::testing::Test
{
protected:
    static constexpr int kBlock = 4096;
    static constexpr int kTicksPerBlock = 18;
    static constexpr int kDragEventsPerTick = 5;

    void SetUp() override
    {
        zendra_test::sandbox_home();
        harness = std::make_unique<zendra_test::ProcessorHarness>(2, 44100.0, kBlock);
        zendra_test::patch_heavy(harness->engine());
    }
    void TearDown() override
    {
        close_editor();
        harness.reset();
    }
    ZendraSynthAudioProcessor& processor() { return harness->processor(); }
    Gyrex_FX_ZS2& engine() { return harness->engine(); }

    ZendraSynthAudioProcessorEditor& open_editor()
    {
        editor.reset(processor().createEditorIfNeeded());
        auto* e = dynamic_cast<ZendraSynthAudioProcessorEditor*>(editor.get());
        EXPECT_NE(e, nullptr);
        return *e;
    }
    void close_editor() { editor.reset(); }

    static void post(POST_COMMAND& poster, int code, int index = 0, float f1 = 0.0f, int i1 = 0, int i2 = 0)
    {
        poster.___POST(true, code, index, 0, 0, 0, f1, 0, 0, i1, i2, 0, nullptr, nullptr, nullptr);
    }
    juce::AudioProcessorParameter& host_parameter(int index)
    {
        return *(*processor().host_params)[static_cast<size_t>(index)]->parameter();
    }

    // One editor tick: the root timer's requests, a slice of a knob drag (the knob sets its host
    // parameter and posts 569), the blink-table request of the destination drag, then the pass.
    void editor_tick(ZendraSynthAudioProcessorEditor& ed, int& drag_step)
    {
        POST_COMMAND& root = *ed.root();
        post(root, 608);
        for (int code : {655, 602, 603, 601, 652})
            post(root, code);
        for (int i = 0; i < kDragEventsPerTick; ++i, ++drag_step)
        {
            const int knob = drag_step % 2 == 0 ? 28 : 40; // the frame position redraws the frame view
            const float value = 0.2f + 0.6f * static_cast<float>(drag_step % 500) / 500.0f;
            host_parameter(engine().knob_to_host[knob]).setValueNotifyingHost(value);
            post(root, 569, knob, value, knob);
        }
        post(root, 584);
        ed.COMMAND_RING_Main_POST_Routine_GUI();
    }
    // The host moves all 110 parameters and sends 16 new notes (ending the previous 16).
    void host_events(int block)
    {
        for (int i = 0; i < kHostParamCount; ++i)
            host_parameter(i).setValue(block % 2 == 0 ? 0.3f : 0.7f);
        for (int v = 0; v < 16; ++v)
        {
            harness->note_off(40 + v + 16 * ((block + 1) % 2), 0);
            harness->note_on(40 + v + 16 * (block % 2), 100, 64 * v);
        }
    }
    // Renders one block and adds what the audio thread allocated and freed meanwhile.
    void audio_block(int n, int64_t& allocations, int64_t& frees)
    {
        const int64_t a = zendra_test::allocations_on_this_thread();
        const int64_t f = zendra_test::frees_on_this_thread();
        harness->run(n);
        allocations += zendra_test::allocations_on_this_thread() - a;
        frees += zendra_test::frees_on_this_thread() - f;
    }
    // With the editor gone, frees what still waits in the engine's poster and the engine-to-editor
    // ring, so every record and buffer is accounted for.
    void free_leftovers()
    {
        std::vector<COMMAND_POST*> left;
        processor().engine_to_editor_ring.drain(left);
        delete_all_command_posts(left);
        delete_all_command_posts(*engine().poster.posts);
    }
    bool every_pool_full()
    {
        return processor().engine_post_pool.all_free() && processor().editor_post_pool.all_free() &&
               engine().blink_tables.all_free();
    }

    juce::ScopedJuceInitialiser_GUI juce_runtime;
    std::unique_ptr<zendra_test::ProcessorHarness> harness;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(CommandTraffic, TheWorstEditorTrafficDropsNothingAndTheAudioThreadNeitherAllocatesNorFrees)
{
    ZendraSynthAudioProcessorEditor& ed = open_editor();
    // An LFO send dragged and bound to knob 25, so every refresh carries a trace and letters.
    engine().shown_lfo = 0;
    post(*ed.root(), 582, 0, 0.0f, 0, 1);
    post(*ed.root(), 585, 25, 0.0f, 25);
    ed.COMMAND_RING_Main_POST_Routine_GUI();

    int drag_step = 0;
    int64_t allocations = 0, frees = 0;
    constexpr int kWarmUp = 4, kMeasured = 12;
    for (int block = 0; block < kWarmUp + kMeasured; ++block)
    {
        for (int t = 0; t < kTicksPerBlock; ++t)
            editor_tick(ed, drag_step);
        host_events(block);
        if (block < kWarmUp)
            harness->run(kBlock);
        else
            audio_block(kBlock, allocations, frees);
    }
    ed.COMMAND_RING_Main_POST_Routine_GUI();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(processor().engine_post_pool.dropped(), 0u);
    EXPECT_EQ(processor().editor_post_pool.dropped(), 0u);
    EXPECT_EQ(engine().blink_tables.dropped(), 0u);

    // The traffic was what it claims: every tick's tables, every host echo and the notes arrived.
    const Executed_Codes& codes = ed.root()->executed_codes;
    auto count = [&](int code) { return codes.count(code); };
    EXPECT_GE(count(530), (kWarmUp + kMeasured) * kTicksPerBlock);
    EXPECT_GE(count(540), (kWarmUp + kMeasured) * kTicksPerBlock);
    EXPECT_GE(count(501), (kWarmUp + kMeasured) * kTicksPerBlock * kDragEventsPerTick);
    EXPECT_GE(count(503), (kWarmUp + kMeasured) * 60);
    EXPECT_GE(count(553), (kWarmUp + kMeasured) * 8); // the automated MONO switch halves the voices

    // Every record the editor freed went back: once the rest is freed, each pool is full again.
    close_editor();
    harness->run(kBlock);
    free_leftovers();
    EXPECT_TRUE(every_pool_full());
}

TEST_F(CommandTraffic, WhileTheEditorIsHeldUpADryPoolDropsAndCountsInsteadOfAllocating)
{
    ZendraSynthAudioProcessorEditor& ed = open_editor();
    CommandPool& pool = processor().engine_post_pool;
    // The message thread never gets to drain: the host's echoes fill the pool.
    int block = 0;
    for (; block < 400 && pool.records.available() > 0; ++block)
    {
        host_events(block);
        harness->run(256);
    }
    ASSERT_EQ(pool.records.available(), 0u);
    const uint64_t dropped = pool.dropped();
    int64_t allocations = 0, frees = 0;
    for (int i = 0; i < 4; ++i, ++block)
    {
        host_events(block);
        audio_block(256, allocations, frees);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_GE(pool.dropped() - dropped, 4u * kHostParamCount);

    // One editor pass gives every record back; what follows is delivered again.
    ed.COMMAND_RING_Main_POST_Routine_GUI();
    EXPECT_GT(pool.records.available(), pool.records.capacity() / 2);
    const uint64_t after = pool.dropped();
    host_events(block);
    harness->run(256);
    harness->run(256);
    ed.COMMAND_RING_Main_POST_Routine_GUI();
    EXPECT_EQ(pool.dropped(), after);

    close_editor();
    harness->run(256);
    free_leftovers();
    EXPECT_TRUE(every_pool_full());
}
} // namespace
