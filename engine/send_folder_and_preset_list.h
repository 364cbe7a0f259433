#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The preset browser's lists as the engine sends them to the editor with command 546: the
// categories of the "Presets" folder, the presets of the current one and which are current. The
// engine creates it with new; the editor takes it over and deletes it with its vectors.
class send_folder_and_preset_list
{
public:
    send_folder_and_preset_list() = default;
    ~send_folder_and_preset_list()
    {
        delete preset_names;
        delete folder_names;
    }
    send_folder_and_preset_list(const send_folder_and_preset_list&) = delete;
    send_folder_and_preset_list& operator=(const send_folder_and_preset_list&) = delete;

    // Sorts the folder names, then the preset names, each ascending by case-insensitive
    // comparison.
    void sort_all();

    std::string folder_name; // the current category
    std::string folder_path; // "Presets" folder path + category name, no trailing separator
    std::vector<std::string>* preset_names = new std::vector<std::string>();
    std::vector<std::string>* folder_names = new std::vector<std::string>();
    int32_t folder_count = 0;
    int32_t preset_count = 0;
    int32_t folder_index = -1;
    int32_t preset_index = -1;
    // Entries the folders hold past the lists' slots (or with names too long for a slot).
    int32_t folders_not_listed = 0;
    int32_t presets_not_listed = 0;
};
