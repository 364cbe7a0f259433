// The preset browser through the real editor and processor: the chooser and the preset page step,
// list and load presets from the data folder, and what the listener then hears.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "formats/options_table.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ReadOnlyFolder.h"

namespace
{
using namespace zendra_test;
namespace fs = std::filesystem;

constexpr int kMasterLevel = 75;

class EditorPresets : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;
    Scripted_Seams seams;
    std::vector<juce::String> alerts;     // asynchronous alerts the window showed
    std::vector<juce::String> warnings;   // old-preset warnings
    std::vector<juce::File> made_folders; // removed afterwards: other tests count the categories

    void SetUp() override { h.make_playable(); }
    void TearDown() override
    {
        editor.reset();
        for (const juce::File& f : made_folders)
            f.deleteRecursively();
    }

    juce::File presets() const { return juce::File(juce::String::fromUTF8(e.data_folder.presets_folder_path)); }
    juce::File category(const juce::String& name)
    {
        const juce::File f = presets().getChildFile(name);
        EXPECT_TRUE(f.createDirectory());
        made_folders.push_back(f);
        return f;
    }
    // The engine's current sound with the master level changed, as a preset file in `folder`.
    juce::File preset(const juce::File& folder, const juce::String& name, float master)
    {
        const fs::path written = write_preset_variant(e, "variant.zdr", kMasterLevel, master,
                                                      e.settings.options[kOptOsc2AnalogDefectLevel].int_value);
        const juce::File target = folder.getChildFile(name + ".zdr");
        EXPECT_TRUE(juce::File(written.string()).moveFileTo(target));
        return target;
    }

    void open_editor()
    {
        editor.reset(dynamic_cast<ZendraSynthAudioProcessorEditor*>(h.processor().createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        for (int tick = 0; tick < 50 && !editor->engine_state_sent(); ++tick)
            editor->timerCallback();
        ASSERT_TRUE(editor->engine_state_sent());
        window().services.alert = [this](juce::MessageBoxIconType, const juce::String&, const juce::String& m)
        { alerts.push_back(m); };
        window().services.native_box = [this](const juce::String& title, const juce::String&)
        { warnings.push_back(title); };
        settle();
    }
    Zendra_Synth_GUI& window() { return *editor->root(); }
    PRESET_CHOOSER& chooser() { return *window().preset_chooser; }
    PRESET_SCREEN_Draw& list() { return *window().preset_screen->list; }
    PRESET_SCREEN_Bar& bar() { return *window().preset_screen->bar; }

    // The window's tick, the editor's pass, a block, and the pass that brings the answers back.
    void exchange()
    {
        window().timerCallback();
        editor->timerCallback();
        h.run(128);
        editor->timerCallback();
    }
    // Until the file thread has answered, the fades have run and the records reached the window.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            exchange();
            wait_for_file_thread(e);
        }
        exchange();
    }
    void rescan()
    {
        window().POST(true, cmd::RescanPresets, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        settle();
    }
    int folder_named(const juce::String& name)
    {
        for (int f = 0; f < chooser().folder_count; ++f)
            if (juce::String::fromUTF8(chooser().folder_names[f]) == name) return f;
        return -1;
    }
    // Chooses a folder from the chooser's folder menu.
    void choose_folder(const juce::String& name)
    {
        const int f = folder_named(name);
        ASSERT_GE(f, 0) << name;
        chooser().mouseDown(mouse_at(chooser(), 40, 8));
        seams.answer(f + 1);
        settle();
    }
    // A click on one of the chooser's arrows, served by its 25 ms tick.
    void click(TQ_Button& arrow)
    {
        arrow.mouseDown(mouse_at(arrow, 5, 5));
        arrow.mouseUp(mouse_at(arrow, 5, 5));
        chooser().timerCallback();
        settle();
    }
    // The preset dialogs, scripted: each request is kept with its answer, which the test gives.
    struct Dialog
    {
        bool save = false;
        juce::File start;
        std::function<void(const juce::File&)> chosen;
    };
    std::vector<Dialog> dialogs;
    std::vector<juce::String> questions;
    bool replace_answer = false;
    void script_dialogs()
    {
        window().services.choose_preset_file = [this](bool save, const juce::File& start,
                                                      std::function<void(const juce::File&)> chosen) {
            dialogs.push_back({save, start, std::move(chosen)});
        };
        window().services.confirm =
            [this](const juce::String&, const juce::String& message, std::function<void(bool)> answered)
        {
            questions.push_back(message);
            answered(replace_answer);
        };
    }
    // Asks for the save dialog from the chooser's preset menu and answers it with `file`.
    void save_as(const juce::File& file)
    {
        chooser().mouseDown(mouse_at(chooser(), 150, 8));
        seams.answer(chooser().preset_count + 1); // "Save Preset..."
        window().timerCallback();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_TRUE(dialogs.back().save);
        dialogs.back().chosen(file);
        settle();
    }

    // RMS of a held note's second half, as a meter on the output would read it.
    float note_level()
    {
        h.note_on(60, 100);
        h.run(4096);
        double sum = 0.0;
        for (int i = 2048; i < 4096; ++i)
            sum += std::pow(h.buffer().getSample(0, i), 2.0);
        h.note_off(60);
        h.run_blocks(4096, 3);
        return static_cast<float>(std::sqrt(sum / 2048.0));
    }
};

TEST_F(EditorPresets, ArrowsStepFoldersAndPresetsAndTheSoundFollowsTheFileChosen)
{
    const juce::File folder = category("Browse");
    preset(folder, "A", 0.2f);
    preset(folder, "St", 0.5f);
    preset(folder, "St.Pad", 0.9f); // its name ends in a full stop and three letters
    open_editor();
    rescan();
    choose_folder("Browse");
    ASSERT_EQ(chooser().preset_count, 3);
    EXPECT_EQ(chooser().preset_index, -1);
    EXPECT_EQ(list().preset_count, 3); // the engine's answer to the folder change

    struct Step
    {
        const char* name;
        const char* shown;
        float master;
    };
    const Step steps[] = {{"A", "A", 0.2f}, {"St", "St", 0.5f}, {"St.Pad", "St", 0.9f}};
    float previous_level = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        click(*chooser().preset_next_button);
        EXPECT_EQ(chooser().preset_index, i);
        EXPECT_STREQ(e.preset_store.current_preset_name, steps[i].name);
        EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], steps[i].master);
        EXPECT_EQ(PRESET_CHOOSER::display_name(chooser().shown_preset_name), steps[i].shown);
        const float level = note_level();
        EXPECT_GT(level, previous_level * 1.2f) << steps[i].name; // each louder than the last
        previous_level = level;
    }
    // Fresh files raise no old-preset warning.
    EXPECT_TRUE(warnings.empty());

    // Up from the first wraps to the last; the folder arrows clear the selection.
    click(*chooser().preset_next_button);
    EXPECT_EQ(chooser().preset_index, 0);
    click(*chooser().preset_previous_button);
    EXPECT_EQ(chooser().preset_index, 2);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.9f);
    const int browse = chooser().folder_index;
    click(*chooser().folder_next_button);
    EXPECT_EQ(chooser().folder_index, (browse + 1) % chooser().folder_count);
    EXPECT_EQ(e.preset_store.preset_folder_index, chooser().folder_index);
    EXPECT_EQ(chooser().preset_index, -1);
    click(*chooser().folder_previous_button);
    EXPECT_EQ(chooser().folder_index, browse);
}

TEST_F(EditorPresets, TheBrowserSurvivesHugeFoldersOddNamesAndVanishedFiles)
{
    const juce::File huge = category("Huge");
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(huge.getChildFile(juce::String::formatted("p%04d.zdr", i)).create());
    const juce::File odd = category(juce::String::fromUTF8(u8"Pads 2.0 \u00c4rger"));
    preset(odd, juce::String::fromUTF8(u8"\u00dcber \u65e5\u672c Pad"), 0.7f);
    const juce::File doomed = preset(odd, "Doomed", 0.3f);
    open_editor();
    rescan();

    choose_folder("Huge");
    EXPECT_EQ(chooser().preset_count, PRESET_CHOOSER::kPresetSlots);
    EXPECT_EQ(chooser().presets_not_listed, 1100 - 1024);
    EXPECT_EQ(list().preset_count, PRESET_SCREEN_Draw::kPresetSlots);
    EXPECT_EQ(list().presets_not_listed, 1100 - 1024);
    // The menu says how many are left out; the list draws them as one more row.
    chooser().mouseDown(mouse_at(chooser(), 150, 8));
    const std::vector<Menu_Entry> items = entries(seams.menus.back());
    seams.answer(0);
    ASSERT_GE(items.size(), 1026u);
    EXPECT_EQ(items[1023].id, 1024);
    EXPECT_EQ(items[1024].text, "76 more presets not listed");
    EXPECT_FALSE(items[1024].enabled);
    EXPECT_EQ(items.back().text, "Save Preset...");
    EXPECT_EQ(items.back().id, 1025);
    window().preset_screen->setVisible(true);
    list().scroll_position = 1.0f;
    (void)list().createComponentSnapshot(list().getLocalBounds());
    // The counting row is not a preset: a click on it selects nothing.
    list().mouseDown(mouse_at(list(), 20, 147));
    EXPECT_FALSE(list().load_requested);
    list().mouseDown(mouse_at(list(), 20, 120));
    EXPECT_TRUE(list().load_requested);
    EXPECT_EQ(list().selected_index, 1023);
    EXPECT_EQ(list().load_path, huge.getChildFile("p1023.zdr").getFullPathName());
    list().load_requested = false;

    // A folder whose name has dots and letters beyond ASCII keeps its whole name, and so does
    // the preset: the list's row loads it.
    choose_folder(odd.getFileName());
    ASSERT_EQ(chooser().preset_count, 2);
    EXPECT_EQ(juce::String::fromUTF8(chooser().listed_folder_path), odd.getFullPathName() + "/");
    list().mouseDown(mouse_at(list(), 20, 20)); // the second row
    settle();
    EXPECT_EQ(juce::String::fromUTF8(e.preset_store.current_preset_name),
              juce::String::fromUTF8(u8"\u00dcber \u65e5\u672c Pad"));
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.7f);

    // A preset deleted after it was listed: its load is asked for, fails quietly with the warning
    // of an unreadable file, and the sound stays as it was.
    ASSERT_TRUE(doomed.deleteFile());
    warnings.clear();
    click(*chooser().preset_previous_button);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.7f);
    EXPECT_GT(note_level(), 0.0f);
    click(*chooser().preset_previous_button);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.7f);
}

TEST_F(EditorPresets, OnlyPresetsFrom2016OrBeforeWarnAfterTheirLoad)
{
    const juce::File folder = category("Ages");
    const juce::File older = preset(folder, "Older", 0.4f);
    const juce::File newer = preset(folder, "Newer", 0.6f);
    ASSERT_TRUE(older.setLastModificationTime(juce::Time(2016, 11, 31, 12, 0)));
    ASSERT_TRUE(newer.setLastModificationTime(juce::Time(2017, 0, 1, 12, 0)));
    open_editor();
    rescan();
    choose_folder("Ages");
    click(*chooser().preset_next_button); // Newer
    EXPECT_TRUE(warnings.empty());
    click(*chooser().preset_next_button); // Older
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "WARNING - Old Preset loading");
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.4f); // the load went ahead
}

TEST_F(EditorPresets, ThePresetPageBarStepsThroughTheChooserAndItsListLoadsARow)
{
    const juce::File folder = category("Page");
    for (int i = 0; i < 20; ++i)
        preset(folder, juce::String::formatted("Row %02d", i), 0.02f * static_cast<float>(i + 1));
    const juce::File short_folder = category("Page Short");
    for (const char* name : {"One", "Three", "Two"})
        preset(short_folder, name, 0.5f);
    open_editor();
    rescan();
    choose_folder("Page");
    const int page = chooser().folder_index;

    // A double click arrives as press, release, press, release, double click: three steps.
    bar().mouseDown(mouse_at(bar(), 20, 5));
    settle();
    bar().mouseDown(mouse_at(bar(), 20, 5));
    settle();
    bar().mouseDoubleClick(mouse_at(bar(), 20, 5));
    settle();
    const int n = chooser().folder_count;
    EXPECT_EQ(chooser().folder_index, (page + 3) % n);
    EXPECT_EQ(e.preset_store.preset_folder_index, (page + 3) % n);
    for (int i = 0; i < 3; ++i)
    {
        bar().mouseDown(mouse_at(bar(), 5, 5)); // the left arrow steps back
        settle();
    }
    EXPECT_EQ(chooser().folder_index, page);

    // The bar's hit areas (below the bar only by a direct call: the bar is 19 pixels high).
    const struct
    {
        int x, y;
        juce::ModifierKeys mods;
        int code;
    } hits[] = {{5, 5, kLeft, 626},   {20, 5, kRight, 627}, {20, 25, kLeft, 0},   {100, 25, kLeft, 629},
                {195, 5, kLeft, 630}, {220, 5, kLeft, 631}, {240, 5, kLeft, 636}, {240, 25, kLeft, 0},
                {208, 5, kLeft, 0},   {5, 5, kNoButton, 0}};
    for (const auto& hit : hits)
    {
        bar().code_pending = false;
        bar().pending_code = 0;
        bar().mouseDown(mouse_at(bar(), static_cast<float>(hit.x), static_cast<float>(hit.y), hit.mods));
        EXPECT_EQ(bar().code_pending ? bar().pending_code : 0, hit.code) << hit.x << ", " << hit.y;
    }
    bar().code_pending = false;

    // With the thumb at the bottom, the first row shown is preset 12; a click at the top loads it.
    ASSERT_EQ(list().preset_count, 20);
    list().scroll_position = 1.0f;
    list().mouseDown(mouse_at(list(), 20, 0));
    EXPECT_EQ(list().selected_index, 12);
    settle();
    EXPECT_STREQ(e.preset_store.current_preset_name, "Row 12");
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.26f);
    EXPECT_EQ(e.preset_store.preset_index, 12);
    // The scroll bar scrolls and never selects.
    list().mouseDown(mouse_at(list(), 285, 2));
    EXPECT_FLOAT_EQ(list().scroll_position, 0.95f);
    EXPECT_FALSE(list().load_requested);
    // A dragged thumb follows the pointer over the bar's travel (height - 25 pixels).
    list().scroll_position = 0.0f;
    list().mouseDown(mouse_at(list(), 285, 5));
    EXPECT_TRUE(list().thumb_dragging);
    list().mouseDrag(mouse_at(list(), 285, 5 + 61));
    EXPECT_NEAR(list().scroll_position, 61.0f / 123.0f, 1e-6f);
    list().mouseUp(mouse_at(list(), 285, 66));
    EXPECT_FALSE(list().thumb_dragging);

    // A short folder, received while the long one was scrolled down, starts at its top, and a
    // click below its last row selects the last preset.
    list().scroll_position = 0.8f;
    choose_folder("Page Short");
    ASSERT_EQ(list().preset_count, 3);
    list().mouseDown(mouse_at(list(), 20, 147));
    EXPECT_EQ(list().selected_index, 2);
    EXPECT_EQ(list().scroll_position, 0.0f);
    EXPECT_EQ(list().load_path, short_folder.getChildFile("Two.zdr").getFullPathName());
}
TEST_F(EditorPresets, TheSaveDialogStartsAtThePresetForcesItsExtensionAndAsksBeforeReplacing)
{
    const juce::File folder = category("Dialogs");
    const juce::File warm = preset(folder, "Warm", 0.3f);
    open_editor();
    script_dialogs();
    rescan();
    choose_folder("Dialogs");
    click(*chooser().preset_next_button);
    h.set_knob(kMasterLevel, 0.8f);

    save_as(folder.getChildFile("hall"));
    EXPECT_EQ(dialogs.back().start, warm); // the dialog proposes the preset chosen
    EXPECT_TRUE(folder.getChildFile("hall.zdr").existsAsFile());
    save_as(folder.getChildFile("St.Pad"));
    EXPECT_TRUE(folder.getChildFile("St.Pad.zdr").existsAsFile()); // its own dots kept
    EXPECT_TRUE(questions.empty());
    // The new files are listed by the engine's answer to the save.
    EXPECT_EQ(chooser().preset_count, 3);

    // "Warm" typed without its extension names the existing file: the question comes first.
    juce::MemoryBlock before;
    ASSERT_TRUE(warm.loadFileAsData(before));
    replace_answer = false;
    save_as(folder.getChildFile("Warm"));
    ASSERT_EQ(questions.size(), 1u);
    juce::MemoryBlock kept;
    ASSERT_TRUE(warm.loadFileAsData(kept));
    EXPECT_TRUE(kept == before);
    replace_answer = true;
    save_as(folder.getChildFile("Warm.zdr"));
    EXPECT_EQ(questions.size(), 2u);
    ASSERT_TRUE(e.preset_store.RV_Load_Preset_EXEC(warm.getFullPathName().toRawUTF8(), false));
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], 0.8f);

    // A path too long for the engine's path is refused with an alert, not cut.
    const juce::File deep = folder.getChildFile(juce::String::repeatedString("x", 240));
    save_as(deep);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains("too long"));
    EXPECT_FALSE(deep.existsAsFile() || deep.withFileExtension("zdr").existsAsFile());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 3);
}

TEST_F(EditorPresets, TheOpenDialogFindsThePresetInTheListIgnoringCase)
{
    const juce::File folder = category("Openers");
    preset(folder, "Bass", 0.2f);
    preset(folder, "Warm", 0.3f);
    const juce::File elsewhere = category("Openers Elsewhere");
    const juce::File loud = preset(elsewhere, "WARM", 0.65f);
    const juce::File other = preset(elsewhere, "Other", 0.45f);
    open_editor();
    script_dialogs();
    rescan();
    choose_folder("Openers");

    // The engine's word that a modifier key is held: the bar's button reads "LOAD..." and opens
    // the preset file dialog.
    COMMAND_POST held;
    held.flag = held.valid = true;
    held.code = cmd::ModifierDisplay;
    held.i1 = 3;
    std::vector<COMMAND_POST*> batch{&held};
    window().COMMAND_execute_GUI_POST(&batch);
    ASSERT_EQ(bar().button_mode, 3);
    const struct
    {
        juce::File file;
        int index;
        float master;
        juce::File start; // the chooser's folder, and its preset once one is selected
    } cases[] = {{loud, 1, 0.65f, folder}, {other, 0, 0.45f, folder.getChildFile("Warm.zdr")}};
    for (const auto& c : cases)
    {
        bar().mouseDown(mouse_at(bar(), 240, 5));
        window().timerCallback();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_FALSE(dialogs.back().save);
        EXPECT_EQ(dialogs.back().start, c.start);
        dialogs.back().chosen(c.file);
        settle();
        EXPECT_EQ(e.preset_store.preset_index, c.index) << c.file.getFileName();
        EXPECT_FLOAT_EQ(e.host_mirror.knob_value[kMasterLevel], c.master);
        EXPECT_EQ(chooser().shown_preset_name, c.file.getFileNameWithoutExtension()); // its own name
        dialogs.clear();
    }
}

TEST_F(EditorPresets, ASaveIntoAReadOnlyFolderKeepsTheOldFileAndTellsTheUser)
{
    const juce::File folder = category("Locked Up");
    const juce::File old_file = preset(folder, "Keep", 0.3f);
    juce::MemoryBlock before;
    ASSERT_TRUE(old_file.loadFileAsData(before));
    open_editor();
    script_dialogs();
    rescan();
    choose_folder("Locked Up");
    click(*chooser().preset_next_button);
    h.set_knob(kMasterLevel, 0.9f);
    replace_answer = true;
    {
        Read_Only_Folder read_only(folder);
        if (!read_only.holds()) GTEST_SKIP() << "cannot make a folder read-only for this process";
        save_as(old_file);
    }
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(old_file.getFullPathName()));
    EXPECT_TRUE(alerts[0].contains("could not be saved"));
    juce::MemoryBlock after;
    ASSERT_TRUE(old_file.loadFileAsData(after));
    EXPECT_TRUE(after == before);
}
// The chooser alone over a folder tree it lists itself: where its menus open, how its steps wrap,
// and paths too long to post.
class PresetChooserAlone : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    Scripted_Seams seams;
    juce::TemporaryFile root_file;
    juce::File root = root_file.getFile();
    PRESET_CHOOSER chooser{nullptr};
    std::vector<juce::String> refusals;

    void SetUp() override
    {
        chooser.refused = [this](const juce::String& m) { refusals.push_back(m); };
        chooser.setSize(239, 18);
    }
    void TearDown() override { root.deleteRecursively(); }
    void make(const juce::String& folder, std::initializer_list<const char*> names)
    {
        ASSERT_TRUE(root.getChildFile(folder).createDirectory());
        for (const char* n : names)
            ASSERT_TRUE(root.getChildFile(folder).getChildFile(juce::String::fromUTF8(n) + ".zdr").create());
    }
    void list_from_disk()
    {
        const juce::String base = root.getFullPathName() + "/";
        chooser.base_path.allocate(512, true);
        std::memcpy(chooser.base_path.get(), base.toRawUTF8(), base.getNumBytesAsUTF8());
        chooser.folder_index = -1;
        chooser.List_Preset_Folders();
    }
    std::vector<Post> posts() { return take_posts(chooser); }
};

TEST_F(PresetChooserAlone, StepsWrapAndMenusOpenOverTheNames)
{
    make("A", {"one", "two", "three"});
    make("B", {});
    make("C", {"solo"});
    list_from_disk();
    ASSERT_EQ(chooser.folder_count, 3);
    EXPECT_EQ(chooser.folder_index, 0);
    EXPECT_EQ(chooser.preset_count, 3);

    chooser.FOLDER_UP(); // from the first to the last
    EXPECT_EQ(chooser.folder_index, 2);
    EXPECT_EQ(chooser.preset_index, -1);
    EXPECT_TRUE(chooser.folder_changed);
    EXPECT_EQ(chooser.shown_folder_name, "C");
    EXPECT_TRUE(posts().empty()); // a folder step loads nothing
    chooser.FOLDER_DOWN();        // from the last to the first
    EXPECT_EQ(chooser.folder_index, 0);
    chooser.PRESET_UP(); // no selection: up selects the last
    EXPECT_EQ(chooser.preset_index, 2);
    EXPECT_EQ(posts(), (std::vector<Post>{{cmd::LoadPreset, 0, 2}}));
    chooser.preset_index = -1;
    chooser.PRESET_DOWN(); // no selection: down selects the first
    EXPECT_EQ(chooser.preset_index, 0);
    EXPECT_EQ(chooser.get_folder_name(), "A/one.zdr");
    EXPECT_EQ(posts(), (std::vector<Post>{{cmd::LoadPreset, 0, 0}}));

    const struct
    {
        int x, y;
        int menus; // 0 none, 1 the folder menu, 2 the preset menu
    } clicks[] = {{100, 16, 0}, {208, 16, 0}, {17, 5, 1}, {95, 5, 1}, {113, 5, 2}, {207, 5, 2}};
    for (const auto& c : clicks)
    {
        seams.menus.clear();
        seams.pending.clear();
        chooser.mouseDown(mouse_at(chooser, static_cast<float>(c.x), static_cast<float>(c.y)));
        ASSERT_EQ(seams.menus.size(), c.menus == 0 ? 0u : 1u) << c.x;
        if (c.menus == 0) continue;
        const std::vector<Menu_Entry> items = entries(seams.menus[0]);
        EXPECT_EQ(items.back().text, c.menus == 1 ? "C" : "Save Preset...") << c.x;
    }
    // "Save Preset..." only raises the request; a preset item loads it.
    seams.answer(4);
    EXPECT_TRUE(chooser.save_requested);
    EXPECT_TRUE(posts().empty());
    chooser.mouseDown(mouse_at(chooser, 150, 5));
    seams.answer(2);
    EXPECT_EQ(chooser.preset_index, 1);
    EXPECT_EQ(posts(), (std::vector<Post>{{cmd::LoadPreset, 0, 1}}));

    // An empty folder: the preset arrows do nothing and the menu holds the save item alone.
    chooser.FOLDER_DOWN();
    ASSERT_EQ(chooser.shown_folder_name, "B");
    chooser.PRESET_DOWN();
    EXPECT_TRUE(posts().empty());
    seams.menus.clear();
    chooser.mouseDown(mouse_at(chooser, 150, 5));
    ASSERT_EQ(seams.menus.size(), 1u);
    EXPECT_EQ(entries(seams.menus[0]).back().text, "Save Preset...");
    EXPECT_EQ(entries(seams.menus[0]).front().id, 1); // the save item: id preset_count + 1
}

TEST_F(PresetChooserAlone, APathTooLongToPostIsRefusedNotCut)
{
    const juce::String folder = juce::String::repeatedString("f", 120);
    const juce::String name = juce::String::repeatedString("n", 140);
    make(folder, {name.toRawUTF8()});
    list_from_disk();
    ASSERT_EQ(chooser.preset_count, 1);
    chooser.preset_index = -1;
    chooser.PRESET_DOWN();
    EXPECT_TRUE(posts().empty());
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].contains("too long"));
    EXPECT_EQ(chooser.preset_index, -1); // the selection stays where it was
}
TEST(PresetNames, ListsDrawCapitalsAndSpacesAndShortenOnlyWhatIsDrawn)
{
    const struct
    {
        const char* name;
        const char* chooser; // as the chooser draws it
        const char* row;     // as a row of the preset page draws it
    } cases[] = {
        {"Warm (soft)-pad", "Warm (soft)-pad", "WARM  SOFT  PAD"},
        {"Pad.old", "Pad", "PAD"},
        {"St.Pad", "St", "ST"},
        {"Pads 2.0", "Pads 2.0", "PADS 2 0"},
        {"a/b", "a/b", "A/B"},
    };
    for (const auto& c : cases)
    {
        const juce::String shown = PRESET_CHOOSER::display_name(juce::String::fromUTF8(c.name));
        EXPECT_EQ(shown, c.chooser);
        EXPECT_EQ(PRESET_SCREEN_Draw::shown_name(shown.toRawUTF8()), c.row) << c.name;
    }
}
} // namespace
