// The preset browser's lists: categories and presets found on disk, their order, and the 546
// message that carries them to the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/bounded_text.h"
#include "engine/command_codes.h"
#include "engine/send_folder_and_preset_list.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
// Parent folders come first, because an ofstream creates no missing folders. The stream is a
// temporary, so the file is closed when the statement ends.
void touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Each test gets a new fixture, and so its own engine and an empty Presets folder. The scan tests
// set an index, call Get_Preset_Sub_Folders and read the store through folders() and presets().
class PresetLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static counter outlives the fixture: the first test gets lists-0, the next lists-1,
        // so files left by one test do not show up in another's lists.
        root = fs::path(zendra_test::sandbox_home()) / ("lists-" + std::to_string(counter++)) / "Presets";
        fs::create_directories(root);
        use_root(root);
    }
    void TearDown() override { delete_posts(); }
    void use_root(const fs::path& folder)
    {
        copy_text_bounded(engine->data_folder.presets_folder_path, kPathSize, (folder.string() + "/").c_str());
    }
    std::vector<std::string> presets() const
    {
        // The count marks where the valid names end. The result is a copy that later scans do not
        // change.
        return std::vector<std::string>(engine->preset_store.preset_names,
                                        engine->preset_store.preset_names + engine->preset_store.preset_count);
    }
    std::vector<std::string> folders() const
    {
        return std::vector<std::string>(engine->preset_store.preset_folder_names,
                                        engine->preset_store.preset_folder_names +
                                            engine->preset_store.preset_folder_count);
    }
    std::vector<COMMAND_POST*> drain() { return engine.drain(); }
    void delete_posts() { engine.discard_posts(); }

    static inline int counter = 0;
    fs::path root;
    zendra_test::OwnedEngine engine;
};

TEST_F(PresetLists, CategoriesAndPresetsAreSortedWithoutCaseAndHiddenEntriesStayAway)
{
    // Compared by bytes, 'B' comes before 'b' and the order would be A, Bass.old, b. The last
    // three names must drop out: a hidden file, another extension, and a preset one folder deeper.
    for (const char* name : {"b.zdr", "A.zdr", "Bass.old.zdr", ".secret.zdr", "notes.txt", "sub/deep.zdr"})
        touch(root / "alpha" / name);
    fs::create_directories(root / "Beta");
    fs::create_directories(root / "gamma.v2");
    fs::create_directories(root / ".hidden");
    touch(root / "loose file.zdr");

    engine->preset_store.preset_folder_index = -1;
    engine->preset_store.Get_Preset_Sub_Folders();
    // Whole names: a category keeps its dots and a preset only loses ".zdr", so each names its file.
    EXPECT_EQ(folders(), (std::vector<std::string>{"alpha", "Beta", "gamma.v2"}));
    // The scan started from -1 and found three categories, so it moved the selection to the first
    // one; the presets checked next therefore come from alpha.
    EXPECT_EQ(engine->preset_store.preset_folder_index, 0);
    EXPECT_EQ(presets(), (std::vector<std::string>{"A", "b", "Bass.old"}));
    EXPECT_EQ(std::string(engine->preset_store.current_folder_path), (root / "alpha").string() + "/");

    // An index past the categories names an empty slot: the Presets folder itself is listed.
    engine->preset_store.preset_folder_index = 10;
    engine->preset_store.Get_Preset_Sub_Folders();
    EXPECT_EQ(presets(), (std::vector<std::string>{"loose file"}));
}

TEST_F(PresetLists, TheListMessageCarriesBothListsAndTheCurrentName)
{
    touch(root / "Keys" / "zed.zdr");
    touch(root / "Keys" / "Alpha.zdr");
    fs::create_directories(root / "bass");
    engine->preset_store.preset_folder_index = 1; // "Keys" after sorting
    engine->preset_store.preset_index = 0;
    // The index has to be set before the scan, since the same call also lists the presets of the
    // category it points to.
    engine->preset_store.Get_Preset_Sub_Folders();
    copy_text_bounded(engine->preset_store.current_preset_name, kPathSize, "Alpha");
    delete_posts();
    engine->preset_store.update_preset_manager_names_to_gui();
    std::vector<COMMAND_POST*> posts = drain();
    ASSERT_EQ(posts.size(), 1u);
    // The code is checked before the cast, because static_cast cannot tell whether the object
    // really is a list.
    ASSERT_EQ(posts[0]->code, cmd::PresetListing);
    auto* list = static_cast<send_folder_and_preset_list*>(posts[0]->object);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->folder_name, "Keys");
    // Here the path has no closing slash, unlike current_folder_path.
    EXPECT_EQ(list->folder_path, root.string() + "/Keys");
    EXPECT_EQ(*list->folder_names, (std::vector<std::string>{"bass", "Keys"}));
    EXPECT_EQ(*list->preset_names, (std::vector<std::string>{"Alpha", "zed"}));
    EXPECT_EQ(list->folder_count, 2);
    EXPECT_EQ(list->preset_count, 2);
    EXPECT_EQ(list->folder_index, 1);
    EXPECT_EQ(list->preset_index, 0);
    EXPECT_STREQ(posts[0]->text, "Alpha");
    // The list pointer dangles from here on, so it is set again before its next use.
    delete_all_command_posts(posts); // frees the list with the record

    // A preset saved into the current category is listed in the next message, in order; the
    // selection does not move to it.
    ASSERT_TRUE(
        engine->preset_store.RV_NEW_Save_Preset_This_File((root / "Keys" / "middle.zdr").string().c_str(), false));
    posts = drain();
    // The save may queue other records as well, so the listing is looked up by its code and not by
    // position.
    auto it = std::find_if(posts.begin(), posts.end(), [](COMMAND_POST* p) { return p->code == cmd::PresetListing; });
    ASSERT_NE(it, posts.end());
    list = static_cast<send_folder_and_preset_list*>((*it)->object);
    EXPECT_EQ(*list->preset_names, (std::vector<std::string>{"Alpha", "middle", "zed"}));
    EXPECT_EQ(engine->preset_store.preset_index, 0);
    delete_all_command_posts(posts);
}

TEST_F(PresetLists, NoCategoriesMeansNoFolderAndNoMessage)
{
    engine->preset_store.preset_folder_index = 2;
    engine->preset_store.Get_Preset_Sub_Folders();
    EXPECT_EQ(engine->preset_store.preset_folder_index, -1);
    EXPECT_EQ(engine->preset_store.preset_folder_count, 0);
    delete_posts();
    engine->preset_store.update_preset_manager_names_to_gui();
    EXPECT_TRUE(drain().empty());

    // A missing Presets folder leaves the lists as they were.
    touch(root / "One" / "p.zdr");
    engine->preset_store.preset_folder_index = 0;
    engine->preset_store.Get_Preset_Sub_Folders();
    // use_root only stores the path and creates nothing, so this folder is absent. The category
    // One and its preset p from the scan before must survive.
    use_root(root / "gone");
    engine->preset_store.Get_Preset_Sub_Folders();
    EXPECT_EQ(folders(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(presets(), (std::vector<std::string>{"p"}));
}

TEST_F(PresetLists, MoreCategoriesThanSlotsKeepTheFirstSixtyFour)
{
    for (int i = 0; i < 70; ++i)
    {
        char name[16];
        // Two digits make text order equal number order; with plain numbers, cat 10 would sort
        // before cat 2.
        std::snprintf(name, sizeof name, "cat %02d", i);
        fs::create_directories(root / name);
    }
    engine->preset_store.preset_folder_index = 63;
    engine->preset_store.Get_Preset_Sub_Folders();
    // 70 folders for 64 slots leave 6 over, cat 64 to cat 69, which are counted but not stored.
    ASSERT_EQ(engine->preset_store.preset_folder_count, 64);
    EXPECT_STREQ(engine->preset_store.preset_folder_names[0], "cat 00");
    EXPECT_STREQ(engine->preset_store.preset_folder_names[63], "cat 63");
    EXPECT_EQ(engine->preset_store.folders_not_listed, 6); // the editor's list says so
    // An index beyond the table is no category at all.
    engine->preset_store.preset_folder_index = 5000;
    // The index 10 in the first test still fell inside the 64 slots and met an empty name; 5000
    // falls outside them, so the scan resets it to -1.
    engine->preset_store.Get_Preset_Sub_Folders();
    EXPECT_EQ(engine->preset_store.preset_folder_index, -1);
}

TEST_F(PresetLists, BareNamesFromPaths)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/Presets/Keys/Soft Piano.zdr", "Soft Piano"},
        {"/data/Presets/Keys/", "Keys"},
        {"Lead.zdr", "Lead"},
        {"/x", "/x"}, // the first position is never a separator that counts
        {"ab", "ab"},
        {"/Presets/From Host 12.zdr", "From Host 12"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        // The function shortens the text in place, so each path is first copied into a writable
        // buffer. A closing slash does not hide the last part: /data/Presets/Keys/ gives Keys.
        char buffer[kPathSize];
        copy_text_bounded(buffer, sizeof buffer, c.path);
        engine->preset_store.RV_Get_File_Name_From_Full_Path(buffer, false);
        EXPECT_STREQ(buffer, c.name) << c.path;
    }
}
} // namespace
