#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "formats/options_table.h"

// The option page's edits: each arrives as a whole copy of one option record.

void Command_Core::Command_650_Set_Option(COMMAND_POST* post)
{
    const int slot = post->i1;
    void* object = post->object;
    post->object = nullptr;
    if (object != nullptr && slot >= 0 && slot < kOptionSlotCount)
    {
        settings.options[slot] = *static_cast<const Option_type*>(object);
        if (slot == kOptMaskUnusedPanels) Update_All_Black_Zone();
        // The analog-defect tables follow the new level at the next load, randomize or reset.
        if (slot == kOptOsc2AnalogDefectLevel)
        {
            preset_store.osc2_analog_level = static_cast<float>(settings.options[slot].int_value) / 100.0f;
            preset_store.osc2_analog_rebuild = true;
        }
        else if (slot == kOptOsc3AnalogDefectLevel)
        {
            preset_store.osc3_analog_level = static_cast<float>(settings.options[slot].int_value) / 100.0f;
            preset_store.osc3_analog_rebuild = true;
        }
    }
    // The copy is the handler's: it goes to the thread that frees heap objects (or is freed here
    // when there is none), never freed on the audio thread when that thread exists.
    dispose_post_object(poster.pool, cmd::SetOption, object);
}
