#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/bounded_text.h"
#include "engine/file_worker.h"
#include "formats/options_table.h"
#include "engine/preset_listing.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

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

    size_t size = 0;
    {
        const juce::ScopedLock lock(getCallbackLock());
        size = engine->State_Image_Size();
    }
    // The block is sized off the lock; should a block change the frame count meanwhile, it is
    // sized again. Under the lock only the sound (187 KB) is written; the frames (4 KB each, up to
    // 33 MB) are copied after it, while the engine lends them (no load rewrites them).
    bool backup = false;
    char presets[kPathSize] = {};
    const float* frames = nullptr;
    size_t frame_bytes = 0;
    bool encoded = false;
    for (int attempt = 0; attempt < 4 && !encoded; ++attempt)
    {
        destData.setSize(size + kStateTailBytes, false);
        const juce::ScopedLock lock(getCallbackLock());
        const size_t wanted = engine->Encode_State_Image_Lending_Frames(static_cast<uint8_t*>(destData.getData()), size,
                                                                        frames, frame_bytes);
        if (wanted == 0) break;
        if (wanted != size)
        {
            size = wanted;
            continue;
        }
        encoded = true;
        backup = engine->settings.options[kOptBackupPresets].on;
        std::memcpy(presets, engine->data_folder.presets_folder_path, sizeof presets);
    }
    if (!encoded)
    {
        destData.setSize(4);
        destData.fillWith(0);
        return;
    }
    auto* out = static_cast<uint8_t*>(destData.getData());
    if (frames != nullptr)
    {
        std::memcpy(out + kPresetV16BodySize, frames, frame_bytes);
        engine->file_jobs.frame_buffer_lent.fetch_sub(1, std::memory_order_release);
    }
    std::memset(out + size, 0, kStateTailBytes);
    // The backup is the same image without the tail, written after the lock is released.
    if (backup) write_backup_file(presets, out, size);
}

void ZendraSynthAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (engine == nullptr) return;
    const size_t size = data != nullptr && sizeInBytes > 0 ? static_cast<size_t>(sizeInBytes) : 0;
    const auto* bytes = static_cast<const uint8_t*>(data);

    char presets[kPathSize] = {};
    int current_folder = -1;
    int frame_capacity = 0;
    {
        const juce::ScopedLock lock(getCallbackLock());
        std::memcpy(presets, engine->data_folder.presets_folder_path, sizeof presets);
        current_folder = engine->preset_store.preset_folder_index;
        frame_capacity = engine->tables.frame_capacity;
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

    // A larger or a large frame set gets its buffers (and its frames) here too, so the lock is not
    // held while they are made.
    const Preset_Layout layout = size >= 8 ? identify_preset_layout(bytes, 8, size, true) : Preset_Layout();
    const Frames_Made_Ahead made = make_frames_ahead(bytes, size, layout, frame_capacity);
    Preset_Store::Prepared_Frames prepared;
    prepared.frames = made.frames;
    prepared.work = made.work;
    prepared.capacity = made.capacity;
    prepared.filled = made.filled;

    // While a save or another state call still copies the frames, the load waits off the lock.
    for (bool loaded = false; !loaded;)
    {
        {
            const juce::ScopedLock lock(getCallbackLock());
            if (!engine->file_jobs.Frame_Buffer_Lent())
            {
                // The folders may have changed meanwhile (a rescan, a folder choice): such a
                // listing is not used, and the loader lists them itself.
                const bool same_folder =
                    std::strncmp(presets, engine->data_folder.presets_folder_path, sizeof presets) == 0 &&
                    (indices.present || current_folder == engine->preset_store.preset_folder_index);
                engine->Load_State_Image(bytes, size, name, same_folder ? listing.get() : nullptr, &prepared);
                loaded = true;
            }
        }
        if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Buffers the load replaced or did not take.
    delete[] prepared.frames;
    delete[] prepared.work;
    delete[] prepared.retired_frames;
    delete[] prepared.retired_work;
}
