// Sound to frames without any window: the pitch and period analysis, the frames cut from a sound,
// the phase stabiliser, the sound-file reader with its refusals, the root note of a file name and
// the installation of a dropped data archive.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/data_folder/archive_install.h"
#include "engine/frames_analysis/progress_report.h"
#include "engine/frames_analysis/sound_file_reader.h"
#include "engine/frames_analysis/sound_to_frames.h"
#include "tests/support/Sandbox.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = Sound_To_Frames::kFrameSize;

struct Recorded_Progress : Progress_Report
{
    std::vector<std::string> statuses;
    double last = -1.0;
    void report_status(const char* text) override { statuses.emplace_back(text); }
    void report_progress(double value) override { last = value; }
};

// The magnitude of harmonic h of one frame (a DFT bin).
double harmonic(const float* frame, int h)
{
    std::complex<double> sum;
    for (int i = 0; i < kSize; ++i)
        sum += static_cast<double>(frame[i]) * std::polar(1.0, -2.0 * kPi * h * i / kSize);
    return std::abs(sum) / (kSize / 2);
}

std::vector<float> tone(double hz, double rate, long n, double third = 0.0)
{
    std::vector<float> out(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        const double phase = 2.0 * kPi * hz * static_cast<double>(i) / rate;
        out[static_cast<size_t>(i)] = static_cast<float>(0.8 * std::sin(phase) + third * std::sin(3.0 * phase));
    }
    return out;
}

void give_sound(Sound_To_Frames& w, const std::vector<float>& sound, int rate)
{
    w.input_samples = new float[sound.size()];
    std::copy(sound.begin(), sound.end(), w.input_samples);
    w.input_length = static_cast<long>(sound.size());
    w.input_channels = 1;
    w.input_rate = rate;
}

juce::File sandbox_folder(const char* name)
{
    const juce::File folder = juce::File(zendra_test::sandbox_home()).getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Writes a sound file with JUCE's writers: `channels` of `frames` samples (channel c from fill(c, i)).
template <typename Fill>
juce::File write_sound(const juce::File& file, bool aiff, int channels, int frames, double rate, Fill fill)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, fill(c, i));
    {
        std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
            new juce::FileOutputStream(file), rate, static_cast<unsigned>(channels), 24, {}, 0));
        EXPECT_NE(writer, nullptr);
        if (writer != nullptr) writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    return file;
}

// The offset of a four-character chunk id in a file's bytes, or -1.
long find_chunk(const juce::MemoryBlock& bytes, const char* id)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp(data + i, id, 4) == 0) return static_cast<long>(i);
    return -1;
}

} // namespace

// A 100 Hz sine cut into frames of one period each: the detected pitch, the periods and the
// spectrum of every frame match the sound, in both period searches.
TEST(SoundToFrames, SineBecomesFramesOfOnePeriod)
{
    for (bool adaptive : {false, true})
    {
        SCOPED_TRACE(adaptive ? "MODE 2" : "MODE 1");
        Sound_To_Frames w;
        give_sound(w, tone(100.0, 44100.0, 44100), 44100);
        w.adaptive = adaptive;
        w.stabilise_setting[3] = 5; // "LARGE DRIFT", the option's default after an import
        Recorded_Progress progress;
        w.Create_Frame_From_Sound(progress);

        EXPECT_NEAR(w.detected_frequency, 100.0, 1.0);
        ASSERT_GE(w.period_count, 90);
        ASSERT_LE(w.period_count, 100);
        for (int k = 0; k < w.period_count - 1; ++k)
            ASSERT_NEAR(w.period_length[static_cast<size_t>(k)], 441.0, 3.0) << "period " << k;
        ASSERT_NE(w.frames, nullptr);
        ASSERT_EQ(w.frame_count, w.period_count);
        float low = 1.0f, high = -1.0f;
        // The last period is cut by the end of the sound.
        for (int f = 0; f < w.frame_count - 1; ++f)
        {
            const float* frame = w.frames + static_cast<size_t>(f) * kSize;
            const double fundamental = harmonic(frame, 1);
            EXPECT_GT(fundamental, 0.9) << "frame " << f;
            for (int h = 2; h <= 12; ++h)
                EXPECT_LT(harmonic(frame, h), 0.01 * fundamental) << "frame " << f << " harmonic " << h;
            for (int i = 0; i < kSize; ++i)
            {
                low = std::min(low, frame[i]);
                high = std::max(high, frame[i]);
            }
        }
        // The set is normalised to -1..1 together.
        EXPECT_NEAR(high, 1.0f, 1e-4f);
        EXPECT_NEAR(low, -1.0f, 1e-4f);
        // The spare frame behind the set stays silent.
        for (int i = 0; i < kSize; ++i)
            ASSERT_EQ(w.frames[static_cast<size_t>(w.frame_count) * kSize + i], 0.0f);
        EXPECT_EQ(progress.statuses.front(), "Detecting Root Note...");
    }
}

// A known root note sets the cut length instead of the detector: A (note 69, 440 Hz) is halved to
// 110 Hz, so each frame of a 440 Hz sound holds four periods.
TEST(SoundToFrames, KnownRootNoteSetsTheCutLength)
{
    Sound_To_Frames w;
    give_sound(w, tone(440.0, 44100.0, 22050), 44100);
    w.root_known = 1;
    w.root_note = 69;
    Recorded_Progress progress;
    w.Create_Frame_From_Sound(progress);
    EXPECT_NEAR(w.detected_frequency, 110.0f, 0.01f);
    ASSERT_GT(w.frame_count, 10);
    const float* frame = w.frames + 3 * kSize;
    EXPECT_GT(harmonic(frame, 4), 0.9);
    EXPECT_LT(harmonic(frame, 1), 0.05);
}

// With no period found the whole sound becomes one frame, resampled band-limited: a single cycle of
// 2,048 samples is shrunk by one octave into one cycle of 1,024 (not stretched), and 500 samples
// are stretched over the frame; neither is normalised.
TEST(SoundToFrames, NoPeriodGivesOneFrameOfTheWholeSound)
{
    for (long n : {2048L, 500L})
    {
        SCOPED_TRACE(n);
        Sound_To_Frames w;
        std::vector<float> cycle(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            cycle[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * kPi * i / n));
        give_sound(w, cycle, 44100);
        // Note 2 (9.2 Hz) asks for cuts longer than the sound.
        w.root_known = 1;
        w.root_note = 2;
        Recorded_Progress progress;
        w.Create_Frame_From_Sound(progress);
        ASSERT_EQ(w.period_count, 1);
        ASSERT_EQ(w.frame_count, 1);
        EXPECT_NEAR(harmonic(w.frames, 1), 0.5, 0.03);
        EXPECT_LT(harmonic(w.frames, 2), 0.02);
    }
}

// The search that starts each period at a rising zero crossing always moves forward, so it ends
// and stays inside the sound even when the periods are 10 samples or shorter (a 1,000 Hz file with
// a known root note).
TEST(SoundToFrames, ZeroCrossingSearchEndsOnShortPeriods)
{
    Sound_To_Frames w;
    give_sound(w, tone(150.0, 1000.0, 4000), 1000);
    w.root_known = 1;
    w.root_note = 60;
    w.adaptive = true;
    Recorded_Progress progress;
    ASSERT_TRUE(w.Make_Mono());
    w.Detect_Pitch(progress);
    w.Find_Periods(progress);
    EXPECT_GT(w.period_count, 100);
    EXPECT_LE(w.period_count, Sound_To_Frames::kMaxPeriods);
    // Each period starts after the one before, inside the sound.
    EXPECT_GE(w.period_start[0], 0.0);
    for (int k = 1; k < w.period_count; ++k)
        ASSERT_GT(w.period_start[static_cast<size_t>(k)], w.period_start[static_cast<size_t>(k - 1)]) << k;
}

// The stabiliser shifts each frame by the drift it measures against its neighbour.
TEST(PhaseStabiliser, AlignsDriftingFramesByTheSetting)
{
    constexpr int kFrames = 6;
    auto drifting = [](Sound_To_Frames& w)
    {
        w.frame_count = kFrames;
        w.frames = new float[(kFrames + 1) * kSize]();
        // Frame k is frame 0 shifted right by 10 k samples.
        for (int k = 0; k < kFrames; ++k)
            for (int i = 0; i < kSize; ++i)
            {
                const double x = 2.0 * kPi * (i - 10.0 * k) / kSize;
                w.frames[k * kSize + i] = static_cast<float>(std::sin(x) + 0.4 * std::sin(3.0 * x + 0.5));
            }
    };
    auto max_difference = [](const Sound_To_Frames& w, int a, int b)
    {
        float d = 0.0f;
        for (int i = 0; i < kSize; ++i)
            d = std::max(d, std::fabs(w.frames[a * kSize + i] - w.frames[b * kSize + i]));
        return d;
    };
    struct Case
    {
        int row;
        int setting;
        bool aligned;
    } cases[] = {
        {0, 3, true},   // "SIMPLE DRIFT": every pair measured
        {0, 0, false},  // "DISABLED"
        {3, 0, false},  // "DISABLED" after an import
        {2, 0, true},   // the maximum detection ignores its setting
        {1, 99, false}, // out of range: taken as "LARGER DRIFT", whose step of 32 frames measures nothing here
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " setting " << c.setting);
        Sound_To_Frames w;
        drifting(w);
        w.stabilise_setting[c.row] = c.setting;
        Recorded_Progress progress;
        w.Stabilize_All_Frames(c.row, progress);
        for (int k = 1; k < kFrames - 1; ++k)
            if (c.aligned)
                EXPECT_LT(max_difference(w, 0, k), 0.02f) << "frame " << k;
            else
                EXPECT_GT(max_difference(w, 0, k), 0.1f) << "frame " << k;
        // The last frame never moves.
        EXPECT_GT(max_difference(w, 0, kFrames - 1), 0.1f);
    }
}

// The first channel of WAV and AIFF files, as floats, with zeros past the end of the sound.
TEST(SoundFileReader, ReadsTheLeftChannelOfWavAndAiff)
{
    const juce::File folder = sandbox_folder("reader");
    for (bool aiff : {false, true})
    {
        SCOPED_TRACE(aiff ? "AIFF" : "WAV");
        const juce::File file =
            write_sound(folder.getChildFile(aiff ? "stereo.aif" : "stereo.wav"), aiff, 2, 1000, 48000.0,
                        [](int c, int i) { return c == 0 ? 0.5f * std::sin(0.05f * i) : -0.25f; });
        Sound_File_Read read;
        ASSERT_EQ(CP_Load_Wave_File(file.getFullPathName().toRawUTF8(), read), Sound_Read_Result::read);
        EXPECT_EQ(read.length, 1000);
        EXPECT_EQ(read.rate, 48000);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR(read.samples[i], 0.5f * std::sin(0.05f * i), 1e-6f) << i;
        // (1000 / 256) x 256 + 512 floats, the rest silent.
        for (int i = 1000; i < 768 + 512; ++i)
            ASSERT_EQ(read.samples[i], 0.0f);
        delete[] read.samples;
    }
}

// Damaged and hostile files: nothing is read that the header does not back, nothing crashes, and
// a refusal says why.
TEST(SoundFileReader, RefusesDamagedFiles)
{
    const juce::File folder = sandbox_folder("damaged");
    const juce::File good =
        write_sound(folder.getChildFile("good.wav"), false, 1, 4000, 44100.0, [](int, int i) { return 0.001f * i; });
    juce::MemoryBlock bytes;
    ASSERT_TRUE(good.loadFileAsData(bytes));
    const long fmt = find_chunk(bytes, "fmt ");
    const long data = find_chunk(bytes, "data");
    ASSERT_GT(fmt, 0);
    ASSERT_GT(data, 0);
    auto variant = [&](const char* name, auto patch)
    {
        juce::MemoryBlock copy(bytes);
        patch(static_cast<uint8_t*>(copy.getData()), copy);
        const juce::File file = folder.getChildFile(name);
        file.replaceWithData(copy.getData(), copy.getSize());
        return file.getFullPathName().toStdString();
    };
    auto put32 = [](uint8_t* p, uint32_t v)
    {
        for (int b = 0; b < 4; ++b)
            p[b] = static_cast<uint8_t>(v >> (8 * b));
    };
    struct Case
    {
        std::string path;
        bool may_read; // a reader may take what the file really holds
    };
    const std::vector<Case> cases = {
        {"", false},
        {"relative/good.wav", false},
        {folder.getChildFile("missing.wav").getFullPathName().toStdString(), false},
        {variant("rate0.wav", [&](uint8_t* p, juce::MemoryBlock&) { put32(p + fmt + 12, 0); }), false},
        {variant("huge_rate.wav", [&](uint8_t* p, juce::MemoryBlock&) { put32(p + fmt + 12, 0x7FFFFFFF); }), false},
        {variant("huge_count.wav", [&](uint8_t* p, juce::MemoryBlock&) { put32(p + data + 4, 0xFFFFFFF0u); }), true},
        {variant("truncated.wav",
                 [&](uint8_t*, juce::MemoryBlock& m) { m.setSize(static_cast<size_t>(data) + 8 + 300); }),
         true},
        {variant("four_samples.wav",
                 [&](uint8_t* p, juce::MemoryBlock& m)
                 {
                     put32(p + data + 4, 4 * 3);
                     m.setSize(static_cast<size_t>(data) + 8 + 12);
                 }),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Sound_File_Read read;
        const Sound_Read_Result result = CP_Load_Wave_File(c.path.c_str(), read);
        if (result == Sound_Read_Result::read)
        {
            EXPECT_TRUE(c.may_read);
            // Never more than ten minutes, and never more than the header would allow.
            EXPECT_LE(read.length, 4000);
            EXPECT_GE(read.length, kMinImportSamples);
        }
        else
            EXPECT_EQ(read.samples, nullptr);
        if (result == Sound_Read_Result::refused) EXPECT_NE(read.refusal, nullptr);
        delete[] read.samples;
    }
}

TEST(SoundFileReader, RootNoteFromTheFileName)
{
    struct Case
    {
        const char* path;
        bool enabled;
        int note;
    } cases[] = {
        {"/s/Bass_C2.wav", true, 36},  {"/s/Pad A4.aif", true, 57},       {"/s/Lead_G#3.wav", true, 55},
        {"/s/Pad_C.wav", true, 60},    {"/s/Pad_C9.wav", true, 96},       {"/s/Sub_C0.wav", true, 24},
        {"/s/Lead_BF.wav", true, -1},  {"/s/Lead_BFLAT.wav", true, 59},   {"/x/C2.wav", true, -1},
        {"/s/Bass_C2.wav", false, -1}, {"/E2 Pads/noname.wav", true, -1}, {"ab", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RV_Function_Get_Note_From_File_Name(c.path, c.enabled, '/'), c.note) << c.path;
}

// A dropped archive is outside input: its entries land inside the base folder or nowhere, links
// are never made, and files already there are kept.
TEST(ArchiveInstall, KeepsEveryEntryInsideTheBaseFolder)
{
    const juce::File root = sandbox_folder("archive");
    const juce::File base = root.getChildFile("base");
    base.createDirectory();
    const juce::File kept = base.getChildFile("ZendraSynth Arvend Data/option.sys");
    kept.create();
    kept.replaceWithText("mine");
    const juce::File absolute_target = root.getChildFile("absolute.txt");

    juce::ZipFile::Builder builder;
    auto add = [&builder](const juce::String& name, const juce::String& text)
    {
        builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                         juce::Time::getCurrentTime());
    };
    add("ZendraSynth Arvend Data/Presets/Bass/New.zdr", "preset");
    add("ZendraSynth Arvend Data/option.sys", "theirs");
    add("../escaped.txt", "out");
    add("ZendraSynth Arvend Data/../../escaped2.txt", "out");
    add(absolute_target.getFullPathName(), "out");
    add("ZendraSynth Arvend Data/link", "../../escaped3.txt");
    juce::MemoryOutputStream zip_bytes;
    ASSERT_TRUE(builder.writeToStream(zip_bytes, nullptr));
    // The last entry becomes a symbolic link: its central-directory mode says S_IFLNK.
    juce::MemoryBlock block = zip_bytes.getMemoryBlock();
    auto* p = static_cast<uint8_t*>(block.getData());
    long central = -1;
    for (size_t i = 0; i + 46 <= block.getSize(); ++i)
        if (p[i] == 'P' && p[i + 1] == 'K' && p[i + 2] == 1 && p[i + 3] == 2) central = static_cast<long>(i);
    ASSERT_GT(central, 0);
    p[central + 4 + 1] = 3; // made by Unix
    const uint32_t link_mode = 0120777u << 16;
    for (int b = 0; b < 4; ++b)
        p[central + 38 + b] = static_cast<uint8_t>(link_mode >> (8 * b));
    const juce::File zip = root.getChildFile("ZendraSynth Arvend Data.zip");
    zip.replaceWithData(block.getData(), block.getSize());

    Recorded_Progress progress;
    const int written = install_archive_keeping_files(zip, base, &progress);
    EXPECT_EQ(written, 2); // the new preset, and the option file that was kept
    EXPECT_EQ(base.getChildFile("ZendraSynth Arvend Data/Presets/Bass/New.zdr").loadFileAsString(), "preset");
    EXPECT_EQ(kept.loadFileAsString(), "mine");
    EXPECT_FALSE(root.getChildFile("escaped.txt").exists());
    EXPECT_FALSE(root.getChildFile("escaped2.txt").exists());
    EXPECT_FALSE(root.getParentDirectory().getChildFile("escaped2.txt").exists());
    EXPECT_FALSE(absolute_target.exists());
    EXPECT_FALSE(base.getChildFile("ZendraSynth Arvend Data/link").exists());
    EXPECT_FALSE(base.getChildFile("ZendraSynth Arvend Data/link").isSymbolicLink());
    ASSERT_EQ(progress.statuses.size(), 6u);
    EXPECT_EQ(progress.statuses[0], "Installing ZendraSynth Arvend Data/Presets/Bass/New.zdr");
    EXPECT_NEAR(progress.last, 5.0 / 6.0, 1e-9);

    // Not an archive, or no base folder: nothing is installed.
    EXPECT_EQ(install_archive_keeping_files(root.getChildFile("none.zip"), base, nullptr), -1);
    EXPECT_EQ(install_archive_keeping_files(zip, root.getChildFile("no_base"), nullptr), -1);
}
