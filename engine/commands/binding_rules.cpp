/*
 * Decides where a modulation send may be bound and finds out which sends act on a given knob or
 * control. Fixed tables translate a destination number into the knob, other control or host
 * parameter behind it. The binding rules work from the dragged and the shown LFO and envelope,
 * while the letter and modulation queries read the current send destinations and the send amounts
 * in the host mirror. Those queries share one target number: below 100 it is a knob, from 100 up
 * it is other control target - 100.
 */
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/tables/engine_tables.h"

#include <cstring>

// Modulation binding: which element each destination drives, which sources may bind to which
// knobs, and the letters that mark a modulated element during a drag.

const int32_t Command_Core::destination_knob[Engine_Tables::kDestinationCount] = {
    -1, 24, -1, -1, 3,  4,  5,  -1, -1, 6,  // 0-9
    7,  8,  -1, -1, 9,  10, 11, -1, -1, 12, // 10-19
    13, 14, 25, 26, -1, 27, -1, 28, -1, 29, // 20-29
    -1, 30, -1, -1, -1, 31, 32, -1, 33, -1, // 30-39
    34, 35, -1, 36, -1, 37, 38, 39, 40, 41, // 40-49
    42, 43, 15, 16, 17, 44, 45, 46, 47, 48, // 50-59
    49, 18, 19, 20, 50, 51, 52, 53, 54, 55, // 60-69
    21, 22, 23, -1, 57, 58, 59, -1, 60, 65, // 70-79
    67, 68, 61, 63, 64, 69, 71, 72, 73, 74, // 80-89
    75,                                     // 90-90
};
// Complements destination_knob: each destination has an entry in exactly one of the two tables,
// except 0 and 73, which have -1 in both. Destination 7, for example, has no knob but drives
// control 17, the rate of LFO 2.
const int32_t Command_Core::destination_oc[Engine_Tables::kDestinationCount] = {
    -1, -1, 16, 11, -1, -1, -1, 17, 12, -1, // 0-9
    -1, -1, 18, 13, -1, -1, -1, 19, 14, -1, // 10-19
    -1, -1, -1, -1, 25, -1, 27, -1, 28, -1, // 20-29
    29, -1, 30, 31, 32, -1, -1, 34, -1, 35, // 30-39
    -1, -1, 38, -1, 39, -1, -1, -1, -1, -1, // 40-49
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 50-59
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 60-69
    -1, -1, -1, -1, -1, -1, -1, 50, -1, -1, // 70-79
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 80-89
    -1,                                     // 90-90
};
// Agrees with oc_param where both name a parameter: destination 2 drives control 16, and both
// tables give 8. Destination 26 drives control 27 but has no host parameter, so -1 here does not
// mean that the destination is unused.
const int32_t Command_Core::destination_param[Engine_Tables::kDestinationCount] = {
    -1,  0,   8,  9,  10, 11,  12,  15,  16,  17,  // 0-9
    18,  19,  22, 23, 24, 25,  26,  29,  30,  31,  // 10-19
    32,  33,  37, 38, 39, 40,  -1,  41,  42,  43,  // 20-29
    44,  45,  46, 47, 48, 49,  50,  51,  52,  53,  // 30-39
    54,  55,  56, 57, 58, 59,  60,  61,  62,  63,  // 40-49
    64,  65,  66, 67, 68, 69,  70,  71,  72,  73,  // 50-59
    74,  75,  76, 77, 78, 79,  80,  81,  82,  83,  // 60-69
    84,  85,  86, -1, 88, 89,  90,  91,  92,  97,  // 70-79
    99,  100, 93, 95, 96, 101, 103, 104, 105, 106, // 80-89
    107,                                           // 90-90
};
// Must be kept in step with destination_knob: a knob is marked 1 exactly when some destination
// names it. Knobs 0 to 2, the sends of LFO 0, are not marked, since no source comes before that
// LFO.
const uint8_t Command_Core::knob_is_destination[kKnobCount] = {
    0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0-18
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 19-37
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, // 38-56
    1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, // 57-75
};
// A 1 is necessary but not sufficient for a drop: Allow_Bind_Other_Control puts a further
// condition on controls 10 to 19.
const uint8_t Command_Core::oc_is_target[kControlCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, // 0-13
    1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, // 14-27
    1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, // 28-41
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, // 42-55
};

const int32_t Command_Core::knob_zone[kKnobCount] = {
    0, 0, 0, 0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,                      // 0-14 LFO sends
    5, 5, 5, 5, 5, 5,  5,  5,  5,                                          // 15-23 envelope sends
    0, 1, 1, 1, 1, 1,  1,                                                  // 24-30
    3, 3, 3, 4, 4, 4,  0,                                                  // 31-37
    5, 5, 5, 5, 5, 5,  5,  5,  5,  5, 5, 5, 5, 5,  5,  5,  5,  5,          // 38-55 envelopes
    6, 6, 7, 7, 8, 10, 10, 10, 10, 9, 9, 9, 9, 11, 11, 11, 12, 13, 13, 13, // 56-75
};

const int32_t Command_Core::oc_zone[kControlCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, // 0-23
    1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3,  3, 3,  4,  4,  4, 4,                      // 24-40
    5, 5, 5, 5, 5, 5, 5, 5, 5, 7, 10, 9, 11, 13, 13,                            // 41-55
};

const int32_t Command_Core::oc_param[kControlCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 0-9
    2,  9,  16, 23, 30, 1,  8,  15, 22, 29, // 10-19 LFO shapes and rates
    -1, -1, -1, -1, -1, 39, -1, -1, 42, 44, // 20-29
    -1, -1, 48, -1, 51, 53, -1, -1, 56, 58, // 30-39
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 40-49
    91, -1, -1, -1, -1, -1,                 // 50-55
};

namespace
{
// Envelope (0..2) of an envelope knob (sends 15-23, attack to velocity 38-55), -1 for others.
int envelope_of_knob(int k)
{
    // Three send knobs per envelope, then six shape knobs per envelope: knob 20 gives (20 - 15) /
    // 3 = 1, and knob 45 gives (45 - 38) / 6 = 1.
    if (k >= 15 && k <= 23) return (k - 15) / 3;
    if (k >= 38 && k <= 55) return (k - 38) / 6;
    return -1;
}

char* copy_letters(const char* text)
{
    // The buffer is zeroed and at most 49 bytes are copied, so the text always ends in a zero. The
    // caller owns the array.
    char* buffer = new char[50]();
    std::memcpy(buffer, text, strnlen(text, 49));
    return buffer;
}
} // namespace

// The binding rules follow one order of sources: LFO 0, envelope 0, LFO 1, envelope 1, LFO 2,
// envelope 2, LFO 3, LFO 4. A source may only act on a later one, so an accepted binding cannot
// close a loop. Without a drag the shown LFO or envelope stands in as the source.
bool Command_Core::RV_Allow_LFO_Bind_Knob(int k)
{
    const int L = modulation.lfo_destination_drag ? modulation.drag_lfo : shown_lfo;
    const int E = modulation.envelope_destination_drag ? modulation.drag_envelope : shown_envelope;
    if (k >= 0 && k <= 14)
    {
        // Three sends per LFO, so knob 7 belongs to LFO 2. It accepts a drag from LFO 0 or 1 while
        // LFO 2 is shown; with no LFO drag, L equals the shown LFO and the answer is no.
        const int j = k / 3;
        return j == shown_lfo && L < j;
    }
    const int f = envelope_of_knob(k);
    // Equal numbers are allowed because LFO n comes before envelope n. LFOs 3 and 4 come after the
    // last envelope and are refused on every envelope knob.
    if (f >= 0) return f == shown_envelope && E == f && L <= f;
    // Reached for any other number, even one that is no destination; knob_is_destination is not
    // consulted here.
    return true;
}

// The counterpart for envelopes, with strict comparisons: envelope 0 may act on LFO 1 or envelope
// 1, but envelope 1 may not act on LFO 1, which comes before it.
bool Command_Core::RV_Allow_ADSR_Bind_Knob(int k)
{
    const int L = modulation.lfo_destination_drag ? modulation.drag_lfo : shown_lfo;
    const int E = modulation.envelope_destination_drag ? modulation.drag_envelope : shown_envelope;
    if (k >= 0 && k <= 14)
    {
        const int j = k / 3;
        return j == shown_lfo && L == j && E < j;
    }
    const int f = envelope_of_knob(k);
    if (f >= 0) return f == shown_envelope && E < f;
    return true;
}

bool Command_Core::Allow_Bind_Other_Control(int c)
{
    if (c < 0 || c >= kControlCount || !oc_is_target[c]) return false;
    if (c < 10 || c > 19) return true;
    // Shape and rate of LFO j: only the shown LFO, and only from an earlier source.
    const int j = (c - 10) % 5;
    // Controls 10 to 14 are the shapes and 15 to 19 the rates, so 12 and 17 both give LFO 2. If
    // both drag flags are set the LFO drag decides, and with neither set the answer is no.
    if (j != shown_lfo) return false;
    if (modulation.lfo_destination_drag) return j > modulation.drag_lfo;
    if (modulation.envelope_destination_drag) return j > modulation.drag_envelope;
    return false;
}

namespace
{
// Target must be a real knob or control number: -1 would match every destination that has no knob.
// Destination 0 means that the send drives nothing.
bool destination_drives(int destination, int target)
{
    if (destination <= 0 || destination >= Engine_Tables::kDestinationCount) return false;
    if (target < 100) return Command_Core::destination_knob[destination] == target;
    const int control = Command_Core::destination_oc[destination];
    return control >= 0 && control + 100 == target;
}
} // namespace

// An amount of exactly 0.5 is neutral, so such a send earns no letter. The break gives an LFO one
// letter even if several of its sends reach the target, which limits the text to five letters and
// a zero.
bool Command_Core::Write_LFO_Letters_On_Knob(int target, char (&text)[kBlinkLetterBytes]) const
{
    char letters[kBlinkLetterBytes] = {};
    int count = 0;
    for (int lfo = 0; lfo < 5; ++lfo)
        for (int slot = 0; slot < 3; ++slot)
            if (destination_drives(tables.lfo_send_destination[lfo][slot], target) &&
                host_mirror.knob_value[3 * lfo + slot] != 0.5f)
            {
                letters[count++] = static_cast<char>('A' + lfo);
                break;
            }
    if (count == 0) return false;
    if (count == 1)
    {
        // A single source is spelled out, several are only listed: LFO 1 alone gives "LFO B", LFOs
        // 0 and 2 give "AC". The letter overwrites the zero copied with "LFO ", so a new one has
        // to follow it.
        std::memcpy(text, "LFO ", 5);
        text[4] = letters[0];
        text[5] = 0;
    }
    else
        std::memcpy(text, letters, sizeof(letters));
    return true;
}

// Works like the LFO version, but the amounts start at knob 15, so envelope 1, slot 2 reads knob
// 20. A single envelope gets its bare letter without a prefix.
bool Command_Core::Write_ADSR_Letters_On_Knob(int target, char (&text)[kBlinkLetterBytes]) const
{
    char letters[kBlinkLetterBytes] = {};
    int count = 0;
    for (int envelope = 0; envelope < 3; ++envelope)
        for (int slot = 0; slot < 3; ++slot)
            if (destination_drives(tables.envelope_send_destination[envelope][slot], target) &&
                host_mirror.knob_value[15 + 3 * envelope + slot] != 0.5f)
            {
                letters[count++] = static_cast<char>('A' + envelope);
                break;
            }
    if (count == 0) return false;
    std::memcpy(text, letters, sizeof(letters));
    return true;
}

// Allocates only when there are letters to show; a null result means that no LFO acts on the
// target.
char* Command_Core::get_lfo_letters_on_knob(int target)
{
    char text[kBlinkLetterBytes] = {};
    return Write_LFO_Letters_On_Knob(target, text) ? copy_letters(text) : nullptr;
}

char* Command_Core::get_adsr_letters_on_knob(int target)
{
    char text[kBlinkLetterBytes] = {};
    return Write_ADSR_Letters_On_Knob(target, text) ? copy_letters(text) : nullptr;
}

// Applies the same test as the letter writers but stops at the first hit, so it agrees with
// whether they would write any text.
bool Command_Core::Knob_Modulated_By(bool lfo_kind, int knob) const
{
    if (lfo_kind)
    {
        for (int lfo = 0; lfo < 5; ++lfo)
            for (int slot = 0; slot < 3; ++slot)
                if (destination_drives(tables.lfo_send_destination[lfo][slot], knob) &&
                    host_mirror.knob_value[3 * lfo + slot] != 0.5f)
                    return true;
        return false;
    }
    for (int envelope = 0; envelope < 3; ++envelope)
        for (int slot = 0; slot < 3; ++slot)
            if (destination_drives(tables.envelope_send_destination[envelope][slot], knob) &&
                host_mirror.knob_value[15 + 3 * envelope + slot] != 0.5f)
                return true;
    return false;
}

// Adding 100 moves the control into the shared target numbering, so control 17 is looked up as
// 117.
bool Command_Core::Control_Modulated_By(bool lfo_kind, int control) const
{
    return Knob_Modulated_By(lfo_kind, control + 100);
}
