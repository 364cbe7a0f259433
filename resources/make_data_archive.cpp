// Build-time generator of the embedded data archive "ZendraSynth Arvend Data.zip".
//
//   zendra_make_data_archive <output.zip> [--extra <folder>]...
//
// The archive holds the data folder's layout: "option.sys" with the default global options, the
// "Presets" folder with its 16 category folders, "Effect Presets" and "Movies". Each --extra
// folder's files are added under "ZendraSynth Arvend Data/" at their path relative to that folder
// (for example <folder>/Presets/Bass Acoustic/Cubic Bass.zdr), replacing a generated entry of the
// same path; that is how factory presets, effect presets and movies join the archive.

#include <juce_core/juce_core.h>

#include "engine/EngineConstants.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"

#include <cstdio>
#include <map>
#include <vector>

namespace
{
const char* const kRoot = "ZendraSynth Arvend Data/";

const char* const kCategories[] = {"Bass Acoustic",      "Bass Distorted", "Bass Electro", "Bass FX", "Demo Presets",
                                   "Electrical Guitars", "Keys",           "Leads",        "Pads",    "Retro Games",
                                   "Sound Effects",      "Strings",        "Voices",       "Winds",   "World",
                                   "sequences"};

struct Entry
{
    juce::MemoryBlock data;
    bool is_folder = false;
};

juce::MemoryBlock default_option_file()
{
    std::vector<Option_type> slots(kOptionSlotCount);
    clear_option_slots(slots.data());
    define_preset_options(slots.data(), 0);
    define_global_options(slots.data());
    std::vector<Option_file_record> records(kOptionFileRecordCount);
    build_option_file_records(slots.data(), records.data());
    return juce::MemoryBlock(records.data(), kOptionFileSize);
}

bool add_extra_folder(const juce::File& folder, std::map<juce::String, Entry>& entries)
{
    if (!folder.isDirectory())
    {
        std::fprintf(stderr, "extra folder not found: %s\n", folder.getFullPathName().toRawUTF8());
        return false;
    }
    for (const juce::DirectoryEntry& item :
         juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        const juce::File file = item.getFile();
        const juce::String relative = file.getRelativePathFrom(folder).replaceCharacter('\\', '/');
        Entry entry;
        if (!file.loadFileAsData(entry.data))
        {
            std::fprintf(stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
            return false;
        }
        entries[kRoot + relative] = std::move(entry);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output.zip> [--extra <folder>]...\n", argv[0]);
        return 2;
    }
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));

    // Ordered by path, so folders come before their contents and the archive is reproducible.
    std::map<juce::String, Entry> entries;
    auto folder = [&entries](const juce::String& path)
    {
        Entry entry;
        entry.is_folder = true;
        entries[path] = std::move(entry);
    };
    folder(kRoot);
    folder(juce::String(kRoot) + "Effect Presets/");
    folder(juce::String(kRoot) + "Movies/");
    folder(juce::String(kRoot) + "Presets/");
    for (const char* category : kCategories)
        folder(juce::String(kRoot) + "Presets/" + category + "/");
    entries[juce::String(kRoot) + "option.sys"].data = default_option_file();

    for (int i = 2; i < argc; ++i)
    {
        const juce::String argument = juce::String::fromUTF8(argv[i]);
        if (argument == "--extra" && i + 1 < argc)
        {
            const juce::File extra =
                juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[++i]));
            if (!add_extra_folder(extra, entries)) return 1;
        }
        else
        {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }

    const juce::Time fixed_time(2024, 0, 1, 0, 0, 0, 0, false);
    juce::ZipFile::Builder builder;
    for (auto& [path, entry] : entries)
        builder.addEntry(new juce::MemoryInputStream(entry.data, true), entry.is_folder ? 0 : 9, path, fixed_time);

    // Written beside the target and moved over it, so a failed run never leaves half an archive.
    juce::TemporaryFile temporary(output);
    {
        std::unique_ptr<juce::FileOutputStream> stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || !builder.writeToStream(*stream, nullptr))
        {
            std::fprintf(stderr, "cannot write %s\n", temporary.getFile().getFullPathName().toRawUTF8());
            return 1;
        }
        stream->flush();
        if (stream->getStatus().failed()) return 1;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        std::fprintf(stderr, "cannot replace %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
