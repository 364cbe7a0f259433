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

// True when the `length` bytes of `text` are well-formed UTF-8 without a zero byte: no stray
// continuation byte, no sequence cut short, no overlong form (such as 0xC0 0x80 for zero), no
// surrogate and nothing above U+10FFFF. Texts read from files may hold any bytes; the framework's
// text and path code is only made for well-formed UTF-8.
inline bool is_valid_utf8(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;)
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            if (c == 0) return false;
            ++i;
            continue;
        }
        size_t n = 0;
        unsigned code = 0;
        if (c >= 0xC2 && c <= 0xDF)
            n = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, code = c & 0x07;
        else
            return false;
        if (length - i < n) return false;
        for (size_t k = 1; k < n; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (n == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
        if (n == 4 && (code < 0x10000 || code > 0x10FFFF)) return false;
        i += n;
    }
    return true;
}
