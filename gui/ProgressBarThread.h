#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The background worker that imports sound files into frames, stabilises frame phases and
// extracts preset archives. The window owns a running one and stops it before it goes; its timer
// collects a finished one (`started` clear) and hands the frames on.
class ProgressBarThread : public juce::Thread
{
public:
    ProgressBarThread() : juce::Thread("ZendraSynth worker") {}
    ~ProgressBarThread() override
    {
        stopThread(4000);
        delete[] frames;
    }

    // Takes over the job record the engine sent with the request. A worker that runs no job
    // frees it at once.
    virtual void take_job(void* job);

    // A run that does no work ends at once. A worker's run clears `started` as its last step.
    void run() override { started.store(false, std::memory_order_release); }

    int mode = -1;
    // Set before the thread starts; cleared by the worker when it has finished.
    std::atomic<bool> started{false};
    // The frames made (frame_count + 1 frames of 1,024 floats), owned until the window takes them.
    float* frames = nullptr;
    int frame_count = 0;
};
