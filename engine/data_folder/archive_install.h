#pragma once

#include <juce_core/juce_core.h>

class Progress_Report;

// Installs a data archive the user dropped on the window into `base` (the data folder's base
// folder): entries in order, files that exist already kept. The archive is outside input: an
// entry whose path leaves `base`, or that passes through a symbolic link, is refused by the zip
// reader, and symbolic-link entries are skipped, so nothing lands outside `base`. An entry that
// fails is skipped. Reports "Installing <name>" and i / n for entry i. Returns the entries that are
// in place afterwards (written, or kept as they were); -1 when the archive is not an existing file
// or `base` is no folder.
int install_archive_keeping_files(const juce::File& zip, const juce::File& base, Progress_Report* report);

// Writes the marker that asks the editor to rescan the data folder: "needfolderrefresh.txt" in
// the Music folder's data folder, holding its own full path (appended when it exists).
bool write_folder_refresh_marker();
