#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>
#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/Option_type.h"
#include "engine/VARN_HOST_PARAM.h"
#include "engine/blink_tables.h"
#include "engine/block_entry.h"
#include "engine/option_lists.h"
#include "engine/Voice.h"
#include "engine/preset_image.h"
#include "engine/random_source.h"

struct Data_Folder_Paths;
class Engine_Tables;
class Option_Settings;
class Host_Mirror;
class Block_State;
class Note_Input;
class Voice_Engine;
class Modulation;
class Effects_Chain;
class Preset_Store;
class Command_Core;
class File_Jobs;

// The data folder: finding or installing it, and the paths of its option file and its preset,
// effect-preset and movie folders.
class Data_Folder
{
public:
Data_Folder(Engine_Tables& tables_, Option_Settings& settings_, Host_Mirror& host_mirror_, Block_State& block_state_, Note_Input& notes_, Voice_Engine& voice_engine_, Modulation& modulation_, Effects_Chain& chain_, Preset_Store& preset_store_, Command_Core& command_core_, File_Jobs& file_jobs_, POST_COMMAND& poster_) : tables(tables_), settings(settings_), host_mirror(host_mirror_), block_state(block_state_), notes(notes_), voice_engine(voice_engine_), modulation(modulation_), chain(chain_), preset_store(preset_store_), command_core(command_core_), file_jobs(file_jobs_), poster(poster_) {}
Data_Folder(const Data_Folder&) = delete;
Data_Folder& operator=(const Data_Folder&) = delete;

// Sibling parts this one reads and drives.
Engine_Tables& tables;
Option_Settings& settings;
Host_Mirror& host_mirror;
Block_State& block_state;
Note_Input& notes;
Voice_Engine& voice_engine;
Modulation& modulation;
Effects_Chain& chain;
Preset_Store& preset_store;
Command_Core& command_core;
File_Jobs& file_jobs;
POST_COMMAND& poster;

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
