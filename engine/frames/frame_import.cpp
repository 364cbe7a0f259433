/*
 * Changes the set of frames the first oscillator plays: resizes it, runs the frame tools on it,
 * installs sets made by the worker and starts sound-file imports. The main and work buffers form a
 * pair with one capacity; when a pair is replaced, the voices' pointers are dropped before the old
 * buffers go to the file thread. While another thread reads the frames, in-place operations and
 * installs wait in a short queue. Chunk_Boundary() empties that queue, turns finished file-thread
 * jobs into worker commands and retries a waiting request.
 */
#include "engine/frames/frame_import.h"

#include "engine/frames_analysis/sound_to_frames.h"

#include "engine/commands/command_core.h"
#include "engine/chain/effects_chain.h"
#include "engine/command_codes.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/file_worker.h"
#include "engine/host/host_mirror.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "formats/bounded_text.h"
#include "formats/options_table.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int kOperationCount = 12;
constexpr int kFrameOscPosition = 26; // modulation destination: the OSC 1 frame position
constexpr size_t frame_floats(int frames)
{
    return static_cast<size_t>(frames) * kFrameSize;
}
} // namespace

// --- the frame count -----------------------------------------------------------------------------

void Frame_Import::RV_Set_Number_Of_Frames(int count, bool)
{
    Engine_Tables& tables = core.tables;
    // The preset counts as modified even if the count turns out unchanged or the buffers cannot be
    // grown.
    core.Mark_Preset_Modified();
    const int n = std::clamp(count, 1, kMaxFrameCount);
    // Buffers only grow here. Within the capacity just the count changes and nothing is cleared,
    // so frames past the old count keep whatever they held before.
    if (n > tables.frame_capacity)
    {
        const size_t floats = frame_floats(n + 1);
        float* frames = new (std::nothrow) float[floats]();
        float* work = new (std::nothrow) float[floats]();
        // One of the two may have succeeded; deleting both frees it, and deleting null does
        // nothing. Callers have to read frame_count afterwards, since it can differ from what they
        // asked for.
        if (frames == nullptr || work == nullptr)
        {
            // Too large for the memory left: the count stays.
            delete[] frames;
            delete[] work;
            return;
        }
        // New frames are silent: the buffers start zero-filled.
        const size_t kept = frame_floats(tables.frame_capacity);
        if (tables.frame_buffer != nullptr) std::memcpy(frames, tables.frame_buffer, kept * sizeof(float));
        if (tables.frame_work_buffer != nullptr) std::memcpy(work, tables.frame_work_buffer, kept * sizeof(float));
        float* old_frames = tables.frame_buffer;
        float* old_work = tables.frame_work_buffer;
        tables.frame_buffer = frames;
        tables.frame_work_buffer = work;
        tables.frame_capacity = n;
        // No voice keeps a pointer into the old set before it goes.
        core.preset_store.Forget_Frame_Pointers();
        core.file_jobs.Retire_Frame_Buffers(old_frames, old_work);
    }
    tables.frame_count = n;
}

// Packs the frames marked in frame_keep into the work buffer, in order, then copies them back.
// With marks 1, 0, 1, 1 the frames 0, 2 and 3 become 0, 1 and 2 and the count drops to 3.
void Frame_Import::Compact()
{
    Engine_Tables& tables = core.tables;
    int kept = 0;
    for (int j = 0; j < tables.frame_count; ++j)
        if (frame_keep[j])
            std::memcpy(tables.frame_work_buffer + frame_floats(kept++), tables.frame_buffer + frame_floats(j),
                        sizeof(Frame));
    // A set has at least one frame, so removing them all silences them and keeps the count.
    // Removing the single frame of a one-frame set ends here too.
    if (kept == 0)
    {
        std::fill(tables.frame_buffer, tables.frame_buffer + frame_floats(tables.frame_count), 0.0f);
        return;
    }
    RV_Set_Number_Of_Frames(kept, false);
    std::memcpy(tables.frame_buffer, tables.frame_work_buffer, frame_floats(kept) * sizeof(float));
}

// Spreads the marked frames evenly over `count` frames, blending neighbours linearly. An empty set
// has nothing to spread and becomes `count` silent frames.
void Frame_Import::RV_Function_Deploy_Tables(int count)
{
    Engine_Tables& tables = core.tables;
    if (tables.frame_count < 1)
    {
        RV_Set_Number_Of_Frames(count, false);
        std::fill(tables.frame_buffer, tables.frame_buffer + frame_floats(tables.frame_count), 0.0f);
        return;
    }
    int kept = 0;
    for (int j = 0; j < tables.frame_count; ++j)
        if (frame_keep[j])
            std::memcpy(tables.frame_work_buffer + frame_floats(kept++), tables.frame_buffer + frame_floats(j),
                        sizeof(Frame));
    RV_Set_Number_Of_Frames(count, false);
    // Taken from the tables rather than from `count`, because the resize clamps its argument and
    // can fail for lack of memory.
    const int n = tables.frame_count;
    float* frames = tables.frame_buffer;
    const float* work = tables.frame_work_buffer;
    if (kept == 0)
    {
        std::fill(frames, frames + frame_floats(n), 0.0f);
        return;
    }
    for (int r = 0; r < n; ++r)
    {
        float* out = frames + frame_floats(r);
        // A single source frame has no neighbour to blend with, and the index limit below would be
        // -1, so it is copied to every place.
        if (kept == 1)
        {
            std::memcpy(out, work, sizeof(Frame));
            continue;
        }
        // The source position is r * (kept - 1) / n. With 4 kept frames and n = 1024, r = 512
        // gives 1.5: an even blend of frames 1 and 2. The last r, 1023, gives about 2.997, just
        // short of frame 3. Limiting d to kept - 2 keeps the second frame of the blend inside the
        // packed ones.
        const double c = static_cast<double>(r) / n * ((kept - 1.0) / n) * n;
        const int d = std::min(static_cast<int>(std::floor(c)), kept - 2);
        const float t = static_cast<float>(c - d);
        const float* a = work + frame_floats(d);
        const float* b = a + kFrameSize;
        for (int i = 0; i < kFrameSize; ++i)
            out[i] = a[i] * (1.0f - t) + b[i] * t;
    }
}

void Frame_Import::Normalise(int first, int last)
{
    normalise_frame_range(core.tables.frame_buffer, first, last, normalise_min, normalise_max, normalise_offset,
                          normalise_gain);
}

// --- 642: the frame-tool operations ---------------------------------------------------------------

bool Frame_Import::Frames_Lent() const
{
    return core.file_jobs.Frame_Buffer_Lent();
}

// Clearing the frame pointers keeps the voices from holding on to frames that are about to be
// moved, overwritten or replaced.
void Frame_Import::Reset_All_Voices()
{
    for (int v = 0; v < kVoiceCount; ++v)
    {
        core.preset_store.Reset_Voice_For_Load(v);
        core.voice_engine.voices[v].osc1().frames = nullptr;
    }
}

void Frame_Import::Frame_Operation(int index)
{
    Engine_Tables& tables = core.tables;
    // Done before the index is checked and before any waiting, so the voices are reset even if the
    // operation is unknown, deferred or has nothing to change.
    Reset_All_Voices();
    if (index < 0 || index >= kOperationCount || tables.frame_buffer == nullptr) return;
    // Operations 0 to 2 become worker modes of the same number and run on a copy of the frames;
    // the others edit the buffers in place below.
    if (index <= 2)
    {
        Request_Worker(index, nullptr);
        return;
    }
    if (Frames_Lent())
    {
        // Another thread reads the frames right now; the operation runs at a later chunk start.
        if (deferred_count < kDeferred) deferred[deferred_count++] = Deferred{index, nullptr, nullptr, 0};
        return;
    }
    const int count = tables.frame_count;
    // With 100 frames, a knob at 0.5 gives frame 50 and a knob at 1.0 gives 100, one past the
    // last. Operation 3 therefore tests against the count before it uses this as an index.
    const int shown = static_cast<int>(static_cast<float>(count) * core.host_mirror.knob_value[28]);
    switch (index)
    {
    case 3: // remove the shown frame
        if (shown >= count) return;
        std::fill(frame_keep, frame_keep + count, true);
        frame_keep[shown] = false;
        Compact();
        break;
    case 4: // remove the frames before the shown one
        if (shown < 1) return;
        for (int j = 0; j < count; ++j)
            frame_keep[j] = j >= shown;
        Compact();
        break;
    case 5: // remove the frames after the shown one
        if (shown >= count - 1) return;
        for (int j = 0; j < count; ++j)
            frame_keep[j] = j <= shown;
        Compact();
        break;
    case 6: // every frame silent, the count kept
        std::fill(frame_keep, frame_keep + count, false);
        Compact();
        break;
    case 7:
        // The last index is inclusive. This passes the whole set in one call, while operation 8
        // makes one call per frame.
        Normalise(0, count - 1);
        break;
    case 8:
        for (int f = 0; f < count; ++f)
            Normalise(f, f);
        break;
    case 9:
    case 10:
        std::fill(frame_keep, frame_keep + count, true);
        RV_Function_Deploy_Tables(index == 9 ? 1024 : 2048);
        break;
    case 11:
    {
        // From 20 frames the count becomes 30 and frames 20 to 29 are cleared, because a resize
        // within the capacity leaves old samples there.
        RV_Set_Number_Of_Frames(count + 10, false);
        if (tables.frame_count == count) break; // no room to grow
        const int n = tables.frame_count;
        std::fill(tables.frame_buffer + frame_floats(std::max(0, n - 10)), tables.frame_buffer + frame_floats(n), 0.0f);
        break;
    }
    default:
        break;
    }
    // Reached by operations that got past their checks; the early returns above leave the view as
    // it was.
    core.shown_frame = -1;
    core.chain.frame_view_refresh_request = true;
}

// --- 625: the worker's frames ------------------------------------------------------------------

void Frame_Import::Install(float* frames, float* work, int count)
{
    // Takes ownership of both buffers. Whatever is not installed, whether the new buffers or the
    // replaced ones, goes to the file thread to be freed.
    Engine_Tables& tables = core.tables;
    // The worker makes 1..8,191 frames; anything else is not a frame set.
    assert(count >= 1 && count <= kMaxFrameCount);
    if (count < 1 || count > kMaxFrameCount)
    {
        core.file_jobs.Retire_Frame_Buffers(frames, work);
        return;
    }
    float* old_frames = tables.frame_buffer;
    float* old_work = tables.frame_work_buffer;
    if (work == nullptr)
    {
        // With a capacity of 256 and 100 new frames the old work buffer is kept, and clearing
        // old_work stops it from being retired below. With a capacity of 64 a new one of 101
        // frames is made.
        if (old_work != nullptr && tables.frame_capacity >= count)
        {
            // The old second buffer is large enough: it stays.
            work = old_work;
            old_work = nullptr;
        }
        else
            work = new (std::nothrow) float[frame_floats(count + 1)]();
        // Without a second buffer the new set is given up and the current one stays in place.
        if (work == nullptr)
        {
            core.file_jobs.Retire_Frame_Buffers(frames, nullptr);
            return;
        }
    }
    tables.frame_buffer = frames;
    tables.frame_work_buffer = work;
    // The capacity follows the new main buffer, even if a kept work buffer is larger: both must
    // hold this many frames.
    tables.frame_capacity = count;
    tables.frame_count = count;
    // Every voice follows the new set before the old one is released.
    core.preset_store.Forget_Frame_Pointers();
    core.file_jobs.Retire_Frame_Buffers(old_frames, old_work);
    core.chain.frame_view_refresh_request = true;
}

void Frame_Import::Imported_Frames(COMMAND_POST* post)
{
    if (post->object != nullptr)
    {
        auto* frames = static_cast<float*>(post->object);
        float* work = post->data;
        // The buffers are taken out of the record, which would otherwise still point at memory
        // that now belongs to the tables or the queue.
        post->object = nullptr;
        post->data = nullptr;
        if (Frames_Lent())
        {
            // An operation of -1 marks a waiting set of frames. With the queue full the set is
            // given up, but its buffers are still freed.
            if (deferred_count < kDeferred)
                deferred[deferred_count++] = Deferred{-1, frames, work, post->i1};
            else
                core.file_jobs.Retire_Frame_Buffers(frames, work);
            return;
        }
        Install(frames, work, post->i1);
    }
    core.host_mirror.HOST_PARAM_update_value_after_preset_load();
}

// --- worker requests ---------------------------------------------------------------------------

void Frame_Import::Request_Worker(int mode, const char* path)
{
    File_Worker* worker = core.file_jobs.file_worker.get();
    if (worker == nullptr) return;
    Frame_Request_Job& job = worker->frame_request;
    // There is one waiting place, so a newer request replaces an older one. Modes 0 to 2 also wait
    // while the frames are lent; modes 3 and 4 read a file and need just the mailbox.
    if (!job.idle() || (mode <= 2 && Frames_Lent()))
    {
        request_waiting = true;
        waiting_mode = mode;
        copy_text_bounded(waiting_path, sizeof waiting_path, path != nullptr ? path : "");
        return;
    }
    request_waiting = false;
    const Option_type* options = core.settings.options;
    job.worker_mode = mode;
    copy_text_bounded(job.path, sizeof job.path, path != nullptr ? path : "");
    job.cycle_detection = options[kOptCycleDetection].bounded_int_value();
    job.note_from_name = options[kOptDetectNoteFromName].on;
    job.adaptive = options[kOptDetectionMode].int_value != 0;
    // Rows: little drifts, large drifts, reserved, after import.
    job.settings[0] = options[kOptStabilizeLittleDrifts].int_value;
    job.settings[1] = options[kOptStabilizeLargeDrifts].int_value;
    job.settings[2] = options[kOptStabilizeLargeDrifts + 1].int_value;
    job.settings[3] = options[kOptStabilizeAfterImport].int_value;
    for (int& setting : job.settings)
        setting = std::clamp(setting, 0, 6);
    job.frame_count = core.tables.frame_count;
    job.frame_capacity = core.tables.frame_capacity;
    job.source_frames = nullptr;
    if (mode <= 2)
    {
        // Lent until the file thread has its copy; lowered there.
        job.source_frames = core.tables.frame_buffer;
        // Raised before submit(), because the file thread may finish its copy and lower the count
        // as soon as it sees the job.
        core.file_jobs.frame_buffer_lent.fetch_add(1, std::memory_order_acq_rel);
    }
    job.submit();
}

void Frame_Import::Chunk_Boundary()
{
    File_Worker* worker = core.file_jobs.file_worker.get();
    if (worker == nullptr) return;
    Frame_Request_Job& job = worker->frame_request;
    if (job.done())
    {
        Import_Job* made = job.job;
        // The mailbox's destructor deletes `job`, so the pointer is cleared once the result moves
        // on to the StartWorker command.
        job.job = nullptr;
        const int mode = job.worker_mode;
        job.release();
        // Mode 1 imports run as mode 4, every other import as mode 3.
        if (made != nullptr)
            core.poster.POST(true, cmd::StartWorker, 0, 0, 0, 0, 0, 0, 0, mode, 0, 0, made, nullptr, nullptr);
    }
    if (!Frames_Lent() && deferred_count > 0)
    {
        // The queue is emptied before the loop because an operation may defer itself again. Each
        // entry is copied out first, since a new one is written at or before the slot being
        // handled.
        const int count = deferred_count;
        deferred_count = 0;
        for (int i = 0; i < count; ++i)
        {
            const Deferred d = deferred[i];
            if (d.operation >= 0)
                Frame_Operation(d.operation);
            else
            {
                Install(d.frames, d.work, d.count);
                core.host_mirror.HOST_PARAM_update_value_after_preset_load();
            }
        }
    }
    // Comes last so that a waiting copy for modes 0 to 2 sees the deferred changes. If the frames
    // are lent, the request simply goes back to waiting.
    if (request_waiting && job.idle()) Request_Worker(waiting_mode, waiting_path);
}

// --- 643: sound-file imports -------------------------------------------------------------------

void Frame_Import::Import_Sound_File(COMMAND_POST* post)
{
    const int mode = post->index;
    if (post->text == nullptr || post->text[0] == 0 || mode < 0 || mode > 2) return;
    char path[256];
    copy_text_bounded(path, sizeof path, post->text);
    // The file is read on the file thread; the worker request follows when it has been read.
    Request_Worker(mode == 1 ? 4 : 3, path);
    // The controls are set at once, without waiting for the file to be read.
    if (mode == 1) Sampler_Envelope_Setup();
    if (mode == 2) Sampler_Loop_Setup();
}

void Frame_Import::Sampler_Envelope_Setup()
{
    Host_Mirror& host = core.host_mirror;
    // Envelope C: full attack, no hold, decay, sustain, release or key scaling.
    static const float kValues[6] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
    {
        const int knob = 50 + i;
        host.knob_previous[knob] = host.knob_value[knob];
        host.knob_value[knob] = kValues[i];
        const int index = host.knob_to_host[knob];
        // Knobs without a host parameter have an index outside the list and skip the host update;
        // the engine still gets its command below.
        if (host.host_params != nullptr && index >= 0 && index < static_cast<int>(host.host_params->size()))
            host.HOST_PARAM_update_parameter_value_from_engine((*host.host_params)[static_cast<size_t>(index)], index);
        core.poster.POST(true, cmd::KnobValue, knob, 0, 0, 0, kValues[i], 0, 0, knob, 0, 0, nullptr, nullptr, nullptr);
    }
    host.set_knob(true, 21, 1.0f);
    host.control_value[46] = 0.5f;
    if (Command_Core::oc_param[46] >= 0)
        core.poster.POST(true, cmd::ControlValue, 46, 0, 0, 0, 0.5f, 0, 0, 46, 0, 0, nullptr, nullptr, nullptr);
    core.tables.envelope_send_destination[2][0] = kFrameOscPosition;
    // Only envelope C moves the frame position.
    for (auto& lfo : core.tables.lfo_send_destination)
        for (int32_t& destination : lfo)
            if (destination == kFrameOscPosition) destination = 0;
    // Comes after both the envelope and the LFO destinations have changed, so one refresh covers
    // them all.
    core.refresh_all_destination();
    host.HOST_PARAM_update_value_after_preset_load();
}

void Frame_Import::Sampler_Loop_Setup()
{
    Host_Mirror& host = core.host_mirror;
    host.set_knob(true, 0, 1.0f);
    host.control_value[5] = 1.0f;
    core.poster.POST(true, cmd::ControlValue, 5, 0, 0, 0, 1.0f, 0, 0, 5, 0, 0, nullptr, nullptr, nullptr);
    // The first LFO's first send moves the frame position. Unlike the envelope set-up, this leaves
    // the other sends as they are.
    core.tables.lfo_send_destination[0][0] = kFrameOscPosition;
    core.refresh_all_destination();
    host.HOST_PARAM_update_value_after_preset_load();
}

// --- the command core's handlers ---------------------------------------------------------------

void Command_Core::Command_642_Frame_Operation(COMMAND_POST* post)
{
    // The index is passed on unchecked, as Frame_Operation() tests its range.
    frame_import.Frame_Operation(post->index);
}

void Command_Core::Command_625_Imported_Frames(COMMAND_POST* post)
{
    frame_import.Imported_Frames(post);
}

void Command_Core::Command_643_Import_Sound_File(COMMAND_POST* post)
{
    frame_import.Import_Sound_File(post);
}
