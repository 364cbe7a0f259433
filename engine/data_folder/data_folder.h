#pragma once

#include "engine/EngineConstants.h"

struct Data_Folder_Paths;
class Option_Settings;
struct Engine_Host;

// The data folder: finding or installing it, and the paths of its option file and its preset,
// effect-preset and movie folders.
class Data_Folder
{
public:
    Data_Folder(Option_Settings& settings_, Engine_Host* shell) : settings(settings_), engine_host(shell) {}
    Data_Folder(const Data_Folder&) = delete;
    Data_Folder& operator=(const Data_Folder&) = delete;

    // Sibling parts this one reads and drives.
    Option_Settings& settings;
    // The shell's services (null for an engine on its own).
    Engine_Host* const engine_host;

    // Paths of the data folder (256-byte buffers, zero-terminated).
    char data_folder_path[kPathSize] = {};
    char option_file_path[kPathSize] = {};
    char presets_folder_path[kPathSize] = {};
    char effect_presets_folder_path[kPathSize] = {};
    char movies_folder_path[kPathSize] = {};

    // Finds or installs the data folder, sets the engine's paths and reads the option file.
    void Get_Folder_Path();
    // Takes paths resolved elsewhere (the file thread's rescan) as the engine's own.
    void Apply_Data_Folder_Paths(const Data_Folder_Paths& paths);
};
