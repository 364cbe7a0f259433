#pragma once

// The job record of a frame job, sent by the engine with 560 (its object) to the editor, which
// hands it to the worker. It owns its two buffers (array new): the sound (mono, `length` samples)
// and a copy of the frame set ((frame_count + 1) frames of 1,024 floats, the last one silent).
// Either may be null: a sound import carries no frames, a stabilise request no sound.
struct Import_Job
{
    int root_known = 0;
    int root_note = 60;
    int frame_capacity = 0;
    double cycles = 1.0; // periods of the sound per frame, 1..4
    bool adaptive = false;
    int frame_count = 0;
    double nominal_rate = 44100.0;
    // Stabiliser settings 0..6 of rows 0 (little drifts), 1 (large drifts), 2 (reserved) and
    // 3 (after import).
    int stabilise_setting[4] = {};
    float* samples = nullptr;
    long length = 0;
    int channels = 0;
    int rate = 0;
    float* frames = nullptr;

    Import_Job() = default;
    ~Import_Job()
    {
        delete[] samples;
        delete[] frames;
    }
    Import_Job(const Import_Job&) = delete;
    Import_Job& operator=(const Import_Job&) = delete;
};
