// The selector lights driven through their mouse handlers and their 10 ms poll in the window,
// over a real processor's host parameters: selection posts, parameter edits, the light menu, the
// light drags, drop-target reports, and the selected mark kept apart from the drop-target mark.
#include <gtest/gtest.h>

#include <vector>

#include "engine/command_codes.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "tests/support/ControlWindow.h"

namespace
{
using namespace zendra_test;
using EditorLights = ControlWindowTest;
using Posts = std::vector<Post>;

TEST_F(EditorLights, PressesSelectOrSetTheirParameter)
{
    struct Case
    {
        int light;
        bool selected;
        Posts posts;
        int host_param; // -1: no parameter edit
        float value;
    };
    const Case cases[] = {
        {0, false, {{cmd::PressLfoLight, 0, 0}, {cmd::ShowLfo, 0, 0}}, -1, 0},
        {3, false, {{cmd::PressLfoLight, 3, 0}, {cmd::ShowLfo, 0, 3}}, -1, 0},
        {6, false, {{cmd::PressEnvelopeLight, 1, 0}, {cmd::ShowEnvelope, 0, 1}}, -1, 0},
        {8, false, {}, 53, 0.0f},
        {10, false, {}, 53, 0.5f},
        {12, false, {}, 53, 1.0f},
        {14, false, {}, 58, 0.25f},
        {16, false, {}, 58, 0.75f},
        {19, false, {}, 91, 0.5f},
        {20, false, {}, 91, 1.0f},
        {21, true, {{cmd::LegatoLight}}, 109, 0.0f},
        {21, false, {{cmd::LegatoLight}}, 109, 1.0f},
        {22, true, {{cmd::MonoLight}}, 108, 0.0f},
        {22, false, {{cmd::MonoLight}}, 108, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.light);
        OC_LFO_LIGHT& light = *window->light_component[c.light];
        light.selected = c.selected;
        Param_Log log(c.host_param >= 0 ? param(c.host_param) : nullptr);
        light.mouseDown(mouse_at(light, 8, 8, kLeft));
        EXPECT_EQ(take_posts(light), c.posts);
        EXPECT_TRUE(seams.pending.empty());
        if (c.host_param < 0) continue;
        EXPECT_EQ(log.kinds(), "bve");
        EXPECT_FLOAT_EQ(log.last_value(), c.value);
        EXPECT_FALSE(light.param->in_gesture);
    }
}

// LEGATO and MONO toggle from the selected mark the engine reported, never from the drop-target
// mark a drag leaves; an unselected light that is armed as a target still switches on.
TEST_F(EditorLights, LegatoTogglesFromItsSelectedMarkNotFromTheDropTargetMark)
{
    OC_LFO_LIGHT& legato = *window->light_component[21];
    Param_Log log(param(109));
    legato.marked = true;
    legato.selected = false;
    legato.mouseDown(mouse_at(legato, 8, 8, kLeft));
    EXPECT_FLOAT_EQ(log.last_value(), 1.0f);

    legato.marked = false;
    legato.show_selected(true, 1.0f);
    EXPECT_FLOAT_EQ(legato.level, 1.0f);
    legato.mouseDown(mouse_at(legato, 8, 8, kLeft));
    EXPECT_FLOAT_EQ(log.last_value(), 0.0f);
}

// A selected light is no drop target: it draws no dot and its poll ignores the pointer. A marked
// one draws the dot, pink for the light drags (8, 9), green for the send drags (0, 1).
TEST_F(EditorLights, SelectedMarkDrawsNoDotAndTakesNoDrop)
{
    OC_LFO_LIGHT& light = *window->light_component[10];
    light.level = 0.0f;
    const auto centre = [&light]
    { return light.createComponentSnapshot(light.getLocalBounds(), true, 1.0f).getPixelAt(7, 7); };
    const juce::Colour plain = centre();
    light.show_selected(true, 0.0f);
    EXPECT_EQ(centre(), plain);
    drain_all();
    seams.point_at(light, 8, 8);
    light.drag_kind = 0;
    light.timerCallback();
    EXPECT_TRUE(take_posts(light).empty());

    struct Kind
    {
        int kind;
        juce::Colour dot;
    };
    for (const Kind& k : {Kind{8, juce::Colour(0xffffc0cb)}, Kind{9, juce::Colour(0xffffc0cb)},
                          Kind{0, juce::Colour(0xff87ec80)}, Kind{1, juce::Colour(0xff87ec80)}})
    {
        SCOPED_TRACE(k.kind);
        light.marked = true;
        light.drag_kind = k.kind;
        light.blink_phase = 0.3f; // brightest
        // At its brightest the dot lies over the light at opacity (2 x 0.5 - 0.5) x 0.22 + 0.15.
        const juce::Colour expected = plain.interpolatedWith(k.dot, 0.26f);
        const juce::Colour c = centre();
        EXPECT_NEAR(c.getRed(), expected.getRed(), 3);
        EXPECT_NEAR(c.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR(c.getBlue(), expected.getBlue(), 3);
    }
}

// Right-click (or Ctrl+left) on an LFO light selects it first, then opens the light menu; the
// envelope lights have no menu.
TEST_F(EditorLights, LfoLightMenuCleansUpOrReorders)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int answer;
        Posts after_menu;
    };
    const Case cases[] = {
        {kRight, 1001, {{cmd::CleanUpSends, 0, 1000}}},
        {kCtrlLeft, 1002, {{cmd::CleanUpAndReorderSends, 0, 1001}}},
        {kRight, 0, {}},
    };
    OC_LFO_LIGHT& light = *window->light_component[2];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        light.mouseDown(mouse_at(light, 8, 8, c.mods));
        EXPECT_EQ(take_posts(light), (Posts{{cmd::PressLfoLight, 2, 0}, {cmd::ShowLfo, 0, 2}}));
        ASSERT_EQ(seams.menus.size(), 1u);
        const std::vector<Menu_Entry> items = entries(seams.menus.back());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, 1001);
        EXPECT_EQ(items[0].text, "Unusued Destinations Clean Up");
        EXPECT_EQ(items[1].id, 1002);
        EXPECT_EQ(items[1].text, "ReOrder");
        seams.answer(c.answer);
        EXPECT_EQ(take_posts(light), c.after_menu);
        seams.menus.clear();
    }
    OC_LFO_LIGHT& envelope = *window->light_component[5];
    envelope.mouseDown(mouse_at(envelope, 8, 8, kRight));
    EXPECT_TRUE(seams.pending.empty());
}

TEST_F(EditorLights, DraggingALightPostsEveryStepAndTheReleaseExchanges)
{
    struct Case
    {
        int light;
        Post drag;
        Posts release;
    };
    const Case cases[] = {
        {2, {cmd::DragLfoLight, 2, 2}, {{cmd::ExchangeLfos}}},
        {7, {cmd::DragEnvelopeLight, 2, 2}, {{cmd::ExchangeEnvelopes}}},
        {10, {}, {}},
        {21, {}, {}},
    };
    drain_all();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.light);
        OC_LFO_LIGHT& light = *window->light_component[c.light];
        for (int step = 1; step <= 3; ++step)
            light.mouseDrag(mouse_at(light, 8.0f + static_cast<float>(step * 20), 8, kLeft));
        light.mouseDrag(mouse_at(light, 80, 8, kRight)); // only the left button drags a light
        EXPECT_EQ(take_posts(light), c.drag.code == 0 ? Posts{} : Posts(3, c.drag));
        light.mouseUp(mouse_at(light, 80, 8, kLeft));
        EXPECT_EQ(take_posts(light), c.release);
    }
}

// While marked, the poll reports the pointer by drag kind: light drags name the target light,
// send drags over a selector light show its LFO or envelope, and over a waveform or filter light
// bind to its control (587) until the pointer leaves (one 588).
TEST_F(EditorLights, MarkedLightsReportThePointerByDragKind)
{
    struct Case
    {
        int light;
        int kind;
        Post inside; // code 0: nothing
        bool leave_post;
    };
    const Case cases[] = {
        {1, 8, {cmd::LfoLightDragTarget, 1, 1}, false},
        {6, 9, {cmd::EnvelopeLightDragTarget, 1, 1}, false},
        {3, 0, {cmd::ShowLfo, 0, 3}, false},
        {6, 1, {cmd::ShowEnvelope, 0, 1}, false},
        {9, 0, {cmd::DragEnterControl, 35, 35}, true},
        {15, 1, {cmd::DragEnterControl, 39, 39}, true},
        {19, 0, {cmd::DragEnterControl, 50, 50}, true},
        {1, 9, {}, false},  // an envelope light drag over an LFO light
        {6, 8, {}, false},  // and the reverse
        {10, 8, {}, false}, // light drags pass the other lights by
        {21, 0, {}, false},
        {4, -1, {}, false},
    };
    drain_all();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light " << c.light << " kind " << c.kind);
        OC_LFO_LIGHT& light = *window->light_component[c.light];
        light.drag_kind = c.kind;
        seams.point_at(light, 4, 4);
        light.marked = false;
        light.timerCallback();
        EXPECT_TRUE(take_posts(light).empty());

        light.marked = true;
        light.timerCallback();
        light.timerCallback();
        EXPECT_EQ(take_posts(light), c.inside.code == 0 ? Posts{} : Posts(2, c.inside));
        seams.point_at(light, 16, 4);
        light.timerCallback();
        light.timerCallback();
        const Posts leave = take_posts(light);
        if (c.leave_post)
            EXPECT_EQ(leave, (Posts{{cmd::DragLeaveControl, c.inside.index, c.inside.index}}));
        else
            EXPECT_TRUE(leave.empty());
        light.marked = false;
    }
}
} // namespace
