// The editor window as built: its size, pages, the shown LFO's and envelope's controls, every
// child at its place from the layout tables, the overlays beside their controls and the shared
// name tables.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/ProgressBarThread.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/Input_Value.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MASTER_LIGHT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/TQ_Button.h"
#include "gui/components/Tube_Animation.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/ZONE.h"
#include "gui/layout_tables.h"

namespace
{
// Builds a bare window on empty parameter slots and reads back what its constructor made: sizes,
// visibility, stacking, shared tables. Most places are compared with the layout tables, and a few
// with plain numbers so that a wrong table entry shows as well. The visibility test sets the shown
// LFO and envelope and calls the two update methods itself, as no timer runs here. The last test
// destroys the window to check that a running worker is stopped.
class EditorWindow : public ::testing::Test
{
protected:
    // Members are built in order and destroyed in reverse, so JUCE is up before the window exists
    // and stays up until it is gone.
    juce::ScopedJuceInitialiser_GUI gui_init;
    // 110 null entries are enough, because these tests never move a parameter. The vector must
    // stay above the window, which is given its address.
    std::vector<VARN_HOST_PARAM*> params = std::vector<VARN_HOST_PARAM*>(110, nullptr);
    std::unique_ptr<Zendra_Synth_GUI> window = std::make_unique<Zendra_Synth_GUI>(&params);

    juce::Rectangle<int> rect(const layout::Rect& r) { return {r.x, r.y, r.w, r.h}; }
    // The child index is the drawing order: a higher number lies further in front.
    int stacking(const juce::Component* c) { return window->getIndexOfChildComponent(c); }
};

TEST_F(EditorWindow, OpensOnTheFramePageWithLfoAAndEnvelopeAShown)
{
    EXPECT_EQ(window->getWidth(), 850);
    EXPECT_EQ(window->getHeight(), 558);
    struct Case
    {
        const char* what;
        juce::Component* c;
        bool visible;
    };
    // Only the frame page is open at the start. The other pages exist from the beginning and are
    // merely hidden.
    const Case cases[] = {
        {"frame page", window->main_screen, true},         {"envelope page", window->env_screen, false},
        {"option page", window->option_screen, false},     {"MIDI-learn page", window->midi_screen, false},
        {"preset page", window->preset_screen, false},     {"text button", window->text_button, false},
        {"LFO visualizer", window->lfo_visualizer, false}, {"small preview", window->small_preview, false},
    };
    for (const Case& c : cases)
    {
        // Stops before the pointer is used, so a child that was never built is reported by name
        // instead of crashing.
        ASSERT_NE(c.c, nullptr) << c.what;
        EXPECT_EQ(c.c->isVisible(), c.visible) << c.what;
    }
    EXPECT_FALSE(window->value_entry->isVisible());
    // Overlays start hidden too, for the knobs here and for the other controls below.
    for (auto& overlay : window->knob_overlay)
        EXPECT_FALSE(overlay->isVisible());
    for (auto& overlay : window->oc_overlay)
        EXPECT_FALSE(overlay->isVisible());
}

// Which send knobs, stage knobs and selectors show for a shown LFO n and envelope e.
TEST_F(EditorWindow, OnlyTheShownLfosAndEnvelopesControlsAreVisible)
{
    // LFO 7 and envelope -1 match no group, so all the controls of that kind must be hidden. The
    // loops also revisit earlier values, which shows that hidden controls come back.
    for (int n : {0, 4, 7})
        for (int e : {0, 2, -1})
        {
            // Both numbers are set first, because the two methods take no arguments and work from
            // these fields.
            window->shown_lfo = n;
            window->shown_envelope = e;
            window->LFO_Set_Visible_Or_Invisible();
            window->ADHSR_Set_Visible_Or_Invisible();
            // Three send knobs per LFO: for LFO 4 these are knobs 12, 13 and 14.
            for (int k = 0; k <= 14; ++k)
                EXPECT_EQ(window->knob_component[k]->isVisible(), k / 3 == n) << "lfo " << n << " knob " << k;
            // Here the controls of one LFO lie five apart instead of side by side: LFO 4 owns 9,
            // 14 and 19.
            for (int c = 5; c <= 19; ++c)
                EXPECT_EQ(window->oc_component[c]->isVisible(), (c - 5) % 5 == n) << "lfo " << n << " control " << c;
            // Six stage knobs per envelope: envelope 2 owns 50 to 55.
            for (int k = 38; k <= 55; ++k)
                EXPECT_EQ(window->knob_component[k]->isVisible(), (k - 38) / 6 == e) << "env " << e << " knob " << k;
            // Three knobs per envelope in a second block: envelope 2 owns 21 to 23.
            for (int k = 15; k <= 23; ++k)
                EXPECT_EQ(window->knob_component[k]->isVisible(), (k - 15) / 3 == e) << "env " << e << " knob " << k;
            for (int c = 44; c <= 46; ++c)
                EXPECT_EQ(window->oc_component[c]->isVisible(), c - 44 == e) << "env " << e << " control " << c;
            // Knob 24 comes right after that block but belongs to no envelope, so a loop running
            // one too far would hide it.
            EXPECT_TRUE(window->knob_component[24]->isVisible());
        }
}

TEST_F(EditorWindow, EveryChildStandsWhereTheLayoutTablesPutIt)
{
    // Zone 0 is checked against fixed numbers and left out of the table loop below. It starts at x
    // 100, and 100 + 750 reaches the window's right edge at 850.
    EXPECT_EQ(window->zone_component[0]->getBounds(), juce::Rectangle<int>(100, 0, 750, 135));
    for (int z = 1; z < layout::kZoneCount; ++z)
        EXPECT_EQ(window->zone_component[z]->getBounds(), rect(layout::zones[z].bounds)) << "zone " << z;
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        // Holds both ways: a switch exists exactly where the table says so, and its pointer is
        // null elsewhere, which is why the next step tests it first.
        ASSERT_EQ(window->zone_switch[z] != nullptr, layout::zones[z].has_switch) << "zone " << z;
        if (window->zone_switch[z] != nullptr)
            EXPECT_EQ(window->zone_switch[z]->getBounds(), rect(layout::zones[z].switch_bounds)) << "switch " << z;
    }
    for (int k = 0; k < layout::kKnobCount; ++k)
    {
        EXPECT_EQ(window->knob_component[k]->getBounds(), rect(layout::knob_place(k))) << "knob " << k;
        // Zones lie under every control.
        EXPECT_GT(stacking(window->knob_component[k]), stacking(window->zone_component[layout::knobs[k].zone]));
    }
    // Fixed numbers guard against the table and the window being wrong together. The shared x
    // entry for this knob stays 0 although the knob stands at 567, so that entry does not tell
    // where the knob is.
    EXPECT_EQ(window->knob_component[7]->getBounds(), juce::Rectangle<int>(567, 62, 32, 32));
    EXPECT_EQ(window->exchange->knob_x[7], 0);
    // Lights and selectors are found by the number stored in each row, not by the row's position,
    // so the rows can be sorted freely.
    for (const layout::Light_Layout& light : layout::lights)
        EXPECT_EQ(window->light_component[light.index]->getBounds(), rect(light.bounds)) << "light " << light.index;
    for (const layout::Selector_Layout& s : layout::selectors)
        EXPECT_EQ(window->oc_selector[s.control]->getBounds(), rect(s.bounds)) << "selector " << s.control;
    // Destinations do go by position: the slot is the row, and the box number is a separate value
    // read from it.
    for (int slot = 0; slot < layout::kDestinationCount; ++slot)
    {
        EXPECT_EQ(window->destination_box[slot]->box, layout::destinations[slot].box);
        EXPECT_EQ(window->destination_box[slot]->getBounds(), rect(layout::destinations[slot].bounds));
    }
    // The order has to match the layout's list of children, as the two are paired by position. If
    // that list grows without a new entry here, the missing pointer is null and the loop below
    // would use it.
    const juce::Component* further[layout::kChildCount] = {
        window->tube_display,      window->frame_number,      window->lfo_screen,        window->info_bar,
        window->main_screen,       window->page_selector,     window->master_light[0],   window->master_light[1],
        window->preset_chooser,    window->text_button,       window->arrow_pad,         window->lfo_visualizer,
        window->value_entry,       window->env_screen,        window->option_screen,     window->midi_screen,
        window->preset_screen,     window->overlay_button[0], window->overlay_button[1], window->overlay_button[2],
        window->overlay_button[3], window->overlay_button[4], window->hold_button,       window->lfo_animation,
        window->small_preview,
    };
    for (int c = 0; c < layout::kChildCount; ++c)
        EXPECT_EQ(further[c]->getBounds(), rect(layout::children[c].bounds)) << layout::children[c].what;
}

TEST_F(EditorWindow, OverlaysSitBesideTheirControlsBySideCode)
{
    struct Case
    {
        const char* what;
        LFO_Graphic_Visualizer* overlay;
        int x, y;
    };
    // The first row in numbers: knob 7 starts at (567, 62) and is 32 wide, so its right edge is at
    // 599. The overlay stands 2 further right and 1 lower, at (601, 63). The rows cover all four
    // sides and three kinds of neighbour: knob, selector and light.
    const Case cases[] = {
        {"knob 7, right of knob 1's place", window->knob_overlay[7].get(), 601, 63},
        {"knob 38, below", window->knob_overlay[38].get(), 39, 425},
        {"knob 27, above", window->knob_overlay[27].get(), 134, 136},
        {"knob 25, left", window->knob_overlay[25].get(), 44, 164},
        {"knob 20, right of knob 17's place", window->knob_overlay[20].get(), 449, 413},
        {"control 0 beside selector 5", window->oc_overlay[0].get(), 472, 31},
        {"control 12, left of its selector", window->oc_overlay[12].get(), 363, 94},
        {"control 35 beside light 8", window->oc_overlay[35].get(), 611, 250},
    };
    for (const Case& c : cases)
    {
        // The size is the same for every overlay; only the corner depends on the control and the
        // side.
        EXPECT_EQ(c.overlay->getBounds(), juce::Rectangle<int>(c.x, c.y, 47, 37)) << c.what;
        // Overlays have to lie in front of the small preview, or it could cover them where the two
        // meet.
        EXPECT_GT(stacking(c.overlay), stacking(window->small_preview)) << c.what;
    }
    // Side code 9 names no side, so the control's own corner comes back unchanged and its size is
    // ignored.
    EXPECT_EQ(Zendra_Synth_GUI::overlay_place(10, 20, 30, 40, 9), juce::Point<int>(10, 20));
}

// Zone 0 leaves the title strip to the window; the rest of the top band reaches zone 0.
TEST_F(EditorWindow, TitleStripClicksReachTheWindow)
{
    // JUCE finds no component at a point while the window is hidden, so it has to be visible
    // first.
    window->setVisible(true);
    struct Case
    {
        int x, y;
        juce::Component* expected;
    };
    // Zone 0 begins at x 100, so (50, 50) misses it anyway. (200, 10) and (269, 30) lie inside its
    // bounds, yet must still reach the window, which takes the title clicks. One row lower, at y
    // 31, or further right, at x 300, the zone gets the click.
    const Case cases[] = {
        {50, 50, window.get()},
        {200, 10, window.get()},
        {269, 30, window.get()},
        {300, 20, window->zone_component[0]},
        {200, 31, window->zone_component[0]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->getComponentAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(EditorWindow, SharedTablesHoldTheNamesAndLearnDefaults)
{
    const GUI_Exchange& x = *window->exchange;
    // Nothing is learned at the start: controller -1 means none, and the range covers the full 0
    // to 1.
    for (int p = 0; p < 110; ++p)
    {
        EXPECT_EQ(x.param_controller[p], -1);
        EXPECT_EQ(x.param_range_low[p], 0.0f);
        EXPECT_EQ(x.param_range_high[p], 1.0f);
    }
    struct Name
    {
        const char* text;
        const char* expected;
    };
    // Controller numbers run to 127, and two more sources follow in the same table: 128 for pitch
    // bend and 129 for aftertouch. Entries without a name hold an empty string, not null, so they
    // can be printed as they are.
    const Name names[] = {
        {x.cc_name[0], "CC 0 (Bank Select MSB)"},
        {x.cc_name[3], "CC 3"},
        {x.cc_name[66], "CC 66 (Sustenuto Pedal)"},
        {x.cc_name[127], "CC 127"},
        {x.cc_name[128], "Pitch Bend"},
        {x.cc_name[129], "AfterTouch"},
        {x.cc_name[130], ""},
        {x.param_name[6], ""},
        {x.param_name[66], "Envelope A Send 1"},
        {x.param_name[68], "Envelope A Send 1"},
        {x.param_name[43], "OSC 1 Effect Range Parameter"},
        {x.param_name[109], "Master Legato"},
    };
    for (const Name& n : names)
        EXPECT_STREQ(n.text, n.expected);
    // Knobs and other controls have separate maps to parameters: number 29 gives 43 in one and 44
    // in the other. A control number is of use only together with its own map.
    EXPECT_EQ(x.knob_param[29], 43);
    EXPECT_EQ(x.oc_param[29], 44);
    EXPECT_FLOAT_EQ(x.knob_default[25], 0.5008f);
    EXPECT_EQ(x.knob_strip_y[70], 928);
}

TEST_F(EditorWindow, ClosesWithARunningWorkerStopped)
{
    // Ends only when it is asked to exit, so the window has to send that request; simply waiting
    // for the worker would never finish.
    struct Looping : ProgressBarThread
    {
        void run() override
        {
            while (!threadShouldExit())
                wait(1);
        }
    };
    auto* worker = new Looping();
    // Really running before the window gets it, unlike a worker whose flag is merely set.
    worker->startThread();
    window->import_thread = worker;
    window->thread_mode = 5;
    // Destroys the window here instead of at the end of the fixture, so the shutdown happens
    // within the test.
    window.reset(); // would leak a running thread and trip the leak detector otherwise
    // Getting this far is the result: the window closed without hanging or crashing.
    SUCCEED();
}
} // namespace
