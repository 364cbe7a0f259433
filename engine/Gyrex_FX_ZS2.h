#pragma once

#include <cstdint>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/VARN_HOST_PARAM.h"
#include "engine/block_entry.h"
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/data_folder/data_folder.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

class CommandPool;
struct Engine_Host;
struct Preset_Listing;

// The engine: one object with no virtual operations that owns the parts of the sound (one class
// per concern under engine/<concern>/), builds and wires them in its constructor, and keeps the
// entry points the shell calls: the block steps, the sample rate, the state calls and the
// editor's traffic. The poster collects every record the parts post until the pump moves it.
class Gyrex_FX_ZS2
{
public:
    // One audio block, as the shell calls it, in this order: begin_block (before the shell enters
    // its flush-to-zero scope), begin_events, midi_event for each event in time order, render,
    // end_block. The shell stops after begin_block when the host gives no channel.
    void begin_block(const Host_Block_Input& input); // applies changed host values
    void begin_events();                             // editor lights, per-block clears
    void midi_event(const uint8_t* data, int size, int sample_position);
    // out[0] is the left channel and out[1] the right one; a mono block uses out[0] only and
    // receives the mean of both channels.
    void render(float* const* out, int samples, bool mono);
    void end_block();

    // The block's transport, length and editor flag, kept from begin_block for the later steps.
    Host_Transport block_transport;
    long block_samples = 0;
    bool block_editor_open = false;

    // --- poster: every record the engine posts waits here until the pump moves it -----------------
    POST_COMMAND poster;

    void POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3, int i1,
              int i2, int i3, void* object, char* text, float* data)
    {
        poster.POST(flag, code, index, d1, d2, d3, f1, f2, f3, i1, i2, i3, object, text, data);
    }

    // --- lifecycle ---------------------------------------------------------------------------------
    // With a pool, every record the engine posts (from the first, while it is built) comes from it.
    // `shell` (null for an engine on its own) creates the framework parameters, shows alerts and
    // hands over the data archive; it outlives the engine.
    explicit Gyrex_FX_ZS2(std::vector<VARN_HOST_PARAM*>* processor_params, CommandPool* post_pool = nullptr,
                          Engine_Host* shell = nullptr);
    ~Gyrex_FX_ZS2();
    Gyrex_FX_ZS2(const Gyrex_FX_ZS2&) = delete;
    Gyrex_FX_ZS2& operator=(const Gyrex_FX_ZS2&) = delete;

    // Builds every part's tables, the option definitions and the default sound (at creation).
    void Init_All_Data();
    // Frees what Init_All_Data allocated (heap tables, effect objects, frame buffers, resamplers).
    void Free_All_Data();

    // Ignores 0 and the current rate; a rate below 22,050 becomes 44,100.
    void Set_Sample_Rate(double rate);

    // Loads the preset chosen at start: the default preset option, else the factory "Cubic Bass".
    void Load_Initial_Preset();

    // --- state calls and the editor's traffic: the message thread, under the callback lock -----------
    size_t State_Image_Size();
    size_t Encode_State_Image_Lending_Frames(uint8_t* out, size_t capacity, const float*& frames, size_t& frame_bytes);
    // Restores a host-state image: no browser index is selected unless the image carries one, and the
    // host parameters then follow the loaded sound.
    void Load_State_Image(const uint8_t* bytes, size_t size, const char* name, Preset_Listing* listing,
                          Preset_Store::Prepared_Frames* prepared);
    // Posts everything a new editor needs.
    void Create_And_Send_Message_To_Create_GUI(bool unused);
    // Executes the editor's records in order (audio thread).
    void COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch);

    double import_reference_rate = 44100.0; // handed to the audio-file import worker
    Engine_Host* engine_host = nullptr;

    // --- the parts, constructed in this order -------------------------------------------------------
    Engine_Tables tables;
    Option_Settings settings;
    Data_Folder data_folder;
    Host_Mirror host_mirror;
    Block_State block_state;
    Note_Input notes;
    Voice_Engine voice_engine;
    Modulation modulation;
    Effects_Chain chain;
    Preset_Store preset_store;
    Command_Core command_core;
    File_Jobs file_jobs;
};
