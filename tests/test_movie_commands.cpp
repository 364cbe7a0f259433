// Movies through the processor: 647 opens a file, 644-646 step through the "Movies" folder; the
// frames OSC 1 plays change with them. Files written by the tests in both byte orders.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "formats/movie_file.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
// Builds a command record on the heap and returns the raw pointer, which send then pushes through
// the ring. Only OpenMovie gets a path here; the stepping commands need none, because the engine
// picks their file from the movies folder.
COMMAND_POST* movie_command(int code, const juce::String& path = {})
{
    auto* post = new COMMAND_POST;
    post->flag = true;
    post->valid = true;
    post->code = code;
    post->index = 7; // the editor's last tool index, which the engine ignores
    if (code == cmd::OpenMovie)
    {
        // The buffer starts zeroed and at most kPathSize - 1 bytes are copied, so the last byte
        // stays zero and a longer path arrives cut off but still terminated.
        post->text = new char[kPathSize]();
        std::strncpy(post->text, path.toRawUTF8(), kPathSize - 1);
    }
    return post;
}

// Frame f, sample i: a value that tells frames and samples apart.
float marked(int f, int i)
{
    // Frame 2, sample 750 gives 0.25 - 0.25 + 0.2 = 0.2. The ramp repeats every 500 samples, and
    // each frame lies 0.1 above the one before, so a shifted or exchanged frame fails the
    // comparison.
    return 0.001f * static_cast<float>(i % 500) - 0.25f + 0.1f * static_cast<float>(f);
}

// Lays the frames end to end, frame f starting at f x kFrameSize. The engine's frame_buffer is
// read with the same layout in frame(), which is what makes the two comparable.
std::vector<float> marked_frames(int count)
{
    std::vector<float> frames(static_cast<size_t>(count) * kFrameSize);
    for (int f = 0; f < count; ++f)
        for (int i = 0; i < kFrameSize; ++i)
            frames[static_cast<size_t>(f * kFrameSize + i)] = marked(f, i);
    return frames;
}

// gtest builds a new fixture for each test, so every test starts with its own harness. The files
// do outlive a single load, which is why the tests that write movies each use a folder name of
// their own.
class Movies : public ::testing::Test
{
protected:
    void send(COMMAND_POST* record)
    {
        // The first block makes the engine take the command from the ring, the wait lets the file
        // thread finish reading, and the second block gives the engine a turn after that work is
        // done. Without the wait, the checks that follow a send would race the file thread.
        std::vector<COMMAND_POST*> records{record};
        harness.processor().editor_to_engine_ring.push(records);
        harness.run(128);
        zendra_test::wait_for_file_thread(e());
        harness.run(128);
    }
    juce::File folder(const char* name) const
    {
        // Everything is written below the sandbox home, away from the user's own data. Asking for
        // a folder that already exists simply returns it.
        const juce::File f = juce::File(juce::String(zendra_test::sandbox_home())).getChildFile(name);
        f.createDirectory();
        return f;
    }
    juce::File movie(const juce::File& where, const char* name, int count, bool swapped = false) const
    {
        // Writes count marked frames in the chosen byte order. An existing file of that name is
        // replaced, so a test can reuse a name with other content.
        const std::vector<float> frames = marked_frames(count);
        const std::vector<uint8_t> image = encode_movie(frames.data(), count, swapped);
        const juce::File f = where.getChildFile(name);
        EXPECT_TRUE(f.replaceWithData(image.data(), image.size()));
        return f;
    }
    void write_image(const juce::File& f, std::vector<uint8_t> image) const
    {
        EXPECT_TRUE(f.replaceWithData(image.data(), image.size()));
    }
    // Frame f of the engine's set.
    const float* frame(int f) const { return e().tables.frame_buffer + static_cast<size_t>(f) * kFrameSize; }
    // Compares frame slot f with the pattern made for frame number as. The comparison is exact, so
    // it holds only if the samples pass through the file bit for bit. f must lie within the
    // allocated frames, since frame() does no range check.
    bool frame_is_marked(int f, int as) const
    {
        for (int i = 0; i < kFrameSize; ++i)
            if (frame(f)[i] != marked(as, i)) return false;
        return true;
    }
    Gyrex_FX_ZS2& e() const { return harness.engine(); }
    // Mutable because the const helpers reach the engine through e(), which hands out a reference
    // that can be written to.
    mutable zendra_test::ProcessorHarness harness;
};

TEST_F(Movies, BothByteOrdersLoadTheSameFrames)
{
    const juce::File where = folder("orders");
    for (bool swapped : {false, true})
    {
        const juce::File f = movie(where, swapped ? "big.zmv" : "little.zmv", 3, swapped);
        // The count is moved away from 3 before each pass; otherwise the second pass could meet
        // the value left by the first and prove nothing about its own load.
        e().tables.frame_count = 1;
        send(movie_command(cmd::OpenMovie, f.getFullPathName()));
        EXPECT_EQ(e().tables.frame_count, 3) << swapped;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(frame_is_marked(k, k)) << swapped << " frame " << k;
        EXPECT_TRUE(e().file_jobs.movie_loaded);
        EXPECT_STREQ(e().file_jobs.movie_path, f.getFullPathName().toRawUTF8());
        EXPECT_EQ(e().preset_store.preset_modified, 1);
    }
}

// What a listener hears: the initial sine frame against a movie of square frames.
TEST_F(Movies, AMovieLoadChangesTheSoundOfOSC1)
{
    harness.make_playable();
    // Plays one note and returns the power at 660 Hz divided by the power at 220 Hz. Eight blocks
    // pass before recording so that the attack is left out, and forty follow the note off so that
    // the next measurement does not start on top of this note's tail.
    auto third_harmonic_share = [this]
    {
        harness.note_on(57, 100); // 220 Hz
        harness.run_blocks(512, 8);
        std::vector<float> out;
        for (int b = 0; b < 8; ++b)
        {
            harness.run(512);
            const float* l = harness.buffer().getReadPointer(0);
            out.insert(out.end(), l, l + 512);
        }
        harness.note_off(57);
        harness.run_blocks(512, 40);
        // Correlates the recording with a cosine and a sine at hz. The sum of the two squares does
        // not depend on the phase of the note, and since both powers come from the same samples,
        // level and length cancel in the ratio.
        auto power = [&out](double hz)
        {
            double re = 0, im = 0;
            for (size_t i = 0; i < out.size(); ++i)
            {
                const double phase = 2.0 * 3.14159265358979 * hz * static_cast<double>(i) / 44100.0;
                re += out[i] * std::cos(phase);
                im += out[i] * std::sin(phase);
            }
            return re * re + im * im;
        };
        return power(660.0) / power(220.0);
    };
    const double before = third_harmonic_share();
    // The bound is above zero because 4,096 samples hold about 20.4 periods of 220 Hz, not a whole
    // number, so a little of the fundamental leaks into the 660 Hz reading.
    EXPECT_LT(before, 0.01) << "a sine has no third harmonic";

    std::vector<float> squares(2 * kFrameSize);
    // Both frames hold the same square, so the result does not depend on which of the two OSC 1
    // plays.
    for (int i = 0; i < 2 * kFrameSize; ++i)
        squares[static_cast<size_t>(i)] = (i % kFrameSize) < kFrameSize / 2 ? 0.5f : -0.5f;
    const std::vector<uint8_t> image = encode_movie(squares.data(), 2, false);
    const juce::File f = folder("sound").getChildFile("square.zmv");
    write_image(f, image);
    send(movie_command(cmd::OpenMovie, f.getFullPathName()));
    ASSERT_EQ(e().tables.frame_count, 2);
    const double after = third_harmonic_share();
    // A square's third harmonic is a third of the fundamental: a ninth of its power.
    EXPECT_NEAR(after, 1.0 / 9.0, 0.03);
}

TEST_F(Movies, CountsAreBoundedAndTheBuffersGrowOnlyWhenNeeded)
{
    const juce::File where = folder("counts");
    // This load fixes the capacity that the smaller movies below must leave alone.
    send(movie_command(cmd::OpenMovie, movie(where, "four.zmv", 4).getFullPathName()));
    const int capacity = e().tables.frame_capacity;
    ASSERT_EQ(capacity, 4) << "the buffers grew to the movie";
    // Count 0 and a negative count load one frame.
    for (int32_t count : {0, -4})
    {
        std::vector<uint8_t> image = encode_movie(marked_frames(1).data(), 1, false);
        // The frame count is the four bytes at offset 8. Writing it in native order matches the
        // unswapped image, and the samples behind it stay as encoded, so count and content can
        // disagree.
        std::memcpy(image.data() + 8, &count, 4);
        const juce::File f = where.getChildFile("small.zmv");
        write_image(f, image);
        send(movie_command(cmd::OpenMovie, f.getFullPathName()));
        EXPECT_EQ(e().tables.frame_count, 1) << count;
        EXPECT_TRUE(frame_is_marked(0, 0));
        EXPECT_EQ(e().tables.frame_capacity, capacity) << "fewer frames keep the capacity";
    }
    // A count of 10,000 with two frames in the file: 8,191 frames, the first two read, the rest silent.
    std::vector<uint8_t> image = encode_movie(marked_frames(2).data(), 2, false);
    const int32_t huge = 10000;
    std::memcpy(image.data() + 8, &huge, 4);
    const juce::File f = where.getChildFile("huge.zmv");
    write_image(f, image);
    send(movie_command(cmd::OpenMovie, f.getFullPathName()));
    EXPECT_EQ(e().tables.frame_count, 8191);
    EXPECT_EQ(e().tables.frame_capacity, 8191);
    EXPECT_TRUE(frame_is_marked(0, 0));
    EXPECT_TRUE(frame_is_marked(1, 1));
    // 8,190 is the index of the last of the 8,191 frames, far beyond the two the file contains.
    EXPECT_EQ(frame(8190)[100], 0.0f);
    // A short file within the buffers: the frames it does not cover keep their content.
    image = encode_movie(marked_frames(1).data(), 1, false);
    const int32_t three = 3;
    std::memcpy(image.data() + 8, &three, 4);
    // Copies frames 1 and 2, the end pointer frame(3) being exclusive. After the previous load,
    // frame 1 is marked and frame 2 is silent, so clearing or rewriting the uncovered frames would
    // show in frame 1.
    std::vector<float> before(frame(1), frame(3));
    // 9.0 is outside the range of the marks, so frame 0 passes the check below only if the load
    // really wrote it.
    e().tables.frame_buffer[5] = 9.0f;
    write_image(f, image);
    send(movie_command(cmd::OpenMovie, f.getFullPathName()));
    EXPECT_EQ(e().tables.frame_count, 3);
    EXPECT_TRUE(frame_is_marked(0, 0));
    EXPECT_EQ(std::memcmp(frame(1), before.data(), before.size() * sizeof(float)), 0);
}

TEST_F(Movies, DamagedFilesChangeNoFrames)
{
    const juce::File where = folder("damaged");
    const std::vector<uint8_t> good = encode_movie(marked_frames(2).data(), 2, false);
    // sets_path tells whether the engine notes the path although it refuses the content. It is
    // true in every row: a file that exists is remembered even when it is damaged.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
        bool sets_path;
    };
    // One byte is altered in each copy: byte 0 for the version, byte 5 inside the magic. The
    // remaining rows cut the file off before its count is complete, which ends at byte 12.
    std::vector<uint8_t> version2 = good;
    version2[0] = 2;
    std::vector<uint8_t> magic = good;
    magic[5] = 'X';
    const Case cases[] = {{"version 2", version2, true},
                          {"wrong magic", magic, true},
                          {"no count", std::vector<uint8_t>(good.begin(), good.begin() + 10), true},
                          {"four bytes", std::vector<uint8_t>(good.begin(), good.begin() + 4), true},
                          {"one byte", {1}, true}};
    for (const Case& c : cases)
    {
        // Known values are planted before each case. The good image begins with marked(0, 0) =
        // -0.25, so even a single sample copied from a damaged file would replace the 0.125.
        e().tables.frame_count = 1;
        e().tables.frame_buffer[0] = 0.125f;
        e().file_jobs.movie_path_set = false;
        const juce::File f = where.getChildFile(juce::String(c.what) + ".zmv");
        write_image(f, c.image);
        send(movie_command(cmd::OpenMovie, f.getFullPathName()));
        EXPECT_EQ(e().tables.frame_count, 1) << c.what;
        EXPECT_EQ(e().tables.frame_buffer[0], 0.125f) << c.what;
        EXPECT_EQ(e().file_jobs.movie_path_set, c.sets_path) << c.what;
    }
    // Missing files, a folder and a path without a terminator in its 256 bytes change nothing.
    e().file_jobs.movie_path_set = false;
    // In contrast to the damaged files, a path that leads to no file is not recorded either.
    send(movie_command(cmd::OpenMovie, where.getChildFile("none.zmv").getFullPathName()));
    EXPECT_FALSE(e().file_jobs.movie_path_set);
    COMMAND_POST* unterminated = movie_command(cmd::OpenMovie);
    unterminated->text = new char[kPathSize];
    std::memset(unterminated->text, 'a', kPathSize);
    send(unterminated);
    EXPECT_FALSE(e().file_jobs.movie_path_set);
    EXPECT_EQ(e().tables.frame_count, 1);
}

TEST_F(Movies, TheArrowsStepThroughTheFolderAndWrapAround)
{
    const juce::File where = folder("browse");
    std::vector<juce::String> listed;
    for (const char* name : {"a.zmv", "b.zmv", "c.zmv"})
        movie(where, name, 1);
    where.getChildFile("notes.txt").replaceWithText("not a movie");
    movie(where, ".hidden.zmv", 1);
    // The engine is pointed at the test's folder with a trailing slash, before the first stepping
    // command needs it.
    std::snprintf(e().data_folder.movies_folder_path, kPathSize, "%s/", where.getFullPathName().toRawUTF8());
    // The expected order is taken from the directory listing and not from the names, because a
    // directory iterator promises no sorting. The text file and the hidden movie drop out, which
    // leaves three.
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(where, false, "*.zmv", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        listed.push_back(entry.getFile().getFullPathName());
    ASSERT_EQ(listed.size(), 3u);

    auto step = [this, &listed](int code)
    {
        send(movie_command(code));
        return e().file_jobs.movie_index;
    };
    EXPECT_EQ(e().file_jobs.movie_index, 0);
    EXPECT_EQ(step(cmd::PreviousMovie), 2) << "previous at the first goes to the last";
    EXPECT_STREQ(e().file_jobs.movie_path, listed[2].toRawUTF8());
    EXPECT_EQ(step(cmd::NextMovie), 0) << "next at the last goes to the first";
    EXPECT_EQ(step(cmd::NextMovie), 1);
    EXPECT_STREQ(e().file_jobs.movie_path, listed[1].toRawUTF8());
    // The choice is random, so only the upper bound of the index is checked, over six draws.
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(step(cmd::RandomMovie), 3);

    // One file: every step loads it.
    for (const char* name : {"b.zmv", "c.zmv"})
        where.getChildFile(name).deleteFile();
    // The random steps may have left the index at 1 or 2, beyond a list of one file, and each
    // command must still come back to 0. The path is emptied before each step so that a match
    // proves a new load.
    for (int code : {cmd::RandomMovie, cmd::PreviousMovie, cmd::NextMovie})
    {
        e().file_jobs.movie_path[0] = 0;
        EXPECT_EQ(step(code), 0) << code;
        EXPECT_STREQ(e().file_jobs.movie_path, listed[0].toRawUTF8());
    }
    // An empty folder leaves the frames alone.
    where.getChildFile("a.zmv").deleteFile();
    // The movies of this folder begin with -0.25, so 0.5 survives only if nothing was loaded, and
    // the emptied path must stay empty.
    e().tables.frame_buffer[0] = 0.5f;
    e().file_jobs.movie_path[0] = 0;
    for (int code : {cmd::RandomMovie, cmd::PreviousMovie, cmd::NextMovie})
        step(code);
    EXPECT_EQ(e().tables.frame_buffer[0], 0.5f);
    EXPECT_EQ(e().file_jobs.movie_path[0], 0);
}

TEST_F(Movies, TheFactoryMoviesLoadTwoFrames)
{
    const juce::File movies(juce::String(e().data_folder.movies_folder_path));
    const juce::Array<juce::File> files = movies.findChildFiles(juce::File::findFiles, false, "*.zmv");
    ASSERT_EQ(files.size(), 2);
    for (const juce::File& f : files)
    {
        // Beyond the count at bytes 8 to 11, 8,192 bytes remain: two frames of 1,024 four-byte
        // samples.
        EXPECT_EQ(f.getSize(), 8204);
        e().tables.frame_count = 5;
        send(movie_command(cmd::OpenMovie, f.getFullPathName()));
        EXPECT_EQ(e().tables.frame_count, 2) << f.getFileName();
        // The peak is taken over both frames together, so it is enough for one of them to reach
        // 0.9.
        float peak = 0.0f;
        for (int i = 0; i < 2 * kFrameSize; ++i)
            peak = std::max(peak, std::fabs(e().tables.frame_buffer[i]));
        EXPECT_NEAR(peak, 0.9f, 1e-3f) << f.getFileName();
    }
}
} // namespace
