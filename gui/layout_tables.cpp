/*
 * Defines the constant tables that place everything in the window, and the one lookup that
 * corrects shared knob places. The tables refer to each other by number: a zone field indexes
 * zones, a param field is a host parameter index, and a control's stands_kind and stands_index
 * lead to a selector, destination box or light. Zones, knobs, controls and children are indexed
 * directly, while lights, selectors and destinations carry their own number in the first field and
 * have to be searched by it. The header's extern declarations give these const arrays external
 * linkage, so its include is required.
 */
#include "gui/layout_tables.h"

namespace layout
{

// Zone 0 is created across the whole top band and narrowed by the first layout, so that the
// title strip at its left reaches the root (kZone0Placed).
const Zone_Layout zones[kZoneCount] = {
    {{0, 0, 850, 135}, false, {0, 0, 0, 0}, 0, 0},              // 0 top band
    {{0, 135, 185, 214}, true, {24, 131, 35, 35}, 0, 0},        // 1 OSC 1
    {{185, 135, 367, 214}, false, {0, 0, 0, 0}, 0, 0},          // 2 main screen area
    {{552, 135, 139, 214}, true, {551, 131, 35, 35}, 185, 0},   // 3 OSC 2
    {{691, 135, 159, 214}, true, {689, 131, 35, 35}, 324, 0},   // 4 OSC 3
    {{0, 349, 452, 98}, false, {0, 0, 0, 0}, 0, 0},             // 5 envelopes
    {{452, 349, 100, 98}, true, {449, 349, 35, 35}, 524, 214},  // 6 sync
    {{552, 349, 178, 98}, true, {551, 347, 35, 31}, 483, 0},    // 7 filter
    {{0, 447, 206, 111}, true, {110, 444, 35, 33}, 483, 98},    // 8 tube
    {{206, 447, 153, 111}, true, {207, 444, 35, 33}, 0, 214},   // 9 multi-effect
    {{359, 447, 145, 111}, true, {359, 444, 31, 33}, 153, 214}, // 10 delay
    {{504, 447, 119, 111}, true, {504, 444, 31, 33}, 298, 214}, // 11 reverb
    {{623, 447, 107, 111}, false, {0, 0, 0, 0}, 417, 214},      // 12 main effect mix
    {{730, 349, 120, 209}, false, {0, 0, 0, 0}, 0, 0},          // 13 master
};

// Indexed by zone, seven to a line, so the second line starts at zone 7. Zone 2 holds an empty
// string and not null, so a reader can use each entry as text without a null check.
const char* const zone_titles[kZoneCount] = {
    "LFO",    "OSC 1", "",         "OSC 2", "OSC 3",  "ENVELOPES", "SYNC",
    "FILTER", "TUBE",  "MULTI FX", "DELAY", "REVERB", "FX MIX",    "MASTER",
};

// The row number is the knob index, so rows can't be reordered or inserted without renumbering.
// LFO send knobs 0 to 14 follow param = 3 + 7 * (k / 3) + k % 3: knob 13 gives 3 + 28 + 1 = 32.
// Names are no unique key, as parameters 66, 67 and 68 share one; use param. strip_y is a multiple
// of 32 for small knobs and of 45 for the 45-pixel ones. Knob 37 spans x 669 to 714, across the
// border of zones 3 and 4 at 691, and is listed in zone 0, which has no switch.
const Knob_Layout knobs[kKnobCount] = {
    {3, "LFO A Send 1", {567, 30, 32, 32}, true, 0, kRight, 0, 0.5f},                    // 0
    {4, "LFO A Send 2", {567, 62, 32, 32}, true, 0, kRight, 32, 0.5f},                   // 1
    {5, "LFO A Send 3", {567, 94, 32, 32}, true, 0, kRight, 64, 0.5f},                   // 2
    {10, "LFO B Send 1", {0, 0, 32, 32}, true, 0, kRight, 0, 0.5f},                      // 3
    {11, "LFO B Send 2", {0, 0, 32, 32}, true, 0, kRight, 32, 0.5f},                     // 4
    {12, "LFO B Send 3", {0, 0, 32, 32}, true, 0, kRight, 64, 0.5f},                     // 5
    {17, "LFO C Send 1", {0, 0, 32, 32}, true, 0, kRight, 0, 0.5f},                      // 6
    {18, "LFO C Send 2", {0, 0, 32, 32}, true, 0, kRight, 32, 0.5f},                     // 7
    {19, "LFO C Send 3", {0, 0, 32, 32}, true, 0, kRight, 64, 0.5f},                     // 8
    {24, "LFO D Send 1", {0, 0, 32, 32}, true, 0, kRight, 0, 0.5f},                      // 9
    {25, "LFO D Send 2", {0, 0, 32, 32}, true, 0, kRight, 32, 0.5f},                     // 10
    {26, "LFO D Send 3", {0, 0, 32, 32}, true, 0, kRight, 64, 0.5f},                     // 11
    {31, "LFO E Send 1", {0, 0, 32, 32}, true, 0, kRight, 0, 0.5f},                      // 12
    {32, "LFO E Send 2", {0, 0, 32, 32}, true, 0, kRight, 32, 0.5f},                     // 13
    {33, "LFO E Send 3", {0, 0, 32, 32}, true, 0, kRight, 64, 0.5f},                     // 14
    {66, "Envelope A Send 1", {415, 348, 32, 32}, true, 5, kRight, 416, 0.5f},           // 15
    {67, "Envelope A Send 1", {415, 380, 32, 32}, true, 5, kRight, 448, 0.5f},           // 16
    {68, "Envelope A Send 1", {415, 412, 32, 32}, true, 5, kRight, 480, 0.5f},           // 17
    {75, "Envelope B Send 1", {415, 348, 32, 32}, true, 5, kRight, 416, 0.5f},           // 18
    {76, "Envelope B Send 1", {415, 380, 32, 32}, true, 5, kRight, 448, 0.5f},           // 19
    {77, "Envelope B Send 1", {415, 412, 32, 32}, true, 5, kRight, 480, 0.5f},           // 20
    {84, "Envelope C Send 1", {415, 348, 32, 32}, true, 5, kRight, 416, 0.5f},           // 21
    {85, "Envelope C Send 1", {415, 380, 32, 32}, true, 5, kRight, 448, 0.5f},           // 22
    {86, "Envelope C Send 1", {415, 412, 32, 32}, true, 5, kRight, 480, 0.5f},           // 23
    {0, "LFO Speeder", {276, 63, 45, 45}, false, 0, kBelow, 0, 0.0f},                    // 24
    {37, "OSC 1 Level", {86, 157, 45, 45}, false, 1, kLeft, 45, 0.5008f},                // 25
    {38, "OSC 1 Coarse", {111, 205, 32, 32}, true, 1, kLeft, 128, 0.5f},                 // 26
    {40, "OSC 1 Pan", {138, 168, 32, 32}, true, 1, kAbove, 96, 0.5f},                    // 27
    {41, "OSC 1 Start", {147, 243, 32, 32}, true, 1, kLeft, 288, 0.0f},                  // 28
    {43, "OSC 1 Effect Range Parameter", {147, 278, 32, 32}, true, 1, kLeft, 320, 1.0f}, // 29
    {45, "OSC 1 Frame Draw Size", {147, 312, 32, 32}, true, 1, kLeft, 352, 0.1f},        // 30
    {49, "OSC 2 Level", {591, 157, 45, 45}, false, 3, kLeft, 90, 0.5008f},               // 31
    {50, "OSC 2 Coarse", {615, 205, 32, 32}, true, 3, kLeft, 192, 0.5f},                 // 32
    {52, "OSC 2 Pan", {642, 168, 32, 32}, true, 3, kAbove, 160, 0.5f},                   // 33
    {54, "OSC 3 Level", {727, 157, 45, 45}, false, 4, kLeft, 135, 0.5008f},              // 34
    {55, "OSC 3 Coarse", {751, 205, 32, 32}, true, 4, kLeft, 256, 0.5f},                 // 35
    {57, "OSC 3 Pan", {778, 168, 32, 32}, true, 4, kAbove, 224, 0.5f},                   // 36
    {59, "OSC 2/3 Mix", {669, 249, 45, 45}, false, 0, kBelow, 180, 0.5f},                // 37
    {60, "Envelope A Attack", {37, 378, 45, 45}, false, 5, kBelow, 225, 0.0f},           // 38
    {61, "Envelope A Hold", {86, 378, 45, 45}, false, 5, kBelow, 270, 0.0f},             // 39
    {62, "Envelope A Decay", {134, 378, 45, 45}, false, 5, kBelow, 315, 1.0f},           // 40
    {63, "Envelope A Sustain", {183, 378, 45, 45}, false, 5, kBelow, 360, 1.0f},         // 41
    {64, "Envelope A Release", {231, 378, 45, 45}, false, 5, kBelow, 405, 0.0f},         // 42
    {65, "Envelope A Vel/Key", {310, 364, 32, 32}, true, 5, kBelow, 384, 1.0f},          // 43
    {69, "Envelope B Attack", {37, 378, 45, 45}, false, 5, kBelow, 225, 0.0f},           // 44
    {70, "Envelope B Hold", {86, 378, 45, 45}, false, 5, kBelow, 270, 0.0f},             // 45
    {71, "Envelope B Decay", {134, 378, 45, 45}, false, 5, kBelow, 315, 1.0f},           // 46
    {72, "Envelope B Sustain", {183, 378, 45, 45}, false, 5, kBelow, 360, 1.0f},         // 47
    {73, "Envelope B Release", {231, 378, 45, 45}, false, 5, kBelow, 405, 0.0f},         // 48
    {74, "Envelope B Vel/Key", {310, 364, 32, 32}, true, 5, kBelow, 384, 1.0f},          // 49
    {78, "Envelope C Attack", {37, 378, 45, 45}, false, 5, kBelow, 225, 0.0f},           // 50
    {79, "Envelope C Hold", {86, 378, 45, 45}, false, 5, kBelow, 270, 0.0f},             // 51
    {80, "Envelope C Decay", {134, 378, 45, 45}, false, 5, kBelow, 315, 1.0f},           // 52
    {81, "Envelope C Sustain", {183, 378, 45, 45}, false, 5, kBelow, 360, 1.0f},         // 53
    {82, "Envelope C Release", {231, 378, 45, 45}, false, 5, kBelow, 405, 0.0f},         // 54
    {83, "Envelope C Vel/Key", {310, 364, 32, 32}, true, 5, kBelow, 384, 1.0f},          // 55
    {87, "Sync Type", {462, 388, 32, 32}, true, 6, kBelow, 512, 0.0f},                   // 56
    {88, "Sync Mix", {497, 378, 45, 45}, false, 6, kBelow, 450, 0.0f},                   // 57
    {89, "Cutoff Frequency", {569, 378, 45, 45}, false, 7, kBelow, 495, 1.0f},           // 58
    {90, "Resonance", {620, 378, 45, 45}, false, 7, kBelow, 540, 0.0f},                  // 59
    {92, "Tube Level", {158, 481, 32, 32}, true, 8, kAbove, 576, 0.0f},                  // 60
    {93, "Delay Level", {399, 472, 32, 32}, true, 10, kAbove, 640, 0.0f},                // 61
    {94, "Delay Type", {399, 504, 32, 32}, true, 10, kBelow, 800, 0.0f},                 // 62
    {95, "Delay Time", {465, 472, 32, 32}, true, 10, kAbove, 736, 0.0f},                 // 63
    {96, "Delay Feedback", {465, 504, 32, 32}, true, 10, kRight, 832, 0.0f},             // 64
    {97, "MultiFX Level", {254, 472, 32, 32}, true, 9, kAbove, 608, 0.0f},               // 65
    {98, "MultiFX Type", {254, 504, 32, 32}, true, 9, kBelow, 672, 0.0f},                // 66
    {99, "MultiFX Pos", {320, 472, 32, 32}, true, 9, kAbove, 608, 0.0f},                 // 67
    {100, "MultiFX Feedback", {320, 504, 32, 32}, true, 9, kRight, 704, 0.0f},           // 68
    {101, "Reverb Level", {540, 472, 32, 32}, true, 11, kAbove, 768, 0.0f},              // 69
    {102, "Reverb Size", {540, 504, 32, 32}, true, 11, kBelow, 928, 0.0f},               // 70
    {103, "Reverb Color", {582, 481, 32, 32}, true, 11, kAbove, 896, 0.5f},              // 71
    {104, "Main Effect Dry/Wet", {652, 472, 45, 45}, false, 12, kBelow, 585, 0.5f},      // 72
    {105, "Portamento", {748, 380, 32, 32}, true, 13, kAbove, 544, 0.0f},                // 73
    {106, "Pitch Bend", {790, 355, 31, 74}, false, 13, kAbove, 0, 0.5f},                 // 74
    {107, "Master Level", {760, 470, 45, 45}, false, 13, kBelow, 630, 0.5f},             // 75
};

// The row number is the control index. Where has_selector is true, stands_index repeats that index
// and selectors has a row for it, 23 in all. Rows ending in 0, 5, false have no selector of their
// own; the 5 there is the same filler in each, so test has_selector before following a kind 0
// index. Kind 2 gives a light's index, not its row: control 35 names light 8, which is lights[5].
// The LFO rows step by 7 in param, so controls 10 to 14 edit 2, 9, 16, 23 and 30.
const Control_Layout controls[kControlCount] = {
    {0, kRight, -1, 0, 5, false},  // 0
    {0, kRight, -1, 0, 5, false},  // 1
    {0, kRight, -1, 0, 5, false},  // 2
    {0, kRight, -1, 0, 5, false},  // 3
    {0, kRight, -1, 0, 5, false},  // 4
    {0, kLeft, -1, 0, 5, true},    // 5
    {0, kLeft, -1, 0, 6, true},    // 6
    {0, kLeft, -1, 0, 7, true},    // 7
    {0, kLeft, -1, 0, 8, true},    // 8
    {0, kLeft, -1, 0, 9, true},    // 9
    {0, kLeft, 2, 0, 10, true},    // 10
    {0, kLeft, 9, 0, 11, true},    // 11
    {0, kLeft, 16, 0, 12, true},   // 12
    {0, kLeft, 23, 0, 13, true},   // 13
    {0, kLeft, 30, 0, 14, true},   // 14
    {0, kLeft, 1, 0, 15, true},    // 15
    {0, kLeft, 8, 0, 16, true},    // 16
    {0, kLeft, 15, 0, 17, true},   // 17
    {0, kLeft, 22, 0, 18, true},   // 18
    {0, kLeft, 29, 0, 19, true},   // 19
    {0, kBelow, -1, 0, 5, false},  // 20
    {0, kBelow, -1, 1, 21, false}, // 21
    {0, kBelow, -1, 1, 22, false}, // 22
    {0, kBelow, -1, 1, 23, false}, // 23
    {1, kBelow, -1, 0, 5, false},  // 24
    {1, kRight, 39, 0, 25, true},  // 25
    {1, kBelow, -1, 0, 5, false},  // 26
    {1, kLeft, -1, 3, 0, false},   // 27
    {1, kLeft, 42, 0, 28, true},   // 28
    {1, kLeft, 44, 0, 29, true},   // 29
    {2, kBelow, -1, 0, 5, false},  // 30
    {2, kBelow, -1, 0, 5, false},  // 31
    {2, kBelow, 48, 0, 5, false},  // 32
    {3, kBelow, -1, 0, 5, false},  // 33
    {3, kBelow, 51, 0, 34, true},  // 34
    {3, kRight, 53, 2, 8, false},  // 35
    {3, kBelow, -1, 0, 5, false},  // 36
    {4, kBelow, -1, 0, 5, false},  // 37
    {4, kBelow, 56, 0, 38, true},  // 38
    {4, kLeft, 58, 2, 13, false},  // 39
    {4, kBelow, -1, 0, 5, false},  // 40
    {5, kBelow, -1, 0, 5, false},  // 41
    {5, kBelow, -1, 0, 5, false},  // 42
    {5, kBelow, -1, 0, 5, false},  // 43
    {5, kBelow, -1, 0, 44, true},  // 44
    {5, kBelow, -1, 0, 45, true},  // 45
    {5, kBelow, -1, 0, 46, true},  // 46
    {5, kBelow, -1, 1, 47, false}, // 47
    {5, kBelow, -1, 1, 48, false}, // 48
    {5, kBelow, -1, 1, 49, false}, // 49
    {7, kBelow, 91, 2, 20, false}, // 50
    {10, kBelow, -1, 0, 5, false}, // 51
    {9, kBelow, -1, 0, 5, false},  // 52
    {11, kBelow, -1, 0, 5, false}, // 53
    {13, kBelow, -1, 0, 5, false}, // 54
    {13, kBelow, -1, 0, 5, false}, // 55
};

// Rows are in creation order and differ from the light indices: lights[3] is light 2, and
// lights[8] and lights[9] are lights 12 and 11. Look a light up by its index field. Several lights
// can share one parameter, as lights 8 to 12 do with 53 and lights 13 to 17 with 58, so a
// parameter number alone doesn't pick out a light. The lights with param -1, 0 to 7, are given no
// record.
const Light_Layout lights[kLightCount] = {
    {0, {329, 33, 16, 16}, 0, -1},     {1, {329, 51, 16, 16}, 0, -1},     {3, {329, 88, 16, 16}, 0, -1},
    {2, {329, 69, 16, 16}, 0, -1},     {4, {329, 106, 16, 16}, 0, -1},    {8, {593, 257, 16, 16}, 3, 53},
    {9, {597, 278, 16, 16}, 3, 53},    {10, {608, 298, 16, 16}, 3, 53},   {12, {646, 326, 16, 16}, 3, 53},
    {11, {624, 314, 16, 16}, 3, 53},   {13, {771, 257, 16, 16}, 4, 58},   {14, {767, 278, 16, 16}, 4, 58},
    {15, {756, 298, 16, 16}, 4, 58},   {16, {741, 314, 16, 16}, 4, 58},   {17, {718, 326, 16, 16}, 4, 58},
    {5, {148, 361, 16, 16}, 5, -1},    {6, {186, 361, 16, 16}, 5, -1},    {7, {224, 361, 16, 16}, 5, -1},
    {18, {678, 373, 16, 16}, 7, 91},   {19, {678, 391, 16, 16}, 7, 91},   {20, {678, 410, 16, 16}, 7, 91},
    {21, {755, 433, 16, 16}, 13, 109}, {22, {755, 450, 16, 16}, 13, 108},
};

// Rows are in creation order, so the control field is the key: control 10 is selectors[1]. The
// first fifteen rows are five sets of three on the same three rectangles, and controls 44 to 46
// share one rectangle too, so a position doesn't identify a selector. The param here is separate
// from the one in controls: control 29 has 44 there and -1 here. A control marked has_selector
// needs a row in this table.
const Selector_Layout selectors[kSelectorCount] = {
    {5, {405, 36, 65, 19}, 0, -1},   {10, {405, 99, 65, 19}, 0, 2},   {15, {405, 67, 65, 19}, 0, 1},
    {6, {405, 36, 65, 19}, 0, -1},   {11, {405, 99, 65, 19}, 0, 9},   {16, {405, 67, 65, 19}, 0, 8},
    {7, {405, 36, 65, 19}, 0, -1},   {12, {405, 99, 65, 19}, 0, 16},  {17, {405, 67, 65, 19}, 0, 15},
    {8, {405, 36, 65, 19}, 0, -1},   {13, {405, 99, 65, 19}, 0, 23},  {18, {405, 67, 65, 19}, 0, 22},
    {9, {405, 36, 65, 19}, 0, -1},   {14, {405, 99, 65, 19}, 0, 30},  {19, {405, 67, 65, 19}, 0, 29},
    {25, {145, 212, 32, 19}, 1, 39}, {34, {648, 212, 32, 19}, 3, 51}, {38, {784, 212, 32, 19}, 4, 56},
    {28, {43, 283, 76, 21}, 1, 42},  {29, {43, 317, 76, 21}, 1, -1},  {44, {278, 418, 60, 20}, 5, -1},
    {45, {278, 418, 60, 20}, 5, -1}, {46, {278, 418, 60, 20}, 5, -1},
};

// The row is the send slot and box is the control index, so slot 3 is control 47. Each box ends
// where its send knob begins: 479 + 87 = 567 is the x of knobs 0 to 2, and 342 + 73 = 415 that of
// knobs 15 to 17. Moving one side means moving the other.
const Destination_Layout destinations[kDestinationCount] = {
    {21, {479, 38, 87, 15}},  {22, {479, 69, 87, 15}},  {23, {479, 100, 87, 15}},
    {47, {342, 357, 73, 15}}, {48, {342, 388, 73, 15}}, {49, {342, 419, 73, 15}},
};

// Rows have to follow the Child enum exactly, because the compiler checks only that there are not
// too many; a missing row would leave a null name and an empty rectangle at the end. Some children
// share a place: the frame, envelope, option, MIDI-learn and preset pages have one rectangle, and
// the LFO visualizer and step editor another. The value-entry panel lies one pixel inside the
// information bar on each side. The small waveform preview has height 0, so its row gives just a
// corner and a width.
const Child_Layout children[kChildCount] = {
    {"tube display", {16, 439, 140, 111}},
    {"frame number", {43, 249, 65, 21}},
    {"LFO page", {602, 32, 140, 91}},
    {"information bar", {202, 146, 296, 19}},
    {"frame page", {202, 168, 296, 170}},
    {"page selector", {501, 146, 36, 192}},
    {"master light left", {738, 466, 18, 67}},
    {"master light right", {805, 466, 18, 67}},
    {"preset chooser", {31, 108, 239, 18}},
    {"text button", {272, 45, 24, 17}},
    {"arrow pad", {755, 43, 54, 54}},
    {"LFO visualizer", {605, 34, 135, 87}},
    {"value-entry panel", {203, 147, 294, 17}},
    {"envelope page", {202, 168, 296, 170}},
    {"option page", {202, 168, 296, 170}},
    {"MIDI-learn page", {202, 168, 296, 170}},
    {"preset page", {202, 168, 296, 170}},
    {"knob-movement recorder", {275, 48, 16, 9}},
    {"multi-effect presets", {242, 456, 85, 15}},
    {"delay presets", {387, 456, 60, 15}},
    {"reverb presets", {530, 456, 73, 15}},
    {"whole-effect presets", {637, 456, 76, 15}},
    {"hold button", {234, 64, 18, 18}},
    {"LFO step editor", {605, 34, 135, 87}},
    {"small waveform preview", {502, 147, 34, 0}},
};

// Indexed by zone, with columns 0 to 7 given out in zone order. Zone 8 has a switch but holds -1,
// so use has_switch to find out whether a switch exists, and check for -1 before computing a
// sprite position.
const int switch_sprite_column[kZoneCount] = {-1, 0, -1, 1, 2, -1, 3, 4, -1, 5, 6, 7, -1, -1};

// Use this instead of reading knobs[k].bounds: knobs 3 to 14 have x and y 0 in the table and would
// all land in the window's top left corner. Only the place is shared; param, name and zone still
// come from the row of the original k.
Rect knob_place(int k)
{
    // Each later LFO or envelope set folds onto the first set of its kind, keeping the position
    // within the three: knob 13 becomes 13 % 3 = 1, and knob 23 becomes 15 + 8 % 3 = 17.
    if (k >= 3 && k <= 14)
        k %= 3;
    else if (k >= 18 && k <= 23)
        k = 15 + (k - 15) % 3;
    // The folds leave a negative or too large k unchanged, so this check still catches it and
    // returns an empty rectangle instead of reading outside the table.
    if (k < 0 || k >= kKnobCount) return {0, 0, 0, 0};
    return knobs[k].bounds;
}

} // namespace layout
