// The audio thread's side of the effect-preset and movie jobs: requests wait in order, the file
// thread does the reading, writing and listing, and the results are applied between chunks.
#include "engine/chain/effects_chain.h"
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/data_folder/data_folder.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/presets/preset_store.h"
#include "engine/voices/voice_engine.h"
#include "formats/bounded_text.h"

#include <algorithm>
#include <cstring>

namespace
{
// Appends to a fixed queue; false when it is full.
template <typename T, size_t N> bool push_waiting(T (&queue)[N], int& count, const T& request)
{
    if (count >= static_cast<int>(N)) return false;
    queue[count++] = request;
    return true;
}

template <typename T, size_t N> T pop_waiting(T (&queue)[N], int& count)
{
    T first = queue[0];
    --count;
    std::move(queue + 1, queue + 1 + count, queue);
    return first;
}
} // namespace

void File_Jobs::Request_Effect_Preset(bool save, int kind, const char* path)
{
    if (file_worker == nullptr || path == nullptr) return;
    Effect_Preset_Request request;
    request.save = save;
    request.kind = kind;
    copy_text_bounded(request.path, sizeof request.path, path);
    if (!push_waiting(effect_preset_waiting, effect_preset_waiting_count, request)) ++file_requests_dropped;
    Submit_Effect_Preset();
}

void File_Jobs::Submit_Effect_Preset()
{
    Effect_Preset_Job& job = file_worker->effect_preset;
    if (effect_preset_waiting_count == 0 || !job.idle()) return;
    job.request = pop_waiting(effect_preset_waiting, effect_preset_waiting_count);
    // A save writes the sound as it stands once every earlier request has been applied.
    if (job.request.save) command_core.Fill_Effect_Preset(job.preset);
    job.submit();
}

void File_Jobs::Request_Movie(int code, const char* path)
{
    if (file_worker == nullptr) return;
    Movie_Request request;
    request.code = code;
    if (path != nullptr) copy_text_bounded(request.path, sizeof request.path, path);
    if (!push_waiting(movie_waiting, movie_waiting_count, request)) ++file_requests_dropped;
    Submit_Movie();
}

void File_Jobs::Submit_Movie()
{
    Movie_Job& job = file_worker->movie;
    if (movie_waiting_count == 0 || !job.idle()) return;
    job.request = pop_waiting(movie_waiting, movie_waiting_count);
    std::memcpy(job.movies_path, data_folder.movies_folder_path, sizeof job.movies_path);
    job.movie_index = movie_index;
    job.random_draw = command_core.voice_engine.random_generator.next();
    job.frame_capacity = tables.frame_capacity;
    job.submit();
}

void File_Jobs::Apply_Movie(int code, Movie_Result& result)
{
    if (result.chose) movie_index = result.chosen_index;
    if (result.opened)
    {
        copy_text_bounded(movie_path, sizeof movie_path, result.opened_path);
        movie_path_set = true;
    }
    if (result.valid)
    {
        preset_store.preset_modified = 1;
        preset_store.preset_modified_changed = 1;
        int count = result.count;
        if (result.frames != nullptr && result.work != nullptr && result.capacity >= count)
        {
            // The replaced buffers are freed on the file thread.
            Retire_Frame_Buffers(tables.frame_buffer, tables.frame_work_buffer);
            tables.frame_buffer = result.frames;
            tables.frame_work_buffer = result.work;
            tables.frame_capacity = result.capacity;
            result.frames = result.work = nullptr;
            preset_store.Forget_Frame_Pointers();
        }
        else if (tables.frame_buffer != nullptr)
        {
            // The set fits the buffers: what the file held replaces the first frames, and frames a
            // short file does not cover keep their content. A load that shrank the buffers since
            // the request cuts the set to them.
            count = std::min(count, std::max(1, tables.frame_capacity));
            const size_t samples = std::min(result.staged, static_cast<size_t>(count) * kFrameSize);
            if (samples > 0) std::memcpy(tables.frame_buffer, result.staging.data(), samples * sizeof(float));
        }
        tables.frame_count = count;
        movie_loaded = true;
        preset_store.chain.frame_view_refresh_request = true;
    }
    // The random step leaves the new frames to the periodic frame-view refresh.
    if (code != cmd::RandomMovie) command_core.redraw_oscillator(true);
}

void File_Jobs::Effect_Preset_And_Movie_Chunk_Boundary()
{
    File_Worker& worker = *file_worker;
    if (worker.effect_preset.done())
    {
        Effect_Preset_Job& job = worker.effect_preset;
        if (!job.request.save) command_core.Apply_Effect_Preset(job.preset, job.request.kind, job.result);
        job.release();
    }
    Submit_Effect_Preset();

    if (worker.movie.done())
    {
        Movie_Job& job = worker.movie;
        Apply_Movie(job.request.code, job.result);
        job.release();
    }
    Submit_Movie();
}
