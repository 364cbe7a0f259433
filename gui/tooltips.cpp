/*
 * Builds the help text for the window's controls and sets it on them. tooltip_table pairs each
 * control pointer with a string; the text functions turn a control's number into that string,
 * working out letters and send numbers by arithmetic where controls repeat in regular groups.
 * Init_Tool_Tips walks the table to set the texts, or stops after resetting them when tips are
 * off. The component arrays and the text functions share the same numbering, so renumbering a
 * control means changing its text branch too.
 */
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

// The help texts of the window's controls: a title line, a blank line, a one-line description,
// then tips and notes.
namespace
{
// Appended to the oscillator level, tune and pan texts; the leading line breaks set it apart from
// the description before it.
const juce::String kKnobTips =
    "\n\n\nTip : Use the Mouse Wheel for a faster setting of knobs.\n\n\nTip : Double click on "
    "the knob to set numerical value.\n\n\nTip : CTRL+click (or right-click) on the knob to "
    "init value.";
// Used by the envelope knobs. kTimeNote follows it for attack, hold, decay and release, but not
// for sustain, which is a level and has no duration.
const juce::String kInitTip = "\n\nUse Shift for a fine value set, Right-click (or CTRL+Left_Click) to init the knob.";
const juce::String kTimeNote =
    "\n\n\nNOTE : The time is set in Milliseconds, but can also be expressed int 16th  (TYPE SYNC).";
const juce::String kSelectorHelp = "\n\nDrag up and down, or right click (CTRL-click) for menu.";
// Worded for oscillator 2. light_text replaces "OSC 2" with "OSC 3" for the other oscillator, so
// each mention must keep that exact spelling.
const juce::String kWaveNotes =
    "\n\n\nNOTE : see OSC 2 DEFECT LEVEL in options to emulate old synths artifacts.\n\n\nNOTE : "
    "OSC 2 can set to be out of sync using DESYNC in options.";
const juce::String kEffectPresetNote = "\n\nNOTE : Effect will only use LFO E as modulator";

// Picks one character as a string. The index is not checked, so callers must keep it inside
// `letters`: index 2 of "ABCDE" gives "C".
juce::String letter(const char* letters, int i)
{
    return juce::String::charToString(static_cast<juce::juce_wchar>(letters[i]));
}

// Gives the help for knob `k`, counted from 0. The sends and envelope knobs are caught by range
// first; the switch then takes 24 to 37 and 56 to 75.
juce::String knob_text(int k)
{
    if (k <= 14)
    {
        // Three sends per LFO: knob 7 gives 7 / 3 = 2, the letter C, and 7 % 3 + 1 = 2, so "LFO C
        // Send 2".
        const juce::String lfo = letter("ABCDE", k / 3), send = juce::String(k % 3 + 1);
        return "LFO " + lfo + " Send " + send +
               " \n\nSets the send level for destination.\n\n\nNOTE : The send level can be positive or negative, and "
               "each LFO send signal can be unipolar (0%/+100%) or Bipolar (-100%/+100%.)\n\n\nNOTE : Each note can "
               "have "
               "its own independant LFO, when 'VOICE' is selected as type.\n\n\nTip : Once you send a LFO to a control "
               "a visual feedback little window will appear next to the control, showing how the LFO controls it.";
    }
    // Same layout, counted from 15; lower numbers have already returned. Knob 19 is offset 4, so 4
    // / 3 = 1 gives B and 4 % 3 + 1 = 2 gives "AHDSR B Send 2".
    if (k <= 23)
        return "AHDSR " + letter("ABC", (k - 15) / 3) + " Send " + juce::String((k - 15) % 3 + 1) +
               "\n\nSets the send level for destination.\n\n\nNOTE : The send level can be positive or negative.\n\n\n"
               "NOTE : AMP. Destination controls the main volume for the 3 oscillators.";
    // The lower bound is needed here, as knobs 24 to 37 also get this far and belong to the switch
    // below.
    if (k >= 38 && k <= 55)
    {
        // Six knobs per envelope: knob 47 is offset 9, so 9 / 6 = 1 gives B and 9 % 6 = 3 picks
        // the sustain level.
        const juce::String env = "AHDSR " + letter("ABC", (k - 38) / 6);
        switch ((k - 38) % 6)
        {
        case 0:
            return env + " Attack Time\n\nSets the time of the Attack for this envelope" + kInitTip + kTimeNote +
                   "\n\nThe option AHDSR MINIMUM TIME IN SAMPLES set the actual minimum attack time in samples.";
        case 1:
            return env + " Hold Time\n\nSets the hold duration for this envelope" + kInitTip + kTimeNote;
        case 2:
            return env + " Decay Time\n\nSets the decay duration for this envelope" + kInitTip + kTimeNote;
        case 3:
            return env + " Sutain Level\n\nSets the sustain level for this envelope" + kInitTip;
        case 4:
            return env + " Release Time\n\nSets the release duration for this envelope" + kInitTip + kTimeNote;
        default:
            return env + " Velocity/Key\n\nSets how the velocity or the pitch affects send Level.";
        }
    }
    // Turns the number into a juce::String before it is joined: adding a plain int to a literal
    // would move the pointer instead of appending a digit.
    const auto osc = [](int k0) { return juce::String(k0); };
    switch (k)
    {
    case 24:
        return "LFO Speeder\n\nAffect all the LFO rates together, speeds up all rates.";
    // Levels of oscillators 1, 2 and 3. Oscillator 1 has three more knobs (28 to 30) before
    // oscillator 2 begins, so the numbers follow no even step and are listed by hand. Tune is the
    // level's number plus one and pan plus two: 31, 32 and 33 for oscillator 2.
    case 25:
    case 31:
    case 34:
        return "OSC " + osc(k == 25 ? 1 : (k == 31 ? 2 : 3)) + " Level\n\nSets the volume level of the Oscillator." +
               kKnobTips;
    case 26:
    case 32:
    case 35:
        return "OSC " + osc(k == 26 ? 1 : (k == 32 ? 2 : 3)) +
               " Tune\n\nSets the tuning in semitones of this Oscillator." + kKnobTips;
    case 27:
    case 33:
    case 36:
        return "OSC " + osc(k == 27 ? 1 : (k == 33 ? 2 : 3)) + " Pan\n\nSets the Panning of the Oscillator." +
               kKnobTips;
    case 28:
        return "OSC 1 Frame Start\n\nSets the frame the oscillator starts playing from.\n\n\nTip : Modulate it with an "
               "LFO or an AHDSR to sweep through the frames.";
    case 29:
        return "OSC 1 Effect Param\n\nSets the amount of the frame effect chosen in OSC 1 Effect.";
    case 30:
        return "OSC 1 Draw Size\n\nSets the width size of current drawing tool.";
    case 37:
        return "OSC 2/3\n\nSets the balance between oscillator 2 and oscillator 3.";
    case 56:
        return "SYNC Model\n\nChooses how oscillators are coupled: frequency, amplitude or ring modulation.";
    case 57:
        return "SYNC Mix\n\nSets how much of the coupled signal is heard.";
    case 58:
        return "Filter Frequency Cutoff\n\nSets the cutoff frequency of the filter.";
    case 59:
        return "Filter Resonance\n\nSets the resonance of the filter around its cutoff.";
    case 60:
        return "Tube Level\n\nSets the drive of the tube emulation.";
    case 61:
        return "Delay Wet/Dry\n\nSets the level of the delay effect.";
    case 62:
        return "Delay Model\n\nUse this knob to choose between several delay effect .\n\n\nTip : You can also load "
               "effect presets by clicking on DELAY.";
    case 63:
        return "Delay Time\n\nSets the time on the current delay.\n\n\nTip : Time is set in 16th, but you can access "
               "more "
               "precise value by pressing shift while you change the value.";
    case 64:
        return "Delay Feedback\n\nSets how much of the delayed signal is fed back.";
    case 65:
        return "MultiFX Wet/Dry\n\nSets the level of the multi-effect.";
    case 66:
        return "MultiFX Model\n\nChooses the phaser, flanger or chorus setting.\n\n\nTip : You can also load effect "
               "presets by clicking on MULTIFX.";
    case 67:
        return "MultiFX Pos(ition)\n\nSets the position of the multi-effect's sweep.";
    case 68:
        return "MultiFX Feedback\n\nSets the feedback of the multi-effect.";
    case 69:
        return "Reverb Wet/Dry\n\nSets the level of the reverb.";
    case 70:
        return "Reverb Size\n\nSets the size of the room.";
    case 71:
        return "Reverb Color\n\nSets the tone of the reverb, from dark to bright.";
    case 72:
        return "Main Effect Wet/Dry\n\nSets the balance between the dry sound and all the effects.";
    case 73:
        return "Portamento\n\nSets time of the portamento.\n\n\nTip : time or to distance portamento is available in "
               "options.\n\n\nTip : See option 'PORTAMENTO STAYS ON LAST PLAYED NOTE' if you want the current "
               "portamento "
               "stay on the last pressed key.\n\n\nTip : Up and down speed for the portamento can be set in option "
               "(PORTAMENTO UP/DOWN SPEED BALANCE)";
    case 74:
        return "Pitch Bend\n\nBends the pitch of every note played.";
    case 75:
        return "Master Level\n\nSets the output volume.";
    // Knobs numbered above 75 get an empty text, though they keep their row in the table.
    default:
        return {};
    }
}

// The tests run upwards, and each relies on the lower numbers having returned: 0 to 4 are LFOs, 5
// to 7 envelopes, 8 to 17 waveforms, 18 to 20 filters, 21 legato. Whatever remains gets the
// monophonic text, so a new light needs a branch before that last line.
juce::String light_text(int l)
{
    if (l <= 4)
        return "LFO " + letter("ABCDE", l) + " \n\nClick to switch to LFO " + letter("ABCDE", l) +
               ", or drag and drop on another LFO to exchange LFOs.\n\n\nTip : The light will be animated according to "
               "the current LFO.";
    if (l <= 7)
        return "AHDSR " + letter("ABC", l - 5) + " \n\nClick to switch to AHDSR " + letter("ABC", l - 5) +
               ", or drag and drop on another AHDSR to exchange AHDSRs.\n\n\nTip : The light will be animated "
               "according "
               "to the current AHDSR.";
    if (l <= 17)
    {
        // Light 14 is above 12, so it belongs to oscillator 3, and (14 - 8) % 5 = 1 makes it the
        // sine.
        const juce::String osc = l <= 12 ? "2" : "3";
        static const char* const kTitles[] = {"Sawtooth", "Sine", "Square", "Triangle", "Noise"};
        // Positions 0-4 are lights 8-12 (13-17); the triangle is light 11 (16), the noise 12 (17).
        const int position = (l - 8) % 5;
        const juce::String title = "OSC " + osc + " " + kTitles[position] + " Waveform";
        const juce::String body =
            "\n\nSets oscillator " + osc + " waveform to " + juce::String(kTitles[position]).toLowerCase() + ".";
        juce::String notes = kWaveNotes.replace("OSC 2", "OSC " + osc);
        return position == 4 ? title + body : title + body + notes;
    }
    if (l <= 20)
    {
        static const char* const kFilters[] = {"Low Pass Filter", "Band Pass Filter", "High Pass Filter"};
        // The first name has to be wrapped in a juce::String, because two char pointers cannot be
        // joined with +.
        return juce::String(kFilters[l - 18]) + "\n\nClick to switch to " + kFilters[l - 18];
    }
    if (l == 21) return "Legato\n\nClick to play new notes without restarting the envelopes of held ones.";
    return "Monophonic mode\n\nClick to play one note at a time.";
}

// The LFO selectors come in blocks of five: 5 to 9 are types, 10 to 14 shapes, 15 to 19 rates.
// Subtracting the block's start gives the letter, so 17 is the rate of LFO C. The blocks do not
// overlap, so the order of these tests is free.
juce::String selector_text(int c)
{
    if (c >= 15 && c <= 19)
        return "LFO " + letter("ABCDE", c - 15) + " Rate " + kSelectorHelp +
               "\n\n\nNOTE : Higher values ('KEY') will be multiple of the note, ie if you play a A3 and set the LFO "
               "to "
               "KEYx2 the LFO rate will be the rate of a A2 note (x2 means twice slower frequency).\n\n\nTip : LFO "
               "Speeder knob will increase the rate of all LFOs.";
    if (c >= 5 && c <= 9) return "LFO " + letter("ABCDE", c - 5) + " Type " + kSelectorHelp;
    if (c >= 10 && c <= 14) return "LFO " + letter("ABCDE", c - 10) + " Shape " + kSelectorHelp;
    if (c == 25 || c == 34 || c == 38)
    {
        const juce::String osc = c == 25 ? "1" : (c == 34 ? "2" : "3");
        return "OSC " + osc + " Fine Tune\n\nUse This control to set the fine tune value on OSC " + osc +
               ".\n\n\nNOTE : The value is expressed in 100th of a tone (+50 is a semitone higher, -50 a semitone "
               "lower).";
    }
    if (c == 28) return "OSC 1 Effect\n\nChooses the effect applied to the frames of OSC 1." + kSelectorHelp;
    if (c == 29) return "OSC 1 Frame Draw Tool\n\nChooses the shape the pen draws into the frames." + kSelectorHelp;
    // Whatever no branch has taken is read as an envelope type, which fits only 44 to 46 (A to C).
    // Another number would index outside "ABC", so a new selector in tooltip_table needs its own
    // branch above this line.
    return "AHDSR " + letter("ABC", c - 44) +
           " Type\n\nChooses what sets the envelope's times: velocity, key or tempo." + kSelectorHelp;
}

juce::String destination_text(int box)
{
    // Box 23 is the last to name the LFO as its source; from 24 on the text says AHDSR. Nothing
    // else in the text depends on the number.
    const bool lfo = box <= 23;
    const juce::String source = lfo ? "LFO" : "AHDSR";
    return source + " Destination\n\nClick and drag from here to link the " + source +
           ".\n\nRight click to bring a menu list of the possible destinations.\n\nShift click to remove destination "
           "and send.\n\n\nTip : LFOs can control AHDSRs and vice-versa, but in this order : LFO A->AHDSR A->LFO "
           "B->AHDSR B, etc...";
}

juce::String switch_text(int zone)
{
    switch (zone)
    {
    case 1:
    case 3:
    case 4:
    {
        // Zone numbers are not oscillator numbers: zones 1, 3 and 4 switch oscillators 1, 2 and 3.
        const juce::String osc = zone == 1 ? "1" : (zone == 3 ? "2" : "3");
        return "OSC " + osc + " Switch\n\nSets the OSC " + osc +
               " state on/off.\n\nNOTE : For SYNC modulation (AM,RM, and FM), oscillators don't need to be set to 'ON' "
               "to be used as modulators.";
    }
    case 6:
        return "SYNC Switch\n\nSets the SYNC state on/off.";
    case 7:
        return "Filter Switch\n\nSets the filter state on/off.";
    case 9:
        return "MultiFX Switch\n\nSets the MultiFX state on/off.";
    case 10:
        return "Delay Switch\n\nSets the Delay state on/off.";
    case 11:
        return "Reverb Switch\n\nSets the Reverb state on/off.";
    // Of the zones tooltip_table passes, only 8 has no case and lands here. A new zone without its
    // own case would get the tube text as well.
    default:
        return "Tube emulation Switch\n\nSets the Tube emulation state on/off.";
    }
}
} // namespace

// Builds a fresh table on each call from the component pointers as they are at that moment. Null
// pointers keep their row, so a caller must check `first` before using it. Converting the pointers
// to their tooltip base class needs the full component types, hence the includes above.
std::vector<std::pair<juce::SettableTooltipClient*, juce::String>> Zendra_Synth_GUI::tooltip_table() const
{
    std::vector<std::pair<juce::SettableTooltipClient*, juce::String>> rows;
    // Only sets room aside; more rows than this would still fit, at the cost of a reallocation.
    rows.reserve(kTooltipCount);
    for (int k = 0; k < kKnobSlots; ++k)
        rows.emplace_back(knob_component[k], knob_text(k));
    for (int l = 0; l < kSelectorLights; ++l)
        rows.emplace_back(light_component[l], light_text(l));
    // The order is free, since each number picks both the control and its text. Keep the list in
    // step with the branches of selector_text.
    for (int c : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25, 34, 38, 28, 29, 44, 45, 46})
        rows.emplace_back(oc_selector[c], selector_text(c));
    // The text depends on the box's own number, not on its place in the array, so a null must be
    // caught before that number is read.
    for (DESTINATION* box : destination_box)
        rows.emplace_back(box, box != nullptr ? destination_text(box->box) : juce::String());
    // Zones 2 and 5 get no row, and switch_text has no case for them.
    for (int z : {1, 3, 4, 6, 7, 8, 9, 10, 11})
        rows.emplace_back(zone_switch[z], switch_text(z));
    rows.emplace_back(frame_number, "Frame Number\n\nThis control lets you see which frame is currently beeing played. "
                                    "You can only use LFO and AHDSR modulations on this control.\n\n\nTip : Use Frame "
                                    "Start knob for real-time MIDI modulations over the current frame.");
    rows.emplace_back(lfo_screen, "LFO Screen");
    rows.emplace_back(info_bar, "Information\n\nDispays informations relative to knobs and controls");
    rows.emplace_back(preset_chooser, "Preset Chooser");
    rows.emplace_back(
        hold_button,
        "Hold\n\nClick to hold all note.\n\nNOTE : You can use a sustain pedal to have all notes sustained.");
    rows.emplace_back(arrow_pad, "LFO Arrows\n\nUse this to move around LFO content (phase, notes,etc...)");
    rows.emplace_back(lfo_visualizer, "C_Graphic_Visualizer");
    rows.emplace_back(env_screen, "Displays current envelopes, and shows binded envolope destinations.");
    rows.emplace_back(option_screen, "Displays all options, and shows binded LFO destinations.");
    rows.emplace_back(
        midi_screen, "MIDI learn screen. Click an element on screen and move a hardware MIDI controller to assign it.");
    rows.emplace_back(tube_display, "Tube emulation. Some color options for the tube are in available in options");
    // The overlay buttons are told apart by position alone: recorder, MultiFX, Delay, Reverb,
    // global effects. Reordering the array would put the wrong help on them.
    rows.emplace_back(overlay_button[0],
                      "Knob Movement Recorder\n\nSimply tweaked any knob,and click this button to have "
                      "it on the first free LFO.");
    rows.emplace_back(overlay_button[1],
                      "MultiFX Menu\n\nLeft click to bring a list of effect presets." + kEffectPresetNote);
    rows.emplace_back(overlay_button[2], "Delay Menu" + kEffectPresetNote);
    rows.emplace_back(overlay_button[3], "Reverb Menu" + kEffectPresetNote);
    rows.emplace_back(overlay_button[4], "Global Effect Menu");
    return rows;
}

// Calling this again after tooltips_on has changed brings the controls in line with it.
void Zendra_Synth_GUI::Init_Tool_Tips()
{
    const auto rows = tooltip_table();
    // Resetting comes before the check of tooltips_on, so help set by an earlier call does not
    // stay when tips are off.
    for (const auto& row : rows)
        if (row.first != nullptr) row.first->setTooltip(juce::translate(juce::String()));
    if (!tooltips_on) return;
    // The whole text is the lookup key for juce::translate, which returns it unchanged when no
    // translation is found. Changing one word of a help text therefore changes its key.
    for (const auto& row : rows)
        if (row.first != nullptr) row.first->setTooltip(juce::translate(row.second));
}
