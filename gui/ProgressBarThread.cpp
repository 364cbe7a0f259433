#include "gui/ProgressBarThread.h"

#include "engine/data_folder/archive_install.h"
#include "engine/data_location.h"
#include "engine/frames_analysis/import_job.h"

#include <new>

ProgressBarThread::ProgressBarThread() : juce::Thread("ZendraSynth worker") {}

ProgressBarThread::~ProgressBarThread()
{
    follower.stopTimer();
    // The jobs look at threadShouldExit between steps, so this returns well inside the time-out.
    stopThread(10000);
    window.reset();
    delete[] frames;
    delete[] frames_work;
}

void ProgressBarThread::take_job(void* object)
{
    auto* job = static_cast<Import_Job*>(object);
    if (job == nullptr) return;
    work.take_job(*job);
    delete job;
}

void ProgressBarThread::start(bool showWindow)
{
    started.store(true, std::memory_order_release);
    startThread(juce::Thread::Priority::normal);
    // The window appears on the first tick of the message loop, unless the job ended before.
    if (showWindow) follower.startTimer(100);
}

void ProgressBarThread::report_status(const char* text)
{
    const juce::String message = juce::translate(juce::String::fromUTF8(text));
    const juce::ScopedLock lock(status_lock);
    status = message;
}

void ProgressBarThread::follow_window()
{
    if (!isThreadRunning())
    {
        follower.stopTimer();
        if (window != nullptr) window->setVisible(false);
        return;
    }
    if (window == nullptr)
    {
        // Shown like any window, not modal: the editor keeps its input while the job runs.
        window = std::make_unique<juce::AlertWindow>(juce::translate("Please Wait..."), juce::String(),
                                                     juce::MessageBoxIconType::NoIcon);
        window->setEscapeKeyCancels(false);
        window->addProgressBarComponent(progress);
        window->setVisible(true);
    }
    const juce::ScopedLock lock(status_lock);
    window->setMessage(status);
}

void ProgressBarThread::run()
{
    switch (mode)
    {
    case 0:
    case 1:
    case 2:
        work.Stabilize_All_Frames(mode, *this);
        break;
    case 3:
    case 4:
        try
        {
            work.Create_Frame_From_Sound(*this);
        }
        catch (const std::bad_alloc&)
        {
            // A sound too large for the memory left: no frames go back, the engine keeps its own.
            delete[] work.release_frames();
            delete[] work.release_frames_work();
            work.frame_count = 0;
        }
        break;
    case kInstallArchive:
    {
        const juce::File archive(archive_path);
        if (archive_path.isEmpty() || !archive.existsAsFile()) break;
        const juce::String base = get_ZS_Directory();
        if (base.isEmpty() || !juce::File(base).isDirectory()) break;
        install_archive_keeping_files(archive, juce::File(base), this);
        write_folder_refresh_marker();
        break;
    }
    default:
        break;
    }
    frame_count = work.frame_count;
    frames = work.release_frames();
    frames_work = work.release_frames_work();
    mode = -1;
    started.store(false, std::memory_order_release);
}
