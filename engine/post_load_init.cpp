#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"

#include <juce_core/juce_core.h>

#include "formats/bounded_text.h"

void Gyrex_FX_ZS2::Preset_Set_Defaults()
{
    copy_text_bounded(from_host_name, sizeof from_host_name, juce::translate("From Host").toRawUTF8());
}

void Gyrex_FX_ZS2::Fast_Init()
{
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        selector_light_level[i] = 0.0f;
        selector_light_remembered[i] = -1.0f;
        selector_light_target[i] = 0.0f;
    }

    // A preset that names no routing plays through envelope A on the amplifier, with LFO A on
    // the OSC 1 frame position.
    for (auto& row : envelope_send_destination)
        for (int32_t& d : row)
            d = 0;
    envelope_send_destination[0][0] = 73;
    for (auto& row : lfo_send_destination)
        for (int32_t& d : row)
            d = 0;
    lfo_send_destination[0][0] = 26;

    frame_count = 1;
    for (Voice& voice : voices)
    {
        voice.osc1().frames = frame_buffer;
        voice.osc1().frame_count = 1;
    }

    Reset_Play_State_Before_Load();
}

void Gyrex_FX_ZS2::Init_Some_After_Load()
{
    Update_All_Black_Zone();
    lfo_screen_repaint();
    refresh_all_destination();
    redraw_oscillator(false);
    RV_Refresh_Zones();
    Update_all_options_to_GUI();
    update_ALL_knob_and_OC_to_GUI();

    // The players get new tables only when a preset changed the analog defect amount; the file
    // thread builds them and a later chunk swaps them in.
    if (osc3_analog_rebuild)
    {
        Request_Analog_Tables(1, osc3_analog_level);
        osc3_analog_rebuild = false;
    }
    if (osc2_analog_rebuild)
    {
        Request_Analog_Tables(0, osc2_analog_level);
        osc2_analog_rebuild = false;
    }

    Reset_Effects_After_Load();
    Reset_Render_Flags_After_Load();
    Snap_Engine_Records_To_Knobs();

    const int c = preset_index;
    const char* source = "";
    if (c >= 0 && c < preset_count)
        source = preset_names[c];
    else if (c != -1)
        source = from_host_name;
    if (char* name = poster.new_post_text(source, bounded_text_length(source, kPathSize), kPathSize))
        POST(true, cmd::PresetLoaded, 0, 0, 0, 0, 0, 0, 0, c, 0, 0, nullptr, name, nullptr);
}
