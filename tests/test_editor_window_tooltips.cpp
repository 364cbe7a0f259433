// Help texts of the window's 153 controls: each carries exactly its text while tooltips are on,
// none while off, and a command message other than on/off leaves them as they are.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/TQ_Button.h"
#include "gui/components/Tube_Animation.h"

namespace
{
// What a control's text must be: the whole text, or (where only its title is fixed) its title
// line followed by a blank line.
struct Expected
{
    // Points into the window that filled the table, so a row may be used only while that window
    // exists.
    juce::SettableTooltipClient* control;
    // The complete tooltip when `whole` is true, otherwise a fragment that may sit anywhere in the
    // shown text.
    juce::String text;
    // True asks for an exact match, blanks and line breaks included. False asks only that the
    // fragment is present and that some title stands before the first blank line.
    bool whole;
};

// Replaces every occurrence and respects case. When `from` does not occur the text comes back
// unchanged, so a mistyped pattern shows up only later, as a mismatch on the controls that needed
// the replacement.
juce::String swap(juce::String text, const juce::String& from, const juce::String& to)
{
    return text.replace(from, to);
}

// Pattern for knobs 0 to 14. The blank before the first line break belongs to the expected text;
// it survives the swap because the replaced part ends at the digit.
const juce::String kLfoSend0 =
    "LFO A Send 1 \n\nSets the send level for destination.\n\n\nNOTE : The send level can be positive or negative, "
    "and each LFO send signal can be unipolar (0%/+100%) or Bipolar (-100%/+100%.)\n\n\nNOTE : Each note can have its "
    "own independant LFO, when 'VOICE' is selected as type.\n\n\nTip : Once you send a LFO to a control a visual "
    "feedback little window will appear next to the control, showing how the LFO controls it.";
const juce::String kEnvSend15 = "AHDSR A Send 1\n\nSets the send level for destination.\n\n\nNOTE : The send level can "
                                "be positive or negative.\n\n\nNOTE : AMP. Destination controls the main volume for "
                                "the 3 oscillators.";
// Only the title contains "AHDSR A". The later "AHDSR MINIMUM" has another letter after the blank,
// so changing the envelope letter leaves the option's name alone.
const juce::String kAttack =
    "AHDSR A Attack Time\n\nSets the time of the Attack for this envelope\n\nUse Shift for a fine value set, "
    "Right-click (or CTRL+Left_Click) to init the knob.\n\n\nNOTE : The time is set in Milliseconds, but can also be "
    "expressed int 16th  (TYPE SYNC).\n\nThe option AHDSR MINIMUM TIME IN SAMPLES set the actual minimum attack time "
    "in samples.";
// Also the base of the decay and release texts, which differ from it in the title and in one
// lower-case phrase.
const juce::String kHold = "AHDSR A Hold Time\n\nSets the hold duration for this envelope\n\nUse Shift for a fine "
                           "value set, Right-click (or CTRL+Left_Click) to init the knob.\n\n\nNOTE : The time is set "
                           "in Milliseconds, but can also be expressed int 16th  (TYPE SYNC).";
const juce::String kSustain = "AHDSR A Sutain Level\n\nSets the sustain level for this envelope\n\nUse Shift for a "
                              "fine value set, Right-click (or CTRL+Left_Click) to init the knob.";
const juce::String kVelKey = "AHDSR A Velocity/Key\n\nSets how the velocity or the pitch affects send Level.";
// Common tail of the oscillator level, tune and panning texts. It brings its own leading line
// breaks, so it is appended straight after a sentence.
const juce::String kTips =
    "\n\n\nTip : Use the Mouse Wheel for a faster setting of knobs.\n\n\nTip : Double click on "
    "the knob to set numerical value.\n\n\nTip : CTRL+click (or right-click) on the knob to init "
    "value.";
// The letter stands in the title and again in the first sentence, and one swap changes both.
// "another LFO to" does not match "LFO A" and stays general.
const juce::String kLfoLight = "LFO A \n\nClick to switch to LFO A, or drag and drop on another LFO to exchange "
                               "LFOs.\n\n\nTip : The light will be animated according to the current LFO.";
const juce::String kEnvLight = "AHDSR A \n\nClick to switch to AHDSR A, or drag and drop on another AHDSR to exchange "
                               "AHDSRs.\n\n\nTip : The light will be animated according to the current AHDSR.";
// The notes A3 and A2 in the text must stay the same for all five LFOs, which is why the swap
// looks for "LFO A" and not for the letter alone.
const juce::String kRate = "LFO A Rate \n\nDrag up and down, or right click (CTRL-click) for menu.\n\n\nNOTE : Higher "
                           "values ('KEY') will be multiple of the note, ie if you play a A3 and set the LFO to KEYx2 "
                           "the LFO rate will be the rate of a A2 note (x2 means twice slower frequency).\n\n\nTip : "
                           "LFO Speeder knob will increase the rate of all LFOs.";
const juce::String kFine = "OSC 1 Fine Tune\n\nUse This control to set the fine tune value on OSC 1.\n\n\nNOTE : The "
                           "value is expressed in 100th of a tone (+50 is a semitone higher, -50 a semitone lower).";
// Base of the sawtooth, sine, square and triangle texts of oscillators 2 and 3. The waveform is
// capitalised in the title and lower-case in the sentence, so changing it takes two swaps.
const juce::String kSaw =
    "OSC 2 Sawtooth Waveform\n\nSets oscillator 2 waveform to sawtooth.\n\n\nNOTE : see OSC 2 "
    "DEFECT LEVEL in options to emulate old synths artifacts.\n\n\nNOTE : OSC 2 can set to be out "
    "of sync using DESYNC in options.";
// The closing tip names both LFOs and AHDSRs and is shared by both kinds of box, so the AHDSR
// variant replaces two exact phrases; replacing each "LFO" would spoil the tip.
const juce::String kLfoBox =
    "LFO Destination\n\nClick and drag from here to link the LFO.\n\nRight click to bring a "
    "menu list of the possible destinations.\n\nShift click to remove destination and "
    "send.\n\n\nTip : LFOs can control AHDSRs and vice-versa, but in this order : LFO A->AHDSR "
    "A->LFO B->AHDSR B, etc...";
const juce::String kOscSwitch = "OSC 1 Switch\n\nSets the OSC 1 state on/off.\n\nNOTE : For SYNC modulation (AM,RM, "
                                "and FM), oscillators don't need to be set to 'ON' to be used as modulators.";

// Builds one row per control by taking the text of the first control of a family and swapping in
// the letter, number or waveform of the others. The index arithmetic therefore fixes which array
// slot belongs to which LFO, envelope or oscillator.
std::vector<Expected> expected_texts(Zendra_Synth_GUI& w)
{
    std::vector<Expected> rows;
    const juce::String lfos = "ABCDE", envs = "ABC";
    // Gives a one-letter string for a zero-based index: 2 gives "C". `E` does the same for the
    // three envelopes.
    const auto L = [&](int i) { return lfos.substring(i, i + 1); };
    const auto E = [&](int i) { return envs.substring(i, i + 1); };
    // Three sends per LFO, in LFO order: knob 7 gives 7 / 3 = 2 and 7 % 3 + 1 = 2, hence "LFO C
    // Send 2".
    for (int k = 0; k <= 14; ++k)
        rows.push_back({w.knob_component[k],
                        swap(kLfoSend0, "LFO A Send 1", "LFO " + L(k / 3) + " Send " + juce::String(k % 3 + 1)), true});
    // The same layout shifted by 15: knob 19 gives 4 / 3 = 1 and 4 % 3 + 1 = 2, hence "AHDSR B
    // Send 2".
    for (int k = 15; k <= 23; ++k)
        rows.push_back(
            {w.knob_component[k],
             swap(kEnvSend15, "AHDSR A Send 1", "AHDSR " + E((k - 15) / 3) + " Send " + juce::String((k - 15) % 3 + 1)),
             true});
    for (int e = 0; e < 3; ++e)
    {
        const auto env = [&](const juce::String& t) { return swap(t, "AHDSR A", "AHDSR " + E(e)); };
        // Each envelope owns six consecutive knobs in the order attack, hold, decay, sustain,
        // release, velocity/key. Envelope B starts at 44, so its sustain knob is 47.
        const int k = 38 + 6 * e;
        rows.push_back({w.knob_component[k], env(kAttack), true});
        rows.push_back({w.knob_component[k + 1], env(kHold), true});
        rows.push_back({w.knob_component[k + 2],
                        env(swap(swap(kHold, "Hold Time", "Decay Time"), "hold duration", "decay duration")), true});
        rows.push_back({w.knob_component[k + 3], env(kSustain), true});
        rows.push_back({w.knob_component[k + 4],
                        env(swap(swap(kHold, "Hold Time", "Release Time"), "hold duration", "release duration")),
                        true});
        rows.push_back({w.knob_component[k + 5], env(kVelKey), true});
    }
    // The oscillator knobs are not evenly spaced, so their indices are listed instead of computed.
    // Position in the list gives the oscillator: entry 1 pairs knobs 31 and 32 with OSC 2.
    const int levels[] = {25, 31, 34}, tunes[] = {26, 32, 35};
    for (int o = 0; o < 3; ++o)
    {
        const juce::String n(o + 1);
        rows.push_back({w.knob_component[levels[o]],
                        "OSC " + n + " Level\n\nSets the volume level of the Oscillator." + kTips, true});
        rows.push_back({w.knob_component[tunes[o]],
                        "OSC " + n + " Tune\n\nSets the tuning in semitones of this Oscillator." + kTips, true});
    }
    // The fragment starts at the blank line, so the title's wording stays open while everything
    // after it, tips included, has to be there.
    for (int k : {27, 33, 36})
        rows.push_back({w.knob_component[k], "\n\nSets the Panning of the Oscillator." + kTips, false});
    rows.push_back(
        {w.knob_component[24], "LFO Speeder\n\nAffect all the LFO rates together, speeds up all rates.", true});
    rows.push_back({w.knob_component[63],
                    "Delay Time\n\nSets the time on the current delay.\n\n\nTip : Time is set in 16th, but you can "
                    "access more precise value by pressing shift while you change the value.",
                    true});
    rows.push_back({w.knob_component[73],
                    "Portamento\n\nSets time of the portamento.\n\n\nTip : time or to distance portamento is available "
                    "in options.\n\n\nTip : See option 'PORTAMENTO STAYS ON LAST PLAYED NOTE' if you want the current "
                    "portamento stay on the last pressed key.\n\n\nTip : Up and down speed for the portamento can be "
                    "set in option (PORTAMENTO UP/DOWN SPEED BALANCE)",
                    true});
    const std::pair<int, const char*> titled[] = {
        {28, "OSC 1 Frame Start"},
        {29, "OSC 1 Effect Param"},
        {37, "OSC 2/3"},
        {56, "SYNC Model"},
        {57, "SYNC Mix"},
        {58, "Filter Frequency Cutoff"},
        {59, "Filter Resonance"},
        {60, "Tube Level"},
        {65, "MultiFX Wet/Dry"},
        {68, "MultiFX Feedback"},
        {66, "MultiFX Model"},
        {67, "MultiFX Pos(ition)"},
        {64, "Delay Feedback"},
        {69, "Reverb Wet/Dry"},
        {71, "Reverb Color"},
        {70, "Reverb Size"},
        {72, "Main Effect Wet/Dry"},
        {75, "Master Level"},
        {74, "Pitch Bend"},
    };
    // The appended blank line makes the title end where the table says: "Reverb Size" followed by
    // further words on the same line would not match.
    for (const auto& t : titled)
        rows.push_back({w.knob_component[t.first], juce::String(t.second) + "\n\n", false});
    rows.push_back({w.knob_component[30], "\n\nSets the width size of current drawing tool.", false});
    // Nothing but the title and blank line structure is required of this knob.
    rows.push_back({w.knob_component[61], "\n\n", false});
    rows.push_back({w.knob_component[62], "\n\nUse this knob to choose between several delay effect .", false});

    for (int l = 0; l <= 4; ++l)
        rows.push_back({w.light_component[l], swap(kLfoLight, "LFO A", "LFO " + L(l)), true});
    for (int l = 5; l <= 7; ++l)
        rows.push_back({w.light_component[l], swap(kEnvLight, "AHDSR A", "AHDSR " + E(l - 5)), true});
    // Five waveform lights per oscillator, OSC 2 on 8 to 12 and OSC 3 on 13 to 17.
    for (int o = 0; o < 2; ++o)
    {
        // Swapping the bare digit works because every "2" in these texts is the oscillator's
        // number; a text with another 2 in it would be altered there as well.
        const auto osc = [&](const juce::String& t) { return o == 0 ? t : swap(t, "2", "3"); };
        const int first = 8 + 5 * o;
        rows.push_back({w.light_component[first], osc(kSaw), true});
        rows.push_back(
            {w.light_component[first + 1], osc(swap(swap(kSaw, "Sawtooth", "Sine"), "sawtooth", "sine")), true});
        rows.push_back(
            {w.light_component[first + 2], osc(swap(swap(kSaw, "Sawtooth", "Square"), "sawtooth", "square")), true});
        // Cuts the title off but keeps the blank line, so only the body is compared. With the
        // capitalised title gone, a single lower-case swap is enough.
        rows.push_back({w.light_component[first + 3],
                        osc(kSaw.fromFirstOccurrenceOf("\n\n", true, false).replace("sawtooth", "triangle")), false});
        rows.push_back({w.light_component[first + 4], osc("\n\nSets oscillator 2 waveform to noise."), false});
    }
    const char* filters[] = {"Low Pass Filter", "Band Pass Filter", "High Pass Filter"};
    // The filter's name is used as title and again in the sentence, so light 19 reads "Band Pass
    // Filter" in both places.
    for (int f = 0; f < 3; ++f)
        rows.push_back(
            {w.light_component[18 + f], juce::String(filters[f]) + "\n\nClick to switch to " + filters[f], true});
    rows.push_back({w.light_component[21], "Legato\n\n", false});
    rows.push_back({w.light_component[22], "Monophonic mode\n\n", false});

    // Starts with a blank because these titles carry one before the line break.
    const juce::String menu = " \n\nDrag up and down, or right click (CTRL-click) for menu.";
    for (int i = 0; i < 5; ++i)
    {
        // Type, shape and rate selectors lie in three blocks of five, indexed by LFO: LFO C uses
        // 7, 12 and 17.
        rows.push_back({w.oc_selector[5 + i], "LFO " + L(i) + " Type" + menu, false});
        rows.push_back({w.oc_selector[10 + i], "LFO " + L(i) + " Shape" + menu, false});
        rows.push_back({w.oc_selector[15 + i], swap(kRate, "LFO A", "LFO " + L(i)), true});
    }
    rows.push_back({w.oc_selector[25], kFine, true});
    rows.push_back({w.oc_selector[34], swap(kFine, "OSC 1", "OSC 2"), true});
    rows.push_back({w.oc_selector[38], swap(kFine, "OSC 1", "OSC 3"), true});
    rows.push_back({w.oc_selector[28], "OSC 1 Effect\n\n", false});
    rows.push_back({w.oc_selector[29], "OSC 1 Frame Draw Tool\n\n", false});
    for (int e = 0; e < 3; ++e)
        rows.push_back({w.oc_selector[44 + e], "AHDSR " + E(e) + " Type\n\n", false});

    // Slots 0 to 2 are the LFO boxes and 3 to 5 the AHDSR boxes.
    for (int slot = 0; slot < 6; ++slot)
        rows.push_back(
            {w.destination_box[slot],
             slot < 3 ? kLfoBox
                      : swap(swap(kLfoBox, "LFO Destination", "AHDSR Destination"), "link the LFO", "link the AHDSR"),
             true});
    rows.push_back({w.zone_switch[1], kOscSwitch, true});
    rows.push_back({w.zone_switch[3], swap(kOscSwitch, "OSC 1", "OSC 2"), true});
    rows.push_back({w.zone_switch[4], swap(kOscSwitch, "OSC 1", "OSC 3"), true});
    const std::pair<int, const char*> switches[] = {
        {6, "SYNC Switch\n\nSets the SYNC state on/off."},
        {7, "Filter Switch\n\nSets the filter state on/off."},
        {9, "MultiFX Switch\n\nSets the MultiFX state on/off."},
        {10, "Delay Switch\n\nSets the Delay state on/off."},
        {11, "Reverb Switch\n\nSets the Reverb state on/off."},
        {8, "Tube emulation Switch\n\nSets the Tube emulation state on/off."},
    };
    for (const auto& s : switches)
        rows.push_back({w.zone_switch[s.first], s.second, true});

    const juce::String effect_note = "\n\nNOTE : Effect will only use LFO E as modulator";
    // The controls here are of different classes; holding them by their common tooltip base lets
    // one loop treat them alike.
    const std::pair<juce::SettableTooltipClient*, juce::String> singles[] = {
        {w.frame_number,
         "Frame Number\n\nThis control lets you see which frame is currently beeing played. You can only "
         "use LFO and AHDSR modulations on this control.\n\n\nTip : Use Frame Start knob for real-time "
         "MIDI modulations over the current frame."},
        {w.lfo_screen, "LFO Screen"},
        {w.info_bar, "Information\n\nDispays informations relative to knobs and controls"},
        {w.preset_chooser, "Preset Chooser"},
        {w.hold_button, "Hold\n\nClick to hold all note.\n\nNOTE : You can use a sustain pedal to have all notes "
                        "sustained."},
        {w.arrow_pad, "LFO Arrows\n\nUse this to move around LFO content (phase, notes,etc...)"},
        {w.lfo_visualizer, "C_Graphic_Visualizer"},
        {w.env_screen, "Displays current envelopes, and shows binded envolope destinations."},
        {w.option_screen, "Displays all options, and shows binded LFO destinations."},
        {w.midi_screen,
         "MIDI learn screen. Click an element on screen and move a hardware MIDI controller to assign it."},
        {w.tube_display, "Tube emulation. Some color options for the tube are in available in options"},
        {w.overlay_button[0], "Knob Movement Recorder\n\nSimply tweaked any knob,and click this button to have it on "
                              "the first free LFO."},
        {w.overlay_button[1], "MultiFX Menu\n\nLeft click to bring a list of effect presets." + effect_note},
        {w.overlay_button[2], "Delay Menu" + effect_note},
        {w.overlay_button[3], "Reverb Menu" + effect_note},
        {w.overlay_button[4], "Global Effect Menu"},
    };
    for (const auto& s : singles)
        rows.push_back({s.first, s.second, true});
    // The rows add up to 76 knobs, 23 lights, 23 selectors, 6 destination boxes, 9 switches and 16
    // single controls, which is 153. A control added above changes the totals asserted in the
    // test.
    return rows;
}

class EditorTooltips : public ::testing::Test
{
protected:
    // Declared first so that JUCE is initialised before the window is built and shut down only
    // after it is destroyed; members are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI gui_init;
    // Must stay above `window`, which is given this vector's address in its initialiser. All
    // entries are null, so the window is built without any host parameter.
    std::vector<VARN_HOST_PARAM*> params = std::vector<VARN_HOST_PARAM*>(110, nullptr);
    Zendra_Synth_GUI window{&params};
};

TEST_F(EditorTooltips, EachOfTheControlsCarriesItsTextWhileOn)
{
    const std::vector<Expected> rows = expected_texts(window);
    // Stops the test if the table lost or gained a row, before any text is compared.
    ASSERT_EQ(rows.size(), 153u);
    std::set<juce::SettableTooltipClient*> distinct;
    for (const Expected& r : rows)
        distinct.insert(r.control);
    // A control listed twice would keep the row count right while another went unchecked; the set
    // exposes that.
    ASSERT_EQ(distinct.size(), 153u);
    // The loops below dereference each pointer, so a null has to end the test here.
    ASSERT_EQ(distinct.count(nullptr), 0u);

    // Tooltips start switched off, so the texts found later must come from the message and not
    // from construction.
    for (const Expected& r : rows)
        EXPECT_TRUE(r.control->getTooltip().isEmpty()) << "before any switch: " << r.text;
    // 77 switches the tooltips on and 55, further down, switches them off.
    window.handleCommandMessage(77);
    for (const Expected& r : rows)
    {
        const juce::String shown = r.control->getTooltip();
        // For a fragment, the position test rejects a missing or empty title, and the newline test
        // rejects a text that opens with a single line break.
        if (r.whole)
            EXPECT_EQ(shown, r.text);
        else
            EXPECT_TRUE(shown.contains(r.text) && shown.indexOf("\n\n") > 0 && !shown.startsWith("\n"))
                << shown << " | expected part: " << r.text;
    }
    const juce::String before = window.knob_component[24]->getTooltip();
    // 12 is neither of the two switching messages, so both the text and the flag have to stay as
    // they were.
    window.handleCommandMessage(12);
    EXPECT_EQ(window.knob_component[24]->getTooltip(), before);
    EXPECT_TRUE(window.tooltips_on);
    window.handleCommandMessage(55);
    for (const Expected& r : rows)
        EXPECT_TRUE(r.control->getTooltip().isEmpty()) << r.text;
}

// Looks while tooltips are on, the state in which a text given to an overlay by mistake would be
// visible.
TEST_F(EditorTooltips, ControlsOutsideTheTableNeverCarryOne)
{
    window.handleCommandMessage(77);
    for (auto& overlay : window.knob_overlay)
        EXPECT_TRUE(overlay->getTooltip().isEmpty());
    for (auto& overlay : window.oc_overlay)
        EXPECT_TRUE(overlay->getTooltip().isEmpty());
}
} // namespace
