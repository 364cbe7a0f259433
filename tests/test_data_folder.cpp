/*
 * Checks where the engine puts its data folder, how it picks the base folder and what an install
 * leaves on disk. The engine tests prepare a home folder first and construct the Engine
 * afterwards, because construction performs the install. They then compare the engine's stored
 * paths and get_ZS_Directory() with the files found on disk, and expect_installed() holds the
 * shared picture of a complete install. The last test builds its own archive and calls
 * extract_data_archive() directly, without an Engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/data_location.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
using Engine = zendra_test::OwnedEngine;

void write_text(const fs::path& path, const std::string& text)
{
    // An output stream creates a file but no folders, so the parents have to exist first.
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, which the line end and non-UTF-8 cases rely on. The
    // temporary stream closes at the end of the statement, so the content is on disk when the
    // caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> folder_names(const fs::path& folder)
{
    // Directory iteration has no fixed order; a set makes the comparison independent of it.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What a user must find after an install into `base`.
void expect_installed(const fs::path& base)
{
    const fs::path data = base / "ZendraSynth Arvend Data";
    const std::set<std::string> categories = {
        "Bass Acoustic", "Bass Distorted", "Bass Electro", "Bass FX",     "Electrical Guitars",
        "Keys",          "Leads",          "Pads",         "Retro Games", "Sound Effects",
        "Strings",       "Voices",         "Winds",        "World"};
    // An ASSERT, since iterating over a missing folder would throw below. It leaves this helper
    // only, and the calling test continues.
    ASSERT_TRUE(fs::is_directory(data / "Presets"));
    EXPECT_EQ(folder_names(data / "Presets"), categories);
    // A category without presets must still exist as a folder, so creating folders just for the
    // files in them would not be enough.
    EXPECT_TRUE(fs::is_empty(data / "Presets" / "Strings"));
    EXPECT_TRUE(fs::is_directory(data / "Effect Presets"));
    EXPECT_TRUE(fs::is_directory(data / "Movies"));
    EXPECT_EQ(fs::file_size(data / "option.sys"), 137216u);
    EXPECT_FALSE(fs::exists(base / "ZendraSynth Arvend Data.zip"));
}

TEST(DataFolder, FirstStartInstallsTheFactoryFolderAndSetsThePaths)
{
    const fs::path music = fs::path(zendra_test::fresh_home()) / "Music";
    Engine engine;
    expect_installed(music);
    // The engine's folder paths end in a slash while the base from get_ZS_Directory() does not.
    const std::string data = music.string() + "/ZendraSynth Arvend Data/";
    EXPECT_EQ(juce::String(get_ZS_Directory()).toStdString(), music.string());
    EXPECT_EQ(std::string(engine->data_folder.data_folder_path), data);
    EXPECT_EQ(std::string(engine->data_folder.option_file_path), data + "option.sys");
    EXPECT_EQ(std::string(engine->data_folder.presets_folder_path), data + "Presets/");
    EXPECT_EQ(std::string(engine->data_folder.effect_presets_folder_path), data + "Effect Presets/");
    EXPECT_EQ(std::string(engine->data_folder.movies_folder_path), data + "Movies/");

    // A user who deletes the data folder gets the factory set back at the next rescan.
    fs::remove_all(music / "ZendraSynth Arvend Data");
    // The same engine rescans here, so the reinstall does not depend on constructing a new one.
    engine->data_folder.Get_Folder_Path();
    expect_installed(music);
}

TEST(DataFolder, AMissingMusicFolderIsCreatedForTheInstall)
{
    // A fresh account (or a server) may have no Music folder at all.
    const fs::path music = fs::path(zendra_test::fresh_home()) / "Music";
    fs::remove_all(music);
    Engine engine;
    expect_installed(music);
}

TEST(DataFolder, LeftoverArchiveFromAnInterruptedInstallDoesNotBreakTheNextInstall)
{
    const fs::path music = fs::path(zendra_test::fresh_home()) / "Music";
    // Longer than the embedded archive, so neither appending nor overwriting in place would do.
    write_text(music / "ZendraSynth Arvend Data.zip", "PK\x03\x04" + std::string(1 << 20, 'x'));
    Engine engine;
    // This also requires the planted archive to be gone, as the helper accepts no zip in the base.
    expect_installed(music);
}

TEST(DataFolder, DataLocationChoosesTheBaseOnlyWhenItNamesAUsableFolder)
{
    struct Case
    {
        const char* what;
        // Receives the path of the second folder and returns the text to store; it may also create
        // folders, as the long-path case does.
        std::string (*content)(const std::string& other);
        bool uses_other;
    };
    const std::vector<Case> cases = {
        {"writable folder", [](const std::string& other) { return other; }, true},
        {"trailing line end", [](const std::string& other) { return other + "\n"; }, false},
        {"missing folder", [](const std::string& other) { return other + "/gone"; }, false},
        {"relative path", [](const std::string&) { return std::string("elsewhere/data"); }, false},
        {"empty file", [](const std::string&) { return std::string(); }, false},
        // Found by fuzzing: the framework's path parsing wrote past its buffer on these bytes.
        {"not UTF-8 (an overlong zero byte)",
         [](const std::string& other) { return "//\xc0\x80&&&&..&&&&" + other; }, false},
        {"base too long for the paths",
         [](const std::string& other)
         {
             // The result has 231 characters whatever the home folder's length: 40 for `other`
             // leaves 190 for the name, plus the slash. `other` must not exceed 230, or the
             // unsigned subtraction wraps.
             const std::string deep = other + "/" + std::string(230 - other.size(), 'd');
             // The folder really exists, so its length is the one reason left to reject it.
             fs::create_directories(deep);
             return deep;
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new home per case keeps the stored location and installed files of one case out of the
        // next.
        const fs::path home = zendra_test::fresh_home();
        const fs::path music = home / "Music";
        const fs::path other = home / "Other Drive";
        fs::create_directories(other);
        const std::string content = c.content(other.string());
        // The location file stays under Music even when it names another base.
        write_text(music / "ZendraSynth Arvend Data" / "Data Location.txt", content);

        const fs::path expected_base = c.uses_other ? other : music;
        // Asked before the engine exists; the engine's own path must then agree with this answer.
        EXPECT_EQ(get_ZS_Directory().toStdString(), expected_base.string());
        Engine engine;
        EXPECT_EQ(std::string(engine->data_folder.data_folder_path),
                  expected_base.string() + "/ZendraSynth Arvend Data/");
        // Testing whether a folder is writable must leave no probe file behind, whichever base
        // wins.
        EXPECT_FALSE(fs::exists(other / "temp.sys"));
        if (c.uses_other) expect_installed(other);
        EXPECT_TRUE(fs::exists(engine->data_folder.option_file_path));
    }
}

TEST(DataFolder, ConcurrentCallersAllFindTheStoredBaseAndLeaveNoProbe)
{
    const fs::path home = zendra_test::fresh_home();
    const fs::path other = home / "Other Drive";
    fs::create_directories(other);
    write_text(home / "Music" / "ZendraSynth Arvend Data" / "Data Location.txt", other.string());
    Engine engine; // installs into the stored base

    // Atomic because four threads may count a mismatch at once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 50; ++i)
                    if (get_ZS_Directory().toStdString() != other.string()) ++wrong;
            });
    threads.emplace_back(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                engine->settings.RV_Save_Global_Options();
        });
    // The lambdas hold references to locals, so the threads must end before the results are read
    // and the locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(fs::exists(other / "temp.sys"));
    // After 20 saves alongside 200 lookups the option file must still have its full size.
    EXPECT_EQ(fs::file_size(engine->data_folder.option_file_path), 137216u);
}

TEST(DataFolder, ExtractionSkipsEntriesOutsideTheBaseAndSymbolicLinks)
{
    const fs::path home = zendra_test::fresh_home();
    const fs::path base = home / "base";
    fs::create_directories(base);
    const fs::path link = home / "link";
    fs::create_symlink("/etc/hostname", link);

    juce::ZipFile::Builder builder;
    auto text_entry = [&builder](const char* path)
    {
        builder.addEntry(new juce::MemoryInputStream(juce::MemoryBlock("data", 4), true), 0, path,
                         juce::Time::getCurrentTime());
    };
    text_entry("ZendraSynth Arvend Data/first.txt");
    text_entry("../outside.txt");
    text_entry("ZendraSynth Arvend Data/../../outside too.txt");
    builder.addFile(juce::File(link.string()), 0, "ZendraSynth Arvend Data/link");
    // Placed after the rejected entries to show that skipping one does not end the extraction.
    text_entry("ZendraSynth Arvend Data/last.txt");
    const juce::File zip(juce::String((home / "test.zip").string()));
    {
        juce::FileOutputStream out(zip);
        ASSERT_TRUE(builder.writeToStream(out, nullptr));
    }

    // Two of the five entries count: the two `..` paths resolve into `home`, above the base, and
    // the link is skipped.
    EXPECT_EQ(extract_data_archive(zip, juce::File(juce::String(base.string()))), 2);
    EXPECT_TRUE(fs::exists(base / "ZendraSynth Arvend Data" / "first.txt"));
    EXPECT_TRUE(fs::exists(base / "ZendraSynth Arvend Data" / "last.txt"));
    // symlink_status looks at the link itself; following it would report a dangling link as
    // absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "ZendraSynth Arvend Data" / "link")));
    EXPECT_FALSE(fs::exists(home / "outside.txt"));
    EXPECT_FALSE(fs::exists(home / "outside too.txt"));
}
} // namespace
