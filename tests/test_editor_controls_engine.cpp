// The modulation controls' posts carried by the real editor's pump through the processor's ring
// into the engine, with blocks rendered: what the engine holds afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Gyrex_FX_ZS2.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/OpenEditor.h"
#include "tests/support/ProcessorHarness.h"

namespace
{
using namespace zendra_test;

class EditorControlsToEngine : public EditorEngineTest
{
protected:
    void SetUp() override
    {
        editor = open_editor_with_state(h.processor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->engine_state_sent());
        exchange();
    }
    // One editor pass (the controls' records into the ring), one block, and the pass that takes
    // the engine's answers.
    void exchange()
    {
        editor->timerCallback();
        h.run(128);
        editor->timerCallback();
    }
};

TEST_F(EditorControlsToEngine, SwitchLightsAndMenusReachTheEngine)
{
    const uint8_t delay_on = e.tables.zone_on[10];
    ON_OFF& delay = *window().zone_switch[10];
    delay.mouseDown(mouse_at(delay, 3, 3, kRight));
    exchange();
    EXPECT_EQ(e.tables.zone_on[10], delay_on ? 0 : 1);

    OC_LFO_LIGHT& envelope_b = *window().light_component[6];
    envelope_b.mouseDown(mouse_at(envelope_b, 8, 8, kLeft));
    envelope_b.mouseUp(mouse_at(envelope_b, 8, 8, kLeft));
    exchange();
    EXPECT_EQ(e.command_core.shown_envelope, 1);

    // LFO A's second send to CUTOFF by its menu, envelope B's first cleared by Shift-click.
    DESTINATION& lfo_send = *window().destination_box[1];
    lfo_send.mouseDown(mouse_at(lfo_send, 5, 5, kRight));
    seams.answer(76);
    lfo_send.mouseUp(mouse_at(lfo_send, 5, 5, kRight));
    e.tables.envelope_send_destination[1][0] = 75;
    DESTINATION& envelope_send = *window().destination_box[3];
    envelope_send.mouseDown(mouse_at(envelope_send, 5, 5, kShiftLeft));
    envelope_send.mouseUp(mouse_at(envelope_send, 5, 5, kShiftLeft));
    exchange();
    EXPECT_EQ(e.tables.lfo_send_destination[0][1], 75);
    EXPECT_EQ(e.tables.envelope_send_destination[1][0], 0);
}

// A word from the list and a drag both land in the engine's control values.
TEST_F(EditorControlsToEngine, SelectorChoicesReachTheEngine)
{
    OC_SEL& shape = *window().oc_selector[12];
    shape.mouseDown(mouse_at(shape, 5, 5, kRight));
    seams.answer(4); // SINE
    exchange();
    EXPECT_NEAR(e.host_mirror.control_value[12], 3.0f / 18.0f + 1.0f / 36.0f, 1e-6f);

    // OSC 2 fine from 0 cents, 36 px up: +10 cents, 0.6 of the range.
    OC_SEL& fine = *window().oc_selector[34];
    fine.value = e.host_mirror.control_value[34];
    ASSERT_FLOAT_EQ(fine.value, 0.5f);
    fine.mouseDown(mouse_at(fine, 10, 50, kLeft));
    fine.mouseDrag(mouse_at(fine, 10, 14, kLeft));
    fine.mouseUp(mouse_at(fine, 10, 14, kLeft));
    exchange();
    EXPECT_NEAR(e.host_mirror.control_value[34], 0.6f, 1e-5f);
}
} // namespace
