#include "plugin/PluginProcessor.h"

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/options_table.h"

#include <cstdio>
#include <cstring>

// The host's state is the byte image of a preset file with its browser indices, followed by 10
// zero bytes. Both directions pass through a temporary preset file in the "Presets" folder and
// hold the callback lock while they touch the engine, so no block renders meanwhile.

namespace
{
constexpr int kStateTailBytes = 10;

// Creates "<Presets folder><prefix><N>.zdr" exclusively (a name taken by another instance or an
// earlier call is never reused) and returns its path, or an empty text when no name could be
// created. The path must fit the engine's 256-byte path buffers.
juce::String create_state_file(const char* presetsFolder, const char* prefix, juce::int64 seed)
{
    if (presetsFolder == nullptr || presetsFolder[0] == 0) return {};
    const juce::File folder(juce::String::fromUTF8(presetsFolder));
    if (!folder.isDirectory()) return {};
    juce::Random random(seed);
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const juce::String path =
            juce::String::fromUTF8(presetsFolder) + prefix + juce::String(random.nextInt(1000000)) + ".zdr";
        if (path.getNumBytesAsUTF8() >= static_cast<size_t>(kPathSize)) return {};
        std::FILE* file = std::fopen(path.toRawUTF8(), "wbx");
        if (file == nullptr)
        {
            if (juce::File(path).exists()) continue; // in use: draw again
            return {};
        }
        if (std::fclose(file) != 0)
        {
            juce::File(path).deleteFile();
            return {};
        }
        return path;
    }
    return {};
}

juce::int64 instance_seed(const void* instance, juce::int64 extra)
{
    return juce::Time::currentTimeMillis() + extra +
           static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(instance));
}
} // namespace

void ZendraSynthAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.setSize(4);
    destData.fillWith(0);
    const juce::ScopedLock lock(getCallbackLock());
    if (engine == nullptr) return;

    const juce::String path = create_state_file(engine->presets_folder_path, "to Host ", instance_seed(this, 0));
    if (path.isEmpty()) return;
    const juce::File file(path);
    if (!engine->____RV_NEW_Save_Preset_This_File(path.toRawUTF8(), true))
    {
        file.deleteFile();
        return;
    }

    juce::MemoryBlock bytes;
    if (file.loadFileAsData(bytes) && bytes.getSize() > 0)
    {
        destData.setSize(bytes.getSize() + kStateTailBytes);
        destData.fillWith(0);
        destData.copyFrom(bytes.getData(), 0, bytes.getSize());
    }
    if (!engine->options[kOptBackupPresets].on) file.deleteFile();
}

void ZendraSynthAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock(getCallbackLock());
    if (engine == nullptr) return;
    const size_t size = data != nullptr && sizeInBytes > 0 ? static_cast<size_t>(sizeInBytes) : 0;

    juce::String path = create_state_file(engine->presets_folder_path, "From Host ",
                                          instance_seed(this, static_cast<juce::int64>(size)));
    if (path.isNotEmpty())
    {
        std::FILE* file = std::fopen(path.toRawUTF8(), "wb");
        const bool written = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
        const bool closed = file != nullptr && std::fclose(file) == 0;
        if (!written || !closed)
        {
            juce::File(path).deleteFile();
            path = {};
        }
    }

    // An index that selects no preset; an image that carries its indices replaces it.
    engine->preset_index = -2;
    engine->____RV_Load_Preset_EXEC(path.toRawUTF8(), true);
    if (path.isNotEmpty()) juce::File(path).deleteFile();
    engine->HOST_PARAM_update_value_after_preset_load();
}
