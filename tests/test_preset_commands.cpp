// The preset browser's commands as the editor sends them: through the processor's pump.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ReadOnlyFolder.h"

namespace
{
// Builds command records and feeds them to the engine in two ways: through the processor's pump,
// with a block run after the push, or as a batch executed directly on the command core. The
// results are then read from the preset store and from the records waiting in the engine's poster.
// Work on files crosses to the file thread, so the tests wait for it and then run one more chunk
// in which its answer is applied. A pushed record is given up to the ring, while a directly
// executed batch stays with the test, which must delete it.
COMMAND_POST* command(int code, int i1 = 0, const juce::String& path = {})
{
    auto* post = new COMMAND_POST;
    post->flag = true;
    post->valid = true;
    post->code = code;
    post->i1 = i1;
    if (path.isNotEmpty())
    {
        // The trailing parentheses zero the buffer. The copy stops at kPathSize - 1 bytes and
        // strncpy adds no terminator when it cuts a long path, so the last zero byte is what ends
        // the text.
        post->text = new char[kPathSize]();
        std::strncpy(post->text, path.toRawUTF8(), kPathSize - 1);
    }
    return post;
}

class PresetCommands : public ::testing::Test
{
protected:
    // Sends the records as the editor's pass would, then runs one block (the pump comes first).
    void send(std::vector<COMMAND_POST*> records)
    {
        harness.processor().editor_to_engine_ring.push(records);
        // At 128 samples this block is shorter than the 221-sample fade, so a load sent here is
        // still pending when send returns.
        harness.run(128);
    }
    // Builds the path without checking that it exists. An empty name yields the category folder
    // itself, which the read-only test relies on.
    juce::File preset(const char* category, const char* name) const
    {
        return juce::File(juce::String(engine().data_folder.presets_folder_path))
            .getChildFile(category)
            .getChildFile(name);
    }
    Gyrex_FX_ZS2& engine() const { return harness.engine(); }
    // Copies the codes only and leaves the records in the poster, so it can be called repeatedly.
    // A start at or past the end gives an empty list.
    std::vector<int> codes_since(size_t start) const
    {
        std::vector<int> codes;
        const auto& posts = *engine().poster.posts;
        for (size_t i = start; i < posts.size(); ++i)
            codes.push_back(posts[i]->code);
        return codes;
    }
    // Mutable because the const helpers above reach the engine through it.
    mutable zendra_test::ProcessorHarness harness;
};

TEST_F(PresetCommands, TheLastLoadOfABurstWinsAfterOneFade)
{
    const juce::File keys = preset("Keys", "Tine Electric Piano.zdr");
    const juce::File lead = preset("Leads", "Bright Saw Lead.zdr");
    ASSERT_TRUE(keys.existsAsFile() && lead.existsAsFile());
    // The two loads carry different indices, 0 and 5, so the index checked below tells which
    // request was kept.
    send({command(cmd::LoadPreset, 0, keys.getFullPathName()), command(cmd::LoadPreset, 5, lead.getFullPathName())});
    EXPECT_TRUE(engine().preset_store.pending_load);
    EXPECT_EQ(engine().preset_store.preset_index, 5);
    // The fade lasts 5 ms (221 samples at 44,100 Hz); the file thread reads the file after it.
    harness.run_blocks(128, 2);
    // By now 384 samples have run, more than the fade needs. Waiting here keeps the next blocks
    // from racing the file thread for the answer.
    zendra_test::wait_for_file_thread(engine());
    harness.run_blocks(128, 2);
    EXPECT_FALSE(engine().preset_store.pending_load);
    EXPECT_STREQ(engine().preset_store.current_preset_name, "Bright Saw Lead");
}

TEST_F(PresetCommands, ALoadWithoutAPathIsDiscarded)
{
    send({command(cmd::LoadPreset, 3)});
    EXPECT_FALSE(engine().preset_store.pending_load);
}

TEST_F(PresetCommands, RescanPostsThePathsAndTheListsInOrder)
{
    // Records left from start-up would otherwise be counted by codes_since(0).
    delete_all_command_posts(*engine().poster.posts);
    // Executed without a block; the file thread's answer is applied at the next chunk, whose
    // posts stay in the engine's poster until the next block's pump.
    std::vector<COMMAND_POST*> batch{command(cmd::RescanPresets)};
    engine().command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
    delete_all_command_posts(batch);
    EXPECT_TRUE(codes_since(0).empty());
    zendra_test::wait_for_file_thread(engine());
    float left[128] = {}, right[128] = {};
    float* out[2] = {left, right};
    engine().voice_engine.process_Less_Than_32(out, 0, 128);
    std::vector<int> paths_and_lists;
    // The filter relies on the five codes lying in one numeric range. Other records posted during
    // the chunk are ignored, but the order within the range is still checked.
    for (int code : codes_since(0))
        if (code >= cmd::EffectPresetsFolder && code <= cmd::PresetListing) paths_and_lists.push_back(code);
    EXPECT_EQ(paths_and_lists, (std::vector<int>{cmd::EffectPresetsFolder, cmd::MoviesFolder, cmd::OptionPathText,
                                                 cmd::PresetsFolder, cmd::PresetListing}));
    delete_all_command_posts(*engine().poster.posts);
}

TEST_F(PresetCommands, SaveWritesAFileThatLoadsBackAndFolderChoiceClearsThePreset)
{
    // 0.3125 is 5/16 and exact in a float, so the value can be compared with EXPECT_EQ after its
    // trip through the file.
    engine().host_mirror.knob_value[75] = 0.3125f;
    const juce::File saved = preset("Keys", "Saved By Test.zdr");
    send({command(cmd::SavePreset, 0, saved.getFullPathName())});
    zendra_test::wait_for_file_thread(engine());
    ASSERT_TRUE(saved.existsAsFile());
    engine().host_mirror.knob_value[75] = 0.9f;
    ASSERT_TRUE(engine().preset_store.RV_Load_Preset_EXEC(saved.getFullPathName().toRawUTF8(), false));
    EXPECT_EQ(engine().host_mirror.knob_value[75], 0.3125f);

    const int folders = engine().preset_store.preset_folder_count;
    ASSERT_GT(folders, 1);
    harness.run(128); // the save's list refresh
    send({command(cmd::ChoosePresetFolder, 1)});
    EXPECT_EQ(engine().preset_store.preset_folder_index, 1);
    EXPECT_EQ(engine().preset_store.preset_index, -1);
    // Valid folder indices run from 0 to folders - 1, so this asks for the first one past the end.
    send({command(cmd::ChoosePresetFolder, folders)}); // unknown to the engine: the selection stays
    EXPECT_EQ(engine().preset_store.preset_folder_index, 1);
}
TEST_F(PresetCommands, ASaveThatCannotBeWrittenLeavesTheOldFileAndIsReported)
{
    const juce::File locked = preset("Locked", "");
    ASSERT_TRUE(locked.createDirectory());
    const juce::File old_file = locked.getChildFile("Warm.zdr");
    ASSERT_TRUE(old_file.replaceWithText("the old preset"));
    delete_all_command_posts(*engine().poster.posts);
    {
        // The folder has to stay read-only until the file thread has finished, because the write
        // is attempted there and not in the command call.
        zendra_test::Read_Only_Folder read_only(locked);
        if (!read_only.holds()) GTEST_SKIP() << "cannot make a folder read-only for this process";
        std::vector<COMMAND_POST*> batch{command(cmd::SavePreset, 0, old_file.getFullPathName())};
        engine().command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
        zendra_test::wait_for_file_thread(engine());
    }
    float left[128] = {}, right[128] = {};
    float* out[2] = {left, right};
    engine().voice_engine.process_Less_Than_32(out, 0, 128);

    const std::vector<const COMMAND_POST*> failures = harness.engine_posts(cmd::PresetSaveFailed);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_STREQ(failures[0]->text, old_file.getFullPathName().toRawUTF8());
    EXPECT_EQ(failures[0]->i1, 0);
    EXPECT_TRUE(harness.engine_posts(cmd::PresetListing).empty()); // nothing was saved to list
    EXPECT_EQ(old_file.loadFileAsString(), "the old preset");
    // Visible and hidden files are counted separately and added, so a leftover with a leading dot
    // would also raise the total above the one old file.
    EXPECT_EQ(locked.getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*") +
                  locked.getNumberOfChildFiles(juce::File::findFiles, ".*"),
              1); // no half-written file is left beside it
    delete_all_command_posts(*engine().poster.posts);
}
} // namespace
