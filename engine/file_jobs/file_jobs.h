#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/EngineConstants.h"
#include "engine/file_worker.h"
#include "engine/tables/engine_tables.h"

class File_Worker;
namespace rspl
{
class MipMapFlt;
} // namespace rspl
class Engine_Tables;
class Option_Settings;
class Data_Folder;
class Preset_Store;
class Command_Core;

// The audio thread's side of the file thread (engine/file_worker.h): requests hand a job over and
// return at once; the chunk renderer applies what is ready at the start of each chunk. A request
// made while its mailbox is busy is remembered and handed over when the mailbox comes back.
class File_Jobs
{
public:
    File_Jobs(Engine_Tables& tables_, Option_Settings& settings_, Data_Folder& data_folder_,
              Preset_Store& preset_store_, Command_Core& command_core_)
        : tables(tables_), settings(settings_), data_folder(data_folder_), preset_store(preset_store_),
          command_core(command_core_)
    {
    }
    File_Jobs(const File_Jobs&) = delete;
    File_Jobs& operator=(const File_Jobs&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Data_Folder& data_folder;
    Preset_Store& preset_store;
    Command_Core& command_core;

    // Created at the end of construction; destroyed (stopped and joined) first in the destructor.
    std::unique_ptr<File_Worker> file_worker;
    // True while the engine is being built: loads then rebuild their tables on the calling thread.
    bool file_jobs_synchronous = true;

    // Applies the answers that are ready and hands over waiting requests; at every chunk start.
    void File_Jobs_Chunk_Boundary();

    // Deferred load: the request number the read must answer; a read for an older request is dropped.
    uint64_t load_request_id = 0;
    uint64_t load_read_submitted_id = 0;
    bool load_read_waiting = false;
    void Request_Preset_Read();
    // True when the read of the current request is ready.
    bool Preset_Read_Ready() const;
    // Applies the ready read through the loader.
    void Apply_Preset_Read(const char* path, bool withBrowserIndices);

    // Browser listing: the whole browser (categories, then the current one) or the current category.
    bool listing_wanted = false;
    bool listing_whole_browser = false;
    uint64_t listing_request_id = 0;
    void Request_Browser_Listing(bool wholeBrowser);
    // Hands the wanted listing over when the mailbox is free.
    void Submit_Browser_Listing();

    // Preset save to a file: one save in the mailbox; saves asked for meanwhile wait in order (the
    // same path once). A request that finds every waiting place taken is dropped and counted: the
    // audio thread never writes a file itself.
    static constexpr int kWaitingSaves = 8;
    char save_waiting_paths[kWaitingSaves][kPathSize] = {};
    int save_waiting_count = 0;
    uint64_t saves_dropped = 0;
    void Request_Preset_Save(const char* path);

    // Readers of the frame buffer on other threads (a save's snapshot on the file thread, a host
    // state's image on the host's thread). While any is reading, no load rewrites or replaces the
    // frames: a deferred load waits (silent, after its fade), a state restore waits before it
    // loads. Raised on the engine's thread (or under the callback lock), lowered by the reader when
    // its copy is done.
    std::atomic<int> frame_buffer_lent{0};
    bool Frame_Buffer_Lent() const { return frame_buffer_lent.load(std::memory_order_acquire) > 0; }

    // Data-folder rescan.
    bool rescan_wanted = false;
    void Request_Data_Folder_Rescan();

    // Analog-defect tables of OSC 2 (0) and OSC 3 (1): filled into the spare set off the audio
    // thread, then swapped in.
    bool tables_wanted[2] = {};
    float tables_wanted_level[2] = {};
    void Request_Analog_Tables(int oscillator, float level);
    // File thread: fills the spare tables of one oscillator.
    void Build_Spare_Analog_Tables(int oscillator, float level);
    // Audio thread: the spare tables become the players' tables.
    void Swap_Analog_Tables(int oscillator);
    rspl::MipMapFlt* spare_mipmap[2][kVoiceCount][Engine_Tables::kResampledWaveformCount] = {};
    // The thread that filled the tables last swapped in (written before the swap's hand-over).
    std::thread::id analog_tables_built_by;

    // Frame buffers replaced by a load, handed to the file thread to be freed.
    float* retire_frames = nullptr;
    float* retire_work = nullptr;
    void Retire_Frame_Buffers(float* frames, float* work);
    // Hands the waiting buffers over when the mailbox is free.
    void Submit_Retired_Frames();

    // --- effect presets and movies (engine/file_jobs/effect_movie_requests.cpp) -------------------
    // Requests run one at a time in the order they came; while one is with the file thread the
    // others wait here. A request that finds every waiting place taken is dropped and counted.
    static constexpr int kWaitingFileRequests = 8;
    Effect_Preset_Request effect_preset_waiting[kWaitingFileRequests];
    int effect_preset_waiting_count = 0;
    Movie_Request movie_waiting[kWaitingFileRequests];
    int movie_waiting_count = 0;
    uint64_t file_requests_dropped = 0;
    // 623 (save) or 624 (load) of `kind` for a path of at most 1,023 bytes.
    void Request_Effect_Preset(bool save, int kind, const char* path);
    // 647 with a path of at most 255 bytes, or one of the folder steps 644-646 (path null).
    void Request_Movie(int code, const char* path);
    // Applies finished effect-preset and movie jobs and hands the next waiting ones over.
    void Effect_Preset_And_Movie_Chunk_Boundary();
    void Submit_Effect_Preset();
    void Submit_Movie();
    // Installs what a movie job read and posts its refreshes.
    void Apply_Movie(int code, Movie_Result& result);

    // Movies: the file last opened, whether one was read, and the folder position of the last step.
    char movie_path[kPathSize] = {};
    bool movie_path_set = false;
    bool movie_loaded = false;
    long movie_index = 0;
};
