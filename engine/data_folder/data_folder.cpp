#include "engine/data_folder/data_folder.h"
#include "engine/options/option_settings.h"
#include "formats/bounded_text.h"
#include "engine/data_location.h"
#include "engine/Engine_Host.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
// The longest path derived from a base: base + "/" + data folder + "/" + "Effect Presets" + separator.
juce::String longest_derived_path(const juce::String& base)
{
    return base + "/" + kDataFolderName + "/" + "Effect Presets" + kEnginePathSeparator;
}

bool store_path(char* destination, const juce::String& path)
{
    return copy_text_bounded(destination, kPathSize, path.toRawUTF8(), path.getNumBytesAsUTF8());
}

// Writes, reads back and deletes "temp.sys" in `base`; true when the base can be written.
bool probe_base_folder(const juce::File& base)
{
    const juce::File probe = base.getChildFile(kProbeFileName);
    {
        juce::FileOutputStream out(probe, 16384);
        if (out.openedOk())
        {
            // The stream appends to an existing file; start the probe afresh.
            out.setPosition(0);
            out.truncate();
            out.writeText(probe.getFullPathName(), false, false, nullptr);
        }
    }
    FILE* file = std::fopen(probe.getFullPathName().toRawUTF8(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    probe.deleteFile();
    return true;
}

void delete_folder_if_present(const juce::File& folder)
{
    if (folder.isDirectory()) folder.deleteRecursively();
}

// Writes the embedded archive next to the data folder, extracts it and removes what is not meant
// for the user. No step reports an error: the option file step recreates "option.sys" if needed.
void install_data_folder(const juce::String& base, const void* archive, size_t archive_size)
{
    const juce::File zip(base + "/" + kDataArchiveFileName);
    {
        juce::FileOutputStream out(zip, 32768);
        if (out.openedOk())
        {
            // A leftover archive from an interrupted install must not stay in front of this one.
            out.setPosition(0);
            out.truncate();
            if (archive != nullptr) out.write(archive, archive_size);
        }
    }
    const juce::File target(get_ZS_Directory());
    if (zip.existsAsFile() && target.exists()) extract_data_archive(zip, target);
    zip.deleteFile();
    const juce::File presets(base + "/" + kDataFolderName + "/Presets");
    delete_folder_if_present(presets.getChildFile("Demo Presets"));
    delete_folder_if_present(presets.getChildFile("sequences"));
}
} // namespace

std::mutex& shared_data_file_lock()
{
    static std::mutex lock;
    return lock;
}

bool data_folder_paths_fit(const juce::String& base)
{
    return longest_derived_path(base).getNumBytesAsUTF8() < static_cast<size_t>(kPathSize);
}

juce::String get_ZS_Directory()
{
    const juce::File music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    const juce::File location = music.getChildFile(kDataFolderName).getChildFile(kDataLocationFileName);
    if (location.existsAsFile())
    {
        // Taken as it stands: a hand-typed line end names no folder.
        const juce::String stored = location.loadFileAsString();
        // Bytes that are not UTF-8 name no folder (the framework's path steps overran their
        // buffers on such a text).
        if (stored.isNotEmpty() && text_is_valid_utf8(stored) && juce::File::isAbsolutePath(stored))
        {
            const juce::File base(stored);
            if (base.exists() && data_folder_paths_fit(base.getFullPathName()))
            {
                std::unique_lock<std::mutex> guard(shared_data_file_lock(), std::try_to_lock);
                if (guard.owns_lock())
                {
                    if (probe_base_folder(base)) return base.getFullPathName();
                }
                // Another thread is probing or writing the shared files right now; never wait for
                // it, ask the file system whether the base can be written instead.
                else if (base.isDirectory() && base.hasWriteAccess())
                    return base.getFullPathName();
            }
        }
    }
    return music.getFullPathName();
}

bool text_is_valid_utf8(const juce::String& text)
{
    // The raw bytes: the framework's own check lets overlong forms through.
    const char* raw = text.toRawUTF8();
    return is_valid_utf8(raw, std::strlen(raw));
}

bool archive_entry_inside(const juce::File& base, const juce::String& name)
{
    // The system's longest path (PATH_MAX on Linux and macOS); Windows paths are shorter still.
    constexpr size_t kLongestPath = 4096;
    if (name.isEmpty() || juce::File::isAbsolutePath(name)) return false;
    // The framework's containment check recursed until the stack overflowed on a name that is not
    // valid UTF-8.
    if (!text_is_valid_utf8(name)) return false;
    if (base.getFullPathName().getNumBytesAsUTF8() + 1 + name.getNumBytesAsUTF8() > kLongestPath) return false;
    const juce::File target = base.getChildFile(name);
    return target.getFullPathName().getNumBytesAsUTF8() <= kLongestPath && target.isAChildOf(base);
}

int extract_data_archive(const juce::File& zip, const juce::File& base)
{
    juce::ZipFile archive(zip);
    int extracted = 0;
    for (int index = 0; index < archive.getNumEntries(); ++index)
    {
        const juce::ZipFile::ZipEntry* entry = archive.getEntry(index);
        if (entry == nullptr) break;
        if (entry->isSymbolicLink) continue;
        const juce::String name = entry->filename.replaceCharacter('\\', '/');
        if (!archive_entry_inside(base, name)) continue;
        if (archive.uncompressEntry(index, base, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no)
                .failed())
            break;
        ++extracted;
    }
    return extracted;
}

void resolve_data_folder(Data_Folder_Paths& out, const void* archive, size_t archive_size)
{
    out = Data_Folder_Paths();
    const juce::String base = get_ZS_Directory();
    const juce::String data = base + "/" + kDataFolderName + "/";
    {
        // Instances that start together install the folder once: the first one extracts, the
        // others wait here until the folder is complete instead of reading a half-written one
        // or writing the same archive file at the same time. Installs happen at construction
        // and, when the user deleted the folder, in a rescan on the file thread.
        static std::mutex install_lock;
        const std::lock_guard<std::mutex> guard(install_lock);
        if (!juce::File(data).exists())
        {
            // A new account may have no Music folder yet: the data folder goes there anyway.
            juce::File(base).createDirectory();
            install_data_folder(base, archive, archive_size);
        }
    }

    // All or nothing: a base too long for the buffers (only a very long Music folder can be,
    // get_ZS_Directory refuses other long bases) leaves every path empty.
    const bool fits = store_path(out.data_folder, data) && store_path(out.option_file, data + kOptionFileName) &&
                      store_path(out.presets, data + "Presets" + kEnginePathSeparator) &&
                      store_path(out.effect_presets, data + "Effect Presets" + kEnginePathSeparator) &&
                      store_path(out.movies, data + "Movies" + kEnginePathSeparator);
    if (!fits) out = Data_Folder_Paths();
}

void Data_Folder::Apply_Data_Folder_Paths(const Data_Folder_Paths& paths)
{
    std::memcpy(data_folder_path, paths.data_folder, sizeof data_folder_path);
    std::memcpy(option_file_path, paths.option_file, sizeof option_file_path);
    std::memcpy(presets_folder_path, paths.presets, sizeof presets_folder_path);
    std::memcpy(effect_presets_folder_path, paths.effect_presets, sizeof effect_presets_folder_path);
    std::memcpy(movies_folder_path, paths.movies, sizeof movies_folder_path);
}

void Data_Folder::Get_Folder_Path()
{
    Data_Folder_Paths paths;
    const Engine_Host::Data_Archive archive =
        engine_host != nullptr ? engine_host->data_archive() : Engine_Host::Data_Archive();
    resolve_data_folder(paths, archive.data, archive.size);
    Apply_Data_Folder_Paths(paths);
    settings.Read_Global_Option_File();
}
