// Files from outside that once crashed a reader or made the sound run away, kept as small cases
// made here: each shows one fault the readers' fuzzing found (fuzz/README.md) and its mend.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/block_entry.h"
#include "engine/data_folder/archive_install.h"
#include "engine/data_location.h"
#include "engine/frames_analysis/progress_report.h"
#include "engine/frames_analysis/sound_file_reader.h"
#include "engine/frames_analysis/sound_to_frames.h"
#include "formats/bounded_text.h"
#include "formats/format_sizes.h"
#include "formats/movie_file.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"
#include "formats/preset_image.h"
#include "resources/factory_presets.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
juce::File fresh_folder(const char* name)
{
    const juce::File folder = juce::File(zendra_test::sandbox_home()).getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

struct Progress_Range final : Progress_Report
{
    double lowest = 0.0, highest = 0.0;
    void report_status(const char*) override {}
    void report_progress(double value) override
    {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
};

// Replaces every occurrence of `from` in `bytes` by `to` (same length).
void patch_all(juce::MemoryBlock& bytes, const char* from, const char* to)
{
    auto* p = static_cast<char*>(bytes.getData());
    const size_t n = std::strlen(from);
    for (size_t i = 0; i + n <= bytes.getSize(); ++i)
        if (std::memcmp(p + i, from, n) == 0) std::memcpy(p + i, to, n);
}
} // namespace

// An entry name that is not valid UTF-8 sent the framework's containment check, which recurses
// once per parent folder, into a recursion that overflowed the stack (the fuzzer's finding, under
// AddressSanitizer); a name of thousands of folders deepens it the same way. Both are refused
// before any path is made of them; the other entries are installed.
TEST(HostileFiles, ArchiveEntryNamesThatAreNotUtf8OrThousandsOfFoldersDeepAreRefused)
{
    const juce::File root = fresh_folder("hostile_archive");
    juce::ZipFile::Builder builder;
    auto add = [&builder](const juce::String& name, const char* text)
    {
        builder.addEntry(new juce::MemoryInputStream(text, std::strlen(text), true), 9, name,
                         juce::Time(2026, 0, 1, 0, 0));
    };
    add("ZendraSynth Arvend Data/readme.txt", "kept");
    add("ZendraSynth Arvend Data/Presets/Pads/notes@@@@.txt", "not UTF-8");
    add(juce::String::repeatedString("a/", 3000) + "deep.txt", "too deep");
    juce::MemoryOutputStream out;
    ASSERT_TRUE(builder.writeToStream(out, nullptr));
    juce::MemoryBlock bytes = out.getMemoryBlock();
    patch_all(bytes, "@@@@", "\xcc\xcc\xcc\xcc");
    const juce::File zip = root.getChildFile("Dropped.zip");
    ASSERT_TRUE(zip.replaceWithData(bytes.getData(), bytes.getSize()));

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "dropped archive" : "first-start extraction");
        const juce::File base = root.getChildFile(pass == 0 ? "installed" : "extracted");
        base.createDirectory();
        const int written =
            pass == 0 ? install_archive_keeping_files(zip, base, nullptr) : extract_data_archive(zip, base);
        EXPECT_EQ(written, 1);
        EXPECT_EQ(base.getChildFile("ZendraSynth Arvend Data/readme.txt").loadFileAsString(), "kept");
        EXPECT_FALSE(base.getChildFile("ZendraSynth Arvend Data/Presets").exists());
        EXPECT_FALSE(base.getChildFile("a").exists());
    }
    const juce::File base = root.getChildFile("installed");
    EXPECT_FALSE(archive_entry_inside(base, juce::String::fromUTF8("ZendraSynth Arvend Data/notes\xcc\xcc.txt")));
    EXPECT_FALSE(archive_entry_inside(base, juce::String::repeatedString("a/", 3000) + "deep.txt"));
    EXPECT_FALSE(archive_entry_inside(base, "../outside.txt"));
    EXPECT_FALSE(archive_entry_inside(base, "/tmp/absolute.txt"));
    EXPECT_FALSE(archive_entry_inside(base, ""));
    EXPECT_TRUE(archive_entry_inside(base, juce::String::repeatedString("a/", 100) + "fine.txt"));
    EXPECT_TRUE(archive_entry_inside(base, juce::CharPointer_UTF8("Presets/Caf\xc3\xa9/Pad.zdr")));
}

// A floating-point WAV may hold any value: one of 3e38 overflowed the frame cut to infinity and an
// undefined conversion. Samples are read within -1..1 (not a number: 0) and the frames come out
// finite.
TEST(HostileFiles, FloatSoundFilesAreReadWithinFullScale)
{
    const juce::File file = fresh_folder("hostile_sound").getChildFile("Loud_A2.wav");
    const float values[] = {3.0e38f, -1.0e30f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f, -0.25f};
    constexpr int kLength = 6000;
    {
        juce::AudioBuffer<float> sound(1, kLength);
        for (int i = 0; i < kLength; ++i)
            sound.setSample(0, i, values[i % 6]);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 32, {}, 0));
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(sound, 0, kLength));
    }
    Sound_File_Read read;
    ASSERT_EQ(CP_Load_Wave_File(file.getFullPathName().toRawUTF8(), read), Sound_Read_Result::read);
    ASSERT_EQ(read.length, kLength);
    const float expected[] = {1.0f, -1.0f, 1.0f, 0.0f, 0.5f, -0.25f};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read.samples[i], expected[i % 6]) << "sample " << i;

    Sound_To_Frames work;
    work.input_samples = read.samples;
    work.input_length = read.length;
    work.input_channels = 1;
    work.input_rate = read.rate;
    work.root_known = 1;
    work.root_note = 45;
    Progress_Range progress;
    work.Create_Frame_From_Sound(progress);
    ASSERT_GT(work.frame_count, 0);
    ASSERT_NE(work.frames, nullptr);
    for (long i = 0; i < static_cast<long>(work.frame_count) * Sound_To_Frames::kFrameSize; ++i)
        ASSERT_TRUE(std::isfinite(work.frames[i])) << i;
}

// The root-note search cuts the first samples into eight windows and, when their count is not a
// multiple of 8, a short ninth: its progress read 1.125.
TEST(HostileFiles, RootNoteSearchProgressNeverPassesOne)
{
    for (long length : {1001L, 4099L, 80000L})
    {
        std::vector<float> sound(static_cast<size_t>(length));
        for (long i = 0; i < length; ++i)
            sound[static_cast<size_t>(i)] = 0.7f * std::sin(0.031f * static_cast<float>(i));
        Sound_To_Frames work;
        work.input_samples = new float[sound.size()];
        std::copy(sound.begin(), sound.end(), work.input_samples);
        work.input_length = length;
        work.input_channels = 1;
        work.input_rate = 44100;
        ASSERT_TRUE(work.Make_Mono());
        Progress_Range progress;
        work.Detect_Pitch(progress);
        EXPECT_GE(progress.lowest, 0.0) << length;
        EXPECT_LE(progress.highest, 1.0) << length;
        EXPECT_GE(progress.highest, 0.875) << length;
    }
}

// A preset's or a movie's frames are played as they are stored: samples of 1e30 made the output
// 4.6e26. They are bounded to -4..4 (not a number: 0) on reading, and a preset full of them
// plays a bounded sound; samples within that range are kept exactly.
TEST(HostileFiles, FrameSamplesBeyondFullScaleAreBoundedOnReading)
{
    const float stored[] = {
        1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        3.5f,    -0.75f};
    const float settled[] = {4.0f, -4.0f, 0.0f, 0.0f, 3.5f, -0.75f};

    auto image = std::make_unique<Preset_Image>();
    factory_base_image(*image);
    image->frame_count = 2;
    image->frames.assign(2 * kPresetFrameSize, 0.0f);
    for (size_t i = 0; i < image->frames.size(); ++i)
        image->frames[i] = stored[i % 6];
    const std::vector<uint8_t> bytes = encode_preset_image(*image);

    zendra_test::OwnedEngine engine;
    engine->Set_Sample_Rate(44100.0);
    ASSERT_TRUE(
        engine->preset_store.Load_Preset_Bytes(bytes.data(), bytes.size(), "Hostile.zdr", false, nullptr, nullptr));
    ASSERT_EQ(engine->tables.frame_count, 2);
    for (int i = 0; i < 2 * kPresetFrameSize; ++i)
        ASSERT_EQ(engine->tables.frame_buffer[i], settled[i % 6]) << "sample " << i;

    float left[128], right[128];
    float* out[2] = {left, right};
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        Host_Block_Input input;
        input.samples = 128;
        engine->begin_block(input);
        engine->begin_events();
        const uint8_t on[3] = {0x90, 60, 127};
        if (block == 0) engine->midi_event(on, 3, 0);
        engine->render(out, 128, false);
        engine->end_block();
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_LT(peak, 100.0f);
    engine.discard_posts();

    // A movie's samples, in both byte orders.
    std::vector<float> frame(kMovieFrameSize);
    for (int i = 0; i < kMovieFrameSize; ++i)
        frame[static_cast<size_t>(i)] = stored[i % 6];
    for (bool swapped : {false, true})
    {
        const std::vector<uint8_t> movie = encode_movie(frame.data(), 1, swapped);
        const juce::File file = fresh_folder("hostile_movie").getChildFile("Hostile.zmv");
        ASSERT_TRUE(file.replaceWithData(movie.data(), movie.size()));
        std::FILE* f = std::fopen(file.getFullPathName().toRawUTF8(), "rb");
        ASSERT_NE(f, nullptr);
        uint8_t head[kMovieHeaderSize];
        ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
        const Movie_Header header = decode_movie_header(head, sizeof head);
        std::vector<float> back(kMovieFrameSize, 9.0f);
        EXPECT_EQ(read_movie_samples(f, header.swapped, back.data(), back.size()), back.size());
        std::fclose(f);
        for (int i = 0; i < kMovieFrameSize; ++i)
            ASSERT_EQ(back[static_cast<size_t>(i)], settled[i % 6]) << (swapped ? "swapped " : "") << i;
    }
}

// The framework's text and path code overran its buffers on a "Data Location.txt" holding an
// overlong zero byte (0xC0 0x80), which its own UTF-8 check lets through. Texts from files are
// checked strictly; a path option read from a file that fails the check is stored empty.
TEST(HostileFiles, TextsFromFilesMustBeWellFormedUtf8)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"/home/user/Music/Pads", true},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true}, // two-, three- and four-byte characters
        {"//\xc0\x80&&", false},                             // overlong zero
        {"\xe0\x80\xaf", false},                             // overlong slash
        {"\xed\xa0\x80", false},                             // a surrogate
        {"\xf4\x90\x80\x80", false},                         // above U+10FFFF
        {"abc\x80", false},                                  // stray continuation byte
        {"abc\xe2\x82", false},                              // sequence cut short
        {"\xcc\xcc\xcc\xcc", false},                         // the archive entry's bytes
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(is_valid_utf8(c.text, std::strlen(c.text)), c.valid) << c.text;
        EXPECT_EQ(text_is_valid_utf8(juce::String::fromUTF8(c.text)), c.valid) << c.text;
    }

    std::vector<Option_type> slots(kOptionSlotCount);
    clear_option_slots(slots.data());
    define_global_options(slots.data());
    std::vector<Option_file_record> records(kOptionFileRecordCount);
    for (const Case& c : {cases[0], cases[2]})
    {
        std::memset(records.data(), 0, records.size() * sizeof(Option_file_record));
        records[0].id = slots[kOptDefaultPreset].id;
        std::strncpy(records[0].text, c.text, sizeof records[0].text - 1);
        char scratch[kOptionLabelSize];
        apply_option_file_records(slots.data(), records.data(), scratch);
        EXPECT_STREQ(slots[kOptDefaultPreset].labels[1], c.valid ? c.text : "") << c.text;
        EXPECT_STREQ(slots[kOptDefaultPreset].labels[0], c.valid ? "Pads" : "CHOOSE") << c.text;
    }
}
