// Effect presets: 623 saves the effect section (with LFO E and the user effect options) to a
// file, 624 loads one kind of it back. The file work runs on the file thread; the load is applied
// here, between chunks, once the file has been read.
#include "formats/saturating_int.h"
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/host/host_mirror.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "formats/bounded_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The indexes below address the knob and control arrays of the host mirror. The knobs form one
// unbroken run: delay 61 to 64, multi-effect 65 to 68, reverb 69 to 71 and dry/wet 72. The loops
// in the save and load code rely on each group being consecutive.
constexpr int kEffectLfo = 4; // LFO E
constexpr int kMultiFxZone = 9;
constexpr int kDelayZone = 10;
constexpr int kReverbZone = 11;
constexpr int kFirstMultiFxKnob = 65;
constexpr int kFirstDelayKnob = 61;
constexpr int kFirstReverbKnob = 69;
constexpr int kDryWetKnob = 72;
constexpr int kLfoESendKnob = 12;
constexpr int kLfoEModeControl = 9;
constexpr int kLfoEShapeControl = 14;
constexpr int kLfoERateControl = 19;
constexpr int kMultiFxSwitch = 52;
constexpr int kDelaySwitch = 51;
constexpr int kReverbSwitch = 53;
// The option ids each kind carries: the multi-effect's and the delay's user settings.
constexpr int kFirstMultiFxOption = 47, kLastMultiFxOption = 50;
// Both ends of each option range are included when records are matched on loading.
constexpr int kFirstDelayOption = 51, kLastDelayOption = 56;

// A header word as a knob or control value: 0..1, NaN as 0.
float word01(float v)
{
    // NaN fails the first comparison and so falls to the final 0; testing the upper limit first
    // would need a separate NaN check. A stored 1.7 becomes 1 and -0.2 becomes 0.
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

// Effect-preset texts from the editor are at most 1,023 bytes within their 1,024-byte buffer.
bool usable_effect_path(const char* text)
{
    if (text == nullptr) return false;
    // The scan stops at the buffer size, so a text without a terminator is refused rather than
    // read past its end. A terminator at index 0 means an empty path, which is refused as well.
    for (int i = 0; i < kEffectPresetPathSize; ++i)
        if (text[i] == '\0') return i > 0;
    return false;
}

// Sets an option from a stored value, kept to the option's range.
void apply_option_value(Option_type& option, float value)
{
    int32_t integer = 0;
    switch (option.kind)
    {
    case kOptionOnOff:
        // Only exactly -1 means off, so a stored 0 switches the option on. NaN leaves the option
        // unchanged.
        if (!std::isnan(value)) option.on = value != -1.0f;
        break;
    case kOptionInteger:
    case kOptionChoice:
    case kOptionInteger2:
        // When the conversion reports failure the option keeps its old number. Otherwise the raw
        // number goes into the option first, because bounded_int_value takes no argument and has
        // to work from what the option holds.
        if (saturating_int32(value, integer))
        {
            option.int_value = integer;
            option.int_value = option.bounded_int_value();
        }
        break;
    case kOptionFloat:
        // The limits apply only when the maximum is above the minimum; an option without such a
        // range takes the stored number as it is.
        if (!std::isnan(value))
            option.float_value = option.float_max > option.float_min
                                     ? std::min(option.float_max, std::max(option.float_min, value))
                                     : value;
        break;
    default:
        break;
    }
}
} // namespace

// Queues the save and returns; the true argument asks for a save, where the load command passes
// false. The text is released only after the request has been made, and the pointer is then
// cleared so that the record no longer refers to released memory.
void Command_Core::Command_623_Save_Effect_Preset(COMMAND_POST* post)
{
    if (!usable_effect_path(post->text)) return;
    file_jobs.Request_Effect_Preset(true, post->i1, post->text);
    release_post_text(post, post->text);
    post->text = nullptr;
}

void Command_Core::Command_624_Load_Effect_Preset(COMMAND_POST* post)
{
    if (!usable_effect_path(post->text)) return;
    // Only the low byte of i1 is the kind, so 259 is taken as 3 and -1 as 255. Apply_Effect_Preset
    // gives a meaning to kinds 0 to 3 only.
    file_jobs.Request_Effect_Preset(false, post->i1 & 0xFF, post->text);
    release_post_text(post, post->text);
    post->text = nullptr;
}

// Takes the values from the host mirror and the engine tables and writes them in the layout that
// Apply_Effect_Preset reads back, so a change to one needs the same change in the other.
void Command_Core::Fill_Effect_Preset(Effect_Preset_File& out)
{
    const float* knob = host_mirror.knob_value;
    const float* control = host_mirror.control_value;
    out.version = 2;
    // Header words that are not assigned below are stored as 0 instead of leftover memory.
    std::memset(out.header, 0, sizeof out.header);
    for (int i = 0; i < 4; ++i)
    {
        out.header[kEfxMultiFxFirst + i] = knob[kFirstMultiFxKnob + i];
        out.header[kEfxDelayFirst + i] = knob[kFirstDelayKnob + i];
    }
    for (int i = 0; i < 3; ++i)
        out.header[kEfxReverbFirst + i] = knob[kFirstReverbKnob + i];
    out.header[kEfxDryWet] = knob[kDryWetKnob];
    out.header[kEfxLfoESend] = knob[kLfoESendKnob];
    out.header[kEfxLfoEMode] = control[kLfoEModeControl];
    out.header[kEfxLfoEShape] = control[kLfoEShapeControl];
    out.header[kEfxLfoERate] = control[kLfoERateControl];
    // Only the first destination slot of LFO E is stored. It travels as a float and is cut back to
    // an integer on loading.
    out.header[kEfxLfoEDestination] = static_cast<float>(tables.lfo_send_destination[kEffectLfo][0]);
    out.header[kEfxMultiFxOn] = control[kMultiFxSwitch];
    out.header[kEfxDelayOn] = control[kDelaySwitch];
    out.header[kEfxReverbOn] = control[kReverbSwitch];
    // The byte count comes from the file's array, so the table row must be at least that long.
    std::memcpy(out.lfo_fine_step, tables.lfo_fine_step[kEffectLfo], sizeof out.lfo_fine_step);

    // The last argument matches the option scope that loading looks for, which is 1.
    build_option_records_of_scope(settings.options, out.records, 1);
}

// Kind 0 applies the multi-effect and LFO E, 1 the delay and LFO E, 2 the reverb alone, and 3 all
// of them plus the dry/wet knob. Any other kind changes no value but still refreshes the editor. A
// refused file returns before even that refresh.
void Command_Core::Apply_Effect_Preset(const Effect_Preset_File& in, int kind, Effect_Preset_Read result)
{
    if (result == Effect_Preset_Read::refused) return;
    if (result == Effect_Preset_Read::read)
    {
        const bool multi = kind == 0 || kind == 3;
        const bool delay = kind == 1 || kind == 3;
        const bool reverb = kind == 2 || kind == 3;
        const bool lfo = kind == 0 || kind == 1 || kind == 3;
        const float* w = in.header;
        if (multi)
        {
            for (int i = 0; i < 4; ++i)
                host_mirror.set_knob(true, kFirstMultiFxKnob + i, word01(w[kEfxMultiFxFirst + i]));
            // The switch word must equal 1.0 exactly to turn the zone on; 0.99 or NaN turns it
            // off.
            tables.zone_on[kMultiFxZone] = w[kEfxMultiFxOn] == 1.0f ? 1 : 0;
            Update_Black_Zone(kMultiFxZone);
        }
        if (delay)
        {
            for (int i = 0; i < 4; ++i)
                host_mirror.set_knob(true, kFirstDelayKnob + i, word01(w[kEfxDelayFirst + i]));
            tables.zone_on[kDelayZone] = w[kEfxDelayOn] == 1.0f ? 1 : 0;
            Update_Black_Zone(kDelayZone);
        }
        if (reverb)
        {
            for (int i = 0; i < 3; ++i)
                host_mirror.set_knob(true, kFirstReverbKnob + i, word01(w[kEfxReverbFirst + i]));
            tables.zone_on[kReverbZone] = w[kEfxReverbOn] == 1.0f ? 1 : 0;
            Update_Black_Zone(kReverbZone);
        }
        if (lfo) Apply_Effect_Preset_LFO_E(in);
        if (kind == 3) host_mirror.set_knob(true, kDryWetKnob, word01(w[kEfxDryWet]));

        for (const Option_file_record& record : in.records)
        {
            // A record counts only if its section is being loaded. With kind 1, id 52 passes as a
            // delay option, while id 48 is skipped because it belongs to the multi-effect.
            const bool carried = (multi && record.id >= kFirstMultiFxOption && record.id <= kLastMultiFxOption) ||
                                 (delay && record.id >= kFirstDelayOption && record.id <= kLastDelayOption);
            if (!carried) continue;
            for (Option_type& option : settings.options)
                if (option.id == record.id && option.scope == 1)
                {
                    apply_option_value(option, record.value);
                    break;
                }
        }
    }
    // Also after a file that could not be opened: the editor shows the engine's state again.
    Update_all_options_to_GUI();
    Update_All_Black_Zone();
    update_ALL_knob_and_OC_to_GUI();
}

void Command_Core::Apply_Effect_Preset_LFO_E(const Effect_Preset_File& in)
{
    const float* w = in.header;
    host_mirror.set_knob(true, kLfoESendKnob, word01(w[kEfxLfoESend]));
    const int controls[3] = {kLfoEModeControl, kLfoEShapeControl, kLfoERateControl};
    const float values[3] = {word01(w[kEfxLfoEMode]), word01(w[kEfxLfoEShape]), word01(w[kEfxLfoERate])};
    for (int i = 0; i < 3; ++i)
    {
        const int c = controls[i];
        // The value is stored before the host update below, because that call receives only the
        // parameter record and its index, not the value.
        host_mirror.control_value[c] = values[i];
        const int p = oc_param[c];
        // The host parameter follows, so host and engine stay equal.
        if (p >= 0 && p < kHostParamCount && host_mirror.host_params != nullptr &&
            static_cast<size_t>(p) < host_mirror.host_params->size())
            host_mirror.HOST_PARAM_update_parameter_value_from_engine(
                (*host_mirror.host_params)[static_cast<size_t>(p)], p);
        // The mode is posted to the editor even without a host parameter; shape and rate are
        // posted only when they have one.
        if (c == kLfoEModeControl || p >= 0)
        {
            if (c == kLfoEShapeControl) lfo_screen_repaint();
            poster.post_value(cmd::ControlValue, c, values[i], c);
        }
    }
    // Version 1 numbers the destinations the old way; a version-2 number outside the table is
    // not taken.
    const float stored = w[kEfxLfoEDestination];
    // The reference writes straight into the table, so a number that passes neither branch leaves
    // the current destination in place. A NaN fails both comparisons, and a fraction is cut off:
    // 3.7 selects 3.
    int32_t& destination = tables.lfo_send_destination[kEffectLfo][0];
    if (in.version == 1)
        destination = effect_preset_v1_destination(stored);
    else if (stored >= 0.0f && stored < static_cast<float>(Engine_Tables::kDestinationCount))
        destination = static_cast<int32_t>(stored);
    // Fine steps are -1..1; a NaN step becomes 0.
    if (in.version == 2)
        for (int i = 0; i < kEffectPresetFineSteps; ++i)
        {
            const float v = in.lfo_fine_step[i];
            tables.lfo_fine_step[kEffectLfo][i] = std::isnan(v) ? 0.0f : std::min(1.0f, std::max(-1.0f, v));
        }
    // The switch to LFO E comes last, when its controls, destination and fine steps are already in
    // place.
    switch_to_lfo(kEffectLfo);
}
