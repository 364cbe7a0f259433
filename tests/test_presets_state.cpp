// The host's state through the real processor: the preset image with its browser indices and 10
// zero bytes, restored through a temporary file that never stays behind.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/bounded_text.h"
#include "engine/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
constexpr size_t kLastLoadedRecord = 50065 + 233 * 268; // the record naming the file a sound came from

class HostState : public ::testing::Test
{
protected:
    void SetUp() override { zendra_test::sandbox_home(); }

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
        for (const auto& entry : fs::directory_iterator(e.presets_folder_path))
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

    juce::ScopedJuceInitialiser_GUI juce_runtime;
};

TEST_F(HostState, TheImageIsThePresetWithIndicesAndTenZeroBytes)
{
    ZendraSynthAudioProcessor a;
    a.engine->knob_value[75] = 0.3f;
    a.engine->preset_index = 0;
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
    a.engine->knob_value[58] = 0.25f;
    a.engine->control_value[50] = 1.0f;
    a.engine->envelope_send_destination[1][2] = 75;
    a.engine->param_controller[40] = 7;
    a.engine->options[kOptUnison].int_value = 3;
    a.engine->preset_folder_index = 0;
    a.engine->preset_index = 0; // "Cubic Bass" in "Bass Acoustic"
    const std::vector<uint8_t> image = state_of(a);

    ZendraSynthAudioProcessor b;
    b.setStateInformation(image.data(), static_cast<int>(image.size()));
    EXPECT_EQ(b.engine->knob_value[58], 0.25f);
    EXPECT_EQ(b.engine->control_value[50], 1.0f);
    EXPECT_EQ(b.engine->envelope_send_destination[1][2], 75);
    EXPECT_EQ(b.engine->param_controller[40], 7);
    EXPECT_EQ(b.engine->options[kOptUnison].int_value, 3);
    EXPECT_EQ(b.engine->preset_index, 0);
    EXPECT_STREQ(b.engine->current_preset_name, "Cubic Bass");
    // The host parameters were pushed: the framework sees the restored values.
    EXPECT_FLOAT_EQ(b.getParameters()[89]->getValue(), 0.25f);
    EXPECT_TRUE(temporary_files(*b.engine).empty());
    EXPECT_EQ(state_of(b), image);
}

TEST_F(HostState, WithoutAValidBrowserPositionTheNameIsFromHostAndANumber)
{
    ZendraSynthAudioProcessor a;
    a.engine->preset_index = -1;
    std::vector<uint8_t> image = state_of(a);
    ZendraSynthAudioProcessor b;
    b.setStateInformation(image.data(), static_cast<int>(image.size()));
    // "From Host " and N, 0..999,999 without leading zeros, as the state file would have been named.
    EXPECT_TRUE(
        std::regex_match(std::string(b.engine->current_preset_name), std::regex("From Host (0|[1-9][0-9]{0,5})")))
        << b.engine->current_preset_name;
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
    const fs::path foreign = fs::path(p.engine->presets_folder_path) / "From Host 42.zdr";
    {
        std::ofstream(foreign) << "someone else's";
    }
    const float level = p.engine->knob_value[75];
    for (const std::vector<uint8_t>& image : images)
    {
        p.setStateInformation(image.empty() ? nullptr : image.data(), static_cast<int>(image.size()));
        EXPECT_EQ(p.engine->preset_index, -2);
        EXPECT_FLOAT_EQ(p.engine->knob_value[75], level);
        EXPECT_EQ(state_of(p).size(), 187281u + 4096u + 8u + 10u);
    }
    EXPECT_TRUE(fs::exists(foreign));
    fs::remove(foreign);
    EXPECT_TRUE(temporary_files(*p.engine).empty());
}

TEST_F(HostState, WithoutAPresetsFolderTheImageStillCarriesTheWholeSound)
{
    ZendraSynthAudioProcessor p;
    p.engine->knob_value[75] = 0.4375f;
    copy_text_bounded(p.engine->presets_folder_path, kPathSize, "/nonexistent-folder/Presets/");
    const std::vector<uint8_t> image = state_of(p);
    ASSERT_EQ(image.size(), 187281u + 4096u * static_cast<size_t>(p.engine->frame_count) + 8u + 10u);
    float level = 0.0f;
    std::memcpy(&level, image.data() + 308, 4);
    EXPECT_EQ(level, 0.4375f);
    // Restoring needs no folder either.
    p.engine->knob_value[75] = 0.9f;
    p.setStateInformation(image.data(), static_cast<int>(image.size()));
    EXPECT_EQ(p.engine->knob_value[75], 0.4375f);
}
} // namespace
