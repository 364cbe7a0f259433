#include "engine/Gyrex_FX_ZS2.h"

#include <cmath>

#include "engine/file_worker.h"
#include "engine/preset_listing.h"

Gyrex_FX_ZS2::Gyrex_FX_ZS2(std::vector<VARN_HOST_PARAM*>* processor_params, CommandPool* post_pool, Engine_Host* shell)
    : engine_host(shell)
{
    poster.set_pool(post_pool, true);
    for (float& value : host_param_last_value)
        value = -1.0f;
    import_reference_rate = 44100.0;
    chunk_sub_block_a = 4;
    chunk_sub_block_b = 4;

    preset_scan_scratch.reset(new Preset_Listing());
    Init_All_Data();
    Get_Folder_Path();
    Get_Preset_Sub_Folders();

    // Without a list to hold them no records are made (a shell's would carry framework
    // parameters that nobody registers).
    for (int index = 0; processor_params != nullptr && index < kHostParamCount; ++index)
        if (VARN_HOST_PARAM* record = get_host_Parameter(index)) processor_params->push_back(record);
    host_params = processor_params;

    Load_Initial_Preset();
    HOST_PARAM_update_value_after_preset_load();
    Snap_Engine_Records_To_Knobs();

    // From here on the audio thread's loads, lists and saves go through the file thread.
    file_worker.reset(new File_Worker(*this, frame_capacity));
    file_jobs_synchronous = false;
    // The objects of this engine's records that die unexecuted are freed on that thread.
    if (poster.pool != nullptr) poster.pool->set_mailbox(&file_worker->disposals);
}

Gyrex_FX_ZS2::~Gyrex_FX_ZS2()
{
    // The file thread reads engine tables: it stops before anything goes. Records freed later
    // free their objects in place.
    if (poster.pool != nullptr && file_worker != nullptr && poster.pool->mailbox() == &file_worker->disposals)
        poster.pool->set_mailbox(nullptr);
    file_worker.reset();
    delete[] retire_frames;
    delete[] retire_work;
    retire_frames = retire_work = nullptr;
    // Closing an instance always saves the global options, changed or not.
    RV_Save_Global_Options();
    Free_All_Data();
    // Records posted after the last pump pass are never executed; free them with their buffers.
    delete_all_command_posts(*poster.posts);
}

void Gyrex_FX_ZS2::Set_Sample_Rate(double rate)
{
    if (rate == 0.0 || rate == sample_rate) return;
    if (!std::isfinite(rate) || rate < 22050.0) rate = 44100.0;
    if (rate == sample_rate) return;
    sample_rate = rate;
    inverse_sample_rate = 1.0f / static_cast<float>(rate);
    sample_rate_ratio = rate * kSampleRateRatioFactor;
    inverse_sample_rate_ratio = 1.0 / sample_rate_ratio;
    Prepare_Effects_For_Rate();
}
