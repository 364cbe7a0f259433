#pragma once

// 4-byte words of the binary files, read and written in this machine's order or reversed (files
// from a machine of the other byte order).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace byte_order
{
inline uint32_t swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The 4 bytes at `p` as a T (int32_t or float), reversed first when `swapped`.
template <typename T> T read_word(const uint8_t* p, bool swapped)
{
    static_assert(sizeof(T) == 4, "4-byte words only");
    uint32_t bits;
    std::memcpy(&bits, p, 4);
    if (swapped) bits = swap32(bits);
    T value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Appends the 4 bytes of `word` (int32_t or float), reversed when `swapped`.
template <typename T> void append_word(std::vector<uint8_t>& out, const T& word, bool swapped)
{
    static_assert(sizeof(T) == 4, "4-byte words only");
    uint32_t bits;
    std::memcpy(&bits, &word, 4);
    if (swapped) bits = swap32(bits);
    const auto* b = reinterpret_cast<const uint8_t*>(&bits);
    out.insert(out.end(), b, b + 4);
}

// Writes a whole file image; false when it could not be written whole.
inline bool write_file_image(const char* path, const std::vector<uint8_t>& image)
{
    if (path == nullptr || path[0] == 0) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
} // namespace byte_order
