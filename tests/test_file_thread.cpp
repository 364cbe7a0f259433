// The file thread through the real processor: host state in memory, deferred loads, rescans and
// analog tables whose file and table work never runs on the audio thread.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/data_location.h"
#include "engine/file_worker.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/RuntimeTest.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
// Copies the host's memory block into a vector, so that two images can be compared byte for byte
// with == and trimmed with iterators.
std::vector<uint8_t> state_of(juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(bytes, bytes + block.getSize());
}

std::vector<uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Takes the loudest absolute sample over the channels in the first n samples, so one sounding
// channel is enough to make it non-zero.
float peak(const juce::AudioBuffer<float>& b, int n)
{
    float level = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        level = std::max(level, b.getMagnitude(c, 0, n));
    return level;
}

using FileThread = zendra_test::RuntimeTest;

// Plants a knob, a wavetable sample and an option by hand, then takes the same engine state by
// both routes: the host image in memory and a preset file on disk.
TEST_F(FileThread, TheStateImageIsTheFileThePresetWriterWritesByteForByte)
{
    ZendraSynthAudioProcessor p;
    Gyrex_FX_ZS2& e = *p.engine;
    e.host_mirror.knob_value[12] = 0.123f;
    e.tables.frame_buffer[5] = 0.5f;
    e.settings.options[kOptUnison].int_value = 2;
    e.preset_store.preset_folder_index = 0;
    e.preset_store.preset_index = 0;
    const std::vector<uint8_t> image = state_of(p);

    const fs::path written = fs::path(e.data_folder.presets_folder_path) / "written.zdr";
    ASSERT_TRUE(e.preset_store.RV_NEW_Save_Preset_This_File(written.string().c_str(), true));
    std::vector<uint8_t> expected = file_bytes(written);
    fs::remove(written);
    // The host image is the file's content followed by ten zero bytes, so the file needs the same
    // tail before the two can be equal.
    expected.insert(expected.end(), 10, 0);
    EXPECT_EQ(image, expected);
}

TEST_F(FileThread, BackupPresetsWritesTheImageToAToHostFile)
{
    ZendraSynthAudioProcessor p;
    p.engine->settings.options[kOptBackupPresets].on = true;
    const std::vector<uint8_t> image = state_of(p);
    std::vector<fs::path> backups;
    // rfind with position 0 is a prefix test. Exactly one matching file is expected, because
    // state_of asks for the state once.
    for (const auto& entry : fs::directory_iterator(p.engine->data_folder.presets_folder_path))
        if (entry.path().filename().string().rfind("to Host ", 0) == 0) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    // The backup holds the image without its ten trailing bytes, which is the plain preset file.
    EXPECT_EQ(file_bytes(backups[0]), std::vector<uint8_t>(image.begin(), image.end() - 10));
    fs::remove(backups[0]);
}

// Removes the data folder before saving, so the state has to come from memory. The second instance
// must then match the first sample by sample, including the analog level of 40.
TEST_F(FileThread, AStateSavedWithoutADataFolderRestoresTheSameSoundInANewInstance)
{
    zendra_test::ProcessorHarness a;
    Gyrex_FX_ZS2& ea = a.engine();
    a.make_playable();
    a.set_knob(58, 0.35f);
    ea.settings.options[kOptOsc2AnalogDefectLevel].int_value = 40;
    ea.tables.Refill_Resampler_Players(0, 0.4f);
    fs::remove_all(ea.data_folder.data_folder_path);
    const std::vector<uint8_t> image = state_of(a.processor());
    // The image grows by 4096 bytes for each wavetable frame, on top of a fixed part. The final 10
    // are the zero tail that the host image adds to the file's content.
    ASSERT_EQ(image.size(), 187281u + 4096u * static_cast<size_t>(ea.tables.frame_count) + 8u + 10u);

    zendra_test::ProcessorHarness b;
    b.processor().setStateInformation(image.data(), static_cast<int>(image.size()));
    // The restored analog level's tables are built off the caller's thread, then swapped in.
    zendra_test::wait_for_file_thread(b.engine());
    // Both instances get the same blocks and the same note at the same point from here on, since
    // the comparison below goes sample by sample.
    b.run(128);
    a.run(128);
    a.note_on(60, 100);
    b.note_on(60, 100);
    a.run(2048);
    b.run(2048);
    // Two silent outputs would also match, so the note has to be heard before the comparison means
    // anything.
    ASSERT_GT(peak(a.buffer(), 2048), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR(a.buffer().getSample(c, i), b.buffer().getSample(c, i), 1e-6f) << c << " " << i;
}

// Holds the file thread on a lock to stretch the gap between request and load, checks the audio
// blocks inside that gap, then releases it and checks the new sound.
TEST_F(FileThread, ADeferredLoadStaysSilentUntilItsFileIsReadThenPlaysTheNewSound)
{
    zendra_test::ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    h.make_playable();
    const fs::path next = zendra_test::write_preset_variant(e, "next.zdr", 58, 0.42f,
                                                            e.settings.options[kOptOsc2AnalogDefectLevel].int_value);
    h.note_on(60, 100);
    h.run(512);
    ASSERT_GT(peak(h.buffer(), 512), 0.01f);

    // The file thread is held inside a rescan that waits for the shared data files, so the read
    // of the load waits behind it.
    fs::remove(e.data_folder.option_file_path);
    // The lock must be taken before the rescan is requested, otherwise the file thread could
    // finish the rescan and read the preset straight away.
    std::unique_lock<std::mutex> hold(shared_data_file_lock());
    e.file_jobs.Request_Data_Folder_Rescan();
    // Gives the file thread time to pick up the rescan and block on the lock before the load is
    // requested.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    e.preset_store.Request_Deferred_Preset_Load(next.string().c_str(), false);
    h.run(128);
    h.run(128); // the 5 ms fade ends here
    // Counting starts after the two fade blocks, so it covers just the eight waiting blocks, in
    // which the audio path may neither allocate nor free.
    zendra_test::AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        h.run(128);
        ASSERT_TRUE(e.preset_store.pending_load);
        ASSERT_EQ(peak(h.buffer(), 128), 0.0f) << block;
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(counter.frees(), 0);

    // Lets the rescan finish first and then the read queued behind it. The wait must follow the
    // unlock, since the file thread cannot finish while the lock is held.
    hold.unlock();
    zendra_test::wait_for_file_thread(e);
    h.run(128); // rescan answered and the load applied at the end of this block
    EXPECT_FALSE(e.preset_store.pending_load);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[58], 0.42f);
    // The option file was deleted before the rescan, so its presence shows that the rescan wrote
    // it again.
    EXPECT_TRUE(fs::exists(e.data_folder.option_file_path));
    h.note_on(64, 100);
    h.run(1024);
    EXPECT_GT(peak(h.buffer(), 1024), 0.01f);
}

// Follows two trips to the file thread: the first reads the preset, the second builds the tables
// for the new level. The old tables stay in use until the second has been collected.
TEST_F(FileThread, AChangedAnalogDefectIsBuiltOffTheAudioThreadAndSwappedIn)
{
    zendra_test::ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    const fs::path next = zendra_test::write_preset_variant(e, "analog.zdr", 58, 0.5f, 60);
    // The address of one mipmap serves as the marker: unchanged means the old tables are still in
    // use, changed means the new set was swapped in.
    rspl::MipMapFlt* const before = e.tables.resampler_mipmap[0][3][1];

    e.preset_store.Request_Deferred_Preset_Load(next.string().c_str(), false);
    h.run_blocks(128, 2);
    zendra_test::wait_for_file_thread(e);
    h.run(128); // the load
    ASSERT_FALSE(e.preset_store.pending_load);
    EXPECT_EQ(e.settings.options[kOptOsc2AnalogDefectLevel].int_value, 60);
    EXPECT_EQ(e.tables.resampler_mipmap[0][3][1], before); // nothing rebuilt in the loading block
    h.run_blocks(128, 2);

    zendra_test::wait_for_file_thread(e);
    zendra_test::AllocationCounter counter;
    // The swap happens in this block. With no allocation and no free counted, the old tables
    // cannot have been deleted here either.
    h.run(128);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(counter.frees(), 0);
    EXPECT_NE(e.tables.resampler_mipmap[0][3][1], before);
    EXPECT_EQ(e.file_jobs.analog_tables_built_by, e.file_jobs.file_worker->thread_id());
    EXPECT_NE(e.file_jobs.analog_tables_built_by, std::this_thread::get_id());
}
TEST_F(FileThread, ALoadOfMoreFramesTakesBuffersMadeOffTheAudioThread)
{
    zendra_test::ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    // Forty frames beyond the present capacity cannot fit the existing buffers, so the load has to
    // bring new ones.
    const int frames = e.tables.frame_capacity + 40;
    const fs::path next = zendra_test::write_preset_variant(
        e, "many frames.zdr", 58, 0.5f, e.settings.options[kOptOsc2AnalogDefectLevel].int_value, frames);
    e.preset_store.Request_Deferred_Preset_Load(next.string().c_str(), false);
    h.run_blocks(128, 2);
    zendra_test::wait_for_file_thread(e);
    h.run(128);
    ASSERT_FALSE(e.preset_store.pending_load);
    EXPECT_EQ(e.tables.frame_capacity, frames);
    EXPECT_EQ(e.tables.frame_count, frames);
    // In the variant file, sample 7 of a frame holds the frame's index divided by 1000. Reading it
    // from the last frame shows that the data reached the end of the larger buffer.
    EXPECT_FLOAT_EQ(e.tables.frame_buffer[static_cast<size_t>(frames - 1) * kFrameSize + 7], (frames - 1) / 1000.0f);
    // The replaced buffers went back to the file thread, which freed them.
    h.run(128);
    zendra_test::wait_for_file_thread(e);
    // An idle retire queue and a null retire_frames together show that no replaced buffer is still
    // waiting to be freed.
    EXPECT_TRUE(e.file_jobs.file_worker->retire.idle());
    EXPECT_EQ(e.file_jobs.retire_frames, nullptr);
}
} // namespace
