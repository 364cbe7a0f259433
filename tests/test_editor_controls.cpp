// The destination boxes, the mode selectors, the section switches and the zones driven through
// their mouse handlers in the window, over a real processor's host parameters: the records they
// post, the host gestures they make and the menus they open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/command_codes.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/ZONE.h"
#include "tests/support/ControlWindow.h"

namespace
{
using namespace zendra_test;
using EditorControls = ControlWindowTest;
using Posts = std::vector<Post>;

// Slot 0-5 of the six boxes: 21, 22, 23 (the shown LFO's sends), 47, 48, 49 (the envelope's).
TEST_F(EditorControls, DestinationPressesPostDragsClearsAndMenuChoices)
{
    struct Case
    {
        const char* what;
        int slot;
        juce::ModifierKeys mods;
        int menu_answer; // -1: no menu may open
        Posts expected;
    };
    const Case cases[] = {
        {"left on 21 starts the LFO send drag", 0, kLeft, -1, {{cmd::LfoSendDrag, 21, 0, 1}}},
        {"left on 49 starts the envelope send drag", 5, kLeft, -1, {{cmd::EnvelopeSendDrag, 49, 5, 1}}},
        {"shift+left on 48 clears, no drag", 4, kShiftLeft, -1, {{cmd::ChooseDestination, 4, 0}}},
        {"right on 22, CUTOFF chosen", 1, kRight, 76, {{cmd::ChooseDestination, 1, 75}}},
        {"ctrl+left on 47, MASTER LEVEL chosen", 3, kCtrlLeft, 91, {{cmd::ChooseDestination, 3, 90}}},
        {"right on 23, NA chosen", 2, kRight, 1, {{cmd::ChooseDestination, 2, 0}}},
        {"right on 22, dismissed", 1, kRight, 0, {}},
        {"ctrl+left on 48, dismissed", 4, kCtrlLeft, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DESTINATION& box = *window->destination_box[c.slot];
        box.mouseDown(mouse_at(box, 10, 5, c.mods));
        ASSERT_EQ(seams.pending.size(), c.menu_answer >= 0 ? 1u : 0u);
        // The choice is posted only once the menu answers.
        if (c.menu_answer >= 0)
        {
            EXPECT_TRUE(take_posts(box).empty());
            seams.answer(c.menu_answer);
        }
        EXPECT_EQ(take_posts(box), c.expected);

        box.mouseUp(mouse_at(box, 10, 5, c.mods));
        EXPECT_EQ(take_posts(box), (Posts{{cmd::LfoSendDrag, box.box}, {cmd::EnvelopeSendDrag, box.box}}));
    }
}

TEST_F(EditorControls, DestinationMenuAnsweredAfterItsBoxIsGonePostsNothing)
{
    DESTINATION& box = *window->destination_box[0];
    box.mouseDown(mouse_at(box, 10, 5, kRight));
    window.reset();
    seams.answer(76); // must not touch the deleted box
    SUCCEED();
}

// Every destination but "REVERB COLOR" appears once, with id = destination + 1 and its name; the
// submenus are greyed by the shown LFO (LFO boxes) or envelope (envelope boxes).
TEST_F(EditorControls, DestinationMenuTreeAndItsGreying)
{
    const auto flatten = [](const std::vector<Menu_Entry>& top)
    {
        std::vector<Menu_Entry> items;
        for (const Menu_Entry& e : top)
            if (e.items.empty())
                items.push_back(e);
            else
                items.insert(items.end(), e.items.begin(), e.items.end());
        return items;
    };
    const auto enabled = [](const std::vector<Menu_Entry>& top)
    {
        std::string s;
        for (const Menu_Entry& e : top)
            if (!e.items.empty()) s += e.text + (e.enabled ? "+ " : "- ");
        return s;
    };

    const std::vector<Menu_Entry> lfo_top = entries(DESTINATION::destination_menu(true, 0));
    const std::vector<Menu_Entry> items = flatten(lfo_top);
    ASSERT_EQ(items.size(), 90u);
    int expected_destination = 0;
    for (const Menu_Entry& item : items)
    {
        if (expected_destination == 86) ++expected_destination;
        EXPECT_EQ(item.id, expected_destination + 1);
        EXPECT_EQ(item.text, DESTINATION::destination_name(expected_destination));
        EXPECT_TRUE(item.enabled);
        ++expected_destination;
    }
    EXPECT_EQ(lfo_top[0].text, "NA");
    EXPECT_EQ(lfo_top[1].text, "LFO SPEEDER");

    const std::string lfo_menu[] = {
        "LFO B+ LFO C+ LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A+ AHDSR B+ AHDSR C+ "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B- LFO C+ LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B+ AHDSR C+ "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B- LFO C- LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B- AHDSR C+ "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B- LFO C- LFO D- LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B- AHDSR C- "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B- LFO C- LFO D- LFO E- OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B- AHDSR C- "
        "MULTI FX+ DELAY+ REVERB+ ",
    };
    const std::string envelope_menu[] = {
        "LFO B+ LFO C+ LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B+ AHDSR C+ "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B+ LFO C+ LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B- AHDSR C+ "
        "MULTI FX+ DELAY+ REVERB+ ",
        "LFO B- LFO C+ LFO D+ LFO E+ OSCILLATOR 1+ DRAWING+ OSCILLATOR 2+ OSCILLATOR 3+ AHDSR A- AHDSR B- AHDSR C- "
        "MULTI FX+ DELAY+ REVERB+ ",
    };
    // Through the boxes, so the menu each box opens reads its own shown LFO or envelope.
    // An LFO box (1) does not read the shown envelope, an envelope box (4) not the shown LFO.
    const struct
    {
        int box;
        bool lfo;
        int count;
        const std::string* menus;
    } sides[] = {{1, true, 5, lfo_menu}, {4, false, 3, envelope_menu}};
    for (const auto& side : sides)
        for (int k = 0; k < side.count; ++k)
        {
            DESTINATION& box = *window->destination_box[side.box];
            box.shown_lfo = side.lfo ? k : 4;
            box.shown_envelope = side.lfo ? 2 : k;
            box.mouseDown(mouse_at(box, 5, 5, kRight));
            ASSERT_EQ(seams.menus.size(), 1u);
            EXPECT_EQ(enabled(entries(seams.menus.back())), side.menus[k])
                << (side.lfo ? "shown LFO " : "shown envelope ") << k;
            EXPECT_EQ(flatten(entries(seams.menus.back())).size(), 90u);
            seams.answer(0);
            seams.menus.clear();
        }
}

// Hovering underlines the name: the hovered box differs from the plain one only in rows below
// the top of the text, along most of the name's width.
TEST_F(EditorControls, DestinationHoverUnderlinesTheName)
{
    DESTINATION& box = *window->destination_box[0];
    box.destination = 75;
    box.active = true;
    const auto shot = [&box] { return box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f); };
    const juce::Image plain = shot();
    box.mouseEnter(mouse_at(box, 3, 3, kNoButton));
    ASSERT_TRUE(box.hover);
    const juce::Image hovered = shot();
    int changed = 0, lowest = plain.getHeight(), left = plain.getWidth(), right = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            if (plain.getPixelAt(x, y) != hovered.getPixelAt(x, y))
            {
                ++changed;
                lowest = std::min(lowest, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(changed, 20);
    EXPECT_GE(lowest, 10); // the text spans rows 3..11
    EXPECT_GT(right - left, 25);
    box.mouseExit(mouse_at(box, 3, 3, kNoButton));
    const juce::Image again = shot();
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            ASSERT_EQ(plain.getPixelAt(x, y), again.getPixelAt(x, y));
}

// Item k of an n-word list posts the middle of its band; the list sets no host parameter.
TEST_F(EditorControls, SelectorWordListPostsTheMiddleOfTheChosenItem)
{
    struct Case
    {
        int control;
        int item;
        float value;
        const char* first_word;
        int words;
    };
    const Case cases[] = {
        {12, 4, 3.0f / 18.0f + 1.0f / 36.0f, "SAW", 18},
        {7, 2, 0.375f, "SYNC BI.", 4},
        {17, 1, 1.0f / 88.0f, "VOICE KEY", 44},
        {28, 9, 8.0f / 9.0f + 1.0f / 18.0f, "NONE", 9},
        {29, 10, 0.95f, "LOCKED", 10},
        {45, 5, 0.9f, "VELOCITY", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control);
        OC_SEL& sel = *window->oc_selector[c.control];
        Param_Log log(control_params::parameter_of(sel.record));
        sel.mouseDown(mouse_at(sel, 5, 5, kRight));
        ASSERT_EQ(seams.menus.size(), 1u);
        const std::vector<Menu_Entry> items = entries(seams.menus.back());
        ASSERT_EQ(static_cast<int>(items.size()), c.words);
        EXPECT_EQ(items[0].text, c.first_word);
        EXPECT_EQ(items.back().id, c.words);
        seams.answer(c.item);
        EXPECT_EQ(take_posts(sel), (Posts{{cmd::SetControl, c.control, c.control, 0, c.value}}));
        EXPECT_EQ(log.kinds(), "");
        EXPECT_EQ(sel.pressed, -1);
        seams.menus.clear();
    }

    // Dismissed: nothing. A fine-tune selector has no list.
    OC_SEL& shape = *window->oc_selector[10];
    shape.mouseDown(mouse_at(shape, 5, 5, kCtrlLeft));
    seams.answer(0);
    EXPECT_TRUE(take_posts(shape).empty());
    OC_SEL& fine = *window->oc_selector[34];
    fine.mouseDown(mouse_at(fine, 5, 5, kRight));
    EXPECT_TRUE(seams.pending.empty());
    EXPECT_TRUE(take_posts(fine).empty());
}

// v = press value + dy / D, limited to 0..1; each step posts 581 and sets the host parameter
// inside one gesture; the selector's own value waits for the engine's echo.
TEST_F(EditorControls, SelectorDragScalesByGroupInsideOneGesture)
{
    struct Case
    {
        const char* what;
        int control;
        float start;
        int dy;
        float expected;
    };
    const Case cases[] = {
        {"OSC 2 fine 36 px up", 34, 0.5f, -36, 0.6f},    {"rate 880 px down", 15, 0.0f, 880, 1.0f},
        {"rate past the end", 16, 0.5f, 2000, 1.0f},     {"shape 90 px down", 11, 0.25f, 90, 0.5f},
        {"frame effect 45 px up", 28, 0.5f, -45, 0.25f}, {"draw mode 20 px down", 29, 0.1f, 20, 0.2f},
        {"time mode below 0", 44, 0.3f, -100, 0.0f},     {"mode, no host parameter", 6, 0.0f, 40, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OC_SEL& sel = *window->oc_selector[c.control];
        ASSERT_EQ(sel.record == nullptr, c.control >= 5 && c.control <= 9 || c.control == 29 || c.control >= 44);
        sel.value = c.start;
        Param_Log log(control_params::parameter_of(sel.record));
        sel.mouseDown(mouse_at(sel, 10, 100, kLeft));
        sel.mouseDrag(mouse_at(sel, 10, 100.0f + static_cast<float>(c.dy) / 2.0f, kLeft));
        sel.mouseDrag(mouse_at(sel, 10, 100.0f + static_cast<float>(c.dy), kLeft));
        sel.mouseUp(mouse_at(sel, 10, 100.0f + static_cast<float>(c.dy), kLeft));
        const Posts posts = take_posts(sel);
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[1], (Post{cmd::SetControl, c.control, c.control, 0, c.expected}));
        EXPECT_FLOAT_EQ(sel.value, c.start);
        EXPECT_EQ(sel.pressed, -1);
        if (sel.record == nullptr) continue;
        EXPECT_EQ(log.kinds(), "bvvve");
        EXPECT_NEAR(log.events[1].value, c.start, 1e-6f);
        EXPECT_NEAR(log.last_value(), c.expected, 1e-6f);
        EXPECT_FALSE(sel.record->in_gesture);
    }
}

// Both buttons at once: the gesture the left button began ends at once, the list opens, and a
// drag or release afterwards changes nothing.
TEST_F(EditorControls, SelectorPressWithBothButtonsLeavesNoGestureOpen)
{
    OC_SEL& sel = *window->oc_selector[12];
    sel.value = 0.3f;
    Param_Log log(control_params::parameter_of(sel.record));
    sel.mouseDown(mouse_at(sel, 10, 10, kBothButtons));
    EXPECT_EQ(log.kinds(), "bve");
    EXPECT_FALSE(sel.record->in_gesture);
    EXPECT_EQ(sel.pressed, -1);
    EXPECT_EQ(seams.pending.size(), 1u);
    sel.mouseDrag(mouse_at(sel, 10, 60, kBothButtons));
    sel.mouseUp(mouse_at(sel, 10, 60, kBothButtons));
    EXPECT_EQ(log.kinds(), "bve");
    EXPECT_TRUE(take_posts(sel).empty());
}

// Armed targets report the pointer: 587 on every tick inside, one 588 after it leaves; an
// unarmed target ignores it.
TEST_F(EditorControls, DropTargetsReportThePointerWhileArmed)
{
    struct Target
    {
        const char* what;
        juce::Component* c;
        POST_COMMAND* poster;
        bool* armed;
        std::function<void()> tick;
        int control;
    };
    OC_SEL& sel = *window->oc_selector[28];
    FRAME_NUMBER& number = *window->frame_number;
    const Target targets[] = {
        {"selector 28", &sel, &sel, &sel.blinking, [&] { sel.timerCallback(); }, 28},
        {"frame number", &number, &number, &number.blinking_mark, [&] { number.timerCallback(); }, 27},
    };
    drain_all();
    for (const Target& t : targets)
    {
        SCOPED_TRACE(t.what);
        seams.point_at(*t.c, 2, 2);
        *t.armed = false;
        t.tick();
        EXPECT_TRUE(take_posts(*t.poster).empty());

        *t.armed = true;
        for (int i = 0; i < 5; ++i)
            t.tick();
        EXPECT_EQ(take_posts(*t.poster), Posts(5, Post{cmd::DragEnterControl, t.control, t.control}));
        // Left and top edges are inside, right and bottom outside.
        seams.point_at(*t.c, 0, 0);
        t.tick();
        EXPECT_EQ(take_posts(*t.poster).size(), 1u);
        seams.point_at(*t.c, t.c->getWidth(), 3);
        t.tick();
        t.tick();
        EXPECT_EQ(take_posts(*t.poster), (Posts{{cmd::DragLeaveControl, t.control, t.control}}));
        seams.point_at(*t.c, 3, t.c->getHeight());
        t.tick();
        EXPECT_TRUE(take_posts(*t.poster).empty());
        *t.armed = false;
    }
}

// Any press on a switch asks for its zone (the tube switch too, which never draws); any press on
// a zone posts 653.
TEST_F(EditorControls, SwitchesAndZonesPostOnAnyPress)
{
    for (int z : {1, 3, 4, 6, 7, 8, 9, 10, 11})
        for (const juce::ModifierKeys& mods : {kLeft, kRight, kShiftLeft, kCtrlLeft})
        {
            ON_OFF& sw = *window->zone_switch[z];
            sw.mouseDown(mouse_at(sw, 2, 2, mods));
            EXPECT_EQ(take_posts(sw), (Posts{{cmd::ZoneSwitch, z, z}})) << "zone " << z;
        }
    for (int z = 0; z < 14; ++z)
    {
        ZONE& zone = *window->zone_component[z];
        zone.mouseDown(mouse_at(zone, 2, 2, z % 2 == 0 ? kLeft : kRight));
        EXPECT_EQ(take_posts(zone), (Posts{{cmd::ZoneClick}})) << "zone " << z;
    }
}
} // namespace
