/*
 * Unpacks an archive entry by entry on the calling thread and, separately, writes a marker file.
 * An entry must pass the link test and archive_entry_inside before the zip reader may write it.
 * The two functions share no state and neither calls the other.
 */
#include "engine/data_folder/archive_install.h"

#include "engine/data_location.h"
#include "engine/frames_analysis/progress_report.h"

int install_archive_keeping_files(const juce::File& zip, const juce::File& base, Progress_Report* report)
{
    if (!zip.existsAsFile() || !base.isDirectory()) return -1;
    juce::ZipFile archive(zip);
    const int count = archive.getNumEntries();
    int written = 0;
    for (int index = 0; index < count; ++index)
    {
        // Stopping keeps the files already written, and the result counts them.
        if (report != nullptr && report->should_stop()) break;
        const juce::ZipFile::ZipEntry* entry = archive.getEntry(index);
        if (entry == nullptr) continue;
        // A planted link could later be written through by a save: links are never made.
        if (!entry->isSymbolicLink)
        {
            // The check sees "a\b.txt" as "a/b.txt", so backslashes cannot hide a parent step.
            const juce::String name = entry->filename.replaceCharacter('\\', '/');
            if (archive_entry_inside(base, name) &&
                archive
                    .uncompressEntry(index, base, juce::ZipFile::OverwriteFiles::no, juce::ZipFile::FollowSymlinks::no)
                    .wasOk())
                ++written;
        }
        if (report != nullptr)
        {
            report->report_status(("Installing " + entry->filename).toRawUTF8());
            // With 4 entries the last report is 0.75, never 1.0; count is at least 1 here.
            report->report_progress(static_cast<double>(index) / static_cast<double>(count));
        }
    }
    return written;
}

bool write_folder_refresh_marker()
{
    const juce::File marker = juce::File::getSpecialLocation(juce::File::userMusicDirectory)
                                  .getChildFile(kDataFolderName)
                                  .getChildFile("needfolderrefresh.txt");
    juce::FileOutputStream out(marker, 16384);
    // The stream creates no parent folders, so a missing data folder ends here.
    if (!out.openedOk()) return false;
    return out.writeText(marker.getFullPathName(), false, false, "\r\n");
}
