/*
 * Converts between an in-memory preset image and its packed byte form. Writing funnels through one
 * routine that emits the blocks in a fixed order to a file, a growing vector or a caller's buffer.
 * Reading goes in steps: the first 8 bytes and the total length give a layout, the body is decoded
 * with it, and the frame samples and optional trailing indices are handled separately. Decoding
 * keeps values as stored, so sanitizing has to follow before they are used as indices. Block
 * sizes, the writing order and the decoding order describe the same format and must change
 * together.
 */
#include "formats/preset_image.h"
#include "formats/frame_sample.h"

#include "formats/byte_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t kHeadSize = 8;
// The byte counts are 76 and 56 floats, 5 x 16 floats, one int and 5 x 3 ints: 912 bytes in total.
constexpr size_t kControlBlocksSize = 304 + 224 + 320 + 4 + 60; // knobs .. LFO send destinations
// Five int lengths, then four tables of 5 x 16 ints at 320 bytes each.
constexpr size_t kOldSequencerSize = 20 + 4 * 320;
// With 5 LFOs and 129 sequences: 645 one-byte lengths, four byte tables of 5 x 129 x 16 = 10,320,
// five int keys and a key map of 5 x 129 ints. The phase offsets are counted separately.
constexpr size_t kSequencerSize = 645 + 4 * 10320 + 20 + 2580;
constexpr size_t kPhaseOffsetSize = 20;
constexpr size_t kEnvelopeBlocksSize = 4 + 36;
// Four tables of 4-byte values, so each entry costs 16 bytes across them. Two missing entries
// therefore make the factory body 32 bytes shorter.
constexpr size_t kLearnSize = 4 * 4 * kPresetLearnCount;
// The factory layout differs only in its four MIDI-learn tables of 108 entries.
static_assert(kPresetV16BodySize - kPresetV16FactoryBodySize ==
                  kLearnSize / kPresetLearnCount * (kPresetLearnCount - kPresetFactoryLearnCount),
              "the shorter factory layout lacks two entries of each learn table");
constexpr size_t kCurveSize = 4 * kPresetLfoCount * kPresetFineStepCount;
constexpr size_t kOptionTableSize = kPresetOptionRecordSize * kPresetOptionRecordCount;

using byte_order::swap32;

int32_t read_int(const uint8_t* p, bool swapped)
{
    return byte_order::read_word<int32_t>(p, swapped);
}

float read_float(const uint8_t* p, bool swapped)
{
    return byte_order::read_word<float>(p, swapped);
}

// Which blocks a version carries, in file order after the frame count.
struct Version_Blocks
{
    bool old_sequencer;
    bool sequencer; // lengths, step tables, keys, key map and the phase offsets
    bool learn;
    bool curves_and_options;
    bool indices;
};

// Chooses the blocks by version range. Versions 11 to 13 have the same body as 14 and up and
// differ only in lacking the trailing indices. Anything above 16 is treated like 16. Values below
// 1 would land in the first case, so callers must refuse them beforehand, as
// identify_preset_layout does.
Version_Blocks blocks_of(int32_t version)
{
    if (version <= 2) return {true, false, version == 2, false, false};
    if (version <= 10) return {false, true, true, false, false};
    if (version <= 13) return {false, true, true, true, false};
    return {false, true, true, true, true};
}

// Adds up the bytes in front of the frames, including the 8-byte head. Version 1 gives 8 + 912 +
// 1,300 + 40 = 2,260; version 2 adds 1,760 for the learn tables, giving 4,020; versions 3 to 10
// give 47,265. From version 11 the curves and options bring it to 187,281, which equals
// kPresetV16BodySize.
size_t body_size_of(const Version_Blocks& b, int learn_count)
{
    size_t size = kHeadSize + kControlBlocksSize;
    size += b.old_sequencer ? kOldSequencerSize : 0;
    size += b.sequencer ? kSequencerSize + kPhaseOffsetSize : 0;
    size += kEnvelopeBlocksSize;
    size += b.learn ? 4 * 4 * static_cast<size_t>(learn_count) : 0;
    size += b.curves_and_options ? kCurveSize + kOptionTableSize : 0;
    return size;
}

// Sequential reader over a byte range whose length the layout has already checked.
struct Cursor
{
    const uint8_t* p;
    bool swapped;
    int32_t i32()
    {
        const int32_t v = read_int(p, swapped);
        p += 4;
        return v;
    }
    float f32()
    {
        const float v = read_float(p, swapped);
        p += 4;
        return v;
    }
    void ints(int32_t* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = i32();
    }
    void floats(float* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = f32();
    }
    void bytes(void* out, size_t n)
    {
        std::memcpy(out, p, n);
        p += n;
    }
};

// Writes to a file, appends to a byte vector or fills a fixed span, and remembers whether every
// write succeeded (a span that is too short fails).
struct Writer
{
    std::FILE* file = nullptr;
    std::vector<uint8_t>* out = nullptr;
    uint8_t* span = nullptr;
    size_t span_size = 0;
    size_t position = 0;
    bool ok = true;
    bool skip_frames = false; // spans only: the frame bytes are left untouched
    void skip(size_t n)
    {
        // `position` never exceeds `span_size`, so the subtraction cannot wrap, whereas adding `n`
        // to `position` could. Files and vectors have no existing bytes to leave in place, so
        // skipping there counts as failure.
        if (!ok || span == nullptr || span_size - position < n)
        {
            ok = false;
            return;
        }
        position += n;
    }
    void bytes(const void* data, size_t n)
    {
        // An empty write must return before the pointer is used, because an empty frame vector may
        // hand over a null data pointer.
        if (!ok || n == 0) return;
        if (out != nullptr)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            out->insert(out->end(), p, p + n);
        }
        else if (span != nullptr)
        {
            if (span_size - position < n)
            {
                ok = false;
                return;
            }
            std::memcpy(span + position, data, n);
            position += n;
        }
        else if (std::fwrite(data, 1, n, file) != n)
            ok = false;
    }
    void i32(int32_t v) { bytes(&v, 4); }
};

// Declared ahead because the public entry points below call it before its definition. Both unnamed
// namespace blocks in this source are the same namespace, so this names the same function.
bool write_image(Writer& w, const Preset_Image& image, const float* frames);

float clamp_unit(float value, float fallback)
{
    // The test must come first: std::max(0.0f, NaN) returns 0, so the fallback would otherwise be
    // lost. Infinities need no test and end at 0 or 1.
    if (std::isnan(value)) return fallback;
    return std::min(1.0f, std::max(0.0f, value));
}

float clamp_bipolar(float value)
{
    // Without this test a NaN would come out of std::max as -1, the lower extreme, instead of the
    // neutral 0.
    if (std::isnan(value)) return 0.0f;
    return std::min(1.0f, std::max(-1.0f, value));
}

int32_t destination_or_none(int32_t code)
{
    // An out-of-range code is dropped rather than clamped, since the nearest valid code would be a
    // different destination: 90 stays 90, while 91 and -1 become 0.
    return code >= 0 && code <= kPresetDestinationMax ? code : 0;
}
} // namespace

void fill_preset_option_records(const Option_type* slots, Preset_Option_Record* records)
{
    // Clearing all 512 records first gives skipped slots an empty record and leaves the text bytes
    // after a copied path zero, which the copy below relies on for its terminator.
    for (int k = 0; k < kPresetOptionRecordCount; ++k)
        records[k] = Preset_Option_Record();
    for (int slot = 0; slot < 243; ++slot)
    {
        const Option_type& option = slots[slot];
        if (option.in_use == 0 || option.scope != 1 || option.kind < kOptionOnOff || option.kind > kOptionPath2)
            continue;
        Preset_Option_Record& record = records[slot];
        record.id = option.id;
        record.value = option.stored_value();
        if (option.kind == kOptionPath || option.kind == kOptionPath2)
        {
            size_t length = 0;
            // The label may fill its array without a terminator, so the scan stops at the array
            // size too. The length is then capped at 259, keeping byte 260 of the record text
            // zero; a longer path is cut there.
            while (length < static_cast<size_t>(kOptionLabelSize) && option.labels[1][length] != 0)
                ++length;
            length = std::min(length, static_cast<size_t>(kPresetOptionTextSize - 1));
            std::memcpy(record.text, option.labels[1], length);
        }
    }
}

bool write_preset_image(std::FILE* file, const Preset_Image& image, const float* frames)
{
    if (file == nullptr) return false;
    Writer w;
    w.file = file;
    return write_image(w, image, frames);
}

// Applies the same frame-count clamp as write_image, so a count of 0 is sized as one frame:
// 187,281 + 4,096 = 191,377 bytes, or 191,385 with the indices. The encoders compare their end
// position with this result, so both must change together.
size_t preset_image_size(const Preset_Image& image)
{
    const size_t count = static_cast<size_t>(std::min(kPresetMaxFrames, std::max(1, image.frame_count)));
    return kPresetV16BodySize + count * kPresetFrameBytes + (image.has_browser_indices ? kPresetIndicesSize : 0);
}

bool encode_preset_image_into(uint8_t* out, size_t capacity, const Preset_Image& image, const float* frames)
{
    if (out == nullptr) return false;
    Writer w;
    w.span = out;
    w.span_size = capacity;
    // A larger buffer is accepted and its surplus bytes stay untouched. The comparison also
    // catches a block that was added to the writer but not to the size calculation.
    return write_image(w, image, frames) && w.position == preset_image_size(image);
}

bool encode_preset_image_around_frames(uint8_t* out, size_t capacity, const Preset_Image& image)
{
    if (out == nullptr) return false;
    Writer w;
    w.span = out;
    w.span_size = capacity;
    w.skip_frames = true;
    // Null frames are fine here because write_image skips the frame area before looking at any
    // frame source. The indices, when present, are still written after the gap.
    return write_image(w, image, nullptr) && w.position == preset_image_size(image);
}

std::vector<uint8_t> encode_preset_image(const Preset_Image& image)
{
    std::vector<uint8_t> bytes;
    const size_t count = static_cast<size_t>(std::min(kPresetMaxFrames, std::max(1, image.frame_count)));
    bytes.reserve(kPresetV16BodySize + count * kPresetFrameBytes + kPresetIndicesSize);
    Writer w;
    w.out = &bytes;
    // The result can be ignored because a vector target never clears `ok`. Frames missing from the
    // image are filled with zeros.
    write_image(w, image, nullptr);
    return bytes;
}

namespace
{
// Emits the fields one by one instead of copying the whole structure, because the format has no
// padding. The byte tables take 645 + 4 x 10,320 = 41,925 bytes, not a multiple of 4, so a
// compiler normally aligns the ints that follow them. Values go out in native byte order. The
// order of the calls is the file format and has to match decode_preset_body.
bool write_image(Writer& w, const Preset_Image& image, const float* frames)
{
    const int32_t count = std::min(kPresetMaxFrames, std::max(1, image.frame_count));
    w.i32(kPresetVersion);
    w.i32(count);
    w.bytes(image.knob, sizeof image.knob);
    w.bytes(image.control, sizeof image.control);
    w.bytes(image.lfo_step, sizeof image.lfo_step);
    w.i32(image.shown_lfo);
    w.bytes(image.lfo_send_destination, sizeof image.lfo_send_destination);
    w.bytes(image.seq_pattern_length, sizeof image.seq_pattern_length);
    w.bytes(image.seq_note, sizeof image.seq_note);
    w.bytes(image.seq_octave, sizeof image.seq_octave);
    w.bytes(image.seq_flag, sizeof image.seq_flag);
    w.bytes(image.seq_velocity, sizeof image.seq_velocity);
    w.bytes(image.sequence_key, sizeof image.sequence_key);
    w.bytes(image.seq_key_pattern, sizeof image.seq_key_pattern);
    w.bytes(image.lfo_phase_shift, sizeof image.lfo_phase_shift);
    w.i32(image.shown_envelope);
    w.bytes(image.envelope_send_destination, sizeof image.envelope_send_destination);
    w.bytes(image.param_controller, sizeof image.param_controller);
    w.bytes(image.param_channel, sizeof image.param_channel);
    w.bytes(image.param_range_low, sizeof image.param_range_low);
    w.bytes(image.param_range_high, sizeof image.param_range_high);
    w.bytes(image.lfo_fine_step, sizeof image.lfo_fine_step);
    w.bytes(image.options, sizeof image.options);

    const size_t wanted = static_cast<size_t>(count) * kPresetFrameSize;
    // Counted in samples, not frames. A caller's `frames` pointer is trusted to hold all wanted
    // samples, while the image's own vector is limited to its size. When frames are skipped,
    // everything counts as present so that the zero filling below does nothing.
    const size_t present =
        w.skip_frames ? wanted : (frames != nullptr ? wanted : std::min(wanted, image.frames.size()));
    if (w.skip_frames)
        w.skip(wanted * sizeof(float));
    else
        w.bytes(frames != nullptr ? frames : image.frames.data(), present * sizeof(float));
    static const float zeros[kPresetFrameSize] = {};
    // Fills the shortfall in blocks of at most 1,024 zeros. With 2 frames wanted and 1,500 samples
    // present, one write of 548 zeros completes the 2,048; with none present, two full blocks are
    // written.
    for (size_t done = present; done < wanted;)
    {
        const size_t n = std::min(wanted - done, static_cast<size_t>(kPresetFrameSize));
        w.bytes(zeros, n * sizeof(float));
        done += n;
    }
    if (image.has_browser_indices)
    {
        w.i32(image.folder_index);
        w.i32(image.preset_index);
    }
    return w.ok;
}
} // namespace

// Works out offsets without reading beyond the first 8 bytes, so a caller may pass just the head
// along with the real file length. Fields such as `version` and `frame_count` can be filled in
// even when the layout is refused, so test `valid` before using the offsets.
Preset_Layout identify_preset_layout(const uint8_t* head, size_t head_size, size_t file_size, bool withBrowserIndices)
{
    Preset_Layout layout;
    if (head == nullptr || head_size < kHeadSize || file_size < kHeadSize) return layout;
    int32_t version = read_int(head, false);
    // A small number stored in the other byte order reads as a huge one: 16 appears as
    // 268,435,456. Reversing it gives the real version and marks all later 4-byte values for the
    // same treatment.
    if (version > 2000)
    {
        layout.swapped = true;
        version = read_int(head, true);
    }
    layout.version = version;
    // Below 1 no layout applies (an empty image, a host's 4-zero-byte state, garbage).
    if (version < 1) return layout;

    const int32_t stored_count = read_int(head + 4, layout.swapped);
    // The clamped count determines the expected length, so a stored 0 still requires one full
    // frame in the file.
    layout.frame_count = std::min(kPresetMaxFrames, std::max(1, stored_count));
    const size_t frame_bytes = static_cast<size_t>(layout.frame_count) * kPresetFrameBytes;

    const Version_Blocks blocks = blocks_of(version);
    size_t body = body_size_of(blocks, kPresetLearnCount);
    // Only the length tells the two version-16 layouts apart, hence the exact match. With one
    // frame the shorter form is 187,249 + 4,096 = 191,345 bytes. A few extra bytes, even 8 for
    // indices, break the match and still fall short of the full layout, so such a file is refused.
    // Longer files of the other layouts are accepted and their surplus ignored.
    if (version >= 16 && file_size == kPresetV16FactoryBodySize + frame_bytes)
    {
        layout.learn_count = kPresetFactoryLearnCount;
        body = kPresetV16FactoryBodySize;
    }
    if (file_size < body + frame_bytes) return layout; // short: refused
    layout.frames_offset = body;
    layout.indices_offset = body + frame_bytes;
    // The length test stands apart from validity: a file without room for the indices is still a
    // valid preset, just without a browser position.
    layout.has_indices = withBrowserIndices && blocks.indices && layout.learn_count == kPresetLearnCount &&
                         file_size >= layout.indices_offset + kPresetIndicesSize;
    layout.valid = true;
    return layout;
}

bool decode_preset_body(const uint8_t* bytes, size_t size, const Preset_Layout& layout, Preset_Image& image)
{
    // The cursor does not check bounds, so this comparison covers every read below:
    // `frames_offset` is the exact sum of the blocks the cursor walks through.
    if (!layout.valid || bytes == nullptr || size < layout.frames_offset) return false;
    const Version_Blocks blocks = blocks_of(layout.version);
    Cursor c{bytes + kHeadSize, layout.swapped};
    image.frame_count = layout.frame_count;

    c.floats(image.knob, kPresetKnobCount);
    c.floats(image.control, kPresetControlCount);
    c.floats(&image.lfo_step[0][0], kPresetLfoCount * kPresetStepCount);
    image.shown_lfo = c.i32();
    c.ints(&image.lfo_send_destination[0][0], kPresetLfoCount * 3);

    if (blocks.old_sequencer)
    {
        // One sequence per LFO, stored as ints: sequence 0 takes the low bytes, selected by key 0.
        int32_t lengths[kPresetLfoCount];
        int32_t tables[4][kPresetLfoCount][kPresetStepCount];
        c.ints(lengths, kPresetLfoCount);
        // The four tables are read completely before anything is spread out, because the file
        // stores table after table while the loop below gathers one LFO at a time. Their order is
        // notes, octaves, flags, velocities.
        for (auto& table : tables)
            c.ints(&table[0][0], kPresetLfoCount * kPresetStepCount);
        for (int k = 0; k < kPresetLfoCount; ++k)
        {
            image.sequence_key[k] = 0;
            image.lfo_phase_shift[k] = 0.0f;
            // Pointing every key at sequence 0 makes the one converted sequence apply whichever
            // key is chosen. Sequences 1 to 128 keep what the image held before.
            for (int32_t& entry : image.seq_key_pattern[k])
                entry = 0;
            image.seq_pattern_length[k][0] = static_cast<uint8_t>(lengths[k] & 0xFF);
            for (int s = 0; s < kPresetStepCount; ++s)
            {
                // Going through uint8_t keeps the bit pattern of the low byte, so a stored -1 (low
                // byte 255) becomes -1 again.
                image.seq_note[k][0][s] = static_cast<int8_t>(static_cast<uint8_t>(tables[0][k][s] & 0xFF));
                image.seq_octave[k][0][s] = static_cast<int8_t>(static_cast<uint8_t>(tables[1][k][s] & 0xFF));
                image.seq_flag[k][0][s] = static_cast<int8_t>(static_cast<uint8_t>(tables[2][k][s] & 0xFF));
                image.seq_velocity[k][0][s] = static_cast<uint8_t>(tables[3][k][s] & 0xFF);
            }
        }
    }
    if (blocks.sequencer)
    {
        // One-byte tables have no byte order and are copied directly even from a swapped file; the
        // keys, map and phases after them go through the swapping reads.
        c.bytes(image.seq_pattern_length, sizeof image.seq_pattern_length);
        c.bytes(image.seq_note, sizeof image.seq_note);
        c.bytes(image.seq_octave, sizeof image.seq_octave);
        c.bytes(image.seq_flag, sizeof image.seq_flag);
        c.bytes(image.seq_velocity, sizeof image.seq_velocity);
        c.ints(image.sequence_key, kPresetLfoCount);
        c.ints(&image.seq_key_pattern[0][0], kPresetLfoCount * kPresetSequenceCount);
        c.floats(image.lfo_phase_shift, kPresetLfoCount);
    }
    image.shown_envelope = c.i32();
    c.ints(&image.envelope_send_destination[0][0], 9);

    if (blocks.learn)
    {
        const int n = layout.learn_count;
        c.ints(image.param_controller, static_cast<size_t>(n));
        c.ints(image.param_channel, static_cast<size_t>(n));
        c.floats(image.param_range_low, static_cast<size_t>(n));
        c.floats(image.param_range_high, static_cast<size_t>(n));
        // The shorter tables know nothing of the last host parameters: they stay unlearned.
        for (int p = n; p < kPresetLearnCount; ++p)
        {
            image.param_controller[p] = -1;
            image.param_channel[p] = 0;
            image.param_range_low[p] = 0.0f;
            image.param_range_high[p] = 1.0f;
        }
    }
    // Versions up to 10 end here. False therefore means that curves and options were left as they
    // were, not that decoding failed, although a refused layout also returns false.
    if (!blocks.curves_and_options) return false;

    c.floats(&image.lfo_fine_step[0][0], kPresetLfoCount * kPresetFineStepCount);
    for (Preset_Option_Record& record : image.options)
    {
        record.id = c.i32();
        record.value = c.f32();
        c.bytes(record.text, kPresetOptionTextSize);
        // The stored text may lack a terminator, so the last byte is forced to zero to keep it a
        // bounded string.
        record.text[kPresetOptionTextSize - 1] = 0;
    }
    return true;
}

// Leaves the image alone when there are no indices, including an earlier `has_browser_indices`;
// reusing an image does not reset that flag.
void decode_preset_indices(const uint8_t* bytes, size_t size, const Preset_Layout& layout, Preset_Image& image)
{
    if (!layout.valid || !layout.has_indices || bytes == nullptr || size < layout.indices_offset + kPresetIndicesSize)
        return;
    image.has_browser_indices = true;
    image.folder_index = read_int(bytes + layout.indices_offset, layout.swapped);
    image.preset_index = read_int(bytes + layout.indices_offset + 4, layout.swapped);
}

// Run it once per loaded buffer: the results are written back in native order, so a second pass
// with `swapped` set would reverse them again.
void settle_preset_frames(float* samples, size_t count, bool swapped)
{
    for (size_t i = 0; i < count; ++i)
    {
        float value = samples[i];
        // The bytes are read again from memory because the float loaded above has them in the
        // wrong order; reversal has to happen before the value is bounded.
        if (swapped) value = read_float(reinterpret_cast<const uint8_t*>(&samples[i]), true);
        samples[i] = settle_frame_sample(value);
    }
}

// Meant to run after decoding, on values still as stored. Null default arrays are allowed and make
// a NaN knob or control 0. Frame samples and option records are not touched here.
void sanitize_preset_image(Preset_Image& image, const float* knob_defaults, const float* control_defaults)
{
    for (int k = 0; k < kPresetKnobCount; ++k)
        image.knob[k] = clamp_unit(image.knob[k], knob_defaults != nullptr ? knob_defaults[k] : 0.0f);
    for (int c = 0; c < kPresetControlCount; ++c)
        image.control[c] = clamp_unit(image.control[c], control_defaults != nullptr ? control_defaults[c] : 0.0f);
    for (auto& row : image.lfo_step)
        for (float& step : row)
            step = clamp_bipolar(step);
    for (auto& row : image.lfo_fine_step)
        for (float& step : row)
            step = clamp_bipolar(step);
    for (float& offset : image.lfo_phase_shift)
        offset = clamp_unit(offset, 0.0f);

    if (image.shown_lfo < 0 || image.shown_lfo >= kPresetLfoCount) image.shown_lfo = 0;
    if (image.shown_envelope < 0 || image.shown_envelope > 2) image.shown_envelope = 0;
    for (auto& row : image.lfo_send_destination)
        for (int32_t& code : row)
            code = destination_or_none(code);
    for (auto& row : image.envelope_send_destination)
        for (int32_t& code : row)
            code = destination_or_none(code);

    for (int k = 0; k < kPresetLfoCount; ++k)
    {
        if (image.sequence_key[k] < 0 || image.sequence_key[k] >= kPresetSequenceCount) image.sequence_key[k] = 0;
        for (int s = 0; s < kPresetSequenceCount; ++s)
        {
            int32_t& pattern = image.seq_key_pattern[k][s];
            if (pattern < 0 || pattern >= kPresetSequenceCount) pattern = 0;
            uint8_t& length = image.seq_pattern_length[k][s];
            // The length is unsigned, so only the upper bound needs a test; 0 remains valid.
            if (length > kPresetStepCount) length = kPresetStepCount;
            for (uint8_t& velocity : image.seq_velocity[k][s])
                if (velocity > 127) velocity = 127;
        }
    }

    for (int p = 0; p < kPresetLearnCount; ++p)
    {
        // An unknown controller becomes unlearned instead of being clamped to 129, which would
        // bind the parameter to channel pressure.
        if (image.param_controller[p] < -1 || image.param_controller[p] > kPresetLearnMax)
            image.param_controller[p] = -1;
        if (image.param_channel[p] < 0 || image.param_channel[p] > 15) image.param_channel[p] = 0;
        image.param_range_low[p] = clamp_unit(image.param_range_low[p], 0.0f);
        image.param_range_high[p] = clamp_unit(image.param_range_high[p], 1.0f);
    }

    image.frame_count = std::min(kPresetMaxFrames, std::max(1, image.frame_count));
    if (image.folder_index < -1 || image.folder_index > 63) image.folder_index = -1;
}

// The buffer can be reused between calls and may be longer than the current file, so use `size`
// rather than `bytes.size()`; bytes past it can belong to an earlier file. An empty file reads
// successfully with size 0 and is refused later by identify_preset_layout.
bool read_preset_file(const char* path, std::vector<uint8_t>& bytes, size_t& size)
{
    size = 0;
    if (path == nullptr || path[0] == 0) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    long length = -1;
    // A failed seek or tell leaves the length at -1, which makes `read` false and skips the
    // reading while still reaching the fclose below.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    bool read = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read)
    {
        // No layout reaches past the longest image; bytes beyond it are never read.
        const size_t wanted = std::min(static_cast<size_t>(length), kPresetMaxFileSize);
        if (bytes.size() < wanted) bytes.resize(wanted);
        size = std::fread(bytes.data(), 1, wanted, file);
        read = size == wanted;
    }
    std::fclose(file);
    // After a short read the buffer holds partial data, so the size is reset to keep callers from
    // using it.
    if (!read) size = 0;
    return read;
}

Preset_Image_Indices preset_image_indices(const uint8_t* bytes, size_t size)
{
    Preset_Image_Indices found;
    if (bytes == nullptr || size < kHeadSize) return found;
    // `size` stands for the whole image length, so a truncated buffer is refused or reported as
    // having no indices. The values returned are as stored, without the folder bound that
    // sanitize_preset_image applies.
    const Preset_Layout layout = identify_preset_layout(bytes, kHeadSize, size, true);
    if (!layout.valid || layout.version < 14 || !layout.has_indices ||
        size < layout.indices_offset + kPresetIndicesSize)
        return found;
    found.present = true;
    found.folder_index = read_int(bytes + layout.indices_offset, layout.swapped);
    found.preset_index = read_int(bytes + layout.indices_offset + 4, layout.swapped);
    return found;
}
