#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/modulation/modulation.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"

#include <cstring>

void Preset_Store::Preset_Set_Defaults()
{
    copy_text_bounded(from_host_name, sizeof from_host_name, juce::translate("From Host").toRawUTF8());
}

void Preset_Store::Fast_Init()
{
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        command_core.selector_light_level[i] = 0.0f;
        selector_light_remembered[i] = -1.0f;
        command_core.selector_light_target[i] = 0.0f;
    }

    // A preset that names no routing plays through envelope A on the amplifier, with LFO A on
    // the OSC 1 frame position.
    for (auto& row : tables.envelope_send_destination)
        for (int32_t& d : row)
            d = 0;
    tables.envelope_send_destination[0][0] = 73;
    for (auto& row : tables.lfo_send_destination)
        for (int32_t& d : row)
            d = 0;
    tables.lfo_send_destination[0][0] = 26;

    tables.frame_count = 1;
    for (Voice& voice : voice_engine.voices)
    {
        voice.osc1().frames = tables.frame_buffer;
        voice.osc1().frame_count = 1;
    }

    Reset_Play_State_Before_Load();
}

void Preset_Store::Init_Some_After_Load()
{
    command_core.Update_All_Black_Zone();
    command_core.lfo_screen_repaint();
    command_core.refresh_all_destination();
    command_core.redraw_oscillator(false);
    command_core.RV_Refresh_Zones();
    command_core.Update_all_options_to_GUI();
    command_core.update_ALL_knob_and_OC_to_GUI();

    // The players get new tables only when a preset changed the analog defect amount; the file
    // thread builds them and a later chunk swaps them in.
    if (osc3_analog_rebuild)
    {
        file_jobs.Request_Analog_Tables(1, osc3_analog_level);
        osc3_analog_rebuild = false;
    }
    if (osc2_analog_rebuild)
    {
        file_jobs.Request_Analog_Tables(0, osc2_analog_level);
        osc2_analog_rebuild = false;
    }

    chain.Reset_Effects_After_Load();
    Reset_Render_Flags_After_Load();
    modulation.Snap_Engine_Records_To_Knobs();

    const int c = preset_index;
    const char* source = "";
    if (c >= 0 && c < preset_count)
        // A file opened from outside the list arrives with index 0: it is announced by its own name.
        source = std::strncmp(preset_names[c], current_preset_name, kPathSize) == 0 || current_preset_name[0] == 0
                     ? preset_names[c]
                     : current_preset_name;
    else if (c != -1)
        source = from_host_name;
    if (char* name = poster.new_post_text(source, bounded_text_length(source, kPathSize), kPathSize))
        poster.POST(true, cmd::PresetLoaded, 0, 0, 0, 0, 0, 0, 0, c, 0, 0, nullptr, name, nullptr);
}
