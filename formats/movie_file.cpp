/*
 * Turns frame sets into movie file images and back. For writing, encode_movie builds the whole
 * image in memory before write_movie_file passes it on to be stored. Reading takes two steps:
 * decode_movie_header judges the first 12 bytes and works out the byte order, then
 * read_movie_samples takes that flag and pulls samples from a stream already standing behind the
 * header.
 */
#include "formats/movie_file.h"
#include "formats/frame_sample.h"

#include "formats/byte_order.h"

#include <cstring>

namespace
{
constexpr char kMagic[4] = {'Z', 'M', 'V', 'I'};
constexpr int32_t kSwappedVersionFrom = 2001;

using byte_order::append_word;
using byte_order::swap32;

int32_t read_int(const uint8_t* p, bool swapped)
{
    return byte_order::read_word<int32_t>(p, swapped);
}
} // namespace

Movie_Header decode_movie_header(const uint8_t* bytes, size_t size)
{
    Movie_Header header;
    if (bytes == nullptr || size < kMovieHeaderSize) return header;
    if (std::memcmp(bytes + 4, kMagic, 4) != 0) return header;
    // A version 1 from the other byte order reads here as 0x01000000, or 16,777,216, so it passes
    // the 2,001 mark and is reread reversed as 1.
    header.swapped = read_int(bytes, false) >= kSwappedVersionFrom;
    if (read_int(bytes, header.swapped) != kMovieVersion) return header;
    header.stored_count = read_int(bytes + 8, header.swapped);
    header.count =
        header.stored_count < 1 ? 1 : (header.stored_count > kMovieMaxFrames ? kMovieMaxFrames : header.stored_count);
    header.valid = true;
    return header;
}

std::vector<uint8_t> encode_movie(const float* frames, int32_t count, bool swapped)
{
    std::vector<uint8_t> out;
    // A negative count converted to size_t would become a huge sample count.
    if (count < 0) count = 0;
    const size_t samples = static_cast<size_t>(count) * kMovieFrameSize;
    out.reserve(kMovieHeaderSize + samples * 4);
    const int32_t version = kMovieVersion;
    append_word(out, version, swapped);
    out.insert(out.end(), kMagic, kMagic + 4);
    append_word(out, count, swapped);
    for (size_t i = 0; i < samples; ++i)
        append_word(out, frames[i], swapped);
    return out;
}

bool write_movie_file(const char* path, const float* frames, int32_t count)
{
    if (frames == nullptr && count > 0) return false;
    return byte_order::write_file_image(path, encode_movie(frames, count, false));
}

size_t read_movie_samples(std::FILE* file, bool swapped, float* out, size_t max_samples)
{
    if (file == nullptr || out == nullptr) return 0;
    const size_t got = std::fread(out, sizeof(float), max_samples, file);
    for (size_t i = 0; i < got; ++i)
    {
        if (swapped)
        {
            uint32_t bits;
            std::memcpy(&bits, out + i, 4);
            bits = swap32(bits);
            std::memcpy(out + i, &bits, 4);
        }
        // Bounding has to follow the swap, because the size of a byte-reversed float means
        // nothing.
        out[i] = settle_frame_sample(out[i]);
    }
    return got;
}
