// Preset files through the engine: the version-16 round trip in both byte orders, the older
// layouts with their conversions, damaged input, and the deferred load with its fade. Files are
// built here from the layout tables by a writer of the tests' own, not by the engine's writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
using Engine = zendra_test::OwnedEngine;

// A file that cannot be opened gives an empty vector rather than an error, so a missing file shows
// up in the size or content checks of the caller.
std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Files stay here from one test to the next, and the search for ".saving" leftovers walks all of
// them. Creating a folder that already exists does nothing.
fs::path work_folder()
{
    const fs::path folder = fs::path(zendra_test::sandbox_home()) / "preset-work";
    fs::create_directories(folder);
    return folder;
}

// --- the tests' own writer of the file layouts -------------------------------------------------

struct Fixture_Writer
{
    // Grows strictly by appending, so the order of the calls is the file layout and no offsets are
    // kept anywhere.
    std::vector<uint8_t> bytes;
    bool swap = false;
    // Appends bytes untouched by swap. Byte tables and option texts go through here because they
    // have no byte order.
    void raw(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void word(uint32_t u)
    {
        // Reverses the four bytes of the word. Version 16, 0x00000010, becomes 0x10000000: the
        // lowest byte moves to the top through u << 24 and the other three terms are zero.
        if (swap) u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
        raw(&u, 4);
    }
    void i32(int32_t v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        word(u);
    }
    void f32(float v)
    {
        // Copies the bit pattern instead of converting the number, so fractions, negative values
        // and not-a-number reach the file as they are, and the swap works on the same four bytes.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        word(u);
    }
    // Widens each element to a 4-byte word whatever its type in the image, so the width in the
    // file does not depend on the width in memory.
    template <typename T> void i32s(const T* v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            i32(static_cast<int32_t>(v[i]));
    }
    void f32s(const float* v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            f32(v[i]);
    }
};

// The tests fill this by position, as in {false, 110, true}, so the order of the fields is part of
// its use. A new field belongs at the end.
struct Fixture_Options
{
    bool swap = false;
    // Entries written per learn table. Each entry costs 16 bytes over the four tables, so 108
    // instead of 110 makes the file 32 bytes shorter and moves everything behind them forward.
    int learn_count = 110;
    // Appends the folder and preset index after the frames, 8 bytes in all.
    bool indices = false;
    int32_t stored_frame_count = std::numeric_limits<int32_t>::min(); // min: the image's count
};

// Version 16 (and the older layouts by version) from a value image.
std::vector<uint8_t> fixture_file(const Preset_Image& s, int version, Fixture_Options o = {})
{
    Fixture_Writer w;
    w.swap = o.swap;
    // The offsets used by the tests follow from the order of these writes. For version 16 with 110
    // learn entries the knobs start at 8, the controls at 312, the LFO steps at 536, the pattern
    // lengths at 920, the learn tables at 45505, the option records at 50065 and the frames at
    // 187281. Moving or resizing one write shifts each later offset.
    w.i32(version);
    // Only the stored count can be overridden. The samples written further down still come from
    // the image, so the header can be made to disagree with the data behind it.
    w.i32(o.stored_frame_count == std::numeric_limits<int32_t>::min() ? s.frame_count : o.stored_frame_count);
    w.f32s(s.knob, 76);
    w.f32s(s.control, 56);
    w.f32s(&s.lfo_step[0][0], 80);
    w.i32(s.shown_lfo);
    w.i32s(&s.lfo_send_destination[0][0], 15);
    // The two oldest layouts hold one pattern per LFO, taken from slot 0, and spend a full word on
    // each step value.
    if (version <= 2)
    {
        for (int k = 0; k < 5; ++k)
            w.i32(s.seq_pattern_length[k][0]);
        // The table is the outermost loop: the notes of all five sequencers come first, then all
        // octaves, flags and velocities. A changed nesting would keep the file size and scramble
        // the contents.
        for (int t = 0; t < 4; ++t)
            for (int k = 0; k < 5; ++k)
                for (int i = 0; i < 16; ++i)
                {
                    const int v = t == 0   ? s.seq_note[k][0][i]
                                  : t == 1 ? s.seq_octave[k][0][i]
                                  : t == 2 ? s.seq_flag[k][0][i]
                                           : s.seq_velocity[k][0][i];
                    w.i32(v);
                }
    }
    else
    {
        // From version 3 on, all 129 patterns are stored with one byte per value. The lengths take
        // 5 x 129 = 645 bytes and each of the four step tables 5 x 129 x 16 = 10320.
        w.raw(s.seq_pattern_length, sizeof s.seq_pattern_length);
        w.raw(s.seq_note, sizeof s.seq_note);
        w.raw(s.seq_octave, sizeof s.seq_octave);
        w.raw(s.seq_flag, sizeof s.seq_flag);
        w.raw(s.seq_velocity, sizeof s.seq_velocity);
        w.i32s(s.sequence_key, 5);
        w.i32s(&s.seq_key_pattern[0][0], 5 * 129);
        w.f32s(s.lfo_phase_shift, 5);
    }
    w.i32(s.shown_envelope);
    w.i32s(&s.envelope_send_destination[0][0], 9);
    // Version 1 goes straight on to the frames from here, as it has neither learn tables nor
    // option records.
    if (version >= 2)
    {
        const size_t n = static_cast<size_t>(o.learn_count);
        w.i32s(s.param_controller, n);
        w.i32s(s.param_channel, n);
        w.f32s(s.param_range_low, n);
        w.f32s(s.param_range_high, n);
    }
    if (version >= 11)
    {
        w.f32s(&s.lfo_fine_step[0][0], 700);
        // All 512 records are written, the empty ones with id 0 too, so record k sits at a fixed
        // distance of k x 268 bytes from the first.
        for (const Preset_Option_Record& r : s.options)
        {
            w.i32(r.id);
            w.f32(r.value);
            w.raw(r.text, sizeof r.text);
        }
    }
    // The length comes from the vector and not from the frame count in the header.
    w.f32s(s.frames.data(), s.frames.size());
    if (o.indices)
    {
        w.i32(s.folder_index);
        w.i32(s.preset_index);
    }
    return w.bytes;
}

// A sound that differs from the defaults everywhere a file can differ.
void rich_image(Gyrex_FX_ZS2& e, Preset_Image& s, int frames)
{
    // Starts from the engine's present sound so that the option ids and fields not set below hold
    // usable values. The engine is needed again further down for the ranges of its options.
    e.preset_store.Fill_Preset_Image(s, true);
    // The factors keep each value inside 0 to 1 and different from its neighbours. The knobs end
    // at 0.01 + 0.013 x 75 = 0.985, the controls at 0.02 + 0.017 x 55 = 0.955.
    for (int k = 0; k < 76; ++k)
        s.knob[k] = 0.01f + 0.013f * static_cast<float>(k);
    for (int c = 0; c < 56; ++c)
        s.control[c] = 0.02f + 0.017f * static_cast<float>(c);
    for (int c = 5; c <= 19; ++c) // selectors on the centres of their steps
    {
        // Controls 5 to 9 have 4 steps, 10 to 14 have 18 and 15 to 19 have 44. Loading settles a
        // selector on the centre of its step, so another value would not compare equal afterwards.
        // Control 12 gets step 84 mod 18 = 12 and is stored as 12.5 / 18.
        const int n = c <= 9 ? 4 : (c <= 14 ? 18 : 44);
        s.control[c] = (static_cast<float>((c * 7) % n) + 0.5f) / static_cast<float>(n);
    }
    s.control[54] = 1.0f;
    s.control[55] = 0.0f;
    // Section switches are 0 or 1.
    const int on[] = {24, 26, 36, 37, 51, 53};
    const int off[] = {33, 40, 52};
    for (int c : on)
        s.control[c] = 1.0f;
    for (int c : off)
        s.control[c] = 0.0f;
    for (int k = 0; k < 5; ++k)
    {
        for (int i = 0; i < 16; ++i)
            s.lfo_step[k][i] = -1.0f + 0.1f * static_cast<float>(i + k);
        for (int i = 0; i < 140; ++i)
            s.lfo_fine_step[k][i] = std::sin(0.1f * static_cast<float>(i + 3 * k));
        // Runs from 1 to 1 + 14 x 5 = 71, so the fifteen routes are all different and stay within
        // the accepted 0 to 90.
        for (int d = 0; d < 3; ++d)
            s.lfo_send_destination[k][d] = 1 + (k * 3 + d) * 5;
        s.sequence_key[k] = 10 * k + 3;
        s.lfo_phase_shift[k] = 0.125f * static_cast<float>(k);
        for (int q = 0; q < 129; ++q)
        {
            // The modulo keeps the map within patterns 0 to 128, and the next one keeps lengths
            // within 0 to 16. Values past those limits would be corrected by the load, and the
            // round trip would no longer compare equal.
            s.seq_key_pattern[k][q] = (q * 3 + k) % 129;
            s.seq_pattern_length[k][q] = static_cast<uint8_t>((q + k) % 17);
            for (int i = 0; i < 16; ++i)
            {
                // Notes run from -1, the silent step, to 11. The shift by q makes neighbouring
                // patterns differ, so data that lands in the wrong pattern is noticed.
                s.seq_note[k][q][i] = static_cast<int8_t>((q + i) % 13 - 1);
                s.seq_octave[k][q][i] = static_cast<int8_t>((i % 5) - 2);
                s.seq_flag[k][q][i] = static_cast<int8_t>(i % 2 == 0 ? -1 : 1);
                s.seq_velocity[k][q][i] = static_cast<uint8_t>((q * 16 + i) % 128);
            }
        }
    }
    s.shown_lfo = 3;
    s.shown_envelope = 2;
    for (int e3 = 0; e3 < 3; ++e3)
        for (int d = 0; d < 3; ++d)
            s.envelope_send_destination[e3][d] = 73 - e3 * 3 - d;
    for (int p = 0; p < 110; ++p)
    {
        // Every third parameter stays unassigned at -1. The others take their own number, since p
        // never reaches 130 here.
        s.param_controller[p] = p % 3 == 0 ? -1 : p % 130;
        s.param_channel[p] = p % 16;
        s.param_range_low[p] = 0.001f * static_cast<float>(p);
        s.param_range_high[p] = 1.0f - 0.002f * static_cast<float>(p);
    }
    // Every preset option away from its default (within its range).
    for (Preset_Option_Record& r : s.options)
    {
        // Id 0 marks a record that holds no option. Giving it a value would describe something the
        // engine does not write.
        if (r.id == 0) continue;
        const Option_type& o = e.settings.options[r.id];
        // Switches are stored as 1 or -1, so this flips the present state. Numbers and choices
        // move up by one and wrap from the maximum to the minimum, which keeps them inside their
        // range.
        if (o.kind == kOptionOnOff)
            r.value = o.on ? -1.0f : 1.0f;
        else if (o.kind == kOptionInteger || o.kind == kOptionInteger2 || o.kind == kOptionChoice)
            r.value = static_cast<float>(o.int_value == o.int_max ? o.int_min : o.int_value + 1);
    }
    s.frame_count = frames;
    s.frames.resize(static_cast<size_t>(frames) * 1024);
    // A frame is 1024 samples, and i / 1024 is an integer division, so the amplitude steps up per
    // frame: 0.5, 0.6 and 0.7 for three frames. Swapped or repeated frames would therefore not
    // compare equal.
    for (size_t i = 0; i < s.frames.size(); ++i)
        s.frames[i] = std::sin(0.0061f * static_cast<float>(i)) * (0.5f + 0.1f * static_cast<float>(i / 1024));
}

// The last-loaded-preset record names the file a sound came from, so it differs between copies.
void set_last_loaded(Preset_Image& s, const char* name)
{
    // The whole field is cleared before the copy because the records are compared byte for byte,
    // including whatever follows the end of the name.
    std::memset(s.options[kOptLastLoadedPreset].text, 0, sizeof s.options[kOptLastLoadedPreset].text);
    std::strncpy(s.options[kOptLastLoadedPreset].text, name, 200);
}

// Most tables are compared as bytes, so even a changed sign of zero or a rounded last bit counts
// as a difference. The folder and preset index are left out of the comparison.
void expect_same_sound(const Preset_Image& a, const Preset_Image& b)
{
    EXPECT_EQ(0, std::memcmp(a.knob, b.knob, sizeof a.knob)) << "knobs";
    // Compared one at a time so that a failure names the control.
    for (int c = 0; c < 56; ++c)
        EXPECT_EQ(a.control[c], b.control[c]) << "control " << c;
    EXPECT_EQ(0, std::memcmp(a.lfo_step, b.lfo_step, sizeof a.lfo_step)) << "steps";
    EXPECT_EQ(a.shown_lfo, b.shown_lfo);
    EXPECT_EQ(0, std::memcmp(a.lfo_send_destination, b.lfo_send_destination, sizeof a.lfo_send_destination));
    EXPECT_EQ(0, std::memcmp(a.seq_pattern_length, b.seq_pattern_length, sizeof a.seq_pattern_length));
    EXPECT_EQ(0, std::memcmp(a.seq_note, b.seq_note, sizeof a.seq_note));
    EXPECT_EQ(0, std::memcmp(a.seq_octave, b.seq_octave, sizeof a.seq_octave));
    EXPECT_EQ(0, std::memcmp(a.seq_flag, b.seq_flag, sizeof a.seq_flag));
    EXPECT_EQ(0, std::memcmp(a.seq_velocity, b.seq_velocity, sizeof a.seq_velocity));
    EXPECT_EQ(0, std::memcmp(a.sequence_key, b.sequence_key, sizeof a.sequence_key));
    EXPECT_EQ(0, std::memcmp(a.seq_key_pattern, b.seq_key_pattern, sizeof a.seq_key_pattern));
    EXPECT_EQ(0, std::memcmp(a.lfo_phase_shift, b.lfo_phase_shift, sizeof a.lfo_phase_shift));
    EXPECT_EQ(a.shown_envelope, b.shown_envelope);
    EXPECT_EQ(
        0, std::memcmp(a.envelope_send_destination, b.envelope_send_destination, sizeof a.envelope_send_destination));
    EXPECT_EQ(0, std::memcmp(a.param_controller, b.param_controller, sizeof a.param_controller)) << "learn";
    EXPECT_EQ(0, std::memcmp(a.param_channel, b.param_channel, sizeof a.param_channel));
    EXPECT_EQ(0, std::memcmp(a.param_range_low, b.param_range_low, sizeof a.param_range_low));
    EXPECT_EQ(0, std::memcmp(a.param_range_high, b.param_range_high, sizeof a.param_range_high));
    EXPECT_EQ(0, std::memcmp(a.lfo_fine_step, b.lfo_fine_step, sizeof a.lfo_fine_step)) << "curves";
    for (int k = 0; k < 512; ++k)
        EXPECT_EQ(0, std::memcmp(&a.options[k], &b.options[k], sizeof a.options[k])) << "option record " << k;
    EXPECT_EQ(a.frame_count, b.frame_count);
    EXPECT_EQ(a.frames, b.frames);
}

Preset_Image snapshot(Gyrex_FX_ZS2& e)
{
    // The image is filled on the heap because its tables are large. The engine is only read, so a
    // snapshot can be taken before and after a load and the two compared.
    auto image = std::make_unique<Preset_Image>();
    e.preset_store.Fill_Preset_Image(*image, true);
    return *image;
}

// --- version 16 ----------------------------------------------------------------------------------

class Presets : public ::testing::Test
{
protected:
    void SetUp() override { zendra_test::sandbox_home(); }
    // Where a test uses both engines, this one provides or saves the sound and b loads it. The
    // values found in b then cannot be leftovers from making the file.
    Engine a;
    Engine b;
};

TEST_F(Presets, EverythingSavedLoadsBackIdenticalInEitherByteOrder)
{
    auto rich = std::make_unique<Preset_Image>();
    rich_image(*a, *rich, 3);
    set_last_loaded(*rich, "rich"); // the loader names the sound after its file
    const fs::path rich_path = work_folder() / "rich.zdr";
    write_bytes(rich_path, fixture_file(*rich, 16));
    ASSERT_TRUE(a->preset_store.RV_Load_Preset_EXEC(rich_path.string().c_str(), false));
    expect_same_sound(*rich, snapshot(*a));
    EXPECT_STREQ(a->preset_store.current_preset_name, "rich");

    // The engine's own file has the layout's exact size and loads back into a second engine.
    ASSERT_TRUE(a->preset_store.RV_NEW_Save_Preset_This_File(rich_path.string().c_str(), false));
    const std::vector<uint8_t> saved = read_bytes(rich_path);
    // The fixed part is 50065 bytes up to the option records plus 512 x 268 bytes of records,
    // which gives 187281. Each of the three frames adds 1024 x 4 bytes.
    EXPECT_EQ(saved.size(), 187281u + 3u * 4096u);
    // Comparing with the tests' own writer catches an error that the engine's writer and reader
    // might share, which a round trip alone would hide.
    EXPECT_EQ(saved, fixture_file(*rich, 16));
    ASSERT_TRUE(b->preset_store.RV_Load_Preset_EXEC(rich_path.string().c_str(), false));
    expect_same_sound(*rich, snapshot(*b));

    // Written on a machine of the other byte order: every 4-byte value reversed, bytes as they are.
    const fs::path swapped = work_folder() / "rich swapped.zdr";
    // The {true} sets only the swap and leaves the other options at their defaults.
    write_bytes(swapped, fixture_file(*rich, 16, {true}));
    Engine c;
    ASSERT_TRUE(c->preset_store.RV_Load_Preset_EXEC(swapped.string().c_str(), false));
    // The expected image has to follow the new file name, since the load stores that name in an
    // option record and the comparison covers the record.
    set_last_loaded(*rich, "rich swapped");
    expect_same_sound(*rich, snapshot(*c));

    // No temporary file is left beside a saved preset.
    for (const auto& entry : fs::directory_iterator(work_folder()))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    // No processor pumps these engines, so the records they post stay queued until the test
    // removes them.
    a.discard_posts();
    b.discard_posts();
    c.discard_posts();
}

TEST_F(Presets, SizesWithAndWithoutBrowserIndices)
{
    const fs::path plain = work_folder() / "plain.zdr";
    const fs::path indexed = work_folder() / "indexed.zdr";
    ASSERT_TRUE(a->preset_store.RV_NEW_Save_Preset_This_File(plain.string().c_str(), false));
    // A number chosen by hand, so the last word of the indexed file can be told from a default.
    a->preset_store.preset_index = 5;
    ASSERT_TRUE(a->preset_store.RV_NEW_Save_Preset_This_File(indexed.string().c_str(), true));
    // One frame after the fixed part: 187281 + 4096. The indexed file is 8 bytes longer.
    EXPECT_EQ(fs::file_size(plain), 191377u);
    ASSERT_EQ(fs::file_size(indexed), 191385u);
    const std::vector<uint8_t> bytes = read_bytes(indexed);
    int32_t folder = 0, preset = 0;
    // The indices are the last two words, directly behind the frame, with the folder first.
    std::memcpy(&folder, bytes.data() + 191377, 4);
    std::memcpy(&preset, bytes.data() + 191381, 4);
    EXPECT_EQ(folder, a->preset_store.preset_folder_index);
    EXPECT_EQ(preset, 5);
    a.discard_posts();
}

TEST_F(Presets, OffOptionsAreMinusOneAndGlobalOptionsAreNeverStored)
{
    const fs::path path = work_folder() / "options.zdr";
    a->settings.options[kOptFilterSnapsHarmonics].on = false;
    ASSERT_TRUE(a->preset_store.RV_NEW_Save_Preset_This_File(path.string().c_str(), false));
    const std::vector<uint8_t> bytes = read_bytes(path);
    // Copies the record out instead of pointing into the buffer, because the table starts at the
    // odd offset 50065 and its records are not aligned. Record 1, for example, begins at 50065 +
    // 268 = 50333.
    auto record = [&](int k)
    {
        Preset_Option_Record r;
        std::memcpy(&r, bytes.data() + 50065 + static_cast<size_t>(k) * 268, 268);
        return r;
    };
    EXPECT_EQ(record(kOptFilterSnapsHarmonics).id, kOptFilterSnapsHarmonics);
    EXPECT_EQ(record(kOptFilterSnapsHarmonics).value, -1.0f);
    // Records are placed by option number, so an option that is not stored leaves an empty record
    // with id 0 at its place. The last two numbers lie beyond the option slots checked in the
    // damaged-file test.
    for (int k : {int{kOptShowTips}, int{kOptLoadDefaultPreset}, int{kOptDefaultPreset}, 300, 511})
        EXPECT_EQ(record(k).id, 0) << k;
    a.discard_posts();
}

TEST_F(Presets, SavingNeverLeavesAHalfFileAndReportsFailure)
{
    const fs::path existing = work_folder() / "keep.zdr";
    ASSERT_TRUE(a->preset_store.RV_NEW_Save_Preset_This_File(existing.string().c_str(), false));
    const std::vector<uint8_t> before = read_bytes(existing);
    // The parent folder does not exist. The save has to fail without creating it.
    EXPECT_FALSE(
        a->preset_store.RV_NEW_Save_Preset_This_File((work_folder() / "missing" / "x.zdr").string().c_str(), false));
    EXPECT_FALSE(fs::exists(work_folder() / "missing"));
    // A folder already occupies the target name, so the finished file cannot take its place.
    fs::create_directories(work_folder() / "a folder.zdr");
    EXPECT_FALSE(
        a->preset_store.RV_NEW_Save_Preset_This_File((work_folder() / "a folder.zdr").string().c_str(), false));
    EXPECT_TRUE(fs::is_directory(work_folder() / "a folder.zdr"));
    EXPECT_EQ(read_bytes(existing), before);

    // Without a frame buffer the one frame is silence.
    float* frames = a->tables.frame_buffer;
    // The buffer is taken away only for the duration of the save. The result is kept in a variable
    // and the pointer put back before ASSERT_TRUE, which would otherwise return from the test with
    // the engine still lacking its buffer.
    a->tables.frame_buffer = nullptr;
    const bool saved = a->preset_store.RV_NEW_Save_Preset_This_File(existing.string().c_str(), false);
    a->tables.frame_buffer = frames;
    ASSERT_TRUE(saved);
    const std::vector<uint8_t> silent = read_bytes(existing);
    ASSERT_EQ(silent.size(), 191377u);
    EXPECT_TRUE(std::all_of(silent.begin() + 187281, silent.end(), [](uint8_t v) { return v == 0; }));
    a.discard_posts();
}

TEST_F(Presets, TheShorterFactoryLayoutIsReadWithItsOwnTables)
{
    auto s = std::make_unique<Preset_Image>();
    rich_image(*a, *s, 2);
    set_last_loaded(*s, "factory layout");
    const fs::path path = work_folder() / "factory layout.zdr";
    const std::vector<uint8_t> bytes = fixture_file(*s, 16, {false, 108});
    // Two learn entries fewer in four tables of 4-byte values: 187281 - 2 x 4 x 4 = 187249.
    ASSERT_EQ(bytes.size(), 187249u + 2u * 4096u);
    write_bytes(path, bytes);
    ASSERT_TRUE(b->preset_store.RV_Load_Preset_EXEC(path.string().c_str(), false));
    for (int p = 0; p < 108; ++p)
        ASSERT_EQ(b->notes.param_controller[p], s->param_controller[p]) << p;
    // The file says nothing about the last two parameters, so they must end up unassigned, on
    // channel 0 and with the full range of 0 to 1.
    for (int p : {108, 109})
    {
        EXPECT_EQ(b->notes.param_controller[p], -1);
        EXPECT_EQ(b->notes.param_channel[p], 0);
        EXPECT_EQ(b->notes.param_range_low[p], 0.0f);
        EXPECT_EQ(b->notes.param_range_high[p], 1.0f);
    }
    Preset_Image loaded = snapshot(*b);
    // The curves and frames lie behind the shortened tables. They only come out right if the
    // reader moves its later offsets by the same 32 bytes.
    EXPECT_EQ(0, std::memcmp(loaded.lfo_fine_step, s->lfo_fine_step, sizeof s->lfo_fine_step));
    EXPECT_EQ(loaded.frames, s->frames);
    EXPECT_EQ(b->settings.options[kOptMaximumPolyphony].int_value,
              static_cast<int>(s->options[kOptMaximumPolyphony].value));
    a.discard_posts();
    b.discard_posts();
}

// --- older versions ----------------------------------------------------------------------------

class OlderPresets : public Presets
{
protected:
    // An old file from a sound whose values are chosen per test.
    void load(const Preset_Image& s, int version, bool withIndices = false, Fixture_Options o = {})
    {
        const fs::path path = work_folder() / ("v" + std::to_string(version) + ".zdr");
        // Asking the loader to read indices also writes them. A test can set o.indices by itself
        // to write them without asking.
        o.indices = o.indices || withIndices;
        write_bytes(path, fixture_file(s, version, o));
        // ASSERT_TRUE only leaves this helper when it fails. The calling test goes on with its own
        // checks.
        ASSERT_TRUE(b->preset_store.RV_Load_Preset_EXEC(path.string().c_str(), withIndices));
    }
    // The other engine's present sound serves as the starting point, so a test sets only the
    // values whose conversion it follows.
    std::unique_ptr<Preset_Image> base()
    {
        auto s = std::make_unique<Preset_Image>();
        a->preset_store.Fill_Preset_Image(*s, true);
        return s;
    }
};

TEST_F(OlderPresets, VersionOneConvertsScalesShapesRatesAndDestinations)
{
    auto s = base();
    s->knob[41] = 0.5f;                      // sustain: exp((v - 1) x 10)
    s->knob[38] = 0.5f;                      // attack: x 0.625, later the fourth root
    s->knob[60] = 0.15f;                     // tube: 2 x (v - 0.1)
    // The centre of step 4, counted from 0, out of 18.
    s->control[10] = 4.5f / 18.0f;           // the old fifth shape moves and gains a quarter phase
    s->control[15] = 0.5f;                   // rate: two re-scalings
    s->envelope_send_destination[0][0] = 19; // the amplifier in the oldest numbering
    s->lfo_send_destination[1][2] = 1;
    s->seq_pattern_length[2][0] = 7;
    s->seq_note[2][0][3] = 5;
    s->seq_velocity[2][0][3] = 99;
    s->knob[15] = 0.9f;
    load(*s, 1);

    // (0.5 - 1) x 10 = -5, so the sustain ends at about 0.0067.
    EXPECT_FLOAT_EQ(b->host_mirror.knob_value[41], std::exp(-5.0f));
    // 0.5 x 0.625 = 0.3125, whose fourth root is about 0.748. The two steps do not commute:
    // scaling after the root would give a different value.
    EXPECT_FLOAT_EQ(b->host_mirror.knob_value[38], std::sqrt(std::sqrt(0.5f * 0.625f)));
    EXPECT_FLOAT_EQ(b->host_mirror.knob_value[60], 0.1f);
    // The shape and the rate are choices: the load leaves them on the host's item for the
    // converted step (shape 2 of 18, rate step 26 of 44).
    EXPECT_FLOAT_EQ(b->host_mirror.control_value[10], 2.0f / 17.0f);
    EXPECT_FLOAT_EQ(b->preset_store.lfo_phase_shift[0], 0.25f);
    // A file stores the centre of a step, (step + 0.5) / 44, but the host's items run from 0 to 1
    // inclusive and are step / 43. The two forms are close enough to be confused, so the divisor
    // matters.
    EXPECT_FLOAT_EQ(b->host_mirror.control_value[15], 26.0f / 43.0f);
    // Converted once to today's numbers, not twice: the amplifier route survives.
    EXPECT_EQ(b->tables.envelope_send_destination[0][0], 73);
    EXPECT_EQ(b->tables.lfo_send_destination[1][2], 22);
    // Version 1 holds a single pattern per LFO, so its length, notes and velocities must arrive in
    // slot 0.
    EXPECT_EQ(b->tables.seq_pattern_length[2][0], 7);
    EXPECT_EQ(b->tables.seq_note[2][0][3], 5);
    EXPECT_EQ(b->tables.seq_velocity[2][0][3], 99);
    // The layout carries no keys and no key map, so each key has to lead to pattern 0, the only
    // one the file filled.
    EXPECT_EQ(b->modulation.sequence_key[2], 0);
    EXPECT_EQ(b->preset_store.seq_key_pattern[2][50], 0);
    EXPECT_EQ(b->host_mirror.control_value[26], 1.0f); // tube on, since its level is above 0
    EXPECT_EQ(b->host_mirror.control_value[36], 1.0f);
    EXPECT_EQ(b->host_mirror.control_value[40], 1.0f);
    // No learn tables in version 1: the reset's values stay.
    EXPECT_EQ(b->notes.param_controller[3], -1);
    b.discard_posts();
}

TEST_F(OlderPresets, VersionThreeKeepsItsLearnTablesAndSkipsTheSecondRenumbering)
{
    auto s = base();
    s->envelope_send_destination[1][0] = 22; // OSC 1 coarse... in version 3 numbering: 80
    s->envelope_send_destination[0][0] = 19;
    s->lfo_send_destination[0][0] = 30; // outside the old table: kept as it stands
    s->param_controller[7] = 64;
    // The same input as in the version 1 test, but here only the fourth root applies and the 0.625
    // factor does not. The result is about 0.841 instead of 0.748.
    s->knob[38] = 0.5f;
    load(*s, 3);
    EXPECT_EQ(b->tables.envelope_send_destination[1][0], 80);
    EXPECT_EQ(b->tables.envelope_send_destination[0][0], 73);
    EXPECT_EQ(b->tables.lfo_send_destination[0][0], 30);
    EXPECT_EQ(b->notes.param_controller[7], 64);
    EXPECT_FLOAT_EQ(b->host_mirror.knob_value[38], std::sqrt(std::sqrt(0.5f)));
    b.discard_posts();
}

TEST_F(OlderPresets, VersionTenRenumbersDestinationsAndKeepsDefaultOptions)
{
    auto s = base();
    s->envelope_send_destination[0][0] = 20;
    s->envelope_send_destination[0][1] = 2;
    s->lfo_send_destination[4][0] = 35; // a MIDI routing that no longer exists
    s->lfo_send_destination[4][1] = 60; // beyond the old numbers
    s->lfo_send_destination[4][2] = 29;
    s->knob[38] = 0.5f;    // no scale change after version 9
    s->control[26] = 0.0f; // nor the tube switch
    s->knob[60] = 0.7f;
    // Set away from the default first. Version 10 has no option records, so finding 8 afterwards
    // shows that the load reset the option and did not merely leave it alone.
    b->settings.options[kOptMaximumPolyphony].int_value = 3;
    load(*s, 10);
    EXPECT_EQ(b->tables.envelope_send_destination[0][0], 73);
    EXPECT_EQ(b->tables.envelope_send_destination[0][1], 22);
    EXPECT_EQ(b->tables.lfo_send_destination[4][0], 0);
    // Both 35 and 60 have no counterpart in the present numbering and become 0, while the
    // neighbouring 29 in the same row is still translated to 88.
    EXPECT_EQ(b->tables.lfo_send_destination[4][1], 0);
    EXPECT_EQ(b->tables.lfo_send_destination[4][2], 88);
    EXPECT_FLOAT_EQ(b->host_mirror.knob_value[38], 0.5f);
    EXPECT_EQ(b->host_mirror.control_value[26], 0.0f);
    EXPECT_EQ(b->settings.options[kOptMaximumPolyphony].int_value, 8); // the default, not what it held
    b.discard_posts();
}

TEST_F(OlderPresets, VersionThirteenNeedsNoConversionAndCarriesNoIndices)
{
    auto s = base();
    // The version 10 test turns the same 20 into 73, so this value shows whether the renumbering
    // was wrongly applied.
    s->envelope_send_destination[0][0] = 20; // taken as today's number
    s->options[kOptMaximumPolyphony].value = 4.0f;
    s->folder_index = 1;
    s->preset_index = 0;
    // Neither the file's index, 0, nor a valid list position, so the check below can tell an
    // untouched index from one that was read.
    b->preset_store.preset_index = -2;
    load(*s, 13, true, {false, 110, true});
    EXPECT_EQ(b->tables.envelope_send_destination[0][0], 20);
    EXPECT_EQ(b->settings.options[kOptMaximumPolyphony].int_value, 4);
    EXPECT_EQ(b->preset_store.preset_index, -2); // the index bytes after the frames are not read
    b.discard_posts();
}

TEST_F(OlderPresets, VersionFifteenReadsItsIndicesAndNamesThePresetFromTheList)
{
    auto s = base();
    s->folder_index = 0;
    s->preset_index = 0;
    // Differs from the 0 in the file, so the index found after the load must have been read from
    // it.
    b->preset_store.preset_index = -2;
    load(*s, 15, true);
    EXPECT_EQ(b->preset_store.preset_folder_index, 0);
    EXPECT_EQ(b->preset_store.preset_index, 0);
    ASSERT_GT(b->preset_store.preset_count, 0);
    // The file is called v15.zdr, so a name taken from the file would be "v15". With valid indices
    // the name comes from the list entry instead.
    EXPECT_STREQ(b->preset_store.current_preset_name, b->preset_store.preset_names[0]);
    b.discard_posts();
}

TEST_F(OlderPresets, OldRatesMoveToTheFortyFourStepScale)
{
    auto s = base();
    s->control[16] = 0.5f;
    load(*s, 5);
    EXPECT_FLOAT_EQ(b->host_mirror.control_value[16], 26.0f / 43.0f); // the host's item for step 26
    s->control[16] = 0.5f;
    // The same 0.5 leads to another step than in version 5: here it is read on 44 steps, 0.5 x 44
    // = 22, and only the shift by 11 follows.
    load(*s, 6);
    EXPECT_FLOAT_EQ(b->host_mirror.control_value[16], 33.0f / 43.0f); // step 22 moves to (22 + 11) mod 44
    b.discard_posts();
}

// --- damaged input -----------------------------------------------------------------------------

TEST_F(Presets, DamagedFilesNeverCrashAndLeaveNoValueOutOfRange)
{
    auto good = std::make_unique<Preset_Image>();
    a->preset_store.Fill_Preset_Image(*good, true);
    // Written with indices and one frame, 191385 bytes, so the last 8 bytes are available to the
    // folder case.
    const std::vector<uint8_t> valid = fixture_file(*good, 16, {false, 110, true});

    // Takes its bytes by value, so each case changes a private copy and valid stays intact for the
    // next one.
    auto poke_i32 = [](std::vector<uint8_t> bytes, size_t at, int32_t v)
    {
        std::memcpy(bytes.data() + at, &v, 4);
        return bytes;
    };
    auto poke_f32 = [](std::vector<uint8_t> bytes, size_t at, float v)
    {
        std::memcpy(bytes.data() + at, &v, 4);
        return bytes;
    };
    // Keeps the first n bytes. The callers cut inside a section as well as exactly on its border,
    // since a section that is missing entirely has to be noticed too.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(n)); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> bad_bytes = valid;
    // The offsets are the first pattern length, step 5 of the first note table and step 7 of the
    // first velocity table. The velocities start three step tables after the notes: 1565 + 3 x
    // 10320 = 32525. As a signed byte, 0xFF is -1.
    for (size_t at : {920u, 1565u + 5u, 32525u + 7u})
        bad_bytes[at] = 0xFF; // length 255, silent note, velocity 255

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // True when the load must return false and leave the sound and its name as they were.
        // False means that the file loads and the damaged value is brought into range.
        bool refused;
    };
    // A wrong version or missing data refuses the file, while a single bad value does not. The
    // frame count shows both sides: a billion frames cannot be present in the file and is refused,
    // but -7 is read as one frame. In the option rows, 4 is added to the record's start to skip
    // the id and reach the value.
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"four zero bytes", std::vector<uint8_t>(4, 0), true},
        {"version 0", poke_i32(valid, 0, 0), true},
        {"negative version", poke_i32(valid, 0, -16), true},
        {"version word 2001", poke_i32(valid, 0, 2001), true},
        {"cut in the header", cut(7), true},
        {"cut in the knobs", cut(108), true},
        {"cut in the sequencer", cut(30000), true},
        {"cut before the options", cut(50065), true},
        {"cut before the frames", cut(187281), true},
        {"cut in the frame", cut(187281 + 2000), true},
        {"huge frame count", poke_i32(valid, 4, 1000000000), true},
        {"negative frame count", poke_i32(valid, 4, -7), false},
        {"not-a-number knob", poke_f32(valid, 8 + 4 * 75, nan), false},
        {"knob far out of range", poke_f32(valid, 8 + 4 * 10, 1e30f), false},
        {"not-a-number control", poke_f32(valid, 312 + 4 * 10, nan), false},
        {"negative selector", poke_f32(valid, 312 + 4 * 12, -3.0f), false},
        {"shown LFO 99", poke_i32(valid, 856, 99), false},
        {"destination 500", poke_i32(valid, 860, 500), false},
        {"destination -7", poke_i32(valid, 45469, -7), false},
        {"byte tables at their top", bad_bytes, false},
        {"key 5000", poke_i32(valid, 42845, 5000), false},
        {"key map -1", poke_i32(valid, 42865 + 4 * 17, -1), false},
        {"shown envelope -3", poke_i32(valid, 45465, -3), false},
        {"controller 999", poke_i32(valid, 45505 + 4 * 4, 999), false},
        {"channel 77", poke_i32(valid, 45945, 77), false},
        {"learn range NaN", poke_f32(valid, 46385, nan), false},
        {"polyphony 0", poke_f32(valid, 50065 + 28 * 268 + 4, 0.0f), false},
        {"polyphony NaN", poke_f32(valid, 50065 + 28 * 268 + 4, nan), false},
        {"unison 1e10", poke_f32(valid, 50065 + 209 * 268 + 4, 1e10f), false},
        {"frame sample NaN", poke_f32(valid, 187281 + 40, nan), false},
        {"folder index 1000", poke_i32(valid, valid.size() - 8, 1000), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so a value corrected in one case cannot hide or cause a
        // failure in the next.
        Engine e;
        const fs::path path = work_folder() / "damaged.zdr";
        write_bytes(path, c.bytes);
        const Preset_Image before = snapshot(*e);
        // Taken as a string of its own, because the engine's name may be overwritten in place by
        // the load.
        const std::string name_before = e->preset_store.current_preset_name;
        const bool loaded = e->preset_store.RV_Load_Preset_EXEC(path.string().c_str(), true);
        EXPECT_EQ(loaded, !c.refused);
        const Preset_Image after = snapshot(*e);
        if (c.refused)
        {
            expect_same_sound(before, after);
            EXPECT_EQ(name_before, e->preset_store.current_preset_name);
        }
        // The ranges are checked for refused files too. Not-a-number fails both comparisons, so
        // this also proves that none is left in the knobs.
        for (float v : after.knob)
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        for (float v : after.control)
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        for (int k = 0; k < 5; ++k)
        {
            for (int d : after.lfo_send_destination[k])
                ASSERT_TRUE(d >= 0 && d <= 90);
            ASSERT_TRUE(after.sequence_key[k] >= 0 && after.sequence_key[k] <= 128);
            for (int q = 0; q < 129; ++q)
            {
                ASSERT_TRUE(after.seq_key_pattern[k][q] >= 0 && after.seq_key_pattern[k][q] <= 128);
                ASSERT_LE(after.seq_pattern_length[k][q], 16);
                for (uint8_t v : after.seq_velocity[k][q])
                    ASSERT_LE(v, 127);
            }
        }
        for (auto& row : after.envelope_send_destination)
            for (int d : row)
                ASSERT_TRUE(d >= 0 && d <= 90);
        ASSERT_TRUE(after.shown_lfo >= 0 && after.shown_lfo <= 4);
        ASSERT_TRUE(after.shown_envelope >= 0 && after.shown_envelope <= 2);
        for (int p = 0; p < 110; ++p)
        {
            // -1 stands for unassigned, so the lowest allowed value is one below the first
            // controller.
            ASSERT_TRUE(after.param_controller[p] >= -1 && after.param_controller[p] <= 129);
            ASSERT_TRUE(after.param_channel[p] >= 0 && after.param_channel[p] <= 15);
            ASSERT_TRUE(after.param_range_low[p] >= 0.0f && after.param_range_low[p] <= 1.0f);
        }
        for (int slot = 0; slot < 243; ++slot)
        {
            const Option_type& o = e->settings.options[slot];
            // Restricted to numeric options in use with scope 1. The global options are not stored
            // in a preset, and the other kinds are not held to int_min and int_max.
            if (o.in_use && o.scope == 1 && (o.kind == kOptionInteger || o.kind == kOptionInteger2))
                ASSERT_TRUE(o.int_value >= o.int_min && o.int_value <= o.int_max) << o.name;
        }
        ASSERT_TRUE(e->tables.frame_count >= 1 && e->tables.frame_count <= e->tables.frame_capacity);
        for (float v : after.frames)
            ASSERT_TRUE(std::isfinite(v));
        ASSERT_TRUE(e->preset_store.preset_folder_index >= -1 && e->preset_store.preset_folder_index < 64);
        e.discard_posts();
    }
}

TEST_F(Presets, NotANumberBecomesTheDefaultAndACountBelowOneReadsOneFrame)
{
    auto s = std::make_unique<Preset_Image>();
    a->preset_store.Fill_Preset_Image(*s, true);
    s->knob[75] = std::numeric_limits<float>::quiet_NaN();
    s->control[25] = std::numeric_limits<float>::quiet_NaN();
    // 0.999 x 18 is about 17.98, so the control falls in step 17, the last one, and settles on its
    // centre, 17.5 / 18.
    s->control[12] = 0.999f;
    // Below the option's range. It has to come out as 2 and not as the default of 8, so a finite
    // value is limited while not-a-number is replaced.
    s->options[kOptMaximumPolyphony].value = 0.0f;
    const fs::path path = work_folder() / "settle.zdr";
    // The header says 0 frames although one follows. The last field of the braces sets only that
    // count.
    write_bytes(path, fixture_file(*s, 16, {false, 110, false, 0}));
    ASSERT_TRUE(b->preset_store.RV_Load_Preset_EXEC(path.string().c_str(), false));
    EXPECT_EQ(b->host_mirror.knob_value[75], b->tables.knob_default[75]);
    EXPECT_EQ(b->host_mirror.control_value[25], b->tables.control_default[25]);
    EXPECT_FLOAT_EQ(b->host_mirror.control_value[12], 17.5f / 18.0f);
    EXPECT_EQ(b->settings.options[kOptMaximumPolyphony].int_value, 2);
    EXPECT_EQ(b->tables.frame_count, 1);
    EXPECT_STREQ(b->settings.options[kOptLastLoadedPreset].labels[1], "settle");
    b.discard_posts();
}

TEST_F(Presets, AMissingFileChangesNothingButTheRefresh)
{
    const Preset_Image before = snapshot(*a);
    const std::string name = a->preset_store.current_preset_name;
    // Empties the queue so that the record found below can only come from the failed load.
    a.discard_posts();
    EXPECT_FALSE(a->preset_store.RV_Load_Preset_EXEC((work_folder() / "nothing here.zdr").string().c_str(), false));
    expect_same_sound(before, snapshot(*a));
    EXPECT_EQ(name, a->preset_store.current_preset_name);
    std::vector<COMMAND_POST*> posts = a.drain();
    EXPECT_TRUE(std::any_of(posts.begin(), posts.end(), [](COMMAND_POST* p) { return p->code == cmd::PresetLoaded; }));
    // Draining hands the records to the test, so it has to delete them.
    delete_all_command_posts(posts);
}

TEST_F(Presets, FastInitRestoresTheAmplifierRouteAndOneFrame)
{
    // The route is moved off its default first, since a fresh engine would pass the check without
    // any reset taking place.
    a->tables.envelope_send_destination[0][0] = 5;
    a->tables.lfo_send_destination[2][1] = 9;
    a->tables.frame_count = 1;
    // Play state a sound leaves behind: the last moved parameter, a running sequencer, a drawn
    // chaos history, a zoomed envelope page, a recorder mid-gesture.
    a->host_mirror.my_setParameter_from_HOST(89, 0.3f);
    a->modulation.seq_position[3] = 777;
    a->modulation.seq_current_note[3] = 64;
    a->modulation.seq_pending_on[1] = 60;
    a->modulation.chaos_generator[7][2].history[5] = -0.9f;
    a->voice_engine.env_zoom[1] = 40.0f;
    a->voice_engine.env_zoom_smoothed = 2.0f;
    a->block_state.recorder_countdown = 16000;
    a->block_state.recorder_previous_index = 89;
    a->block_state.recorder_gesture_number = 4;
    a->block_state.host_tempo = 93.0;
    a->block_state.time_signature_ratio = 0.75;
    // One call has to bring back the sound and the play state held by the tables, host mirror,
    // modulation, voice engine and block state. A new field that a sound can leave changed belongs
    // both in the set-up above and in the checks below.
    a->preset_store.Fast_Init();
    EXPECT_EQ(a->tables.envelope_send_destination[0][0], 73);
    EXPECT_EQ(a->tables.lfo_send_destination[0][0], 26);
    EXPECT_EQ(a->tables.lfo_send_destination[2][1], 0);
    EXPECT_EQ(a->tables.frame_count, 1);
    // The oscillator has to point at the start of the frame buffer. A pointer kept from a later
    // frame would lie outside the single frame now in use.
    EXPECT_EQ(a->voice_engine.voices[4].osc1().frames, a->tables.frame_buffer);

    EXPECT_EQ(a->host_mirror.last_host_index, -1) << "the knob recorder points at nothing after a load";
    EXPECT_EQ(a->host_mirror.last_host_value, 0.0f);
    EXPECT_EQ(a->modulation.seq_position[3], 0);
    EXPECT_EQ(a->modulation.seq_current_note[3], -1);
    EXPECT_EQ(a->modulation.seq_pending_on[1], -1);
    EXPECT_EQ(a->modulation.chaos_generator[7][2].history[5], 0.5f);
    EXPECT_EQ(a->modulation.lfo_trace_period[2], 10000.0);
    EXPECT_EQ(a->voice_engine.env_zoom[1], 13.6f);
    EXPECT_EQ(a->voice_engine.env_zoom_smoothed, 13.6f);
    EXPECT_EQ(a->block_state.recorder_countdown, 2000);
    EXPECT_EQ(a->block_state.recorder_previous_index, -1);
    EXPECT_EQ(a->block_state.recorder_gesture_number, 0);
    EXPECT_EQ(a->block_state.recorder_work_int, 1900);
    EXPECT_EQ(a->block_state.recorder_work_flag, 1);
    EXPECT_EQ(a->block_state.recorder_work_level, 0.01f);
    EXPECT_EQ(a->block_state.host_tempo, 120.0);
    EXPECT_EQ(a->block_state.time_signature_ratio, 1.0);
    EXPECT_EQ(a->notes.note_stack[0], 200);
}

TEST_F(Presets, AfterALoadNoClearIsPendingAndTheSoundIsUnmodified)
{
    a->chain.clear_reverb_request = a->chain.clear_delay_request = a->chain.clear_multi_effect_request = true;
    a->preset_store.preset_modified = 1;
    // Lowered beforehand, so the 1 expected below must have been set by this call.
    a->preset_store.preset_modified_changed = 0;
    a->preset_store.Init_Some_After_Load();
    EXPECT_FALSE(a->chain.clear_reverb_request || a->chain.clear_delay_request || a->chain.clear_multi_effect_request);
    EXPECT_EQ(a->preset_store.preset_modified, 0);
    EXPECT_EQ(a->preset_store.preset_modified_changed, 1) << "the editor is told once";
}

TEST_F(Presets, ARestoredStateIsAnnouncedFromHost)
{
    a.discard_posts();
    // The index -2 belongs to no list entry. The announcement must pass it on unchanged and carry
    // the text "From Host" in place of a preset name.
    a->preset_store.preset_index = -2;
    a->preset_store.Init_Some_After_Load();
    std::vector<COMMAND_POST*> posts = a.drain();
    auto it = std::find_if(posts.begin(), posts.end(), [](COMMAND_POST* p) { return p->code == cmd::PresetLoaded; });
    ASSERT_NE(it, posts.end());
    EXPECT_EQ((*it)->i1, -2);
    EXPECT_STREQ((*it)->text, "From Host");
    delete_all_command_posts(posts);
}

// --- deferred load -----------------------------------------------------------------------------

TEST_F(Presets, DeferredLoadFadesForFiveMillisecondsThenLoadsTheLastRequest)
{
    auto first = std::make_unique<Preset_Image>();
    a->preset_store.Fill_Preset_Image(*first, true);
    first->knob[75] = 0.2f;
    // A copy of the first sound with one knob changed, so that knob alone shows which of the two
    // files was loaded.
    auto second = std::make_unique<Preset_Image>(*first);
    second->knob[75] = 0.7f;
    const fs::path one = work_folder() / "one.zdr";
    const fs::path two = work_folder() / "two.zdr";
    write_bytes(one, fixture_file(*first, 16));
    write_bytes(two, fixture_file(*second, 16));

    a->preset_store.Request_Deferred_Preset_Load(one.string().c_str(), false);
    ASSERT_TRUE(a->preset_store.pending_load);
    float left[128], right[128];
    float* out[2] = {left, right};
    auto chunk = [&]
    {
        // Constant input of 1 and -1 makes the output equal to the fade's gain, so its level and
        // shape can be read directly from the buffers. The buffers must be refilled each time
        // because the chunk works in place.
        std::fill(left, left + 128, 1.0f);
        std::fill(right, right + 128, -1.0f);
        a->preset_store.Deferred_Load_Chunk(out, 0, 128);
    };
    chunk();
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_LT(left[127], left[0]);
    EXPECT_GT(a->preset_store.load_fade_level, 0.0f);
    // A second request keeps the running fade and only changes what it leads to.
    const float level = a->preset_store.load_fade_level;
    a->preset_store.Request_Deferred_Preset_Load(two.string().c_str(), false);
    EXPECT_EQ(a->preset_store.load_fade_level, level);
    chunk();
    // 5 ms at 44,100 Hz is 220.5 samples: the second chunk ends in silence and the file is read.
    EXPECT_EQ(left[127], 0.0f);
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
        ASSERT_LE(std::abs(left[i]), 1.0f);
        if (i > 0) ASSERT_LE(left[i], left[i - 1]);
    }
    // The read happens on the file thread after the fade has ended. Without the wait the next
    // chunk could come before the answer, and the load would still be pending.
    zendra_test::wait_for_file_thread(*a);
    chunk(); // silent; the load follows it
    EXPECT_FALSE(a->preset_store.pending_load);
    EXPECT_FLOAT_EQ(a->host_mirror.knob_value[75], 0.7f);
    EXPECT_STREQ(a->preset_store.current_preset_name, "two");
    EXPECT_TRUE(fs::exists(two));

    // With the flag set (a host image) the file goes after its load.
    a->preset_store.Request_Deferred_Preset_Load(one.string().c_str(), true);
    // Two chunks again, 256 samples, because the new request starts a fade of its own from full
    // level.
    chunk();
    chunk();
    zendra_test::wait_for_file_thread(*a);
    chunk();
    EXPECT_FALSE(a->preset_store.pending_load);
    EXPECT_FLOAT_EQ(a->host_mirror.knob_value[75], 0.2f);
    EXPECT_FALSE(fs::exists(one));
    a.discard_posts();
}

TEST_F(Presets, ADeferredLoadReadsAFileReplacedByAnOlderVersionAtOnce)
{
    auto s = std::make_unique<Preset_Image>();
    a->preset_store.Fill_Preset_Image(*s, true);
    // A telling value: read as version 16 it stays 20, read as version 12 it is renumbered to 73.
    s->envelope_send_destination[0][0] = 20;
    const fs::path path = work_folder() / "replaced.zdr";
    write_bytes(path, fixture_file(*s, 16));
    a->preset_store.Request_Deferred_Preset_Load(path.string().c_str(), true);
    write_bytes(path, fixture_file(*s, 12)); // replaced before the fade ends
    float left[256] = {}, right[256] = {};
    float* out[2] = {left, right};
    // 256 samples cover the whole fade of 220.5 in one chunk, so the read is asked for here, after
    // the file was replaced. A version noted at the time of the request would be out of date.
    a->preset_store.Deferred_Load_Chunk(out, 0, 256);
    zendra_test::wait_for_file_thread(*a);
    a->preset_store.Deferred_Load_Chunk(out, 0, 256);
    EXPECT_FALSE(a->preset_store.pending_load);
    EXPECT_EQ(a->tables.envelope_send_destination[0][0], 73); // read as version 12
    EXPECT_FALSE(fs::exists(path));
    a.discard_posts();
}
TEST(DeferredPresetLoad, TheChunkAfterTheFadeLoadsThePresetWhileNotesPlay)
{
    zendra_test::sandbox_home();
    zendra_test::ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    h.make_playable();
    auto next = std::make_unique<Preset_Image>();
    e.preset_store.Fill_Preset_Image(*next, true);
    next->knob[58] = 0.42f; // cutoff
    const fs::path path = work_folder() / "next sound.zdr";
    write_bytes(path, fixture_file(*next, 16));

    h.note_on(60, 100);
    h.run(512);
    e.preset_store.Request_Deferred_Preset_Load(path.string().c_str(), false);
    h.run(128); // the fade: 128 of 220.5 samples
    EXPECT_TRUE(e.preset_store.pending_load);
    // 220.5 - 128 leaves 92.5 samples of fade for this chunk, hence silence from sample 93.
    h.run(128); // silent at sample 93 of this chunk; the file is read, then loaded
    zendra_test::wait_for_file_thread(e);
    h.run(128);
    EXPECT_FALSE(e.preset_store.pending_load);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 0.42f);
    EXPECT_STREQ(e.preset_store.current_preset_name, "next sound");
    // The note was never released, so it is the load that must have stopped the voices. One left
    // running would go on with state from the previous sound.
    for (const Voice& v : e.voice_engine.voices)
        EXPECT_FALSE(v.active);
    // The host parameters were pushed: the next block's synchronisation keeps the new value.
    h.run(512);
    // Host parameter 89 belongs to knob 58. If the load changed only the mirror, the next block
    // would copy the host's old value back over it, so both sides are checked after a further
    // block.
    EXPECT_FLOAT_EQ(h.processor().getParameters()[89]->getValue(), 0.42f);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 0.42f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(h.buffer().getSample(c, i)));
}
} // namespace
