/*
 * Turns preset folders on disk into the fixed name slots of a Preset_Listing, and such slots into
 * a heap message. The folder scan settles the category index, fills the category slots and then
 * runs the preset scan on that category's path. Both scans gather names in a vector, drop those
 * too long for a slot, sort, and only then copy, so slot numbers follow the sorted order. A
 * scanned flag rises only after its names are stored; an early return leaves it false and the old
 * names in place.
 */
#include "engine/preset_listing.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "engine/send_folder_and_preset_list.h"

#include <algorithm>
#include <cstring>

namespace
{
// The bytes are decoded as UTF-8 first, so case is ignored for accented letters too. "Pad" and
// "PAD" tie: neither comes before the other.
bool before_ignoring_case(const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8(a.c_str()).compareIgnoreCase(juce::String::fromUTF8(b.c_str())) < 0;
}

void sort_names(std::vector<std::string>& names)
{
    // Tied names keep their incoming order, so sorting a sorted list again moves nothing and slot
    // numbers still match.
    std::stable_sort(names.begin(), names.end(), before_ignoring_case);
}

// The entries of `folder` that match `pattern`, hidden ones left out: files without their
// extension, folders by their whole name.
std::vector<std::string> entry_names(const juce::File& folder, const juce::String& pattern, int what)
{
    std::vector<std::string> names;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, pattern, what | juce::File::ignoreHiddenFiles))
    {
        const juce::File file = entry.getFile();
        names.push_back((what == juce::File::findDirectories ? file.getFileName() : file.getFileNameWithoutExtension())
                            .toStdString());
    }
    return names;
}

// A name stored in a slot must come back whole: a name longer than a slot cannot name its file
// and is left out (counted with the names past the slots).
int drop_overlong(std::vector<std::string>& names)
{
    // Sizes are UTF-8 bytes, and one byte of the slot is kept for the closing zero: a name of
    // exactly kPathSize - 1 bytes stays.
    const auto kept =
        std::remove_if(names.begin(), names.end(),
                       [](const std::string& name) { return name.size() > static_cast<size_t>(kPathSize - 1); });
    // Counted before the erase, which makes `kept` invalid.
    const int dropped = static_cast<int>(names.end() - kept);
    names.erase(kept, names.end());
    return dropped;
}
} // namespace

void send_folder_and_preset_list::sort_all()
{
    sort_names(*folder_names);
    sort_names(*preset_names);
}

// Frees a message nobody took. Whoever takes it must null the field, or it is deleted here under
// its new owner.
Preset_Listing::~Preset_Listing()
{
    clear_message();
}

void Preset_Listing::clear_message()
{
    delete message;
    message = nullptr;
}

// Slots past the returned count are left untouched, so both scans zero the array before calling
// this.
int store_listing_names(const std::vector<std::string>& names, char (*slots)[kPathSize], int slotCount)
{
    const int count = std::min(static_cast<int>(names.size()), slotCount);
    for (int i = 0; i < count; ++i)
        copy_text_bounded(slots[i], kPathSize, names[static_cast<size_t>(i)].c_str());
    return count;
}

bool preset_folder_path_of(const char* presetsPath, const char (*folderNames)[kPathSize], int folder, char* out)
{
    // Every failing return leaves an empty string, never a stale path.
    out[0] = 0;
    if (folder < 0 || folder >= kMaxPresetFolders || presetsPath == nullptr || presetsPath[0] == 0) return false;
    const std::string path = std::string(presetsPath) + folderNames[folder] + kEnginePathSeparator;
    // A path of exactly kPathSize bytes fails as well, having no room for the closing zero.
    if (path.size() >= static_cast<size_t>(kPathSize)) return false;
    return copy_text_bounded(out, kPathSize, path.c_str());
}

void scan_preset_names(const char* folderPath, Preset_Listing& out)
{
    out.presets_listed = true;
    out.presets_scanned = false;
    out.presets_not_listed = 0;
    copy_text_bounded(out.current_folder_path, sizeof out.current_folder_path, folderPath);
    if (out.current_folder_path[0] == 0) return;
    const juce::File folder(juce::String::fromUTF8(out.current_folder_path));
    if (!folder.isDirectory()) return;

    std::vector<std::string> names = entry_names(folder, "*.zdr", juce::File::findFiles);
    // Cleared only once the folder is known to exist, so a missing one does not wipe the earlier
    // names.
    std::memset(out.preset_names, 0, sizeof out.preset_names);
    const int overlong = drop_overlong(names);
    sort_names(names);
    out.preset_count = store_listing_names(names, out.preset_names, kMaxPresetsPerFolder);
    out.presets_not_listed = overlong + static_cast<int>(names.size()) - out.preset_count;
    out.presets_scanned = true;
}

void scan_preset_folders(const char* presetsPath, int folderIndex, Preset_Listing& out)
{
    out.folders_scanned = false;
    out.folders_not_listed = 0;
    out.presets_listed = false;
    out.presets_scanned = false;
    out.folder_index = folderIndex;
    if (presetsPath == nullptr || presetsPath[0] == 0) return;
    const juce::File presets(juce::String::fromUTF8(presetsPath));
    if (!presets.isDirectory()) return;
    // -1 turns into 0 before the range test, so that test resets only real outsiders: 64 or -5
    // ends as -1, and no presets are listed.
    if (out.folder_index == -1) out.folder_index = 0;
    if (out.folder_index >= kMaxPresetFolders || out.folder_index < -1) out.folder_index = -1;

    std::vector<std::string> names = entry_names(presets, "*", juce::File::findDirectories);
    const int overlong = drop_overlong(names);
    // Tested after the overlong names are gone: a folder holding nothing else counts as empty.
    if (names.empty()) out.folder_index = -1;
    std::memset(out.folder_names, 0, sizeof out.folder_names);
    sort_names(names);
    out.folder_count = store_listing_names(names, out.folder_names, kMaxPresetFolders);
    // With 2 overlong names, 70 that fit and 64 slots, this gives 2 + 70 - 64 = 8.
    out.folders_not_listed = overlong + static_cast<int>(names.size()) - out.folder_count;
    out.folders_scanned = true;

    char folder_path[kPathSize];
    if (out.folder_index >= 0 && out.folder_count > 0 &&
        preset_folder_path_of(presetsPath, out.folder_names, out.folder_index, folder_path))
        scan_preset_names(folder_path, out);
}

send_folder_and_preset_list* make_listing_message(const char* presetsPath, const char (*folderNames)[kPathSize],
                                                  int folderCount, int folderIndex,
                                                  const char (*presetNames)[kPathSize], int presetCount)
{
    // Checked before the index reads a slot. The caller owns the returned object; `presetsPath`
    // must not be null, as a string is built from it.
    if (folderIndex < 0 || folderIndex >= kMaxPresetFolders) return nullptr;
    auto* list = new send_folder_and_preset_list();
    list->folder_name = folderNames[folderIndex];
    list->folder_path = std::string(presetsPath) + folderNames[folderIndex];
    for (int i = 0; i < presetCount; ++i)
        list->preset_names->push_back(presetNames[i]);
    for (int i = 0; i < folderCount; ++i)
        list->folder_names->push_back(folderNames[i]);
    list->folder_count = folderCount;
    list->preset_count = presetCount;
    list->folder_index = folderIndex;
    list->sort_all();
    return list;
}
