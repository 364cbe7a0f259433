#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Names inside the base folder; the folder names within paths are always joined with "/".
constexpr const char* kDataFolderName = "ZendraSynth Arvend Data";
constexpr const char* kDataArchiveFileName = "ZendraSynth Arvend Data.zip";
constexpr const char* kDataLocationFileName = "Data Location.txt";
constexpr const char* kProbeFileName = "temp.sys";
constexpr const char* kOptionFileName = "option.sys";

// The engine's path separator, which ends the "Presets", "Effect Presets" and "Movies" paths.
#if defined(_WIN32)
constexpr const char kEnginePathSeparator[] = "\\";
#else
constexpr const char kEnginePathSeparator[] = "/";
#endif

// The base folder of the data folder, a full path without a trailing separator: the folder that
// "Data Location.txt" (in the Music folder's data folder) names when it exists, is valid UTF-8
// and absolute, is
// short enough for every derived 256-byte path, and passes the "temp.sys" write probe; otherwise
// the user's Music folder. Safe to call from any thread; it never waits.
juce::String get_ZS_Directory();

// The engine's five data-folder paths, each a zero-terminated 256-byte text.
struct Data_Folder_Paths
{
    char data_folder[256] = {};
    char option_file[256] = {};
    char presets[256] = {};
    char effect_presets[256] = {};
    char movies[256] = {};
};
// Finds the base, installs the data folder from `archive` (the zip's bytes, `archive_size` of
// them) when it is missing (waiting while another instance installs it) and builds the paths;
// all empty when they do not fit. Probes, may wait and writes files: never called on the audio
// thread.
void resolve_data_folder(Data_Folder_Paths& out, const void* archive, size_t archive_size);

// True when the data folder paths derived from `base` fit the engine's 256-byte path buffers.
bool data_folder_paths_fit(const juce::String& base);

// True when `text` holds valid UTF-8. Texts read from files (a data-location text, a zip entry
// name) may hold any bytes, and the framework's path and text steps are only made for valid UTF-8:
// on other bytes they read and write past their buffers or recurse without end.
bool text_is_valid_utf8(const juce::String& text);

// True when the zip entry `name` (separators already "/") names a place inside `base`: not empty,
// not absolute, valid UTF-8, not climbing out of `base`, and with a full path no longer than the
// longest path the system takes. Entry names are outside input; the containment check that
// follows each folder up to `base` must only see names it can walk.
bool archive_entry_inside(const juce::File& base, const juce::String& name);

// Extracts `zip` into `base` in entry order, overwriting files, and stops at the first entry that
// fails. Entries that would land outside `base` and symbolic-link entries are skipped. Returns
// the number of entries extracted.
int extract_data_archive(const juce::File& zip, const juce::File& base);

// One lock for the whole process: every plug-in instance shares the probe file and "option.sys".
std::mutex& shared_data_file_lock();
