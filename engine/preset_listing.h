#pragma once

// One scan of the preset browser's folders as plain data, made on any thread without the
// engine: the categories under the "Presets" folder, the presets of one category and the 546
// message object built from them. The engine copies a listing into its fixed slots; the scan
// itself (directory listings, sorting, the message's strings) happens where it may allocate.

#include <string>
#include <vector>

#include "engine/EngineConstants.h"

class send_folder_and_preset_list;

struct Preset_Listing
{
    Preset_Listing() = default;
    ~Preset_Listing();
    Preset_Listing(const Preset_Listing&) = delete;
    Preset_Listing& operator=(const Preset_Listing&) = delete;

    // Categories: valid only when the "Presets" folder existed.
    bool folders_scanned = false;
    int folder_index = -1; // the index after the scan's adjustments
    int folder_count = 0;
    int folders_not_listed = 0; // categories past the slots
    char folder_names[kMaxPresetFolders][kPathSize] = {};

    // Presets of one category: `current_folder_path` is always set; the names are valid only when
    // that folder existed.
    bool presets_listed = false;
    bool presets_scanned = false;
    char current_folder_path[kPathSize] = {};
    int preset_count = 0;
    int presets_not_listed = 0; // presets past the slots
    char preset_names[kMaxPresetsPerFolder][kPathSize] = {};

    // The 546 object for these names, or null; whoever posts it takes it.
    send_folder_and_preset_list* message = nullptr;

    void clear_message();
};

// Lists the categories of `presetsPath` (which ends with the separator) for the current folder
// index `folderIndex` (-1 becomes 0; outside -1..63 becomes -1), then the presets of that
// category when there is one. A missing "Presets" folder lists nothing.
void scan_preset_folders(const char* presetsPath, int folderIndex, Preset_Listing& out);
// Lists the presets of one category folder path (ending with the separator). Names keep every
// character but the ".zdr" extension, so that a name joined back into a path names its own file
// ("St.Pad.zdr" lists as "St.Pad"); category names are kept whole ("Pads 2.0").
void scan_preset_names(const char* folderPath, Preset_Listing& out);
// Presets path + folder name + separator into `out` (kPathSize); false when it does not fit or
// the index names no slot.
bool preset_folder_path_of(const char* presetsPath, const char (*folderNames)[kPathSize], int folder, char* out);
// The 546 object for category `folderIndex` (0..63) with copies of the names, sorted; null for
// an index outside the slots.
send_folder_and_preset_list* make_listing_message(const char* presetsPath, const char (*folderNames)[kPathSize],
                                                  int folderCount, int folderIndex,
                                                  const char (*presetNames)[kPathSize], int presetCount);
// Copies sorted names into fixed slots; names beyond the slots are not kept. Returns the count.
int store_listing_names(const std::vector<std::string>& names, char (*slots)[kPathSize], int slotCount);
