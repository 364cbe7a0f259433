// Engine fields of the object's lifecycle and the groups that several concerns share.
// Included inside the body of class Gyrex_FX_ZS2 (engine/Gyrex_FX_ZS2.h).

// --- poster: every record the engine posts waits here until the pump moves it -----------------
POST_COMMAND poster;

void POST(bool flag, int code, int index, double d1, double d2, double d3, float f1, float f2, float f3, int i1, int i2,
          int i3, void* object, char* text, float* data)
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

// Ignores 0 and the current rate; a rate below 22,050 becomes 44,100.
void Set_Sample_Rate(double rate);

// Loads the preset chosen at start: the default preset option, else the factory "Cubic Bass".
void Load_Initial_Preset();

double import_reference_rate = 44100.0; // handed to the audio-file import worker
std::vector<VARN_HOST_PARAM*>* host_params = nullptr;
Engine_Host* engine_host = nullptr;

// Clear requests, executed and reset by the next block.
bool clear_reverb_request = false;
bool clear_delay_request = false;
bool clear_multi_effect_request = false;

// The editor's modifier keys, mirrored by command 608.
bool modifier_alt = false;
bool modifier_ctrl = false;
bool modifier_shift = false;

// Selector lights (LFO A..E, AHDSR A..C and the others): shown level and target.
float selector_light_level[kSelectorLightCount] = {};
float selector_light_target[kSelectorLightCount] = {};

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

// Sample rate and its derived values; the ratio is rate x 2.267573696e-5 (1/44,100 truncated).
double sample_rate = 44100.0;
float inverse_sample_rate = 1.0f / 44100.0f;
double sample_rate_ratio = 44100.0 * kSampleRateRatioFactor;
double inverse_sample_rate_ratio = 1.0 / (44100.0 * kSampleRateRatioFactor);

// Transport, in samples.
double host_position = 0.0;
double free_running_position = 0.0;
double last_host_position = 0.0;

float blink_phase = 0.0f;

// The 16 voices.
Voice voices[kVoiceCount];

// The one generator behind every random draw of the engine (noise, chaos, unison spread,
// desync, random binding, the noise shape); reseeded at every note start.
RandomSource random_generator;

// Option slots; slot k holds the option with id k.
Option_type options[kOptionSlotCount];

// Mono scratch: the right channel while the host gives one channel.
float* mono_scratch = nullptr; // kMonoScratchSize floats

// Paths of the data folder (256-byte buffers, zero-terminated).
char data_folder_path[kPathSize] = {};
char option_file_path[kPathSize] = {};
char presets_folder_path[kPathSize] = {};
char effect_presets_folder_path[kPathSize] = {};
char movies_folder_path[kPathSize] = {};

// The current preset's name or path.
char current_preset_name[kPathSize] = {};

// Chunk sub-block sizes.
int64_t chunk_sub_block_a = 4;
int64_t chunk_sub_block_b = 4;
