/*
 * Replaces the engine's sound with a preset, either at once from a path or after a short fade
 * driven by the audio chunks. Load_Preset_Bytes checks the layout and Apply_Preset_Bytes does the
 * work: reset, frame buffers, body decoded into preset_work_image, copy to the engine, options,
 * frames, browser indices, then settling. The image starts as a copy of the reset engine, so the
 * reset must come before it is filled. The deferred route keeps its state in pending_load,
 * load_fade_level and the request id of file_jobs, and Deferred_Load_Chunk moves it on until the
 * file has been read and applied.
 */
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_fields.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "formats/options_table.h"
#include "engine/preset_listing.h"
#include "engine/send_folder_and_preset_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Float to int truncated toward zero, saturated; false for a value that is not a number.
bool to_int(float value, int32_t& out)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return false;
    if (value >= 2147483647.0f)
        out = INT32_MAX;
    else if (value <= -2147483648.0f)
        out = INT32_MIN;
    else
        out = static_cast<int32_t>(value);
    return true;
}

// Selector value on the centre of its step out of n.
float snap_to_step(float value, int n)
{
    // With n = 4, 0.3 gives 1.2, step 1 and 0.375; 1.0 gives 4, is held to step 3 and returns
    // 0.875.
    const int step = std::max(0, std::min(static_cast<int>(value * static_cast<float>(n)), n - 1));
    return (static_cast<float>(step) + 0.5f) / static_cast<float>(n);
}
} // namespace

// --- the loader --------------------------------------------------------------------------------

bool Preset_Store::RV_Load_Preset_EXEC(const char* path, bool withBrowserIndices)
{
    // The caller's buffer may be the current preset name, which the load rewrites.
    char local_path[kPathSize];
    copy_text_bounded(local_path, sizeof local_path, path);
    // Read whole on the calling thread; the audio thread never gets here (its loads arrive as
    // bytes the file thread read).
    std::vector<uint8_t> bytes;
    size_t size = 0;
    // A failed read becomes size 0 and goes on as null bytes, so the refresh steps at the end of a
    // load still run.
    if (local_path[0] == 0 || !read_preset_file(local_path, bytes, size)) size = 0;
    return Load_Preset_Bytes(size > 0 ? bytes.data() : nullptr, size, local_path, withBrowserIndices, nullptr, nullptr);
}

bool Preset_Store::Load_Preset_Bytes(const uint8_t* bytes, size_t size, const char* namePath, bool withBrowserIndices,
                                     Preset_Listing* listing, Prepared_Frames* prepared)
{
    char local_path[kPathSize];
    copy_text_bounded(local_path, sizeof local_path, namePath);

    // Queued host changes belong to the old sound and are dropped even when the bytes turn out to
    // be unusable.
    Empty_Scheduled_Host_Changes();

    bool applied = false;
    if (bytes != nullptr && size >= 8)
    {
        const Preset_Layout layout = identify_preset_layout(bytes, 8, size, withBrowserIndices);
        if (layout.valid && size >= layout.frames_offset)
            applied = Apply_Preset_Bytes(bytes, size, layout, local_path, withBrowserIndices, listing, prepared);
    }

    // Runs for rejected bytes too. It follows the settling of values, so control_previous also
    // takes the snapped selectors and does not differ from them.
    std::memcpy(host_mirror.knob_previous, host_mirror.knob_value, sizeof host_mirror.knob_previous);
    std::memcpy(host_mirror.control_previous, host_mirror.control_value, sizeof host_mirror.control_previous);
    Init_Some_After_Load();
    return applied;
}

bool Preset_Store::Apply_Preset_Bytes(const uint8_t* bytes, size_t size, const Preset_Layout& layout, const char* path,
                                      bool withBrowserIndices, Preset_Listing* listing, Prepared_Frames* prepared)
{
    // Taken before the option reset, so the comparison further down is between the old sound and
    // the new one, not between the defaults and the new one.
    const int32_t osc2_defect_before = settings.options[kOptOsc2AnalogDefectLevel].int_value;
    const int32_t osc3_defect_before = settings.options[kOptOsc3AnalogDefectLevel].int_value;
    settings.Zendra_Init_Preset_Option(0);

    copy_text_bounded(current_preset_name, sizeof current_preset_name, path);
    RV_Get_File_Name_From_Full_Path(current_preset_name, false);

    Fast_Init();
    for (auto& row : tables.lfo_send_destination)
        for (int32_t& d : row)
            d = 0;

    // Frame set: grows when the file holds more frames than the buffers; otherwise the buffers
    // and their contents stay.
    frame_set_changed[0] = true;
    frame_set_changed[1] = true;
    int32_t count = layout.frame_count;
    bool frames_in_place = false;
    // Prepared buffers are taken when the current ones are too small, or when they already hold
    // the frames, provided they have room for count.
    if ((count > tables.frame_capacity || (prepared != nullptr && prepared->filled)) && prepared != nullptr &&
        prepared->frames != nullptr && prepared->work != nullptr && prepared->capacity >= count)
    {
        // Buffers made ahead (holding the frames when filled): the old ones go back to the
        // caller to be freed off the audio thread.
        frames_in_place = prepared->filled;
        prepared->retired_frames = tables.frame_buffer;
        prepared->retired_work = tables.frame_work_buffer;
        tables.frame_buffer = prepared->frames;
        tables.frame_work_buffer = prepared->work;
        tables.frame_capacity = prepared->capacity;
        // Cleared to show the caller that the engine now owns them; only the retired pair is left
        // to free.
        prepared->frames = prepared->work = nullptr;
        Forget_Frame_Pointers();
    }
    else if (count > tables.frame_capacity)
    {
        // Room for one frame past count, zeroed: a count of 3 allocates 4 frames.
        const size_t floats = (static_cast<size_t>(count) + 1) * kFrameSize;
        const bool allocate = prepared == nullptr || prepared->may_allocate;
        float* frames = allocate ? new (std::nothrow) float[floats]() : nullptr;
        float* work = allocate ? new (std::nothrow) float[floats]() : nullptr;
        if (frames != nullptr && work != nullptr)
        {
            delete[] tables.frame_buffer;
            delete[] tables.frame_work_buffer;
            tables.frame_buffer = frames;
            tables.frame_work_buffer = work;
            tables.frame_capacity = count;
        }
        else
        {
            // One of the two may have been allocated, and deleting null is harmless. The old
            // buffers stay and count drops to their capacity, so a file of 200 frames on buffers
            // for 64 loads its first 64.
            delete[] frames;
            delete[] work;
            count = std::max(1, tables.frame_capacity);
        }
        Forget_Frame_Pointers();
    }
    tables.frame_count = count;

    // The engine's state after the reset is the base: blocks the file's version lacks keep it.
    Preset_Image& image = *preset_work_image;
    Fill_Preset_Image(image, false);
    const bool has_options = decode_preset_body(bytes, layout.frames_offset, layout, image);
    sanitize_preset_image(image, tables.knob_default, tables.control_default);
    if (layout.version < 13)
    {
        convert_older_preset_image(image, layout.version);
        sanitize_preset_image(image, tables.knob_default, tables.control_default);
    }

    // Engine field first, image field second: the copy runs into the engine. Fill_Preset_Image
    // makes the same walk in the other direction.
    for_each_image_field(image,
                         [](auto& image_field, auto& engine_field) { copy_preset_field(engine_field, image_field); });
    if (has_options) Apply_Preset_Options(image);

    // The rebuild is flagged only if the level differs from the old sound's; an option of 35 gives
    // 0.35.
    if (settings.options[kOptOsc2AnalogDefectLevel].int_value != osc2_defect_before)
    {
        osc2_analog_level =
            static_cast<float>(settings.options[kOptOsc2AnalogDefectLevel].bounded_int_value()) / 100.0f;
        osc2_analog_rebuild = true;
    }
    if (settings.options[kOptOsc3AnalogDefectLevel].int_value != osc3_defect_before)
    {
        osc3_analog_level =
            static_cast<float>(settings.options[kOptOsc3AnalogDefectLevel].bounded_int_value()) / 100.0f;
        osc3_analog_rebuild = true;
    }

    if (!frames_in_place) Read_Preset_Frames(bytes, size, layout);

    if (withBrowserIndices && layout.version >= 14)
    {
        if (layout.has_indices && size >= layout.indices_offset + kPresetIndicesSize)
        {
            decode_preset_indices(bytes, size, layout, image);
            preset_folder_index =
                image.folder_index >= -1 && image.folder_index < kMaxPresetFolders ? image.folder_index : -1;
            preset_index = image.preset_index;
        }
        if (listing != nullptr)
        {
            // Scanned ahead for the folder index the image carries.
            Apply_Preset_Listing(*listing);
            // The message is detached first because the call below posts it or disposes of it; the
            // listing must not refer to it afterwards.
            send_folder_and_preset_list* message = listing->message;
            listing->message = nullptr;
            Post_Preset_Listing_Message(message);
        }
        else
        {
            Get_Preset_Sub_Folders();
            update_preset_manager_names_to_gui();
        }
        // preset_index comes from the file, so it is tested against the refreshed count before it
        // selects a name; otherwise the name taken from the path stays.
        if (preset_folder_index >= 0 && preset_index >= 0 && preset_index < preset_count)
            copy_text_bounded(current_preset_name, sizeof current_preset_name, preset_names[preset_index]);
    }

    Settle_Loaded_Values(layout.version >= 16);

    // The option gets the bare name before the fallback, so an unnamed preset is remembered as
    // empty and not as Untitled.
    set_option_path_text(settings.options[kOptLastLoadedPreset], current_preset_name);
    if (current_preset_name[0] == 0) copy_text_bounded(current_preset_name, sizeof current_preset_name, "Untitled");
    current_movie_name[0] = 0;
    chain.frame_view_refresh_request = true;
    return true;
}

bool Preset_Store::Read_Preset_Frames(const uint8_t* bytes, size_t size, const Preset_Layout& layout)
{
    if (tables.frame_buffer == nullptr || size < layout.frames_offset) return false;
    const size_t samples = static_cast<size_t>(tables.frame_count) * kFrameSize;
    // A short file leaves the frames it lacks as they were.
    const size_t got = std::min(samples, (size - layout.frames_offset) / sizeof(float));
    std::memcpy(tables.frame_buffer, bytes + layout.frames_offset, got * sizeof(float));
    settle_preset_frames(tables.frame_buffer, got, layout.swapped);
    return got == samples;
}

void Preset_Store::Forget_Frame_Pointers()
{
    // No voice may keep a pointer into the buffers just replaced.
    for (Voice& voice : voice_engine.voices)
    {
        // The count of 1 stays within the new buffer however few frames it has.
        voice.osc1().frames = tables.frame_buffer;
        voice.osc1().frame_count = 1;
    }
    command_core.shown_frame = -1;
    command_core.shown_frame_pointer = nullptr;
}

void Preset_Store::Apply_Preset_Options(const Preset_Image& image)
{
    for (const Preset_Option_Record& record : image.options)
    {
        if (record.id == 0) continue;
        // Options are matched by id and not by position, and a preset can set only slots of scope
        // 1; an unknown id is passed over.
        Option_type* target = nullptr;
        for (Option_type& slot : settings.options)
            if (slot.id == record.id && slot.scope == 1)
            {
                target = &slot;
                break;
            }
        if (target == nullptr) continue;
        int32_t integer = 0;
        switch (target->kind)
        {
        case kOptionOnOff:
            // -1 alone means off; 0 and 1 both switch the option on. NaN leaves the value from the
            // reset.
            if (!std::isnan(record.value)) target->on = record.value != -1.0f;
            break;
        case kOptionInteger:
        case kOptionChoice:
        case kOptionInteger2:
            if (to_int(record.value, integer))
            {
                target->int_value = integer;
                target->int_value = target->bounded_int_value();
            }
            break;
        case kOptionFloat:
            // A slot whose maximum is not above its minimum has no range, and the record's value
            // is taken as it is.
            if (!std::isnan(record.value))
                target->float_value = target->float_max > target->float_min
                                          ? std::min(target->float_max, std::max(target->float_min, record.value))
                                          : record.value;
            break;
        case kOptionPath:
        case kOptionPath2:
            copy_text_bounded(settings.option_scratch_text, sizeof settings.option_scratch_text, record.text,
                              bounded_text_length(record.text, kPresetOptionTextSize));
            set_option_path_text(*target, settings.option_scratch_text);
            break;
        default:
            break;
        }
    }
}

void Preset_Store::Settle_Loaded_Values(bool version16)
{
    // MONO and LEGATO are strict switches; LEGATO implies MONO.
    if (host_mirror.control_value[55] != 0.0f)
    {
        host_mirror.control_value[54] = host_mirror.control_value[55] = 1.0f;
        tables.control_host_copy[54] = tables.control_host_copy[55] = 1.0f;
    }
    else
    {
        host_mirror.control_value[55] = tables.control_host_copy[55] = 0.0f;
        host_mirror.control_value[54] = tables.control_host_copy[54] =
            host_mirror.control_value[54] != 0.0f ? 1.0f : 0.0f;
    }

    if (!version16)
    {
        // Older files: the panels follow their switches; the selectors keep their stored values.
        auto on = [this](int control) { return host_mirror.control_value[control] > 0.5f ? uint8_t{1} : uint8_t{0}; };
        tables.zone_on[1] = tables.zone_on[2] = on(24);
        tables.zone_on[3] = on(33);
        tables.zone_on[4] = on(37);
        tables.zone_on[6] = on(36);
        tables.zone_on[7] = on(40);
        tables.zone_on[8] = on(26);
        tables.zone_on[9] = on(52);
        tables.zone_on[10] = on(51);
        tables.zone_on[11] = on(53);
        tables.zone_on[12] = on(51) | on(52) | on(53);
        host_mirror.HOST_PARAM_update_value_after_preset_load();
    }

    std::memcpy(host_mirror.knob_previous, host_mirror.knob_value, sizeof host_mirror.knob_previous);
    // Controls 5 to 9 have 4 steps, 10 to 14 have 18 and 15 to 19 have 44. Control 12 at 0.5 gives
    // 0.5 x 18 = 9 and becomes 9.5 / 18, about 0.528.
    if (version16)
        for (int c = 5; c <= 19; ++c)
            host_mirror.control_value[c] = snap_to_step(host_mirror.control_value[c], c <= 9 ? 4 : (c <= 14 ? 18 : 44));

    // Parameter 106 is bound to pitch bend only while no controller is assigned, so a mapping
    // already there survives this step.
    if (settings.options[kOptBindPitchBend].on && notes.param_controller[106] == -1)
    {
        notes.param_controller[106] = 128;
        notes.param_channel[106] = 0;
        notes.param_range_low[106] = 0.0f;
        notes.param_range_high[106] = 1.0f;
    }
    Release_Held_Key_After_Load();
    if (version16) command_core.RV_Refresh_Zones();
    frame_set_changed[0] = false;
    for (float& level : selector_light_remembered)
        level = -1.0f;
}

// --- deferred load -----------------------------------------------------------------------------

void Preset_Store::Request_Deferred_Preset_Load(const char* path, bool flag)
{
    copy_text_bounded(pending_load_path, sizeof pending_load_path, path);
    pending_load_delete_after = flag;
    // The file is read when the fade has ended, as it is then; a request made while that read
    // runs replaces it.
    ++file_jobs.load_request_id;
    // At level 0 the fade has ended and a read for the former path may be under way, so the new
    // one is asked for at once.
    if (pending_load && load_fade_level <= 0.0f) file_jobs.Request_Preset_Read();
    if (pending_load) return; // the running fade goes on; only what it leads to changes
    pending_load = true;
    load_fade_level = 1.0f;
    // At 48000 Hz the step is -1/240, so the level reaches zero after about 240 samples.
    load_fade_step = -200.0f * block_state.inverse_sample_rate;
}

void Preset_Store::Reset_Voice_For_Load(int voice)
{
    if (voice < 0 || voice >= kVoiceCount) return;
    Voice& v = voice_engine.voices[voice];
    // Both filter pointers are put back after the reset, so the voice keeps its filters whatever
    // Reset_For_Init does to them.
    FilterInt* left = v.filter_left;
    FilterInt* right = v.filter_right;
    v.Reset_For_Init();
    v.filter_left = left;
    v.filter_right = right;
}

void Preset_Store::Deferred_Load_Chunk(float** out, long offset, long count)
{
    if (!pending_load) return;
    for (long i = offset; i < offset + count; ++i)
    {
        // Scaled before the step, so the first sample is at full level. Once the fade has ended
        // samples are multiplied by 0, which keeps later chunks silent while the file is awaited.
        if (out != nullptr && out[0] != nullptr) out[0][i] *= load_fade_level;
        if (out != nullptr && out[1] != nullptr) out[1][i] *= load_fade_level;
        load_fade_level = std::max(0.0f, load_fade_level + load_fade_step);
    }
    if (load_fade_level > 0.0f) return;
    // After the fade the output stays silent until the file thread has read the file.
    if (!file_jobs.Preset_Read_Ready())
    {
        // Asks again only if the newest request was not yet submitted and none is waiting, so
        // waiting chunks do not repeat the same read.
        if (file_jobs.load_read_submitted_id != file_jobs.load_request_id && !file_jobs.load_read_waiting)
            file_jobs.Request_Preset_Read();
        return;
    }
    // A save or a host state is still copying the frames this load rewrites.
    if (file_jobs.Frame_Buffer_Lent()) return;

    // Done before the load, which may swap the frame buffers the voices read from.
    for (int v = 0; v < kVoiceCount; ++v)
        Reset_Voice_For_Load(v);
    chain.clear_reverb_request = true;
    chain.clear_delay_request = true;
    chain.clear_multi_effect_request = true;

    char path[kPathSize];
    copy_text_bounded(path, sizeof path, pending_load_path);
    const bool delete_after = pending_load_delete_after;
    file_jobs.Apply_Preset_Read(path, delete_after);

    command_core.switch_to_lfo(0);
    if (command_core.shown_envelope != 0)
    {
        command_core.shown_envelope = 0;
        command_core.RV_Update_LFO_Light_State_STRAIGHT();
    }
    poster.post_index(cmd::ShownEnvelope, 0, command_core.shown_envelope);
    command_core.refresh_all_destination();

    // A host-state image's file was deleted by the file thread once read.
    pending_load = false;
    host_mirror.HOST_PARAM_update_value_after_preset_load();
}
