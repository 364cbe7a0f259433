// Command traffic through the real processor with an editor open: the worst an editor asks for
// in one block is answered without a dropped post, and the audio thread neither allocates nor
// frees; the blink tables of a destination drag come from the engine's pool and go back to it.
// Loads, rescans, saves and host state, with an editor and without, are handed off the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "engine/command_codes.h"
#include "engine/file_worker.h"
#include "formats/options_table.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "plugin/host_parameters.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/Patches.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
// One drag refresh: the knob table, the control table and (off the MIDI-learn page) the lights.
class BlinkTables : public ::testing::Test
{
protected:
    void SetUp() override { delete_all_command_posts(*engine->poster.posts); }
    void TearDown() override { delete_all_command_posts(*engine->poster.posts); }
    void run(int code, int i1 = 0, int i2 = 0)
    {
        std::vector<COMMAND_POST*> batch{new COMMAND_POST};
        batch[0]->code = code;
        batch[0]->valid = true;
        batch[0]->i1 = i1;
        batch[0]->i2 = i2;
        engine->command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
    }
    std::vector<const COMMAND_POST*> posted(int code) const
    {
        std::vector<const COMMAND_POST*> out;
        for (const COMMAND_POST* p : *engine->poster.posts)
            if (p->code == code) out.push_back(p);
        return out;
    }

    zendra_test::OwnedEngine engine;
};

TEST_F(BlinkTables, RefreshesTakeTablesFromThePoolUntilItIsDryAndDeletingGivesThemBack)
{
    Gyrex_FX_ZS2& e = *engine;
    BlinkTablePool& pool = e.command_core.blink_tables;
    e.command_core.shown_lfo = 0;
    e.host_mirror.knob_value[0] = 0.5f;
    run(cmd::LfoSendDrag, 0, 1);         // LFO A's first send is dragged
    run(cmd::DragEnterKnob, 25);         // over knob 25: bound to it, so knob 25 is modulated
    e.modulation.IP_Decide_Trace_Mode(); // the renderer's trace pointers
    for (int i = 0; i < kFrameSize; ++i)
        e.modulation.value_trace[25][i] = static_cast<float>(i) / kFrameSize;
    delete_all_command_posts(*e.poster.posts);
    ASSERT_TRUE(pool.all_free());

    const int extra = 2;
    for (size_t i = 0; i < kBlinkTableSets + extra; ++i)
        run(cmd::RequestBlinkTables);
    ASSERT_EQ(posted(cmd::KnobBlinkTable).size(), kBlinkTableSets);
    EXPECT_EQ(posted(cmd::ControlBlinkTable).size(), kBlinkTableSets);
    EXPECT_EQ(posted(cmd::LightBlinkTable).size(), kBlinkTableSets);
    EXPECT_EQ(pool.dropped(), 3u * extra);

    // Only the modulated knob carries a trace: a copy of its live trace, in the pool's storage.
    const auto* table = static_cast<const KnobBlinkTable*>(posted(cmd::KnobBlinkTable).front()->object);
    EXPECT_EQ(table->pool, &pool);
    EXPECT_EQ(table->modulated[25], 1);
    ASSERT_NE(table->trace[25], nullptr);
    EXPECT_TRUE(pool.traces.owns(table->trace[25]));
    EXPECT_NE(table->trace[25], e.modulation.knob_trace + 25 * kFrameSize);
    EXPECT_EQ(table->trace[25][512], 0.5f);
    EXPECT_STREQ(table->letters[25], "LFO A");
    EXPECT_EQ(table->trace[24], nullptr);
    EXPECT_EQ(table->letters[24], nullptr);
    EXPECT_EQ(pool.traces.available(), pool.traces.capacity() - kBlinkTableSets);

    delete_all_command_posts(*e.poster.posts);
    EXPECT_TRUE(pool.all_free());
}

// The option list of 556 equals the table byte for byte, also when its entry last carried more
// labels than the option has now; deleting the record gives the list back.
TEST(OptionLists, AListEqualsTheTableAndGoesBackWithItsRecord)
{
    zendra_test::sandbox_home();
    std::vector<VARN_HOST_PARAM*> params;
    auto e = std::make_unique<Gyrex_FX_ZS2>(&params, nullptr, &zendra_test::engine_host());
    delete_all_command_posts(*e->poster.posts);
    OptionListPool& pool = e->command_core.option_lists;
    auto table = std::make_unique<Option_type[]>(kListedOptionCount);
    std::copy(e->settings.options, e->settings.options + kListedOptionCount, table.get());
    int choice = 0;
    while (choice < kListedOptionCount && table[choice].label_count < 3)
        ++choice;
    ASSERT_LT(choice, kListedOptionCount);
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            // Fewer labels now: the list given back is the one that held them all.
            std::memset(table[choice].labels[1], 0, (table[choice].label_count - 1) * size_t{kOptionLabelSize});
            table[choice].label_count = 1;
        }
        OptionList* list = pool.take();
        ASSERT_NE(list, nullptr);
        fill_option_list(*list, table.get());
        EXPECT_EQ(std::memcmp(list->options, table.get(), sizeof list->options), 0) << round;
        pool.give(list);
    }

    e->command_core.Update_all_options_to_GUI();
    ASSERT_EQ(e->poster.posts->size(), 1u);
    const COMMAND_POST* post = e->poster.posts->front();
    EXPECT_EQ(post->code, cmd::OptionList);
    const auto* list = static_cast<const OptionList*>(post->object);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pool, &pool);
    EXPECT_EQ(std::memcmp(list->options, e->settings.options, sizeof list->options), 0);
    EXPECT_FALSE(pool.all_free());
    delete_all_command_posts(*e->poster.posts);
    EXPECT_TRUE(pool.all_free());
    e.reset();
    for (VARN_HOST_PARAM* p : params)
        delete_unregistered_host_param(p);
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
        poster.POST(true, code, index, 0, 0, 0, f1, 0, 0, i1, i2, 0, nullptr, nullptr, nullptr);
    }
    juce::AudioProcessorParameter& host_parameter(int index)
    {
        return *framework_record(*(*processor().host_params)[static_cast<size_t>(index)]).parameter();
    }

    // One editor tick: the root timer's requests, a slice of a knob drag (the knob sets its host
    // parameter and posts 569), the blink-table request of the destination drag, then the pass.
    void editor_tick(ZendraSynthAudioProcessorEditor& ed, int& drag_step)
    {
        POST_COMMAND& root = *ed.root();
        post(root, cmd::ModifierKeys);
        for (int code : {cmd::RequestLevelMeters, cmd::RequestTubeAnimation, cmd::RefreshFrameView,
                         cmd::LightsAndLfoScreen, cmd::RefreshLetters})
            post(root, code);
        for (int i = 0; i < kDragEventsPerTick; ++i, ++drag_step)
        {
            const int knob = drag_step % 2 == 0 ? 28 : 40; // the frame position redraws the frame view
            const float value = 0.2f + 0.6f * static_cast<float>(drag_step % 500) / 500.0f;
            host_parameter(engine().host_mirror.knob_to_host[knob]).setValueNotifyingHost(value);
            post(root, cmd::KnobDrag, knob, value, knob);
        }
        post(root, cmd::RequestBlinkTables);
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
               engine().command_core.blink_tables.all_free() && engine().command_core.option_lists.all_free();
    }

    // A command from the editor: through its root poster when one is open, else pushed into the
    // ring from this thread as the editor's pass would (the ring has no other producer then).
    void send(ZendraSynthAudioProcessorEditor* ed, int code, int i1 = 0, const std::string& text = {})
    {
        POST_COMMAND own;
        own.set_pool(&processor().editor_post_pool);
        POST_COMMAND& poster = ed != nullptr ? *ed->root() : own;
        char* copy = text.empty() ? nullptr : poster.new_post_text(text.c_str(), text.size(), text.size() + 1);
        poster.POST(true, code, 0, 0, 0, 0, 0, 0, 0, i1, 0, 0, nullptr, copy, nullptr);
        if (ed != nullptr) return;
        std::vector<COMMAND_POST*> posts;
        own.fill_all_posts(&posts);
        processor().editor_to_engine_ring.push(posts);
    }

    // Every hand-off of the audio thread, each followed by the blocks that apply its answer: an
    // editor opening, a knob drag with host changes and notes, a preset load of a larger frame set
    // with another analog-defect level, a folder rescan, a save, a state restore and the editor
    // closing. Only the blocks are counted; the editor's passes and the host's calls run between.
    void hand_offs(bool withEditor)
    {
        Gyrex_FX_ZS2& e = engine();
        // More frames than the buffers hold, and enough to be copied in by the file thread.
        const int frames = std::max(e.tables.frame_capacity + 8, kFramesFilledAhead + 1);
        const int defect = e.settings.options[kOptOsc2AnalogDefectLevel].int_value + 50;
        const std::string next = zendra_test::write_preset_variant(e, "next.zdr", 58, 0.42f, defect, frames).string();
        const std::string saved = (std::filesystem::path(e.data_folder.presets_folder_path) / "saved.zdr").string();
        ZendraSynthAudioProcessorEditor* ed = nullptr;
        int64_t allocations = 0, frees = 0;
        auto block = [&]
        {
            if (ed != nullptr) ed->COMMAND_RING_Main_POST_Routine_GUI();
            audio_block(kSmallBlock, allocations, frees);
        };
        // Blocks until the file thread has nothing left and its answers are applied.
        auto settle = [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                zendra_test::wait_for_file_thread(e);
                block();
            }
        };
        harness->run_blocks(kSmallBlock, 4);

        if (withEditor)
        {
            ed = &open_editor();
            for (int tick = 0; tick < 3; ++tick)
            {
                ed->timerCallback();
                block();
            }
            ASSERT_TRUE(ed->engine_state_sent());
        }
        for (int step = 0; step < 24; ++step)
        {
            const float value = 0.2f + 0.025f * static_cast<float>(step);
            if (ed != nullptr)
            {
                host_parameter(e.host_mirror.knob_to_host[40]).setValueNotifyingHost(value);
                post(*ed->root(), cmd::KnobDrag, 40, value, 40);
            }
            host_parameter(step % kHostParamCount).setValue(value);
            harness->note_on(48 + step % 12, 100);
            block();
        }

        send(ed, kCodeLoad, -1, next);
        block();
        for (int i = 0; i < 50 && e.preset_store.pending_load; ++i)
        {
            zendra_test::wait_for_file_thread(e);
            block(); // the applying block
        }
        ASSERT_FALSE(e.preset_store.pending_load);
        EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 0.42f);
        EXPECT_EQ(e.tables.frame_count, frames);
        const size_t last = static_cast<size_t>(frames - 1) * kFrameSize + 7;
        EXPECT_FLOAT_EQ(e.tables.frame_buffer[last], (frames - 1) / 1000.0f);
        EXPECT_EQ(e.settings.options[kOptOsc2AnalogDefectLevel].int_value, defect);
        settle(); // the analog tables swapped in, the replaced frames freed

        send(ed, kCodeRescan);
        block();
        settle();
        send(ed, kCodeSave, 0, saved);
        block();
        settle();
        EXPECT_TRUE(std::filesystem::exists(saved));

        juce::MemoryBlock state;
        processor().getStateInformation(state);
        harness->set_knob(58, 0.9f);
        e.tables.frame_buffer[last] = 0.5f;
        processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 0.42f);
        EXPECT_FLOAT_EQ(e.tables.frame_buffer[last], (frames - 1) / 1000.0f);
        settle();

        if (withEditor)
        {
            close_editor();
            ed = nullptr;
            settle();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(frees, 0);
        EXPECT_EQ(processor().engine_post_pool.dropped(), 0u);
        EXPECT_EQ(e.command_core.option_lists.dropped(), 0u);
        EXPECT_EQ(e.file_jobs.saves_dropped, 0u);
        // Without an editor the preset lists of the rescan, the save and the restore died
        // unexecuted on the audio thread and went to the file thread to be freed.
        if (!withEditor) EXPECT_GE(e.file_jobs.file_worker->disposals.handed_over(), 3u);
        free_leftovers();
        EXPECT_TRUE(every_pool_full());
    }

    static constexpr int kSmallBlock = 256;
    static constexpr int kCodeLoad = 633;
    static constexpr int kCodeRescan = 635;
    static constexpr int kCodeSave = 636;

    juce::ScopedJuceInitialiser_GUI juce_runtime;
    std::unique_ptr<zendra_test::ProcessorHarness> harness;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F(CommandTraffic, TheWorstEditorTrafficDropsNothingAndTheAudioThreadNeitherAllocatesNorFrees)
{
    ZendraSynthAudioProcessorEditor& ed = open_editor();
    // An LFO send dragged and bound to knob 25, so every refresh carries a trace and letters.
    engine().command_core.shown_lfo = 0;
    post(*ed.root(), cmd::LfoSendDrag, 0, 0.0f, 0, 1);
    post(*ed.root(), cmd::DragEnterKnob, 25, 0.0f, 25);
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
    EXPECT_EQ(engine().command_core.blink_tables.dropped(), 0u);

    // The traffic was what it claims: every tick's tables, every host echo and the notes arrived.
    const Executed_Codes& codes = ed.root()->executed_codes;
    auto count = [&](int code) { return codes.count(code); };
    EXPECT_GE(count(cmd::KnobBlinkTable), (kWarmUp + kMeasured) * kTicksPerBlock);
    EXPECT_GE(count(cmd::FrameView), (kWarmUp + kMeasured) * kTicksPerBlock);
    EXPECT_GE(count(cmd::ValueText), (kWarmUp + kMeasured) * kTicksPerBlock * kDragEventsPerTick);
    EXPECT_GE(count(cmd::KnobValue), (kWarmUp + kMeasured) * 60);
    EXPECT_GE(count(cmd::NoteVelocity), (kWarmUp + kMeasured) * 8); // the automated MONO switch halves the voices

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
TEST_F(CommandTraffic, HandOffsWithAnEditorOpenNeitherAllocateNorFreeOnTheAudioThread)
{
    hand_offs(true);
}

TEST_F(CommandTraffic, HandOffsWithoutAnEditorNeitherAllocateNorFreeOnTheAudioThread)
{
    hand_offs(false);
}
} // namespace
