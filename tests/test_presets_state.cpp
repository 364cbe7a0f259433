// The host's state through the real processor: the preset image with its browser indices and 10
// zero bytes, restored through a temporary file that never stays behind.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/bounded_text.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/RuntimeTest.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
constexpr size_t kLastLoadedRecord = 50065 + 233 * 268; // the record naming the file a sound came from

class HostState : public zendra_test::RuntimeTest
{
protected:
    static std::vector<uint8_t> state_of(juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        const auto* bytes = static_cast<const uint8_t*>(block.getData());
        return std::vector<uint8_t>(bytes, bytes + block.getSize());
    }
    static std::vector<std::string> temporary_files(Gyrex_FX_ZS2& e)
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(e.data_folder.presets_folder_path))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("to Host ", 0) == 0 || name.rfind("From Host ", 0) == 0) found.push_back(name);
        }
        return found;
    }
    static void without_last_loaded(std::vector<uint8_t>& image)
    {
        std::fill(image.begin() + kLastLoadedRecord, image.begin() + kLastLoadedRecord + 268, 0);
    }
};

TEST_F(HostState, TheImageIsThePresetWithIndicesAndTenZeroBytes)
{
    ZendraSynthAudioProcessor a;
    a.engine->host_mirror.knob_value[75] = 0.3f;
    a.engine->preset_store.preset_index = 0;
    const std::vector<uint8_t> image = state_of(a);
    ASSERT_EQ(image.size(), 187281u + 4096u + 8u + 10u);
    EXPECT_TRUE(std::all_of(image.end() - 10, image.end(), [](uint8_t v) { return v == 0; }));
    int32_t version = 0, preset = -1;
    float level = 0.0f;
    std::memcpy(&version, image.data(), 4);
    std::memcpy(&level, image.data() + 308, 4);
    std::memcpy(&preset, image.data() + image.size() - 14, 4);
    EXPECT_EQ(version, 16);
    EXPECT_EQ(level, 0.3f);
    EXPECT_EQ(preset, 0);
    EXPECT_TRUE(temporary_files(*a.engine).empty());
}

TEST_F(HostState, ARestoreBringsBackTheSoundTheIndicesAndTheName)
{
    ZendraSynthAudioProcessor a;
    a.engine->host_mirror.knob_value[58] = 0.25f;
    a.engine->host_mirror.control_value[50] = 1.0f;
    a.engine->tables.envelope_send_destination[1][2] = 75;
    a.engine->notes.param_controller[40] = 7;
    a.engine->settings.options[kOptUnison].int_value = 3;
    a.engine->preset_store.preset_folder_index = 0;
    a.engine->preset_store.preset_index = 0; // "Cubic Bass" in "Bass Acoustic"
    const std::vector<uint8_t> image = state_of(a);

    ZendraSynthAudioProcessor b;
    b.setStateInformation(image.data(), static_cast<int>(image.size()));
    EXPECT_EQ(b.engine->host_mirror.knob_value[58], 0.25f);
    EXPECT_EQ(b.engine->host_mirror.control_value[50], 1.0f);
    EXPECT_EQ(b.engine->tables.envelope_send_destination[1][2], 75);
    EXPECT_EQ(b.engine->notes.param_controller[40], 7);
    EXPECT_EQ(b.engine->settings.options[kOptUnison].int_value, 3);
    EXPECT_EQ(b.engine->preset_store.preset_index, 0);
    EXPECT_STREQ(b.engine->preset_store.current_preset_name, "Cubic Bass");
    // The host parameters were pushed: the framework sees the restored values.
    EXPECT_FLOAT_EQ(b.getParameters()[89]->getValue(), 0.25f);
    EXPECT_TRUE(temporary_files(*b.engine).empty());
    EXPECT_EQ(state_of(b), image);
}

// A preset stored between two items of a choice (sync type 0.08: model 0 read directly, item 1 of
// 9 on the host) and between two semitones of the coarse pitches, chosen in the editor: the load
// runs inside a block, after that block's host synchronisation. The engine plays the host's item
// from the load on, the pitches stay as stored, and nothing changes by itself later.
TEST_F(HostState, AnOffStepPresetPlaysTheSameInItsFirstAndItsHundredthBlock)
{
    zendra_test::ProcessorHarness h;
    h.make_playable();
    Gyrex_FX_ZS2& e = h.engine();
    for (int c : {26, 51, 52, 53, 40})
        h.set_control(c, 0.0f); // no tube, delay, multi-effect, reverb or filter
    for (int c : {24, 33, 37, 36})
        h.set_control(c, 1.0f); // OSC 1, 2 and 3 on, coupled
    h.set_knob(57, 0.8f);
    const float coarse = 0.5f + 0.4f / 72.0f; // 0.4 semitone above the middle step
    e.host_mirror.knob_value[56] = e.host_mirror.knob_previous[56] = 0.08f;
    for (int k : {26, 32, 35}) // all three at the same pitch: a steady tone without beats
        e.host_mirror.knob_value[k] = e.host_mirror.knob_previous[k] = coarse;
    juce::MemoryBlock state;
    h.processor().getStateInformation(state);
    const fs::path preset = fs::path(e.data_folder.presets_folder_path) / "Off Step.zdr";
    {
        std::ofstream file(preset, std::ios::binary);
        file.write(static_cast<const char*>(state.getData()), static_cast<std::streamsize>(state.getSize() - 10));
    }
    e.host_mirror.knob_value[56] = e.host_mirror.knob_previous[56] = 0.0f;
    for (int k : {26, 32, 35})
        e.host_mirror.knob_value[k] = e.host_mirror.knob_previous[k] = 0.5f;
    e.preset_store.Request_Deferred_Preset_Load(preset.string().c_str(), false);
    h.run(4096); // the fade; the file thread reads the preset meanwhile
    zendra_test::wait_for_file_thread(e);
    h.run(4096);
    ASSERT_FALSE(e.preset_store.pending_load);
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[56], 0.125f) << "the host's item, from the load on";
    EXPECT_EQ(e.host_mirror.knob_value[26], coarse);

    // RMS of the second half of a 4,096-sample block of a held tone.
    auto measure = [&]
    {
        h.run(4096);
        const float* left = h.buffer().getReadPointer(0);
        double sum = 0.0;
        for (int i = 2048; i < 4096; ++i)
            sum += static_cast<double>(left[i]) * left[i];
        return std::sqrt(sum / 2048.0);
    };
    h.note_on(57, 100);
    const double first = measure();
    for (int b = 3; b < 100; ++b)
        h.run(4096);
    const double hundredth = measure();
    for (int k : {26, 32, 35})
        EXPECT_EQ(e.host_mirror.knob_value[k], coarse) << "a coarse pitch between steps comes back as pushed";
    EXPECT_FLOAT_EQ(e.host_mirror.knob_value[56], 0.125f);
    ASSERT_GT(first, 0.01);
    EXPECT_NEAR(hundredth, first, first * 0.02);
}

TEST_F(HostState, WithoutAValidBrowserPositionTheNameIsFromHostAndANumber)
{
    ZendraSynthAudioProcessor a;
    a.engine->preset_store.preset_index = -1;
    std::vector<uint8_t> image = state_of(a);
    ZendraSynthAudioProcessor b;
    b.setStateInformation(image.data(), static_cast<int>(image.size()));
    // "From Host " and N, 0..999,999 without leading zeros, as the state file would have been named.
    EXPECT_TRUE(std::regex_match(std::string(b.engine->preset_store.current_preset_name),
                                 std::regex("From Host (0|[1-9][0-9]{0,5})")))
        << b.engine->preset_store.current_preset_name;
    std::vector<uint8_t> again = state_of(b);
    without_last_loaded(image);
    without_last_loaded(again);
    EXPECT_EQ(again, image);
}

TEST_F(HostState, EmptyShortOrRandomImagesLeaveAWorkingInstance)
{
    std::mt19937 random(7);
    std::vector<uint8_t> noise(300000);
    for (uint8_t& v : noise)
        v = static_cast<uint8_t>(random());
    noise[0] = 16; // a plausible version with an absurd frame count
    const std::vector<std::vector<uint8_t>> images = {
        {}, std::vector<uint8_t>(4, 0), std::vector<uint8_t>(100, 0xAB), noise};
    ZendraSynthAudioProcessor p;
    // A file of that name that this instance did not create survives every restore.
    const fs::path foreign = fs::path(p.engine->data_folder.presets_folder_path) / "From Host 42.zdr";
    {
        std::ofstream(foreign) << "someone else's";
    }
    const float level = p.engine->host_mirror.knob_value[75];
    for (const std::vector<uint8_t>& image : images)
    {
        p.setStateInformation(image.empty() ? nullptr : image.data(), static_cast<int>(image.size()));
        EXPECT_EQ(p.engine->preset_store.preset_index, -2);
        EXPECT_FLOAT_EQ(p.engine->host_mirror.knob_value[75], level);
        EXPECT_EQ(state_of(p).size(), 187281u + 4096u + 8u + 10u);
    }
    EXPECT_TRUE(fs::exists(foreign));
    fs::remove(foreign);
    EXPECT_TRUE(temporary_files(*p.engine).empty());
}

TEST_F(HostState, WithoutAPresetsFolderTheImageStillCarriesTheWholeSound)
{
    ZendraSynthAudioProcessor p;
    p.engine->host_mirror.knob_value[75] = 0.4375f;
    copy_text_bounded(p.engine->data_folder.presets_folder_path, kPathSize, "/nonexistent-folder/Presets/");
    const std::vector<uint8_t> image = state_of(p);
    ASSERT_EQ(image.size(), 187281u + 4096u * static_cast<size_t>(p.engine->tables.frame_count) + 8u + 10u);
    float level = 0.0f;
    std::memcpy(&level, image.data() + 308, 4);
    EXPECT_EQ(level, 0.4375f);
    // Restoring needs no folder either.
    p.engine->host_mirror.knob_value[75] = 0.9f;
    p.setStateInformation(image.data(), static_cast<int>(image.size()));
    EXPECT_EQ(p.engine->host_mirror.knob_value[75], 0.4375f);
}
} // namespace
