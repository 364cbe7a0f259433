#pragma once

#include <cstdint>
#include <memory>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "formats/preset_image.h"
#include "engine/preset_listing.h"

class send_folder_and_preset_list;
struct Preset_Listing;
class Engine_Tables;
class Option_Settings;
class Data_Folder;
class Host_Mirror;
class Block_State;
class Note_Input;
class Voice_Engine;
class Modulation;
class Effects_Chain;
class Command_Core;
class File_Jobs;

// Presets: saving, loading (at once or deferred behind a 5 ms fade), the resets around a load,
// the host-state image and the preset browser's lists.
class Preset_Store
{
public:
    Preset_Store(Engine_Tables& tables_, Option_Settings& settings_, Data_Folder& data_folder_,
                 Host_Mirror& host_mirror_, Block_State& block_state_, Note_Input& notes_, Voice_Engine& voice_engine_,
                 Modulation& modulation_, Effects_Chain& chain_, Command_Core& command_core_, File_Jobs& file_jobs_,
                 POST_COMMAND& poster_)
        : tables(tables_), settings(settings_), data_folder(data_folder_), host_mirror(host_mirror_),
          block_state(block_state_), notes(notes_), voice_engine(voice_engine_), modulation(modulation_), chain(chain_),
          command_core(command_core_), file_jobs(file_jobs_), poster(poster_)
    {
    }
    Preset_Store(const Preset_Store&) = delete;
    Preset_Store& operator=(const Preset_Store&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Data_Folder& data_folder;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Note_Input& notes;
    Voice_Engine& voice_engine;
    Modulation& modulation;
    Effects_Chain& chain;
    Command_Core& command_core;
    File_Jobs& file_jobs;
    POST_COMMAND& poster;

    // The sound changed since the last load; the processor posts 502 when `_changed` is set.
    uint8_t preset_modified = 0;
    uint8_t preset_modified_changed = 0;
    // Selected preset folder and preset (-1 none).
    int preset_folder_index = -1;
    int preset_index = -1;
    void update_preset_manager_names_to_gui();
    // The current preset's name or path.
    char current_preset_name[kPathSize] = {};

    // --- loading -----------------------------------------------------------------------------------

    // Reads a preset file of any version and applies it; `withBrowserIndices` also reads the folder
    // and preset index (host-state images) and rescans the lists. A file that cannot be opened, whose
    // version is below 1 or that is shorter than its layout changes nothing but the editor refresh.
    // Returns true when the file was applied.
    bool RV_Load_Preset_EXEC(const char* path, bool withBrowserIndices);
    // Asks the chunk renderer to load `path` after a 5 ms fade. A request while one is pending only
    // replaces the path and flag; `flag` set also deletes the file after its load.
    void Request_Deferred_Preset_Load(const char* path, bool flag);

    // The reset before a preset body is read: state a preset may leave untouched restarts from its
    // start values.
    void Fast_Init();
    // After a load (and a full randomisation): refreshes the editor, rebuilds the OSC 2 / OSC 3
    // players when the analog defect changed, clears the effects and announces the preset name.
    void Init_Some_After_Load();

    // --- saving ------------------------------------------------------------------------------------

    // Writes the current sound as a version-16 file (with the folder and preset index appended when
    // `withBrowserIndices`), then refreshes the browser lists. The file is written beside the target
    // and moved over it only when complete, so a failed save leaves the old file as it was and
    // returns false.
    bool RV_NEW_Save_Preset_This_File(const char* path, bool withBrowserIndices);
    // Tells the editor that the preset `path` was not saved (562; `reason` as the code's i1).
    void Post_Save_Failure(const char* path, int reason);
    // The engine's sound as a preset image (no frames when `withFrames` is false).
    void Fill_Preset_Image(Preset_Image& image, bool withFrames);
    // Runs `copy(image_field, engine_field)` for each field the image shares with the engine
    // (engine/presets/preset_fields.h).
    template <typename Copy> void for_each_image_field(Preset_Image& image, Copy&& copy);

    // --- folders and lists -------------------------------------------------------------------------

    // Rescans the category folders of the "Presets" folder, then lists the current category.
    void Get_Preset_Sub_Folders();
    // Lists the presets of one category folder (`folderPath` ends with the separator).
    void Update_Preset_List(const char* folderPath);
    // Turns a path in place into the bare preset name (the bool is not used).
    void RV_Get_File_Name_From_Full_Path(char* path, bool unused);
    // Presets folder + folder name + separator into `out` (kPathSize); false when it does not fit.
    bool Preset_Folder_Path(int folder, char* out) const;

    // --- services of other concerns (engine/presets/preset_pending.cpp until they exist) --------------------

    // Empties the queue of host-parameter changes scheduled by MIDI learn.
    void Empty_Scheduled_Host_Changes();
    // Restarts the LFO recorder's and the sequencers' working state (note stack, chaos and recorder
    // buffers, tempo pair) before a preset body is read.
    void Reset_Play_State_Before_Load();
    // No key holds the note sequencer after a load.
    void Release_Held_Key_After_Load();
    // The renderer's flags that restart after a load.
    void Reset_Render_Flags_After_Load();

    // --- fields ------------------------------------------------------------------------------------

    // Per LFO, the phase offset in cycles (0..1) that shapes 0..10 are read with.
    float lfo_phase_shift[5] = {};
    // Per LFO, the sequence each key 0..128 selects (the selecting key is `sequence_key`).
    int32_t seq_key_pattern[5][129] = {};

    // Preset browser: the categories under "Presets" and the presets of the current one, sorted
    // case-insensitively; `preset_folder_index` and `preset_index` (command state) select in them.
    char preset_folder_names[kMaxPresetFolders][kPathSize] = {};
    int preset_folder_count = 0;
    char preset_names[kMaxPresetsPerFolder][kPathSize] = {};
    int preset_count = 0;
    char current_folder_path[kPathSize] = {};
    // Categories and presets the folders hold past the slots; the editor's lists say so.
    int folders_not_listed = 0;
    int presets_not_listed = 0;

    // Deferred load: the path and flag of the pending request and the fade's level and per-sample
    // step (-200 / sample rate: 5 ms from full level to silence).
    bool pending_load = false;
    char pending_load_path[kPathSize] = {};
    bool pending_load_delete_after = false;
    float load_fade_level = 1.0f;
    float load_fade_step = 0.0f;

    // A new frame set arrived (display and voices); the first is cleared after a load.
    bool frame_set_changed[2] = {};
    // OSC 2 / OSC 3 analog defect (option value / 100) to rebuild after a load.
    float osc2_analog_level = 0.0f;
    float osc3_analog_level = 0.0f;
    bool osc2_analog_rebuild = false;
    bool osc3_analog_rebuild = false;
    // Name of the movie the frames came from; a preset load clears it.
    char current_movie_name[kPathSize] = {};
    // The selector-light levels last sent to the editor; -1 sends every light again.
    float selector_light_remembered[kSelectorLightCount] = {};

    // The announced name of a restored host state, translated once while the engine is built so that
    // a load on the audio thread looks nothing up.
    char from_host_name[kPathSize] = {};
    void Preset_Set_Defaults();

    // Working storage of the loader and the state image, made once.
    std::unique_ptr<Preset_Image> preset_work_image{new Preset_Image()};

    // Frame buffers made ahead for a load that needs more frames than the engine holds. A load that
    // takes them leaves the replaced buffers in `retired_*` (for the caller to free off the audio
    // thread) and clears `frames` and `work`.
    struct Prepared_Frames
    {
        float* frames = nullptr;
        float* work = nullptr;
        int capacity = 0;
        float* retired_frames = nullptr;
        float* retired_work = nullptr;
        // `frames` already holds the image's frames: the load takes the buffers instead of copying.
        bool filled = false;
        // False on the audio thread: without buffers made ahead, a larger set is cut to the buffers.
        bool may_allocate = true;
    };

    // The loader on a preset image in memory: what RV_Load_Preset_EXEC does once it has read the
    // file. `namePath` gives the name (as the file path would); `listing`, when given, is the browser
    // scanned ahead for the image's indices; `prepared`, when given, may supply grown frame buffers.
    bool Load_Preset_Bytes(const uint8_t* bytes, size_t size, const char* namePath, bool withBrowserIndices,
                           Preset_Listing* listing, Prepared_Frames* prepared);

    // The host-state image (the preset with the browser's current indices): its size, and the image
    // itself written into `out`. Neither scans a folder.
    size_t State_Image_Size();
    bool Encode_State_Image(uint8_t* out, size_t capacity);
    // The image's size; when it equals `capacity`, writes the image into `out` except for its frames
    // and lends the frame buffer: the caller copies `frame_bytes` bytes from `frames` to
    // out + kPresetV16BodySize (off the callback lock), then lowers frame_buffer_lent. Without a
    // buffer the whole image is written and `frames` is null. Returns 0 when nothing could be written.
    size_t Encode_State_Image_Lending_Frames(uint8_t* out, size_t capacity, const float*& frames, size_t& frame_bytes);

    // Copies a listing into the browser's slots; posts a 546 object with the engine's indices.
    void Apply_Preset_Listing(const Preset_Listing& listing);
    void Post_Preset_Listing_Message(send_folder_and_preset_list* list);
    // Scratch of the listings made on the calling thread (never the audio thread).
    std::unique_ptr<Preset_Listing> preset_scan_scratch;

    // Loader steps.
    bool Apply_Preset_Bytes(const uint8_t* bytes, size_t size, const Preset_Layout& layout, const char* path,
                            bool withBrowserIndices, Preset_Listing* listing, Prepared_Frames* prepared);
    bool Read_Preset_Frames(const uint8_t* bytes, size_t size, const Preset_Layout& layout);
    void Forget_Frame_Pointers();
    void Apply_Preset_Options(const Preset_Image& image);
    void Settle_Loaded_Values(bool version16);
    void Reset_Voice_For_Load(int voice);
    void Deferred_Load_Chunk(float** out, long offset, long count);
};
