// "Data Location.txt", the text in the Music folder's data folder that moves the data folder
// elsewhere: read when an instance starts, which then probes the folder it names and builds the
// engine's paths from it.
//
// The reader writes and deletes a probe file in the folder the text names, as it must. So that a
// run never touches the machine's own folders, an input whose text names an absolute folder
// outside this target's scratch folder is set aside before the reader sees it; the scratch folder
// holds folders, a file and a long-named folder to be named instead.
#include "engine/data_location.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
juce::File music;
juce::File location_file;
juce::File scratch;

// By bytes: a text need not be valid UTF-8, and the framework's containment check is not made
// for such paths.
bool inside_scratch(const juce::File& f)
{
    const std::string path = f.getFullPathName().toStdString();
    const std::string folder = scratch.getFullPathName().toStdString();
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

void check_path_text(const char* text, size_t capacity, const juce::String& base)
{
    if (std::memchr(text, 0, capacity) == nullptr) zendra_fuzz::finding("a data-folder path is not terminated");
    if (text[0] != 0 && !juce::String::fromUTF8(text).startsWith(base))
        zendra_fuzz::finding("a data-folder path does not start at the base folder");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zendra_fuzz::sandbox_home();
    music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    music.getChildFile(kDataFolderName).createDirectory();
    location_file = music.getChildFile(kDataFolderName).getChildFile(kDataLocationFileName);
    scratch = juce::File(juce::String(zendra_fuzz::scratch_folder("location")));
    scratch.getChildFile("Folder").createDirectory();
    scratch.getChildFile("Folder/Inner").createDirectory();
    scratch.getChildFile("Plain File").replaceWithText("not a folder");
    scratch.getChildFile(juce::String::repeatedString("Long", 60)).createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!zendra_fuzz::write_file(location_file.getFullPathName().toStdString(), data, size)) return 0;
    // The same reading the reader does, to keep the probe inside the scratch folder.
    const juce::String stored = location_file.loadFileAsString();
    if (stored.isNotEmpty() && text_is_valid_utf8(stored) && juce::File::isAbsolutePath(stored) &&
        !inside_scratch(juce::File(stored)))
        return -1;

    const juce::String base = get_ZS_Directory();
    const juce::File chosen(base);
    if (chosen != music)
    {
        if (!inside_scratch(chosen))
            zendra_fuzz::finding("the base folder is neither the Music folder nor inside the scratch folder");
        if (!chosen.isDirectory()) zendra_fuzz::finding("the base folder is not a folder");
        if (!data_folder_paths_fit(base)) zendra_fuzz::finding("a base folder too long for the engine's paths");
    }
    if (chosen.getChildFile(kProbeFileName).exists()) zendra_fuzz::finding("the probe file was left behind");

    // The paths the engine keeps, from an install with an empty archive.
    Data_Folder_Paths paths;
    resolve_data_folder(paths, nullptr, 0);
    check_path_text(paths.data_folder, sizeof paths.data_folder, base);
    check_path_text(paths.option_file, sizeof paths.option_file, base);
    check_path_text(paths.presets, sizeof paths.presets, base);
    check_path_text(paths.effect_presets, sizeof paths.effect_presets, base);
    check_path_text(paths.movies, sizeof paths.movies, base);
    return 0;
}
