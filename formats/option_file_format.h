#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/Option_type.h"

// "option.sys": 512 headerless records of 268 bytes in native byte order; record k belongs to
// option slot k. Only global options (scope 0) of kind 2..8 in slots 0..242 are stored.
constexpr int kOptionFileRecordCount = 512;
constexpr int kOptionFileTextSize = 260;
constexpr size_t kOptionFileRecordSize = 268;
constexpr size_t kOptionFileSize = kOptionFileRecordCount * kOptionFileRecordSize; // 137,216 bytes

struct Option_file_record
{
    int32_t id;                     // 0: empty record
    float value;                    // on/off +1 / -1, integers and choices as float, float itself, paths 0
    char text[kOptionFileTextSize]; // path text, zero-terminated, rest zero
};
static_assert(sizeof(Option_file_record) == kOptionFileRecordSize, "option file record must be 268 bytes");

// Fills 512 records (zeroed first) from the option table.
void build_option_file_records(const Option_type* slots, Option_file_record* records);
// The same for the options of one scope (1: the preset options an effect preset carries).
void build_option_records_of_scope(const Option_type* slots, Option_file_record* records, int32_t scope);
// Writes the option file for the table at `path` in one write; false when it could not be written.
bool write_option_file(const Option_type* slots, const char* path);
// Writes 512 records as they stand to `path` in one write.
bool write_option_file_records(const Option_file_record* records, const char* path);

// Decodes up to 137,216 bytes of a file image into 512 records (zeroed first; a short image
// leaves the rest zero, and a record cut by its end is dropped). A file written in the opposite byte order is
// recognised by its first non-empty id, which only in swapped form names a slot, and is swapped back.
void decode_option_file_image(const void* bytes, size_t size, Option_file_record* records);
// Reads the file at `path` into 512 records; false when it cannot be opened.
bool read_option_file(const char* path, Option_file_record* records);
// Applies every non-empty record to the first global slot with its id. Integers are not clamped
// to their range (a NaN leaves the value); choices are clamped to their labels; paths are cut to
// 255 bytes and also left in `scratch` (256 bytes), which keeps the last path applied.
void apply_option_file_records(Option_type* slots, const Option_file_record* records, char* scratch);
// The display name (label 0) of "DEFAULT PRESET:" from its path: the text after the last
// separator found at a position from 1 to length - 2, without a trailing separator.
void refresh_default_preset_display_name(Option_type& option, char separator);
