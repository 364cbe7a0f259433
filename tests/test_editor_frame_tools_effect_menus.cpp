// The frame tool strip (cells, menus, movie arrows and movie menu) and the effect-preset menus
// with their save dialog, driven in the real window with scripted menus, dialogs and questions.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <vector>

#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/TQ_Button.h"
#include "tests/support/ControlScript.h"
#include "tests/support/EditorRecords.h"
#include "tests/support/Sandbox.h"
#include "tests/support/editor_events.h"

using zendra_test::entries;
using zendra_test::Menu_Entry;
using zendra_test::Posted;

namespace
{
// Holds the window with its menus and messages scripted: a test presses a point of the strip,
// inspects the menu that opened and answers it by entry id. Nothing waits for a user.
class FrameTools : public zendra_test::Quiet_Window_Test
{
protected:
    FrameTools()
    {
        // Messages are collected as "title: text" instead of being shown, so a test can count them
        // and check how they begin.
        window->services.alert = [this](juce::MessageBoxIconType, const juce::String& title, const juce::String& text)
        { alerts.push_back(title + ": " + text); };
    }
    Frame_Draw_Tools& tools() { return *window->main_screen->frame_draw_tools; }
    // Calls the strip's mouse handler directly with coordinates relative to the strip itself. Only
    // the press is sent, no release, so whatever a test sees afterwards was decided by the press.
    void press(int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        tools().mouseDown(zendra_test::mouse(tools(), {static_cast<float>(x), static_cast<float>(y)}, mods));
    }
    juce::File folder(const juce::String& name)
    {
        const juce::File f = juce::File(juce::String(zendra_test::sandbox_home())).getChildFile(name);
        // Leftovers of an earlier run are deleted first, since the tests count files exactly.
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }
    void set_movies_path(const juce::File& f)
    {
        const juce::String path = f.getFullPathName() + "/";
        // The size is counted in UTF-8 bytes, not characters, plus one. The copy below leaves out
        // the terminator and relies on the zeroed last byte to end the text.
        tools().movies_path.calloc(path.getNumBytesAsUTF8() + 1);
        std::memcpy(tools().movies_path.get(), path.toRawUTF8(), path.getNumBytesAsUTF8());
    }
    // The files of a folder in the folder's own order (as the menus list them).
    static std::vector<juce::File> listed(const juce::File& f, const juce::String& pattern)
    {
        std::vector<juce::File> out;
        // The order is whatever the file system returns, so expected names have to be taken from
        // this list and not from the order in which a test created the files. Folders and hidden
        // files are left out.
        for (const juce::DirectoryEntry& e :
             juce::RangedDirectoryIterator(f, false, pattern, juce::File::findFiles | juce::File::ignoreHiddenFiles))
            out.push_back(e.getFile());
        return out;
    }
    // menus keeps every menu opened so far, pending those still waiting, and answer() picks an
    // entry by id, with 0 meaning that the menu was dismissed.
    zendra_test::Scripted_Seams seams;
    std::vector<juce::String> alerts;
};

TEST_F(FrameTools, PressesChooseToolsArrowsAndMenus)
{
    struct Case
    {
        int x, y;
        bool shift;
        int action;   // -1: none
        float value;  // for a tool cell
        size_t menus; // menus opened by the press
    };
    // The tool cells fit columns of 19 pixels valued at their middle: x = 100 is column 5, so (5 +
    // 0.5) / 10 = 0.55, and x = 189 is column 9, so 0.95. The other presses sit at edges: 190 is
    // just past the cells, 199 is where a menu begins, and 283 and 284 fall on different arrows.
    // Shift on the first arrow changes action 301 to 300.
    const Case cases[] = {{0, 5, false, 1, 0.05f, 0}, {189, 5, false, 1, 0.95f, 0}, {100, 18, false, 1, 0.55f, 0},
                          {190, 5, false, -1, 0, 0},  {198, 5, false, -1, 0, 0},    {199, 5, false, -1, 0, 1},
                          {226, 5, false, -1, 0, 1},  {280, 5, true, 300, 0, 0},    {280, 5, false, 301, 0, 0},
                          {290, 5, false, 302, 0, 0}, {283, 8, false, 301, 0, 0},   {284, 0, false, 302, 0, 0},
                          {296, 5, false, -1, 0, 0},  {220, 5, false, -1, 0, 0}};
    for (const Case& c : cases)
    {
        // Reset for every case, so that a press which does nothing is not credited with the action
        // of the one before.
        tools().pending_action = -1;
        // The menu list grows over the whole loop, so each case compares counts instead of
        // expecting a fixed size.
        const size_t before = seams.menus.size();
        auto mods = juce::ModifierKeys::leftButtonModifier | (c.shift ? juce::ModifierKeys::shiftModifier : 0);
        press(c.x, c.y, juce::ModifierKeys(mods));
        EXPECT_EQ(tools().pending_action, c.action) << c.x << "," << c.y;
        if (c.action == 1) EXPECT_FLOAT_EQ(tools().draw_size_value, c.value) << c.x;
        EXPECT_EQ(seams.menus.size() - before, c.menus) << c.x;
        // An opened menu is dismissed before the next press, so none is left waiting when the next
        // case starts.
        while (!seams.pending.empty())
            seams.answer(0);
    }
    EXPECT_EQ(tools().selected_tool, 0) << "the highlight waits for the engine";
    // A middle-button press does nothing.
    press(50, 5, juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier));
    // The last case in the table left -1 here, so any action now would have to come from the
    // middle button.
    EXPECT_EQ(tools().pending_action, -1);
}

TEST_F(FrameTools, OperationAndImportMenusSetTheirActions)
{
    press(205, 5);
    ASSERT_EQ(seams.menus.size(), 1u);
    const std::vector<Menu_Entry> ops = entries(seams.menus.back());
    ASSERT_EQ(ops.size(), 12u);
    EXPECT_EQ(ops[0].text, "Stabilize Tool...(Little Drifts)");
    EXPECT_EQ(ops[11].text, "Insert 10 Silent Frame At End...");
    seams.answer(6);
    // Entry ids start at 1 while actions count from 100, so entry 6 gives 105. The import menu
    // works the same way from 200, where entry 3 gives 202.
    EXPECT_EQ(tools().pending_action, 105);

    // Cleared so that the dismissed import menu is seen to leave -1, not the 105 of the menu
    // before.
    tools().pending_action = -1;
    press(240, 5);
    const std::vector<Menu_Entry> imports = entries(seams.menus.back());
    ASSERT_EQ(imports.size(), 3u);
    EXPECT_EQ(imports[2].text, "Import Simply Like a Sampler (Looped)...");
    seams.answer(0);
    EXPECT_EQ(tools().pending_action, -1) << "a dismissed menu sets nothing";
    press(240, 5);
    seams.answer(3);
    EXPECT_EQ(tools().pending_action, 202);
}

TEST_F(FrameTools, TheMovieMenuListsTheFolderAndGroupsByFifty)
{
    // No folder known, then an empty folder: the warning and nothing else.
    press(280, 12);
    const juce::File movies = folder("movie_menu");
    set_movies_path(movies);
    press(280, 12);
    // One message for each of the two presses: the first had no folder at all, the second an
    // existing but empty one.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(alerts[0].startsWith("Warning: No ZMV (Zendra Movie File) in Movie Folder"));
    EXPECT_TRUE(seams.menus.empty());
    EXPECT_EQ(tools().pending_action, -1);

    // 120 files make two full groups of 50 and a last one of 20, so both the full and the partial
    // group are covered.
    for (int i = 0; i < 120; ++i)
        movies.getChildFile(juce::String::formatted("m%03d.zmv", i)).replaceWithText("x");
    // Neither of these two may reach the menu: one has another extension, the other is hidden. The
    // count of 120 below would show either.
    movies.getChildFile("notes.txt").replaceWithText("x");
    movies.getChildFile(".hidden.zmv").replaceWithText("x");
    const std::vector<juce::File> files = listed(movies, "*.zmv");
    ASSERT_EQ(files.size(), 120u);
    press(280, 12);
    ASSERT_EQ(seams.menus.size(), 1u);
    const std::vector<Menu_Entry> groups = entries(seams.menus.back());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].items.size(), 50u);
    EXPECT_EQ(groups[1].items.size(), 50u);
    EXPECT_EQ(groups[2].items.size(), 20u);
    // A group is titled after its first movie. The second group starts at index 50 of the folder's
    // list, directly after the 50 entries of the first.
    EXPECT_EQ(groups[1].text, ("Movies " + files[50].getFileNameWithoutExtension() + "  ").toStdString());
    EXPECT_EQ(groups[1].items[0].text, files[50].getFileNameWithoutExtension().toStdString());
    seams.answer(groups[1].items[0].id);
    // The action is 1000 plus the movie's index in the whole folder, not within its group, so the
    // first entry of the second group gives 1050.
    EXPECT_EQ(tools().pending_action, 1050);
    EXPECT_STREQ(tools().movie_path, files[50].getFullPathName().toRawUTF8());

    // The timer sends the chosen file itself with 647.
    window->timerCallback();
    // The window may have posted other records as well, so the loop searches for the right code.
    // The flag makes the test fail when none is found, which the loop alone would let pass.
    bool sent = false;
    for (const Posted& p : zendra_test::take_posted(*window))
        if (p.code == cmd::OpenMovie)
        {
            sent = true;
            EXPECT_EQ(p.index, 50);
            EXPECT_EQ(p.text, files[50].getFullPathName().toStdString());
        }
    EXPECT_TRUE(sent);

    // Up to 50 files: one flat menu.
    const juce::File few = folder("few_movies");
    for (const char* name : {"Spin.zmv", "Glass.zmv"})
        few.getChildFile(name).replaceWithText("x");
    set_movies_path(few);
    press(290, 15);
    const std::vector<Menu_Entry> flat = entries(seams.menus.back());
    // Two files stay below the limit, so the entries are the movies themselves with no submenus.
    // Answering 2 picks index 1, hence action 1001.
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_TRUE(flat[0].items.empty());
    seams.answer(2);
    EXPECT_EQ(tools().pending_action, 1001);
}

TEST_F(FrameTools, AMoviePathTooLongForItsTextIsRefused)
{
    juce::File deep = folder("deep");
    // The length is built from many short folder names, because a single name of that size would
    // exceed what file systems accept. The loop only forms the path; createDirectory() then makes
    // the missing parents too.
    while (deep.getFullPathName().getNumBytesAsUTF8() < 260)
        deep = deep.getChildFile("nested_folder_name");
    ASSERT_TRUE(deep.createDirectory());
    deep.getChildFile("Long.zmv").replaceWithText("x");
    set_movies_path(deep);
    press(280, 12);
    seams.answer(1);
    // The menu still opens and lists the movie; the refusal comes when it is chosen, and it must
    // leave no action behind for the timer to serve.
    EXPECT_EQ(tools().pending_action, -1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains("too long"));
}

// --- effect-preset menus -------------------------------------------------------------------

class EffectPresetMenus : public FrameTools
{
protected:
    // Adds a scripted save dialog and question to the messages the base class already captures.
    // Both call back before they return, so the result of a choice can be read right after the
    // menu is answered.
    EffectPresetMenus()
    {
        window->services.choose_save_file = [this](const juce::String& title, const juce::File& start,
                                                   const juce::String& pattern,
                                                   std::function<void(const juce::File&)> chosen)
        {
            dialogs.push_back(title + "|" + start.getFullPathName() + "|" + pattern);
            // An empty file stands for a cancelled dialog, and the callback is then not called at
            // all.
            if (answer != juce::File()) chosen(answer);
        };
        window->services.confirm = [this](const juce::String&, const juce::String& message, std::function<void(bool)> a)
        {
            questions.push_back(message);
            a(replace);
        };
    }
    void set_save_folder(const juce::File& f)
    {
        const juce::String path = f.getFullPathName() + "/";
        // The window holds this path as a char array, so the old one is released before it is
        // replaced. The new array is zeroed and at most 511 of its 512 bytes are copied, which
        // leaves the path terminated even when it had to be cut.
        delete[] window->save_folder_path;
        window->save_folder_path = new char[512]();
        std::strncpy(window->save_folder_path, path.toRawUTF8(), 511);
    }
    // Clicks effect-panel button b (2 multi-effect .. 5 effect; the window's buttons 1..4) and
    // serves it with one tick.
    void click_button(int b)
    {
        // Setting the flag does nothing by itself; the menu opens when the timer callback below
        // finds it.
        window->overlay_button[b - 1]->clicked = true;
        window->timerCallback();
    }
    // Takes everything the window has posted and returns only the effect-preset records. The rest
    // is dropped, so a call also empties the queue for the next check.
    std::vector<Posted> effect_posts()
    {
        std::vector<Posted> out;
        for (const Posted& p : zendra_test::take_posted(*window))
            if (p.code == cmd::SaveEffectPreset || p.code == cmd::LoadEffectPreset) out.push_back(p);
        return out;
    }
    std::vector<juce::String> dialogs;
    std::vector<juce::String> questions;
    juce::File answer;
    bool replace = false;
};

TEST_F(EffectPresetMenus, AMenuListsItsKindAndLoadsOrSaves)
{
    const juce::File presets = folder("effect_menu");
    // Only Hall and Room belong in the reverb menu: Echo has another kind's extension and the last
    // file is hidden. With the separator and the save entry that makes four items.
    for (const char* name : {"Hall.rvb", "Room.rvb", "Echo.dly", ".Hidden.rvb"})
        presets.getChildFile(name).replaceWithText("x");
    set_save_folder(presets);
    const std::vector<juce::File> reverbs = listed(presets, "*.rvb");
    ASSERT_EQ(reverbs.size(), 2u);

    click_button(4); // the reverb panel
    ASSERT_EQ(seams.menus.size(), 1u);
    const std::vector<Menu_Entry> items = entries(seams.menus.back());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, reverbs[0].getFileNameWithoutExtension().toStdString());
    EXPECT_EQ(items[2].text, ""); // the separator
    EXPECT_EQ(items[3].text, "Save Reverb Preset...");
    // The save entry's id is the number of files plus one. The separator fills a place in the list
    // but uses up no id.
    EXPECT_EQ(items[3].id, 3);
    // Called only to empty the queue, so that what is read after the answer comes from the answer.
    effect_posts();
    seams.answer(2);
    std::vector<Posted> posted = effect_posts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, cmd::LoadEffectPreset);
    EXPECT_EQ(posted[0].i1, 2);
    EXPECT_EQ(posted[0].text, reverbs[1].getFullPathName().toStdString());

    // Save: the dialog at the folder with the pattern; a typed name gets the kind's extension.
    struct Case
    {
        const char* typed;
        const char* saved;
    };
    // The text after the last dot is replaced and a name without a dot gets the extension added,
    // so "a.b.c" loses only ".c". Saving here just posts a path and writes no file, which is why
    // naming hall.rvb twice raises no question.
    for (const Case c : {Case{"hall.txt", "hall.rvb"}, Case{"hall", "hall.rvb"}, Case{"a.b.c", "a.b.rvb"}})
    {
        answer = presets.getChildFile(c.typed);
        click_button(4);
        seams.answer(3);
        posted = effect_posts();
        ASSERT_EQ(posted.size(), 1u) << c.typed;
        EXPECT_EQ(posted[0].code, cmd::SaveEffectPreset);
        EXPECT_EQ(posted[0].i1, 2);
        EXPECT_EQ(posted[0].text, presets.getChildFile(c.saved).getFullPathName().toStdString());
    }
    EXPECT_EQ(dialogs.back(), "Choose a file to save...|" + presets.getFullPathName() + "|*.rvb");
    EXPECT_TRUE(questions.empty());

    // Cancel posts nothing; an existing file the forced extension names is confirmed first.
    answer = juce::File();
    click_button(4);
    seams.answer(3);
    EXPECT_TRUE(effect_posts().empty());
    answer = presets.getChildFile("Hall.txt");
    replace = false;
    click_button(4);
    seams.answer(3);
    EXPECT_TRUE(effect_posts().empty());
    // The typed Hall.txt does not exist, but the forced name Hall.rvb does. The question therefore
    // has to be asked about the final name, after the extension has been changed, and answering no
    // must post nothing.
    ASSERT_EQ(questions.size(), 1u);
    replace = true;
    click_button(4);
    seams.answer(3);
    posted = effect_posts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, presets.getChildFile("Hall.rvb").getFullPathName().toStdString());
}

TEST_F(EffectPresetMenus, KindsFoldersAndLongPaths)
{
    // Before the engine names the folder: the delay menu opens nothing, the others only save.
    click_button(3);
    EXPECT_TRUE(seams.menus.empty());
    click_button(2);
    ASSERT_EQ(seams.menus.size(), 1u);
    std::vector<Menu_Entry> items = entries(seams.menus.back());
    ASSERT_EQ(items.size(), 1u) << "a menu starts with no separator";
    EXPECT_EQ(items[0].text, "Save MultiFX Preset...");
    seams.answer(0);
    EXPECT_TRUE(effect_posts().empty());

    const juce::File presets = folder("kinds");
    set_save_folder(presets);
    const char* saves[] = {"Save MultiFX Preset...", "Save Delay Preset...", "Save Reverb Preset...",
                           "Save Effect Preset..."};
    // Buttons 2 to 5 map to kinds 0 to 3, and the same b - 2 indexes the save titles, the posted
    // i1 and the extensions, so the three must stay in one order. The folder is empty but known
    // now, so the delay menu opens too.
    for (int b = 2; b <= 5; ++b)
    {
        click_button(b);
        items = entries(seams.menus.back());
        EXPECT_EQ(items.back().text, saves[b - 2]);
        answer = presets.getChildFile("x");
        seams.answer(items.back().id);
        const std::vector<Posted> posted = effect_posts();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].i1, b - 2);
        const char* extensions[] = {".mfx", ".dly", ".rvb", ".eff"};
        EXPECT_TRUE(juce::String(posted[0].text).endsWith(extensions[b - 2])) << posted[0].text;
    }

    // A chosen path too long for its 1,024-byte text: refused with a message, nothing posted.
    juce::String name;
    // Ten characters a turn until the name alone has 1,100, which is past the limit however short
    // the folder's path is. The file is only named, never created.
    while (name.length() < 1100)
        name << "long_name_";
    answer = presets.getChildFile(name);
    click_button(5);
    // The last entry is the save entry, whose id depends on how many files are listed, so it is
    // read from the menu rather than written as a number.
    seams.answer(entries(seams.menus.back()).back().id);
    EXPECT_TRUE(effect_posts().empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_TRUE(alerts.back().contains("too long"));
}
} // namespace
