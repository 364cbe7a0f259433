#pragma once

#include "engine/EngineConstants.h"
#include "formats/Option_type.h"

struct Option_file_record;
class Data_Folder;
struct Engine_Host;

// The option slots and the global option file: definitions, defaults, reading and saving
// "option.sys", and the switch reads the other parts make.
class Option_Settings
{
public:
    Option_Settings(Data_Folder& data_folder_, Engine_Host* shell) : data_folder(data_folder_), engine_host(shell) {}
    Option_Settings(const Option_Settings&) = delete;
    Option_Settings& operator=(const Option_Settings&) = delete;

    // Sibling parts this one reads and drives.
    Data_Folder& data_folder;
    // The shell's services (null for an engine on its own).
    Engine_Host* const engine_host;

    // Option list length sent with 556.
    int option_line_count = 73;
    // Text of the path-type option last read from the option file.
    char option_path_text[kPathSize] = {};
    // Value of a switch option (slot 0..511).
    bool Get_Option_Switch(int slot) const;
    // Option slots; slot k holds the option with id k.
    Option_type options[kOptionSlotCount];

    // Writes the global option file to `path` (silently does nothing when it cannot be written).
    // Waits for the process-wide lock that serialises the shared data files.
    void RV_Save_Global_Options(const char* path);
    // The same, to the engine's "option.sys" path; the destructor's save.
    void RV_Save_Global_Options();
    // Writes the preset options (scope 1) with their defaults; global options keep their values.
    void Zendra_Init_Preset_Option(int first_position);
    // Defines the global options (scope 0) with their defaults; called by Init_All_Data.
    void Init_Global_Options();
    // Reads the global options from `option_file_path`, creating the file with the current options
    // when it is missing; the last step of Get_Folder_Path.
    void Read_Global_Option_File();
    // Applies records read from "option.sys" elsewhere (the file thread's rescan).
    void Apply_Global_Option_Records(const Option_file_record* records);
    // Tells the user that "option.sys" could not be read; safe from any thread.
    void Show_Option_File_Failure() const;

    // The last path text applied from an option record; shared with the preset reader.
    char option_scratch_text[kPathSize] = {};
};
