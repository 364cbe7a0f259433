#pragma once

// The instrument preset file (".zdr") as a plain value, with its writer and reader. Nothing here
// knows the engine: the engine fills an image from its fields before saving and applies one after
// reading, and the build-time generator of the factory presets writes images of its own.
//
// Version 16, native byte order, no header, no padding:
//   version, frame count n, 76 knobs, 56 other controls, 5 x 16 step values, shown LFO,
//   5 x 3 LFO send destinations, the six note-sequencer tables (lengths, notes, octaves, glides,
//   velocities, keys, key-to-sequence map), 5 phase offsets, shown envelope, 3 x 3 envelope send
//   destinations, the four MIDI-learn tables of 110 entries, 5 x 140 drawn LFO points,
//   512 option records of 268 bytes, n x 1,024 frame samples, and, in host-state images only,
//   the folder and preset index.
// Files written on a machine of the other byte order are recognised by a version word above
// 2000: every 4-byte value of such a file is reversed on reading; byte tables and option texts
// are not. Versions 1 to 15 are older layouts that are read, never written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "formats/Option_type.h"

constexpr int kPresetVersion = 16;
constexpr int kPresetKnobCount = 76;
constexpr int kPresetControlCount = 56;
constexpr int kPresetLfoCount = 5;
constexpr int kPresetStepCount = 16;
constexpr int kPresetSequenceCount = 129;
constexpr int kPresetFineStepCount = 140;
constexpr int kPresetLearnCount = 110;
constexpr int kPresetFactoryLearnCount = 108; // tables of the shorter factory layout
constexpr int kPresetOptionRecordCount = 512;
constexpr int kPresetOptionTextSize = 260;
constexpr int kPresetFrameSize = 1024;
constexpr int kPresetMaxFrames = 8191;
constexpr int kPresetDestinationMax = 90;
constexpr int kPresetLearnMax = 129; // 0..127 controllers, 128 pitch bend, 129 channel pressure

constexpr size_t kPresetOptionRecordSize = 268;
// Bytes before the frames of a version-16 file; the frames follow, then the optional indices.
constexpr size_t kPresetV16BodySize = 187281;
constexpr size_t kPresetV16FactoryBodySize = kPresetV16BodySize - 2 * 4 * 4; // 108-entry tables
constexpr size_t kPresetFrameBytes = kPresetFrameSize * 4;
constexpr size_t kPresetIndicesSize = 8;
// The longest file any layout describes: a version-16 image with the most frames and indices.
constexpr size_t kPresetMaxFileSize = kPresetV16BodySize + kPresetFrameBytes * kPresetMaxFrames + kPresetIndicesSize;

struct Preset_Option_Record
{
    int32_t id = 0;                        // 0: empty record
    float value = 0.0f;                    // on/off +1 / -1, integers as float, float itself, paths 0
    char text[kPresetOptionTextSize] = {}; // path options: zero-terminated, rest zero
};
static_assert(sizeof(Preset_Option_Record) == kPresetOptionRecordSize, "an option record is 268 bytes");

// The whole sound of one preset, in file order.
struct Preset_Image
{
    float knob[kPresetKnobCount] = {};
    float control[kPresetControlCount] = {};
    float lfo_step[kPresetLfoCount][kPresetStepCount] = {};
    int32_t shown_lfo = 0;
    int32_t lfo_send_destination[kPresetLfoCount][3] = {};
    uint8_t seq_pattern_length[kPresetLfoCount][kPresetSequenceCount] = {};
    int8_t seq_note[kPresetLfoCount][kPresetSequenceCount][kPresetStepCount] = {};
    int8_t seq_octave[kPresetLfoCount][kPresetSequenceCount][kPresetStepCount] = {};
    int8_t seq_flag[kPresetLfoCount][kPresetSequenceCount][kPresetStepCount] = {};
    uint8_t seq_velocity[kPresetLfoCount][kPresetSequenceCount][kPresetStepCount] = {};
    int32_t sequence_key[kPresetLfoCount] = {};
    int32_t seq_key_pattern[kPresetLfoCount][kPresetSequenceCount] = {};
    float lfo_phase_shift[kPresetLfoCount] = {};
    int32_t shown_envelope = 0;
    int32_t envelope_send_destination[3][3] = {};
    int32_t param_controller[kPresetLearnCount] = {};
    int32_t param_channel[kPresetLearnCount] = {};
    float param_range_low[kPresetLearnCount] = {};
    float param_range_high[kPresetLearnCount] = {};
    float lfo_fine_step[kPresetLfoCount][kPresetFineStepCount] = {};
    Preset_Option_Record options[kPresetOptionRecordCount];

    int32_t frame_count = 1; // 1..8,191; `frames` holds frame_count x 1,024 samples (or none)
    std::vector<float> frames;

    bool has_browser_indices = false;
    int32_t folder_index = -1;
    int32_t preset_index = -1;
};

// Fills the 512 option records from an option table: slots 0..242 in use, of preset scope and a
// kind from 2 to 8, at the record of the same number; every other record is zero.
void fill_preset_option_records(const Option_type* slots, Preset_Option_Record* records);

// Writes the version-16 image to `file`, with the frames from `frames` (frame_count x 1,024
// samples) or, when that is null, from `image.frames`; frames missing there are written as zeros,
// so a short or empty frame vector still gives a complete file. False when any write fails.
bool write_preset_image(std::FILE* file, const Preset_Image& image, const float* frames = nullptr);
// Writes the image as the file at `path` (absolute), through a temporary file beside it that
// replaces the target only when complete; false when nothing was written.
bool write_preset_file(const char* path, const Preset_Image& image, const float* frames);
// The same image as bytes.
std::vector<uint8_t> encode_preset_image(const Preset_Image& image);
// Bytes the version-16 image of `image` takes (frames and, when it carries them, the indices).
size_t preset_image_size(const Preset_Image& image);
// Writes the same bytes into `out`; false when `capacity` is below preset_image_size(image).
bool encode_preset_image_into(uint8_t* out, size_t capacity, const Preset_Image& image, const float* frames = nullptr);
// The same without the frames: their bytes (image.frame_count x 4,096, from kPresetV16BodySize
// on) are left as they are, for the caller to copy in raw.
bool encode_preset_image_around_frames(uint8_t* out, size_t capacity, const Preset_Image& image);

// How a file is to be read, decided from its first 8 bytes and its length.
struct Preset_Layout
{
    bool valid = false;                  // false: refuse the file and change nothing
    int32_t version = 0;                 // after byte reversal
    bool swapped = false;                // every 4-byte value is reversed
    int32_t frame_count = 1;             // the stored count clamped to 1..8,191
    int learn_count = kPresetLearnCount; // 108 for the shorter factory layout
    size_t frames_offset = 0;
    size_t indices_offset = 0; // where the folder and preset index would be
    bool has_indices = false;  // the file is long enough to hold them and the layout carries them
};

// Refuses versions below 1 and files shorter than their layout. A version-16 file of exactly
// 187,249 + 4,096 n bytes carries 108-entry MIDI-learn tables. Indices are looked for only when
// `withBrowserIndices` is set and only in versions 14 and up.
Preset_Layout identify_preset_layout(const uint8_t* head, size_t head_size, size_t file_size, bool withBrowserIndices);

// Reads every block that `layout` carries from `bytes` (the file from offset 0 up to at least the
// frames, or the whole file) into `image`; blocks the layout lacks keep what `image` held. Values
// are taken as stored (swapped back when needed); bound them with sanitize_preset_image. Returns
// whether the option records were present. Frames are not read here (see read_preset_frames).
bool decode_preset_body(const uint8_t* bytes, size_t size, const Preset_Layout& layout, Preset_Image& image);
// Reads the folder and preset index at `layout.indices_offset` when the layout has them.
void decode_preset_indices(const uint8_t* bytes, size_t size, const Preset_Layout& layout, Preset_Image& image);
// Reads a preset file whole into `bytes` (grown when too small, never shrunk; at most the longest
// image any layout describes) and its length into `size`; false when it cannot be opened or read.
bool read_preset_file(const char* path, std::vector<uint8_t>& bytes, size_t& size);

// The browser position a host-state image carries, as the loader would read it.
struct Preset_Image_Indices
{
    bool present = false;
    int32_t folder_index = -1;
    int32_t preset_index = -1;
};
Preset_Image_Indices preset_image_indices(const uint8_t* bytes, size_t size);

// Converts `count` frame samples in place from their stored byte order and bounds them to -4..4;
// samples that are not finite become 0.
void settle_preset_frames(float* samples, size_t count, bool swapped);

// Bounds every value the engine indexes with or mixes: knobs and controls to 0..1 (not a number
// becomes the default given), step values to -1..1, phase offsets to 0..1, destinations to 0..90
// (others 0), the shown LFO and envelope to their ranges, sequence lengths to 0..16, keys and
// key-map entries to 0..128, velocities to 0..127, learned controllers to -1..129, channels to
// 0..15 and learned ranges to 0..1, the folder index to -1..63.
void sanitize_preset_image(Preset_Image& image, const float* knob_defaults, const float* control_defaults);

// Applies the steps that bring a version 1..12 file to the meaning of version 16 (no change for
// 13 and later).
void convert_older_preset_image(Preset_Image& image, int32_t version);
