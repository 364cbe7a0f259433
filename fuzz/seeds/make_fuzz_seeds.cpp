// Writes the seed inputs of every fuzz target, one folder per target, from the project's own
// writers: the factory presets, effect presets and movies, the default option file, small WAV and
// AIFF files and zip archives (among them the hostile entries a dropped archive may carry), and
// the texts "Data Location.txt" may hold.
//
//   make_fuzz_seeds <output folder> <data_location target's home> <stamp file>
#include "formats/effect_preset_file.h"
#include "formats/format_sizes.h"
#include "formats/movie_file.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"
#include "formats/preset_image.h"
#include "resources/factory_effects.h"
#include "resources/factory_presets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Set once in main before any seed function runs; each target's folder is resolved beneath it.
juce::File out_root;

// Replaces a seed of the same name whole. A failed write ends the process with status 1, so main
// never reaches its stamp file and a partial set of seeds is not marked as done.
void write_seed(const char* target, const std::string& name, const Bytes& bytes)
{
    const juce::File folder = out_root.getChildFile(target);
    folder.createDirectory();
    if (!folder.getChildFile(name).replaceWithData(bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "cannot write seed %s/%s\n", target, name.c_str());
        std::exit(1);
    }
}

// Overwrites four bytes in the machine's own byte order and never grows the vector, so the caller
// must pass an offset with four bytes left after it.
void put32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Turns the bytes 01 02 03 04 into 04 03 02 01, word by word and in place; a tail shorter than
// four bytes stays as it is.
void reverse_words(Bytes& b)
{
    for (size_t i = 0; i + 4 <= b.size(); i += 4)
        std::swap(b[i], b[i + 3]), std::swap(b[i + 1], b[i + 2]);
}

// --- presets and host states ------------------------------------------------------------------

Bytes factory_preset_bytes(const Factory_Preset& preset)
{
    auto image = std::make_unique<Preset_Image>();
    // The base goes in before the preset's own fill, so that whatever the preset sets lands on top
    // of it.
    factory_base_image(*image);
    preset.fill(*image);
    return encode_preset_image(*image);
}

void preset_seeds()
{
    const auto& presets = factory_presets();
    Bytes first;
    for (size_t i = 0; i < presets.size(); i += 4) // every fourth: the corpus stays small
    {
        Bytes bytes = factory_preset_bytes(presets[i]);
        // Preset 0 is kept uncut as the template for the older versions, the short layout and the
        // swapped file below.
        if (first.empty()) first = bytes;
        write_seed("preset_file", "factory_" + std::to_string(i) + ".zdr", bytes);
    }

    // Every older version the loader reads, cut to the length its layout takes for one frame.
    for (int32_t version = 1; version < kPresetVersion; ++version)
    {
        Bytes bytes = first;
        // The version sits at byte 0 and the frame count at byte 4. Both are patched before the
        // layout is identified, because those eight bytes are the header it is given.
        put32(bytes, 0, static_cast<uint32_t>(version));
        put32(bytes, 4, 1);
        const Preset_Layout layout = identify_preset_layout(bytes.data(), 8, bytes.size(), false);
        // A version number without a valid layout gets no seed, since there would be no frame
        // offset to cut at.
        if (!layout.valid) continue;
        // The minimum makes this a cut only: a layout reaching past the template's end leaves the
        // bytes at full length instead of padding them with zeros.
        bytes.resize(std::min(bytes.size(), layout.frames_offset + kPresetFrameBytes));
        write_seed("preset_file", "version_" + std::to_string(version) + ".zdr", bytes);
    }
    // The shorter factory layout (108-entry MIDI-learn tables) and a file of the other byte order.
    Bytes shorter = first;
    put32(shorter, 4, 1);
    shorter.resize(kPresetV16FactoryBodySize + kPresetFrameBytes);
    write_seed("preset_file", "short_learn_tables.zdr", shorter);
    Bytes swapped = first;
    // The count must be patched before the words are reversed: put32 writes in native order, so a
    // later patch would leave one word unswapped in a swapped file.
    put32(swapped, 4, 1);
    swapped.resize(kPresetV16BodySize + kPresetFrameBytes);
    reverse_words(swapped);
    write_seed("preset_file", "other_byte_order.zdr", swapped);

    // Host states: the image with its browser position, then 10 zero bytes.
    const int32_t positions[][2] = {{0, 0}, {-1, -1}, {3, 7}};
    // Testing p against the preset count also keeps the modulo below from dividing by zero. The
    // presets taken are 0, 8 and 16, wrapped to the count: with 10 presets they would be 0, 8 and
    // 6.
    for (size_t p = 0; p < 3 && p < presets.size(); ++p)
    {
        Bytes state = factory_preset_bytes(presets[p * 8 % presets.size()]);
        const size_t at = state.size();
        // The added bytes arrive zeroed, so only the two position words need writing and the last
        // ten are already right. The cast stores a position of -1 as 0xffffffff.
        state.resize(at + kPresetIndicesSize + 10, 0);
        put32(state, at, static_cast<uint32_t>(positions[p][0]));
        put32(state, at + 4, static_cast<uint32_t>(positions[p][1]));
        write_seed("host_state", "state_" + std::to_string(p), state);
    }
    write_seed("host_state", "four_zero_bytes", Bytes(4, 0));
}

// --- option file --------------------------------------------------------------------------------

void option_seeds()
{
    std::vector<Option_type> slots(kOptionSlotCount);
    // Clearing has to come before the two define calls, or it would wipe the entries they make.
    clear_option_slots(slots.data());
    define_preset_options(slots.data(), 0);
    define_global_options(slots.data());
    const juce::File file = out_root.getChildFile("option_file/option.sys");
    // write_option_file writes to a path by itself and bypasses write_seed, so the folder is
    // created here first.
    out_root.getChildFile("option_file").createDirectory();
    if (!write_option_file(slots.data(), file.getFullPathName().toRawUTF8()))
    {
        std::fprintf(stderr, "cannot write the option file seed\n");
        std::exit(1);
    }
    // Reads back the file just written and keeps its first half, rounded down (101 bytes would
    // give 50), as an option file that breaks off early.
    juce::MemoryBlock whole;
    file.loadFileAsData(whole);
    const auto* b = static_cast<const uint8_t*>(whole.getData());
    write_seed("option_file", "first_half.sys", Bytes(b, b + whole.getSize() / 2));
}

// --- effect presets and movies --------------------------------------------------------------------

void effect_and_movie_seeds()
{
    for (const Factory_Effect_Preset& preset : factory_effect_presets())
    {
        // As with the presets, the base comes first and the preset fills in over it. One filled
        // record then yields both seeds, which differ only in the flag passed to the encoder.
        auto file = std::make_unique<Effect_Preset_File>();
        factory_effect_base(*file);
        preset.fill(*file);
        write_seed("effect_preset", std::string(preset.name) + preset.extension, encode_effect_preset(*file, false));
        write_seed("effect_preset", std::string(preset.name) + "_swapped" + preset.extension,
                   encode_effect_preset(*file, true));
    }
    for (const Factory_Movie& movie : factory_movies())
    {
        // All frames lie end to end in one flat array, so frame 3 starts at element 3 *
        // kMovieFrameSize; the encoder gets the same array for both files.
        std::vector<float> frames(kFactoryMovieFrames * kMovieFrameSize);
        for (int f = 0; f < kFactoryMovieFrames; ++f)
            movie.frame(f, frames.data() + f * kMovieFrameSize);
        write_seed("movie_file", std::string(movie.name) + ".zmv",
                   encode_movie(frames.data(), kFactoryMovieFrames, false));
        write_seed("movie_file", std::string(movie.name) + "_swapped.zmv",
                   encode_movie(frames.data(), kFactoryMovieFrames, true));
    }
    // A header whose count promises more frames than the file holds.
    std::vector<float> one(kMovieFrameSize, 0.25f);
    // Encoded with one frame, then the count at byte 8 is raised to 3, so a reader that believes
    // the header looks for two frames that are not there.
    Bytes header = encode_movie(one.data(), 1, false);
    put32(header, 8, 3);
    write_seed("movie_file", "count_beyond_end.zmv", header);
}

// --- sound files --------------------------------------------------------------------------------

void sound_seed(juce::AudioFormat& format, const char* name, double rate, int channels, int bits, int length)
{
    // The inner scope matters: destroying the writer completes the file's header and flushes the
    // stream into the block, so the block may be read only after the closing brace.
    juce::MemoryBlock block;
    {
        auto* stream = new juce::MemoryOutputStream(block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(stream, rate, static_cast<unsigned int>(channels), bits, {}, 0));
        // The writer owns the stream only once it has been created; on failure the stream still
        // belongs to this function and is deleted here.
        if (writer == nullptr)
        {
            delete stream;
            std::fprintf(stderr, "no writer for %s\n", name);
            std::exit(1);
        }
        juce::AudioBuffer<float> sound(channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
            {
                // A plucked saw at 110 Hz with a second partial: a pitch to find, a decay to follow.
                const double t = i / rate;
                // The ramp runs from -1 to 1, about 401 samples a cycle at 44.1 kHz. The weights
                // 0.6 and 0.2 keep the sum within 0.8, so no sample clips, and each channel gets
                // the same signal.
                const double saw = 2.0 * std::fmod(110.0 * t, 1.0) - 1.0;
                sound.setSample(ch, i,
                                static_cast<float>((0.6 * saw + 0.2 * std::sin(2.0 * 3.14159265 * 220.0 * t)) *
                                                   std::exp(-3.0 * t)));
            }
        writer->writeFromAudioSampleBuffer(sound, 0, length);
    }
    const auto* b = static_cast<const uint8_t*>(block.getData());
    write_seed("sound_import", name, Bytes(b, b + block.getSize()));
}

// The lengths are in samples, so each sound lasts less than 0.07 seconds and the files stay small.
// At 32 bits the WAV writer stores floats instead of integers.
void sound_seeds()
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    sound_seed(wav, "mono_16bit_44k.wav", 44100.0, 1, 16, 3000);
    sound_seed(wav, "stereo_24bit_48k.wav", 48000.0, 2, 24, 2000);
    sound_seed(wav, "mono_float_96k.wav", 96000.0, 1, 32, 2500);
    sound_seed(wav, "mono_8bit_22k.wav", 22050.0, 1, 8, 1500);
    sound_seed(aiff, "mono_16bit_44k.aif", 44100.0, 1, 16, 3000);
    sound_seed(aiff, "stereo_24bit_32k.aif", 32000.0, 2, 24, 1800);
}

// --- archives -----------------------------------------------------------------------------------

struct Raw_Entry
{
    std::string name;
    std::string data;
    uint32_t unix_mode = 0100644; // regular file; 0120777 is a symbolic link
};

// A zip of stored entries, made by hand so that names and attributes can be anything.
Bytes raw_zip(const std::vector<Raw_Entry>& entries)
{
    // The local headers and data go straight to out while the directory records gather in central,
    // which is appended once every entry's offset is known. For one entry with a 1-byte name and 2
    // bytes of data, the directory starts at 30 + 1 + 2 = 33 and is 46 + 1 = 47 bytes long.
    Bytes out, central;
    // Zip fields are little-endian, so bytes are pushed low first whatever the machine: 0x0314
    // becomes 14 03.
    auto u16 = [](Bytes& b, uint32_t v) { b.push_back(v & 0xff), b.push_back((v >> 8) & 0xff); };
    auto u32 = [&](Bytes& b, uint32_t v) { u16(b, v & 0xffff), u16(b, v >> 16); };
    for (const Raw_Entry& e : entries)
    {
        // The CRC-32 that zip requires, computed bit by bit. Negating the low bit gives a mask of
        // all ones or all zeros, so the polynomial is applied only when a one is shifted out.
        // Empty data gives 0.
        uint32_t sum = 0xffffffffu;
        for (unsigned char c : e.data)
        {
            sum ^= c;
            for (int k = 0; k < 8; ++k)
                sum = (sum >> 1) ^ (0xedb88320u & (0u - (sum & 1u)));
        }
        sum ^= 0xffffffffu;
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // Method 0 means stored, which is why the same data size is written twice, as compressed
        // and as uncompressed size.
        u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0);
        u32(out, sum), u32(out, static_cast<uint32_t>(e.data.size())), u32(out, static_cast<uint32_t>(e.data.size()));
        u16(out, static_cast<uint32_t>(e.name.size())), u16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());

        // The high byte 3 of 0x0314 marks the entry as made on Unix, which tells a reader that the
        // upper half of the external attributes is a file mode. A link's 0120777 ends up there as
        // 0xa1ff0000.
        u32(central, 0x02014b50), u16(central, 0x0314), u16(central, 20), u16(central, 0), u16(central, 0);
        u16(central, 0), u16(central, 0), u32(central, sum), u32(central, static_cast<uint32_t>(e.data.size()));
        u32(central, static_cast<uint32_t>(e.data.size())), u16(central, static_cast<uint32_t>(e.name.size()));
        u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0), u32(central, e.unix_mode << 16);
        u32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint32_t central_offset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, static_cast<uint32_t>(entries.size()));
    u16(out, static_cast<uint32_t>(entries.size())), u32(out, static_cast<uint32_t>(central.size()));
    u32(out, central_offset), u16(out, 0);
    return out;
}

void archive_seeds()
{
    write_seed("archive_install", "stored_entries.zip",
               raw_zip({{"ZendraSynth Arvend Data/Presets/Fuzz/One.zdr", "preset bytes"},
                        {"ZendraSynth Arvend Data/Effect Presets/Two.eff", "effect bytes"},
                        {"ZendraSynth Arvend Data/Movies/", ""}}));
    write_seed("archive_install", "climbing_names.zip",
               raw_zip({{"../outside.txt", "climbs one folder"},
                        {"a/../../../../../../outside.txt", "climbs many"},
                        {"..\\backslash.txt", "climbs with a backslash"},
                        {"/tmp/zendra-fuzz-absolute-entry.txt", "an absolute name"}}));
    // The order of entries matters: the link comes first, its data being the path it points to, so
    // an extractor that made it would write the second entry through it.
    write_seed("archive_install", "link_entries.zip",
               raw_zip({{"link", "../../../../outside", 0120777},
                        {"link/through.txt", "written through the link"},
                        {"folder/inner.txt", "plain"}}));

    // A compressed archive as the project's own writer makes it.
    juce::ZipFile::Builder builder;
    const char* texts[] = {"first file, compressed", "second file in a sub-folder"};
    const char* names[] = {"ZendraSynth Arvend Data/readme.txt", "ZendraSynth Arvend Data/Presets/Pads/notes.txt"};
    // The builder takes ownership of each stream. The fixed time, whose month counts from 0 for
    // January, keeps the clock out of the archive.
    for (int i = 0; i < 2; ++i)
        builder.addEntry(new juce::MemoryInputStream(texts[i], std::strlen(texts[i]), true), 9, names[i],
                         juce::Time(2026, 0, 1, 0, 0));
    juce::MemoryOutputStream zipped;
    builder.writeToStream(zipped, nullptr);
    const auto* b = static_cast<const uint8_t*>(zipped.getData());
    write_seed("archive_install", "compressed.zip", Bytes(b, b + zipped.getDataSize()));
}

// --- "Data Location.txt" ---------------------------------------------------------------------------

void location_seeds(const std::string& home)
{
    // Must be the folder that fuzz_data_location gets from scratch_folder("location"). With
    // another home, that target would set the absolute paths aside before its reader saw them.
    const std::string s = home + "/scratch/location";
    const std::string texts[] = {s + "/Folder",
                                 s + "/Folder/",
                                 s + "/Folder/Inner\n",
                                 s + "/Plain File",
                                 s + "/Missing",
                                 s + "/Folder/../Folder/Inner",
                                 s + "/" + std::string(240, 'L'),
                                 "relative/folder",
                                 ""};
    int n = 0;
    for (const std::string& t : texts)
        write_seed("data_location", "text_" + std::to_string(n++), Bytes(t.begin(), t.end()));
    Bytes bom = {0xef, 0xbb, 0xbf};
    bom.insert(bom.end(), s.begin(), s.end());
    write_seed("data_location", "utf8_mark", bom);
    // The byte-order mark FF FE, then each byte widened with a zero high byte ('F' becomes 46 00).
    // This is correct UTF-16 only while the home path is plain ASCII.
    Bytes utf16 = {0xff, 0xfe};
    for (char c : s + "/Folder")
        utf16.push_back(static_cast<uint8_t>(c)), utf16.push_back(0);
    write_seed("data_location", "utf16_little_endian", utf16);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds <output folder> <data_location home> <stamp>\n");
        return 2;
    }
    out_root = juce::File(juce::String::fromUTF8(argv[1]));
    // Seeds from an earlier run would otherwise linger after a rename. Everything in the output
    // folder is lost, so it must hold nothing else.
    out_root.deleteRecursively();
    out_root.createDirectory();
    preset_seeds();
    option_seeds();
    effect_and_movie_seeds();
    sound_seeds();
    archive_seeds();
    location_seeds(argv[2]);
    // Written last, so the stamp exists only after every seed function has returned.
    return juce::File(juce::String::fromUTF8(argv[3])).replaceWithText("seeds written\n") ? 0 : 1;
}
