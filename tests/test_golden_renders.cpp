// Bit-exact fingerprints of what the plug-in produces: every factory sound rendered at two rates
// and two block sizes, a seeded parameter-and-MIDI fuzz render, the host-state image of every
// factory sound and the embedded data archive. A change of structure must leave every one of
// them as it is; a change that alters the sound or the archive on purpose rewrites the table:
//
//     ZENDRA_GOLDEN_WRITE=1 build/release/tests/zendra_shell_tests --gtest_filter='GoldenRenders.*'
//
// and the new table (tests/golden/renders.txt) lands in the same commit as the change.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZendraDataArchive.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "formats/preset_image.h"
#include "engine/random_source.h"
#include "plugin/PluginProcessor.h"
#include "resources/factory_presets.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
#ifndef ZENDRA_GOLDEN_FILE
#define ZENDRA_GOLDEN_FILE "tests/golden/renders.txt"
#endif

// FNV-1a over bytes, 64 bits.
class Fingerprint
{
public:
    void add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    std::string hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// A small deterministic generator for the fuzz render (independent of the engine's own).
class Lcg
{
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    float unit() { return static_cast<float>(next() & 0xffffff) / static_cast<float>(0xffffff); }

private:
    uint32_t state_;
};

struct NoteEvent
{
    int block;
    int offset;
    int note;
    int velocity; // 0: note-off
};

// Renders `seconds` of audio through the processor in blocks of `block`, with the given note
// events, and returns the fingerprint of every output sample.
std::string render(ZendraSynthAudioProcessor& p, double rate, int block, double seconds,
                   const std::vector<NoteEvent>& events)
{
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
    const int blocks = static_cast<int>(seconds * rate / block);
    Fingerprint fp;
    juce::AudioBuffer<float> buffer(2, block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        for (const NoteEvent& e : events)
            if (e.block == b)
                midi.addEvent(e.velocity > 0
                                  ? juce::MidiMessage::noteOn(1, e.note, static_cast<juce::uint8>(e.velocity))
                                  : juce::MidiMessage::noteOff(1, e.note),
                              e.offset);
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            fp.add(buffer.getReadPointer(c), sizeof(float) * static_cast<size_t>(block));
    }
    p.releaseResources();
    return fp.hex();
}

// Notes held for one second from the second block, then released for half a second.
std::vector<NoteEvent> held(std::initializer_list<int> notes, double rate, int block)
{
    std::vector<NoteEvent> events;
    const int release = 1 + static_cast<int>(1.0 * rate / block);
    for (int note : notes)
    {
        events.push_back({1, 3, note, 100});
        events.push_back({release, 5, note, 0});
    }
    return events;
}

fs::path write_factory_file(const fs::path& folder, const Factory_Preset& preset)
{
    Preset_Image image;
    factory_base_image(image);
    preset.fill(image);
    const fs::path file = folder / (std::string(preset.name) + ".zdr");
    const std::vector<uint8_t> bytes = encode_preset_image(image);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// Loads a preset into a new processor with the file work done in line: tables a load or a moved
// analog-defect knob asks for are then ready in the same chunk, so renders never depend on when
// the file thread answers.
void load_preset(ZendraSynthAudioProcessor& p, const fs::path& file)
{
    p.engine->file_jobs.file_jobs_synchronous = true;
    p.engine->preset_store.RV_Load_Preset_EXEC(file.string().c_str(), false);
    p.engine->host_mirror.HOST_PARAM_update_value_after_preset_load();
}

// Every fingerprint by its name, computed afresh.
std::map<std::string, std::string> compute_fingerprints()
{
    std::map<std::string, std::string> result;
    const fs::path folder = fs::path(zendra_test::sandbox_home()) / "golden";
    fs::create_directories(folder);

    for (const Factory_Preset& preset : factory_presets())
    {
        const fs::path file = write_factory_file(folder, preset);
        const std::string name = preset.name;
        for (double rate : {44100.0, 96000.0})
            for (int block : {64, 512})
            {
                const std::string suffix = "@" + std::to_string(static_cast<int>(rate)) + "/" + std::to_string(block);
                struct Play
                {
                    const char* label;
                    std::vector<NoteEvent> events;
                };
                const Play plays[] = {{"chord", held({48, 55, 60, 64, 67}, rate, block)},
                                      {"note36", held({36}, rate, block)},
                                      {"note72", held({72}, rate, block)}};
                for (const Play& play : plays)
                {
                    ZendraSynthAudioProcessor p;
                    load_preset(p, file);
                    result["render " + name + " " + play.label + suffix] = render(p, rate, block, 1.5, play.events);
                }
            }

        ZendraSynthAudioProcessor p;
        load_preset(p, file);
        juce::MemoryBlock state;
        p.getStateInformation(state);
        Fingerprint fp;
        fp.add(state.getData(), state.getSize());
        result["state " + name] = fp.hex();
    }

    {
        // Random host-parameter moves and notes on the first factory sound, 300-sample blocks.
        const fs::path file = write_factory_file(folder, factory_presets()[0]);
        ZendraSynthAudioProcessor p;
        load_preset(p, file);
        const int block = 300;
        p.setRateAndBufferSizeDetails(48000.0, block);
        p.prepareToPlay(48000.0, block);
        Lcg random(20261227u);
        Fingerprint fp;
        juce::AudioBuffer<float> buffer(2, block);
        auto& parameters = p.getParameters();
        for (int b = 0; b < 400; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            for (int k = random.below(3); k > 0; --k)
                parameters[random.below(kHostParamCount)]->setValue(random.unit());
            for (int k = random.below(3); k > 0; --k)
            {
                const int note = 24 + random.below(72);
                const int offset = random.below(block);
                if (random.below(3) == 0)
                    midi.addEvent(juce::MidiMessage::noteOff(1, note), offset);
                else
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(1 + random.below(127))),
                                  offset);
            }
            if (random.below(16) == 0)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, random.below(2) * 127), random.below(block));
            p.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                fp.add(buffer.getReadPointer(c), sizeof(float) * static_cast<size_t>(block));
        }
        p.releaseResources();
        result["fuzz seed 20261227"] = fp.hex();
    }

    Fingerprint archive;
    archive.add(ZendraArchiveData::ZendraSynth_Arvend_Data_zip,
                static_cast<size_t>(ZendraArchiveData::ZendraSynth_Arvend_Data_zipSize));
    result["archive"] = archive.hex();
    return result;
}

std::map<std::string, std::string> read_table(const fs::path& file)
{
    std::map<std::string, std::string> table;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t space = line.rfind(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        table[line.substr(0, space)] = line.substr(space + 1);
    }
    return table;
}

TEST(GoldenRenders, EveryFingerprintMatchesTheRecordedTable)
{
    zendra_test::sandbox_home();
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    // Note starts seed their draws from the clock; a fixed clock makes noisy sounds repeatable.
    pin_seed_clock(1767225600);
    struct Unpin
    {
        ~Unpin() { pin_seed_clock(-1); }
    } unpin;
    const fs::path table_file = fs::path(ZENDRA_SOURCE_DIR) / ZENDRA_GOLDEN_FILE;
    const std::map<std::string, std::string> now = compute_fingerprints();

    const char* write = std::getenv("ZENDRA_GOLDEN_WRITE");
    if (write != nullptr && std::strcmp(write, "1") == 0)
    {
        fs::create_directories(table_file.parent_path());
        std::ofstream out(table_file);
        out << "# name fingerprint (FNV-1a 64 of the output samples or bytes); see test_golden_renders.cpp\n";
        for (const auto& [name, hash] : now)
            out << name << ' ' << hash << '\n';
        GTEST_SKIP() << "wrote " << now.size() << " fingerprints to " << table_file;
    }

    const std::map<std::string, std::string> recorded = read_table(table_file);
    ASSERT_FALSE(recorded.empty()) << "no table at " << table_file;
    EXPECT_EQ(recorded.size(), now.size());
    for (const auto& [name, hash] : recorded)
    {
        const auto it = now.find(name);
        if (it == now.end())
        {
            ADD_FAILURE() << "not computed any more: " << name;
            continue;
        }
        EXPECT_EQ(it->second, hash) << name;
    }
}
} // namespace
