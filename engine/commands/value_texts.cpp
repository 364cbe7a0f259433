/*
 * Turns a host parameter's value into a display line kept in one of four text slots.
 * RV_Get_Sentence_To_Print looks the parameter up in value_text_kind, and that kind picks the
 * formula, the unit and the helpers, which append piece by piece to the slot. Some texts depend on
 * more than the value passed: they read mirrored controls, the shown LFO or envelope, modulation
 * and the host tempo. Tempo-based texts go through Two_Bar_Seconds, which remembers the last valid
 * tempo and ratio, so formatting a text can change state.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"

#include "dsp/FilterInt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Value texts: one display line per host parameter value, "Name : value unit". Every text is
// built in a 128-byte slot with bounded appends; the longest line the rules build stays below it.

namespace
{
// Appends `text` to the zero-terminated `out` of `size` bytes; never writes past the buffer.
void append(char* out, size_t size, const char* text)
{
    // The existing text must already be terminated within `size`, or this scan runs past the
    // buffer.
    const size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    // One byte is reserved for the terminator. With 120 of 128 bytes used, at most 7 more
    // characters fit and the rest of `text` is cut off.
    const size_t room = size - 1 - used;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(out + used, text, length);
    out[used + length] = '\0';
}

// Indexed by host parameter number, in step with value_text_kind. Empty entries hold the place of
// parameters without a display name, so removing one would shift the names after it.
const char* const kDisplayNames[kHostParamCount] = {"LFO Speeder",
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
                                                    "Envelope A Send 2",
                                                    "Envelope A Send 3",
                                                    "Envelope B Attack",
                                                    "Envelope B Hold",
                                                    "Envelope B Decay",
                                                    "Envelope B Sustain",
                                                    "Envelope B Release",
                                                    "Envelope B Vel/Key",
                                                    "Envelope B Send 1",
                                                    "Envelope B Send 2",
                                                    "Envelope B Send 3",
                                                    "Envelope C Attack",
                                                    "Envelope C Hold",
                                                    "Envelope C Decay",
                                                    "Envelope C Sustain",
                                                    "Envelope C Release",
                                                    "Envelope C Vel/Key",
                                                    "Envelope C Send 1",
                                                    "Envelope C Send 2",
                                                    "Envelope C Send 3",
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
                                                    "MONO",
                                                    "LEGATO"};

// Indexed by the LFO rate control times 44, truncated. The table ends at index 42; the code that
// reads it supplies "32 BARS" for 43 and above.
const char* const kRateNames[43] = {
    "VOICE KEY", "KEYx1.5",   "KEYx2",  "KEYx3",    "KEYx4",    "KEYx4 SP.", "KEYx5",   "KEYx6",   "KEYx7",
    "KEYx8",     "KEYx8 SP.", "128",    "128 TRI.", "128 DOT.", "64",        "64 TRI.", "64 DOT.", "32",
    "32 TRI.",   "32 DOT.",   "16",     "16 TRI.",  "16 DOT.",  "8",         "8 TRI.",  "8 DOT.",  "4",
    "4 TRI.",    "4 DOT.",    "2",      "2 TRI.",   "2 DOT.",   "1 BAR",     "2 BARS",  "3 BARS",  "4 BARS",
    "5 BARS",    "6 BARS",    "7 BARS", "8 BARS",   "12 BARS",  "16 BARS",   "24 BARS"};

// Indexed by the shape control times 18, so the order has to match the classes the step editor
// derives from the same control: 0..10 basic, 11..15 step, 16 fine, 17 note sequencer.
const char* const kShapeNames[18] = {"SAW",
                                     "INV.SAW",
                                     "TRIANGLE",
                                     "SINE",
                                     "CHAOS",
                                     "SQUARE",
                                     "NOISE",
                                     "LOG",
                                     "INVERSED LOG",
                                     "TRIANGLE LOG",
                                     "ELLIPSE",
                                     "STEP SEQUENCER",
                                     "STEP SEQUENCER RAMP",
                                     "STEP SEQUENCER SAW",
                                     "STEP SEQUENCER SAW2",
                                     "STEP SEQUENCER SOFT",
                                     "STEP SEQUENCER FINE",
                                     "NOTE SEQUENCER"};

const char* const kFrameEffectNames[9] = {"NONE",
                                          "PULSE WIDTH MODULATION",
                                          "PULSE WIDTH MOD.INVERTED",
                                          "MIRROR QUANTIZED",
                                          "MIRROR",
                                          "REPEAT",
                                          "BIT REDUCTION",
                                          "LO.FI.",
                                          "SQUARER"};

const char* const kDrawModeNames[10] = {"LOCKED", "SINE",  "TRIANGLE", "ELLIPSE", "SQUARE",
                                        "LINE",   "NOISE", "HARMONIC", "SMOOTH",  "PENCIL"};

const char* const kSyncTypeNames[9] = {"OSC2 FM OSC3", "OSC1 FM OSC3", "OSC1 FM OSC2,OSC2 FM OSC3",
                                       "OSC2 AM OSC3", "OSC1 AM OSC3", "OSC1 AM OSC2,OSC2 AM OSC3",
                                       "OSC2 RM OSC3", "OSC1 RM OSC3", "OSC1 RM OSC2,OSC2 RM OSC3"};

const char* const kDelayTypeNames[8] = {"Simple Delay",       "Stereo Low Pass Delay",   "Ping-Pong Delay",
                                        "Ping-Pong Low Pass", "Ping-Pong High Pass",     "Low Pass Distortion",
                                        "Cruncher",           "User Delay (See Options)"};

const char* const kMultiEffectNames[24] = {"PHASER 1",  "PHASER 2",  "PHASER 3",  "PHASER 4",
                                           "PHASER 5",  "PHASER 6",  "PHASER 7",  "PHASER USER (in options)",
                                           "FLANGER 1", "FLANGER 2", "FLANGER 3", "FLANGER 4",
                                           "FLANGER 5", "FLANGER 6", "FLANGER 7", "FLANGER USER (in options)",
                                           "CHORUS 1",  "CHORUS 2",  "CHORUS 3",  "CHORUS 4",
                                           "CHORUS 5",  "CHORUS 6",  "CHORUS 7",  "CHORUS USER (in options)"};

const char* const kNoteLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Note frequencies (note 69 = 440 Hz) and the midpoints between neighbours, built at load time.
struct NoteTables
{
    float frequency[128];
    float threshold[128];
    NoteTables()
    {
        // Note 9 is the base at 13.75 Hz and every 12 notes double it; note 69 lies five octaves
        // higher, 13.75 * 32 = 440.
        for (int n = 0; n < 128; ++n)
            frequency[n] = static_cast<float>(13.75 * std::pow(2.0, (n - 9) / 12.0));
        // The loop stops one short because each midpoint needs the next note. threshold[69] is
        // about 453.1 Hz, halfway between 440 and 466.2.
        for (int n = 0; n < 127; ++n)
            threshold[n] = (frequency[n] + frequency[n + 1]) * 0.5f;
        // The last note has no upper neighbour, so its own frequency closes the table.
        threshold[127] = frequency[127];
    }
};
// Filled during static initialisation, so initialisers in other source files must not depend on
// its contents.
const NoteTables kNotes;

// Integer part of a float, clamped to the int range (NaN gives 0).
int trunc_to_int(double value)
{
    // NaN is the one value that differs from itself. It has to be caught first, since it would
    // fail both range tests and reach a cast whose result is undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

// NaN gives 0 as well, because std::max keeps its first argument when the comparison is false.
float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}
} // namespace

// Selects the switch branch in RV_Get_Sentence_To_Print: 1 percent, 2 signed percent, 3 decibels,
// 4 coarse tuning, 5 fine tuning, 6 pan, 7 envelope time, 8 cutoff, 9 named choice, 10 tempo-based
// time, 11 speeder percent, 12 pitch bend. Kind 0 has no value text. A new parameter needs an
// entry here and in kDisplayNames at the same index.
const int32_t Command_Core::value_text_kind[kHostParamCount] = {
    11, 9, 9, 2, 2, 2,  0,  0, 9, 9, // 0-9
    2,  2, 2, 0, 0, 9,  9,  2, 2, 2, // 10-19
    0,  0, 9, 9, 2, 2,  2,  0, 0, 9, // 20-29
    9,  2, 2, 2, 0, 0,  9,  3, 4, 5, // 30-39
    6,  9, 9, 1, 9, 1,  1,  1, 1, 3, // 40-49
    4,  5, 6, 9, 3, 4,  5,  6, 9, 2, // 50-59
    7,  7, 7, 3, 7, 1,  2,  2, 2, 7, // 60-69
    7,  7, 3, 7, 1, 2,  2,  2, 7, 7, // 70-79
    7,  3, 7, 1, 2, 2,  2,  9, 3, 8, // 80-89
    1,  9, 1, 1, 9, 10, 1,  1, 9, 1, // 90-99
    1,  1, 1, 1, 1, 10, 12, 3, 0, 0, // 100-109
};

// Notes outside 0..127 take the nearest end of the table.
float Command_Core::Note_Frequency(int note)
{
    return kNotes.frequency[std::min(127, std::max(0, note))];
}
// Gives the upper edge of a note's range: a frequency at or below it and above the previous note's
// threshold is nearest to this note.
float Command_Core::Note_Threshold(int note)
{
    return kNotes.threshold[std::min(127, std::max(0, note))];
}

// Returns an empty string rather than null for an unknown number, so the result can be used as
// text without a check.
const char* Command_Core::Display_Name(int param)
{
    return param >= 0 && param < kHostParamCount ? kDisplayNames[param] : "";
}

// Collects the digits from the last to the first, then copies them in reverse. `out` needs ten
// bytes for a sign, eight digits and the terminator; it is also the return value, so calls can be
// nested inside append.
char* Command_Core::RV_itoa(int value, char* out)
{
    // At most eight digits: larger magnitudes are held at 99,999,999.
    long long v = value;
    const bool negative = v < 0;
    // The negation is done in the wider type because the lowest int has no positive counterpart in
    // int.
    if (negative) v = -v;
    if (v > 99999999) v = 99999999;
    char digits[12];
    int n = 0;
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do
    {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    int k = 0;
    if (negative) out[k++] = '-';
    while (n > 0)
        out[k++] = digits[--n];
    out[k] = '\0';
    return out;
}

// Only values above zero get a plus sign; zero stays bare and negative values carry the minus from
// RV_itoa. The sign takes one byte, so ten bytes are still enough.
char* Command_Core::RV_itoa_plus(int value, char* out)
{
    if (value > 0)
    {
        out[0] = '+';
        RV_itoa(value, out + 1);
        return out;
    }
    return RV_itoa(value, out);
}

// Writes a number with exactly two decimals, cut off and not rounded: 1.239 becomes "1.23". It
// works on hundredths as an integer and puts the point before the last two digits. `out` needs
// eleven bytes, as in "-999999.99" with its terminator.
char* Command_Core::RV_ecvt(char* out, double value)
{
    const bool negative = value < 0.0;
    double scaled = std::fabs(value) * 100.0;
    // NaN and anything above 999999.99 show as 999999.99, which keeps the cast below in range and
    // the digit count at eight.
    if (!(scaled == scaled) || scaled > 99999999.0) scaled = 99999999.0;
    char digits[12];
    RV_itoa(static_cast<int>(scaled), digits);
    char padded[16] = {};
    const size_t length = std::strlen(digits);
    size_t k = 0;
    // At least three digits are needed so that one is left before the point: 0.05 gives "5",
    // padded to "005" and written as "0.05".
    for (size_t pad = length; pad < 3; ++pad)
        padded[k++] = '0';
    std::memcpy(padded + k, digits, length);
    k += length;
    padded[k] = '\0';
    size_t o = 0;
    if (negative) out[o++] = '-';
    std::memcpy(out + o, padded, k - 2);
    o += k - 2;
    out[o++] = '.';
    out[o++] = padded[k - 2];
    out[o++] = padded[k - 1];
    out[o] = '\0';
    return out;
}

// Tells which modulation view applies: 0 envelope, 1 LFO, 2 neither, 3 for page 4, and -1 for page
// 0 while nothing is dragged. An active destination drag overrides the page, so dragging from an
// LFO on page 1 gives 1.
int Command_Core::get_view_mode() const
{
    const bool lfo_drag = modulation.lfo_destination_drag != 0;
    const bool envelope_drag = modulation.envelope_destination_drag != 0;
    if (!lfo_drag && !envelope_drag)
    {
        // Pages 4 and 0 have fixed answers only while no drag is active; during a drag they fall
        // through to the rules below.
        if (current_page == 4) return 3;
        if (current_page == 0) return -1;
    }
    const bool lfo_side = lfo_drag || current_page == 2;
    const bool envelope_side = envelope_drag || current_page == 1;
    // Counts the claims on the view. One claim at most is answered directly; two or more mean that
    // a drag competes with a page or with the other drag, and then the LFO drag wins over the
    // envelope drag.
    const int n = (current_page == 3 ? 1 : 0) + (lfo_side ? 1 : 0) + (envelope_side ? 1 : 0);
    if (n < 2) return envelope_side ? 0 : (lfo_side ? 1 : 2);
    return lfo_drag ? 1 : (envelope_drag ? 0 : 2);
}

// Returns the length of eight beats scaled by the time signature ratio: 4 seconds at tempo 120
// with ratio 1, and 3 seconds with ratio 0.75. Tempo and ratio are checked separately, so one can
// be refreshed while the other keeps its stored value.
double Command_Core::Two_Bar_Seconds()
{
    // A tempo of 0 or a broken ratio never reaches a division: the last valid pair stays in use.
    if (std::isfinite(block_state.host_tempo) && block_state.host_tempo > 0.0)
        value_text_tempo = block_state.host_tempo;
    if (std::isfinite(block_state.time_signature_ratio) && block_state.time_signature_ratio > 0.0)
        value_text_ratio = block_state.time_signature_ratio;
    return 60.0 / value_text_tempo * value_text_ratio * 8.0;
}

// Writes a time as a count of note units, with the remainder in milliseconds and the plain time in
// brackets. At tempo 120 a time of 0.6 s gives "2 16ths and 100 ms (600 ms)".
void Command_Core::Append_Tempo_Count(char* out, size_t size, float seconds)
{
    // Has to run before value_text_ratio is read below, because the call refreshes it.
    const double bars = Two_Bar_Seconds();
    // Dividing by the ratio cancels the one inside `bars`, so the unit follows the tempo alone:
    // 0.25 s at tempo 120, whatever the time signature.
    const double unit = bars / 16.0 / value_text_ratio;
    const double t = seconds;
    const double w = t / unit;
    const double whole = std::floor(w);
    // A count within a hundredth below the next whole number is taken as that number, so 1.995
    // counts as 2 and does not become 1 with a long remainder.
    const int c = (w - whole > 0.99) ? trunc_to_int(whole) + 1 : trunc_to_int(w);
    const int r = trunc_to_int((t - c * unit) * 1000.0);
    char number[16];
    append(out, size, RV_itoa(c, number));
    // Also covers the slightly negative remainder left when the count was raised; anything below
    // one millisecond is dropped from the text.
    if (r < 1)
        append(out, size, c >= 2 ? " 16ths" : " 16th");
    else
    {
        append(out, size, c >= 2 ? " 16ths and " : " 16th and ");
        append(out, size, RV_itoa(r, number));
        append(out, size, " ms");
    }
    append(out, size, " (");
    // The bracket changes to seconds with two decimals from one second up.
    if (t < 1.0)
    {
        append(out, size, RV_itoa(trunc_to_int(t * 1000.0), number));
        append(out, size, " ms");
    }
    else
    {
        append(out, size, RV_ecvt(number, t));
        append(out, size, " sec");
    }
    append(out, size, ")");
}

// Writes the text for `param` into value_text[slot]. A slot outside 0..3 changes nothing, while an
// unknown parameter leaves the slot empty. With valueOnly the name, separator and learn prefix are
// left out.
void Command_Core::RV_Get_Sentence_To_Print(int param, float value, int slot, bool valueOnly)
{
    if (slot < 0 || slot >= 4) return;
    char* out = value_text[slot];
    const size_t size = sizeof(value_text[slot]);
    out[0] = '\0';
    if (param < 0 || param >= kHostParamCount) return;

    // The prefix depends on the parameter waiting to be learnt, not on the one being printed, and
    // disappears once that parameter has a controller. The range test comes first because
    // learn_param is used as an index.
    if (!valueOnly && notes.learn_param >= 0 && notes.learn_param < kHostParamCount && notes.learn_state == 1 &&
        notes.param_controller[notes.learn_param] == -1)
        append(out, size, "Ready to learn MIDI on ");

    // Starts the value part: the name and separator, or nothing at all for a bare value text.
    auto begin = [&](const char* separator)
    {
        if (valueOnly)
            out[0] = '\0';
        else
        {
            append(out, size, kDisplayNames[param]);
            append(out, size, separator);
        }
    };
    char number[20];

    switch (value_text_kind[param])
    {
    case 1:
        begin(" : ");
        // 0.5 shows as "50.00 %".
        append(out, size, RV_ecvt(number, value * 100.0));
        append(out, size, " %");
        break;
    case 2:
        begin(" : ");
        // The middle of the range is zero: 0.75 shows as "50.00 %" and 0.25 as "-50.00 %".
        append(out, size, RV_ecvt(number, value * 200.0 - 100.0));
        append(out, size, " %");
        break;
    case 3:
        begin(" : ");
        // Zero has no logarithm, so it gets its own text below. NaN fails this test too and ends
        // up there.
        if (value > 0.0f)
        {
            // The master level has twice the range: 0.5 is 0.00 dB there but -6.02 dB elsewhere,
            // and 1.0 is 6.02 dB.
            const double v = param == 107 ? value * 2.0 : value;
            append(out, size, RV_ecvt(number, 20.0 * std::log10(v)));
            append(out, size, " dB");
        }
        else
            append(out, size, "-inf.");
        break;
    case 4:
    {
        const double x = (value - 0.5) * 72.0;
        // Rounds halves away from zero on both sides, so equal distances above and below the
        // centre show the same number. 0.25 gives -18 and 0.51 gives 0.72, shown as "+1 Semitone".
        const int n = trunc_to_int(x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
        begin(" : ");
        append(out, size, RV_itoa_plus(n, number));
        append(out, size, std::abs(n) >= 2 ? " Semitones" : " Semitone");
        break;
    }
    case 5:
    {
        // The fine tune shows its other control's value, whatever value was passed.
        float v = 0.0f;
        // Searches for the control tied to this parameter; if none is, v stays 0 and the text
        // reads -50.
        for (int c = 0; c < kControlCount; ++c)
            if (oc_param[c] == param) v = host_mirror.control_value[c];
        // The 101 positions run from -50 to 50: 0.5 gives 50 - 50 = 0, and the limit of 100 keeps
        // v = 1.0 from reaching 51.
        const int n = std::min(trunc_to_int(v * 101.0), 100) - 50;
        begin(" : ");
        append(out, size, RV_itoa_plus(n, number));
        break;
    }
    case 6:
    {
        // Positive means left: 0.25 gives 50 and 0.75 gives -50. Truncation makes a small centre
        // zone, so values less than 0.005 away from 0.5 count as centred.
        const int h = trunc_to_int(100.0 - 200.0 * value);
        begin(" : ");
        if (h == 0)
            append(out, size, "--- CENTER ---");
        else if (value < 0.5f)
        {
            append(out, size, RV_itoa(h, number));
            append(out, size, " % Left");
        }
        else
        {
            append(out, size, RV_itoa(-h, number));
            append(out, size, " % Right");
        }
        break;
    }
    case 7:
    {
        // Each envelope owns nine parameters from 60 on, so 73 gives (73 - 60) / 9 = 1, envelope
        // B.
        const int envelope = (param - 60) / 9;
        // Times of an envelope that is not on screen add nothing to the slot.
        if (envelope != shown_envelope) break;
        const int mode = std::min(trunc_to_int(host_mirror.control_value[44 + envelope] * 5.0), 4);
        // The fourth power gives fine control over short times. It is scaled to two bars in the
        // synchronised modes and to 16 seconds otherwise.
        const double v4 = static_cast<double>(value) * value * value * value;
        if (mode == 2 || mode == 3)
        {
            // At tempo 120 with ratio 1, a value of 0.5 gives 0.0625 * 4 = 0.25 s, shown as "1
            // 16th (250 ms)".
            const float t = static_cast<float>(v4 * Two_Bar_Seconds());
            begin(" (Sync) : ");
            Append_Tempo_Count(out, size, t);
            break;
        }
        // A value of 0.5 gives 0.0625 * 16 = 1 second; 0.25 gives 0.0625 s, shown as "62
        // milliseconds".
        const double t = v4 * 16.0;
        begin(" : ");
        if (t < 1.0)
        {
            const int n = trunc_to_int(t * 1000.0);
            append(out, size, RV_itoa(n, number));
            append(out, size, n < 2 ? " millisecond" : " milliseconds");
        }
        else
        {
            append(out, size, RV_ecvt(number, t));
            append(out, size, " seconds");
        }
        break;
    }
    case 8:
    {
        const float f = svf_cutoff_hz_raw(value);
        // The filter type includes its current modulation, so the band, and with it the FILTER OFF
        // text, can change while the knob stands still.
        const float x = host_mirror.control_value[50] + modulation.Get_Filter_Type_Modulation();
        const int band = x < 0.33f ? 0 : (x < 0.66f ? 1 : 2);
        // The knobs are compared exactly because only their end positions count: knob 59 at 0,
        // with knob 58 at 1 in the lowest band or at 0 in the highest.
        const bool off = (band == 0 && host_mirror.knob_value[58] == 1.0f && host_mirror.knob_value[59] == 0.0f) ||
                         (band == 2 && host_mirror.knob_value[58] == 0.0f && host_mirror.knob_value[59] == 0.0f);
        begin(" : ");
        if (off)
        {
            append(out, size, "FILTER OFF");
            break;
        }
        // Stays at the top note when the cutoff lies above every threshold.
        int k = 127;
        for (int n = 0; n < 128; ++n)
            if (f <= kNotes.threshold[n])
            {
                k = n;
                break;
            }
        append(out, size, RV_itoa(trunc_to_int(f), number));
        append(out, size, " Hz (");
        append(out, size, kNoteLetters[k % 12]);
        append(out, size, RV_itoa(k / 12 - 2, number));
        // Only whole hertz count, so a cutoff less than 1 Hz from the note shows the note name
        // alone.
        const int d = trunc_to_int(f - kNotes.frequency[k]);
        if (d != 0)
        {
            append(out, size, RV_itoa_plus(d, number));
            append(out, size, " Hz");
        }
        append(out, size, ")");
        break;
    }
    case 9:
    {
        // Stays null for parameters of this kind without a case below, such as the oscillator
        // waveforms; their text then gets neither name nor value.
        const char* name = nullptr;
        const int mode = get_view_mode();
        // Modulation is added to the rate and shape only in these views; in the others the text
        // shows the control alone.
        const bool live = mode == 0 || mode == 1 || mode == 3;
        // The rate and shape texts describe the LFO on screen, whichever of the five parameters
        // was passed.
        const int lfo = std::min(4, std::max(0, shown_lfo));
        switch (param)
        {
        case 1:
        case 8:
        case 15:
        case 22:
        case 29:
        {
            const float v =
                clamp01(host_mirror.control_value[15 + lfo] + (live ? modulation.Get_LFO_Rate_Modulation(lfo) : 0.0f));
            // The clamp above keeps the index from going negative. 0.5 gives 22, "16 DOT."; full
            // scale gives 44, which the next line catches because it lies past the table.
            const int b = trunc_to_int(v * 44.0);
            name = b >= 43 ? "32 BARS" : kRateNames[b];
            break;
        }
        case 2:
        case 9:
        case 16:
        case 23:
        case 30:
        {
            const float s = host_mirror.control_value[10 + lfo];
            const int plain = trunc_to_int(s * 18.0);
            // The unmodulated control decides on the note sequencer. Modulated shapes are capped
            // at 16 below, so modulation never makes the text name it.
            if (plain >= 17)
                name = "NOTE SEQUENCER";
            else if (!live)
                name = kShapeNames[std::max(0, plain)];
            else
                name = kShapeNames[std::max(
                    0, std::min(trunc_to_int(clamp01(s + modulation.Get_LFO_Shape_Modulation(lfo)) * 18.0), 16))];
            break;
        }
        case 42:
            name =
                kFrameEffectNames[std::min(8, std::max(0, trunc_to_int(host_mirror.control_value[28] / 0.11111111f)))];
            break;
        case 44:
            name = kDrawModeNames[std::min(9, std::max(0, trunc_to_int(host_mirror.control_value[29] * 10.0f)))];
            break;
        // The type knobs show the value given, so a drag shows the type it selects before the
        // host synchronisation stores it.
        case 87:
            name = kSyncTypeNames[std::min(8, std::max(0, trunc_to_int(value * 9.0f)))];
            break;
        case 94:
            name = kDelayTypeNames[std::min(7, std::max(0, trunc_to_int(value * 8.0f)))];
            break;
        case 98:
            // 0.5 gives index 12, "FLANGER 5"; the limit of 23 is needed because 1.0 gives 24.
            name = kMultiEffectNames[std::min(23, std::max(0, trunc_to_int(value * 24.0f)))];
            break;
        default:
            break;
        }
        if (name != nullptr)
        {
            begin(" : ");
            append(out, size, name);
        }
        break;
    }
    case 10:
    {
        // Linear in the value, unlike the envelope times: 0.5 at tempo 120 with ratio 1 is 2 s,
        // shown as "8 16ths (2.00 sec)".
        const float t = static_cast<float>(value * Two_Bar_Seconds());
        begin(": ");
        Append_Tempo_Count(out, size, t);
        break;
    }
    case 11:
        begin(" : ");
        // The cube spreads the low end: 0 gives 100 %, 0.5 gives (0.125 * 32 + 1) * 100 = 500 %
        // and 1 gives 3300 %.
        append(out, size, RV_ecvt(number, (static_cast<double>(value) * value * value * 32.0 + 1.0) * 100.0));
        append(out, size, " %");
        break;
    case 12:
    {
        // Each half of the wheel has its own range, and the centre belongs to the upper half.
        const bool up = value >= 0.5f;
        const double r = up ? notes.bend_up_range : notes.bend_down_range;
        const double x = r * 2.0 * (value - 0.5);
        // Adding or subtracting one half before truncation rounds to the nearest semitone. With an
        // up range of 2, a value of 0.75 gives x = 1 and shows "+1 Semitone"; at the centre 0.5
        // truncates to 0.
        const int n = trunc_to_int(up ? x + 0.5 : x - 0.5);
        begin(" : ");
        append(out, size, RV_itoa_plus(n, number));
        append(out, size, std::abs(n) >= 2 ? " Semitones" : " Semitone");
        break;
    }
    default:
        break;
    }
}
