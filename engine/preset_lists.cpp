/*
 * Keeps the engine's own slots of category and preset names in step with the disk and posts them
 * as message 546. Get_Preset_Sub_Folders settles the folder index, fills the categories and passes
 * the chosen path to Update_Preset_List. The posting method lists the presets again but takes the
 * categories as they stand, so these must have been listed before. Scanning, sorting and building
 * strings allocate and read the disk on the calling thread.
 */
#include "engine/Gyrex_FX_ZS2.h"

#include <juce_core/juce_core.h>

#include "engine/bounded_text.h"
#include "engine/data_location.h"
#include "engine/send_folder_and_preset_list.h"

#include <algorithm>
#include <cstring>

namespace
{
bool before_ignoring_case(const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8(a.c_str()).compareIgnoreCase(juce::String::fromUTF8(b.c_str())) < 0;
}

void sort_names(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), before_ignoring_case);
}

// The entries of `folder` that match `pattern`, hidden ones left out.
std::vector<std::string> entry_names(const juce::File& folder, const juce::String& pattern, int what)
{
    std::vector<std::string> names;
    // The false keeps the search to the folder itself, without its subfolders.
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, pattern, what | juce::File::ignoreHiddenFiles))
        names.push_back(entry.getFile().getFileNameWithoutExtension().toStdString());
    return names;
}

// Copies the sorted names into fixed slots; names beyond the slots are not kept.
int store_names(const std::vector<std::string>& names, char (*slots)[kPathSize], int slot_count)
{
    const int count = std::min(static_cast<int>(names.size()), slot_count);
    for (int i = 0; i < count; ++i)
        copy_text_bounded(slots[i], kPathSize, names[static_cast<size_t>(i)].c_str());
    return count;
}
} // namespace

void send_folder_and_preset_list::sort_all()
{
    sort_names(*folder_names);
    sort_names(*preset_names);
}

// Needs `out` to hold kPathSize bytes; it is emptied first, so a false return leaves no old path
// in it.
bool Gyrex_FX_ZS2::Preset_Folder_Path(int folder, char* out) const
{
    out[0] = 0;
    if (folder < 0 || folder >= kMaxPresetFolders || presets_folder_path[0] == 0) return false;
    const std::string path = std::string(presets_folder_path) + preset_folder_names[folder] + kEnginePathSeparator;
    if (path.size() >= static_cast<size_t>(kPathSize)) return false;
    return copy_text_bounded(out, kPathSize, path.c_str());
}

void Gyrex_FX_ZS2::Get_Preset_Sub_Folders()
{
    // This return and the next leave index, count and names as they were.
    if (presets_folder_path[0] == 0) return;
    const juce::File presets(juce::String::fromUTF8(presets_folder_path));
    if (!presets.isDirectory()) return;
    if (preset_folder_index == -1) preset_folder_index = 0;
    // Runs after -1 has become 0, so only an index past the slots or below -1 is reset, which also
    // skips the preset scan below.
    if (preset_folder_index >= kMaxPresetFolders || preset_folder_index < -1) preset_folder_index = -1;

    std::vector<std::string> names = entry_names(presets, "*", juce::File::findDirectories);
    if (names.empty()) preset_folder_index = -1;
    std::memset(preset_folder_names, 0, sizeof preset_folder_names);
    preset_folder_count = 0;
    // Folder names lose the text from their last dot on, like file names.
    sort_names(names);
    preset_folder_count = store_names(names, preset_folder_names, kMaxPresetFolders);

    char folder_path[kPathSize];
    if (preset_folder_index >= 0 && preset_folder_count > 0 && Preset_Folder_Path(preset_folder_index, folder_path))
        Update_Preset_List(folder_path);
}

void Gyrex_FX_ZS2::Update_Preset_List(const char* folderPath)
{
    // The path is stored even when its folder turns out to be missing; the names and count then
    // stay those of the previous listing.
    copy_text_bounded(current_folder_path, sizeof current_folder_path, folderPath);
    if (current_folder_path[0] == 0) return;
    const juce::File folder(juce::String::fromUTF8(current_folder_path));
    if (!folder.isDirectory()) return;

    std::vector<std::string> names = entry_names(folder, "*.zdr", juce::File::findFiles);
    std::memset(preset_names, 0, sizeof preset_names);
    preset_count = 0;
    for (std::string& name : names)
    {
        // Cut to what a slot can hold before the ending is tested, so the test sees the bytes that
        // would be stored.
        if (name.size() > static_cast<size_t>(kPathSize - 1)) name.resize(static_cast<size_t>(kPathSize - 1));
        // A second three-letter extension goes too ("Bass.old.zdr" lists as "Bass").
        if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    }
    // Sorting waits until the endings are gone, so the order is that of the names as listed.
    sort_names(names);
    preset_count = store_names(names, preset_names, kMaxPresetsPerFolder);
}

void Gyrex_FX_ZS2::update_preset_manager_names_to_gui()
{
    // Guards the slot reads below; without a valid category nothing is posted.
    if (preset_folder_index < 0 || preset_folder_index >= kMaxPresetFolders) return;
    char folder_path[kPathSize];
    // When the path does not fit, the presets already in the slots are posted.
    if (Preset_Folder_Path(preset_folder_index, folder_path)) Update_Preset_List(folder_path);

    auto* list = new send_folder_and_preset_list();
    list->folder_name = preset_folder_names[preset_folder_index];
    list->folder_path = std::string(presets_folder_path) + preset_folder_names[preset_folder_index];
    for (int i = 0; i < preset_count; ++i)
        list->preset_names->push_back(preset_names[i]);
    for (int i = 0; i < preset_folder_count; ++i)
        list->folder_names->push_back(preset_folder_names[i]);
    list->folder_count = preset_folder_count;
    list->preset_count = preset_count;
    list->folder_index = preset_folder_index;
    list->preset_index = preset_index;
    // The message holds its own string copies, so this sort leaves the engine's slots alone until
    // they are rewritten from it.
    list->sort_all();

    // Engine and editor index the same order.
    preset_count = store_names(*list->preset_names, preset_names, kMaxPresetsPerFolder);
    preset_folder_count = store_names(*list->folder_names, preset_folder_names, kMaxPresetFolders);

    char* name =
        poster.new_post_text(current_preset_name, bounded_text_length(current_preset_name, kPathSize), kPathSize);
    if (name == nullptr)
    {
        // The list has not been posted yet, so it is still owned here and would leak.
        delete list; // no text free: the drop is counted
        return;
    }
    // The list belongs to the message from here on and must not be touched again.
    ___POST(true, 546, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, list, name, nullptr);
}

// Shortens the path in place. With '/' as separator, "/Presets/Pads/Bass.zdr" becomes "Bass.zdr"
// and then "Bass".
void Gyrex_FX_ZS2::____RV_Get_File_Name_From_Full_Path(char* path, bool)
{
    if (path == nullptr) return;
    const char separator = kEnginePathSeparator[0];
    std::string text(path);
    const size_t n = text.size();
    if (n >= 3)
        for (size_t i = n - 2; i >= 1; --i)
            if (text[i] == separator)
            {
                text = text.substr(i + 1);
                break;
            }
    // Only a dot exactly four bytes from the end counts: "Bass.zdr" loses its ending, "Bass.json"
    // keeps it.
    if (text.size() >= 4 && text[text.size() - 4] == '.') text.resize(text.size() - 4);
    // Drops the closing separator the search stepped over: "Pads/" becomes "Pads".
    if (!text.empty() && text.back() == separator) text.pop_back();
    // Never longer than the text it came from, so it fits the caller's buffer.
    std::memcpy(path, text.c_str(), text.size() + 1);
}
