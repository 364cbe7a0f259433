/*
 * Defines options and moves them to and from the option file. Saving waits for the process-wide
 * lock, whereas loading only tries it, and only when the file is missing. The records are read
 * into a buffer before they are applied, so a failed read applies none of them.
 */
#include "engine/data_folder/data_folder.h"
#include "engine/options/option_settings.h"
#include "engine/data_location.h"
#include "engine/Engine_Host.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"

#include <mutex>
#include <vector>

// Shown on the message thread, never on the caller's thread.
void Option_Settings::Show_Option_File_Failure() const
{
    if (engine_host != nullptr)
        engine_host->show_alert("Could not load global option, please contact support at support@qelv.example.");
}

void Option_Settings::RV_Save_Global_Options(const char* path)
{
    std::lock_guard<std::mutex> guard(shared_data_file_lock());
    write_option_file(options, path);
}

void Option_Settings::RV_Save_Global_Options()
{
    // Takes no lock here: the overload locks a std::mutex, which the same thread must not lock
    // twice.
    RV_Save_Global_Options(data_folder.option_file_path);
}

void Option_Settings::Zendra_Init_Preset_Option(int first_position)
{
    define_preset_options(options, first_position);
}

void Option_Settings::Init_Global_Options()
{
    define_global_options(options);
}

void Option_Settings::Read_Global_Option_File()
{
    bool read = false;
    bool skip_read = false;
    if (data_folder.option_file_path[0] != 0)
    {
        const juce::File file(juce::String::fromUTF8(data_folder.option_file_path));
        if (!file.exists())
        {
            // Never wait here (this may be the audio thread): when another thread holds the lock
            // the file is being written or probed right now; the options in memory stay and the
            // destructor writes them later.
            std::unique_lock<std::mutex> guard(shared_data_file_lock(), std::try_to_lock);
            if (guard.owns_lock())
            {
                file.create();
                write_option_file(options, data_folder.option_file_path);
            }
            else
                skip_read = true;
        }
        // When the lock was busy, the file may have appeared in the meantime and is then read. If
        // it is still missing, skip_read suppresses the alert and the current options stay.
        if (!skip_read || file.exists())
        {
            std::vector<Option_file_record> records(kOptionFileRecordCount);
            read = read_option_file(data_folder.option_file_path, records.data());
            if (read) apply_option_file_records(options, records.data(), option_scratch_text);
            // A read was tried after all, so its failure must be reported below.
            skip_read = false;
        }
    }
    if (!read && !skip_read) Show_Option_File_Failure();
    // Runs on every path, so the display name is refreshed even when nothing was read.
    refresh_default_preset_display_name(options[kOptDefaultPreset], kEnginePathSeparator[0]);
}

void Option_Settings::Apply_Global_Option_Records(const Option_file_record* records)
{
    apply_option_file_records(options, records, option_scratch_text);
    refresh_default_preset_display_name(options[kOptDefaultPreset], kEnginePathSeparator[0]);
}

bool Option_Settings::Get_Option_Switch(int slot) const
{
    // An out-of-range slot reads as off instead of indexing outside the array.
    if (slot < 0 || slot >= kOptionSlotCount) return false;
    return options[slot].on;
}
