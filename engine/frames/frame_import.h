#pragma once

#include <cstdint>

#include "engine/COMMAND_POST.h"

class Command_Core;
struct Import_Job;

// The frame set as a whole on the engine's side: its size, the twelve frame-tool operations, the
// installation of a set the editor's worker made, and the requests that send work to that worker
// (sound-file imports and phase stabilising). Audio thread; file reading and frame copies for a
// request run on the file thread, which hands the finished job record back at a chunk boundary.
class Frame_Import
{
public:
    explicit Frame_Import(Command_Core& core_) : core(core_) {}
    Frame_Import(const Frame_Import&) = delete;
    Frame_Import& operator=(const Frame_Import&) = delete;

    Command_Core& core;

    // Sets the frame count to `count` clamped to 1..8,191, growing both buffers when needed (new
    // frames silent); marks the preset modified. Shrinking keeps the memory.
    void RV_Set_Number_Of_Frames(int count, bool unused);
    // Turns the kept frames (frame_keep) into `count` frames by interpolating between neighbours.
    void RV_Function_Deploy_Tables(int count);

    void Frame_Operation(int index);            // 642
    void Imported_Frames(COMMAND_POST* post);   // 625
    void Import_Sound_File(COMMAND_POST* post); // 643
    // Applies what waited at a chunk start: a finished request's job record (posted as 560) and the
    // operations that waited while another thread read the frames.
    void Chunk_Boundary();

    bool frame_keep[8192] = {};
    float normalise_min = 0.0f, normalise_max = 0.0f, normalise_gain = 0.0f, normalise_offset = 0.0f;

    // A request the file thread could not take yet (its mailbox busy): the latest one waits.
    bool request_waiting = false;
    int waiting_mode = 0;        // worker mode 0..4
    char waiting_path[256] = {}; // sound imports

    // Operations and installs that arrived while the frames were lent to a reader.
    struct Deferred
    {
        int operation = -1; // 642 index, or -1 for an install
        float* frames = nullptr;
        float* work = nullptr;
        int count = 0;
    };
    static constexpr int kDeferred = 8;
    Deferred deferred[kDeferred];
    int deferred_count = 0;

private:
    void Reset_All_Voices();
    void Compact();
    void Normalise(int first, int last);
    void Install(float* frames, float* work, int count);
    void Request_Worker(int mode, const char* path);
    void Sampler_Envelope_Setup();
    void Sampler_Loop_Setup();
    bool Frames_Lent() const;
};
