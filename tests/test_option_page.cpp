// The option page: edits by kind (each posting the whole edited record), scrolling, the tooltip
// switch, file choices, and an edit carried through the engine into the option file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/data_folder/data_folder.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/OPTION_SCREEN.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/ProcessorHarness.h"

namespace
{
using namespace zendra_test;

// One 650 as the engine receives it: the slot and the record it carries.
struct Sent_Option
{
    int slot;
    Option_type record;
};

// Takes the option posts of a poster, freeing each record and the copy it carries.
std::vector<Sent_Option> take_option_posts(POST_COMMAND& poster)
{
    std::vector<COMMAND_POST*> records;
    poster.fill_all_posts(&records);
    std::vector<Sent_Option> sent;
    for (COMMAND_POST* r : records)
    {
        EXPECT_EQ(r->code, cmd::SetOption);
        if (r->object != nullptr) sent.push_back({r->i1, *static_cast<Option_type*>(r->object)});
        delete static_cast<Option_type*>(r->object);
        r->object = nullptr;
    }
    delete_all_command_posts(records);
    return sent;
}

Option_type& define(GUI_Exchange& x, int slot, int line, int kind, const char* name)
{
    Option_type& o = x.option[slot];
    o = Option_type();
    o.in_use = 1;
    o.id = slot;
    o.position = line;
    o.kind = kind;
    std::strncpy(o.name, name, sizeof o.name - 1);
    return o;
}

// A short list: a heading, then one line of each editable kind.
class OptionPage : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    GUI_Exchange x;
    OPTION_SCREEN screen{&x};
    std::vector<std::pair<bool, juce::File>> chooser_answers;
    juce::File chooser_start;

    enum Slot
    {
        kHeading = 1,
        kSwitch = 20,
        kWide = 21,
        kFew = 22,
        kMany = 23,
        kReal = 24,
        kDefect = 35,
        kFile = 40,
        kController = 41
    };

    void SetUp() override
    {
        screen.setBounds(0, 0, 296, 170);
        define(x, kHeading, 0, kOptionSection, "HEADING");
        define(x, kSwitch, 1, kOptionOnOff, "SWITCH");
        Option_type& wide = define(x, kWide, 2, kOptionInteger, "WIDE");
        wide.int_min = 0;
        wide.int_max = 9000;
        wide.int_value = 1000;
        Option_type& few = define(x, kFew, 3, kOptionChoice, "FEW");
        Option_type& many = define(x, kMany, 4, kOptionChoice, "MANY");
        for (Option_type* o : {&few, &many})
        {
            const int count = o == &few ? 3 : 7;
            o->has_labels = 1;
            o->label_count = static_cast<uint8_t>(count);
            o->int_max = count - 1;
            for (int i = 0; i < count; ++i)
                std::snprintf(o->labels[i], kOptionLabelSize, "L%d", i);
        }
        many.int_value = 3;
        Option_type& real = define(x, kReal, 5, kOptionFloat, "REAL");
        real.float_min = 0.0f;
        real.float_max = 1.0f;
        real.float_step = 0.01f;
        real.float_value = 0.5f;
        Option_type& defect = define(x, kDefect, 6, kOptionInteger, "OSC 2 ANALOG DEFECT LEVEL");
        defect.int_max = 200;
        define(x, kFile, 7, kOptionPath2, "FILE");
        Option_type& controller = define(x, kController, 8, kOptionInteger2, "CONTROLLER");
        controller.int_max = 127;
        controller.int_value = 10;
        x.option_line_count = 9;
        screen.choose_file = [this](const juce::File& start, OPTION_SCREEN::File_Done done)
        {
            chooser_start = start;
            ASSERT_FALSE(chooser_answers.empty());
            const auto answer = chooser_answers.front();
            chooser_answers.erase(chooser_answers.begin());
            done(answer.first, answer.second);
        };
    }
    // Mouse y of a list line at scroll position 0 (no heading rule moves the first line).
    static int y_of(int line) { return 1 + 14 * line + 5; }
    void press(int line, int drag_to_dy = 0, bool release = true)
    {
        const float y = static_cast<float>(y_of(line));
        screen.mouseDown(mouse_at(screen, 100, y));
        if (drag_to_dy != 0) screen.mouseDrag(mouse_at(screen, 100, y + static_cast<float>(drag_to_dy)));
        if (release) screen.mouseUp(mouse_at(screen, 100, y + static_cast<float>(drag_to_dy)));
    }
};

TEST_F(OptionPage, EditsByKind)
{
    struct Case
    {
        const char* what;
        int slot, line, dy;
        int posts;     // 650 records the gesture sends
        int int_value; // afterwards (on/off as 1/0, reals x 1000)
    } cases[] = {
        {"switch: a press inverts it", kSwitch, 1, 0, 1, 1},
        {"switch: a drag changes nothing more", kSwitch, 1, -30, 1, 0},
        {"integer 0..9000: up 20 px moves 10 steps of 50", kWide, 2, -20, 1, 1500},
        {"integer: down past the minimum stops there", kWide, 2, 400, 1, 0},
        {"3 labels: a press cycles", kFew, 3, 0, 1, 1},
        {"3 labels: the drag is ignored", kFew, 3, -40, 1, 2},
        {"3 labels: from the last back to the first", kFew, 3, 0, 1, 0},
        {"7 labels: up 17 px, two steps of 8", kMany, 4, -17, 1, 5},
        {"7 labels: down 9 px, floor gives -2", kMany, 4, 9, 1, 3},
        {"7 labels: far up stops at the last", kMany, 4, -200, 1, 6},
        {"real: up 10 px at 0.01 per pixel", kReal, 5, -10, 1, 600},
        {"real: far down stops at 0", kReal, 5, 300, 1, 0},
        {"controller number: up 6 px, 3 steps", kController, 8, -6, 1, 13},
        {"defect level: only the release posts", kDefect, 6, -50, 1, 25},
        {"heading: nothing", kHeading, 0, -20, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        press(c.line, c.dy);
        const std::vector<Sent_Option> sent = take_option_posts(screen);
        const Option_type& o = x.option[c.slot];
        const int value = o.kind == kOptionOnOff   ? (o.on ? 1 : 0)
                          : o.kind == kOptionFloat ? static_cast<int>(std::lround(o.float_value * 1000.0f))
                                                   : o.int_value;
        EXPECT_EQ(value, c.int_value);
        // A drag posts on every step; the last record always carries the state the page shows.
        if (c.posts == 0)
            EXPECT_TRUE(sent.empty());
        else
        {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().slot, c.slot);
            EXPECT_EQ(std::memcmp(&sent.back().record, &o, sizeof o), 0);
        }
        EXPECT_EQ(screen.edited_slot, -1);
        EXPECT_EQ(screen.pressed_level[c.slot], 0.0f);
    }

    // The defect level while held: several steps, nothing posted until the release, then one.
    press(6, 0, false);
    for (int dy : {-4, -8, -12})
        screen.mouseDrag(mouse_at(screen, 100, static_cast<float>(y_of(6) + dy)));
    EXPECT_EQ(screen.pressed_level[kDefect], 1.0f);
    EXPECT_TRUE(take_option_posts(screen).empty());
    screen.mouseUp(mouse_at(screen, 100, static_cast<float>(y_of(6) - 12)));
    const auto sent = take_option_posts(screen);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].record.int_value, 31);
}

TEST_F(OptionPage, FileChoicesTakeTheFileNameAndRefuseLongPaths)
{
    // Cancelled with no earlier choice: "CHOOSE", nothing posted.
    chooser_answers.push_back({false, {}});
    press(7);
    EXPECT_STREQ(x.option[kFile].labels[0], "CHOOSE");
    EXPECT_TRUE(take_option_posts(screen).empty());
    EXPECT_EQ(chooser_start.getFileName(), "ZendraSynth Arvend Data");

    struct Case
    {
        std::string path, shown;
    } cases[] = {{"/tmp/Pads 2.0/Warm.zdr", "Warm"},
                 {"/tmp/Pads 2.0/St.Pad.zdr", "St.Pad"},
                 {"/tmp/x/Long.name", "Long.name"},
                 {"/tmp/x/B\xC3\xA4ss.wav", "B\xC3\xA4ss"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        chooser_answers.push_back({true, juce::File(juce::String::fromUTF8(c.path.c_str()))});
        press(7);
        EXPECT_STREQ(x.option[kFile].labels[0], c.shown.c_str());
        EXPECT_STREQ(x.option[kFile].labels[1], c.path.c_str());
        const auto sent = take_option_posts(screen);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_STREQ(sent[0].record.labels[1], c.path.c_str());
    }

    // A path that does not fit the record is refused whole: the last choice stays, nothing posted.
    const std::string kept = x.option[kFile].labels[1];
    chooser_answers.push_back({true, juce::File("/tmp/" + std::string(300, 'a') + "/b.wav")});
    press(7);
    EXPECT_STREQ(x.option[kFile].labels[1], kept.c_str());
    EXPECT_TRUE(take_option_posts(screen).empty());
    // Cancelled after a choice: the last choice is sent again.
    chooser_answers.push_back({false, {}});
    press(7);
    EXPECT_STREQ(x.option[kFile].labels[1], kept.c_str());
    EXPECT_EQ(take_option_posts(screen).size(), 1u);
}

TEST_F(OptionPage, ScrollBarAndHighlights)
{
    x.option_line_count = 40;
    // A press above the thumb scrolls up, below it down, on it starts a drag.
    screen.mouseDown(mouse_at(screen, 285, 150));
    EXPECT_FLOAT_EQ(screen.scroll_position, 0.05f);
    screen.mouseUp(mouse_at(screen, 285, 150));
    screen.mouseDown(mouse_at(screen, 285, 2));
    EXPECT_FLOAT_EQ(screen.scroll_position, 0.0f);
    screen.mouseUp(mouse_at(screen, 285, 2));
    screen.mouseDown(mouse_at(screen, 285, 10));
    EXPECT_TRUE(screen.thumb_dragging);
    screen.mouseDrag(mouse_at(screen, 285, 10 + 72));
    EXPECT_NEAR(screen.scroll_position, 72.0f / 145.0f, 1e-6f);
    screen.mouseDrag(mouse_at(screen, 285, 900));
    EXPECT_FLOAT_EQ(screen.scroll_position, 1.0f);
    screen.mouseUp(mouse_at(screen, 285, 900));
    EXPECT_FALSE(screen.thumb_dragging);
    screen.scroll_position = 0.0f;

    // Hover marks the line under the pointer; headings and the outside clear it.
    screen.mouseMove(mouse_at(screen, 100, static_cast<float>(y_of(2))));
    EXPECT_EQ(screen.hover_level[kWide], 1.0f);
    screen.mouseMove(mouse_at(screen, 100, static_cast<float>(y_of(0))));
    EXPECT_EQ(screen.hover_level[kWide], 0.0f);
    EXPECT_EQ(screen.hover_level[kHeading], 0.0f);
    screen.mouseMove(mouse_at(screen, 100, static_cast<float>(y_of(2))));
    screen.mouseMove(mouse_at(screen, 280, 50));
    EXPECT_EQ(screen.hover_level[kWide], 0.0f);

    // With a heading on line 1 and s = 0, the list starts at line 1.
    x.option[kSwitch].kind = kOptionTitle;
    int first = -1, top = -1;
    screen.first_line(first, top);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(top, 1);
}

// --- through the real window and engine ------------------------------------------------------------

class OptionPageThroughEngine : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    std::optional<ProcessorHarness> h{std::in_place};
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;
    Scripted_Seams seams;

    void SetUp() override
    {
        editor.reset(dynamic_cast<ZendraSynthAudioProcessorEditor*>(h->processor().createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        for (int tick = 0; tick < 50 && !editor->engine_state_sent(); ++tick)
            editor->timerCallback();
        ASSERT_TRUE(editor->engine_state_sent());
        exchange();
    }
    void TearDown() override { editor.reset(); }
    Zendra_Synth_GUI& window() { return *editor->root(); }
    OPTION_SCREEN& page() { return *window().option_screen; }
    void exchange()
    {
        editor->timerCallback();
        h->run(128);
        editor->timerCallback();
    }
    // Scrolls the page until list line `line` shows, and returns a y on it.
    int show_line(int line)
    {
        for (int step = 0; step <= 100; ++step)
        {
            page().scroll_position = static_cast<float>(step) / 100.0f;
            for (int y = 0; y < 170; ++y)
                if (page().line_at(y) == line) return y;
        }
        ADD_FAILURE() << "line " << line << " never shows";
        return -1;
    }
};

TEST_F(OptionPageThroughEngine, TooltipSwitchTellsTheWindowAndTheEngine)
{
    const bool before = window().exchange->option[kOptShowTips].on;
    const int y = show_line(window().exchange->option[kOptShowTips].position);
    page().mouseDown(mouse_at(page(), 100, static_cast<float>(y)));
    page().mouseUp(mouse_at(page(), 100, static_cast<float>(y)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(window().tooltips_on, !before);
    exchange();
    EXPECT_EQ(h->engine().settings.options[kOptShowTips].on, !before);
}

TEST_F(OptionPageThroughEngine, AChangedOptionReachesTheOptionFileWhenTheInstanceCloses)
{
    Gyrex_FX_ZS2& e = h->engine();
    const std::string path = e.data_folder.option_file_path;
    ASSERT_FALSE(path.empty());
    const bool before = e.settings.options[kOptHorizontalKnobMove].on;
    const Option_type& mirror = window().exchange->option[kOptHorizontalKnobMove];
    ASSERT_EQ(mirror.kind, kOptionOnOff);
    const int y = show_line(mirror.position);
    page().mouseDown(mouse_at(page(), 100, static_cast<float>(y)));
    page().mouseUp(mouse_at(page(), 100, static_cast<float>(y)));
    exchange();
    EXPECT_EQ(e.settings.options[kOptHorizontalKnobMove].on, !before);

    editor.reset();
    h.reset();
    std::vector<Option_file_record> records(kOptionFileRecordCount);
    ASSERT_TRUE(read_option_file(path.c_str(), records.data()));
    bool found = false;
    for (const Option_file_record& r : records)
        if (r.id == kOptHorizontalKnobMove)
        {
            found = true;
            EXPECT_EQ(r.value, before ? -1.0f : 1.0f);
        }
    EXPECT_TRUE(found);
}

// The engine takes a whole record for a slot it holds and frees the copy in every case.
TEST_F(OptionPageThroughEngine, EngineAppliesOptionRecords)
{
    Gyrex_FX_ZS2& e = h->engine();
    e.command_core.open_editor_count = nullptr;
    auto send = [&](int slot, Option_type* copy)
    {
        COMMAND_POST post;
        post.flag = post.valid = true;
        post.code = cmd::SetOption;
        post.i1 = slot;
        post.object = copy;
        std::vector<COMMAND_POST*> batch{&post};
        e.command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        EXPECT_EQ(post.object, nullptr);
    };
    Option_type defect = e.settings.options[kOptOsc2AnalogDefectLevel];
    defect.int_value = 200;
    const bool rebuild_before = e.preset_store.osc2_analog_rebuild;
    send(kOptOsc2AnalogDefectLevel, new Option_type(defect));
    EXPECT_EQ(e.settings.options[kOptOsc2AnalogDefectLevel].int_value, 200);
    EXPECT_FLOAT_EQ(e.preset_store.osc2_analog_level, 2.0f);
    EXPECT_TRUE(e.preset_store.osc2_analog_rebuild || rebuild_before);

    // Toggling the panel mask re-masks the panels at once.
    delete_all_command_posts(*e.poster.posts);
    Option_type mask = e.settings.options[kOptMaskUnusedPanels];
    mask.on = !mask.on;
    send(kOptMaskUnusedPanels, new Option_type(mask));
    EXPECT_EQ(e.settings.options[kOptMaskUnusedPanels].on, mask.on);
    EXPECT_FALSE(h->engine_posts(cmd::ZoneState).empty());
    delete_all_command_posts(*e.poster.posts);

    // Slots outside the table write nothing; the copy is still freed (ASan sees a leak otherwise).
    const Option_type last = e.settings.options[kOptionSlotCount - 1];
    for (int slot : {-1, kOptionSlotCount, 100000})
    {
        Option_type* stray = new Option_type(defect);
        stray->int_value = 7;
        send(slot, stray);
    }
    EXPECT_EQ(std::memcmp(&e.settings.options[kOptionSlotCount - 1], &last, sizeof last), 0);
    send(kOptOsc2AnalogDefectLevel, nullptr);
    EXPECT_EQ(e.settings.options[kOptOsc2AnalogDefectLevel].int_value, 200);
}
} // namespace

namespace
{
// An option edit that never reaches the engine (the editor closing with it still queued) frees
// the record copy with its record.
TEST(OptionRecordOwnership, AnUnexecutedOptionEditFreesItsCopy)
{
    auto* post = new COMMAND_POST;
    post->code = cmd::SetOption;
    post->object = new Option_type();
    zendra_test::AllocationCounter counter;
    delete_command_post(post);
    EXPECT_EQ(counter.frees(), 2); // the record and its copy
}
} // namespace
