/*
 * Passes slow work (preset reads and saves, folder listings, rescans, analog tables, freeing of
 * buffers) to the file worker and applies the results between audio chunks. Each kind of work has
 * one job slot that goes from idle through submit and done back to idle by release. A request that
 * meets a busy slot is kept in a flag or queue, and File_Jobs_Chunk_Boundary submits it once the
 * slot is free. Without a worker, loads, listings, saves, rescans and analog tables are done in
 * place instead.
 */
#include "engine/commands/command_core.h"
#include "engine/data_folder/data_folder.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"
#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "engine/file_worker.h"
#include "formats/option_file_format.h"
#include "engine/preset_listing.h"
#include "engine/send_folder_and_preset_list.h"

#include <cstring>

// --- deferred load -------------------------------------------------------------------------------

void File_Jobs::Request_Preset_Read()
{
    // Nothing to submit without a worker: Preset_Read_Ready then reports true at once and
    // Apply_Preset_Read loads the file itself.
    if (file_worker == nullptr) return;
    Preset_Read_Job& job = file_worker->read;
    if (!job.idle())
    {
        // A flag is enough, because path and id are taken at submission: several requests made
        // while the slot is busy end in one read of the latest path.
        load_read_waiting = true;
        return;
    }
    load_read_waiting = false;
    load_read_submitted_id = load_request_id;
    job.id = load_request_id;
    std::memcpy(job.path, preset_store.pending_load_path, sizeof job.path);
    job.with_indices = preset_store.pending_load_delete_after;
    job.frame_capacity = tables.frame_capacity;
    std::memcpy(job.presets_path, data_folder.presets_folder_path, sizeof job.presets_path);
    job.folder_index = preset_store.preset_folder_index;
    job.submit();
}

bool File_Jobs::Preset_Read_Ready() const
{
    // The id must match as well, since a finished read may belong to a request that a newer one
    // has replaced.
    return file_worker == nullptr || (file_worker->read.done() && file_worker->read.id == load_request_id);
}

void File_Jobs::Apply_Preset_Read(const char* path, bool withBrowserIndices)
{
    if (file_worker == nullptr)
    {
        preset_store.RV_Load_Preset_EXEC(path, withBrowserIndices);
        return;
    }
    // The job's state is not tested here, so call this only after Preset_Read_Ready has returned
    // true; until the job is done its fields belong to the file thread.
    Preset_Read_Job& job = file_worker->read;
    Preset_Store::Prepared_Frames prepared;
    prepared.frames = job.frames;
    prepared.work = job.work;
    prepared.capacity = job.capacity;
    prepared.filled = job.frames_filled;
    // Tells the load not to allocate, as it runs between audio chunks; the job brings buffers
    // prepared beforehand.
    prepared.may_allocate = false;
    preset_store.Load_Preset_Bytes(job.size > 0 ? job.bytes.data() : nullptr, job.size, path, withBrowserIndices,
                                   job.has_listing ? &job.listing : nullptr, &prepared);
    // Buffers not taken stay with the job; the file thread frees them.
    job.frames = prepared.frames;
    job.work = prepared.work;
    // Release comes after the leftover pointers are written back, because from here on the slot
    // can be submitted again.
    job.release();
    if (prepared.retired_frames != nullptr || prepared.retired_work != nullptr)
        Retire_Frame_Buffers(prepared.retired_frames, prepared.retired_work);
}

// --- lists, saves, rescans --------------------------------------------------------------------

void File_Jobs::Request_Browser_Listing(bool wholeBrowser)
{
    if (file_worker == nullptr)
    {
        if (wholeBrowser) preset_store.Get_Preset_Sub_Folders();
        preset_store.update_preset_manager_names_to_gui();
        return;
    }
    // The new id makes a listing already under way stale; the chunk boundary drops a result whose
    // id differs.
    ++listing_request_id;
    listing_wanted = true;
    // A wish for the whole browser survives later single-folder requests: whole, then folder only,
    // while the slot is busy gives one whole listing.
    listing_whole_browser = listing_whole_browser || wholeBrowser;
    Submit_Browser_Listing();
}

void File_Jobs::Submit_Browser_Listing()
{
    Listing_Job& job = file_worker->listing;
    if (!listing_wanted || !job.idle()) return;
    if (!listing_whole_browser &&
        (preset_store.preset_folder_index < 0 || preset_store.preset_folder_index >= kMaxPresetFolders))
    {
        // update_preset_manager_names_to_gui sends nothing without a category.
        listing_wanted = false;
        return;
    }
    job.id = listing_request_id;
    job.whole_browser = listing_whole_browser;
    std::memcpy(job.presets_path, data_folder.presets_folder_path, sizeof job.presets_path);
    job.folder_index = preset_store.preset_folder_index;
    // A single-folder listing needs the known folders too; they are copied so that the file thread
    // does not read the preset store while it changes.
    if (!job.whole_browser)
    {
        preset_store.Preset_Folder_Path(preset_store.preset_folder_index, job.folder_path);
        std::memcpy(job.folder_names, preset_store.preset_folder_names, sizeof job.folder_names);
        job.folder_count = preset_store.preset_folder_count;
    }
    listing_wanted = false;
    listing_whole_browser = false;
    job.submit();
}

void File_Jobs::Request_Preset_Save(const char* path)
{
    if (file_worker == nullptr)
    {
        preset_store.RV_NEW_Save_Preset_This_File(path, false);
        return;
    }
    Save_Job& job = file_worker->save;
    if (!job.idle())
    {
        // The sound is captured at submission, not when a save is queued, so one waiting entry per
        // path covers repeated requests for it.
        for (int i = 0; i < save_waiting_count; ++i)
            if (std::strncmp(save_waiting_paths[i], path, kPathSize) == 0) return; // already waiting
        // With the queue full the save is given up, but counted and reported with code 1; a write
        // that fails later is reported with code 0.
        if (save_waiting_count >= kWaitingSaves)
        {
            ++saves_dropped;
            preset_store.Post_Save_Failure(path, 1);
            return;
        }
        copy_text_bounded(save_waiting_paths[save_waiting_count++], kPathSize, path);
        return;
    }
    copy_text_bounded(job.path, sizeof job.path, path);
    preset_store.Fill_Preset_Image(job.image, false);
    // Only the pointer is passed, not the samples, so this buffer must stay alive until the file
    // thread has copied it. With no buffer the float count below is 0.
    job.source_frames = tables.frame_buffer;
    job.frame_floats = static_cast<size_t>(tables.frame_buffer != nullptr ? job.image.frame_count : 0) * kFrameSize;
    std::memcpy(job.presets_path, data_folder.presets_folder_path, sizeof job.presets_path);
    job.folder_index = preset_store.preset_folder_index;
    // Lent until the file thread has its copy; lowered there.
    frame_buffer_lent.fetch_add(1, std::memory_order_acq_rel);
    // Submitted after the lent count is raised; the other way round, the file thread could lower
    // the count before it went up.
    job.submit();
}

void File_Jobs::Request_Data_Folder_Rescan()
{
    if (file_worker == nullptr)
    {
        data_folder.Get_Folder_Path();
        preset_store.Get_Preset_Sub_Folders();
        return;
    }
    Rescan_Job& job = file_worker->rescan;
    if (!job.idle())
    {
        rescan_wanted = true;
        return;
    }
    rescan_wanted = false;
    // The options travel as records built here, which gives the file thread a copy instead of the
    // live settings.
    build_option_file_records(settings.options, job.current_options);
    job.folder_index = preset_store.preset_folder_index;
    job.submit();
}

// --- analog tables -------------------------------------------------------------------------------

void File_Jobs::Request_Analog_Tables(int oscillator, float level)
{
    if (oscillator < 0 || oscillator > 1) return;
    if (file_jobs_synchronous || file_worker == nullptr)
    {
        tables.Refill_Resampler_Players(oscillator, level);
        return;
    }
    // Noted as wanted before the slot is tested, so a busy slot leaves the newest level waiting:
    // with 0.2 being built, requests for 0.5 and then 0.7 lead to a build for 0.7 only.
    tables_wanted[oscillator] = true;
    tables_wanted_level[oscillator] = level;
    Table_Job& job = file_worker->tables[oscillator];
    if (!job.idle()) return;
    tables_wanted[oscillator] = false;
    job.level = level;
    job.submit();
}

// Fills the spare mipmaps, leaving those the players read untouched until Swap_Analog_Tables.
// Combinations without a spare are skipped.
void File_Jobs::Build_Spare_Analog_Tables(int oscillator, float level)
{
    float cycle[kFrameSize];
    for (int v = 0; v < kVoiceCount; ++v)
        for (int w = 0; w < Engine_Tables::kResampledWaveformCount; ++w)
            if (rspl::MipMapFlt* mipmap = spare_mipmap[oscillator][v][w])
            {
                tables.resampler_cycle(oscillator, v, w, level, cycle);
                mipmap->fill_sample(cycle, kFrameSize);
            }
    analog_tables_built_by = std::this_thread::get_id();
}

// Exchanges pointers, so the mipmaps in use until now become the spares that the next build
// overwrites. Call it only between done and release of the table job, when no build is writing to
// the spares.
void File_Jobs::Swap_Analog_Tables(int oscillator)
{
    for (int v = 0; v < kVoiceCount; ++v)
        for (int w = 0; w < Engine_Tables::kResampledWaveformCount; ++w)
        {
            rspl::ResamplerFlt* player = tables.resampler_player[oscillator][v][w];
            if (spare_mipmap[oscillator][v][w] == nullptr || player == nullptr) continue;
            std::swap(tables.resampler_mipmap[oscillator][v][w], spare_mipmap[oscillator][v][w]);
            // The player must be given the mipmap now in the table, since its former one may be
            // refilled by the next build. Pitch and buffers are reset so that nothing derived from
            // the old sample carries over.
            player->set_interp(*tables.resampler_interp[oscillator][v][w]);
            player->set_sample(*tables.resampler_mipmap[oscillator][v][w]);
            player->set_pitch(0);
            player->clear_buffers();
        }
}

// --- frame buffers ----------------------------------------------------------------------------

void File_Jobs::Retire_Frame_Buffers(float* frames, float* work)
{
    // Takes ownership of both buffers; either may be null. Without a worker they are freed on the
    // spot.
    if (file_worker == nullptr)
    {
        delete[] frames;
        delete[] work;
        return;
    }
    if (retire_frames != nullptr || retire_work != nullptr)
    {
        // Two generations waiting at once: only a burst of growing loads within a few ms.
        delete[] retire_frames;
        delete[] retire_work;
    }
    retire_frames = frames;
    retire_work = work;
    Submit_Retired_Frames();
}

void File_Jobs::Submit_Retired_Frames()
{
    Retire_Job& job = file_worker->retire;
    if ((retire_frames == nullptr && retire_work == nullptr) || !job.idle()) return;
    job.frames = retire_frames;
    job.work = retire_work;
    // Ownership is now with the job; clearing the pointers keeps a later call from freeing or
    // submitting the same buffers twice.
    retire_frames = retire_work = nullptr;
    job.submit();
}

// --- the chunk boundary ---------------------------------------------------------------------------

void File_Jobs::File_Jobs_Chunk_Boundary()
{
    if (file_worker == nullptr) return;
    File_Worker& worker = *file_worker;

    Submit_Retired_Frames();

    for (int osc = 0; osc < 2; ++osc)
    {
        Table_Job& job = worker.tables[osc];
        if (job.done())
        {
            Swap_Analog_Tables(osc);
            job.release();
        }
        // Tested after the release above, so a waiting level starts in the same pass. The request
        // clears the flag again when it submits.
        if (tables_wanted[osc] && job.idle()) Request_Analog_Tables(osc, tables_wanted_level[osc]);
    }

    // A read for a request that a later one replaced is dropped.
    if (worker.read.done() && worker.read.id != load_request_id) worker.read.release();
    // A finished read that is still current stays in its slot until Apply_Preset_Read takes it,
    // which is why only idle slots are refilled here.
    if (load_read_waiting && worker.read.idle()) Request_Preset_Read();

    if (worker.listing.done())
    {
        Listing_Job& job = worker.listing;
        if (job.id == listing_request_id)
        {
            preset_store.Apply_Preset_Listing(job.listing);
            send_folder_and_preset_list* message = job.listing.message;
            // Taken out of the job before posting, so the job no longer refers to a message that
            // has been passed on.
            job.listing.message = nullptr;
            preset_store.Post_Preset_Listing_Message(message);
        }
        job.release();
    }
    Submit_Browser_Listing();

    if (worker.save.done())
    {
        Save_Job& job = worker.save;
        if (job.written)
        {
            preset_store.Apply_Preset_Listing(job.listing);
            send_folder_and_preset_list* message = job.listing.message;
            job.listing.message = nullptr;
            preset_store.Post_Preset_Listing_Message(message);
        }
        else
            preset_store.Post_Save_Failure(job.path, 0);
        job.release();
        if (save_waiting_count > 0)
        {
            // Copied to the stack because the queue shifts down over entry 0. The slot was just
            // released, so the request below submits the save directly instead of queuing it
            // again.
            char path[kPathSize];
            std::memcpy(path, save_waiting_paths[0], sizeof path);
            --save_waiting_count;
            std::memmove(save_waiting_paths[0], save_waiting_paths[1],
                         static_cast<size_t>(save_waiting_count) * sizeof save_waiting_paths[0]);
            Request_Preset_Save(path);
        }
    }

    if (worker.rescan.done())
    {
        Rescan_Job& job = worker.rescan;
        // Paths go in first, so the steps after this one already work with the rescanned folder.
        // Options change only if the option file was read; otherwise the current ones stay.
        data_folder.Apply_Data_Folder_Paths(job.paths);
        if (job.options_read) settings.Apply_Global_Option_Records(job.read_options);
        preset_store.Apply_Preset_Listing(job.listing);
        command_core.Post_Path_Texts();
        send_folder_and_preset_list* message = job.listing.message;
        job.listing.message = nullptr;
        preset_store.Post_Preset_Listing_Message(message);
        job.release();
    }
    if (rescan_wanted && worker.rescan.idle()) Request_Data_Folder_Rescan();

    // Uses the worker without testing for null and relies on the return at the top of this method.
    Effect_Preset_And_Movie_Chunk_Boundary();
    command_core.frame_import.Chunk_Boundary();
}
