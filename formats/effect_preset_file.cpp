/*
 * Turns an Effect_Preset_File into a byte image and back, and carries that image to and from disk.
 * Encoding appends version, magic, header, fine steps and records in file order, and decoding
 * walks the same order with a running offset. The decoder checks the magic first, then learns the
 * byte order from the version word, and only then fills the result. It leaves the LFO E
 * destination word as stored, so a version-1 preset still needs effect_preset_v1_destination.
 */
#include "formats/effect_preset_file.h"

#include "formats/byte_order.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr char kMagic[4] = {'Z', 'E', 'F', 'X'};
// Versions 1 and 2 with their bytes reversed read as 16,777,216 and 33,554,432, far above this
// bound.
constexpr int32_t kSwappedVersionFrom = 2001;

using byte_order::append_word;
using byte_order::swap32;

// Copies 4 bytes at `offset` of a short image (zeros past its end) into `word`.
void get_word(const uint8_t* bytes, size_t size, size_t offset, void* word, bool swapped)
{
    uint32_t bits = 0;
    // A word that only partly fits counts as zero as a whole; its leading bytes are not used.
    if (offset + 4 <= size) std::memcpy(&bits, bytes + offset, 4);
    if (swapped) bits = swap32(bits);
    std::memcpy(word, &bits, 4);
}

// The old destination numbering of version-1 files: entry d (1..29) is today's destination.
constexpr int32_t kOldDestinations[30] = {0,  1,  22, 23, 25, 26, 27, 29, 31, 32, 33, 34, 35, 36, 38,
                                          40, 41, 43, 45, 74, 73, 75, 76, 79, 80, 81, 82, 83, 84, 88};
} // namespace

std::vector<uint8_t> encode_effect_preset(const Effect_Preset_File& preset, bool swapped)
{
    // A version other than 1 is stored as 2, so the version word agrees with the layout that
    // follows it.
    const bool with_fine = preset.version != 1;
    const int32_t version = with_fine ? 2 : 1;
    std::vector<uint8_t> out;
    out.reserve(with_fine ? kEffectPresetV2Size : kEffectPresetV1Size);
    append_word(out, version, swapped);
    out.insert(out.end(), kMagic, kMagic + 4);
    for (float word : preset.header)
        append_word(out, word, swapped);
    if (with_fine)
        for (float step : preset.lfo_fine_step)
            append_word(out, step, swapped);
    for (const Option_file_record& record : preset.records)
    {
        append_word(out, record.id, swapped);
        append_word(out, record.value, swapped);
        out.insert(out.end(), record.text, record.text + kOptionFileTextSize);
    }
    return out;
}

bool write_effect_preset_file(const char* path, const Effect_Preset_File& preset)
{
    return byte_order::write_file_image(path, encode_effect_preset(preset, false));
}

bool decode_effect_preset(const uint8_t* bytes, size_t size, Effect_Preset_File& out)
{
    // The size test must come before the magic test, which reads bytes 4 to 7.
    if (bytes == nullptr || size < 8 || std::memcmp(bytes + 4, kMagic, 4) != 0) return false;
    int32_t version = 0;
    get_word(bytes, size, 0, &version, false);
    const bool swapped = version >= kSwappedVersionFrom;
    get_word(bytes, size, 0, &version, swapped);
    if (version != 1 && version != 2) return false;

    // Reset only after the checks, so a refused image leaves the caller's preset as it was, and
    // whatever the image lacks keeps its default.
    out = Effect_Preset_File();
    out.version = version;
    size_t offset = 8;
    for (float& word : out.header)
    {
        get_word(bytes, size, offset, &word, swapped);
        offset += 4;
    }
    if (version == 2)
        for (float& step : out.lfo_fine_step)
        {
            get_word(bytes, size, offset, &step, swapped);
            offset += 4;
        }
    for (Option_file_record& record : out.records)
    {
        // A version-1 image of 564 bytes yields one record (264 to 532); the next would end at
        // 800.
        if (offset + kOptionFileRecordSize > size) break; // a cut record would carry half a value
        get_word(bytes, size, offset, &record.id, swapped);
        get_word(bytes, size, offset + 4, &record.value, swapped);
        std::memcpy(record.text, bytes + offset + 8, kOptionFileTextSize);
        record.text[kOptionFileTextSize - 1] = 0;
        offset += kOptionFileRecordSize;
    }
    return true;
}

Effect_Preset_Read read_effect_preset_file(const char* path, Effect_Preset_File& out)
{
    if (path == nullptr || path[0] == 0) return Effect_Preset_Read::not_opened;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return Effect_Preset_Read::not_opened;
    std::vector<uint8_t> bytes(kEffectPresetV2Size);
    // A longer file is cut to the buffer; a shorter one, such as version 1, passes on its real
    // size.
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return decode_effect_preset(bytes.data(), size, out) ? Effect_Preset_Read::read : Effect_Preset_Read::refused;
}

int32_t effect_preset_v1_destination(float stored)
{
    // Written as a negated range test because NaN fails both comparisons and so lands here too.
    if (!(stored >= 1.0f && stored < 30.0f)) return 0;
    // The cast drops the fraction: 2.7 picks entry 2, destination 22.
    return kOldDestinations[static_cast<int>(stored)];
}
