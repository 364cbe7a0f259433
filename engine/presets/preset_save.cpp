#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_fields.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"

#include <algorithm>
#include <cstring>

void Preset_Store::Fill_Preset_Image(Preset_Image& image, bool withFrames)
{
    for_each_image_field(image,
                         [](auto& image_field, auto& engine_field) { copy_preset_field(image_field, engine_field); });
    fill_preset_option_records(settings.options, image.options);

    // The frame set always holds at least one frame; without a buffer it is saved as silence.
    image.frame_count = tables.frame_buffer != nullptr ? std::min(kMaxFrameCount, std::max(1, tables.frame_count)) : 1;
    image.frames.clear();
    if (withFrames && tables.frame_buffer != nullptr)
        image.frames.assign(tables.frame_buffer,
                            tables.frame_buffer + static_cast<size_t>(image.frame_count) * kFrameSize);
    image.has_browser_indices = false;
    image.folder_index = preset_folder_index;
    image.preset_index = preset_index;
}

bool write_preset_file(const char* path, const Preset_Image& image, const float* frames)
{
    if (path == nullptr || path[0] == 0) return false;
    const juce::File target(juce::String::fromUTF8(path));
    if (!juce::File::isAbsolutePath(target.getFullPathName()) || target.isDirectory()) return false;

    // Written beside the target under a name no listing shows, and moved over the target only
    // when every byte is on disk: a failed save leaves the previous file as it was.
    const juce::File temporary = target.getSiblingFile(
        "." + target.getFileName() + ".saving-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()));
    std::FILE* file = std::fopen(temporary.getFullPathName().toRawUTF8(), "wb");
    if (file == nullptr) return false;
    const bool written = write_preset_image(file, image, frames);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !temporary.replaceFileIn(target))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool Preset_Store::RV_NEW_Save_Preset_This_File(const char* path, bool withBrowserIndices)
{
    Preset_Image& image = *preset_work_image;
    Fill_Preset_Image(image, false);
    if (withBrowserIndices)
    {
        // The indices stored are those after the list refresh below; only its folder scan can
        // move them, so it runs first.
        Get_Preset_Sub_Folders();
        image.has_browser_indices = true;
        image.folder_index = preset_folder_index;
        image.preset_index = preset_index;
    }
    if (!write_preset_file(path, image, tables.frame_buffer))
    {
        Post_Save_Failure(path, 0);
        return false;
    }

    char folder_path[kPathSize];
    if (preset_folder_index >= 0 && preset_folder_count > 0 && Preset_Folder_Path(preset_folder_index, folder_path))
        Update_Preset_List(folder_path);
    Get_Preset_Sub_Folders();
    update_preset_manager_names_to_gui();
    return true;
}

void Preset_Store::Post_Save_Failure(const char* path, int reason)
{
    if (path == nullptr) return;
    char* text = poster.new_post_text(path, bounded_text_length(path, kPathSize), kPathSize);
    if (text == nullptr) return; // the pool is empty: the drop is counted there
    poster.POST(true, cmd::PresetSaveFailed, 0, 0, 0, 0, 0, 0, 0, reason, 0, 0, nullptr, text, nullptr);
}

size_t Preset_Store::State_Image_Size()
{
    Preset_Image& image = *preset_work_image;
    Fill_Preset_Image(image, false);
    image.has_browser_indices = true;
    return preset_image_size(image);
}

bool Preset_Store::Encode_State_Image(uint8_t* out, size_t capacity)
{
    // The indices stored are the browser's current ones: no folder is scanned here.
    Preset_Image& image = *preset_work_image;
    Fill_Preset_Image(image, false);
    image.has_browser_indices = true;
    return encode_preset_image_into(out, capacity, image, tables.frame_buffer);
}

size_t Preset_Store::Encode_State_Image_Lending_Frames(uint8_t* out, size_t capacity, const float*& frames,
                                                       size_t& frame_bytes)
{
    frames = nullptr;
    frame_bytes = 0;
    Preset_Image& image = *preset_work_image;
    Fill_Preset_Image(image, false);
    image.has_browser_indices = true;
    const size_t size = preset_image_size(image);
    if (size != capacity) return size;
    if (tables.frame_buffer == nullptr) return encode_preset_image_into(out, capacity, image, nullptr) ? size : 0;
    if (!encode_preset_image_around_frames(out, capacity, image)) return 0;
    frames = tables.frame_buffer;
    frame_bytes = static_cast<size_t>(image.frame_count) * kFrameSize * sizeof(float);
    file_jobs.frame_buffer_lent.fetch_add(1, std::memory_order_acq_rel);
    return size;
}
