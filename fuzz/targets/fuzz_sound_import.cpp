// A WAV or AIFF file dropped for a frame import: read as the file thread reads it, then turned into
// frames by the import worker's conversion. An input that starts as an AIFF file does ("FORM") is
// stored with the ".aif" extension, any other with ".wav", as a user's files are named. The root
// note's search (a long spectrum, the same work for every sound) runs for one input in four; the
// others carry their root note in the file name, as "Bass_A2.wav" does, so that the fuzzer spends
// its time on what the file's content steers.
#include "engine/file_worker.h"
#include "engine/frames_analysis/progress_report.h"
#include "engine/frames_analysis/sound_to_frames.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace
{
std::string folder;

struct Quiet_Report final : Progress_Report
{
    void report_status(const char*) override {}
    void report_progress(double value) override
    {
        if (!(value >= -1.0e-9 && value <= 1.0 + 1.0e-9)) zendra_fuzz::finding("progress outside 0..1");
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = zendra_fuzz::scratch_folder("sound");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool aiff = size >= 4 && std::memcmp(data, "FORM", 4) == 0;
    const bool detect_root = size % 4 == 0;
    const std::string path = folder + (detect_root ? "/Fuzzed" : "/Fuzzed_A2") + (aiff ? ".aif" : ".wav");
    if (!zendra_fuzz::write_file(path, data, size)) return 0;

    Frame_Request_Job request;
    request.worker_mode = 3;
    std::strncpy(request.path, path.c_str(), sizeof request.path - 1);
    request.cycle_detection = 1;
    request.note_from_name = !detect_root;
    request.frame_count = 1;
    request.frame_capacity = 1;
    // The "stabilise after import" setting, so the stabiliser sees imported frames too.
    request.settings[3] = static_cast<int>(size % 7);
    std::atomic<int> lent{0};
    build_frame_request(request, lent, nullptr);
    if (request.job == nullptr) return 0;

    Sound_To_Frames work;
    work.take_job(*request.job);
    Quiet_Report report;
    try
    {
        work.Create_Frame_From_Sound(report);
    }
    catch (const std::bad_alloc&)
    {
        return 0; // the worker gives up on a sound too large for the memory left
    }
    if (work.frame_count < 0 || work.frame_count > Sound_To_Frames::kMaxFrames)
        zendra_fuzz::finding("frame count outside 0..8,191");
    if (work.frames != nullptr)
        for (long i = 0; i < static_cast<long>(work.frame_count) * Sound_To_Frames::kFrameSize; ++i)
            // Normalised frames lie in -1..1; the one-frame fallback resamples the sound as it is,
            // which overshoots full scale by a little, never by much.
            if (!std::isfinite(work.frames[i]) || std::fabs(work.frames[i]) > 2.0f)
            {
                std::fprintf(stderr, "frame %ld of %d, sample %ld: %g\n", i / Sound_To_Frames::kFrameSize,
                             work.frame_count, i % Sound_To_Frames::kFrameSize, static_cast<double>(work.frames[i]));
                zendra_fuzz::finding("an imported frame sample is not a number or far outside -1..1");
            }
    delete[] work.release_frames();
    delete[] work.release_frames_work();
    return 0;
}
