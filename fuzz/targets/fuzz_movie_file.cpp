// A movie file (".zmv") read as the file thread reads it for the engine's current frame buffers,
// installed as the engine installs it, then played.
#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/file_jobs/effect_movie_jobs.h"
#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string movie_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zendra_fuzz::fuzz_engine();
    movie_path = zendra_fuzz::scratch_folder("movie") + "/Fuzzed.zmv";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gyrex_FX_ZS2& engine = zendra_fuzz::fuzz_engine();
    if (!zendra_fuzz::write_file(movie_path, data, size)) return 0;
    // One result record for every input, as the file thread keeps one (its staging buffer grows
    // once), cleared as the thread clears it before each read.
    static Movie_Result result;
    delete[] result.frames;
    delete[] result.work;
    result.frames = result.work = nullptr;
    result.capacity = 0;
    result.chose = result.opened = result.valid = false;
    result.opened_path[0] = 0;
    result.count = 0;
    result.staged = 0;
    read_movie_file(movie_path.c_str(), engine.tables.frame_capacity, result);
    engine.file_jobs.Apply_Movie(cmd::OpenMovie, result);
    zendra_fuzz::play_and_check(engine);
    return 0;
}
