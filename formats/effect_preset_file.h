#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/option_file_format.h"

// Effect-preset files (".mfx" multi-effect, ".dly" delay, ".rvb" reverb, ".eff" all effects):
//   offset 0    int32    version, 1 or 2
//   offset 4    char[4]  "ZEFX" (never byte-swapped)
//   offset 8    64 float32 header words (effect knobs, LFO E, switches; see Effect_Preset_Word)
//   offset 264  version 2 only: 140 float32, LFO E's fine step values
//   then        512 option records of 268 bytes (the option file's record layout)
// Written in the machine's byte order; a version word of 2,001 or more read in this machine's
// order marks a file from the other order: the version, the header and LFO words and each
// record's id and value are byte-reversed (the magic and the record texts are not).

constexpr int kEffectPresetWords = 64;
constexpr int kEffectPresetFineSteps = 140;
constexpr size_t kEffectPresetV1Size = 8 + 4 * kEffectPresetWords + kOptionFileSize; // 137,480
constexpr size_t kEffectPresetV2Size =
    8 + 4 * kEffectPresetWords + 4 * kEffectPresetFineSteps + kOptionFileSize; // 138,040

// Header word numbers.
enum Effect_Preset_Word : int
{
    kEfxMultiFxFirst = 0,     // knobs 65..68
    kEfxDelayFirst = 4,       // knobs 61..64
    kEfxReverbFirst = 8,      // knobs 69..71
    kEfxDryWet = 11,          // knob 72
    kEfxLfoESend = 12,        // knob 12
    kEfxLfoEMode = 13,        // other control 9
    kEfxLfoEShape = 14,       // other control 14
    kEfxLfoERate = 15,        // other control 19
    kEfxLfoEDestination = 16, // a destination number, not 0..1; version 1 in the old numbering
    kEfxMultiFxOn = 17,       // other control 52 (1.0 = on)
    kEfxDelayOn = 18,         // other control 51
    kEfxReverbOn = 19,        // other control 53
};

struct Effect_Preset_File
{
    int32_t version = 2;
    float header[kEffectPresetWords] = {};
    float lfo_fine_step[kEffectPresetFineSteps] = {}; // stored by version 2 only
    Option_file_record records[kOptionFileRecordCount] = {};
};

// The file image; version 1 leaves the fine steps out. `swapped` writes the other byte order.
std::vector<uint8_t> encode_effect_preset(const Effect_Preset_File& preset, bool swapped);
// Writes the file; false when it could not be written whole.
bool write_effect_preset_file(const char* path, const Effect_Preset_File& preset);

// Decodes an image. False (nothing decoded) for fewer than 8 bytes, a magic other than "ZEFX" or
// a version other than 1 or 2. A short image counts as zeros past its end, so a record cut by the
// end is dropped; every record text comes out terminated.
bool decode_effect_preset(const uint8_t* bytes, size_t size, Effect_Preset_File& out);

enum class Effect_Preset_Read
{
    not_opened, // the file could not be opened
    refused,    // not an effect preset of a known version
    read
};
// Reads at most a version-2 file's size from `path` and decodes it.
Effect_Preset_Read read_effect_preset_file(const char* path, Effect_Preset_File& out);

// A version-1 file's LFO E destination (old numbering: 1..29) as today's destination; any other
// stored value, NaN included, means none (0).
int32_t effect_preset_v1_destination(float stored);
