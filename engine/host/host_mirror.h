#pragma once

#include <cstdint>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/VARN_HOST_PARAM.h"

class Engine_Tables;
class Note_Input;
class Command_Core;
struct Engine_Host;

// The engine's half of the 110 host parameters: the knob and control values (0..1) they mirror,
// the host-index maps, and the pushes and applies that keep both sides equal without echoes.
class Host_Mirror
{
public:
    Host_Mirror(Engine_Tables& tables_, Note_Input& notes_, Command_Core& command_core_, POST_COMMAND& poster_,
                Engine_Host* shell)
        : tables(tables_), notes(notes_), command_core(command_core_), poster(poster_), engine_host(shell)
    {
    }
    Host_Mirror(const Host_Mirror&) = delete;
    Host_Mirror& operator=(const Host_Mirror&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Note_Input& notes;
    Command_Core& command_core;
    POST_COMMAND& poster;
    // The shell's services (null for an engine on its own).
    Engine_Host* const engine_host;

    std::vector<VARN_HOST_PARAM*>* host_params = nullptr;
    // Other controls (0..1) and knobs (0..1) with their per-chunk ramps.
    float control_value[kControlCount] = {};
    float control_previous[kControlCount] = {};
    float control_increment[kControlCount] = {};
    float knob_value[kKnobCount] = {};
    float knob_previous[kKnobCount] = {};
    float knob_increment[kKnobCount] = {};

    // Host-index maps, filled once by the initialisation.
    int32_t host_param_kind[kHostParamCount] = {};
    int32_t host_param_class[kHostParamCount] = {};
    int32_t host_to_knob[kHostParamCount] = {};
    int32_t host_to_control[kHostParamCount] = {};
    int32_t knob_to_host[kKnobCount] = {};
    // The last normalised value exchanged with each host parameter; -1 until the first exchange.
    float host_param_last_value[kHostParamCount] = {};

    // Creates the record of host index 0..109 (null outside that range); the caller owns it.
    VARN_HOST_PARAM* get_host_Parameter(int index);
    // Fills the host-index maps (kind, class, knob and control of each host index, and the host
    // index of each knob); called by Init_All_Data.
    void Init_Host_Param_Maps();

    // Applies a normalised host value to host index 0..109 (audio thread). Never pushes back to the
    // host; posts the editor's echo. Other indices are ignored.
    void my_setParameter_from_HOST(int index, float value);
    // Stores knob 0..75 (keeping the old value as the previous one) and updates the editor; with
    // `echoToHost` also pushes the value to the host and posts the knob's echo.
    void set_knob(bool echoToHost, int knob, float value);
    // Pushes the engine's value of host index `index` into `param` (clamped to 0..1; a value that is
    // not a number goes out as the parameter's default). No change gesture is opened.
    void HOST_PARAM_update_parameter_value_from_engine(VARN_HOST_PARAM* param, int index);
    // Pushes all 110 engine values to the host parameters and refreshes the editor (after a load).
    void HOST_PARAM_update_value_after_preset_load();
    // Tidies the 24 modulation sends: a send at exactly 0.5 that no MIDI controller drives loses its
    // destination; a send without a destination is set to 0.5.
    void RV_Function_Clean_Up_Sends();

    // The send destination of send knob 0..23 (0..14 the LFO sends, 15..23 the envelope sends).
    int32_t& Send_Destination(int send_knob);

    // The host index and value of the most recent host change (read by the LFO recorder).
    int32_t last_host_index = -1;
    float last_host_value = 0.0f;
};
