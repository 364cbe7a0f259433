#pragma once

#include <cstring>
#include <type_traits>

#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "formats/preset_image.h"

// The sound's state a preset image holds beside its options and frames, field by field in the
// image's order: `copy(image_field, engine_field)` runs once per pair, so that filling an image
// and loading one name the same fields.
template <typename Copy> void Preset_Store::for_each_image_field(Preset_Image& image, Copy&& copy)
{
    copy(image.knob, host_mirror.knob_value);
    copy(image.control, host_mirror.control_value);
    copy(image.lfo_step, tables.lfo_step);
    copy(image.shown_lfo, command_core.shown_lfo);
    copy(image.lfo_send_destination, tables.lfo_send_destination);
    copy(image.seq_pattern_length, tables.seq_pattern_length);
    copy(image.seq_note, tables.seq_note);
    copy(image.seq_octave, tables.seq_octave);
    copy(image.seq_flag, tables.seq_flag);
    copy(image.seq_velocity, tables.seq_velocity);
    copy(image.sequence_key, modulation.sequence_key);
    copy(image.seq_key_pattern, seq_key_pattern);
    copy(image.lfo_phase_shift, lfo_phase_shift);
    copy(image.shown_envelope, command_core.shown_envelope);
    copy(image.envelope_send_destination, tables.envelope_send_destination);
    copy(image.param_controller, notes.param_controller);
    copy(image.param_channel, notes.param_channel);
    copy(image.param_range_low, notes.param_range_low);
    copy(image.param_range_high, notes.param_range_high);
    copy(image.lfo_fine_step, tables.lfo_fine_step);
}

// Copies `from` into `to`, two fields of one type and size (arrays whole).
template <typename T, typename U> void copy_preset_field(T& to, const U& from)
{
    static_assert(sizeof(T) == sizeof(U) && std::is_same_v<std::remove_all_extents_t<T>, std::remove_all_extents_t<U>>,
                  "an image field and its engine field have one layout");
    std::memcpy(&to, &from, sizeof to);
}
