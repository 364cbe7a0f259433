/*
 * Describes the host parameters: an index leads to a fixed row of names and a kind, and the kind
 * says what the parameter's values mean. Kinds 0 to 7 choose from a list of texts, kinds 8 to 17
 * use a numeric range from kFloatKinds. Hosts work with values normalised to 0..1, so the helpers
 * convert between those and a choice index or a plain value. The default helpers build on these
 * conversions and treat NaN as a default of its own. The tables are constant and the functions
 * keep no state, so they can be called in any order.
 */
#include "formats/host_param_table.h"

#include "formats/saturating_int.h"

#include <cmath>
#include <limits>

namespace
{
// Order, names and kinds are what hosts store projects and automation by: never reorder.
const Host_Param_Entry kHostParams[kHostParamCount] = {
    // name, display name, short name, kind, class, knob, control
    {"LFO Speeder", "LFO Speeder", "LFO SPEEDER", 9, 0, 24, -1},                      // 0
    {"LFO A Rate", "LFO A Rate", "LFO A RATE", 1, 1, -1, 15},                         // 1
    {"LFO A Shape", "LFO A Shape", "LFO A SHAPE", 2, 1, -1, 10},                      // 2
    {"LFO A Send 1", "LFO A Send 1", "LFO A SEND 1", 10, 0, 0, -1},                   // 3
    {"LFO A Send 2", "LFO A Send 2", "LFO A SEND 2", 10, 0, 1, -1},                   // 4
    {"LFO A Send 3", "LFO A Send 3", "LFO A SEND 3", 10, 0, 2, -1},                   // 5
    {"LFO A Reserved1", "", "RESERVED", 8, 2, -1, -1},                                // 6
    {"LFO A Reserved2", "", "RESERVED", 8, 2, -1, -1},                                // 7
    {"LFO B Rate", "LFO B Rate", "LFO B RATE", 1, 1, -1, 16},                         // 8
    {"LFO B Shape", "LFO B Shape", "LFO B SHAPE", 2, 1, -1, 11},                      // 9
    {"LFO B Send 1", "LFO B Send 1", "LFO B SEND 1", 10, 0, 3, -1},                   // 10
    {"LFO B Send 2", "LFO B Send 2", "LFO B SEND 2", 10, 0, 4, -1},                   // 11
    {"LFO B Send 3", "LFO B Send 3", "LFO B SEND 3", 10, 0, 5, -1},                   // 12
    {"LFO B Reserved1", "", "RESERVED", 8, 2, -1, -1},                                // 13
    {"LFO B Reserved2", "", "RESERVED", 8, 2, -1, -1},                                // 14
    {"LFO C Rate", "LFO C Rate", "LFO C RATE", 1, 1, -1, 17},                         // 15
    {"LFO C Shape", "LFO C Shape", "LFO C SHAPE", 2, 1, -1, 12},                      // 16
    {"LFO C Send 1", "LFO C Send 1", "LFO C SEND 1", 10, 0, 6, -1},                   // 17
    {"LFO C Send 2", "LFO C Send 2", "LFO C SEND 2", 10, 0, 7, -1},                   // 18
    {"LFO C Send 3", "LFO C Send 3", "LFO C SEND 3", 10, 0, 8, -1},                   // 19
    {"LFO C Reserved1", "", "RESERVED", 8, 2, -1, -1},                                // 20
    {"LFO C Reserved2", "", "RESERVED", 8, 2, -1, -1},                                // 21
    {"LFO D Rate", "LFO D Rate", "LFO D RATE", 1, 1, -1, 18},                         // 22
    {"LFO D Shape", "LFO D Shape", "LFO D SHAPE", 2, 1, -1, 13},                      // 23
    {"LFO D Send 1", "LFO D Send 1", "LFO D SEND 1", 10, 0, 9, -1},                   // 24
    {"LFO D Send 2", "LFO D Send 2", "LFO D SEND 2", 10, 0, 10, -1},                  // 25
    {"LFO D Send 3", "LFO D Send 3", "LFO D SEND 3", 10, 0, 11, -1},                  // 26
    {"LFO D Reserved1", "", "RESERVED", 8, 2, -1, -1},                                // 27
    {"LFO D Reserved2", "", "RESERVED", 8, 2, -1, -1},                                // 28
    {"LFO E Rate", "LFO E Rate", "LFO E RATE", 1, 1, -1, 19},                         // 29
    {"LFO E Shape", "LFO E Shape", "LFO E SHAPE", 2, 1, -1, 14},                      // 30
    {"LFO E Send 1", "LFO E Send 1", "LFO E SEND 1", 10, 0, 12, -1},                  // 31
    {"LFO E Send 2", "LFO E Send 2", "LFO E SEND 2", 10, 0, 13, -1},                  // 32
    {"LFO E Send 3", "LFO E Send 3", "LFO E SEND 3", 10, 0, 14, -1},                  // 33
    {"LFO E Reserved1", "", "RESERVED", 8, 2, -1, -1},                                // 34
    {"LFO E Reserved2", "", "RESERVED", 8, 2, -1, -1},                                // 35
    {"SSeq. Reserved", "", "", 8, 2, -1, -1},                                         // 36
    {"OSC 1 Level", "OSC 1 Level", "OSC1 LEVEL", 12, 0, 25, -1},                      // 37
    {"OSC 1 Coarse", "OSC 1 Coarse", "OSC1 COARSE", 16, 0, 26, -1},                   // 38
    {"OSC 1 Fine", "OSC 1 Fine", "OSC1 FINE", 17, 1, -1, 25},                         // 39
    {"OSC 1 Pan", "OSC 1 Pan", "OSC1 PAN", 10, 0, 27, -1},                            // 40
    {"OSC 1 Start", "OSC 1 Start", "OSC1 START", 11, 0, 28, -1},                      // 41
    {"OSC 1 Frm FX", "OSC 1 Frame Effect", "OSC1 FX", 11, 1, -1, 28},                 // 42
    {"OSC 1 Frm FX P.", "OSC 1 Effect Range Parameter", "OSC1 FX P.", 11, 0, 29, -1}, // 43
    {"OSC 1 Frm Draw", "OSC 1 Frame Draw Mode", "OSC1 D.MODE", 11, 1, -1, 29},        // 44
    {"OSC 1 Frm Draw Size", "OSC 1 Frame Draw Size", "OSC1 D.SIZE", 11, 0, 30, -1},   // 45
    {"OSC 1 Draw X", "OSC 1 X", "OSC1 X", 11, 0, -1, 30},                             // 46
    {"OSC 1 Draw Y", "OSC 1 Y", "OSC1 Y", 11, 0, -1, 31},                             // 47
    {"OSC 1 Draw On", "OSC 1 Pressure", "OSC1 PRES.", 0, 1, -1, 32},                  // 48
    {"OSC 2 Level", "OSC 2 Level", "OSC2 LEVEL", 12, 0, 31, -1},                      // 49
    {"OSC 2 Coarse", "OSC 2 Coarse", "OSC2 COARSE", 16, 0, 32, -1},                   // 50
    {"OSC 2 Fine", "OSC 2 Fine", "OSC2 FINE", 17, 1, -1, 34},                         // 51
    {"OSC 2 Pan", "OSC 2 Pan", "OSC2 PAN", 10, 0, 33, -1},                            // 52
    {"OSC 2 WaveForm", "OSC 2 WaveForm", "OSC2 WAVE", 3, 1, -1, 35},                  // 53
    {"OSC 3 Level", "OSC 3 Level", "OSC3 LEVEL", 12, 0, 34, -1},                      // 54
    {"OSC 3 Coarse", "OSC 3 Coarse", "OSC3 COARSE", 16, 0, 35, -1},                   // 55
    {"OSC 3 Fine", "OSC 3 Fine", "OSC3 FINE", 17, 1, -1, 38},                         // 56
    {"OSC 3 Pan", "OSC 3 Pan", "OSC3 PAN", 10, 0, 36, -1},                            // 57
    {"OSC 3 WaveForm", "OSC 3 WaveForm", "OSC3 WAVE", 3, 1, -1, 39},                  // 58
    {"OSC 2-3 Mix", "OSC 2/3 Mix", "OSC2/3 MIX", 10, 0, 37, -1},                      // 59
    {"Env.A Attack", "Envelope A Attack", "ENV.A ATTACK", 13, 0, 38, -1},             // 60
    {"Env.A Hold", "Envelope A Hold", "ENV.A HOLD", 13, 0, 39, -1},                   // 61
    {"Env.A Decay", "Envelope A Decay", "ENV.A DECAY", 13, 0, 40, -1},                // 62
    {"Env.A Sustain", "Envelope A Sustain", "ENV.A SUSTAIN", 12, 0, 41, -1},          // 63
    {"Env.A Release", "Envelope A Release", "ENV.A RELEASE", 13, 0, 42, -1},          // 64
    {"Env.A Vel", "Envelope A Vel/Key", "ENV.A VELKEY", 11, 0, 43, -1},               // 65
    {"Env.A Send 1", "Envelope A Send 1", "ENV.A SEND 1", 10, 0, 15, -1},             // 66
    {"Env.A Send 2", "Envelope A Send 2", "ENV.A SEND 2", 10, 0, 16, -1},             // 67
    {"Env.A Send 3", "Envelope A Send 3", "ENV.A SEND 3", 10, 0, 17, -1},             // 68
    {"Env.B Attack", "Envelope B Attack", "ENV.B ATTACK", 13, 0, 44, -1},             // 69
    {"Env.B Hold", "Envelope B Hold", "ENV.B HOLD", 13, 0, 45, -1},                   // 70
    {"Env.B Decay", "Envelope B Decay", "ENV.B DECAY", 13, 0, 46, -1},                // 71
    {"Env.B Sustain", "Envelope B Sustain", "ENV.B SUSTAIN", 12, 0, 47, -1},          // 72
    {"Env.B Release", "Envelope B Release", "ENV.B RELEASE", 13, 0, 48, -1},          // 73
    {"Env.B Vel", "Envelope B Vel/Key", "ENV.B VELKEY", 11, 0, 49, -1},               // 74
    {"Env.B Send 1", "Envelope B Send 1", "ENV.B SEND 1", 10, 0, 18, -1},             // 75
    {"Env.B Send 2", "Envelope B Send 2", "ENV.B SEND 2", 10, 0, 19, -1},             // 76
    {"Env.B Send 3", "Envelope B Send 3", "ENV.B SEND 3", 10, 0, 20, -1},             // 77
    {"Env.C Attack", "Envelope C Attack", "ENV.C ATTACK", 13, 0, 50, -1},             // 78
    {"Env.C Hold", "Envelope C Hold", "ENV.C HOLD", 13, 0, 51, -1},                   // 79
    {"Env.C Decay", "Envelope C Decay", "ENV.C DECAY", 13, 0, 52, -1},                // 80
    {"Env.C Sustain", "Envelope C Sustain", "ENV.C SUSTAIN", 12, 0, 53, -1},          // 81
    {"Env.C Release", "Envelope C Release", "ENV.C RELEASE", 13, 0, 54, -1},          // 82
    {"Env.C Vel", "Envelope C Vel/Key", "ENV.C VELKEY", 11, 0, 55, -1},               // 83
    {"Env.C Send 1", "Envelope C Send 1", "ENV.C SEND 1", 10, 0, 21, -1},             // 84
    {"Env.C Send 2", "Envelope C Send 2", "ENV.C SEND 2", 10, 0, 22, -1},             // 85
    {"Env.C Send 3", "Envelope C Send 3", "ENV.C SEND 3", 10, 0, 23, -1},             // 86
    {"Sync Type", "Sync Type", "SYNC TYPE", 4, 0, 56, -1},                            // 87
    {"Sync Mix", "Sync Mix", "SYNC MIX", 11, 0, 57, -1},                              // 88
    {"CUTOFF", "Cutoff Frequency", "CUTOFF", 14, 0, 58, -1},                          // 89
    {"Filt. Resonance", "Resonance", "RESONANCE", 11, 0, 59, -1},                     // 90
    {"Filt. Type", "Filter Type", "FILTER TYPE", 7, 1, -1, 50},                       // 91
    {"Tube Level", "Tube Level", "TUBE LEVEL", 11, 0, 60, -1},                        // 92
    {"Delay Level", "Delay Level", "DELAY LEVEL", 11, 0, 61, -1},                     // 93
    {"Delay Type", "Delay Type", "DELAY TYPE", 5, 0, 62, -1},                         // 94
    {"Delay Time", "Delay Time", "DELAY TIME", 11, 0, 63, -1},                        // 95
    {"Delay Feedback", "Delay Feedback", "DELAY FBK", 11, 0, 64, -1},                 // 96
    {"M.FX Level", "MultiFX Level", "MULTIFX LEVEL", 11, 0, 65, -1},                  // 97
    {"M.FX Type", "MultiFX Type", "MULTIFX TYPE", 6, 0, 66, -1},                      // 98
    {"M.FX Pos", "MultiFX Pos", "MULTIFX POS", 11, 0, 67, -1},                        // 99
    {"M.FX Feedback", "MultiFX Feedback", "MULTIFX FBK", 11, 0, 68, -1},              // 100
    {"Reverb Level", "Reverb Level", "REVERB LEVEL", 11, 0, 69, -1},                  // 101
    {"Reverb Size", "Reverb Size", "REVERB SIZE", 11, 0, 70, -1},                     // 102
    {"Reverb Color", "Reverb Color", "REVERB COLOR", 11, 0, 71, -1},                  // 103
    {"Effects Dry/Wet", "Main Effect Dry/Wet", "DRY/WET", 11, 0, 72, -1},             // 104
    {"Portamento", "Portamento", "PORTAMENTO", 11, 0, 73, -1},                        // 105
    {"Pitch Bend", "Pitch Bend", "PITCH BEND", 15, 0, 74, -1},                        // 106
    {"Master Level", "Master Level", "MASTER LEVEL", 12, 0, 75, -1},                  // 107
    {"Master Mono", "MONO", "MASTER MONO", 0, 1, -1, 54},                             // 108
    {"Master Legato", "LEGATO", "MASTER LEGATO", 0, 1, -1, 55},                       // 109
};

// Kinds 8..17. An interval of 0 is continuous; the skew of 115 puts most of the travel of the
// level range near 0 dB.
const Host_Float_Kind kFloatKinds[kHostParamKindCount - 8] = {
    {0.0f, 100.0f, 0.0f, 1.0f, "%", -1},      // 8 reserved parameters
    {100.0f, 3300.0f, 0.0f, 1.0f, "%", -1},   // 9
    {-100.0f, 100.0f, 0.0f, 1.0f, "%", -1},   // 10
    {0.0f, 100.0f, 0.0f, 1.0f, "%", -1},      // 11
    {-1001.0f, 0.0f, 0.0f, 115.0f, "dB", -1}, // 12
    {0.0f, 16000.0f, 0.0f, 1.0f, "ms", -1},   // 13
    {20.0f, 20000.0f, 0.0f, 1.0f, "Hz", -1},  // 14
    {-36.0f, 36.0f, 0.0f, 1.0f, "", 0},       // 15
    {-36.0f, 36.0f, 1.0f, 1.0f, "", 0},       // 16
    {-50.0f, 50.0f, 1.0f, 1.0f, "", 1},       // 17
};

// The length limit is ignored, so the text can be longer than the caller asked for.
juce::String truncated_integer_text(float value, int /*maximumLength*/)
{
    int32_t integer = 0; // a NaN gives 0
    // A plain cast of a float outside the int32 range is undefined behaviour, so the conversion
    // goes through the helper.
    saturating_int32(value, integer);
    return juce::String(integer);
}

} // namespace

// Both entries produce the same text. These are std::function objects built during start-up, so a
// static initialiser in another source file must not rely on them being ready.
const std::function<juce::String(float, int)> valueToUNIT[2] = {truncated_integer_text, truncated_integer_text};

// Gives the row for a parameter, or null outside 0..109. The row lives in a static table, so the
// pointer stays valid and must not be freed.
const Host_Param_Entry* host_param_entry(int index)
{
    // As unsigned, a negative index becomes a very large number (-1 becomes 4,294,967,295), so one
    // comparison rejects both ends.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kHostParamCount)) return nullptr;
    return &kHostParams[index];
}

// An index outside the table gives an empty text instead of null, so the result can go straight
// into a juce::String, as host_param_identifier does.
const char* host_param_name(int index)
{
    const Host_Param_Entry* entry = host_param_entry(index);
    return entry != nullptr ? entry->name : "";
}

// An empty result does not prove a bad index: reserved rows such as 6 have an empty display name
// too.
const char* host_param_display_name(int index)
{
    const Host_Param_Entry* entry = host_param_entry(index);
    return entry != nullptr ? entry->display_name : "";
}

// Row 36 has an empty short name, while the other reserved rows give "RESERVED"; an index outside
// the table also gives an empty text.
const char* host_param_short_name(int index)
{
    const Host_Param_Entry* entry = host_param_entry(index);
    return entry != nullptr ? entry->short_name : "";
}

// Joins index and name, so row 89 gives "89_k_CUTOFF__". Renaming or moving a row therefore
// changes its identifier. An index outside the table still gives a text, made with an empty name:
// 200 becomes "200_k___".
juce::String host_param_identifier(int index)
{
    return juce::String(index) + "_k_" + juce::String(host_param_name(index)) + "__";
}

// The split between lists and ranges: it has to agree with the cases of host_param_choices and
// with the first kind in host_param_float_kind. A negative kind, or one past the last range,
// belongs to neither group.
bool host_param_kind_is_choice(int kind)
{
    return kind >= 0 && kind <= 7;
}

// Builds a new list on each call; the position of a text is its choice index. The length matters
// as much as the order, because a normalised value is the index divided by the count less one.
// With the 5 waveforms of kind 3, index 2 is 0.5; a sixth entry would make it 0.4 and shift what
// existing values select.
juce::StringArray host_param_choices(int kind)
{
    switch (kind)
    {
    case 0:
        return {"OFF", "ON"};
    case 1:
        return {"VOICE KEY", "KEYx1.5",   "KEYx2",  "KEYx3",    "KEYx4",    "KEYx4 SP.", "KEYx5",   "KEYx6",   "KEYx7",
                "KEYx8",     "KEYx8 SP.", "128",    "128 TRI.", "128 DOT.", "64",        "64 TRI.", "64 DOT.", "32",
                "32 TRI.",   "32 DOT.",   "16",     "16 TRI.",  "16 DOT.",  "8",         "8 TRI.",  "8 DOT.",  "4",
                "4 TRI.",    "4 DOT.",    "2",      "2 TRI.",   "2 DOT.",   "1 BAR",     "2 BARS",  "3 BARS",  "4 BARS",
                "5 BARS",    "6 BARS",    "7 BARS", "8 BARS",   "12 BARS",  "16 BARS",   "24 BARS", "32 BARS"};
    case 2:
        return {"SAW",      "INV.SAW", "TRIANGLE", "SINE",     "CHAOS",    "SQUARE",
                "NOISE",    "LOG",     "INV.LOG",  "TRI.LOG",  "ELLIPSE",  "STEP SEQ.",
                "S.S.RAMP", "S.S.SAW", "S.S.SAW2", "S.S.SOFT", "S.S.FINE", "NOTE SEQ."};
    case 3:
        return {"SAW", "SINE", "SQUARE", "TRIANGLE", "NOISE"};
    case 4:
        // The comma in the third text of each row is part of that text: it names one choice that
        // links two oscillator pairs. The list has 9 entries, not 12.
        return {"OSC2 FM OSC3", "OSC1 FM OSC3", "OSC1 FM OSC2,OSC2 FM OSC3",
                "OSC2 AM OSC3", "OSC1 AM OSC3", "OSC1 AM OSC2,OSC2 AM OSC3",
                "OSC2 RM OSC3", "OSC1 RM OSC3", "OSC1 RM OSC2,OSC2 RM OSC3"};
    case 5:
        return {"Simple Delay",        "Stereo Low Pass Delay", "Ping-Pong Delay", "Ping-Pong Low Pass",
                "Ping-Pong High Pass", "Low Pass Distortion",   "Cruncher",        "User Delay (See Options)"};
    case 6:
    {
        juce::StringArray types;
        // Each effect takes 8 places in a row, seven numbered presets and then its user entry, 24
        // in all. "FLANGER 3" is index 8 + 2 = 10, and the user entries are at 7, 15 and 23.
        for (const char* effect : {"PHASER", "FLANGER", "CHORUS"})
        {
            for (int preset = 1; preset <= 7; ++preset)
                types.add(juce::String(effect) + " " + juce::String(preset));
            types.add(juce::String(effect) + " USER (in options)");
        }
        return types;
    }
    case 7:
        return {"LPF", "BPF", "HPF"};
    default:
        // Float kinds and unknown kinds have no texts and get an empty list.
        return {};
    }
}

// Turns a normalised value into a choice index. With 5 choices, 0.3 becomes 1.2 and gives index 1,
// while 0.4 becomes 1.6 and gives index 2.
int host_choice_index(float value, int count)
{
    // NaN is the one value that differs from itself; it must be caught here because the clamp and
    // the rounding below have no meaningful result for it. A list with at most one entry leaves
    // only index 0.
    if (count <= 1 || !(value == value)) return 0;
    // As the framework's choice parameter rounds: nearest index, clamped to the list.
    const float x = juce::jlimit(0.0f, static_cast<float>(count - 1), value * static_cast<float>(count - 1));
    return juce::roundToInt(x);
}

// The inverse of host_choice_index: index 1 of 5 gives 0.25, which leads back to 1. An index
// beyond either end gives the value of that end.
float host_choice_value(int index, int count)
{
    if (count <= 0) return 0.0f;
    // The last index returns exactly 1 rather than a product that rounding could leave slightly
    // off. Since this test comes before the one for the first index, a list with a single entry
    // gives 1 for index 0.
    if (index >= count - 1) return 1.0f;
    if (index <= 0) return 0.0f;
    return static_cast<float>(index) * (1.0f / static_cast<float>(count - 1));
}

// Gives the range row of a float kind, or null for a choice kind or an unknown one; the callers
// here use that null to tell the groups apart.
const Host_Float_Kind* host_param_float_kind(int kind)
{
    if (kind < 8 || kind >= kHostParamKindCount) return nullptr;
    // The table starts at kind 8, so kind 12, the level range, is row 4.
    return &kFloatKinds[kind - 8];
}

// Counts the real list, so the number follows any change to the texts, at the cost of building the
// list for each call. Other kinds count as 1, which makes host_choice_index answer 0 for them.
int host_param_choice_count(int kind)
{
    return host_param_kind_is_choice(kind) ? host_param_choices(kind).size() : 1;
}

// The default as a choice index. A number is clamped to 0..1 and rounded to the nearest choice:
// 0.5 for kind 3 gives index 2, "SQUARE". NaN stands for the second choice, so a switch of kind 0
// then starts as "ON".
int host_param_default_choice(int kind, float defaultValue)
{
    // True for a number, false only for NaN.
    const bool mirrored = defaultValue == defaultValue;
    return mirrored ? host_choice_index(juce::jlimit(0.0f, 1.0f, defaultValue), host_param_choice_count(kind)) : 1;
}

// The default in the parameter's own unit, not yet snapped to the interval. A stored 0.75 for kind
// 10 gives 50 %. Kinds without a range give 0.
float host_param_plain_default(int kind, float defaultValue)
{
    const Host_Float_Kind* f = host_param_float_kind(kind);
    if (f == nullptr) return 0.0f;
    // NaN means the middle of the plain range, which is the middle of the normalised travel only
    // where the skew is 1. Kind 10 gets 0 %, but kind 12 gets -500.5 dB, which lies almost at the
    // bottom of its travel.
    if (!(defaultValue == defaultValue)) return (f->start + f->end) / 2.0f;
    return host_param_range(*f).convertFrom0to1(juce::jlimit(0.0f, 1.0f, defaultValue));
}

// The default as a normalised value, after it has been through the choice or the plain unit, so it
// matches a value the parameter can really take. A NaN default for kind 3 selects index 1 of 5 and
// gives 0.25.
float host_param_default_value(int kind, float defaultValue)
{
    if (host_param_kind_is_choice(kind))
    {
        const int count = host_param_choice_count(kind);
        // Keeps the division below from dividing by zero when a list has one entry.
        if (count <= 1) return 0.0f;
        const float end = static_cast<float>(count) - 1.0f;
        return juce::jlimit(0.0f, 1.0f, static_cast<float>(host_param_default_choice(kind, defaultValue)) / end);
    }
    const Host_Float_Kind* f = host_param_float_kind(kind);
    if (f == nullptr) return 0.0f;
    const juce::NormalisableRange<float> range = host_param_range(*f);
    // Snapping moves the default onto a whole step: for kind 17, 0.503 is 0.3 in plain units,
    // snaps to 0 and comes back as 0.5. Kinds with interval 0 are only kept inside their range.
    return range.convertTo0to1(range.snapToLegalValue(host_param_plain_default(kind, defaultValue)));
}

// With a skew of 1 the travel is linear. For kind 12, half travel is 0.5 to the power 1/115, about
// 0.994 of the span, so roughly -6 dB. The final false measures the skew from the start of the
// range instead of mirroring it around the centre.
juce::NormalisableRange<float> host_param_range(const Host_Float_Kind& f)
{
    return juce::NormalisableRange<float>(f.start, f.end, f.interval, f.skew, false);
}

// Sends a normalised value to the plain unit and back, so the result carries the float rounding of
// both conversions and may differ from the input in its last digits. Exact comparisons should use
// two values that both took this path.
float host_param_float_read_back(int kind, float value)
{
    const Host_Float_Kind* f = host_param_float_kind(kind);
    // A kind without a range returns its value untouched, not even clamped to 0..1.
    if (f == nullptr) return value;
    const juce::NormalisableRange<float> range = host_param_range(*f);
    // Nothing is snapped here, unlike in host_param_default_value: for kind 17, 0.503 stays close
    // to 0.503 instead of becoming 0.5.
    return range.convertTo0to1(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, value)));
}
