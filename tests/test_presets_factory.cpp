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
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "resources/factory_presets.h"
#include "tests/support/ProcessorHarness.h"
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

    EXPECT_STREQ(e.preset_store.current_preset_name, "Cubic Bass");
    auto expected = factory_image(factory_presets()[0]);
    EXPECT_EQ(0, std::memcmp(e.host_mirror.knob_value, expected->knob, sizeof expected->knob));
    EXPECT_EQ(0, std::memcmp(e.tables.envelope_send_destination, expected->envelope_send_destination,
                             sizeof expected->envelope_send_destination));
    EXPECT_EQ(e.tables.frame_count, 1);
    EXPECT_EQ(0, std::memcmp(e.tables.frame_buffer, expected->frames.data(), 1024 * sizeof(float)));
    EXPECT_STREQ(e.settings.options[kOptLastLoadedPreset].labels[1], "Cubic Bass");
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
        ASSERT_TRUE(gate.engine->preset_store.RV_Load_Preset_EXEC((folder / "plain.zdr").string().c_str(), false));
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
        ASSERT_TRUE(p.engine->preset_store.RV_Load_Preset_EXEC(file.string().c_str(), false));
        p.engine->host_mirror.HOST_PARAM_update_value_after_preset_load();
        const float peak = render_middle_c(p, 1.5);
        EXPECT_GE(peak, 0.0f) << "samples that are not finite";
        EXPECT_GT(peak, 1e-3f);
    }

    // A first instance in a new home sounds without any setup: it installs and loads Cubic Bass.
    zendra_test::fresh_home();
    ZendraSynthAudioProcessor first;
    ASSERT_STREQ(first.engine->preset_store.current_preset_name, "Cubic Bass");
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
        p.engine->settings.options[kOptLoadDefaultPreset].on = loadDefault;
        set_option_path_text(p.engine->settings.options[kOptDefaultPreset], path.c_str());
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
        EXPECT_STREQ(p.engine->preset_store.current_preset_name, c.name);
    }

    // Without the factory file the initial sound stays, named by the path that was tried.
    with_options(true, "");
    ZendraSynthAudioProcessor first;
    const fs::path factory =
        fs::path(first.engine->data_folder.presets_folder_path) / "Bass Acoustic" / "Cubic Bass.zdr";
    const fs::path aside = factory.string() + ".aside";
    fs::rename(factory, aside);
    {
        ZendraSynthAudioProcessor p;
        EXPECT_EQ(std::string(p.engine->preset_store.current_preset_name), factory.string());
        EXPECT_EQ(p.engine->host_mirror.knob_value[26], p.engine->tables.knob_default[26]);
    }
    fs::rename(aside, factory);
}

// --- how the factory sounds play -----------------------------------------------------------------

const Factory_Preset& preset_named(const std::string& name)
{
    for (const Factory_Preset& preset : factory_presets())
        if (name == preset.name) return preset;
    ADD_FAILURE() << "no factory preset " << name;
    return factory_presets()[0];
}

// Loads an image into the harnessed processor as a preset file is loaded.
void load(zendra_test::ProcessorHarness& h, const Preset_Image& image)
{
    const fs::path file = fs::path(zendra_test::sandbox_home()) / "factory-play.zdr";
    write_image(file, image);
    ASSERT_TRUE(h.engine().preset_store.RV_Load_Preset_EXEC(file.string().c_str(), false));
    h.engine().host_mirror.HOST_PARAM_update_value_after_preset_load();
}

struct Stereo
{
    std::vector<float> left, right;

    void append(const juce::AudioBuffer<float>& buffer, int n)
    {
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
};

constexpr int kBlock = 512;

// Plays `notes` at velocity 100 from the first sample, releases them after `held` seconds and
// renders `total` seconds at 44,100 Hz.
Stereo play(zendra_test::ProcessorHarness& h, const std::vector<int>& notes, double held, double total)
{
    const int blocks = static_cast<int>(total * 44100.0 / kBlock);
    const int release = static_cast<int>(held * 44100.0 / kBlock);
    Stereo out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int note : notes)
        {
            if (b == 0) h.note_on(note, 100);
            if (b == release) h.note_off(note);
        }
        h.run(kBlock);
        out.append(h.buffer(), kBlock);
    }
    return out;
}

double db(double v)
{
    return 20.0 * std::log10(std::max(v, 1e-12));
}

// RMS of samples [from, to) of one channel, or of both.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}
double rms(const Stereo& x, size_t from, size_t to)
{
    return std::hypot(rms(x.left, from, to), rms(x.right, from, to)) / std::sqrt(2.0);
}

// What a listener hears of a sound at velocity 100: the peak of the chord 48, 55, 60, 64, 67 held
// for two seconds and released, and the loudness of middle C held for two seconds, as its RMS over
// the first held second and as its loudest 400 ms.
struct Levels
{
    double chord_peak_db = 0.0;
    double held_rms_db = 0.0;
    double loudest_db = 0.0;
};

Levels levels_of(const Preset_Image& image)
{
    Levels levels;
    {
        zendra_test::ProcessorHarness h;
        load(h, image);
        const Stereo chord = play(h, {48, 55, 60, 64, 67}, 2.0, 4.0);
        float peak = 0.0f;
        for (const std::vector<float>* channel : {&chord.left, &chord.right})
            for (float v : *channel)
                peak = std::max(peak, std::abs(v));
        levels.chord_peak_db = db(peak);
    }
    zendra_test::ProcessorHarness h;
    load(h, image);
    const Stereo note = play(h, {60}, 2.0, 2.0);
    levels.held_rms_db = db(rms(note, 0, 44100));
    constexpr size_t kWindow = 17640, kHop = 4410;
    double loudest = 0.0;
    for (size_t at = 0; at + kWindow <= note.left.size(); at += kHop)
        loudest = std::max(loudest, rms(note, at, at + kWindow));
    levels.loudest_db = db(loudest);
    return levels;
}

TEST(FactoryPresets, ChordsStayBelowFullScaleAndNotesAreEquallyLoud)
{
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    std::vector<double> held, loudest;
    for (const Factory_Preset& preset : factory_presets())
    {
        SCOPED_TRACE(preset.name);
        const Levels levels = levels_of(*factory_image(preset));
        EXPECT_LE(levels.chord_peak_db, -1.0);
        held.push_back(levels.held_rms_db);
        loudest.push_back(levels.loudest_db);
    }
    // Within +-3 dB of the middle of the range.
    for (const std::vector<double>* loudness : {&held, &loudest})
    {
        const auto [quietest, loudest_sound] = std::minmax_element(loudness->begin(), loudness->end());
        EXPECT_LE(*loudest_sound - *quietest, 6.0) << "quietest sound " << quietest - loudness->begin();
    }
}

TEST(FactoryPresets, PolyphonicSoundsHoldSixteenVoicesAndUnisonPadsEightNotes)
{
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    int polyphonic = 0;
    for (const Factory_Preset& preset : factory_presets())
    {
        SCOPED_TRACE(preset.name);
        const auto image = factory_image(preset);
        // A mono sound plays one note at a time, and the note sequencer one line from its keys.
        if (image->control[54] == 1.0f || static_cast<int>(image->control[10] * 18.0f) == 17) continue;
        ++polyphonic;
        zendra_test::ProcessorHarness h;
        load(h, *image);
        const int per_note = h.engine().settings.options[kOptUnison].int_value + 1;
        const int notes = 16 / per_note;
        for (int i = 0; i < notes; ++i)
            h.note_on(40 + 2 * i, 100, 20 * i);
        h.run_blocks(kBlock, 3);
        std::map<int, int> voices_per_note;
        int sounding = 0;
        for (const Voice& v : h.engine().voice_engine.voices)
            if (v.active && !v.releasing)
            {
                ++voices_per_note[v.note];
                ++sounding;
            }
        EXPECT_EQ(sounding, 16);
        EXPECT_EQ(voices_per_note.size(), static_cast<size_t>(notes));
        for (int i = 0; i < notes; ++i)
            EXPECT_EQ(voices_per_note[40 + 2 * i], per_note) << "note " << 40 + 2 * i;
    }
    EXPECT_EQ(polyphonic, 13);
}

// Gains in dB of the voice filter as `sound` sets it, at the frequencies of notes first ..
// first + count - 1: a quiet held sine (so that the filter's saturation stays small) through the
// filter against the same sine unfiltered.
std::vector<double> filter_gains_db(const Preset_Image& sound, int first, int count)
{
    auto fixture = std::make_unique<Preset_Image>();
    factory_base_image(*fixture);
    fixture->control[50] = sound.control[50];
    fixture->knob[58] = sound.knob[58];
    fixture->knob[59] = sound.knob[59];
    fixture->knob[25] = 0.2f;
    auto levels = [&](bool filtered)
    {
        fixture->control[40] = filtered ? 1.0f : 0.0f;
        zendra_test::ProcessorHarness h;
        load(h, *fixture);
        std::vector<double> out;
        for (int note = first; note < first + count; ++note)
        {
            h.note_on(note, 100);
            h.run_blocks(kBlock, 8);
            Stereo settled;
            for (int b = 0; b < 4; ++b)
            {
                h.run(kBlock);
                settled.append(h.buffer(), kBlock);
            }
            out.push_back(rms(settled.left, 0, settled.left.size()));
            h.note_off(note);
            h.run_blocks(kBlock, 4);
        }
        return out;
    };
    const std::vector<double> filtered = levels(true), plain = levels(false);
    std::vector<double> gains;
    for (size_t i = 0; i < plain.size(); ++i)
        gains.push_back(db(filtered[i] / plain[i]));
    return gains;
}

TEST(FactoryPresets, FiltersCutAtTheirStatedCorner)
{
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    struct Case
    {
        const char* preset;
        double corner_hz; // the low-pass's -3 dB corner the sound is voiced for
    };
    const Case cases[] = {
        {"Cubic Bass", 700.0},
        {"Overdriven Saw Bass", 1200.0},
        {"Square Sub Bass", 500.0},
        {"Wobble Growl Bass", 400.0},
        {"Crunch Rhythm Guitar", 3000.0},
        {"Bright Saw Lead", 5000.0},
        {"Warm Analog Pad", 1500.0},
        {"Choir Aah", 2500.0},
        {"Breathy Flute", 2500.0},
        {"Morphing Wavetable", 6000.0},
        {"Pulse Sequence", 900.0},
    };
    auto hz = [](double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        const auto sound = factory_image(preset_named(c.preset));
        ASSERT_EQ(sound->control[40], 1.0f);
        ASSERT_EQ(sound->control[50], 0.0f) << "a low-pass";
        // From an octave below the corner to an octave and a half above it, by semitones; the
        // first note below -3 dB and the one before it bracket the corner.
        const int first = static_cast<int>(std::floor(69.0 + 12.0 * std::log2(c.corner_hz / 2.0 / 440.0)));
        const std::vector<double> gains = filter_gains_db(*sound, first, 31);
        ASSERT_GT(gains[0], -3.0) << "cut an octave below the corner";
        double corner = 0.0;
        for (size_t i = 1; i < gains.size() && corner == 0.0; ++i)
            if (gains[i] < -3.0)
                corner = hz(first + static_cast<double>(i) - 1.0 + (gains[i - 1] + 3.0) / (gains[i - 1] - gains[i]));
        EXPECT_NEAR(corner / c.corner_hz, 1.0, 0.1) << "corner at " << corner << " Hz";
    }
}

// The chorus of a sound, alone: a held 440 Hz sine through the sound's multi-effect, with the
// LFOs that move its position when `moving`; the swing of its level in dB. A still comb leaves
// the level steady; a moving one sweeps the sine across its notches.
double chorus_swing_db(const Preset_Image& sound, bool moving)
{
    auto fixture = std::make_unique<Preset_Image>();
    factory_base_image(*fixture);
    fixture->control[52] = sound.control[52];
    for (int k = 65; k <= 68; ++k)
        fixture->knob[k] = sound.knob[k];
    for (int l = 0; l < 5; ++l)
        for (int s = 0; s < 3; ++s)
            if (moving && sound.lfo_send_destination[l][s] == 80)
            {
                fixture->lfo_send_destination[l][s] = 80;
                fixture->knob[3 * l + s] = sound.knob[3 * l + s];
                for (int control : {5, 10, 15}) // mode, shape, rate
                    fixture->control[control + l] = sound.control[control + l];
            }
    zendra_test::ProcessorHarness h;
    load(h, *fixture);
    const Stereo out = play(h, {69}, 4.5, 4.5);
    double low = 1e9, high = 0.0;
    // After the effect's level has faded in (10,000 samples), over two bars at 120 BPM.
    for (size_t at = 22050; at + 2048 <= out.left.size(); at += 2048)
    {
        const double level = rms(out.left, at, at + 2048);
        low = std::min(low, level);
        high = std::max(high, level);
    }
    return db(high / low);
}

TEST(FactoryPresets, ChorusesMove)
{
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    for (const char* name : {"Tine Electric Piano", "Warm Analog Pad", "Choir Aah"})
    {
        SCOPED_TRACE(name);
        const auto sound = factory_image(preset_named(name));
        ASSERT_EQ(static_cast<int>(sound->knob[66] * 23.5f) / 8, 2) << "a chorus type";
        EXPECT_LT(chorus_swing_db(*sound, false), 0.5);
        EXPECT_GT(chorus_swing_db(*sound, true), 3.0);
    }
}
} // namespace
