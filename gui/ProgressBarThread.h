#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "engine/frames_analysis/progress_report.h"
#include "engine/frames_analysis/sound_to_frames.h"

// The background worker that imports sound files into frames, stabilises frame phases and
// installs dropped data archives, behind a progress window ("Please Wait...", a progress bar, no
// cancel button). The editor starts it without a modal wait; the progress window is an ordinary
// window that takes none of the editor's input, made on the first message-loop tick after the
// start (so a worker that is never shown makes no desktop window). The editor's timer collects a
// finished worker (`started` clear) and hands the frames on. The work itself lives below the
// editor (Sound_To_Frames, the archive installer); this class runs it and reports.
class ProgressBarThread : public juce::Thread, public Progress_Report
{
public:
    // Job kinds: 0, 1, 2 stabilise with row 0, 1, 2; 3 and 4 import a sound; 5 install an archive.
    static constexpr int kInstallArchive = 5;

    ProgressBarThread();
    // Stops a job still running and frees every buffer it holds.
    ~ProgressBarThread() override;

    // Takes over the job record (an Import_Job) the engine sent with the request.
    virtual void take_job(void* job);
    // Starts the thread and shows the progress window; returns at once.
    void start(bool showWindow = true);

    void run() override;

    void report_status(const char* text) override;
    void report_progress(double value) override { progress = value; }
    bool should_stop() const override { return threadShouldExit(); }

    int mode = -1;
    // Set by the starter before the thread starts; cleared by run() as its last step.
    std::atomic<bool> started{false};
    // Mode 5: the archive to install.
    juce::String archive_path;

    // Results, read once `started` is clear: the frames made (frame_count + 1 frames of 1,024 floats)
    // and a second buffer of the same size; owned until the window takes them.
    float* frames = nullptr;
    float* frames_work = nullptr;
    int frame_count = 0;

    Sound_To_Frames work;

private:
    // Follows the job in the progress window every 100 ms: the status line, and hiding it at the end.
    struct Window_Follower : juce::Timer
    {
        explicit Window_Follower(ProgressBarThread& owner_) : owner(owner_) {}
        void timerCallback() override { owner.follow_window(); }
        ProgressBarThread& owner;
    };
    void follow_window();
    Window_Follower follower{*this};
    // Read by the window's progress bar while the worker writes it.
    double progress = 0.0;
    std::unique_ptr<juce::AlertWindow> window;
    juce::CriticalSection status_lock;
    juce::String status;
};
