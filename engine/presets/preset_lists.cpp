/*
 * Fills the preset browser's slots and sends the same lists to the editor. A folder scan writes
 * into a Preset_Listing, Apply_Preset_Listing copies the parts its flags mark as present, and
 * Post_Preset_Listing_Message posts the result with the engine's indices and the current preset
 * name. Scans made here share preset_scan_scratch, so one has to be applied before the next
 * begins. The last method cuts a path down to the bare name that a load shows.
 */
#include "engine/data_folder/data_folder.h"
#include "engine/presets/preset_store.h"
#include "engine/command_codes.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "engine/preset_listing.h"
#include "engine/send_folder_and_preset_list.h"

#include <algorithm>
#include <cstring>

bool Preset_Store::Preset_Folder_Path(int folder, char* out) const
{
    return preset_folder_path_of(data_folder.presets_folder_path, preset_folder_names, folder, out);
}

void Preset_Store::Apply_Preset_Listing(const Preset_Listing& listing)
{
    if (listing.folders_scanned)
    {
        preset_folder_index = listing.folder_index;
        std::memcpy(preset_folder_names, listing.folder_names, sizeof preset_folder_names);
        preset_folder_count = listing.folder_count;
        folders_not_listed = listing.folders_not_listed;
    }
    if (listing.presets_listed)
    {
        // The folder path is taken even when no names were scanned; the old names and counts then
        // stay.
        copy_text_bounded(current_folder_path, sizeof current_folder_path, listing.current_folder_path);
        if (listing.presets_scanned)
        {
            std::memcpy(preset_names, listing.preset_names, sizeof preset_names);
            preset_count = listing.preset_count;
            presets_not_listed = listing.presets_not_listed;
        }
    }
}

void Preset_Store::Post_Preset_Listing_Message(send_folder_and_preset_list* list)
{
    if (list == nullptr) return;
    list->folder_index = preset_folder_index;
    list->preset_index = preset_index;
    list->folders_not_listed = folders_not_listed;
    list->presets_not_listed = presets_not_listed;
    // Engine and editor index the same order.
    preset_count = store_listing_names(*list->preset_names, preset_names, kMaxPresetsPerFolder);
    preset_folder_count = store_listing_names(*list->folder_names, preset_folder_names, kMaxPresetFolders);

    char* name =
        poster.new_post_text(current_preset_name, bounded_text_length(current_preset_name, kPathSize), kPathSize);
    // The list has not been handed over at this point, so it has to be released here.
    if (name == nullptr)
    {
        dispose_post_object(poster.pool, cmd::PresetListing, list); // no text free: the drop is counted
        return;
    }
    poster.POST(true, cmd::PresetListing, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, list, name, nullptr);
}

void Preset_Store::Get_Preset_Sub_Folders()
{
    scan_preset_folders(data_folder.presets_folder_path, preset_folder_index, *preset_scan_scratch);
    Apply_Preset_Listing(*preset_scan_scratch);
}

void Preset_Store::Update_Preset_List(const char* folderPath)
{
    Preset_Listing& listing = *preset_scan_scratch;
    // The scratch may still hold folders from an earlier scan; with the flag off, applying it
    // touches only the preset side.
    listing.folders_scanned = false;
    scan_preset_names(folderPath, listing);
    Apply_Preset_Listing(listing);
}

void Preset_Store::update_preset_manager_names_to_gui()
{
    if (preset_folder_index < 0 || preset_folder_index >= kMaxPresetFolders) return;
    char folder_path[kPathSize];
    if (Preset_Folder_Path(preset_folder_index, folder_path))
        Update_Preset_List(folder_path);
    else
    {
        // A category whose path does not fit names no preset that could be loaded.
        preset_count = 0;
        presets_not_listed = 0;
    }
    Post_Preset_Listing_Message(make_listing_message(data_folder.presets_folder_path, preset_folder_names,
                                                     preset_folder_count, preset_folder_index, preset_names,
                                                     preset_count));
}

void Preset_Store::RV_Get_File_Name_From_Full_Path(char* path, bool)
{
    if (path == nullptr) return;
    // In place: a load on the audio thread names its sound here.
    const char separator = kEnginePathSeparator[0];
    const size_t n = std::strlen(path);
    size_t start = 0;
    // The search starts at n - 2 so that a trailing separator is not taken as the split, and the
    // length test keeps the unsigned n - 2 from wrapping. With / as separator, /a/Bass/ gives
    // start 3 and ends as Bass.
    if (n >= 3)
        for (size_t i = n - 2; i >= 1; --i)
            if (path[i] == separator)
            {
                start = i + 1;
                break;
            }
    size_t length = n - start;
    // Only a dot exactly four from the end marks an extension: /a/Bass/Fat.abc gives start 8 and
    // length 7, path[11] is the dot, and Fat remains.
    if (length >= 4 && path[start + length - 4] == '.') length -= 4;
    if (length > 0 && path[start + length - 1] == separator) --length;
    // Source and destination may overlap, so memcpy would not do here.
    std::memmove(path, path + start, length);
    path[length] = 0;
}
