#pragma once

// The file thread's jobs for effect presets (623 save, 624 load) and movies (647 open a file,
// 644 random, 645 previous, 646 next in the "Movies" folder). Mailbox protocol: engine/file_worker.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/EngineConstants.h"
#include "formats/effect_preset_file.h"

struct File_Job;

// Effect-preset paths travel in 1,024-byte texts.
constexpr int kEffectPresetPathSize = 1024;

// One effect-preset request; a save carries the sound's snapshot, a load gets the file back.
struct Effect_Preset_Request
{
    bool save = false;
    int kind = 0; // 0 multi-effect, 1 delay, 2 reverb, 3 all (the low byte of the record's i1)
    char path[kEffectPresetPathSize] = {};
};

// One movie request.
struct Movie_Request
{
    int code = 0; // cmd::OpenMovie carries a path; the three folder steps do not
    char path[kPathSize] = {};
};

// What the file thread found for a movie request.
struct Movie_Result
{
    bool chose = false;    // a folder step chose a listed file
    long chosen_index = 0; // its position in the listing
    bool opened = false;   // the file could be opened: it becomes the last movie path
    char opened_path[kPathSize] = {};
    bool valid = false; // version, magic and count were read
    int count = 0;      // frames, 1..8,191
    // New buffers (count + 1 or capacity + 1 frames, zero past what was read) when the set grows or
    // a whole large movie is read ahead; otherwise `staged` samples to copy over the current frames.
    float* frames = nullptr;
    float* work = nullptr;
    int capacity = 0;
    std::vector<float> staging;
    size_t staged = 0;
};

// Reads the movie file at `path` for an engine whose buffers hold `capacity` frames (file thread).
// A file that cannot be opened leaves `out` untouched; an opened one sets `opened` and its path,
// and a valid header the frames, as Movie_Result says. The file is outside input: its count is
// bounded and a file shorter than its count leaves the missing samples as they were.
void read_movie_file(const char* path, int capacity, Movie_Result& out);
