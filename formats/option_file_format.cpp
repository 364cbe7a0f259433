/*
 * Carries option values between the option table and fixed-size records, and those records to and
 * from disk. Saving filters the table into 512 records and writes them as one block; loading reads
 * a block, settles its byte order and then applies each record to the table. Records are zeroed
 * before they are filled, so a missing or failed file leaves only empty records, which change
 * nothing when applied.
 */
#include "formats/option_file_format.h"

#include "formats/format_sizes.h"
#include "formats/bounded_text.h"
#include "formats/options_table.h"
#include "formats/saturating_int.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
uint32_t swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Slot 0 is left out because id 0 marks an empty record.
bool names_a_slot(int32_t id)
{
    return id > 0 && id < kOptionFileRecordCount;
}

// The text is plain bytes and keeps its order. The value's bits travel through an integer, so a
// reversed pattern is not handled as a float on the way.
void swap_record(Option_file_record& record)
{
    uint32_t bits;
    std::memcpy(&bits, &record.id, 4);
    bits = swap32(bits);
    std::memcpy(&record.id, &bits, 4);
    std::memcpy(&bits, &record.value, 4);
    bits = swap32(bits);
    std::memcpy(&record.value, &bits, 4);
}
} // namespace

void build_option_file_records(const Option_type* slots, Option_file_record* records)
{
    build_option_records_of_scope(slots, records, 0);
}

void build_option_records_of_scope(const Option_type* slots, Option_file_record* records, int32_t scope)
{
    std::memset(records, 0, sizeof(Option_file_record) * kOptionFileRecordCount);
    for (int slot = 0; slot < kListedOptionCount; ++slot)
    {
        const Option_type& option = slots[slot];
        // The kind range keeps titles and section headings out, as they hold no value. A skipped
        // slot leaves its record zeroed, so the other records still sit at their slot numbers.
        if (option.in_use == 0 || option.scope != scope || option.kind < kOptionOnOff || option.kind > kOptionPath2)
            continue;
        Option_file_record& record = records[slot];
        record.id = option.id;
        record.value = option.stored_value();
        // Label 1 holds the full path; label 0 is only the name shown for it.
        if (option.kind == kOptionPath || option.kind == kOptionPath2)
            copy_text_bounded(record.text, kOptionFileTextSize, option.labels[1],
                              bounded_text_length(option.labels[1], kOptionLabelSize));
    }
}

bool write_option_file(const Option_type* slots, const char* path)
{
    if (path == nullptr || path[0] == 0) return false;
    std::vector<Option_file_record> records(kOptionFileRecordCount);
    build_option_file_records(slots, records.data());
    return write_option_file_records(records.data(), path);
}

bool write_option_file_records(const Option_file_record* records, const char* path)
{
    if (records == nullptr || path == nullptr || path[0] == 0) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const size_t written = std::fwrite(records, kOptionFileRecordSize, kOptionFileRecordCount, file);
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    return written == static_cast<size_t>(kOptionFileRecordCount) && closed;
}

void decode_option_file_image(const void* bytes, size_t size, Option_file_record* records)
{
    std::memset(records, 0, sizeof(Option_file_record) * kOptionFileRecordCount);
    if (bytes == nullptr) return;
    // Whole records only: a record cut by the end of a short file would carry half a value.
    const size_t used = size < kOptionFileSize ? size - size % kOptionFileRecordSize : kOptionFileSize;
    // An image of 600 bytes gives 536 here: two records are copied and the third stays zero.
    std::memcpy(records, bytes, used);

    // Ids are slot numbers below 512; a first id that names no slot but does once swapped can
    // only come from a machine of the other byte order.
    for (int k = 0; k < kOptionFileRecordCount; ++k)
    {
        // The first non-empty id decides for the whole image. Id 28 from the other byte order
        // reads as 0x1C000000, or 469,762,048, which names no slot, while its swapped form does,
        // so all 512 records are swapped. An id that fails both ways leaves them as they are.
        if (records[k].id == 0) continue;
        if (!names_a_slot(records[k].id) &&
            names_a_slot(static_cast<int32_t>(swap32(static_cast<uint32_t>(records[k].id)))))
            for (int r = 0; r < kOptionFileRecordCount; ++r)
                swap_record(records[r]);
        break;
    }
}

bool read_option_file(const char* path, Option_file_record* records)
{
    std::memset(records, 0, sizeof(Option_file_record) * kOptionFileRecordCount);
    if (path == nullptr || path[0] == 0) return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::vector<unsigned char> image(kOptionFileSize, 0);
    size_t total = 0;
    // One fread may return less than asked, so reading goes on until the image is full or nothing
    // more comes. Bytes past 137,216 are ignored.
    while (total < kOptionFileSize)
    {
        const size_t got = std::fread(image.data() + total, 1, kOptionFileSize - total, file);
        if (got == 0) break;
        total += got;
    }
    std::fclose(file);
    decode_option_file_image(image.data(), total, records);
    return true;
}

void apply_option_file_records(Option_type* slots, const Option_file_record* records, char* scratch)
{
    for (int k = 0; k < kOptionFileRecordCount; ++k)
    {
        const Option_file_record& record = records[k];
        if (record.id == 0) continue;
        Option_type* target = nullptr;
        // The match is by id, not by record position, and the scope test keeps a record from
        // changing a preset option.
        for (int slot = 0; slot < kOptionFileRecordCount; ++slot)
            if (slots[slot].id == record.id && slots[slot].scope == 0)
            {
                target = &slots[slot];
                break;
            }
        if (target == nullptr) continue;
        int32_t integer = 0;
        switch (target->kind)
        {
        case kOptionOnOff:
            target->on = record.value != -1.0f; // a NaN counts as on
            break;
        case kOptionInteger:
        case kOptionInteger2:
            // Not clamped to the option's range: readers that index with it bound it themselves.
            if (saturating_int32(record.value, integer)) target->int_value = integer;
            break;
        case kOptionChoice:
            // A choice indexes its labels, so it stays within them.
            if (saturating_int32(record.value, integer))
            {
                // The raw number is stored first because bounded_int_value works on the option's
                // own value.
                target->int_value = integer;
                target->int_value = target->bounded_int_value();
            }
            break;
        case kOptionFloat:
            target->float_value = record.value;
            break;
        case kOptionPath:
        case kOptionPath2:
            // The record's text may fill all 260 bytes without a closing zero, while
            // set_option_path_text needs a terminated string, so it gets the bounded copy.
            copy_text_bounded(scratch, kOptionLabelSize, record.text,
                              bounded_text_length(record.text, kOptionFileTextSize));
            set_option_path_text(*target, scratch);
            break;
        default:
            break;
        }
    }
}

// Unlike set_option_path_text, this takes the separator as an argument and keeps a path without
// one whole. With '/', "/a/b/" gives start 3 and "b/", which the last step trims to "b".
void refresh_default_preset_display_name(Option_type& option, char separator)
{
    const char* text = option.labels[1];
    const size_t length = bounded_text_length(text, kOptionLabelSize);
    size_t start = 0;
    // For a length of 0 or 1, the unsigned length - 2 would wrap round to a huge loop limit.
    if (length >= 3)
        for (size_t i = 1; i <= length - 2; ++i)
            if (text[i] == separator) start = i + 1;
    char name[kOptionLabelSize];
    copy_text_bounded(name, sizeof name, text + start, length - start);
    const size_t name_length = std::strlen(name);
    if (name_length > 0 && name[name_length - 1] == separator) name[name_length - 1] = 0;
    copy_text_bounded(option.labels[0], kOptionLabelSize, name);
}
