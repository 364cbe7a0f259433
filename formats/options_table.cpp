/*
 * Builds the table of options with their names, ranges, defaults and page rows, and sets the texts
 * of path options. The small helpers each fill one slot through begin_option, which uses the
 * option's id as its index in the table. The two define functions write only the slots they name,
 * so clear_option_slots has to run before them, not after, if the remaining slots are to be empty.
 * Later path changes go through set_option_path_text, which keeps the full path and its display
 * name in step.
 */
#include "formats/options_table.h"

#include "formats/format_sizes.h"
#include "formats/bounded_text.h"

#include <cstring>

namespace
{
// Used both when a path option is defined and when its path is emptied, so the two states show the
// same text.
constexpr const char* kChooseLabel = "CHOOSE";

// A choice is kept as an index into its list, and option files store that index. Reordering a list
// or inserting in its middle would change what saved values mean.
const char* const kFrameDrawModeLabels[] = {"FASTEST", "FASTER", "FULL"};
const char* const kCycleDetectionLabels[] = {"1 CYCLE", "2 CYCLE", "3 CYCLE", "4 CYCLE", "C NOTE",  "C# NOTE",
                                             "D NOTE",  "D# NOTE", "E NOTE",  "F NOTE",  "F# NOTE", "G NOTE",
                                             "G# NOTE", "A NOTE",  "A# NOTE", "B NOTE"};
const char* const kDetectionModeLabels[] = {"MODE 1", "MODE 2"};
// Shared by three options, so a change here moves the range and the meaning of all of them. Index
// 2 is "MEDIUM DRIFT" and index 5 is "LARGE DRIFT", which are the defaults used below.
const char* const kDriftLabels[] = {"DISABLED",       "LITTLE DRIFT", "MEDIUM DRIFT", "SIMPLE DRIFT",
                                    "ACCURATE DRIFT", "LARGE DRIFT",  "LARGER DRIFT"};

// Takes the array by reference, so its length is known at compile time and a choice's upper limit
// follows its list.
template <size_t N> constexpr int count_of(const char* const (&)[N])
{
    return static_cast<int>(N);
}

// Appends at label_count and drops the text once the option's label array is full.
void add_label(Option_type& option, const char* text)
{
    if (option.label_count >= kOptionLabelCount) return;
    copy_text_bounded(option.labels[option.label_count], kOptionLabelSize, text);
    ++option.label_count;
    option.has_labels = 1;
}

// Writes the fixed part of one option: in use, its slot, page row, kind and name.
Option_type& begin_option(Option_type* slots, int id, int position, int scope, int kind, const char* name,
                          bool hidden = false)
{
    // The id is not checked here, so it must lie inside the table. A second definition with the
    // same id replaces the first.
    Option_type& option = slots[id];
    // The reset comes first, because otherwise add_label would append behind the labels of an
    // earlier definition.
    option = Option_type();
    option.in_use = 1;
    option.hidden = hidden ? 1 : 0;
    option.scope = scope;
    option.id = id;
    option.position = position;
    option.is_title = kind == kOptionTitle ? 1 : 0;
    option.kind = kind;
    copy_text_bounded(option.name, kOptionNameSize, name);
    return option;
}

void title(Option_type* slots, int id, int position, int scope, const char* name)
{
    begin_option(slots, id, position, scope, kOptionTitle, name);
}

void section(Option_type* slots, int id, int position, int scope, const char* name)
{
    begin_option(slots, id, position, scope, kOptionSection, name);
}

// The state is set through the reference that begin_option returns, so it lands after the reset
// and is not wiped by it.
void on_off(Option_type* slots, int id, int position, int scope, const char* name, bool on, bool hidden = false)
{
    begin_option(slots, id, position, scope, kOptionOnOff, name, hidden).on = on;
}

// The default is stored as given, without a check against min and max, so the caller has to keep
// it within them.
void integer(Option_type* slots, int id, int position, int scope, const char* name, int value, int min, int max)
{
    Option_type& option = begin_option(slots, id, position, scope, kOptionInteger, name);
    option.int_value = value;
    option.int_min = min;
    option.int_max = max;
}

template <size_t N>
void choice(Option_type* slots, int id, int position, int scope, const char* name, int value,
            const char* const (&labels)[N], bool hidden = false)
{
    // The range comes from the list: the 16 cycle detection labels give 0..15. The value is an
    // index into the same list and has to stay within it.
    Option_type& option = begin_option(slots, id, position, scope, kOptionChoice, name, hidden);
    option.int_value = value;
    option.int_min = 0;
    option.int_max = count_of(labels) - 1;
    for (const char* label : labels)
        add_label(option, label);
}

// Label 0 is the text shown and label 1 the path itself. A new option has at most the "CHOOSE"
// text and no path yet.
void path(Option_type* slots, int id, int position, int scope, const char* name, bool with_choose_label,
          bool hidden = false)
{
    Option_type& option = begin_option(slots, id, position, scope, kOptionPath2, name, hidden);
    if (with_choose_label) add_label(option, kChooseLabel);
}
} // namespace

// Covers the whole table, including slots that neither define function fills.
void clear_option_slots(Option_type* slots)
{
    for (int slot = 0; slot < kOptionSlotCount; ++slot)
        slots[slot] = Option_type();
}

// Row p is where the block starts, and the rows run from p to p + 47. Ids follow no order because
// they are independent of the rows: records store the id, so a row can move freely, while a
// changed id would no longer match values already saved.
void define_preset_options(Option_type* s, int p)
{
    constexpr int kPreset = 1;
    title(s, 27, p + 0, kPreset, "PRESET OPTIONS");
    integer(s, 28, p + 1, kPreset, "MAXIMUM POLYPHONY", 8, 2, 16);
    integer(s, 209, p + 2, kPreset, "UNISON", 0, 0, 15);
    integer(s, 210, p + 3, kPreset, "UNISON PHASE SHIFT (LINEAR)", 0, 0, 100);
    integer(s, 211, p + 4, kPreset, "UNISON PHASE SHIFT (RANDOM)", 0, 0, 100);
    integer(s, 212, p + 5, kPreset, "UNISON PITCH SHIFT (LINEAR)", 0, 0, 100);
    integer(s, 213, p + 6, kPreset, "UNISON PITCH SHIFT (RANDOM)", 0, 0, 100);
    on_off(s, 214, p + 7, kPreset, "UNISON MASTER LEVEL COMPENSATION", true);
    on_off(s, 37, p + 8, kPreset, "PORTAMENTO RELATIVE TO DISTANCE", false);
    on_off(s, 216, p + 9, kPreset, "PORTAMENTO STAYS ON LAST PLAYED NOTE", true);
    integer(s, 227, p + 10, kPreset, "PORTAMENTO UP/DOWN SPEED BALANCE", 50, 0, 100);
    integer(s, 222, p + 11, kPreset, "PITCH BEND SEMITONE UP", 36, 1, 36);
    // The downward bend is kept as a negative number, so its largest reach, -36, is the minimum.
    // Zero lies outside both bend ranges.
    integer(s, 223, p + 12, kPreset, "PITCH BEND SEMITONE DOWN", -36, -36, -1);
    on_off(s, 240, p + 13, kPreset, "FILTER SNAPS ON HARMONICS", false);
    on_off(s, 29, p + 14, kPreset, "Interpolate between OSC 1 frames", true);
    on_off(s, 30, p + 15, kPreset, "Linear Interpolation on OSC 1 frames", true);
    on_off(s, 31, p + 16, kPreset, "True LFO (LFOs as oscillators)", true);
    on_off(s, 229, p + 17, kPreset, "SYNC FM INTERP. x8", false);
    on_off(s, 32, p + 18, kPreset, "OSC 1 DESYNC", false);
    on_off(s, 33, p + 19, kPreset, "OSC 2 ANALOG DESYNC", false);
    on_off(s, 34, p + 20, kPreset, "OSC 3 ANALOG DESYNC", false);
    integer(s, 35, p + 21, kPreset, "OSC 2 ANALOG DEFECT LEVEL", 0, 0, 200);
    integer(s, 36, p + 22, kPreset, "OSC 3 ANALOG DEFECT LEVEL", 0, 0, 200);
    integer(s, 242, p + 23, kPreset, "OSC STEREO SPREAD", 0, 0, 100);
    integer(s, 38, p + 24, kPreset, "AHDSR A MINIMUM TIME IN SAMPLES", 350, 0, 500);
    integer(s, 39, p + 25, kPreset, "AHDSR B MINIMUM TIME IN SAMPLES", 350, 0, 500);
    integer(s, 40, p + 26, kPreset, "AHDSR C MINIMUM TIME IN SAMPLES", 350, 0, 500);
    on_off(s, 201, p + 27, kPreset, "UPDATE AHDSR WHILE NOTE PLAYS", false);
    // Rows 28, 47 and 56 each hold one visible and one hidden option.
    on_off(s, 41, p + 28, kPreset, "FORCE FASTEST FRAME DRAW MODE", false, true);
    on_off(s, 202, p + 28, kPreset, "SNAP OSC1 FRAME EFFECT KNOB", false);
    on_off(s, 203, p + 29, kPreset, "SNAP OSC1 DRAW SIZE KNOB", false);
    section(s, 42, p + 30, kPreset, "TUBE SETTINGS");
    integer(s, 215, p + 31, kPreset, "PREAMP LEVEL", 50, 0, 100);
    // The number in brackets repeats the default, here and in the two frequency options below, so
    // name and default have to change together.
    integer(s, 43, p + 32, kPreset, "LOW/HIGH CABINET MIX (0)", 0, 0, 100);
    integer(s, 44, p + 33, kPreset, "LOW CABINET FREQUENCY (5000)", 5000, 100, 9000);
    integer(s, 45, p + 34, kPreset, "HIGH CABINET FREQUENCY (5000)", 5000, 100, 9000);
    section(s, 46, p + 35, kPreset, "USER EFFECT SETTINGS");
    integer(s, 47, p + 36, kPreset, "USER PHASER STEREO SEPARATION", 0, -100, 100);
    integer(s, 48, p + 37, kPreset, "USER FLANGER STEREO SEPARATION", 0, -100, 100);
    integer(s, 49, p + 38, kPreset, "USER CHORUS STEREO SEPARATION", 0, -100, 100);
    on_off(s, 50, p + 39, kPreset, "USER CHORUS STEREO PHASE INVERT", false);
    integer(s, 51, p + 40, kPreset, "USER DELAY FILTER FREQUENCY", 100, 1, 100);
    integer(s, 52, p + 41, kPreset, "USER DELAY FILTER TYPE", 0, 0, 100);
    integer(s, 53, p + 42, kPreset, "USER DELAY PRE DISTORTION", 0, 0, 100);
    integer(s, 54, p + 43, kPreset, "USER DELAY POST GAIN ATTENUATION", 0, 0, 100);
    integer(s, 55, p + 44, kPreset, "USER DELAY LEFT SHIFT", 0, 0, 100);
    integer(s, 56, p + 45, kPreset, "USER DELAY RIGHT SHIFT", 0, 0, 100);
    integer(s, 204, p + 46, kPreset, "USER DELAY TIME SMOOTH SPEED", 0, 0, 100);
    // Hidden and without a "CHOOSE" text, so both labels stay empty until set_option_path_text
    // fills them.
    path(s, 233, p + 47, kPreset, "OP_LAST_LOADED_PRESET", false, true);
}

// These rows are absolute, 47 to 73, and follow on from a preset block that starts at row 0. Its
// last, hidden option then shares row 47 with the title here.
void define_global_options(Option_type* s)
{
    constexpr int kGlobal = 0;
    constexpr int kPreset = 1; // the two section headings 224 and 18 carry the preset scope
    title(s, 1, 47, kGlobal, "GLOBAL OPTIONS");
    on_off(s, 238, 48, kGlobal, "SHOW TIPS AND HELPERS", false);
    integer(s, 219, 49, kGlobal, "GLOBAL COARSE (CC68)", 0, -12, 12);
    integer(s, 220, 50, kGlobal, "GLOBAL FINE TUNE (CC69)", 0, -50, 50);
    on_off(s, 221, 51, kGlobal, "USE CC68 AND CC69 FOR TUNING", false);
    on_off(s, 241, 52, kGlobal, "USE CC64 FOR HOLD", false);
    // The scope of a heading does not change what is saved, since records leave headings out by
    // their kind.
    section(s, 224, 53, kPreset, "APPEARANCE AND BEHAVIOURS");
    on_off(s, 6, 54, kGlobal, "MASK UNUSED PANELS", true);
    on_off(s, 7, 55, kGlobal, "AUTO LIGHT UP PANELS", true);
    // Default 2 is "FULL", the last label. The option is hidden, so the visible one defined next
    // can use the same row.
    choice(s, 10, 56, kGlobal, "OSC 1 FRAME DRAW MODE", 2, kFrameDrawModeLabels, true);
    on_off(s, 11, 56, kGlobal, "LFO AND AHDSR LIGHTS ACTIVE", true);
    integer(s, 205, 57, kGlobal, "FADE OUT SPEED ON LOADING PRESET", 3, 1, 10);
    integer(s, 217, 58, kGlobal, "MOUSE INTERPOLATION LEVEL", 2, 1, 10);
    integer(s, 218, 59, kGlobal, "FRAME SCREEN REFRESH RATE", 4, 1, 10);
    on_off(s, 239, 60, kGlobal, "HORIZONTAL KNOB MOVE", false);
    section(s, 225, 61, kGlobal, "MIDI");
    on_off(s, 12, 62, kGlobal, "BIND MIDI PITCH BEND BY DEFAULT", false);
    on_off(s, 236, 63, kGlobal, "PANIC ACTIVE ON CC 123", false);
    section(s, 18, 64, kPreset, "OSC 1 Import Options");
    // Default 1 picks the second label, "2 CYCLE", since indexes start at 0.
    choice(s, 19, 65, kGlobal, "CYCLE DETECTION", 1, kCycleDetectionLabels);
    on_off(s, 20, 66, kGlobal, "TRY TO DETECT NOTE FROM FILE NAME", false);
    choice(s, 21, 67, kGlobal, "DETECTION MODE", 0, kDetectionModeLabels);
    choice(s, 22, 68, kGlobal, "STABILIZE AFTER IMPORT", 5, kDriftLabels);
    choice(s, 23, 69, kGlobal, "STABILIZE TOOL FOR LITTLE DRIFTS", 2, kDriftLabels);
    choice(s, 24, 70, kGlobal, "STABILIZE TOOL FOR LARGE DRIFTS", 5, kDriftLabels);
    on_off(s, 231, 71, kGlobal, "LOAD DEFAULT PRESET", true);
    // Shows "CHOOSE" until a path is set, for instance from a record of the option file.
    path(s, 4, 72, kGlobal, "DEFAULT PRESET:", true);
    path(s, 232, 73, kGlobal, "ZRV", true, true);

    // Fixed settings: defined with their ids but not in use, so neither the page nor a file
    // touches them.
    on_off(s, kOptOscSemitonesSnap, -1, kGlobal, "OSC SEMITONES SNAP", true, true);
    // This has to follow on_off, because begin_option marks each option it writes as in use. Row
    // -1 gives it no place on the page, and building records skips a slot that is not in use.
    s[kOptOscSemitonesSnap].in_use = 0;
    on_off(s, kOptBackupPresets, -1, kGlobal, "BACKUP PRESETS IN VARIATION FOLDER", false, true);
    s[kOptBackupPresets].in_use = 0;
}

// Rewrites both labels together, so the shown name cannot belong to an earlier path. The labels
// are written directly, which leaves label_count as the definition set it.
void set_option_path_text(Option_type& option, const char* path)
{
    // A path from a damaged or hostile file that is not UTF-8 names nothing the program can open.
    if (path != nullptr && !is_valid_utf8(path, std::strlen(path))) path = "";
    copy_text_bounded(option.labels[1], kOptionLabelSize, path);
    // The name is taken from the stored copy rather than the argument, so it matches the path even
    // when that was cut to fit.
    const char* text = option.labels[1];
    const size_t length = std::strlen(text);
    // An empty path, or one emptied above for not being UTF-8, puts the option back to its unset
    // look.
    if (length == 0)
    {
        copy_text_bounded(option.labels[0], kOptionLabelSize, kChooseLabel);
        return;
    }
    const char* slash = nullptr;
    // Starts at 1, so a slash in first place does not count as a separator. For "/sounds/lead.zrv"
    // the last slash is at 7 and label 0 becomes "lead.zrv". With no slash after the first byte,
    // label 0 becomes empty while label 1 still holds the path.
    for (size_t i = 1; i < length; ++i)
        if (text[i] == '/') slash = text + i;
    copy_text_bounded(option.labels[0], kOptionLabelSize, slash != nullptr ? slash + 1 : "");
}
