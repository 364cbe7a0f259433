#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Movie files (".zmv"): a stored OSC 1 frame set.
//   offset 0  int32   version, 1
//   offset 4  char[4] "ZMVI" (never byte-swapped)
//   offset 8  int32   frame count
//   offset 12 count x 1,024 float32 samples, frame after frame
// Written in the machine's byte order; a version word of 2,001 or more read in this machine's
// order marks a file from the other order, whose version, count and samples are byte-reversed.

constexpr int32_t kMovieVersion = 1;
constexpr size_t kMovieHeaderSize = 12;
constexpr int kMovieFrameSize = 1024;
constexpr int kMovieMaxFrames = 8191;

// What a movie's header says.
struct Movie_Header
{
    bool valid = false;   // the magic is "ZMVI" and the version is 1
    bool swapped = false; // samples are stored in the other byte order
    int32_t stored_count = 0;
    int32_t count = 0; // the stored count bounded to 1..8,191
};

// Reads the header from the first `size` bytes; a file shorter than its 12-byte header is not valid.
Movie_Header decode_movie_header(const uint8_t* bytes, size_t size);

// The file image of `count` frames (1,024 floats each); `swapped` writes the other byte order.
std::vector<uint8_t> encode_movie(const float* frames, int32_t count, bool swapped);
// Writes a movie file; false when it could not be written whole.
bool write_movie_file(const char* path, const float* frames, int32_t count);

// Reads up to `max_samples` samples of an open movie whose header has been read (the stream
// stands at offset 12) into `out`, byte-reversed back when `swapped` and bounded to -4..4 (not a
// number: 0). Returns how many samples
// the file held (fewer than asked for when it is short).
size_t read_movie_samples(std::FILE* file, bool swapped, float* out, size_t max_samples);
