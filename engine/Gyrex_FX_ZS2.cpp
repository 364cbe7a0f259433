/*
 * Builds the engine from its parts, hands each the others it works with, and takes it down again.
 * The constructor sets defaults, builds the tables, finds the preset folders, makes the host
 * records and loads the first sound, and only then starts the file thread. The destructor stops
 * that thread first, then saves the options and frees the data and pending records. The remaining
 * calls pass straight to one part, except for the two preset loads, which also prepare or follow
 * up the load.
 */
#include "engine/Gyrex_FX_ZS2.h"

#include <cmath>

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "engine/file_worker.h"
#include "formats/options_table.h"
#include "engine/preset_listing.h"

// Members are built in the order the class declares them, so several parts receive others that do
// not exist yet: tables is given host_mirror and voice_engine before either is constructed. A
// part's constructor may therefore keep these references but must not use them. Moving a member in
// the header changes this order.
Gyrex_FX_ZS2::Gyrex_FX_ZS2(std::vector<VARN_HOST_PARAM*>* processor_params, CommandPool* post_pool, Engine_Host* shell)
    : engine_host(shell), tables(host_mirror, voice_engine, file_jobs, poster), settings(data_folder, shell),
      data_folder(settings, shell), host_mirror(tables, notes, command_core, poster, shell),
      block_state(host_mirror, voice_engine, modulation, chain, preset_store, command_core, poster),
      notes(tables, settings, host_mirror, block_state, voice_engine, modulation, command_core, poster),
      voice_engine(tables, settings, host_mirror, block_state, notes, modulation, chain, preset_store, command_core,
                   file_jobs, poster),
      modulation(tables, settings, host_mirror, block_state, voice_engine, preset_store, command_core),
      chain(tables, settings, host_mirror, block_state, voice_engine, modulation, poster),
      preset_store(tables, settings, data_folder, host_mirror, block_state, notes, voice_engine, modulation, chain,
                   command_core, file_jobs, poster),
      command_core(tables, settings, data_folder, host_mirror, block_state, notes, voice_engine, modulation, chain,
                   preset_store, file_jobs, poster),
      file_jobs(tables, settings, data_folder, preset_store, command_core)
{
    // Start values that no default member initialiser can express, in the order the parts need.
    notes.Render_Set_Defaults();
    voice_engine.Init_Frame_Effect_Tables();
    preset_store.Preset_Set_Defaults();
    notes.MIDI_Learn_Set_Defaults();

    // Set ahead of the table building and the first preset load, so that records posted during
    // those already come from the pool.
    poster.set_pool(post_pool, true);
    // Normalised values lie in 0..1, so -1 equals no value a host can send.
    for (float& value : host_mirror.host_param_last_value)
        value = -1.0f;
    import_reference_rate = 44100.0;
    voice_engine.chunk_sub_block_a = 4;
    voice_engine.chunk_sub_block_b = 4;

    preset_store.preset_scan_scratch.reset(new Preset_Listing());
    // Builds the option definitions, so it has to run before Load_Initial_Preset reads the default
    // preset option.
    Init_All_Data();
    data_folder.Get_Folder_Path();
    preset_store.Get_Preset_Sub_Folders();

    // Without a list to hold them no records are made (a shell's would carry framework
    // parameters that nobody registers).
    for (int index = 0; processor_params != nullptr && index < kHostParamCount; ++index)
        if (VARN_HOST_PARAM* record = host_mirror.get_host_Parameter(index)) processor_params->push_back(record);
    // Only the pointer is kept, so the caller's vector must live as long as host_mirror uses it.
    // It is null for an engine built without a list.
    host_mirror.host_params = processor_params;

    // The next two calls carry the loaded sound over to the host values and the modulation
    // records, so they must come after the load.
    Load_Initial_Preset();
    host_mirror.HOST_PARAM_update_value_after_preset_load();
    modulation.Snap_Engine_Records_To_Knobs();

    // From here on the audio thread's loads, lists and saves go through the file thread.
    file_jobs.file_worker.reset(new File_Worker(file_jobs, settings, engine_host, tables.frame_capacity));
    // Cleared only once the worker exists, so that no job is sent to a null worker.
    file_jobs.file_jobs_synchronous = false;
    // The objects of this engine's records that die unexecuted are freed on that thread.
    if (poster.pool != nullptr) poster.pool->set_mailbox(&file_jobs.file_worker->disposals);
}

// The pool must outlive the engine, because the last pending records go back to it at the end. Its
// mailbox is detached only if it is still this engine's own, so one set by somebody else stays in
// place.
Gyrex_FX_ZS2::~Gyrex_FX_ZS2()
{
    // The file thread reads engine tables: it stops before anything goes. Records freed later
    // free their objects in place.
    if (poster.pool != nullptr && file_jobs.file_worker != nullptr &&
        poster.pool->mailbox() == &file_jobs.file_worker->disposals)
        poster.pool->set_mailbox(nullptr);
    file_jobs.file_worker.reset();
    delete[] file_jobs.retire_frames;
    delete[] file_jobs.retire_work;
    file_jobs.retire_frames = file_jobs.retire_work = nullptr;
    // Closing an instance always saves the global options, changed or not.
    settings.RV_Save_Global_Options();
    Free_All_Data();
    // Records posted after the last pump pass are never executed; free them with their buffers.
    delete_all_command_posts(*poster.posts);
}

void Gyrex_FX_ZS2::Set_Sample_Rate(double rate)
{
    block_state.Set_Sample_Rate(rate);
}

void Gyrex_FX_ZS2::Load_Initial_Preset()
{
    const Option_type& default_preset = settings.options[kOptDefaultPreset];
    const char* chosen = default_preset.labels[1];
    // The option must be on and its text at least 3 characters long, counted as characters and not
    // bytes: two accented letters take 4 bytes in UTF-8 but count as 2, so the factory preset is
    // used.
    const bool use_default =
        settings.options[kOptLoadDefaultPreset].on &&
        juce::String::fromUTF8(chosen, static_cast<int>(bounded_text_length(chosen, kOptionLabelSize))).length() >= 3;
    juce::String path;
    if (use_default)
        path = juce::String::fromUTF8(chosen, static_cast<int>(bounded_text_length(chosen, kOptionLabelSize)));
    else
    {
        const juce::String sep(kEnginePathSeparator);
        path = get_ZS_Directory() + sep + kDataFolderName + sep + "Presets" + sep + "Bass Acoustic" + sep +
               "Cubic Bass.zdr";
    }
    // The name must stay an array member: for a pointer, sizeof would give the pointer's size and
    // cut the path to a few bytes.
    copy_text_bounded(preset_store.current_preset_name, sizeof preset_store.current_preset_name, path.toRawUTF8());
    preset_store.RV_Load_Preset_EXEC(preset_store.current_preset_name, false);
    // Looks at what the load left in the name, not at the path copied in before it, so it has to
    // come after the load.
    if (preset_store.current_preset_name[0] == 0)
        copy_text_bounded(preset_store.current_preset_name, sizeof preset_store.current_preset_name, "Untitled");
}

size_t Gyrex_FX_ZS2::State_Image_Size()
{
    return preset_store.State_Image_Size();
}

size_t Gyrex_FX_ZS2::Encode_State_Image_Lending_Frames(uint8_t* out, size_t capacity, const float*& frames,
                                                       size_t& frame_bytes)
{
    return preset_store.Encode_State_Image_Lending_Frames(out, capacity, frames, frame_bytes);
}

void Gyrex_FX_ZS2::Load_State_Image(const uint8_t* bytes, size_t size, const char* name, Preset_Listing* listing,
                                    Preset_Store::Prepared_Frames* prepared)
{
    // Set before the load because an image that carries a browser index replaces it; set
    // afterwards, it would wipe that index out.
    preset_store.preset_index = -2;
    preset_store.Load_Preset_Bytes(bytes, size, name, true, listing, prepared);
    // Run earlier, this would give the host the values of the sound being replaced.
    host_mirror.HOST_PARAM_update_value_after_preset_load();
}

void Gyrex_FX_ZS2::Create_And_Send_Message_To_Create_GUI(bool unused)
{
    command_core.Create_And_Send_Message_To_Create_GUI(unused);
}

void Gyrex_FX_ZS2::COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch)
{
    command_core.COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(batch);
}
