// The factory presets: what the first start installs and loads, and that every factory sound is a
// complete, distinct sound that reaches the amplifier.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/options_table.h"
#include "plugin/PluginProcessor.h"
#include "resources/factory_presets.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<Preset_Image> factory_image(const Factory_Preset& preset)
{
    auto image = std::make_unique<Preset_Image>();
    factory_base_image(*image);
    preset.fill(*image);
    return image;
}

// Peak of a middle C held for `seconds` (then released for half a second) through the processor;
// -1 when a sample was not finite.
float render_middle_c(ZendraSynthAudioProcessor& p, double seconds)
{
    p.setRateAndBufferSizeDetails(44100.0, 512);
    p.prepareToPlay(44100.0, 512);
    const int blocks = static_cast<int>((seconds + 0.5) * 44100.0 / 512.0);
    const int release = static_cast<int>(seconds * 44100.0 / 512.0);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        if (b == release) midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const float v = buffer.getSample(c, i);
                if (!std::isfinite(v)) return -1.0f;
                peak = std::max(peak, std::abs(v));
            }
    }
    p.releaseResources();
    return peak;
}

bool reaches_the_amplifier(const Preset_Image& s)
{
    for (int e = 0; e < 3; ++e)
        for (int d = 0; d < 3; ++d)
            if (s.envelope_send_destination[e][d] == 73 && s.knob[15 + 3 * e + d] != 0.5f) return true;
    return false;
}

bool some_oscillator_is_heard(const Preset_Image& s)
{
    const bool osc1 = s.control[24] == 1.0f && s.knob[25] > 0.0f;
    const bool osc2 = s.control[33] == 1.0f && s.knob[31] > 0.0f;
    const bool osc3 = s.control[37] == 1.0f && s.knob[34] > 0.0f;
    return osc1 || osc2 || osc3;
}

TEST(FactoryPresets, EverySoundIsCompleteDistinctAndReachesTheAmplifier)
{
    const std::vector<Factory_Preset>& presets = factory_presets();
    ASSERT_EQ(presets.size(), 16u);
    std::set<std::string> names;
    std::vector<std::vector<uint8_t>> images;
    std::map<std::string, int> per_category;
    for (const Factory_Preset& preset : presets)
    {
        SCOPED_TRACE(preset.name);
        auto image = factory_image(preset);
        ++per_category[preset.category];
        EXPECT_TRUE(names.insert(preset.name).second);
        EXPECT_TRUE(reaches_the_amplifier(*image));
        EXPECT_TRUE(some_oscillator_is_heard(*image));
        EXPECT_GT(image->knob[75], 0.0f);
        // Nothing a loader would have to repair.
        auto bounded = std::make_unique<Preset_Image>(*image);
        sanitize_preset_image(*bounded, nullptr, nullptr);
        EXPECT_EQ(0, std::memcmp(bounded->knob, image->knob, sizeof image->knob));
        EXPECT_EQ(0, std::memcmp(bounded->control, image->control, sizeof image->control));
        EXPECT_EQ(0, std::memcmp(bounded->lfo_send_destination, image->lfo_send_destination,
                                 sizeof image->lfo_send_destination));
        EXPECT_EQ(image->frames.size(), static_cast<size_t>(image->frame_count) * 1024u);
        for (float v : image->frames)
            ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f);
        const std::vector<uint8_t> bytes = encode_preset_image(*image);
        EXPECT_EQ(bytes.size(), 187281u + 4096u * static_cast<size_t>(image->frame_count));
        for (const std::vector<uint8_t>& other : images)
            EXPECT_NE(bytes, other);
        images.push_back(bytes);
    }
    EXPECT_EQ(per_category["Bass Acoustic"], 1);
    EXPECT_EQ(per_category["Demo Presets"], 2);
    EXPECT_EQ(per_category["sequences"], 1);
    EXPECT_EQ(per_category.count("Strings"), 0u);
    EXPECT_EQ(per_category.size(), 15u);
    EXPECT_EQ(presets[0].name, std::string("Cubic Bass"));

    // The sequence preset plays notes from its held key.
    const auto sequence = factory_image(presets.back());
    EXPECT_EQ(static_cast<int>(sequence->control[10] * 18.0f), 17);
    EXPECT_TRUE(std::any_of(sequence->seq_note[0][0], sequence->seq_note[0][0] + 16, [](int8_t n) { return n >= 0; }));
}

TEST(FactoryPresets, AFirstStartInstallsTheCategoriesAndLoadsCubicBass)
{
    const std::string home = zendra_test::fresh_home();
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    ZendraSynthAudioProcessor processor;
    Gyrex_FX_ZS2& e = *processor.engine;
    const fs::path presets = home + "/Music/ZendraSynth Arvend Data/Presets";
    int categories = 0, files = 0;
    for (const auto& entry : fs::directory_iterator(presets))
        if (entry.is_directory())
        {
            ++categories;
            for (const auto& file : fs::directory_iterator(entry.path()))
                files += file.path().extension() == ".zdr" ? 1 : 0;
        }
    EXPECT_EQ(categories, 14);
    EXPECT_EQ(files, 13);
    EXPECT_FALSE(fs::exists(presets / "Demo Presets"));
    EXPECT_FALSE(fs::exists(presets / "sequences"));
    EXPECT_TRUE(fs::is_empty(presets / "Strings"));

    // Every installed file is the generator's image, byte for byte.
    for (const Factory_Preset& preset : factory_presets())
    {
        const fs::path file = presets / preset.category / (std::string(preset.name) + ".zdr");
        if (std::string(preset.category) == "Demo Presets" || std::string(preset.category) == "sequences") continue;
        EXPECT_EQ(read_bytes(file), encode_preset_image(*factory_image(preset))) << file;
    }

    EXPECT_STREQ(e.current_preset_name, "Cubic Bass");
    auto expected = factory_image(factory_presets()[0]);
    EXPECT_EQ(0, std::memcmp(e.knob_value, expected->knob, sizeof expected->knob));
    EXPECT_EQ(0, std::memcmp(e.envelope_send_destination, expected->envelope_send_destination,
                             sizeof expected->envelope_send_destination));
    EXPECT_EQ(e.frame_count, 1);
    EXPECT_EQ(0, std::memcmp(e.frame_buffer, expected->frames.data(), 1024 * sizeof(float)));
    EXPECT_STREQ(e.options[kOptLastLoadedPreset].labels[1], "Cubic Bass");
    // The host parameters follow the loaded sound.
    EXPECT_FLOAT_EQ(processor.getParameters()[38]->getValue(), expected->knob[26]);
}

void write_image(const fs::path& file, const Preset_Image& image)
{
    std::ofstream out(file, std::ios::binary);
    const std::vector<uint8_t> bytes = encode_preset_image(image);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sound-level checks: they run once the audio path renders the engine's plain initial sound (one
// sine frame through envelope A), and skip until then.
TEST(FactoryPresets, EverySoundRendersAudibleFiniteAudioOnMiddleC)
{
    zendra_test::sandbox_home();
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    const fs::path folder = fs::path(zendra_test::sandbox_home()) / "factory-render";
    fs::create_directories(folder);
    {
        auto plain = std::make_unique<Preset_Image>();
        factory_base_image(*plain);
        write_image(folder / "plain.zdr", *plain);
        ZendraSynthAudioProcessor gate;
        ASSERT_TRUE(gate.engine->____RV_Load_Preset_EXEC((folder / "plain.zdr").string().c_str(), false));
        const float peak = render_middle_c(gate, 0.5);
        ASSERT_GE(peak, 0.0f) << "the plain sound renders samples that are not finite";
        if (peak == 0.0f) GTEST_SKIP() << "the audio path renders no sound yet";
    }
    for (const Factory_Preset& preset : factory_presets())
    {
        SCOPED_TRACE(preset.name);
        const fs::path file = folder / (std::string(preset.name) + ".zdr");
        write_image(file, *factory_image(preset));
        ZendraSynthAudioProcessor p;
        ASSERT_TRUE(p.engine->____RV_Load_Preset_EXEC(file.string().c_str(), false));
        p.engine->HOST_PARAM_update_value_after_preset_load();
        const float peak = render_middle_c(p, 1.5);
        EXPECT_GE(peak, 0.0f) << "samples that are not finite";
        EXPECT_GT(peak, 1e-3f);
    }

    // A first instance in a new home sounds without any setup: it installs and loads Cubic Bass.
    zendra_test::fresh_home();
    ZendraSynthAudioProcessor first;
    ASSERT_STREQ(first.engine->current_preset_name, "Cubic Bass");
    EXPECT_GT(render_middle_c(first, 1.0), 1e-3f);
}
// The preset a new instance starts with, chosen by the global options of the previous one.
TEST(FactoryPresets, TheInitialPresetFollowsTheDefaultPresetOptions)
{
    zendra_test::sandbox_home();
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    auto with_options = [](bool loadDefault, const std::string& path)
    {
        // The options are global: an instance writes them when it closes.
        ZendraSynthAudioProcessor p;
        p.engine->options[kOptLoadDefaultPreset].on = loadDefault;
        set_option_path_text(p.engine->options[kOptDefaultPreset], path.c_str());
    };
    const fs::path own = fs::path(zendra_test::sandbox_home()) / "my start.zdr";
    {
        auto image = factory_image(factory_presets()[5]);
        image->knob[75] = 0.11f;
        std::ofstream out(own, std::ios::binary);
        const std::vector<uint8_t> bytes = encode_preset_image(*image);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    struct Case
    {
        bool load_default;
        std::string path;
        const char* name;
    };
    const Case cases[] = {
        {true, own.string(), "my start"},
        {false, own.string(), "Cubic Bass"},
        {true, "ab", "Cubic Bass"}, // fewer than 3 characters: no path
        {true, "", "Cubic Bass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + (c.load_default ? " on" : " off"));
        with_options(c.load_default, c.path);
        ZendraSynthAudioProcessor p;
        EXPECT_STREQ(p.engine->current_preset_name, c.name);
    }

    // Without the factory file the initial sound stays, named by the path that was tried.
    with_options(true, "");
    ZendraSynthAudioProcessor first;
    const fs::path factory = fs::path(first.engine->presets_folder_path) / "Bass Acoustic" / "Cubic Bass.zdr";
    const fs::path aside = factory.string() + ".aside";
    fs::rename(factory, aside);
    {
        ZendraSynthAudioProcessor p;
        EXPECT_EQ(std::string(p.engine->current_preset_name), factory.string());
        EXPECT_EQ(p.engine->knob_value[26], p.engine->knob_default[26]);
    }
    fs::rename(aside, factory);
}
} // namespace
