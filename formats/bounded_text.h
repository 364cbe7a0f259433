#pragma once

#include <cstddef>
#include <cstring>

// Copies up to `source_length` bytes of `source` into `destination` (`destination_size` bytes,
// always zero-terminated). A cut never splits a UTF-8 sequence. Returns true when the whole text
// fit; false when it was cut (the cut text is still stored).
inline bool copy_text_bounded(char* destination, size_t destination_size, const char* source, size_t source_length)
{
    if (destination == nullptr || destination_size == 0) return false;
    if (source == nullptr) source_length = 0;
    size_t length = source_length;
    const bool fits = length < destination_size;
    if (!fits)
    {
        length = destination_size - 1;
        // Step back over continuation bytes so the byte at the cut starts a character.
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0) std::memmove(destination, source, length);
    destination[length] = 0;
    return fits;
}

inline bool copy_text_bounded(char* destination, size_t destination_size, const char* source)
{
    return copy_text_bounded(destination, destination_size, source, source != nullptr ? std::strlen(source) : 0);
}

// Length of a text stored in a fixed field that may lack its terminator.
inline size_t bounded_text_length(const char* text, size_t field_size)
{
    size_t length = 0;
    while (length < field_size && text[length] != 0)
        ++length;
    return length;
}
