/*
 * Builds the job record for one request: either a copy of the frame set for stabilising, or a
 * decoded sound with its root note and periods per frame. Worker modes up to 2 take the copying
 * path and give the lent frames back; higher modes read the sound file. The finished record is
 * left in request.job, which stays null when memory or the file fails.
 */
#include "engine/file_worker.h"

#include "engine/Engine_Host.h"
#include "engine/data_location.h"
#include "engine/frames_analysis/sound_file_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

void build_frame_request(Frame_Request_Job& request, std::atomic<int>& frame_buffer_lent, Engine_Host* shell)
{
    delete request.job;
    request.job = nullptr;
    auto* job = new (std::nothrow) Import_Job();
    if (job != nullptr)
    {
        job->frame_capacity = request.frame_capacity;
        job->frame_count = request.frame_count;
        std::copy(std::begin(request.settings), std::end(request.settings), std::begin(job->stabilise_setting));
    }

    if (request.worker_mode <= 2)
    {
        // A stabilise request: a copy of the frames, the spare frame silent.
        const size_t frames = static_cast<size_t>(std::max(0, request.frame_count));
        if (job != nullptr && request.source_frames != nullptr && frames > 0)
        {
            job->frames = new (std::nothrow) float[(frames + 1) * kFrameSize]();
            if (job->frames != nullptr)
                std::memcpy(job->frames, request.source_frames, frames * kFrameSize * sizeof(float));
        }
        request.source_frames = nullptr;
        // The release ordering puts the copy's reads before this decrement, so a thread that sees
        // it with acquire ordering can change the frames. It runs even when no job was made, or
        // the loan would stay counted.
        frame_buffer_lent.fetch_sub(1, std::memory_order_release);
        if (job != nullptr && job->frames == nullptr)
        {
            delete job;
            job = nullptr;
        }
        request.job = job;
        return;
    }

    Sound_File_Read read;
    const Sound_Read_Result result = CP_Load_Wave_File(request.path, read);
    if (result != Sound_Read_Result::read || job == nullptr)
    {
        if (result == Sound_Read_Result::refused && shell != nullptr && read.refusal != nullptr)
            shell->show_alert(read.refusal);
        delete[] read.samples;
        delete job;
        return;
    }

    // Root note and periods per frame from the file name and the import options.
    const int cycle = std::clamp(request.cycle_detection, 0, 15);
    job->root_known = 0;
    job->cycles = 1.0;
    job->root_note = 60;
    const int named =
        RV_Function_Get_Note_From_File_Name(request.path, request.note_from_name, kEnginePathSeparator[0]);
    if (named != -1)
    {
        job->root_note = named;
        job->root_known = 1;
    }
    else if (cycle > 3)
    {
        // A note found in the name wins over the option. Settings 4..15 give notes 60..71; 0..3
        // give 1..4 periods per frame below.
        job->root_note = cycle + 56;
        job->root_known = 1;
    }
    job->adaptive = request.adaptive;
    if (cycle <= 3) job->cycles = cycle + 1;
    job->samples = read.samples;
    job->length = read.length;
    job->channels = 1;
    job->rate = read.rate;
    request.job = job;
}
