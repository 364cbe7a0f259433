// The movie and effect-preset file formats: images written in both byte orders read back the same,
// and damaged or hostile images are refused or bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "formats/effect_preset_file.h"
#include "formats/movie_file.h"
#include "tests/support/Sandbox.h"

namespace
{
// The integer division yields the frame index, so frame 0 is scaled by 1 and frame 1 by 2.
// Together with the running sine this makes swapped, repeated or shifted frames show up in a
// comparison.
std::vector<float> distinct_frames(int count)
{
    std::vector<float> frames(static_cast<size_t>(count) * kMovieFrameSize);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = std::sin(0.37f * static_cast<float>(i)) * (1.0f + static_cast<float>(i / kMovieFrameSize));
    return frames;
}

// Places the file in the sandbox home. Equal names give the same path, so a later write replaces
// the earlier file.
std::string temp_path(const char* name)
{
    return (std::filesystem::path(zendra_test::sandbox_home()) / name).string();
}

// A failed assertion here leaves only this helper; the calling test carries on and fails at its
// own open or read. Binary mode keeps newline bytes from being translated.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Overwrites four bytes in host order, or reversed when `swapped` is set: 1 is stored as
// 0x00000001 or 0x01000000. There is no bounds check, so the image must reach at least offset + 4.
void put_int(std::vector<uint8_t>& image, size_t offset, int32_t v, bool swapped)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    if (swapped) bits = (bits >> 24) | ((bits >> 8) & 0xFF00u) | ((bits << 8) & 0xFF0000u) | (bits << 24);
    std::memcpy(image.data() + offset, &bits, 4);
}
} // namespace

TEST(MovieFormat, BothByteOrdersReadBackTheFramesWritten)
{
    const std::vector<float> frames = distinct_frames(2);
    for (bool swapped : {false, true})
    {
        // Both orders must give the same size, since swapping reorders bytes within a value and
        // adds none.
        const std::vector<uint8_t> image = encode_movie(frames.data(), 2, swapped);
        ASSERT_EQ(image.size(), 8204u);
        EXPECT_EQ(std::memcmp(image.data() + 4, "ZMVI", 4), 0) << "the magic is never swapped";
        const std::string path = temp_path(swapped ? "big.zmv" : "little.zmv");
        write_bytes(path, image);

        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        uint8_t head[kMovieHeaderSize];
        ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
        const Movie_Header header = decode_movie_header(head, sizeof head);
        ASSERT_TRUE(header.valid);
        EXPECT_EQ(header.swapped, swapped);
        EXPECT_EQ(header.count, 2);
        // Ten samples longer than the content, so the count returned by the reader has to come
        // from the end of the file and not from the buffer's capacity.
        std::vector<float> back(frames.size() + 10, -7.0f);
        // Continues on the same handle: reading the header has left the file position at the first
        // sample.
        EXPECT_EQ(read_movie_samples(f, header.swapped, back.data(), back.size()), frames.size());
        std::fclose(f);
        // Compares bits, not values, so even a rounding difference in one sample fails.
        EXPECT_EQ(std::memcmp(back.data(), frames.data(), frames.size() * sizeof(float)), 0);
    }
}

TEST(MovieFormat, HeadersAreCheckedAndCountsBounded)
{
    const std::vector<float> frames = distinct_frames(1);
    struct Case
    {
        const char* what;
        size_t keep;       // bytes of the image given to the reader
        int32_t version;   // written into the header
        const char* magic; // written into the header
        int32_t count;     // written into the header
        bool swapped;
        bool valid;
        int32_t expect_count;
    };
    // The valid rows show the count being bounded to 1 at the bottom (0 and -5) and 8191 at the
    // top (10000). The lengths 11 and 7 each stop one byte short of a field: the count occupies
    // bytes 8 to 11 and the magic bytes 4 to 7.
    const Case cases[] = {
        {"whole", 8204, 1, "ZMVI", 1, false, true, 1},
        {"swapped", 8204, 1, "ZMVI", 1, true, true, 1},
        {"count 0 loads one frame", 8204, 1, "ZMVI", 0, false, true, 1},
        {"negative count", 8204, 1, "ZMVI", -5, true, true, 1},
        {"huge count", 8204, 1, "ZMVI", 10000, false, true, 8191},
        {"version 2", 8204, 2, "ZMVI", 1, false, false, 0},
        {"swapped version 2", 8204, 2, "ZMVI", 1, true, false, 0},
        {"wrong magic", 8204, 1, "ZMVX", 1, false, false, 0},
        {"no count", 11, 1, "ZMVI", 1, false, false, 0},
        {"no magic", 7, 1, "ZMVI", 1, false, false, 0},
        {"empty", 0, 1, "ZMVI", 1, false, false, 0},
    };
    for (const Case& c : cases)
    {
        // Encoded afresh for each row, then the three header fields are overwritten in the same
        // byte order, so a row differs from a good image only where its values do.
        std::vector<uint8_t> image = encode_movie(frames.data(), 1, c.swapped);
        put_int(image, 0, c.version, c.swapped);
        std::memcpy(image.data() + 4, c.magic, 4);
        put_int(image, 8, c.count, c.swapped);
        const Movie_Header header = decode_movie_header(image.data(), c.keep);
        EXPECT_EQ(header.valid, c.valid) << c.what;
        // For refused headers the count is not looked at; the 0 in those rows is a filler.
        if (c.valid) EXPECT_EQ(header.count, c.expect_count) << c.what;
    }
}

namespace
{
// Every header word gets its own non-zero value, and records carry their index as id, so a lost or
// displaced field is noticed. The fine steps are filled for version 1 too, which lets the round
// trip show that they are not stored.
Effect_Preset_File sample_preset(int version)
{
    Effect_Preset_File p;
    p.version = version;
    for (int w = 0; w < kEffectPresetWords; ++w)
        p.header[w] = 0.01f * static_cast<float>(w + 1);
    for (int s = 0; s < kEffectPresetFineSteps; ++s)
        p.lfo_fine_step[s] = -1.0f + 0.013f * static_cast<float>(s);
    p.records[47].id = 47;
    p.records[47].value = 0.75f;
    p.records[51].id = 51;
    p.records[51].value = 3000.0f;
    p.records[200].id = 200;
    std::strcpy(p.records[200].text, "/some/path.txt");
    return p;
}
} // namespace

TEST(EffectPresetFormat, BothVersionsInBothByteOrdersRoundTrip)
{
    for (int version : {1, 2})
        for (bool swapped : {false, true})
        {
            const Effect_Preset_File written = sample_preset(version);
            const std::vector<uint8_t> image = encode_effect_preset(written, swapped);
            // The sizes differ by 560 bytes: 140 fine steps of 4 bytes, present only in version 2.
            EXPECT_EQ(image.size(), version == 1 ? 137480u : 138040u);
            EXPECT_EQ(std::memcmp(image.data() + 4, "ZEFX", 4), 0);
            const std::string path = temp_path("round.eff");
            write_bytes(path, image);
            Effect_Preset_File back;
            ASSERT_EQ(read_effect_preset_file(path.c_str(), back), Effect_Preset_Read::read);
            EXPECT_EQ(back.version, version);
            EXPECT_EQ(std::memcmp(back.header, written.header, sizeof back.header), 0);
            if (version == 2)
                EXPECT_EQ(std::memcmp(back.lfo_fine_step, written.lfo_fine_step, sizeof back.lfo_fine_step), 0);
            else
                EXPECT_EQ(back.lfo_fine_step[5], 0.0f) << "version 1 holds no fine steps";
            // Id, value and text are checked separately because a swapped image reverses the first
            // two but leaves the text's bytes in place.
            EXPECT_EQ(back.records[47].id, 47);
            EXPECT_EQ(back.records[47].value, 0.75f);
            EXPECT_EQ(back.records[51].value, 3000.0f);
            EXPECT_STREQ(back.records[200].text, "/some/path.txt") << "texts are never swapped";
        }
}

TEST(EffectPresetFormat, DamagedImagesAreRefusedOrReadAsFarAsTheyGo)
{
    const std::vector<uint8_t> good = encode_effect_preset(sample_preset(2), false);
    Effect_Preset_File out;
    // Version and magic take 4 bytes each, so 8 is the least that can be identified.
    EXPECT_FALSE(decode_effect_preset(good.data(), 7, out)) << "shorter than version and magic";
    EXPECT_FALSE(decode_effect_preset(nullptr, 0, out));
    std::vector<uint8_t> bad = good;
    bad[7] = 'Y';
    EXPECT_FALSE(decode_effect_preset(bad.data(), bad.size(), out)) << "magic";
    // The numbers just outside the accepted 1 and 2, and a negative one. 0 and -1 have the same
    // bytes in either order; only 3 changes when swapped.
    for (int32_t version : {0, 3, -1})
        for (bool swapped : {false, true})
        {
            bad = good;
            put_int(bad, 0, version, swapped);
            EXPECT_FALSE(decode_effect_preset(bad.data(), bad.size(), out)) << version;
        }
    // A file that cannot be opened is reported differently from one that opens but holds no usable
    // preset.
    EXPECT_EQ(read_effect_preset_file(temp_path("missing.eff").c_str(), out), Effect_Preset_Read::not_opened);
    EXPECT_EQ(read_effect_preset_file(zendra_test::sandbox_home().c_str(), out), Effect_Preset_Read::refused)
        << "a folder reads as nothing";

    // Cut inside the header: the words it does not cover are zero, and no record survives.
    ASSERT_TRUE(decode_effect_preset(good.data(), 8 + 4 * 10 + 2, out));
    // The cut is at byte 50: words 0 to 9 fill bytes 8 to 47, and word 10 has two of its four
    // bytes. Word 9 was written as 0.01 * 10, hence the comparison with float tolerance.
    EXPECT_FLOAT_EQ(out.header[9], 0.1f);
    EXPECT_EQ(out.header[10], 0.0f) << "a word cut by the end";
    EXPECT_EQ(out.header[40], 0.0f);
    EXPECT_EQ(out.records[47].id, 0);
    // Cut inside record 51: record 47 is whole, 51 is dropped.
    const size_t records = 8 + 4 * 64 + 4 * 140;
    // Records start at 8 + 256 + 560 = 824. Records 0 to 50 are complete and 100 bytes of record
    // 51 follow.
    ASSERT_TRUE(decode_effect_preset(good.data(), records + 51 * kOptionFileRecordSize + 100, out));
    EXPECT_EQ(out.records[47].id, 47);
    EXPECT_EQ(out.records[51].id, 0);
    // A record text without its terminator comes out terminated.
    bad = good;
    // The text begins 8 bytes into a record, after id and value. Filling the whole field leaves no
    // terminator, so the decoder has to give up the last character, and the length is one less
    // than the field.
    std::memset(bad.data() + records + 200 * kOptionFileRecordSize + 8, 'x', kOptionFileTextSize);
    ASSERT_TRUE(decode_effect_preset(bad.data(), bad.size(), out));
    EXPECT_EQ(std::strlen(out.records[200].text), static_cast<size_t>(kOptionFileTextSize - 1));
}

TEST(EffectPresetFormat, OldDestinationNumbersTranslate)
{
    struct Case
    {
        float stored;
        int32_t destination;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows 24 and 27 move by 56 but 29 moves by 59, so one offset does not cover the range. 27.6
    // gives the result of 27, so fractions are cut, not rounded. Values outside 1 to 29 give 0;
    // NaN and 1e9 are included because converting such floats to a small integer is undefined
    // unless they are caught first.
    for (const Case c : {Case{1, 1}, Case{2, 22}, Case{24, 80}, Case{27, 83}, Case{29, 88}, Case{0, 0}, Case{30, 0},
                         Case{-3, 0}, Case{1e9f, 0}, Case{nan, 0}, Case{27.6f, 83}})
        EXPECT_EQ(effect_preset_v1_destination(c.stored), c.destination) << c.stored;
}
