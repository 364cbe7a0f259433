#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/bounded_text.h"
#include "engine/file_worker.h"
#include "engine/options_table.h"
#include "engine/preset_listing.h"

#include <cstdio>
#include <cstring>
#include <memory>

// The host's state is the byte image of a preset file with its browser indices, followed by 10
// zero bytes. Both directions work in memory: the callback lock is held only while the engine is
// read or written, and no file is touched and no folder listed under it.

namespace
{
constexpr int kStateTailBytes = 10;

// The pseudo-random number of a state file's name, 0..999,999.
int state_number(juce::int64 seed)
{
    return juce::Random(seed).nextInt(1000000);
}

// Writes `size` bytes to a new "<Presets folder>to Host <N>.zdr"; a name already taken (by
// another instance or an earlier save) is never overwritten: another N is drawn.
void write_backup_file(const char* presetsFolder, const void* bytes, size_t size)
{
    if (presetsFolder == nullptr || presetsFolder[0] == 0 || size == 0) return;
    if (!juce::File(juce::String::fromUTF8(presetsFolder)).isDirectory()) return;
    juce::Random random(juce::Time::currentTimeMillis());
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const juce::String path =
            juce::String::fromUTF8(presetsFolder) + "to Host " + juce::String(random.nextInt(1000000)) + ".zdr";
        if (path.getNumBytesAsUTF8() >= static_cast<size_t>(kPathSize)) return;
        std::FILE* file = std::fopen(path.toRawUTF8(), "wbx");
        if (file == nullptr)
        {
            if (juce::File(path).exists()) continue; // in use: draw again
            return;
        }
        const bool written = std::fwrite(bytes, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written) juce::File(path).deleteFile();
        return;
    }
}
} // namespace

void ZendraSynthAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.setSize(4);
    destData.fillWith(0);
    if (engine == nullptr) return;

    bool backup = false;
    char presets[kPathSize] = {};
    {
        const juce::ScopedLock lock(getCallbackLock());
        const size_t size = engine->State_Image_Size();
        destData.setSize(size + kStateTailBytes);
        destData.fillWith(0);
        if (!engine->Encode_State_Image(static_cast<uint8_t*>(destData.getData()), size))
        {
            destData.setSize(4);
            destData.fillWith(0);
            return;
        }
        backup = engine->options[kOptBackupPresets].on;
        std::memcpy(presets, engine->presets_folder_path, sizeof presets);
    }
    // The backup is the same image without the tail, written after the lock is released.
    if (backup) write_backup_file(presets, destData.getData(), destData.getSize() - kStateTailBytes);
}

void ZendraSynthAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (engine == nullptr) return;
    const size_t size = data != nullptr && sizeInBytes > 0 ? static_cast<size_t>(sizeInBytes) : 0;
    const auto* bytes = static_cast<const uint8_t*>(data);

    char presets[kPathSize] = {};
    int current_folder = -1;
    {
        const juce::ScopedLock lock(getCallbackLock());
        std::memcpy(presets, engine->presets_folder_path, sizeof presets);
        current_folder = engine->preset_folder_index;
    }

    // The name an image without a valid browser position keeps: the state file's name, with N
    // drawn from the time in milliseconds plus the image length.
    const juce::String name_path =
        juce::String::fromUTF8(presets) + "From Host " +
        juce::String(state_number(juce::Time::currentTimeMillis() + static_cast<juce::int64>(size))) + ".zdr";
    char name[kPathSize];
    copy_text_bounded(name, sizeof name, name_path.toRawUTF8());

    // The browser the image points at, listed before the lock is taken.
    std::unique_ptr<Preset_Listing> listing(new Preset_Listing());
    const Preset_Image_Indices indices = preset_image_indices(bytes, size);
    int folder = current_folder; // an image without indices lists the current category again
    if (indices.present)
        folder = indices.folder_index >= -1 && indices.folder_index < kMaxPresetFolders ? indices.folder_index : -1;
    list_preset_browser(presets, folder, *listing);

    const juce::ScopedLock lock(getCallbackLock());
    // The folders may have changed meanwhile (a rescan, a folder choice): such a listing is not
    // used, and the loader lists them itself.
    const bool same_folder = std::strncmp(presets, engine->presets_folder_path, sizeof presets) == 0 &&
                             (indices.present || current_folder == engine->preset_folder_index);
    // An index that selects no preset; an image that carries its indices replaces it.
    engine->preset_index = -2;
    engine->Load_Preset_Bytes(bytes, size, name, true, same_folder ? listing.get() : nullptr, nullptr);
    engine->HOST_PARAM_update_value_after_preset_load();
}
