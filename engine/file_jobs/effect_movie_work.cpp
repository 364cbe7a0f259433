// The file thread's side of the effect-preset and movie jobs.
#include "engine/command_codes.h"
#include "engine/file_worker.h"
#include "formats/bounded_text.h"
#include "formats/movie_file.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Movie sets from this size on are read into new buffers, so the engine only swaps them in.
constexpr int kMovieFramesReadAhead = 64;

void free_movie_buffers(Movie_Result& result)
{
    delete[] result.frames;
    delete[] result.work;
    result.frames = result.work = nullptr;
    result.capacity = 0;
}

// The "*.zmv" files of the folder, in the order the folder lists them, without hidden files or
// sub-folders; at most `limit` of them, each a path that fits the engine's path texts.
std::vector<juce::String> list_movies(const juce::File& folder, int limit)
{
    std::vector<juce::String> listed;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, "*.zmv", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        if (static_cast<int>(listed.size()) >= limit) break;
        const juce::File file = entry.getFile();
        const juce::String path = file.getFullPathName();
        if (file.existsAsFile() && path.getNumBytesAsUTF8() < static_cast<size_t>(kPathSize)) listed.push_back(path);
    }
    return listed;
}

int count_movies(const juce::File& folder)
{
    int n = 0;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, "*.zmv", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        juce::ignoreUnused(entry);
        ++n;
    }
    return n;
}
} // namespace

void read_movie_file(const char* path, int capacity, Movie_Result& out)
{
    std::FILE* file = path[0] != 0 ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return;
    out.opened = true;
    copy_text_bounded(out.opened_path, sizeof out.opened_path, path);

    uint8_t head[kMovieHeaderSize] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    const Movie_Header header = decode_movie_header(head, got);
    if (!header.valid)
    {
        std::fclose(file);
        return;
    }
    long file_size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) file_size = std::ftell(file);
    std::fseek(file, static_cast<long>(kMovieHeaderSize), SEEK_SET);

    int count = header.count;
    const size_t samples = static_cast<size_t>(count) * kFrameSize;
    const bool whole = file_size >= 0 && static_cast<size_t>(file_size) - kMovieHeaderSize >= samples * sizeof(float);
    if (count > capacity || (whole && count >= kMovieFramesReadAhead))
    {
        // Zero-filled, so frames a short file does not cover are silent.
        const int buffer_frames = count > capacity ? count : capacity;
        const size_t floats = (static_cast<size_t>(buffer_frames) + 1) * kFrameSize;
        out.frames = new (std::nothrow) float[floats]();
        out.work = new (std::nothrow) float[floats]();
        if (out.frames != nullptr && out.work != nullptr)
        {
            out.capacity = buffer_frames;
            read_movie_samples(file, header.swapped, out.frames, samples);
        }
        else
        {
            free_movie_buffers(out);
            if (count > capacity) count = capacity > 0 ? capacity : 1; // cannot grow: cut to the buffers
        }
    }
    if (out.frames == nullptr)
    {
        const size_t wanted = static_cast<size_t>(count) * kFrameSize;
        if (out.staging.size() < wanted) out.staging.resize(wanted);
        out.staged = read_movie_samples(file, header.swapped, out.staging.data(), wanted);
    }
    std::fclose(file);
    out.count = count;
    out.valid = true;
}

void File_Worker::do_effect_preset()
{
    Effect_Preset_Job& job = effect_preset;
    if (job.request.save)
        job.written = write_effect_preset_file(job.request.path, job.preset);
    else
        job.result = read_effect_preset_file(job.request.path, job.preset);
    job.state.store(File_Job::kDone, std::memory_order_release);
}

void File_Worker::do_movie()
{
    Movie_Job& job = movie;
    Movie_Result& out = job.result;
    free_movie_buffers(out); // what the engine did not take last time
    out.chose = out.opened = out.valid = false;
    out.opened_path[0] = 0;
    out.count = 0;
    out.staged = 0;

    if (job.request.code == cmd::OpenMovie)
        read_movie_file(job.request.path, job.frame_capacity, out);
    else if (job.movies_path[0] != 0 && juce::File::isAbsolutePath(juce::String::fromUTF8(job.movies_path)))
    {
        const juce::File folder(juce::String::fromUTF8(job.movies_path));
        const int n = count_movies(folder);
        if (n > 0)
        {
            const std::vector<juce::String> listed = list_movies(folder, n);
            long index = 0;
            if (job.request.code == cmd::RandomMovie)
                index = job.random_draw % n;
            else if (job.request.code == cmd::PreviousMovie)
                index = job.movie_index > 0 ? job.movie_index - 1 : n - 1;
            else
                index = job.movie_index + 1 < n ? job.movie_index + 1 : 0;
            // Files that went between the count and the listing: the last one listed, if any.
            if (index >= static_cast<long>(listed.size())) index = static_cast<long>(listed.size()) - 1;
            if (index >= 0)
            {
                out.chose = true;
                out.chosen_index = index;
                read_movie_file(listed[static_cast<size_t>(index)].toRawUTF8(), job.frame_capacity, out);
            }
        }
    }
    job.state.store(File_Job::kDone, std::memory_order_release);
}
