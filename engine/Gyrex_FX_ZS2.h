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
#include "engine/option_lists.h"
#include "engine/Voice.h"
#include "engine/preset_image.h"
#include "engine/random_source.h"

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
