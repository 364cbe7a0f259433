#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/Option_type.h"
#include "engine/VARN_HOST_PARAM.h"
#include "engine/blink_tables.h"
#include "engine/block_entry.h"
#include "engine/option_lists.h"
#include "engine/Voice.h"
#include "engine/preset_image.h"
#include "engine/random_source.h"
#include "engine/tables/engine_tables.h"
#include "engine/options/option_settings.h"
#include "engine/data_folder/data_folder.h"
#include "engine/host/host_mirror.h"
#include "engine/block/block_state.h"
#include "engine/notes/note_input.h"
#include "engine/voices/voice_engine.h"
#include "engine/modulation/modulation.h"
#include "engine/chain/effects_chain.h"
#include "engine/presets/preset_store.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"

class FilterInt;
class File_Worker;
class send_folder_and_preset_list;
struct Preset_Listing;
struct Option_file_record;
struct Data_Folder_Paths;
class distortion;
class butterworth;
class Phaser;
class flanger;
class cwaveguide;
class reverb;
namespace rspl
{
class InterpPack;
class MipMapFlt;
class ResamplerFlt;
} // namespace rspl

// The engine: one flat object with no virtual operations that holds the whole sound, its
// modulation, the options, the preset browser's lists, the data folder's paths and the audio
// thread's state. Its members are declared by concern in engine/members/; the definitions live in
// the engine/*.cpp file of the same concern.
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

void POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3, int i1, int i2,
          int i3, void* object, char* text, float* data)
{
    poster.POST(flag, code, index, d1, d2, d3, f1, f2, f3, i1, i2, i3, object, text, data);
}

// --- lifecycle ---------------------------------------------------------------------------------
// With a pool, every record the engine posts (from the first, while it is built) comes from it.
explicit Gyrex_FX_ZS2(std::vector<VARN_HOST_PARAM*>* processor_params, CommandPool* post_pool = nullptr);
~Gyrex_FX_ZS2();
Gyrex_FX_ZS2(const Gyrex_FX_ZS2&) = delete;
Gyrex_FX_ZS2& operator=(const Gyrex_FX_ZS2&) = delete;

// Ignores 0 and the current rate; a rate below 22,050 becomes 44,100.
void Set_Sample_Rate(double rate);

// Loads the preset chosen at start: the default preset option, else the factory "Cubic Bass".
void Load_Initial_Preset();

double import_reference_rate = 44100.0; // handed to the audio-file import worker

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
