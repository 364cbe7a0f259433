#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "formats/Option_type.h"
#include "engine/VARN_HOST_PARAM.h"
#include "engine/blink_tables.h"
#include "engine/block_entry.h"
#include "engine/option_lists.h"
#include "engine/Voice.h"
#include "formats/preset_image.h"
#include "engine/random_source.h"

class FilterInt;
class File_Worker;
class send_folder_and_preset_list;
struct Preset_Listing;
struct Option_file_record;
struct Data_Folder_Paths;
struct Engine_Host;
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

#include "engine/members/core.h"
#include "engine/members/host_params.h"
#include "engine/members/options.h"
#include "engine/members/data_folder.h"
#include "engine/members/tables.h"
#include "engine/members/render.h"
#include "engine/members/oscillators.h"
#include "engine/members/modulation.h"
#include "engine/members/effects_chain.h"
#include "engine/members/presets.h"
#include "engine/members/commands.h"
#include "engine/members/file_jobs.h"
};
