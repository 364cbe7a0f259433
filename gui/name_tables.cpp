/*
 * Fills the exchange's controller and parameter name slots with display text from constant tables.
 * Controllers first get a plain numbered name, then the known ones are overwritten with a
 * descriptive one. Every name is written with a size limit, so an overlong one is cut and still
 * ends in a zero.
 */
#include "gui/name_tables.h"

#include <cstdio>
#include <cstring>

namespace
{
// Pairs a cc_name slot with its text, so that the table can be sparse.
struct Named_Slot
{
    int slot;
    const char* name;
};

// Controllers missing here keep their plain name, such as "CC 3". Slots 128 and 129 lie beyond the
// numbered controllers and get their text from this table alone, so cc_name needs at least 130
// slots.
constexpr Named_Slot kControllerNotes[] = {
    {0, "CC 0 (Bank Select MSB)"},
    {1, "CC 1 (Modulation wheel)"},
    {2, "CC 2 (Breath Controller)"},
    {4, "CC 4 (Foot Controller)"},
    {5, "CC 5 (Portamento Time)"},
    {6, "CC 6 (Data Entry MSB)"},
    {7, "CC 7 (Main Volume)"},
    {10, "CC 10 (Pan)"},
    {11, "CC 11 (Expression)"},
    {32, "CC 32 (Bank Select LSB)"},
    {38, "CC 38 (Data Entry LSB)"},
    {64, "CC 64 (Damper Pedal)"},
    {65, "CC 65 (Portamento)"},
    {66, "CC 66 (Sustenuto Pedal)"},
    {67, "CC 67 (Soft Pedal)"},
    {68, "CC 68 (Global Coarse)"},
    {69, "CC 69 (Global Fine)"},
    {121, "CC 121 (Reset all controllers)"},
    {123, "CC 123 (All Notes Off)"},
    {128, "Pitch Bend"},
    {129, "AfterTouch"},
};

// Display names of the 110 host parameters ("" where a parameter has none).
constexpr const char* kParamNames[GUI_Exchange::kParams] = {
    "LFO Speeder",
    "LFO A Rate",
    "LFO A Shape",
    "LFO A Send 1",
    "LFO A Send 2",
    "LFO A Send 3",
    "",
    "",
    "LFO B Rate",
    "LFO B Shape",
    "LFO B Send 1",
    "LFO B Send 2",
    "LFO B Send 3",
    "",
    "",
    "LFO C Rate",
    "LFO C Shape",
    "LFO C Send 1",
    "LFO C Send 2",
    "LFO C Send 3",
    "",
    "",
    "LFO D Rate",
    "LFO D Shape",
    "LFO D Send 1",
    "LFO D Send 2",
    "LFO D Send 3",
    "",
    "",
    "LFO E Rate",
    "LFO E Shape",
    "LFO E Send 1",
    "LFO E Send 2",
    "LFO E Send 3",
    "",
    "",
    "",
    "OSC 1 Level",
    "OSC 1 Coarse",
    "OSC 1 Fine",
    "OSC 1 Pan",
    "OSC 1 Start",
    "OSC 1 Frame Effect",
    "OSC 1 Effect Range Parameter",
    "OSC 1 Frame Draw Mode",
    "OSC 1 Frame Draw Size",
    "OSC 1 X",
    "OSC 1 Y",
    "OSC 1 Pressure",
    "OSC 2 Level",
    "OSC 2 Coarse",
    "OSC 2 Fine",
    "OSC 2 Pan",
    "OSC 2 WaveForm",
    "OSC 3 Level",
    "OSC 3 Coarse",
    "OSC 3 Fine",
    "OSC 3 Pan",
    "OSC 3 WaveForm",
    "OSC 2/3 Mix",
    "Envelope A Attack",
    "Envelope A Hold",
    "Envelope A Decay",
    "Envelope A Sustain",
    "Envelope A Release",
    "Envelope A Vel/Key",
    "Envelope A Send 1",
    "Envelope A Send 1",
    "Envelope A Send 1",
    "Envelope B Attack",
    "Envelope B Hold",
    "Envelope B Decay",
    "Envelope B Sustain",
    "Envelope B Release",
    "Envelope B Vel/Key",
    "Envelope B Send 1",
    "Envelope B Send 1",
    "Envelope B Send 1",
    "Envelope C Attack",
    "Envelope C Hold",
    "Envelope C Decay",
    "Envelope C Sustain",
    "Envelope C Release",
    "Envelope C Vel/Key",
    "Envelope C Send 1",
    "Envelope C Send 1",
    "Envelope C Send 1",
    "Sync Type",
    "Sync Mix",
    "Cutoff Frequency",
    "Resonance",
    "Filter Type",
    "Tube Level",
    "Delay Level",
    "Delay Type",
    "Delay Time",
    "Delay Feedback",
    "MultiFX Level",
    "MultiFX Type",
    "MultiFX Pos",
    "MultiFX Feedback",
    "Reverb Level",
    "Reverb Size",
    "Reverb Color",
    "Main Effect Dry/Wet",
    "Portamento",
    "Pitch Bend",
    "Master Level",
    "Master Mono",
    "Master Legato",
};

// Taking the slot as an array reference keeps its size known; with a plain pointer, sizeof would
// give the pointer's size. name must not be null.
void copy_name(char (&slot)[GUI_Exchange::kNameSize], const char* name)
{
    std::snprintf(slot, sizeof(slot), "%s", name);
}
} // namespace

// Rewrites the same slots on each call, so a repeated call gives the same names.
void fill_name_tables(GUI_Exchange& x)
{
    for (int n = 0; n < 128; ++n)
        std::snprintf(x.cc_name[n], sizeof(x.cc_name[n]), "CC %d", n);
    // Has to run after the numbered loop, which would otherwise replace "CC 7 (Main Volume)" with
    // "CC 7".
    for (const Named_Slot& note : kControllerNotes)
        copy_name(x.cc_name[note.slot], note.name);
    // The table's order is the parameter index. An unnamed parameter needs its "" entry: leaving
    // it out would shift every later name down by one and end the table with a null.
    for (int p = 0; p < GUI_Exchange::kParams; ++p)
        copy_name(x.param_name[p], kParamNames[p]);
}
