#pragma once

// The engine's file thread. It reads preset files, lists the preset folders, writes presets,
// resolves the data folder (probe, install, option file), builds the OSC 2 / OSC 3 analog tables
// and frees what the audio thread drops (replaced frame buffers, unexecuted records' objects), so that the audio thread
// never touches a file, never waits on a lock and never runs work that grows with a folder or a table.
//
// Each kind of job has one mailbox whose `state` moves
//   idle -> submitted  (the engine's thread wrote the inputs; store with release)
//   submitted -> done  (the file thread wrote the outputs; store with release)
//   done -> idle       (the engine's thread took the outputs; store with release)
// and each side loads the state with acquire before it touches the mailbox's fields, so a field
// is only ever touched by the side that owns the current state: no lock is needed. The engine's
// thread is the audio thread, or a thread holding the callback lock while no block runs.
//
// The thread polls its mailboxes every 2 ms. Waking it through a condition variable or a
// juce::WaitableEvent would make the audio thread take the event's mutex; 2 ms is well inside
// the 5 ms fade a deferred load waits behind anyway.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/command_pool.h"
#include "engine/data_location.h"
#include "formats/option_file_format.h"
#include "formats/preset_image.h"
#include "engine/preset_listing.h"
#include "engine/file_jobs/effect_movie_jobs.h"
#include "engine/frames_analysis/import_job.h"

class File_Jobs;
class Option_Settings;
struct Engine_Host;

struct File_Job
{
    enum : int
    {
        kIdle = 0,
        kSubmitted = 1,
        kDone = 2
    };
    std::atomic<int> state{kIdle};
    uint64_t id = 0; // the request this job answers

    bool idle() const { return state.load(std::memory_order_acquire) == kIdle; }
    bool done() const { return state.load(std::memory_order_acquire) == kDone; }
    void submit() { state.store(kSubmitted, std::memory_order_release); }
    void release() { state.store(kIdle, std::memory_order_release); }
};

// Reads a preset file; makes frame buffers when the file holds more frames than the engine's.
struct Preset_Read_Job : File_Job
{
    char path[kPathSize] = {};
    bool with_indices = false; // a host-state image: also list the browser, and delete the file
    int frame_capacity = 0;
    char presets_path[kPathSize] = {}; // for the listing of an image with browser indices
    int folder_index = -1;             // the current category, listed when the image has none

    std::vector<uint8_t> bytes;
    size_t size = 0; // 0: the file could not be read
    float* frames = nullptr;
    float* work = nullptr;
    int capacity = 0;
    bool frames_filled = false; // `frames` already holds the file's frames, settled
    bool has_listing = false;
    Preset_Listing listing;
};

// Lists the whole browser (categories, then the presets of the current one) or one category.
struct Listing_Job : File_Job
{
    bool whole_browser = false;
    char presets_path[kPathSize] = {};
    int folder_index = -1;
    char folder_path[kPathSize] = {}; // one category: its path, ending with the separator
    // One category: the engine's categories, for the 546 object.
    char folder_names[kMaxPresetFolders][kPathSize] = {};
    int folder_count = 0;
    Preset_Listing listing;
};

// Writes a preset file from a snapshot of the sound, then lists the browser again. The sound is
// copied by the engine; the frames (up to 33 MB) are copied here from the engine's buffer, which
// the engine lends until the copy is done (File_Jobs::frame_buffer_lent).
struct Save_Job : File_Job
{
    const float* source_frames = nullptr;
    size_t frame_floats = 0;
    char path[kPathSize] = {};
    Preset_Image image;
    std::vector<float> frames;
    char presets_path[kPathSize] = {};
    int folder_index = -1;

    bool written = false;
    Preset_Listing listing;
};

// The data-folder rescan: base, install, paths, option file, browser.
struct Rescan_Job : File_Job
{
    Option_file_record current_options[kOptionFileRecordCount] = {}; // written when "option.sys" is missing
    int folder_index = -1;

    Data_Folder_Paths paths;
    Option_file_record read_options[kOptionFileRecordCount] = {};
    bool options_read = false;
    Preset_Listing listing;
};

// Fills the spare analog tables of one oscillator for a defect level.
struct Table_Job : File_Job
{
    float level = 0.0f;
};

// Frame buffers the engine no longer uses, freed on the file thread.
struct Retire_Job : File_Job
{
    float* frames = nullptr;
    float* work = nullptr;
};

// Writes or reads one effect preset.
struct Effect_Preset_Job : File_Job
{
    Effect_Preset_Request request;
    Effect_Preset_File preset; // a save's snapshot; a load's file
    Effect_Preset_Read result = Effect_Preset_Read::not_opened;
    bool written = false;
};

// Opens a movie file, or lists the "Movies" folder and opens the file a step chooses.
struct Movie_Job : File_Job
{
    Movie_Request request;
    char movies_path[kPathSize] = {};
    long movie_index = 0;    // the engine's position before the step
    int32_t random_draw = 0; // 0..2^31-1, for the random step
    int frame_capacity = 0;  // the engine's buffers when asked
    Movie_Result result;
};
// The job record of a frame request made off the audio thread: a sound file read for an import
// (worker modes 3 and 4) or a copy of the frame set for the stabiliser (modes 0-2), which the
// engine lends until the copy is done (File_Jobs::frame_buffer_lent).
struct Frame_Request_Job : File_Job
{
    int worker_mode = 0;
    char path[kPathSize] = {};
    int cycle_detection = 1; // option values taken when the request was made
    bool note_from_name = false;
    bool adaptive = false;
    int settings[4] = {};
    int frame_count = 0;
    int frame_capacity = 0;
    const float* source_frames = nullptr;

    Import_Job* job = nullptr; // the answer; null when nothing is to be sent
    ~Frame_Request_Job() { delete job; }
};
// File thread: answers a frame request (reads the file or copies the frames).
void build_frame_request(Frame_Request_Job& request, std::atomic<int>& frame_buffer_lent, Engine_Host* shell);

class File_Worker
{
public:
    // Starts the thread. `frameCapacity` sizes the save snapshot; `shell` (may be null) hands over
    // the data archive a rescan installs.
    File_Worker(File_Jobs& jobs, Option_Settings& settings, Engine_Host* shell, int frameCapacity);
    // Stops and joins the thread, then frees what no one took.
    ~File_Worker();
    File_Worker(const File_Worker&) = delete;
    File_Worker& operator=(const File_Worker&) = delete;

    std::thread::id thread_id() const { return thread_.get_id(); }

    Preset_Read_Job read;
    Listing_Job listing;
    Save_Job save;
    Rescan_Job rescan;
    Table_Job tables[2]; // OSC 2, OSC 3
    Retire_Job retire;
    Effect_Preset_Job effect_preset;
    Movie_Job movie;
    Frame_Request_Job frame_request;
    // Heap objects of records deleted unexecuted on the audio thread, freed here.
    Post_Object_Mailbox disposals;

private:
    void run();
    bool step();
    void do_read();
    void do_listing();
    void do_save();
    void do_rescan();
    void do_tables(int oscillator);
    void do_retire();
    void do_effect_preset();
    void do_movie();
    void do_frame_request();

    File_Jobs& jobs_;
    Option_Settings& settings_;
    Engine_Host* const shell_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A load's frame buffers made off the audio thread: for a set larger than the engine's buffers,
// and for a large set of a complete file, which is then copied in and settled here, so the load
// only swaps buffers. Otherwise nothing is made (the load copies a small set in place).
struct Frames_Made_Ahead
{
    float* frames = nullptr;
    float* work = nullptr;
    int capacity = 0;
    bool filled = false;
};
// Frame sets from this size on are copied in ahead (64 frames = 256 KB).
constexpr int kFramesFilledAhead = 64;
Frames_Made_Ahead make_frames_ahead(const uint8_t* bytes, size_t size, const Preset_Layout& layout, int engineCapacity);

// Lists the browser as the engine would and builds its 546 object; a category that cannot be
// listed shows no presets.
void list_preset_browser(const char* presetsPath, int folderIndex, Preset_Listing& out);
